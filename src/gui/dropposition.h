// Where a dragged item would land in a target rectangle: the hit test that every
// internal drag and drop of the program shares.
#pragma once

#include <QPoint>

#include "foundation/enumeration.h"
#include "gui/gridrect.h"

TS_ENUM(TSDropPosition, dpAbove, dpBelow, dpNoWhere, dpOnLeft, dpOnRect, dpOnRight)
using TSDropPositions = TSSet<TSDropPosition>;

// The drop position of APoint in ARect among the allowed positions; dpNoWhere outside
// the rectangle or when no allowed position applies.
TSDropPosition GetDropPosition(const TRect& ARect, const QPoint& APoint,
                               const TSDropPositions& ADropPositions);
