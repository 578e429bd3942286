// The sheet printout of a large response sheet: 60,000 body rows (3,000 masters of 20
// details) with ten value columns, about a thousand A4 pages on the virtual device.
// - The whole printout: the report prepared and paginated, then every page drawn into its
//   QPicture, against a plain loop that formats the same values with the same formatter
//   and records the texts in the same fonts and rectangles page by page into QPictures
//   (fixed row height, no sheet, no measuring). Goal: within 2x the plain loop.
// - Page 1, the middle page and the last page drawn alone after preparation: flat (the
//   last within 1.5x the first).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "support/largesheetreport.h"

using namespace ulmaro::bench;

namespace {

constexpr int Masters = 3000;
constexpr int Details = 20;

TSLargeSheetReport& LargeSheet() {
  static TSLargeSheetReport* sheet = [] {
    OffscreenApp("bench_sheetprintout");
    return new TSLargeSheetReport(Masters, Details);
  }();
  return *sheet;
}

QPicture DrawPicture(TSPrintout& APrintout, int APageIndex) {
  QPicture page;
  QPainter painter(&page);
  APrintout.DrawPage(APageIndex, painter, nullptr, 1, 1);
  return page;
}

void BM_SheetPrintout(benchmark::State& AState) {
  TSLargeSheetReport& sheet = LargeSheet();
  if (!sheet.Opened) return AState.SkipWithError("the sheet did not open");
  double ours = 1e300, reference = 1e300, preparing = 1e300;
  int pages = 0;
  std::vector<QPicture> drawn, plain;
  for (auto _ : AState) {
    auto start = std::chrono::steady_clock::now();
    if (!sheet.Prepare()) return AState.SkipWithError("the printout was not prepared");
    preparing = std::min(preparing, Milliseconds(start));
    TSSheetPrintout& printout = sheet.Printout();
    pages = printout.PageCount();
    drawn.clear();
    drawn.reserve(std::size_t(pages));
    for (int p = 0; p < pages; ++p) drawn.push_back(DrawPicture(printout, p));
    ours = std::min(ours, Milliseconds(start));
    benchmark::DoNotOptimize(drawn.back().size());

    const std::vector<TSPlainCell> cells = PlainBodyCells(printout);
    const int rowHeight = printout.BodySheetPrintoutRow ? printout.BodySheetPrintoutRow->GetHeight() : 1;
    start = std::chrono::steady_clock::now();
    DrawPlainPages(sheet, cells, rowHeight, printout.PrintArea.Height, plain);
    reference = std::min(reference, Milliseconds(start));
    benchmark::DoNotOptimize(plain.back().size());
  }
  AState.counters["pages"] = pages;
  AState.counters["plain_pages"] = double(plain.size());
  AState.counters["prepare_ms"] = preparing;
  AState.counters["ms"] = ours;
  AState.counters["reference_ms"] = reference;
  AState.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_SheetPrintout)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each round draws the three pages in turn, so that none finds its page set still laid
// out from the round before.
void BM_SheetPrintoutPageAlone(benchmark::State& AState) {
  TSLargeSheetReport& sheet = LargeSheet();
  if (!sheet.Opened || !sheet.Prepare()) return AState.SkipWithError("the printout was not prepared");
  TSSheetPrintout& printout = sheet.Printout();
  const int pages = printout.PageCount();
  const int chosen[] = {0, std::min(499, pages - 1), std::min(999, pages - 1)};
  double best[3] = {1e300, 1e300, 1e300};
  double bytes = 0;
  for (auto _ : AState)
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const QPicture page = DrawPicture(printout, chosen[i]);
      best[i] = std::min(best[i], Milliseconds(start));
      bytes = page.size();
    }
  // What a page's picture holds, beside the plain loop's picture of the same rows.
  std::vector<QPicture> plain;
  DrawPlainPages(sheet, PlainBodyCells(printout),
                 printout.BodySheetPrintoutRow ? printout.BodySheetPrintoutRow->GetHeight() : 1,
                 printout.PrintArea.Height, plain);
  AState.counters["page_kb"] = bytes / 1024;
  AState.counters["plain_page_kb"] = plain.empty() ? 0 : plain.front().size() / 1024.0;
  AState.counters["pages"] = pages;
  AState.counters["ms_page_1"] = best[0];
  AState.counters["ms_page_500"] = best[1];
  AState.counters["ms_page_1000"] = best[2];
  AState.counters["last_to_first"] = best[2] / best[0];
}
BENCHMARK(BM_SheetPrintoutPageAlone)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
