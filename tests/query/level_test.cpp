// Level tracks, levels and layers over a small loaded stack: ranges, counts, navigation,
// side-mode flat rows, stored positions and marks.
#include <gtest/gtest.h>

#include "foundation/datatable.h"
#include "foundation/datetime.h"
#include "levelfixture.h"
#include "query/kernelroutines.h"
#include "query/listdataengine.h"
#include "repository/period.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

TEST(LevelTrackTest, RangesFollowTheParentRecordAndAMoveToTheSameRowIsIgnored) {
  TSLevelSheet s(FourMasters());
  ASSERT_TRUE(s.Loaded);
  s.Refresh();
  TSLevel* master = s.Level(1);
  TSLevel* detail = s.Level(2);
  EXPECT_EQ(s.Level(0)->RowCount(), 1);
  EXPECT_EQ(master->RowCount(), 4);
  const int expected[] = {3, 1, 3, 1};
  for (int m = 0; m < 4; ++m) {
    master->GotoRow(m, false, true);
    master->SynchronizeChildLevel(false);
    EXPECT_EQ(detail->RowCount(), expected[m]) << m;
  }
  // A parent on the virtual record leaves its child no rows.
  master->GotoRow(9, false, false);
  EXPECT_EQ(s.Stack->DataBlock(1)->CurrentRecordIndex, -3);
  master->SynchronizeChildLevel(false);
  EXPECT_EQ(detail->RowCount(), 0);

  master->GotoRow(0, false, true);
  master->SynchronizeChildLevel(false);
  TSLevelTrack& track = *detail->LevelTrack;
  track.GotoRow(1);
  const quint64 moves = s.Stack->DataBlock(2)->FetchGeneration;
  track.GotoRow(1);
  EXPECT_EQ(s.Stack->DataBlock(2)->FetchGeneration, moves);
  EXPECT_EQ(s.KeyText(2), u"a"_s);
  track.InvalidateData();
  track.GotoRow(1);
  EXPECT_GT(s.Stack->DataBlock(2)->FetchGeneration, moves);
}

TEST(LevelTest, OutOfRangeRowsStandOnTheVirtualRecordAndKeepTheCurrentRow) {
  TSLevelSheet s(FourMasters());
  s.Refresh();
  TSLevel* master = s.Level(1);
  master->GotoRow(2, false, false);
  EXPECT_EQ(s.KeyText(1), u"3"_s);
  for (int row : {-1, 4, 100}) {
    master->GotoRow(row, false, false);
    EXPECT_EQ(master->CurrentRowIndex(), 2);
    EXPECT_EQ(s.Stack->DataBlock(1)->CurrentRecordIndex, -3);
    EXPECT_EQ(s.KeyText(1), u"~"_s);
    // Every display of the block reads as undefined there.
    s.Quantities[1]->Fetch(false, false, false);
    EXPECT_TRUE(s.Quantities[1]->FetchFlags().Contains(TSFetchFlag::ffUndefined) ||
                s.Quantities[1]->FetchFlags().Contains(TSFetchFlag::ffVirtual));
  }
}

TEST(LevelTest, RowCountsWithTheTopModeCut) {
  struct Case {
    TSPackKind Pack;
    int Limit;
    int RowCount, NotPacked, Indicator, PackNumber;
  };
  // Four masters; the pack row stands for the rows after the top ones.
  const Case cases[] = {
      {TSPackKind::pkMerged, 2, 3, 2, 3, 4},
      {TSPackKind::pkDistinct, 2, 3, 2, 4, 4},
      {TSPackKind::pkNone, 2, 2, 2, 2, -1},
      {TSPackKind::pkMerged, 4, 4, 4, 4, -1},  // no rows left over: no pack row
      {TSPackKind::pkMerged, 9, 4, 4, 4, -1},
  };
  for (const Case& c : cases) {
    TSLevelSheet s(FourMasters());
    TSLevel* master = s.Level(1);
    master->LevelOption->LevelModes.TopModeKind = TSTopModeKind::tmkCount;
    master->LevelOption->LevelModes.TopModeLimit = c.Limit;
    master->LevelOption->LevelModes.PackKind = c.Pack;
    master->TopMode = true;
    s.Refresh();
    SCOPED_TRACE(c.Limit);
    EXPECT_EQ(master->DistinctRowCount(), 4);
    EXPECT_EQ(master->RowCount(), c.RowCount);
    EXPECT_EQ(master->NotPackedRowCount(), c.NotPacked);
    EXPECT_EQ(master->IndicatorRowCount(), c.Indicator);
    master->GotoRow(master->RowCount() - 1, false, false);
    EXPECT_EQ(master->IsPackRow(), c.PackNumber > 0);
    EXPECT_EQ(master->CurrentRowNumber(), c.PackNumber > 0 ? c.PackNumber : master->RowCount());
    EXPECT_EQ(master->IndicatorText(), QString::number(master->CurrentRowNumber()));
  }
  // The totals level shows no numbers.
  TSLevelSheet s(FourMasters());
  s.Refresh();
  EXPECT_EQ(s.Level(0)->IndicatorRowCount(), 0);
  EXPECT_EQ(s.Level(0)->IndicatorText(), QString());
}

TEST(LevelTest, AStackBeyondTheRowLimitIsInvalidNotEmpty) {
  TSLevelSheet s(FourMasters());
  s.Refresh();
  TSLevel* detail = s.Level(2);
  TSDataBlock* block = s.Stack->DataBlock(2);
  // The count alone decides: no record past the loaded ones is ever read.
  const int loaded = block->RecordCount;
  block->ParentDataBlock = nullptr;
  block->RecordCount = MaxLevelRowCount + 1;
  detail->Synchronize(false);
  EXPECT_TRUE(detail->LevelFlags.Contains(TSLevelFlag::lfInvalid));
  EXPECT_EQ(detail->RowCount(), 0);
  block->RecordCount = MaxLevelRowCount;
  detail->Synchronize(false);
  EXPECT_FALSE(detail->LevelFlags.Contains(TSLevelFlag::lfInvalid));
  EXPECT_EQ(detail->RowCount(), MaxLevelRowCount);
  block->RecordCount = loaded;
  block->ParentDataBlock = s.Stack->DataBlock(1);
}

TEST(LevelTest, SideLayersListTheirLevelsAsOneFlatList) {
  TSLevelSheet s(FourMasters());
  s.MakeSideLayer();
  s.Refresh();
  TSLevel* detail = s.Level(2);
  ASSERT_EQ(detail->RowCount(), 8);
  // In data order: each master, then its details.
  EXPECT_EQ(s.FlatRows(), u"1/B 1/a 1/b 2/x 3/A 3/c 3/d 4/z"_s);
  EXPECT_EQ(detail->RowBookmark().DepthCount(), 1);
  EXPECT_LE(detail->RowBookmark().MemorySize(), 16 * 4 + 64);
  // A row past the end leaves the levels on the virtual record.
  detail->GotoRow(-1, false, false);
  EXPECT_EQ(s.KeyText(2), u"~"_s);
  // The layer seeks a master and a detail key together.
  TSDataRecord keys;
  keys.AddInteger(3);
  keys.AddShortString("c", TSDataType::dtVarChar);
  int row = -1;
  ASSERT_TRUE(s.Sheet.Layers[1]->SeekDataRecord(keys, row));
  detail->GotoRow(row, false, false);
  EXPECT_EQ(s.KeyText(1) + u'/' + s.KeyText(2), u"3/c"_s);
  TSDataRecord missing;
  missing.AddInteger(3);
  missing.AddShortString("x", TSDataType::dtVarChar);
  EXPECT_FALSE(s.Sheet.Layers[1]->SeekDataRecord(missing, row));
}

TEST(LevelTest, LocateGoesToTheStoredRowUnlessTheTopModeCutsIt) {
  TSLevelSheet s(FourMasters());
  TSLevel* master = s.Level(1);
  s.SortBy(1, s.QuantityColumns[1], TSSortOrder::soDescending);
  master->LevelOption->LevelModes.TopModeKind = TSTopModeKind::tmkCount;
  master->LevelOption->LevelModes.TopModeLimit = 2;
  master->TopMode = true;
  s.Refresh();
  ASSERT_EQ(s.Rows(1), u"2 1 *"_s);
  const qint32 one = 1, three = 3, nine = 9;
  int row = -1;
  master->LevelOption->DataArray.AddData(&one, TSDataType::dtInteger);
  ASSERT_TRUE(master->Locate(row));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(s.KeyText(1), u"1"_s);
  master->LevelOption->DataArray.Clear();
  master->LevelOption->DataArray.AddData(&three, TSDataType::dtInteger);
  EXPECT_FALSE(master->Locate(row));  // sorted third, behind the cut
  master->LevelOption->DataArray.Clear();
  master->LevelOption->DataArray.AddData(&nine, TSDataType::dtInteger);
  EXPECT_FALSE(master->Locate(row));
  master->LevelOption->DataArray.Clear();
  EXPECT_FALSE(master->Locate(row));
  // The current row's keys, and none on the pack row.
  master->GotoRow(1, false, false);
  TSDataArray array;
  master->UpdateDataArray(array);
  ASSERT_EQ(array.DataRecord().BufferCount(), 1);
  EXPECT_EQ(array.DataRecord().GetInteger(0), 1);
  master->GotoRow(2, false, false);
  master->UpdateDataArray(array);
  EXPECT_EQ(array.DataRecord().BufferCount(), 0);
  EXPECT_EQ(FindLevel({s.Level(0), s.Level(1), s.Level(2)}, &s.Detail), s.Level(2));
}

TEST(LevelTest, MarksOfRowsAndOfThePackRow) {
  TSLevelSheet s(FourMasters());
  TSLevel* master = s.Level(1);
  s.SortBy(1, s.QuantityColumns[1], TSSortOrder::soDescending);
  master->LevelOption->LevelModes.TopModeKind = TSTopModeKind::tmkCount;
  master->LevelOption->LevelModes.TopModeLimit = 2;
  master->TopMode = true;
  s.Refresh();
  TSLevelTrack& track = *master->MarkLevelTrack();
  EXPECT_FALSE(master->IsMarked());
  EXPECT_EQ(master->MarkedRowCount(), 0);
  EXPECT_TRUE(master->HasOmissis());
  master->GotoRow(0, false, false);
  track.SetMarkBit(track.MarkBits, true);
  EXPECT_TRUE(master->IsMarked());
  EXPECT_TRUE(master->IsMarkedRow());
  EXPECT_EQ(master->MarkedRowCount(), 1);
  // Every record marked: the pack row still is not (the root row level keeps its mark).
  track.MarkBits.SetBits(true);
  EXPECT_EQ(master->MarkedRowCount(), 2);
  EXPECT_TRUE(master->HasOmissis());
  track.IsPackRowMarked = true;
  EXPECT_EQ(master->MarkedRowCount(), 3);
  EXPECT_FALSE(master->HasOmissis());
  // Below the root row level the parent record keeps the pack row's mark.
  TSLevel* detail = s.Level(2);
  detail->LevelOption->LevelModes.TopModeKind = TSTopModeKind::tmkCount;
  detail->LevelOption->LevelModes.TopModeLimit = 1;
  detail->TopMode = true;
  master->GotoRow(0, false, false);  // master 2 has one detail: no pack
  master->GotoRow(1, false, false);  // master 1: three details, one on top
  master->SynchronizeChildLevel(true);
  ASSERT_EQ(detail->RowCount(), 2);
  detail->LevelTrack->MarkBits.SetBits(true);
  EXPECT_TRUE(detail->HasOmissis());
  track.SetMarkBit(track.PackRowMarkBits, true);
  EXPECT_FALSE(detail->HasOmissis());
  detail->GotoRow(1, false, false);
  EXPECT_TRUE(detail->IsMarkedRow());
}

TEST(LevelTest, AbilitiesAndDescriptions) {
  TSLevelSheet s(FourMasters());
  s.Master.SetDescription(u"Regione"_s);
  s.Detail.SetDescription(u"Città"_s);
  s.Refresh();
  EXPECT_EQ(s.Level(0)->Description(), u"Totale generale"_s);
  EXPECT_EQ(s.Level(1)->GetLevelsDescription(TSLowerLevelKind::llkLower), u"Città"_s);
  EXPECT_EQ(s.Level(0)->GetLevelsDescription(TSLowerLevelKind::llkDetail), u"Città"_s);
  EXPECT_EQ(s.Level(2)->GetLevelsDescription(TSLowerLevelKind::llkDown), QString());
  EXPECT_EQ(s.Level(1)->GetLevelsDescription(TSLowerLevelKind::llkNone), QString());
  EXPECT_FALSE(s.Level(0)->CanTopMode());
  EXPECT_TRUE(s.Level(1)->CanTopMode());
  EXPECT_FALSE(s.Level(0)->CanChartMode());
  EXPECT_TRUE(s.Level(2)->CanChartMode());
  s.MakeSideLayer();
  EXPECT_EQ(s.Sheet.Layers[1]->Description(), u"Regione, Città"_s);
  EXPECT_FALSE(s.Level(1)->CanTopMode());
  s.Level(2)->LevelOption->LevelModes.TopModeKind = TSTopModeKind::tmkFilter;
  EXPECT_FALSE(s.Level(2)->CanTopMode());
  s.Level(1)->Layer->MaxRowCount = 0;
  s.Level(2)->UpdateLayerMaxRowCount();
  EXPECT_EQ(s.Level(2)->Layer->MaxRowCount, -s.Level(2)->IndicatorRowCount());
}

namespace {

// A shelf of the master entity: its members as a stack of one block.
struct TSMasterShelf {
  TSMasterShelf(TSTestLevel& AMaster, const std::vector<int>& AMembers) {
    TSStackBuilder builder(DataEngine, {&AMaster}, false);
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    Engine.AddColumn(TSDataType::dtInteger);
    for (int member : AMembers) Engine.Add(0, member);
    Engine.Start();
    Loaded = Stack->Load(&Engine);
  }
  TSDataEngine DataEngine;
  TSMemoryEngine Engine;
  std::unique_ptr<TSDataStack> Stack;
  bool Loaded = false;
};

}  // namespace

TEST(LevelTrackTest, ShelfModeListsEveryMemberAndTheNullKeyOfTheData) {
  for (const bool withNull : {false, true}) {
    std::vector<TSLevelRow> rows{{1, u"a"_s, 1}, {3, u"b"_s, 2}, {5, u"c"_s, 3}};
    if (withNull) rows.push_back({NullKey, u"d"_s, 4});
    TSLevelSheet s(rows);
    TSMasterShelf shelf(s.Master, {1, 2, 3, 4, 5});
    ASSERT_TRUE(shelf.Loaded);
    TSLevel* master = s.Level(1);
    master->LevelTrack->SetShelf(shelf.Stack->DataBlock(0));
    s.Refresh();
    SCOPED_TRACE(withNull);
    ASSERT_EQ(master->RowCount(), withNull ? 6 : 5);
    QStringList listed;
    for (int r = 0; r < master->RowCount(); ++r) {
      master->GotoRow(r, false, true);
      const bool virtualRecord = s.Stack->DataBlock(1)->CurrentRecordIndex == -3;
      listed << s.KeyText(1) + (virtualRecord ? u"~"_s : QString());
      if (virtualRecord) {
        s.Quantities[1]->Fetch(false, false, false);
        EXPECT_FALSE(s.Quantities[1]->CanRead());
      }
    }
    EXPECT_EQ(listed.join(u' '), withNull ? u"1 2~ 3 4~ 5 #"_s : u"1 2~ 3 4~ 5"_s);
    // The track finds a member without data, and the null key, by key.
    const qint32 four = 4;
    int row = -1;
    ASSERT_TRUE(master->LevelTrack->Seek(&four, row));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(master->LevelTrack->Seek(nullptr, row), withNull);
  }
}

// A period count reads its row's key through the level's track: a shelf member without
// data stands on a virtual record that still carries its key, so its month is counted.
TEST(LevelTrackTest, PeriodCountsReadTheKeyOfEveryShelfMember) {
  const double january = EncodeDate(2011, 1, 1), february = EncodeDate(2011, 2, 1), march = EncodeDate(2011, 3, 1);
  TSPeriod month;
  month.PeriodScale = TSPeriodScale::psMonth;
  for (const bool shelved : {false, true}) {
    SCOPED_TRACE(shelved);
    TSLevelSheet s({{january, u"a"_s, 1}, {march, u"b"_s, 2}}, TSDataType::dtDate);
    ASSERT_TRUE(s.Loaded);
    TSMasterShelf shelf(s.Master, {int(january), int(february), int(march)});
    if (shelved) s.Level(1)->LevelTrack->SetShelf(shelf.Stack->DataBlock(0));
    TSDataBlock* master = s.Stack->DataBlock(1);
    auto* days = static_cast<TSQuantityDisplay*>(master->CreateQuantityDisplay(TSDisplayKind::dkPeriod));
    auto* fetcher = static_cast<TSPeriodFetcher*>(days->Fetcher.get());
    fetcher->SetCacheDataBlock(master);
    fetcher->PeriodScale = TSPeriodScale::psDay;
    fetcher->KeyPeriod = &month;
    fetcher->PeriodFetcherFlags = {TSPeriodFetcherFlag::pffHasHigherKey};
    fetcher->TimeRange.BeginDateTime = january;
    fetcher->TimeRange.EndDateTime = EncodeDate(2011, 12, 31);
    s.Refresh();
    QStringList counts;
    for (int r = 0; r < s.Level(1)->RowCount(); ++r) {
      s.Level(1)->GotoRow(r, false, true);
      days->Fetch(false, false, false);
      counts << (days->CanRead() ? QString::number(days->AsDouble()) : u"-"_s);
    }
    EXPECT_EQ(counts.join(u' '), shelved ? u"31 28 31"_s : u"31 31"_s);
  }
}

TEST(LevelTest, ASideParentWithoutChildrenIsStillOneFlatRow) {
  TSLevelSheet s({{1, u"a"_s, 1}, {1, u"b"_s, 1}, {3, u"c"_s, 2}});
  TSMasterShelf shelf(s.Master, {1, 2, 3});
  s.MakeSideLayer();
  s.Level(1)->LevelTrack->SetShelf(shelf.Stack->DataBlock(0));
  s.Refresh();
  TSLevel* detail = s.Level(2);
  ASSERT_EQ(detail->RowCount(), 4);
  EXPECT_EQ(s.FlatRows(), u"1/a 1/b 2/~ 3/c"_s);
}

TEST(LevelTest, WithoutSortingTheRowsKeepTheirBlockOrder) {
  TSLevelSheet s(FourMasters());
  s.SortBy(1, s.QuantityColumns[1], TSSortOrder::soDescending);
  s.Sheet.RefreshLevels(false);
  EXPECT_EQ(s.Rows(1), u"1 2 3 4"_s);
  s.Sheet.RefreshLevels(true);
  EXPECT_EQ(s.Rows(1), u"2 1 3 4"_s);
}

// The lookup follows the level's item: found members by their key, a member without a
// lookup record on the virtual record, and the per-record cache in both cases.
TEST(LevelLookupTest, TheLookupIsSoughtThroughTheRecordsCache) {
  TSLevelSheet s(FourMasters());
  ASSERT_TRUE(s.Loaded);
  s.Refresh();
  TSLookup lookup(nullptr);
  TSStackBuilder builder(lookup, {&s.Master}, false);
  std::unique_ptr<TSDataStack> stack = std::move(builder.Stack);
  TSMemoryEngine members;
  members.AddColumn(TSDataType::dtInteger);
  for (int key : {1, 3, 9}) members.Add(0, key);
  members.Start();
  ASSERT_TRUE(stack->Load(&members));
  lookup.DataStack = stack.get();
  TSDataBlock& detail = *stack->DetailDataBlock;
  TSLevel* master = s.Level(1);
  master->Lookup = &lookup;
  // Without the ability to seek the lookup stays where it is.
  const int before = detail.CurrentRecordIndex;
  master->GotoRow(0, true, true);
  EXPECT_EQ(detail.CurrentRecordIndex, before);
  lookup.CanSeek = true;
  const struct {
    int Row;
    int Record;  // -3: the virtual record
  } cases[] = {{0, 0}, {1, -3}, {2, 1}, {3, -3}, {0, 0}, {1, -3}};
  for (const auto& c : cases) {
    master->GotoRow(c.Row, true, true);
    EXPECT_EQ(detail.CurrentRecordIndex, c.Record) << c.Row;
  }
  const TSTrack& cache = s.Stack->DataBlock(1)->LookupTrack;
  ASSERT_EQ(cache.Count(), 4);
  EXPECT_EQ(cache.Indexes, (std::vector<int>{0, -2, 1, -2}));
  // A cached record is taken as it stands, without seeking again.
  detail.GotoRecord(2, true);
  master->GotoRow(2, true, true);
  EXPECT_EQ(detail.CurrentRecordIndex, 1);
  // Out of range the level's virtual record has no item either.
  master->GotoRow(7, true, true);
  EXPECT_EQ(detail.CurrentRecordIndex, -3);
}
