// The switch of a demo query to its view page on PostgreSQL over loopback: REGIONE,
// PROVINCIA and CATEGORIA by IMPORTO for 2011 compared with the year before. Ours is the
// time from SetPageMode(pmView) (with Shift held, so that the query runs every time) until
// the first sheet frame is painted offscreen; the reference is TSQuery::Execute alone on the
// same request, in the same run. Goals: the switch at most 1.2 times Execute, and the
// frames' own share (the switch less Execute) under 100 ms.
#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "designer/pageframehost.h"
#include "designer/queryframe.h"
#include "designer/requestframe.h"
#include "designer/responseframe.h"
#include "designer/sheetframe.h"
#include "foundation/datetime.h"
#include "query/kernel.h"
#include "query/installdisplays.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "repository/dimension.h"
#include "repository/measure.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "support/demodatamart.h"
#include "support/demotwin.h"
#include "support/scriptedshell.h"

using namespace ulmaro::bench;

namespace {

QApplication& ViewSwitchApp() {
  static int argc = 1;
  static char name[] = "bench_viewswitch";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The demo query of the benchmark on the template VENDITE_REGIONE; nullptr when it did not open.
std::unique_ptr<TSQuery> ViewSwitchQuery(TSBenchDemo& ADemo) {
  auto* tpl = static_cast<TSTemplate*>(ADemo.Datamart->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE")));
  if (!tpl) return nullptr;
  auto query = std::make_unique<TSQuery>(ADemo.Datamart->PlayGroundGrant);
  query->KernelObject = tpl;
  if (!query->Open()) return nullptr;
  TSRequest& request = *query->Request;
  for (const char16_t* code : {u"REGIONE", u"PROVINCIA", u"CATEGORIA"})
    request.LevelEntities.Add(TSBenchDemo::Find<TSDimension>(ADemo.Library().Dimensions, code));
  request.QuantityEntities.Add(TSBenchDemo::Find<TSMeasure>(ADemo.Library().Measures, u"IMPORTO"));
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
  if (!request.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmLastYear, nullptr)) return nullptr;
  return query;
}

void BM_ViewSwitchAgainstExecute(benchmark::State& AState) {
  if (!HasPostgreSQL(AState)) return;
  ViewSwitchApp();
  QString error;
  if (!WriteDemoTwin(error)) {
    AState.SkipWithError(("the demo's rows were not written: " + error).toStdString().c_str());
    return;
  }
  TSBenchDemo demo;
  if (!demo.Open(ConfigureDemoTwin)) {
    AState.SkipWithError(("the demo datamart did not open: " + demo.Error).toStdString().c_str());
    return;
  }
  InstallDisplays();
  InstallDesigner();
  ulmaro::test::TSScriptedShell shell;
  std::unique_ptr<TSQuery> query = ViewSwitchQuery(demo);
  if (!query) {
    AState.SkipWithError("the demo query did not open");
    UninstallDesigner();
    return;
  }
  auto frame = std::make_unique<TSQueryFrame>();
  frame->Init();
  frame->resize(1280, 800);
  frame->Open(query.get());
  frame->show();
  frame->ShowPageFrame();
  QCoreApplication::processEvents();

  double bestSwitch = 1e9, bestExecute = 1e9;
  bool failed = false;
  for (auto _ : AState) {
    // The switch, with Shift held: the query runs and the sheet frames are built again.
    frame->SetPageMode(TSPageMode::pmDesign);
    shell.Shift = true;
    auto start = Clock::now();
    frame->SetPageMode(TSPageMode::pmView);
    TSSheetFrame* sheetFrame = frame->ResponseFrame->CurrentResponseSheetFrame();
    if (sheetFrame) benchmark::DoNotOptimize(sheetFrame->grab());
    const double switchTime = Seconds(start);
    shell.Shift = false;
    if (frame->PageMode() != TSPageMode::pmView || !sheetFrame) {
      failed = true;
      break;
    }
    // Execute alone, with no frame on the response's sheets.
    frame->SetPageMode(TSPageMode::pmDesign);
    frame->ResponseFrame->ClearResponseSheetFrames();
    start = Clock::now();
    const bool ran = query->Execute();
    const double executeTime = Seconds(start);
    if (!ran) {
      failed = true;
      break;
    }
    bestSwitch = std::min(bestSwitch, switchTime);
    bestExecute = std::min(bestExecute, executeTime);
    AState.SetIterationTime(switchTime + executeTime);
  }
  frame->Close();
  frame.reset();
  query->Close();
  query.reset();
  UninstallDesigner();
  if (failed) {
    DrainDeferredMessages();
    AState.SkipWithError(("the switch or the run failed: " + demo.Messages.Shown.trimmed()).toStdString().c_str());
    return;
  }
  AState.counters["switch_ms"] = bestSwitch * 1000;
  AState.counters["execute_ms"] = bestExecute * 1000;
  AState.counters["ratio"] = bestSwitch / bestExecute;
  AState.counters["frames_ms"] = (bestSwitch - bestExecute) * 1000;
}
BENCHMARK(BM_ViewSwitchAgainstExecute)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
