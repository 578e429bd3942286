// The chart report of a large sheet: 500 masters of twelve details each, one graph of
// vertical bars per master (the layer above the body), 2 x 2 graphs a page, prepared
// and every page drawn into a QPicture on the virtual device; against the same 500 charts
// each prepared once (PrepareTeeChart for the master's details, on the printout's own
// chart control at the graph's size) and drawn into a QPicture. The report's pagination
// prepares every graph once more, as its layout walk must. Goal: within 2x.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "chartprintoutfixture.h"
#include "charts/teechart.h"
#include "support/largesheetreport.h"

using namespace ulmaro::bench;

namespace {

constexpr int Masters = 500;
constexpr int Items = 12;

// Prepares the report on the virtual device and draws every page into a picture; answers
// the pages drawn (0 when not prepared).
int DrawChartReport(TSChartReportOnSheet& AReport, std::vector<QPicture>& APages) {
  AReport.Report->Unprepare();
  TSVirtualDevice& device = GlobalVirtualDevice();
  AReport.Report->PreparePrintArea(device);
  AReport.Report->Prepare(device);
  TSChartPrintout& printout = AReport.Printout();
  if (!printout.Prepare()) return 0;
  APages.clear();
  for (int p = 0; p < printout.PageCount(); ++p) {
    APages.emplace_back();
    QPainter painter(&APages.back());
    printout.DrawPage(p, painter, nullptr, 1, 1);
  }
  return printout.PageCount();
}

// Each master's chart prepared once on the control at its size and drawn into a picture.
void DrawPlainCharts(TSChartReportOnSheet& AReport, TSTeeChart& AControl, const QRect& ACanvas,
                     std::vector<QPicture>& ACharts) {
  TSResponseSheet& sheet = *AReport.Fixture.Sheet;
  TSChart& chart = *static_cast<TSChart*>(sheet.Chart.get());
  TSLevel& master = *AReport.Fixture.Sheet->Levels[1];
  TSLevel& body = *AReport.Fixture.Sheet->Levels[2];
  ACharts.clear();
  sheet.BeginRead(TSReadMode::rmAllLevels, nullptr);
  for (int r = 0; r < master.RowCount(); ++r) {
    master.GotoRow(r, true, false);
    master.SynchronizeChildLevel(true);
    AControl.CanvasRect = ACanvas;
    AControl.ChartUpdateActions = {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaData,
                                   TSChartUpdateAction::cuaLegendItems, TSChartUpdateAction::cuaLegendRect,
                                   TSChartUpdateAction::cuaScale, TSChartUpdateAction::cuaScripts};
    chart.PrepareTeeChart(AControl, &body);
    ACharts.emplace_back();
    QPainter painter(&ACharts.back());
    AControl.Draw(painter, ACanvas);
  }
  sheet.EndRead();
}

std::vector<TSLevelRow> ChartRows() {
  std::vector<TSLevelRow> rows;
  for (int m = 1; m <= Masters; ++m)
    for (int i = 0; i < Items; ++i) rows.push_back({double(m), LargeSheetDetail(i), LargeSheetValue(m, i)});
  return rows;
}

void BM_ChartPrintout(benchmark::State& AState) {
  OffscreenApp("bench_chartprintout");
  TSChartReportOnSheet report(TSChartKind::ckVertical, ChartRows());
  if (!report.Opened) return AState.SkipWithError("the sheet did not open");
  double ours = 1e300, reference = 1e300;
  int pages = 0;
  QRect canvas;
  std::vector<QPicture> drawn, plain;
  for (auto _ : AState) {
    auto start = std::chrono::steady_clock::now();
    pages = DrawChartReport(report, drawn);
    if (pages == 0) return AState.SkipWithError("the printout was not prepared");
    ours = std::min(ours, Milliseconds(start));
    TSTeeChart& control = *report.Printout().TeeChart;
    canvas = control.CanvasRect;
    start = std::chrono::steady_clock::now();
    DrawPlainCharts(report, control, canvas, plain);
    reference = std::min(reference, Milliseconds(start));
    benchmark::DoNotOptimize(drawn.back().size() + plain.back().size());
  }
  AState.counters["pages"] = pages;
  AState.counters["graphs"] = double(plain.size());
  AState.counters["graph_w"] = canvas.width();
  AState.counters["graph_h"] = canvas.height();
  AState.counters["ms"] = ours;
  AState.counters["reference_ms"] = reference;
  AState.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_ChartPrintout)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
