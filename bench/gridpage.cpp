// One page of the grid control: rebuilding the layer tree for 60 rows of 200 visible
// cells and painting it into a 1920 x 1080 image at device pixel ratio 1, against the
// same rectangles and texts drawn by a plain QPainter loop. The counters give both in
// milliseconds per page and their ratio. Goal: under 16 ms per page.
#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/color.h"
#include "gui/grid.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rows = 60;
constexpr int Columns = 199;  // plus the item column: 200 cells a row
constexpr int ColumnWidth = 9;
constexpr int ItemWidth = 120;

QApplication& App() {
  // QApplication keeps references to argc and argv, so both must live as long as it does; statics
  // do.
  static int argc = 1;
  static char name[] = "bench_gridpage";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own statics may already be gone when the program's end
  // would run its destructor.
  static QApplication* app = [] {
    // Qt reads this when the application object is constructed, so it must be set before that; it
    // lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    return a;
  }();
  return *app;
}

// Rebuilds the whole tree within one BeginUpdate/EndUpdate pair. Bands come first, because each
// cell's sector is created from a row and a band; rows and cells follow, and the paint rectangles
// are calculated once the visible rectangle is set. AStyle is passed on by address and must
// outlive the cells.
void BuildPage(TSGrid& AGrid, TSGridCellStyle& AStyle, const std::vector<QString>& ATexts, int APageStart) {
  AGrid.BeginUpdate();
  AGrid.Clear();
  TSGridBand* item = TSGridBand::Create(AGrid.GridBand.get(), 0, ItemWidth, false);
  // 199 columns of 9 pixels make 1791; with the item column's 120 the row ends at 1911, so all 200
  // cells fit in the 1920 pixels.
  TSGridBand* group = TSGridBand::Create(AGrid.GridBand.get(), 1, Columns * ColumnWidth, false);
  group->States.Include(TSGridLayerState::glsScrollable);
  std::vector<TSGridBand*> columns;
  for (int c = 0; c < Columns; ++c) columns.push_back(TSGridBand::Create(group, c, ColumnWidth, c % 2 == 1));
  AGrid.GridBandUpdated();
  TSGridRowSet* set = TSGridRowSet::Create(AGrid.GridStrip.get(), 0, 1000000,
                                           {TSGridLayerOption::gloCanFocus, TSGridLayerOption::gloCanSelect}, -1);
  for (int r = 0; r < Rows; ++r) {
    TSGridRow* row = TSGridRow::Create(set, APageStart + r);
    auto* caption = TSGridCell::Create<TSAlphaNumericTextGridCell>(TSGridSector::Create(row, item, &AStyle), -1, -1, 0, 0);
    caption->SetText(QStringLiteral("Row %1").arg(APageStart + r));
    for (int c = 0; c < Columns; ++c) {
      auto* cell = TSGridCell::Create<TSNumericTextGridCell>(TSGridSector::Create(row, columns[c], &AStyle), -1, -1, 0, 0);
      // With the eleven texts of BM_GridPage, row 0 starts at index 0, row 1 at 7 and row 2 at 14
      // % 11 = 3, so neighbouring rows differ. PaintPlain must use the same formula to draw the
      // same texts.
      cell->SetText(ATexts[(r * 7 + c) % ATexts.size()]);
    }
  }
  AGrid.GridStripUpdated();
  AGrid.SetVisibleRect({0, 0, AGrid.width(), AGrid.height()});
  AGrid.CalculatePaintRects();
  AGrid.EndUpdate();
}

// The same picture by the plainest means: a fill, two border lines and a text per cell.
void PaintPlain(QPainter& APainter, const QFont& AFont, int ARowHeight, const std::vector<QString>& ATexts,
                int APageStart) {
  APainter.fillRect(0, 0, 1920, 1080, QColor(240, 240, 240));
  APainter.setFont(AFont);
  const QColor line(192, 192, 192);
  const QColor text(56, 56, 56);
  for (int r = 0; r < Rows; ++r) {
    const int top = r * ARowHeight;
    for (int c = -1; c < Columns; ++c) {
      const int left = c < 0 ? 0 : ItemWidth + c * ColumnWidth;
      const int width = c < 0 ? ItemWidth : ColumnWidth;
      const QRect cell(left, top, width, ARowHeight);
      APainter.fillRect(cell.adjusted(0, 0, -1, -1), Qt::white);
      // QRect::right() is left + width - 1, so the line takes the cell's last pixel: a cell at 120
      // with width 9 is filled from 120 to 127 and lined at 128.
      APainter.fillRect(QRect(cell.right(), top, 1, ARowHeight), line);
      APainter.fillRect(QRect(left, cell.bottom(), width, 1), line);
      APainter.setPen(text);
      // The conditional yields a temporary QString in either case; binding it to a const reference
      // keeps it alive to the end of the loop body.
      const QString& s = c < 0 ? QStringLiteral("Row %1").arg(APageStart + r) : ATexts[(r * 7 + c) % ATexts.size()];
      APainter.drawText(cell.adjusted(1, 2, -2, -2), c < 0 ? Qt::AlignLeft : Qt::AlignRight, s);
    }
  }
}

void BM_GridPage(benchmark::State& state) {
  App();
  // Declared before the grid and so destroyed after it, since the grid's cells are created with
  // its address.
  TSGridCellStyle style;
  style.FontParams.Name = QStringLiteral("DejaVu Sans");
  style.FontParams.Size = 6;
  style.BackgroundColor = RGBToColor(255, 255, 255);
  style.BorderKinds = {TSGridCellBorderKind::gcbkRight, TSGridCellBorderKind::gcbkBottom};
  style.BorderColors.fill(RGBToColor(192, 192, 192));
  style.HorizontalMargin = 1;
  style.VerticalMargin = 2;
  style.AcquirePainter(1, 96, -1, 0, 0, 1, true, true, false);
  TSGrid grid;
  grid.resize(1920, 1080);
  grid.SetColor(RGBToColor(240, 240, 240));
  const std::vector<QString> texts{"1", "7", "3", "9", "4", "0", "5", "8", "2", "6", "12"};
  QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  const int rowHeight = style.Painter()->GetLineHeight();
  double ours = 0, reference = 0, building = 0;
  int pages = 0;
  for (auto _ : state) {
    const int start = (pages % 100) * Rows;
    auto begin = Clock::now();
    BuildPage(grid, style, texts, start);
    // begin is not reset here, so ours below takes in both building and painting, while building
    // holds the first part alone.
    building += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    {
      // The inner scope ends the painter before the clock is read, so that finishing the drawing
      // is timed, and frees the image for the next painter.
      QPainter painter(&image);
      grid.PaintTo(painter, QRegion(0, 0, 1920, 1080));
    }
    ours += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    begin = Clock::now();
    {
      QPainter painter(&image);
      PaintPlain(painter, style.Painter()->GridFont->Font, rowHeight, texts, start);
    }
    reference += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    benchmark::DoNotOptimize(image.constBits());
    ++pages;
  }
  state.counters["ms_per_page"] = ours / pages;
  state.counters["build_ms"] = building / pages;
  state.counters["reference_ms"] = reference / pages;
  state.counters["ratio"] = ours / reference;
}
// Without manual time the benchmark's own time covers both drawings; ms_per_page is the figure for
// the grid alone.
BENCHMARK(BM_GridPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
