// The program's main window on the demo (a home of its own with the SQLite demo, Admin
// logged in to the sales datamart) with a query the user saved before opened and run on
// its view page; a test chooses what the query asks, the amounts of 2011 by region unless
// it says otherwise.
#pragma once

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "gui/barmanager.h"
#include "foundation/datetime.h"
#include "foundation/product.h"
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
#include "support/demohome.h"
#include "support/requestdesigner.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

template <class TTest>
class TSDemoQueryMainWindowTest : public TTest {
 protected:
  void SetUp() override {
    Home = OwnSQLiteHome();
    ASSERT_TRUE(Home->Written) << Home->Error.toStdString();
    InstallKernelObjectModel();
    InstallDisplays();
    InstallDesigner();
    FSavedHomePath = Product().HomePath;
    Product().HomePath = Home->Folder.path();
    // The main window applies its preferences to the process-wide bar settings; the next
    // test in this process starts from the settings this one found.
    FSavedBarSettings = BarSettings();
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
    const QString path = Dir.filePath(QStringLiteral("regioni.sqry"));
    {
      TSQueryFile author;
      auto* tpl = sales->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE"));
      ASSERT_TRUE(author.LoadFromKernelObject(static_cast<TSKernelObject*>(tpl)));
      ShapeRequest(*sales, *author.GetQuery()->Request);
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
    BarSettings() = FSavedBarSettings;
  }

  // What the saved query asks: the amounts of 2011 by region unless a test says otherwise.
  virtual void ShapeRequest(TSDatamart& ASales, TSRequest& ARequest) {
    ARequest.LevelEntities.Clear();
    ARequest.QuantityEntities.Clear();
    ARequest.LevelEntities.Add(ASales.Library->Dimensions.FindByCode(QStringLiteral("REGIONE")));
    ARequest.QuantityEntities.Add(ASales.Library->Measures.FindByCode(QStringLiteral("IMPORTO")));
    ARequest.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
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
  TSBarSettings FSavedBarSettings;
};

}  // namespace ulmaro::test
