// Colours as the files store them (TColor: 0x00BBGGRR, negative for a system colour)
// and the arithmetic on them; the one place where they become QColor.
#pragma once

#include <QColor>

#include "foundation/types.h"

class QPainter;
class QRect;
class QRegion;

// Special values: no colour at all, and "the default colour of whatever draws it".
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
// A system colour is this bit plus the index of the system colour (0 to 30).
inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);

inline constexpr TColor RGBToColor(int AR, int AG, int AB) { return AR | (AG << 8) | (AB << 16); }
inline constexpr int ColorRed(TColor AColor) { return AColor & 0xFF; }
inline constexpr int ColorGreen(TColor AColor) { return (AColor >> 8) & 0xFF; }
inline constexpr int ColorBlue(TColor AColor) { return (AColor >> 16) & 0xFF; }

// A system colour resolved to its RGB value from a fixed table (so that nothing depends
// on the desktop theme); any other colour as it is.
TColor ColorToRGB(TColor AColor);
// clNone gives a transparent colour, clDefault an invalid one (the drawer's default).
QColor ColorToQColor(TColor AColor);
// Alpha is dropped; an invalid colour gives clDefault.
TColor QColorToColor(const QColor& AColor);

// Lighter (AAmount > 0) or darker, in proportion to the room each channel has; -255 is
// black and +255 white.
TColor AdjustColorBrightness(TColor AColor, int AAmount);
// Rounded Euclidean distance of the RGB channels.
int ColorDistance(TColor AColor1, TColor AColor2);
// A two-colour linear gradient from AColor1 at the left (top) to AColor2 at the right (bottom).
void FillGradient(QPainter& APainter, const QRect& ARect, TColor AColor1, TColor AColor2, bool AHorizontal);
bool IsRectInRegion(const QRegion& ARegion, const QRect& ARect);
