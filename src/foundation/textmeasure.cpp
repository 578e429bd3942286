// Text measuring and length conversions.
#include "foundation/textmeasure.h"

#include <QFontMetrics>
#include <QImage>

#include <cmath>

namespace {

int RoundHalfEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

}  // namespace

TSFontMeasurer::TSFontMeasurer(const QFont& AFont, QPaintDevice* ADevice) {
  if (!ADevice) {
    FImage = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    constexpr int dotsPerMeter = 3780;  // 96 dpi
    FImage->setDotsPerMeterX(dotsPerMeter);
    FImage->setDotsPerMeterY(dotsPerMeter);
    ADevice = FImage.get();
  }
  FMetrics = std::make_unique<QFontMetrics>(AFont, ADevice);
}

TSFontMeasurer::~TSFontMeasurer() = default;

int TSFontMeasurer::TextWidth(const QString& AText) const { return FMetrics->horizontalAdvance(AText); }

int TSFontMeasurer::FontHeight() const { return FMetrics->height(); }

int GetTextWidth(const QString& AText, bool AWidestWord, const TSTextMeasurer& AMeasurer) {
  if (AText.isEmpty()) return 0;
  if (!AWidestWord) return AMeasurer.TextWidth(AText);
  int widest = 0;
  for (const QString& word : AText.split(u' ', Qt::SkipEmptyParts)) widest = std::max(widest, AMeasurer.TextWidth(word));
  return widest;
}

QSize GetTextSize(const QString& AText, const TSTextMeasurer& AMeasurer) {
  return QSize(AText.isEmpty() ? 0 : AMeasurer.TextWidth(AText), AMeasurer.FontHeight());
}

int GetFontHeight(const TSTextMeasurer& AMeasurer) { return AMeasurer.FontHeight(); }

QString AddEndEllipsis(const TSTextMeasurer& AMeasurer, const QString& AText, int AWidth, int AEllipsisWidth) {
  static const QString ellipsis = QStringLiteral("...");
  if (AText.isEmpty() || AWidth <= 0) return {};
  const int ellipsisWidth = AEllipsisWidth > 0 ? AEllipsisWidth : AMeasurer.TextWidth(ellipsis);
  if (AWidth <= ellipsisWidth) return {};
  const int room = AWidth - ellipsisWidth;
  // The largest count of leading characters that fits, at most all but the last.
  qsizetype low = 0;
  qsizetype high = AText.size() - 1;
  while (low < high) {
    const qsizetype middle = (low + high + 1) / 2;
    if (AMeasurer.TextWidth(AText.left(middle)) <= room) low = middle;
    else high = middle - 1;
  }
  return AText.left(low) + ellipsis;
}

int MillimetersToPixels(double AMillimeters, int APixelsPerInch) {
  return RoundHalfEven(AMillimeters * APixelsPerInch / 25.4);
}

double PixelsToMillimeters(int APixels, int APixelsPerInch) { return APixels * 25.4 / APixelsPerInch; }

QRect ScaleRect(const QRect& ARect, double AX, double AY) {
  // Qt keeps right = left + width - 1; scaling goes through the edge one past the last
  // pixel, as the files keep it, so that a scaled width is the width scaled.
  const int left = RoundHalfEven(ARect.left() * AX);
  const int top = RoundHalfEven(ARect.top() * AY);
  const int right = RoundHalfEven((ARect.right() + 1) * AX);
  const int bottom = RoundHalfEven((ARect.bottom() + 1) * AY);
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
