#include "walker.h"

#include "programservices.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <typeinfo>

#include "designer/sheetframe.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "foundation/product.h"
#include "gui/chrometabs.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/periodslide.h"
#include "gui/producthost.h"
#include "gui/virtualtree.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/kernelobject.h"
#include "repository/presentation.h"
#include "shell/customform.h"
#include "shell/ddehandler.h"
#include "shell/objectrefinput.h"
#include "shell/pellam.h"
#include "support/demohome.h"
#include "support/testenv.h"
#include "walkanswers.h"
#include "walkcontext.h"
#include "walkwidgets.h"

namespace ulmaro::walk {

namespace {

std::atomic<long long> EventsHandled{0};

// An exception that reached the event loop (the program would show it and go on; the walk
// looks for such faults) ends the walk.
[[noreturn]] void ExceptionReachedTheLoop(const std::exception& AException) {
  std::printf("walk: FAILURE: an exception reached the event loop: %s: %s\n", typeid(AException).name(), AException.what());
  std::fflush(stdout);
  std::_Exit(4);
}

// Every event counts as handled for the watchdog.
class TSWalkApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* AReceiver, QEvent* AEvent) override {
    ++EventsHandled;
    try {
      return QApplication::notify(AReceiver, AEvent);
    } catch (const EAbort&) {
      return false;  // a cancelled operation is silent
    } catch (const std::exception& e) {
      ExceptionReachedTheLoop(e);
    }
  }
};

// Ends the walk when no event was handled for 30 s: the program hangs.
class TSEventWatchdog {
 public:
  explicit TSEventWatchdog(const std::atomic<int>& AStep)
      : FThread([&AStep](std::stop_token AStop) {
          long long seen = EventsHandled;
          auto since = std::chrono::steady_clock::now();
          while (!AStop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const long long now = EventsHandled;
            if (now != seen) {
              seen = now;
              since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(30)) {
              std::printf("walk: FAILURE: no event handled for 30 s during step %d\n", AStep.load());
              std::fflush(stdout);
              std::_Exit(3);
            }
          }
        }) {}

 private:
  std::jthread FThread;
};

void CollectCells(const TSGridLayer& ALayer, QList<TSGridCell*>& ACells) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) ACells << cell.get();
  for (const auto& child : ALayer.Children) CollectCells(*child, ACells);
}

// The program's windows a user sees besides the main window (tool windows), in an order
// that does not depend on where they were allocated.
QList<QWidget*> ShownWindows(QWidget* AMain) {
  QList<QWidget*> windows{AMain};
  QList<QWidget*> others;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget != AMain && widget->isVisible() && !widget->isModal() && !qobject_cast<QMenu*>(widget) &&
        widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup)
      others << widget;
  std::sort(others.begin(), others.end(), [](QWidget* A, QWidget* B) {
    const auto key = [](QWidget* W) {
      return QString::fromLatin1(W->metaObject()->className()) + u'|' + W->objectName() + u'|' + W->windowTitle();
    };
    return key(A) < key(B);
  });
  return windows + others;
}

template <class T>
QList<T*> ShownOf(QWidget* AMain) {
  QList<T*> found;
  for (QWidget* window : ShownWindows(AMain)) found << VisibleOf<T>(window);
  return found;
}

class TSWalker {
 public:
  TSWalker(const TSWalkOptions& AOptions, TSWalkContext& AContext, TSWalkAnswers& AAnswers, TfrmPellam& AMain,
           TSDatawarehouse* ADemo)
      : FOptions(AOptions), FContext(AContext), FAnswers(AAnswers), FMain(AMain), FDemo(ADemo) {}

  // Runs the next step from the outermost event loop, then schedules the one after it.
  void Next() {
    if (QThread::currentThread()->loopLevel() > 1) {
      QTimer::singleShot(10, [this] { Next(); });
      return;
    }
    Settle();
    ++FIndex;
    while (FIndex < FOptions.Steps && FOptions.Skipped.contains(FIndex)) ++FIndex;
    const bool timeUp = FOptions.UntilMs > 0 && QDateTime::currentMSecsSinceEpoch() > FOptions.UntilMs;
    if (FIndex >= FOptions.Steps || timeUp) {
      if (timeUp) std::printf("walk: stopped by its time before step %d\n", FIndex);
      Finish();
      return;
    }
    FContext.Random.emplace(FOptions.Seed, static_cast<std::uint64_t>(FIndex));
    FContext.Step = FIndex;
    FContext.DialogDepth = 0;
    std::printf("walk: step %d\n", FIndex);
    std::fflush(stdout);
    ++FDone;
    try {
      Step();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
      ExceptionReachedTheLoop(e);
    }
    QTimer::singleShot(0, [this] { Next(); });
  }

 private:
  // Lets what the last step started happen: the windows it closed go, the idle turn runs.
  static void Settle() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  void Step() {
    TSWalkRandom& r = FContext.R();
    if (CustomForms().isEmpty() && r.Percent(50)) return OpenTemplate();
    switch (r.Weighted({34, 24, 6, 10, 8, 10, 6, 2, 2, CustomForms().isEmpty() ? 0 : 2})) {
      case 0: return Command();
      case 1: return ContextMenu();
      case 2: return SliderClick();
      case 3:
        // A period chosen first, as a user does before a run.
        if (r.Percent(60)) SliderClick();
        return Key(Qt::Key_F12, {}, QStringLiteral("F12"));
      case 4: return TreeClick();
      case 5: return WindowCommand();
      case 6: return OpenTemplate();
      case 7: return FAnswers.HandOver();
      case 8: return Key(Qt::Key_F12, Qt::ShiftModifier, QStringLiteral("Shift+F12"));
      default: return CloseWarehouseInExplorer();
    }
  }

  // Charts and the format dialogs lie deep (a query run, a chart made, its parts): chosen
  // more often than their share of the menus, so that a walk of a few hundred steps reaches
  // them and what they open.
  static bool IsDeepCommand(const QString& AName) {
    return AName.startsWith(u"mniChart") || AName == u"mniSheetFormat" || AName == u"mniSheetLook";
  }

  // The explorer opened to close the data warehouse of open documents, as a user ends a
  // session there: Strumenti → Chiudi on its node, then the explorer answered as any dialog.
  void CloseWarehouseInExplorer() {
    FMain.UpdateBar();
    QAction* explorer = FMain.Command(QStringLiteral("mniExplorer"));
    if (!explorer || !explorer->isEnabled()) return;
    FContext.Commands << explorer->objectName();
    FContext.Say(QStringLiteral("command Esplora, to close a data warehouse [%1]").arg(explorer->objectName()));
    FAnswers.CloseWarehouseAtNextExplorer();
    FContext.Triggering(explorer, {});
    explorer->trigger();
  }

  // One enabled command of the main menus and toolbars.
  void Command() {
    FMain.UpdateBar();
    QList<TSMenuItem> items = BarItems(FMain.menuBar(), FMain.ToolBars());
    // Esci ends the program, and with it the walk.
    items.removeIf([](const TSMenuItem& AItem) { return !AItem.Action || AItem.Action->objectName() == u"mniExit"; });
    if (items.isEmpty()) return;
    QList<TSMenuItem> deep;
    for (const TSMenuItem& item : items)
      if (IsDeepCommand(item.Action->objectName())) deep << item;
    const TSMenuItem& item = !deep.isEmpty() && FContext.R().Percent(40) ? FContext.R().Pick(deep) : FContext.R().Pick(items);
    const QString name = item.Action->objectName().isEmpty() ? item.Path : item.Action->objectName();
    FContext.Commands << name;
    FContext.Say(QStringLiteral("command %1%2 [%3]")
                     .arg(item.Path,
                          item.Action->isCheckable() ? (item.Action->isChecked() ? QStringLiteral(" (untick)") : QStringLiteral(" (tick)"))
                                                     : QString(),
                          name));
    FContext.Triggering(item.Action, item.Path);
    item.Action->trigger();
  }

  // The context menu of a random cell of a sheet, of the chart, of a tree's node, of the
  // period slider or of a document tab.
  void ContextMenu() {
    TSWalkRandom& r = FContext.R();
    QList<QWidget*> charts;
    for (TSSheetFrame* frame : ShownOf<TSSheetFrame>(&FMain))
      if (frame->TeeChart && frame->TeeChart->isVisible() && frame->TeeChart->width() > 4) charts << frame->TeeChart;
    // A chart that shows is right-clicked about as often as the sheet's cells.
    switch (r.Weighted({45, charts.isEmpty() ? 0 : 40, 25, 10, 5})) {
      case 0: {
        QList<std::pair<TSGrid*, TSGridCell*>> cells;
        for (TSGrid* grid : ShownOf<TSGrid>(&FMain)) {
          QList<TSGridCell*> own;
          if (grid->GridStrip) CollectCells(*grid->GridStrip, own);
          for (TSGridCell* cell : own) {
            const TRect& rect = cell->PaintRect();
            if (rect.Right > rect.Left && rect.Bottom > rect.Top && rect.Left >= 0 && rect.Top >= 0 &&
                rect.Left < grid->width() && rect.Top < grid->height())
              cells << std::pair{grid, cell};
          }
        }
        if (cells.isEmpty()) return;
        const auto [grid, cell] = r.Pick(cells);
        const TRect& rect = cell->PaintRect();
        const QPoint point((rect.Left + std::min(rect.Right, grid->width() - 1)) / 2,
                           (rect.Top + std::min(rect.Bottom, grid->height() - 1)) / 2);
        ContextMenuAt(FContext, grid, point,
                      QStringLiteral("right-click the sheet's cell \"%1\" at %2,%3")
                          .arg(OneLine(cell->EditText(), 30)).arg(point.x()).arg(point.y()));
        return;
      }
      case 1: {
        QWidget* chart = r.Pick(charts);
        const QPoint point(r.Below(chart->width()), r.Below(chart->height()));
        ContextMenuAt(FContext, chart, point, QStringLiteral("right-click the chart at %1,%2").arg(point.x()).arg(point.y()));
        return;
      }
      case 2: {
        const QList<TSVirtualTree*> trees = ShownOf<TSVirtualTree>(&FMain);
        if (trees.isEmpty()) return;
        TSVirtualTree* tree = r.Pick(trees);
        QWidget* view = tree->viewport();
        const QPoint point = RandomPoint(FContext, view, view->width() / 2, 400);
        ContextMenuAt(FContext, view, point,
                      QStringLiteral("right-click the tree %1 at %2,%3").arg(TreeName(tree)).arg(point.x()).arg(point.y()));
        return;
      }
      case 3: {
        const QList<TSPeriodSlide*> slides = ShownOf<TSPeriodSlide>(&FMain);
        if (slides.isEmpty()) return;
        TSPeriodSlide* slide = r.Pick(slides);
        const QPoint point(r.Below(slide->width()), r.Below(slide->height()));
        ContextMenuAt(FContext, slide, point, QStringLiteral("right-click the period slider at %1,%2").arg(point.x()).arg(point.y()));
        return;
      }
      default: {
        QWidget* tabs = FMain.ctCardsBar;
        if (!tabs || !tabs->isVisible() || tabs->width() < 4) return;
        const QPoint point(r.Below(tabs->width()), tabs->height() / 2);
        ContextMenuAt(FContext, tabs, point, QStringLiteral("right-click the document tabs at %1,%2").arg(point.x()).arg(point.y()));
        return;
      }
    }
  }

  // The tree's name, or the nearest named widget it lies in, with the class of its frame.
  static QString TreeName(TSVirtualTree* ATree) {
    QString name = ATree->objectName();
    QWidget* parent = ATree->parentWidget();
    for (; parent && name.isEmpty(); parent = parent->parentWidget()) name = parent->objectName();
    const QString frame = ATree->parentWidget() ? QString::fromLatin1(ATree->parentWidget()->metaObject()->className()) : QString();
    return (name.isEmpty() ? QStringLiteral("(unnamed)") : name) + QStringLiteral(" in ") + frame;
  }

  void SliderClick() {
    TSWalkRandom& r = FContext.R();
    const QList<TSPeriodSlide*> slides = ShownOf<TSPeriodSlide>(&FMain);
    if (slides.isEmpty()) return;
    TSPeriodSlide* slide = r.Pick(slides);
    // Mostly on the periods themselves, else anywhere (the header, the scroll buttons).
    const QRect items = slide->ItemsRect();
    const QPoint point = items.width() > 0 && items.height() > 0 && r.Percent(80)
                             ? QPoint(items.left() + r.Below(items.width()), items.top() + r.Below(items.height()))
                             : QPoint(r.Below(slide->width()), r.Below(slide->height()));
    if (r.Percent(25)) {
      FContext.Say(QStringLiteral("double-click the period slider at %1,%2").arg(point.x()).arg(point.y()));
      QTest::mouseDClick(slide, Qt::LeftButton, {}, point);
    } else {
      const Qt::KeyboardModifiers keys = r.Percent(20) ? Qt::ShiftModifier : Qt::NoModifier;
      FContext.Say(QStringLiteral("%1click the period slider at %2,%3")
                       .arg(keys ? QStringLiteral("Shift+") : QString()).arg(point.x()).arg(point.y()));
      QTest::mouseClick(slide, Qt::LeftButton, keys, point);
    }
  }

  // A tick or a click in one of the trees: the control panel's levels, columns and series,
  // the request trees.
  void TreeClick() {
    TSWalkRandom& r = FContext.R();
    // The control panel opened first (F9) when a sheet offers it.
    FMain.UpdateBar();
    if (QAction* panel = FMain.Command(QStringLiteral("mniControlPanel"));
        panel && panel->isEnabled() && !panel->isChecked() && r.Percent(60)) {
      Key(Qt::Key_F9, {}, QStringLiteral("F9"));
      FMain.UpdateBar();
      if (!panel->isChecked()) {
        FContext.Say(QStringLiteral("(F9 did not reach the window: its menu command instead)"));
        panel->trigger();
      }
    }
    QList<TSVirtualTree*> trees = ShownOf<TSVirtualTree>(&FMain);
    // Mostly the control panel's, when it shows.
    QList<TSVirtualTree*> panelTrees;
    for (TSVirtualTree* tree : trees)
      if (tree->window() != &FMain) panelTrees << tree;
    if (!panelTrees.isEmpty() && r.Percent(70)) trees = panelTrees;
    if (trees.isEmpty()) return;
    TSVirtualTree* tree = r.Pick(trees);
    QWidget* view = tree->viewport();
    // Ticks sit at the left of a node, after its indentation.
    const QPoint point = RandomPoint(FContext, view, 120, 400);
    FContext.Say(QStringLiteral("click the tree %1 at %2,%3").arg(TreeName(tree)).arg(point.x()).arg(point.y()));
    ClickAt(view, point, false);
  }

  void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers, const QString& AWords) {
    FContext.Say(AWords);
    FMain.activateWindow();
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &FMain) target = &FMain;
    QTest::keyClick(target, AKey, AModifiers);
  }

  void WindowCommand() {
    TSWalkRandom& r = FContext.R();
    const QList<TfrmCustom*> windows = CustomForms();
    switch (r.Weighted({20, 20, 10, 10, 10, 10, 10, 15})) {
      case 0:
        return Key(Qt::Key_W, Qt::ControlModifier, QStringLiteral("Ctrl+W"));
      case 7:
        // A document closed before opens again from the recent list of the File menu.
        FMain.UpdateRecentFileList();
        if (!FMain.mniRecentFileList || !FMain.mniRecentFileList->isEnabled()) return;
        ChooseFromMenu(FContext, FMain.mniRecentFileList, QStringLiteral("the recent list"));
        return;
      case 1: {
        if (windows.isEmpty()) return;
        TfrmCustom* window = r.Pick(windows);
        FContext.Say(QStringLiteral("activate the tab of \"%1\"").arg(OneLine(window->windowTitle(), 50)));
        FMain.ActivateTabOf(window);
        return;
      }
      case 2:
        FContext.Say(QStringLiteral("cascade the windows"));
        return FMain.ArrangeCustomForms(-1);
      case 3: {
        const int mode = r.Below(2);
        FContext.Say(mode ? QStringLiteral("tile the windows side by side") : QStringLiteral("tile the windows one above the other"));
        return FMain.ArrangeCustomForms(mode);
      }
      case 4:
        FContext.Say(QStringLiteral("maximise the window"));
        return FMain.MaximizeCustomForms();
      case 5: {
        if (windows.isEmpty()) return;
        TfrmCustom* window = r.Pick(windows);
        FContext.Say(QStringLiteral("close \"%1\" with its window's button").arg(OneLine(window->windowTitle(), 50)));
        window->close();
        return;
      }
      default: {
        if (windows.isEmpty()) return;
        TfrmCustom* window = r.Pick(windows);
        const bool minimise = !window->isMinimized();
        FContext.Say(QStringLiteral("%1 \"%2\"").arg(minimise ? QStringLiteral("minimise") : QStringLiteral("restore"),
                                                     OneLine(window->windowTitle(), 50)));
        if (minimise) window->showMinimized();
        else window->showNormal();
        return;
      }
    }
  }

  // A template opened as a new query, as the explorer's Ok opens it; the data warehouse and
  // its datamart are opened first when they are not.
  void OpenTemplate() {
    if (!FDemo) return;
    TSWalkRandom& r = FContext.R();
    FContext.Say(QStringLiteral("open a template of %1").arg(FDemo->GetCaption()));
    if (!DocumentHost().OpenDatawarehouse(FDemo, {}, {})) return;
    QList<TSDatamart*> datamarts;
    for (TSObject* object : FDemo->Datamarts) datamarts << static_cast<TSDatamart*>(object);
    if (datamarts.isEmpty()) return;
    TSDatamart* datamart = r.Pick(datamarts);
    if (!DocumentHost().OpenDatamart(datamart) || !datamart->Presentation) return;
    QList<TSKernelObject*> templates;
    for (TSObject* object : datamart->Presentation->Templates) templates << static_cast<TSKernelObject*>(object);
    if (templates.isEmpty()) return;
    TSKernelObject* chosen = r.Pick(templates);
    FContext.Say(QStringLiteral("open the template \"%1\" of %2").arg(chosen->GetDescription(), datamart->GetCaption()));
    FMain.OpenKernelObjects({chosen});
  }

  void Finish() {
    std::printf("walk: walked %d steps\n", FDone);
    QStringList commands = FContext.Commands.values();
    commands.sort();
    for (const QString& command : commands) std::printf("walk: reached command %s\n", command.toLocal8Bit().constData());
    QStringList dialogs = FContext.Dialogs.values();
    dialogs.sort();
    for (const QString& dialog : dialogs) std::printf("walk: reached dialog %s\n", dialog.toLocal8Bit().constData());
    std::fflush(stdout);
    // The program ends as Esci ends it, nothing saved.
    FContext.Scripted = true;
    FContext.Say(QStringLiteral("Esci"));
    FMain.close();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

  const TSWalkOptions& FOptions;
  TSWalkContext& FContext;
  TSWalkAnswers& FAnswers;
  TfrmPellam& FMain;
  TSDatawarehouse* FDemo;
  int FIndex = -1;
  int FDone = 0;
};

// The process's folders, printers, buses and platform, all inside the scratch folder.
void IsolateProcess(const QString& AScratch) {
  ulmaro::test::PointEnvironmentAt(AScratch + QStringLiteral("/environment"));
  const QString temporary = AScratch + QStringLiteral("/tmp");
  QDir().mkpath(temporary);
  qputenv("TMPDIR", QFile::encodeName(temporary));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("CUPS_SERVER", QFile::encodeName(AScratch + QStringLiteral("/no-print-server.sock")));
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(AScratch + QStringLiteral("/no-system-bus")));
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(AScratch + QStringLiteral("/no-session-bus")));
  QDir().mkpath(AScratch + QStringLiteral("/documents"));
}

}  // namespace

int RunWalk(int& AArgc, char** AArgv, const TSWalkOptions& AOptions) {
  std::unique_ptr<QTemporaryDir> ownScratch;
  QString scratch = AOptions.Scratch;
  if (scratch.isEmpty()) {
    ownScratch = std::make_unique<QTemporaryDir>();
    scratch = ownScratch->path();
  }
  IsolateProcess(scratch);
  TSWalkApplication app(AArgc, AArgv);
  TSWalkContext context;
  context.Scratch = scratch;
  context.Scripted = true;
  context.Random.emplace(AOptions.Seed, ~0ull);

  // As the program starts, with the walk's answers in place of the user.
  InstallProgramServices();
  TSWalkAnswers answers(context);
  InstallObjectRefInput();

  // The demo, copied into the scratch folder.
  ulmaro::test::TSDemoHome& home = ulmaro::test::SQLiteHome();
  if (!home.Written) {
    std::printf("walk: FAILURE: the demo could not be written: %s\n", home.Error.toLocal8Bit().constData());
    return 2;
  }
  TSGuiProductHost host;
  host.OnExecute = [](const QString& AText) { DDEHandler().Execute(AText); };
  Product().HomePath = home.Folder.path();
  int result = 0;
  {
    TfrmPellam main(std::make_unique<TSRepository>());
    host.SetMainForm(&main);
    host.OnCopyData = [&main](int AKind, const QString& AText) { return main.CopyDataRequest(AKind, AText); };
    if (!main.Init()) {
      std::printf("walk: FAILURE: the main window did not start\n");
      return 2;
    }
    TSGUIPrefsOptions& options = main.UserPrefs().GUIPrefs.Options;
    options.Include(TSGUIPrefsOption::gpoActivateDemo);
    options.Include(TSGUIPrefsOption::gpoSkipLoginOnStartup);
    main.resize(1100, 760);
    main.show();
    if (!main.Open() || !QTest::qWaitForWindowExposed(&main)) {
      std::printf("walk: FAILURE: the main window did not open the repository\n");
      return 2;
    }
    TSDatawarehouse* demo = nullptr;
    for (TSDatawarehouse* datawarehouse : main.Datawarehouses())
      if (datawarehouse->IsDemo) demo = datawarehouse;
    std::printf("walk: seed %llu, steps %d, scratch %s\n", static_cast<unsigned long long>(AOptions.Seed), AOptions.Steps,
                scratch.toLocal8Bit().constData());
    std::fflush(stdout);
    context.Scripted = false;
    TSEventWatchdog watchdog(context.Step);
    TSWalker walker(AOptions, context, answers, main, demo);
    QTimer::singleShot(0, [&walker] { walker.Next(); });
    result = app.exec();
    host.SetMainForm(nullptr);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::printf("walk: ended\n");
  std::fflush(stdout);
  return result;
}

}  // namespace ulmaro::walk
