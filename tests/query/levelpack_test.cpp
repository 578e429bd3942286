// Pack rows and progressive values of a level: the merged pack row of a sum, a weighted
// average and a distinct count recounted over the packed rows, the aggregation rules of
// a pack, the checked divisor, pkDistinct and tmkPerc cuts, the running values along the
// sorted rows, and caches that grow only with the rows read.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "packfixture.h"
#include "query/fetcher.h"

using namespace ulmaro::test;

// The pack row against the facts of the masters beyond the cut, for every cut; the top
// rows keep their own values, sorted by the sum descending.
TEST(LevelPackTest, MergedPackRowRecountsThePackedFacts) {
  const std::vector<TSPackFact> facts = EightMasters();
  for (int top = 1; top <= 7; ++top) {
    TSPackSheet s(facts);
    ASSERT_TRUE(s.Loaded);
    s.SetTop(top, TSPackKind::pkMerged);
    s.PackAll();
    s.Refresh();
    TSLevel* master = s.Level(1);
    ASSERT_EQ(master->RowCount(), top + 1) << top;
    const TSPackOracle oracle = PackOracle(facts, TopMasters(s, top));
    ExpectValue(s.Read(TSPackSheet::mSum, top), oracle.Sum, "sum");
    ExpectValue(s.Read(TSPackSheet::mAvg, top), oracle.Avg, "average");
    ExpectValue(s.Read(TSPackSheet::mDistinct, top), oracle.Distinct, "distinct count");
    EXPECT_TRUE(master->IsPackRow());
    // The computation leaves the level on its last packed row in its order.
    EXPECT_EQ(s.Stack->DataBlock(1)->CurrentRecordIndex, master->SortTrack.Indexes.back()) << top;
    // A top row shows its own master after the pack was computed.
    double previous = std::numeric_limits<double>::max();
    for (int r = 0; r < top; ++r) {
      const double sum = s.Read(TSPackSheet::mSum, r);
      EXPECT_FALSE(master->IsPackRow());
      EXPECT_LE(sum, previous) << "row " << r;
      previous = sum;
      std::set<int> others;
      for (int k = 1; k <= 8; ++k)
        if (k != s.MasterKey()) others.insert(k);
      ExpectValue(s.Read(TSPackSheet::mDistinct, r), PackOracle(facts, others).Distinct, "row's own distinct count");
    }
    // Read again, the pack row gives the same values.
    ExpectValue(s.Read(TSPackSheet::mDistinct, top), oracle.Distinct, "distinct count again");
  }
}

// The combination rules of a pack, one fact per master so that each master's sum is its
// value; the top row is the largest. The masters' records come in the level's order and
// in the reverse one: a copy keeps the last packed row's value in the level's order.
TEST(LevelPackTest, PackAggregationRules) {
  const double U = Null;  // undefined: not readable
  const struct {
    const char* Name;
    std::vector<double> Values;  // per master, sorted descending by the level
    int Top;
    TSAggregationKind Kind;
    double Expected;
  } cases[] = {
      {"sum of rows 4 to 10", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 3, TSAggregationKind::dakSum, 28},
      {"max of -3 and -5", {1, -3, -5}, 1, TSAggregationKind::dakMax, -3},
      {"min of -3 and -5", {1, -3, -5}, 1, TSAggregationKind::dakMin, -5},
      {"unique of 7 and 0", {9, 7, 0}, 1, TSAggregationKind::dakSumUnique, 7},
      {"unique of 7 and 7", {9, 7, 7}, 1, TSAggregationKind::dakSumUnique, U},
      {"no rule", {9, 7, 7}, 1, TSAggregationKind::dakNone, U},
      {"copy of the last positive", {9, 7, 3, -1}, 1, TSAggregationKind::dakCopy, 3},
  };
  for (const auto& c : cases)
    for (const bool reversed : {false, true}) {
      std::vector<TSPackFact> facts;
      const int n = int(c.Values.size());
      for (int i = 0; i < n; ++i) facts.push_back({reversed ? n - i : i + 1, 1, c.Values[std::size_t(i)], 1});
      TSPackSheet s(facts);
      s.SetTop(c.Top, TSPackKind::pkMerged);
      s.AddPack(s.Display(TSPackSheet::mSum, 1), c.Kind);
      s.Refresh();
      const std::string name = std::string(c.Name) + (reversed ? " (records reversed)" : "");
      ExpectValue(s.Read(TSPackSheet::mSum, c.Top), c.Expected, name.c_str());
      if (std::isnan(c.Expected)) {
        EXPECT_TRUE(s.Display(TSPackSheet::mSum, 1)->FetchFlags().Contains(TSFetchFlag::ffUndefined)) << name;
      }
    }
}

// Packed values 10 (weight 2) and 20 (weight 1) average to 40 / 3; a null average adds
// no weight; a pack whose rows are all null stays null.
TEST(LevelPackTest, WeightedAverageOfThePack) {
  const std::vector<TSPackFact> facts = {{1, 1, 100, 1}, {2, 1, 50, 10}, {2, 2, 1, 10},
                                         {3, 3, 40, 20}, {4, 4, 30, Null}};
  TSPackSheet s(facts);
  s.SetTop(1, TSPackKind::pkMerged);
  s.PackAll();
  s.Refresh();
  ExpectValue(s.Read(TSPackSheet::mAvg, 1), 40.0 / 3, "weighted average");
  TSPackSheet empty({{1, 1, 100, 1}, {2, 2, 50, Null}, {3, 3, 40, Null}});
  empty.SetTop(1, TSPackKind::pkMerged);
  empty.PackAll();
  empty.Refresh();
  EXPECT_TRUE(std::isnan(empty.Read(TSPackSheet::mAvg, 1)));
  EXPECT_TRUE(empty.Display(TSPackSheet::mAvg, 1)->FetchFlags().Contains(TSFetchFlag::ffNull));
}

// The divisor of a pack average is checked: a total weight of 0 or one that is not
// finite gives an undefined pack, never an infinity.
TEST(LevelPackTest, AverageWithoutAUsableTotalWeightIsUndefined) {
  const std::vector<TSPackFact> facts = {{1, 1, 100, 1}, {2, 1, 1e308, 10}, {3, 3, 1e308, 20}};
  for (const char* which : {"zero", "infinite"}) {
    TSPackSheet s(facts);
    s.SetTop(1, TSPackKind::pkMerged);
    TSPack* avg = s.AddPack(s.Display(TSPackSheet::mAvg, 1), TSAggregationKind::dakAvg);
    if (which[0] == 'z') {
      // The weights are read per row, but their pack adds nothing: a total of 0.
      avg->FrequencyDisplay = s.Frequencies[1];
      s.AddPack(s.Frequencies[1], TSAggregationKind::dakCalc);
    } else {
      // Weights of 1e308 overflow the sum of the weights.
      avg->FrequencyDisplay = s.Display(TSPackSheet::mSum, 1);
      s.AddPack(s.Display(TSPackSheet::mSum, 1), TSAggregationKind::dakSum);
    }
    s.Refresh();
    const double got = s.Read(TSPackSheet::mAvg, 1);
    EXPECT_TRUE(std::isnan(got)) << which;
    TSDisplay* d = s.Display(TSPackSheet::mAvg, 1);
    EXPECT_TRUE(d->FetchFlags().Contains(TSFetchFlag::ffUndefined)) << which;
    EXPECT_TRUE(std::isfinite(d->AsDouble())) << which;
  }
}

// pkDistinct numbers the pack row with the level's rows and sums its rows; the down
// record count of a merged pack counts each detail key once, of a distinct pack once per
// packed row.
TEST(LevelPackTest, DistinctAndMergedPacksOfRecordCounts) {
  const std::vector<TSPackFact> facts = EightMasters();
  for (const TSPackKind kind : {TSPackKind::pkDistinct, TSPackKind::pkMerged}) {
    TSPackSheet s(facts);
    TSDataBlock* masterBlock = s.Stack->DataBlock(1);
    // The block owns its displays.
    auto* down = new TSSystemDisplay(masterBlock, TSSystemDisplayKind::sdkDownRecordCount);
    down->AcquireFetcher();
    s.SetTop(3, kind);
    TSPack* pack = s.AddPack(down, kind == TSPackKind::pkMerged ? TSAggregationKind::dakCountDistinct
                                                                 : TSAggregationKind::dakSum);
    pack->LowerLevelKind = TSLowerLevelKind::llkDown;
    pack->PivotAggregationKind = pack->RowAggregationKind;
    TSLevelBuffer* buffer = s.Level(1)->GetLevelBuffer(TSBandKind::bkItem);
    if (kind == TSPackKind::pkMerged) {
      pack->RowPackAggregationKind = pack->PivotPackAggregationKind = TSPackAggregationKind::pakMerged;
      pack->AggregationDepthKind = TSAggregationDepthKind::adkDown;
      buffer->HasMergedPacks[1] = true;
      buffer->MergedPacksDataBlock = masterBlock;
      buffer->MergedPacksDataTypes[1] = {TSDataType::dtInteger};
      pack->RowFetchCache->Pile = new TSPile(buffer->MergedPacksDataTypes[1], down->GetAggregationKind(),
                                             TSAggregationKind::dakCountDistinct);
    } else {
      pack->RowPackAggregationKind = pack->PivotPackAggregationKind = TSPackAggregationKind::pakDistinct;
    }
    s.Refresh();
    TSLevel* master = s.Level(1);
    const std::set<int> top = TopMasters(s, 3);
    std::set<std::pair<int, int>> groups;
    std::set<int> details;
    for (const TSPackFact& f : facts)
      if (!top.count(f.Master)) groups.insert({f.Master, f.Detail}), details.insert(f.Detail);
    master->GotoRow(3, false, false);
    master->GotoPivot(TSBandKind::bkItem, 0, false);
    down->Fetch(true, false, true);
    ASSERT_TRUE(down->CanRead()) << EnumNameView(kind);
    EXPECT_EQ(down->AsDouble(), kind == TSPackKind::pkMerged ? double(details.size()) : double(groups.size()))
        << EnumNameView(kind);
    EXPECT_EQ(master->CurrentRowNumber(), 8) << "the pack row is numbered with the level's rows";
    EXPECT_EQ(master->IndicatorRowCount(), kind == TSPackKind::pkDistinct ? 8 : 4);
  }
}

// tmkPerc without a percentage display keeps the ceiling of the share of rows; the pack
// holds the rest.
TEST(LevelPackTest, PercentageCutWithItsPack) {
  const std::vector<TSPackFact> facts = EightMasters();
  for (const double share : {10.0, 40.0, 50.0, 80.0}) {
    TSPackSheet s(facts);
    s.SetTop(0, TSPackKind::pkMerged);
    s.Level(1)->LevelOption->LevelModes.TopModeKind = TSTopModeKind::tmkPerc;
    s.Level(1)->LevelOption->LevelModes.TopModeLimit = share;
    s.PackAll();
    s.Refresh();
    const int top = int(std::ceil(8 * share / 100));
    ASSERT_EQ(s.Level(1)->TopModeRowCount(), top) << share;
    const TSPackOracle oracle = PackOracle(facts, TopMasters(s, top));
    ExpectValue(s.Read(TSPackSheet::mSum, top), oracle.Sum, "sum");
    ExpectValue(s.Read(TSPackSheet::mDistinct, top), oracle.Distinct, "distinct count");
  }
}

// Running values along the sorted rows, read in any order: cumulative sums and their
// share of the total, the increments to the previous and the next row, and the running
// distinct count of the detail keys (merged keys, never a sum of counts).
TEST(LevelPackTest, ProgressiveValuesAlongTheSortedRows) {
  const std::vector<TSPackFact> facts = EightMasters();
  TSPackSheet s(facts);
  TSDataBlock* masterBlock = s.Stack->DataBlock(1);
  TSQuantityDisplay* sum = s.Display(TSPackSheet::mSum, 1);
  TSQuantityDisplay* distinct = s.Display(TSPackSheet::mDistinct, 1);
  masterBlock->CreateStatDisplays(sum);
  masterBlock->CreateStatDisplays(distinct);
  const TSDisplayKind kinds[] = {TSDisplayKind::dkCum, TSDisplayKind::dkCumPerc, TSDisplayKind::dkIncPrev,
                                 TSDisplayKind::dkIncNext};
  for (const TSDisplayKind kind : kinds) {
    for (TSQuantityDisplay* main : {sum, distinct}) {
      TSStatDisplay* stat = StatOf(masterBlock, kind, main);
      if (main == distinct && kind != TSDisplayKind::dkCum) continue;
      ASSERT_NE(stat, nullptr);
      stat->SumDisplay = main == sum ? s.Display(TSPackSheet::mSum, 0) : s.Display(TSPackSheet::mDistinct, 0);
      stat->AcquireFetcher();
    }
  }
  TSLevelBuffer* buffer = s.Level(1)->GetLevelBuffer(TSBandKind::bkItem);
  buffer->ProgressiveDisplays = {sum, distinct};
  s.Refresh();
  TSLevel* master = s.Level(1);
  const int n = master->RowCount();
  ASSERT_EQ(n, 8);
  // The oracle along the same order: each row's sum and detail keys.
  std::vector<double> sums;
  std::vector<std::set<int>> keys;
  for (int r = 0; r < n; ++r) {
    master->GotoRow(r, false, false);
    const int key = s.MasterKey();
    double total = 0;
    std::set<int> details;
    for (const TSPackFact& f : facts)
      if (f.Master == key) total += std::isnan(f.Sum) ? 0 : f.Sum, details.insert(f.Detail);
    sums.push_back(total);
    keys.push_back(details);
  }
  const double grand = std::accumulate(sums.begin(), sums.end(), 0.0);
  const auto read = [&](TSDisplayKind AKind, TSQuantityDisplay* AMain) {
    TSDisplay* d = StatOf(masterBlock, AKind, AMain);
    d->Fetch(false, false, false);
    return d->CanRead() ? d->AsDouble() : Null;
  };
  for (const int r : {5, 2, 7, 0, 3, 6, 1, 4}) {
    master->GotoRow(r, false, false);
    master->GotoPivot(TSBandKind::bkItem, 0, false);
    const double cumulative = std::accumulate(sums.begin(), sums.begin() + r + 1, 0.0);
    ExpectValue(read(TSDisplayKind::dkCum, sum), cumulative, "cumulative");
    ExpectValue(read(TSDisplayKind::dkCumPerc, sum), cumulative / grand, "cumulative share");
    ExpectValue(read(TSDisplayKind::dkIncPrev, sum), r == 0 ? Null : sums[std::size_t(r)] - sums[std::size_t(r - 1)],
                "increment to the previous row");
    ExpectValue(read(TSDisplayKind::dkIncNext, sum), r == n - 1 ? Null : sums[std::size_t(r)] - sums[std::size_t(r + 1)],
                "increment to the next row");
    std::set<int> running;
    for (int i = 0; i <= r; ++i) running.insert(keys[std::size_t(i)].begin(), keys[std::size_t(i)].end());
    ExpectValue(read(TSDisplayKind::dkCum, distinct), double(running.size()), "running distinct count");
  }
  // Read in order, as the grid reads, each row was computed as the one after the previous
  // row: its increment on the next row is there all the same.
  s.Refresh();
  for (int r = 0; r < n; ++r) {
    master->GotoRow(r, false, false);
    master->GotoPivot(TSBandKind::bkItem, 0, false);
    ExpectValue(read(TSDisplayKind::dkIncNext, sum), r == n - 1 ? Null : sums[std::size_t(r)] - sums[std::size_t(r + 1)],
                "increment to the next row, read in order");
  }
}

// Values are computed once, from the last row computed: row 2 computes rows 0 to 3,
// row 5 then rows 4 to 6; a new order forgets them.
TEST(LevelPackTest, ProgressiveValuesAreComputedOnceFromTheLastRow) {
  TSPackSheet s(EightMasters());
  TSLevelBuffer* buffer = s.Level(1)->GetLevelBuffer(TSBandKind::bkItem);
  buffer->ProgressiveDisplays = {s.Display(TSPackSheet::mSum, 1)};
  s.Refresh();
  TSLevel* master = s.Level(1);
  const auto show = [&](int ARow) {
    master->GotoRow(ARow, false, false);
    master->GotoPivot(TSBandKind::bkItem, 0, false);
    return buffer->ProgressiveValueCount();
  };
  EXPECT_EQ(show(2), 4);
  EXPECT_EQ(show(5), 7);
  EXPECT_EQ(show(1), 7);
  EXPECT_EQ(show(7), 8);
  s.Refresh();
  EXPECT_EQ(buffer->ProgressiveValueCount(), 0);
}

// Reading the first screen page of a large level computes and keeps the values of the
// rows read (and the next one) only; nothing is held for the other rows.
TEST(LevelPackTest, ProgressiveCachesGrowWithTheRowsRead) {
  std::vector<TSPackFact> facts;
  const int masters = 50000;
  facts.reserve(masters);
  for (int m = 1; m <= masters; ++m) facts.push_back({m, m % 97, double((m * 7919) % 10007), 1});
  TSPackSheet s(facts);
  TSLevelBuffer* buffer = s.Level(1)->GetLevelBuffer(TSBandKind::bkItem);
  buffer->ProgressiveDisplays = {s.Display(TSPackSheet::mSum, 1), s.Display(TSPackSheet::mDistinct, 1)};
  s.Refresh();
  ASSERT_EQ(s.Level(1)->RowCount(), masters);
  EXPECT_EQ(buffer->ProgressiveValueCount(), 0);
  for (int r = 0; r < 60; ++r) {
    s.Level(1)->GotoRow(r, false, false);
    s.Level(1)->GotoPivot(TSBandKind::bkItem, 0, false);
  }
  // Each computation also takes the next row (the increment on it is read there): rows 0
  // to 60 of both displays.
  EXPECT_EQ(buffer->ProgressiveValueCount(), 2 * 61);
}
