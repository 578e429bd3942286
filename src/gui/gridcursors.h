// The screen cursors of the grid and of drag objects, by their program-wide numbers.
#pragma once

#include <QCursor>

constexpr int crGridSize = 1000;    // over a sizable cell edge
constexpr int crGridMoveN = 1001;   // drop above the target
constexpr int crGridMoveE = 1002;   // drop right of the target
constexpr int crGridMoveS = 1003;   // drop below the target
constexpr int crGridMoveW = 1004;   // drop left of the target
constexpr int crGridNoDrop = 1005;  // a refusing target in the grid
// The four system drag cursors: refused, accepted (move), copy, accepted elsewhere.
constexpr int crOleDrag1 = 1100;
constexpr int crOleDrag2 = 1101;
constexpr int crOleDrag3 = 1102;
constexpr int crOleDrag4 = 1103;

// The cursor of a program-wide number; the arrow for a number it does not know.
QCursor ScreenCursor(int AId);
