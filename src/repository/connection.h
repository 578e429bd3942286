// The content of a datawarehouse's connection file: which modes reach it, its home
// folder and the folders under it, the remote access service's address, its language.
#pragma once

#include <QString>

#include <memory>

#include "foundation/product.h"
#include "repository/dataaccessui.h"
#include "repository/repositoryobject.h"
#include "repository/userstore.h"

class TSRemoteAccessClient;

// Where a connection file lives and how it is maintained.
TS_ENUM(TSConnectionOption,
        coAllUsersHomePath, coDefault, coLegacy, coUserHomePath)
using TSConnectionOptions = TSSet<TSConnectionOption>;

// Owned by its data warehouse, whose code, name and default language it keeps in its file.
class TSConnection : public TSDatawarehouseNameObject {
  TS_TAGFILE_CLASS(TSConnection, TSDatawarehouseNameObject)

 public:
  enum : int {
    tagDefaultLanguageLocaleId = 283, tagHomePath = 284, tagIPAddress = 285, tagIPPort = 286,
    tagConnectionModeParams = 287, tagUseFileName = 288
  };

  explicit TSConnection(TSObject* AOwner = nullptr);
  ~TSConnection() override;

  // The name; a connection without one is called by its kind's caption.
  QString GetDescription() const override;
  QString GetCaption() const override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokConnection; }

  TSConnectionModes ConnectionModes{TSConnectionMode::cmLan};
  qint32 DefaultLanguageLocaleId = 0;
  bool ForceConnectionModeInput = false;
  // The home folder, in network form (here the local form: paths need no mapping).
  QString HomePath;
  QString IPAddress;
  quint16 IPPort = 0;
  TSConnectionOptions Options;
  bool UseFileName = false;
  // The login's credentials as the user typed them; kept in memory only, never in the file.
  TSLoginCredentials Credentials;
  // In socket mode while open: the client of the remote access service, owned.
  TSRemoteAccessClient* RemoteAccessClient() const { return FRemoteAccessClient.get(); }

  TSConnectionMode ConnectionMode() const { return FConnectionMode; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& AFileName) { FFileName = AFileName; }

  // The allowed modes as three characters: LAN, socket, always ask ("111", "010").
  QString ConnectionModeParams() const;
  void SetConnectionModeParams(const QString& AParams);

  QString DataPath() const { return HomePath + Product().DataFolder; }
  QString PublicPath() const { return HomePath + Product().PublicFolder; }
  QString SystemPath() const { return HomePath + Product().SystemFolder; }
  QString DatamartsPath() const { return SystemPath() + Product().DatamartsFolder; }

  // Whether the home folder exists (in its network form or, failing that, its local one).
  bool CheckHomePath();
  // A user's folder under the public folder; empty where LAN mode is not allowed.
  QString GetUserFolderPath(const QString& AUserCaption) const;
  // A user's file of a datamart: the user's folder, the datamart's code and the kind's
  // extension; empty where LAN mode is not allowed.
  QString GetUserFilePath(const QString& AUserCaption, const QString& ADatamartCode,
                          TSProductFileKind AProductFileKind) const;
  // Where the connection file itself lives.
  QString GetProductFilePath() const;
  QString GetProductFilePath(TSProductFileKind AProductFileKind, const QString& AFileName = {}) const override;
  QString GetFileName(TSProductFileKind AProductFileKind) const override;

  // Open chooses the mode (asking when both are allowed and the user wants to) and
  // connects; a failure shows message 9012, a cancelled question nothing.
  bool Opened() const { return States.Contains(TSObjectState::osOpened); }

  // Keeps the connection file in step with its data warehouse (code, name, default
  // language) after the data warehouse opened; false when a needed save failed. The login
  // credentials are never part of the file.
  bool UpdateFile();

  // Empties the login credentials.
  void Clear() override;

 protected:
  // The data warehouse's description for messages; its own while no data warehouse owns it.
  QString GetDatawarehouseDescription() const;
  bool InternalOpen() override;
  void InternalClose() override;

 public:
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 private:
  TSConnectionMode FConnectionMode = TSConnectionMode::cmLan;
  QString FFileName;
  std::unique_ptr<TSRemoteAccessClient> FRemoteAccessClient;
};
