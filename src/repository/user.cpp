// Users and the user manager: file records, captions, the password rules and changes.
#include "repository/user.h"

#include "foundation/datetime.h"
#include "foundation/helpers.h"
#include "foundation/perioddate.h"
#include "foundation/tagfile.h"
#include "repository/datawarehouse.h"
#include "repository/grant.h"
#include "repository/localization.h"
#include "repository/repositoryhelpers.h"
#include "repository/repositorykind.h"

// Keeps the user manager with its users, addresses and grants as a tree of tagged records, and
// carries a password from its check to the user store. Child objects attach themselves to their
// owner's list in their constructors, which is why the readers create them with new and hold no
// pointer. Password facts come from the store, so ReadPasswordFromStore has to succeed before
// VerifyPassword or CheckPasswordValidity can judge a user. CheckNewPassword only judges a change;
// ChangePassword stores it without repeating those checks, so a caller runs the check first.
TS_REGISTER_TAGFILE_CLASS(TSUserManager);
TS_REGISTER_TAGFILE_CLASS(TSEMailAddress);
TS_REGISTER_TAGFILE_CLASS(TSUser);

namespace {

constexpr int UserFileTag = 962;
constexpr int EMailAddressFileTag = 431;
constexpr int GrantFileTag = 495;
// Files older than this gave every user the design and shelf-mode permissions.
constexpr int PermissionsSeedVersion = 5000000;

// Local time, used both to stamp a new password and to test for expiry, so the two are taken from
// the same clock.
TDateTime Now() { return FromQDateTime(QDateTime::currentDateTime()); }

}  // namespace

// ---- TSUserManager

TSUserManager::TSUserManager(TSObject* AOwner) : TSDatawarehouseObject(AOwner) {
  States.Include(TSObjectState::osStructural);
}

// Inside a destructor the call resolves to this class's Clear, so the users go while the manager's
// members still exist.
TSUserManager::~TSUserManager() { Clear(); }

// The cast is unchecked and relies on Users holding nothing but TSUser objects.
TSUser* TSUserManager::GetUser(int AIndex) const { return static_cast<TSUser*>(Users.Item(AIndex)); }

void TSUserManager::Clear() {
  inherited::Clear();
  // Both pointers refer to users in the list, so they are dropped before the list is emptied and
  // never dangle.
  AdminUser = nullptr;
  EasyAccessUser = nullptr;
  Users.Clear();
  // A configuration read again must not inherit a policy it no longer states (easy access above all).
  MaxPasswordAge = 90;
  // The same defaults as the member initialisers in the class; a change to one needs the other.
  Options = {TSUserManagerOption::umoCheckPasswordAge, TSUserManagerOption::umoForcePasswordChange};
  WinUserServer.clear();
}

TSRepositoryObject* TSUserManager::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  // The new user has already joined Users through its constructor, so the caller must not delete
  // it.
  return ARepositoryObjectKind == TSRepositoryObjectKind::rokUser ? new TSUser(this) : nullptr;
}

// The tests run in a fixed order and the first that fails decides the message. Without a user only
// the match of the two entries, the length and the character rule are tested.
bool TSUserManager::CheckNewPassword(const TSUser* AUser, const QString& APassword, const QString& ANewPassword1,
                                     const QString& ANewPassword2, int& AEventId) const {
  const auto refuse = [&AEventId](int AId) {
    AEventId = AId;
    return false;
  };
  if (AUser) {
    // An account user is refused before any hash is consulted, so the tests below deal only with
    // users who have a password here.
    if (AUser->IsWinUser()) return refuse(9891);
    if (!AUser->VerifyPassword(APassword)) return refuse(9892);
  }
  if (ANewPassword1 != ANewPassword2) return refuse(9893);
  if (AUser) {
    // Case is ignored, so a change from "Summer-Rain" to "summer-rain" is refused. The current
    // password was verified above, so this compares with the real one and not with a typing error.
    if (APassword.compare(ANewPassword1, Qt::CaseInsensitive) == 0) return refuse(9894);
    // Account users were refused above, so the caption here is the plain code, without "@".
    if (AUser->GetCaption().compare(ANewPassword1, Qt::CaseInsensitive) == 0) return refuse(9895);
  }
  // Seven characters are refused and eight pass.
  if (ANewPassword1.size() <= 7) return refuse(9896);
  if (!IsValidPassword(ANewPassword1, Options.Contains(TSUserManagerOption::umoUseComplexPassword)))
    return refuse(9897);
  AEventId = 0;
  return true;
}

bool TSUserManager::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case UserFileTag:
      // The constructor puts the user in the list before its record is read, so it has an owner
      // even if reading throws.
      ATagFile.NextTagFileObject(*new TSUser(this));
      return true;
    case UserManagerEasyAccessUserFileTag:
      EasyAccessUser = static_cast<TSUser*>(Users.ReadObjectRef(ATagFile, this, true));
      return true;
    case UserManagerMaxPasswordAgeFileTag:
      MaxPasswordAge = ATagFile.NextInteger();
      return true;
    case UserManagerOptionsFileTag:
      Options = ATagFile.NextSet<TSUserManagerOption>();
      return true;
    case UserManagerWinUserServerFileTag:
      WinUserServer = ATagFile.NextString();
      return true;
    default:
      return false;
  }
}

void TSUserManager::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  AppendChildObjects(ATagFile, {&Users});
}

void TSUserManager::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (EasyAccessUser) ATagFile.AppendObject(UserManagerEasyAccessUserFileTag, EasyAccessUser);
  ATagFile.AppendInteger(UserManagerMaxPasswordAgeFileTag, MaxPasswordAge);
  ATagFile.AppendSet(UserManagerOptionsFileTag, Options);
  // An absent record reads back as an empty name, because Clear empties the field.
  if (!WinUserServer.isEmpty()) ATagFile.AppendString(UserManagerWinUserServerFileTag, WinUserServer);
}

// ---- TSEMailAddress

TSEMailAddress::TSEMailAddress(TSObject* AOwner) : TSDatawarehouseObject(AOwner) {
  if (auto* user = dynamic_cast<TSUser*>(AOwner)) user->EMailAddresses.Add(this);
}

// ---- TSUser

TSUser::TSUser(TSObject* AOwner) : TSDatawarehouseNameObject(AOwner) {
  if (auto* userManager = dynamic_cast<TSUserManager*>(AOwner)) userManager->Users.Add(this);
}

TSUser::~TSUser() {
  // The grants leave their datamarts' lists while the user still exists.
  Grants.Clear();
}

// Answers nullptr for a user without a manager as owner; callers have to test for it.
TSUserManager* TSUser::GetUserManager() const { return dynamic_cast<TSUserManager*>(Owner); }

bool TSUser::IsCurrentAccountUser() const {
  const QString accountId = GetCurrentUserSID();
  // An empty identifier never matches, so a failure to find the running account does not identify
  // anyone.
  return IsWinUser() && !accountId.isEmpty() && WinUser.SID == accountId;
}

// An account named "reader" shows as "@reader", which keeps it apart from a user whose code is
// "reader".
QString TSUser::GetCaption() const { return IsWinUser() ? u'@' + WinUser.Name : GetCode(); }

QString TSUser::GetDescription() const {
  if (!IsWinUser()) return GetName();
  return WinUser.Description.isEmpty() ? WinUser.Name : WinUser.Description;
}

TDateTime TSUser::GetPasswordExpirationDateTime() const {
  const TSUserManager* userManager = GetUserManager();
  if (!userManager || !userManager->Options.Contains(TSUserManagerOption::umoCheckPasswordAge)) return MaxDateTime;
  // With the default age of 90, a password set on 1 March expires on 30 May at the same time of
  // day.
  return StampToDateTime(PasswordChangeTimeStamp) + userManager->MaxPasswordAge;
}

int TSUser::ReadPasswordFromStore() {
  TSUserManager* userManager = GetUserManager();
  if (!userManager || !userManager->UserStore) return UserStoreUnknownUser;
  TSUserStoreEntry entry;
  // The store fills a local entry, so a failed read returns its code and leaves the user's present
  // hash and facts untouched.
  if (const int result = userManager->UserStore->ReadUser(GetCode(), entry); result != UserStoreSuccess) return result;
  PasswordHash = entry.PasswordHash;
  PasswordChangeTimeStamp = entry.PasswordChangeTimeStamp;
  IsFirstAccess = entry.IsFirstAccess;
  PasswordIsLongEnough = entry.PasswordIsLongEnough;
  PasswordIsComplex = entry.PasswordIsComplex;
  return UserStoreSuccess;
}

bool TSUser::VerifyPassword(const QString& APassword) const { return VerifyPasswordHash(PasswordHash, APassword); }

int TSUser::CheckPasswordValidity() const {
  if (IsWinUser()) return 0;
  const TSUserManager* userManager = GetUserManager();
  // A user without a manager is judged with no options set, so neither a forced change nor an
  // expiry applies.
  const TSUserManagerOptions options = userManager ? userManager->Options : TSUserManagerOptions{};
  // The length flag is false until the store has been read, so a user not yet loaded gets 6060
  // here.
  if (!PasswordIsLongEnough || (options.Contains(TSUserManagerOption::umoForcePasswordChange) && IsFirstAccess))
    return 6060;
  // MaxDateTime from a policy without age checking is never earlier than now, so such a password
  // does not expire.
  if (GetPasswordExpirationDateTime() < Now()) return 6061;
  // The password met the rules of the time it was set; the rule asked now is the current one.
  if (options.Contains(TSUserManagerOption::umoUseComplexPassword) ? !PasswordIsComplex : !PasswordIsLongEnough)
    return 6062;
  return 0;
}

int TSUser::ChangePassword(const QString& ANewPassword) {
  TSUserManager* userManager = GetUserManager();
  if (!userManager || !userManager->UserStore) return UserStoreUnknownUser;
  // One stamp is taken here and reused below, so the store, the fallback and the connection's
  // credentials agree on the time of the change.
  const TSLoginCredentials credentials{GetCode(), ANewPassword, DateTimeToStamp(Now())};
  const int result = userManager->UserStore->SetPassword(credentials);
  // Nothing in the user has changed up to this point, so a refusal can simply return.
  if (result != UserStoreSuccess) return result;
  // The store is the one place the hash is made; take it back from there.
  if (ReadPasswordFromStore() != UserStoreSuccess) {
    // The store has accepted the password but could not be read back. The same facts are worked
    // out here so that the user does not keep the old hash, and the change still counts as a
    // success.
    PasswordHash = HashPassword(ANewPassword);
    PasswordChangeTimeStamp = credentials.PasswordChangeTimeStamp;
    PasswordIsLongEnough = IsValidPassword(ANewPassword, false);
    PasswordIsComplex = IsValidPassword(ANewPassword, true);
  }
  // Updated only after the store has accepted the change; otherwise the connection would keep a
  // password that the store does not hold.
  if (userManager->Credentials) {
    userManager->Credentials->Password = ANewPassword;
    userManager->Credentials->PasswordChangeTimeStamp = credentials.PasswordChangeTimeStamp;
  }
  return UserStoreSuccess;
}

int TSUser::CompleteFirstAccess() {
  TSUserManager* userManager = GetUserManager();
  if (!userManager || !userManager->UserStore) return UserStoreUnknownUser;
  const int result = userManager->UserStore->CompleteFirstAccess(GetCode());
  // The flag falls only when the store has recorded the access. After a failure the user still
  // counts as new, and a policy that forces a change still asks for one.
  if (result == UserStoreSuccess) IsFirstAccess = false;
  return result;
}

TSRepositoryObject* TSUser::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  switch (ARepositoryObjectKind) {
    case TSRepositoryObjectKind::rokEMailAddress:
      return new TSEMailAddress(this);
    case TSRepositoryObjectKind::rokGrant:
      return new TSGrant(this);
    default:
      return nullptr;
  }
}

void TSUser::Clear() {
  inherited::Clear();
  EMailAddresses.Clear();
  Grants.Clear();
  Kind = TSUserKind::ukReader;
  Language = nullptr;
  Permissions.Clear();
  RegionalLocaleID = 0;
  WinUser = {};
  PasswordHash.clear();
  PasswordChangeTimeStamp.clear();
  IsFirstAccess = false;
  PasswordIsLongEnough = PasswordIsComplex = false;
}

bool TSUser::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case EMailAddressFileTag:
      ATagFile.NextTagFileObject(*new TSEMailAddress(this));
      return true;
    case GrantFileTag:
      ATagFile.NextTagFileObject(*new TSGrant(this));
      return true;
    case UserLanguageFileTag: {
      // The number is read before the data warehouse is looked up, so the record is consumed even
      // when there is none and the language stays as it was.
      const auto localeId = static_cast<quint32>(ATagFile.NextInteger());
      if (TSDatawarehouse* datawarehouse = GetDatawarehouse()) Language = datawarehouse->AcquireLanguage(localeId);
      return true;
    }
    case UserRegionalLocaleIDFileTag:
      RegionalLocaleID = ATagFile.NextInteger();
      return true;
    case UserKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSUserKind>()) Kind = *kind;
      return true;
    case UserPermissionsFileTag:
      // The assignment discards earlier permissions, then the stored set is added. With an empty
      // stored set, version 4999999 gives design and shelf mode, and version 5000000 gives none.
      Permissions = ATagFile.FileFormatVersion() < PermissionsSeedVersion
                        ? TSPermissions{TSPermission::peDesign, TSPermission::peShelfMode}
                        : TSPermissions{};
      Permissions |= ATagFile.NextSet<TSPermission>();
      return true;
    case UserWinUserFileTag:
      // Three strings under one tag, read in the order in which WritePropertiesToFile stores them;
      // change both together.
      WinUser.Name = ATagFile.NextString();
      WinUser.Description = ATagFile.NextString();
      WinUser.SID = ATagFile.NextString();
      // This flag is not part of the stored record, so an account read from a file starts as not
      // valid.
      WinUser.Valid = false;
      return true;
    default:
      return false;
  }
}

void TSUser::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  AppendChildObjects(ATagFile, {&EMailAddresses, &Grants});
}

// The hash, its time stamp and the password flags are left out on purpose of the record: they
// belong to the user store and return through ReadPasswordFromStore.
void TSUser::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendEnum(UserKindFileTag, Kind);
  ATagFile.AppendSet(UserPermissionsFileTag, Permissions);
  if (Language) ATagFile.AppendInteger(UserLanguageFileTag, static_cast<qint32>(Language->GetLocaleId()));
  ATagFile.AppendInteger(UserRegionalLocaleIDFileTag, RegionalLocaleID);
  // A name without an identifier is written too, so it survives a round trip although the user
  // does not count as an account user.
  if (IsWinUser() || !WinUser.Name.isEmpty()) {
    ATagFile.AppendString(UserWinUserFileTag, WinUser.Name);
    // Written even when empty, because the reader takes the strings by position and would
    // otherwise mistake the identifier for the description.
    ATagFile.AddString(WinUser.Description);
    ATagFile.AddString(WinUser.SID);
  }
}
