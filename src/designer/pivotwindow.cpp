// The horizontal window of a sheet's pivot columns.
#include "designer/pivotwindow.h"

TSPivotWindow CalcPivotWindow(std::vector<TSPivotWindowBand>& ABands, const TSPivotWindowParams& AParams) {
  TSPivotWindow result;
  result.TotalGridWidth = AParams.StartWidth;
  const int S = AParams.SeparatorWidth, L = AParams.LeftOffset;
  const bool G = AParams.GridSizing;
  // The offset is counted in 64 bits: many wide pivots would overflow a sum of ints.
  long long offset = 0;
  long long total = AParams.StartWidth;
  bool searching = true, fits = true;
  int firstBuiltWidth = 0;
  long long gridLeft = 0;
  for (std::size_t i = 0; i < ABands.size(); ++i) {
    TSPivotWindowBand& band = ABands[i];
    if (!band.Visible) {
      band.FirstPivotIndex = -1;
      band.LastPivotIndex = -2;
      continue;
    }
    const int w = band.GridWidth + S;
    int first = -1, last = -2;
    if (band.Fixed || !searching) {
      first = 0;
      last = band.PivotCount - 1;
      // A scrolling band that starts beyond the screen builds only its first pivot (the
      // band must exist for its rows), not every one of them.
      if (!band.Fixed && !fits) last = 0;
    }
    for (int j = 0; j < band.PivotCount; ++j) {
      if (!band.Fixed && searching) {
        offset -= w;
        if ((!G && offset <= L) || (G && j == band.FirstPivotIndex)) {
          searching = false;
          first = j;
          gridLeft = G ? AParams.GridLeftOffset : L - (offset + w) - firstBuiltWidth;
        }
      }
      total += w;
      if (!band.Fixed && !searching && fits && j >= first) {
        last = j;
        if (total + L > AParams.ScreenWidth) fits = false;
      }
    }
    if (searching) {
      if (i == 0 && !band.Fixed) {
        first = last = 0;
        // The pivot built before the left edge is as wide as the grid band and the
        // separator that follows it.
        firstBuiltWidth = band.GridWidth + (ABands.size() > 1 || band.PivotCount > 1 ? S : 0);
      }
      if (i + 1 == ABands.size()) first = last = band.PivotCount - 1;
    }
    band.FirstPivotIndex = first;
    band.LastPivotIndex = last;
  }
  result.TotalGridWidth = int(total);
  result.GridLeft = int(gridLeft);
  return result;
}
