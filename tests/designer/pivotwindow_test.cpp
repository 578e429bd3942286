// The window of pivot columns a sheet frame builds: which pivots of each band, the grid's
// offset and the total width, for scroll offsets, separators, fixed bands and a sizing in
// progress; and paging through a thousand pivots.
#include <gtest/gtest.h>

#include <algorithm>

#include "designer/pivotwindow.h"

namespace {

struct TSWindowCase {
  const char* Name;
  int Separator;
  int LeftOffset;
  bool ItemFixed;
  bool Sizing;
  int SizingFirst;  // the data band's pivot at the left edge while sizing
  int SizingGridLeft;
  // Expected: first and last pivot of the item, data and total bands, grid left, total.
  int Item[2], Data[2], Total[2];
  int GridLeft;
  int TotalWidth;
};

// Row numbers 20 wide; an item band of 100, a data band of 10 pivots of 50, a total band
// of 30; a screen 400 wide.
TSWindowCase WindowCases[] = {
    {"AtTheStart", 0, 0, true, false, 0, 0, {0, 0}, {0, 5}, {0, 0}, 0, 650},
    {"ScrolledPartWay", 0, -120, true, false, 0, 0, {0, 0}, {2, 8}, {0, 0}, -20, 650},
    {"WithSeparators", 2, 0, true, false, 0, 0, {0, 0}, {0, 5}, {0, 0}, 0, 674},
    {"ScrolledWithSeparators", 2, -60, true, false, 0, 0, {0, 0}, {1, 6}, {0, 0}, -8, 674},
    // The item band scrolls too: its one pivot stays built before the left edge.
    {"ItemBandScrolled", 0, -150, false, false, 0, 0, {0, 0}, {0, 8}, {0, 0}, -150, 650},
    {"ItemBandScrolledWithSeparators", 4, -160, false, false, 0, 0, {0, 0}, {1, 8}, {0, 0}, -106, 698},
    // While a column is sized the window stays where it was.
    {"Sizing", 0, -400, true, true, 3, -37, {0, 0}, {3, 9}, {0, 0}, -37, 650},
    // Past every scrolling pivot only the last pivot of the last band is built.
    {"BeyondTheEnd", 0, -10000, true, false, 0, 0, {0, 0}, {-1, -2}, {0, 0}, 0, 650},
};

class PivotWindowCases : public ::testing::TestWithParam<TSWindowCase> {};

TEST_P(PivotWindowCases, FirstAndLastPivotPerBand) {
  const TSWindowCase& c = GetParam();
  std::vector<TSPivotWindowBand> bands{{true, c.ItemFixed, 100, 1, 0, 0},
                                       {true, false, 50, 10, c.SizingFirst, 0},
                                       {true, false, 30, 1, 0, 0}};
  TSPivotWindowParams params;
  params.SeparatorWidth = c.Separator;
  params.LeftOffset = c.LeftOffset;
  params.GridSizing = c.Sizing;
  params.GridLeftOffset = c.SizingGridLeft;
  params.StartWidth = 20;
  params.ScreenWidth = 400;
  const TSPivotWindow window = CalcPivotWindow(bands, params);
  EXPECT_EQ(bands[0].FirstPivotIndex, c.Item[0]);
  EXPECT_EQ(bands[0].LastPivotIndex, c.Item[1]);
  EXPECT_EQ(bands[1].FirstPivotIndex, c.Data[0]);
  EXPECT_EQ(bands[1].LastPivotIndex, c.Data[1]);
  EXPECT_EQ(bands[2].FirstPivotIndex, c.Total[0]);
  EXPECT_EQ(bands[2].LastPivotIndex, c.Total[1]);
  EXPECT_EQ(window.GridLeft, c.GridLeft);
  EXPECT_EQ(window.TotalGridWidth, c.TotalWidth);
}

INSTANTIATE_TEST_SUITE_P(Table, PivotWindowCases, ::testing::ValuesIn(WindowCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST(PivotWindow, HiddenBandsAndBandsBeyondTheScreen) {
  // A hidden band builds nothing; a scrolling band that starts past the screen builds its
  // first pivot only, not all of them.
  std::vector<TSPivotWindowBand> bands{{true, true, 100, 1}, {false, false, 50, 10}, {true, false, 500, 3},
                                       {true, false, 40, 200}};
  TSPivotWindowParams params;
  params.ScreenWidth = 300;
  const TSPivotWindow window = CalcPivotWindow(bands, params);
  EXPECT_EQ(bands[1].FirstPivotIndex, -1);
  EXPECT_EQ(bands[1].LastPivotIndex, -2);
  EXPECT_EQ(bands[2].FirstPivotIndex, 0);
  EXPECT_EQ(bands[2].LastPivotIndex, 0);
  EXPECT_EQ(bands[3].FirstPivotIndex, 0);
  EXPECT_EQ(bands[3].LastPivotIndex, 0);
  EXPECT_EQ(window.TotalGridWidth, 100 + 1500 + 8000);
}

// Paging a sheet of a thousand pivots from left to right, a visible page at a time, on a
// frame as wide as its screen: every pivot's left edge appears on exactly one page, each
// page builds every pivot it shows and never more than those plus two.
TEST(PivotWindow, PagingAThousandPivotsShowsEachOnce) {
  const int fixed = 20 + 100, width = 47, separator = 1, pivots = 1000, screen = 640;
  const int page = screen - fixed;
  const int w = width + separator;
  const int scrollWidth = pivots * w;
  std::vector<int> seen(pivots, 0);
  int previousEnd = 0;
  for (int L = 0;; L -= page) {
    const int offset = std::max(L, page - scrollWidth);
    std::vector<TSPivotWindowBand> bands{{true, true, 100, 1}, {true, false, width, pivots}};
    TSPivotWindowParams params;
    params.SeparatorWidth = separator;
    params.LeftOffset = offset;
    params.StartWidth = 20;
    params.ScreenWidth = screen;
    const TSPivotWindow window = CalcPivotWindow(bands, params);
    const TSPivotWindowBand& data = bands[1];
    ASSERT_GE(data.FirstPivotIndex, 0);
    // The first pivot built lies where the grid's offset puts it.
    EXPECT_EQ(window.GridLeft, offset + data.FirstPivotIndex * w);
    const int start = -offset, end = start + page;
    int shownFirst = pivots, shownLast = -1;
    for (int j = 0; j < pivots; ++j) {
      const int left = j * w;
      if (left + w > start && left < end) {
        shownFirst = std::min(shownFirst, j);
        shownLast = std::max(shownLast, j);
      }
      // A left edge counts on the first page that shows it (the last page overlaps).
      if (left >= std::max(start, previousEnd) && left < end) ++seen[j];
    }
    previousEnd = end;
    ASSERT_LE(shownFirst, shownLast);
    EXPECT_LE(data.FirstPivotIndex, shownFirst);
    EXPECT_GE(data.LastPivotIndex, shownLast);
    EXPECT_LE(data.LastPivotIndex - data.FirstPivotIndex + 1, shownLast - shownFirst + 1 + 2) << "offset " << offset;
    if (offset != L) break;
  }
  for (int j = 0; j < pivots; ++j) EXPECT_EQ(seen[j], 1) << "pivot " << j;
}

}  // namespace
