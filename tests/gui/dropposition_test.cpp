// The drop-position hit test over tall and wide rectangles and every allowed set.
#include <gtest/gtest.h>

#include "gui/dropposition.h"

namespace {

using enum TSDropPosition;
const TSDropPositions AllSides{dpAbove, dpBelow, dpOnLeft, dpOnRight};

struct DropCase {
  TRect Rect;
  QPoint Point;
  TSDropPositions Allowed;
  TSDropPosition Expected;
};

TEST(GetDropPosition, AnswersTheZoneOfEachPoint) {
  const TRect tall{0, 0, 30, 90};   // zones 24 high
  const TRect short_{0, 0, 20, 30};  // tall, zones 10 high
  const TRect wide{10, 10, 110, 40};  // w 100: edge 24 with above/below, else 50
  const DropCase cases[] = {
      // Outside: right and bottom border lines are outside.
      {tall, {30, 10}, AllSides, dpNoWhere},
      {tall, {10, 90}, AllSides, dpNoWhere},
      {tall, {-1, 10}, AllSides, dpNoWhere},
      // Tall: top zone, bottom zone, then halves.
      {tall, {5, 0}, AllSides, dpAbove},
      {tall, {5, 23}, AllSides, dpAbove},
      {tall, {5, 24}, AllSides, dpOnLeft},
      {tall, {20, 24}, AllSides, dpOnRight},
      {tall, {5, 66}, AllSides, dpOnLeft},
      {tall, {5, 67}, AllSides, dpBelow},
      {tall, {5, 89}, AllSides, dpBelow},
      {short_, {5, 9}, AllSides, dpAbove},
      {short_, {5, 10}, AllSides, dpOnLeft},
      {short_, {5, 21}, AllSides, dpBelow},
      // Tall, top zone not allowed: falls through to the sides.
      {tall, {5, 5}, {dpBelow, dpOnLeft, dpOnRight}, dpOnLeft},
      {tall, {5, 5}, {dpOnRect}, dpOnRect},
      // Wide: side zones of 24, then upper and lower half.
      {wide, {10, 20}, AllSides, dpOnLeft},
      {wide, {33, 20}, AllSides, dpOnLeft},
      {wide, {34, 20}, AllSides, dpAbove},
      {wide, {34, 25}, AllSides, dpBelow},
      {wide, {86, 20}, AllSides, dpAbove},
      {wide, {87, 20}, AllSides, dpOnRight},
      {wide, {86, 30}, AllSides, dpBelow},
      {wide, {109, 20}, AllSides, dpOnRight},
      // Only above and below: halves everywhere.
      {wide, {10, 10}, {dpAbove, dpBelow}, dpAbove},
      {wide, {109, 24}, {dpAbove, dpBelow}, dpAbove},
      {wide, {10, 25}, {dpAbove, dpBelow}, dpBelow},
      // Only below: every inside point.
      {wide, {10, 10}, {dpBelow}, dpBelow},
      {wide, {60, 39}, {dpBelow}, dpBelow},
      // Only left and right: halves with a one-pixel gap (w 100).
      {wide, {59, 20}, {dpOnLeft, dpOnRight}, dpOnLeft},
      {wide, {60, 20}, {dpOnLeft, dpOnRight}, dpNoWhere},
      {wide, {61, 20}, {dpOnLeft, dpOnRight}, dpOnRight},
      // Odd width 101: a two-pixel gap.
      {{0, 0, 101, 20}, {50, 5}, {dpOnLeft, dpOnRight}, dpNoWhere},
      {{0, 0, 101, 20}, {51, 5}, {dpOnLeft, dpOnRight}, dpNoWhere},
      {{0, 0, 101, 20}, {52, 5}, {dpOnLeft, dpOnRight}, dpOnRight},
      // Nothing allowed, or only the rectangle itself.
      {wide, {60, 20}, {}, dpNoWhere},
      {tall, {5, 5}, {}, dpNoWhere},
      {wide, {10, 10}, {dpOnRect}, dpOnRect},
      {wide, {60, 20}, {dpOnRect, dpOnLeft}, dpOnRect},
  };
  for (const DropCase& c : cases)
    EXPECT_EQ(GetDropPosition(c.Rect, c.Point, c.Allowed), c.Expected)
        << "point " << c.Point.x() << "," << c.Point.y() << " in " << c.Rect.Left << ","
        << c.Rect.Top << "," << c.Rect.Right << "," << c.Rect.Bottom;
}

}  // namespace
