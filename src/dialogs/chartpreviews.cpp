// List entry pictures of the chart frames, on the renderer's pens, brushes, gradients and
// pointers.
#include "dialogs/chartpreviews.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "charts/chartpictures.h"
#include "charts/drawelements.h"

namespace {
// The point symbol previews draw every symbol in one fixed colour (red, as a TColor), so
// that the list shows shapes, not the series colours.
constexpr TColor PointerPreviewColor = 0x0000FF;
}  // namespace

void DrawEmptyChartItem(QPainter& APainter, const QRect& ARect) {
  APainter.fillRect(ARect, QApplication::palette().color(QPalette::Button));
}

void DrawChartPenItem(QPainter& APainter, const QRect& ARect, TColor AColor, TPenStyle AStyle, bool ASmallDots,
                      int AInset, int AEndInset) {
  TSDrawPen pen;
  pen.Color = AColor;
  pen.Style = ASmallDots ? TPenStyle::psSolid : AStyle;
  pen.SmallDots = ASmallDots;
  pen.EndStyle = TPenEndStyle::esFlat;
  const QRect r = ARect.adjusted(AInset + AEndInset, AInset, -(AInset + AEndInset), -AInset);
  const int y = r.top() + r.height() / 2;
  APainter.setPen(pen.ToQPen());
  APainter.drawLine(r.left(), y, r.right(), y);
}

void DrawChartBrushItem(QPainter& APainter, const QRect& ARect, int ABrushId, TColor AColor, TColor ABackColor) {
  TSDrawBrush brush;
  brush.Image = LoadChartBrushBitmap(ABrushId);
  brush.BackColor = ABackColor;
  QPainterPath path;
  path.addRect(QRectF(ARect));
  APainter.setBrushOrigin(ARect.topLeft());
  FillWithBrush(APainter, path, brush, nullptr, AColor);
}

void DrawChartTextureItem(QPainter& APainter, const QRect& ARect, const QImage& AImage) {
  TSDrawBrush brush;
  brush.Image = AImage;
  QPainterPath path;
  path.addRect(QRectF(ARect));
  APainter.setBrushOrigin(ARect.topLeft());
  FillWithBrush(APainter, path, brush, nullptr, clNone);
}

void DrawChartGradientItem(QPainter& APainter, const QRect& ARect, const TSDrawGradient& AGradient,
                           TSChartGradientDirection ADirection) {
  TSDrawGradient gradient = AGradient;
  gradient.Visible = true;
  gradient.Direction = ADirection;
  APainter.fillRect(ARect, gradient.ToQBrush(QRectF(ARect)));
}

void DrawChartPointerItem(QPainter& APainter, const QRect& ARect, TSeriesPointerStyle AStyle, int ASize) {
  TSDrawPointer pointer;
  pointer.Style = AStyle;
  pointer.Visible = true;
  pointer.HorizSize = ASize;
  pointer.VertSize = ASize;
  // Full gradient, from white to the symbol's colour.
  pointer.Gradient.Visible = true;
  pointer.Gradient.StartColor = 0xFFFFFF;
  pointer.Pen.Color = 0x000000;
  APainter.setRenderHint(QPainter::Antialiasing, false);
  DrawPointerSymbol(APainter, pointer, QRectF(ARect).center(), PointerPreviewColor);
}
