// The content of a datawarehouse's connection file: which modes reach it, its home
// folder and the folders under it, the remote access service's address, its language.
#pragma once

#include <QString>

#include "data/dataaccessui.h"
#include "foundation/product.h"
#include "foundation/tagfileobject.h"

// Where a connection file lives and how it is maintained.
TS_ENUM(TSConnectionOption,
        coAllUsersHomePath, coDefault, coLegacy, coUserHomePath)
using TSConnectionOptions = TSSet<TSConnectionOption>;

class TSConnection : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSConnection, TSTagFileObject)

 public:
  enum : int {
    tagDefaultLanguageLocaleId = 283, tagHomePath = 284, tagIPAddress = 285, tagIPPort = 286,
    tagConnectionModeParams = 287, tagUseFileName = 288
  };

  TSConnection();
  ~TSConnection() override;

  // The code and name are the datawarehouse's; the repository's name objects keep them.
  QString Code;
  QString Name;
  QString GetCode() const override { return Code; }
  void SetCode(const QString& ACode) override { Code = ACode; }
  QString GetDescription() const override { return Name; }
  void SetDescription(const QString& ADescription) override { Name = ADescription; }
  QString GetCaption() const override;

  TSConnectionModes ConnectionModes{TSConnectionMode::cmLan};
  qint32 DefaultLanguageLocaleId = 0;
  bool ForceConnectionModeInput = false;
  // The home folder, in network form (here the local form: paths need no mapping).
  QString HomePath;
  QString IPAddress;
  quint16 IPPort = 0;
  TSConnectionOptions Options;
  bool UseFileName = false;
  // The remote login's credentials, entered at login; kept in memory only.
  QString UserCode;
  QString Password;
  TDateTime PasswordChangeTimeStamp = 0;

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

  // Chooses the mode (asking when both are allowed and the user wants to) and connects;
  // a failure shows message 9012, a cancelled question nothing.
  bool Open();
  void Close();
  bool Opened() const { return States.Contains(TSObjectState::osOpened); }

  // Empties the login credentials.
  void Clear() override;

 protected:
  // The datawarehouse's description for messages; its own name until a datawarehouse owns it.
  virtual QString GetDatawarehouseDescription() const { return GetDescription(); }
  virtual bool InternalOpen();
  virtual void InternalClose() {}
  void WriteTags(TSTagFile& ATagFile) const override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;

 private:
  TSConnectionMode FConnectionMode = TSConnectionMode::cmLan;
  QString FFileName;
};
