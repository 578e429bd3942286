// The horizontal window of a sheet's pivot columns: which pivots of each band become grid
// bands for one picture, so that a sheet of many pivots is built only where it can be seen.
#pragma once

#include <vector>

// What the window needs of one sheet band, and what it decides for it.
struct TSPivotWindowBand {
  bool Visible = true;
  bool Fixed = false;
  int GridWidth = 0;
  int PivotCount = 1;
  // In: the pivot at the left edge while a column is being sized. Out: the pivots shown
  // (-1 and -2 for none).
  int FirstPivotIndex = 0;
  int LastPivotIndex = 0;
};

struct TSPivotWindowParams {
  int SeparatorWidth = 0;  // the band separator, appended after every pivot but the last
  int LeftOffset = 0;      // 0 or negative: the horizontal scroll position
  bool GridSizing = false; // a column is being sized: the window stays where it is
  int GridLeftOffset = 0;  // the grid's current offset, kept while sizing
  int StartWidth = 0;      // the fixed columns before the bands (row numbers, check boxes)
  int ScreenWidth = 0;     // the width of the frame's screen: nothing is built beyond it
};

struct TSPivotWindow {
  int TotalGridWidth = 0;  // the width of every pivot of every visible band, plus StartWidth
  int GridLeft = 0;        // the grid's offset for the scrolling bands built
};

// Decides the pivots of every band (in sheet order) and the grid's offset. Fixed bands show
// all their pivots; scrolling bands show the pivots from the one at the left edge to the
// one that crosses the screen's width.
TSPivotWindow CalcPivotWindow(std::vector<TSPivotWindowBand>& ABands, const TSPivotWindowParams& AParams);
