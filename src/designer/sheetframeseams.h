// What the sheet frames read of the machine at the moment they act: a millisecond clock
// (how long a rebuild took decides live thumb tracking) and the keyboard modifiers held
// (Ctrl decides how a column is sized, Shift and Ctrl how far the grid scrolls). Tests set
// their own.
#pragma once

#include <Qt>

#include <functional>

// Milliseconds of a monotonic clock; nullptr: the steady clock.
using TSSheetFrameClock = std::function<qint64()>;
void SetSheetFrameClock(TSSheetFrameClock AClock);
qint64 SheetFrameTickCount();

// The modifiers held now; nullptr: what the window system says.
using TSSheetFrameModifiers = std::function<Qt::KeyboardModifiers()>;
void SetSheetFrameModifiers(TSSheetFrameModifiers AModifiers);
Qt::KeyboardModifiers SheetFrameKeyboardModifiers();
