// Displays over a detail block of one million records (under 1,000 masters and a total):
// data-cell fetches, compares, row calculations, lower sums and weighted averages at the
// master level, a group list of 12 members, a calculation exclusive over the details,
// period day counts with a filter, record moves on blocks of many displays, what linking
// statistic displays allocates, and the widest texts of 20 displays over 10^5 records.
// Each figure is set against the plainest loop computing the same result from the same
// record bytes or texts.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <cstring>

#include "../tests/dataaccess/stackbuilder.h"
#include "data/displayfactory.h"
#include "foundation/periodcalendar.h"
#include "foundation/textmeasure.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/installdisplays.h"
#include "query/textextents.h"
#include "repository/entityparser.h"
#include "repository/filter.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/value.h"
#include "support/allocations.h"
#include "support/compare.h"

using namespace ulmaro::test;

namespace {

// Has to be a multiple of kMasters, since the quotient, 1000, is the number of details under each
// master when the rows are filled in.
constexpr int kDetails = 1000000;
constexpr int kMasters = 1000;

class TSBenchQuantity : public TSQuantityValue {
  TS_TAGFILE_CLASS(TSBenchQuantity, TSQuantityValue)

 public:
  TSBenchQuantity() { FValueStates = {TSValueState::vsSummable, TSValueState::vsCompareAbs}; }
};

// Three sums and an average (with its count) on every block.
struct TSBenchStack {
  TSBenchStack() : Master(TSDataType::dtInteger), Detail(TSDataType::dtInteger) {
    // Comes before the first display is created on a block. The destructor takes the display
    // factory away again.
    InstallDisplays();
    TSStackBuilder builder(DataEngine, {&Master, &Detail}, true);
    for (TSFunctionKind f : {TSFunctionKind::fkSum, TSFunctionKind::fkSum, TSFunctionKind::fkSum, TSFunctionKind::fkAvg})
      Measures.push_back(builder.AddMeasure(f));
    // The builder ends with this constructor, so the stack is moved out of it. The cells
    // remembered in Measures belong to that stack and stay usable.
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    for (int c = 0; c < 2; ++c) Engine.AddColumn(TSDataType::dtInteger);
    // Five columns for four measures: one for each of the three sums, and two for the average and
    // its count.
    for (int c = 0; c < 5; ++c) Engine.AddColumn(TSDataType::dtDouble);
    Engine.Reserve(kDetails);
    for (int i = 0; i < kDetails; ++i) {
      // Row 123456 falls under master 123 with detail key 456. Rows come ordered by master and
      // then detail, so each row becomes a detail record of its own.
      Engine.Add(0, i / (kDetails / kMasters));
      Engine.Add(1, i % (kDetails / kMasters));
      Engine.Add(2, i % 97);
      // The added 1 keeps this measure between 1 and 101. BM_ExclusivePiles divides by it without
      // a test, so it must not become zero.
      Engine.Add(3, (i * 7) % 101 + 1);
      // Every fiftieth row is null, which makes 20 of the 1000 details under each master. This is
      // the one measure that makes the loops below deal with nulls.
      Engine.Add(4, i % 13, i % 50 == 0);
      Engine.Add(5, 1);
      Engine.Add(6, i % 31);
    }
    Engine.Start();
    Stack->Load(&Engine);
    for (std::size_t m = 0; m < Measures.size(); ++m) {
      std::vector<TSQuantityDisplay*> displays;
      TSQuantityDisplay* parent = nullptr;
      // Block 0 is the total, 1 the masters and 2 the details. Going from the outside in lets each
      // display take the one made just before it as its parent.
      for (int b = 0; b < 3; ++b) {
        auto* d = static_cast<TSQuantityDisplay*>(Stack->DataBlock(b)->CreateQuantityDisplay(Measures[m].Cells[std::size_t(b)]));
        d->SetValue(&Values[m]);
        d->SetAggregationKind(Measures[m].Cells[std::size_t(b)]->AggregationKind);
        d->SetParentDisplay(parent);
        parent = d;
        displays.push_back(d);
      }
      Displays.push_back(displays);
    }
  }
  ~TSBenchStack() { SetDataBlockDisplayFactory(nullptr); }

  TSDataBlock* Block(int AId) const { return Stack->DataBlock(AId); }
  // Reads the number straight from the record bytes, with no display involved, as the reference
  // loops need. A null gives 0, which leaves a sum unchanged but would distort a count or an
  // average, so those loops test for null themselves. The bytes are copied because a record need
  // not be aligned for a double.
  double Cell(int AMeasure, int ABlock, int ARecord) const {
    const TSDataCell* cell = Measures[std::size_t(AMeasure)].Cells[std::size_t(ABlock)];
    const quint8* record = cell->DataBlock->GetRecordAddress(ARecord);
    if (cell->DataBlock->IsNull(record, cell->Id)) return 0;
    double v;
    std::memcpy(&v, record + cell->Offset, 8);
    return v;
  }

  // Members are destroyed in reverse order, so the levels and engines declared ahead of Stack
  // outlive the stack that was built on them.
  TSTestLevel Master, Detail;
  TSDataEngine DataEngine;
  TSMemoryEngine Engine;
  std::vector<TSBuiltMeasure> Measures;
  std::unique_ptr<TSDataStack> Stack;
  // One value per measure, so that a formula finds each measure's display by its value.
  std::array<TSBenchQuantity, 4> Values;
  // Indexed by measure and then by block, so Displays[1][2] shows the second sum on the detail
  // block.
  std::vector<std::vector<TSQuantityDisplay*>> Displays;
};

TSBenchStack& Bench() {
  // Built on the first call and shared by the benchmarks that ask for it, since loading a million
  // rows each time would be costly. What one of them leaves in the fetchers or in the block's
  // position is seen by the next, which is why several clear caches before they measure.
  static TSBenchStack stack;
  return stack;
}

// Ours against the plain loop, per value, with the allocations of our loop.
template <typename R, typename O>
void Report(benchmark::State& AState, long long AValues, R AReference, O AOurs) {
  long long allocations = 0;
  // Only our loop is wrapped with the allocation counter. The figure is overwritten on each run,
  // so the one reported belongs to the last run and not to the sum of all.
  const TSBestTimes best = CompareBest(AState, AValues, AReference, [&] {
    const long long before = AllocationCount();
    const double t = AOurs();
    allocations = AllocationCount() - before;
    return t;
  });
  // The best time in seconds over the number of values: 0.02 seconds for one million values is 20
  // nanoseconds each.
  AState.counters["ns_per_value"] = best.Ours / double(AValues) * 1e9;
  AState.counters["allocations"] = double(allocations);
}

// The seconds AWork takes; what it returns goes into ASink, so that nothing is optimised away.
template <typename W>
double TimedRun(double& ASink, W&& AWork) {
  const auto start = Clock::now();
  ASink += AWork();
  return Seconds(start);
}

// Moves ABlock over its first ACount records and sums ADisplay's value at each: the fetch
// loop every display figure times.
double FetchEachRecord(TSDataBlock* ABlock, int ACount, TSDisplay* ADisplay) {
  double sum = 0;
  for (int r = 0; r < ACount; ++r) {
    // The order matters: the block is moved first, Fetch then computes for the record it stands
    // on, and AsDouble reads what Fetch left. ACount must not exceed the records in the block.
    ABlock->GotoRecord(r, true);
    ADisplay->Fetch(false, false, false);
    sum += ADisplay->AsDouble();
  }
  return sum;
}

void BM_DataCellFetch(benchmark::State& AState) {
  TSBenchStack& s = Bench();
  double sink = 0;
  Report(AState, kDetails, [&] {
    return TimedRun(sink, [&] {
      double sum = 0;
      // The first measure has no nulls, so the null test in Cell costs time here but never changes
      // the sum.
      for (int r = 0; r < kDetails; ++r) sum += s.Cell(0, 2, r);
      return sum;
    });
  }, [&] { return TimedRun(sink, [&] { return FetchEachRecord(s.Block(2), kDetails, s.Displays[0][2]); }); });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_DataCellFetch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_Compare(benchmark::State& AState) {
  TSBenchStack& s = Bench();
  TSDataBlock* detail = s.Block(2);
  // Made once and kept, so that calling the benchmark again does not put a further display on the
  // shared block. Its kind and both operands are set before the fetcher is acquired.
  static TSCompareDisplay* compare = [&] {
    auto* d = new TSCompareDisplay(detail);
    d->Kind = TSDisplayKind::dkComp;
    d->MainDisplay = s.Displays[0][2];
    d->SecondaryDisplay = s.Displays[1][2];
    d->AcquireFetcher();
    return d;
  }();
  double sink = 0;
  Report(AState, kDetails, [&] {
    return TimedRun(sink, [&] {
      double sum = 0;
      for (int r = 0; r < kDetails; ++r) sum += s.Cell(0, 2, r) - s.Cell(1, 2, r);
      return sum;
    });
  }, [&] { return TimedRun(sink, [&] { return FetchEachRecord(detail, kDetails, compare); }); });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Compare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// [A]+[B]*[C] over three sums of the detail block, against the parser's own evaluation of
// the same formula after reading the three cells.
bool BindBenchFormula(TSBenchStack& AStack, TSParser& AParser) {
  // Each name is tied to one of the bench values, and the values lead to the displays, so A, B and
  // C are the first three measures.
  QString text = QStringLiteral("[A]+[B]*[C]");
  TSParserError error;
  TSList levels(false);
  return AParser.BindFormula(
      text, {{QStringLiteral("A"), &AStack.Values[0]}, {QStringLiteral("B"), &AStack.Values[1]}, {QStringLiteral("C"), &AStack.Values[2]}},
      levels, error);
}

void BM_RowCalculation(benchmark::State& AState) {
  TSBenchStack& s = Bench();
  TSDataBlock* detail = s.Block(2);
  // One parser serves the display and the other the plain loop. The plain loop writes into its
  // parser's variable buffers, which would disturb the display if they shared one.
  static TSParser ownParser, plainParser;
  static TSQuantityDisplay* calc = [&] {
    // A formula that does not bind stops the program, since any time measured afterwards would be
    // meaningless.
    if (!BindBenchFormula(s, ownParser) || !BindBenchFormula(s, plainParser)) std::abort();
    auto* d = static_cast<TSQuantityDisplay*>(detail->CreateQuantityDisplay(TSDisplayKind::dkCalc));
    d->SetAggregationKind(TSAggregationKind::dakCalc);
    d->Fetcher->GetFetcherParser()->InitParser(&ownParser);
    return d;
  }();
  double sink = 0;
  Report(AState, kDetails, [&] {
    return TimedRun(sink, [&] {
      double sum = 0;
      for (int r = 0; r < kDetails; ++r) {
        TSFetchFlags flags;
        // The index picks both the measure and the parser variable, so the loop relies on the
        // variables standing in the order A, B, C.
        for (int v = 0; v < 3; ++v) {
          const TSDataCell* cell = s.Measures[std::size_t(v)].Cells[2];
          const bool null = detail->IsNull(detail->GetRecordAddress(r), cell->Id);
          // A null operand makes the whole row null, and the row is then left out of the sum. Row
          // 50 drops out because C is null there, while row 51 gives 51 + 55 * 12 = 711.
          if (null) flags.Include(TSFetchFlag::ffNull);
          plainParser.ParserVariables[v]->Buffer = null ? std::numeric_limits<double>::quiet_NaN() : s.Cell(v, 2, r);
        }
        const double result = plainParser.Evaluate(flags);
        if (!flags.Contains(TSFetchFlag::ffNull)) sum += result;
      }
      return sum;
    });
  }, [&] {
    return TimedRun(sink, [&] {
      // Results kept from the previous run would turn this into a test of the cache, so they are
      // dropped first. The clearing itself is inside the time.
      calc->Fetcher->ClearCache();
      return FetchEachRecord(detail, kDetails, calc);
    });
  });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_RowCalculation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// A lower aggregation of the detail value at the master level, recomputed each run.
void LowerAtMaster(benchmark::State& AState, TSAggregationKind AKind, int AMeasure) {
  TSBenchStack& s = Bench();
  TSDataBlock* master = s.Block(1);
  auto* lower = static_cast<TSQuantityDisplay*>(master->CreateQuantityDisplay(TSDisplayKind::dkCalc));
  lower->SetAggregationKind(AKind);
  // The detail display of the chosen measure supplies the values that are aggregated at each
  // master. There is no formula, hence the null parser below.
  lower->SetChildDisplay(s.Displays[std::size_t(AMeasure)][2]);
  lower->Fetcher->GetFetcherParser()->InitParser(nullptr);
  double sink = 0;
  Report(AState, kDetails, [&] {
    return TimedRun(sink, [&] {
      double total = 0;
      for (int m = 0; m < kMasters; ++m) {
        double sum = 0, n = 0;
        // The child range includes both ends. Master 3, for example, covers the detail records
        // 3000 to 3999.
        for (int r = master->GetChildFirstRecordIndex(m); r <= master->GetChildLastRecordIndex(m); ++r) {
          const TSDataCell* cell = s.Measures[std::size_t(AMeasure)].Cells[2];
          const quint8* record = s.Block(2)->GetRecordAddress(r);
          // Nulls stay out of both the sum and the count. For the third measure each master
          // therefore averages 980 records and not 1000, and n cannot be zero.
          if (s.Block(2)->IsNull(record, cell->Id)) continue;
          sum += s.Cell(AMeasure, 2, r);
          n += 1;
        }
        total += AKind == TSAggregationKind::dakAvg ? sum / n : sum;
      }
      return total;
    });
  }, [&] {
    return TimedRun(sink, [&] {
      lower->Fetcher->ClearCache();
      return FetchEachRecord(master, kMasters, lower);
    });
  });
  benchmark::DoNotOptimize(sink);
}
void BM_LowerSum(benchmark::State& AState) { LowerAtMaster(AState, TSAggregationKind::dakSum, 0); }
// The third measure is chosen here because it has nulls, so a wrong weight would show in the
// average.
void BM_LowerWeightedAverage(benchmark::State& AState) { LowerAtMaster(AState, TSAggregationKind::dakAvg, 2); }
BENCHMARK(BM_LowerSum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_LowerWeightedAverage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_GroupList12(benchmark::State& AState) {
  TSBenchStack& s = Bench();
  TSDataBlock* detail = s.Block(2);
  auto* group = static_cast<TSSheetDisplay*>(detail->CreateSheetDisplay(nullptr, TSDisplayKind::dkGroupList));
  group->SetAggregationKind(TSAggregationKind::dakSum);
  // The members live in the fetcher and not in the display, so the fetcher is cast to its concrete
  // type to fill the list.
  auto& members = static_cast<TSGroupListFetcher*>(group->Fetcher.get())->ValueDisplays;
  // Twelve members over just two measures: the first and second sums alternate, six times each,
  // and the reference repeats the same pattern.
  for (int i = 0; i < 12; ++i) members.push_back(s.Displays[std::size_t(i % 2)][2]);
  // One value is one group total of twelve reads, so 100,000 records already mean 1.2 million
  // member reads. The reported nanoseconds are per total, not per member.
  constexpr int kRows = kDetails / 10;
  double sink = 0;
  Report(AState, kRows, [&] {
    return TimedRun(sink, [&] {
      double total = 0;
      for (int r = 0; r < kRows; ++r) {
        double sum = 0;
        for (int i = 0; i < 12; ++i) sum += s.Cell(i % 2, 2, r);
        total += sum;
      }
      return total;
    });
  }, [&] {
    return TimedRun(sink, [&] {
      group->Fetcher->ClearCache();
      return FetchEachRecord(detail, kRows, group);
    });
  });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_GroupList12)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// A bench value exclusive over the details, summed at the levels above.
class TSBenchExclusiveValue : public TSBenchQuantity {
 public:
  explicit TSBenchExclusiveValue(TSLevelEntity* ALevelEntity) { FParams.LevelEntity = ALevelEntity; }
  bool GetExclusive() const override { return true; }
  TSExclusiveParams* GetExclusiveParams() const override { return &FParams; }

 private:
  // Mutable because the getter is const and yet hands out a pointer through which the parameters
  // can be changed.
  mutable TSExclusiveParams FParams;
};

// [A]/[B] per detail key, summed at each master through piles over the detail keys,
// against a loop that sums the same ratios from the record bytes.
void BM_ExclusivePiles(benchmark::State& AState) {
  TSBenchStack& s = Bench();
  TSDataBlock* master = s.Block(1);
  static TSParser parser;
  static TSBenchExclusiveValue value(&s.Detail);
  static const std::vector<TSQuantityDisplay*> displays = [&] {
    QString text = QStringLiteral("[A]/[B]");
    TSParserError error;
    TSList levels(false);
    if (!parser.BindFormula(text, {{QStringLiteral("A"), &s.Values[0]}, {QStringLiteral("B"), &s.Values[1]}}, levels,
                            error))
      std::abort();
    std::vector<TSQuantityDisplay*> made;
    TSQuantityDisplay* parent = nullptr;
    // Starts at the masters, as no display is needed on the total. The detail display evaluates
    // the formula for each key, and the master display sums those results exclusively.
    for (int b = 1; b < 3; ++b) {
      auto* d = static_cast<TSQuantityDisplay*>(s.Block(b)->CreateQuantityDisplay(TSDisplayKind::dkCalc));
      d->SetValue(&value);
      d->SetAggregationKind(b == 2 ? TSAggregationKind::dakCalc : TSAggregationKind::dakSum);
      d->AggregationLevelKind = b == 2 ? TSAggregationLevelKind::alkLower : TSAggregationLevelKind::alkExclusive;
      d->SetParentDisplay(parent);
      parent = d;
      made.push_back(d);
    }
    // Runs as a separate loop, so that both displays exist and are linked as parent and child
    // before either gets the parser.
    for (TSQuantityDisplay* d : made) d->Fetcher->GetFetcherParser()->InitParser(&parser);
    // A display marked as not applicable would have no sums to time, so the program stops instead
    // of reporting a figure.
    if (made[0]->DisplayStates.Contains(TSDisplayState::dsNotApplicable)) std::abort();
    return made;
  }();
  double sink = 0;
  Report(AState, kDetails, [&] {
    return TimedRun(sink, [&] {
      // The ratio is taken per record and then summed, which differs from dividing the two sums.
      // Record 123 adds 26 / 54.
      double total = 0;
      for (int m = 0; m < kMasters; ++m)
        for (int r = master->GetChildFirstRecordIndex(m); r <= master->GetChildLastRecordIndex(m); ++r)
          total += s.Cell(0, 2, r) / s.Cell(1, 2, r);
      return total;
    });
  }, [&] {
    return TimedRun(sink, [&] {
      // Every pile is collected again: the displays' and those kept for the operands.
      for (TSQuantityDisplay* d : displays) d->Fetcher->ClearCache();
      for (int v = 0; v < 2; ++v) s.Displays[std::size_t(v)][1]->Fetcher->ClearCache();
      // The first display is the one at the masters, so only 1000 fetches are made, each gathering
      // the details beneath it.
      return FetchEachRecord(master, kMasters, displays[0]);
    });
  });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ExclusivePiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

class TSBenchMonths : public TSValue {
  TS_TAGFILE_CLASS(TSBenchMonths, TSValue)

 public:
  int GetDataLength() const override { return 0; }
  TSDataType GetDataType() const override { return TSDataType::dtDate; }
  QString GetDisplayFormat() const override { return {}; }
  TSPeriod* GetPeriod() const override { return Period; }
  TSValueKind Kind() const override { return TSValueKind::vkItem; }
  // A plain pointer that this class does not own. The benchmark below points it at a static
  // period.
  TSPeriod* Period = nullptr;
};

// Days over ten years that fall in the filtered months (every other month), per row.
void BM_PeriodDaysWithFilter(benchmark::State& AState) {
  TSBenchStack& s = Bench();
  auto* display = static_cast<TSQuantityDisplay*>(s.Block(0)->CreateQuantityDisplay(TSDisplayKind::dkPeriod));
  auto* fetcher = static_cast<TSPeriodFetcher*>(display->Fetcher.get());
  // The period, the value and the filter are static because the display's fetcher keeps pointers
  // to them and the shared stack outlives this call.
  static TSPeriod months;
  months.PeriodScale = TSPeriodScale::psMonth;
  static TSBenchMonths value;
  value.Period = &months;
  static TSFilter filter;
  filter.SetValue(&value);
  std::vector<qint64> keys;
  // Both days are included. The ten years hold 3652 days, with leap years in 2004 and 2008.
  const int begin = ulmaro::calendar::DayNumber(2002, 1, 1), end = ulmaro::calendar::DayNumber(2011, 12, 31);
  // The keys are the first days of the odd months, 60 in all. They are produced in ascending
  // order, which the binary search in the reference loop requires.
  for (int y = 2002; y <= 2011; ++y)
    for (int m = 1; m <= 12; m += 2) keys.push_back(ulmaro::calendar::DayNumber(y, m, 1));
  for (qint64 k : keys) filter.PeriodKeyList.Add(k);
  filter.PeriodKeyList.SetSortOrder(TSSortOrder::soAscending);
  // The count is in days although the filter's keys are months, so the fetcher has to bring the
  // two scales together.
  fetcher->PeriodScale = TSPeriodScale::psDay;
  fetcher->PeriodFilters = {&filter};
  constexpr int kRows = 100;
  double sink = 0;
  Report(AState, kRows, [&] {
    return TimedRun(sink, [&] {
      long long total = 0;
      for (int row = 0; row < kRows; ++row)
        for (int d = begin; d <= end; ++d) {
          // Each day is taken back to the first of its month and looked up. 17 March 2005 counts
          // because 1 March is a key, and 17 April does not. Every row comes to 1840 days, 184 for
          // each year.
          const ulmaro::calendar::TSCivilDate c = ulmaro::calendar::CivilDate(d);
          total += std::binary_search(keys.begin(), keys.end(), ulmaro::calendar::DayNumber(c.Year, c.Month, 1));
        }
      return double(total);
    });
  }, [&] {
    return TimedRun(sink, [&] {
      long long total = 0;
      for (int row = 0; row < kRows; ++row) total += fetcher->GetPeriodCount(begin, end, nullptr);
      return double(total);
    });
  });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PeriodDaysWithFilter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// A record move on a block of 3,000 displays against one of 10.
void BM_RecordMove(benchmark::State& AState) {
  // Stacks of their own, so that the display counts are exactly 10 and 3000 and the shared stack
  // gains none.
  static TSDataStack small(nullptr), large(nullptr);
  static TSDataBlock* a = [] {
    TSDataBlock* block = small.AddDataBlock(nullptr, TSLevelKind::lvDetail);
    for (int i = 0; i < 10; ++i) new TSCounterDisplay(block);
    return block;
  }();
  static TSDataBlock* b = [] {
    TSDataBlock* block = large.AddDataBlock(nullptr, TSLevelKind::lvDetail);
    for (int i = 0; i < 3000; ++i) new TSCounterDisplay(block);
    return block;
  }();
  constexpr int kMoves = 1000000;
  double sink = 0;
  // Each move reaches memory: without the clobber the compiler adds the moves up at once.
  const auto moves = [&](TSDataBlock* ABlock) {
    return TimedRun(sink, [&] {
      for (int i = 0; i < kMoves; ++i) {
        // This is the part of a record move that concerns the displays. If it had to visit each
        // display, the large block would take about 300 times as long.
        ABlock->UnfetchDisplays();
        benchmark::ClobberMemory();
      }
      return double(ABlock->FetchGeneration);
    });
  };
  // The reference here is not a plain loop but the same moves on the small block, so a ratio near
  // 1 means that the number of displays does not matter.
  CompareBest(AState, kMoves, [&] { return moves(a); }, [&] { return moves(b); });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_RecordMove)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// Statistic displays of the four measures on the million-record block, linked and given
// their fetchers: what that allocates before any fetch.
void BM_LinkStatDisplays(benchmark::State& AState) {
  TSBenchStack& s = Bench();
  TSDataBlock* detail = s.Block(2);
  long long allocations = 0;
  for (auto _ : AState) {
    const long long before = AllocationCount();
    // Remembers how many displays were there before, so that only the new ones get fetchers here
    // and are cut off again at the end of the iteration.
    const std::size_t first = detail->Displays.size();
    for (std::size_t m = 0; m < s.Displays.size(); ++m) detail->CreateStatDisplays(s.Displays[m][2]);
    for (std::size_t i = first; i < detail->Displays.size(); ++i) BlockDisplay(detail, i)->AcquireFetcher();
    // Read before the list is cut back, so that the count covers only creating the displays and
    // acquiring their fetchers.
    allocations = AllocationCount() - before;
    // Without this each iteration would leave its displays on the shared block, and the next would
    // start from a longer list.
    detail->Displays.resize(first);
  }
  AState.counters["allocations"] = double(allocations);
}
BENCHMARK(BM_LinkStatDisplays)->Unit(benchmark::kMillisecond)->Iterations(3);

// The widest texts of 20 item displays over 10^5 records, measured offscreen with the
// fixed font, against a plain QFontMetrics loop over the same texts.
class TSBenchText : public TSValue {
  TS_TAGFILE_CLASS(TSBenchText, TSValue)

 public:
  int GetDataLength() const override { return 24; }
  TSDataType GetDataType() const override { return TSDataType::dtVarChar; }
  QString GetDisplayFormat() const override { return {}; }
  TSValueKind Kind() const override { return TSValueKind::vkItem; }
};

void BM_TextExtents(benchmark::State& AState) {
  // Qt keeps referring to argc and argv for the life of the application object, so they must not
  // be locals that end with this call.
  static int argc = 1;
  static char name[] = "bench_displayfetch";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    // The platform is read when the application object is constructed, so it has to be set before
    // that. Offscreen lets the benchmark run without a display server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
  constexpr int kTextRecords = 100000, kTextDisplays = 20;
  // Run alone (a filter), no other figure has installed the displays.
  InstallDisplays();
  TSTestLevel level(TSDataType::dtVarChar, 24);
  TSDataEngine dataEngine;
  TSStackBuilder builder(dataEngine, {&level}, false);
  builder.AddMeasure(TSFunctionKind::fkSum);
  std::unique_ptr<TSDataStack> stack = std::move(builder.Stack);
  dataEngine.DataStack = stack.get();
  TSMemoryEngine engine;
  engine.AddColumn(TSDataType::dtVarChar);
  engine.AddColumn(TSDataType::dtDouble);
  QStringList texts;
  // Number 123 gives "Cliente 000123 W12". The texts have at most 18 characters and so fit the
  // level's length of 24.
  for (int i = 0; i < kTextRecords; ++i) texts << QStringLiteral("Cliente %1 W%2").arg(i, 6, 10, QLatin1Char('0')).arg(i % 37);
  // The stack is loaded from rows in key order, so the texts are sorted before they go into the
  // engine.
  texts.sort();
  for (const QString& t : texts) {
    engine.AddText(0, t);
    engine.Add(1, 1);
  }
  engine.Start();
  stack->Load(&engine);
  TSDataBlock* block = stack->DataBlock(0);
  TSBenchText value;
  std::vector<TSItemDisplay*> displays;
  for (int i = 0; i < kTextDisplays; ++i) {
    // All twenty displays show the same key cell. They share their texts, so each of them has the
    // same widest one.
    displays.push_back(static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell)));
    displays.back()->SetValue(&value);
  }
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(13);
  const TSFontMeasurer measurer(font);
  const QImage device(8, 8, QImage::Format_ARGB32);
  // The metrics are tied to an image, so that the resolution comes from a known device and not
  // from whatever screen is present.
  const QFontMetrics metrics(font, &device);
  double sink = 0;
  Report(AState, (long long)kTextRecords * kTextDisplays, [&] {
    return TimedRun(sink, [&] {
      int widest = 0;
      for (int r = 0; r < kTextRecords; ++r)
        for (int i = 0; i < kTextDisplays; ++i) widest = std::max(widest, metrics.horizontalAdvance(texts[r]));
      return double(widest);
    });
  }, [&] {
    return TimedRun(sink, [&] {
      // Each run has to ask for the extents anew, so the flag is set on all twenty displays before
      // the calculation.
      for (TSItemDisplay* d : displays) d->DisplayFlags.Include(TSDisplayFlag::dfCalcTextExtent);
      CalcDisplayTextExtents(*stack, [&](const TSGridCellStyle*) -> const TSTextMeasurer& { return measurer; },
                             TSTextDeviceKind::dkScreen, false, 0);
      // The first display stands for all twenty, since their texts are the same.
      return double(displays.front()->Fetcher->TextExtents[Ord(TSTextDeviceKind::dkScreen)]);
    });
  });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TextExtents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
