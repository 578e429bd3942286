// The engine targets of the shared engine tests.
#include "enginetargets.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "data/sqliteengine.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {

namespace {

// One embedded database file per test program run.
QString SQLiteFile() {
  static QTemporaryDir folder;
  const QString path = folder.path() + u"/test.db"_s;
  if (!QFile::exists(path)) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_close(db);
  }
  return path;
}

}  // namespace

const QList<TSEngineTarget>& EngineTargets() {
  static const QList<TSEngineTarget> targets = {
      {u"SQLite"_s, [] { return QString(); },
       [](TSDatabase& ADatabase) {
         ADatabase.DBMSKind = TSDBMSKind::dbSQLite;
         ADatabase.DBMSDriver = TSDBMSDriver::ddNative;
         ADatabase.DatabaseName = SQLiteFile();
       },
       [](TSDatabase* ADatabase) -> std::unique_ptr<TSDatabaseEngine> {
         return std::make_unique<TSSQLiteEngine>(ADatabase);
       },
       u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000000000) "
       u"SELECT COUNT(*) FROM c"_s},
  };
  return targets;
}

}  // namespace ulmaro::test
