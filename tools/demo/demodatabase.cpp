// Writes the demo's SQLite file through the program's SQLite engine.
#include "demodatabase.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include "repository/database.h"
#include "data/sqliteengine.h"

using namespace Qt::StringLiterals;

// Builds the database under a temporary .part name beside its target: SQLite creates the empty
// file, the program's engine opens and fills it, and a rename puts it in place. If filling or
// renaming fails, the partial file is deleted and AError says why.
QString DemoDatabasePath(const QString& ADemoFolder) { return ADemoFolder + u"/Data/Demo.db"_s; }

bool WriteDemoDatabase(const QString& ADemoFolder, TSDemoTotals& ATotals, QString& AError) {
  const QString path = DemoDatabasePath(ADemoFolder);
  const QString partial = path + u".part"_s;
  if (!QDir().mkpath(ADemoFolder + u"/Data"_s)) {
    AError = u"cannot create "_s + ADemoFolder + u"/Data"_s;
    return false;
  }
  // A file left by an interrupted run could already hold the tables, which WriteDemoData requires
  // not to exist.
  QFile::remove(partial);
  // The engine opens existing files only: the empty file comes first.
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(partial.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
  // SQLite can hand back a handle even when opening fails, so it is closed before rc is checked.
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    AError = u"cannot create "_s + partial;
    return false;
  }
  bool written = false;
  {
    TSDatabase database;
    database.DBMSKind = TSDBMSKind::dbSQLite;
    database.DBMSDriver = TSDBMSDriver::ddNative;
    database.DatabaseName = partial;
    TSSQLiteEngine engine(&database);
    written = engine.Open() && WriteDemoData(engine, ATotals);
    if (!written) AError = engine.GetErrorMessage();
    engine.Close();
  }
  if (written) {
    // QFile::rename does not overwrite, so the older file has to go first.
    QFile::remove(path);
    written = QFile::rename(partial, path);
    if (!written) AError = u"cannot replace "_s + path;
  }
  if (!written) QFile::remove(partial);
  return written;
}
