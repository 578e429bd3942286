// The response sheet over the embedded demo: regione > provincia > cliente > articolo over
// twelve monthly sections of 2011 with IMPORTO and QUANTITA, about a million cells. The
// query runs once, so that the shot's main stack is loaded before any timing; then the
// sheet's opening over that stack (its first opening, which sorts, apart from a reopening),
// every cell's number read through the read protocol against a plain loop over the same
// doubles in the stack's records, every cell's text, and the peak heap each needs;
// articolo moved from the rows to the pivot and back, each move with its first page; and
// the opening of a sheet of many displays per block against creating and sorting as many.
#include <benchmark/benchmark.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "data/datablock.h"
#include "data/datacell.h"
#include "data/datastack.h"
#include "data/enginechoice.h"
#include "demodatabase.h"
#include "demomodel.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/shot.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "support/allocations.h"
#include "support/compare.h"
#include "support/demosheet.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

TSBenchDemoSheet& Demo() {
  static TSBenchDemoSheet demo;
  return demo;
}

// Every row of every level through the read protocol, each visible quantity column's number
// (or text); answers the cells read. As a grid does, the columns shown are listed once per
// read (the layout does not change while the rows are read), not asked for at every row.
template <typename F>
long long WalkSheet(TSSheet& ASheet, F AOnColumn) {
  long long cells = 0;
  std::map<const TSLevel*, std::vector<std::pair<TSDisplayColumn*, TSBandKind>>> shown;
  for (const auto& level : ASheet.Levels)
    for (TSDisplayColumn* column : level->DisplayColumns)
      if (column->GetKind() == TSColumnKind::ckQuantity && column->GetVisible())
        shown[level.get()].push_back({column, column->GetBand()->Kind});
  const std::function<void(TSLevel&)> level = [&](TSLevel& ALevel) {
    const int rows = ALevel.RowCount();
    const auto& columns = shown[&ALevel];
    for (int r = 0; r < rows; ++r) {
      ALevel.GotoRow(r, true, false);
      for (const auto& [column, band] : columns) {
        ALevel.GotoPivot(band, 0, false);
        AOnColumn(*column);
        ++cells;
      }
      if (!ALevel.ChildLevel) continue;
      ALevel.SynchronizeChildLevel(true);
      level(*ALevel.ChildLevel);
    }
  };
  ASheet.BeginRead(TSReadMode::rmAllLevels, nullptr);
  if (TSLevel* totals = ASheet.TotalsLevel()) level(*totals);
  ASheet.EndRead();
  return cells;
}

// The same doubles straight from the records of every block's quantity cells.
double PlainRecordLoop(TSDataStack& AStack) {
  double total = 0;
  for (const auto& block : AStack.DataBlocks)
    for (int r = 0; r < block->RecordCount; ++r) {
      const quint8* record = block->GetRecordAddress(r);
      for (const auto& cell : block->DataCells)
        if (cell.get() != block->KeyDataCell && !block->IsNull(record, cell->Id)) total += cell->GetDouble(record);
    }
  return total;
}

void BM_ResponseSheetOpening(benchmark::State& AState) {
  TSBenchDemoSheet& demo = Demo();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  TSResponseSheet& sheet = *demo.Sheet;
  double first = 0, best = 1e300;
  long long peak = 0;
  TSDataStack* stack = sheet.DataStack;
  for (auto _ : AState) {
    // The response hands a closed sheet its stack again before it opens it.
    sheet.Close();
    sheet.DataStack = stack;
    ResetPeakHeapBytes();
    const long long before = HeapBytes();
    const auto start = Clock::now();
    const bool opened = sheet.Open();
    const double time = Seconds(start);
    if (!opened) return AState.SkipWithError("the sheet did not open again");
    peak = std::max(peak, PeakHeapBytes() - before);
    sheet.LinkDisplays();
    if (first == 0) first = time;
    best = std::min(best, time);
    AState.SetIterationTime(time);
  }
  AState.counters["first_open_s"] = first;
  AState.counters["reopen_s"] = best;
  AState.counters["peak_MB"] = double(peak) / 1e6;
}

void BM_ResponseSheetEveryNumber(benchmark::State& AState) {
  TSBenchDemoSheet& demo = Demo();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  TSResponseSheet& sheet = *demo.Sheet;
  long long cells = 0, peak = 0;
  double sink = 0;
  CompareBest(
      AState, 1,
      [&] {
        const auto start = Clock::now();
        sink += PlainRecordLoop(*sheet.DataStack);
        return Seconds(start);
      },
      [&] {
        ResetPeakHeapBytes();
        const long long before = HeapBytes();
        const auto start = Clock::now();
        cells = WalkSheet(sheet, [&](TSDisplayColumn& AColumn) {
          const QVariant value = AColumn.AsVariant({});
          if (!value.isNull()) sink += value.toDouble();
        });
        const double time = Seconds(start);
        peak = std::max(peak, PeakHeapBytes() - before);
        return time;
      });
  benchmark::DoNotOptimize(sink);
  AState.counters["cells"] = double(cells);
  AState.counters["peak_MB"] = double(peak) / 1e6;
}

void BM_ResponseSheetEveryText(benchmark::State& AState) {
  TSBenchDemoSheet& demo = Demo();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  TSResponseSheet& sheet = *demo.Sheet;
  long long cells = 0, peak = 0, characters = 0;
  for (auto _ : AState) {
    ResetPeakHeapBytes();
    const long long before = HeapBytes();
    const auto start = Clock::now();
    cells = WalkSheet(sheet, [&](TSDisplayColumn& AColumn) { characters += AColumn.GetText().size(); });
    AState.SetIterationTime(Seconds(start));
    peak = std::max(peak, PeakHeapBytes() - before);
  }
  benchmark::DoNotOptimize(characters);
  AState.counters["cells"] = double(cells);
  AState.counters["peak_MB"] = double(peak) / 1e6;
}

// The first screen page: 60 rows from the root row level down, each with its visible
// quantity columns (on a pivot sheet, the pivot columns a screen shows); answers the cells.
long long ReadFirstPage(TSSheet& ASheet, double& ASink) {
  constexpr int PageRows = 60, PagePivots = 20;
  int rows = 0;
  long long cells = 0;
  const std::function<void(TSLevel&)> level = [&](TSLevel& ALevel) {
    for (int r = 0; r < ALevel.RowCount() && rows < PageRows; ++r, ++rows) {
      ALevel.GotoRow(r, true, false);
      for (TSDisplayColumn* column : ALevel.DisplayColumns) {
        if (column->GetKind() != TSColumnKind::ckQuantity || !column->GetVisible()) continue;
        const TSBand* band = column->GetBand();
        const int pivots = ASheet.PivotMode && band->Kind == TSBandKind::bkData ? std::min(band->PivotCount, PagePivots) : 1;
        for (int p = 0; p < pivots; ++p) {
          ALevel.GotoPivot(band->Kind, p, false);
          const QVariant value = column->AsVariant({});
          if (!value.isNull()) ASink += value.toDouble();
          ++cells;
        }
      }
      if (!ALevel.ChildLevel || ALevel.IsPackRow()) continue;
      ALevel.SynchronizeChildLevel(true);
      level(*ALevel.ChildLevel);
    }
  };
  ASheet.BeginRead(TSReadMode::rmCurrentPage, nullptr);
  if (TSLevel* root = ASheet.RootRowLevel) level(*root);
  ASheet.EndRead();
  return cells;
}

// Articolo moved from the rows to the pivot and back, as the sheet frame does it: the sheet
// closes, takes the new level order, gets its stack re-sorted from the shot's records, opens,
// links and shows its first page. Each move is timed with the data sorter's share (the
// stack's acquisition).
void BM_ResponseSheetRepivot(benchmark::State& AState) {
  TSBenchDemoSheet& demo = Demo();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  TSResponseSheet& sheet = *demo.Sheet;
  TSList rowOrder(false), pivotOrder(false);
  rowOrder.Assign(&sheet.LevelEntities);
  pivotOrder.Assign(&rowOrder);
  pivotOrder.Move(pivotOrder.Count() - 1, 0);
  double sink = 0, toPivot = 0, back = 0, toPivotSort = 0, backSort = 0;
  long long pivotCells = 0, rowCells = 0;
  const auto move = [&](const TSList& AOrder, bool APivot, double& ASort, long long& ACells) -> double {
    const auto start = Clock::now();
    sheet.Close();
    sheet.LevelEntities.Assign(&AOrder);
    if (APivot)
      sheet.SheetModes.Include(TSSheetMode::smPivot);
    else
      sheet.SheetModes.Exclude(TSSheetMode::smPivot);
    const auto sortStart = Clock::now();
    sheet.DataStack = demo.Query->Response->Shot->AcquireDataStack(sheet.LevelEntities);
    ASort = Seconds(sortStart);
    if (!sheet.DataStack || !sheet.Open() || sheet.PivotMode != APivot) return -1;
    sheet.LinkDisplays();
    ACells = ReadFirstPage(sheet, sink);
    // The stacks no sheet uses go, as after the frame's reopening.
    demo.Query->Response->ReleaseDataStacks();
    return Seconds(start);
  };
  for (auto _ : AState) {
    toPivot = move(pivotOrder, true, toPivotSort, pivotCells);
    back = move(rowOrder, false, backSort, rowCells);
    if (toPivot < 0 || back < 0) return AState.SkipWithError("the sheet did not reopen");
    AState.SetIterationTime(toPivot + back);
  }
  benchmark::DoNotOptimize(sink);
  AState.counters["to_pivot_s"] = toPivot;
  AState.counters["to_pivot_sort_share"] = toPivotSort / toPivot;
  AState.counters["to_pivot_page_cells"] = double(pivotCells);
  AState.counters["back_s"] = back;
  AState.counters["back_sort_share"] = backSort / back;
  AState.counters["back_page_cells"] = double(rowCells);
}

// Ten measures over twelve monthly intervals, three yearly seasons and two sceneries with
// their compares, by customer and subcategory (about 15,000 rows of the demo: no shape of
// it gives exactly 10,000, and more rows only make the goal harder).
TSBenchDemoSheet& ManyDisplays() {
  static TSBenchDemoSheet demo([](TSLibrary& ALibrary, TSRequest& ARequest) {
    const auto period = [&ALibrary](const QString& ACode) { return static_cast<TSPeriod*>(ALibrary.Periods.FindByCode(ACode)); };
    for (const QString& code : {u"CLIENTE"_s, u"SOTTOCATEGORIA"_s}) {
      TSObject* level = ALibrary.Dimensions.FindByCode(code);
      if (!level) return false;
      ARequest.LevelEntities.Add(level);
    }
    for (const QString& code : {u"IMPORTO"_s, u"QUANTITA"_s, u"COSTO"_s, u"SCONTO"_s, u"PREZZO_MEDIO"_s, u"NUM_RIGHE"_s,
                                u"NUM_DOCUMENTI"_s, u"MARGINE"_s, u"MARGINE_PERC"_s, u"PREZZO_LISTINO"_s}) {
      TSObject* measure = ALibrary.Measures.FindByCode(code);
      if (!measure) return false;
      ARequest.QuantityEntities.Add(measure);
    }
    ARequest.SetScalePeriod(period(u"GIORNO"_s));
    ARequest.IntervalPeriod = period(u"MESE"_s);
    ARequest.IntervalCount = 12;
    if (!ARequest.UpdateSeasonMode(3, period(u"ANNO"_s))) return false;
    constexpr TDateTime endOfDay = 86399.0 / 86400.0;
    ARequest.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + endOfDay, true);
    ARequest.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr);
    ARequest.SecondaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 31) + endOfDay,
                                                       true);
    return true;
  });
  return demo;
}

// Ours: the sheet's opening (and linking) over the executed query's stack, whose blocks hold
// the request's displays; the reference: as many small display records created one by one
// and sorted by their identity (kind, value, season, section, interval) in a plain loop.
void BM_ResponseSheetManyDisplays(benchmark::State& AState) {
  TSBenchDemoSheet& demo = ManyDisplays();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  TSResponseSheet& sheet = *demo.Sheet;
  TSDataStack* stack = sheet.DataStack;
  struct TSPlainDisplay {
    int Kind;
    const void* Value;
    int Season, Section, Interval;
    double Buffer = 0;
    auto Identity() const { return std::tie(Kind, Value, Season, Section, Interval); }
  };
  std::vector<TSPlainDisplay> identities;
  std::size_t widest = 0;
  for (const auto& block : stack->DataBlocks) {
    widest = std::max(widest, block->Displays.size());
    for (std::size_t i = 0; i < block->Displays.size(); ++i) {
      const TSDisplay* d = BlockDisplay(block.get(), i);
      identities.push_back({int(d->Kind), d->GetValue(), d->GetSeasonId(), int(d->GetSectionKind()), d->GetIntervalId()});
    }
  }
  // The rows of every level: its block's records (a level counts only the rows under its
  // parent's current one).
  long long rows = 0;
  for (const auto& level : sheet.Levels)
    if (level->DataBlock()) rows += level->DataBlock()->RecordCount;
  double sink = 0, openBest = 1e300, linkBest = 1e300;
  CompareBest(
      AState, (long long)identities.size(),
      [&] {
        const auto start = Clock::now();
        std::vector<std::unique_ptr<TSPlainDisplay>> made;
        made.reserve(identities.size());
        for (const TSPlainDisplay& identity : identities) made.push_back(std::make_unique<TSPlainDisplay>(identity));
        std::sort(made.begin(), made.end(), [](const auto& A, const auto& B) { return A->Identity() < B->Identity(); });
        sink += made.front()->Buffer;
        return Seconds(start);
      },
      [&] {
        sheet.Close();
        sheet.DataStack = stack;
        const auto start = Clock::now();
        if (!sheet.Open()) return 1e300;
        const double open = Seconds(start);
        const auto linkStart = Clock::now();
        sheet.LinkDisplays();
        const double link = Seconds(linkStart);
        openBest = std::min(openBest, open);
        linkBest = std::min(linkBest, link);
        return open + link;
      });
  benchmark::DoNotOptimize(sink);
  // The steps apart: the opening makes the sheet's displays and grid objects (where the
  // finders work), the linking binds every display to its partners.
  AState.counters["open_s"] = openBest;
  AState.counters["link_s"] = linkBest;
  AState.counters["displays"] = double(identities.size());
  AState.counters["widest_block_displays"] = double(widest);
  AState.counters["rows"] = double(rows);
}

}  // namespace

BENCHMARK(BM_ResponseSheetManyDisplays)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResponseSheetRepivot)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResponseSheetOpening)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResponseSheetEveryNumber)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResponseSheetEveryText)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
