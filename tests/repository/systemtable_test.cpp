// System tables on real databases: a fixture writer creates the four tables (columns in
// another order and case than the catalogue file, an extra column, a name with a quote),
// the catalogue opens them, and their SELECT reads the fixed columns in the fixed order.
#include <QCoreApplication>
#include <QTemporaryDir>

#include "foundation/dialect.h"
#include "physicalfixture.h"
#include "repository/databaseengine.h"
#include "repository/systemtable.h"
#include "support/dataaccessenvironment.h"
#include "support/serversettings.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Runs the same system table checks on each database target, then covers selection and storage
// without a server. SetUp asks the target whether it can run, configures the datamart's database
// and opens it. A test then creates real tables with CreateTable, describes them to the catalogue
// with ReadCatalog and fetches the resulting objects by kind with Table. Open has to come before
// GetSelectCommand, since it is Open that settles the column names the SELECT uses.
struct TSSystemTableTarget {
  const char* Name;
  // Empty when the target can run.
  QString (*Missing)();
  void (*Configure)(TSDatabase&);
};

// An empty file is an empty SQLite database.
QString SQLiteFile() {
  // Being static, the folder is made at the first call and removed when the program ends, so later
  // tests in the process find the same database file.
  static QTemporaryDir folder;
  const QString path = folder.path() + u"/system.db"_s;
  if (QFile file(path); !file.exists()) file.open(QIODevice::WriteOnly);
  return path;
}

// SQLite reports nothing missing and so runs everywhere, while PostgreSQL depends on what
// MissingServer answers.
const TSSystemTableTarget Targets[] = {
    {"SQLite", [] { return QString(); },
     [](TSDatabase& ADatabase) {
       ADatabase.DBMSKind = TSDBMSKind::dbSQLite;
       ADatabase.DBMSDriver = TSDBMSDriver::ddNative;
       ADatabase.DatabaseName = SQLiteFile();
     }},
    {"PostgreSQL", [] { return ulmaro::servers::MissingServer("ULMARO_PG"); }, ulmaro::servers::PostgreSQLSettings},
};

// GoogleTest finds this overload by the argument's type and prints the target's name instead of
// its raw bytes.
void PrintTo(const TSSystemTableTarget& ATarget, std::ostream* AStream) { *AStream << ATarget.Name; }

// The columns of a table the fixture creates: name as the database spells it, and type.
struct TSColumn {
  QString Name;
  TSDataType DataType;
};

class SystemTables : public RepositoryTest, public ::testing::WithParamInterface<TSSystemTableTarget> {
 protected:
  void SetUp() override {
    const QString missing = GetParam().Missing();
    if (!missing.isEmpty()) {
      // On the CI machine a missing server is a failure, so that the PostgreSQL checks cannot drop
      // out unnoticed; elsewhere the test is skipped. Both macros return from SetUp, so Configure
      // and Open are not reached.
      if (qEnvironmentVariable("CI") == u"true") FAIL() << missing.toStdString();
      GTEST_SKIP() << missing.toStdString();
    }
    GetParam().Configure(*datamart.Database);
    ASSERT_TRUE(datamart.Database->Open());
    // The process id keeps the table names of test programs running at the same time on one server
    // apart.
    suffix = u'_' + QString::number(QCoreApplication::applicationPid());
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skipped or failed SetUp too. The list is empty then, so
    // the engine is not touched.
    for (const QString& name : created) Engine()->ExecCommand(u"DROP TABLE "_s + Quote(name));
  }

  TSDatabaseEngine* Engine() { return datamart.Database->DatabaseEngine(); }
  TSDBMSKind Kind() const { return datamart.Database->DBMSKind; }
  QString Quote(const QString& AName) const { return QuoteDBMSName(Kind(), AName); }

  // The fixture writer: the loading side's table, with rows of texts and date-times.
  void CreateTable(const QString& AName, const QList<TSColumn>& AColumns, const QList<QStringList>& ARows) {
    // A table of the same name may be left from a run that did not reach its TearDown.
    Engine()->ExecCommand(u"DROP TABLE IF EXISTS "_s + Quote(AName));
    QStringList definitions;
    for (const TSColumn& column : AColumns)
      definitions << Quote(column.Name) + u' ' +
                         GetDBMSColumnType(Kind(), datamart.Database->DBMSVersion, column.DataType, 40);
    // An ASSERT in a helper leaves only the helper. The test that called it goes on, with the
    // failure recorded.
    ASSERT_TRUE(Engine()->ExecCommand(u"CREATE TABLE "_s + Quote(AName) + u" ("_s + definitions.join(u", ") + u')'))
        << Engine()->ErrorMessage.toStdString();
    // The name is noted only once the table exists, so TearDown drops just what was really
    // created.
    created << AName;
    for (const QStringList& row : ARows) {
      QStringList values;
      // The INSERT names no columns, so cells must stand in the order of AColumns, and a row may
      // not be longer than that list. Dates are cut by position from year-month-day text:
      // 2024-12-31 gives 2024, 12 and 31.
      for (int i = 0; i < row.size(); ++i)
        values << (AColumns[i].DataType == TSDataType::dtDateTime
                       ? FormatDBMSDateTime(Kind(), EncodeDate(row[i].left(4).toUShort(), row[i].mid(5, 2).toUShort(),
                                                               row[i].mid(8, 2).toUShort()))
                       : FormatDBMSString(row[i]));
      ASSERT_TRUE(Engine()->ExecCommand(u"INSERT INTO "_s + Quote(AName) + u" VALUES ("_s + values.join(u", ") + u')'))
          << Engine()->ErrorMessage.toStdString();
    }
  }

  // The catalogue file: system tables with the given table names and fields in the given
  // order (a field of no fixed code included), read back into the datamart's catalog.
  void ReadCatalog(const QList<std::pair<TSSystemObjectKind, QString>>& ATables, const QStringList& ARangeFields) {
    // A separate catalogue produces the records, so the datamart's own one gets its tables purely
    // by reading.
    TSCatalog writer;
    for (const auto& [kind, name] : ATables) {
      TSSystemTable* table = writer.AddSystemTable();
      table->SetCode(GetSystemObjectCode(kind));
      table->Kind = kind;
      table->DBMSTableName = name;
      // Only the ranges table is written with fields. The hook days table has none in the file and
      // still opens and selects later.
      if (kind == TSSystemObjectKind::sokDataRangesSystemTable)
        for (const QString& code : ARangeFields) table->AddField()->SetCode(code);
    }
    TSClipboardFile file;
    writer.WriteToTagFile(file);
    auto reread = Reread(file);
    ASSERT_TRUE(datamart.Catalog->ReadFromTagFile(*reread));
  }

  TSSystemTable* Table(TSSystemObjectKind AKind) {
    // The kind's ordinal is the index into SystemObjects, and the cast relies on these slots
    // holding system tables. The result can be null, so the test checks it before use.
    return static_cast<TSSystemTable*>(datamart.SystemObjects[std::size_t(Ord(AKind))]);
  }

  TSTestDatamart datamart;
  QString suffix;
  QStringList created;
};

}  // namespace

TEST_P(SystemTables, OpenMatchesColumnsAndSelectsInFixedOrder) {
  using S = TSSystemObjectKind;
  // A space, a double quote and an apostrophe in one name show that table names are quoted and
  // escaped wherever they enter a command.
  const QString ranges = u"ENV \"RANGES'"_s + suffix;
  const QString hookDays = u"env_hookdays"_s + suffix;
  const QString noEnd = u"ENV_NOEND"_s + suffix;
  constexpr TSDataType Text = TSDataType::dtWideVarChar;
  constexpr TSDataType Date = TSDataType::dtDateTime;
  CreateTable(ranges, {{u"dat_end"_s, Date}, {u"note"_s, Text}, {u"cod_fact"_s, Text}, {u"Dat_Begin"_s, Date}},
              {{u"2024-12-31"_s, u"x"_s, u"SALES"_s, u"2020-01-01"_s}});
  CreateTable(hookDays, {{u"DAT_HOOKDAY"_s, Date}, {u"COD_HOOKDAY"_s, Text}}, {{u"2024-06-30"_s, u"CLOSE"_s}});
  CreateTable(noEnd, {{u"COD_FAMILY"_s, Text}}, {});

  // The file lists the range fields in another order, with one the table does not have.
  ReadCatalog({{S::sokDataRangesSystemTable, ranges}, {S::sokHookDaysSystemTable, hookDays},
               {S::sokDataUpdatesSystemTable, noEnd}},
              {u"DAT_END"_s, u"EXTRA"_s, u"COD_FACT"_s, u"DAT_BEGIN"_s});
  // Three tables were written. Reading adds the missing fourth kind, the table sets, with an empty
  // table name.
  EXPECT_EQ(datamart.Catalog->SystemTables.Count(), 4);

  TSSystemTable* rangesTable = Table(S::sokDataRangesSystemTable);
  ASSERT_NE(rangesTable, nullptr);
  EXPECT_EQ(rangesTable->GetCode(), u"@ENV_RANGES"_s);
  EXPECT_EQ(rangesTable->GetDescription(), u"Tabella disponibilità dati"_s);
  EXPECT_TRUE(rangesTable->States.Contains(TSObjectState::osReserved));
  ASSERT_TRUE(rangesTable->Open());
  // Fields are found by their upper-case code and matched to columns without regard to case.
  // DBMSColumnName then keeps the database's spelling, which matters because PostgreSQL compares
  // quoted names exactly.
  EXPECT_EQ(rangesTable->FindField(u"COD_FACT"_s)->DBMSColumnName, u"cod_fact"_s);
  EXPECT_EQ(rangesTable->FindField(u"DAT_BEGIN"_s)->DBMSColumnName, u"Dat_Begin"_s);
  // A field with no column stays unnamed, but it does not keep the table from opening.
  EXPECT_TRUE(rangesTable->FindField(u"EXTRA"_s)->DBMSColumnName.isEmpty());
  EXPECT_EQ(rangesTable->FindField(u"DAT_END"_s)->DataType, TSDataType::dtDateTime);

  QString select;
  ASSERT_TRUE(rangesTable->GetSelectCommand(select));
  // The order is fact, begin, end, although both the table and the file put the end date first.
  // EXTRA and the note column are left out.
  const QString list = Quote(u"cod_fact"_s) + u", "_s + Quote(u"Dat_Begin"_s) + u", "_s + Quote(u"dat_end"_s);
  EXPECT_EQ(select, u"SELECT "_s + list + u" FROM "_s + Quote(ranges) + u" ORDER BY "_s + list);
  // The readers take the columns by position.
  ASSERT_TRUE(Engine()->ExecSelect(select, false)) << Engine()->ErrorMessage.toStdString();
  ASSERT_FALSE(Engine()->Eof);
  bool isNull = false;
  // If the columns came in table order, position 0 would hold the end date and not SALES.
  EXPECT_EQ(Engine()->GetString(0, isNull), u"SALES"_s);
  EXPECT_EQ(Engine()->GetDateTime(1, isNull), EncodeDate(2020, 1, 1));
  EXPECT_EQ(Engine()->GetDateTime(2, isNull), EncodeDate(2024, 12, 31));
  // The next SELECT goes through the same engine, so this one is closed first.
  Engine()->CloseSelect();

  TSSystemTable* hookDaysTable = Table(S::sokHookDaysSystemTable);
  ASSERT_TRUE(hookDaysTable->Open());
  ASSERT_TRUE(hookDaysTable->GetSelectCommand(select));
  ASSERT_TRUE(Engine()->ExecSelect(select, false));
  EXPECT_EQ(Engine()->GetString(0, isNull), u"CLOSE"_s);
  EXPECT_EQ(Engine()->GetDateTime(1, isNull), EncodeDate(2024, 6, 30));
  Engine()->CloseSelect();

  // A table without the update column, and a table the datamart does not use, stay closed.
  EXPECT_FALSE(Table(S::sokDataUpdatesSystemTable)->Open());
  EXPECT_FALSE(Table(S::sokDataUpdatesSystemTable)->GetSelectCommand(select));
  EXPECT_TRUE(Table(S::sokTableSetsSystemTable)->DBMSTableName.isEmpty());
  EXPECT_FALSE(Table(S::sokTableSetsSystemTable)->Open());

  // Closing forgets the database's spelling.
  rangesTable->Close();
  EXPECT_TRUE(rangesTable->FindField(u"COD_FACT"_s)->DBMSColumnName.isEmpty());
  // Without the names that Open found there is nothing to select with, so the table is back to
  // answering false.
  EXPECT_FALSE(rangesTable->GetSelectCommand(select));
}

// The target's name becomes part of the test name, where GoogleTest accepts only letters, digits
// and underscores, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Engines, SystemTables, ::testing::ValuesIn(Targets),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(RepositoryTest, SystemTableSelectOnSQLServerWithoutEngine) {
  TSTestDatamart datamart;
  TSSystemTable* table = datamart.Catalog->AddSystemTable();
  table->Kind = TSSystemObjectKind::sokHookDaysSystemTable;
  table->DBMSTableName = u"ENV_HOOKDAYS"_s;
  // No catalogue file is read here, so the fixed fields have to be created explicitly before the
  // table is opened.
  table->AcquireSystemTableFields();
  QString select = u"unchanged"_s;
  // Before Open the command is refused and the caller's string is left alone.
  EXPECT_FALSE(table->GetSelectCommand(select));
  EXPECT_EQ(select, u"unchanged"_s);
  // Without a database engine the names of the file (here the codes) stand.
  ASSERT_TRUE(table->Open());
  ASSERT_TRUE(table->GetSelectCommand(select));
  EXPECT_EQ(select, u"SELECT [COD_HOOKDAY], [DAT_HOOKDAY] FROM [ENV_HOOKDAYS] ORDER BY [COD_HOOKDAY], [DAT_HOOKDAY]"_s);
  // Field(1) is the second field of the fixed order, and its origin joins the quoted table and
  // column names.
  EXPECT_EQ(table->Field(1)->FullOrigin(), u"[ENV_HOOKDAYS].[DAT_HOOKDAY]"_s);
}

TEST_F(RepositoryTest, SystemTablesRoundTripThroughTheCatalog) {
  TSTestDatamart datamart;
  datamart.Catalog->AcquireSystemTables();
  auto* ranges = static_cast<TSSystemTable*>(datamart.Catalog->SystemTables.Item(0));
  ranges->DBMSTableName = u"R"_s;
  // The column name differs from the code on purpose: a reader that fell back to the code would
  // give DAT_END and fail below.
  ranges->FindField(u"DAT_END"_s)->DBMSColumnName = u"END_DATE"_s;
  TSClipboardFile file;
  datamart.Catalog->WriteToTagFile(file);
  TSTestDatamart copy;
  auto reread = Reread(file);
  ASSERT_TRUE(copy.Catalog->ReadFromTagFile(*reread));
  ASSERT_EQ(copy.Catalog->SystemTables.Count(), 4);
  auto* ranges2 = static_cast<TSSystemTable*>(copy.Catalog->SystemTables.Item(0));
  EXPECT_EQ(ranges2->GetCode(), u"@ENV_RANGES"_s);
  EXPECT_EQ(ranges2->Kind, TSSystemObjectKind::sokDataRangesSystemTable);
  EXPECT_EQ(ranges2->DBMSTableName, u"R"_s);
  EXPECT_EQ(ranges2->FindField(u"DAT_END"_s)->DBMSColumnName, u"END_DATE"_s);
  // Still three fields: those read from the file are matched to the fixed ones and not added a
  // second time.
  EXPECT_EQ(ranges2->SystemTableFields.Count(), 3);
  // Comparing pointers shows that the lookup by kind leads to the very object in the copy's own
  // catalogue, not to one made before reading.
  EXPECT_EQ(copy.SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokTableSetsSystemTable))],
            copy.Catalog->SystemTables.Item(3));
}
