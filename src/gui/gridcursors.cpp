// Pictures of the grid's own cursors, drawn once when first asked for.
#include "gui/gridcursors.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace {

// An arrow pointing north, east, south or west (0..3) in a 32-pixel cursor.
QCursor MoveCursor(int ADirection) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(16, 16);
  // Positive angles turn clockwise here because y grows downwards, so one drawing serves all four
  // directions: 1 means 90 degrees and carries the tip from (0, -12) to (12, 0), the east.
  p.rotate(90 * ADirection);
  const QPolygon arrow({QPoint(0, -12), QPoint(8, -2), QPoint(3, -2), QPoint(3, 10),
                        QPoint(-3, 10), QPoint(-3, -2), QPoint(-8, -2)});
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::black);
  p.drawPolygon(arrow);
  // Painting ends before the pixmap goes into the cursor. The hot spot is the middle of the
  // picture, not the tip of the arrow.
  p.end();
  return QCursor(pixmap, 16, 16);
}

}  // namespace

QCursor ScreenCursor(int AId) {
  // Filled on demand, since a pixmap needs the running application. An unknown number is stored as
  // well, as an arrow.
  static QHash<int, QCursor> cursors;
  if (const auto found = cursors.constFind(AId); found != cursors.constEnd()) return *found;
  QCursor cursor;
  switch (AId) {
    case crGridSize: cursor = QCursor(Qt::SplitHCursor); break;
    case crGridMoveN: cursor = MoveCursor(0); break;
    case crGridMoveE: cursor = MoveCursor(1); break;
    case crGridMoveS: cursor = MoveCursor(2); break;
    case crGridMoveW: cursor = MoveCursor(3); break;
    case crGridNoDrop:
    case crOleDrag1: cursor = QCursor(Qt::ForbiddenCursor); break;
    case crOleDrag2: cursor = QCursor(Qt::DragMoveCursor); break;
    case crOleDrag3: cursor = QCursor(Qt::DragCopyCursor); break;
    case crOleDrag4: cursor = QCursor(Qt::DragMoveCursor); break;
    default: cursor = QCursor(Qt::ArrowCursor); break;
  }
  cursors.insert(AId, cursor);
  return cursor;
}
