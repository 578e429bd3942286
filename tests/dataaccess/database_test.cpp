// The database settings: the engine each driver and kind gets, opening with the
// initialisation commands and the work table's name, and the older settings' conversion.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "data/dbmsengine.h"
#include "data/enginechoice.h"
#include "data/odbcengine.h"
#include "enginetargets.h"
#include "foundation/tagfile.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "support/dataaccessenvironment.h"
#include "support/scriptedui.h"
#include "support/waitcursorprobe.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

TEST(EngineChoice, DriverAndKindChooseTheEngine) {
  using L = TSLanEngine;
  EXPECT_EQ(ChooseLanEngine(TSDBMSDriver::ddNative, TSDBMSKind::dbSQLite), L::leSQLite);
  EXPECT_EQ(ChooseLanEngine(TSDBMSDriver::ddNative, TSDBMSKind::dbPostgreSQL), L::lePostgreSQL);
  EXPECT_EQ(ChooseLanEngine(TSDBMSDriver::ddNative, TSDBMSKind::dbMySQL), L::leMariaDB);
  EXPECT_EQ(ChooseLanEngine(TSDBMSDriver::ddNative, TSDBMSKind::dbFirebird), L::leFirebird);
  // Both kinds share one engine, so a change to the Firebird engine reaches Interbase databases
  // too.
  EXPECT_EQ(ChooseLanEngine(TSDBMSDriver::ddNative, TSDBMSKind::dbInterbase), L::leFirebird);
  // Oracle and SQL Server get no engine of their own under the native driver: they end at the ODBC
  // engine, as they do under ddADO.
  EXPECT_EQ(ChooseLanEngine(TSDBMSDriver::ddNative, TSDBMSKind::dbOracle), L::leODBC);
  EXPECT_EQ(ChooseLanEngine(TSDBMSDriver::ddNative, TSDBMSKind::dbSQLServer), L::leODBC);
  // For these two drivers the kind plays no part. Looping over the whole enum makes a newly added
  // kind subject to the same rule.
  for (TSDBMSKind kind : EnumValues<TSDBMSKind>()) {
    EXPECT_EQ(ChooseLanEngine(TSDBMSDriver::ddADO, kind), L::leODBC);
    EXPECT_EQ(ChooseLanEngine(TSDBMSDriver::ddBDE, kind), L::leNone);
  }
}

TEST(EngineChoice, WindowsConnectionStringsAreRecognised) {
  EXPECT_TRUE(TSODBCEngine::IsWindowsConnectionString(u"Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=dw"_s));
  // The key is found in spite of the leading blank, the lower case and the blanks around the
  // equals sign.
  EXPECT_TRUE(TSODBCEngine::IsWindowsConnectionString(u" provider = Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"_s));
  EXPECT_FALSE(TSODBCEngine::IsWindowsConnectionString(u"Driver={PostgreSQL Unicode};Server=h"_s));
  // A Provider key that comes after a DSN does not count, so looking for the word anywhere in the
  // string would give the wrong answer here.
  EXPECT_FALSE(TSODBCEngine::IsWindowsConnectionString(u"DSN=dw;Provider=MSDASQL"_s));
}

TEST(Database, WindowsConnectionStringFailsWithAClearMessage) {
  // Declared before the database, so it is in place when Open reports and is destroyed after the
  // database.
  TSScriptedMessageUI messages;
  TSDatabase database;
  database.DBMSKind = TSDBMSKind::dbSQLServer;
  database.ConnectionString64 = u"Provider=SQLOLEDB.1;Password=Secret-1;User ID=sa;Data Source=srv"_s;
  EXPECT_FALSE(database.Open());
  EXPECT_TRUE(database.States.Contains(TSObjectState::osOpenFailed));
  // A failed open leaves a null engine pointer, so callers have to test the result of Open, or the
  // pointer, before they use the engine.
  EXPECT_EQ(database.DatabaseEngine(), nullptr);
  // The messages of Open are deferred; they have to be drained before the dialogs are counted or
  // read.
  DrainDeferredMessages();
  ASSERT_EQ(messages.Dialogs.size(), 1);
  EXPECT_TRUE(messages.Dialogs[0].ExpandedText.contains(u"OLE DB"_s)) << messages.Dialogs[0].ExpandedText.toStdString();
  // The failure text may describe the connection string but must not repeat its password.
  EXPECT_FALSE(messages.Dialogs[0].ExpandedText.contains(u"Secret-1"_s));
}

TEST(Database, OldDesktopDriverHasNoEngine) {
  TSScriptedMessageUI messages;
  TSDatabase database;
  // ChooseLanEngine gives leNone for this driver whatever the kind, so the open has to fail with a
  // message and not go on without an engine.
  database.DBMSDriver = TSDBMSDriver::ddBDE;
  EXPECT_FALSE(database.Open());
  DrainDeferredMessages();
  ASSERT_EQ(messages.Dialogs.size(), 1);
  EXPECT_TRUE(messages.Dialogs[0].Text.startsWith(u"Errore in apertura database"_s));
}

TEST(Database, OpensTheEmbeddedEngineAndNamesItsWorkTable) {
  // The tests that need a real engine without a server rely on the embedded one being first in the
  // target list.
  const TSEngineTarget& sqlite = EngineTargets().first();
  TSDatabase database;
  sqlite.Configure(database);
  // A command of blanks only must be skipped: sent to the engine as a mandatory statement, it
  // could fail the open.
  database.MandatoryInitCommands << u"  "_s;
  ASSERT_TRUE(database.Open());
  ASSERT_NE(database.DatabaseEngine(), nullptr);
  EXPECT_EQ(database.DatabaseEngine()->Kind(), TSDatabaseEngineKind::dekUniDAC);
  EXPECT_EQ(database.GetImageIndex(), 14);
  EXPECT_TRUE(database.CanBreakExec());
  // The letter T, six digits and then at least ten more, so 17 characters or longer. The anchors
  // also rule out a prefix: SQLite is not among the kinds that get '#'.
  static const QRegularExpression name(u"^T\\d{6}\\d{10,}$"_s);
  EXPECT_TRUE(name.match(database.GetTempTableName()).hasMatch()) << database.GetTempTableName().toStdString();
  // The quotes make the engine keep the blank and the mixed case. IF NOT EXISTS lets the test run
  // again on a database file that already has the table.
  ASSERT_TRUE(database.DatabaseEngine()->ExecCommand(u"CREATE TABLE IF NOT EXISTS \"Mixed Case\" (A INTEGER)"_s));
  EXPECT_TRUE(database.CheckDBMSTableExistence(u"Mixed Case"_s));
  // The double quote inside the name must be taken as part of the name. Pasted into a statement as
  // it is, it would end the quoted name, and the condition after it would be true for any row.
  EXPECT_FALSE(database.CheckDBMSTableExistence(u"Mixed Case\" OR 1=1 --"_s));
  database.Close();
  EXPECT_EQ(database.DatabaseEngine(), nullptr);
  // The image follows the connection: 14 while the database is open, 13 once it is closed.
  EXPECT_EQ(database.GetImageIndex(), 13);
  // The table was found a moment ago, but without an engine the answer is false, so false does not
  // prove that a table is absent.
  EXPECT_FALSE(database.CheckDBMSTableExistence(u"Mixed Case"_s));
}

TEST(Database, FailedMandatoryCommandFailsTheOpen) {
  TSScriptedMessageUI messages;
  const TSEngineTarget& sqlite = EngineTargets().first();
  TSDatabase database;
  sqlite.Configure(database);
  database.MandatoryInitCommands << u"SELECT * FROM NO_SUCH_INIT_TABLE"_s;
  EXPECT_FALSE(database.Open());
  DrainDeferredMessages();
  ASSERT_FALSE(messages.Dialogs.isEmpty());
  // The last dialog is read because the failed command may have raised others before it. The
  // details must name the table, so that the user can tell which command failed.
  EXPECT_TRUE(messages.Dialogs.last().ExpandedText.contains(u"NO_SUCH_INIT_TABLE"_s));
  EXPECT_TRUE(database.MandatoryInitCommands.isEmpty());  // emptied by the close
  // Failed optional commands are ignored.
  database.OptionalInitCommands << u"SELECT * FROM NO_SUCH_INIT_TABLE"_s;
  // The same object opens again only because the failed mandatory command left its list at the
  // close; had it stayed, this open would fail like the first one.
  EXPECT_TRUE(database.Open());
}

TEST(Database, InitialisationCommandsByKindAndVersion) {
  QStringList mandatory, optional;
  // The function adds to the lists it is given, which is why the test empties them between calls;
  // without that, the comparisons with one-element lists would see the earlier commands as well.
  AppendDBMSInitCommands(TSDBMSKind::dbOracle, TSDBMSVersion::dbv200, mandatory, optional);
  // Under this format Oracle writes noon of 5 March 2024 as 20240305120000, and reads it back the
  // same way, whatever the server's own language settings are.
  EXPECT_EQ(mandatory, QStringList{u"ALTER SESSION SET NLS_LANGUAGE = ENGLISH NLS_DATE_FORMAT = 'YYYYMMDDHH24MISS'"_s});
  EXPECT_EQ(optional, QStringList{u"ALTER SESSION SET OPTIMIZER_MODE = CHOOSE"_s});
  mandatory.clear();
  optional.clear();
  // The version changes only which optimizer command is expected: OPTIMIZER_GOAL for dbv100,
  // OPTIMIZER_MODE for dbv200.
  AppendDBMSInitCommands(TSDBMSKind::dbOracle, TSDBMSVersion::dbv100, mandatory, optional);
  EXPECT_EQ(optional, QStringList{u"ALTER SESSION SET OPTIMIZER_GOAL = RULE"_s});
  mandatory.clear();
  optional.clear();
  AppendDBMSInitCommands(TSDBMSKind::dbInformix, TSDBMSVersion::dbv100, mandatory, optional);
  EXPECT_TRUE(mandatory.isEmpty());
  EXPECT_EQ(optional, QStringList{u"SET OPTIMIZATION ALL_ROWS"_s});
  for (TSDBMSKind kind : {TSDBMSKind::dbSQLAnywhere, TSDBMSKind::dbSybase}) {
    // Only the mandatory list is emptied in this loop, because only that list is compared. The
    // optional one still holds the Informix command until it is cleared after the loop.
    mandatory.clear();
    AppendDBMSInitCommands(kind, TSDBMSVersion::dbv100, mandatory, optional);
    EXPECT_EQ(mandatory, QStringList{u"SET DATEFORMAT ymd"_s});
  }
  mandatory.clear();
  optional.clear();
  AppendDBMSInitCommands(TSDBMSKind::dbPostgreSQL, TSDBMSVersion::dbv200, mandatory, optional);
  EXPECT_TRUE(mandatory.isEmpty() && optional.isEmpty());
}

TEST(Database, OracleOpenedTwiceRunsItsCommandsOnceEachTime) {
  TSScriptedMessageUI messages;
  TSDatabase database;
  database.DBMSKind = TSDBMSKind::dbOracle;
  database.DBMSVersion = TSDBMSVersion::dbv200;
  // No such data source exists, so the open fails without a server, after the settings have led it
  // to the Oracle branch.
  database.ConnectionString64 = u"DSN=ulmaro_no_such_dsn"_s;
  // The second round is the real check. Commands left over from the first open would be joined by
  // a second set, and the session would be given the same statements twice.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(database.Open());
    EXPECT_TRUE(database.MandatoryInitCommands.isEmpty());  // never accumulated
  }
}

// A database reached through the remote access service runs no initialisation commands;
// that engine is not part of this build, so the open fails with the database's message.
TEST(Database, SocketModeRunsNoInitialisationCommands) {
  // Overriding these two methods is enough to reach the socket branch without a datamart: one
  // chooses the connection mode, the other gives the name that the messages quote.
  class TSSocketDatabase : public TSDatabase {
   protected:
    TSConnectionMode GetConnectionMode() const override { return TSConnectionMode::cmSocket; }
    QString GetDatamartDescription() const override { return u"Vendite"_s; }
  };
  TSScriptedMessageUI messages;
  TSSocketDatabase database;
  database.DBMSKind = TSDBMSKind::dbOracle;
  EXPECT_FALSE(database.Open());
  EXPECT_TRUE(database.MandatoryInitCommands.isEmpty());
  EXPECT_TRUE(database.OptionalInitCommands.isEmpty());
  DrainDeferredMessages();
  ASSERT_EQ(messages.Dialogs.size(), 1);
  EXPECT_EQ(messages.Dialogs[0].Text, u"Errore in apertura database 'Vendite'"_s);
  // value(0) gives an empty string when no status text was recorded, so the check then fails in
  // the ordinary way and does not index past the end of the list.
  EXPECT_EQ(messages.StatusTexts.value(0), u"Apertura database 'Vendite'..."_s);
}

TEST(Database, TempTableNamePrefix) {
  TSDatabase database;
  // The name is made from the kind alone, with no open connection. A kind added to the enum is
  // expected to have no '#' until it is listed below.
  for (TSDBMSKind kind : EnumValues<TSDBMSKind>()) {
    database.DBMSKind = kind;
    // On SQL Server and Sybase a leading '#' makes a table temporary and private to its session,
    // so a missing prefix would create an ordinary table there.
    const bool hash = kind == TSDBMSKind::dbAdvantage || kind == TSDBMSKind::dbSQLAnywhere ||
                      kind == TSDBMSKind::dbSQLServer || kind == TSDBMSKind::dbSQLServerExpress ||
                      kind == TSDBMSKind::dbSybase;
    EXPECT_EQ(database.GetTempTableName().startsWith(u'#'), hash) << EnumName(kind).toStdString();
  }
}

TEST(Database, LegacyNativeParameters) {
  TSDatabase database;
  database.DatabaseName = u"srv:1521:orcl"_s;
  // The four lines cover the cases: NET=True turns Direct on and is dropped, HOME is renamed to
  // HomeName with its value kept, the second net line is dropped without turning Direct off again,
  // and the unknown line stays. Key names are matched without regard to case.
  database.Parameters = {u"NET=True"_s, u"HOME=C:\\X"_s, u"net=x"_s, u"Other=1"_s};
  database.ConvertLegacyParameters();
  EXPECT_TRUE(database.Direct);
  // The old single name held three parts: "srv:1521:orcl" becomes server srv, port 1521 and
  // database orcl.
  EXPECT_EQ(database.ServerName, u"srv"_s);
  EXPECT_EQ(database.IPPort, 1521);
  EXPECT_EQ(database.DatabaseName, u"orcl"_s);
  // The remaining lines keep their order, the renamed one in the place of the old one.
  EXPECT_EQ(database.Parameters, (QStringList{u"HomeName=C:\\X"_s, u"Other=1"_s}));

  // A port that is no number changes the server alone.
  TSDatabase other;
  other.DatabaseName = u"srv:port:orcl"_s;
  other.Parameters = {u"NET=TRUE"_s};
  other.ConvertLegacyParameters();
  EXPECT_EQ(other.ServerName, u"srv"_s);
  EXPECT_EQ(other.IPPort, 0);
  // Since "port" cannot be read as a number, the name is left whole and the port stays 0, though
  // the server has already been taken from the first part.
  EXPECT_EQ(other.DatabaseName, u"srv:port:orcl"_s);
}

TEST(Database, SecretsAreScrubbedFromErrorTexts) {
  // Only the value of PWD is hidden, up to the next semicolon; the user and the server stay
  // readable, since they help to find the cause.
  EXPECT_EQ(ScrubSecrets(u"failed: DSN=x;UID=sa;PWD=abc;Server=y"_s, {}), u"failed: DSN=x;UID=sa;PWD=***;Server=y"_s);
  // A value in braces may contain semicolons. Stopping at the first one would leave "b}" of the
  // password in the text, so the whole braced part is replaced.
  EXPECT_EQ(ScrubSecrets(u"Password = {a;b}; host=h"_s, {}), u"Password = ***; host=h"_s);
  // The second argument is the password itself, which is replaced wherever it appears, even with
  // no key in front of it, as in free text from a driver.
  EXPECT_EQ(ScrubSecrets(u"login with s3cr3t refused"_s, u"s3cr3t"_s), u"login with *** refused"_s);
}

// A wrong password on a real server: the error says so without showing it.
TEST(Database, WrongPasswordIsReportedWithoutIt) {
  for (const TSEngineTarget& target : EngineTargets()) {
    // Both SQLite targets are left out because an embedded database has no login to refuse.
    if (target.Name == u"SQLite"_s || target.Name == u"ODBC_SQLite"_s) continue;
    SCOPED_TRACE(target.Name.toStdString());
    // Missing is an optional callable: it is tested before the call, and a text that is not empty
    // gives the reason why the target cannot be used.
    if (target.Missing && !target.Missing().isEmpty()) {
      // On the CI machine a missing server is a failure, so that the test cannot pass there by
      // skipping its targets; elsewhere the target is passed over silently.
      if (qEnvironmentVariable("CI") == u"true") ADD_FAILURE() << target.Missing().toStdString();
      continue;
    }
    TSScriptedMessageUI messages;
    TSDatabase database;
    target.Configure(database);
    // Set after Configure, which would otherwise put its own password over it.
    database.Password = u"Wrong-Pass-93"_s;
    EXPECT_FALSE(database.Open());
    DrainDeferredMessages();
    ASSERT_EQ(messages.Dialogs.size(), 1);
    // Both parts of the dialog are joined, so that the password is looked for in the short text as
    // well as in the details.
    const QString shown = messages.Dialogs[0].Text + messages.Dialogs[0].ExpandedText;
    EXPECT_FALSE(shown.contains(u"Wrong-Pass-93"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"Errore in apertura database"_s)) << shown.toStdString();
    // The native engines read the refusal from the driver's codes and say it first.
    if (!target.Name.startsWith(u"ODBC_"_s))
      EXPECT_TRUE(shown.contains(u"Messaggio: 'Il server ha rifiutato l'accesso: verificare utente, password e nome "
                                 u"del database.\nRisposta del server: "_s))
          << shown.toStdString();
  }
}

TEST(Database, OptionLinesTheDriverRefuses) {
  TSScriptedMessageUI messages;
  TSDatabase database;
  database.DBMSDriver = TSDBMSDriver::ddNative;
  database.DBMSKind = TSDBMSKind::dbPostgreSQL;
  database.Parameters = {u"no_such_option=1"_s};
  EXPECT_FALSE(database.Open());
  DrainDeferredMessages();
  ASSERT_FALSE(messages.Dialogs.isEmpty());
  // The message quotes the refused line in full, which tells the user which of several option
  // lines to correct.
  EXPECT_EQ(messages.Dialogs[0].Text, u"Parametro database 'no_such_option=1' non corretto."_s);
}

// A host that takes every connection and never answers: a listening socket on loopback whose
// thread accepts, notes whether the program showed the wait cursor by then, and hangs up
// only long after, so that a client that waits for an answer does not wait for ever.
class TSSilentHost {
 public:
  // The address is zeroed, so its port is 0 and bind picks a free one, which getsockname then
  // reads back. If any of the three calls fails, Port stays 0, and the test checks that before it
  // goes on.
  explicit TSSilentHost(const TSWaitCursorProbe& ACursor) : FCursor(ACursor) {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(FSocket, 8) == 0 &&
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      Port = ntohs(address.sin_port);
    // Started last, because the thread uses the socket at once. Port is written before this point,
    // so it needs no atomic.
    FThread = std::jthread([this](std::stop_token AStop) { Serve(AStop); });
  }
  ~TSSilentHost() {
    // The order matters: the thread is stopped and joined before the socket is closed, so that
    // Serve does not poll or accept on a descriptor that is closed already.
    FThread.request_stop();
    FThread.join();
    ::close(FSocket);
  }
  // Not copyable: a copy would close the same socket a second time, and the thread works on the
  // original object through its this pointer.
  TSSilentHost(const TSSilentHost&) = delete;
  TSSilentHost& operator=(const TSSilentHost&) = delete;

  quint16 Port = 0;
  // This value and the two flags below are written by the host's thread while the test reads them,
  // hence the atomics.
  std::atomic<int> Accepted{0};
  std::atomic<bool> WaitCursorWhenAccepted{false};
  // Set before the host hangs up: a client that failed only then had not given up by itself.
  std::atomic<bool> HungUp{false};

 private:
  void Serve(std::stop_token AStop) {
    std::vector<int> clients;
    // The 60 seconds are far above the 2 second time-out under test, so a client that gives up by
    // itself is clearly told apart from one released by the host.
    const auto hangUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!AStop.stop_requested() && std::chrono::steady_clock::now() < hangUp) {
      pollfd listening{FSocket, POLLIN, 0};
      // Polling for at most 50 ms at a time lets the loop notice a stop request soon; a blocking
      // accept would hold up the destructor's join until another client came.
      if (::poll(&listening, 1, 50) <= 0) continue;
      const int client = ::accept(FSocket, nullptr, nullptr);
      if (client < 0) continue;
      // Stored before the count goes up, so whoever sees the new count also sees the cursor's
      // state. With several connections the flag tells of the latest one.
      WaitCursorWhenAccepted = FCursor.Waiting.load();
      ++Accepted;
      // The descriptors are kept open and unanswered until the end. Closing one early would give
      // the client an error at once, and its time-out would not be tested.
      clients.push_back(client);
    }
    HungUp = true;
    for (int client : clients) ::close(client);
  }

  // Held by reference, so the probe must outlive the host; the test declares it first for that
  // reason.
  const TSWaitCursorProbe& FCursor;
  int FSocket = -1;
  // Declared after the other members, so they are all initialised before the thread can use them.
  std::jthread FThread;
};

// Opening a database on a host that accepts and never answers gives up after the time-out of
// its "connect_timeout" line, under the wait cursor, and says that it waited; on every
// server engine, which each take the same line, and through the ODBC drivers.
TEST(Database, AHostThatNeverAnswersIsGivenUpAfterTheTimeOut) {
  for (const TSEngineTarget& target : EngineTargets()) {
    if (target.Name.endsWith(u"SQLite"_s)) continue;
    SCOPED_TRACE(target.Name.toStdString());
    TSScriptedMessageUI messages;
    TSWaitCursorProbe cursor;
    TSSilentHost host(cursor);
    ASSERT_NE(host.Port, 0);
    TSDatabase database;
    target.Configure(database);
    // Each value ends at its semicolon, so the rest of the connection string, driver included, is
    // kept. A string without this pair of keys is left as it is, and the engine then depends on
    // the separate fields set below.
    static const QRegularExpression address(u"Server=[^;]*;Port=[^;]*"_s);
    database.ConnectionString64.replace(address, u"Server=127.0.0.1;Port="_s + QString::number(host.Port));
    database.ServerName = u"127.0.0.1"_s;
    database.IPPort = host.Port;
    database.DatabaseName = u"dw"_s;
    database.UserName = u"analyst"_s;
    database.Password = u"Silent-Pass-7"_s;
    // This replaces the whole list that Configure may have filled, so the time-out is the only
    // option line in force.
    database.Parameters = {u"connect_timeout=2"_s};
    EXPECT_FALSE(database.Open());
    // Checked right after Open, while the host is still running: the flag can be true here only if
    // its 60 seconds have passed.
    EXPECT_FALSE(host.HungUp.load()) << "the client waited until the host hung up";
    EXPECT_GE(host.Accepted.load(), 1);
    // The cursor has to be up by the time the host accepts, which means before the wait begins;
    // the next line but one checks that it is taken down after the failure.
    EXPECT_TRUE(host.WaitCursorWhenAccepted.load());
    EXPECT_FALSE(cursor.Waiting.load());
    DrainDeferredMessages();
    ASSERT_EQ(messages.Dialogs.size(), 1);
    const QString shown = messages.Dialogs[0].Text + u'\n' + messages.Dialogs[0].ExpandedText;
    EXPECT_TRUE(shown.contains(u"Errore in apertura database"_s)) << shown.toStdString();
    // The words that say the program gave up waiting first, then the driver's own text.
    static const QRegularExpression said(u"Messaggio: 'Il server non ha risposto entro 2 secondi: "
                                         u"tentativo di connessione abbandonato\\.\\nRisposta del server: \\S"_s);
    EXPECT_TRUE(said.match(shown).hasMatch()) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"Silent-Pass-7"_s));
  }
}

// A port nobody listens on, of each server engine: the details begin with the Italian words that
// say the server refused the connection, then give the driver's own text as the server's, on
// plain lines (no tab, no blank line, no blanks at either end of a line).
TEST(Database, AClosedPortIsSaidAsARefusedConnection) {
  // A port just freed on loopback: nothing listens there.
  quint16 port = 0;
  {
    // The socket is bound to learn a free port but never listens, and it is closed before the
    // first connection.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
    ::close(socket);
  }
  ASSERT_NE(port, 0);
  for (const TSEngineTarget& target : EngineTargets()) {
    // Targets without a session select, and those that go through ODBC, are left out; the wording
    // checked below is that of the native engines.
    if (target.SessionSelect.isEmpty() || target.Name.startsWith(u"ODBC_"_s)) continue;
    SCOPED_TRACE(target.Name.toStdString());
    TSScriptedMessageUI messages;
    TSDatabase database;
    target.Configure(database);
    database.ServerName = u"127.0.0.1"_s;
    database.IPPort = port;
    // A name given by Configure is kept; "dw" only fills an empty one, so that the open has a
    // database name to send.
    database.DatabaseName = database.DatabaseName.isEmpty() ? u"dw"_s : database.DatabaseName;
    database.UserName = u"analyst"_s;
    database.Password = u"Closed-Pass-5"_s;
    EXPECT_FALSE(database.Open());
    DrainDeferredMessages();
    ASSERT_EQ(messages.Dialogs.size(), 1);
    const QString shown = messages.Dialogs[0].Text + u'\n' + messages.Dialogs[0].ExpandedText;
    EXPECT_TRUE(shown.contains(u"Errore in apertura database"_s)) << shown.toStdString();
    const qsizetype at = shown.indexOf(u"Messaggio: '"_s);
    ASSERT_GE(at, 0) << shown.toStdString();
    // The opening words are 12 characters long, so the details start at at + 12 and run up to the
    // closing "'.". With at = 30 and the close found at 130, 88 characters are taken from 42. The
    // apostrophe in "all'indirizzo" does not end them, because no full stop follows it.
    const QString details = shown.mid(at + 12, shown.indexOf(u"'."_s, at) - at - 12);
    const QStringList lines = details.split(u'\n');
    ASSERT_GE(lines.size(), 2) << details.toStdString();
    EXPECT_EQ(lines[0].toStdString(), QString(u"Il server ha rifiutato la connessione: nessun servizio è in ascolto all'indirizzo e "
                        u"alla porta indicati."_s).toStdString())
        << details.toStdString();
    EXPECT_TRUE(lines[1].startsWith(u"Risposta del server: "_s)) << details.toStdString();
    // The prefix "Risposta del server: " is itself 21 characters long, so a longer line proves
    // that some driver text comes after it.
    EXPECT_GT(lines[1].size(), 21) << "the server's own text follows";
    for (const QString& line : lines) {
      EXPECT_FALSE(line.isEmpty()) << details.toStdString();
      // Comparing a line with its trimmed self finds blanks at either end. Both go through
      // toStdString, which lets a failure print them as readable text.
      EXPECT_EQ(line.toStdString(), line.trimmed().toStdString()) << details.toStdString();
      EXPECT_FALSE(line.contains(u'\t')) << details.toStdString();
    }
    EXPECT_FALSE(shown.contains(u"Closed-Pass-5"_s));
  }
}

// The time-out line takes a whole number of seconds, on every server engine.
TEST(Database, ATimeOutThatIsNoNumberIsRefused) {
  for (const TSDBMSKind kind : {TSDBMSKind::dbPostgreSQL, TSDBMSKind::dbMySQL, TSDBMSKind::dbFirebird}) {
    SCOPED_TRACE(EnumName(kind).toStdString());
    TSScriptedMessageUI messages;
    TSDatabase database;
    database.DBMSDriver = TSDBMSDriver::ddNative;
    database.DBMSKind = kind;
    database.ServerName = u"127.0.0.1"_s;
    // The value is a word, so the refusal must concern the option line itself; the first dialog
    // has to be about it, even if others follow.
    database.Parameters = {u"connect_timeout=soon"_s};
    EXPECT_FALSE(database.Open());
    DrainDeferredMessages();
    ASSERT_FALSE(messages.Dialogs.isEmpty());
    EXPECT_EQ(messages.Dialogs[0].Text, u"Parametro database 'connect_timeout=soon' non corretto."_s);
  }
}

}  // namespace

namespace {

// Fills the given object and returns the same one. A field left at its default would pass the
// round trip even if it were not saved, so a new setting should be given another value here.
TSDatabase& Filled(TSDatabase& ADatabase) {
  ADatabase.BDEAlias = u"alias"_s;
  ADatabase.ConnectionString64 = u"Driver={PostgreSQL Unicode};Server=h"_s;
  ADatabase.DatabaseName = u"dw"_s;
  ADatabase.DBMSCatalogFilePath = u"/srv/catalog.dat"_s;
  ADatabase.DBMSDriver = TSDBMSDriver::ddNative;
  ADatabase.DBMSKind = TSDBMSKind::dbSQLite;
  ADatabase.DBMSVersion = TSDBMSVersion::dbv200;
  ADatabase.Direct = true;
  // The highest port number, which a signed 16 bit field could not carry through the file.
  ADatabase.IPPort = 65535;
  ADatabase.KeepConnection = false;
  ADatabase.Parameters = {u"sslmode=require"_s};
  ADatabase.Password = u"pw"_s;
  ADatabase.ReadDBMSCatalog = false;
  // Two entries, so that the round trip also checks the separation and the order of a list.
  ADatabase.Schemas = {u"public"_s, u"sales"_s};
  ADatabase.ServerName = u"srv"_s;
  ADatabase.TrimFixedChar = false;
  ADatabase.TrimVarChar = false;
  ADatabase.UseDBMSCatalogFile = true;
  ADatabase.UserName = u"u"_s;
  ADatabase.UseUnicode = true;
  return ADatabase;
}

TEST(DatabaseFile, RoundTrip) {
  TSDatabase written;
  Filled(written);
  QByteArray image;
  ASSERT_TRUE(written.SaveToStream(image));
  TSDatabase read;
  ASSERT_TRUE(read.LoadFromStream(image));
  EXPECT_TRUE(read.IsEqual(&written));
  EXPECT_EQ(read.DBMSKind, TSDBMSKind::dbSQLite);  // the added kind travels by name
  // Some fields are compared directly as well, so that a field missed by both the file and IsEqual
  // would still be noticed.
  EXPECT_EQ(read.IPPort, 65535);
  EXPECT_EQ(read.Schemas, written.Schemas);
  EXPECT_FALSE(read.KeepConnection);
  // Read into a used object, a file of defaults gives the defaults.
  TSDatabase defaults;
  ASSERT_TRUE(defaults.SaveToStream(image));
  // The object still holds the filled settings, so whatever the load failed to reset would make it
  // differ from the defaults.
  ASSERT_TRUE(read.LoadFromStream(image));
  EXPECT_TRUE(read.IsEqual(&defaults));
  EXPECT_EQ(read.DBMSKind, TSDBMSKind::dbAccess);
}

TEST(DatabaseFile, OlderFiles) {
  TSTagFile701 w;
  w.AppendString(TSDatabase::tagDatabaseName, u"srv:1521:orcl");
  // An obsolete tag with an integer after it: the reader must consume the value too, or it would
  // take it for the next tag and lose the rest of the file.
  w.AppendFileTag(TSDatabase::tagLegacy2);
  w.AddInteger(5);
  w.AppendStringList(TSDatabase::tagParameters, {u"NET=True"_s, u"HOME=C:\\X"_s});
  // The line break inside the string has to come back as a single blank, giving "Driver={x};
  // Server=y".
  w.AppendString(TSDatabase::tagConnectionString64, u"Driver={x};\r\nServer=y");
  w.AppendString(TSDatabase::tagIgnoredText, u"ignored");
  w.AppendFileTag(TSDatabase::tagDBMSKind);
  w.AddAnsiString(u"dbNoSuchKind");
  w.AppendBoolean(TSDatabase::tagUseDBMSCatalogFile, true);
  w.AppendFileTag(EndFileTag);
  auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  ASSERT_TRUE(r);
  // One below 5000002, the version from which the catalogue file setting is honoured for a
  // disabled database.
  r->SetFileFormatVersion(5000001);
  TSDatabase database;
  // Set before the read, since the reader looks at this state when it decides whether to keep the
  // catalogue file setting.
  database.States.Include(TSObjectState::osDisabled);
  ASSERT_TRUE(database.ReadFromTagFile(*r));
  // From here the results show that reading an old file also runs the conversion of the legacy
  // parameters, with no separate call.
  EXPECT_TRUE(database.Direct);
  EXPECT_EQ(database.ServerName, u"srv"_s);
  EXPECT_EQ(database.IPPort, 1521);
  EXPECT_EQ(database.DatabaseName, u"orcl"_s);
  EXPECT_EQ(database.Parameters, QStringList{u"HomeName=C:\\X"_s});
  EXPECT_EQ(database.ConnectionString64, u"Driver={x}; Server=y"_s);
  EXPECT_EQ(database.DBMSKind, TSDBMSKind::dbAccess);  // an unknown kind keeps the default
  EXPECT_FALSE(database.UseDBMSCatalogFile);          // disabled in a file before 5000002
}

// Owned by its datamart, the database names it in messages and, while the datamart is
// prepared, keeps the settings it runs on whatever a dictionary says.
TEST(DatabaseFile, TheDatamartOwnsTheDatabase) {
  TSDatamart datamart;
  datamart.SetDescription(u"Vendite"_s);
  TSDatabase written;
  written.SetCode(u"DB"_s);
  written.DBMSKind = TSDBMSKind::dbOracle;
  written.DatabaseName = u"orcl"_s;
  TSTagFile701 file;
  written.WriteToTagFile(file);
  // A new reader is made for each call, because a reader already used would stand at the end of
  // the file.
  const auto read = [&](TSDatabase& ADatabase) {
    auto reader = TSTagFile::CreateTagFileFromStream(file.Image(), false);
    return reader && ADatabase.ReadFromTagFile(*reader);
  };

  TSDatabase database(&datamart);
  EXPECT_EQ(database.RepositoryObjectKind(), TSRepositoryObjectKind::rokDatabase);
  EXPECT_TRUE(database.States.Contains(TSObjectState::osStructural));
  ASSERT_TRUE(read(database));
  EXPECT_EQ(database.GetCode(), u"DB"_s);
  EXPECT_EQ(database.DBMSKind, TSDBMSKind::dbOracle);
  // The kind and the name now differ from those in the file, so the second read would show at once
  // if it overwrote them.
  database.DBMSKind = TSDBMSKind::dbSQLite;
  database.DatabaseName = u"kept"_s;
  datamart.States.Include(TSObjectState::osPrepared);
  // The read still succeeds: the stored settings are passed over, not treated as an error.
  ASSERT_TRUE(read(database));
  EXPECT_EQ(database.DBMSKind, TSDBMSKind::dbSQLite);
  EXPECT_EQ(database.DatabaseName, u"kept"_s);
  datamart.States.Exclude(TSObjectState::osPrepared);

  TSScriptedMessageUI messages;
  database.DBMSDriver = TSDBMSDriver::ddBDE;
  EXPECT_FALSE(database.Open());
  DrainDeferredMessages();
  ASSERT_FALSE(messages.Dialogs.isEmpty());
  // The message names the datamart that owns the database, not the database's own code "DB".
  EXPECT_TRUE(messages.Dialogs.last().Text.contains(u"'Vendite'"_s));
}

}  // namespace
