// TSDatawarehouse: what one connection reaches, a home folder holding the configuration of
// its datamarts, languages and users. Opening connects, logs a user in and reads the
// configuration; the login and play-ground users decide which datamarts show.
#pragma once

#include <memory>

#include "foundation/tagfile.h"
#include "repository/login.h"
#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

class TSConnection;
class TSDatawarehouse;
class TSLanguage;
class TSUser;
class TSUserManager;

// The kinds of report a data warehouse offers.
using TSReportKinds = TSSet<TSReportKind>;

inline constexpr int DatamartFileTag = 366;
inline constexpr int DefaultLanguageFileTag = 377;
inline constexpr int UserManagerFileTag = 970;
inline constexpr int LanguageFileTag = 1102;

// What opening a data warehouse needs of the application shell: the Shift key, the login
// dialog and the main window's refresh. The shell implements it; tests script it.
class TSDatawarehouseShell {
 public:
  virtual ~TSDatawarehouseShell() = default;
  virtual bool IsShiftKeyPressed() = 0;
  // The login dialog of the data warehouse's connection, asking until ACheck (which puts
  // the typed credentials into the connection and validates them) grants access: 1 (OK)
  // or 2 (cancelled).
  virtual int OpenLoginForm(TSDatawarehouse& ADatawarehouse, const TSLoginCheck& ACheck) = 0;
  // After a data warehouse opened or closed.
  virtual void UpdateDatawarehouseStatus(TSDatawarehouse* ADatawarehouse) = 0;
};
// Installs the shell (not owned); without one no key is held, the login interface's own
// dialog asks (login.h) and nothing is refreshed.
void SetDatawarehouseShell(TSDatawarehouseShell* AShell);
TSDatawarehouseShell* DatawarehouseShell();

class TSDatawarehouse : public TSDatawarehouseNameObject {
  TS_TAGFILE_CLASS(TSDatawarehouse, TSDatawarehouseNameObject)

 public:
  // The owner is none, or the package the data warehouse comes from.
  explicit TSDatawarehouse(TSObject* AOwner = nullptr);
  ~TSDatawarehouse() override;

  // How the data warehouse is reached, with the login credentials.
  std::unique_ptr<TSConnection> Connection;
  TSRepositoryList Datamarts{true, TSRepositoryObjectKind::rokDatamart};
  // Set only for the program's demo data warehouse, whose connection file is never written.
  bool IsDemo = false;
  // The languages, each coded by its decimal locale id.
  TSRepositoryList Languages{true, TSRepositoryObjectKind::rokLanguage};
  // Not owning: the localized texts of objects outside any datamart.
  std::shared_ptr<TSList> LocaleStrings = std::make_shared<TSList>(false);
  // Not owning: the datamarts the active user may see, in the order of Datamarts.
  TSRepositoryList PlaygroundDatamarts{false, TSRepositoryObjectKind::rokDatamart};
  std::unique_ptr<TSUserManager> UserManager;

  TSLanguage* GetActiveLanguage() const { return FActiveLanguage; }
  // The language, or the default language for none.
  void SetActiveLanguage(TSLanguage* ALanguage);
  TSLanguage* GetDefaultLanguage() const { return FDefaultLanguage; }
  // Stores the default and makes it active.
  void SetDefaultLanguage(TSLanguage* ALanguage);
  // The default language's locale; before the configuration named one, the connection's.
  quint32 GetDefaultLanguageLocaleId() const;
  // The language of a locale, made when missing.
  TSLanguage* AcquireLanguage(quint32 ALocaleId);
  // The same without making one; nothing found and AGetDefault give the default language.
  TSLanguage* GetLanguage(quint32 ALocaleId, bool AGetDefault) const;

  TSUser* GetLoginUser() const { return FLoginUser; }
  // The previous login user loses osProtected, the new one gets it.
  void SetLoginUser(TSUser* AUser);
  TSUserKind GetLoginUserKind() const { return FLoginUserKind; }
  TSUser* GetPlaygroundUser() const { return FPlayGroundUser; }
  // Makes the user's view active: language, grants, and the datamarts that show.
  void SetPlaygroundUser(TSUser* AUser);
  // 0 grants access; otherwise the code of message 9700 + code. AWinUserSID: the account
  // that runs the program, for the automatic login; empty for a login with the credentials.
  int ValidateLogin(const QString& AWinUserSID);
  // The play-ground user's permissions (a packaged data warehouse keeps the package's).
  bool HasPermission(TSPermission APermission) const;
  // Set by the package a packaged data warehouse comes from.
  TSPermissions PackagePermissions;
  // The format version of that package's file, which says how its rows are stored.
  qint32 PackageFileFormatVersion = CurrentFileFormatVersion;

  // The code; when empty the connection's; when that is empty too, the maker's name in upper case.
  QString GetCode() const override;
  // The name; when empty the connection's description.
  QString GetDescription() const override;
  QString GetCaption() const override;
  QString GetTreeDescription() const override { return GetCaption(); }
  // Data warehouses that share caption and code too (copies of one home folder) are told
  // apart by their connection's name.
  QString GetUniqueDescription(const TSRepositoryList* ARepositoryObjectList) const override;
  // The name the user gave the connection (its file's name without the extension), which
  // the connection keeps when opening replaces its code and description; empty for the demo.
  QString ConnectionName() const;
  TSDatawarehouse* GetDatawarehouse() const override { return const_cast<TSDatawarehouse*>(this); }
  QString GetFileName(TSProductFileKind AProductFileKind) const override;
  // For the configuration only: the connection's system folder and the file name.
  QString GetProductFilePath(TSProductFileKind AProductFileKind, const QString& AFileName = {}) const override;
  int GetImageIndex() const override { return States.Contains(TSObjectState::osOpened) ? 18 : 17; }
  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokDatawarehouse; }
  static TSReportKinds GetReportKinds() { return {TSReportKind::rkResponseSheet, TSReportKind::rkChart}; }
  // Forgets the credentials, the users and the datamarts.
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  // The program never writes a configuration; the writers serve tools and tests.
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  // The login of a LAN connection: with the credentials, else automatic, else the dialog.
  bool LoginLan();
  // The login through the remote access service: with the credentials, else the dialog.
  bool LoginSocket();
  // The login dialog of the connection; true when it ends with OK.
  bool OpenLoginForm();

  TSLanguage* FActiveLanguage = nullptr;
  TSLanguage* FDefaultLanguage = nullptr;
  TSUser* FLoginUser = nullptr;
  TSUserKind FLoginUserKind = TSUserKind::ukReader;
  TSUser* FPlayGroundUser = nullptr;
};

// The demo data warehouse: code "DEMO", description "Demo", a LAN connection with the same
// code and description whose home is the program's demo folder.
std::unique_ptr<TSDatawarehouse> CreateDemoDatawarehouse();

// The code that the configuration in the home folder AHomePath gives its data warehouse;
// empty when there is none to read.
QString ReadDatawarehouseCode(const QString& AHomePath);
