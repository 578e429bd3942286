// A query of the demo on the view page of the program's main window, the demo on a database
// server whose administrator ends the program's session (KILL on MariaDB, the attachment
// deleted from MON$ATTACHMENTS on Firebird, pg_terminate_backend on PostgreSQL): F5, as the
// user presses it, may fail once with the server's word, and the next run connects again and
// shows the database's figures.
#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "../demo/demochecks.h"
#include "../demo/demotarget.h"
#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "foundation/datetime.h"
#include "foundation/dialect.h"
#include "foundation/product.h"
#include "gui/grid.h"
#include "platform/registry.h"
#include "query/column.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "shell/pellam.h"
#include "shownamounts.h"
#include "support/gridreader.h"
#include "support/italiannumber.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"
#include "support/windowsystem.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The native targets on a server whose sessions an administrator can end.
std::vector<int> SessionServerTargets() {
  std::vector<int> targets;
  for (int i = 0; i < EngineTargets().size(); ++i)
    if (!EngineTargets()[i].EndSessionCommand.isEmpty() && !EngineTargets()[i].Name.startsWith(u"ODBC_"_s))
      targets.push_back(i);
  return targets;
}

// The main window on the demo written for the target, with a query of the amounts of 2011 by
// region open on its view page.
class LostConnectionRun : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(Target());
    TSDemoTarget& demo = WrittenDemoTarget(Target());
    ASSERT_TRUE(demo.Claim(Turn)) << demo.Error.toStdString();
    InstallKernelObjectModel();
    InstallDisplays();
    InstallDesigner();
    FSavedHomePath = Product().HomePath;
    Product().HomePath = demo.Folder.path();
    TSRegistry registry;
    for (TSProductRegistryKey key : {TSProductRegistryKey::prkPreferences, TSProductRegistryKey::prkRecentFileList})
      registry.DeleteKey(Product().RegistryKey(key));
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    TSGUIPrefsOptions& options = Main->UserPrefs().GUIPrefs.Options;
    options.Include(TSGUIPrefsOption::gpoActivateDemo);
    options.Include(TSGUIPrefsOption::gpoSkipLoginOnStartup);
    Main->resize(1200, 800);
    Main->show();
    ASSERT_TRUE(Main->Open());
    for (TSDatawarehouse* datawarehouse : Main->Datawarehouses())
      if (datawarehouse->IsDemo) Demo = datawarehouse;
    ASSERT_NE(Demo, nullptr);
    Shell = std::make_unique<TSScriptedShell>();
    Shell->Logins << std::pair{QString::fromUtf16(DemoAdminUser), TSProduct::DefaultDemoAdminPassword()};
    ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {})) << Ui.DialogTexts().join(u'\n').toStdString();
    ASSERT_TRUE(DocumentHost().OpenDatamart(Sales()));
    const QString path = Dir.filePath(u"regioni.sqry"_s);
    {
      TSQueryFile author;
      auto* tpl = Sales()->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s);
      ASSERT_TRUE(author.LoadFromKernelObject(static_cast<TSKernelObject*>(tpl)));
      TSRequest& request = *author.GetQuery()->Request;
      request.LevelEntities.Clear();
      request.QuantityEntities.Clear();
      request.LevelEntities.Add(Sales()->Library->Dimensions.FindByCode(u"REGIONE"_s));
      request.QuantityEntities.Add(Sales()->Library->Measures.FindByCode(u"IMPORTO"_s));
      request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
      ASSERT_TRUE(author.SaveToFile(path));
      author.UnlockFile();
    }
    ASSERT_TRUE(Main->OpenCustomFiles({path})) << Ui.DialogTexts().join(u'\n').toStdString();
    Window = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
    ASSERT_NE(Window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    Main->UpdateBar();
    Main->Command(u"mniViewPage"_s)->trigger();
    ASSERT_EQ(PageMode(), TSPageMode::pmView) << Ui.DialogTexts().join(u'\n').toStdString();
  }
  void TearDown() override {
    Shell.reset();
    Main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UninstallDesigner();
    if (!FSavedHomePath.isNull()) Product().HomePath = FSavedHomePath;
  }

  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  TSDatamart* Sales() const {
    return static_cast<TSDatamart*>(Demo->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
  }
  TSDatabaseEngine& Engine() const { return *Sales()->Database->DatabaseEngine(); }
  TSPageMode PageMode() const { return Window->QueryFrame->PageMode(); }
  // The amounts of 2011 by region as the server sums them, written as the grid writes them.
  QStringList ServerRegionAmounts() const {
    const QString select = QuoteDemoNames(
        u"select P.COD_REGIONE, sum(V.IMPORTO) from VENDITE V join CLIENTI C on C.COD_CLIENTE = V.COD_CLIENTE "
        u"join PROVINCE P on P.COD_PROVINCIA = C.COD_PROVINCIA "
        u"where V.GIORNO >= '2011-01-01' and V.GIORNO < '2012-01-01' group by P.COD_REGIONE"_s,
        [this](const QString& AName) { return QuoteDBMSName(Sales()->Database->DBMSKind, AName); });
    QStringList amounts;
    if (!Engine().ExecSelect(select, false)) {
      ADD_FAILURE() << Engine().ErrorMessage.toStdString() << "\n" << select.toStdString();
      return amounts;
    }
    for (bool isNull = false; !Engine().Eof; Engine().NextRecord())
      amounts << ItalianNumber(Engine().GetDouble(1, isNull, false), 2);
    Engine().CloseSelect();
    amounts.sort();
    return amounts;
  }
  // The amounts the grid shows in the rows of the regions, sorted.
  QStringList ShownRegionAmounts() const {
    return test::ShownRegionAmounts(
        dynamic_cast<TSResponseSheetFrame*>(Window->QueryFrame->ResponseFrame->CurrentResponseSheetFrame()));
  }
  // The key that runs the query again where the window is: F5 on the view page, F12
  // (Esegui) on the design page a failed run goes back to; pressed as the window system
  // hands it over, and the messages of the run answered.
  void PressRunAgain() {
    QueueWindowSystemKey(Main.get(), PageMode() == TSPageMode::pmView ? Qt::Key_F5 : Qt::Key_F12);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    DrainDeferredMessages();
  }

  TSScriptedMessageUI Ui;
  std::optional<TSDatabaseTurn> Turn;
  QTemporaryDir Dir;
  std::unique_ptr<TfrmPellam> Main;
  std::unique_ptr<TSScriptedShell> Shell;
  TSDatawarehouse* Demo = nullptr;
  TfrmQuery* Window = nullptr;

 private:
  QString FSavedHomePath;
};

TEST_P(LostConnectionRun, AfterTheServerEndedTheSessionTheNextRunShowsTheFiguresAgain) {
  const QStringList expected = ServerRegionAmounts();
  ASSERT_GT(expected.size(), 3);
  ASSERT_EQ(ShownRegionAmounts(), expected);
  Ui.Dialogs.clear();
  QString error;
  ASSERT_TRUE(EndSession(Target(), Engine(), error)) << error.toStdString();

  // The first run after it may be the one that finds the session gone, and says so.
  PressRunAgain();
  const QStringList firstSaid = Ui.TakeShownTexts();
  if (PageMode() == TSPageMode::pmView && firstSaid.isEmpty()) {
    EXPECT_EQ(ShownRegionAmounts(), expected);
    return;
  }
  EXPECT_FALSE(firstSaid.isEmpty()) << "a failed run says why";
  PressRunAgain();
  const QStringList secondSaid = Ui.TakeShownTexts();
  EXPECT_TRUE(secondSaid.isEmpty()) << secondSaid.join(u'\n').toStdString() << "\nafter:\n"
                                    << firstSaid.join(u'\n').toStdString();
  ASSERT_EQ(PageMode(), TSPageMode::pmView);
  EXPECT_EQ(ShownRegionAmounts(), expected);
}

INSTANTIATE_TEST_SUITE_P(Servers, LostConnectionRun, testing::ValuesIn(SessionServerTargets()),
                         [](const testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
}  // namespace ulmaro::test
