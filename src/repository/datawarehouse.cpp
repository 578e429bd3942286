// The data warehouse: its connection, open and close, login, play-ground user, languages,
// and the configuration file's tags.
#include "repository/datawarehouse.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/helpers.h"
#include "foundation/identity.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "repository/connection.h"
#include "repository/remoteaccess.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/grant.h"
#include "repository/localization.h"
#include "repository/login.h"
#include "repository/repositoryhelpers.h"
#include "repository/user.h"

// Opens a data warehouse by connecting, checking a login against the configuration and then
// working out which datamarts the user sees. On a LAN connection ValidateLogin loads the
// configuration file itself; on a socket connection the service checks the login and sends the
// configuration. The login and play-ground users are plain pointers into the user manager's users,
// so Clear drops them before it empties the user manager. A refused LAN login clears what was
// loaded, and the next attempt loads it again.
TS_REGISTER_TAGFILE_CLASS(TSDatawarehouse);

namespace {

// May be null: the calls below test it, and without a shell they use the plain login form and skip
// the status update.
TSDatawarehouseShell* GShell = nullptr;

// The code of the user who becomes the administrator of the data warehouse.
constexpr char16_t AdminUserCode[] = u"Admin";

}  // namespace

void SetDatawarehouseShell(TSDatawarehouseShell* AShell) { GShell = AShell; }
TSDatawarehouseShell* DatawarehouseShell() { return GShell; }

TSDatawarehouse::TSDatawarehouse(TSObject* AOwner)
    : TSDatawarehouseNameObject(AOwner),
      Connection(std::make_unique<TSConnection>(this)),
      UserManager(std::make_unique<TSUserManager>(this)) {
  States.Include(TSObjectState::osReserved);
}

TSDatawarehouse::~TSDatawarehouse() {
  // Closing comes first, while the connection, the datamarts and the users still exist, because
  // InternalClose works on all of them.
  Close();
  // The datamarts and users go before the pointers to them could be used again.
  FActiveLanguage = FDefaultLanguage = nullptr;
  FLoginUser = FPlayGroundUser = nullptr;
  // This list holds the same datamarts as Datamarts, so it is emptied before them and never refers
  // to a datamart that is gone.
  PlaygroundDatamarts.Clear();
  Datamarts.Clear();
  UserManager.reset();
}

// ---- languages -----------------------------------------------------------------------------

void TSDatawarehouse::SetActiveLanguage(TSLanguage* ALanguage) {
  // Passing null selects the default language, which may itself be null while the configuration
  // has not named one.
  FActiveLanguage = ALanguage ? ALanguage : FDefaultLanguage;
}

// The active language follows the default, so a choice made earlier with SetActiveLanguage is lost
// and has to be made again.
void TSDatawarehouse::SetDefaultLanguage(TSLanguage* ALanguage) {
  FDefaultLanguage = ALanguage;
  FActiveLanguage = ALanguage;
}

quint32 TSDatawarehouse::GetDefaultLanguageLocaleId() const {
  // Until the configuration names a default language, the connection file's stands for it.
  if (FDefaultLanguage) return FDefaultLanguage->GetLocaleId();
  if (Connection->DefaultLanguageLocaleId > 0) return quint32(Connection->DefaultLanguageLocaleId);
  return TSLocaleString::ProductLocaleId();
}

// Returns the one language object of a locale, making it when missing. The list owns the new
// object; callers get a plain pointer. The lookup passes false so that the default language is not
// returned in place of a missing one.
TSLanguage* TSDatawarehouse::AcquireLanguage(quint32 ALocaleId) {
  if (TSLanguage* found = GetLanguage(ALocaleId, false)) return found;
  auto* language = Languages.AddOwned(std::make_unique<TSLanguage>(this));
  language->SetLocaleId(ALocaleId);
  return language;
}

TSLanguage* TSDatawarehouse::GetLanguage(quint32 ALocaleId, bool AGetDefault) const {
  // Languages are found by their locale id written in decimal: 1031 is looked up as the code
  // "1031".
  auto* found = static_cast<TSLanguage*>(const_cast<TSRepositoryList&>(Languages).FindByCode(QString::number(ALocaleId)));
  // The condition groups as (found || !AGetDefault): a language that was found wins, and the
  // default is returned only when nothing was found and the caller asked for it.
  return found || !AGetDefault ? found : FDefaultLanguage;
}

// ---- identity ------------------------------------------------------------------------------

QString TSDatawarehouse::GetCode() const {
  // The data warehouse's own code comes first, then the connection's, then the product's company
  // signature in capitals. ReadDatawarehouseCode bypasses these substitutes.
  QString code = inherited::GetCode();
  if (code.isEmpty()) code = Connection->GetCode();
  return code.isEmpty() ? Product().CompanySignature.toUpper() : code;
}

QString TSDatawarehouse::GetDescription() const {
  const QString name = GetName();
  return name.isEmpty() ? Connection->GetDescription() : name;
}

QString TSDatawarehouse::GetCaption() const {
  return Connection->UseFileName ? Connection->GetCaption() : GetDescription();
}

QString TSDatawarehouse::ConnectionName() const {
  // Only the last extension is cut off: a file named "north.eu.cfg" gives "north.eu". The demo
  // data warehouse gives an empty name, which makes GetUniqueDescription skip its file name step.
  return IsDemo ? QString() : QFileInfo(Connection->FileName()).completeBaseName();
}

QString TSDatawarehouse::GetUniqueDescription(const TSRepositoryList* ARepositoryObjectList) const {
  const QString caption = GetCaption();
  QString result = inherited::GetUniqueDescription(ARepositoryObjectList);
  const QString name = ConnectionName();
  // A result equal to the caption means the inherited method saw no need to tell this one apart,
  // so nothing is added.
  if (result == caption || name.isEmpty()) return result;
  for (TSObject* item : *ARepositoryObjectList) {
    const auto* other = dynamic_cast<const TSDatawarehouse*>(item);
    // The code cannot separate two entries that share both caption and code, so the connection
    // name joins it: caption "Sales", code "S1" and file name "north" give "Sales (S1, north)".
    if (other && other != this && other->GetCaption() == caption && other->GetCode() == GetCode())
      return caption + QStringLiteral(" (") + GetCode() + QStringLiteral(", ") + name + u')';
  }
  return result;
}

QString TSDatawarehouse::GetFileName(TSProductFileKind AProductFileKind) const {
  return QStringLiteral("Datawarehouse") + TSProduct::GetProductFileExt(AProductFileKind, true);
}

QString TSDatawarehouse::GetProductFilePath(TSProductFileKind AProductFileKind, const QString& AFileName) const {
  // The configuration is the only kind with a path here; any other kind gets an empty string.
  if (AProductFileKind != TSProductFileKind::pfkConfiguration) return {};
  return Connection->SystemPath() + u'/' + (AFileName.isEmpty() ? GetFileName(AProductFileKind) : AFileName);
}

TSRepositoryObject* TSDatawarehouse::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  switch (ARepositoryObjectKind) {
    case TSRepositoryObjectKind::rokUserManager: return UserManager.get();
    case TSRepositoryObjectKind::rokUser: return UserManager->GetSingletonChild(ARepositoryObjectKind);
    default: return nullptr;
  }
}

// ---- users ---------------------------------------------------------------------------------

void TSDatawarehouse::SetLoginUser(TSUser* AUser) {
  // The osProtected mark moves with the login: the previous user loses it before the new one gets
  // it. Passing null removes the mark but leaves FLoginUserKind at its last value.
  if (FLoginUser) FLoginUser->States.Exclude(TSObjectState::osProtected);
  FLoginUser = AUser;
  if (!FLoginUser) return;
  FLoginUser->States.Include(TSObjectState::osProtected);
  FLoginUserKind = FLoginUser->Kind;
}

void TSDatawarehouse::SetPlaygroundUser(TSUser* AUser) {
  FPlayGroundUser = AUser;
  // A packaged data warehouse takes only the user; its language, datamarts and grants stay as they
  // are.
  if (GetIsPackaged()) return;
  SetActiveLanguage(AUser ? AUser->Language : nullptr);
  PlaygroundDatamarts.Clear();
  for (int i = 0; i < Datamarts.Count(); ++i) {
    auto* datamart = static_cast<TSDatamart*>(Datamarts.Item(i));
    // Each datamart is closed before its grant is replaced, so none stays open under the previous
    // user's grant.
    datamart->Close();
    TSGrant* grant = AUser ? FindGrantByDatamart(AUser->Grants, datamart) : nullptr;
    // A grant that names no profile gives nothing.
    if (grant && grant->ProfileCodes.Count() == 0) grant = nullptr;
    if (!grant && AUser && datamart->States.Contains(TSObjectState::osPublic)) grant = datamart->PublicGrant.get();
    // The grant must be set before CanShow is asked, since what the user may see depends on it.
    // The user's own grant comes before the public one, which stands in only on a public datamart
    // and only when there is a user.
    datamart->PlayGroundGrant = grant;
    if (datamart->CanShow()) PlaygroundDatamarts.Add(datamart);
  }
}

bool TSDatawarehouse::HasPermission(TSPermission APermission) const {
  // A package carries its own permissions, whoever the user is; otherwise having no play-ground
  // user means having no permission.
  if (GetIsPackaged()) return PackagePermissions.Contains(APermission);
  return FPlayGroundUser && FPlayGroundUser->Permissions.Contains(APermission);
}

// Returns 0 for an accepted login, otherwise the number of a TSValidateResult. The configuration
// is loaded first because the users come from it; the user is then found by easy access, by the
// account's SID or by the typed code, in that order.
int TSDatawarehouse::ValidateLogin(const QString& AWinUserSID) {
  int code = Ord(TSValidateResult::vrGenericError);
  try {
    SetAccessArgument({});
    const QString path = GetProductFilePath(TSProductFileKind::pfkConfiguration);
    TSLoginCredentials& credentials = Connection->Credentials;
    // The code is set before Clear, so that if Clear throws, the handler at the end still returns
    // the actual reason for the refusal.
    const auto refuse = [&](TSValidateResult AResult) {
      code = Ord(AResult);
      Clear();
      return code;
    };
    if (!QFileInfo(path).isFile()) {
      SetAccessArgument(path);
      return refuse(TSValidateResult::vrDatawarehouseFileNotFound);
    }
    int version = 0;
    if (!LoadFromProductFile(TSProductFileKind::pfkConfiguration, version, path)) {
      SetAccessArgument(path);
      return refuse(TSValidateResult::vrInvalidDatawarehouseFile);
    }
    UserManager->Credentials = &credentials;
    UserManager->UserStore = std::make_unique<TSFileUserStore>(GetUserStorePath(Connection->SystemPath()));
    TSUser* user = nullptr;
    bool easyAccess = false;
    const TSRepositoryList& users = UserManager->Users;
    // Easy access needs the option, a user appointed for it and an empty user code; a typed code
    // leads to the other two ways.
    if (UserManager->Options.Contains(TSUserManagerOption::umoAllowEasyAccess) && UserManager->EasyAccessUser &&
        credentials.UserCode.isEmpty()) {
      user = UserManager->EasyAccessUser;
      credentials.UserCode = user->GetCode();
      easyAccess = true;
    } else if (!AWinUserSID.isEmpty()) {
      // The system vouched for the account that runs the program.
      user = FindUserByWinUserSID(users, AWinUserSID);
      if (user) credentials.UserCode = user->GetCode();
    } else {
      int result = 0;
      user = FindLoginUser(users, credentials.UserCode, result);
      // A typed account name passes only for the account that runs the program.
      if (user && user->IsWinUser() && !user->IsCurrentAccountUser()) user = nullptr;
      // The typed code is replaced by the code as the user's record holds it.
      if (user) credentials.UserCode = user->GetCode();
    }
    if (!user) return refuse(TSValidateResult::vrInvalidLogin);
    // The first kind of the enumeration may not log in. The test comes before SetLoginUser, so
    // such a user is never made the login user here.
    if (user->Kind == EnumValues<TSUserKind>().front()) return refuse(TSValidateResult::vrUserNotGranted);
    SetLoginUser(user);
    // A system account needs no password, since both ways of finding one require it to be the
    // account running the program. Easy access needs none either.
    if (!user->IsWinUser() && !easyAccess) {
      const int stored = user->ReadPasswordFromStore();
      // A store that cannot be read is a damaged data warehouse file, not a wrong password:
      // the administrator is told which file.
      if (stored == UserStoreDamaged) {
        SetAccessArgument(UserManager->UserStore->Location());
        return refuse(TSValidateResult::vrInvalidDatawarehouseFile);
      }
      if (stored != UserStoreSuccess || !user->VerifyPassword(credentials.Password))
        return refuse(TSValidateResult::vrInvalidLogin);
    }
    FLoginUserKind = user->Kind;
    SetPlaygroundUser(user);
    return 0;
  } catch (...) {
    Clear();
    return code;
  }
}

// ---- open and close ------------------------------------------------------------------------

bool TSDatawarehouse::LoginLan() {
  const TSLoginCredentials& credentials = Connection->Credentials;
  // Complete credentials are tried once, and a refusal is reported without opening the login form.
  if (!credentials.UserCode.isEmpty() && !credentials.Password.isEmpty()) {
    const int code = ValidateLogin({});
    if (code != 0) NotifyAccessError(TSValidateResult(code));
    return code == 0;
  }
  // Holding Shift skips the attempt with the current account and acts as if it had been refused,
  // which brings up the form to log in as someone else.
  const bool shift = GShell && GShell->IsShiftKeyPressed();
  const int code = shift ? Ord(TSValidateResult::vrInvalidLogin) : ValidateLogin(GetCurrentUserSID());
  if (code == 0) return true;
  // Only an invalid login leads to the form. A missing or damaged configuration or a user without
  // rights is reported instead, as typing another name would not cure the first two.
  if (code == Ord(TSValidateResult::vrInvalidLogin)) return OpenLoginForm();
  NotifyAccessError(TSValidateResult(code));
  return false;
}

bool TSDatawarehouse::LoginSocket() {
  TSRemoteAccessClient* client = Connection->RemoteAccessClient();
  if (!client) return false;
  // The service checks the credentials and sends the configuration with the users.
  const TSLoginCheck check = [this, client](const QString& AUserCode, const QString& APassword, TSUser*& AUser) {
    Connection->Credentials.UserCode = AUserCode;
    Connection->Credentials.Password = APassword;
    const int code = client->SendLoginCommand(TSTCPCommandKind::tckValidateLogin);
    // The attempts left and the hour of the next attempt come as the refusal's text.
    if (code == Ord(TSValidateResult::vrInvalidLoginWarning) || code == Ord(TSValidateResult::vrTooManyInvalidLogin))
      SetAccessArgument(client->LastReplyText.trimmed());
    // An accepted login must have left FLoginUser set by the time the command returns, because its
    // kind is read next.
    AUser = code == 0 ? FLoginUser : nullptr;
    if (code == 0) FLoginUserKind = FLoginUser->Kind;
    return code;
  };
  const TSLoginCredentials& credentials = Connection->Credentials;
  bool ok = false;
  if (!credentials.UserCode.isEmpty() && !credentials.Password.isEmpty()) {
    TSUser* user = nullptr;
    const int code = check(credentials.UserCode, credentials.Password, user);
    if (code != 0) NotifyAccessError(TSValidateResult(code));
    ok = code == 0;
  } else {
    // The leading :: picks the free function; without it the name would mean the member
    // OpenLoginForm.
    const int result = GShell ? GShell->OpenLoginForm(*this, check)
                              : ::OpenLoginForm(GetCaption(), credentials.UserCode, check);
    ok = result == TSMsgAnswer::OK;
  }
  if (!ok) client->Disconnect();
  return ok;
}

bool TSDatawarehouse::OpenLoginForm() {
  const TSLoginCheck check = [this](const QString& AUserCode, const QString& APassword, TSUser*& AUser) {
    Connection->Credentials.UserCode = AUserCode;
    Connection->Credentials.Password = APassword;
    const int code = ValidateLogin({});
    AUser = code == 0 ? FLoginUser : nullptr;
    return code;
  };
  const int result = GShell ? GShell->OpenLoginForm(*this, check)
                            : ::OpenLoginForm(GetCaption(), Connection->Credentials.UserCode, check);
  return result == TSMsgAnswer::OK;
}

// Connects, logs in by the way the connection mode asks for, and only then updates the connection
// file and marks the objects. An exception at any step counts as a failed open, and a failed login
// closes the connection again.
bool TSDatawarehouse::InternalOpen() {
  NotifyStatus(6520, {GetCaption()});
  bool ok = false;
  try {
    if (!Connection->Open()) return false;
    ok = Connection->ConnectionMode() == TSConnectionMode::cmLan ? LoginLan() : LoginSocket();
    if (ok) {
      Connection->UpdateFile();
      // Reading a dictionary later keeps what the configuration set.
      for (int i = 0; i < Datamarts.Count(); ++i) {
        auto* datamart = static_cast<TSDatamart*>(Datamarts.Item(i));
        datamart->States.Include(TSObjectState::osPrepared);
        datamart->Database->States.Include(TSObjectState::osPrepared);
      }
      UserManager->AdminUser = static_cast<TSUser*>(UserManager->Users.FindByCode(QString::fromUtf16(AdminUserCode)));
      // The user found must carry exactly the code "Admin"; one whose code differs in any way,
      // such as in case, does not become the administrator.
      if (UserManager->AdminUser && UserManager->AdminUser->GetCode() != QString::fromUtf16(AdminUserCode))
        UserManager->AdminUser = nullptr;
      if (UserManager->AdminUser) UserManager->AdminUser->States.Include(TSObjectState::osReserved);
      if (GShell) GShell->UpdateDatawarehouseStatus(this);
    }
  } catch (...) {
    ok = false;
  }
  if (!ok) Connection->Close();
  return ok;
}

void TSDatawarehouse::InternalClose() {
  // Datamarts close while the connection is still open. The shell is told before Clear takes away
  // the name, the users and the datamarts.
  Datamarts.CloseObjects();
  Datamarts.States().Clear();
  Connection->Close();
  if (GShell) GShell->UpdateDatawarehouseStatus(this);
  Clear();
  TrimWorkingSet();
}

void TSDatawarehouse::Clear() {
  inherited::Clear();
  Connection->Clear();
  PlaygroundDatamarts.Clear();
  FLoginUser = FPlayGroundUser = nullptr;
  UserManager->Clear();
  Datamarts.Clear();
  SetName({});
}

// ---- configuration -------------------------------------------------------------------------

bool TSDatawarehouse::ReadFromTagFile(TSTagFile& ATagFile) {
  // For files older than format 7000000 the default language comes from the connection file. It is
  // set before reading, so a default language tag in the file still overrides it.
  if (ATagFile.FileFormatVersion() < 7000000)
    SetDefaultLanguage(AcquireLanguage(quint32(Connection->DefaultLanguageLocaleId)));
  return inherited::ReadFromTagFile(ATagFile);
}

bool TSDatawarehouse::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case DatamartFileTag:
      // The bare new does not leak: a datamart made with a data warehouse as owner joins its
      // Datamarts and belongs to it.
      ATagFile.NextTagFileObject(*new TSDatamart(this));
      return true;
    case DefaultLanguageFileTag:
      // The default language may be named before its own record is read. It is then made empty
      // here, and the later language record finds the same object by its locale id and fills it.
      SetDefaultLanguage(AcquireLanguage(static_cast<quint32>(ATagFile.NextInteger())));
      return true;
    case UserManagerFileTag:
      ATagFile.NextTagFileObject(*UserManager);
      return true;
    case LanguageFileTag: {
      TSLanguage* language = AcquireLanguage(static_cast<quint32>(ATagFile.NextInteger()));
      ATagFile.NextTagFileObject(*language);
      return true;
    }
    default:
      return false;
  }
}

void TSDatawarehouse::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  for (TSObject* item : Languages) {
    const auto* language = static_cast<const TSLanguage*>(item);
    // The locale id goes ahead of the language's content because the reader needs it to acquire
    // the object to read into. The signed cast is undone by the reader's cast back to quint32.
    ATagFile.AppendInteger(LanguageFileTag, static_cast<qint32>(language->GetLocaleId()));
    language->WriteToTagFile(ATagFile);
  }
  for (TSObject* item : Datamarts) ATagFile.AppendTagFileObject(DatamartFileTag, static_cast<TSDatamart*>(item));
  // The users name their grants' datamarts: they come after the datamarts.
  ATagFile.AppendTagFileObject(UserManagerFileTag, UserManager.get());
}

void TSDatawarehouse::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (FDefaultLanguage) ATagFile.AppendInteger(DefaultLanguageFileTag, static_cast<qint32>(FDefaultLanguage->GetLocaleId()));
}

std::unique_ptr<TSDatawarehouse> CreateDemoDatawarehouse() {
  auto datawarehouse = std::make_unique<TSDatawarehouse>();
  datawarehouse->SetCode(QStringLiteral("DEMO"));
  datawarehouse->SetName(QStringLiteral("Demo"));
  datawarehouse->IsDemo = true;
  TSConnection& connection = *datawarehouse->Connection;
  connection.SetCode(QStringLiteral("DEMO"));
  connection.SetName(QStringLiteral("Demo"));
  connection.ConnectionModes = TSConnectionModes{TSConnectionMode::cmLan};
  connection.HomePath = Product().DemoPath();
  return datawarehouse;
}

// Loads the configuration into a temporary data warehouse without connecting or logging in. A
// missing file, a failed load and an exception all give an empty code.
QString ReadDatawarehouseCode(const QString& AHomePath) {
  TSDatawarehouse datawarehouse;
  datawarehouse.Connection->HomePath = AHomePath;
  const QString path = datawarehouse.GetProductFilePath(TSProductFileKind::pfkConfiguration);
  int version = 0;
  if (!QFileInfo(path).isFile()) return {};
  try {
    if (!datawarehouse.LoadFromProductFile(TSProductFileKind::pfkConfiguration, version, path)) return {};
  } catch (...) {
    return {};
  }
  // The base class is named on purpose: the overriding GetCode would replace an empty code with
  // the connection's or the company signature, hiding that the configuration holds none.
  return datawarehouse.TSDatawarehouseNameObject::GetCode();
}
