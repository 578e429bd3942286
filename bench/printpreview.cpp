// A page change in the print preview at 100 % on the thousand-page printout of the large
// response sheet (60,000 body rows, ten value columns): the next page asked for, its page
// set laid out again and recorded, the paper patterns and the page drawn into the page
// image, and the viewport painted into an image of its size; against drawing the same
// recorded page (a QPicture of the page at the same scale) into an image of the page's
// size. Prints both in milliseconds and their ratio. Goal: under 30 ms per change.
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>

#include "formats/printerdevice.h"
#include "gui/smalldialogs.h"
#include "notedocument.h"
#include "shell/printpreview.h"
#include "shell/printpreviewview.h"
#include "support/largesheetreport.h"
#include "support/noprinters.h"

using namespace ulmaro::bench;

namespace {

// No printer: the preview lays out on the virtual device.
using ulmaro::test::TSNoPrinters;

void BM_PreviewPageChange(benchmark::State& AState) {
  OffscreenApp("bench_printpreview");
  static TSNoPrinters printers;
  SetPrinterQuery(&printers);
  ResetGlobalPrintoutDevices();
  TSLargeSheetReport sheet(3000, 20);
  if (!sheet.Opened) return AState.SkipWithError("the sheet did not open");
  ulmaro::test::TSNoteFile file;
  QWidget opener;
  double ours = 1e300, reference = 1e300;
  int pages = 0;
  QSize viewport, paper;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto& preview = dynamic_cast<TfrmPrintPreview&>(AForm);
    TSPrintPreview& view = *preview.ppPrintPreview;
    view.SetZoom(100);
    pages = view.TotalPages();
    if (pages < 2) return AState.SkipWithError("the preview has no pages");
    viewport = view.viewport()->size();
    paper = view.PageImage().size();
    TSPrintout& printout = sheet.Report->Printout();
    TSPrintoutDevice& device = *printout.PrintoutDevice;
    const double scale = double(preview.logicalDpiX()) / device.GetPixelsPerInchX();
    QImage shown(viewport, QImage::Format_RGB32);
    QImage page(paper, QImage::Format_RGB32);
    int current = 1;
    for (auto _ : AState) {
      current = current % pages + 1;
      auto start = std::chrono::steady_clock::now();
      preview.GotoPage(current);
      view.viewport()->render(&shown);
      ours = std::min(ours, Milliseconds(start));
      benchmark::DoNotOptimize(shown.constBits());

      // The same page, recorded once more at the preview's scale and drawn.
      QPicture recorded;
      {
        QPainter painter(&recorded);
        painter.scale(scale, scale);
        printout.DrawPage(current - 1, painter, nullptr, 1, 1);
      }
      start = std::chrono::steady_clock::now();
      page.fill(Qt::white);
      {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        recorded.play(&painter);
      }
      reference = std::min(reference, Milliseconds(start));
      benchmark::DoNotOptimize(page.constBits());
    }
  });
  TfrmPrintPreview preview;
  preview.Open(&opener, &file, sheet.Report.get());
  SetDialogFormScript(nullptr);
  if (pages == 0) AState.SkipWithError("the preview did not open");
  AState.counters["pages"] = pages;
  AState.counters["viewport_w"] = viewport.width();
  AState.counters["viewport_h"] = viewport.height();
  AState.counters["page_w"] = paper.width();
  AState.counters["page_h"] = paper.height();
  AState.counters["ms"] = ours;
  AState.counters["reference_ms"] = reference;
  AState.counters["ratio"] = ours / reference;
  SetPrinterQuery(nullptr);
  ResetGlobalPrintoutDevices();
}
BENCHMARK(BM_PreviewPageChange)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
