// TSRectIndex: the rectangles a labels or marks layout has placed, kept in a grid of
// cells so that each collision test looks only at the rectangles near it. A layout stays
// near-linear in its points, where a growing region would make it quadratic.
#pragma once

#include <QRect>

#include <unordered_map>
#include <vector>

class TSRectIndex {
 public:
  explicit TSRectIndex(int ACellSize = 64) : FCellSize(ACellSize) {}
  // True when ARect overlaps a placed rectangle in a non-empty area.
  bool Intersects(const QRect& ARect) const { return Intersecting(ARect) != nullptr; }
  // A placed rectangle that ARect overlaps in a non-empty area; null when none.
  const QRect* Intersecting(const QRect& ARect) const;
  void Add(const QRect& ARect);
  // The union of every placed rectangle.
  QRect Bounds() const { return FBounds; }
  bool IsEmpty() const { return FRects.empty(); }

 private:
  template <class F>
  void ForEachCell(const QRect& ARect, F&& AFunction) const;
  static long long Key(int AX, int AY) { return (static_cast<long long>(AX) << 32) ^ static_cast<unsigned>(AY); }

  int FCellSize;
  std::vector<QRect> FRects;
  std::unordered_map<long long, std::vector<int>> FCells;
  std::vector<int> FLarge;  // rectangles over too many cells, tested every time
  QRect FBounds;
};
