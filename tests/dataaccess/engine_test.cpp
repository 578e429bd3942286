// Cases every engine passes on its real DBMS: commands, every data type and nulls,
// the catalogue, errors as texts, temporary tables, breaking a long select, and
// values that try to become SQL.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "data/dbmsengine.h"
#include "enginetargets.h"
#include "repository/dataaccessui.h"
#include "support/scriptedui.h"
#include "support/waitcursorprobe.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Ctrl+C pressed from a given moment on.
class TSScriptedDataAccessUI : public TSDataAccessUI {
 public:
  // The object installs itself for as long as it lives, and the destructor sets the pointer back
  // to null, so a test only has to declare one as a local. A UI that was installed before is not
  // restored.
  TSScriptedDataAccessUI() { SetDataAccessUI(this); }
  ~TSScriptedDataAccessUI() override { SetDataAccessUI(nullptr); }
  // Once BreakAt has passed, each call answers true, so the keys stay held down until BreakAt is
  // changed.
  bool IsBreakKeyPressed() override {
    ++Polls;
    return BreakAt.time_since_epoch().count() != 0 && std::chrono::steady_clock::now() >= BreakAt;
  }
  bool IsCtrlKeyPressed() override { return false; }
  bool InputConnectionMode(const TSDatawarehouse*, TSConnectionMode&) override { return false; }
  // A default time point counts zero since the epoch, which IsBreakKeyPressed reads as no break
  // planned. Assigning {} therefore releases the keys again.
  std::chrono::steady_clock::time_point BreakAt{};
  std::atomic<int> Polls{0};
};

// Each case gets a Database and an engine of its own, made for the target it is run with. Tests
// name their tables through Table, describe columns through Column and run commands through Run,
// and TearDown drops what Table has recorded.
class EngineTest : public ::testing::TestWithParam<TSEngineTarget> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    // Configure has to come first: Make receives the address of this Database, and Kind is copied
    // from it afterwards.
    GetParam().Configure(Database);
    Engine = GetParam().Make(&Database);
    Kind = Database.DBMSKind;
    // Short: some servers allow 31 characters in a name.
    static int counter = 0;
    // Keeps table names apart between tests of one process by the counter, and between processes
    // by the id. Process 1234567 in its third test gives 34567_3, so Table("TYPES") answers
    // TYPES_34567_3.
    Suffix = QString::number(QCoreApplication::applicationPid() % 100000) + u'_' + QString::number(++counter);
  }
  void TearDown() override {
    // Engine is still null when SetUp ended before Make.
    if (Engine) {
      // A test that stopped at a failed ASSERT can leave its select open, so it is closed before
      // the tables under it are dropped.
      Engine->CloseSelect();
      // The result is ignored on purpose: a name is recorded before its table is created, so there
      // may be nothing to drop.
      for (const QString& table : Created) Engine->ExecCommand(u"DROP TABLE "_s + table);
      Engine->Close();
    }
  }

  // A table of the test's own, dropped at the end.
  QString Table(const QString& ABase) {
    const QString name = ABase + u'_' + Suffix;
    // Recorded before the table exists, so it is also cleaned up when the test fails halfway.
    Created << name;
    // Removes a leftover of an earlier process whose id had the same last five digits. Normally
    // there is none and the command fails, which is why it does not go through Run.
    Engine->ExecCommand(u"DROP TABLE "_s + name);
    return name;
  }
  // The column type as this server and version spell it, so one CREATE TABLE text serves all
  // targets. ALength stays 0 for types that take no length.
  QString Column(TSDataType AType, int ALength = 0) {
    return GetDBMSColumnType(Kind, Database.DBMSVersion, AType, ALength);
  }
  // Drops the null flag, so it suits only columns where a null and an empty text need not be told
  // apart.
  QString Text(int AIndex) {
    bool isNull = false;
    return Engine->GetString(AIndex, isNull);
  }
  // Records a failure together with the SQL and the engine's message, then returns the result. The
  // caller still wraps it in ASSERT_TRUE, because an ASSERT can only leave the function it stands
  // in.
  bool Run(const QString& ACommand) {
    const bool ok = Engine->ExecCommand(ACommand);
    EXPECT_TRUE(ok) << ACommand.toStdString() << ": " << Engine->ErrorMessage.toStdString();
    return ok;
  }

  // Declared before Engine so that it is destroyed after it: the engine was made with a pointer to
  // this object.
  TSDatabase Database;
  std::unique_ptr<TSDatabaseEngine> Engine;
  TSDBMSKind Kind = TSDBMSKind::dbAccess;
  QString Suffix;
  QStringList Created;
};

// Three rows are read back: one with every column filled, one with nothing but its ID, and one
// whose F is zero. The select puts ID last, so indexes 0 to 10 are the data columns and 11 is the
// ID.
TEST_P(EngineTest, EveryDataTypeAndNulls) {
  const QString t = Table(u"TYPES"_s);
  ASSERT_TRUE(Run(u"CREATE TABLE "_s + t + u" (ID "_s + Column(TSDataType::dtInteger) + u", B "_s +
                  Column(TSDataType::dtBoolean) + u", C "_s + Column(TSDataType::dtChar, 5) + u", D "_s +
                  Column(TSDataType::dtDate) + u", DT "_s + Column(TSDataType::dtDateTime) + u", F "_s +
                  Column(TSDataType::dtDouble) + u", I "_s + Column(TSDataType::dtInteger) + u", L "_s +
                  Column(TSDataType::dtLongVarChar, 300) + u", S "_s + Column(TSDataType::dtSmallint) + u", V "_s +
                  Column(TSDataType::dtVarChar, 20) + u", WC "_s + Column(TSDataType::dtWideChar, 3) + u", WV "_s +
                  Column(TSDataType::dtWideVarChar, 10) + u')'));
  // A leap day, which a wrong day count would turn into 28 February or 1 March.
  const TDateTime date = EncodeDate(2024, 2, 29);
  // A TDateTime holds days in its whole part and the time as a fraction of a day, so date and time
  // are simply added.
  const TDateTime stamp = EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0);
  // 292 characters: within the 300 of the column, but beyond the 255 at which GetShortString is
  // expected to cut.
  const QString longText = QString(290, u'x') + u"àé"_s;
  // There is no column list, so the values must follow the order of CREATE TABLE, starting with
  // ID. The two integers are the largest 32-bit and the smallest 16-bit value, where a narrower
  // type or a lost sign would show.
  ASSERT_TRUE(Run(u"INSERT INTO "_s + t + u" VALUES (1, "_s + FormatDBMSBoolean(Kind, true) + u", "_s +
                  FormatDBMSString(u"ab"_s) + u", "_s + FormatDBMSDate(Kind, date) + u", "_s +
                  FormatDBMSDateTime(Kind, stamp) + u", "_s + FormatDBMSNumber(-1234.5) + u", "_s +
                  FormatDBMSNumber(2147483647) + u", "_s + FormatDBMSString(longText) + u", "_s +
                  FormatDBMSNumber(-32768) + u", "_s + FormatDBMSString(u"v  "_s) + u", "_s +
                  FormatDBMSString(u"ü"_s) + u", "_s + FormatDBMSString(u"wide é"_s) + u')'));
  // Columns that are not named get null, which makes this the null row.
  ASSERT_TRUE(Run(u"INSERT INTO "_s + t + u" (ID) VALUES (2)"_s));
  ASSERT_TRUE(Run(u"INSERT INTO "_s + t + u" (ID, F) VALUES (3, 0)"_s));

  ASSERT_TRUE(Engine->ExecSelect(u"SELECT B, C, D, DT, F, I, L, S, V, WC, WV, ID FROM "_s + t + u" ORDER BY ID"_s,
                                 true))
      << Engine->ErrorMessage.toStdString();
  ASSERT_EQ(Engine->FieldCount, 12);
  ASSERT_FALSE(Engine->Eof);
  EXPECT_EQ(Engine->DataTypes[2], TSDataType::dtDate);
  EXPECT_EQ(Engine->DataTypes[3], TSDataType::dtDateTime);
  EXPECT_EQ(Engine->DataTypes[4], TSDataType::dtDouble);
  EXPECT_EQ(Engine->DataTypes[5], TSDataType::dtInteger);
  EXPECT_EQ(Engine->DataTypes[7], TSDataType::dtSmallint);
  // Starts as true so that the EXPECT_FALSE below proves the getter has written the flag.
  bool isNull = true;
  EXPECT_TRUE(Engine->GetBoolean(0, isNull));
  EXPECT_FALSE(isNull);
  EXPECT_EQ(Engine->GetString(1, isNull), u"ab"_s);
  EXPECT_EQ(Engine->GetDate(2, isNull), date);
  EXPECT_EQ(Engine->GetDateTime(3, isNull), stamp);
  // Reading a date from a date and time drops the time. Two seconds before midnight must stay 31
  // December and not round up to the next day.
  EXPECT_EQ(Engine->GetDate(3, isNull), EncodeDate(1999, 12, 31));
  // The last argument asks for zero to be read as null; a value other than zero must pass
  // unchanged. -1234.5 has an exact binary form, so comparing with EXPECT_EQ holds.
  EXPECT_EQ(Engine->GetDouble(4, isNull, true), -1234.5);
  EXPECT_FALSE(isNull);
  EXPECT_EQ(Engine->GetInteger(5, isNull), 2147483647);
  EXPECT_EQ(Engine->GetDouble(5, isNull, false), 2147483647.0);
  EXPECT_EQ(Engine->GetString(6, isNull), longText);
  EXPECT_EQ(Engine->GetAnsiString(6, isNull), longText);
  EXPECT_EQ(Engine->GetShortString(6, isNull), longText.left(255));
  EXPECT_EQ(Engine->GetSmallint(7, isNull), -32768);
  EXPECT_EQ(Engine->GetString(8, isNull), u"v"_s);  // trailing blanks trimmed
  EXPECT_EQ(Engine->GetString(9, isNull), u"ü"_s);
  EXPECT_EQ(Engine->GetString(10, isNull), u"wide é"_s);
  EXPECT_EQ(Engine->GetByte(11, isNull), 1);

  Engine->NextRecord();
  ASSERT_FALSE(Engine->Eof);
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(Engine->IsNull(i)) << i;
  EXPECT_FALSE(Engine->IsNull(11));
  // A null reads as the empty value of its type, here false, and only the flag tells it from a
  // stored false. The same holds for the empty text, the null date and the zeros below.
  EXPECT_FALSE(Engine->GetBoolean(0, isNull));
  EXPECT_TRUE(isNull);
  EXPECT_EQ(Engine->GetString(1, isNull), QString());
  EXPECT_TRUE(isNull);
  EXPECT_EQ(Engine->GetDateTime(3, isNull), NullDateTime);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(Engine->GetDate(2, isNull), 0);
  EXPECT_EQ(Engine->GetDouble(4, isNull, false), 0);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(Engine->GetInteger(5, isNull), 0);
  EXPECT_TRUE(isNull);

  Engine->NextRecord();
  ASSERT_FALSE(Engine->Eof);
  // The same stored zero is read twice: without the request it is a value, with it the flag says
  // null.
  EXPECT_EQ(Engine->GetDouble(4, isNull, false), 0);
  EXPECT_FALSE(isNull);
  EXPECT_EQ(Engine->GetDouble(4, isNull, true), 0);
  EXPECT_TRUE(isNull);  // zero read as null when asked

  Engine->NextRecord();
  // Stepping past the last row ends the select by itself: Eof is set and the column types are gone
  // without a call to CloseSelect.
  EXPECT_TRUE(Engine->Eof);
  EXPECT_TRUE(Engine->DataTypes.isEmpty());
}

// The UTF-8 bytes an engine hands out for a text decode to what GetString reads, trailing
// blanks cut alike; a null has none. The four DBMS engines hand out every text column.
TEST_P(EngineTest, Utf8TextsDecodeAsGetStringReadsThem) {
  const QString t = Table(u"UTF8"_s);
  ASSERT_TRUE(Run(u"CREATE TABLE "_s + t + u" (ID "_s + Column(TSDataType::dtInteger) + u", V "_s +
                  Column(TSDataType::dtVarChar, 20) + u", WV "_s + Column(TSDataType::dtWideVarChar, 20) + u", C "_s +
                  Column(TSDataType::dtChar, 8) + u')'));
  QStringList texts = {u"plain"_s, u"àé ü"_s, u"trailing  "_s, u""_s};
  // Characters beyond Latin-1, and beyond 16 bits, where the test server's character sets
  // hold them.
  if (Kind != TSDBMSKind::dbFirebird) texts << u"中文 €"_s;
  // This character takes two UTF-16 units and four UTF-8 bytes, so it shows a conversion that
  // handles the units one by one.
  if (GetParam().Name == u"SQLite"_s || GetParam().Name == u"PostgreSQL"_s) texts << u"\U0001F600 smile"_s;
  // Runs one step past the list: with four texts, rows 0 to 3 hold them and row 4 holds the nulls.
  for (int i = 0; i <= int(texts.size()); ++i) {
    const QString value = i < texts.size() ? FormatDBMSString(texts[i]) : u"NULL"_s;
    // C holds 8 characters, so the text is cut to fit: "trailing" with its two blanks becomes
    // exactly "trailing", while "plain" is shorter than the column and may come back padded.
    const QString fixed = i < texts.size() ? FormatDBMSString(texts[i].left(8)) : u"NULL"_s;
    ASSERT_TRUE(Run(u"INSERT INTO "_s + t + u" VALUES ("_s + QString::number(i) + u", "_s + value + u", "_s + value +
                    u", "_s + fixed + u')'));
  }
  ASSERT_TRUE(Engine->ExecSelect(u"SELECT ID, V, WV, C FROM "_s + t + u" ORDER BY ID"_s, true))
      << Engine->ErrorMessage.toStdString();
  // Engines reached through ODBC may decline to hand out bytes; the others must answer for all
  // three text columns.
  const bool dbms = !GetParam().Name.startsWith(u"ODBC"_s);
  int rows = 0;
  for (; !Engine->Eof; Engine->NextRecord(), ++rows) {
    for (int c = 1; c < 4; ++c) {
      SCOPED_TRACE(testing::Message() << "row " << rows << " column " << c);
      bool isNull = false, utf8Null = false;
      const QString expected = Engine->GetString(c, isNull);
      const char* data = nullptr;
      // Starts at -1 so that the check for 0 on a null proves the engine has set it.
      qsizetype size = -1;
      const bool answered = Engine->GetUtf8Text(c, data, size, utf8Null);
      if (dbms) EXPECT_TRUE(answered);
      // Without an answer data and size mean nothing, so the column is passed over.
      if (!answered) continue;
      EXPECT_EQ(utf8Null, isNull);
      if (isNull) {
        EXPECT_EQ(size, 0);
        continue;
      }
      // The length is passed on explicitly, so the bytes need no closing zero.
      EXPECT_EQ(QString::fromUtf8(data, size), expected);
    }
  }
  // The extra one is the null row. The count also catches a loop that ended early and compared too
  // little.
  EXPECT_EQ(rows, int(texts.size()) + 1);
}

TEST_P(EngineTest, SelectWithoutRowsIsClosedAtOnce) {
  const QString t = Table(u"EMPTY"_s);
  const QString quoted = QuoteDBMSName(Kind, t);  // the name as the repository quotes it
  // TearDown must drop the name as it was created. A server such as PostgreSQL folds an unquoted
  // name to lower case and would not find the quoted upper-case table.
  Created.last() = quoted;
  ASSERT_TRUE(Run(u"CREATE TABLE "_s + quoted + u" (A "_s + Column(TSDataType::dtInteger) + u')'));
  ASSERT_TRUE(Engine->ExecSelect(u"SELECT A FROM "_s + quoted, true));
  EXPECT_TRUE(Engine->Eof);
  EXPECT_TRUE(Engine->DataTypes.isEmpty());
  Engine->CloseSelect();
  // The second call, on a select already closed, must do no harm.
  Engine->CloseSelect();
  // The columns of an empty result are still there to be read.
  auto* engine = static_cast<TSDBMSEngine*>(Engine.get());
  // Takes the name already quoted, while CheckDBMSTableExistence below takes the bare one.
  ASSERT_TRUE(engine->GetDBMSColumns(quoted)) << Engine->ErrorMessage.toStdString();
  EXPECT_EQ(Engine->FieldCount, 1);
  // Servers differ in the case they give an unquoted column name, so both sides are compared in
  // upper case.
  EXPECT_EQ(Engine->ColumnNames.value(0).toUpper(), u"A"_s);
  EXPECT_TRUE(engine->CheckDBMSTableExistence(t));
  EXPECT_FALSE(engine->CheckDBMSTableExistence(t + u"_NONE"_s));
  EXPECT_FALSE(engine->GetDBMSColumns(QString()));
}

TEST_P(EngineTest, CommandListsStopAtTheFirstFailure) {
  ASSERT_TRUE(Engine->ExecCommands({}));
  ASSERT_TRUE(Engine->ExecCommands({u""_s, u"   "_s}));
  EXPECT_FALSE(Engine->Opened());  // blank lines need no connection
  // Must come after the check of Opened, because Table itself runs a DROP on the engine.
  const QString t = Table(u"LIST"_s);
  ASSERT_TRUE(Engine->ExecCommands({u"CREATE TABLE "_s + t + u" (A "_s + Column(TSDataType::dtInteger) + u')'}))
      << Engine->ErrorMessage.toStdString();
  TSScriptedMessageUI messages;
  // The first insert works, the second fails and the third must not run. The count at the end is
  // therefore 1: it would be 2 if the list went on, and 0 if the first insert were undone.
  EXPECT_FALSE(Engine->ExecCommands({u"INSERT INTO "_s + t + u" VALUES (1)"_s, u"INSERT INTO NO_SUCH_TABLE_X VALUES (1)"_s,
                                      u"INSERT INTO "_s + t + u" VALUES (3)"_s}));
  EXPECT_FALSE(Engine->ErrorMessage.isEmpty());
  EXPECT_FALSE(Engine->ErrorMessage.endsWith(u'.'));
  // The error is queued and not shown at once, so the queue is emptied before the dialogs are
  // counted.
  DrainDeferredMessages();
  ASSERT_EQ(messages.Dialogs.size(), 1);
  EXPECT_TRUE(messages.Dialogs[0].Text.contains(u"Errore in esecuzione comando SQL"_s));
  EXPECT_TRUE(messages.Dialogs[0].ExpandedText.contains(u"NO_SUCH_TABLE_X"_s));
  ASSERT_TRUE(Engine->ExecSelect(u"SELECT COUNT(*) FROM "_s + t, true));
  bool isNull = false;
  EXPECT_EQ(Engine->GetInteger(0, isNull), 1);
}

// Sessions that change the catalogue at the same moment (each client creates its own work
// tables) must not fail one another: a lost race over the system tables is run again.
TEST_P(EngineTest, SessionsCreateAndDropTablesAtOnce) {
  constexpr int kSessions = 3, kTables = 8;
  // One slot for each thread, sized before they start, so no two threads write the same element
  // and no lock is needed.
  std::vector<QString> failures(kSessions);
  std::vector<std::thread> sessions;
  for (int s = 0; s < kSessions; ++s) {
    // The index is captured by value because the loop goes on changing its own s while the threads
    // run.
    sessions.emplace_back([&, s] {
      // Database and engine belong to the thread; from the fixture it only reads Suffix, Kind and
      // the version.
      TSDatabase database;
      GetParam().Configure(database);
      const std::unique_ptr<TSDatabaseEngine> engine = GetParam().Make(&database);
      for (int t = 0; t < kTables && failures[std::size_t(s)].isEmpty(); ++t) {
        const QString name = u"CC_"_s + Suffix + u'_' + QString::number(s) + u'_' + QString::number(t);
        if (!engine->ExecCommand(u"CREATE TABLE "_s + name + u" (A "_s + Column(TSDataType::dtInteger) + u')') ||
            !engine->ExecCommand(u"DROP TABLE "_s + name))
          failures[std::size_t(s)] = name + u": "_s + engine->ErrorMessage;
      }
      engine->Close();
    });
  }
  // The threads use locals of this test by reference, so all must have ended before the failures
  // are read and before the test returns.
  for (std::thread& session : sessions) session.join();
  for (const QString& failure : failures) EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

TEST_P(EngineTest, ErrorsComeBackAsTexts) {
  EXPECT_FALSE(Engine->ExecSelect(u"SELECT * FROM NO_SUCH_TABLE_Y"_s, false));
  // A failed select also stands at Eof, so a loop over its rows does not start.
  EXPECT_TRUE(Engine->Eof);
  EXPECT_FALSE(Engine->ErrorMessage.isEmpty());
  EXPECT_FALSE(Engine->ExecCommand(u"THIS IS NO SQL"_s));
  EXPECT_FALSE(Engine->ErrorMessage.isEmpty());
  // The engine stays usable after an error.
  ASSERT_TRUE(Engine->ExecSelect(GetParam().OneRowSelect, false)) << Engine->ErrorMessage.toStdString();
  EXPECT_FALSE(Engine->Eof);
}

TEST_P(EngineTest, CatalogueListsTheTables) {
  const QString t = Table(u"CATALOG"_s);
  ASSERT_TRUE(Run(u"CREATE TABLE "_s + t + u" (A "_s + Column(TSDataType::dtInteger) + u')'));
  ASSERT_TRUE(Engine->GetDBMSTables(Database.Schemas)) << Engine->ErrorMessage.toStdString();
  // Some dialects list nothing but the names, in column 0; otherwise the name is the second
  // column.
  const int nameColumn = DBMSDialect(Kind).CatalogTableNameOnly ? 0 : 1;
  bool found = false;
  while (!Engine->Eof) {
    // The case is ignored because the table was created unquoted and the server may have folded
    // its name. The loop goes on after a match, so the result is read to its end.
    found = found || Text(nameColumn).compare(t, Qt::CaseInsensitive) == 0;
    Engine->NextRecord();
  }
  EXPECT_TRUE(found);
}

TEST_P(EngineTest, TemporaryTables) {
  // The name does not go through Table, so TearDown does not know it and the test drops the table
  // itself.
  const QString t = u"TMP_"_s + Suffix;
  QString create = GetDBMSCreateTempTable(Kind, Database.DBMSVersion) + u' ' + t + u" (A "_s +
                   Column(TSDataType::dtVarChar, 20) + u", B "_s + Column(TSDataType::dtDouble) + u')';
  // Some servers want a further clause after the column list; for the others the suffix is empty
  // and nothing is added.
  const QString suffix = GetDBMSTempTableSuffix(Kind, Database.DBMSVersion);
  if (!suffix.isEmpty()) create += u' ' + suffix;
  ASSERT_TRUE(Run(create));
  ASSERT_TRUE(Run(u"INSERT INTO "_s + t + u" (A, B) VALUES ("_s + FormatDBMSString(u"x"_s) + u", 1.5)"_s));
  ASSERT_TRUE(Engine->ExecSelect(u"SELECT A, B FROM "_s + t, true)) << Engine->ErrorMessage.toStdString();
  bool isNull = false;
  EXPECT_EQ(Engine->GetDouble(1, isNull, false), 1.5);
  // Only the first row was read and the select is still open, so it is closed before its table is
  // dropped.
  Engine->CloseSelect();
  EXPECT_TRUE(Run(u"DROP TABLE "_s + t));
}

TEST_P(EngineTest, LongSelectIsBrokenByCtrlC) {
  TSScriptedDataAccessUI ui;
  TSScriptedMessageUI messages;
  QElapsedTimer timer;
  timer.start();
  // Set just before the select, so the keys go down while it is running and not before it starts.
  ui.BreakAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  EXPECT_FALSE(Engine->ExecSelect(GetParam().LongSelect, true));
  EXPECT_TRUE(Engine->ExecBroken());
  // ExecBroken is true for both kinds of break; this second flag tells the keys from the time
  // limit.
  EXPECT_FALSE(Engine->ExecTimeOutExpired());
  EXPECT_TRUE(Engine->Eof);
  // The select would run for minutes; broken, it ends soon after the keys. The bound
  // leaves room for a loaded machine and still tells a break from the select's own end.
  EXPECT_LT(timer.elapsed(), 20000);
  DrainDeferredMessages();
  EXPECT_TRUE(messages.Dialogs.isEmpty());  // a user break is not an error to report

  // The engine runs the next statement normally.
  ui.BreakAt = {};
  ASSERT_TRUE(Engine->ExecSelect(GetParam().OneRowSelect, false)) << Engine->ErrorMessage.toStdString();
  EXPECT_FALSE(Engine->ExecBroken());
  EXPECT_FALSE(Engine->Eof);
}

TEST_P(EngineTest, LongSelectIsBrokenByTheTimeOut) {
  TSScriptedMessageUI messages;
  Engine->SetExecTimeOut(300);
  EXPECT_FALSE(Engine->ExecSelect(GetParam().LongSelect, true));
  // A time limit counts as a break too, but unlike the keys it is reported: one dialog is expected
  // below.
  EXPECT_TRUE(Engine->ExecBroken());
  EXPECT_TRUE(Engine->ExecTimeOutExpired());
  DrainDeferredMessages();
  ASSERT_EQ(messages.Dialogs.size(), 1);
  EXPECT_TRUE(messages.Dialogs[0].Text.contains(u"tempo massimo"_s));
}

// Values that try to end their literal stay values, on every server and also when
// every statement runs on a fresh connection.
TEST_P(EngineTest, InjectionProbesStayValues) {
  // Where a backslash escapes the next character, the first probe with its quote doubled would
  // read as an escaped quote followed by a closing one, and OR 1=1 would run as SQL. The others
  // try the same with a lone backslash, a double quote or a second statement.
  const QStringList probes = {u"\\' OR 1=1 -- "_s, u"'); DROP TABLE PROBE; --"_s, u"\\"_s,
                              u"a\\'b"_s, u"' OR '1'='1"_s, u"\\\\'; SELECT 1; --"_s, u"x\" OR 1=1 --"_s};
  Database.TrimVarChar = false;  // a probe ends in a blank
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keep connection" : "connection per statement");
    // Changed on the Database the engine already points to; the engine is not made anew between
    // the passes.
    Database.KeepConnection = keep;
    const QString t = Table(keep ? u"PROBE_K"_s : u"PROBE_N"_s);
    ASSERT_TRUE(Run(u"CREATE TABLE "_s + t + u" (ID "_s + Column(TSDataType::dtInteger) + u", V "_s +
                    Column(TSDataType::dtVarChar, 60) + u')'));
    for (int i = 0; i < probes.size(); ++i)
      ASSERT_TRUE(Run(u"INSERT INTO "_s + t + u" (ID, V) VALUES ("_s + QString::number(i) + u", "_s +
                      FormatDBMSString(probes[i]) + u')'));
    // The probe now stands in a WHERE, where OR 1=1 would match all seven rows. Finding its own ID
    // and text, then Eof, shows it was compared as a plain value.
    for (int i = 0; i < probes.size(); ++i) {
      ASSERT_TRUE(Engine->ExecSelect(u"SELECT ID, V FROM "_s + t + u" WHERE V = "_s + FormatDBMSString(probes[i]),
                                     true))
          << Engine->ErrorMessage.toStdString();
      ASSERT_FALSE(Engine->Eof) << probes[i].toStdString();
      bool isNull = false;
      EXPECT_EQ(Engine->GetInteger(0, isNull), i);
      EXPECT_EQ(Engine->GetString(1, isNull), probes[i]);
      Engine->NextRecord();
      EXPECT_TRUE(Engine->Eof) << "the probe matched more than its own row: " << probes[i].toStdString();
    }
    // A quoted identifier cannot be left either.
    EXPECT_FALSE(Engine->ExecSelect(u"SELECT * FROM "_s + QuoteDBMSName(Kind, t + u"\" OR 1=1 --"_s), false));
  }
}

TEST_P(EngineTest, RangeOfADateTimePeriod) {
  const QString t = Table(u"RANGE"_s);
  ASSERT_TRUE(Run(u"CREATE TABLE "_s + t + u" (D "_s + Column(TSDataType::dtDateTime) + u')'));
  ASSERT_TRUE(Run(u"INSERT INTO "_s + t + u" VALUES ("_s + FormatDBMSDateTime(Kind, EncodeDate(2020, 1, 1)) + u')'));
  ASSERT_TRUE(Run(u"INSERT INTO "_s + t + u" VALUES ("_s + FormatDBMSDateTime(Kind, EncodeDate(2023, 6, 30)) + u')'));
  TDateTime begin = 0, end = 0;
  ASSERT_TRUE(Engine->GetRangeDateTimes(u"SELECT MIN(D), MAX(D) FROM "_s + t, TSDataType::dtDateTime, {}, 1, begin, end))
      << Engine->ErrorMessage.toStdString();
  EXPECT_EQ(begin, EncodeDate(2020, 1, 1));
  EXPECT_EQ(end, EncodeDate(2023, 6, 30));
  // The method leaves no select open behind it.
  EXPECT_TRUE(Engine->Eof);
  // A null begin is no range.
  EXPECT_FALSE(Engine->GetRangeDateTimes(u"SELECT MIN(D), MAX(D) FROM "_s + t + u" WHERE D IS NULL"_s,
                                         TSDataType::dtDateTime, {}, 1, begin, end));
}

// Every physical connection to MySQL or MariaDB turns backslash escapes off, also the
// fresh one of each statement when the connection is not kept.
TEST(MariaDBEngine, EveryConnectionTurnsBackslashEscapesOff) {
  const auto& targets = EngineTargets();
  const auto target = std::find_if(targets.begin(), targets.end(), [](const auto& t) { return t.Name == u"MariaDB"_s; });
  // Checked before the iterator is used, since a name not found would leave it at the end.
  ASSERT_NE(target, targets.end());
  ULMARO_REQUIRE_TARGET(*target);
  for (const bool keep : {true, false}) {
    TSDatabase database;
    target->Configure(database);
    database.KeepConnection = keep;
    auto engine = target->Make(&database);
    // When the connection is not kept, the second round runs on a new one, which must have been
    // set up like the first.
    for (int i = 0; i < 2; ++i) {
      // The server receives '\' as the second column. With backslash escapes on, that literal
      // would stay open and the statement itself would fail.
      ASSERT_TRUE(engine->ExecSelect(u"SELECT @@SESSION.sql_mode, '\\'"_s, true)) << engine->ErrorMessage.toStdString();
      bool isNull = false;
      EXPECT_TRUE(engine->GetString(0, isNull).contains(u"NO_BACKSLASH_ESCAPES"_s));
      EXPECT_EQ(engine->GetString(1, isNull), u"\\"_s);  // '\' is one backslash, not an open literal
      engine->CloseSelect();
    }
  }
}

// Without a kept connection each select runs on a connection of its own, closed after it.
TEST(PostgreSQLEngine, ConnectionPerStatementWhenNotKept) {
  const auto& targets = EngineTargets();
  const auto target = std::find_if(targets.begin(), targets.end(), [](const auto& t) { return t.Name == u"PostgreSQL"_s; });
  ASSERT_NE(target, targets.end());
  ULMARO_REQUIRE_TARGET(*target);
  for (const bool keep : {true, false}) {
    TSDatabase database;
    target->Configure(database);
    database.KeepConnection = keep;
    auto engine = target->Make(&database);
    QList<int> backends;
    for (int i = 0; i < 2; ++i) {
      // The function answers the id of the server process behind the session, so equal numbers
      // mean the same connection.
      ASSERT_TRUE(engine->ExecSelect(u"SELECT pg_backend_pid()"_s, true));
      bool isNull = false;
      backends << engine->GetInteger(0, isNull);
      // Reading past the single row ends the select, which is what lets an unkept connection go
      // before the next round.
      engine->NextRecord();
      EXPECT_TRUE(engine->Eof);
    }
    // Covers both modes in one line: the ids must be equal when the connection is kept and differ
    // when it is not.
    EXPECT_EQ(backends[0] == backends[1], keep);
  }
}

// Server options of an option line reach the session; ours still hold beside them.
TEST(PostgreSQLEngine, OptionsLineKeepsTheFixedSettings) {
  const auto& targets = EngineTargets();
  const auto target = std::find_if(targets.begin(), targets.end(), [](const auto& t) { return t.Name == u"PostgreSQL"_s; });
  ASSERT_NE(target, targets.end());
  ULMARO_REQUIRE_TARGET(*target);
  TSDatabase database;
  target->Configure(database);
  // One line carries two settings. search_path must arrive as written, while DateStyle must lose
  // to the engine's own ISO setting.
  database.Parameters = {u"options=-c search_path=nowhere,public -c DateStyle=German"_s};
  auto engine = target->Make(&database);
  ASSERT_TRUE(engine->ExecSelect(u"SELECT current_setting('search_path'), current_setting('DateStyle')"_s, true))
      << engine->ErrorMessage.toStdString();
  bool isNull = false;
  EXPECT_EQ(engine->GetString(0, isNull), u"nowhere,public"_s);
  // The server answers the style followed by the order of day and month, so only the start is
  // compared.
  EXPECT_TRUE(engine->GetString(1, isNull).startsWith(u"ISO"_s));
  engine->CloseSelect();
}

// A connection the server ended: the first statement after it fails, saying in Italian that
// the connection was lost before the server's own message, and the next one connects again, under the wait cursor, and reads the table's rows.
TEST(DBMSEngine, ALostConnectionIsDroppedAndTheNextStatementConnectsAgain) {
  for (const TSEngineTarget& target : EngineTargets()) {
    if (target.SessionSelect.isEmpty() || target.Name.startsWith(u"ODBC_"_s)) continue;
    SCOPED_TRACE(target.Name.toStdString());
    // Missing is optional and answers why a target cannot be used, or an empty text. On the CI
    // machine an absent target is a failure; elsewhere it is passed over and the loop goes on with
    // the next.
    if (target.Missing && !target.Missing().isEmpty()) {
      if (qEnvironmentVariable("CI") == u"true") ADD_FAILURE() << target.Missing().toStdString();
      continue;
    }
    // Two separate sessions: the one of engine is ended, while admin keeps its own to prepare the
    // table and drop it at the end.
    TSDatabase database, adminDatabase;
    target.Configure(database);
    target.Configure(adminDatabase);
    auto engine = target.Make(&database);
    auto admin = target.Make(&adminDatabase);
    const QString table = u"LOST_"_s + QString::number(QCoreApplication::applicationPid() % 100000);
    admin->ExecCommand(u"DROP TABLE "_s + table);
    ASSERT_TRUE(admin->ExecCommand(u"CREATE TABLE "_s + table + u" (V INTEGER)"_s)) << admin->ErrorMessage.toStdString();
    // Inserted out of order, so that 1, 2, 3 at the end shows the ORDER BY was carried out.
    for (int v : {3, 1, 2})
      ASSERT_TRUE(admin->ExecCommand(u"INSERT INTO "_s + table + u" (V) VALUES ("_s + QString::number(v) + u')'));
    const QString select = u"SELECT V FROM "_s + table + u" ORDER BY V"_s;
    QString error;
    ASSERT_TRUE(EndSession(target, *engine, error)) << error.toStdString();

    TSScriptedMessageUI messages;
    EXPECT_FALSE(engine->ExecSelect(select, true));
    DrainDeferredMessages();
    ASSERT_EQ(messages.Dialogs.size(), 1);
    // Both parts are joined so the checks do not depend on which of them holds a text.
    const QString shown = messages.Dialogs[0].Text + u'\n' + messages.Dialogs[0].ExpandedText;
    EXPECT_TRUE(shown.contains(u"Errore in esecuzione comando SQL"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(select)) << shown.toStdString();
    // The cause in Italian first, then the server's own words on plain lines.
    const qsizetype at = shown.indexOf(u"Messaggio: '"_s);
    ASSERT_GE(at, 0) << shown.toStdString();
    // Takes what stands between the quotes; the opening text is 12 characters long. Found at 40
    // with the closing quote at 140, it yields the 88 characters from 52 to 139.
    const QStringList lines = shown.mid(at + 12, shown.indexOf(u"'.\n"_s, at) - at - 12).split(u'\n');
    // Also guards the access to lines[1] below.
    ASSERT_GE(lines.size(), 2) << shown.toStdString();
    EXPECT_EQ(lines[0].toStdString(), QString(u"La connessione con il server si è interrotta: il server è stato fermato o ha chiuso "
                        u"la sessione."_s).toStdString())
        << shown.toStdString();
    EXPECT_TRUE(lines[1].startsWith(u"Risposta del server: "_s)) << shown.toStdString();
    for (const QString& line : lines) {
      EXPECT_FALSE(line.isEmpty()) << shown.toStdString();
      // Equal to its trimmed form means no blank or carriage return at either end; a tab inside
      // the line would pass, so it is looked for separately.
      EXPECT_EQ(line.toStdString(), line.trimmed().toStdString()) << shown.toStdString();
      EXPECT_FALSE(line.contains(u'\t')) << shown.toStdString();
    }

    // Created after the failed select, so it counts only the wait cursor of the new connection.
    TSWaitCursorProbe cursor;
    // Nothing is called on the engine in between: the failed statement alone must have made it
    // give up the dead connection.
    ASSERT_TRUE(engine->ExecSelect(select, true)) << engine->ErrorMessage.toStdString();
    EXPECT_EQ(cursor.TimesShown.load(), 1);
    QList<int> values;
    bool isNull = false;
    for (; !engine->Eof; engine->NextRecord()) values << engine->GetInteger(0, isNull);
    EXPECT_EQ(values, (QList<int>{1, 2, 3}));
    EXPECT_EQ(messages.Dialogs.size(), 1);
    engine->Close();
    EXPECT_TRUE(admin->ExecCommand(u"DROP TABLE "_s + table));
  }
}

// Runs every TEST_P once for each target. The target's name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::ValuesIn(EngineTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
