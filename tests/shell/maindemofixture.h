// The program's main window on the demo data warehouse as a user's first start opens it
// (the demo activated, no login at start), with the logins and messages scripted: the base
// of the tests that open the demo's documents through the main window.
#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "../demo/demotarget.h"

#include "demomodel.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "query/kernelobjectmodel.h"
#include "query/queryfile.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "notedocument.h"
#include "shellfixture.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

class TSMainWindowOnTheDemo : public testing::Test {
 protected:
  void SetUp() override {
    const QString home = DemoHome();
    ASSERT_FALSE(home.isEmpty());
    // As the program does at start-up: templates and themes open through the query model.
    InstallKernelObjectModel();
    FSavedHomePath = Product().HomePath;
    FHomeSet = true;
    Product().HomePath = home;
    TfrmTestPellam::ForgetStoredPrefs();
    Form = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Form->Init());
    TSGUIPrefsOptions& options = Form->UserPrefs().GUIPrefs.Options;
    options.Include(TSGUIPrefsOption::gpoActivateDemo);
    options.Include(TSGUIPrefsOption::gpoSkipLoginOnStartup);
    AdjustPrefs(Form->UserPrefs());
    Form->show();
    ASSERT_TRUE(Form->Open());
    for (TSDatawarehouse* datawarehouse : Form->Datawarehouses())
      if (datawarehouse->IsDemo) Demo = datawarehouse;
    ASSERT_NE(Demo, nullptr);
    Shell = std::make_unique<TSScriptedShell>();
  }
  void TearDown() override {
    Shell.reset();
    Form.reset();
    FlushDeletes();
    if (FHomeSet) Product().HomePath = FSavedHomePath;
  }
  // The home folder of the demo the window opens: the embedded one the program shares, unless
  // a test names another (empty, with a failure added, when it cannot be had).
  virtual QString DemoHome() {
    EXPECT_TRUE(SQLiteHome().Written) << SQLiteHome().Error.toStdString();
    return SQLiteHome().Written ? SQLiteHome().Folder.path() : QString();
  }
  // The test's own preferences, set before the main window opens the repository.
  virtual void AdjustPrefs(TSUserPrefs& APrefs) { (void)APrefs; }

  TSDatamart* Sales() const { return static_cast<TSDatamart*>(Demo->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart))); }
  TSTemplate* SalesTemplate() const {
    return static_cast<TSTemplate*>(Sales()->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE")));
  }
  // The next login asked for answers AUser with the demo's password.
  void Login(const QString& AUser) { Shell->Logins << std::pair{AUser, TSProduct::DefaultDemoAdminPassword()}; }
  // Forgets who logged in last, so that the next opening asks.
  void Logout() {
    Demo->Close();
    Demo->Connection->Credentials.UserCode.clear();
    Demo->Connection->Credentials.Password.clear();
  }
  static QString Message(int AId, const QStringList& AArgs = {}) {
    return SplitMessageMarkup(GetEventMessage(AId, AArgs)).Text;
  }
  // A query on the sales template, saved to the folder by the administrator.
  QString WriteQuery(const QString& AName) {
    Login(QString::fromUtf16(DemoAdminUser));
    EXPECT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {}));
    EXPECT_TRUE(DocumentHost().OpenDatamart(Sales()));
    const QString path = Dir.filePath(AName);
    TSQueryFile query;
    EXPECT_TRUE(SalesTemplate() && query.LoadFromKernelObject(SalesTemplate()));
    EXPECT_TRUE(query.SaveToFile(path));
    query.UnlockFile();
    return path;
  }

  TSScriptedMessageUI Ui;
  TSNoteWindows Windows;
  QTemporaryDir Dir;
  std::unique_ptr<TfrmPellam> Form;
  std::unique_ptr<TSScriptedShell> Shell;
  TSDatawarehouse* Demo = nullptr;

 private:
  QString FSavedHomePath;
  bool FHomeSet = false;  // restored only once the test set it
};

// The same window on the demo written for an engine target (the test's parameter, an index
// into EngineTargets()): the embedded database, or a server's tables, its turn held.
class TSMainWindowOnTheDemoTarget : public TSMainWindowOnTheDemo, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(Target());
    TSMainWindowOnTheDemo::SetUp();
  }
  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  bool Embedded() const { return Target().Name == QStringLiteral("SQLite"); }
  QString DemoHome() override {
    if (Embedded()) return TSMainWindowOnTheDemo::DemoHome();
    TSDemoTarget& demo = WrittenDemoTarget(Target());
    if (demo.Claim(Turn)) return demo.Folder.path();
    ADD_FAILURE() << demo.Error.toStdString();
    return {};
  }
  std::optional<TSDatabaseTurn> Turn;
};

// The name of a target's instance of a test.
inline std::string DemoTargetName(const testing::TestParamInfo<int>& AInfo) {
  return EngineTargets()[AInfo.param].Name.toStdString();
}

}  // namespace ulmaro::test
