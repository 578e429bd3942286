// The login and password dialogs' steps, with the dialogs scripted: refusals, the forced
// change of a first access, a change with the current password, a store that fails.
#include <QLockFile>
#include <QtCore/qstringliteral.h>

#include <deque>

#include "foundation/perioddate.h"
#include "repository/datawarehouse.h"
#include "repository/login.h"
#include "repository/repositoryhelpers.h"
#include "repository/user.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Answers the dialogs from queues; an empty queue cancels.
class TSScriptedLoginUI : public TSLoginUI {
 public:
  // One scripted reply to the password dialog: the current password, the new one and its
  // confirmation. Current stays empty for a forced change, which does not ask for it.
  struct TSPasswordAnswer {
    QString Current, New1, New2;
  };
  // Registers itself as the login UI for as long as it lives, so OpenLoginForm and
  // OpenPasswordForm call this object; the destructor takes the registration back so that no
  // pointer to it stays behind.
  TSScriptedLoginUI() { SetLoginUI(this); }
  ~TSScriptedLoginUI() override { SetLoginUI(nullptr); }

  // AUserCode goes in and out: PrefilledCodes keeps the value the caller put in the dialog, before
  // the answer overwrites it. Both records are made before the queue is looked at, so a cancelled
  // dialog is counted too.
  bool InputLogin(const QString& ACaption, QString& AUserCode, QString& APassword) override {
    LoginCaptions << ACaption;
    PrefilledCodes << AUserCode;
    if (Logins.empty()) return false;
    std::tie(AUserCode, APassword) = Logins.front();
    Logins.pop_front();
    return true;
  }
  // Also records first and answers afterwards. PasswordCaptions, AskedCurrent and Focus grow
  // together, one entry for each dialog shown, cancelled ones included.
  bool InputNewPassword(const QString& AUserCaption, bool AAskCurrent, TSPasswordField AFocus,
                        QString& ACurrentPassword, QString& ANewPassword1, QString& ANewPassword2) override {
    PasswordCaptions << AUserCaption;
    AskedCurrent << AAskCurrent;
    Focus << AFocus;
    if (Passwords.empty()) return false;
    // A copy, not a reference: pop_front destroys the element before its strings are handed out.
    const TSPasswordAnswer answer = Passwords.front();
    Passwords.pop_front();
    ACurrentPassword = answer.Current;
    ANewPassword1 = answer.New1;
    ANewPassword2 = answer.New2;
    return true;
  }

  std::deque<std::pair<QString, QString>> Logins;
  std::deque<TSPasswordAnswer> Passwords;
  QStringList LoginCaptions, PrefilledCodes, PasswordCaptions;
  QList<bool> AskedCurrent;
  QList<TSPasswordField> Focus;
};

// Sets up one user, Mario, whose stored password is still that of a first access, in a file store
// inside the test's folder. Tests queue answers in dialogs, run a form, then compare what was
// shown with what the store now holds.
class LoginTest : public ulmaro::test::RepositoryTest {
 protected:
  LoginTest() {
    auto store = std::make_unique<TSFileUserStore>(GetUserStorePath(folder.path()));
    store->HashCost = MinimumPasswordHashCost();
    // The plain pointer is taken before the move; from then on UserStore owns the store and Store
    // only observes it.
    Store = store.get();
    Users.UserStore = std::move(store);
    Users.Credentials = &Credentials;
    // The same code as the store entry added next, since the store is read by user code.
    Mario->SetCode(u"Mario"_s);
    EXPECT_EQ(Store->AddUser(u"Mario"_s, u"Primo#Accesso1"_s, DateTimeToStamp(FromQDateTime(QDateTime::currentDateTime()))),
              UserStoreSuccess);
  }

  // The check a data warehouse gives its login dialog: the credentials take what was typed;
  // the user is found and its password verified against the store.
  TSLoginCheck Check() {
    // The lambda captures the fixture, so each call sees the current users and store; it must not
    // be kept beyond the test.
    return [this](const QString& AUserCode, const QString& APassword, TSUser*& AUser) {
      Credentials.UserCode = AUserCode;
      Credentials.Password = APassword;
      int result = 0;
      TSUser* user = FindLoginUser(Users.Users, AUserCode, result);
      // An unknown user gives the same code as a wrong password, so the refusal does not tell
      // which of the two was wrong.
      if (!user) return 16;
      // The entry is read again at each attempt, before the password is compared, so a password
      // changed since the last login counts at once.
      if (const int read = user->ReadPasswordFromStore(); read != 0) {
        // Leaves the store's path as the argument of the refusal message, which
        // ADamagedStoreIsNamedInTheRefusal expects to find there.
        SetAccessArgument(Store->Location());
        return read;
      }
      if (!user->VerifyPassword(APassword)) return 16;
      // Set only on success; after a refusal the caller's pointer is untouched.
      AUser = user;
      return 0;
    };
  }

  TSScriptedLoginUI dialogs;
  TSDatawarehouse Datawarehouse;
  // Members are initialized in the order declared: Users is bound to a part of Datawarehouse, and
  // Mario is built on Users, so these three lines must keep their order.
  TSUserManager& Users = *Datawarehouse.UserManager;
  TSUser* Mario = new TSUser(&Users);
  TSFileUserStore* Store = nullptr;
  TSLoginCredentials Credentials;
};

TEST_F(LoginTest, ARefusedLoginAsksAgainAndAFirstAccessChangesThePassword) {
  dialogs.Logins = {{u"mario"_s, u"sbagliata"_s}, {u"mario"_s, u"Primo#Accesso1"_s}};
  // The forced change is answered twice: the first pair differs in its last character and is
  // refused, the second matches.
  dialogs.Passwords = {{{}, u"Nuova#Pass1"_s, u"Nuova#Pass2"_s}, {{}, u"Nuova#Pass1"_s, u"Nuova#Pass1"_s}};
  EXPECT_EQ(OpenLoginForm(u"Vendite"_s, u"mario"_s, Check()), TSMsgAnswer::OK);

  EXPECT_EQ(dialogs.LoginCaptions, (QStringList{u"Vendite"_s, u"Vendite"_s}));
  EXPECT_EQ(dialogs.PrefilledCodes, (QStringList{u"mario"_s, u"mario"_s}));
  EXPECT_TRUE(Shown(9716));
  EXPECT_TRUE(Shown(6060));
  EXPECT_TRUE(Shown(9893));
  EXPECT_FALSE(Shown(6065)) << "the change was not asked with the current password";
  EXPECT_EQ(dialogs.AskedCurrent, (QList<bool>{false, false}));
  // With no current password to ask, focus starts on the new one; after the mismatch it moves to
  // the confirmation.
  EXPECT_EQ(dialogs.Focus, (QList<TSPasswordField>{TSPasswordField::pwfNewPassword, TSPasswordField::pwfConfirmation}));
  EXPECT_EQ(ui.StatusTexts.last(), GetEventMessage(6501, {u"Vendite"_s}));

  // The new password is in force, the first access is over, the credentials follow.
  EXPECT_TRUE(Mario->VerifyPassword(u"Nuova#Pass1"_s));
  // Check had left the first-access password here, so the change itself must have replaced it.
  EXPECT_EQ(Credentials.Password, u"Nuova#Pass1"_s);
  TSUserStoreEntry entry;
  ASSERT_EQ(Store->ReadUser(u"Mario"_s, entry), UserStoreSuccess);
  EXPECT_FALSE(entry.IsFirstAccess);
  EXPECT_EQ(Mario->CheckPasswordValidity(), 0);

  // The next login goes straight in.
  dialogs.Logins = {{u"MARIO"_s, u"Nuova#Pass1"_s}};
  EXPECT_EQ(OpenLoginForm(u"Vendite"_s, {}, Check()), TSMsgAnswer::OK);
  // Still the two dialogs of the forced change: this login, typed in capitals, added none.
  EXPECT_EQ(dialogs.PasswordCaptions.size(), 2);
}

TEST_F(LoginTest, CancellingTheLoginOrTheForcedChangeLetsNobodyIn) {
  // No login is queued, so the first dialog is cancelled at once.
  EXPECT_EQ(OpenLoginForm(u"Vendite"_s, {}, Check()), TSMsgAnswer::Cancel);
  // A cancelled change ends the login: the dialog does not come back.
  dialogs.Logins = {{u"mario"_s, u"Primo#Accesso1"_s}, {u"mario"_s, u"Primo#Accesso1"_s}};
  EXPECT_EQ(OpenLoginForm(u"Vendite"_s, {}, Check()), TSMsgAnswer::Cancel);
  // One dialog for each OpenLoginForm call; the second queued login is never taken.
  EXPECT_EQ(dialogs.LoginCaptions.size(), 2);
  TSUserStoreEntry entry;
  ASSERT_EQ(Store->ReadUser(u"Mario"_s, entry), UserStoreSuccess);
  EXPECT_TRUE(entry.IsFirstAccess);
  EXPECT_TRUE(ui.StatusTexts.isEmpty());
}

TEST_F(LoginTest, OnlyAWrongUserOrPasswordOrADisabledInteractiveLoginAsksAgain) {
  // Each case refuses the first attempt with Code. Asked is 2 when the dialog returns and the
  // second attempt is granted, 1 when the refusal ends the login.
  const struct {
    int Code;
    int Asked;  // dialogs shown before the second, granted attempt could come
    int Result;
  } cases[] = {{16, 2, TSMsgAnswer::OK}, {32, 2, TSMsgAnswer::OK},   {26, 1, TSMsgAnswer::Cancel},
               {27, 1, TSMsgAnswer::Cancel}, {5, 1, TSMsgAnswer::Cancel}};
  ASSERT_EQ(Mario->ReadPasswordFromStore(), UserStoreSuccess);
  // Otherwise the granted attempt would open the forced change, whose empty queue cancels, and the
  // OK cases would fail.
  Store->CompleteFirstAccess(u"Mario"_s);
  for (const auto& c : cases) {
    dialogs.LoginCaptions.clear();
    // Assigning replaces the whole queue, including the login left over by a case that stopped
    // after one dialog.
    dialogs.Logins = {{u"mario"_s, u"x"_s}, {u"mario"_s, u"Primo#Accesso1"_s}};
    int calls = 0;
    const TSLoginCheck check = [&](const QString& AUserCode, const QString& APassword, TSUser*& AUser) {
      return ++calls == 1 ? c.Code : Check()(AUserCode, APassword, AUser);
    };
    EXPECT_EQ(OpenLoginForm(u"Vendite"_s, {}, check), c.Result) << c.Code;
    EXPECT_EQ(dialogs.LoginCaptions.size(), c.Asked) << c.Code;
    // The message number is 9700 plus the code: 16 shows 9716, 5 shows 9705.
    EXPECT_TRUE(Shown(9700 + c.Code)) << c.Code;
  }
}

TEST_F(LoginTest, ADamagedStoreIsNamedInTheRefusal) {
  QFile file(Store->Location());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Opening for writing has emptied the file, so this text is its whole content and no user can be
  // read from it.
  file.write("not a store");
  file.close();
  dialogs.Logins = {{u"mario"_s, u"Primo#Accesso1"_s}};
  EXPECT_EQ(OpenLoginForm(u"Vendite"_s, {}, Check()), TSMsgAnswer::Cancel);
  EXPECT_TRUE(Shown(9701, {Store->Location()}));
}

TEST_F(LoginTest, TheChangeDialogAsksTheCurrentPasswordAndConfirms) {
  // No login runs here, so the stored password is loaded by hand for the dialog to check against.
  ASSERT_EQ(Mario->ReadPasswordFromStore(), UserStoreSuccess);
  dialogs.Passwords = {{u"sbagliata"_s, u"Nuova#Pass1"_s, u"Nuova#Pass1"_s},
                       {u"Primo#Accesso1"_s, u"Nuova#Pass1"_s, u"Nuova#Pass1"_s}};
  EXPECT_TRUE(OpenPasswordForm(*Mario, true));
  EXPECT_TRUE(Shown(9892));
  EXPECT_TRUE(Shown(6065));
  // The wrong current password brings the focus back to that same field, where it had also
  // started.
  EXPECT_EQ(dialogs.Focus,
            (QList<TSPasswordField>{TSPasswordField::pwfCurrentPassword, TSPasswordField::pwfCurrentPassword}));
  EXPECT_EQ(dialogs.PasswordCaptions.first(), u"Mario"_s);
  EXPECT_TRUE(Mario->VerifyPassword(u"Nuova#Pass1"_s));
}

TEST_F(LoginTest, AStoreThatCannotSaveKeepsTheDialogOpen) {
  ASSERT_EQ(Mario->ReadPasswordFromStore(), UserStoreSuccess);
  // Takes the lock file that the store needs for saving and holds it to the end of the test.
  QLockFile other(Store->Location() + u".lock"_s);
  ASSERT_TRUE(other.tryLock(0));
  // Milliseconds: the save gives up soon instead of waiting for a lock that will not be released.
  Store->LockTimeoutMSecs = 20;
  dialogs.Passwords = {{u"Primo#Accesso1"_s, u"Nuova#Pass1"_s, u"Nuova#Pass1"_s}};
  EXPECT_FALSE(OpenPasswordForm(*Mario, true));
  EXPECT_TRUE(Shown(9023));
  // The failed save shows the dialog a second time; the queue is then empty, which cancels it and
  // makes the form answer false.
  EXPECT_EQ(dialogs.Focus.size(), 2);
  EXPECT_TRUE(Mario->VerifyPassword(u"Primo#Accesso1"_s));
}

TEST_F(LoginTest, AnAccountUserCannotChangeAPassword) {
  Mario->WinUser.SID = u"mario@0123"_s;
  Mario->WinUser.Name = u"mario"_s;
  dialogs.Passwords = {{u"x"_s, u"Nuova#Pass1"_s, u"Nuova#Pass1"_s}};
  EXPECT_FALSE(OpenPasswordForm(*Mario, true));
  EXPECT_TRUE(Shown(9891));
  // Exactly one entry: the refusal closes the form instead of asking again. The caption is the
  // account name after an @, not the user's code.
  EXPECT_EQ(dialogs.PasswordCaptions, QStringList{u"@mario"_s});
}


// A service may refuse with a code that has no message here: the dialog shows the generic
// refusal naming the code, and ends the login as for any other refusal.
TEST_F(LoginTest, ARefusalCodeWithoutAMessageShowsTheGenericRefusalWithTheCode) {
  dialogs.Logins = {{u"mario"_s, u"x"_s}};
  const TSLoginCheck check = [](const QString&, const QString&, TSUser*&) { return 99; };
  EXPECT_EQ(OpenLoginForm(u"Vendite"_s, {}, check), TSMsgAnswer::Cancel);
  ASSERT_EQ(DialogCount(), 1);
  EXPECT_EQ(ui.Dialogs[0].Text, u"Accesso non autorizzato. Accesso rifiutato dal server con codice 99."_s);
}

}  // namespace
