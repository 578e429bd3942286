// The pack pivot column: a sheet in pivot mode whose pivot level (the masters, in top
// mode with a merged pack) shows its first two columns and packs the rest; the row level
// (the details) reads its cells through a pivot auxiliary level, and its data band's
// pack sums each row over the packed columns, once per row.
#include <gtest/gtest.h>

#include <map>

#include "packpivotfixture.h"

using namespace ulmaro::test;

TEST(LevelPackPivotTest, PackPivotSumsThePackedColumnsOncePerRow) {
  // Column sums: 1 → 60, 2 → 45, 3 → 20, 4 → 12, 5 → 3; columns 3 to 5 are packed.
  const std::vector<TSPivotFact> facts = {{1, 1, 10}, {1, 2, 20}, {1, 3, 30}, {2, 1, 40}, {2, 3, 5},
                                          {3, 1, 7},  {3, 2, 13}, {4, 2, 12}, {5, 1, 1},  {5, 3, 2}};
  TSPivotSheet s(facts);
  ASSERT_TRUE(s.Main.Loaded && s.Aux.Loaded);
  s.Refresh();
  TSLevel* pivot = s.Level(1);
  TSLevel* rows = s.Level(2);
  ASSERT_EQ(pivot->TopModeRowCount(), 2);
  ASSERT_EQ(pivot->RowCount(), 3) << "two columns and the pack";
  ASSERT_EQ(rows->RowCount(), 3);
  std::map<int, double> packed;  // by row key, over columns 3 to 5
  for (const TSPivotFact& f : facts)
    if (f.Column >= 3) packed[f.Row] += f.Value;
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 0; r < rows->RowCount(); ++r) {
      rows->GotoRow(r, false, false);
      const int rowKey = TSPackSheet::IntegerKeyOf(s.Aux.Stack->DataBlock(1));
      rows->GotoPivot(TSBandKind::bkData, 2, false);
      EXPECT_TRUE(rows->IsPackPivot());
      TSDisplay* cell = s.Main.Sums[2];
      cell->Fetch(false, true, true);
      ASSERT_TRUE(cell->CanRead()) << "row " << rowKey;
      EXPECT_EQ(cell->AsDouble(), packed[rowKey]) << "row " << rowKey;
      // An ordinary column shows the row's own cell again.
      rows->GotoPivot(TSBandKind::bkData, 0, false);
      EXPECT_FALSE(rows->IsPackPivot());
    }
    // The second pass reads every row's pack pivot from the cache.
    EXPECT_EQ(rows->GetLevelBuffer(TSBandKind::bkData)->PivotPackRowCount(), 3) << "pass " << pass;
  }
}

// Rows sorted by the pack pivot column: its keys are the packed columns' sums per row.
TEST(LevelPackPivotTest, RowsSortByThePackPivot) {
  const std::vector<TSPivotFact> facts = {{1, 1, 100}, {1, 2, 90}, {1, 3, 80}, {2, 1, 70}, {2, 2, 60},
                                          {3, 1, 1},   {3, 2, 30}, {4, 3, 12}, {5, 1, 3},  {5, 2, 2}};
  TSPivotSheet s(facts);
  TSSortOption* option =
      s.Sheet.CreateSortOption(s.Level(2)->LevelOption, -1, s.CellSums, TSSortOrder::soDescending);
  ASSERT_NE(option, nullptr);
  option->BandKind = TSBandKind::bkData;  // a value of a pivot column, with no stored key
  s.Refresh();
  ASSERT_TRUE(option->IsPackPivot);
  EXPECT_EQ(option->PivotIndex, 2);
  TSLevel* rows = s.Level(2);
  // Packed columns 3 to 5: row 1 → 4, row 2 → 32, row 3 → 12.
  std::vector<int> order;
  for (int r = 0; r < rows->RowCount(); ++r) {
    rows->GotoRow(r, false, false);
    order.push_back(TSPackSheet::IntegerKeyOf(s.Aux.Stack->DataBlock(1)));
  }
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
}
