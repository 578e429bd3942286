// The chart's room: a scroll area without focus or frame that follows its chart's visibility.
#include "gui/chartroom.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

TSChartRoom::TSChartRoom(QWidget* AParent) : QScrollArea(AParent) {
  setObjectName(QStringLiteral("TeeChartRoom"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setWidgetResizable(false);
  horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
  verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  hide();
}

void TSChartRoom::SetView(QWidget* AView) {
  const bool hidden = AView->isHidden();
  setWidget(AView);
  // The chart paints every pixel of itself.
  AView->setAutoFillBackground(false);
  AView->setVisible(!hidden);
  setVisible(!hidden);
}

QSize TSChartRoom::CanvasSize(QSize ARoom, QSize ALeast) const {
  const int across = verticalScrollBar()->sizeHint().width();
  const int down = horizontalScrollBar()->sizeHint().height();
  // A bar takes its room from the other way, where it may call for the other bar.
  bool wide = ARoom.width() < ALeast.width();
  bool tall = ARoom.height() < ALeast.height();
  tall = tall || (wide && ARoom.height() - down < ALeast.height());
  wide = wide || (tall && ARoom.width() - across < ALeast.width());
  return {std::max({1, ARoom.width() - (tall ? across : 0), ALeast.width()}),
          std::max({1, ARoom.height() - (wide ? down : 0), ALeast.height()})};
}

bool TSChartRoom::eventFilter(QObject* AObject, QEvent* AEvent) {
  const bool result = QScrollArea::eventFilter(AObject, AEvent);
  if (AObject == widget()) {
    if (AEvent->type() == QEvent::ShowToParent) show();
    else if (AEvent->type() == QEvent::HideToParent) hide();
  }
  return result;
}
