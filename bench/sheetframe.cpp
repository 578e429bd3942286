// The sheet search: its row test over 1,000,000 rows of three column texts (code,
// description and one optional column) for a marking search of "%rossi%", and the frame's
// marking search over a real bottom level of 1,000,000 rows, each set against a plain loop
// that tests the same texts with a case-insensitive QString::contains. And one mouse move
// of a sizing drag over 500 slice columns, against a plain spread: on a band of the sheet
// in memory, and on a pivot column of the demo's sheet.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "chartsheetfixture.h"
#include "data/enginechoice.h"
#include "designer/responsesheetframe.h"
#include "designer/sheetsearch.h"
#include "designer/sizingmanager.h"
#include "query/column.h"
#include "query/level.h"
#include "pivotcells.h"
#include "responsesheetframefixture.h"
#include "sheetframefixture.h"
#include "support/compare.h"

namespace {

using SearchBenchClock = std::chrono::steady_clock;

std::vector<QStringList> SearchBenchRows(int ACount) {
  static const char* const names[] = {"Bar", "Ristorante", "Bottega", "Salumeria", "Market", "Albergo"};
  static const char* const people[] = {"Rossi", "Bianchi", "Russo", "Ferrara", "Rossini", "Galli", "Esposito"};
  std::vector<QStringList> rows;
  rows.reserve(std::size_t(ACount));
  quint32 seed = 2024;
  for (int i = 0; i < ACount; ++i) {
    seed = seed * 1103515245u + 12345u;
    rows.push_back({QStringLiteral("C%1").arg(i, 7, 10, QChar(u'0')),
                    QString::fromLatin1(names[seed % 6]) + u' ' + QString::fromLatin1(people[(seed >> 8) % 7]) +
                        QStringLiteral(" S.p.A."),
                    QStringLiteral("Via %1 %2").arg(QString::fromLatin1(people[(seed >> 16) % 7])).arg(seed % 200)});
  }
  return rows;
}

void BM_MarkingSearchRowTest(benchmark::State& AState) {
  const std::vector<QStringList> rows = SearchBenchRows(1000000);
  TSSearchConditionList conditions;
  ParseSearchConditions(conditions, QStringLiteral("%rossi%"), false);
  const QString needle = QStringLiteral("rossi");
  int oursCount = 0, referenceCount = 0;
  const auto reference = [&] {
    const auto start = SearchBenchClock::now();
    int count = 0;
    for (const QStringList& texts : rows) {
      for (const QString& text : texts)
        if (text.contains(needle, Qt::CaseInsensitive)) {
          ++count;
          break;
        }
    }
    referenceCount = count;
    return std::chrono::duration<double>(SearchBenchClock::now() - start).count();
  };
  const auto ours = [&] {
    const auto start = SearchBenchClock::now();
    int count = 0;
    for (const QStringList& texts : rows)
      if (MatchSearchTexts(conditions, texts, false)) ++count;
    oursCount = count;
    return std::chrono::duration<double>(SearchBenchClock::now() - start).count();
  };
  CompareBest(AState, 1000000, reference, ours);
  if (oursCount != referenceCount) AState.SkipWithError("the row test and the reference disagree");
  AState.counters["matches"] = oursCount;
}
BENCHMARK(BM_MarkingSearchRowTest)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void SearchBenchApp() {
  static int argc = 1;
  static char name[] = "bench_sheetframe";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  Q_UNUSED(app);
}

// The frame's marking search of "b" in the detail level of the frame tests' sheet with
// 500,000 masters of two details each (1,000,000 bottom rows, half of them matching),
// against a walk down the same levels that reads the detail level's code, description and
// optional texts and tests them with QString::contains.
void BM_FrameMarkingSearch(benchmark::State& AState) {
  SearchBenchApp();
  ulmaro::test::TSSheetFrameFixture f(500000, 600, 400);
  if (!f.OpenOk) {
    AState.SkipWithError("the sheet did not open");
    return;
  }
  TSLevel* target = f.Open.Level(2);
  std::vector<TSDisplayColumn*> columns;
  for (TSDisplayColumn* column : target->DisplayColumns) {
    const TSColumnKind kind = column->GetKind();
    if (column->GetVisible() &&
        (kind == TSColumnKind::ckCode || kind == TSColumnKind::ckDescription || kind == TSColumnKind::ckOptional))
      columns.push_back(column);
  }
  TSSearchConditionList conditions;
  ParseSearchConditions(conditions, QStringLiteral("b"), false);
  const QString needle = QStringLiteral("b");
  int referenceCount = 0;
  const auto reference = [&] {
    const auto start = SearchBenchClock::now();
    int count = 0;
    const std::function<void(TSLevel*)> walk = [&](TSLevel* ALevel) {
      for (int row = 0, rows = ALevel->RowCount(); row < rows; ++row) {
        ALevel->GotoRow(row, true, false);
        if (ALevel == target) {
          for (TSDisplayColumn* column : columns)
            if (column->GetText().contains(needle, Qt::CaseInsensitive)) {
              ++count;
              break;
            }
        } else if (ALevel->ChildLevel) {
          ALevel->SynchronizeChildLevel(true);
          walk(ALevel->ChildLevel);
        }
      }
    };
    walk(f.Open.Sheet->RootRowLevel);
    referenceCount = count;
    return std::chrono::duration<double>(SearchBenchClock::now() - start).count();
  };
  bool found = false;
  const auto ours = [&] {
    const auto start = SearchBenchClock::now();
    bool changed = false;
    found = f.Frame->Search(&f.Open.Detail, conditions, false, true, true, changed);
    return std::chrono::duration<double>(SearchBenchClock::now() - start).count();
  };
  CompareBest(AState, 1000000, reference, ours);
  AState.counters["matches"] = referenceCount;
  AState.counters["searched_columns"] = double(columns.size());
  if (!found || referenceCount != 500000) AState.SkipWithError("the search and the walk disagree");
}
BENCHMARK(BM_FrameMarkingSearch)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The chart tests' sheet of the stack builder (masters over details) with 500 quantity
// slices of one column each in its data band: the band's slice tab list holds 500 tabs.
constexpr int SizingBenchSlices = 500;

std::vector<ulmaro::test::TSChartQuantity> SizingBenchQuantities() {
  std::vector<ulmaro::test::TSChartQuantity> quantities;
  for (int s = 0; s < SizingBenchSlices; ++s) quantities.push_back({s, TSSectionKind::sckPrimary, 0, s});
  return quantities;
}

constexpr int SizingDragPixels = 300;

// The plainest spread of AIncrement over AWidths in proportion to them, the fractions
// carried; seconds.
double PlainSpread(std::vector<int>& AWidths, int AIncrement) {
  const auto start = SearchBenchClock::now();
  double total = 0;
  for (int width : AWidths) total += width;
  double carry = 0;
  for (int& width : AWidths) {
    carry += AIncrement * width / total;
    const double whole = std::trunc(carry);
    width += int(whole);
    carry -= whole;
  }
  benchmark::DoNotOptimize(AWidths.data());
  return std::chrono::duration<double>(SearchBenchClock::now() - start).count();
}

// The sheet frame in memory, without a pivot (the in-memory engine gives no pivot's stack):
// a 300-pixel drag on the data band's edge taken as one mouse move, as the frame takes it
// (the band's increment spread over its slices' tab lists), against a plain proportional
// spread of the same 300 pixels over the same widths with the fractions carried. The drag
// goes right and left in turn, so the widths stay where they began.
void BM_BandSizingDragOver500Slices(benchmark::State& AState) {
  SearchBenchApp();
  ulmaro::test::LoadSheetFrameFont();
  ulmaro::test::TSChartSheetFixture sheet(SizingBenchQuantities(),
                                          std::vector<TSUnitOfMeasurement*>(SizingBenchSlices, nullptr));
  if (!sheet.Loaded || !sheet.Open()) {
    AState.SkipWithError("the sheet did not open");
    return;
  }
  sheet.Refresh();
  auto frame = std::make_unique<ulmaro::test::TSTestSheetFrame>();
  frame->resize(800, 300);
  frame->Sheet = sheet.Sheet.get();
  frame->ApplySheetLook();
  frame->Clear();
  frame->CreateGridLevels();
  frame->ApplySheetFormat();
  for (TSSheetObjectOption* object : sheet.Sheet->SheetCustomization->ColumnOptions)
    if (auto* option = dynamic_cast<TSColumnOption*>(object)) option->SetGridWidth(60);
  sheet.Sheet->UpdateSheetObjectsPositions();
  TSBand& band = *sheet.Sheet->DataBand;
  TSSizingManager manager(frame.get());
  manager.Link(&band, TAnchorKind::akLeft, false);
  std::vector<int> widths;
  for (const TSColumnTab& tab : manager.SliceColumnTabs) widths.push_back(tab.Column->GetGridWidth());
  int sign = 1;
  const auto reference = [&] { return PlainSpread(widths, sign * SizingDragPixels); };
  bool moved = true;
  const auto ours = [&] {
    const int before = band.GetGridWidth();
    const auto start = SearchBenchClock::now();
    moved = manager.ResizeBandColumns(sign * SizingDragPixels) && moved;
    const double time = std::chrono::duration<double>(SearchBenchClock::now() - start).count();
    band.InvalidateGridWidth();
    moved = moved && band.GetGridWidth() - before == sign * SizingDragPixels;
    sign = -sign;
    return time;
  };
  CompareBest(AState, 1, reference, ours);
  AState.counters["slice_tabs"] = double(manager.SliceColumnTabs.size());
  if (!moved) AState.SkipWithError("a move did not take its 300 pixels");
  if (manager.SliceColumnTabs.size() < std::size_t(SizingBenchSlices))
    AState.SkipWithError("the data band's slices do not give 500 tabs");
}
BENCHMARK(BM_BandSizingDragOver500Slices)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

// Twelve measures of the demo (sales, margins and budget) of 2011 against 2010 month by
// month (twelve months of three sections each, the most a request takes: 432 slice
// columns) by region, pivoted by sales channel, on a frame of 1600 x 1000. One mouse move
// of a 300-pixel drag on the edge of the pivot's column (the channel's header over the
// band) through the grid's sizing events, the pixels taken one at a time over the slices'
// tab list, and the page laid out and painted again; against the plain spread of the same
// 300 pixels over the slices' widths. The drag goes right and left in turn.
void BM_PivotColumnSizingDrag(benchmark::State& AState) {
  SearchBenchApp();
  static const bool installed = [] {
    // The demo's datamart opens through the database engines.
    InstallDataAccess();
    return true;
  }();
  Q_UNUSED(installed);
  ulmaro::test::TSResponseSheetFrameFixture f(
      {QStringLiteral("CANALE"), QStringLiteral("REGIONE")}, 1600, 1000,
      {QStringLiteral("IMPORTO"), QStringLiteral("QUANTITA"), QStringLiteral("COSTO"), QStringLiteral("SCONTO"),
       QStringLiteral("PREZZO_MEDIO"), QStringLiteral("NUM_RIGHE"), QStringLiteral("NUM_DOCUMENTI"),
       QStringLiteral("MARGINE"), QStringLiteral("MARGINE_PERC"), QStringLiteral("IMPORTO_BUDGET"),
       QStringLiteral("QUANTITA_BUDGET"), QStringLiteral("SCOSTAMENTO")},
      QString::fromUtf16(DemoAdminUser), true, {}, "MESE");
  if (!f.Failure.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(f.Failure), qPrintable(f.Ui.DialogTexts().join(u'|')));
    return AState.SkipWithError("the demo sheet did not open");
  }
  f.ShowFrame();
  TSResponseSheetFrame& frame = *f.Frame;
  frame.ToggleSheetMode(TSSheetMode::smPivot);
  frame.UpdateSheet(true);
  frame.UpdateView();
  TSResponseSheet& sheet = f.Sheet();
  TSColumn* pivotColumn = nullptr;
  if (sheet.PivotMode && sheet.DataBand)
    for (TSColumn* column : sheet.DataBand->Sector->VisibleColumns)
      if (column->IsOnPivotColumns()) {
        pivotColumn = column;
        break;
      }
  if (!pivotColumn) return AState.SkipWithError("the sheet shows no pivot column");
  TSBand& band = *sheet.DataBand;
  TSSizingManager slices(&frame);
  slices.Link(&band, TAnchorKind::akLeft, false);
  std::vector<int> widths;
  for (const TSColumnTab& tab : slices.SliceColumnTabs) widths.push_back(tab.Column->GetGridWidth());
  ulmaro::test::TSPivotCells cells;
  TSGridCell* header = cells.Object(pivotColumn);
  // The grid's sizing events, as the grid raises them.
  TSGrid& grid = *frame.grGrid;
  grid.OnCellStartSize(header, TAnchorKind::akLeft);
  const int left = pivotColumn->GetGridLeft(), start = pivotColumn->GetGridWidth();
  const TRect visible = grid.VisibleRect();
  const int gridX = (visible.Left + visible.Right) / 2;
  int sign = 1;
  bool moved = true;
  const auto ours = [&] {
    const int before = band.GetGridWidth();
    const int width = sign > 0 ? start + SizingDragPixels : start;
    const auto begin = SearchBenchClock::now();
    grid.OnCellSize(TAnchorKind::akLeft, gridX, left + width, width);
    const double time = std::chrono::duration<double>(SearchBenchClock::now() - begin).count();
    band.InvalidateGridWidth();
    moved = moved && pivotColumn->GetGridWidth() == width && band.GetGridWidth() - before == sign * SizingDragPixels;
    sign = -sign;
    return time;
  };
  const auto reference = [&] { return PlainSpread(widths, sign * SizingDragPixels); };
  CompareBest(AState, 1, reference, ours);
  grid.OnCellEndSize(&grid);
  AState.counters["slice_tabs"] = double(slices.SliceColumnTabs.size());
  AState.counters["pivot_items"] = band.PivotCount;
  if (!moved) AState.SkipWithError("a move did not take its 300 pixels");
}
BENCHMARK(BM_PivotColumnSizingDrag)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
