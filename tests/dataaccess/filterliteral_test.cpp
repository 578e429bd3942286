// Filter constants become SQL literals of each DBMS and come back unchanged when stored and
// selected: quotes, backslashes, non-ASCII text within what each type holds, long texts,
// codes longer than a double keeps, integral numbers up to 2^53, dates at midnight and at
// the last second of a day.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <functional>

#include "enginetargets.h"
#include "foundation/dialect.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// One column type and the values its filter items hold.
struct TSLiteralCase {
  TSDataType DataType;
  // The length given to the column type, 0 for the types that are declared without one.
  int Length = 0;
  // Appends the values, one per row, to a filter's rows.
  std::function<void(TSDataRecord&, int)> AddValue;
  // The number of rows; AddValue and Check are called with 0 to Count - 1, so it must not exceed
  // the array they index.
  int Count = 0;
  // Compares what the engine reads back at column 0 with row I.
  std::function<void(TSDatabaseEngine&, int)> Check;
};

// 3004 characters, within the 4000 of the column. The quotes, the backslash and the accented
// letter stand at the end, so a text cut short or escaped wrongly after a long run shows up.
const QString LongText = QString(3000, u'q') + u"'\\'é"_s;

// Each fits a column of 40 characters. Read as a double, 12345678901234567 would become
// 12345678901234568, so it comes back right only if it stays a text throughout.
const QStringList AnsiTexts{u"l'amico \\ \"citato\" -- ;"_s, u"\\' OR 1=1 --"_s, u"€ŠšŽžŸ àèéìòù ß"_s,
                            u"12345678901234567"_s, u"''"_s};
// Firebird's national character set is ISO 8859-1.
const QStringList WideTexts{u"Ελληνικά 中文 ✓"_s, u"\\\\'\\"_s};
// All characters lie below U+0100, so that character set can hold them; the Greek and Chinese ones
// above could not be stored.
const QStringList Latin1WideTexts{u"Ünïcödé ß ÿ ½"_s, u"\\\\'\\"_s};
// The first two are plus and minus 2^53, up to which a double holds every integer; 1e-7 is a value
// that is often written with an exponent.
const double Numbers[] = {9007199254740992.0, -9007199254740992.0, 0.1, -1234.5, 1e-7, 0};
// The smallest value is written as a subtraction because 2147483648 by itself does not fit an int.
const qint32 Integers[] = {2147483647, -2147483647 - 1, 0};
const qint16 Smallints[] = {32767, -32768};
const TDateTime Dates[] = {EncodeDate(2024, 2, 29), EncodeDate(1900, 1, 1), EncodeDate(2099, 12, 31)};
// 23:59:59 is the day fraction 86399/86400, about 0.99999: careless rounding of it would land on
// the next day.
const TDateTime Stamps[] = {EncodeDate(2024, 2, 29), EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 0),
                            EncodeDate(1999, 12, 31) + EncodeTime(0, 0, 1, 0)};

// AExactDoubles: whether the target's driver gives doubles back with all their digits.
std::vector<TSLiteralCase> Cases(const QStringList& AWideTexts, bool AExactDoubles) {
  using DT = TSDataType;
  std::vector<TSLiteralCase> cases;
  cases.push_back({DT::dtBoolean, 0, [](TSDataRecord& R, int I) { R.AddBoolean(I == 0); }, 2,
                   [](TSDatabaseEngine& E, int I) {
                     bool isNull = true;
                     EXPECT_EQ(E.GetBoolean(0, isNull), I == 0);
                   }});
  // A date value is a whole number of days, so the cast to an integer loses nothing.
  cases.push_back({DT::dtDate, 0, [](TSDataRecord& R, int I) { R.AddDate(qint32(Dates[I])); }, 3,
                   [](TSDatabaseEngine& E, int I) {
                     bool isNull = true;
                     EXPECT_EQ(E.GetDate(0, isNull), Dates[I]);
                   }});
  cases.push_back({DT::dtDateTime, 0, [](TSDataRecord& R, int I) { R.AddDateTime(Stamps[I]); }, 3,
                   [](TSDatabaseEngine& E, int I) {
                     bool isNull = true;
                     // The unit is days: 1e-9 is about 0.09 ms, which forgives floating-point
                     // noise but not an error of a single millisecond.
                     EXPECT_NEAR(E.GetDateTime(0, isNull), Stamps[I], 1e-9);
                   }});
  cases.push_back({DT::dtDouble, 0, [](TSDataRecord& R, int I) { R.AddDouble(Numbers[I]); }, 6,
                   [AExactDoubles](TSDatabaseEngine& E, int I) {
                     bool isNull = true;
                     // The tolerance is relative. 2^53 cut to 15 digits reads back as
                     // 9007199254740990, off by 2 where about 90 is allowed; for the value 0 the
                     // tolerance is 0, so that one must match exactly.
                     if (AExactDoubles)
                       EXPECT_EQ(E.GetDouble(0, isNull, false), Numbers[I]);
                     else
                       EXPECT_NEAR(E.GetDouble(0, isNull, false), Numbers[I], std::fabs(Numbers[I]) * 1e-14);
                   }});
  cases.push_back({DT::dtInteger, 0, [](TSDataRecord& R, int I) { R.AddInteger(Integers[I]); }, 3,
                   [](TSDatabaseEngine& E, int I) {
                     bool isNull = true;
                     EXPECT_EQ(E.GetInteger(0, isNull), Integers[I]);
                   }});
  cases.push_back({DT::dtSmallint, 0, [](TSDataRecord& R, int I) { R.AddSmallInt(Smallints[I]); }, 2,
                   [](TSDatabaseEngine& E, int I) {
                     bool isNull = true;
                     EXPECT_EQ(E.GetSmallint(0, isNull), Smallints[I]);
                   }});
  cases.push_back({DT::dtVarChar, 40, [](TSDataRecord& R, int I) { R.AddString(AnsiTexts[I], DT::dtVarChar); },
                   int(AnsiTexts.size()),
                   [](TSDatabaseEngine& E, int I) {
                     bool isNull = true;
                     EXPECT_EQ(E.GetString(0, isNull), AnsiTexts[I]);
                   }});
  // The list is captured by value because the cases are used after this function has returned,
  // when the caller's temporary may be gone.
  cases.push_back({DT::dtWideVarChar, 40,
                   [AWideTexts](TSDataRecord& R, int I) { R.AddString(AWideTexts[I], DT::dtWideVarChar); },
                   int(AWideTexts.size()),
                   [AWideTexts](TSDatabaseEngine& E, int I) {
                     bool isNull = true;
                     EXPECT_EQ(E.GetString(0, isNull), AWideTexts[I]);
                   }});
  cases.push_back({DT::dtLongVarChar, 4000, [](TSDataRecord& R, int) { R.AddString(LongText, DT::dtLongVarChar); },
                   1,
                   [](TSDatabaseEngine& E, int) {
                     bool isNull = true;
                     EXPECT_EQ(E.GetString(0, isNull), LongText);
                   }});
  return cases;
}

class FilterLiteralTest : public ::testing::TestWithParam<TSEngineTarget> {
 protected:
  void SetUp() override {
    // A skip or failure here returns from SetUp with Engine still null; the test body is then not
    // run, but TearDown is.
    ULMARO_REQUIRE_TARGET(GetParam());
    GetParam().Configure(Database);
    Engine = GetParam().Make(&Database);
    // The filters are built on this datamart, so it must name the same DBMS as the engine that
    // will run their literals.
    Datamart.Database->DBMSKind = Database.DBMSKind;
  }
  void TearDown() override {
    if (!Engine) return;
    // A failed assertion leaves the test body at once, possibly with a select still open on a
    // table that is about to be dropped.
    Engine->CloseSelect();
    for (const QString& table : Created) Engine->ExecCommand(u"DROP TABLE "_s + table);
    Engine->Close();
  }

  // Members are destroyed in reverse order, so the engine goes before the database whose address
  // it was given.
  TSDatabase Database;
  std::unique_ptr<TSDatabaseEngine> Engine;
  TSDatamart Datamart;
  QStringList Created;
};

// For each type the values go into a filter, the filter writes them as literals, the literals are
// inserted into a new table, and the engine reads them back for comparison.
TEST_P(FilterLiteralTest, ConstantsComeBackAsTheyWent) {
  const TSDBMSKind kind = Database.DBMSKind;
  int tableNumber = 0;
  const bool firebird = kind == TSDBMSKind::dbFirebird || kind == TSDBMSKind::dbInterbase;
  // The SQLite ODBC driver hands doubles over as text of 15 digits: the literal is exact,
  // the reading back is not.
  const bool exactDoubles = GetParam().Name != u"ODBC_SQLite"_s;
  for (const TSLiteralCase& c : Cases(firebird ? Latin1WideTexts : WideTexts, exactDoubles)) {
    SCOPED_TRACE(EnumName(c.DataType).toStdString());
    auto* dimension = new TSDimension(Datamart.Library.get());
    dimension->SetCode(u"D_"_s + EnumName(c.DataType));
    dimension->SetDataType(c.DataType);
    TSFilter filter(&Datamart);
    filter.SetValue(dimension->GetValue());
    for (int i = 0; i < c.Count; ++i) {
      auto* row = new TSDataRecord(true);
      c.AddValue(*row, i);
      filter.ValueTable->DataTable->DataRecords().Add(row);
    }
    // Process 1234567 gets FLT_34567_1, then FLT_34567_2 and so on: short names that keep test
    // programs running side by side on one server apart in nearly all cases.
    const QString table = u"FLT_"_s + QString::number(QCoreApplication::applicationPid() % 100000) + u'_' +
                          QString::number(++tableNumber);
    // The result is ignored on purpose: normally there is no such table, and the statement matters
    // only when an earlier run with the same number left one behind.
    Engine->ExecCommand(u"DROP TABLE "_s + table);
    // Noted before the table is created, so TearDown drops it even if an assertion below ends the
    // test.
    Created << table;
    ASSERT_TRUE(Engine->ExecCommand(u"CREATE TABLE "_s + table + u" (ID "_s +
                                    GetDBMSColumnType(kind, Database.DBMSVersion, TSDataType::dtInteger, 0) +
                                    u", V "_s +
                                    GetDBMSColumnType(kind, Database.DBMSVersion, c.DataType, c.Length) + u')'))
        << Engine->ErrorMessage.toStdString();
    for (int i = 0; i < c.Count; ++i) {
      // Starts as true, so the assertion also fails if the call leaves the flag untouched.
      bool isNull = true;
      const QString literal = filter.AsSQLText(0, i, isNull);
      ASSERT_FALSE(isNull);
      ASSERT_TRUE(Engine->ExecCommand(u"INSERT INTO "_s + table + u" (ID, V) VALUES ("_s + QString::number(i) +
                                      u", "_s + literal + u')'))
          << literal.left(200).toStdString() << ": " << Engine->ErrorMessage.toStdString();
    }
    // Without the ORDER BY the rows could come in any sequence, and row i would not have to be
    // value i.
    ASSERT_TRUE(Engine->ExecSelect(u"SELECT V FROM "_s + table + u" ORDER BY ID"_s, true))
        << Engine->ErrorMessage.toStdString();
    for (int i = 0; i < c.Count; ++i) {
      SCOPED_TRACE(i);
      // Fatal, so that a missing row ends the test instead of being read past the end; the check
      // after the loop catches surplus rows.
      ASSERT_FALSE(Engine->Eof);
      c.Check(*Engine, i);
      Engine->NextRecord();
    }
    EXPECT_TRUE(Engine->Eof);
    Engine->CloseSelect();
  }
}

// If a DBMS took the backslash as an escape while the quote was merely doubled, the literal would
// end early and OR 1=1 would become part of the condition. The count would then be 1, the row 'a',
// instead of 0.
TEST_P(FilterLiteralTest, AnInjectionProbeMatchesOnlyItself) {
  const TSDBMSKind kind = Database.DBMSKind;
  auto* dimension = new TSDimension(Datamart.Library.get());
  dimension->SetCode(u"D_PROBE"_s);
  dimension->SetDataType(TSDataType::dtVarChar);
  TSFilter filter(&Datamart);
  filter.SetValue(dimension->GetValue());
  auto* row = new TSDataRecord(true);
  row->AddString(u"\\' OR 1=1 -- "_s, TSDataType::dtVarChar);
  filter.ValueTable->DataTable->DataRecords().Add(row);
  const QString table = u"FLP_"_s + QString::number(QCoreApplication::applicationPid() % 100000);
  Engine->ExecCommand(u"DROP TABLE "_s + table);
  Created << table;
  ASSERT_TRUE(Engine->ExecCommand(u"CREATE TABLE "_s + table + u" (V "_s +
                                  GetDBMSColumnType(kind, Database.DBMSVersion, TSDataType::dtVarChar, 40) + u')'))
      << Engine->ErrorMessage.toStdString();
  ASSERT_TRUE(Engine->ExecCommand(u"INSERT INTO "_s + table + u" VALUES ('a')"_s)) << Engine->ErrorMessage.toStdString();
  bool isNull = true;
  ASSERT_TRUE(Engine->ExecSelect(u"SELECT COUNT(*) FROM "_s + table + u" WHERE V = "_s + filter.AsSQLText(0, 0, isNull),
                                 true))
      << Engine->ErrorMessage.toStdString();
  EXPECT_EQ(Engine->GetInteger(0, isNull), 0);
  Engine->CloseSelect();
}

}  // namespace

// Registering the tests only builds the list; the environment is checked and a connection set up
// later, in SetUp, for the target at hand.
INSTANTIATE_TEST_SUITE_P(Engines, FilterLiteralTest, ::testing::ValuesIn(EngineTargets()),
                         [](const ::testing::TestParamInfo<TSEngineTarget>& AInfo) {
                           // Test names allow only letters, digits and underscores and must be
                           // unique, so the target names have to keep to that, as ODBC_SQLite
                           // does.
                           return AInfo.param.Name.toStdString();
                         });
