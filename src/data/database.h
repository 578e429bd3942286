// The database of a datamart: the settings that say which DBMS holds its tables and
// how to reach it, and the engine made from them when it opens.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "data/dialect.h"

// The driver layer of a database's settings.
TS_ENUM(TSDBMSDriver,
        ddADO, ddBDE, ddNative)

class TSDatabaseEngine;

class TSDatabase {
 public:
  TSDatabase();
  ~TSDatabase();

  QString BDEAlias;
  QString ConnectionString32;
  QString ConnectionString64;
  QString DatabaseName;
  QString DBMSCatalogFilePath;
  TSDBMSDriver DBMSDriver = TSDBMSDriver::ddADO;
  TSDBMSKind DBMSKind = TSDBMSKind::dbAccess;
  TSDBMSVersion DBMSVersion = TSDBMSVersion::dbv100;
  bool Direct = false;
  quint16 IPPort = 0;
  bool KeepConnection = true;
  QStringList MandatoryInitCommands;
  QStringList OptionalInitCommands;
  QStringList Parameters;
  // Never logged, traced or shown.
  QString Password;
  bool ReadDBMSCatalog = true;
  QStringList Schemas;
  QString ServerName;
  bool TrimFixedChar = true;
  bool TrimVarChar = true;
  bool UseDBMSCatalogFile = false;
  QString UserName;
  bool UseUnicode = false;

  const QString& ConnectionString() const { return ConnectionString64; }
  void SetConnectionString(const QString& AText) { ConnectionString64 = AText; }

  // The engine made by the last open, owned.
  TSDatabaseEngine* DatabaseEngine() const { return FDatabaseEngine.get(); }
  void SetDatabaseEngine(std::unique_ptr<TSDatabaseEngine> AEngine);

  // The work table's name: "#" before it where the DBMS marks temporary tables so.
  QString GetTempTableName() const;
  // True where the engine can break a running select (the native drivers).
  bool CanBreakExec() const { return DBMSDriver == TSDBMSDriver::ddNative; }

 protected:
  QString FTempTableName;

 private:
  std::unique_ptr<TSDatabaseEngine> FDatabaseEngine;
};
