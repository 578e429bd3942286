// A query document of the demo on the view page of the program's main window, reached on the
// LAN or through the remote access service, while its response is closed by a failed run:
// the main window resized while the messages of the run show over the sheet (the database
// locked by another connection) reads nothing that the closed response freed, and the next
// run shows the database's figures; the same while the service holds the select of a
// refresh. While the task window exports the sheet, a resize neither moves the rows the
// export reads nor leaves the view on other rows. And the idle work (a request handed over
// by another program) waits for the switch to the view page to end.
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "demodatabase.h"
#include "demomodel.h"
#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/documenthost.h"
#include "formats/exportformat.h"
#include "formats/exportprefs.h"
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
#include "query/task.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datarange.h"
#include "repository/datawarehouse.h"
#include "repository/fact.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/remoteaccess.h"
#include "repository/sqlengine.h"
#include "repository/user.h"
#include "shell/antifreeze.h"
#include "shell/login.h"
#include "shell/exportlaunchers.h"
#include "shell/pellam.h"
#include "shell/taskform.h"
#include "shownamounts.h"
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

// Per region and province of 2011 ("region|province"), the amount the embedded database sums.
std::map<QString, double> ClosedViewsProvinceAmounts(const QString& ADatabasePath) {
  std::map<QString, double> amounts;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(ADatabasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return amounts;
  }
  const char* select =
      "select R.\"DES_REGIONE\", P.\"DES_PROVINCIA\", sum(V.\"IMPORTO\") from \"VENDITE\" V "
      "join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
      "join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
      "join \"REGIONI\" R on R.\"COD_REGIONE\" = P.\"COD_REGIONE\" "
      "where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01' "
      "group by R.\"DES_REGIONE\", P.\"DES_PROVINCIA\"";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, select, -1, &statement, nullptr) == SQLITE_OK)
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto text = [statement](int AColumn) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, AColumn))).trimmed();
      };
      amounts[text(0) + u'|' + text(1)] = sqlite3_column_double(statement, 2);
    }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return amounts;
}

bool IsQuantity(const TSColumn& AColumn) { return AColumn.GetKind() == TSColumnKind::ckQuantity; }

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

// The program's main window on the demo, reached on the LAN or through the remote access
// service, with a query file of the amounts of 2011 by the level entities given open on its
// view page.
class TSClosedViewsMain : public testing::Test {
 protected:
  void Start(bool ASocket, const QStringList& ALevelCodes, const QStringList& AMeasureCodes = {u"IMPORTO"_s}) {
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
    if (ASocket) {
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
    // The scripted shell stands in for the program's, which tells the main window of the
    // opened data warehouse: the window then keeps running events while it waits for the
    // service.
    Main->UpdateDatawarehouseStatus(Demo);
    ASSERT_EQ(AntiFreeze().Active(), ASocket);
    auto* sales = static_cast<TSDatamart*>(Demo->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
    ASSERT_TRUE(sales && DocumentHost().OpenDatamart(sales));
    if (WorkTables) sales->SQLEngine->Options.Include(TSSQLEngineOption::seUseTempTables);
    ASSERT_EQ(Served != nullptr, dynamic_cast<TSRemoteAccessEngine*>(sales->Database->DatabaseEngine()) != nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    // The amounts of 2011 by the levels given, in a file the user opens.
    const QString path = Dir.filePath(u"regioni.sqry"_s);
    {
      TSQueryFile author;
      auto* tpl = sales->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s);
      ASSERT_TRUE(author.LoadFromKernelObject(static_cast<TSKernelObject*>(tpl)));
      TSRequest& request = *author.GetQuery()->Request;
      request.LevelEntities.Clear();
      request.QuantityEntities.Clear();
      // The levels below the regions are offered in the extended mode.
      if (ALevelCodes.size() > 1) request.Options.Include(TSRequestOption::roExtendedMode);
      for (const QString& code : ALevelCodes) request.LevelEntities.Add(sales->Library->Dimensions.FindByCode(code));
      for (const QString& code : AMeasureCodes) request.QuantityEntities.Add(sales->Library->Measures.FindByCode(code));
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
    if (AMeasureCodes == QStringList{u"IMPORTO"_s}) EXPECT_EQ(ShownRegionAmounts(), Expected);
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
  QStringList ShownRegionAmounts() const { return test::ShownRegionAmounts(SheetFrame()); }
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
  // Queries of several facts run with a work table, which commands fill before the select.
  bool WorkTables = false;

 private:
  QString FSavedHomePath;
};

// The parameter: whether the demo is reached through the remote access service.
class ClosedResponseViews : public TSClosedViewsMain, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { Start(GetParam(), {u"REGIONE"_s}); }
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

// The dates of the demo's system tables as the embedded database holds them: the data range
// of a fact ("begin|end") and the load time of a family, as "yyyy-MM-dd hh:mm".
QString ClosedViewsSystemTableText(const QString& ADatabasePath, const char* ASelect) {
  QString text;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(ADatabasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, ASelect, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
      text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return text;
}

QString ClosedViewsDateText(TDateTime AValue) {
  return IsNullDateTime(AValue) ? u"none"_s : ToQDateTime(AValue).toString(u"yyyy-MM-dd hh:mm"_s);
}

// The query opened on the demo, on the LAN or through the service, knows when its facts have
// data and when they were loaded, as the database's system tables say: no notice that the
// dates are unknown, and the explorer's load time is the table's.
TEST_P(ClosedResponseViews, TheSystemTablesGiveTheDataRangesAndTheLoadTimes) {
  // What the query's opening said, shown once the deferred messages are.
  const QStringList said = Ui.TakeShownTexts();
  const QString unknownRange = SplitMessageMarkup(GetEventMessage(8111, {u"VENDITE"_s, u"ENV_RANGES"_s})).Text;
  EXPECT_FALSE(said.contains(unknownRange)) << said.join(u'\n').toStdString();
  TSDatamart* sales = Window->QueryFrame->Query()->GetDatamart();
  ASSERT_NE(sales, nullptr);
  for (const char* code : {"VENDITE", "BUDGET"}) {
    SCOPED_TRACE(code);
    const auto* fact = static_cast<TSKernelObject*>(sales->Library->Facts.FindByCode(QString::fromLatin1(code)));
    ASSERT_NE(fact, nullptr);
    const TSDataRange* range = fact->GetDataRange();
    ASSERT_NE(range, nullptr);
    const QByteArray rangeSelect =
        QByteArray("select DAT_BEGIN || ' 00:00|' || DAT_END || ' 00:00' from ENV_RANGES where COD_FACT = '") + code + "'";
    EXPECT_EQ((ClosedViewsDateText(range->BeginDate) + u'|' + ClosedViewsDateText(range->EndDate)).toStdString(),
              ClosedViewsSystemTableText(DatabasePath, rangeSelect.constData()).toStdString());
    const QByteArray updateSelect =
        QByteArray("select substr(DAT_UPDATE, 1, 16) from ENV_UPDATES where COD_FAMILY = '") + code + "'";
    EXPECT_EQ(ClosedViewsDateText(fact->GetDataUpdateDateTime()).toStdString(),
              ClosedViewsSystemTableText(DatabasePath, updateSelect.constData()).toStdString());
  }
  EXPECT_NE(Window->QueryFrame->Query()->KernelObject->GetDataUpdateTimeFrame().toStdString(), "Non disponibile");
}

// The regions of 2011 in the order of their names, each as "name|amount", as the embedded
// database has them.
QStringList ClosedViewsNamedRegionAmounts(const QString& ADatabasePath) {
  QStringList rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(ADatabasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    const char* select =
        "select R.\"DES_REGIONE\", sum(V.\"IMPORTO\") from \"VENDITE\" V "
        "join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
        "join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
        "join \"REGIONI\" R on R.\"COD_REGIONE\" = P.\"COD_REGIONE\" "
        "where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01' "
        "group by R.\"DES_REGIONE\" order by R.\"DES_REGIONE\"";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, select, -1, &statement, nullptr) == SQLITE_OK)
      while (sqlite3_step(statement) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))).trimmed() + u'|' +
                    ItalianNumber(sqlite3_column_double(statement, 1), 2);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

// The rows of the regions as the grid shows them, in its order: each one's texts.
QStringList ShownRegionRows(TSResponseSheetFrame* AFrame) {
  QStringList rows;
  TSResponseSheet* sheet = AFrame ? AFrame->ResponseSheet() : nullptr;
  if (!sheet || !sheet->Opened() || sheet->Levels.size() < 2) return rows;
  const TSGridReader reader(*AFrame->grGrid, *sheet);
  for (const TSGridShownRow& row : reader.LevelRows(sheet->Levels[1].get()))
    rows << row.Texts([](const TSColumn&) { return true; }).join(u'|');
  return rows;
}

// As the user does it: connected as the salesman ("Connetti come...", which closes the
// documents and changes the datamart's user), a query opened, duplicated and run; connected
// as the administrator again, the query opened again (its design page first) and run. The
// names of the regions and their order are the database's, as on the first open: the run
// reads the list of the regions that the opening of the design page had opened without its
// rows.
TEST_P(ClosedResponseViews, AQueryReopenedAfterAChangeOfUserShowsTheRegionsOfAFreshOpen) {
  const QStringList expected = ClosedViewsNamedRegionAmounts(DatabasePath);
  ASSERT_GT(expected.size(), 3);
  // The first open, from a fresh start.
  EXPECT_EQ(ShownRegionRows(SheetFrame()).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
  const QString path = Window->CustomFormFile()->FilePath();
  const auto connectAs = [this](const QString& AUserCode) {
    auto* user = static_cast<TSUser*>(Demo->UserManager->Users.FindByCode(AUserCode));
    ASSERT_NE(user, nullptr);
    ASSERT_TRUE(Main->CloseCustomForms(Demo));
    Demo->SetPlaygroundUser(user);
  };
  const auto open = [&] {
    ASSERT_TRUE(Main->OpenCustomFiles({path})) << Ui.DialogTexts().join(u'\n').toStdString();
    Window = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
    ASSERT_NE(Window, nullptr);
  };
  const auto run = [&] {
    if (Window->QueryFrame->PageMode() != TSPageMode::pmView) Choose("mniViewPage");
    ASSERT_EQ(Window->QueryFrame->PageMode(), TSPageMode::pmView) << Ui.DialogTexts().join(u'\n').toStdString();
  };
  connectAs(u"Commerciale"_s);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  open();
  Choose("mniCloneCustomForm");
  auto* copy = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
  ASSERT_TRUE(copy && copy != Window);
  Window = copy;
  run();
  connectAs(u"Admin"_s);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  open();
  run();
  EXPECT_EQ(ShownRegionRows(SheetFrame()).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}


// The regions and their provinces on the view page, the task window letting the program's
// events through at every poll.
class TaskReadViews : public TSClosedViewsMain {
 protected:
  void SetUp() override {
    FSavedPumpInterval = TfrmTask::PumpIntervalMs();
    TfrmTask::SetPumpIntervalMs(0);
    Start(false, {u"REGIONE"_s, u"PROVINCIA"_s});
  }
  void TearDown() override {
    SetExportPropertiesLauncher(nullptr);
    TfrmTask::SetPumpIntervalMs(FSavedPumpInterval);
    TSClosedViewsMain::TearDown();
  }

  // The amounts the grid shows in the rows of the provinces, sorted.
  QStringList ShownProvinceAmounts() const {
    QStringList amounts;
    TSResponseSheetFrame* frame = SheetFrame();
    TSResponseSheet* sheet = frame ? frame->ResponseSheet() : nullptr;
    if (!sheet || !sheet->Opened() || sheet->Levels.size() < 3) return amounts;
    for (const TSGridShownRow& row : TSGridReader(*frame->grGrid, *sheet).LevelRows(sheet->Levels[2].get()))
      amounts << row.Texts(IsQuantity);
    amounts.sort();
    return amounts;
  }

 private:
  qint64 FSavedPumpInterval = 0;
};

// Counts the resizes of a widget that arrive while a task runs.
class TSTaskResizeCounter : public QObject {
 public:
  int Resizes = 0;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Resize && TaskSink()) ++Resizes;
    return QObject::eventFilter(AWatched, AEvent);
  }
};

// The provinces of a region on screen, then the export of the sheet (Esporta, as CSV), which
// runs in the task window, whose polls let the program's events through; the window system
// resizes the main window at each of them. The file holds a line per province with the
// amount the database sums, and once the task is over the sheet shows the region's
// provinces again.
TEST_F(TaskReadViews, AResizeDuringAnExportChangesNeitherTheFileNorTheView) {
  const std::map<QString, double> expected = ClosedViewsProvinceAmounts(DatabasePath);
  ASSERT_GT(expected.size(), 20u);
  // The user opens the provinces of Lazio with Return on its row (the one with its amount).
  const QString region = u"Lazio"_s;
  double regionAmount = 0;
  QStringList expectedShown;
  for (const auto& [key, amount] : expected)
    if (key.startsWith(region + u'|')) {
      regionAmount += amount;
      expectedShown << ItalianNumber(amount, 2);
    }
  expectedShown.sort();
  ASSERT_GT(expectedShown.size(), 2);
  {
    TSResponseSheetFrame* frame = SheetFrame();
    TSResponseSheet* sheet = frame->ResponseSheet();
    ASSERT_EQ(sheet->Levels.size(), 3u);
    TSGridRow* row = nullptr;
    for (const TSGridShownRow& shown : TSGridReader(*frame->grGrid, *sheet).LevelRows(sheet->Levels[1].get()))
      if (shown.Texts(IsQuantity) == QStringList{ItalianNumber(regionAmount, 2)}) row = shown.Row;
    ASSERT_NE(row, nullptr);
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    frame->grGrid->setFocus();
    frame->grGrid->SetFocusedGridRowSet(row->GridRowSet());
    frame->grGrid->SetFocusedGridRow(row);
    QTest::keyClick(frame->grGrid, Qt::Key_Return);
  }
  ASSERT_EQ(ShownProvinceAmounts().join(u' ').toStdString(), expectedShown.join(u' ').toStdString());
  // What the export dialog does on Ok, for a CSV file in the test's folder.
  SetExportPropertiesLauncher([this](TSCustomFormFile* AFile, TSSheet& ASheet, TSTeeChart*, TSReport*) {
    TSExportPrefs& prefs = ASheet.AcquireExportPrefs(true);
    prefs.ExportMode = TSExportMode::emSheet;
    prefs.SetExportKind(TSExportMode::emSheet, TSExportKind::ekCSV);
    TSCSVExportFormat& format = prefs.CSVExportFormat;
    format.SetListSeparator(u';');
    format.SetDecimalSeparator(u'.');
    format.SetTextQualifier(QChar());
    format.UnicodeText = true;
    TSTaskInputs inputs;
    inputs.CustomFormFile = AFile;
    inputs.Sheet = &ASheet;
    inputs.ExportFolderPath = Dir.path();
    inputs.ExportFileName = u"province"_s;
    return OpenTask(TSTaskKind::tkExport, inputs);
  });
  TSTaskResizeCounter counter;
  SheetFrame()->installEventFilter(&counter);
  // At every turn of an event loop, the task's polls included, the window system resizes the
  // main window.
  QTimer resizer;
  resizer.setInterval(0);
  QObject::connect(&resizer, &QTimer::timeout, Main.get(), [this] {
    if (!TaskSink()) return;
    Grown = !Grown;
    const QRect frame = Main->geometry();
    QWindowSystemInterface::handleGeometryChange(Main->windowHandle(),
                                                 frame.adjusted(0, 0, Grown ? 80 : -80, Grown ? 60 : -60));
  });
  resizer.start();
  Choose("mniExport");
  resizer.stop();
  QCoreApplication::processEvents();
  SheetFrame()->removeEventFilter(&counter);
  EXPECT_GE(counter.Resizes, 1) << "the sheet frame followed the main window during the task";
  const QStringList said = Ui.TakeShownTexts();
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();

  QFile file(Dir.filePath(u"province.csv"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  const QByteArray bytes = file.readAll();
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // A line per province, its amount last: the same amounts as the database's, each once.
  QStringList read;
  for (const QString& line : text.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
    bool number = false;
    const double amount = line.section(u';', -1).toDouble(&number);
    if (number) read << ItalianNumber(amount, 2);
  }
  read.sort();
  QStringList sums;
  for (const auto& [key, amount] : expected) sums << ItalianNumber(amount, 2);
  sums.sort();
  EXPECT_EQ(read.join(u' ').toStdString(), sums.join(u' ').toStdString());
  // The view shows the provinces of Lazio again.
  EXPECT_EQ(ShownProvinceAmounts().join(u' ').toStdString(), expectedShown.join(u' ').toStdString());
}

// The demo reached through the remote access service, whose selects the test may hold
// until it releases them.
class HeldSelectViews : public TSClosedViewsMain {
 protected:
  void SetUp() override {
    Start(true, {u"REGIONE"_s});
    if (HasFatalFailure()) return;
    Ui.TakeShownTexts();
    const auto select = Served->Service.Select;
    Served->Service.Select = [this, select](const QString& ADatamart, const QString& ASelect) {
      {
        std::unique_lock lock(FHoldLock);
        if (FHold) {
          FHold = false;
          Holding = true;
          // A test that never releases fails on its own check, not by hanging.
          FReleased.wait_for(lock, std::chrono::seconds(60), [this] { return FRelease; });
          Holding = false;
        }
      }
      return select(ADatamart, ASelect);
    };
  }
  void TearDown() override {
    Release();
    TSClosedViewsMain::TearDown();
  }

  // The next select waits until Release.
  void HoldNextSelect() {
    std::lock_guard lock(FHoldLock);
    FHold = true;
    FRelease = false;
  }
  void Release() {
    {
      std::lock_guard lock(FHoldLock);
      FHold = false;
      FRelease = true;
    }
    FReleased.notify_all();
  }
  // Runs AStep among the events the program lets through while it waits for the service,
  // once the service holds the select; ADone stops the watch.
  void WhenHeld(std::function<void()> AStep, const bool& ADone) {
    QMetaObject::invokeMethod(
        qApp,
        [this, AStep, &ADone] {
          if (ADone) return;
          Holding ? AStep() : WhenHeld(AStep, ADone);
        },
        Qt::QueuedConnection);
  }

  std::atomic<bool> Holding{false};

 private:
  std::mutex FHoldLock;
  std::condition_variable FReleased;
  bool FHold = false;
  bool FRelease = false;
};

// Counts the resizes of a widget that arrive while the service holds a select.
class TSHeldResizeCounter : public QObject {
 public:
  explicit TSHeldResizeCounter(const std::atomic<bool>& AHolding) : FHolding(AHolding) {}
  int Resizes = 0;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Resize && FHolding) ++Resizes;
    return QObject::eventFilter(AWatched, AEvent);
  }

 private:
  const std::atomic<bool>& FHolding;
};

// F5 on the view page: the response closes and its select waits for the service, which
// holds it; meanwhile the window system resizes the main window, and the program, which
// lets such events through while it waits, lays out and paints the view of the closed
// response. Once the service answers, the view shows the database's figures.
TEST_F(HeldSelectViews, AResizeWhileTheServiceHoldsTheSelectReadsNothingFreed) {
  TSHeldResizeCounter counter(Holding);
  SheetFrame()->installEventFilter(&counter);
  bool done = false;
  bool released = false;
  // Once held: the resize, then the release once the sheet frame followed it (or after
  // enough turns of the wait that it never will).
  const std::function<void(int)> releaseWhenResized = [&](int ATurnsLeft) {
    QMetaObject::invokeMethod(
        qApp,
        [&, ATurnsLeft] {
          if (counter.Resizes > 0 || ATurnsLeft == 0) {
            released = true;
            Release();
          } else {
            releaseWhenResized(ATurnsLeft - 1);
          }
        },
        Qt::QueuedConnection);
  };
  bool closedWhileHeld = false;
  WhenHeld(
      [&] {
        closedWhileHeld = !Response().States.Contains(TSObjectState::osOpened);
        const QRect geometry = Main->geometry();
        QWindowSystemInterface::handleGeometryChange(Main->windowHandle(), geometry.adjusted(0, 0, 80, 60));
        releaseWhenResized(200);
      },
      done);
  ASSERT_TRUE(AntiFreeze().Active()) << "the window waits for the service without running events";
  HoldNextSelect();
  Choose("mniRefreshViewFrame");
  done = true;
  Release();
  DrainDeferredMessages();
  SheetFrame()->removeEventFilter(&counter);
  EXPECT_TRUE(released) << "the service never held the select";
  EXPECT_TRUE(closedWhileHeld) << "the held select was not the closed response's";
  EXPECT_GE(counter.Resizes, 1) << "the sheet frame followed the main window during the wait";
  const QStringList said = Ui.TakeShownTexts();
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
  ASSERT_EQ(Window->QueryFrame->PageMode(), TSPageMode::pmView);
  EXPECT_EQ(ShownRegionAmounts(), Expected);
}

// The demo through the remote access service, with a query of the sales and the budget that
// runs with a work table: commands fill it before the select. The service may hold the next
// command until the test releases it.
class HeldCommandViews : public TSClosedViewsMain {
 protected:
  void SetUp() override {
    // The program's own: Ctrl+C read from the key events.
    FPreviousUI = DataAccessUI();
    SetDataAccessUI(&ShellLoginUI());
    WorkTables = true;
    Start(true, {u"REGIONE"_s}, {u"IMPORTO"_s, u"IMPORTO_BUDGET"_s});
    if (HasFatalFailure()) return;
    DrainDeferredMessages();
    Ui.Dialogs.clear();
    const auto command = Served->Service.Command;
    Served->Service.Command = [this, command](const QString& ADatamart, const QString& ACommand) {
      {
        std::unique_lock lock(FHoldLock);
        FCommands << ACommand;
        if (FHold) {
          FHold = false;
          Holding = true;
          FReleased.wait_for(lock, FHoldFor, [this] { return FRelease; });
          Holding = false;
        }
      }
      return command(ADatamart, ACommand);
    };
  }
  void TearDown() override {
    Release();
    TSClosedViewsMain::TearDown();
    SetDataAccessUI(FPreviousUI);
  }

  // The next command waits until Release or for AFor.
  void HoldNextCommand(std::chrono::milliseconds AFor) {
    std::lock_guard lock(FHoldLock);
    FHold = true;
    FRelease = false;
    FHoldFor = AFor;
    FCommands.clear();
  }
  void Release() {
    {
      std::lock_guard lock(FHoldLock);
      FHold = false;
      FRelease = true;
    }
    FReleased.notify_all();
  }
  QStringList ReceivedCommands() {
    std::lock_guard lock(FHoldLock);
    return FCommands;
  }
  // Runs AStep among the events the program lets through while it waits, once the service
  // holds the command.
  void WhenHeld(std::function<void()> AStep, const bool& ADone) {
    QMetaObject::invokeMethod(
        qApp,
        [this, AStep, &ADone] {
          if (ADone) return;
          Holding ? AStep() : WhenHeld(AStep, ADone);
        },
        Qt::QueuedConnection);
  }
  TSRemoteAccessClient* Client() const { return Demo->Connection->RemoteAccessClient(); }
  // The service greets again: the view page runs the query, which a stopped run left on the
  // design page, without a word, and shows the sales of every region beside the budget.
  void ExpectTheViewPageOnceTheServiceGreets() {
    Served->Service.SilentOnConnect = false;
    Choose("mniViewPage");
    DrainDeferredMessages();
    EXPECT_TRUE(Ui.TakeShownTexts().isEmpty());
    ASSERT_EQ(Window->QueryFrame->PageMode(), TSPageMode::pmView);
    const QStringList shown = ShownRegionAmounts();
    for (const QString& amount : Expected) EXPECT_TRUE(shown.contains(amount)) << amount.toStdString();
  }

  std::atomic<bool> Holding{false};

 private:
  std::mutex FHoldLock;
  std::condition_variable FReleased;
  bool FHold = false;
  bool FRelease = false;
  std::chrono::milliseconds FHoldFor{0};
  QStringList FCommands;
  TSDataAccessUI* FPreviousUI = nullptr;
};

// F5 while the service holds the command that creates the work table: Ctrl+C, which the
// status bar offers, ends the exchange at once; the run says it was stopped, and nothing
// else, and the service is told which command to stop.
TEST_F(HeldCommandViews, CtrlCEndsAHeldCommandOfTheRun) {
  HoldNextCommand(std::chrono::seconds(20));
  bool done = false;
  bool heldAtTheEnd = false;
  QLineEdit edit(Main.get());
  edit.show();
  WhenHeld([&edit] { QTest::keyPress(&edit, Qt::Key_C, Qt::ControlModifier); }, done);
  Choose("mniRefreshViewFrame");
  heldAtTheEnd = Holding;
  done = true;
  QTest::keyRelease(&edit, Qt::Key_C, Qt::ControlModifier);
  Release();
  EXPECT_TRUE(heldAtTheEnd) << "the run ended only when the service answered";
  const QStringList received = ReceivedCommands();
  ASSERT_FALSE(received.isEmpty());
  EXPECT_TRUE(received[0].startsWith(u"CREATE"_s)) << received.join(u'\n').toStdString();
  EXPECT_EQ(Ui.TakeShownTexts(), QStringList{GetEventMessage(9918)});
  EXPECT_TRUE(QTest::qWaitFor([this] { return Served->Service.Commands().contains(u"tckBreakExec"_s); }, 10000));
}

// Ctrl+C ends a held command, and the service then accepts new connections without ever
// greeting: the notice that tells it which command to stop is not worth a wait, since the
// user has asked to stop. The run ends at once, says only that it was stopped, and does not
// wait out the read time-out for the notice's connection.
TEST_F(HeldCommandViews, CtrlCEndsTheRunAtOnceWhenTheServiceNeverGreetsTheBreakNotice) {
  TSRemoteAccessClient* client = Client();
  ASSERT_NE(client, nullptr);
  // Long enough that a run held by the notice stands out; short enough that a failing test ends.
  client->ReadTimeOut = 30000;
  HoldNextCommand(std::chrono::seconds(60));
  bool done = false;
  QLineEdit edit(Main.get());
  edit.show();
  WhenHeld(
      [this, &edit] {
        Served->Service.SilentOnConnect = true;
        QTest::keyPress(&edit, Qt::Key_C, Qt::ControlModifier);
      },
      done);
  const int accepted = Served->Service.Accepted.load();
  QElapsedTimer run;
  run.start();
  Choose("mniRefreshViewFrame");
  const qint64 took = run.elapsed();
  done = true;
  QTest::keyRelease(&edit, Qt::Key_C, Qt::ControlModifier);
  Release();
  EXPECT_LT(took, client->ReadTimeOut / 2) << "the run waited out the read time-out for the notice";
  EXPECT_GT(Served->Service.Accepted.load(), accepted) << "the notice was not tried";
  QTest::qWait(200);
  DrainDeferredMessages();
  EXPECT_EQ(Ui.TakeShownTexts().join(u'\n').toStdString(), GetEventMessage(9918).toStdString());

  ExpectTheViewPageOnceTheServiceGreets();
}

// F5 while the service stays silent after the command that creates the work table: once the
// read time-out is over the run ends, telling once, in Italian, that the server did not
// answer in time (then that the refresh failed), and not that the user stopped it; the
// commands that would follow on a new connection are not sent.
TEST_F(HeldCommandViews, ASilentServiceIsToldOnceAsATimeOut) {
  TSRemoteAccessClient* client = Client();
  ASSERT_NE(client, nullptr);
  client->ReadTimeOut = 1000;
  client->Socket.ReadTimeoutMSecs = 1000;
  HoldNextCommand(std::chrono::seconds(4));
  Choose("mniRefreshViewFrame");
  Release();
  DrainDeferredMessages();
  // The time-out, and the failed refresh's own notice.
  const QStringList texts = Ui.DialogTexts();
  ASSERT_EQ(texts.size(), 2) << texts.join(u'\n').toStdString();
  EXPECT_TRUE(texts.contains(GetEventMessage(9471))) << texts.join(u'\n').toStdString();
  const qsizetype timeOut = texts.indexOf(u"Errore di comunicazione con il server."_s);
  ASSERT_GE(timeOut, 0) << texts.join(u'\n').toStdString();
  EXPECT_EQ(Ui.Dialogs[timeOut].ExpandedText.section(u'\n', 0, 0).toStdString(),
            "Messaggio: 'Il server non ha risposto entro 1 secondo'.");
  Ui.Dialogs.clear();
  const QStringList received = ReceivedCommands();
  ASSERT_EQ(received.size(), 1) << received.join(u'\n').toStdString();
  EXPECT_TRUE(received[0].startsWith(u"CREATE"_s)) << received[0].toStdString();
}

// The service drops the connection and then accepts new ones without ever greeting: F5
// reconnects and waits for the greeting. Ctrl+C, which the status bar offers, ends that wait:
// the run says once that it was stopped, and nothing later (no time-out, no inactive
// connection); once the service greets again the view page shows the figures.
TEST_F(HeldCommandViews, CtrlCEndsTheWaitForAServiceThatNeverGreetsAfterADrop) {
  TSRemoteAccessClient* client = Client();
  ASSERT_NE(client, nullptr);
  // Long enough that only Ctrl+C can end the wait within the test; short enough that a
  // failing test ends.
  client->ReadTimeOut = 30000;
  Served->Service.SilentOnConnect = true;
  const int accepted = Served->Service.Accepted.load();
  Served->Service.DropConnections();
  QLineEdit edit(Main.get());
  edit.show();
  bool done = false;
  // Among the events the program lets through while it waits (timers are held then).
  std::function<void()> pressOnceWaiting = [&] {
    if (done) return;
    if (Served->Service.Accepted.load() > accepted) {
      QTest::keyPress(&edit, Qt::Key_C, Qt::ControlModifier);
      return;
    }
    QMetaObject::invokeMethod(&edit, pressOnceWaiting, Qt::QueuedConnection);
  };
  QMetaObject::invokeMethod(&edit, pressOnceWaiting, Qt::QueuedConnection);
  Choose("mniRefreshViewFrame");
  done = true;
  QTest::keyRelease(&edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_GT(Served->Service.Accepted.load(), accepted) << "the run did not connect again";
  // Whatever the program still had to say comes out now.
  QTest::qWait(200);
  DrainDeferredMessages();
  EXPECT_EQ(Ui.TakeShownTexts(), QStringList{GetEventMessage(9918)});

  ExpectTheViewPageOnceTheServiceGreets();
}

INSTANTIATE_TEST_SUITE_P(Modes, ClosedResponseViews, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& AInfo) { return AInfo.param ? "Socket" : "Lan"; });

}  // namespace
}  // namespace ulmaro::test
