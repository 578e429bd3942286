// The flat one-pixel border of the database grid, the property inspector and the SQL
// editor frame.
#pragma once

#include <QColor>

class QFrame;
class QWidget;

// The colour of the flat border: the window-frame colour.
QColor GetFlatBorderColor(const QWidget* AControl);
// Gives a framed control a flat one-pixel border in that colour.
void PaintFlatBorder(QFrame& AControl);
