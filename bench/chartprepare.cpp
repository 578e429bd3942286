// Preparing a chart with every action pending: a level of 10,000 rows charted as 20 master
// series of vertical bars (points, labels, scales, item pages, legend), against a plain
// loop that positions the same level on the same rows and pivot and fetches the same
// displays into flat arrays. Goal: within 1.5x the plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "charts/series.h"
#include "charts/teechart.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "support/largesheetreport.h"

using namespace ulmaro::bench;

namespace {

constexpr int Rows = 10000;
constexpr int SeriesCount = 20;

std::vector<TSChartQuantity> TwentyValueColumns() {
  std::vector<TSChartQuantity> quantities;
  for (int v = 0; v < SeriesCount; ++v) quantities.push_back({v, TSSectionKind::sckPrimary, 0, v});
  return quantities;
}

TSLevel* ChartedLevel(const TSResponseSheet& ASheet) {
  for (const auto& level : ASheet.Levels)
    if (level->LevelKind == TSLevelKind::lvMaster) return level.get();
  return nullptr;
}

// The same positioning and fetching as the chart's loading, into flat arrays.
void FetchPlain(TSLevel& ALevel, const std::vector<TSDisplay*>& ADisplays, std::vector<double>& AValues,
                std::vector<char>& ANulls) {
  AValues.assign(std::size_t(ALevel.RowCount()) * ADisplays.size(), 0);
  ANulls.assign(AValues.size(), 0);
  std::size_t at = 0;
  for (int j = 0; j < ALevel.RowCount(); ++j) {
    ALevel.GotoRow(j, true, false);
    ALevel.GotoPivot(TSBandKind::bkData, 0, true);
    for (TSDisplay* display : ADisplays) {
      bool value = false;
      if (display->CanFetch()) {
        display->Fetch(ALevel.IsPackRow(), ALevel.IsPackPivot(), false);
        const TSFetchFlags flags = display->FetchFlags();
        value = !flags.Contains(TSFetchFlag::ffNull) && !flags.Contains(TSFetchFlag::ffUndefined);
        if (value) AValues[at] = display->AsConvertedDouble();
      }
      ANulls[at++] = value ? 0 : 1;
    }
  }
}

void BM_ChartPrepare(benchmark::State& AState) {
  OffscreenApp("bench_chartprepare");
  TSChartSheetFixture f(TwentyValueColumns(), std::vector<TSUnitOfMeasurement*>(SeriesCount, nullptr),
                        LargeSheetRows(Rows, 1));
  if (!f.Loaded || !f.Open()) return AState.SkipWithError("the sheet did not open");
  f.Refresh();
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  for (int s = 0; s < SeriesCount; ++s) f.ShowSeries(f.Series(0, std::size_t(s)), s);
  chart.UpdateChartSerieses(f.TeeChart);
  TSLevel* level = ChartedLevel(*f.Sheet);
  if (!level || level->RowCount() != Rows) return AState.SkipWithError("the level has not its rows");
  f.TeeChart.CanvasRect = QRect(0, 0, 1200, 800);
  std::vector<TSDisplay*> displays;
  chart.PrepareTeeChart(f.TeeChart, level);  // the level's columns, as the chart loads them
  for (TSObject* object : chart.MasterSerieses)
    displays.push_back(static_cast<TSSeries*>(object)->DisplayColumn->Display);
  if (int(displays.size()) != SeriesCount) return AState.SkipWithError("not every series is a master");
  std::vector<double> values;
  std::vector<char> nulls;
  double ours = 1e300, reference = 1e300;
  for (auto _ : AState) {
    auto start = std::chrono::steady_clock::now();
    using enum TSChartUpdateAction;
    f.TeeChart.ChartUpdateActions = {cuaChartRect, cuaData, cuaLegendItems, cuaLegendRect, cuaScale, cuaScripts, cuaSearch};
    chart.PrepareTeeChart(f.TeeChart, level);
    ours = std::min(ours, Milliseconds(start));
    start = std::chrono::steady_clock::now();
    FetchPlain(*level, displays, values, nulls);
    reference = std::min(reference, Milliseconds(start));
    benchmark::DoNotOptimize(values.data());
    benchmark::DoNotOptimize(f.TeeChart.Series(0).Values.data());
  }
  AState.counters["points"] = f.TeeChart.PointCount;
  AState.counters["series"] = f.TeeChart.SeriesCount();
  AState.counters["ms"] = ours;
  AState.counters["reference_ms"] = reference;
  AState.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_ChartPrepare)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
