// Opening the SQL trace window on the 72-union SELECT of the large request (the derived-table
// form, about 800,000 characters) until it is painted offscreen, against the same text in a
// plain text editor without colouring. Goal: under 0.5 s, at most 3 times the reference.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>

#include <cstdio>

#include "designer/sqltrace.h"
#include "repository/sqlengine.h"
#include "support/compare.h"
#include "support/demodatamart.h"
#include "support/largeshot.h"
#include "support/postgresql.h"

using namespace ulmaro::bench;

namespace {

QApplication& SQLTraceApp() {
  static int argc = 1;
  static char name[] = "bench_sqltrace";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The window shown and painted once, then closed with Ok.
class TfrmBenchTrace : public TfrmTrace {
 protected:
  int RunModalLoop() override {
    show();
    grab();
    hide();
    return 1;
  }
};

void BM_OpenTraceWindow(benchmark::State& AState) {
  SQLTraceApp();
  TSBenchDemo demo;
  if (!demo.Open(ConfigureDemoSQLite)) {
    AState.SkipWithError(demo.Error.toStdString().c_str());
    return;
  }
  demo.Datamart->Database->DBMSKind = TSDBMSKind::dbPostgreSQL;
  demo.Datamart->SQLEngine->Options.Set(TSSQLEngineOption::seUseTempTables, false);
  TSBenchEngine engine;
  TSScenery primary(nullptr, TSSceneryKind::scPrimary), secondary(nullptr, TSSceneryKind::scSecondary);
  if (QString error; !SetUpLargeShot(demo, engine, primary, secondary, error) || !engine.Prepare()) {
    AState.SkipWithError(("the request was not planned: " + error + engine.LastError()).toStdString().c_str());
    return;
  }
  const QString text = engine.SelectCommand.join(u'\n');
  TfrmBenchTrace trace;
  trace.resize(1000, 700);
  QPlainTextEdit plain;
  plain.resize(1000, 700);
  const auto reference = [&] {
    const auto start = Clock::now();
    plain.setPlainText(text);
    plain.show();
    plain.grab();
    plain.hide();
    return Seconds(start);
  };
  const auto ours = [&] {
    const auto start = Clock::now();
    trace.Open(engine, false);
    return Seconds(start);
  };
  const TSBestTimes best = CompareBest(AState, 1, reference, ours);
  AState.counters["sql_chars"] = double(text.size());
  std::printf("trace window on %lld characters: %.0f ms (goal 500), plain editor %.0f ms, ratio %.2f (goal 3)\n",
              static_cast<long long>(text.size()), best.Ours * 1e3, best.Reference * 1e3, best.Ours / best.Reference);
}

}  // namespace

BENCHMARK(BM_OpenTraceWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
