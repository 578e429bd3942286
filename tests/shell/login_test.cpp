// The login, password, connection-mode and connect-as dialogs driven as a user would: a
// refused login with its message, the remembered and the demo users, the password rules,
// the remembered connection mode and the choice of a play-ground user.
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "gui/buttonedit.h"
#include "gui/virtualtree.h"
#include "platform/registry.h"
#include "repository/connection.h"
#include "repository/datawarehouse.h"
#include "repository/repositoryhelpers.h"
#include "repository/user.h"
#include "repository/userstore.h"
#include "shell/login.h"
#include "shell/userpassword.h"
#include "support/scriptedui.h"

namespace {

using namespace ulmaro::test;

// One step of a user at an open dialog.
using TSDialogStep = std::function<void(TfrmDialogForm& AForm)>;

// Fixture for the dialog tests. A test queues steps in Steps, then opens a dialog; the script set
// in the constructor hands the shown form to the next step, which types, clicks and checks in
// place of a user. Ui gathers the messages, and Mario and Anna are the users at hand, of whom
// Mario has an entry in the file store.
class LoginDialogs : public testing::Test {
 protected:
  LoginDialogs() {
    SetLoginUI(&ShellLoginUI());
    // Runs when a dialog is shown, and again when it comes back after a refusal, so Titles gets
    // one entry per showing. The steps are taken in the order they were queued.
    SetShellDialogScript([this](TfrmDialogForm& AForm) {
      Titles << AForm.windowTitle();
      // With no step left the dialog is cancelled, so a test with too few steps ends with a Cancel
      // answer instead of waiting for input.
      if (Steps.empty()) {
        AForm.reject();
        return;
      }
      // The step is copied out and removed before it runs: pop_front destroys the stored function,
      // and a dialog opened from inside the step must find the following one at the front.
      TSDialogStep step = Steps.front();
      Steps.pop_front();
      step(AForm);
    });
    auto store = std::make_unique<TSFileUserStore>(GetUserStorePath(Folder.path()));
    store->HashCost = MinimumPasswordHashCost();
    // The raw pointer has to be taken before the move two lines below, which empties store. From
    // then on the user manager owns the object and Store merely points at it.
    Store = store.get();
    Users.UserStore = std::move(store);
    Users.Credentials = &Credentials;
    Mario->SetCode(QStringLiteral("Mario"));
    Anna->SetCode(QStringLiteral("Anna"));
    const QString now = DateTimeToStamp(FromQDateTime(QDateTime::currentDateTime()));
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and so cannot be
    // used in a constructor.
    EXPECT_EQ(Store->AddUser(QStringLiteral("Mario"), QStringLiteral("Primo#Accesso1"), now), UserStoreSuccess);
    TSUserStoreEntry entry;
    // Mario has logged in before: no change is forced.
    Store->CompleteFirstAccess(QStringLiteral("Mario"));
    Warehouse.SetCode(QStringLiteral("VENDITE"));
    // Nothing remembered from an earlier test.
    TSRegistry registry;
    // The value is named after the warehouse's code, and the registry outlives the fixture.
    // Without the deletion a user remembered by one test would be proposed in the next.
    if (registry.OpenKey(Product().RegistryKey(TSProductRegistryKey::prkLogins), true)) registry.DeleteValue("VENDITE");
    Warehouse.SetName(QStringLiteral("Vendite"));
  }
  ~LoginDialogs() override {
    // The script captures this fixture, so it has to be removed before the fixture is destroyed; a
    // dialog shown later would call into a dead object.
    SetShellDialogScript(nullptr);
    SetLoginUI(nullptr);
  }

  // Types the entries of the login dialog and presses Ok.
  static TSDialogStep Login(const QString& AUser, const QString& APassword, QStringList* AProposed = nullptr) {
    // Captured by value because the step runs long after the call that built it, when references
    // to its arguments may be gone. AProposed is copied as a pointer, so the list behind it must
    // still exist when the step runs.
    return [=](TfrmDialogForm& AForm) {
      // The cast to a reference throws if another dialog is open, so a step that meets the wrong
      // form fails at once.
      auto& form = dynamic_cast<TfrmLogin&>(AForm);
      // Read before the fields are cleared: this is what the dialog proposed by itself, first the
      // user code and then the password.
      if (AProposed) *AProposed << form.txtUserCode->text() << form.txtPassword->text();
      form.txtUserCode->clear();
      QTest::keyClicks(form.txtUserCode, AUser);
      form.txtPassword->clear();
      QTest::keyClicks(form.txtPassword, APassword);
      QTest::mouseClick(form.pbOk, Qt::LeftButton);
    };
  }
  // Types the three entries of the password dialog and presses Ok. Unlike Login it does not clear
  // the fields, so it counts on finding them empty. An empty ACurrent types nothing, which suits a
  // dialog that hides that field.
  static TSDialogStep Passwords(const QString& ACurrent, const QString& ANew, const QString& AConfirm,
                                QStringList* AFocus = nullptr) {
    return [=](TfrmDialogForm& AForm) {
      auto& form = dynamic_cast<TfrmUserPassword&>(AForm);
      // Noted before anything is typed, so the name tells where the dialog, or the refusal before
      // it, placed the cursor. An empty string stands for no focus.
      if (AFocus) *AFocus << (form.focusWidget() ? form.focusWidget()->objectName() : QString());
      QTest::keyClicks(form.txtCurrent, ACurrent);
      QTest::keyClicks(form.txtNew, ANew);
      QTest::keyClicks(form.txtConfirm, AConfirm);
      QTest::mouseClick(form.pbOk, Qt::LeftButton);
    };
  }

  // The check given to the login form. It returns 0 with AUser set for a good login, and 16 with
  // AUser untouched when the code is unknown, the stored password cannot be read or the typed one
  // is wrong.
  TSLoginCheck Check() {
    return [this](const QString& AUserCode, const QString& APassword, TSUser*& AUser) {
      int result = 0;
      TSUser* user = FindLoginUser(Users.Users, AUserCode, result);
      // The order matters: the user is tested for null before it is used, and the password is read
      // from the store before it is verified.
      if (!user || user->ReadPasswordFromStore() != 0 || !user->VerifyPassword(APassword)) return 16;
      AUser = user;
      return 0;
    };
  }
  // The texts of all messages shown so far in the test, oldest first. Deferred messages are
  // drained beforehand, otherwise one still waiting would be missing from the list.
  QStringList DialogTexts() {
    DrainDeferredMessages();
    QStringList texts;
    for (const TSMsgBoxRequest& dialog : Ui.Dialogs) texts << dialog.Text;
    return texts;
  }
  static QString Remembered(const QString& ACode) { return RememberedLoginUser(ACode); }

  TSScriptedMessageUI Ui;
  QTemporaryDir Folder;
  std::deque<TSDialogStep> Steps;
  QStringList Titles;
  TSDatawarehouse Warehouse;
  // Declaration order counts from here: members are initialised top to bottom, so Warehouse must
  // precede this reference into it, and Users must precede the two users built on it.
  TSUserManager& Users = *Warehouse.UserManager;
  TSUser* Mario = new TSUser(&Users);
  TSUser* Anna = new TSUser(&Users);
  TSFileUserStore* Store = nullptr;
  TSLoginCredentials Credentials;
  TSConnection Connection;
};

TEST_F(LoginDialogs, ARefusedLoginShowsItsMessageAndLeavesNothingBehind) {
  // An empty user code is refused at the field, and the dialog stays open.
  Steps.push_back([](TfrmDialogForm& AForm) {
    auto& form = dynamic_cast<TfrmLogin&>(AForm);
    QTest::mouseClick(form.pbOk, Qt::LeftButton);
    // The click left the dialog without a result, so it is still open and the same step can go on
    // typing into it.
    EXPECT_EQ(form.result(), TSModalResult::mrNone);
    Login("mario", "sbagliata")(AForm);
  });
  // The wrong password brings the dialog back, the script finds no step left and rejects it, hence
  // Cancel.
  EXPECT_EQ(OpenLoginForm(Warehouse, Connection, Check()), TSMsgAnswer::Cancel);
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9878, {"Utente"}), GetEventMessage(9716)}));
  // Two titles for two showings: the first, and the one after the wrong password. The empty user
  // code adds none, since the dialog never closed for it.
  EXPECT_EQ(Titles, QStringList({"Login a Vendite", "Login a Vendite"}));
  EXPECT_TRUE(Connection.Credentials.UserCode.isEmpty());
  EXPECT_TRUE(Connection.Credentials.Password.isEmpty());
  EXPECT_TRUE(Remembered("VENDITE").isEmpty());
}

TEST_F(LoginDialogs, AGrantedLoginRemembersTheUserForTheNextOne) {
  Steps.push_back(Login("mario", "Primo#Accesso1"));
  EXPECT_EQ(OpenLoginForm(Warehouse, Connection, Check()), TSMsgAnswer::OK);
  // The code was typed as "mario", but the user's own spelling is what is remembered.
  EXPECT_EQ(Remembered("VENDITE"), u"Mario");
  EXPECT_TRUE(Ui.StatusTexts.contains(GetEventMessage(6501, {"Vendite"})));
  QStringList proposed;
  // Emptied so that the proposal in the second dialog has to come from the remembered user and not
  // from what the first login left in the connection.
  Connection.Credentials.UserCode.clear();
  Steps.push_back(Login("Mario", "Primo#Accesso1", &proposed));
  EXPECT_EQ(OpenLoginForm(Warehouse, Connection, Check()), TSMsgAnswer::OK);
  EXPECT_EQ(proposed, QStringList({"Mario", ""}));
}

TEST_F(LoginDialogs, TheDemoProposesAdminWithItsPasswordAndIsNeverRemembered) {
  Warehouse.IsDemo = true;
  SetDemoAdminPassword("Demo#Pass1");
  QStringList proposed;
  Steps.push_back(Login("Mario", "Primo#Accesso1", &proposed));
  EXPECT_EQ(OpenLoginForm(Warehouse, Connection, Check()), TSMsgAnswer::OK);
  // The demo password is set through a free function and not held by the fixture, so it is emptied
  // again here to keep it from the tests that follow.
  SetDemoAdminPassword({});
  EXPECT_EQ(proposed, QStringList({"Admin", "Demo#Pass1"}));
  // Mario's login was granted, exactly as in the test before; the demo flag alone makes the
  // difference.
  EXPECT_TRUE(Remembered("VENDITE").isEmpty());
}

TEST_F(LoginDialogs, AShortPasswordIsChangedInTheDialogsBeforeTheLoginCompletes) {
  // A password of 7 characters: the login is granted, then the change is forced, without
  // the current-password field (the password just typed stands for it).
  const QString now = DateTimeToStamp(FromQDateTime(QDateTime::currentDateTime()));
  ASSERT_EQ(Store->AddUser(QStringLiteral("Breve"), QStringLiteral("Corto#1"), now), UserStoreSuccess);
  Store->CompleteFirstAccess(QStringLiteral("Breve"));
  auto* breve = new TSUser(&Users);
  // The store entry and this user are tied by the code alone: the login finds the user by it, then
  // reads the password kept under the same code.
  breve->SetCode(QStringLiteral("Breve"));
  bool currentShown = true;
  // Three showings in a row: the login, a first change that is refused, and a second one that is
  // accepted. The order of the steps is the order of the dialogs.
  Steps = {Login("Breve", "Corto#1"),
           [&](TfrmDialogForm& AForm) {
             currentShown = dynamic_cast<TfrmUserPassword&>(AForm).txtCurrent->isVisible();
             Passwords({}, "corto#1", "corto#1")(AForm);  // the old one in other letters
           },
           Passwords({}, "Nuova#Pass1", "Nuova#Pass1")};
  EXPECT_EQ(OpenLoginForm(Warehouse, Connection, Check()), TSMsgAnswer::OK);
  EXPECT_FALSE(currentShown);
  // "corto#1" is both too short and the old password in other letters, yet 9894 appears and not
  // the 9896 of a short password: likeness to the old one is tested before length. 6060 comes
  // first, ahead of the change.
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(6060), GetEventMessage(9894)}));
  EXPECT_TRUE(breve->VerifyPassword("Nuova#Pass1"));
  EXPECT_EQ(Remembered("VENDITE"), u"Breve");
}

TEST_F(LoginDialogs, AnAccountUserReachedLocallyIsNotRemembered) {
  TSUser* account = Anna;
  account->WinUser.SID = QStringLiteral("anna@macchina");
  account->WinUser.Name = QStringLiteral("anna");
  Steps.push_back(Login("qualsiasi", "x"));
  // Grants Anna whatever is typed, so "qualsiasi" need not match a user. What sets her apart from
  // Mario, who is remembered, is the filled WinUser.
  const TSLoginCheck check = [&](const QString&, const QString&, TSUser*& AUser) {
    AUser = account;
    return 0;
  };
  EXPECT_EQ(OpenLoginForm(Warehouse, Connection, check), TSMsgAnswer::OK);
  EXPECT_TRUE(Remembered("VENDITE").isEmpty());
}

TEST_F(LoginDialogs, ThePasswordDialogShowsEachRuleAtItsField) {
  Users.Options.Include(TSUserManagerOption::umoUseComplexPassword);
  // No login runs in this test, so the stored password is loaded here; the dialog needs it to
  // judge the current password that is typed.
  Mario->ReadPasswordFromStore();
  QStringList focus;
  const QString current = QStringLiteral("Primo#Accesso1");
  // Each attempt but the last breaks one rule: wrong current password, confirmation that differs,
  // old password in capitals, 7 characters, lower-case letters alone. The last is accepted, and
  // its message 6065 closes the expected list.
  Steps = {Passwords("sbagliata", "Nuova#Pass1", "Nuova#Pass1", &focus),
           Passwords(current, "Nuova#Pass1", "Nuova#Pass2", &focus),
           Passwords(current, "PRIMO#ACCESSO1", "PRIMO#ACCESSO1", &focus),
           Passwords(current, "Corta#1", "Corta#1", &focus),
           Passwords(current, "semplicissima", "semplicissima", &focus),
           Passwords(current, "Nuova#Pass1", "Nuova#Pass1", &focus)};
  ASSERT_TRUE(OpenPasswordForm(*Mario, true));
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9892), GetEventMessage(9893), GetEventMessage(9894),
                                        GetEventMessage(9896), GetEventMessage(9897), GetEventMessage(6065)}));
  ASSERT_EQ(focus.size(), 6);
  // An entry shows the focus at the start of its attempt, so focus[1] belongs to the refusal of
  // attempt 0. The first one is simply where the dialog opens.
  EXPECT_EQ(focus[0], u"txtCurrent");
  EXPECT_EQ(focus[1], u"txtCurrent");  // after 9892
  EXPECT_EQ(focus[2], u"txtConfirm");  // after 9893
  EXPECT_EQ(focus[3], u"txtNew");
  EXPECT_TRUE(Mario->VerifyPassword("Nuova#Pass1"));
}

TEST_F(LoginDialogs, AForcedChangeHidesTheCurrentPasswordAndShowsNoSuccessMessage) {
  Steps.push_back([](TfrmDialogForm& AForm) {
    auto& form = dynamic_cast<TfrmUserPassword&>(AForm);
    EXPECT_FALSE(form.txtCurrent->isVisible());
    EXPECT_FALSE(form.lblCurrent->isVisible());
    EXPECT_EQ(form.focusWidget(), form.txtNew);
    Passwords({}, "Nuova#Pass1", "Nuova#Pass1")(AForm);
  });
  Mario->ReadPasswordFromStore();
  // With false the current password is not asked for but passed as the third argument, and the
  // 6065 seen in the test above must not appear.
  ASSERT_TRUE(OpenPasswordForm(*Mario, false, "Primo#Accesso1"));
  EXPECT_TRUE(DialogTexts().isEmpty());
}

TEST_F(LoginDialogs, TheConnectionModeIsRememberedPerDatawarehouse) {
  const struct {
    int Stored;  // -1: nothing stored
    bool Remote;
  } cases[] = {{-1, false}, {1, true}, {0, false}, {2, false}};
  for (const auto& c : cases) {
    TSRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Product().RegistryKey(TSProductRegistryKey::prkConnectionModes), true));
    registry.DeleteValue("VENDITE");
    if (c.Stored >= 0) registry.WriteInteger("VENDITE", c.Stored);
    bool remote = false;
    // Reads the proposed choice without pressing a button. Capturing remote by reference is sound
    // because the step runs inside Open, before the loop moves on.
    Steps.push_back([&](TfrmDialogForm& AForm) { remote = dynamic_cast<TfrmConnectionModeInput&>(AForm).rbSocket->isChecked(); });
    TfrmConnectionModeInput form;
    form.Open("VENDITE");
    EXPECT_EQ(remote, c.Remote) << c.Stored;
  }
  Steps.push_back([](TfrmDialogForm& AForm) {
    auto& form = dynamic_cast<TfrmConnectionModeInput&>(AForm);
    form.rbSocket->setChecked(true);
    QTest::mouseClick(form.pbOk, Qt::LeftButton);
  });
  TfrmConnectionModeInput form;
  // The loop ended with 2 stored, so the dialog starts on local; the 1 read back below can come
  // only from this Ok.
  ASSERT_EQ(form.Open("VENDITE"), TSModalResult::mrOk);
  EXPECT_EQ(form.ConnectionMode, TSConnectionMode::cmSocket);
  TSRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(Product().RegistryKey(TSProductRegistryKey::prkConnectionModes)));
  EXPECT_EQ(registry.ReadInteger("VENDITE"), 1);
  // Closed because the same object opens the key again further down, after the dialog has written
  // a new value.
  registry.CloseKey();

  // The model's question names the data warehouse, whose remembered choice is proposed.
  bool proposedRemote = false;
  Steps.push_back([&](TfrmDialogForm& AForm) {
    auto& form = dynamic_cast<TfrmConnectionModeInput&>(AForm);
    proposedRemote = form.rbSocket->isChecked();
    form.rbLocal->setChecked(true);
    QTest::mouseClick(form.pbOk, Qt::LeftButton);
  });
  // Starts as the opposite of the answer, so finding cmLan afterwards proves that the call wrote
  // it.
  TSConnectionMode mode = TSConnectionMode::cmSocket;
  ASSERT_TRUE(ShellLoginUI().InputConnectionMode(&Warehouse, mode));
  EXPECT_TRUE(proposedRemote);
  EXPECT_EQ(mode, TSConnectionMode::cmLan);
  ASSERT_TRUE(registry.OpenKeyReadOnly(Product().RegistryKey(TSProductRegistryKey::prkConnectionModes)));
  EXPECT_EQ(registry.ReadInteger("VENDITE"), 0);
}

TEST_F(LoginDialogs, ConnectAsReturnsTheChosenUserOrIgnoreForTheCurrentOne) {
  // The list is sorted: users are found by their node's data.
  const auto nodeOf = [](TfrmPlayGroundUser& AForm, TSUser* AUser) -> TSVirtualNode* {
    TSVirtualNode* root = AForm.vtvUsers->RootNode();
    for (int i = 0; i < root->ChildCount(); ++i)
      if (root->Child(i)->Data.value<void*>() == AUser) return root->Child(i);
    return nullptr;
  };
  // Builds a step that selects AUser, sets the work area box and presses Ok. A null AUser leaves
  // the dialog's own selection alone.
  const auto choose = [&](TSUser* AUser, bool AKeep) {
    return [=](TfrmDialogForm& AForm) {
      auto& form = dynamic_cast<TfrmPlayGroundUser&>(AForm);
      if (AUser) {
        form.vtvUsers->clearSelection();
        form.vtvUsers->SetSelected(nodeOf(form, AUser), true);
      }
      form.cbKeepWorkArea->setChecked(AKeep);
      QTest::mouseClick(form.pbOk, Qt::LeftButton);
    };
  };
  // Nobody chosen: the dialog asks for a user and stays open.
  Steps.push_back([&](TfrmDialogForm& AForm) {
    auto& form = dynamic_cast<TfrmPlayGroundUser&>(AForm);
    EXPECT_EQ(form.vtvUsers->RootNode()->ChildCount(), 2);
    EXPECT_EQ(form.vtvUsers->Model().Text(nodeOf(form, Mario), 0), u"Mario");
    // The user passed to Open is selected from the start, so the selection must be cleared to
    // reach the case of nobody chosen.
    EXPECT_TRUE(form.vtvUsers->IsSelected(nodeOf(form, Mario)));
    form.vtvUsers->clearSelection();
    QTest::mouseClick(form.pbOk, Qt::LeftButton);
    EXPECT_EQ(form.result(), TSModalResult::mrNone);
    choose(Anna, true)(AForm);
  });
  TfrmPlayGroundUser first;
  EXPECT_EQ(first.Open(Warehouse, Mario), TSModalResult::mrOk);
  EXPECT_EQ(first.PlayGroundUser, Anna);
  EXPECT_TRUE(TfrmPlayGroundUser::KeepWorkArea());
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9877)}));
  // The flag is shared by every opening; the current user gives Ignore.
  bool keepShown = false;
  Steps.push_back([&](TfrmDialogForm& AForm) {
    keepShown = dynamic_cast<TfrmPlayGroundUser&>(AForm).cbKeepWorkArea->isChecked();
    // Anna is the current user and stays selected, so Ok gives Ignore. The box is unticked as
    // well, and the check of KeepWorkArea below shows that the flag is stored even with that
    // answer.
    choose(nullptr, false)(AForm);
  });
  TfrmPlayGroundUser second;
  EXPECT_EQ(second.Open(Warehouse, Anna), TSModalResult::mrIgnore);
  EXPECT_TRUE(keepShown);
  EXPECT_FALSE(TfrmPlayGroundUser::KeepWorkArea());
}

}  // namespace
