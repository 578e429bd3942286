// Drawing objects of the chart renderer and their Qt painter state.
#include "charts/drawelements.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "foundation/textmeasure.h"

// Turns the chart's pens, gradients, fonts, brushes and pointers into Qt objects and paints framed
// boxes and point symbols with them. DrawFrame and DrawPointerSymbol both build a path, hand it to
// FillWithBrush for the inside and then stroke the same path with the pen. Transparencies multiply
// into the painter's opacity, which is put back before these functions return; the painter's pen
// and brush stay as the outline left them. Scaled lengths and font heights go through RoundLength,
// which clamps before the cast because converting an out-of-range double to int is undefined.
int RoundLength(double AValue) {
  // Stored limits and values far off the axis give lengths no int holds (or none at all):
  // they end at the int range, past any drawing target, and a length of no number is 0.
  if (!(AValue == AValue)) return 0;
  // The limit is the same on both sides, so the lowest int never comes out and a result can be
  // negated, as SetSize does.
  constexpr double limit = 2147483647.0;
  return static_cast<int>(std::nearbyint(std::clamp(AValue, -limit, limit)));
}

// Halves go to the even neighbour: 3 at 1.5 is 4.5 and gives 4, while 5 at 1.5 is 7.5 and gives 8.
int ScaleLength(int ALength, double AResolution) { return RoundLength(ALength * AResolution); }

QPen TSDrawPen::ToQPen() const {
  if (!Draws()) return QPen(Qt::NoPen);
  QPen pen(ColorToQColor(Color));
  pen.setWidth(std::max(0, Width));
  // Indexed by the ordinal of Style, so the entries must keep the order and number of the
  // TPenStyle values; the same holds for caps and TPenEndStyle.
  static constexpr Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine,  Qt::DotLine,
                                            Qt::DashDotLine,    Qt::DashDotDotLine, Qt::NoPen,
                                            Qt::SolidLine,      Qt::SolidLine, Qt::DotLine};
  pen.setStyle(styles[Ord(Style)]);
  // Must follow setStyle, which would discard the dash pattern. Qt counts dashes in pen widths, so
  // a pen 2 wide gets dots of 2 and gaps of 2.
  if (SmallDots) pen.setDashPattern({1.0, 1.0});
  static constexpr Qt::PenCapStyle caps[] = {Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
  pen.setCapStyle(caps[Ord(EndStyle)]);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// The brush is laid out in the coordinates of ARect, so it fits only a fill at that same place.
QBrush TSDrawGradient::ToQBrush(const QRectF& ARect) const {
  using enum TSChartGradientDirection;
  const QColor start = ColorToQColor(StartColor);
  const QColor end = ColorToQColor(EndColor);
  // Kept inside 0.01 to 0.99, since a middle stop at 0 or 1 would replace the start or end colour.
  const double balance = std::clamp(Balance, 1, 99) / 100.0;
  // Without a middle colour the average of both ends is used, so Balance shifts the blend: at 25
  // the halfway colour is reached after a quarter of the way.
  const QColor middle = MidColor != clNone
                            ? ColorToQColor(MidColor)
                            : QColor((start.red() + end.red()) / 2, (start.green() + end.green()) / 2,
                                     (start.blue() + end.blue()) / 2, (start.alpha() + end.alpha()) / 2);
  auto stops = [&](QGradient& AGradient) {
    AGradient.setColorAt(0, start);
    AGradient.setColorAt(balance, middle);
    AGradient.setColorAt(1, end);
    return QBrush(AGradient);
  };
  const QRectF r = ARect;
  auto linear = [&](QPointF AFrom, QPointF ATo) {
    QLinearGradient g(AFrom, ATo);
    return stops(g);
  };
  auto radial = [&](QPointF ACentre, double ARadius) {
    QRadialGradient g(ACentre, std::max(1.0, ARadius));
    return stops(g);
  };
  // For a 30 by 40 area the diagonal is 50. A gradient from a corner thus ends at the opposite
  // corner, and cgdRadial with radius 25 ends at the corners, while cgdFromCenter with radius 20
  // leaves the corners in the plain end colour.
  const double diagonal = std::hypot(r.width(), r.height());
  switch (Direction) {
    case cgdTopBottom: return linear(r.topLeft(), r.bottomLeft());
    case cgdBottomTop: return linear(r.bottomLeft(), r.topLeft());
    case cgdLeftRight: return linear(r.topLeft(), r.topRight());
    case cgdRightLeft: return linear(r.topRight(), r.topLeft());
    case cgdFromCenter: return radial(r.center(), std::max(r.width(), r.height()) / 2);
    case cgdFromTopLeft: return radial(r.topLeft(), diagonal);
    case cgdFromBottomLeft: return radial(r.bottomLeft(), diagonal);
    case cgdRadial: return radial(r.center(), diagonal / 2);
    case cgdDiagonalUp: return linear(r.bottomLeft(), r.topRight());
    case cgdDiagonalDown: return linear(r.topLeft(), r.bottomRight());
  }
  return QBrush(start);
}

void TSDrawFont::SetSize(int APoints) {
  Size = APoints;
  // 8 points give 10.67, rounded to 11 and stored as -11, which matches the defaults of Size and
  // Height.
  Height = -RoundLength(APoints * 96.0 / 72.0);
}

QFont TSDrawFont::ToQFont() const {
  QFont font(Name);
  // Qt accepts only pixel sizes above 0, so a Height of 0 becomes 1.
  font.setPixelSize(std::max(1, std::abs(Height)));
  font.setBold(Style.Contains(TFontStyle::fsBold));
  font.setItalic(Style.Contains(TFontStyle::fsItalic));
  font.setUnderline(Style.Contains(TFontStyle::fsUnderline));
  font.setStrikeOut(Style.Contains(TFontStyle::fsStrikeOut));
  font.setHintingPreference(QFont::PreferNoHinting);
  return WithoutLigatures(font);
}

static QColor ChartTransparentColor(TColor AColor, int ATransparency) {
  QColor color = ColorToQColor(AColor);
  // Scales the alpha the colour already has: a transparency of 25 keeps 75 percent of it, and 100
  // or more leaves nothing.
  if (ATransparency > 0) color.setAlphaF(color.alphaF() * (100 - std::clamp(ATransparency, 0, 100)) / 100.0);
  return color;
}

// The first match wins: a visible gradient, then a pattern, then a texture, then AColor. The
// gradient spans the bounding box of the path, and the brush's own Color is not read here.
void FillWithBrush(QPainter& APainter, const QPainterPath& APath, const TSDrawBrush& ABrush,
                   const TSDrawGradient* AGradient, TColor AColor) {
  if (ABrush.Style == TSDrawBrushStyle::dbsClear) return;
  const double opacity = APainter.opacity();
  // Multiplies with the caller's opacity: 0.5 with a transparency of 40 paints at 0.3.
  if (ABrush.Transparency > 0) APainter.setOpacity(opacity * (100 - std::clamp(ABrush.Transparency, 0, 100)) / 100.0);
  if (AGradient && AGradient->Visible) {
    APainter.fillPath(APath, AGradient->ToQBrush(APath.boundingRect()));
  } else if (ABrush.HasImage() && ABrush.IsPattern()) {
    if (ABrush.BackColor != clNone) APainter.fillPath(APath, ColorToQColor(ABrush.BackColor));
    QImage pattern = ABrush.Image.convertToFormat(QImage::Format_Mono);
    pattern.setColorCount(2);
    // Clear bits get alpha 0, so the background filled just before shows through them, or whatever
    // was painted earlier when BackColor is none.
    pattern.setColor(0, ColorToQColor(ABrush.BackColor).rgba() & 0x00FFFFFF);
    pattern.setColor(1, ColorToQColor(AColor).rgba());
    // The 32-bit format carries the alpha of both table colours into the tiled image.
    APainter.fillPath(APath, QBrush(pattern.convertToFormat(QImage::Format_ARGB32)));
  } else if (ABrush.HasImage()) {
    APainter.fillPath(APath, QBrush(ABrush.Image));
  } else if (AColor != clNone) {
    APainter.fillPath(APath, ColorToQColor(AColor));
  }
  APainter.setOpacity(opacity);
}

void DrawPointerSymbol(QPainter& APainter, const TSDrawPointer& APointer, QPointF ACenter, TColor AColor) {
  const QPainterPath path = PointerPath(APointer.Style, ACenter, APointer.HorizSize, APointer.VertSize);
  const double opacity = APainter.opacity();
  if (APointer.Transparency > 0) APainter.setOpacity(opacity * (100 - APointer.Transparency) / 100.0);
  // A copy, because the end colour changes with the point while the pointer itself is const.
  TSDrawGradient gradient = APointer.Gradient;
  if (gradient.Visible) gradient.EndColor = AColor;
  FillWithBrush(APainter, path, APointer.Brush, &gradient, AColor);
  // Restored before the outline, so the pointer's transparency affects only its fill.
  APainter.setOpacity(opacity);
  TSDrawPen pen = APointer.Pen;
  // A user-styled outline is drawn solid.
  if (pen.Style == TPenStyle::psUserStyle) pen.Style = TPenStyle::psSolid;
  // These styles are bare lines that enclose no area, so the fill leaves nothing and the outline
  // is the whole symbol. It therefore takes the point's colour even when the pen is hidden; a
  // psClear pen still draws nothing.
  if (APointer.Style == TSeriesPointerStyle::psCross || APointer.Style == TSeriesPointerStyle::psDiagCross ||
      APointer.Style == TSeriesPointerStyle::psStar) {
    pen.Color = AColor;
    pen.Visible = true;
  }
  if (pen.Draws()) {
    APainter.setPen(pen.ToQPen());
    APainter.setBrush(Qt::NoBrush);
    APainter.drawPath(path);
  }
}

void TSDrawShape::DrawFrame(QPainter& APainter, const QRect& ARect) const {
  if (!Visible || Transparent) return;
  QPainterPath path;
  const QRectF r(ARect);
  if (ShapeStyle == TSDrawShapeStyle::dssRoundRectangle)
    path.addRoundedRect(r, 8, 8);
  else
    path.addRect(r);
  const double opacity = APainter.opacity();
  if (Transparency > 0) APainter.setOpacity(opacity * (100 - std::clamp(Transparency, 0, 100)) / 100.0);
  // Painted first, shifted right and down by Size, so the box covers all but the edge that sticks
  // out. The shape's opacity is already set and fades shadow, fill and frame alike.
  if (Shadow.Size > 0)
    APainter.fillPath(path.translated(Shadow.Size, Shadow.Size), ChartTransparentColor(Shadow.Color, Shadow.Transparency));
  FillWithBrush(APainter, path, Brush, &Gradient, Color);
  if (Pen.Draws()) {
    APainter.setPen(Pen.ToQPen());
    APainter.setBrush(Qt::NoBrush);
    APainter.drawPath(path);
  }
  APainter.setOpacity(opacity);
}

// The sizes w and h are half extents, so a symbol spans twice as much; psSmallDot ignores them and
// psNothing returns an empty path.
QPainterPath PointerPath(TSeriesPointerStyle AStyle, QPointF c, double w, double h) {
  using enum TSeriesPointerStyle;
  QPainterPath path;
  // Corners are given in units of the half extents with y pointing down. The triangle at (10, 10)
  // with w and h of 4 gets (6, 14), (10, 6) and (14, 14).
  auto polygon = [&](std::initializer_list<QPointF> APoints) {
    QPolygonF p;
    for (const QPointF& q : APoints) p << c + QPointF(q.x() * w, q.y() * h);
    path.addPolygon(p);
    path.closeSubpath();
  };
  switch (AStyle) {
    case psRectangle:
    case psVisual: path.addRect(QRectF(c.x() - w, c.y() - h, 2 * w, 2 * h)); break;
    case psCircle: path.addEllipse(c, w, h); break;
    case psTriangle: polygon({{-1, 1}, {0, -1}, {1, 1}}); break;
    case psDownTriangle: polygon({{-1, -1}, {1, -1}, {0, 1}}); break;
    case psLeftTriangle: polygon({{1, -1}, {1, 1}, {-1, 0}}); break;
    case psRightTriangle: polygon({{-1, -1}, {-1, 1}, {1, 0}}); break;
    case psCross:
      path.moveTo(c + QPointF(-w, 0)); path.lineTo(c + QPointF(w, 0));
      path.moveTo(c + QPointF(0, -h)); path.lineTo(c + QPointF(0, h));
      break;
    case psDiagCross:
      path.moveTo(c + QPointF(-w, -h)); path.lineTo(c + QPointF(w, h));
      path.moveTo(c + QPointF(-w, h)); path.lineTo(c + QPointF(w, -h));
      break;
    case psStar:
      path.moveTo(c + QPointF(-w, 0)); path.lineTo(c + QPointF(w, 0));
      path.moveTo(c + QPointF(0, -h)); path.lineTo(c + QPointF(0, h));
      path.moveTo(c + QPointF(-w, -h)); path.lineTo(c + QPointF(w, h));
      path.moveTo(c + QPointF(-w, h)); path.lineTo(c + QPointF(w, -h));
      break;
    case psDiamond: polygon({{0, -1}, {1, 0}, {0, 1}, {-1, 0}}); break;
    case psSmallDot: path.addEllipse(c, 1.5, 1.5); break;
    case psNothing: break;
    case psHexagon: polygon({{-0.5, -1}, {0.5, -1}, {1, 0}, {0.5, 1}, {-0.5, 1}, {-1, 0}}); break;
    // A QPainterPath fills by the odd-even rule unless told otherwise, so the inner ellipse
    // becomes a hole.
    case psDonut:
      path.addEllipse(c, w, h);
      path.addEllipse(c, w / 2, h / 2);
      break;
    case psArrow: polygon({{-1, 0.4}, {0, 0.4}, {0, 1}, {1, 0}, {0, -1}, {0, -0.4}, {-1, -0.4}}); break;
  }
  return path;
}

// A negative amount darkens. Channels are clamped one by one, so 240 plus 64 stops at 255 instead
// of spilling into its neighbour.
TColor ShadeColor(TColor AColor, int AAmount) {
  const TColor rgb = ColorToRGB(AColor);
  auto channel = [&](int AValue) { return std::clamp(AValue + AAmount, 0, 255); };
  return RGBToColor(channel(ColorRed(rgb)), channel(ColorGreen(rgb)), channel(ColorBlue(rgb)));
}
