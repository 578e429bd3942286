// Text measuring and length conversions.
#include "foundation/textmeasure.h"

#include <QFontMetrics>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <utility>
#include <vector>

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

QFont WithoutLigatures(QFont AFont) {
  // A non-zero letter spacing makes Qt shape without ligatures; the neutral 100 per cent
  // does so without moving a letter, and unlike QFont::PreferNoShaping it keeps kerning.
  // The setting travels with the font through recorded pictures. A font with a spacing of
  // its own has no ligatures already; one that only inherits a spacing (a rich-text format's
  // font from its document's default font) would lose it to the painter's font.
  if (AFont.letterSpacing() == 0) AFont.setLetterSpacing(QFont::PercentageSpacing, 100);
  else if (!(AFont.resolveMask() & QFont::LetterSpacingResolved))
    AFont.setLetterSpacing(AFont.letterSpacingType(), AFont.letterSpacing());
  return AFont;
}

void RemoveLigatures(QTextDocument& ADocument) {
  ADocument.setDefaultFont(WithoutLigatures(ADocument.defaultFont()));
  // A format's own letter spacing replaces the default's: a zero one gets the neutral one.
  std::vector<std::pair<int, int>> ranges;
  for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (format.hasProperty(QTextFormat::FontLetterSpacing) && format.fontLetterSpacing() == 0)
        ranges.emplace_back(fragment.position(), fragment.position() + fragment.length());
    }
  QTextCharFormat neutral;
  neutral.setFontLetterSpacingType(QFont::PercentageSpacing);
  neutral.setFontLetterSpacing(100);
  for (const auto& [from, to] : ranges) {
    QTextCursor cursor(&ADocument);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(neutral);
  }
}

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
