// The database of a datamart: the settings that say which DBMS holds its tables and
// how to reach it, and the engine made from them when it opens.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "foundation/dialect.h"
#include "repository/dataaccessui.h"
#include "repository/repositoryobject.h"

// The driver layer of a database's settings.
TS_ENUM(TSDBMSDriver,
        ddADO, ddBDE, ddNative)

class TSDatabaseEngine;
class TSRemoteAccessClient;

// Persistent as the datamart's database record, a structural object of its datamart.
class TSDatabase : public TSDatamartNameObject {
  TS_TAGFILE_CLASS(TSDatabase, TSDatamartNameObject)

 public:
  enum : int {
    tagBDEAlias = 341, tagConnectionString32 = 342, tagConnectionString64 = 343, tagDatabaseName = 344,
    tagDBMSCatalogFilePath = 345, tagDBMSDriver = 346, tagDBMSKind = 347, tagDBMSVersion = 348, tagDirect = 349,
    tagIgnoredText = 350, tagIPPort = 351, tagParameters = 352, tagPassword = 353, tagReadDBMSCatalog = 354,
    tagSchemas = 355, tagServerName = 356, tagTrimFixedChar = 358, tagTrimVarChar = 359,
    tagUseDBMSCatalogFile = 360, tagUserName = 361, tagUseUnicode = 362, tagKeepConnection = 999,
    // Older formats: one value each, skipped.
    tagLegacy1 = 700800, tagLegacy2 = 700900, tagLegacy3 = 701000
  };

  // Makes the engine that serves a database in LAN mode by its driver and DBMS kind;
  // null where none does. The engines live in the data library, which installs this
  // (InstallDataAccess); without it no database opens.
  using TSLanEngineCreate = std::unique_ptr<TSDatabaseEngine> (*)(TSDatabase* ADatabase);
  static void SetLanEngineCreate(TSLanEngineCreate ACreate);

  explicit TSDatabase(TSObject* AOwner = nullptr);
  ~TSDatabase() override;
  TSDatabase(const TSDatabase&) = delete;
  TSDatabase& operator=(const TSDatabase&) = delete;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokDatabase; }
  // Back to the defaults of a new database.
  void Clear() override;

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

  // Open opens the engine the settings choose and runs the DBMS's initialisation
  // commands; a failure shows its message and answers false.
  bool Opened() const { return States.Contains(TSObjectState::osOpened); }

  // The engine made by the last open, owned.
  TSDatabaseEngine* DatabaseEngine() const { return FDatabaseEngine.get(); }

  // The work table's name: "#" before it where the DBMS marks temporary tables so.
  QString GetTempTableName() const;
  // True where the engine can break a running select (the native drivers).
  bool CanBreakExec() const { return DBMSDriver == TSDBMSDriver::ddNative; }
  // Whether the DBMS has a readable table or view of that name (quoted here).
  bool CheckDBMSTableExistence(const QString& ADBMSTableName);
  int GetImageIndex() const override { return Opened() ? 14 : 13; }

  // Settings of the older native driver (files before format 7000000): NET=True means
  // direct mode, a name "server:port:database" is split, NET= lines go and HOME becomes
  // HomeName in HOME= lines.
  void ConvertLegacyParameters();

 protected:
  // What the database learns from its datamart and data warehouse.
  virtual QString GetDatamartDescription() const;
  // The mode the data warehouse's connection chose; LAN without a data warehouse.
  virtual TSConnectionMode GetConnectionMode() const;
  // The client of the remote access service in socket mode.
  virtual TSRemoteAccessClient* GetRemoteAccessClient() const;
  // The format version of the package that holds packaged data.
  virtual qint32 GetPackageFileFormatVersion() const;
  // While the datamart is prepared, the settings it runs on stay as they are.
  bool GetIsDatamartPrepared() const;

  bool InternalOpen() override;
  void InternalClose() override;

 public:
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;

 protected:

  QString FTempTableName;

 private:
  std::unique_ptr<TSDatabaseEngine> FDatabaseEngine;
  // Identifies the object in work tables' names, unique among the live databases.
  int FObjectNumber;
};
