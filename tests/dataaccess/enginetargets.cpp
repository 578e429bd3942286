// The engine targets of the shared engine tests.
#include "enginetargets.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "data/firebirdengine.h"
#include "data/mariadbengine.h"
#include "data/odbcengine.h"
#include "data/postgresqlengine.h"
#include "data/sqliteengine.h"
#include "support/serversettings.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {

using servers::MissingServer;
using servers::ServerSettings;

namespace {

// One embedded database file per test program run.
QString SQLiteFile() {
  // The folder is made on the first call and lives until the program ends, when Qt removes it with
  // its contents. Both the native SQLite target and the ODBC one get their path from here, so they
  // work on the same database file.
  static QTemporaryDir folder;
  const QString path = folder.path() + u"/test.db"_s;
  // Only the first call creates the file; later calls must find the tables of earlier ones
  // untouched. An empty file is a valid empty SQLite database, so opening and closing it is
  // enough.
  if (!QFile::exists(path)) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can hand out a handle even when opening failed, so the close does not depend on the
    // result; closing a null handle does nothing.
    sqlite3_close(db);
  }
  return path;
}

// Debian's driver list turns the PostgreSQL driver's communication log on, which fills
// /tmp with files: the tests read a list of their own with the same drivers, log off.
void UseOwnODBCDriverList() {
  static QTemporaryDir folder;
  // The lambda runs once, on the first call, and its result is kept. Its QFile closes on return,
  // so the list is complete on disk before the environment variable points to it.
  static const bool written = [] {
    QFile file(folder.path() + u"/odbcinst.ini"_s);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The names in brackets are what the connection strings below quote as Driver={...}; renaming
    // one here without the other leaves the ODBC target without its driver.
    file.write("[PostgreSQL Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\nCommLog=0\nDebug=0\n\n"
               "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n\n"
               "[MariaDB Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so\n");
    return true;
  }();
  // ODBCSYSINI names the folder, not the file, in which unixODBC looks for odbcinst.ini. It holds
  // for the whole process and has to be set before a connection is made, so the targets call this
  // while configuring. If the list could not be written, the variable stays as it was.
  if (written) qputenv("ODBCSYSINI", folder.path().toLocal8Bit());
}

}  // namespace

// Built on the first call and kept until the program ends, so references into it stay valid. Each
// entry fills the struct in field order; the ones that stop early keep "SELECT 1" as their one-row
// select and have empty session statements.
const QList<TSEngineTarget>& EngineTargets() {
  static const QList<TSEngineTarget> targets = {
      {u"SQLite"_s, [] { return QString(); },
       [](TSDatabase& ADatabase) {
         ADatabase.DBMSKind = TSDBMSKind::dbSQLite;
         ADatabase.DBMSDriver = TSDBMSDriver::ddNative;
         // The database file comes into being here, when a test configures the target, and not
         // when the list is built.
         ADatabase.DatabaseName = SQLiteFile();
       },
       [](TSDatabase* ADatabase) -> std::unique_ptr<TSDatabaseEngine> {
         return std::make_unique<TSSQLiteEngine>(ADatabase);
       },
       u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000000000) "
       u"SELECT COUNT(*) FROM c"_s},
      {u"PostgreSQL"_s, [] { return MissingServer("ULMARO_PG"); },
       [](TSDatabase& ADatabase) {
         ServerSettings(ADatabase, "ULMARO_PG");
         // Set after the server settings, so that this kind stands whatever they put there.
         ADatabase.DBMSKind = TSDBMSKind::dbPostgreSQL;
       },
       [](TSDatabase* ADatabase) -> std::unique_ptr<TSDatabaseEngine> {
         return std::make_unique<TSPostgreSQLEngine>(ADatabase);
       },
       u"SELECT pg_sleep(600)"_s, u"SELECT 1"_s, u"SELECT pg_backend_pid()"_s, u"SELECT pg_terminate_backend(%1)"_s,
       u"SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1"_s},
      {u"MariaDB"_s, [] { return MissingServer("ULMARO_MY"); },
       [](TSDatabase& ADatabase) {
         ServerSettings(ADatabase, "ULMARO_MY");
         ADatabase.DBMSKind = TSDBMSKind::dbMySQL;
       },
       [](TSDatabase* ADatabase) -> std::unique_ptr<TSDatabaseEngine> {
         return std::make_unique<TSMariaDBEngine>(ADatabase);
       },
       u"SELECT SLEEP(600)"_s, u"SELECT 1"_s, u"SELECT CONNECTION_ID()"_s, u"KILL %1"_s,
       u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1"_s},
      {u"Firebird"_s, [] { return MissingServer("ULMARO_FB"); },
       [](TSDatabase& ADatabase) {
         ServerSettings(ADatabase, "ULMARO_FB");
         ADatabase.DBMSKind = TSDBMSKind::dbFirebird;
         ADatabase.DBMSVersion = TSDBMSVersion::dbv200;  // work tables as global temporary tables
       },
       [](TSDatabase* ADatabase) -> std::unique_ptr<TSDatabaseEngine> {
         return std::make_unique<TSFirebirdEngine>(ADatabase);
       },
       u"SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D"_s,
       u"SELECT 1 FROM RDB$DATABASE"_s, u"SELECT CURRENT_CONNECTION FROM RDB$DATABASE"_s,
       u"DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1"_s,
       u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1"_s},
      // ODBC, through Debian's PostgreSQL and SQLite drivers.
      {u"ODBC_PostgreSQL"_s, [] { return MissingServer("ULMARO_PG"); },
       [](TSDatabase& ADatabase) {
         // The settings come first because the connection string below is put together from the
         // server name, port and database name they fill in.
         ServerSettings(ADatabase, "ULMARO_PG");
         UseOwnODBCDriverList();
         ADatabase.DBMSDriver = TSDBMSDriver::ddADO;
         ADatabase.DBMSKind = TSDBMSKind::dbPostgreSQL;
         // With server localhost, port 5432 and database test this gives Driver={PostgreSQL
         // Unicode};Server=localhost;Port=5432;Database=test. User and password are not part of
         // it.
         ADatabase.ConnectionString64 = u"Driver={PostgreSQL Unicode};Server="_s + ADatabase.ServerName +
                                        u";Port="_s + QString::number(ADatabase.IPPort) + u";Database="_s +
                                        ADatabase.DatabaseName;
       },
       [](TSDatabase* ADatabase) -> std::unique_ptr<TSDatabaseEngine> {
         return std::make_unique<TSODBCEngine>(ADatabase);
       },
       u"SELECT pg_sleep(600)"_s},
      // MySQL through ODBC: the engine turns backslash escapes off itself.
      {u"ODBC_MariaDB"_s, [] { return MissingServer("ULMARO_MY"); },
       [](TSDatabase& ADatabase) {
         ServerSettings(ADatabase, "ULMARO_MY");
         UseOwnODBCDriverList();
         ADatabase.DBMSDriver = TSDBMSDriver::ddADO;
         ADatabase.DBMSKind = TSDBMSKind::dbMySQL;
         ADatabase.ConnectionString64 = u"Driver={MariaDB Unicode};Server="_s + ADatabase.ServerName + u";Port="_s +
                                        QString::number(ADatabase.IPPort) + u";Database="_s + ADatabase.DatabaseName;
       },
       [](TSDatabase* ADatabase) -> std::unique_ptr<TSDatabaseEngine> {
         return std::make_unique<TSODBCEngine>(ADatabase);
       },
       u"SELECT SLEEP(600)"_s},
      {u"ODBC_SQLite"_s, [] { return QString(); },
       [](TSDatabase& ADatabase) {
         UseOwnODBCDriverList();
         ADatabase.DBMSDriver = TSDBMSDriver::ddADO;
         ADatabase.DBMSKind = TSDBMSKind::dbSQLite;
         ADatabase.ConnectionString64 = u"Driver={SQLite3};Database="_s + SQLiteFile();
       },
       [](TSDatabase* ADatabase) -> std::unique_ptr<TSDatabaseEngine> {
         return std::make_unique<TSODBCEngine>(ADatabase);
       },
       u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000000000) "
       u"SELECT COUNT(*) FROM c"_s},
  };
  return targets;
}

// Needs a target whose three session statements are filled in. AEngine only tells its own session
// number; the ending and the waiting go through a second engine. AError is written only when the
// result is false.
bool EndSession(const TSEngineTarget& ATarget, TSDatabaseEngine& AEngine, QString& AError) {
  if (!AEngine.ExecSelect(ATarget.SessionSelect, false)) {
    AError = AEngine.ErrorMessage;
    return false;
  }
  bool isNull = false;
  // The number is kept as text, so it goes into the %1 of the later statements without passing
  // through an integer type of a fixed width. It must be read before the select is closed.
  const QString session = AEngine.GetString(0, isNull).trimmed();
  AEngine.CloseSelect();
  // Declared before the engine that gets its address, so it is destroyed after it.
  TSDatabase database;
  ATarget.Configure(database);
  const std::unique_ptr<TSDatabaseEngine> admin = ATarget.Make(&database);
  if (!admin->ExecCommand(ATarget.EndSessionCommand.arg(session))) {
    AError = admin->ErrorMessage;
    return false;
  }
  // The server ends the session on its own time: wait until it is gone.
  for (int tries = 0; tries < 600; ++tries) {
    // At most 600 rounds with a pause of 50 ms, so about 30 seconds plus the time of the selects
    // themselves.
    if (!admin->ExecSelect(ATarget.SessionCountSelect.arg(session), false)) {
      AError = admin->ErrorMessage;
      return false;
    }
    const int left = admin->GetInteger(0, isNull);
    // Closed in every round, before the next one opens the same select again.
    admin->CloseSelect();
    if (left == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  AError = u"the session was not ended"_s;
  return false;
}

}  // namespace ulmaro::test
