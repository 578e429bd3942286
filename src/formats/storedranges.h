// The ranges of stored numbers that a dialog and a reader share: the dialog edits within
// them, the reader brings a file's value into them (see foundation/storednumber.h).
#pragma once

#include <QtGlobal>

// The sides of an exported picture, in pixels.
inline constexpr int MinImageSide = 1;
inline constexpr int MaxImageSide = 5000;
// Print margins in millimetres, copies and page numbers.
inline constexpr int MaxPrintMargin = 1000;
inline constexpr int MaxPrintCopies = 1000;
inline constexpr int MaxPrintPage = 1000000;
// The highest place a file may give an option among its fellows (-1: not placed): far
// beyond any sheet's count, far enough below the integer's end that places after it still
// count on.
inline constexpr qint32 MaxStoredPosition = 1 << 24;
// The widest column and the farthest left edge a file may give, in screen pixels: wider
// than any screen, small enough that a sector's widths add up without overflow.
inline constexpr qint32 MaxStoredGridWidth = 32767;
inline constexpr qint32 MaxStoredGridLeft = 1 << 20;
// The widest separator between bands or rows, in pixels, of a sheet style and of a
// printout style (whose separators between blocks, bodies and heads go as far).
inline constexpr qint32 MaxSheetSeparator = 8;
inline constexpr qint32 MaxPrintoutSeparator = 20;
// A hook's offset, in periods, as its dialog edits it; and the periods between a linked
// selection and the hook's dates, which never outnumber the days between the first and
// the last date a date-time holds.
inline constexpr qint32 MaxHookOffset = 1000;
inline constexpr qint32 MaxLinkedOffset = 3660000;
// Chart numbers the chart dialogs edit that older files also hold: a pen's width, the 3D
// depth in percent (0 in a format never set), the items of a chart page (0 likewise), a
// bar's width and offset in percent, a series mark's size.
inline constexpr qint32 MaxChartPenWidth = 32;
inline constexpr qint32 MaxChartDepth = 100;
inline constexpr qint32 MaxChartPageSize = 100;
inline constexpr qint32 MaxBarPercent = 100;
inline constexpr qint32 MaxPointerSize = 100;
