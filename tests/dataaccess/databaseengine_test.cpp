// The engine interface's own algorithms, over a scripted engine: command lists, error
// texts, connection checks, the catalogue's kinds without a select; and the shared
// conversions of the DBMS engines.
#include <gtest/gtest.h>

#include "data/dbmsengine.h"
#include "enginetargets.h"
#include "repository/database.h"
#include "repository/databaseengine.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Runs nothing: records the statements, fails those that contain "FAIL", and gives a
// scripted error text.
class TSScriptedEngine : public TSDatabaseEngine {
 public:
  using TSDatabaseEngine::TSDatabaseEngine;
  // Close is called here and not left to the base destructor: by then this part of the object is
  // gone, and virtual calls would no longer reach its overrides.
  ~TSScriptedEngine() override { Close(); }
  bool Connect() override {
    // Counts the attempts, failed ones included, so a test can prove that no connection was tried.
    ++Connects;
    return Connectable;
  }
  // Here and in the getters below, the comma expression first sets the null flag and then gives
  // the neutral value, so a caller sees a null column.
  QString GetAnsiString(int, bool& AIsNull) override { return AIsNull = true, QString(); }
  bool GetBoolean(int, bool& AIsNull) override { return AIsNull = true, false; }
  quint8 GetByte(int, bool& AIsNull) override { return AIsNull = true, 0; }
  TDateTime GetDate(int, bool& AIsNull) override { return AIsNull = true, 0; }
  TDateTime GetDateTime(int, bool& AIsNull) override { return AIsNull = true, NullDateTime; }
  double GetDouble(int, bool& AIsNull, bool) override { return AIsNull = true, 0; }
  qint32 GetInteger(int, bool& AIsNull) override { return AIsNull = true, 0; }
  QString GetShortString(int, bool& AIsNull) override { return AIsNull = true, QString(); }
  qint16 GetSmallint(int, bool& AIsNull) override { return AIsNull = true, 0; }
  QString GetString(int, bool& AIsNull) override { return AIsNull = true, QString(); }
  bool IsNull(int) override { return true; }
  TSDatabaseEngineKind Kind() const override { return TSDatabaseEngineKind::dekStream; }
  // Closing at the first move makes every select look empty, which is how the tests reach the end
  // of the data without any rows.
  void NextRecord() override { CloseSelect(); }

  QStringList Ran;
  QString Error;
  bool Connectable = true;
  int Connects = 0;

 protected:
  bool RunCommand(const QString& ACommand) override {
    // Recorded before the check for FAIL, so the list also shows the statement that failed.
    Ran << ACommand;
    if (!ACommand.contains(u"FAIL"_s)) return true;
    // The scripted text takes the place of the driver's exception text; the base class then turns
    // it into the ErrorMessage that the tests compare.
    GetExceptionMessage(Error);
    GetErrorMessage();
    return false;
  }
  bool RunSelect(const QString& ASelect) override {
    Ran << ASelect;
    return true;
  }
};

TEST(DatabaseEngine, CommandListsTrimSkipAndStop) {
  TSDatabase database;
  TSScriptedEngine engine(&database);
  EXPECT_TRUE(engine.ExecCommands({u"  A  "_s, u""_s, u"\t"_s, u"B"_s}));
  // Commands are trimmed before they run, and those left empty are skipped: four entries give two
  // statements.
  EXPECT_EQ(engine.Ran, (QStringList{u"A"_s, u"B"_s}));
  engine.Ran.clear();
  EXPECT_FALSE(engine.ExecCommands({u"A"_s, u"FAIL"_s, u"C"_s}));
  // The failing command is the last one to run; C is not tried, so later commands may rely on the
  // earlier ones having succeeded.
  EXPECT_EQ(engine.Ran, (QStringList{u"A"_s, u"FAIL"_s}));
}

TEST(DatabaseEngine, ErrorTextsAreNormalised) {
  TSDatabase database;
  TSScriptedEngine engine(&database);
  // Just one final full stop is removed, so "Wait.." keeps one. A text that is empty, or becomes
  // empty as "." does, is replaced by the Italian words for an undocumented error.
  const struct {
    const char16_t* Raw;
    const char16_t* Shown;
  } cases[] = {{u"Table missing.", u"Table missing"},
               {u"Wait..", u"Wait."},
               {u"", u"Errore non documentato"},
               {u".", u"Errore non documentato"},
               {u"No stop", u"No stop"}};
  for (const auto& c : cases) {
    engine.Error = QString::fromUtf16(c.Raw);
    EXPECT_FALSE(engine.ExecCommand(u"FAIL"_s));
    EXPECT_EQ(engine.ErrorMessage, QString::fromUtf16(c.Shown));
  }
}

TEST(DatabaseEngine, LostConnectionClosesTheEngine) {
  TSDatabase database;
  TSScriptedEngine engine(&database);
  ASSERT_TRUE(engine.ExecSelect(u"S"_s, false));
  EXPECT_TRUE(engine.Opened());
  EXPECT_TRUE(engine.Eof);  // no rows: closed at once
  // Only Connect reads this flag, so the failure below shows that an engine already open asks for
  // its connection again before a select.
  engine.Connectable = false;
  EXPECT_FALSE(engine.ExecSelect(u"S"_s, false));
  // The engine must not stay marked as open after the loss, or the next statement would not start
  // from a fresh connection.
  EXPECT_FALSE(engine.Opened());
  // The next statement opens it again from the start.
  engine.Connectable = true;
  EXPECT_TRUE(engine.ExecCommand(u"C"_s));
  EXPECT_TRUE(engine.Opened());
}

TEST(DatabaseEngine, KindsWithoutACatalogueSelectRunNothing) {
  TSDatabase database;
  TSScriptedEngine engine(&database);
  for (TSDBMSKind kind : {TSDBMSKind::dbAccess, TSDBMSKind::dbAdvantage, TSDBMSKind::dbParadox}) {
    database.DBMSKind = kind;
    EXPECT_FALSE(engine.GetDBMSTables({}));
  }
  EXPECT_TRUE(engine.Ran.isEmpty());
  // The refusal comes before the connection, so asking such a kind for its tables costs nothing.
  EXPECT_EQ(engine.Connects, 0);
  database.DBMSKind = TSDBMSKind::dbOracle;
  EXPECT_TRUE(engine.GetDBMSTables({u"A"_s, u"B"_s}));
  ASSERT_EQ(engine.Ran.size(), 1);
  // The two schemas are quoted and joined into one list, and the single statement holds that
  // condition twice, so both places must be filled from the same schemas.
  EXPECT_EQ(engine.Ran[0].count(u"OWNER IN ('A','B') "_s), 2);
}

TEST(DatabaseEngine, BreakFlags) {
  TSDatabase database;
  TSScriptedEngine engine(&database);
  // True marks the break as caused by a time-out, and so sets both flags; false, further down, is
  // a plain break that clears the time-out flag.
  engine.BreakExec(true);
  EXPECT_TRUE(engine.ExecBroken());
  EXPECT_TRUE(engine.ExecTimeOutExpired());
  EXPECT_TRUE(engine.ExecCommand(u"C"_s));
  EXPECT_FALSE(engine.ExecBroken());          // reset by every statement
  EXPECT_TRUE(engine.ExecTimeOutExpired());   // kept until the next break
  engine.BreakExec(false);
  EXPECT_FALSE(engine.ExecTimeOutExpired());
}

TEST(DBMSEngine, DriverTypesToSystemTypes) {
  using F = TSDBMSFieldType;
  using D = TSDataType;
  // Plain text becomes long above 255 characters: 255 stays dtVarChar, 256 does not. Fixed wide
  // text of 256 becomes dtWideVarChar, not a long type. A large integer depends on the kind:
  // dtInteger for Access, dtDouble for Oracle.
  const struct {
    F Field;
    int Size;
    TSDBMSKind Kind;
    D Expected;
  } cases[] = {
      {F::ftString, 300, TSDBMSKind::dbOracle, D::dtLongVarChar},
      {F::ftString, 255, TSDBMSKind::dbOracle, D::dtVarChar},
      {F::ftFixedChar, 256, TSDBMSKind::dbOracle, D::dtLongVarChar},
      {F::ftFixedWideChar, 256, TSDBMSKind::dbOracle, D::dtWideVarChar},
      {F::ftFixedWideChar, 10, TSDBMSKind::dbOracle, D::dtWideChar},
      {F::ftWideString, 1000, TSDBMSKind::dbOracle, D::dtWideVarChar},
      {F::ftLargeint, 0, TSDBMSKind::dbAccess, D::dtInteger},
      {F::ftLargeint, 0, TSDBMSKind::dbOracle, D::dtDouble},
      {F::ftSmallint, 0, TSDBMSKind::dbOracle, D::dtSmallint},
      {F::ftBoolean, 0, TSDBMSKind::dbOracle, D::dtBoolean},
      {F::ftTime, 0, TSDBMSKind::dbOracle, D::dtDateTime},
      {F::ftDate, 0, TSDBMSKind::dbOracle, D::dtDate},
      {F::ftMemo, 0, TSDBMSKind::dbOracle, D::dtLongVarChar},
      {F::ftUnknown, 0, TSDBMSKind::dbOracle, D::dtSmallint},  // kept as it was
  };
  // The last argument is the type held so far. An unknown driver type returns it unchanged, which
  // is why the final case expects dtSmallint.
  for (const auto& c : cases)
    EXPECT_EQ(DBMSFieldTypeToDataType(c.Field, c.Size, c.Kind, D::dtSmallint), c.Expected)
        << EnumName(c.Field).toStdString() << " " << c.Size;
}

TEST(DBMSEngine, IsoTexts) {
  const auto parse = [](const char* AText) { return IsoTextToDateTime(AText, qsizetype(strlen(AText))); };
  // This date is day 0 of TDateTime, so a valid text can give 0 and failure needs a value of its
  // own, NullDateTime.
  EXPECT_EQ(parse("1899-12-30"), 0);
  EXPECT_EQ(parse("2024-02-29"), EncodeDate(2024, 2, 29));
  EXPECT_EQ(parse("2024-03-05 12:00:00"), EncodeDate(2024, 3, 5) + 0.5);
  // The half second counts, 21600.5 seconds out of 86400, while the "+01" zone is ignored: the
  // hour stays 6.
  EXPECT_EQ(parse("2024-03-05T06:00:00.5+01"), EncodeDate(2024, 3, 5) + (6 * 3600 + 0.5) / 86400.0);
  // The date is day -1 and noon is half a day, so the result is -1 - 0.5; adding the half would
  // give -0.5, which is another moment.
  EXPECT_EQ(parse("1899-12-29 12:00:00"), -1.5);  // before day 0 the time counts away from it
  EXPECT_EQ(parse("0001-01-01"), EncodeDate(1, 1, 1));
  // A time without a date is the bare fraction of a day: 18 / 24.
  EXPECT_DOUBLE_EQ(parse("18:00:00"), 0.75);
  // Besides wrong months and days, a minute of one digit is refused as well.
  for (const char* bad : {"", "2024", "2024-13-01", "2024-02-00", "x024-01-01", "12:3:00"})
    EXPECT_EQ(parse(bad), NullDateTime) << bad;
}

// The getters' cuts and trims, on the embedded engine.
TEST(DBMSEngine, TextCuts) {
  TSDatabase database;
  EngineTargets().first().Configure(database);
  auto engine = EngineTargets().first().Make(&database);
  // 2500 zero bytes give 5000 hexadecimal digits, and the two blanks make 5002. The getters below
  // trim the blanks, then cut to 4000 for the ANSI text and 255 for the short one.
  ASSERT_TRUE(engine->ExecSelect(u"SELECT SUBSTR(HEX(ZEROBLOB(2500)), 1, 5000) || '  ', CAST('ab  ' AS CHAR(4))"_s, true));
  bool isNull = false;
  EXPECT_EQ(engine->GetString(0, isNull).size(), 5000);
  EXPECT_EQ(engine->GetAnsiString(0, isNull).size(), 4000);
  EXPECT_EQ(engine->GetShortString(0, isNull).size(), 255);
  engine->CloseSelect();
  // With the setting off, the same getter must return the trailing blanks.
  database.TrimVarChar = false;
  ASSERT_TRUE(engine->ExecSelect(u"SELECT 'ab  '"_s, true));
  EXPECT_EQ(engine->GetString(0, isNull), u"ab  "_s);
}

// A text period's range is parsed with its data mask.
TEST(DBMSEngine, RangeOfATextPeriod) {
  TSDatabase database;
  EngineTargets().first().Configure(database);
  auto engine = EngineTargets().first().Make(&database);
  TDateTime begin = 0, end = 0;
  // The mask has no day, so each month is read as its first day: the end is 1 December 2024, not
  // the 31st.
  ASSERT_TRUE(engine->GetRangeDateTimes(u"SELECT '202301', '202412'"_s, TSDataType::dtVarChar, u"yyyymm"_s, 1, begin, end));
  EXPECT_EQ(begin, EncodeDate(2023, 1, 1));
  EXPECT_EQ(end, EncodeDate(2024, 12, 1));
  // A numeric period goes through the same mask, 202412 being read as if it were text.
  ASSERT_TRUE(engine->GetRangeDateTimes(u"SELECT 202301, 202412"_s, TSDataType::dtInteger, u"yyyymm"_s, 1, begin, end));
  EXPECT_EQ(end, EncodeDate(2024, 12, 1));
  // One bad bound is enough to refuse the whole range, even though the other is valid.
  EXPECT_FALSE(engine->GetRangeDateTimes(u"SELECT '2023x1', '202412'"_s, TSDataType::dtVarChar, u"yyyymm"_s, 1, begin, end));
  // A select without rows gives no range and returns false, so begin and end must not be used
  // then.
  EXPECT_FALSE(engine->GetRangeDateTimes(u"SELECT 1 WHERE 1 = 0"_s, TSDataType::dtVarChar, u"yyyymm"_s, 1, begin, end));
}

}  // namespace
