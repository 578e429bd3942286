// The drawing objects of the chart renderer that the stored elements are applied to:
// pens, gradients, brushes, shadows, fonts, framed shapes, callouts and pointers, with
// what turns them into QPainter state.
#pragma once

#include <QFont>
#include <QImage>
#include <QPen>
#include <QRect>

#include "foundation/color.h"
#include "formats/formattypes.h"

class QPainter;
class QPainterPath;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005u);
inline constexpr TColor clHighlight = static_cast<TColor>(0x8000000Du);
inline constexpr TColor clHighlightText = static_cast<TColor>(0x8000000Eu);

// Lengths are whole pixels of the drawing target; Round takes halves to the even
// neighbour, as every scaled length of a chart does; lengths beyond the int range end at
// it and no number gives 0.
int RoundLength(double AValue);
int ScaleLength(int ALength, double AResolution);

class TSDrawPen {
 public:
  TColor Color = clBlack;
  TPenEndStyle EndStyle = TPenEndStyle::esRound;
  bool SmallDots = false;
  TPenStyle Style = TPenStyle::psSolid;
  bool Visible = true;
  int Width = 1;

  // A width of 0 draws the thinnest line; an invisible or clear pen draws nothing.
  bool Draws() const { return Visible && Style != TPenStyle::psClear && Color != clNone; }
  QPen ToQPen() const;
};

class TSDrawGradient {
 public:
  bool Visible = false;
  int Balance = 50;
  TSChartGradientDirection Direction = TSChartGradientDirection::cgdTopBottom;
  TColor StartColor = 0xFFFFFF;
  TColor EndColor = 0xFFFFFF;
  TColor MidColor = clNone;  // a three-colour gradient when set

  // The gradient over ARect as a Qt brush: the ten directions, the balance as the
  // position of the middle stop.
  QBrush ToQBrush(const QRectF& ARect) const;
};

enum class TSDrawBrushStyle { dbsSolid, dbsClear };

// The fill of an area: a colour, a one-bit pattern in the colour on a background colour,
// or a texture image; a gradient belongs to the owner (shape, wall, pointer).
class TSDrawBrush {
 public:
  TColor Color = 0xFFFFFF;
  TColor BackColor = clNone;  // background of a pattern; none is see-through
  TSDrawBrushStyle Style = TSDrawBrushStyle::dbsSolid;
  QImage Image;  // a pattern (Format_Mono) or a texture
  int Transparency = 0;

  bool HasImage() const { return !Image.isNull(); }
  bool IsPattern() const { return Image.format() == QImage::Format_Mono || Image.format() == QImage::Format_MonoLSB; }
  void ClearImage() { Image = QImage(); }
};

class TSDrawShadow {
 public:
  TColor Color = 0x808080;
  int Size = 0;  // 0 is no shadow
  bool Smooth = true;
  int Transparency = 0;
};

class TSDrawFont {
 public:
  TColor Color = clBlack;
  QString Name = QStringLiteral("DejaVu Sans");
  int Size = 8;  // points
  // Character height in pixels, negative as the size gives it; the text is drawn at
  // its magnitude, so a chart replays unchanged at any density.
  int Height = -11;
  TFontStyles Style;

  // Sets the size and the height the size gives at 96 pixels per inch.
  void SetSize(int APoints);
  QFont ToQFont() const;
  // Whether texts measure the same in both fonts: the same name, height and style.
  bool MeasuresAs(const TSDrawFont& AFont) const {
    return Height == AFont.Height && Style == AFont.Style && Name == AFont.Name;
  }
};

enum class TSDrawShapeStyle { dssRectangle, dssRoundRectangle };

// A framed box: titles, the legend, marks and annotations.
class TSDrawShape {
 public:
  TSDrawBrush Brush;
  TColor Color = 0xFFFFFF;
  TSDrawGradient Gradient;
  TSDrawPen Pen;
  TSDrawShadow Shadow;
  TSDrawShapeStyle ShapeStyle = TSDrawShapeStyle::dssRectangle;
  int Transparency = 0;
  bool Transparent = false;  // no background and no frame, only the text
  bool Visible = true;
  TSDrawFont Font;
  QRect ShapeBounds;  // laid out

  // Shadow, background (gradient, texture, pattern or colour) and frame of ARect.
  void DrawFrame(QPainter& APainter, const QRect& ARect) const;
};

enum class TSArrowHeadStyle { ahNone, ahLine, ahSolid };

class TSDrawCallout {
 public:
  TSArrowHeadStyle ArrowHead = TSArrowHeadStyle::ahNone;
  int Distance = 0;
  int Length = 8;
  TSDrawPen ArrowPen;
};

class TSDrawPointer {
 public:
  TSDrawBrush Brush;
  TColor Color = clNone;  // the series colour when none
  TSDrawGradient Gradient;
  TSDrawPen Pen;
  int HorizSize = 4;
  int VertSize = 4;
  TSeriesPointerStyle Style = TSeriesPointerStyle::psRectangle;
  int Transparency = 0;
  bool Visible = false;
};

// Fills a path with a brush and, when visible, its gradient over ABounds; the colour
// AColor stands in for the brush's own colour (series colours, shape colours).
void FillWithBrush(QPainter& APainter, const QPainterPath& APath, const TSDrawBrush& ABrush,
                   const TSDrawGradient* AGradient, TColor AColor);
// The outline of a pointer of the given style centred on ACenter.
QPainterPath PointerPath(TSeriesPointerStyle AStyle, QPointF ACenter, double AHalfWidth, double AHalfHeight);
// One pointer symbol centred on ACenter in AColor (the point's colour): fill, gradient
// ending in that colour, transparency and outline, as a series draws its points.
void DrawPointerSymbol(QPainter& APainter, const TSDrawPointer& APointer, QPointF ACenter, TColor AColor);
// A colour made lighter or darker by a fixed amount per channel (3D faces, bevels).
TColor ShadeColor(TColor AColor, int AAmount);
inline constexpr int ChartDarkenAmount = 32;
inline constexpr int ChartBrightenAmount = 64;
