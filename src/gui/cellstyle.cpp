// STAND-IN, TO BE REPLACED by the foundation's grid cell painter: backgrounds,
// gradients, borders, selection and plain text of one cell on a QPainter.
#include "gui/cellstyle.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace ulmaro::gridstandin {

namespace {

// Adds the same amount to each channel, a negative one darkening. Channels stop at the ends of the
// range: 250 with 10 added gives 255, not a wrapped value. The alpha of the source is dropped, so
// the result is opaque.
QColor AdjustBrightness(const QColor& AColor, int ALight) {
  const auto clamp = [](int v) { return std::clamp(v, 0, 255); };
  return QColor(clamp(AColor.red() + ALight), clamp(AColor.green() + ALight),
                clamp(AColor.blue() + ALight));
}

// Turns a size in points into pixels and measures the font once, so that layout can work from
// stored widths. Size 8 at 96 pixels per inch and resolution 1 is 8 * 96 / 72 = 10.67, rounded to
// 11 pixels.
std::unique_ptr<TSGridFont> MakeGridFont(const TSFontParams& AParams, int APixelsPerInch,
                                         double AResolution, int AFontSizeAdjustment) {
  auto f = std::make_unique<TSGridFont>();
  QFont font(AParams.Name);
  const double ppi = std::round(APixelsPerInch * AResolution);
  int pixels = static_cast<int>(std::lround(AParams.Size * ppi / 72.0));
  // -1 means no adjustment and 3 is neutral; 5 at resolution 2 adds (5 - 3) * 2 = 4 pixels.
  if (AFontSizeAdjustment != -1)
    pixels += static_cast<int>(std::lround((AFontSizeAdjustment - 3) * AResolution));
  // QFont refuses a pixel size of 0 or less, which a small font with a negative adjustment could
  // reach.
  font.setPixelSize(std::max(1, pixels));
  font.setBold(AParams.Style.Contains(TFontStyle::fsBold));
  font.setItalic(AParams.Style.Contains(TFontStyle::fsItalic));
  font.setUnderline(AParams.Style.Contains(TFontStyle::fsUnderline));
  font.setStrikeOut(AParams.Style.Contains(TFontStyle::fsStrikeOut));
  // With kerning, a pair of letters could be narrower than the sum of its entries in CharWidths.
  font.setKerning(false);
  const QFontMetrics fm(font);
  f->Font = font;
  f->FontHeight = fm.height();
  // The index is the character code less 32, so "A" (65) is found at 33.
  for (int c = 32; c <= 126; ++c) f->CharWidths[c - 32] = fm.horizontalAdvance(QChar(c));
  f->EllipsisTextExtent = fm.horizontalAdvance(QChar(0x2026));
  f->UseDrawTextParams = font.italic();
  if (font.italic()) {
    // Italic glyphs lean out of their advance box; the widest lean on either side
    // becomes a margin so that no text is cut.
    int left = 0, right = 0;
    for (int c = 32; c <= 126; ++c) {
      // A negative bearing means that the glyph reaches outside its box: -2 becomes a margin of 2.
      // Positive bearings leave the margin at 0 or at the widest found so far.
      left = std::max(left, -fm.leftBearing(QChar(c)));
      right = std::max(right, -fm.rightBearing(QChar(c)));
    }
    f->DrawTextParams.Left = left;
    f->DrawTextParams.Right = right;
  }
  // A fifth of the height by integer division, plus the overhangs: a height of 16 without
  // overhangs gives 3.
  f->BestFitMargin = f->FontHeight / 5 + f->DrawTextParams.Left + f->DrawTextParams.Right;
  return f;
}

}  // namespace

// Red sits in the lowest byte, so 0x0000FF is pure red; bits above the lowest 24 are ignored.
QColor TColorToQColor(TColor AColor) {
  return QColor(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF);
}

TSGridCellStyle::TSGridCellStyle() = default;
TSGridCellStyle::~TSGridCellStyle() = default;

// Builds a new painter from the current style and must run before Painter() is used. Base colours,
// margins, border colours and font are worked out here, so later changes to them need another
// call, whereas border kinds, options, gradient direction and end colour are read at each paint. A
// second call destroys the earlier painter, and pointers to it with it.
void TSGridCellStyle::AcquirePainter(double AResolution, int APixelsPerInch, int AFontSizeAdjustment,
                                     qint8 ABandLightAdjustment, qint8 ARowLightAdjustment,
                                     int ABorderWidth, bool AIsOnScreen, bool AClearType,
                                     bool ACollapseBorders) {
  Q_UNUSED(AIsOnScreen);
  Q_UNUSED(AClearType);
  FPainter = std::make_unique<TSGridCellPainter>();
  TSGridCellPainter& p = *FPainter;
  // The painter reads the style through this plain pointer, so it must not be used after the style
  // is gone.
  p.GridCellStyle = this;
  const QColor base = Options.Contains(TSGridCellStyleOption::gcsoDrawGradient) ? GradientFromColor
                                                                                 : BackgroundColor;
  // Works out the four shades ahead of painting. With a band adjustment of 10 and a row adjustment
  // of 5, index 0 is the base, 1 adds 10, 2 adds 5 and 3 adds 15.
  for (int b = 0; b < 2; ++b)
    for (int r = 0; r < 2; ++r)
      p.FBackgroundColors[2 * r + b] =
          AdjustBrightness(base, static_cast<qint8>(b * ABandLightAdjustment + r * ARowLightAdjustment));
  // The width grows by whole steps: a border of 1 stays 1 at resolutions 1 and 2 and becomes 2 at
  // resolution 3.
  const int w = ABorderWidth * static_cast<int>(std::ceil(AResolution / 2));
  // Without borders GridCellBorder stays null and CollapseBorders false, which the painting
  // methods and GetCollapseBordersOffset rely on.
  if (!BorderKinds.IsEmpty()) {
    p.CollapseBorders = ACollapseBorders;
    p.FBorder = std::make_unique<TSGridCellBorder>();
    p.FBorder->PenWidth = w;
    // The index follows the order of TSGridCellBorderKind. The white pen of a side without a
    // border is not drawn, as PaintBorders tests the kinds again.
    for (int side = 0; side < 4; ++side)
      p.FBorder->GridPens[side] = {BorderKinds.Contains(static_cast<TSGridCellBorderKind>(side))
                                       ? BorderColors[side]
                                       : QColor(Qt::white),
                                   w};
    p.GridCellBorder = p.FBorder.get();
  }
  const int h = static_cast<int>(std::lround(HorizontalMargin * AResolution));
  const int v = static_cast<int>(std::lround(VerticalMargin * AResolution));
  // With collapsed borders a side keeps room for the border even when it has none. A margin of 3
  // with a border of 1 gives 4.
  const auto side = [&](TSGridCellBorderKind k) {
    return p.CollapseBorders || BorderKinds.Contains(k) ? w : 0;
  };
  using enum TSGridCellBorderKind;
  p.DCLeftMargin = static_cast<quint8>(h + side(gcbkLeft));
  p.DCRightMargin = static_cast<quint8>(h + side(gcbkRight));
  p.DCTopMargin = static_cast<quint8>(v + side(gcbkTop));
  p.DCBottomMargin = static_cast<quint8>(v + side(gcbkBottom));
  p.FFont = MakeGridFont(FontParams, APixelsPerInch, AResolution, AFontSizeAdjustment);
  p.GridFont = p.FFont.get();
}

// Splits a cell into the area to fill and the frame of its borders. Collapsed left and top borders
// move out over the neighbour, while right and bottom ones stay inside. For a cell from 10 to 50
// with width 1, a collapsed left border covers pixel 9 and the fill starts at 10; otherwise the
// border takes pixel 10 and the fill starts at 11.
void TSGridCellPainter::BorderRects(const TRect& ARect, bool ACollapseLeft, bool ACollapseTop,
                                    TRect& AFill, TRect& ABorder) const {
  AFill = ARect;
  ABorder = ARect;
  if (!GridCellBorder) return;
  const int w = GridCellBorder->PenWidth;
  const auto& kinds = GridCellStyle->BorderKinds;
  using enum TSGridCellBorderKind;
  if (kinds.Contains(gcbkLeft)) {
    if (CollapseBorders && ACollapseLeft) ABorder.Left -= w;
    else AFill.Left += w;
  }
  if (kinds.Contains(gcbkTop)) {
    if (CollapseBorders && ACollapseTop) ABorder.Top -= w;
    else AFill.Top += w;
  }
  if (kinds.Contains(gcbkRight)) AFill.Right -= w;
  if (kinds.Contains(gcbkBottom)) AFill.Bottom -= w;
}

// AColor replaces the colour of every side; null leaves each side its own pen. The bands overlap
// at the corners, where the one drawn last shows, so bottom wins over left and right.
void TSGridCellPainter::PaintBorders(QPainter& ADC, const TRect& B, const QColor* AColor) const {
  if (!GridCellBorder) return;
  const int w = GridCellBorder->PenWidth;
  const auto& kinds = GridCellStyle->BorderKinds;
  // Borders are filled bands rather than stroked lines, so that their pixels do not
  // depend on the pen's cap and join rules.
  const auto band = [&](TSGridCellBorderKind k, const TRect& r) {
    if (!kinds.Contains(k)) return;
    ADC.fillRect(r.ToQRect(), AColor ? *AColor : GridCellBorder->GridPens[Ord(k)].Color);
  };
  using enum TSGridCellBorderKind;
  band(gcbkLeft, {B.Left, B.Top, B.Left + w, B.Bottom});
  band(gcbkTop, {B.Left, B.Top, B.Right, B.Top + w});
  band(gcbkRight, {B.Right - w, B.Top, B.Right, B.Bottom});
  band(gcbkBottom, {B.Left, B.Bottom - w, B.Right, B.Bottom});
}

void TSGridCellPainter::PaintBackGround(QPainter& ADC, const TRect& ARect, const TRect* AClipRect,
                                        bool AApplyBandLightAdjustment, bool AApplyRowLightAdjustment,
                                        bool ACollapseLeftBorder, bool ACollapseTopBorder) const {
  TRect fill, border;
  BorderRects(ARect, ACollapseLeftBorder, ACollapseTopBorder, fill, border);
  const TSGridCellStyle& style = *GridCellStyle;
  // The flags count as 0 or 1 and must be combined exactly as AcquirePainter filled the array.
  const int index = 2 * AApplyRowLightAdjustment + AApplyBandLightAdjustment;
  // A transparent style skips only the fill; its borders are still drawn below.
  if (!style.Options.Contains(TSGridCellStyleOption::gcsoTransparent) && !fill.IsEmpty()) {
    if (style.Options.Contains(TSGridCellStyleOption::gcsoDrawGradient)) {
      const QColor from = FBackgroundColors[index];
      const QColor to = style.GradientToColor;
      const QRectF r = fill.ToQRect();
      QLinearGradient g;
      // The direction lies in the order of the two points, as the start colour always belongs to
      // the first. The points come from this cell's fill, so each cell runs through the whole
      // gradient.
      switch (style.GradientKind) {
        case TSGradientKind::gkFromLeftToRight: g = QLinearGradient(r.topLeft(), r.topRight()); break;
        case TSGradientKind::gkFromRightToLeft: g = QLinearGradient(r.topRight(), r.topLeft()); break;
        case TSGradientKind::gkFromTopToBottom: g = QLinearGradient(r.topLeft(), r.bottomLeft()); break;
        case TSGradientKind::gkFromBottomToTop: g = QLinearGradient(r.bottomLeft(), r.topLeft()); break;
      }
      g.setColorAt(0, from);
      g.setColorAt(1, to);
      ADC.fillRect(r, g);
    } else if (AClipRect) {
      const TRect& c = *AClipRect;
      const QColor color = FBackgroundColors[index];
      // Fills around the clip rectangle and leaves its inside untouched. The left and right strips
      // take the full height, the upper and lower ones just the columns between, so no pixel is
      // painted twice. A fill of 0 to 100 with a clip of 10 to 60 gives side strips 0 to 10 and 60
      // to 100; a clip that touches an edge leaves an empty strip, which is skipped.
      for (const TRect& part : {TRect(fill.Left, fill.Top, c.Left, fill.Bottom),
                                TRect(c.Left, fill.Top, c.Right, c.Top),
                                TRect(c.Right, fill.Top, fill.Right, fill.Bottom),
                                TRect(c.Left, c.Bottom, c.Right, fill.Bottom)})
        if (!part.IsEmpty()) ADC.fillRect(part.ToQRect(), color);
    } else {
      ADC.fillRect(fill.ToQRect(), FBackgroundColors[index]);
    }
  }
  // Drawn after the fill, with the frame that may reach over the neighbouring cell.
  PaintBorders(ADC, border, nullptr);
}

// Uses one solid colour whatever the style's gradient, transparency or light adjustments, and
// draws the borders in the text colour.
void TSGridCellPainter::PaintSelection(QPainter& ADC, const QColor& AColor, const QColor& ATextColor,
                                       const TRect& ARect, bool ACollapseLeftBorder,
                                       bool ACollapseTopBorder) const {
  TRect fill, border;
  BorderRects(ARect, ACollapseLeftBorder, ACollapseTopBorder, fill, border);
  if (!fill.IsEmpty()) ADC.fillRect(fill.ToQRect(), AColor);
  PaintBorders(ADC, border, &ATextColor);
}

// Draws into ARect as it is given: the painter's cell margins are not taken off here, so the
// caller has to.
void TSGridCellPainter::PaintText(QPainter& ADC, const TRect& ARect, const QString& AText) const {
  const TSGridCellStyle& style = *GridCellStyle;
  int flags = Qt::AlignTop | Qt::TextDontClip;
  switch (style.HorizontalAlignment) {
    case TSHorizontalAlignment::haLeft: flags |= Qt::AlignLeft; break;
    case TSHorizontalAlignment::haCenter: flags |= Qt::AlignHCenter; break;
    case TSHorizontalAlignment::haRight: flags |= Qt::AlignRight; break;
  }
  ADC.save();
  // Intersecting keeps a clip that the caller has already set; together with save and restore,
  // nothing set here outlasts the call.
  ADC.setClipRect(ARect.ToQRect(), Qt::IntersectClip);
  ADC.setFont(GridFont->Font);
  ADC.setPen(TColorToQColor(style.FontParams.Color));
  ADC.drawText(ARect.ToQRect(), flags, AText);
  ADC.restore();
}

// When wrapping, the widest word is what counts, as a column must at least hold that. The
// overhangs of italics are included, the cell margins are not.
int TSGridCellPainter::GetTextExtent(const QString& AText, bool AWrapText) const {
  return GetTextWidth(AText, AWrapText, GridFont->Font) + GridFont->DrawTextParams.Left +
         GridFont->DrawTextParams.Right;
}

int GetTextWidth(const QString& AText, bool AWidestWord, const QFont& AFont) {
  const QFontMetrics fm(AFont);
  if (!AWidestWord) return fm.horizontalAdvance(AText);
  int widest = 0;
  // Only the blank separates words, so a tab or line break stays part of one. An empty text, or
  // one of blanks alone, gives 0.
  for (const QString& word : AText.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, fm.horizontalAdvance(word));
  return widest;
}

}  // namespace ulmaro::gridstandin
