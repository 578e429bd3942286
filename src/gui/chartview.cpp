// The chart widget: painting and input handed to its owner.
#include "gui/chartview.h"

#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

TSChartView::TSChartView(QWidget* AParent) : QWidget(AParent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
}

bool TSChartView::event(QEvent* AEvent) {
  // The chart keeps Tab: it steps between pies and leaves the chart itself.
  if (AEvent->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(AEvent);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(AEvent);
}

void TSChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (OnPaint)
    OnPaint(painter, rect());
  else
    painter.fillRect(rect(), palette().window());
}

void TSChartView::mousePressEvent(QMouseEvent* AEvent) {
  setFocus(Qt::MouseFocusReason);
  const QPoint p = AEvent->position().toPoint();
  if (OnMouseDown) OnMouseDown(AEvent->button(), AEvent->modifiers(), p.x(), p.y());
}

void TSChartView::mouseReleaseEvent(QMouseEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  if (OnMouseUp) OnMouseUp(AEvent->button(), AEvent->modifiers(), p.x(), p.y());
}

void TSChartView::mouseMoveEvent(QMouseEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  if (OnMouseMove) OnMouseMove(AEvent->modifiers(), p.x(), p.y());
}

void TSChartView::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  if (OnDoubleClick) OnDoubleClick(AEvent->button(), AEvent->modifiers(), p.x(), p.y());
}

void TSChartView::leaveEvent(QEvent*) {
  if (OnMouseLeave) OnMouseLeave();
}

void TSChartView::keyPressEvent(QKeyEvent* AEvent) {
  int key = AEvent->key();
  // Shift+Tab arrives as Backtab; the owner sees Tab with Shift, as the keyboard gave it.
  if (key == Qt::Key_Backtab) key = Qt::Key_Tab;
  if (OnKeyDown && OnKeyDown(key, AEvent->modifiers())) {
    AEvent->accept();
    return;
  }
  QWidget::keyPressEvent(AEvent);
}

void TSChartView::wheelEvent(QWheelEvent* AEvent) {
  // A turn of the wheel is a press of the Down or Up key, with the same shift state.
  const int delta = AEvent->angleDelta().y();
  if (delta != 0 && OnKeyDown) OnKeyDown(delta < 0 ? Qt::Key_Down : Qt::Key_Up, AEvent->modifiers());
  AEvent->accept();
}

void TSChartView::resizeEvent(QResizeEvent*) {
  if (OnResize) OnResize();
}

// A pop-up menu over the chart leaves the chart the control the user is in: its opening
// and closing are no exit and entry, or the part the menu was opened on would be forgotten
// before one of its items acts on it.
void TSChartView::focusInEvent(QFocusEvent* AEvent) {
  QWidget::focusInEvent(AEvent);
  if (OnEnter && AEvent->reason() != Qt::PopupFocusReason) OnEnter();
}

void TSChartView::focusOutEvent(QFocusEvent* AEvent) {
  QWidget::focusOutEvent(AEvent);
  if (OnExit && AEvent->reason() != Qt::PopupFocusReason) OnExit();
}

// A drag is taken only when the owner says so at the place it is over.
void TSChartView::dragEnterEvent(QDragEnterEvent* AEvent) {
  if (OnDragOver) AEvent->acceptProposedAction();
  else AEvent->ignore();
}

void TSChartView::dragMoveEvent(QDragMoveEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  AEvent->setAccepted(OnDragOver && OnDragOver(p.x(), p.y()));
}

void TSChartView::dropEvent(QDropEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  if (OnDragDrop) OnDragDrop(p.x(), p.y());
  AEvent->acceptProposedAction();
}
