// The dialect table: golden texts per DBMS kind from a table of cases, the catalogue
// selects, and a parse of the texts of kinds without a server here by sqlglot.
#include <gtest/gtest.h>

#include <set>

#include <QFile>
#include <QProcess>

#include "foundation/dialect.h"

using namespace Qt::StringLiterals;

namespace {

// Turns an enumerator's name from the case table into its value. An unknown name records a failure
// and yields the zero value, so the case still runs to its comparison. ASSERT_TRUE cannot stand
// here: it returns without a value and so needs a void function.
template <typename E>
E Named(const QString& AName) {
  const auto value = EnumFromName<E>(AName);
  EXPECT_TRUE(value.has_value()) << AName.toStdString();
  return value.value_or(E{});
}

// The cases of the table: fields separated by "|", one blank trimmed on each side.
QList<QStringList> Cases() {
  // The environment variable wins; unset or empty, the folder falls back to tests/data in the
  // source tree.
  QString folder = qEnvironmentVariable("ULMARO_TEST_DATA");
  if (folder.isEmpty()) folder = QString::fromUtf8(ULMARO_SOURCE_DIR) + u"/tests/data"_s;
  QFile file(folder + u"/dataaccess/dialects.txt"_s);
  // A file that does not open leaves one empty line to split, which the loop skips. The list is
  // then empty and the size check in GoldenTexts stops that test.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QList<QStringList> cases;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    // There is no escape for "|", so a field cannot hold one.
    QStringList fields = line.split(u'|');
    for (QString& field : fields) {
      // Only one blank goes on each side, so a text that needs a leading blank is written with
      // two: "|  X |" gives " X". A field of a single blank becomes the empty text.
      if (field.startsWith(u' ')) field.remove(0, 1);
      if (field.endsWith(u' ')) field.chop(1);
    }
    cases << fields;
  }
  return cases;
}

// Month, day, minute and second have one digit and differ from each other, and the hour is past
// noon. A missing leading zero, a swapped field or a 12-hour clock therefore shows in the text.
const TDateTime kMarch5 = EncodeDate(2024, 3, 5) + EncodeTime(13, 7, 9, 0);

}  // namespace

// The first field of a row picks the function under test, the next ones are its arguments and the
// last ones the expected texts. A row must have every field that its branch indexes, because
// QList's operator[] needs an index within the list.
TEST(Dialect, GoldenTexts) {
  const QList<QStringList> cases = Cases();
  // Without this, a missing or nearly empty table would pass, as the loop would have little or
  // nothing to compare.
  ASSERT_GT(cases.size(), 100);
  for (const QStringList& c : cases) {
    // All rows share the same few EXPECT lines, so a failure is traced to its case only by the
    // row's text.
    SCOPED_TRACE(c.join(u'|').toStdString());
    const QString& op = c[0];
    if (op == u"quote"_s) {
      // Flags are on only when the field is exactly "1"; another text counts as off.
      EXPECT_EQ(QuoteDBMSName(Named<TSDBMSKind>(c[1]), c[2], c[3] == u"1"_s), c[4]);
    } else if (op == u"coltype"_s) {
      EXPECT_EQ(GetDBMSColumnType(Named<TSDBMSKind>(c[1]), Named<TSDBMSVersion>(c[2]), Named<TSDataType>(c[3]),
                                  c[4].toInt()),
                c[5]);
    } else if (op == u"workcoltype"_s) {
      EXPECT_EQ(GetDBMSWorkColumnType(Named<TSDBMSKind>(c[1]), Named<TSDBMSVersion>(c[2]), Named<TSDataType>(c[3]),
                                      c[4].toInt()),
                c[5]);
    } else if (op == u"function"_s) {
      EXPECT_EQ(FormatDBMSFunction(Named<TSDBMSKind>(c[1]), Named<TSDBMSFunctionKind>(c[2]), c[3]), c[4]);
    } else if (op == u"boolean"_s) {
      // One row holds both texts, the one for true before the one for false.
      EXPECT_EQ(FormatDBMSBoolean(Named<TSDBMSKind>(c[1]), true), c[2]);
      EXPECT_EQ(FormatDBMSBoolean(Named<TSDBMSKind>(c[1]), false), c[3]);
    } else if (op == u"literal"_s) {
      // The same moment is written twice, as a date alone and then with its time.
      EXPECT_EQ(FormatDBMSDate(Named<TSDBMSKind>(c[1]), kMarch5), c[2]);
      EXPECT_EQ(FormatDBMSDateTime(Named<TSDBMSKind>(c[1]), kMarch5), c[3]);
    } else if (op == u"number"_s) {
      // The field is read as a double first, so the number's own formatting is compared, not the
      // spelling in the table.
      EXPECT_EQ(FormatDBMSNumber(c[1].toDouble()), c[2]);
    } else if (op == u"string"_s) {
      EXPECT_EQ(FormatDBMSString(c[1]), c[2]);
    } else if (op == u"alias"_s) {
      // Both alias functions are held to the one expected text, so a kind that needs different
      // forms would need another field here.
      EXPECT_EQ(FormatDBMSAlias(Named<TSDBMSKind>(c[1]), u"A1"_s), c[2]);
      EXPECT_EQ(FormatDBMSColumnAlias(Named<TSDBMSKind>(c[1]), u"A1"_s), c[2]);
    } else if (op == u"caps"_s) {
      const TSDBMSKind kind = Named<TSDBMSKind>(c[1]);
      EXPECT_EQ(DBMSSupportsCountDistinct(kind), c[2] == u"1"_s);
      EXPECT_EQ(DBMSSupportsDerivedTables(kind), c[3] == u"1"_s);
      EXPECT_EQ(DBMSCanGroupDerivedUnion(kind, true), c[4] == u"1"_s);
      EXPECT_EQ(DBMSCanGroupDerivedUnion(kind, false), c[5] == u"1"_s);
    } else if (op == u"maxvarchar"_s) {
      EXPECT_EQ(GetDBMSMaxVarCharLength(Named<TSDBMSKind>(c[1])), c[2].toInt());
    } else if (op == u"shift"_s) {
      // The shifted expression is always F; the row gives the kind, the data type, the format and
      // the result.
      EXPECT_EQ(FormatDBMSYearShift(Named<TSDBMSKind>(c[1]), Named<TSDataType>(c[2]), u"F"_s, c[3]), c[4]);
    } else if (op == u"temp"_s) {
      EXPECT_EQ(GetDBMSCreateTempTable(Named<TSDBMSKind>(c[1]), Named<TSDBMSVersion>(c[2])), c[3]);
      EXPECT_EQ(GetDBMSTempTableSuffix(Named<TSDBMSKind>(c[1]), Named<TSDBMSVersion>(c[2])), c[4]);
    } else if (op == u"convert"_s) {
      // In the row the two kinds come before the text, while the call takes the text first.
      EXPECT_EQ(ConvertDBMSQuotes(c[3], Named<TSDBMSKind>(c[1]), Named<TSDBMSKind>(c[2])), c[4]);
    } else {
      // A misspelt operation must fail, or its row would be skipped unnoticed.
      ADD_FAILURE() << "unknown case";
    }
  }
}

// Walks the enumeration instead of the case table, so a kind added later is checked here even
// before it has rows of its own.
TEST(Dialect, EveryKindHasARow) {
  std::set<QString> captions;
  for (TSDBMSKind kind : EnumValues<TSDBMSKind>()) {
    const TSDBMSDialect& d = DBMSDialect(kind);
    // The row names its own kind; a difference means that the lookup returned the row of another
    // kind.
    EXPECT_EQ(d.Kind, kind) << EnumName(kind).toStdString();
    EXPECT_GT(d.MaxVarCharLength, 0);
    // Each data type needs a column type even with length 0 and at version dbv100.
    for (TSDataType type : EnumValues<TSDataType>())
      EXPECT_FALSE(GetDBMSColumnType(kind, TSDBMSVersion::dbv100, type, 0).isEmpty());
    // The set drops equal captions, so its size matches the number of kinds only when no two kinds
    // share one.
    captions.insert(GetDBMSKindCaption(kind));
  }
  // Every kind is shown by a name of its own.
  EXPECT_EQ(captions.size(), size_t(EnumCount<TSDBMSKind>()));
  EXPECT_FALSE(captions.contains(QString()));
  // A value outside the kinds gives empty texts and no capability.
  const auto outside = static_cast<TSDBMSKind>(EnumCount<TSDBMSKind>());
  // The number of values is the first ordinal past the last kind as long as the kinds count from 0
  // without a gap. An explicit ordinal in the enumeration would call for another outside value.
  EXPECT_EQ(GetDBMSOpenQuote(outside), QString());
  EXPECT_EQ(GetDBMSMaxVarCharLength(outside), 0);
  EXPECT_EQ(GetDBMSKindCaption(outside), QString());
  EXPECT_EQ(FormatDBMSFunction(outside, TSDBMSFunctionKind::dbfkDateOf, u"X"_s), QString());
  EXPECT_FALSE(DBMSSupportsCountDistinct(outside));
}

// The fraction 0.99 is 23:45:36, yet the Oracle text must keep 5 March with a time of zeros,
// neither showing the time nor rounding up to the next day. The year 812 must be padded to four
// digits.
TEST(Dialect, LiteralsIgnoreTheTimeOfDatesAndWriteEarlyYears) {
  EXPECT_EQ(FormatDBMSDate(TSDBMSKind::dbOracle, EncodeDate(2024, 3, 5) + 0.99), u"'20240305000000'"_s);
  EXPECT_EQ(FormatDBMSDate(TSDBMSKind::dbPostgreSQL, EncodeDate(812, 1, 2)), u"'0812-01-02'"_s);
}

TEST(Dialect, CatalogueSelects) {
  // An empty text is the answer for a kind that has no catalogue select.
  EXPECT_EQ(GetDBMSCatalogSelect(TSDBMSKind::dbAccess, {}), QString());
  // With no schemas given, the owner condition is left out altogether, as an empty "in ()" would
  // not be valid SQL.
  EXPECT_EQ(GetDBMSCatalogSelect(TSDBMSKind::dbSQLServer, {}),
            u"select convert(sysname,user_name(o.uid)), convert(sysname,o.name) from sysobjects o where "
            u"(o.type in ('U','V','SN')) order by 1,2"_s);
  EXPECT_EQ(GetDBMSCatalogSelect(TSDBMSKind::dbSQLServer, {u"dbo"_s}),
            u"select convert(sysname,user_name(o.uid)), convert(sysname,o.name) from sysobjects o where "
            u"convert(sysname,user_name(o.uid)) in ('dbo') and (o.type in ('U','V','SN')) order by 1,2"_s);
  // The doubled backslash is C++ escaping: the SQL has a single one. The two blanks after OR
  // belong to the expected text.
  EXPECT_TRUE(GetDBMSCatalogSelect(TSDBMSKind::dbDBMaker, {u"X"_s}).contains(u"'TABLE' ESCAPE '\\' OR  TABLE_TYPE"_s));
  const QString oracle = GetDBMSCatalogSelect(TSDBMSKind::dbOracle, {u"A"_s, u"B"_s});
  // The schema list must appear twice, so that both halves of the union are filtered; with one
  // left out, objects of other owners would come through.
  EXPECT_EQ(oracle.count(u"OWNER IN ('A','B') "_s), 2);
  EXPECT_TRUE(oracle.startsWith(u"SELECT OWNER AS TABLEOWNER,  OBJECT_NAME"_s));
  // Without a list, the system owners are excluded instead.
  EXPECT_TRUE(GetDBMSCatalogSelect(TSDBMSKind::dbOracle, {}).contains(u"AND OWNER NOT IN ('SYS', 'SYSTEM') UNION ALL"_s));
  // The schema list has no effect on the MySQL text.
  EXPECT_EQ(GetDBMSCatalogSelect(TSDBMSKind::dbMySQL, {u"A"_s}), u"SHOW TABLES"_s);
  EXPECT_TRUE(GetDBMSCatalogSelect(TSDBMSKind::dbPostgreSQL, {})
                  .contains(u"not ta.attisdropped  and bc.relnamespace = ns.oid  and"_s));
  EXPECT_TRUE(GetDBMSCatalogSelect(TSDBMSKind::dbPostgreSQL, {})
                  .contains(u"and nspname <> 'information_schema' and nspname not like 'pg_%' group by"_s));
  EXPECT_TRUE(GetDBMSCatalogSelect(TSDBMSKind::dbDB2, {})
                  .contains(u"WHERE NOT TABSCHEMA IN ('SYSIBM','SYSCAT','SYSSTAT','SYSTOOLS','SYSIBMADM') AND (EXISTS"_s));
  // A schema name is a literal: its quote is doubled, it cannot end the list.
  EXPECT_TRUE(GetDBMSCatalogSelect(TSDBMSKind::dbPostgreSQL, {u"x') or 1=1 --"_s})
                  .contains(u"nspname in ('x'') or 1=1 --') "_s));
}

// The texts of kinds without a server here, parsed by a third-party SQL parser in the
// dialects it knows.
TEST(Dialect, ThirdPartyParserAcceptsTheTexts) {
  // Only a missing interpreter skips the test; an interpreter that runs the script with a non-zero
  // exit code fails it.
  if (!QFile::exists(u"/usr/bin/python3"_s)) GTEST_SKIP() << "no python3";
  QStringList lines;
  // One statement goes on each line, after its dialect and a tab, so a statement must not contain
  // a line break.
  const auto add = [&](const char* ADialect, const QString& ASQL) {
    lines << QString::fromLatin1(ADialect) + u'\t' + ASQL;
  };
  const struct {
    const char* Dialect;
    TSDBMSKind Kind;
  } kinds[] = {{"oracle", TSDBMSKind::dbOracle},     {"tsql", TSDBMSKind::dbSQLServer},
               {"postgres", TSDBMSKind::dbPostgreSQL}, {"mysql", TSDBMSKind::dbMySQL},
               {"sqlite", TSDBMSKind::dbSQLite}};
  for (const auto& k : kinds) {
    const QString t = QuoteDBMSName(k.Kind, u"S.T"_s);
    const QString f = QuoteDBMSName(k.Kind, u"F"_s);
    // One select strings together the alias, the functions, the year shift and each sort of
    // literal, so a single parse covers them all. The text l'a -- x holds a quote and a comment
    // mark: were the quote not doubled, the literal would end at it.
    QString select = u"SELECT "_s + f + u' ' + FormatDBMSColumnAlias(k.Kind, u"A1"_s) + u", "_s +
                     FormatDBMSFunction(k.Kind, TSDBMSFunctionKind::dbfkCountDistinct, f) + u", "_s +
                     FormatDBMSFunction(k.Kind, TSDBMSFunctionKind::dbfkDateOf, f) + u", "_s +
                     FormatDBMSYearShift(k.Kind, TSDataType::dtDate, f, {}) + u" FROM "_s + t +
                     u" WHERE "_s + f + u" = "_s + FormatDBMSDate(k.Kind, kMarch5) + u" OR "_s + f + u" = "_s +
                     FormatDBMSDateTime(k.Kind, kMarch5) + u" OR "_s + f + u" = "_s +
                     FormatDBMSString(u"l'a -- x"_s) + u" OR "_s + f + u" = "_s + FormatDBMSNumber(-1.5e-7) +
                     u" OR "_s + f + u" = "_s + FormatDBMSBoolean(k.Kind, true);
    add(k.Dialect, select);
    QString create = GetDBMSCreateTempTable(k.Kind, TSDBMSVersion::dbv200) + u" T1 (A "_s +
                     GetDBMSColumnType(k.Kind, TSDBMSVersion::dbv200, TSDataType::dtVarChar, 20) + u", B "_s +
                     GetDBMSColumnType(k.Kind, TSDBMSVersion::dbv200, TSDataType::dtDouble, 0) + u", C "_s +
                     GetDBMSColumnType(k.Kind, TSDBMSVersion::dbv200, TSDataType::dtDate, 0) + u')';
    // The suffix lines (storage clauses) are beyond what sqlglot 10 reads; the servers
    // here run them.
    add(k.Dialect, create);
  }
  // sqlglot 10 reads neither T-SQL's CONVERT with a type first nor "]]", so the SQL
  // Server catalogue is checked by its golden text alone.
  add("oracle", GetDBMSCatalogSelect(TSDBMSKind::dbOracle, {}));
  // The second schema, B'C, checks that a quote inside a name still leaves a list that parses.
  add("oracle", GetDBMSCatalogSelect(TSDBMSKind::dbOracle, {u"A"_s, u"B'C"_s}));
  // The loop above shifts a date without a format; here the field is a text and the format tells
  // where its year stands.
  add("oracle", u"SELECT "_s + FormatDBMSYearShift(TSDBMSKind::dbOracle, TSDataType::dtVarChar, u"F"_s, u"YYYYMM"_s) +
                    u" FROM T"_s);
  add("tsql", u"SELECT "_s + FormatDBMSYearShift(TSDBMSKind::dbSQLServer, TSDataType::dtVarChar, u"F"_s, u"yyyymm"_s) +
                  u" FROM T"_s);
  add("postgres", GetDBMSCatalogSelect(TSDBMSKind::dbPostgreSQL, {u"public"_s}));
  add("mysql", GetDBMSCatalogSelect(TSDBMSKind::dbMySQL, {}));
  add("sqlite", GetDBMSCatalogSelect(TSDBMSKind::dbSQLite, {u"main"_s}));
  // Sybase's select is parsed under the T-SQL dialect.
  add("tsql", GetDBMSCatalogSelect(TSDBMSKind::dbSybase, {}));

  QProcess python;
  python.start(u"/usr/bin/python3"_s,
               {QString::fromUtf8(ULMARO_SOURCE_DIR) + u"/tests/foundation/sqlglot_check.py"_s});
  ASSERT_TRUE(python.waitForStarted());
  // The last newline ends the last statement's line like the others.
  python.write(lines.join(u'\n').toUtf8() + '\n');
  // Closing the channel gives the script its end of input. Left open, a script that reads to the
  // end would wait until the timeout below.
  python.closeWriteChannel();
  ASSERT_TRUE(python.waitForFinished(60000));
  // Both output streams are added to the failure, since the exit code alone does not tell which
  // statement was refused.
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardOutput().toStdString()
                                  << python.readAllStandardError().toStdString();
}
