// The grid's drop marker: a child that shows the tinted picture under the drop position
// and passes drags over it on to the grid.
#pragma once

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "gui/dragobject.h"
#include "gui/grid.h"

class TSGridDropImage : public QWidget {
 public:
  explicit TSGridDropImage(TSGrid* AGrid) : QWidget(AGrid), FGrid(AGrid) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
  }
  QPixmap Picture;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, Picture);
  }
  void dragEnterEvent(QDragEnterEvent* AEvent) override {
    if (TSDragObjectEx::Current()) AEvent->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* AEvent) override {
    bool accept = false;
    const QPoint p = AEvent->position().toPoint() + pos();
    FGrid->DragOver(TSDragObjectEx::Current(), p.x(), p.y(), accept);
    AEvent->setAccepted(accept);
  }
  void dropEvent(QDropEvent* AEvent) override {
    const QPoint p = AEvent->position().toPoint() + pos();
    FGrid->DragDrop(TSDragObjectEx::Current(), p.x(), p.y());
    AEvent->acceptProposedAction();
  }

 private:
  TSGrid* FGrid;
};
