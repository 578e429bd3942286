// The program started from its build folder, which holds only the demo: the demo is the
// one data warehouse listed, and the start-up opens it through its login, proposed with
// "Admin" and the demo password.
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/buttonedit.h"
#include "repository/user.h"
#include "shell/login.h"
#include "shellfixture.h"
#include "support/dataaccessenvironment.h"

namespace {

using namespace ulmaro::test;

class DemoAtStartUp : public testing::Test {
 protected:
  void SetUp() override {
    // The program's folder as the build leaves it: the program and the demo beside it.
    ASSERT_TRUE(CopyFolderTree(QStringLiteral(ULMARO_DEMO_FOLDER), Home.filePath(QStringLiteral("Demo"))));
    SavedHome = Product().HomePath;
    Product().HomePath = Home.path();
    SetLoginUI(&ShellLoginUI());
    SetDataAccessUI(&ShellLoginUI());
    SetDemoAdminPassword(TSProduct::DefaultDemoAdminPassword());
    TfrmTestPellam::ForgetStoredPrefs();
  }
  void TearDown() override {
    SetShellDialogScript(nullptr);
    SetDemoAdminPassword({});
    SetDataAccessUI(nullptr);
    SetLoginUI(nullptr);
    Product().HomePath = SavedHome;
  }

  TSScriptedMessageUI Ui;
  QTemporaryDir Home;
  QString SavedHome;
};

TEST_F(DemoAtStartUp, TheDemoAloneIsListedAndOpensThroughItsProposedLogin) {
  QStringList seen;
  // The user accepts what the login proposes.
  SetShellDialogScript([&](TfrmDialogForm& AForm) {
    auto* login = dynamic_cast<TfrmLogin*>(&AForm);
    ASSERT_NE(login, nullptr) << AForm.windowTitle().toStdString();
    seen << login->windowTitle() << login->txtUserCode->text() << login->txtPassword->text();
    login->pbOkClick();
  });
  TfrmPellam form;
  ASSERT_TRUE(form.Init());
  ASSERT_TRUE(form.Open());
  ASSERT_EQ(form.Datawarehouses().size(), 1);
  TSDatawarehouse* demo = form.Datawarehouses().constFirst();
  EXPECT_TRUE(demo->IsDemo);
  EXPECT_EQ(seen, QStringList({"Login a Demo", "Admin", TSProduct::DefaultDemoAdminPassword()}));
  ASSERT_TRUE(demo->States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(form.PrimaryDatawarehouse(), demo);
  ASSERT_NE(demo->GetLoginUser(), nullptr);
  EXPECT_EQ(demo->GetLoginUser()->GetCode(), u"Admin");
  // Its one datamart opened with it.
  ASSERT_NE(form.PrimaryDatamart(), nullptr);
  EXPECT_TRUE(form.PrimaryDatamart()->IsDemo);
  EXPECT_TRUE(form.isEnabled());
  DrainDeferredMessages();
  EXPECT_TRUE(Ui.Dialogs.isEmpty()) << Ui.Dialogs[0].Text.toStdString();
}

TEST_F(DemoAtStartUp, ARefusedDemoLoginLeavesTheWindowUsableWithNothingOpen) {
  // Someone changed the password setting: the proposal is refused, then the user cancels.
  SetDemoAdminPassword(QStringLiteral("non-questa"));
  int logins = 0;
  SetShellDialogScript([&](TfrmDialogForm& AForm) {
    if (++logins == 1)
      dynamic_cast<TfrmInputForm&>(AForm).pbOkClick();
    else
      AForm.reject();
  });
  TfrmPellam form;
  ASSERT_TRUE(form.Init());
  ASSERT_TRUE(form.Open());
  EXPECT_EQ(logins, 2);  // a wrong password asks again
  TSDatawarehouse* demo = form.Datawarehouses().constFirst();
  EXPECT_FALSE(demo->States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(form.PrimaryDatawarehouse(), nullptr);
  EXPECT_TRUE(form.isEnabled());
  DrainDeferredMessages();
  ASSERT_FALSE(Ui.Dialogs.isEmpty());
  EXPECT_EQ(Ui.Dialogs[0].Text, GetEventMessage(9716));
}

}  // namespace
