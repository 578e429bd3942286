// A large response sheet built in memory through the stack builder (the chart tests'
// sheet: a totals layer, masters of integer keys over details of short texts) with ten
// value columns of one summed measure formatted "#,##0.00", and its report laid out on
// the virtual device: what the printout and preview benchmarks print.
#pragma once

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPicture>

#include <chrono>
#include <memory>
#include <vector>

#include "chartsheetfixture.h"
#include "foundation/dataformatter.h"
#include "foundation/formatsettings.h"
#include "formats/printoutdevice.h"
#include "formats/printoutprefs.h"
#include "printing/gridreport.h"
#include "printing/sheetprintout.h"
#include "printing/sheetprintoutcells.h"
#include "printing/sheetprintoutrows.h"
#include "query/display.h"
#include "query/fetcher.h"

namespace ulmaro::bench {

using namespace ulmaro::test;

// An offscreen application, never destroyed: Qt's statics may be gone before it would be.
inline QApplication& OffscreenApp(const char* AName) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(AName), nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    return a;
  }();
  return *app;
}

inline double Milliseconds(std::chrono::steady_clock::time_point AStart) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - AStart).count();
}

// The value of detail ADetail of master AMaster (from 1 and 0).
inline double LargeSheetValue(int AMaster, int ADetail) {
  return double((qint64(AMaster) * 7919 + qint64(ADetail) * 104729) % 1000003) / 100.0;
}

inline QString LargeSheetDetail(int ADetail) { return QStringLiteral("Articolo %1").arg(ADetail + 1, 3, 10, QChar(u'0')); }

inline std::vector<TSLevelRow> LargeSheetRows(int AMasters, int ADetails) {
  std::vector<TSLevelRow> rows;
  rows.reserve(std::size_t(AMasters) * std::size_t(ADetails));
  for (int m = 1; m <= AMasters; ++m)
    for (int d = 0; d < ADetails; ++d) rows.push_back({double(m), LargeSheetDetail(d), LargeSheetValue(m, d)});
  return rows;
}

// Ten quantity slices of the data band's primary section.
inline std::vector<TSChartQuantity> TenValueColumns() {
  std::vector<TSChartQuantity> quantities;
  for (int v = 0; v < 10; ++v) quantities.push_back({v, TSSectionKind::sckPrimary, 0, v});
  return quantities;
}

struct TSLargeSheetReport {
  TSLargeSheetReport(int AMasters, int ADetails)
      : Masters(AMasters),
        Details(ADetails),
        Fixture(TenValueColumns(), std::vector<TSUnitOfMeasurement*>(10, nullptr), LargeSheetRows(AMasters, ADetails)),
        Formatter(QStringLiteral("#,##0.00"), &GetLocaleFormatSettings(LocaleItalian)) {
    Opened = Fixture.Loaded && Fixture.Open();
    if (!Opened) return;
    Fixture.Refresh();
    // The test values have no datamart to give their displays a formatter: every
    // quantity display gets the same number formatter.
    for (int b = 0; b < Fixture.Stack->DataBlockCount(); ++b)
      for (const auto& object : Fixture.Stack->DataBlock(b)->Displays)
        if (auto* display = dynamic_cast<TSQuantityDisplay*>(object.get()); display && display->Fetcher)
          display->Fetcher->DataFormatter = &Formatter;
    Report = std::make_unique<TSResponseSheetReport>(Fixture.Sheet.get());
    Report->AcquireObjects();
    Report->InitLayersFlags(true);
    TSPrintoutPrefs& prefs = Report->AcquirePrintoutPrefs(true);
    prefs.Options.Exclude(TSPrintoutPrefsOption::ppoPrintBanner);
    prefs.Options.Exclude(TSPrintoutPrefsOption::ppoPrintCover);
  }
  ~TSLargeSheetReport() { Report.reset(); }

  TSSheetPrintout& Printout() { return static_cast<TSSheetPrintout&>(Report->Printout()); }

  // Lays the report out on the virtual device and paginates it, as the preview does.
  bool Prepare() {
    Report->Unprepare();
    TSVirtualDevice& device = GlobalVirtualDevice();
    Report->PreparePrintArea(device);
    Report->Prepare(device);
    return Printout().Prepare();
  }

  int Masters;
  int Details;
  TSChartSheetFixture Fixture;
  TSNumberFormatter Formatter;
  std::unique_ptr<TSResponseSheetReport> Report;
  bool Opened = false;
};

// What the body row prints in one cell: its rectangle in the row, font, colour and
// alignment, and whether it shows the detail key (otherwise a value).
struct TSPlainCell {
  QRect Rect;
  QFont Font;
  QColor Color;
  int Alignment = Qt::AlignLeft;
  bool Item = false;
};

// The body row's cells as the prepared printout laid them out.
inline std::vector<TSPlainCell> PlainBodyCells(TSSheetPrintout& APrintout) {
  std::vector<TSPlainCell> cells;
  TSSheetPrintoutRow* row = APrintout.BodySheetPrintoutRow;
  if (!row) return cells;
  const int height = row->GetHeight();
  for (const auto& sector : row->SheetPrintoutSectors)
    for (const auto& cell : sector->SheetPrintoutCells) {
      const TSGridCellStyle* style = cell->GetGridCellStyle ? cell->GetGridCellStyle() : nullptr;
      if (!style || !style->Painter() || !style->Painter()->GridFont) continue;
      TSPlainCell plain;
      plain.Rect = QRect(sector->FLeft + cell->Left, 0, cell->Width, height);
      plain.Font = style->Painter()->GridFont->Font;
      plain.Color = ColorToQColor(style->FontParams.Color);
      plain.Item = cells.empty();
      plain.Alignment = (plain.Item ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
      cells.push_back(plain);
    }
  return cells;
}

// The plain loop: the body rows at a fixed height, page by page, each cell's text formatted
// with the same formatter and drawn in its rectangle and font into the page's picture.
inline void DrawPlainPages(const TSLargeSheetReport& ASheet, const std::vector<TSPlainCell>& ACells, int ARowHeight,
                           int APageHeight, std::vector<QPicture>& APages) {
  const int rowsPerPage = std::max(1, APageHeight / std::max(1, ARowHeight));
  const int rows = ASheet.Masters * ASheet.Details;
  APages.clear();
  APages.reserve(std::size_t(rows / rowsPerPage + 1));
  for (int first = 0; first < rows; first += rowsPerPage) {
    APages.emplace_back();
    QPainter painter(&APages.back());
    for (int r = first; r < std::min(rows, first + rowsPerPage); ++r) {
      const int master = r / ASheet.Details + 1;
      const int detail = r % ASheet.Details;
      const int top = (r - first) * ARowHeight;
      QString value;
      for (const TSPlainCell& cell : ACells) {
        painter.setFont(cell.Font);
        painter.setPen(cell.Color);
        if (cell.Item) {
          painter.drawText(cell.Rect.translated(0, top), cell.Alignment, LargeSheetDetail(detail));
        } else {
          value = ASheet.Formatter.FormatNumber(LargeSheetValue(master, detail));
          painter.drawText(cell.Rect.translated(0, top), cell.Alignment, value);
        }
      }
    }
  }
}

}  // namespace ulmaro::bench
