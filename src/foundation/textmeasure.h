// Text measuring for model code, through a small interface: the GUI and the printing
// code measure with a font on their own paint device, tests with a scripted measurer.
// Also the conversions between millimetres and pixels.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QFontMetrics;
class QImage;
class QPaintDevice;
class QTextDocument;

// The font with its ligatures turned off, kerning and widths kept: text written into a PDF
// then keeps its own letters ("ff", not one "ﬀ" glyph), so that a search finds its words.
// Every font that draws on a recorded page comes through here, and so does the font that
// measures for it, so that measure and drawing agree.
QFont WithoutLigatures(QFont AFont);
// The same for a rich-text document: its default font, which every character format
// resolves against, and every format that names a letter spacing of its own.
void RemoveLigatures(QTextDocument& ADocument);

class TSTextMeasurer {
 public:
  virtual ~TSTextMeasurer() = default;
  virtual int TextWidth(const QString& AText) const = 0;
  // The height of a line of text in the font.
  virtual int FontHeight() const = 0;
};

// Measures with a font on a paint device; without one, on a fixed 96-dpi image, so that
// results never depend on a screen.
class TSFontMeasurer : public TSTextMeasurer {
 public:
  explicit TSFontMeasurer(const QFont& AFont, QPaintDevice* ADevice = nullptr);
  ~TSFontMeasurer() override;
  int TextWidth(const QString& AText) const override;
  int FontHeight() const override;

 private:
  std::unique_ptr<QImage> FImage;
  std::unique_ptr<QFontMetrics> FMetrics;
};

// The width of the text, or with AWidestWord of its widest blank-separated word; 0 for none.
int GetTextWidth(const QString& AText, bool AWidestWord, const TSTextMeasurer& AMeasurer);
QSize GetTextSize(const QString& AText, const TSTextMeasurer& AMeasurer);
int GetFontHeight(const TSTextMeasurer& AMeasurer);
// The longest beginning of the text (at most all but its last character) that fits
// AWidth together with "...", followed by "..."; AEllipsisWidth 0 measures the ellipsis.
// Empty when nothing fits.
QString AddEndEllipsis(const TSTextMeasurer& AMeasurer, const QString& AText, int AWidth, int AEllipsisWidth = 0);

// Rounded to the nearest whole pixel, halves to even.
int MillimetersToPixels(double AMillimeters, int APixelsPerInch);
double PixelsToMillimeters(int APixels, int APixelsPerInch);
// Left and right times AX, top and bottom times AY, each rounded halves to even.
QRect ScaleRect(const QRect& ARect, double AX, double AY);
