// The program ends while two query windows of the demo show their sheets (one a copy made
// with "Duplica"), the first one in front with the control panel open on its sheet: by Esci,
// by the window system's close and by SIGTERM. The document files close with the main
// window, and no window whose document closed is brought forward again while the windows
// go, so nothing reads the sheets they freed.
#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "designer/controlpanel.h"
#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "foundation/datetime.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/chrometabs.h"
#include "platform/registry.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/scenery.h"
#include "repository/datamart.h"
#include "repository/kernelobject.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "shell/customform.h"
#include "shell/pellam.h"
#include "shell/shellapplication.h"
#include "support/demohome.h"
#include "support/requestdesigner.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"
#include "support/windowsystem.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// How the user ends the program.
enum class TSQuitWay { qwExit, qwWindowSystemClose, qwTermination };

std::string QuitWayName(const testing::TestParamInfo<TSQuitWay>& AInfo) {
  switch (AInfo.param) {
    case TSQuitWay::qwExit: return "Esci";
    case TSQuitWay::qwWindowSystemClose: return "WindowSystemClose";
    case TSQuitWay::qwTermination: return "Sigterm";
  }
  return {};
}

class QuitWithTwoQueryTabs : public testing::TestWithParam<TSQuitWay> {
 protected:
  void SetUp() override {
    Home = OwnSQLiteHome();
    ASSERT_TRUE(Home->Written) << Home->Error.toStdString();
    InstallKernelObjectModel();
    InstallDisplays();
    InstallDesigner();
    FSavedHomePath = Product().HomePath;
    Product().HomePath = Home->Folder.path();
    TSRegistry registry;
    for (TSProductRegistryKey key : {TSProductRegistryKey::prkPreferences, TSProductRegistryKey::prkRecentFileList})
      registry.DeleteKey(Product().RegistryKey(key));
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    TSGUIPrefsOptions& options = Main->UserPrefs().GUIPrefs.Options;
    options.Include(TSGUIPrefsOption::gpoActivateDemo);
    options.Include(TSGUIPrefsOption::gpoSkipLoginOnStartup);
    Main->resize(1100, 760);
    Main->show();
    ASSERT_TRUE(Main->Open());
    TSDatawarehouse* demo = nullptr;
    for (TSDatawarehouse* datawarehouse : Main->Datawarehouses())
      if (datawarehouse->IsDemo) demo = datawarehouse;
    ASSERT_NE(demo, nullptr);
    Shell = std::make_unique<TSScriptedShell>();
    Shell->Logins << std::pair{QString::fromUtf16(DemoAdminUser), TSProduct::DefaultDemoAdminPassword()};
    ASSERT_TRUE(DocumentHost().OpenDatawarehouse(demo, {}, {})) << Ui.DialogTexts().join(u'\n').toStdString();
    auto* sales = static_cast<TSDatamart*>(demo->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
    ASSERT_TRUE(sales && DocumentHost().OpenDatamart(sales)) << Ui.DialogTexts().join(u'\n').toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    // A query the user saved before, opened and run.
    const QString path = Dir.filePath(u"regioni.sqry"_s);
    {
      TSQueryFile author;
      auto* tpl = sales->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s);
      ASSERT_TRUE(author.LoadFromKernelObject(static_cast<TSKernelObject*>(tpl)));
      // The amounts of 2011 by region.
      TSRequest& request = *author.GetQuery()->Request;
      request.LevelEntities.Clear();
      request.QuantityEntities.Clear();
      request.LevelEntities.Add(sales->Library->Dimensions.FindByCode(u"REGIONE"_s));
      request.QuantityEntities.Add(sales->Library->Measures.FindByCode(u"IMPORTO"_s));
      request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
      ASSERT_TRUE(author.SaveToFile(path));
      author.UnlockFile();
    }
    ASSERT_TRUE(Main->OpenCustomFiles({path})) << Ui.DialogTexts().join(u'\n').toStdString();
    Choose("mniViewPage");
    ASSERT_TRUE(SheetFrameOf(Main->CurrentCustomForm())) << Ui.DialogTexts().join(u'\n').toStdString();
    Ui.Dialogs.clear();
  }
  void TearDown() override {
    Shell.reset();
    Main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UninstallDesigner();
    if (!FSavedHomePath.isNull()) Product().HomePath = FSavedHomePath;
  }

  void Choose(const char* AName) {
    Main->UpdateBar();
    QAction* action = Main->Command(QLatin1String(AName));
    ASSERT_TRUE(action && action->isEnabled()) << AName;
    action->trigger();
  }
  static TSResponseSheetFrame* SheetFrameOf(TfrmCustom* AWindow) {
    auto* window = dynamic_cast<TfrmQuery*>(AWindow);
    if (!window || window->QueryFrame->PageMode() != TSPageMode::pmView) return nullptr;
    return dynamic_cast<TSResponseSheetFrame*>(window->QueryFrame->ResponseFrame->CurrentResponseSheetFrame());
  }

  TSScriptedMessageUI Ui;
  std::unique_ptr<TSDemoHome> Home;
  QTemporaryDir Dir;
  std::unique_ptr<TfrmPellam> Main;
  std::unique_ptr<TSScriptedShell> Shell;

 private:
  QString FSavedHomePath;
};

TEST_P(QuitWithTwoQueryTabs, TheWindowsGoWithoutBringingAClosedDocumentForward) {
  // File → Duplica: a second tab on the same query, in front.
  TfrmCustom* first = Main->CurrentCustomForm();
  Choose("mniCloneCustomForm");
  ASSERT_EQ(CustomForms().size(), 2);
  ASSERT_NE(Main->CurrentCustomForm(), first);
  // A click on the first tab, then F9 on its sheet.
  ASSERT_EQ(Main->TabIndexOf(first), 0);
  QueueWindowSystemClick(Main->ctCardsBar, Main->ctCardsBar->tabRect(0).center());
  QCoreApplication::processEvents();
  ASSERT_EQ(Main->CurrentCustomForm(), first);
  Choose("mniControlPanel");
  ASSERT_NE(ControlPanelIfMade(), nullptr);
  ASSERT_NE(ControlPanelIfMade()->ResponseSheet(), nullptr);
  ASSERT_EQ(ControlPanelIfMade()->ResponseSheetFrame(), SheetFrameOf(first));

  // A copy no file holds yet is left unsaved when Esci asks about it.
  for (int i = 0; i < 2; ++i) Ui.QueueAnswer(TSMsgAnswer::No);
  std::unique_ptr<TSTerminationWatcher> watcher;
  switch (GetParam()) {
    case TSQuitWay::qwExit: Choose("mniExit"); break;
    case TSQuitWay::qwWindowSystemClose:
      QueueWindowSystemClose(Main.get());
      QCoreApplication::processEvents();
      break;
    case TSQuitWay::qwTermination:
      watcher = std::make_unique<TSTerminationWatcher>();
      std::raise(SIGTERM);
      QTRY_VERIFY(Main->Closing());
      break;
  }
  ASSERT_TRUE(Main->Closing());
  EXPECT_FALSE(Main->isVisible());
  // The panel let go of the sheet its document freed.
  EXPECT_EQ(ControlPanelIfMade()->ResponseSheet(), nullptr);
  EXPECT_EQ(Main->CurrentCustomForm(), nullptr);
  // The program's end frees the main window with its document windows.
  Main.reset();
  EXPECT_TRUE(CustomForms().isEmpty());
  EXPECT_EQ(ControlPanelIfMade()->ResponseSheet(), nullptr);
  watcher.reset();
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitWithTwoQueryTabs,
                         testing::Values(TSQuitWay::qwExit, TSQuitWay::qwWindowSystemClose, TSQuitWay::qwTermination),
                         QuitWayName);

}  // namespace
}  // namespace ulmaro::test
