// The flat border.
#include "gui/flatborder.h"

#include <QFrame>

#include "foundation/color.h"

QColor GetFlatBorderColor(const QWidget*) {
  constexpr TColor clWindowFrame = clSystemColor | 6;
  return ColorToQColor(clWindowFrame);
}

void PaintFlatBorder(QFrame& AControl) {
  AControl.setFrameStyle(QFrame::Box | QFrame::Plain);
  AControl.setLineWidth(1);
  QPalette palette = AControl.palette();
  // A plain frame is drawn in the foreground colour.
  palette.setColor(QPalette::WindowText, GetFlatBorderColor(&AControl));
  AControl.setPalette(palette);
}
