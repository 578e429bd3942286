// The design page as the user first sees it, opened through the main window on the demo: the
// levels tree ends where the splitter and the quantities tree begin, with no empty band
// between the levels' rows and the measures, for the first document and for the ones that
// follow, before the view page was ever shown.
#include <QAction>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QFile>
#include <QAbstractScrollArea>
#include <QRegion>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "charts/axis.h"
#include "charts/teechart.h"
#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/requestframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/customfile.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "foundation/datetime.h"
#include "foundation/guiservices.h"
#include "foundation/product.h"
#include "gui/chartroom.h"
#include "legacy/legacyfile.h"
#include "platform/registry.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/scenery.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/kernelobject.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "shell/ddehandler.h"
#include "shell/pellam.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"
#include "support/testenv.h"
#include "support/testonx.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

class DesignPageLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SQLiteHome().Written) << SQLiteHome().Error.toStdString();
    // As the program does at start-up.
    InstallKernelObjectModel();
    InstallDisplays();
    InstallDesigner();
    InstallLegacyFiles();
    FSavedHomePath = Product().HomePath;
    Product().HomePath = SQLiteHome().Folder.path();
    // A new user's window: what an earlier one saved is forgotten.
    TSRegistry registry;
    for (TSProductRegistryKey key : {TSProductRegistryKey::prkPreferences, TSProductRegistryKey::prkRecentFileList})
      registry.DeleteKey(Product().RegistryKey(key));
    ASSERT_NO_FATAL_FAILURE(StartMain());
    Shell = std::make_unique<TSScriptedShell>();
    Shell->Logins << std::pair{QString::fromUtf16(DemoAdminUser), TSProduct::DefaultDemoAdminPassword()};
    ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {}));
    ASSERT_TRUE(DocumentHost().OpenDatamart(Sales()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
  }
  void TearDown() override {
    SetLegacyFileReader({});
    Shell.reset();
    Main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UninstallDesigner();
    if (!FSavedHomePath.isNull()) Product().HomePath = FSavedHomePath;
  }

  // The main window as the program starts it, on the demo data warehouse, not yet logged in.
  void StartMain() {
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    TSGUIPrefsOptions& options = Main->UserPrefs().GUIPrefs.Options;
    options.Include(TSGUIPrefsOption::gpoActivateDemo);
    options.Include(TSGUIPrefsOption::gpoSkipLoginOnStartup);
    Main->resize(1400, 950);
    Main->show();
    ASSERT_TRUE(Main->Open());
    Demo = nullptr;
    for (TSDatawarehouse* datawarehouse : Main->Datawarehouses())
      if (datawarehouse->IsDemo) Demo = datawarehouse;
    ASSERT_NE(Demo, nullptr);
  }

  TSDatamart* Sales() const { return static_cast<TSDatamart*>(Demo->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart))); }

  // A new query on the template, as the explorer's choice opens it: the window the main
  // window made, on its design page.
  TfrmQuery* OpenTemplate(const QString& ACode) {
    auto* tpl = static_cast<TSKernelObject*>(Sales()->Presentation->Templates.FindByCode(ACode));
    EXPECT_NE(tpl, nullptr) << ACode.toStdString();
    if (!tpl) return nullptr;
    Main->OpenKernelObjects({tpl});
    auto* window = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
    EXPECT_NE(window, nullptr) << Ui.DialogTexts().join(u'\n').toStdString();
    // What the screen shows once the queued layouts and paints are done.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return window;
  }

  // The levels tree on the page reaches down to the splitter's handle and the quantities
  // tree starts right below it, and the levels tree is no higher than its rows need: at most
  // four rows, or its rows when more, and the frame's margin; the rest goes to the quantities.
  static void ExpectLevelsMeetQuantities(TSRequestFrame& ADesign, const char* AWhat) {
    SCOPED_TRACE(AWhat);
    ASSERT_TRUE(ADesign.isVisible());
    QSplitter& right = *ADesign.RightSplitter();
    TSVirtualTree& levels = *ADesign.vtvLevels;
    TSVirtualTree& quantities = *ADesign.vtvQuantities;
    const QRect levelsBox(levels.mapTo(&ADesign, QPoint(0, 0)), levels.size());
    const QRect quantitiesBox(quantities.mapTo(&ADesign, QPoint(0, 0)), quantities.size());
    const QRect splitterBox(right.mapTo(&ADesign, QPoint(0, 0)), right.size());
    // The two trees fill the splitter's height between them, with its handle's width between.
    EXPECT_EQ(levelsBox.top(), splitterBox.top());
    EXPECT_EQ(quantitiesBox.bottom(), splitterBox.bottom());
    EXPECT_LE(quantitiesBox.top() - levelsBox.bottom() - 1, right.handleWidth())
        << "levels " << levelsBox.top() << "-" << levelsBox.bottom() << ", quantities " << quantitiesBox.top() << "-"
        << quantitiesBox.bottom();
    // The empty band below the last level's row: the rows of four levels less the rows shown,
    // and the margin, at most.
    const int rowHeight = levels.DefaultNodeHeight();
    const int rows = levels.RootNode()->ChildCount();
    int lastRowBottom = 0;
    for (const auto& child : levels.RootNode()->Children)
      lastRowBottom = std::max(lastRowBottom, levels.visualRect(levels.Model().IndexOf(child.get())).bottom() + 1);
    const int emptyBand = levels.viewport()->height() - lastRowBottom;
    const int allowed = std::max(4 - rows, 0) * rowHeight + ADesign.Margin() + levels.frameWidth() * 2;
    EXPECT_LE(emptyBand, allowed) << "levels tree " << levelsBox.height() << " px high for " << rows << " rows of "
                                  << rowHeight << " px; splitter " << splitterBox.height() << " px";
    // The quantities keep the rest: at least two rows.
    EXPECT_GE(quantitiesBox.height(), 2 * rowHeight);
  }

  TSScriptedMessageUI Ui;
  std::unique_ptr<TfrmPellam> Main;
  std::unique_ptr<TSScriptedShell> Shell;
  TSDatawarehouse* Demo = nullptr;

 private:
  QString FSavedHomePath;
};

// The first document and a second one opened after it, each shown on its design page as it
// opens (the view page never shown), and the second one's window made taller.
TEST_F(DesignPageLayout, TheLevelsTreeEndsAtTheQuantitiesOnEveryNewDocumentsDesignPage) {
  TfrmQuery* first = OpenTemplate(u"VENDITE_REGIONE"_s);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->QueryFrame->PageMode(), TSPageMode::pmDesign);
  ExpectLevelsMeetQuantities(*first->QueryFrame->RequestFrame, "first document");

  TfrmQuery* second = OpenTemplate(u"VENDITE_REGIONE"_s);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  ASSERT_EQ(second->QueryFrame->PageMode(), TSPageMode::pmDesign);
  ExpectLevelsMeetQuantities(*second->QueryFrame->RequestFrame, "second document");

  // The user makes the window taller: the levels keep their height, the quantities take the
  // new room.
  const int levelsHeight = second->QueryFrame->RequestFrame->vtvLevels->height();
  const int quantitiesHeight = second->QueryFrame->RequestFrame->vtvQuantities->height();
  const int windowHeight = second->height();
  if (second->isMaximized())
    Main->resize(Main->width(), Main->height() + 150);
  else
    second->resize(second->width(), second->height() + 150);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_GT(second->height(), windowHeight);
  ExpectLevelsMeetQuantities(*second->QueryFrame->RequestFrame, "taller window");
  EXPECT_EQ(second->QueryFrame->RequestFrame->vtvLevels->height(), levelsHeight);
  EXPECT_EQ(second->QueryFrame->RequestFrame->vtvQuantities->height(),
            quantitiesHeight + second->height() - windowHeight);
}

// A query of the previous version opened by the user after a new one, on its design page.
TEST_F(DesignPageLayout, TheLevelsTreeEndsAtTheQuantitiesOnAPreviousVersionsQueryOpenedSecond) {
  TfrmQuery* first = OpenTemplate(u"VENDITE_REGIONE"_s);
  ASSERT_NE(first, nullptr);
  QTemporaryDir folder;
  const QString path = folder.filePath(u"vendite.zqf"_s);
  ASSERT_TRUE(QFile::copy(TestDataPath(u"legacy/query_demo.zqf"_s), path));
  ASSERT_TRUE(Main->OpenCustomFile(path, false, false)) << Ui.DialogTexts().join(u'\n').toStdString();
  auto* window = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window, first);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(window->QueryFrame->PageMode(), TSPageMode::pmDesign);
  TSRequestFrame& design = *window->QueryFrame->RequestFrame;
  ASSERT_EQ(design.vtvLevels->RootNode()->ChildCount(), 2);  // the region and the province
  ExpectLevelsMeetQuantities(design, "previous version's query");
  window->CustomFormFile()->SetModified(false);
}

// Where a query's chart stands on its view page, in the sheet frame's coordinates.
struct TSChartPlace {
  QRect Frame;       // the sheet frame
  QRect View;        // the chart's view
  QRect Canvas;      // what the chart was laid out for
  QRect Horizontal;  // the horizontal scroll bar, when shown
  QRect Page;        // the frame in the view page's coordinates
  QRect PageRect;    // the view page
};

TSChartPlace ChartPlaceOf(TfrmQuery& AWindow) {
  TSChartPlace place;
  auto* frame = dynamic_cast<TSResponseSheetFrame*>(AWindow.QueryFrame->ResponseFrame->CurrentResponseSheetFrame());
  if (!frame || !frame->TeeChart || !frame->TeeChartControl()) return place;
  place.Frame = frame->rect();
  QWidget* page = AWindow.QueryFrame->ResponseFrame;
  place.Page = QRect(frame->mapTo(page, QPoint(0, 0)), frame->size());
  place.PageRect = page->rect();
  // Where the view shows: its room in the grid panel.
  place.View = frame->TeeChart->isVisible() ? frame->TeeChartRoom()->geometry() : QRect();
  place.Canvas = frame->TeeChartControl()->CanvasRect;
  if (frame->sbHorizontal->isVisible())
    place.Horizontal = QRect(frame->sbHorizontal->mapTo(frame, QPoint(0, 0)), frame->sbHorizontal->size());
  return place;
}

std::string ChartPlaceText(const QRect& ARect) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(ARect.x())
      .arg(ARect.y())
      .arg(ARect.width())
      .arg(ARect.height())
      .toStdString();
}

// Runs the query on its window as Esegui does, and lets the screen settle.
void RunQuery(TfrmPellam& AMain) {
  AMain.UpdateBar();
  AMain.Command(u"mniViewPage"_s)->trigger();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

// An item of a document window's own menu (its title bar's icon), by its text in the
// program's language or in Qt's own.
QAction* WindowMenuItem(QMdiSubWindow& AWindow, const QStringList& ATexts) {
  QMenu* menu = AWindow.systemMenu();
  if (!menu) return nullptr;
  for (QAction* action : menu->actions())
    if (ATexts.contains(QString(action->text()).remove(u'&'))) return action;
  return nullptr;
}

// Chooses an item of a document window's own menu; false when it is not there or is off.
bool ChooseWindowMenuItem(QMdiSubWindow& AWindow, const QStringList& ATexts) {
  QAction* item = WindowMenuItem(AWindow, ATexts);
  if (!item || !item->isEnabled()) return false;
  item->trigger();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  return true;
}

const QStringList RestoreTexts{u"Ripristina"_s, u"Restore"_s};
const QStringList MaximizeTexts{u"Massimizza"_s, u"Maximize"_s};

// The main window's place remembered from the last session, for one start of the program.
struct TSStartPlace {
  const char* What;
  bool WholeScreen;  // its normal rectangle covers the screen's work area; else none remembered
  int WindowState;   // 2 maximised, 0 normal
  bool Maximised;    // the documents open maximised
};

// A query named on the command line opens before the main window first shows. Where the
// user's windows open maximised it shows maximised, start after start, and Ripristina from its
// own window menu brings it back to the first place of the document area as shown: the area
// less 8 pixels on every side, with no scroll bar. Where they open in their normal state it
// shows there at once, and stays where the user drags it. On the window system the window
// manager gives the main window its size only after it shows (the same starts on X, below).
TEST_F(DesignPageLayout, AQueryFromTheCommandLineOpensMaximisedAndRestoresWithinTheArea) {
  TfrmQuery* made = OpenTemplate(u"VENDITE_REGIONE"_s);
  ASSERT_NE(made, nullptr);
  QTemporaryDir folder;
  const QString path = folder.filePath(u"regioni.sqry"_s);
  ASSERT_TRUE(made->CustomFormFile()->SaveToFile(path));
  made->CustomFormFile()->SetModified(false);
  // The user maximises the document: the documents that follow open maximised.
  ASSERT_TRUE(made->isMaximized() || ChooseWindowMenuItem(*made, MaximizeTexts));
  ASSERT_TRUE(Main->UserPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowCustomFormMaximized));
  made->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The program ends, saving the preferences.
  ASSERT_TRUE(Main->close());
  Main.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  struct TSRememberedPlace {
    TSMainFormPosition Saved = RememberedMainFormPosition();
    ~TSRememberedPlace() { RememberedMainFormPosition() = Saved; }
  } remembered;
  // The first document after a start once opened unmaximised in some starts but not in others.
  const TSStartPlace starts[] = {
      {"maximised in its default place", false, 2, true},
      {"maximised, remembered over the whole screen", true, 2, true},
      {"shown over the whole screen", true, 0, true},
      {"maximised, remembered over the whole screen, the documents not maximised", true, 2, false},
  };
  for (const TSStartPlace& start : starts) {
    SCOPED_TRACE(start.What);
    QScreen* screen = QGuiApplication::primaryScreen();
    TSMainFormPosition& position = RememberedMainFormPosition();
    position.Reset();
    if (start.WholeScreen) {
      position.Monitor = int(QGuiApplication::screens().indexOf(screen));
      position.NormalRect = screen->availableGeometry();
      position.WindowState = start.WindowState;
    }
    // As the program starts: the command line queued before the main window exists, the
    // window made with the saved preferences, the start-up done, and only then the window shown.
    DDEHandler().Execute(QStringLiteral("[open(\"%1\")]").arg(path));
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    ASSERT_EQ(Main->UserPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowCustomFormMaximized),
              start.Maximised);
    Main->UserPrefs().GUIPrefs.Options.Include(TSGUIPrefsOption::gpoActivateDemo);
    Shell->Logins << std::pair{QString::fromUtf16(DemoAdminUser), TSProduct::DefaultDemoAdminPassword()};
    ASSERT_TRUE(Main->Open());
    ASSERT_TRUE(QTest::qWaitFor([] { return DDEHandler().IsEmpty() && !CustomForms().isEmpty(); }))
        << Ui.DialogTexts().join(u'\n').toStdString();
    ASSERT_FALSE(Main->isVisible());
    Main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    // A window manager maximises the window once it is mapped: its frame then covers the
    // screen's work area.
    if (start.WindowState == 2) {
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return Main->isMaximized() && Main->frameGeometry() == screen->availableGeometry(); }))
          << ChartPlaceText(Main->frameGeometry()) << " on " << ChartPlaceText(screen->availableGeometry());
    }
    QCoreApplication::processEvents();
    auto* opened = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->isMaximized(), start.Maximised);
    EXPECT_EQ(Main->UserPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowCustomFormMaximized),
              start.Maximised);

    if (start.Maximised) {
      ASSERT_TRUE(ChooseWindowMenuItem(*opened, RestoreTexts));
    }
    ASSERT_FALSE(opened->isMaximized());
    const QRect area = Main->mdiArea->viewport()->rect();
    EXPECT_EQ(opened->geometry(), area.adjusted(8, 8, -8, -8))
        << ChartPlaceText(opened->geometry()) << " in " << ChartPlaceText(area);
    EXPECT_FALSE(Main->mdiArea->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(Main->mdiArea->verticalScrollBar()->isVisible());

    if (!start.Maximised) {
      // The user drags the document by its title bar, then brings the main window back to its
      // normal size: the document stays where the user put it.
      const QPoint grip(opened->width() / 2, std::max(opened->contentsMargins().top() / 2, 1));
      const auto send = [opened](QEvent::Type AType, QPoint APoint, Qt::MouseButton AButton,
                                 Qt::MouseButtons AHeld) {
        QMouseEvent event(AType, QPointF(APoint), QPointF(opened->mapToGlobal(APoint)), AButton, AHeld, {});
        QCoreApplication::sendEvent(opened, &event);
      };
      send(QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
      send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
      send(QEvent::MouseMove, grip + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
      send(QEvent::MouseButtonRelease, grip + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
      const QRect moved = opened->geometry();
      ASSERT_EQ(moved.topLeft(), QPoint(38, 28)) << ChartPlaceText(moved);
      const QSize before = Main->mdiArea->size();
      Main->showNormal();
      EXPECT_TRUE(QTest::qWaitFor([&] { return Main->mdiArea->size() != before; }));
      QCoreApplication::processEvents();
      EXPECT_EQ(opened->geometry(), moved)
          << ChartPlaceText(opened->geometry()) << " moved to " << ChartPlaceText(moved);
    }

    // Maximised again when the next start expects it, and the program ends.
    const TSStartPlace* next = &start + 1;
    if (next != std::end(starts) && next->Maximised) {
      ASSERT_TRUE(ChooseWindowMenuItem(*opened, MaximizeTexts));
    }
    ASSERT_TRUE(Main->close());
    Main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A query saved with a chart, the program quit and started again with the file, login, Esegui:
// the chart fills its page within the sheet frame, laid out for the room it shows in, as F5
// lays it out anew.
TEST_F(DesignPageLayout, AReopenedQuerysChartIsLaidOutInItsPageAsF5LaysItOut) {
  TfrmQuery* made = OpenTemplate(u"VENDITE_REGIONE"_s);
  ASSERT_NE(made, nullptr);
  // The template's amounts by region, of 2011.
  TSRequest& request = *made->QueryFrame->Query()->Request;
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
  RunQuery(*Main);
  ASSERT_EQ(made->QueryFrame->PageMode(), TSPageMode::pmView) << Ui.DialogTexts().join(u'\n').toStdString();
  auto* frame = dynamic_cast<TSResponseSheetFrame*>(made->QueryFrame->ResponseFrame->CurrentResponseSheetFrame());
  ASSERT_NE(frame, nullptr);
  // Grafico → Crea, a vertical chart, as its dialog makes it.
  frame->PrepareChart(TSChartKind::ckVertical);
  frame->UpdateView();
  QCoreApplication::processEvents();
  ASSERT_FALSE(ChartPlaceOf(*made).View.isEmpty());
  QTemporaryDir folder;
  const QString path = folder.filePath(u"regioni.sqry"_s);
  ASSERT_TRUE(made->CustomFormFile()->SaveToFile(path));
  made->CustomFormFile()->SetModified(false);
  made->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();

  // Quit, and start again with the file: the window hands it over to its idle turn, which
  // opens it after the login.
  Main.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NO_FATAL_FAILURE(StartMain());
  // The window as large as before, shown before the login; on the window system the document
  // opens before the window is active.
  Main->resize(1400, 950);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
  Shell->Logins << std::pair{QString::fromUtf16(DemoAdminUser), TSProduct::DefaultDemoAdminPassword()};
  DDEHandler().Execute(QStringLiteral("[open(\"%1\")]").arg(path));
  ASSERT_TRUE(QTest::qWaitFor([] { return DDEHandler().IsEmpty(); }));
  ASSERT_TRUE(QTest::qWaitFor([this] { return Main->CurrentCustomForm() != nullptr; }))
      << Ui.DialogTexts().join(u'\n').toStdString();
  auto* reopened = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
  ASSERT_NE(reopened, nullptr) << Ui.DialogTexts().join(u'\n').toStdString();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(reopened->QueryFrame->PageMode(), TSPageMode::pmDesign);
  RunQuery(*Main);
  ASSERT_EQ(reopened->QueryFrame->PageMode(), TSPageMode::pmView) << Ui.DialogTexts().join(u'\n').toStdString();
  const TSChartPlace shown = ChartPlaceOf(*reopened);
  ASSERT_FALSE(shown.View.isEmpty());
  // The frame lies within its page, the view within its frame, above the horizontal scroll
  // bar, and the chart was laid out for the view's size.
  EXPECT_TRUE(shown.PageRect.contains(shown.Page))
      << ChartPlaceText(shown.Page) << " in " << ChartPlaceText(shown.PageRect);
  EXPECT_LE(shown.View.bottom(), shown.Frame.bottom())
      << ChartPlaceText(shown.View) << " in " << ChartPlaceText(shown.Frame);
  if (!shown.Horizontal.isEmpty()) {
    EXPECT_LE(shown.Horizontal.bottom(), shown.Frame.bottom())
        << ChartPlaceText(shown.Horizontal) << " in " << ChartPlaceText(shown.Frame);
    EXPECT_LE(shown.View.bottom(), shown.Horizontal.top())
        << ChartPlaceText(shown.View) << " above " << ChartPlaceText(shown.Horizontal);
  }
  EXPECT_EQ(shown.Canvas.size(), shown.View.size())
      << ChartPlaceText(shown.Canvas) << " for " << ChartPlaceText(shown.View);
  // As F5 lays it out anew.
  Main->UpdateBar();
  Main->Command(u"mniRefreshViewFrame"_s)->trigger();
  QCoreApplication::processEvents();
  const TSChartPlace refreshed = ChartPlaceOf(*reopened);
  EXPECT_EQ(shown.Frame, refreshed.Frame) << ChartPlaceText(shown.Frame) << " and " << ChartPlaceText(refreshed.Frame);
  EXPECT_EQ(shown.View, refreshed.View) << ChartPlaceText(shown.View) << " and " << ChartPlaceText(refreshed.View);
  EXPECT_EQ(shown.Canvas, refreshed.Canvas)
      << ChartPlaceText(shown.Canvas) << " and " << ChartPlaceText(refreshed.Canvas);
  reopened->CustomFormFile()->SetModified(false);
}

// The chart in a main window dragged small (560 × 480 and 480 × 400): the chart keeps its
// least size, with the plot the height that size gives it and every label within the chart;
// the bars around it reach each of its edges, which take no focus; and the keys that move
// along the items bring the focused item's label into view.
TEST_F(DesignPageLayout, AChartInASmallWindowKeepsItsLeastSizeAndScrollsToEveryEdge) {
  TfrmQuery* made = OpenTemplate(u"VENDITE_REGIONE"_s);
  ASSERT_NE(made, nullptr);
  made->QueryFrame->Query()->Request->PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1),
                                                                              EncodeDate(2011, 12, 31), true);
  RunQuery(*Main);
  ASSERT_EQ(made->QueryFrame->PageMode(), TSPageMode::pmView) << Ui.DialogTexts().join(u'\n').toStdString();
  auto* frame = dynamic_cast<TSResponseSheetFrame*>(made->QueryFrame->ResponseFrame->CurrentResponseSheetFrame());
  ASSERT_NE(frame, nullptr);
  frame->PrepareChart(TSChartKind::ckVertical);
  frame->UpdateView();
  QCoreApplication::processEvents();
  for (const QSize size : {QSize(560, 480), QSize(480, 400)}) {
    SCOPED_TRACE(testing::Message() << "a window of " << size.width() << "x" << size.height());
    Main->resize(size);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(Main->size(), size);
    QWidget& view = *frame->TeeChart;
    ASSERT_TRUE(view.isVisible());
    view.grab();
    const TSTeeChart& C = *frame->TeeChartControl();
    // The least size: the margins and 120 pixels of plot, with the axes' labels and titles.
    ASSERT_GT(C.MinHeight(), 120);
    EXPECT_GE(C.CanvasRect.height(), C.MinHeight());
    EXPECT_GE(C.CanvasRect.width(), C.MinWidth());
    EXPECT_EQ(C.CanvasRect.size(), view.size());
    EXPECT_GE(C.ChartRect().height(), 120) << "the plot's room";
    EXPECT_GE(C.ChartRect().width(), 120) << "the plot's room";
    // Every label drawn and every axis title lies within the chart.
    const TSDrawAxis& items = *C.ChartAxes[Ord(TSAxisKind::akItem)];
    for (int i = 0; i < C.PointCount; ++i) {
      const QRect label = C.GetLabelRect(0, i, true, true, false);
      if (!label.isEmpty()) EXPECT_TRUE(C.CanvasRect.contains(label)) << items.Items[i].Text.toStdString();
    }
    for (int k = 0; k < 3; ++k) {
      const TSDrawAxis* axis = C.ChartAxes[std::size_t(k)];
      if (axis && axis->Shown && axis->TitleVisible && !axis->TitleCaption.isEmpty()) {
        EXPECT_TRUE(C.CanvasRect.contains(axis->TitleRect)) << "the title of axis " << k;
      }
    }
    // Each corner of the chart is shown in the frame at some position of the bars that
    // scroll it, and the frame shows it in its own place.
    std::vector<QScrollBar*> bars;
    for (QWidget* w = view.parentWidget(); w && w != frame; w = w->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        EXPECT_EQ(area->focusPolicy(), Qt::NoFocus) << "what scrolls the chart takes no focus";
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
          EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
          if (bar->maximum() > bar->minimum()) bars.push_back(bar);
        }
      }
    QRegion seen;
    const QRect panel(frame->pnlGrid->mapTo(frame, QPoint(0, 0)), frame->pnlGrid->size());
    for (int at = 0; at < (1 << bars.size()); ++at) {
      for (std::size_t b = 0; b < bars.size(); ++b)
        bars[b]->setValue(at & (1 << b) ? bars[b]->maximum() : bars[b]->minimum());
      QCoreApplication::processEvents();
      const QRegion shown = view.visibleRegion();
      EXPECT_TRUE(panel.contains(QRect(view.mapTo(frame, shown.boundingRect().topLeft()), shown.boundingRect().size())));
      seen += shown;
    }
    for (const QPoint corner : {view.rect().topLeft(), view.rect().topRight(), view.rect().bottomLeft(),
                                view.rect().bottomRight()})
      EXPECT_TRUE(seen.contains(corner)) << "the corner " << corner.x() << "," << corner.y() << " is never shown";
  }
  // The keys reach what the bars reach: End brings the last item's label into view.
  QWidget& view = *frame->TeeChart;
  QApplication::setActiveWindow(Main.get());
  view.setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
  ASSERT_TRUE(view.hasFocus());
  TSTeeChart& C = *frame->TeeChartControl();
  int first = -1;
  const int series = C.GetNextFocusedChartSeriesIndex(-1, 1, first);
  ASSERT_GE(series, 0);
  C.UpdateFocusedPoint(series, 0);
  QTest::keyClick(&view, Qt::Key_End);
  QCoreApplication::processEvents();
  ASSERT_EQ(C.FocusedPointIndex, C.PointCount - 1);
  const QRect last = C.GetLabelRect(C.FocusedChartSeriesIndex, C.FocusedPointIndex, false, false, false);
  ASSERT_FALSE(last.isEmpty());
  EXPECT_TRUE(view.visibleRegion().contains(last.center())) << "the last label is out of view";
  made->CustomFormFile()->SetModified(false);
}

// On the window system a window manager maximises the main window, or places it, only once
// it is mapped, after the document was placed: the starts above again, in a test program of
// their own on a private X server with a window manager.
TEST(DesignPageLayoutOnX, AQueryFromTheCommandLineOpensMaximisedAndRestoresWithinTheArea) {
  ExpectTestPassesOnX(u"DesignPageLayout.AQueryFromTheCommandLineOpensMaximisedAndRestoresWithinTheArea"_s, false,
                      false, true);
}

// On a window system the reopened query's view page gets its size after it was laid out, and
// the focus after that, where the headless platform gives both at once: the steps above run
// again in a test program of their own on a private X server.
TEST(DesignPageLayoutOnX, AReopenedQuerysChartIsLaidOutInItsPageAsF5LaysItOut) {
  ExpectTestPassesOnX(u"DesignPageLayout.AReopenedQuerysChartIsLaidOutInItsPageAsF5LaysItOut"_s, false, false);
}

}  // namespace
}  // namespace ulmaro::test
