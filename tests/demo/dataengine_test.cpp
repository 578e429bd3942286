// The data engine on the demo datamart, on the embedded database and on the servers: each
// request's SQL runs, loads its main stack, and every detail record and total equals the
// same aggregation computed here over the raw fact rows.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "data/datacell.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "data/displayfactory.h"
#include "data/shotplan.h"
#include "demodata.h"
#include "demotarget.h"
#include "demodatabase.h"
#include "demomodel.h"
#include "demonames.h"
#include "enginetargets.h"
#include "support/demohome.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/product.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/shot.h"
#include "query/scenery.h"
#include "repository/access.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/library.h"
#include "repository/login.h"
#include "repository/measure.h"
#include "repository/presentation.h"
#include "repository/remoteaccess.h"
#include "repository/repositoryhelpers.h"
#include "repository/user.h"
#include "repository/repository.h"
#include "repository/sqlengine.h"
#include "repository/theme.h"
#include "repository/value.h"
#include "support/dataaccessenvironment.h"
#include "support/databaseturn.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"
#include "support/warehouseservice.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The raw sales and budget rows, each with the keys the requests group by.
struct TSRawRow {
  // For a sale this is its day; for a budget row it is the value of its month column, so one
  // date-range test in CheckRequest serves both kinds of row.
  TDateTime Date = 0;
  // The month's date as number text, written with QString::number just as KeyText writes a numeric
  // key, so that the two compare as equal strings.
  QString Month;
  QString Region;
  QString Category;
  QString Subcategory;
  // Document and Line are numbers used only for counting; they are doubles because TSAccumulator
  // takes every measure's value as one.
  double Amount = 0, Quantity = 0, Price = 0, Document = 0, Line = 0;
  // Set on rows of the budget table. CheckRequest adds such a row only to the budget measure, and
  // a sales row only to the other measures.
  bool Budget = false;
};

// A data engine planned from a request-shaped input, whose time sets are one date range per
// scenery position.
class TSDemoEngine : public TSDataEngine {
 public:
  TSShotPlanInput Input;
  // Index 0 is the primary scenery's range and index 1 the secondary's. Both ends belong to the
  // range.
  TDateTime Begin[2] = {0, 0}, End[2] = {0, 0};
  // The reason PlanShot gives for a refused plan; the failure messages of the tests print it
  // beside LastError.
  QString PlanError;

  // The plan comes from Input, so the facts, levels, measures, filters and sceneries must be in
  // place before Prepare or Open. When the plan is refused, the flag PlanShot sets chooses the
  // event, 9522 if it is true and 9521 if not, and PlanError fills its text.
  bool CreateSeeds() override {
    qint8 first = 0;
    bool relational = false;
    if (PlanShot(*this, Input, first, PlanError, relational)) return true;
    NotifyEvent(relational ? 9522 : 9521, {PlanError});
    return false;
  }
  // Asks for totals, which CheckRequest compares with the sum of the details when the stack has a
  // total record.
  bool HasTotals() const override { return true; }
  // Opens the fact of ALibrary with that code and plans with it; the first fact with a time
  // dimension gives the scale period. False when there is no such fact or it does not open.
  bool AddFact(TSLibrary& ALibrary, const char16_t* ACode) {
    // A null result of the lookup stays null through the cast, so the test on the next line covers
    // an unknown code as well as a fact that does not open.
    auto* fact = static_cast<TSFact*>(ALibrary.Facts.FindByCode(QString::fromUtf16(ACode)));
    if (!fact || !fact->Open()) return false;
    Input.Facts.push_back(fact);
    // Only the first fact with a time dimension sets this, so the order in which a request lists
    // its facts matters.
    if (!Input.ScalePeriodValue && fact->TimeDimension) Input.ScalePeriodValue = fact->TimeDimension->GetValue();
    return true;
  }
  // A union of the secondary scenery takes range 1 and one of any other scenery takes range 0.
  // BETWEEN includes both ends, as does the date test CheckRequest applies to the raw rows. The
  // dates are written for the engine's own DBMS kind, so CheckGoldenSQL gets each dialect's form
  // of them.
  QString GetTimeConditionText(const TSUnion& AUnion, const QString& AExpression) const override {
    const int n = AUnion.Scenery == Input.Sceneries[1] ? 1 : 0;
    return AExpression + u" BETWEEN "_s + FormatDBMSDate(DBMSKind(), Begin[n]) + u" AND "_s +
           FormatDBMSDate(DBMSKind(), End[n]);
  }
};

// Code finds the measure in the library, while Function is used only to compute the expected
// value. The engine is not told of it, so it has to agree with the function the library's measure
// has.
struct TSMeasureCase {
  const char16_t* Code;
  TSFunctionKind Function;
};

// The two region cases list the first two regions read from the demo and keep either those or all
// the others. AmountAbove sets a threshold on the summed amount, so it works on groups and not on
// rows.
enum class TSFilterCase { None, RegionsEqual, RegionsNotEqualWithNull, AmountAbove };

// Levels go from the outermost block to the detail. A region filter is put on the first level, so
// such a request must start with REGIONE; AmountAbove is put on the first measure, which must be a
// sum.
struct TSRequestCase {
  const char* Name;
  std::vector<const char16_t*> Facts;
  std::vector<const char16_t*> Levels;
  std::vector<TSMeasureCase> Measures;
  // Adds 2010 as the secondary scenery beside 2011 and has the compare displays checked as well.
  bool LastYear = false;
  TSFilterCase Filter = TSFilterCase::None;
  // CheckRequest expects this to give a work table only when there are two facts or more. No
  // request here sets it together with LastYear; the six-level test below shows that two years of
  // a single fact use a work table too.
  bool UseTempTables = false;
};

const TSMeasureCase Amount{u"IMPORTO", TSFunctionKind::fkSum};
const TSMeasureCase Quantity{u"QUANTITA", TSFunctionKind::fkSum};
// A plain count: the line number is added up like any other value, but only the number of rows is
// reported.
const TSMeasureCase Lines{u"NUM_RIGHE", TSFunctionKind::fkCount};
const TSMeasureCase AvgPrice{u"PREZZO_MEDIO", TSFunctionKind::fkAvg};
const TSMeasureCase Documents{u"NUM_DOCUMENTI", TSFunctionKind::fkCountDistinct};
// CheckRequest recognises the budget measure by the address of this Code, not by its text. A
// request must therefore use this constant: another literal with the same letters need not have
// the same address.
const TSMeasureCase BudgetAmount{u"IMPORTO_BUDGET", TSFunctionKind::fkSum};

// The names do more than label a failure. They name the golden files, and CheckRestrictedGrant and
// the salesman's test pick requests by them, so a renamed case drops out of those tests without an
// error.
const std::vector<TSRequestCase>& Requests() {
  static const std::vector<TSRequestCase> requests = {
      {"OneFactOneLevel", {demo::SalesFact}, {u"REGIONE"}, {Amount}},
      {"TwoLevelsEveryFunction", {demo::SalesFact}, {u"CATEGORIA", u"SOTTOCATEGORIA"},
       {Amount, Quantity, Lines, AvgPrice, Documents}},
      {"TwoFactsDerivedTable", {demo::SalesFact, demo::BudgetFact}, {u"REGIONE"}, {Amount, BudgetAmount}},
      {"TwoFactsWorkTable", {demo::SalesFact, demo::BudgetFact}, {u"REGIONE"}, {Amount, BudgetAmount}, false,
       TSFilterCase::None, true},
      {"LastYearByMonth", {demo::SalesFact}, {u"MESE"}, {Amount, Lines}, true},
      {"RegionsEqual", {demo::SalesFact}, {u"REGIONE"}, {Amount}, false, TSFilterCase::RegionsEqual},
      {"RegionsNotEqualWithNull", {demo::SalesFact}, {u"REGIONE"}, {Amount}, false,
       TSFilterCase::RegionsNotEqualWithNull},
      {"AmountAbove", {demo::SalesFact}, {u"REGIONE", u"CATEGORIA"}, {Amount}, false, TSFilterCase::AmountAbove},
      {"DocumentsOnly", {demo::SalesFact}, {u"REGIONE"}, {Documents}},
      // Access gathers the distinct rows in a work table all the same.
      {"TwoFactsCountDistinct", {demo::SalesFact, demo::BudgetFact}, {u"REGIONE"}, {Documents, BudgetAmount}},
  };
  return requests;
}

// The restriction filters of a grant and the regions whose rows they admit.
struct TSRestrictionCase {
  // Borrowed from the parameters of the open grant; they are not owned here.
  std::vector<TSFilter*> Filters;
  // An empty set means that no row at all is admitted, and CheckRequest then looks for a condition
  // that is false for every row.
  std::set<QString> Admitted;
};

// The fixture reads the raw rows once in SetUp, and each CheckRequest plans a request, runs it and
// compares its stack with those rows. The checks share Raw, Regions, CheckGolden, the SQL engine's
// options and the database's DBMS kind, so a check that changes one of them has to restore it or
// leave it to be set again by the next.
class DataEngineDemoTest : public ::testing::TestWithParam<TSEngineTarget> {
 protected:
  // Runs a request (under the restriction, when given) and compares the loaded stack with
  // the aggregation of the raw rows it admits.
  void CheckRequest(const TSRequestCase& request, const TSRestrictionCase* ARestriction);
  // Adds its own rows to the demo and removes them on the way out. Raw and Regions still hold them
  // afterwards, so they must be read again before another comparison.
  void CheckLetterCaseKeys();
  // Leaves the play ground's grant restricted: the last case of a test.
  void CheckRestrictedGrant();
  // Only prepares statements and runs none, which is why it can go through dialects other than
  // that of the connected server.
  void CheckColumnlessUnionsAreRefused();

  // The turn is claimed before anything is read from the demo's tables. Turn is declared ahead of
  // the session and so is destroyed after it: the tables are not given up while the session still
  // exists. The raw rows come last because they need the open database.
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    InstallKernelObjectModel();
    TSDemoTarget* target = &WrittenDemoTarget(GetParam());
    ASSERT_TRUE(target->Claim(Turn)) << target->Error.toStdString();
    Datamart = OpenDatamart(*target);
    ASSERT_NE(Datamart, nullptr);
    ASSERT_TRUE(Datamart->Database->Open());
    ReadRawRows();
  }
  // GoogleTest calls this after a failed or skipped SetUp too, so the session may be closed
  // without having opened a datamart.
  void TearDown() override { Demo.Close(); }

  // The demo's datamart, opened by Admin.
  virtual TSDatamart* OpenDatamart(TSDemoTarget& ATarget) {
    return Demo.OpenDatamart(ATarget.Folder.path());
  }
  // The engine the raw rows are read with: the DBMS itself.
  virtual TSDatabaseEngine& RawEngine() { return *Datamart->Database->DatabaseEngine(); }

  // Quotes for the DBMS kind the database has at the moment of the call, so SQL meant to run must
  // be built while the real kind is set and not while a check has put another in its place.
  QString Q(const QString& AName) const { return QuoteDBMSName(Datamart->Database->DBMSKind, AName); }

  // Replaces Raw and Regions with what the tables hold now, and has to be called again whenever a
  // check has changed the rows. A failed ASSERT leaves only this function, so callers that go on
  // must test what they need themselves.
  void ReadRawRows() {
    Raw.clear();
    Regions.clear();
    TSDatabaseEngine& engine = RawEngine();
    // Each arg call fills the lowest markers still open: the first takes %1 to %9, the second %10
    // to %18 and the last %19. A name added in the middle shifts all that follow. The region is
    // reached through customer and province, the category through article and subcategory, and a
    // sale lacking one of these partners would drop out of the inner joins.
    const QString sales =
        u"SELECT V.%1, D.%2, P.%3, S.%4, A.%5, V.%6, V.%7, V.%8, V.%9, V.%10 FROM %11 V, %12 D, %13 C, %14 P, %15 A, "
        u"%16 S WHERE D.%1 = V.%1 AND C.%17 = V.%17 AND P.%18 = C.%18 AND A.%19 = V.%19 AND S.%5 = A.%5"_s
            .arg(Q(u"GIORNO"_s), Q(u"MESE"_s), Q(u"COD_REGIONE"_s), Q(u"COD_CATEGORIA"_s), Q(u"COD_SOTTOCATEGORIA"_s),
                 Q(u"IMPORTO"_s), Q(u"QUANTITA"_s), Q(u"PREZZO_UNITARIO"_s), Q(u"NUM_DOCUMENTO"_s))
            .arg(Q(u"RIGA"_s), Q(u"VENDITE"_s), Q(u"CALENDARIO"_s), Q(u"CLIENTI"_s), Q(u"PROVINCE"_s),
                 Q(u"ARTICOLI"_s), Q(u"SOTTOCATEGORIE"_s), Q(u"COD_CLIENTE"_s), Q(u"COD_PROVINCIA"_s))
            .arg(Q(u"COD_ARTICOLO"_s));
    ASSERT_TRUE(engine.ExecSelect(sales, false)) << engine.ErrorMessage.toStdString();
    bool isNull = false;
    // The select already stands on its first record, so the end is tested before any step and an
    // empty result adds nothing. The columns are read by position, in the order of the select list
    // above.
    for (; !engine.Eof; engine.NextRecord()) {
      TSRawRow row;
      row.Date = engine.GetDate(0, isNull);
      row.Month = QString::number(engine.GetDate(1, isNull));
      row.Region = engine.GetString(2, isNull);
      row.Category = engine.GetString(3, isNull);
      row.Subcategory = engine.GetString(4, isNull);
      row.Amount = engine.GetDouble(5, isNull, false);
      row.Quantity = engine.GetDouble(6, isNull, false);
      row.Price = engine.GetDouble(7, isNull, false);
      row.Document = engine.GetDouble(8, isNull, false);
      row.Line = engine.GetDouble(9, isNull, false);
      Raw.push_back(row);
    }
    // The same engine runs the budget select next, so the sales select is closed first.
    engine.CloseSelect();
    const QString budget = u"SELECT B.%1, B.%2, B.%3 FROM %4 B"_s.arg(Q(u"MESE"_s), Q(u"COD_REGIONE"_s),
                                                                      Q(u"IMPORTO_BUDGET"_s), Q(u"BUDGET"_s));
    ASSERT_TRUE(engine.ExecSelect(budget, false)) << engine.ErrorMessage.toStdString();
    for (; !engine.Eof; engine.NextRecord()) {
      TSRawRow row;
      row.Budget = true;
      // The budget is kept by month and has no day. Its month serves as the date, so that the year
      // ranges choose budget rows in the same way as sales.
      row.Date = engine.GetDate(0, isNull);
      row.Month = QString::number(row.Date);
      row.Region = engine.GetString(1, isNull);
      // The budget amount goes into the same field as the sales amount; the Budget flag keeps the
      // two apart when they are summed.
      row.Amount = engine.GetDouble(2, isNull, false);
      Raw.push_back(row);
    }
    engine.CloseSelect();
    // With few or no rows the comparisons could agree about next to nothing, so a demo that was
    // not written properly fails here.
    ASSERT_GT(Raw.size(), 1000u);
    // The set is sorted and free of duplicates, which gives every run the same first, second and
    // third region for the filters and restrictions.
    for (const TSRawRow& row : Raw) Regions.insert(row.Region);
  }

  // The fixture owns the filter until the test object goes, because the engine's input holds only
  // a pointer to it. The value is set here because AddTextItem takes the data type of its items
  // from it.
  TSFilter* NewFilter(TSValue* AValue, TSFilterOperator AOperator) {
    Filters.push_back(std::make_unique<TSFilter>(Datamart));
    TSFilter* filter = Filters.back().get();
    filter->SetValue(AValue);
    filter->FilterOperator = AOperator;
    return filter;
  }
  // Adds one member to the filter's list. The filter must have its value by now, and a null member
  // is passed as an empty text with the null flag.
  void AddTextItem(TSFilter& AFilter, const QString& AText, bool AIsNull) {
    auto* row = new TSDataRecord(true);
    row->AddString(AText, AFilter.GetValue()->GetDataType(), AIsNull);
    AFilter.ValueTable->DataTable->DataRecords().Add(row);
  }

  // The statements of a request in each dialect, as the golden files under tests/data hold
  // them (the work table's random name aside). ULMARO_WRITE_GOLDEN rewrites the files.
  void CheckGoldenSQL(const QString& AName, const TSShotPlanInput& AInput, const TDateTime* ABegin, const TDateTime* AEnd) {
    // Only the DBMS kind is switched, not the connection. The statements are prepared and read but
    // not run, so one open database can give the text of every dialect.
    const TSDBMSKind saved = Datamart->Database->DBMSKind;
    QString text;
    for (TSDBMSKind kind : {TSDBMSKind::dbSQLite, TSDBMSKind::dbPostgreSQL, TSDBMSKind::dbMySQL,
                            TSDBMSKind::dbFirebird, TSDBMSKind::dbSQLServer, TSDBMSKind::dbOracle,
                            TSDBMSKind::dbAccess}) {
      Datamart->Database->DBMSKind = kind;
      // Each dialect gets a new engine and its own copy of the input, so nothing planned for one
      // is carried into the next.
      TSDemoEngine engine;
      engine.Datamart = Datamart;
      engine.Input = AInput;
      for (int n = 0; n < 2; ++n) {
        engine.Begin[n] = ABegin[n];
        engine.End[n] = AEnd[n];
      }
      text += u"-- "_s + EnumName(kind) + u'\n';
      // A refusal is part of the golden text, so a dialect that starts or stops refusing a request
      // shows up as a difference.
      if (!engine.Prepare()) {
        text += u"-- refused: "_s + engine.LastError() + u'\n';
        continue;
      }
      QStringList statements;
      for (const auto& c : engine.PreCommands) statements << c->GetSQLCommand();
      statements << engine.SelectCommand.GetSQLCommand();
      for (const auto& c : engine.PostCommands) statements << c->GetSQLCommand();
      // The name differs from run to run, so a fixed word stands in for it; otherwise no two runs
      // would give the same text.
      for (QString& statement : statements)
        if (!engine.TempTableName.isEmpty()) statement.replace(engine.TempTableName, u"#WORK"_s);
      text += statements.join(u'\n') + u'\n';
    }
    // Restored before the file is touched: an ASSERT below may leave the function, and the caller
    // goes on to open its request on the real DBMS.
    Datamart->Database->DBMSKind = saved;
    const QString path = QString::fromUtf8(ULMARO_SOURCE_DIR) + u"/tests/data/dataengine/"_s + AName + u".sql"_s;
    // In this mode the text is written and nothing is compared, so such a run says nothing about
    // whether the statements are right.
    if (qEnvironmentVariableIsSet("ULMARO_WRITE_GOLDEN")) {
      QDir().mkpath(QFileInfo(path).path());
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(text.toUtf8());
      return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(in.readAll()), text) << path.toStdString();
  }

  // The server's demo tables stay this test's until it ends.
  std::optional<TSDatabaseTurn> Turn;
  // Set in SetUp by OpenDatamart and not deleted here; it is used only until TearDown closes the
  // session.
  TSDatamart* Datamart = nullptr;
  TSDemoSession Demo;
  // The golden texts hold the statements over the demo's own rows.
  bool CheckGolden = true;
  std::vector<TSRawRow> Raw;
  std::set<QString> Regions;
  std::vector<std::unique_ptr<TSFilter>> Filters;
  // Collects the messages shown to the user, so that a check can count them and read their text.
  TSScriptedMessageUI ui;
  TSScriptedShell shell;

};

// The key of a record of a block, as text.
QString KeyText(const TSDataBlock& ABlock, int ARecord) {
  // The result has to match the keys built from the raw rows letter for letter. A null key becomes
  // #NULL before its bytes are looked at, the same mark CheckRequest uses for a budget row's
  // missing category.
  const quint8* record = ABlock.GetRecordAddress(ARecord);
  if (ABlock.IsNullKey(record)) return u"#NULL"_s;
  const TSDataCell* key = ABlock.KeyDataCell;
  const quint8* address = ABlock.GetKeyAddress(record);
  // This type keeps its length in the first byte and the letters after it: the bytes 3, 'A', 'B',
  // 'C' give ABC.
  if (key->DataType() == TSDataType::dtChar)
    return QString::fromLatin1(reinterpret_cast<const char*>(address + 1), address[0]);
  // Two-byte letters, low byte first, up to a zero pair: 41 00 42 00 00 00 in hexadecimal gives
  // AB. These types are handled before the one-byte case below, which would stop at the zero high
  // byte of the first letter and return only A.
  if (key->DataType() == TSDataType::dtWideVarChar || key->DataType() == TSDataType::dtWideChar) {
    QString text;
    for (const quint8* p = address; p[0] || p[1]; p += 2) text += QChar(char16_t(p[0] | (p[1] << 8)));
    return text;
  }
  if (key->IsVarCell()) return QString::fromLatin1(reinterpret_cast<const char*>(address));
  return QString::number(key->GetDouble(record));
}

// What one measure sums up to over a group of rows.
struct TSAccumulator {
  // All three are kept for each row, so any function can be answered at the end. The values 2, 2
  // and 5 give a sum of 9, a count of 3, an average of 3 and 2 distinct values.
  double Sum = 0, Count = 0;
  std::set<double> Distinct;
  void Add(const TSRawRow& ARow, const TSMeasureCase& AMeasure) {
    const QString code = QString::fromUtf16(AMeasure.Code);
    // The last branch covers both the sales amount and the budget amount, since either is stored
    // in Amount. A measure with a new code would land there too unless it gets a branch of its
    // own.
    const double value = code == u"QUANTITA"_s ? ARow.Quantity : code == u"PREZZO_MEDIO"_s ? ARow.Price
                         : code == u"NUM_RIGHE"_s ? ARow.Line : code == u"NUM_DOCUMENTI"_s ? ARow.Document
                                                                                           : ARow.Amount;
    Sum += value;
    Count += 1;
    Distinct.insert(value);
  }
  double Result(TSFunctionKind AFunction) const {
    switch (AFunction) {
      // Needs at least one row. The callers that ask for a result first test Count and treat a
      // group without rows as having no value.
      case TSFunctionKind::fkAvg: return Sum / Count;
      case TSFunctionKind::fkCount: return Count;
      case TSFunctionKind::fkCountDistinct: return double(Distinct.size());
      default: return Sum;
    }
  }
};

// Every block's quantity displays (and, with a second scenery, the compares of the first
// against the second) read through Fetch and AsDouble against the raw rows' aggregation.
void CheckDisplays(TSDataStack& AStack, const TSRequestCase& ARequest,
                   const std::function<bool(int, const std::vector<QString>&, std::size_t, double&)>& AExpected,
                   const TSScenery* ASecondary) {
  InstallDisplays();
  struct TSShown {
    TSDisplay* Display;
    int Scenery;
    std::size_t Measure;
    TSDisplay* Secondary = nullptr;
  };
  // Kept per block because a display reads the record its own block currently stands on.
  std::map<const TSDataBlock*, std::vector<TSShown>> shown;
  std::map<const TSDataBlock*, std::vector<TSCompareDisplay*>> compares;
  for (const auto& owned : AStack.DataBlocks) {
    TSDataBlock* block = owned.get();
    for (const auto& cell : block->DataCells) {
      const TSDataColumn* column = cell->DataColumn;
      if (cell.get() == block->KeyDataCell || !column || column->DraftKind != TSDraftKind::drfkData || !column->Plot)
        continue;
      // Finds the requested measure by the code of the entity the column was planned for. A column
      // of another measure is passed over here, while the walk in CheckRequest fails on one.
      std::size_t m = 0;
      while (m < ARequest.Measures.size() &&
             column->Plot->Seed->Value->GetEntity()->GetCode() != QString::fromUtf16(ARequest.Measures[m].Code))
        ++m;
      if (m == ARequest.Measures.size()) continue;
      auto* display = static_cast<TSDisplay*>(block->CreateQuantityDisplay(cell.get()));
      display->SetValue(column->Plot->Seed->Value);
      // The scenery is kept as a position, 0 for the primary and 1 for the secondary, which is
      // also how the expected values are keyed.
      shown[block].push_back({display, column->Plot->Scenery == ASecondary ? 1 : 0, m});
    }
    // The compares of this year against the last, per measure.
    for (const TSShown& a : shown[block])
      for (const TSShown& b : shown[block])
        if (a.Scenery == 0 && b.Scenery == 1 && a.Measure == b.Measure)
          for (TSDisplayKind kind : {TSDisplayKind::dkComp, TSDisplayKind::dkCompPerc}) {
            // Built only after the block's single displays are all there, since it refers to two
            // of them. The kind and both sides are set before the fetcher is acquired.
            auto* compare = new TSCompareDisplay(block);
            compare->Kind = kind;
            compare->MainDisplay = static_cast<TSQuantityDisplay*>(a.Display);
            compare->SecondaryDisplay = static_cast<TSQuantityDisplay*>(b.Display);
            compare->AcquireFetcher();
            compares[block].push_back(compare);
          }
  }
  // Counts of the comparisons really made, so that a walk that reads nothing does not pass as a
  // success.
  int checked = 0, compared = 0;
  // Goes down the blocks as a user would, moving each one to a record and then visiting its child.
  // The key grows by one member per level, so that it can be looked up among the expected groups.
  std::function<void(TSDataBlock*, std::vector<QString>)> walk = [&](TSDataBlock* ABlock, std::vector<QString> AKey) {
    // The caller has just moved the parent block to a record. The child is brought in line with it
    // before its first and last record are asked for.
    ABlock->Synchronize();
    for (int r = ABlock->FirstRecordIndex; r <= ABlock->LastRecordIndex; ++r) {
      // Must come before the fetches below, which read the values of the current record.
      ABlock->GotoRecord(r, true);
      std::vector<QString> key = AKey;
      key.push_back(KeyText(*ABlock, r));
      for (const TSShown& s : shown[ABlock]) {
        s.Display->Fetch(false, false, false);
        double want = 0;
        // No expected value means that no raw row fed this measure for this group. The display may
        // then be unreadable or show zero, but not any other number.
        if (!AExpected(s.Scenery, key, s.Measure, want)) {
          EXPECT_TRUE(!s.Display->CanRead() || s.Display->AsDouble() == 0) << key.back().toStdString();
          continue;
        }
        // NaN marks a value that the raw rows cannot tell, such as a master's total under a
        // HAVING, and it is skipped.
        if (std::isnan(want)) continue;
        // Overlapping members make a sum of distinct counts undefined above the details.
        const bool distinct = ARequest.Measures[s.Measure].Function == TSFunctionKind::fkCountDistinct;
        // A document with lines in two categories counts once in each, yet it is one document and
        // not two for both together. Only a block that has children is excused in this way; at the
        // detail level the count must be there and be right.
        if (distinct && s.Display->FetchFlags().Contains(TSFetchFlag::ffUndefined) && ABlock->ChildDataBlock) continue;
        ASSERT_TRUE(s.Display->CanRead()) << key.back().toStdString() << " "
                                          << QString::fromUtf16(ARequest.Measures[s.Measure].Code).toStdString();
        // The rows are added in another order than the DBMS adds them, so the last digits may
        // differ. For an expected 150000 the tolerance is 0.00015 plus 0.000001; the fixed part
        // keeps a bound when the expected value is near zero.
        EXPECT_NEAR(s.Display->AsDouble(), want, std::fabs(want) * 1e-9 + 1e-6)
            << key.back().toStdString() << " " << QString::fromUtf16(ARequest.Measures[s.Measure].Code).toStdString();
        ++checked;
      }
      for (TSCompareDisplay* compare : compares[ABlock]) {
        compare->Fetch(false, false, false);
        const std::size_t m = [&] {
          for (const TSShown& s : shown[ABlock])
            if (s.Display == compare->MainDisplay) return s.Measure;
          // Not reached in practice, since each compare was made from a display in this same list;
          // the lambda needs a value to return all the same.
          return std::size_t(0);
        }();
        double now = 0, before = 0;
        const bool hasNow = AExpected(0, key, m, now), hasBefore = AExpected(1, key, m, before);
        if (std::isnan(now) || std::isnan(before)) continue;
        // With a value in only one of the two years nothing is demanded of the compare. With none
        // in either it must be unreadable or zero.
        if (!hasNow || !hasBefore) {
          EXPECT_FALSE(compare->CanRead() && compare->AsDouble() != 0 && !(hasNow || hasBefore));
          continue;
        }
        // The two kinds answer differently: for 120 this year against 100 last year, dkComp gives
        // the difference 20 and dkCompPerc the ratio 1.2.
        if (compare->Kind == TSDisplayKind::dkComp) {
          EXPECT_NEAR(compare->AsDouble(), now - before, std::fabs(now - before) * 1e-9 + 1e-6);
        } else if (now <= 0 || before <= 0) {
          // A ratio is shown only between two positive values; with a zero or negative side the
          // display flags itself as a dummy and gives no number.
          EXPECT_TRUE(compare->FetchFlags().Contains(TSFetchFlag::ffDummy));
          EXPECT_FALSE(compare->CanRead());
        } else {
          EXPECT_NEAR(compare->AsDouble(), now / before, now / before * 1e-9);
        }
        ++compared;
      }
      // Done while this block still stands on the record, because the child's range of records
      // depends on it.
      if (ABlock->ChildDataBlock) walk(ABlock->ChildDataBlock, key);
    }
  };
  walk(AStack.RootDataBlock(), {});
  if (AStack.RecordCount() > 0) {
    EXPECT_GT(checked, 0);
  }
  // The caller passes a secondary scenery for every request, so LastYear decides whether compares
  // have to be found.
  if (ASecondary && ARequest.LastYear && AStack.RecordCount() > 0) {
    EXPECT_GT(compared, 0);
  }
  // Leaves no display factory set for the checks that follow. A failed ASSERT in the walk ends
  // only that call of the lambda, so this line is reached even then.
  SetDataBlockDisplayFactory(nullptr);
}

// Plans the request twice over: once as the engine's input and once as a predicate on the raw
// rows, which must keep exactly what the filters keep. It then compares the detail records
// directly, all levels through the displays, and the total. A new filter case needs both halves.
void DataEngineDemoTest::CheckRequest(const TSRequestCase& request, const TSRestrictionCase* ARestriction) {
  TSLibrary& library = *Datamart->Library;
  SCOPED_TRACE(request.Name);
  // The options belong to the shared SQL engine and would otherwise carry over from the request
  // before.
  Datamart->SQLEngine->Options = {};
  if (request.UseTempTables) Datamart->SQLEngine->Options.Include(TSSQLEngineOption::seUseTempTables);
  TSDemoEngine engine;
  engine.Datamart = Datamart;
  // The columns of the stack point back to these two objects, and the checks tell the years apart
  // by their addresses.
  TSScenery primary(nullptr, TSSceneryKind::scPrimary), secondary(nullptr, TSSceneryKind::scSecondary);
  engine.Input.Sceneries[0] = &primary;
  if (request.LastYear) {
    engine.Input.Sceneries[1] = &secondary;
    engine.Input.LastYear = true;
  }
  engine.Begin[0] = EncodeDate(2011, 1, 1);
  engine.End[0] = EncodeDate(2011, 12, 31);
  engine.Begin[1] = EncodeDate(2010, 1, 1);
  engine.End[1] = EncodeDate(2010, 12, 31);
  engine.Input.Historical = true;
  for (const char16_t* code : request.Facts)
    ASSERT_TRUE(engine.AddFact(library, code)) << QString::fromUtf16(code).toStdString();
  std::vector<TSLevelEntity*> levels;
  for (const char16_t* code : request.Levels) {
    // A code may name a level among the dimensions or among the periods. The cast gives null both
    // for a code not found and for an entity that is no level, and the periods are tried in either
    // case.
    auto* level = dynamic_cast<TSLevelEntity*>(library.Dimensions.FindByCode(QString::fromUtf16(code)));
    if (!level) level = dynamic_cast<TSLevelEntity*>(library.Periods.FindByCode(QString::fromUtf16(code)));
    ASSERT_NE(level, nullptr) << QString::fromUtf16(code).toStdString();
    levels.push_back(level);
  }
  engine.Input.ShotLevelEntities = levels;
  for (const TSMeasureCase& m : request.Measures) {
    auto* measure = static_cast<TSEntity*>(library.Measures.FindByCode(QString::fromUtf16(m.Code)));
    ASSERT_NE(measure, nullptr);
    engine.Input.QuantityEntities.push_back(measure);
  }
  // Filters and what they keep of the raw rows.
  const QString firstRegion = *Regions.begin(), secondRegion = *std::next(Regions.begin());
  // Starts by keeping every region; the filter and then the restriction replace it with something
  // narrower.
  std::function<bool(const QString&)> keepRegion = [](const QString&) { return true; };
  // This value stands for no threshold, and the tests below compare against it to see whether one
  // was set.
  double amountAbove = -1e300;
  if (request.Filter == TSFilterCase::RegionsEqual || request.Filter == TSFilterCase::RegionsNotEqualWithNull) {
    const bool equal = request.Filter == TSFilterCase::RegionsEqual;
    // The filter is put on the outermost level, so the request's first level has to be the region.
    TSFilter* filter = NewFilter(levels[0]->GetValue(), equal ? TSFilterOperator::foEqual : TSFilterOperator::foNotEqual);
    AddTextItem(*filter, firstRegion, false);
    AddTextItem(*filter, secondRegion, false);
    if (!equal) AddTextItem(*filter, {}, true);
    engine.Input.Filters.push_back(filter);
    // The comparison with equal turns the test round for the second case: a listed region gives
    // true == true and stays under foEqual, but true == false and goes under foNotEqual.
    keepRegion = [=](const QString& ARegion) { return (ARegion == firstRegion || ARegion == secondRegion) == equal; };
  }
  if (request.Filter == TSFilterCase::AmountAbove) {
    TSValue* value = static_cast<TSValueEntity*>(engine.Input.QuantityEntities[0])->GetValue();
    TSFilter* filter = NewFilter(value, TSFilterOperator::foGreater);
    // The operator is strictly greater, so a group of exactly 150000 goes. The removal from the
    // expected groups below uses <= to match.
    amountAbove = 150000;
    auto* row = new TSDataRecord(true);
    row->AddDouble(amountAbove);
    filter->ValueTable->DataTable->DataRecords().Add(row);
    engine.Input.Filters.push_back(filter);
  }

  if (ARestriction) {
    engine.Input.RestrictionFilters = ARestriction->Filters;
    // The lambda captures a copy of keepRegion as it was before this assignment, so the new
    // predicate wraps the old one and does not call itself. A request's own region filter
    // therefore still holds under the restriction.
    keepRegion = [=](const QString& ARegion) { return keepRegion(ARegion) && ARestriction->Admitted.count(ARegion) > 0; };
  }
  const QString name = QString::fromLatin1(request.Name) + (ARestriction ? u"Restricted"_s : QString());
  // One engine is enough, since the check goes through every dialect by itself. The letter-case
  // rows and the barred grant switch it off, because their statements differ from the files.
  if (GetParam().Name == u"SQLite"_s && CheckGolden) CheckGoldenSQL(name, engine.Input, engine.Begin, engine.End);
  ASSERT_TRUE(engine.Open()) << engine.LastError().toStdString() << " " << engine.PlanError.toStdString() << " "
                             << Datamart->Database->DatabaseEngine()->ErrorMessage.toStdString();
  // Asking for work tables is not enough: a request over a single fact is expected to do without
  // one.
  EXPECT_EQ(engine.UsesTempTable, request.UseTempTables && request.Facts.size() > 1);
  if (ARestriction) {
    // The members reach the SQL as the dialect's literals, in the select or a work table's insert.
    QString statements = engine.SelectCommand.GetSQLCommand();
    for (const auto& command : engine.PreCommands) statements += command->GetSQLCommand();
    for (const QString& region : ARestriction->Admitted) {
      // Searching for the whole formatted literal also shows that a member containing a quote was
      // written in the dialect's own quoted form.
      EXPECT_TRUE(statements.contains(FormatDBMSString(region)));
    }
    if (ARestriction->Admitted.empty()) {
      EXPECT_TRUE(statements.contains(u"(1 = 0)"_s)) << statements.toStdString();
    }
  }
  if (request.UseTempTables) {
    EXPECT_FALSE(engine.TempTableName.isEmpty());
  }
  TSDataStack* stack = engine.DataStack;
  ASSERT_NE(stack, nullptr);

  // Expected: per scenery position, per key path, per measure.
  using TSKey = std::vector<QString>;
  // The position says which year, 0 or 1, and the key is a path from the outermost level down, so
  // masters and details share the one map.
  std::map<std::pair<int, TSKey>, std::vector<TSAccumulator>> expected;
  for (int n = 0; n < (request.LastYear ? 2 : 1); ++n)
    for (const TSRawRow& row : Raw) {
      // A date equal to either end stays in, as with the BETWEEN the engine writes.
      if (row.Date < engine.Begin[n] || row.Date > engine.End[n] || !keepRegion(row.Region)) continue;
      TSKey key;
      for (const char16_t* level : request.Levels) {
        const QString code = QString::fromUtf16(level);
        if (code == u"REGIONE"_s) key.push_back(row.Region);
        else if (code == u"CATEGORIA"_s) key.push_back(row.Budget ? u"#NULL"_s : row.Category);
        else if (code == u"SOTTOCATEGORIA"_s) key.push_back(row.Subcategory);
        else if (code == u"MESE"_s) {
          // Last year's months are shown on this year's.
          const QDate month = ToQDateTime(row.Month.toDouble()).date().addYears(n);
          // With n = 1 March 2010 becomes March 2011 and with n = 0 nothing moves. The text form
          // is again that of KeyText.
          key.push_back(QString::number(FromQDate(month)));
        }
      }
      // Each row is added to every prefix of its key: a row of category C and subcategory S feeds
      // both {C} and {C, S}. The displays of the master blocks are checked against the shorter
      // ones.
      for (std::size_t depth = 1; depth <= key.size(); ++depth) {
        auto& accumulators = expected[{n, TSKey(key.begin(), key.begin() + std::ptrdiff_t(depth))}];
        accumulators.resize(request.Measures.size());
        for (std::size_t m = 0; m < request.Measures.size(); ++m) {
          // This compares pointers, which works because the requests copy the BudgetAmount
          // constant.
          const bool budgetMeasure = request.Measures[m].Code == BudgetAmount.Code;
          if (row.Budget == budgetMeasure) accumulators[m].Add(row, request.Measures[m]);
        }
      }
    }
  // A HAVING on the detail level drops the details below the threshold.
  if (amountAbove > -1e300)
    for (auto it = expected.begin(); it != expected.end();)
      it = it->first.second.size() == request.Levels.size() && it->second[0].Sum <= amountAbove ? expected.erase(it)
                                                                                                : std::next(it);

  // Actual: walk the blocks depth first.
  const TSDataBlock* detail = stack->DetailDataBlock;
  int checked = 0;
  // Follows the records by index without moving the blocks, and compares cells only at the detail
  // level; the masters are left to CheckDisplays.
  std::function<void(const TSDataBlock*, int, TSKey)> walk = [&](const TSDataBlock* ABlock, int ARecord, TSKey AKey) {
    AKey.push_back(KeyText(*ABlock, ARecord));
    if (ABlock == detail) {
      const quint8* record = ABlock->GetRecordAddress(ARecord);
      for (const auto& cell : ABlock->DataCells) {
        const TSDataColumn* column = cell->DataColumn;
        if (cell.get() == ABlock->KeyDataCell || column->DraftKind != TSDraftKind::drfkData || !column->Plot) continue;
        const int n = column->Plot->Scenery == &secondary ? 1 : 0;
        std::size_t m = 0;
        while (m < request.Measures.size() &&
               column->Plot->Seed->Value->GetEntity()->GetCode() != QString::fromUtf16(request.Measures[m].Code))
          ++m;
        // Each data column must belong to a measure that was asked for; an extra one is an error.
        ASSERT_LT(m, request.Measures.size());
        const auto found = expected.find({n, AKey});
        const bool isNull = ABlock->IsNull(record, cell->Id);
        // The group may be missing altogether, or it may exist through another measure only, as
        // when a region has a budget but no sales in the year. The cell must then be null or zero.
        if (found == expected.end() || found->second[m].Count == 0) {
          EXPECT_TRUE(isNull || cell->GetDouble(record) == 0) << AKey.back().toStdString();
          continue;
        }
        ASSERT_FALSE(isNull) << AKey.back().toStdString() << " " << EnumName(request.Measures[m].Function).toStdString();
        const double want = found->second[m].Result(request.Measures[m].Function);
        EXPECT_NEAR(cell->GetDouble(record), want, std::fabs(want) * 1e-9 + 1e-6)
            << AKey.back().toStdString() << " " << QString::fromUtf16(request.Measures[m].Code).toStdString();
        ++checked;
      }
      return;
    }
    // Both ends of the child range are included.
    for (int r = ABlock->GetChildFirstRecordIndex(ARecord); r <= ABlock->GetChildLastRecordIndex(ARecord); ++r)
      walk(ABlock->ChildDataBlock, r, AKey);
  };
  const TSDataBlock* root = stack->RootDataBlock();
  for (int r = 0; r < root->RecordCount; ++r) walk(root, r, {});
  // The walk sees only records that were loaded and could not notice a missing one. Counting the
  // detail values the raw rows call for, and comparing that with the number checked, catches it.
  int wanted = 0;
  for (const auto& [key, accumulators] : expected)
    if (key.second.size() == request.Levels.size())
      for (const TSAccumulator& a : accumulators) wanted += a.Count > 0;
  EXPECT_EQ(checked, wanted);
  // Only a restriction that admits nothing leaves nothing to check.
  if (!ARestriction || !ARestriction->Admitted.empty()) {
    EXPECT_GT(checked, 0);
  }

  CheckDisplays(*stack, request, [&](int AScenery, const TSKey& AKey, std::size_t AMeasure, double& AWant) {
    // The HAVING drops details only: the masters keep what the SQL grouped.
    if (amountAbove > -1e300 && AKey.size() < request.Levels.size()) {
      AWant = std::nan("");
      return true;
    }
    const auto found = expected.find({AScenery, AKey});
    if (found == expected.end() || found->second[AMeasure].Count == 0) return false;
    AWant = found->second[AMeasure].Result(request.Measures[AMeasure].Function);
    return true;
  }, &secondary);

  // The total block holds the sums over every detail of the primary scenery.
  if (stack->TotalDataBlock && stack->TotalDataBlock->RecordCount == 1) {
    const quint8* total = stack->TotalDataBlock->GetRecordAddress(0);
    const TSDataCell* cell = stack->TotalDataBlock->DataCells.empty() ? nullptr : stack->TotalDataBlock->DataCells[0].get();
    // Only the first measure is compared, and only when it is a sum: averages and distinct counts
    // of the details do not add up to those of the whole.
    if (cell && request.Measures[0].Function == TSFunctionKind::fkSum && cell->DataColumn->Plot->Scenery == &primary) {
      // The shorter keys are passed over, or each row would be counted once per level. Details
      // dropped by the threshold are already gone from the map, so the total is that of the
      // details that remain.
      double sum = 0;
      for (const auto& [key, accumulators] : expected)
        if (key.first == 0 && key.second.size() == request.Levels.size()) sum += accumulators[0].Sum;
      EXPECT_NEAR(cell->GetDouble(total), sum, std::fabs(sum) * 1e-9);
    }
  }
  // Kept before Close so that the table can still be asked for by name afterwards.
  const QString workTable = engine.TempTableName;
  engine.Close();
  // The work table is gone once the engine has run.
  if (!workTable.isEmpty()) {
    // The select has to fail, because a success would mean that the work table outlived its
    // engine.
    EXPECT_FALSE(Datamart->Database->DatabaseEngine()->ExecSelect(u"SELECT COUNT(*) FROM "_s + workTable, false));
  }
  Datamart->Database->DatabaseEngine()->CloseSelect();
}

// The three cases share one test, so that each server gets the demo written once (test
// programs run a test each, and each writes the demo's tables on the shared servers).
TEST_P(DataEngineDemoTest, EveryRequestLoadsWhatTheRawRowsAggregateTo) {
  // These go first, over the demo as it was written. The letter-case rows come and go in the next
  // step, and the grant is changed last because nothing sets it back.
  for (const TSRequestCase& request : Requests()) CheckRequest(request, nullptr);
  {
    SCOPED_TRACE("letter case");
    CheckLetterCaseKeys();
  }
  {
    SCOPED_TRACE("columnless unions");
    CheckColumnlessUnionsAreRefused();
  }
  SCOPED_TRACE("restricted grant");
  CheckRestrictedGrant();
}

// Six text levels whose entities give no length of their own, and this year against the
// last (two selects) gathered in a work table: the table is made whatever the DBMS's row
// limit (MariaDB refused six such columns as too wide for a row, error 1118), and every
// detail of either year holds the sum SQL gives for its members.
TEST_P(DataEngineDemoTest, SixUnsizedTextLevelsInAWorkTableLoadWhatSQLSums) {
  TSLibrary& library = *Datamart->Library;
  // A single fact is enough for a work table here, as the two years are two selects to be
  // gathered.
  Datamart->SQLEngine->Options = {TSSQLEngineOption::seUseTempTables};
  TSDemoEngine engine;
  engine.Datamart = Datamart;
  TSScenery primary(nullptr, TSSceneryKind::scPrimary), secondary(nullptr, TSSceneryKind::scSecondary);
  engine.Input.Sceneries[0] = &primary;
  engine.Input.Sceneries[1] = &secondary;
  engine.Input.LastYear = true;
  engine.Input.Historical = true;
  engine.Begin[0] = EncodeDate(2011, 1, 1);
  engine.End[0] = EncodeDate(2011, 12, 31);
  engine.Begin[1] = EncodeDate(2010, 1, 1);
  engine.End[1] = EncodeDate(2010, 12, 31);
  ASSERT_TRUE(engine.AddFact(library, demo::SalesFact));
  // Each level with the column that holds its member in the select below.
  const std::vector<std::pair<QString, QString>> levels = {
      {u"REGIONE"_s, u"P."_s + Q(u"COD_REGIONE"_s)},     {u"PROVINCIA"_s, u"C."_s + Q(u"COD_PROVINCIA"_s)},
      {u"CANALE"_s, u"V."_s + Q(u"COD_CANALE"_s)},        {u"AGENTE"_s, u"V."_s + Q(u"COD_AGENTE"_s)},
      {u"CATEGORIA"_s, u"S."_s + Q(u"COD_CATEGORIA"_s)}, {u"SOTTOCATEGORIA"_s, u"A."_s + Q(u"COD_SOTTOCATEGORIA"_s)}};
  // Filled in the order of the levels, so that the columns of the select line up with the key
  // built while walking down the blocks.
  QStringList columns;
  for (const auto& [code, column] : levels) {
    auto* level = dynamic_cast<TSLevelEntity*>(library.Dimensions.FindByCode(code));
    ASSERT_NE(level, nullptr) << code.toStdString();
    // The case depends on levels without a length. Should the demo ever give one, this fails
    // instead of letting the test pass without testing anything.
    ASSERT_EQ(level->GetSize(), 0) << code.toStdString();
    engine.Input.ShotLevelEntities.push_back(level);
    columns << column;
  }
  engine.Input.QuantityEntities.push_back(static_cast<TSEntity*>(library.Measures.FindByCode(u"IMPORTO"_s)));
  ASSERT_TRUE(engine.Open()) << engine.LastError().toStdString() << " " << engine.PlanError.toStdString() << " "
                             << Datamart->Database->DatabaseEngine()->ErrorMessage.toStdString();
  EXPECT_TRUE(engine.UsesTempTable);

  // What SQL sums per year and members.
  using TSKey = std::pair<int, QStringList>;
  // The key holds the year's position and then the six members, from the outermost level inwards.
  std::map<TSKey, double> expected;
  TSDatabaseEngine& sql = RawEngine();
  const TSDBMSKind kind = Datamart->Database->DBMSKind;
  // Unlike CheckRequest, the grouping here is left to SQL, with one select per year over the same
  // ranges the engine uses.
  for (int n = 0; n < 2; ++n) {
    const QString select =
        u"SELECT "_s + columns.join(u", "_s) + u", SUM(V."_s + Q(u"IMPORTO"_s) + u") FROM "_s + Q(u"VENDITE"_s) +
        u" V, "_s + Q(u"CLIENTI"_s) + u" C, "_s + Q(u"PROVINCE"_s) + u" P, "_s + Q(u"ARTICOLI"_s) + u" A, "_s +
        Q(u"SOTTOCATEGORIE"_s) + u" S WHERE C."_s + Q(u"COD_CLIENTE"_s) + u" = V."_s + Q(u"COD_CLIENTE"_s) +
        u" AND P."_s + Q(u"COD_PROVINCIA"_s) + u" = C."_s + Q(u"COD_PROVINCIA"_s) + u" AND A."_s +
        Q(u"COD_ARTICOLO"_s) + u" = V."_s + Q(u"COD_ARTICOLO"_s) + u" AND S."_s + Q(u"COD_SOTTOCATEGORIA"_s) +
        u" = A."_s + Q(u"COD_SOTTOCATEGORIA"_s) + u" AND V."_s + Q(u"GIORNO"_s) + u" BETWEEN "_s +
        FormatDBMSDate(kind, engine.Begin[n]) + u" AND "_s + FormatDBMSDate(kind, engine.End[n]) + u" GROUP BY "_s +
        columns.join(u", "_s);
    ASSERT_TRUE(sql.ExecSelect(select, false)) << sql.ErrorMessage.toStdString() << "\n" << select.toStdString();
    bool isNull = false;
    for (; !sql.Eof; sql.NextRecord()) {
      QStringList key;
      // Members are trimmed on both sides of the comparison, since a fixed-length column may come
      // back padded with blanks.
      for (int c = 0; c < int(columns.size()); ++c) key << sql.GetString(c, isNull).trimmed();
      // The sum follows the six members, so its index is the number of columns.
      expected[{n, key}] = sql.GetDouble(int(columns.size()), isNull, false);
    }
    sql.CloseSelect();
  }
  ASSERT_GT(expected.size(), 100u);

  // What the detail records hold.
  TSDataStack* stack = engine.DataStack;
  ASSERT_NE(stack, nullptr);
  const TSDataBlock* detail = stack->DetailDataBlock;
  std::size_t checked = 0;
  std::function<void(const TSDataBlock*, int, QStringList)> walk = [&](const TSDataBlock* ABlock, int ARecord,
                                                                      QStringList AKey) {
    AKey << KeyText(*ABlock, ARecord).trimmed();
    if (ABlock != detail) {
      for (int r = ABlock->GetChildFirstRecordIndex(ARecord); r <= ABlock->GetChildLastRecordIndex(ARecord); ++r)
        walk(ABlock->ChildDataBlock, r, AKey);
      return;
    }
    const quint8* record = ABlock->GetRecordAddress(ARecord);
    for (const auto& cell : ABlock->DataCells) {
      const TSDataColumn* column = cell->DataColumn;
      if (cell.get() == ABlock->KeyDataCell || column->DraftKind != TSDraftKind::drfkData || !column->Plot) continue;
      const int n = column->Plot->Scenery == &secondary ? 1 : 0;
      const auto found = expected.find({n, AKey});
      const bool isNull = ABlock->IsNull(record, cell->Id);
      // Members that sold in only one of the two years still share a record; the cell of the other
      // year must be null or zero.
      if (found == expected.end()) {
        EXPECT_TRUE(isNull || cell->GetDouble(record) == 0) << n << " " << AKey.join(u'/').toStdString();
        continue;
      }
      ASSERT_FALSE(isNull) << n << " " << AKey.join(u'/').toStdString();
      EXPECT_NEAR(cell->GetDouble(record), found->second, std::fabs(found->second) * 1e-9 + 1e-6)
          << n << " " << AKey.join(u'/').toStdString();
      ++checked;
    }
  };
  const TSDataBlock* root = stack->RootDataBlock();
  for (int r = 0; r < root->RecordCount; ++r) walk(root, r, {});
  // There is one measure, so each group SQL returned must have been met exactly once; a lower
  // count means that a detail is missing.
  EXPECT_EQ(checked, expected.size());
  engine.Close();
}

// A distinct count of the sales over no level, with the budget among the facts and the
// rows gathered in a work table: the budget's insert has no column to fill, neither a key
// nor a measure. The writer refuses the empty column list in every dialect rather than
// writing SQL that no DBMS takes ("INSERT INTO T () SELECT ..."); the engine shows 9523
// with its description and does not prepare.
void DataEngineDemoTest::CheckColumnlessUnionsAreRefused() {
  TSLibrary& library = *Datamart->Library;
  const TSDBMSKind saved = Datamart->Database->DBMSKind;
  const TSSQLEngineOptions options = Datamart->SQLEngine->Options;
  auto* documents = static_cast<TSEntity*>(library.Measures.FindByCode(QString::fromUtf16(Documents.Code)));
  ASSERT_NE(documents, nullptr);
  // Takes the text of the message up to its first quote, the part that does not depend on the
  // description put into it.
  const QString composition = GetEventMessage(9523).section(u'\'', 0, 0);
  for (TSDBMSKind kind : {TSDBMSKind::dbSQLite, TSDBMSKind::dbPostgreSQL, TSDBMSKind::dbMySQL, TSDBMSKind::dbFirebird,
                        TSDBMSKind::dbSQLServer, TSDBMSKind::dbOracle}) {
    SCOPED_TRACE(EnumName(kind).toStdString());
    Datamart->Database->DBMSKind = kind;
    Datamart->SQLEngine->Options = {TSSQLEngineOption::seUseTempTables};
    TSDemoEngine engine;
    engine.Datamart = Datamart;
    TSScenery primary(nullptr, TSSceneryKind::scPrimary);
    engine.Input.Sceneries[0] = &primary;
    engine.Input.Historical = true;
    engine.Begin[0] = EncodeDate(2011, 1, 1);
    engine.End[0] = EncodeDate(2011, 12, 31);
    for (const char16_t* code : {demo::SalesFact, demo::BudgetFact})
      ASSERT_TRUE(engine.AddFact(library, code)) << QString::fromUtf16(code).toStdString();
    engine.Input.QuantityEntities.push_back(documents);
    // Empties the list of messages from earlier steps, so that the count below is that of this
    // Prepare alone.
    ui.TakeShownTexts();
    EXPECT_FALSE(engine.Prepare());
    QString statements;
    for (const auto& command : engine.PreCommands) statements += command->GetSQLCommand() + u'\n';
    EXPECT_EQ(engine.LastError(), u"an insert without columns"_s)
        << engine.PlanError.toStdString() << "\n" << statements.toStdString()
        << engine.SelectCommand.GetSQLCommand().toStdString();
    const QStringList shown = ui.TakeShownTexts();
    // One refusal shows one message, not one for each statement or layer it passes through.
    EXPECT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.value(0).startsWith(composition)) << shown.join(u'|').toStdString();
  }
  // Both settings are shared with the checks that follow, which run on the real server.
  Datamart->Database->DBMSKind = saved;
  Datamart->SQLEngine->Options = options;
}

// Two regions whose codes differ only in letter case: every server groups, orders and
// filters them apart, as the stacks compare keys, whatever its default collation.
void DataEngineDemoTest::CheckLetterCaseKeys() {
  TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
  // Gives the smallest code of a column as a quoted SQL literal. Any existing code would do: the
  // added sales need a real article, or the joins that read the raw rows would leave them out.
  const auto firstCode = [&](const QString& AColumn, const QString& ATable) {
    EXPECT_TRUE(engine.ExecSelect(u"SELECT MIN("_s + Q(AColumn) + u") FROM "_s + Q(ATable), false))
        << engine.ErrorMessage.toStdString();
    bool isNull = false;
    const QString code = engine.Eof ? QString() : engine.GetString(0, isNull);
    engine.CloseSelect();
    return u'\'' + code + u'\'';
  };
  const QString article = firstCode(u"COD_ARTICOLO"_s, QString::fromUtf16(demo::Articles));
  const QString agent = firstCode(u"COD_AGENTE"_s, QString::fromUtf16(demo::Agents));
  const QString channel = firstCode(u"COD_CANALE"_s, QString::fromUtf16(demo::Channels));
  const QString sales[] = {QString::fromUtf16(demo::Sales), QString::fromUtf16(demo::LastYearSales)};
  // A failed insert is reported with its text and the work goes on; the test of Regions further
  // down stops the check if the two codes did not arrive.
  const auto exec = [&](const QString& ACommand) {
    EXPECT_TRUE(engine.ExecCommand(ACommand)) << engine.ErrorMessage.toStdString() << "\n" << ACommand.toStdString();
  };
  // The rows go again whatever happens, so that the other cases read the demo as written;
  // the stamp is away meanwhile, so that a crash leaves the rows to be written again.
  struct TSCleanup {
    std::function<void()> Run;
    ~TSCleanup() {
      // The stamp comes back only after the deletes, since it tells that the demo is as it was
      // written.
      Run();
      StampDemoData(*Engine);
    }
    TSDatabaseEngine* Engine;
  } cleanup{[&] {
    // Deleted from the sales up to the provinces, the reverse of the order in which they are
    // inserted, so that no row is left referring to one already gone.
    for (const QString& table : sales)
      engine.ExecCommand(u"DELETE FROM "_s + Q(table) + u" WHERE "_s + Q(u"COD_CLIENTE"_s) + u" IN ('CZZ1', 'CZZ2')"_s);
    engine.ExecCommand(u"DELETE FROM "_s + Q(QString::fromUtf16(demo::Customers)) + u" WHERE "_s +
                       Q(u"COD_CLIENTE"_s) + u" IN ('CZZ1', 'CZZ2')"_s);
    engine.ExecCommand(u"DELETE FROM "_s + Q(QString::fromUtf16(demo::Provinces)) + u" WHERE "_s +
                       Q(u"COD_PROVINCIA"_s) + u" IN ('ZZ1', 'ZZ2')"_s);
  }, &engine};
  UnstampDemoData(engine);
  // Run once beforehand as well, to clear rows that an interrupted run may have left and that
  // would collide with the inserts.
  cleanup.Run();
  exec(u"INSERT INTO "_s + Q(QString::fromUtf16(demo::Provinces)) + u" ("_s + Q(u"COD_PROVINCIA"_s) + u", "_s +
       Q(u"DES_PROVINCIA"_s) + u", "_s + Q(u"COD_REGIONE"_s) + u") VALUES ('ZZ1', 'Minuscola', 'abc')"_s);
  exec(u"INSERT INTO "_s + Q(QString::fromUtf16(demo::Provinces)) + u" ("_s + Q(u"COD_PROVINCIA"_s) + u", "_s +
       Q(u"DES_PROVINCIA"_s) + u", "_s + Q(u"COD_REGIONE"_s) + u") VALUES ('ZZ2', 'Maiuscola', 'ABC')"_s);
  for (const int i : {1, 2}) {
    const QString n = QString::number(i);
    exec(u"INSERT INTO "_s + Q(QString::fromUtf16(demo::Customers)) + u" ("_s + Q(u"COD_CLIENTE"_s) + u", "_s +
         Q(u"RAGIONE_SOCIALE"_s) + u", "_s + Q(u"COD_PROVINCIA"_s) + u", "_s + Q(u"COD_AGENTE"_s) + u", "_s +
         Q(u"COD_CANALE"_s) + u") VALUES ('CZZ"_s + n + u"', 'Cliente "_s + n + u"', 'ZZ"_s + n + u"', "_s + agent +
         u", "_s + channel + u')');
    for (const QString& table : sales)
      for (const int line : {1, 2})
        exec(u"INSERT INTO "_s + Q(table) + u" ("_s + Q(u"GIORNO"_s) + u", "_s + Q(u"NUM_DOCUMENTO"_s) + u", "_s +
             Q(u"RIGA"_s) + u", "_s + Q(u"COD_ARTICOLO"_s) + u", "_s + Q(u"COD_CLIENTE"_s) + u", "_s +
             Q(u"COD_AGENTE"_s) + u", "_s + Q(u"COD_CANALE"_s) + u", "_s + Q(u"QUANTITA"_s) + u", "_s +
             Q(u"PREZZO_UNITARIO"_s) + u", "_s + Q(u"IMPORTO"_s) + u", "_s + Q(u"COSTO"_s) + u", "_s +
             Q(u"SCONTO"_s) + u") VALUES ('2011-03-1"_s + n + u"', 99990"_s + n + u", "_s + QString::number(line) +
             u", "_s + article + u", 'CZZ"_s + n + u"', "_s + agent + u", "_s + channel + u", "_s +
             QString::number(i * line) + u", 10, "_s + QString::number(10 * i * line) + u", 5, 0)"_s);
  }
  // The expected values have to include the new rows, which SetUp could not have seen.
  ReadRawRows();
  ASSERT_TRUE(Regions.count(u"abc"_s) && Regions.count(u"ABC"_s));
  // The filters take the first two members of Regions, which the new codes may change, and the
  // golden files hold the statements for the demo's own regions.
  CheckGolden = false;
  for (const TSRequestCase& request : Requests()) CheckRequest(request, nullptr);
}

// A grant restricted to some regions: its requests carry the restriction into their SQL,
// on the level itself or as a condition of its own, and load only the rows it admits; the
// members reach the SQL only as the dialect's literals.
void DataEngineDemoTest::CheckRestrictedGrant() {
  // The letter-case rows have been deleted by now but would still be in Raw.
  ReadRawRows();
  CheckGolden = true;
  auto* region = static_cast<TSDimension*>(Datamart->Library->Dimensions.FindByCode(u"REGIONE"_s));
  ASSERT_NE(region, nullptr);
  auto* restriction = new TSRestriction(Datamart->Access.get());
  restriction->SetCode(u"PROVA_REGIONI"_s);
  restriction->Dimension = region;
  // Called once the dimension is set and before the members are added, because the filter they go
  // into belongs to that dimension.
  restriction->UpdateFilter();
  // No region has this name, so it admits no row. It is there for its quote, backslash and comment
  // dashes, which must reach the SQL inside a literal.
  const QString odd = u"O'Brien\\ OR 1=1 -- "_s;
  TSRestrictionCase restricted;
  // The first and third regions are admitted and the second is left out between them, so a
  // restriction that was ignored would load a region too many. At least three regions are needed.
  restricted.Admitted = {*Regions.begin(), *std::next(Regions.begin(), 2), odd};
  for (const QString& member : restricted.Admitted) AddTextItem(*restriction->Filter, member, false);
  TSGrant& grant = *Datamart->PlayGroundGrant;
  grant.RestrictionCodes.Add(restriction->GetCode());
  // The grant is closed and opened again so that its parameters are worked out with the
  // restriction it now names.
  grant.Close();
  ASSERT_TRUE(grant.Open());
  // The filters are taken from the grant's parameters and not from the restriction, so what the
  // grant makes of it is tested too.
  for (TSObject* item : grant.GrantParams->RestrictionFilters) restricted.Filters.push_back(static_cast<TSFilter*>(item));
  ASSERT_EQ(restricted.Filters.size(), 1u);
  // On the level, on a level of another dimension, over two facts through a work table.
  for (const TSRequestCase& request : Requests())
    if (std::string_view(request.Name) == "OneFactOneLevel" || std::string_view(request.Name) == "TwoLevelsEveryFunction" ||
        std::string_view(request.Name) == "TwoFactsWorkTable")
      CheckRequest(request, &restricted);

  // A query under the grant: its shot takes the restriction from the grant itself.
  auto* tpl = static_cast<TSTemplate*>(Datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  ASSERT_NE(tpl, nullptr);
  TSQuery query(&grant);
  query.KernelObject = tpl;
  ASSERT_TRUE(query.Open());
  query.Request->LevelEntities.Add(region);
  query.Request->QuantityEntities.Add(Datamart->Library->Measures.FindByCode(u"IMPORTO"_s));
  // What the request check derives for the shot, set here as it would.
  query.Request->Facts.Add(Datamart->Library->Facts.FindByCode(QString::fromUtf16(demo::SalesFact)));
  query.Request->ShotLevelEntities.Add(region);
  ASSERT_NE(query.Response, nullptr);
  ASSERT_TRUE(query.Execute());
  // Prepared but not opened: only the text of the statements is examined here.
  TSShot shot(query.Response.get());
  ASSERT_TRUE(shot.Prepare()) << shot.LastError().toStdString();
  QString statements = shot.SelectCommand.GetSQLCommand();
  for (const auto& command : shot.PreCommands) statements += command->GetSQLCommand();
  // The odd member loads nothing, so its literal is the one sign that it was carried along with
  // the real region.
  EXPECT_TRUE(statements.contains(FormatDBMSString(odd))) << statements.toStdString();
  EXPECT_TRUE(statements.contains(FormatDBMSString(*Regions.begin()))) << statements.toStdString();
  query.Close();

  // Excluding every region the grant includes admits none: the SQL loads no row at all,
  // where a missing condition would load every region.
  auto* exclusion = new TSRestriction(Datamart->Access.get());
  exclusion->SetCode(u"PROVA_ESCLUSE"_s);
  exclusion->Dimension = region;
  // Excludes the very members the first restriction includes, and the grant now names both.
  // Nothing is left of A, C and the odd member once A, C and the odd member are taken away.
  exclusion->RestrictionOperator = TSRestrictionOperator::roExclude;
  exclusion->UpdateFilter();
  for (const QString& member : restricted.Admitted) AddTextItem(*exclusion->Filter, member, false);
  grant.Close();
  grant.RestrictionCodes.Add(exclusion->GetCode());
  ASSERT_TRUE(grant.Open());
  // Admitted stays empty, so CheckRequest expects no groups at all and a condition that no row
  // meets.
  TSRestrictionCase barred;
  for (TSObject* item : grant.GrantParams->RestrictionFilters) barred.Filters.push_back(static_cast<TSFilter*>(item));
  ASSERT_EQ(barred.Filters.size(), 1u);
  // The filter is still there but has no members. That must be read as admitting nothing and not
  // as having no filter.
  EXPECT_EQ(barred.Filters[0]->GetItemCount(), 0);
  // This request would use the same file name as the restricted one above,
  // OneFactOneLevelRestricted, while its statements are different.
  CheckGolden = false;
  for (const TSRequestCase& request : Requests())
    if (std::string_view(request.Name) == "OneFactOneLevel") CheckRequest(request, &barred);
}

// The same requests in socket mode: the demo's folder and DBMS behind the test service, so
// that every statement and every row travels the line protocol and the result row stream.
class DataEngineDemoSocketTest : public DataEngineDemoTest {
 protected:
  // The service has to be up before the session opens, because the session's connection is pointed
  // at it. A null result makes the assertion in SetUp fail. The raw rows are read straight from
  // the service's own engine, so anything lost or changed on the way to the client shows as a
  // difference.
  TSDatamart* OpenDatamart(TSDemoTarget& ATarget) override {
    const QString demo = ATarget.Folder.path() + u"/Demo"_s;
    auto database = std::make_unique<TSDatabase>();
    // The embedded database is a file in the demo's folder and takes its path from there; a server
    // is configured by the target itself.
    if (GetParam().Name == u"SQLite"_s) {
      ConfigureDemoSQLite(*database);
      database->DatabaseName = DemoDatabasePath(demo);
    } else {
      GetParam().Configure(*database);
    }
    Served = std::make_unique<TSWarehouseService>(demo, std::move(database));
    if (!Served->Error.isEmpty()) return nullptr;
    TSDatamart* datamart = Demo.OpenDatamart(
        ATarget.Folder.path(), [this](TSConnection& AConnection) { Served->Reach(AConnection); }, User());
    // Nothing of the folder is read in socket mode but through the service.
    if (datamart && !dynamic_cast<TSRemoteAccessEngine*>(datamart->Database->DatabaseEngine())) return nullptr;
    return datamart;
  }
  // Who logs in through the service.
  virtual QString User() const { return QString::fromUtf16(DemoAdminUser); }
  // No select is running on the service while the raw rows are read.
  TSDatabaseEngine& RawEngine() override { return *Served->Engine; }
  // The session is closed first, while the service is still there to answer it, and then the
  // service's frame errors are read before it goes. Served is null when SetUp was skipped or
  // failed before making it.
  void TearDown() override {
    DataEngineDemoTest::TearDown();
    if (!Served) return;
    EXPECT_TRUE(Served->Service.FrameErrors().isEmpty()) << Served->Service.FrameErrors().join(u'\n').toStdString();
    Served.reset();
  }

  std::unique_ptr<TSWarehouseService> Served;
};

// The restricted grant comes last here too, since it changes the grant for good.
TEST_P(DataEngineDemoSocketTest, EveryRequestLoadsWhatTheRawRowsAggregateTo) {
  for (const TSRequestCase& request : Requests()) CheckRequest(request, nullptr);
  SCOPED_TRACE("restricted grant");
  CheckRestrictedGrant();
}

// The salesman in socket mode: the service checks his password against the folder's user
// store, the warehouse hands him his profile's grant, which admits every request here, and
// they load exactly what they load for Admin.
class DataEngineDemoSocketSalesmanTest : public DataEngineDemoSocketTest {
 protected:
  QString User() const override { return QString::fromUtf16(DemoRestrictedUser); }
};

TEST_P(DataEngineDemoSocketSalesmanTest, TheRequestsHisProfileAdmitsLoadWhatTheRawRowsAggregateTo) {
  // Found by its demo mark among the warehouses of the repository this login opened.
  TSDatawarehouse* warehouse = nullptr;
  for (TSObject* item : Demo.Repository->Datawarehouses)
    if (static_cast<TSDatawarehouse*>(item)->IsDemo) warehouse = static_cast<TSDatawarehouse*>(item);
  ASSERT_NE(warehouse, nullptr);
  // An administrator's login would make the checks below say nothing about the salesman's grant.
  ASSERT_EQ(warehouse->GetLoginUserKind(), TSUserKind::ukUser);
  TSGrant* grant = FindGrantByDatamart(warehouse->GetLoginUser()->Grants, Datamart);
  ASSERT_NE(grant, nullptr);
  ASSERT_TRUE(grant->Open());
  TSLibrary& library = *Datamart->Library;
  // Shows that the grant does withhold something, so that admitting every request below is not
  // just the effect of a grant without limits.
  EXPECT_FALSE(grant->HasRightOn(library.Measures.FindByCode(u"COSTO"_s)));
  int admitted = 0;
  for (const TSRequestCase& request : Requests()) {
    // A request counts as admitted only if the grant covers each of its measures and each of its
    // levels.
    bool allowed = true;
    for (const TSMeasureCase& m : request.Measures)
      allowed = allowed && grant->HasRightOn(library.Measures.FindByCode(QString::fromUtf16(m.Code)));
    for (const char16_t* code : request.Levels) {
      TSRepositoryObject* level = library.Dimensions.FindByCode(QString::fromUtf16(code));
      // A level not found among the dimensions, such as a period, has no right to look up here and
      // does not hold the request back.
      allowed = allowed && (!level || grant->HasRightOn(level));
    }
    if (!allowed) continue;
    ++admitted;
    // Every function, and a work table written through the service under his login.
    const std::string_view name = request.Name;
    if (name == "TwoLevelsEveryFunction" || name == "TwoFactsWorkTable") CheckRequest(request, nullptr);
  }
  // Only two requests are run, but all of them have to be admitted; a right taken from the profile
  // shows up here.
  EXPECT_EQ(admitted, static_cast<int>(Requests().size()));
}

// Targets are chosen by name, so one that is renamed or added takes part only once its name is
// listed here.
std::vector<TSEngineTarget> DemoTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (t.Name == u"SQLite"_s || t.Name == u"MariaDB"_s || t.Name == u"PostgreSQL"_s || t.Name == u"Firebird"_s)
      targets.push_back(t);
  return targets;
}

// The engine's name becomes the end of the test's name, as in
// Engines/DataEngineDemoTest.EveryRequestLoadsWhatTheRawRowsAggregateTo/SQLite, so a single engine
// can be chosen with a filter.
INSTANTIATE_TEST_SUITE_P(Engines, DataEngineDemoTest, ::testing::ValuesIn(DemoTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

// A shorter list than that of the direct tests: the embedded database and one server go through
// the service.
std::vector<TSEngineTarget> SocketDemoTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (t.Name == u"SQLite"_s || t.Name == u"PostgreSQL"_s) targets.push_back(t);
  return targets;
}

INSTANTIATE_TEST_SUITE_P(Engines, DataEngineDemoSocketTest, ::testing::ValuesIn(SocketDemoTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });
// His login and grant do not depend on the DBMS behind the service: the embedded one serves.
INSTANTIATE_TEST_SUITE_P(Engines, DataEngineDemoSocketSalesmanTest, ::testing::Values(EngineTargets()[0]),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
