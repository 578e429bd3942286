// Levels over big blocks: the sort of one and five million rows by one double key, one
// short-string key and both (key extraction and merge sort timed apart, the merge sort
// set against std::stable_sort of the same (key, row) entries with the same comparison), the
// bookmark tree of a three-level side layer, and the tmkPerc and tmkThreshold cuts,
// each set against a plain loop over the same rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <numeric>

#include "../tests/dataaccess/stackbuilder.h"
#include "data/displayfactory.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/fetcher.h"
#include "query/installdisplays.h"
#include "query/level.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "repository/value.h"
#include "support/compare.h"

using namespace ulmaro::test;

namespace {

class TSBenchSortQuantity : public TSQuantityValue {
  TS_TAGFILE_CLASS(TSBenchSortQuantity, TSQuantityValue)

 public:
  TSBenchSortQuantity() { FValueStates = {TSValueState::vsSummable}; }
};

// A total and a detail level of short-string keys in no particular order, one sum.
struct TSSortStack {
  // The steps build on one another: the stack is loaded before displays are made on its blocks,
  // the levels are tied to the blocks, the columns refer to sections and displays, and
  // RefreshLevels comes last, when the root row level is set. Block 0 is the total and block 1 the
  // detail, and the same index serves Quantities, Options and the sheet's levels.
  explicit TSSortStack(int ARows) : Detail(TSDataType::dtVarChar, 12) {
    InstallDisplays();
    TSStackBuilder builder(DataEngine, {&Detail}, true);
    Sum = builder.AddMeasure(TSFunctionKind::fkSum);
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    Engine.AddColumn(TSDataType::dtVarChar);
    Engine.AddColumn(TSDataType::dtDouble);
    Engine.Reserve(std::size_t(ARows));
    quint32 seed = 12345;
    for (int i = 0; i < ARows; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The product wraps at 2^32 before the remainder is taken: row 1 gives 2654435761 %
      // 1000000007 = 654435747, so its text is K0654435747. Zero padding gives each key 11
      // characters.
      Engine.AddText(0, QStringLiteral("K%1").arg(quint32(i) * 2654435761u % 1000000007u, 10, 10, QChar(u'0')));
      // At most 100,000 different values, from 0 to about 14,285.6, so a million rows must hold
      // ties: the double key alone leaves rows equal, and the second key of the combined sort has
      // work to do.
      Engine.Add(1, double(seed % 100000) / 7, seed % 97 == 0);
    }
    Engine.Start();
    Loaded = Stack->Load(&Engine);
    for (int b = 0; b < 2; ++b) {
      TSDataBlock* block = Stack->DataBlock(b);
      auto* q = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(Sum.Cells[std::size_t(b)]));
      q->SetValue(&Value);
      q->SetAggregationKind(Sum.Cells[std::size_t(b)]->AggregationKind);
      Quantities.push_back(q);
    }
    TSDataBlock* detail = Stack->DataBlock(1);
    Key = static_cast<TSItemDisplay*>(detail->CreateItemDisplay(detail->KeyDataCell));
    Key->SetColumnKind(TSColumnKind::ckCode);
    Key->SetValue(Detail.GetValue());
    detail->KeyDisplay = Key;
    for (int b = 0; b < 2; ++b) {
      TSLevel* level = Sheet.AddLevel();
      level->LevelTrack->SetDataBlock(Stack->DataBlock(b));
      level->LevelKind = Stack->DataBlock(b)->LevelKind;
      level->LeftLevel = level->RightLevel = level;
      // Options owns the option; the level gets a plain pointer, which stays valid when the vector
      // grows because only the unique_ptr is moved.
      Options.push_back(std::make_unique<TSLevelOption>());
      Options.back()->LevelEntity = b ? &Detail : nullptr;
      level->LevelOption = Options.back().get();
    }
    // The columns stand in one item section: the key's slice and the value's.
    TSSection* section = Sheet.CreateSection(Sheet.CreateBand(TSBandKind::bkItem), TSSectionKind::sckItem, 0,
                                             TSIntervalKind::ikRequest, 0);
    TSSlice* keys = Sheet.CreateSlice(section, TSSliceKind::slkCode, nullptr);
    TSSlice* values = Sheet.CreateSlice(section, TSSliceKind::slkQuantity, &Value);
    QuantityColumn = Sheet.CreateDisplayColumn(values, values->Sector(1), Quantities[1], false);
    KeyColumn = Sheet.CreateDisplayColumn(keys, keys->Sector(1), Key, false);
    Sheet.RootRowLevel = Sheet.Levels[1].get();
    Sheet.RefreshLevels(false);
  }
  ~TSSortStack() { SetDataBlockDisplayFactory(nullptr); }

  TSLevel& Level() { return *Sheet.Levels[1]; }
  void SortBy(const std::vector<TSDisplayColumn*>& AColumns) {
    Options[1]->SortOptions.Clear();
    for (TSDisplayColumn* column : AColumns)
      Sheet.CreateSortOption(Options[1].get(), 0, column, TSSortOrder::soDescending);
    // The prepared buffers belong to the previous options; with the flag left on, they would count
    // as ready for the new keys.
    Level().LevelFlags.Exclude(TSLevelFlag::lfSortBuffersPrepared);
  }

  TSTestLevel Detail;
  TSBenchSortQuantity Value;
  TSDataEngine DataEngine;
  TSMemoryEngine Engine;
  TSBuiltMeasure Sum;
  std::unique_ptr<TSDataStack> Stack;
  std::vector<TSQuantityDisplay*> Quantities;
  TSItemDisplay* Key = nullptr;
  std::vector<std::unique_ptr<TSLevelOption>> Options;
  TSDisplayColumn* QuantityColumn = nullptr;
  TSDisplayColumn* KeyColumn = nullptr;
  // Declared after the stack, the options and the values, and so destroyed before them, while what
  // its levels and columns point to still exists.
  TSSheet Sheet;
  bool Loaded = false;
};

// Keeps one stack and rebuilds it when the row count changes, which leaves references from earlier
// calls dangling. With the same count the caller gets the stack as the last benchmark left it,
// with its sort options, index order and level modes.
TSSortStack& SortStack(int ARows) {
  static std::unique_ptr<TSSortStack> stack;
  static int rows = 0;
  if (rows != ARows) {
    // The old stack goes first. Assigning over it would construct the new one, InstallDisplays
    // included, before the old destructor sets the display factory to null; it would also hold two
    // data sets of up to five million rows at once.
    stack.reset();
    stack = std::make_unique<TSSortStack>(ARows);
    rows = ARows;
  }
  return *stack;
}

// Args: rows, keys (0 double, 1 short string, 2 both).
void BM_LevelSort(benchmark::State& AState) {
  const int rows = int(AState.range(0));
  TSSortStack& s = SortStack(rows);
  switch (AState.range(1)) {
    case 0: s.SortBy({s.QuantityColumn}); break;
    case 1: s.SortBy({s.KeyColumn}); break;
    default: s.SortBy({s.QuantityColumn, s.KeyColumn}); break;
  }
  TSLevel& level = s.Level();
  // The merge below sorts entries 0 to rows - 1, so a level with fewer rows must not get that far.
  if (level.RowCount() != rows) {
    AState.SkipWithError("the level does not have the rows loaded");
    AState.counters["rows"] = level.RowCount();
    return;
  }
  double extraction = 1e300, merge = 1e300;
  // Sort permutes Indexes in place, so the order 0, 1, 2 and so on is restored before each run;
  // otherwise later runs would sort rows already in order.
  const auto fill = [&] { std::iota(level.SortTrack.Indexes.begin(), level.SortTrack.Indexes.end(), 0); };
  // The keys of this configuration, extracted once before the reference uses them.
  fill();
  level.Sort();
  fill();
  std::vector<TSSortEntry> entries, temp;
  const TSSortEntryCompare compare = MakeSortEntries(level.SortTrack.Indexes, level.SortBufferList(), nullptr, entries);
  const std::vector<TSSortEntry> unsorted = entries;
  const TSBestTimes best = CompareBest(
      AState, rows,
      [&] {
        entries = unsorted;
        const auto start = Clock::now();
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const TSSortEntry& a, const TSSortEntry& b) { return compare(a, b) < 0; });
        return Seconds(start);
      },
      [&] {
        fill();
        const auto start = Clock::now();
        level.Sort();  // extraction and merge
        const double all = Seconds(start);
        entries = unsorted;
        const auto mergeStart = Clock::now();
        MergeSortTrack(entries, temp, 0, rows - 1, compare);
        const double m = Seconds(mergeStart);
        // The two minima are kept apart and may come from different runs. With Sort at 0.9 s and
        // 0.8 s and the merge at 0.6 s and 0.4 s, extraction is min(0.3, 0.4) = 0.3 and merge 0.4,
        // so their sum shows 0.7, less than either run took.
        merge = std::min(merge, m);
        extraction = std::min(extraction, all - m);
        // The merge alone is returned, since the reference has no extraction to set against it.
        return m;
      });
  AState.counters["extraction_s"] = extraction;
  AState.counters["merge_s"] = merge;
  AState.counters["extraction_and_merge_s"] = extraction + merge;
  benchmark::DoNotOptimize(best);
}
BENCHMARK(BM_LevelSort)
    ->ArgsProduct({{1000000, 5000000}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A side layer: 1,000 rows, 999,000 under them, one right row under each.
struct TSSideStack {
  TSSideStack() : A(TSDataType::dtInteger), B(TSDataType::dtInteger), C(TSDataType::dtInteger) {
    TSStackBuilder builder(DataEngine, {&A, &B, &C}, true);
    Stack = std::move(builder.Stack);
    for (int c = 0; c < 3; ++c) Engine.AddColumn(TSDataType::dtInteger);
    Engine.Reserve(999000);
    for (int i = 0; i < 999000; ++i) {
      // Row 1000 becomes A = 1, B = 1000, C = 1: each A value covers 999 rows, each B value one,
      // and C repeats three values.
      Engine.Add(0, i / 999);
      Engine.Add(1, i);
      Engine.Add(2, i % 3);
    }
    Engine.Start();
    Stack->Load(&Engine);
    for (int b = 0; b < 4; ++b) {
      TSLevel* level = Sheet.AddLevel();
      level->LevelTrack->SetDataBlock(Stack->DataBlock(b));
      level->LevelKind = Stack->DataBlock(b)->LevelKind;
    }
    TSLayer* layer = Sheet.AddLayer();
    for (int b = 1; b < 4; ++b) {
      TSLevel* level = Sheet.Levels[std::size_t(b)].get();
      layer->Levels.push_back(level);
      level->Layer = layer;
      level->LeftLevel = Sheet.Levels[1].get();
      level->RightLevel = Sheet.Levels[3].get();
      (b < 3 ? level->IsSideLeftLevel : level->IsSideRightLevel) = true;
    }
    // The total level stands outside the layer, so it is its own left and right level; it is put
    // on its row here, before BM_SideBookmarks synchronizes the right level.
    Sheet.Levels[0]->LeftLevel = Sheet.Levels[0]->RightLevel = Sheet.Levels[0].get();
    Sheet.Levels[0]->LevelTrack->Synchronize();
    Sheet.Levels[0]->LevelTrack->GotoRow(0);
  }
  TSTestLevel A, B, C;
  TSDataEngine DataEngine;
  TSMemoryEngine Engine;
  std::unique_ptr<TSDataStack> Stack;
  TSSheet Sheet;
};

void BM_SideBookmarks(benchmark::State& AState) {
  static TSSideStack s;
  TSLevel& right = *s.Sheet.Levels[3];
  TSDataBlock* a = s.Stack->DataBlock(1);
  TSDataBlock* b = s.Stack->DataBlock(2);
  // 1,000 + 999,000 = 1,000,000 rows in the two upper blocks, also the divisor of the bytes
  // counter.
  const int upperRows = a->RecordCount + b->RecordCount;
  const TSBestTimes best = CompareBest(
      AState, upperRows,
      [&] {
        // The plain loop: every upper row's count of rows under it, from the child ranges.
        const auto start = Clock::now();
        long long total = 0;
        for (int i = 0; i < a->RecordCount; ++i) {
          // The child ranges include both ends, hence <= here and + 1 below. An A row has 999
          // children with one row each, so it adds 999 and the whole loop 999,000.
          for (int j = a->GetChildFirstRecordIndex(i); j <= a->GetChildLastRecordIndex(i); ++j)
            total += b->GetChildLastRecordIndex(j) - b->GetChildFirstRecordIndex(j) + 1;
        }
        benchmark::DoNotOptimize(total);
        return Seconds(start);
      },
      [&] {
        const auto start = Clock::now();
        right.Synchronize(false);
        return Seconds(start);
      });
  AState.counters["rows"] = right.RowCount();
  AState.counters["bytes_per_upper_row"] = double(right.RowBookmark().MemorySize()) / upperRows;
  benchmark::DoNotOptimize(best);
}
BENCHMARK(BM_SideBookmarks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Args: 0 tmkPerc over the rows' dkPerc values, 1 tmkThreshold.
void BM_TopModeCut(benchmark::State& AState) {
  constexpr int kRows = 1000000;
  TSSortStack& s = SortStack(kRows);
  TSLevel& level = s.Level();
  if (level.RowCount() != kRows) {
    AState.SkipWithError("the level does not have the rows loaded");
    AState.counters["rows"] = level.RowCount();
    return;
  }
  s.SortBy({s.QuantityColumn});
  // The stack may come from BM_LevelSort with its rows in another order, so the sort starts from
  // record order again.
  std::iota(level.SortTrack.Indexes.begin(), level.SortTrack.Indexes.end(), 0);
  level.Sort();
  TSDataBlock* block = s.Stack->DataBlock(1);
  const bool perc = AState.range(0) == 0;
  TSDisplay* shown = s.Quantities[1];
  if (perc) {
    block->CreateStatDisplays(s.Quantities[1]);
    shown = FindDisplay(block, nullptr, &s.Value, TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0,
                        TSDisplayKind::dkPerc);
    if (!shown) {
      AState.SkipWithError("no dkPerc display");
      return;
    }
    if (!shown->Fetcher) shown->AcquireFetcher();
  }
  TSLevelModes& modes = s.Options[1]->LevelModes;
  modes.TopModeKind = perc ? TSTopModeKind::tmkPerc : TSTopModeKind::tmkThreshold;
  // Cuts that walk all rows: a share and a threshold no row reaches.
  modes.TopModeLimit = perc ? 100.5 : -1e300;
  level.TopMode = true;
  const TSBestTimes best = CompareBest(
      AState, kRows,
      [&] {
        const auto start = Clock::now();
        double sum = 0;
        for (int row = 0; row < kRows; ++row) {
          block->GotoRecord(level.SortTrack.Indexes[std::size_t(row)], true);
          shown->Fetch(false, false, false);
          sum += shown->AsDouble();
        }
        benchmark::DoNotOptimize(sum);
        return Seconds(start);
      },
      [&] {
        const auto start = Clock::now();
        level.UpdateTopMode();
        return Seconds(start);
      });
  AState.counters["top_rows"] = level.TopModeRowCount();
  // The stack outlives this run, so the mode is switched off for the next benchmark that uses it;
  // the row count is read before that.
  level.TopMode = false;
  benchmark::DoNotOptimize(best);
}
BENCHMARK(BM_TopModeCut)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
