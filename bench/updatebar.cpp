// The main window's UpdateBar, alternating between two query windows of the demo
// (VENDITE_REGIONE, REGIONE by IMPORTO in 2011): one on its design page, its copy on its
// view page. The reference is a plain loop that sets the same actions from the two state
// sets UpdateBar gave, alternately: the same changes, without the rules. Goals: ours within
// 1.5 times the plain loop, and under 1 ms a call.
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "data/enginechoice.h"
#include "gui/menus.h"
#include "repository/repository.h"
#include "shell/maincommands.h"
#include "shell/pellam.h"
#include "querywindowfixture.h"
#include "support/compare.h"

using namespace ulmaro::test;

namespace {

QApplication& UpdateBarApp() {
  static int argc = 1;
  static char name[] = "bench_updatebar";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The demo's datamart opens on its embedded database through the engines.
    InstallDataAccess();
    return new QApplication(argc, argv);
  }();
  return *app;
}

using TSActionStates = std::vector<std::pair<QAction*, TSCommandState>>;

// Every command's action with the state UpdateBar gave it last.
TSActionStates ActionStates(const TfrmPellam& AMain) {
  TSActionStates states;
  for (auto it = AMain.CommandStates().cbegin(); it != AMain.CommandStates().cend(); ++it)
    if (QAction* action = AMain.Command(it.key())) states.emplace_back(action, it.value());
  return states;
}

// What UpdateBar does to the actions, without deciding anything.
void SetActions(const TSActionStates& AStates) {
  for (const auto& [action, state] : AStates) {
    action->setEnabled(state.Enabled);
    if (action->isCheckable()) action->setChecked(state.Checked);
    SetBarItemVisible(action, state.ShownInMenus, true);
  }
}

void BM_UpdateBarAgainstPlainLoop(benchmark::State& AState) {
  UpdateBarApp();
  TSQueryWindowFixture fixture;
  if (!fixture.Ready()) {
    AState.SkipWithError(("the demo query did not open: " + fixture.Designer.Failure).toStdString().c_str());
    return;
  }
  auto main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
  if (!main->Init()) {
    AState.SkipWithError("the main window did not start");
    return;
  }
  main->ShowCustomForm(fixture.Window, false, {}, Qt::WindowNoState);
  main->show();
  main->mdiArea->setActiveSubWindow(fixture.Window);
  TfrmCustom* design = fixture.Window;
  main->CloneCustomForm(design);
  TfrmCustom* view = main->CurrentCustomForm();
  if (!view || view == design) {
    AState.SkipWithError("the copy of the query did not open");
    return;
  }
  main->Command(QStringLiteral("mniViewPage"))->trigger();
  if (view->GetCustomFrame()->PageMode() != TSPageMode::pmView) {
    AState.SkipWithError("the copy did not reach its view page");
    return;
  }
  const auto activate = [&](TfrmCustom* AWindow) { main->mdiArea->setActiveSubWindow(AWindow); };
  activate(design);
  main->UpdateBar();
  const TSActionStates designStates = ActionStates(*main);
  activate(view);
  main->UpdateBar();
  const TSActionStates viewStates = ActionStates(*main);

  constexpr int Pairs = 50;
  const auto ours = [&] {
    qint64 nanoseconds = 0;
    QElapsedTimer timer;
    for (int i = 0; i < Pairs; ++i)
      for (TfrmCustom* window : {design, view}) {
        // Switching the window is not UpdateBar's work.
        activate(window);
        timer.start();
        main->UpdateBar();
        nanoseconds += timer.nsecsElapsed();
      }
    return nanoseconds / 1e9;
  };
  const auto reference = [&] {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Pairs; ++i) {
      SetActions(designStates);
      SetActions(viewStates);
    }
    return timer.nsecsElapsed() / 1e9;
  };
  const TSBestTimes best = CompareBest(AState, 2 * Pairs, reference, ours);
  AState.counters["ours_per_call_ms"] = best.Ours / (2 * Pairs) * 1e3;
  AState.counters["commands"] = static_cast<double>(designStates.size());

  delete view;
  fixture.Window = nullptr;
  delete design;
  main.reset();
}
BENCHMARK(BM_UpdateBarAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
