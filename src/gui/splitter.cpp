// The splitter: dragging, the attached control's visibility, caption and close button.
#include "gui/splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

// Mouse events drive either a drag, which resizes the attached control from the size it had at the
// press, or a click on the close button, which hides both through setVisible. ButtonRect computes
// and caches the button's rectangle, and IsOnButton tests against that cache, so handlers call
// them in that order. The pressed and hover flags they leave behind decide how PaintButton colours
// the cross.
TSSplitter::TSSplitter(Qt::Edge AAlign, QWidget* AParent) : QWidget(AParent), FAlign(AAlign) {
  setMouseTracking(true);
  setCursor(IsHorizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
  if (IsHorizontal())
    setFixedHeight(3);
  else
    setFixedWidth(3);
}

QSize TSSplitter::sizeHint() const { return IsHorizontal() ? QSize(100, height()) : QSize(width(), 100); }

void TSSplitter::setVisible(bool AVisible) {
  // FVisible holds the last requested state, not what Qt reports. A repeated request reaches only
  // the base class: the control is left alone and OnChangeVisible does not run.
  if (AVisible == FVisible) {
    QWidget::setVisible(AVisible);
    return;
  }
  FVisible = AVisible;
  QWidget* parent = parentWidget();
  const bool redraw = parent && parent->isVisible();
  // Painting of the parent is held back so that the splitter and the control appear or vanish in
  // one redraw.
  if (redraw) parent->setUpdatesEnabled(false);
  if (AVisible) {
    if (FControl) FControl->setVisible(true);
    QWidget::setVisible(true);
  } else {
    QWidget::setVisible(false);
    if (FControl) FControl->setVisible(false);
  }
  if (redraw) {
    parent->setUpdatesEnabled(true);
    parent->update();
  }
  if (OnChangeVisible) OnChangeVisible();
}

void TSSplitter::SetAllowDrag(bool AAllowDrag) {
  if (AAllowDrag == FAllowDrag) return;
  FAllowDrag = AAllowDrag;
  // The cursor depends on FAllowDrag, so it is refreshed now rather than at the next mouse move.
  IsOnButton(mapFromGlobal(QCursor::pos()));
}

void TSSplitter::SetShowButton(bool AShowButton) {
  FShowButton = AShowButton;
  update();
}

void TSSplitter::SetCaption(const QString& ACaption) {
  if (!IsHorizontal()) return;
  FCaption = ACaption;
  update();
}

// A horizontal splitter 200 wide and 20 high gets a button from (180, 2) to (195, 17), a square of
// 16 pixels. At the initial height of 3 the rectangle is invalid, so no button is painted or hit.
QRect TSSplitter::ButtonRect() {
  FLastKnownButtonRect = FShowButton ? QRect(QPoint(width() - height(), 2), QPoint(width() - 4 - 1, height() - 2 - 1))
                                     : QRect();
  return FLastKnownButtonRect;
}

bool TSSplitter::IsOnButton(const QPoint& APoint) {
  if (!FShowButton) return false;
  const QRect r = FLastKnownButtonRect;
  const bool across = IsHorizontal() ? APoint.x() >= r.left() && APoint.x() <= r.right()
                                     : APoint.y() >= r.top() && APoint.y() <= r.bottom();
  // Besides answering the hit test this sets the cursor. Without dragging the whole strip shows
  // the button cursor; otherwise only the stretch along the button does.
  if (!FAllowDrag || across)
    setCursor(FButtonCursor);
  else if (!FIsMouseDown)
    setCursor(IsHorizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
  return r.isValid() && r.contains(APoint);
}

int TSSplitter::ControlSize() const {
  if (!FControl) return 0;
  return IsHorizontal() ? FControl->height() : FControl->width();
}

void TSSplitter::SetControlSize(int ASize) {
  if (!FControl) return;
  const int size = std::max(ASize, MinSize);
  if (IsHorizontal())
    FControl->setFixedHeight(size);
  else
    FControl->setFixedWidth(size);
}

void TSSplitter::mouseMoveEvent(QMouseEvent* AEvent) {
  const bool oldOnButton = FIsOnButton, oldMouseDown = FIsMouseDown;
  FIsOnButton = false;
  if (!(AEvent->buttons() & Qt::LeftButton)) FIsMouseDown = false;
  if (FAllowDrag) {
    if (FDragging) {
      // Global coordinates are needed because the splitter itself moves while the control is
      // resized. Measuring from the press keeps steps from adding up: on a right-edge splitter a
      // start size of 200 and a move of 30 to the left give 230.
      const QPoint delta = AEvent->globalPosition().toPoint() - FDragStart;
      int step = IsHorizontal() ? delta.y() : delta.x();
      // The control grows towards the splitter: away from its own side.
      if (FAlign == Qt::RightEdge || FAlign == Qt::BottomEdge) step = -step;
      SetControlSize(FDragStartSize + step);
    }
    ButtonRect();
    FIsOnButton = IsOnButton(AEvent->position().toPoint());
  }
  if (oldOnButton != FIsOnButton || oldMouseDown != FIsMouseDown) update();
}

void TSSplitter::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton || !isEnabled()) return;
  ButtonRect();
  // A press on the button starts a possible click and returns before FDragging is set, so the two
  // never begin together.
  FIsMouseDown = IsOnButton(AEvent->position().toPoint());
  if (FIsMouseDown) {
    update();
    return;
  }
  if (!FAllowDrag) return;
  FDragging = true;
  FDragStart = AEvent->globalPosition().toPoint();
  FDragStartSize = ControlSize();
}

void TSSplitter::mouseReleaseEvent(QMouseEvent* AEvent) {
  FDragging = false;
  if (AEvent->button() != Qt::LeftButton) return;
  // A click counts only when both press and release hit the button. It is worked out before
  // FIsMouseDown is cleared.
  const bool click = FIsMouseDown && IsOnButton(AEvent->position().toPoint());
  FIsMouseDown = false;
  update();
  if (click) CloseButtonClick();
}

void TSSplitter::leaveEvent(QEvent* AEvent) {
  FIsOnButton = false;
  update();
  QWidget::leaveEvent(AEvent);
}

void TSSplitter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (!FCaption.isEmpty()) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
  }
  PaintButton(painter);
}

void TSSplitter::PaintButton(QPainter& APainter) {
  const QRect r = ButtonRect();
  if (!FShowButton || !isVisible() || !isEnabled() || !r.isValid()) return;
  const bool down = FIsOnButton && FIsMouseDown;
  QColor background = palette().color(QPalette::Window);
  QColor cross = palette().color(QPalette::ButtonText);
  if (FIsOnButton) {
    background = palette().color(down ? QPalette::Dark : QPalette::Highlight);
    cross = palette().color(QPalette::HighlightedText);
  }
  APainter.fillRect(r, background);
  // Two diagonals two pixels thick, inside a quarter margin of the square.
  int left = r.left() + r.width() / 4, top = r.top() + r.width() / 4;
  int right = r.left() + r.width() - r.width() / 4;
  // The span is made even. For the 16-pixel square at (180, 2) left is 184, top 6, right 192 and
  // bottom 13, so each stroke runs over 8 pixels.
  if ((right - left) % 2 != 0) --right;
  const int bottom = right + top - left - 1;
  APainter.setPen(QPen(cross, 1));
  APainter.drawLine(left, top, right - 1, bottom);
  APainter.drawLine(left + 1, top, right, bottom);
  APainter.drawLine(left, bottom - 1, right - 1, top - 1);
  APainter.drawLine(left + 1, bottom - 1, right, top - 1);
}
