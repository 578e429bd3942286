// The built-in fill patterns and textures of charts: 24 one-bit patterns of 16 by 16
// pixels and 16 colour textures, drawn by the program itself, and their scaling.
#pragma once

#include <QImage>

inline constexpr int ChartBrushCount = 24;
inline constexpr int ChartTextureCount = 16;

// The pattern ANumber (0 to 23) as a one-bit image, bit 1 the foreground; a null image
// for any other number.
QImage LoadChartBrushBitmap(int ANumber);
// The texture ANumber (0 to 15); a null image for any other number.
QImage LoadChartTextureBitmap(int ANumber);
// The image itself at factor 1, else scaled to Round(width × factor) by Round(height × factor).
QImage ScaleChartBitmap(const QImage& ABitmap, double AFactor);
