// The three-colour gradient box.
#include "gui/gradientpaintbox.h"

#include <QPainter>

#include "foundation/color.h"

// update() only schedules a paint, so setting several colours in a row costs one repaint.
void TSGradientPaintBox::SetStartColor(TColor AColor) {
  FStartColor = AColor;
  update();
}

void TSGradientPaintBox::SetMiddleColor(TColor AColor) {
  FMiddleColor = AColor;
  update();
}

void TSGradientPaintBox::SetEndColor(TColor AColor) {
  FEndColor = AColor;
  update();
}

void TSGradientPaintBox::SetHorizontal(bool AHorizontal) {
  FHorizontal = AHorizontal;
  update();
}

// Both parts share the middle colour where they meet. The second part takes what the integer
// division leaves, so no column is lost: a width of 101 splits into 50 and 51.
void TSGradientPaintBox::PaintGradient(QPainter& APainter, const QRect& ARect) const {
  if (FHorizontal) {
    const int half = ARect.width() / 2;
    FillGradient(APainter, QRect(ARect.left(), ARect.top(), half, ARect.height()), FStartColor, FMiddleColor, true);
    FillGradient(APainter, QRect(ARect.left() + half, ARect.top(), ARect.width() - half, ARect.height()),
                 FMiddleColor, FEndColor, true);
  } else {
    const int half = ARect.height() / 2;
    FillGradient(APainter, QRect(ARect.left(), ARect.top(), ARect.width(), half), FStartColor, FMiddleColor, false);
    FillGradient(APainter, QRect(ARect.left(), ARect.top() + half, ARect.width(), ARect.height() - half),
                 FMiddleColor, FEndColor, false);
  }
}

// Paints the whole box even for a partial exposure, because the colour at a point depends on the
// full extent; the painter clips the rest.
void TSGradientPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintGradient(painter, rect());
}
