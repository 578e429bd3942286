// Packs and progressive values over a level of a million rows: the merged pack row of
// the top 10 (a sum, a weighted average and a distinct count recounted over the packed
// rows) and dkCum read down every row, each set against a plain loop over the same
// doubles in the block's records, with the progressive values kept; and the pack pivot
// column of 1,000 packed pivot columns read for 10,000 rows; and the first screen page of
// a million rows by 100 pivot columns with a progressive value, whose caches must hold the
// rows read only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "../tests/query/packfixture.h"
#include "../tests/query/packpivotfixture.h"
#include "support/allocations.h"
#include "support/compare.h"

using namespace ulmaro::test;

namespace {

constexpr int LevelRows = 1000000;

// One fact per master, a thousand detail keys shared among them. The products are taken
// in 64 bits: m * 7919 overflows an int past 271,177 masters, and with the loop's bound
// known at compile time the compiler may turn that overflow into a loop that never ends
// (the facts grow until memory runs out).
TSPackSheet& BigSheet() {
  static TSPackSheet* sheet = [] {
    std::vector<TSPackFact> facts;
    facts.reserve(LevelRows);
    for (int m = 1; m <= LevelRows; ++m)
      facts.push_back({m, int((quint32(m) * 2654435761u) % 1000), double((qint64(m) * 7919) % 100003), double(m % 17)});
    auto* s = new TSPackSheet(facts);
    s->Refresh();
    return s;
  }();
  return *sheet;
}

// Ours: the pack row's three values as a view reads a row: the row and its pivot once
// (which recomputes the pack over the packed rows), then each cell's fetch; the
// reference: the packed rows' sum, weighted average and distinct details read straight
// from the block's records. Both must give the same three values.
void MergedPackRowTop10(benchmark::State& AState) {
  constexpr int Top = 10;
  TSPackSheet& s = BigSheet();
  TSLevel* master = s.Level(1);
  TSDataBlock* block = s.Stack->DataBlock(1);
  TSDataBlock* detail = s.Stack->DataBlock(2);
  const TSDataCell* sum = s.Measures[TSPackSheet::mSum].Cells[1];
  const TSDataCell* avg = s.Measures[TSPackSheet::mAvg].Cells[1];
  const TSDataCell* frequency = s.Measures[TSPackSheet::mAvg].FrequencyCells[1];
  const TSDataCell* detailKey = detail->KeyDataCell;
  s.SetTop(Top, TSPackKind::pkMerged);
  s.PackAll();
  master->UpdateTopMode();
  master->PrepareLevelBuffers();
  // The records of the top rows, which the pack leaves out.
  std::vector<char> inTop(std::size_t(block->RecordCount), 0);
  for (int r = 0; r < Top; ++r) inTop[std::size_t(master->SortTrack.Indexes[std::size_t(r)])] = 1;
  std::array<double, 3> reference{}, ours{};
  long long peak = 0;
  CompareBest(
      AState, LevelRows,
      [&] {
        const auto start = Clock::now();
        double total = 0, weighted = 0, weights = 0;
        std::unordered_set<qint32> details;
        for (int r = 0; r < block->RecordCount; ++r) {
          if (inTop[std::size_t(r)]) continue;
          const quint8* record = block->GetRecordAddress(r);
          total += sum->GetDouble(record);
          const double w = frequency->GetDouble(record);
          weighted += avg->GetDouble(record) * w;
          weights += w;
          qint32 key;
          std::memcpy(&key, detail->GetRecordAddress(r) + detailKey->Offset, 4);
          details.insert(key);
        }
        reference = {total, weighted / weights, double(details.size())};
        benchmark::DoNotOptimize(reference.data());
        return Seconds(start);
      },
      [&] {
        ResetPeakHeapBytes();
        const long long before = HeapBytes();
        const auto start = Clock::now();
        master->GotoRow(Top, false, false);
        master->GotoPivot(TSBandKind::bkItem, 0, false);
        for (const auto m : {TSPackSheet::mSum, TSPackSheet::mAvg, TSPackSheet::mDistinct}) {
          TSDisplay* d = s.Display(m, 1);
          d->Fetch(master->IsPackRow(), master->IsPackPivot(), master->IsPackRow());
          ours[std::size_t(m)] = d->CanRead() ? d->AsDouble() : Null;
        }
        benchmark::DoNotOptimize(ours.data());
        const double time = Seconds(start);
        peak = std::max(peak, PeakHeapBytes() - before);
        return time;
      });
  AState.counters["peak_MB"] = double(peak) / 1e6;
  master->LevelOption->LevelModes.TopMode = false;
  master->TopMode = false;
  for (auto& buffer : master->LevelBuffers) buffer->Clear();
  for (std::size_t m = 0; m < 3; ++m)
    if (!(std::abs(ours[m] - reference[m]) <= 1e-9 * std::max(1.0, std::abs(reference[m]))))
      return AState.SkipWithError("the pack row's values differ from the packed records'");
}
BENCHMARK(MergedPackRowTop10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Ours: dkCum read down every sorted row (GotoRow, GotoPivot, the fetch); the
// reference: the running sum of the same doubles in the same order.
void CumulativeDownAMillionRows(benchmark::State& AState) {
  TSPackSheet& s = BigSheet();
  TSLevel* master = s.Level(1);
  TSLevelBuffer* buffer = master->GetLevelBuffer(TSBandKind::bkItem);
  TSDataBlock* block = s.Stack->DataBlock(1);
  TSQuantityDisplay* sum = s.Display(TSPackSheet::mSum, 1);
  const TSDataCell* sumCell = s.Measures[TSPackSheet::mSum].Cells[1];
  block->CreateStatDisplays(sum);
  TSDisplay* cum = nullptr;
  for (std::size_t i = 0; i < block->Displays.size(); ++i)
    if (auto* d = dynamic_cast<TSStatDisplay*>(BlockDisplay(block, i));
        d && d->Kind == TSDisplayKind::dkCum && d->MainDisplay == sum) {
      d->SumDisplay = s.Display(TSPackSheet::mSum, 0);
      d->AcquireFetcher();
      cum = d;
    }
  buffer->ProgressiveDisplays = {sum};
  const int rows = master->RowCount();
  const std::vector<int>& order = master->SortTrack.Indexes;
  std::vector<double> running(order.size());
  long long peak = 0;
  CompareBest(
      AState, rows,
      [&] {
        const auto start = Clock::now();
        double total = 0;
        for (std::size_t i = 0; i < order.size(); ++i)
          running[i] = total += sumCell->GetDouble(block->GetRecordAddress(order[i]));
        benchmark::DoNotOptimize(running.data());
        return Seconds(start);
      },
      [&] {
        master->PrepareLevelBuffers();
        ResetPeakHeapBytes();
        const long long before = HeapBytes();
        const auto start = Clock::now();
        double total = 0;
        for (int r = 0; r < rows; ++r) {
          master->GotoRow(r, false, false);
          master->GotoPivot(TSBandKind::bkItem, 0, false);
          cum->Fetch(false, false, false);
          total += cum->AsDouble();
        }
        benchmark::DoNotOptimize(total);
        const double time = Seconds(start);
        peak = std::max(peak, PeakHeapBytes() - before);
        return time;
      });
  AState.counters["kept_values"] = double(buffer->ProgressiveValueCount());
  AState.counters["peak_MB"] = double(peak) / 1e6;
}
BENCHMARK(CumulativeDownAMillionRows)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

constexpr int PivotRows = 10000, PivotColumns = 1010, PivotShown = 10, FactsPerRow = 100;

// Ours: each row's pack pivot cell (the sum over the 1,000 packed columns) through GotoRow,
// GotoPivot and the fetch, the first time it is read; the reference: the same sums added up
// per row from the main stack's cell records of the packed columns.
void PackPivotOf1000Columns(benchmark::State& AState) {
  std::vector<TSPivotFact> facts;
  facts.reserve(std::size_t(PivotRows) * FactsPerRow);
  for (int r = 1; r <= PivotRows; ++r)
    for (int j = 0; j < FactsPerRow; ++j)
      facts.push_back({1 + (r * 7 + j * 10) % PivotColumns, r, double((r * 31 + j * 17) % 1009)});
  TSPivotSheet s(facts, PivotShown);
  facts = {};
  if (!s.Main.Loaded || !s.Aux.Loaded) return AState.SkipWithError("the stacks did not load");
  s.Refresh();
  TSLevel* pivot = s.Level(1);
  TSLevel* rows = s.Level(2);
  if (pivot->RowCount() != PivotShown + 1 || rows->RowCount() != PivotRows)
    return AState.SkipWithError("not the expected pivot columns and rows");
  // The packed columns are the pivot level's sorted rows beyond the shown ones.
  TSDataBlock* columns = s.Main.Stack->DataBlock(1);
  TSDataBlock* cells = s.Main.Stack->DataBlock(2);
  const TSDataCell* cell = nullptr;
  for (const auto& c : cells->DataCells)
    if (c.get() != cells->KeyDataCell) cell = c.get();
  const std::vector<int>& order = pivot->SortTrack.Indexes;
  std::vector<std::pair<int, int>> packedRanges;  // cell record ranges of the packed columns
  for (std::size_t i = PivotShown; i < order.size(); ++i)
    packedRanges.push_back({columns->GetChildFirstRecordIndex(order[i]), columns->GetChildLastRecordIndex(order[i])});
  const TSDataCell* rowKey = cells->KeyDataCell;
  std::vector<double> perRow(PivotRows + 1);
  long long peak = 0;
  double sink = 0;
  CompareBest(
      AState, PivotRows,
      [&] {
        const auto start = Clock::now();
        std::fill(perRow.begin(), perRow.end(), 0.0);
        for (const auto& [first, last] : packedRanges)
          for (int c = first; c <= last; ++c) {
            const quint8* record = cells->GetRecordAddress(c);
            qint32 key;
            std::memcpy(&key, record + rowKey->Offset, 4);
            perRow[std::size_t(key)] += cell->GetDouble(record);
          }
        benchmark::DoNotOptimize(perRow.data());
        return Seconds(start);
      },
      [&] {
        // Every row's pack pivot is computed again, not read from the caches.
        s.Refresh();
        ResetPeakHeapBytes();
        const long long before = HeapBytes();
        const auto start = Clock::now();
        for (int r = 0; r < rows->RowCount(); ++r) {
          rows->GotoRow(r, false, false);
          rows->GotoPivot(TSBandKind::bkData, PivotShown, false);
          s.Main.Sums[2]->Fetch(false, true, true);
          sink += s.Main.Sums[2]->AsDouble();
        }
        const double time = Seconds(start);
        peak = std::max(peak, PeakHeapBytes() - before);
        return time;
      });
  benchmark::DoNotOptimize(sink);
  AState.counters["cached_rows"] = double(rows->GetLevelBuffer(TSBandKind::bkData)->PivotPackRowCount());
  AState.counters["peak_MB"] = double(peak) / 1e6;
}
BENCHMARK(PackPivotOf1000Columns)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// A million rows by 100 pivot columns with a progressive value on the rows' data band:
// preparing the buffers and reading the first screen page (60 rows by the 100 columns)
// keeps the values of the rows read only (and each column's next row). Made up front, the
// caches would take a slot per row and column; up_front_MB is what those slots alone
// would weigh, for comparison with the peak.
void FirstPageOfAMillionRowsBy100PivotColumns(benchmark::State& AState) {
  constexpr int Rows = 1000000, Columns = 100, PageRows = 60;
  std::vector<TSPivotFact> facts;
  facts.reserve(Rows);
  for (int r = 1; r <= Rows; ++r) facts.push_back({1 + r % Columns, r, double((r * 31) % 1009)});
  TSPivotSheet s(facts, Columns);
  facts = {};
  if (!s.Main.Loaded || !s.Aux.Loaded) return AState.SkipWithError("the stacks did not load");
  TSLevel* rows = s.Level(2);
  TSLevelBuffer* buffer = rows->GetLevelBuffer(TSBandKind::bkData);
  TSQuantityDisplay* cells = s.Main.Sums[2];
  buffer->ProgressiveDisplays = {cells};
  long long peak = 0;
  double sink = 0;
  for (auto _ : AState) {
    ResetPeakHeapBytes();
    const long long before = HeapBytes();
    const auto start = Clock::now();
    s.Refresh();
    for (int r = 0; r < PageRows; ++r) {
      rows->GotoRow(r, false, false);
      for (int p = 0; p < Columns; ++p) {
        rows->GotoPivot(TSBandKind::bkData, p, false);
        cells->Fetch(false, false, true);
        sink += cells->AsDouble();
      }
    }
    AState.SetIterationTime(Seconds(start));
    peak = std::max(peak, PeakHeapBytes() - before);
  }
  benchmark::DoNotOptimize(sink);
  if (rows->RowCount() != Rows) return AState.SkipWithError("not a million rows");
  AState.counters["kept_values"] = double(buffer->ProgressiveValueCount());
  AState.counters["peak_MB"] = double(peak) / 1e6;
  AState.counters["up_front_MB"] = double(Rows) * Columns * sizeof(void*) / 1e6;
}
BENCHMARK(FirstPageOfAMillionRowsBy100PivotColumns)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

}  // namespace
