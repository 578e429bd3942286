// The grid of cells behind the labels and marks layout.
#include "charts/rectindex.h"

#include <cmath>

// Finds placed rectangles that overlap a given one by filing their indexes under the grid cells
// they touch. Add and ForEachCell must compute cells alike, or a query would look in the wrong
// lists. Add sets aside rectangles over more than 4096 cells, and a query that large scans every
// rectangle, signalled by the key -1.
template <class F>
void TSRectIndex::ForEachCell(const QRect& ARect, F&& AFunction) const {
  // Floor keeps negative pixels apart: with cells of 64, pixel -1 falls in cell -1, where integer
  // division would give 0.
  auto cell = [&](int AValue) { return static_cast<int>(std::floor(static_cast<double>(AValue) / FCellSize)); };
  const int x0 = cell(ARect.left()), x1 = cell(ARect.right());
  const int y0 = cell(ARect.top()), y1 = cell(ARect.bottom());
  // A huge rectangle covers few placed rectangles anyway: scan them all instead.
  if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > 4096) {
    AFunction(-1LL);
    return;
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) AFunction(Key(x, y));
}

// The pointer leads into FRects, so it holds only until the next Add.
const QRect* TSRectIndex::Intersecting(const QRect& ARect) const {
  if (ARect.isEmpty() || FRects.empty()) return nullptr;
  for (int i : FLarge)
    if (FRects[i].intersects(ARect)) return &FRects[i];
  const QRect* hit = nullptr;
  ForEachCell(ARect, [&](long long AKey) {
    // The walk over the cells cannot be stopped early, so later cells return at once.
    if (hit) return;
    if (AKey == -1LL) {
      for (const QRect& r : FRects)
        if (!hit && r.intersects(ARect)) hit = &r;
      return;
    }
    const auto found = FCells.find(AKey);
    if (found == FCells.end()) return;
    for (int i : found->second)
      if (FRects[i].intersects(ARect)) {
        hit = &FRects[i];
        return;
      }
  });
  return hit;
}

void TSRectIndex::Add(const QRect& ARect) {
  if (ARect.isEmpty()) return;
  const int index = static_cast<int>(FRects.size());
  FRects.push_back(ARect);
  FBounds = FBounds.united(ARect);
  auto cell = [&](int AValue) { return static_cast<int>(std::floor(static_cast<double>(AValue) / FCellSize)); };
  const int x0 = cell(ARect.left()), x1 = cell(ARect.right());
  const int y0 = cell(ARect.top()), y1 = cell(ARect.bottom());
  if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > 4096) {
    FLarge.push_back(index);
    return;
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) FCells[Key(x, y)].push_back(index);
}
