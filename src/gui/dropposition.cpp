// The drop-position hit test.
#include "gui/dropposition.h"

#include <algorithm>

TSDropPosition GetDropPosition(const TRect& ARect, const QPoint& APoint,
                               const TSDropPositions& ADropPositions) {
  using enum TSDropPosition;
  if (!ARect.Contains(APoint)) return dpNoWhere;
  const auto allowed = [&](TSDropPosition p) { return ADropPositions.Contains(p); };
  const int x = APoint.x();
  const int y = APoint.y();
  const int w = ARect.Width();
  const int h = ARect.Height();
  // Each rule falls through to the next when its position is not allowed, so that a
  // target that takes fewer positions still answers for every inside point.
  if (w < h) {
    const int edge = std::min(24, h / 3);
    if (y - ARect.Top < edge && allowed(dpAbove)) return dpAbove;
    if (y > ARect.Bottom - edge && allowed(dpBelow)) return dpBelow;
    if (x < (ARect.Left + ARect.Right) / 2 && allowed(dpOnLeft)) return dpOnLeft;
    if (allowed(dpOnRight)) return dpOnRight;
  } else {
    // Without a position above or below, the side zones split the rectangle in two.
    const int edge = allowed(dpAbove) || allowed(dpBelow) ? std::min(24, w / 3) : w / 2;
    if (x - ARect.Left < edge && allowed(dpOnLeft)) return dpOnLeft;
    if (x > ARect.Right - edge && allowed(dpOnRight)) return dpOnRight;
    if (y < (ARect.Top + ARect.Bottom) / 2 && allowed(dpAbove)) return dpAbove;
    if (allowed(dpBelow)) return dpBelow;
  }
  return allowed(dpOnRect) ? dpOnRect : dpNoWhere;
}
