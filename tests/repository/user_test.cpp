// Users and the user manager: the password rules, password validity and changes through
// the store, captions of account users, the login lookups and the configuration records.
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtCore/qstringliteral.h>

#include "foundation/datetime.h"
#include "foundation/identity.h"
#include "foundation/perioddate.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/grant.h"
#include "repository/localization.h"
#include "repository/productfile.h"
#include "repository/repositoryhelpers.h"
#include "repository/user.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Date-times are numbers counted in days, so taking ADays away moves back whole days and keeps the
// time of day.
QString StampDaysAgo(int ADays) {
  return DateTimeToStamp(FromQDateTime(QDateTime::currentDateTime()) - ADays);
}

// A data warehouse with a local store in a temporary folder, and an "Admin" user whose
// password is in the store and loaded as a login loads it.
class UserTest : public ulmaro::test::RepositoryTest {
 protected:
  // The order matters: the store's hash cost is set before the password is hashed, and the user
  // has its code before its password is looked up in the store. The stored password is one day
  // old, so its age is no obstacle to the tests.
  UserTest() {
    auto store = std::make_unique<TSFileUserStore>(GetUserStorePath(folder.path()));
    store->HashCost = MinimumPasswordHashCost();
    // Taken before the move, which leaves the local pointer empty. From then on the manager owns
    // the store and Store merely points at it.
    Store = store.get();
    Users.UserStore = std::move(store);
    Users.Credentials = &Credentials;
    Admin->SetCode(u"Admin"_s);
    Admin->Kind = TSUserKind::ukAdministrator;
    EXPECT_EQ(Store->AddUser(u"Admin"_s, u"Vecchia#Pass1"_s, StampDaysAgo(1)), UserStoreSuccess);
    EXPECT_EQ(Admin->ReadPasswordFromStore(), UserStoreSuccess);
    // The manager holds a pointer to this member, so a password change shows up here. The stamp
    // starts empty.
    Credentials = {u"Admin"_s, u"Vecchia#Pass1"_s, {}};
  }

  TSDatawarehouse Datawarehouse;
  // Members are initialised in the order of their declaration: the data warehouse comes first,
  // since this refers to its manager, and Admin is then built on that manager.
  TSUserManager& Users = *Datawarehouse.UserManager;
  TSUser* Admin = new TSUser(&Users);
  TSFileUserStore* Store = nullptr;
  TSLoginCredentials Credentials;
};

// The checks of a password change, in their order: each row's first failing check wins.
TEST_F(UserTest, CheckNewPasswordRefusesInTheRulesOrder) {
  struct TSCase {
    const char16_t* Current;
    const char16_t* New1;
    const char16_t* New2;
    bool Complex;
    int Expected;
  };
  // The rows for 9894 and 9895 show that case is ignored: vecchia#pass1 counts as the current
  // password and aDMIN as the user's code. aDMIN is also too short, but the comparison with the
  // code comes first. Seven characters fail and eight pass. With the complex rule on, abcdefgH1
  // still fails for want of a symbol, and adding # is enough.
  const TSCase cases[] = {
      {u"wrong", u"Nuova#Pass1", u"Nuova#Pass1", false, 9892},
      {u"Vecchia#Pass1", u"Nuova#Pass1", u"Nuova#Pass2", false, 9893},
      {u"Vecchia#Pass1", u"vecchia#pass1", u"vecchia#pass1", false, 9894},
      {u"Vecchia#Pass1", u"aDMIN", u"aDMIN", false, 9895},
      {u"Vecchia#Pass1", u"abcdefg", u"abcdefg", false, 9896},
      {u"Vecchia#Pass1", u"abcdefgh", u"abcdefgh", false, 0},
      {u"Vecchia#Pass1", u"abcdefgh", u"abcdefgh", true, 9897},
      {u"Vecchia#Pass1", u"abcdefgH1", u"abcdefgH1", true, 9897},
      {u"Vecchia#Pass1", u"abcdefgH1#", u"abcdefgH1#", true, 0},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.New1).toStdString());
    Users.Options.Set(TSUserManagerOption::umoUseComplexPassword, c.Complex);
    // Starts at a value no row expects, so the 0 of an accepted password has to be written by the
    // call.
    int eventId = -1;
    EXPECT_EQ(Users.CheckNewPassword(Admin, QString::fromUtf16(c.Current), QString::fromUtf16(c.New1),
                                     QString::fromUtf16(c.New2), eventId),
              c.Expected == 0);
    EXPECT_EQ(eventId, c.Expected);
  }
  // Without a user only the rules of the new password apply.
  int eventId = -1;
  // The current password is wrong and the new one equals the stored one, yet it passes: both
  // checks need a user. The last row left the complex rule on, and Vecchia#Pass1 meets it.
  EXPECT_TRUE(Users.CheckNewPassword(nullptr, u"anything"_s, u"Vecchia#Pass1"_s, u"Vecchia#Pass1"_s, eventId));
  // An account user has no password here to change.
  Admin->WinUser.SID = u"mario@machine"_s;
  // A SID that is not empty makes Admin an account user. The passwords given here would otherwise
  // pass, so the refusal comes from the account alone.
  EXPECT_FALSE(Users.CheckNewPassword(Admin, u"Vecchia#Pass1"_s, u"Nuova#Pass1"_s, u"Nuova#Pass1"_s, eventId));
  EXPECT_EQ(eventId, 9891);
}

TEST_F(UserTest, PasswordValidityFollowsThePolicy) {
  using O = TSUserManagerOption;
  // The flags are set directly on the user instead of being derived from a password, so a row can
  // combine them freely.
  struct TSCase {
    const char* Name;
    bool LongEnough, Complex, FirstAccess;
    int AgeDays;  // -1: no stamp
    TSUserManagerOptions Options;
    int Expected;
  };
  const TSUserManagerOptions defaults{O::umoCheckPasswordAge, O::umoForcePasswordChange};
  // Length and a forced first access share the result 6060, age gives 6061 and complexity 6062. A
  // missing stamp counts as expired while the age is checked and is ignored otherwise. Complexity
  // is not looked at unless its option is on, as the last two rows set it.
  const TSCase cases[] = {
      {"valid", true, true, false, 1, defaults, 0},
      {"too short", false, false, false, 1, defaults, 6060},
      {"first access forced", true, true, true, 1, defaults, 6060},
      {"first access free", true, true, true, 1, {O::umoCheckPasswordAge}, 0},
      {"expired", true, true, false, 100, defaults, 6061},
      {"old but unchecked", true, true, false, 100, {O::umoForcePasswordChange}, 0},
      {"no stamp", true, true, false, -1, defaults, 6061},
      {"no stamp unchecked", true, true, false, -1, {}, 0},
      {"not complex", true, false, false, 1, defaults | TSUserManagerOptions{O::umoUseComplexPassword}, 6062},
      {"complex", true, true, false, 1, defaults | TSUserManagerOptions{O::umoUseComplexPassword}, 0},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Admin->PasswordIsLongEnough = c.LongEnough;
    Admin->PasswordIsComplex = c.Complex;
    Admin->IsFirstAccess = c.FirstAccess;
    Admin->PasswordChangeTimeStamp = c.AgeDays < 0 ? QString() : StampDaysAgo(c.AgeDays);
    // Replaces the whole set, so nothing of the previous row's policy remains.
    Users.Options = c.Options;
    EXPECT_EQ(Admin->CheckPasswordValidity(), c.Expected);
  }
  // An account user is never asked to change a password.
  Admin->WinUser.SID = u"mario@machine"_s;
  EXPECT_EQ(Admin->CheckPasswordValidity(), 0);
}

TEST_F(UserTest, PasswordExpiresAfterTheMaximumAge) {
  Admin->PasswordChangeTimeStamp = u"20240101000000"_s;
  Users.MaxPasswordAge = 30;
  // 30 days after 1 January 2024 is 31 January 2024. The stamp is at midnight, so the result is a
  // whole date.
  EXPECT_DOUBLE_EQ(Admin->GetPasswordExpirationDateTime(), EncodeDate(2024, 1, 31));
  Users.Options.Exclude(TSUserManagerOption::umoCheckPasswordAge);
  // With the age unchecked the password has no end, given as the latest date there is, although
  // the stamp and the maximum age are still set.
  EXPECT_EQ(Admin->GetPasswordExpirationDateTime(), MaxDateTime);
}

TEST_F(UserTest, ChangePasswordStoresTheHashAndUpdatesTheCredentials) {
  ASSERT_EQ(Admin->ChangePassword(u"Nuova#Pass1"_s), UserStoreSuccess);
  EXPECT_TRUE(Admin->VerifyPassword(u"Nuova#Pass1"_s));
  EXPECT_FALSE(Admin->VerifyPassword(u"Vecchia#Pass1"_s));
  // Fourteen digits, from the year down to the seconds, as in 20240101000000.
  EXPECT_EQ(Admin->PasswordChangeTimeStamp.size(), 14);
  EXPECT_TRUE(Admin->PasswordIsComplex);
  // The login's credentials follow the change, together with the new stamp, so they still match
  // what the store now holds.
  EXPECT_EQ(Credentials.Password, u"Nuova#Pass1"_s);
  EXPECT_EQ(Credentials.PasswordChangeTimeStamp, Admin->PasswordChangeTimeStamp);
  // The new password is long enough and fresh, but changing it does not clear IsFirstAccess;
  // CompleteFirstAccess does that.
  EXPECT_EQ(Admin->CheckPasswordValidity(), 6060) << "still at its first access";

  TSUserStoreEntry entry;
  // Read again from the store, so the check does not rest on what the user object keeps in memory.
  ASSERT_EQ(Store->ReadUser(u"Admin"_s, entry), UserStoreSuccess);
  EXPECT_TRUE(VerifyPasswordHash(entry.PasswordHash, u"Nuova#Pass1"_s));
  // Looks at the raw bytes of the store's file: the password must not be there in plain form.
  EXPECT_FALSE(ReadAll(Store->Location()).contains("Nuova#Pass1"));
}

TEST_F(UserTest, ARefusedChangeLeavesTheUserAsItWas) {
  const QString hashBefore = Admin->PasswordHash;
  const QString stampBefore = Admin->PasswordChangeTimeStamp;
  // A user the store does not know, then a store held by another change.
  auto* stranger = new TSUser(&Users);
  stranger->SetCode(u"Stranger"_s);
  // The stranger belongs to the manager but was never added to the store, and it is the store that
  // decides.
  EXPECT_EQ(stranger->ChangePassword(u"Nuova#Pass1"_s), UserStoreUnknownUser);
  EXPECT_TRUE(stranger->PasswordHash.isEmpty());

  // Plays the part of another change in progress by holding the lock file beside the store.
  // tryLock(0) does not wait, so the test stops at once if the lock cannot be had.
  QLockFile other(Store->Location() + u".lock"_s);
  ASSERT_TRUE(other.tryLock(0));
  // Keeps the wait for the held lock short, since this change is bound to give up.
  Store->LockTimeoutMSecs = 20;
  EXPECT_EQ(Admin->ChangePassword(u"Nuova#Pass1"_s), UserStoreNotSaved);
  EXPECT_EQ(Admin->PasswordHash, hashBefore);
  EXPECT_EQ(Admin->PasswordChangeTimeStamp, stampBefore);
  // The credentials too keep the old password. Had they taken the new one, they would no longer
  // match the store.
  EXPECT_EQ(Credentials.Password, u"Vecchia#Pass1"_s);
}

TEST_F(UserTest, CompletingTheFirstAccessIsRecorded) {
  ASSERT_TRUE(Admin->IsFirstAccess);
  ASSERT_EQ(Admin->CompleteFirstAccess(), UserStoreSuccess);
  EXPECT_FALSE(Admin->IsFirstAccess);
  // Set back by hand, so that the false expected below can come from nothing but the store's
  // record.
  Admin->IsFirstAccess = true;
  ASSERT_EQ(Admin->ReadPasswordFromStore(), UserStoreSuccess);
  EXPECT_FALSE(Admin->IsFirstAccess);
}

TEST_F(UserTest, AccountUsersShowTheirAccount) {
  EXPECT_EQ(Admin->GetCaption(), u"Admin"_s);
  EXPECT_EQ(Admin->GetImageIndex(), 89);
  Admin->SetName(u"Amministratore"_s);
  EXPECT_EQ(Admin->GetDescription(), u"Amministratore"_s);
  // The fields are, in order, the description, the account's name, its SID and the Valid flag. The
  // description is left empty to show what takes its place.
  Admin->WinUser = {{}, u"mrossi"_s, u"mrossi@0123"_s, false};
  EXPECT_EQ(Admin->GetCaption(), u"@mrossi"_s);
  EXPECT_EQ(Admin->GetTreeCaption(), u"@mrossi"_s);
  // Without a description the account's name is used, even though the user has a name of its own.
  EXPECT_EQ(Admin->GetDescription(), u"mrossi"_s);
  EXPECT_EQ(Admin->GetImageIndex(), 91);
  Admin->WinUser.Description = u"Mario Rossi"_s;
  EXPECT_EQ(Admin->GetDescription(), u"Mario Rossi"_s);
  // Only the account that runs the program vouches for its user.
  EXPECT_FALSE(Admin->IsCurrentAccountUser());
  Admin->WinUser.SID = GetCurrentUserSID();
  // Where the running account has no SID, Admin's is now empty as well, and an empty SID must not
  // count as a match.
  EXPECT_EQ(Admin->IsCurrentAccountUser(), !GetCurrentUserSID().isEmpty());
}

TEST_F(UserTest, LoginLookups) {
  auto* mario = new TSUser(&Users);
  mario->SetCode(u"MARIO"_s);
  auto* rossi = new TSUser(&Users);
  rossi->SetCode(u"ROSSI"_s);
  // This account's name equals the code of the user above apart from case, which sets up the
  // ambiguous lookup.
  rossi->WinUser = {{}, u"mario"_s, u"mario@0123"_s, false};
  auto* bianchi = new TSUser(&Users);
  bianchi->SetCode(u"BIANCHI"_s);
  bianchi->WinUser = {{}, u"lbianchi"_s, u"lbianchi@0123"_s, false};

  struct TSCase {
    const char16_t* Name;
    TSUser* User;
    int Result;
  };
  // Names match without regard to case, and an account's name may carry a leading @. A name that
  // fits two users gives no user and 32, while one that fits nobody, or an empty one, gives 16. So
  // bianchi fails where lbianchi succeeds.
  const TSCase cases[] = {
      {u"admin", Admin, 0},
      {u"mario", nullptr, 32},  // one user's code and another user's account
      {u"LBIANCHI", bianchi, 0},
      {u"@lbianchi", bianchi, 0},
      {u"bianchi", nullptr, 16},  // an account user is not found by its code
      {u"", nullptr, 16},
      {u"nobody", nullptr, 16},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Name).toStdString());
    int result = -1;
    EXPECT_EQ(FindLoginUser(Users.Users, QString::fromUtf16(c.Name), result), c.User);
    EXPECT_EQ(result, c.Result);
  }
  EXPECT_EQ(FindUserByWinUserSID(Users.Users, u"mario@0123"_s), rossi);
  // Unlike login names, SIDs are compared with their case.
  EXPECT_EQ(FindUserByWinUserSID(Users.Users, u"MARIO@0123"_s), nullptr);
  // Admin and mario have no SID, yet an empty one must not find them.
  EXPECT_EQ(FindUserByWinUserSID(Users.Users, QString()), nullptr);
}

// The configuration's records of the users, written by the tools' writer and read back.
TEST_F(UserTest, UsersRoundTripThroughTheConfiguration) {
  auto* sales = new TSDatamart(&Datawarehouse);
  sales->SetCode(u"SALES"_s);
  // The grant below names this second datamart, so a reader that simply took the first would be
  // caught.
  auto* stock = new TSDatamart(&Datawarehouse);
  stock->SetCode(u"STOCK"_s);
  Admin->SetName(u"Amministratore"_s);
  Admin->Permissions = {TSPermission::peExport, TSPermission::pePrint};
  Admin->Language = Datawarehouse.AcquireLanguage(1040);
  Admin->RegionalLocaleID = 2057;
  auto* mail = new TSEMailAddress(Admin);
  mail->SetCode(u"admin@example.org"_s);
  auto* grant = new TSGrant(Admin);
  grant->SetDatamart(stock);
  // Added in the order SELLERS, ANALYSTS and read back as ANALYSTS, SELLERS. The value 1 must move
  // along with SELLERS, which is why it is looked for at index 1 below.
  grant->ProfileCodes.AddObject(u"SELLERS"_s, nullptr, 1);
  grant->ProfileCodes.AddObject(u"ANALYSTS"_s, nullptr, 0);
  grant->RestrictionCodes.AddObject(u"NORTH"_s, nullptr, 1);
  auto* reader = new TSUser(&Users);
  reader->SetCode(u"READER"_s);
  reader->WinUser = {u"Lettore"_s, u"lettore"_s, u"lettore@0123"_s, true};
  Users.EasyAccessUser = reader;
  Users.MaxPasswordAge = 45;
  Users.Options = {TSUserManagerOption::umoAllowEasyAccess, TSUserManagerOption::umoUseComplexPassword};
  Users.WinUserServer = u"server"_s;

  ASSERT_TRUE(Datawarehouse.SaveToProductFile(TSProductFileKind::pfkConfiguration, Path(u"Datawarehouse.conf"_s)));
  // A second data warehouse, so whatever is found in it came through the file and not from objects
  // in memory.
  TSDatawarehouse read;
  int version = 0;
  ASSERT_TRUE(read.LoadFromProductFile(TSProductFileKind::pfkConfiguration, version, Path(u"Datawarehouse.conf"_s)));
  TSUserManager& users = *read.UserManager;
  ASSERT_EQ(users.Users.Count(), 2);
  const TSUser* admin = users.GetUser(0);
  EXPECT_EQ(admin->GetCode(), u"Admin"_s);
  EXPECT_EQ(admin->GetName(), u"Amministratore"_s);
  EXPECT_EQ(admin->Kind, TSUserKind::ukAdministrator);
  EXPECT_EQ(admin->Permissions, (TSPermissions{TSPermission::peExport, TSPermission::pePrint}));
  ASSERT_NE(admin->Language, nullptr);
  EXPECT_EQ(admin->Language->GetLocaleId(), 1040u);
  EXPECT_EQ(admin->RegionalLocaleID, 2057);
  ASSERT_EQ(admin->EMailAddresses.Count(), 1);
  EXPECT_EQ(admin->EMailAddresses.Item(0)->GetCode(), u"admin@example.org"_s);
  ASSERT_EQ(admin->Grants.Count(), 1);
  const auto* readGrant = static_cast<TSGrant*>(admin->Grants.Item(0));
  // The grant must point at the datamart of the data warehouse just read, found there by its code.
  EXPECT_EQ(readGrant->GetDatamart(), read.Datamarts.FindByCode(u"STOCK"_s));
  EXPECT_EQ(FindGrantByDatamart(admin->Grants, readGrant->GetDatamart()), readGrant);
  // A datamart that exists but has no grant gives null.
  EXPECT_EQ(FindGrantByDatamart(admin->Grants, static_cast<TSDatamart*>(read.Datamarts.FindByCode(u"SALES"_s))), nullptr);
  EXPECT_EQ(readGrant->ProfileCodes.ToStringList(), (QStringList{u"ANALYSTS"_s, u"SELLERS"_s}));
  EXPECT_EQ(readGrant->ProfileCodes.Values(1), 1);
  EXPECT_EQ(readGrant->RestrictionCodes.ToStringList(), QStringList{u"NORTH"_s});
  // Nothing of the password travels with the configuration.
  EXPECT_TRUE(admin->PasswordHash.isEmpty());
  const TSUser* lettore = users.GetUser(1);
  EXPECT_EQ(lettore->WinUser.Name, u"lettore"_s);
  EXPECT_EQ(lettore->WinUser.Description, u"Lettore"_s);
  EXPECT_EQ(lettore->WinUser.SID, u"lettore@0123"_s);
  // Valid was true when the configuration was saved and comes back false, while the account's
  // other fields are kept.
  EXPECT_FALSE(lettore->WinUser.Valid);
  // The reference leads to the user object just read, not to the one that was saved.
  EXPECT_EQ(users.EasyAccessUser, lettore);
  EXPECT_EQ(users.MaxPasswordAge, 45);
  EXPECT_EQ(users.Options, Users.Options);
  EXPECT_EQ(users.WinUserServer, u"server"_s);

  // Closing clears the users and the policy, so that a configuration read again keeps
  // nothing of the one before.
  read.Clear();
  EXPECT_EQ(users.Users.Count(), 0);
  EXPECT_EQ(users.EasyAccessUser, nullptr);
  EXPECT_FALSE(users.Options.Contains(TSUserManagerOption::umoAllowEasyAccess));
}

TEST_F(UserTest, OlderRecordsAndUnknownNames) {
  // Builds a minimal user's record, the code first, then whatever AWrite adds, then the end tag,
  // and reads it back as a file of version AVersion. The user has no manager, so the record is
  // read without one.
  const auto readUser = [](int AVersion, const std::function<void(TSTagFile&)>& AWrite) {
    TSClipboardFile file;
    file.AppendString(CodeFileTag, u"U"_s);
    AWrite(file);
    file.AppendFileTag(EndFileTag);
    auto image = ulmaro::test::Reread(file, AVersion);
    auto user = std::make_unique<TSUser>();
    user->ReadFromTagFile(*image);
    return user;
  };
  // Before version 5000000 every user could design and use shelf mode.
  auto user = readUser(4000000, [](TSTagFile& AFile) {
    AFile.AppendFileTag(UserPermissionsFileTag);
    AFile.AddAnsiString(u"peExport");
  });
  // The file names peExport alone; the other two are added because of its version, 4000000.
  EXPECT_EQ(user->Permissions,
            (TSPermissions{TSPermission::peDesign, TSPermission::peExport, TSPermission::peShelfMode}));
  user = readUser(CurrentFileFormatVersion, [](TSTagFile& AFile) {
    AFile.AppendFileTag(UserPermissionsFileTag);
    AFile.AddAnsiString(u"peExport");
    AFile.AddAnsiString(u"peTeleport");
    AFile.AppendFileTag(UserKindFileTag);
    AFile.AddAnsiString(u"ukOverlord");
  });
  // At the current version nothing is added. The unknown permission is skipped without losing the
  // one before it, and the unknown kind leaves the user a reader.
  EXPECT_EQ(user->Permissions, TSPermissions{TSPermission::peExport});
  EXPECT_EQ(user->Kind, TSUserKind::ukReader);

  TSClipboardFile file;
  file.AppendFileTag(UserManagerOptionsFileTag);
  file.AddAnsiString(u"umoAllowEasyAccess");
  file.AddAnsiString(u"umoSomethingNew");
  file.AppendFileTag(EndFileTag);
  auto image = ulmaro::test::Reread(file);
  TSUserManager manager;
  manager.ReadFromTagFile(*image);
  // Unknown option names are skipped in the same way.
  EXPECT_EQ(manager.Options, TSUserManagerOptions{TSUserManagerOption::umoAllowEasyAccess});
}

// A grant's record that names two datamarts keeps the first.
TEST_F(UserTest, AGrantKeepsItsFirstDatamart) {
  auto* sales = new TSDatamart(&Datawarehouse);
  sales->SetCode(u"SALES"_s);
  auto* stock = new TSDatamart(&Datawarehouse);
  stock->SetCode(u"STOCK"_s);
  TSClipboardFile file;
  file.AppendString(GrantDatamartFileTag, u"SALES"_s);
  file.AppendString(GrantDatamartFileTag, u"STOCK"_s);
  // P1 is followed by the integer 7, while P2 has no integer before the end tag. Both codes must
  // be read, so the value after a code is optional.
  file.AppendFileTag(GrantProfileCodesFileTag);
  file.AddString(u"P1"_s);
  file.AddInteger(7);
  file.AddString(u"P2"_s);
  file.AppendFileTag(EndFileTag);
  auto image = ulmaro::test::Reread(file);
  // Built on Admin, whose manager belongs to the data warehouse that holds both datamarts, so the
  // codes in the record can be resolved.
  auto* grant = new TSGrant(Admin);
  ASSERT_TRUE(grant->ReadFromTagFile(*image));
  // Compared as a pointer: the grant refers to the existing datamart, and the second name in the
  // record does not replace it.
  EXPECT_EQ(grant->GetDatamart(), sales);
  EXPECT_EQ(grant->ProfileCodes.ToStringList(), (QStringList{u"P1"_s, u"P2"_s}));
  EXPECT_EQ(grant->ProfileCodes.Values(0), 7);
  EXPECT_EQ(grant->GetUser(), Admin);
}

}  // namespace
