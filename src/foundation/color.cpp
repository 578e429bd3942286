// Colour conversions and arithmetic.
#include "foundation/color.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace {

// The classic desktop's default system colours, by system colour index, as RGB.
constexpr TColor SystemColors[] = {
    RGBToColor(0xC8, 0xC8, 0xC8),  // scroll bar
    RGBToColor(0x00, 0x00, 0x00),  // desktop background
    RGBToColor(0x99, 0xB4, 0xD1),  // active caption
    RGBToColor(0xBF, 0xCD, 0xDB),  // inactive caption
    RGBToColor(0xF0, 0xF0, 0xF0),  // menu
    RGBToColor(0xFF, 0xFF, 0xFF),  // window
    RGBToColor(0x64, 0x64, 0x64),  // window frame
    RGBToColor(0x00, 0x00, 0x00),  // menu text
    RGBToColor(0x00, 0x00, 0x00),  // window text
    RGBToColor(0x00, 0x00, 0x00),  // caption text
    RGBToColor(0xB4, 0xB4, 0xB4),  // active border
    RGBToColor(0xF4, 0xF7, 0xFC),  // inactive border
    RGBToColor(0xAB, 0xAB, 0xAB),  // application workspace
    RGBToColor(0x00, 0x78, 0xD7),  // highlight
    RGBToColor(0xFF, 0xFF, 0xFF),  // highlight text
    RGBToColor(0xF0, 0xF0, 0xF0),  // button face
    RGBToColor(0xA0, 0xA0, 0xA0),  // button shadow
    RGBToColor(0x6D, 0x6D, 0x6D),  // grey text
    RGBToColor(0x00, 0x00, 0x00),  // button text
    RGBToColor(0x00, 0x00, 0x00),  // inactive caption text
    RGBToColor(0xFF, 0xFF, 0xFF),  // button highlight
    RGBToColor(0x69, 0x69, 0x69),  // 3-D dark shadow
    RGBToColor(0xE3, 0xE3, 0xE3),  // 3-D light
    RGBToColor(0x00, 0x00, 0x00),  // tooltip text
    RGBToColor(0xFF, 0xFF, 0xE1),  // tooltip background
    RGBToColor(0x00, 0x00, 0x00),  // (unused)
    RGBToColor(0x00, 0x66, 0xCC),  // hot-tracked item
    RGBToColor(0xB9, 0xD1, 0xEA),  // active caption gradient
    RGBToColor(0xD7, 0xE4, 0xF2),  // inactive caption gradient
    RGBToColor(0x33, 0x99, 0xFF),  // menu highlight
    RGBToColor(0xF0, 0xF0, 0xF0),  // menu bar
};

}  // namespace

TColor ColorToRGB(TColor AColor) {
  if (AColor >= 0) return AColor;
  const int index = AColor & 0xFF;
  return index < static_cast<int>(std::size(SystemColors)) ? SystemColors[index] : 0;
}

QColor ColorToQColor(TColor AColor) {
  if (AColor == clNone) return QColor(Qt::transparent);
  if (AColor == clDefault) return QColor();
  const TColor rgb = ColorToRGB(AColor);
  return QColor(ColorRed(rgb), ColorGreen(rgb), ColorBlue(rgb));
}

TColor QColorToColor(const QColor& AColor) {
  if (!AColor.isValid()) return clDefault;
  const QColor rgb = AColor.toRgb();
  return RGBToColor(rgb.red(), rgb.green(), rgb.blue());
}

TColor AdjustColorBrightness(TColor AColor, int AAmount) {
  if (AAmount == 0) return AColor;
  const TColor rgb = ColorToRGB(AColor);
  int channels[3] = {ColorRed(rgb), ColorGreen(rgb), ColorBlue(rgb)};
  const int room = AAmount < 0 ? std::max({channels[0], channels[1], channels[2]})
                               : 255 - std::min({channels[0], channels[1], channels[2]});
  if (room == 0) return AColor;
  // c * amount / room, multiplied first so that whole results stay whole.
  for (int& c : channels) {
    if (AAmount < 0) c = std::max(0, c + static_cast<int>(std::trunc(double(c) * AAmount / room)));
    else c = std::min(255, c + static_cast<int>(std::trunc(double(255 - c) * AAmount / room)));
  }
  return RGBToColor(channels[0], channels[1], channels[2]);
}

int ColorDistance(TColor AColor1, TColor AColor2) {
  const TColor a = ColorToRGB(AColor1);
  const TColor b = ColorToRGB(AColor2);
  const double dr = ColorRed(a) - ColorRed(b);
  const double dg = ColorGreen(a) - ColorGreen(b);
  const double db = ColorBlue(a) - ColorBlue(b);
  return static_cast<int>(std::nearbyint(std::sqrt(dr * dr + dg * dg + db * db)));
}

void FillGradient(QPainter& APainter, const QRect& ARect, TColor AColor1, TColor AColor2, bool AHorizontal) {
  const QPointF start = ARect.topLeft();
  const QPointF stop = AHorizontal ? QPointF(ARect.right() + 1, ARect.top()) : QPointF(ARect.left(), ARect.bottom() + 1);
  QLinearGradient gradient(start, stop);
  gradient.setColorAt(0, ColorToQColor(AColor1));
  gradient.setColorAt(1, ColorToQColor(AColor2));
  APainter.fillRect(ARect, gradient);
}

bool IsRectInRegion(const QRegion& ARegion, const QRect& ARect) {
  return !ARect.isEmpty() && ARegion.intersects(ARect);
}
