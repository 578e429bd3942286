// The sheet's whole-sheet walks over one million detail rows under 1,000 masters with ten
// summed quantity columns: the full scan of the display extremes (CalcDisplayMinMaxDoubles),
// the largest row count of the detail layer (GetMaxRowCount), and saving and restoring
// 100,000 marks; each set against a plain loop over the same record values or keys.
// Goals: the scan under 0.3 s, the row count under 0.1 s, the marks under 0.2 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>

#include "../tests/dataaccess/stackbuilder.h"
#include "data/datablock.h"
#include "data/displayfactory.h"
#include "formats/leveloption.h"
#include "foundation/dataformatter.h"
#include "foundation/formatsettings.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/installdisplays.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/marksbuffer.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "repository/value.h"
#include "support/compare.h"

using namespace ulmaro::test;

namespace {

// The detail count must stay a multiple of the master count: the loader divides one by the other
// to give each master its 1,000 rows.
constexpr int kDetails = 1000000;
constexpr int kMasters = 1000;
constexpr int kQuantities = 10;
// Every tenth detail row is marked, and every master above them.
constexpr int kMarkStep = 10;

class TSScanBenchQuantity : public TSQuantityValue {
  TS_TAGFILE_CLASS(TSScanBenchQuantity, TSQuantityValue)

 public:
  TSScanBenchQuantity() { FValueStates = {TSValueState::vsSummable}; }
};

class TSScanBenchFormatter : public TSDataFormatter {
 public:
  // Settings() is static and keeps its object in a function-local static, so its address can be
  // passed while the base class is still being built, and it stays valid for every formatter.
  TSScanBenchFormatter() : TSDataFormatter(QStringLiteral("#"), &Settings()) {}
  TSDataFormatterKind DataFormatterKind() const override { return TSDataFormatterKind::dfkNumber; }
  QString FormatNumber(double ADouble) const override { return QString::number(ADouble); }
  static const TFormatSettings& Settings() {
    static const TFormatSettings settings{};
    return settings;
  }
};

class TSScanBenchEngine : public TSDataEngine {
 public:
  bool HasTotals() const override { return true; }
};

// A sheet over the stack: one item band with the keys' slice and one slice per quantity,
// a column of each at every level.
class TSScanBenchSheet : public TSSheet {
 public:
  // Measures and values are kept by reference and belong to TSScanBench, so the sheet has to go
  // before they do.
  TSScanBenchSheet(std::vector<TSBuiltMeasure>& AMeasures, std::array<TSScanBenchQuantity, kQuantities>& AValues)
      : Measures(AMeasures), Values(AValues) {}

  // Makes one quantity display per block and measure, and a key display for each block with a
  // level entity. CreateSheetObjects reads both, so it depends on this having run.
  void CreateDisplays(TSDataStack* ADataStack) override {
    // A repeated call keeps the displays already made. Without this test the push_back below would
    // add a second set of ten to each block.
    if (!Quantities.empty()) return;
    Quantities.resize(std::size_t(ADataStack->DataBlockCount()));
    for (int b = 0; b < ADataStack->DataBlockCount(); ++b) {
      TSDataBlock* block = ADataStack->DataBlock(b);
      for (int m = 0; m < kQuantities; ++m) {
        TSBuiltMeasure& measure = Measures[std::size_t(m)];
        auto* q = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(measure.Cells[std::size_t(b)]));
        // The displays of one measure share the same value object in every block, which is also
        // the one its slice is created with.
        q->SetValue(&Values[std::size_t(m)]);
        q->SetAggregationKind(measure.Cells[std::size_t(b)]->AggregationKind);
        // The parent is the same measure's display one block up, and block 0 has none. Blocks are
        // taken in ascending order so that the parent already exists: block 2, measure 3 takes
        // Quantities[1][3].
        q->SetParentDisplay(b ? Quantities[std::size_t(b - 1)][std::size_t(m)] : nullptr);
        q->DisplayStates.Include(TSDisplayState::dsDefaultVisible);
        Quantities[std::size_t(b)].push_back(q);
      }
      if (block->LevelEntity) {
        auto* key = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
        key->SetColumnKind(TSColumnKind::ckCode);
        key->SetValue(block->LevelEntity->GetValue());
        block->KeyDisplay = key;
      }
    }
  }
  void CreateSheetObjects() override {
    TSSection* section =
        CreateSection(CreateBand(TSBandKind::bkItem), TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0);
    TSSlice* codes = CreateSlice(section, TSSliceKind::slkCode, nullptr);
    std::vector<TSSlice*> slices;
    // Slices are added in the order of Values, so index m means the same measure in slices, Values
    // and Quantities.
    for (auto& value : Values) slices.push_back(CreateSlice(section, TSSliceKind::slkQuantity, &value));
    for (const auto& level : Levels) {
      TSDataBlock* block = level->DataBlock();
      if (block->KeyDisplay) {
        TSDisplayColumn* code = CreateDisplayColumn(codes, codes->Sector(level->Id), block->KeyDisplay, true);
        if (!level->ItemColumn) level->ItemColumn = code;
      }
      // The level's id picks both the sector and the row of Quantities, so level ids and block
      // numbers have to match.
      for (int m = 0; m < kQuantities; ++m)
        CreateDisplayColumn(slices[std::size_t(m)], slices[std::size_t(m)]->Sector(level->Id),
                            Quantities[std::size_t(level->Id)][std::size_t(m)], true);
    }
  }

  std::vector<TSBuiltMeasure>& Measures;
  std::array<TSScanBenchQuantity, kQuantities>& Values;
  std::vector<std::vector<TSQuantityDisplay*>> Quantities;  // by block, then by measure
};

// Builds the stack, loads the generated rows and opens the sheet over them. Opened stays false if
// loading or opening fails, and the benchmarks check it through Ready before they touch a level.
struct TSScanBench {
  TSScanBench() : Master(TSDataType::dtInteger), Detail(TSDataType::dtInteger) {
    // The displays are installed before the sheet opens, because CreateDisplays asks the blocks to
    // create them and casts the results without a check.
    InstallDisplays();
    TSStackBuilder builder(DataEngine, {&Master, &Detail}, true);
    for (int m = 0; m < kQuantities; ++m) Measures.push_back(builder.AddMeasure(TSFunctionKind::fkSum));
    // The stack moves out of the local builder into the member, which owns it from here on; the
    // data engine and the sheet get plain pointers to it.
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    // Columns 0 and 1 are the master and detail keys, and columns 2 to 11 the ten quantities.
    for (int c = 0; c < 2; ++c) Engine.AddColumn(TSDataType::dtInteger);
    for (int c = 0; c < kQuantities; ++c) Engine.AddColumn(TSDataType::dtDouble);
    Engine.Reserve(kDetails);
    quint32 seed = 2024;
    for (int i = 0; i < kDetails; ++i) {
      // Row 2345 belongs to master 2 with detail key 345. Rows come in ascending key order within
      // each master, which the binary searches of the marks benchmark rely on.
      Engine.Add(0, i / (kDetails / kMasters));
      Engine.Add(1, i % (kDetails / kMasters));
      for (int c = 0; c < kQuantities; ++c) {
        // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same values in each
        // run.
        seed = seed * 1103515245u + 12345u;
        // The remainder runs from 0 to 200,000, so values run from -1000.00 to 1000.00; 25,000
        // gives -750.00. The cast to int comes before the subtraction, which would otherwise wrap
        // for small remainders. A seed divisible by 89 makes the cell null.
        Engine.Add(2 + c, double(int(seed % 200001) - 100000) / 100, seed % 89 == 0);
      }
    }
    Engine.Start();
    Loaded = Stack->Load(&Engine);
    Sheet = std::make_unique<TSScanBenchSheet>(Measures, Values);
    Sheet->LevelEntities.Add(&Master);
    Sheet->LevelEntities.Add(&Detail);
    Sheet->DataStack = Stack.get();
    Opened = Loaded && Sheet->Open();
    if (!Opened) return;
    Sheet->LinkDisplays();
    for (const auto& block : Sheet->Quantities)
      for (TSQuantityDisplay* q : block) {
        // The fetcher has to be acquired before its formatter can be set. The fetchers share one
        // formatter by pointer, and BM_FullScan later reads the extremes from them.
        q->AcquireFetcher();
        q->Fetcher->DataFormatter = &Formatter;
      }
  }
  ~TSScanBench() {
    // Formatter is declared after Sheet and would be destroyed first. Resetting the sheet here
    // lets its fetchers go while the formatter they point to is still alive.
    Sheet.reset();
    SetDataBlockDisplayFactory(nullptr);
  }

  TSLevel& Level(int AId) const { return *Sheet->Levels[std::size_t(AId)]; }
  TSDataBlock* Block(int AId) const { return Stack->DataBlock(AId); }
  // Reads a measure straight from the record bytes, without the sheet. A null cell returns 0 with
  // AIsNull set, so callers must test the flag to tell it from a real zero. The copy by memcpy
  // puts no demand on the alignment of the cell's offset.
  double Cell(int AMeasure, int ABlock, int ARecord, bool& AIsNull) const {
    const TSDataCell* cell = Measures[std::size_t(AMeasure)].Cells[std::size_t(ABlock)];
    const quint8* record = cell->DataBlock->GetRecordAddress(ARecord);
    AIsNull = cell->DataBlock->IsNull(record, cell->Id);
    double v = 0;
    if (!AIsNull) std::memcpy(&v, record + cell->Offset, 8);
    return v;
  }
  // Both levels have integer keys, so four bytes are the whole key.
  qint32 Key(int ABlock, int ARecord) const {
    TSDataBlock* block = Block(ABlock);
    qint32 v;
    std::memcpy(&v, block->GetKeyAddress(block->GetRecordAddress(ARecord)), 4);
    return v;
  }

  TSTestLevel Master, Detail;
  TSScanBenchEngine DataEngine;
  TSMemoryEngine Engine;
  std::vector<TSBuiltMeasure> Measures;
  std::array<TSScanBenchQuantity, kQuantities> Values;
  std::unique_ptr<TSDataStack> Stack;
  std::unique_ptr<TSScanBenchSheet> Sheet;
  TSScanBenchFormatter Formatter;
  bool Loaded = false;
  bool Opened = false;
};

// Built on the first call and kept for the process, so the million rows are loaded once. The
// benchmarks share this sheet, and each resets the flags, counts or marks it depends on.
TSScanBench& Bench() {
  static TSScanBench bench;
  return bench;
}

bool Ready(benchmark::State& AState, TSScanBench& ABench) {
  // Opened is tested first, since a sheet that failed to open may have no level 2 to ask. The
  // record count then confirms that each generated row became a detail record of its own.
  if (ABench.Opened && ABench.Level(2).DataBlock()->RecordCount == kDetails) return true;
  AState.SkipWithError("the sheet did not open over the loaded stack");
  return false;
}

void BM_FullScan(benchmark::State& AState) {
  TSScanBench& s = Bench();
  if (!Ready(AState, s)) return;
  // By block (masters 0, details 1), then by quantity.
  std::array<std::array<double, kQuantities>, 2> minima{}, maxima{};
  const TSBestTimes best = CompareBest(
      AState, kDetails,
      [&] {
        // The same extremes straight from the records, from the masters' and the details'.
        const auto start = Clock::now();
        // Block 0 lies above the masters and is left out, hence the b - 1 in the result arrays.
        for (int b = 1; b <= 2; ++b) {
          auto& low = minima[std::size_t(b - 1)];
          auto& high = maxima[std::size_t(b - 1)];
          // The extremes start at 0 and not at the first value: a column holding just 3 and 7
          // would give 0 and 7.
          low.fill(0);
          high.fill(0);
          const int records = s.Block(b)->RecordCount;
          for (int r = 0; r < records; ++r)
            for (int m = 0; m < kQuantities; ++m) {
              bool isNull = false;
              const double v = s.Cell(m, b, r, isNull);
              if (isNull) continue;
              low[std::size_t(m)] = std::min(low[std::size_t(m)], v);
              high[std::size_t(m)] = std::max(high[std::size_t(m)], v);
            }
        }
        benchmark::DoNotOptimize(minima);
        return Seconds(start);
      },
      [&] {
        // A display scanned in full is never scanned again: the flags go for each run.
        for (const auto& block : s.Sheet->Quantities)
          for (TSQuantityDisplay* q : block) {
            q->DisplayFlags.Exclude(TSDisplayFlag::dfFullScan);
            q->DisplayFlags.Exclude(TSDisplayFlag::dfPartialScan);
          }
        const auto start = Clock::now();
        s.Sheet->CalcDisplayMinMaxDoubles(TSDisplayFlag::dfFullScan);
        return Seconds(start);
      });
  // Every extreme the scan found is the plain loop's, at both levels.
  int agree = 0;
  // Both sides take their extremes from the same stored doubles, so they are compared exactly. Two
  // levels of ten quantities make 20 when everything agrees.
  for (int b = 1; b <= 2; ++b)
    for (int m = 0; m < kQuantities; ++m) {
      auto* fetcher = static_cast<TSTextExtentFetcher*>(s.Sheet->Quantities[std::size_t(b)][std::size_t(m)]->Fetcher.get());
      agree += fetcher->MinDouble == minima[std::size_t(b - 1)][std::size_t(m)] &&
               fetcher->MaxDouble == maxima[std::size_t(b - 1)][std::size_t(m)];
    }
  AState.counters["extremes_agreeing"] = agree;
  benchmark::DoNotOptimize(best);
}
BENCHMARK(BM_FullScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MaxRowCount(benchmark::State& AState) {
  TSScanBench& s = Bench();
  if (!Ready(AState, s)) return;
  TSLayer* layer = s.Level(2).Layer;
  int plain = 0;
  const TSBestTimes best = CompareBest(
      AState, kDetails,
      [&] {
        // The most detail rows under one master, from the child ranges.
        const auto start = Clock::now();
        TSDataBlock* masters = s.Block(1);
        plain = 0;
        // The last child index is inclusive, hence the + 1: master 0 owns records 0 to 999, which
        // makes 1,000 rows.
        for (int r = 0; r < masters->RecordCount; ++r)
          plain = std::max(plain, masters->GetChildLastRecordIndex(r) - masters->GetChildFirstRecordIndex(r) + 1);
        benchmark::DoNotOptimize(plain);
        return Seconds(start);
      },
      [&] {
        // The counts left by the run before are zeroed ahead of the clock, so that each run has to
        // work them out again.
        for (const auto& l : s.Sheet->Layers) l->MaxRowCount = 0;
        const auto start = Clock::now();
        const int count = s.Sheet->GetMaxRowCount(layer);
        benchmark::DoNotOptimize(count);
        return Seconds(start);
      });
  AState.counters["max_rows"] = layer->MaxRowCount;
  AState.counters["plain_max_rows"] = plain;
  benchmark::DoNotOptimize(best);
}
BENCHMARK(BM_MaxRowCount)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveAndRestoreMarks(benchmark::State& AState) {
  TSScanBench& s = Bench();
  if (!Ready(AState, s)) return;
  TSSheet& sheet = *s.Sheet;
  TSLevelTrack* masters = s.Level(1).MarkLevelTrack();
  TSLevelTrack* details = s.Level(2).MarkLevelTrack();
  const auto clear = [&] {
    for (TSLevelTrack* track : {masters, details}) track->MarkBits.SetBits(false);
  };
  // Starts from cleared tracks, then marks the 1,000 masters and detail records 0, 10, 20 and so
  // on: 100 per master, 100,000 in all.
  const auto mark = [&] {
    clear();
    masters->MarkBits.SetBits(true);
    for (int r = 0; r < details->MarkBits.Size(); r += kMarkStep) details->MarkBits.SetBit(r, true);
  };
  int restored = 0;
  const TSBestTimes best = CompareBest(
      AState, kDetails / kMarkStep,
      [&] {
        // The keys of the marked rows copied out, master by master, then each found again
        // by binary search among its master's details and its bit set.
        mark();
        const auto start = Clock::now();
        TSDataBlock* m = s.Block(1);
        // Marks are kept as keys, not record numbers, so restoring has to look each record up
        // again.
        std::vector<std::pair<qint32, std::vector<qint32>>> saved;
        for (int r = 0; r < m->RecordCount; ++r) {
          if (!masters->MarkBits.GetBit(r)) continue;
          saved.push_back({s.Key(1, r), {}});
          for (int d = m->GetChildFirstRecordIndex(r); d <= m->GetChildLastRecordIndex(r); ++d)
            if (details->MarkBits.GetBit(d)) saved.back().second.push_back(s.Key(2, d));
        }
        clear();
        int count = 0;
        for (const auto& [master, keys] : saved) {
          int lo = 0, hi = m->RecordCount - 1, found = -1;
          while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const qint32 k = s.Key(1, mid);
            // A hit is noted and the search goes on to the left, ending when the range is empty.
            // An absent key leaves found at -1, and that master's details are then passed over.
            if (k == master) found = mid;
            if (k < master) lo = mid + 1; else hi = mid - 1;
          }
          if (found < 0) continue;
          masters->MarkBits.SetBit(found, true);
          for (qint32 key : keys) {
            // Detail keys repeat under each master, so the search stays within the child range of
            // the master just found: key 345 under master 2 leads to record 2345.
            int first = m->GetChildFirstRecordIndex(found), last = m->GetChildLastRecordIndex(found);
            while (first <= last) {
              const int mid = (first + last) / 2;
              const qint32 k = s.Key(2, mid);
              if (k == key) {
                details->MarkBits.SetBit(mid, true);
                ++count;
                break;
              }
              if (k < key) first = mid + 1; else last = mid - 1;
            }
          }
        }
        benchmark::DoNotOptimize(count);
        return Seconds(start);
      },
      [&] {
        mark();
        // The marks were set directly on the tracks' bits, so the sheet's marked flag and the
        // buffer's modified state are set by hand before saving.
        sheet.IsMarked = true;
        sheet.MarksBuffer->SetState(TSObjectState::osModified, true);
        const auto start = Clock::now();
        sheet.MarksBuffer->SaveMarks();
        // Clearing between saving and restoring means that the bits counted below come from
        // RestoreMarks. It is timed here as it is in the plain loop.
        clear();
        const bool any = sheet.MarksBuffer->RestoreMarks();
        const double time = Seconds(start);
        // Counting starts after the time is taken. A complete restore gives 100,000; when
        // RestoreMarks reports nothing restored and the tracks are still clear, the counter shows
        // -1.
        restored = any ? 0 : -1;
        for (int r = 0; r < details->MarkBits.Size(); ++r)
          if (details->MarkBits.GetBit(r)) ++restored;
        return time;
      });
  AState.counters["marks_restored"] = restored;
  benchmark::DoNotOptimize(best);
}
BENCHMARK(BM_SaveAndRestoreMarks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
