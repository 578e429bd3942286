// The users of a data warehouse: TSUserManager with its password policy, TSUser with its
// role, permissions, account binding, e-mail addresses and grants, and the password rules.
#pragma once

#include <memory>

#include "foundation/identity.h"
#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"
#include "repository/userstore.h"

class TSLanguage;

// The password policy.
TS_ENUM(TSUserManagerOption,
        umoAllowEasyAccess, umoCheckPasswordAge, umoForcePasswordChange, umoUseComplexPassword)
using TSUserManagerOptions = TSSet<TSUserManagerOption>;

inline constexpr int UserManagerEasyAccessUserFileTag = 971;
inline constexpr int UserManagerMaxPasswordAgeFileTag = 972;
inline constexpr int UserManagerOptionsFileTag = 973;
inline constexpr int UserManagerWinUserServerFileTag = 974;
inline constexpr int UserLanguageFileTag = 963;
inline constexpr int UserRegionalLocaleIDFileTag = 964;
inline constexpr int UserKindFileTag = 965;
inline constexpr int UserPermissionsFileTag = 967;
inline constexpr int UserWinUserFileTag = 969;

class TSUser;

class TSUserManager : public TSDatawarehouseObject {
  TS_TAGFILE_CLASS(TSUserManager, TSDatawarehouseObject)

 public:
  explicit TSUserManager(TSObject* AOwner = nullptr);
  ~TSUserManager() override;

  // Not owned: the user coded "Admin", set when the data warehouse opens.
  TSUser* AdminUser = nullptr;
  // Not owned: the credentials the data warehouse's connection keeps; a changed password
  // is written there. Set by the data warehouse.
  TSLoginCredentials* Credentials = nullptr;
  // Not owned: the user logged in by easy access.
  TSUser* EasyAccessUser = nullptr;
  qint32 MaxPasswordAge = 90;
  TSUserManagerOptions Options{TSUserManagerOption::umoCheckPasswordAge, TSUserManagerOption::umoForcePasswordChange};
  // The passwords, for the connection mode: set by the data warehouse when it opens.
  std::unique_ptr<TSUserStore> UserStore;
  // Each user's constructor appends it.
  TSRepositoryList Users{true, TSRepositoryObjectKind::rokUser};
  // Read and kept; not used here.
  QString WinUserServer;

  TSUser* GetUser(int AIndex) const;

  // Validates a password change (AUser may be nil: a password without its user); on refusal
  // AEventId is the message to show. APassword is the current password as typed.
  bool CheckNewPassword(const TSUser* AUser, const QString& APassword, const QString& ANewPassword1,
                        const QString& ANewPassword2, int& AEventId) const;

  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokUserManager; }
  // Empties the users and puts the policy back to its defaults; the store and the
  // credentials stay, as the data warehouse set them.
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  // The users, then the policy: the easy-access reference must find its user.
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

// An e-mail address of a user, held in its code.
class TSEMailAddress : public TSDatawarehouseObject {
  TS_TAGFILE_CLASS(TSEMailAddress, TSDatawarehouseObject)

 public:
  // With a user as owner the address joins (and belongs to) its EMailAddresses.
  explicit TSEMailAddress(TSObject* AOwner = nullptr);

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokEMailAddress; }
};

class TSUser : public TSDatawarehouseNameObject {
  TS_TAGFILE_CLASS(TSUser, TSDatawarehouseNameObject)

 public:
  // With a user manager as owner the user joins (and belongs to) its Users.
  explicit TSUser(TSObject* AOwner = nullptr);
  ~TSUser() override;

  TSRepositoryList EMailAddresses{true, TSRepositoryObjectKind::rokEMailAddress};
  // One grant per datamart the user may open.
  TSRepositoryList Grants{true, TSRepositoryObjectKind::rokGrant};
  TSUserKind Kind = TSUserKind::ukReader;
  // Not owned: the data warehouse's language of the user's interface.
  TSLanguage* Language = nullptr;
  TSPermissions Permissions;
  qint32 RegionalLocaleID = 0;
  // The system account the user is bound to: the account's identifier (GetCurrentUserSID)
  // in SID. Never a password.
  TSWinUser WinUser;

  // From the user store, at login: the password's hash and the facts about it, never the
  // password itself.
  QString PasswordHash;
  QString PasswordChangeTimeStamp;
  bool IsFirstAccess = false;
  bool PasswordIsLongEnough = false;
  bool PasswordIsComplex = false;

  bool IsWinUser() const { return !WinUser.SID.isEmpty(); }
  // Bound to the account that runs the program: the system has already vouched for it.
  bool IsCurrentAccountUser() const;
  TSUserManager* GetUserManager() const;
  // With age checking: the change time plus the maximum age (no stamp: a date long past);
  // otherwise MaxDateTime.
  TDateTime GetPasswordExpirationDateTime() const;

  // Takes the password's hash and facts from the user store: 0; 16 for a user the store
  // does not know; 1 when it cannot be read.
  int ReadPasswordFromStore();
  // Whether the typed text is the user's password, checked against its hash.
  bool VerifyPassword(const QString& APassword) const;
  // The message that obliges the user to change the password before entering, or 0.
  int CheckPasswordValidity() const;
  // Stores a new password through the user store: 0, or the store's refusal (16: user or
  // password not valid; other: not saved), which leaves the user unchanged.
  int ChangePassword(const QString& ANewPassword);
  // Records the first completed login in the store: answers as the store.
  int CompleteFirstAccess();

  // "@" and the account name for an account user, else the code.
  QString GetCaption() const override;
  QString GetTreeCaption() const override { return GetCaption(); }
  QString GetDescription() const override;
  int GetImageIndex() const override { return IsWinUser() ? 91 : 89; }
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokUser; }
  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};
