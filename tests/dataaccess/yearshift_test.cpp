// The one-year shift of period columns run on the real servers: date and text periods,
// 29 February included, give the same code one year later on every DBMS.
#include <gtest/gtest.h>

#include "enginetargets.h"
#include "foundation/dialect.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Runs the expression built by FormatDBMSYearShift as a real select on each server and compares
// the answer with the expected period. Each case becomes a typed SQL value, is wrapped in the
// shift, and its single row is brought back to one text form, so the same expectations serve every
// server.
class YearShiftTest : public ::testing::TestWithParam<TSEngineTarget> {};

// For texts, Value and Expected are written in the form of Mask; for dates Mask is empty and both
// are ISO dates.
struct TSShiftCase {
  TSDataType Type;
  const char16_t* Mask;
  const char16_t* Value;
  const char16_t* Expected;
};

TEST_P(YearShiftTest, TextAndDatePeriodsShiftByOneYear) {
  ULMARO_REQUIRE_TARGET(GetParam());
  TSDatabase database;
  GetParam().Configure(database);
  auto engine = GetParam().Make(&database);
  ASSERT_TRUE(engine->Open()) << engine->ErrorMessage.toStdString();
  const TSDBMSKind kind = database.DBMSKind;
  // The leap day has no counterpart a year later, so 20120229 must give 20130228, as text and as
  // date alike.
  const TSShiftCase cases[] = {
      {TSDataType::dtVarChar, u"YYYY", u"2011", u"2012"},
      {TSDataType::dtVarChar, u"YYYYMM", u"201112", u"201212"},
      {TSDataType::dtVarChar, u"YYYYMM", u"201102", u"201202"},
      {TSDataType::dtChar, u"YYYYMMDD", u"20120229", u"20130228"},
      {TSDataType::dtVarChar, u"YYYYMMDD", u"20110315", u"20120315"},
      {TSDataType::dtDate, u"", u"2012-02-29", u"2013-02-28"},
      {TSDataType::dtDate, u"", u"2011-12-31", u"2012-12-31"},
  };
  // Firebird accepts no SELECT without FROM; RDB$DATABASE is its system table of exactly one row.
  const QString from = kind == TSDBMSKind::dbFirebird ? u" FROM RDB$DATABASE"_s : QString();
  for (const TSShiftCase& c : cases) {
    const QString mask = QString::fromUtf16(c.Mask);
    const QString value = QString::fromUtf16(c.Value);
    const bool isDate = c.Type == TSDataType::dtDate;
    // SQLite keeps dates as ISO texts (a CAST to DATE would make a number of them).
    const QString field = isDate && kind == TSDBMSKind::dbSQLite ? FormatDBMSString(value)
                          : isDate ? u"CAST("_s + FormatDBMSString(value) + u" AS DATE)"_s
                                 : u"CAST("_s + FormatDBMSString(value) + u" AS "_s +
                                       GetDBMSColumnType(kind, database.DBMSVersion, c.Type, int(value.size())) + u')';
    const QString shifted = FormatDBMSYearShift(kind, c.Type, field, mask);
    ASSERT_FALSE(shifted.isEmpty()) << value.toStdString();
    // Dates come back as texts of the server's own form: compare them as ISO dates.
    const QString select = u"SELECT "_s + shifted + from;
    ASSERT_TRUE(engine->ExecSelect(select, false)) << select.toStdString() << engine->ErrorMessage.toStdString();
    ASSERT_FALSE(engine->Eof);
    bool isNull = true;
    QString got;
    if (isDate) {
      const TDateTime date = engine->GetDate(0, isNull);
      got = ToQDateTime(date).date().toString(Qt::ISODate);
    } else {
      // Trimmed because a fixed-length text may come back padded with blanks.
      got = engine->GetString(0, isNull).trimmed();
    }
    engine->CloseSelect();
    EXPECT_FALSE(isNull) << select.toStdString();
    EXPECT_EQ(got, QString::fromUtf16(c.Expected)) << select.toStdString();
  }
  engine->Close();
}

// Keeps the targets with these four names; any other entry of EngineTargets gets no year shift
// test.
std::vector<TSEngineTarget> ShiftTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (t.Name == u"SQLite"_s || t.Name == u"PostgreSQL"_s || t.Name == u"MariaDB"_s || t.Name == u"Firebird"_s)
      targets.push_back(t);
  return targets;
}

// The target's name becomes part of the test name, so it must be unique and hold only characters
// GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Engines, YearShiftTest, ::testing::ValuesIn(ShiftTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
