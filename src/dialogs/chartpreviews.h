// The pictures of the chart frames' owner-drawn lists, drawn with the chart renderer's
// own objects so that an entry shows what the chart will draw.
#pragma once

#include <QRect>

#include "foundation/color.h"
#include "formats/formattypes.h"

class QImage;
class QPainter;
class QWidget;
class TSDrawGradient;

// The background of an entry that shows nothing (a disabled list, no item).
void DrawEmptyChartItem(QPainter& APainter, const QRect& ARect);
// A horizontal line of the pen style across the item, inset by AInset and AEndInset.
void DrawChartPenItem(QPainter& APainter, const QRect& ARect, TColor AColor, TPenStyle AStyle, bool ASmallDots,
                      int AInset, int AEndInset);
// The pattern ABrushId in AColor on ABackColor.
void DrawChartBrushItem(QPainter& APainter, const QRect& ARect, int ABrushId, TColor AColor, TColor ABackColor);
// A texture or user picture, tiled.
void DrawChartTextureItem(QPainter& APainter, const QRect& ARect, const QImage& AImage);
// The gradient turned to ADirection.
void DrawChartGradientItem(QPainter& APainter, const QRect& ARect, const TSDrawGradient& AGradient,
                           TSChartGradientDirection ADirection);
// A point symbol of the style, ASize by ASize pixels, centred in the item.
void DrawChartPointerItem(QPainter& APainter, const QRect& ARect, TSeriesPointerStyle AStyle, int ASize);
