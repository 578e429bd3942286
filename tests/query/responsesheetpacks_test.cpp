// The response sheet fills its level buffers from the columns it shows: no packs without
// a packing top mode, packs whose pack row recounts the packed facts, the merged or
// distinct packs of detail counts, one pack per display and buffer, and the progressive
// displays of running values.
#include <gtest/gtest.h>

#include "packfixture.h"
#include "query/fetcher.h"

using namespace ulmaro::test;

namespace {

// The pack sheet with a data band whose slices show the given displays at the master level.
struct TSDataBandPacks {
  explicit TSDataBandPacks(const std::vector<TSPackFact>& AFacts) : S(AFacts) {
    // As the shot makes them: the distinct count's displays know their function.
    S.Values[TSPackSheet::mDistinct]->ScalarLevelEntity = &S.Detail;
    S.Sheet.DataStack = S.Stack.get();
    for (int b = 0; b < 3; ++b) S.Display(TSPackSheet::mDistinct, b)->FunctionKind = TSFunctionKind::fkCountDistinct;
    Section = S.Sheet.CreateSection(S.Sheet.CreateBand(TSBandKind::bkData), TSSectionKind::sckPrimary, 0,
                                    TSIntervalKind::ikRequest, 0);
  }
  TSDisplayColumn* Show(TSDisplay* ADisplay) {
    TSSlice* slice = S.Sheet.CreateSlice(Section, TSSliceKind::slkQuantity, S.Values[TSPackSheet::mSum].get());
    return S.Sheet.CreateDisplayColumn(slice, slice->Sector(1), ADisplay, false);
  }
  TSLevelBuffer* Buffer() const { return S.Level(1)->GetLevelBuffer(TSBandKind::bkData); }
  // A display's value at master row ARow as the data band reads it: NaN when not readable.
  double Read(TSDisplay* ADisplay, int ARow) {
    TSLevel* level = S.Level(1);
    level->GotoRow(ARow, false, false);
    level->GotoPivot(TSBandKind::bkData, 0, false);
    ADisplay->Fetch(level->IsPackRow(), level->IsPackPivot(), level->IsPackRow());
    return ADisplay->CanRead() ? ADisplay->AsDouble() : Null;
  }
  TSPackSheet S;
  TSSection* Section = nullptr;
};

}  // namespace

// Without a level that packs and without a pivot pack nothing is packed; a running value
// still registers its main display as progressive at its right level.
TEST(ResponseSheetPacks, NoTopPackOnlyProgressiveDisplays) {
  TSDataBandPacks p(EightMasters());
  ASSERT_TRUE(p.S.Loaded);
  TSQuantityDisplay* sum = p.S.Display(TSPackSheet::mSum, 1);
  TSDataBlock* master = p.S.Stack->DataBlock(1);
  master->CreateStatDisplays(sum);
  TSStatDisplay* cum = StatOf(master, TSDisplayKind::dkCum, sum);
  ASSERT_NE(cum, nullptr);
  cum->AcquireFetcher();
  p.Show(sum);
  p.Show(cum);
  EXPECT_FALSE(p.S.Sheet.UpdateLevelBuffers());
  for (const auto& level : p.S.Sheet.Levels)
    for (const auto& buffer : level->LevelBuffers) EXPECT_TRUE(buffer->Packs.empty());
  ASSERT_EQ(p.Buffer()->ProgressiveDisplays.size(), 1u);
  EXPECT_EQ(p.Buffer()->ProgressiveDisplays[0], sum);
  EXPECT_EQ(sum->Fetcher->GetPack(), nullptr);
}

// The packs the sheet chooses give the pack row the values of the packed facts: the sum,
// the average weighted by its frequency (packed too) and the distinct count recounted
// through its pile, never summed; a display shown twice is packed once.
TEST(ResponseSheetPacks, ChosenPacksRecountThePackedFacts) {
  const std::vector<TSPackFact> facts = EightMasters();
  for (const int top : {1, 3, 6}) {
    SCOPED_TRACE(top);
    TSDataBandPacks p(facts);
    ASSERT_TRUE(p.S.Loaded);
    TSQuantityDisplay* sum = p.S.Display(TSPackSheet::mSum, 1);
    TSQuantityDisplay* avg = p.S.Display(TSPackSheet::mAvg, 1);
    TSQuantityDisplay* distinct = p.S.Display(TSPackSheet::mDistinct, 1);
    for (TSDisplay* d : {static_cast<TSDisplay*>(sum), static_cast<TSDisplay*>(avg), static_cast<TSDisplay*>(distinct),
                         static_cast<TSDisplay*>(sum)})
      p.Show(d);
    p.S.SetTop(top, TSPackKind::pkMerged);
    EXPECT_FALSE(p.S.Sheet.UpdateLevelBuffers());
    TSLevelBuffer* buffer = p.Buffer();
    ASSERT_EQ(buffer->Packs.size(), 4u) << "sum, average, its frequency and the distinct count";
    const TSPack* sumPack = buffer->FindPack(sum);
    const TSPack* avgPack = buffer->FindPack(avg);
    const TSPack* distinctPack = buffer->FindPack(distinct);
    ASSERT_TRUE(sumPack && avgPack && distinctPack);
    EXPECT_EQ(sumPack->RowAggregationKind, TSAggregationKind::dakSum);
    EXPECT_EQ(avgPack->RowAggregationKind, TSAggregationKind::dakAvg);
    EXPECT_EQ(avgPack->FrequencyDisplay, p.S.Frequencies[1]);
    EXPECT_NE(buffer->FindPack(p.S.Frequencies[1]), nullptr);
    EXPECT_EQ(distinctPack->RowAggregationKind, TSAggregationKind::dakSumUnique)
        << "the master does not group the counted details";
    EXPECT_NE(distinctPack->RowFetchCache->Pile, nullptr);
    EXPECT_EQ(sum->Fetcher->GetPack(), sumPack);
    p.S.Refresh();
    const TSPackOracle oracle = PackOracle(facts, TopMasters(p.S, top));
    ExpectValue(p.Read(sum, top), oracle.Sum, "sum");
    ExpectValue(p.Read(avg, top), oracle.Avg, "average");
    ExpectValue(p.Read(distinct, top), oracle.Distinct, "distinct count");
    EXPECT_TRUE(p.S.Level(1)->IsPackRow());
  }
}

// A detail count packs merged under pkMerged, at detail depth, with merged records keyed by
// the detail keys; under pkDistinct it packs its rows' counts, and without a pivot pack no
// merged data are prepared.
TEST(ResponseSheetPacks, DetailCountMergedOrDistinct) {
  const std::vector<TSPackFact> facts = EightMasters();
  for (const TSPackKind kind : {TSPackKind::pkMerged, TSPackKind::pkDistinct}) {
    SCOPED_TRACE(int(Ord(kind)));
    TSDataBandPacks p(facts);
    ASSERT_TRUE(p.S.Loaded);
    TSQuantityDisplay* sum = p.S.Display(TSPackSheet::mSum, 1);
    TSDataBlock* master = p.S.Stack->DataBlock(1);
    master->CreateStatDisplays(sum);
    TSStatDisplay* count = StatOf(master, TSDisplayKind::dkCountDetail, sum);
    ASSERT_NE(count, nullptr);
    count->AcquireFetcher();
    p.Show(count);
    p.S.SetTop(3, kind);
    EXPECT_FALSE(p.S.Sheet.UpdateLevelBuffers());
    TSLevelBuffer* buffer = p.Buffer();
    const TSPack* pack = buffer->FindPack(count);
    ASSERT_NE(pack, nullptr);
    EXPECT_NE(count->Fetcher->GetModelPile(), nullptr) << "a detail count walks its details through a pile";
    EXPECT_EQ(pack->LowerLevelKind, TSLowerLevelKind::llkDetail);
    EXPECT_EQ(pack->AggregationDepthKind, TSAggregationDepthKind::adkDetail);
    // A detail count always merges: its lower level kind is the detail's.
    EXPECT_EQ(pack->RowPackAggregationKind, TSPackAggregationKind::pakMerged);
    EXPECT_EQ(pack->RowAggregationKind, TSAggregationKind::dakCountDistinct);
    EXPECT_TRUE(buffer->HasMergedPacks[0]);
    EXPECT_FALSE(buffer->HasMergedPacks[1]);
    EXPECT_EQ(buffer->MergedPacksDataBlock, master);
    EXPECT_EQ(buffer->MergedPacksDataTypes[0], std::vector<TSDataType>{TSDataType::dtInteger});
    EXPECT_NE(pack->RowFetchCache->Pile, nullptr);
    p.S.Refresh();
    std::set<int> details;
    const std::set<int> topMasters = TopMasters(p.S, 3);
    for (const TSPackFact& f : facts)
      if (!topMasters.count(f.Master)) details.insert(f.Detail);
    ExpectValue(p.Read(count, 3), double(details.size()), "distinct details of the packed masters");
  }
}

// A down record count of a packing level gets its system pack in the item band's buffer:
// merged under pkMerged, summed per row under pkDistinct.
TEST(ResponseSheetPacks, SystemPackOfTheDownRecordCount) {
  struct TSCase {
    TSPackKind Kind;
    TSPackAggregationKind PackKind;
    TSAggregationKind RowKind;
    bool MergedDown;
  };
  const TSCase cases[] = {
      {TSPackKind::pkMerged, TSPackAggregationKind::pakMerged, TSAggregationKind::dakCountDistinct, true},
      {TSPackKind::pkDistinct, TSPackAggregationKind::pakDistinct, TSAggregationKind::dakSum, false}};
  for (const TSCase& c : cases) {
    SCOPED_TRACE(int(Ord(c.Kind)));
    TSDataBandPacks p(EightMasters());
    ASSERT_TRUE(p.S.Loaded);
    TSDataBlock* master = p.S.Stack->DataBlock(1);
    auto* down = new TSSystemDisplay(master, TSSystemDisplayKind::sdkDownRecordCount);
    down->Kind = TSDisplayKind::dkSystem;
    down->AcquireFetcher();
    p.S.SetTop(3, c.Kind);
    EXPECT_FALSE(p.S.Sheet.UpdateLevelBuffers());
    TSLevelBuffer* buffer = p.S.Level(1)->GetLevelBuffer(TSBandKind::bkItem);
    const TSPack* pack = buffer->FindPack(down);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->RowPackAggregationKind, c.PackKind);
    EXPECT_EQ(pack->PivotPackAggregationKind, c.PackKind);
    EXPECT_EQ(pack->RowAggregationKind, c.RowKind);
    EXPECT_EQ(pack->PivotAggregationKind, c.RowKind);
    EXPECT_EQ(pack->LowerLevelKind, TSLowerLevelKind::llkDown);
    EXPECT_EQ(buffer->HasMergedPacks[1], c.MergedDown);
    EXPECT_EQ(buffer->MergedPacksDataBlock, c.MergedDown ? master : nullptr);
    if (c.MergedDown) {
      EXPECT_EQ(buffer->MergedPacksDataTypes[1], std::vector<TSDataType>{TSDataType::dtInteger});
    }
  }
}
