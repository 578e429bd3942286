// A query document of the demo on the view page of the program's main window, reached on the
// LAN or through the remote access service, while its response is closed by a failed run:
// the main window resized while the messages of the run show over the sheet (the database
// locked by another connection) reads nothing that the closed response freed, and the next
// run shows the database's figures. And the idle work (a request handed over by another
// program) waits for the switch to the view page to end.
#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

#include "demodatabase.h"
#include "demomodel.h"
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
#include "gui/grid.h"
#include "platform/registry.h"
#include "query/column.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/remoteaccess.h"
#include "shell/pellam.h"
#include "support/gridreader.h"
#include "support/italiannumber.h"
#include "support/requestdesigner.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"
#include "support/warehouseservice.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The amounts of 2011 by region, as the embedded database sums them.
QStringList ClosedViewsRegionAmounts(const QString& ADatabasePath) {
  QStringList amounts;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(ADatabasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return amounts;
  }
  const char* select =
      "select sum(V.\"IMPORTO\") from \"VENDITE\" V "
      "join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
      "join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
      "where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01' group by P.\"COD_REGIONE\"";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, select, -1, &statement, nullptr) == SQLITE_OK)
    while (sqlite3_step(statement) == SQLITE_ROW) amounts << ItalianNumber(sqlite3_column_double(statement, 0), 2);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  amounts.sort();
  return amounts;
}

// Another program's connection that holds the database's exclusive lock until it goes.
class TSClosedViewsDatabaseLock {
 public:
  explicit TSClosedViewsDatabaseLock(const QString& APath) {
    sqlite3_open_v2(APath.toUtf8().constData(), &FDB, SQLITE_OPEN_READWRITE, nullptr);
    Locked = sqlite3_exec(FDB, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~TSClosedViewsDatabaseLock() {
    sqlite3_exec(FDB, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(FDB);
  }
  bool Locked = false;

 private:
  sqlite3* FDB = nullptr;
};

// The parameter: whether the demo is reached through the remote access service.
class ClosedResponseViews : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    Home = OwnSQLiteHome();
    ASSERT_TRUE(Home->Written) << Home->Error.toStdString();
    DatabasePath = DemoDatabasePath(Home->Demo());
    InstallKernelObjectModel();
    InstallDisplays();
    InstallDesigner();
    FSavedHomePath = Product().HomePath;
    Product().HomePath = Home->Folder.path();
    TSRegistry registry;
    for (TSProductRegistryKey key : {TSProductRegistryKey::prkPreferences, TSProductRegistryKey::prkRecentFileList})
      registry.DeleteKey(Product().RegistryKey(key));
    if (GetParam()) {
      auto database = std::make_unique<TSDatabase>();
      ConfigureDemoSQLite(*database);
      database->DatabaseName = DatabasePath;
      Served = std::make_unique<TSWarehouseService>(Home->Demo(), std::move(database));
      ASSERT_TRUE(Served->Error.isEmpty()) << Served->Error.toStdString();
    }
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
    if (Served) Served->Reach(*Demo->Connection);
    Shell = std::make_unique<TSScriptedShell>();
    Shell->Logins << std::pair{QString::fromUtf16(DemoAdminUser), TSProduct::DefaultDemoAdminPassword()};
    ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {})) << Ui.DialogTexts().join(u'\n').toStdString();
    auto* sales = static_cast<TSDatamart*>(Demo->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
    ASSERT_TRUE(sales && DocumentHost().OpenDatamart(sales));
    ASSERT_EQ(Served != nullptr, dynamic_cast<TSRemoteAccessEngine*>(sales->Database->DatabaseEngine()) != nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    // The amounts of 2011 by region, in a file the user opens.
    const QString path = Dir.filePath(u"regioni.sqry"_s);
    {
      TSQueryFile author;
      auto* tpl = sales->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s);
      ASSERT_TRUE(author.LoadFromKernelObject(static_cast<TSKernelObject*>(tpl)));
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
    Window = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
    ASSERT_NE(Window, nullptr);
    Choose("mniViewPage");
    ASSERT_EQ(Window->QueryFrame->PageMode(), TSPageMode::pmView) << Ui.DialogTexts().join(u'\n').toStdString();
    Expected = ClosedViewsRegionAmounts(DatabasePath);
    ASSERT_GT(Expected.size(), 3);
    EXPECT_EQ(ShownRegionAmounts(), Expected);
    Ui.Dialogs.clear();
  }
  void TearDown() override {
    Shell.reset();
    Main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UninstallDesigner();
    Served.reset();
    if (!FSavedHomePath.isNull()) Product().HomePath = FSavedHomePath;
  }

  void Choose(const char* AName) {
    Main->UpdateBar();
    QAction* action = Main->Command(QLatin1String(AName));
    ASSERT_TRUE(action && action->isEnabled()) << AName;
    action->trigger();
  }
  TSResponseSheetFrame* SheetFrame() const {
    return dynamic_cast<TSResponseSheetFrame*>(Window->QueryFrame->ResponseFrame->CurrentResponseSheetFrame());
  }
  TSResponse& Response() const { return *Window->QueryFrame->Query()->Response; }
  // The amounts the grid shows in the rows of the regions, sorted.
  QStringList ShownRegionAmounts() const {
    QStringList amounts;
    TSResponseSheetFrame* frame = SheetFrame();
    TSResponseSheet* sheet = frame ? frame->ResponseSheet() : nullptr;
    if (!sheet || !sheet->Opened() || sheet->Levels.size() < 2) return amounts;
    const TSGridReader reader(*frame->grGrid, *sheet);
    for (const TSGridShownRow& row : reader.LevelRows(sheet->Levels[1].get()))
      amounts << row.Texts([](const TSColumn& AColumn) { return AColumn.GetKind() == TSColumnKind::ckQuantity; });
    amounts.sort();
    return amounts;
  }
  // The main window made smaller or larger by the window system, and the events that
  // follow delivered: the document window, its page and its sheet frame follow.
  void ResizeMainWindow() {
    Grown = !Grown;
    const QSize before = SheetFrame()->size();
    Main->resize(Main->size() + (Grown ? QSize(80, 60) : QSize(-80, -60)));
    QCoreApplication::processEvents();
    if (SheetFrame()->size() != before) ++FrameResizes;
  }

  TSScriptedMessageUI Ui;
  std::unique_ptr<TSDemoHome> Home;
  QString DatabasePath;
  QTemporaryDir Dir;
  std::unique_ptr<TSWarehouseService> Served;
  std::unique_ptr<TfrmPellam> Main;
  std::unique_ptr<TSScriptedShell> Shell;
  TSDatawarehouse* Demo = nullptr;
  TfrmQuery* Window = nullptr;
  QStringList Expected;
  bool Grown = false;
  int FrameResizes = 0;

 private:
  QString FSavedHomePath;
};

// F5 with the database locked by another program: the run fails after the busy time, and
// while its messages show over the sheet the user resizes the main window. Once the lock is
// gone the view page runs again and shows the database's figures.
TEST_P(ClosedResponseViews, AResizeWhileAFailedRunIsToldReadsNothingFreed) {
  auto lock = std::make_unique<TSClosedViewsDatabaseLock>(DatabasePath);
  ASSERT_TRUE(lock->Locked);
  Ui.DuringDialog = [this] { ResizeMainWindow(); };
  Choose("mniRefreshViewFrame");
  DrainDeferredMessages();
  Ui.DuringDialog = nullptr;
  const QStringList said = Ui.TakeShownTexts();
  EXPECT_TRUE(said.contains(SplitMessageMarkup(GetEventMessage(9471)).Text)) << said.join(u'\n').toStdString();
  EXPECT_GE(FrameResizes, 1) << "the sheet frame followed the main window";
  EXPECT_EQ(Window->QueryFrame->PageMode(), TSPageMode::pmDesign);
  lock.reset();
  Choose("mniViewPage");
  ASSERT_EQ(Window->QueryFrame->PageMode(), TSPageMode::pmView) << Ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_EQ(ShownRegionAmounts(), Expected);
}

// A request handed over while the document switches to its view page: the idle work that
// opens it runs once the switch is over, not inside the switch's own event loops.
TEST_P(ClosedResponseViews, AQueuedRequestOpensOnlyOnceTheSwitchToTheViewPageIsOver) {
  Choose("mniDesignPage");
  ASSERT_EQ(Window->QueryFrame->PageMode(), TSPageMode::pmDesign);
  // What it asks is beside the point (no query: it is refused with a message).
  const QString request = uR"(<?xml version="1.0"?><request name="altro"/>)"_s;
  EXPECT_EQ(Main->CopyDataRequest(0, request), 0);
  ASSERT_EQ(Main->XMLOpenQueue().size(), 1);
  Choose("mniViewPage");
  EXPECT_EQ(Window->QueryFrame->PageMode(), TSPageMode::pmView);
  EXPECT_EQ(Main->XMLOpenQueue().size(), 1) << "the idle work ran inside the switch";
  EXPECT_TRUE(QTest::qWaitFor([this] { return Main->XMLOpenQueue().isEmpty(); }, 10000));
  DrainDeferredMessages();
  Ui.Dialogs.clear();
}

INSTANTIATE_TEST_SUITE_P(Modes, ClosedResponseViews, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& AInfo) { return AInfo.param ? "Socket" : "Lan"; });

}  // namespace
}  // namespace ulmaro::test
