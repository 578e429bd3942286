// The position arithmetic of column, section and slice drops: where the moved objects
// land, that the others keep their order, and that the numbers stay ranked 0, 1, 2, …
// however large they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "designer/sheetframedrops.h"

namespace ulmaro::test {
namespace {

using enum TSDropPosition;

TEST(SheetFrameDrops, RanksAreDenseAndLeaveUnplacedAlone) {
  struct Case {
    std::vector<qint64> In;
    std::vector<qint32> Out;
  };
  const qint64 huge = qint64(std::numeric_limits<qint32>::max()) * 6;
  for (const Case& c : std::vector<Case>{
           {{}, {}},
           {{5, -1, 10, 5, huge}, {0, -1, 1, 0, 2}},
           {{3, 2, 1}, {2, 1, 0}},
           {{-1, -1}, {-1, -1}},
           {{huge, huge + 1, -7}, {0, 1, -1}},
       })
    EXPECT_EQ(RankDropPositions(c.In), c.Out);
}

// A one-row sector of label and display pairs: L0 D0 L1 D1 L2 D2 …, each 50 wide.
TSColumnDrop PairedRow(int APairs, int ASource, int ATarget) {
  TSColumnDrop drop;
  for (int i = 0; i < 2 * APairs; ++i) {
    TSColumnDropOption o;
    o.LeftPosition = i;
    o.TopPosition = 0;
    o.GridLeft = 50 * i;
    o.GridWidth = o.ColumnGridWidth = 50;
    o.ScreenTextExtent = 30 + i;
    o.Moving = i / 2 == ASource;
    drop.Options.push_back(o);
  }
  drop.SourceLabel = 2 * ASource;
  drop.Source = 2 * ASource + 1;
  drop.TargetLabel = 2 * ATarget;
  drop.Target = 2 * ATarget + 1;
  return drop;
}

// The columns' names in the order the sector shows them (row, then place), rows split by "|".
std::string ShownOrder(const TSColumnDrop& ADrop) {
  std::vector<int> order(ADrop.Options.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int A, int B) {
    const auto& a = ADrop.Options[std::size_t(A)];
    const auto& b = ADrop.Options[std::size_t(B)];
    return a.TopPosition != b.TopPosition ? a.TopPosition < b.TopPosition : a.LeftPosition < b.LeftPosition;
  });
  std::string text;
  qint64 row = ADrop.Options[std::size_t(order.front())].TopPosition;
  for (int i : order) {
    if (ADrop.Options[std::size_t(i)].TopPosition != row) {
      text += "| ";
      row = ADrop.Options[std::size_t(i)].TopPosition;
    }
    text += (i % 2 ? "D" : "L") + std::to_string(i / 2) + " ";
  }
  return text;
}

TEST(SheetFrameDrops, AColumnMovesWithItsLabelToTheDropPlace) {
  struct Case {
    int Source, Target;
    TSDropPosition Position;
    std::string Order;
  };
  for (const Case& c : std::vector<Case>{
           {2, 0, dpOnLeft, "L2 D2 L0 D0 L1 D1 "},
           {0, 1, dpOnRight, "L1 D1 L0 D0 L2 D2 "},
           {2, 1, dpOnRight, "L0 D0 L1 D1 L2 D2 "},
           {0, 2, dpOnLeft, "L1 D1 L0 D0 L2 D2 "},
           {2, 0, dpBelow, "L0 D0 L1 D1 | L2 D2 "},
           {1, 0, dpAbove, "L1 D1 | L0 D0 L2 D2 "},
           {1, 0, dpNoWhere, "L0 D0 L1 D1 L2 D2 "},
       }) {
    TSColumnDrop drop = PairedRow(3, c.Source, c.Target);
    DropColumnPositions(drop, c.Position);
    EXPECT_EQ(ShownOrder(drop), c.Order) << c.Source << " on " << c.Target << " " << EnumName(c.Position).toStdString();
    for (const TSColumnDropOption& o : drop.Options) {
      EXPECT_GE(o.LeftPosition, 0);
      EXPECT_LT(o.LeftPosition, qint64(drop.Options.size()));
      EXPECT_LT(o.TopPosition, qint64(drop.Options.size()));
    }
  }
}

TEST(SheetFrameDrops, StackedColumnsTakeTheTargetsLeftEdgeAndWidth) {
  TSColumnDrop drop = PairedRow(3, 2, 0);
  drop.Options[1].GridWidth = 80;  // D0
  DropColumnPositions(drop, dpBelow);
  EXPECT_EQ(drop.Options[4].GridLeft, 0);   // L2 under L0
  EXPECT_EQ(drop.Options[5].GridLeft, 50);  // D2 under D0
  EXPECT_EQ(drop.Options[5].GridWidth, 80);
  EXPECT_EQ(drop.Options[4].GridWidth, 50);
  // Under a right-aligned target the pair takes its own text widths.
  drop = PairedRow(3, 2, 0);
  drop.TargetRightAligned = true;
  DropColumnPositions(drop, dpAbove);
  EXPECT_EQ(drop.Options[5].GridWidth, 35);
  EXPECT_EQ(drop.Options[4].GridWidth, 34);
  // Beside the target: the label right after it, the display after the label.
  drop = PairedRow(3, 0, 1);
  DropColumnPositions(drop, dpOnRight);
  EXPECT_EQ(drop.Options[0].GridLeft, 150 + 50);
  EXPECT_EQ(drop.Options[1].GridLeft, 150 + 50 + 50);
}

TEST(SheetFrameDrops, ASectionLandsBesideItsTarget) {
  struct Case {
    int Source, Target;
    TSDropPosition Position;
    std::vector<qint64> Lefts;
  };
  for (const Case& c : std::vector<Case>{
           {3, 0, dpOnLeft, {1, 2, 3, 0}},
           {0, 1, dpOnRight, {1, 0, 2, 3}},
           {0, 3, dpOnRight, {3, 0, 1, 2}},
           {2, 1, dpAbove, {0, 1, 2, 3}},
       }) {
    std::vector<qint64> lefts{0, 1, 2, 3};
    DropSectionPositions(lefts, c.Source, c.Target, c.Position);
    EXPECT_EQ(lefts, c.Lefts) << c.Source << " on " << c.Target;
  }
  // An unplaced option stays unplaced; huge numbers come back small; the source lands
  // left of its target, after the others before it.
  std::vector<qint64> lefts{-1, 2000000000, 1500000000, 7};
  DropSectionPositions(lefts, 3, 1, dpOnLeft);
  EXPECT_EQ(lefts, (std::vector<qint64>{-1, 2, 0, 1}));
}

std::vector<TSSliceDropSlice> Slices(const std::vector<int>& AGroups, const std::vector<bool>& AVisible = {}) {
  std::vector<TSSliceDropSlice> slices;
  for (std::size_t i = 0; i < AGroups.size(); ++i) {
    TSSliceDropSlice s;
    s.LeftPosition = qint64(i);
    s.Group = AGroups[i];
    s.SideMode = i > 0 && AGroups[i] == AGroups[i - 1];
    s.Visible = AVisible.empty() || AVisible[i];
    slices.push_back(s);
  }
  return slices;
}

// The slices in their new order, a "+" before each one beside the previous (side mode).
std::string SliceOrder(const TSSliceDropResult& AResult) {
  std::vector<int> order(AResult.LeftPositions.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int A, int B) { return AResult.LeftPositions[std::size_t(A)] < AResult.LeftPositions[std::size_t(B)]; });
  std::string text;
  for (int i : order) text += (AResult.SideModes[std::size_t(i)] ? "+" : " ") + std::to_string(i);
  return text;
}

TEST(SheetFrameDrops, ASliceLandsAndGroupsAsDropped) {
  struct Case {
    std::vector<int> Groups;
    std::vector<bool> Visible;
    int Source, Target;
    TSDropPosition Position;
    std::string Order;
    bool IntoOtherGroup;
  };
  for (const Case& c : std::vector<Case>{
           {{0, 1, 2, 3}, {}, 0, 2, dpOnRight, " 1 2 0 3", false},
           {{0, 1, 2, 3}, {}, 3, 0, dpOnLeft, " 3 0 1 2", false},
           {{0, 1, 2, 3}, {}, 0, 2, dpAbove, " 1 0+2 3", true},
           {{0, 1, 2, 3}, {}, 0, 2, dpBelow, " 1 2+0 3", true},
           // Out of a group beside another: the slice stands alone, the group closes up.
           {{0, 0, 0, 1}, {}, 1, 3, dpOnRight, " 0+2 3 1", false},
           {{0, 0, 0, 1}, {}, 0, 3, dpOnLeft, " 1+2 0 3", false},
           // Within its own group.
           {{0, 0, 0, 1}, {}, 2, 0, dpAbove, " 2+0+1 3", false},
           // The only visible slice of a group of three takes the group along, also below
           // a slice that others follow.
           {{0, 0, 0, 1, 2}, {true, false, false, true, true}, 0, 3, dpBelow, " 3+0+1+2 4", true},
           {{0, 1, 1, 1, 2}, {true, false, true, false, true}, 2, 4, dpOnRight, " 0 4 1+2+3", false},
           {{0, 1, 1, 1, 2}, {true, true, false, false, true}, 1, 0, dpOnLeft, " 1+2+3 0 4", false},
           {{0, 1, 1, 1, 2}, {true, true, false, false, true}, 1, 0, dpAbove, " 1+2+3+0 4", true},
       }) {
    const TSSliceDropResult r = DropSlicePositions(Slices(c.Groups, c.Visible), c.Source, c.Target, c.Position);
    EXPECT_EQ(SliceOrder(r), c.Order) << c.Source << " on " << c.Target << " " << EnumName(c.Position).toStdString();
    EXPECT_EQ(r.IntoOtherGroup, c.IntoOtherGroup) << c.Source << " on " << c.Target;
    for (qint32 left : r.LeftPositions) EXPECT_LT(left, qint32(c.Groups.size()));
  }
}

}  // namespace
}  // namespace ulmaro::test
