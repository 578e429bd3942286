/*
 * Lets the user choose a table's rows and columns by pointing at a grid of cells. Mouse moves come
 * either from the grid itself or through the event filter on the host window, and both end in
 * grTableSizeMouseMove, which grows the grid if needed, stores the cell and refreshes the panel
 * text. The result stays in Col, Row and the cancelled, clicked and no-selection flags, where the
 * owner can read it after the drop-down has closed. Init has to run before the frame is reused,
 * because those flags keep their last values.
 */
#include "gui/tablesizeframe.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>

namespace {
const QString TableSizeCancelText = QStringLiteral("Annulla");
constexpr int TableSizeCellPixels = 24;
}  // namespace

TSTableSizeFrame::TSTableSizeFrame(QWidget* AParent) : TSFrame(AParent) {
  grTableSize = new TSTableSizeGrid(this, this);
  pnlTableSize = new QLabel(QStringLiteral("1 x 1"), this);
  pnlTableSize->setAlignment(Qt::AlignCenter);
  pnlTableSize->setMouseTracking(true);
  pnlTableSize->installEventFilter(this);
  setMouseTracking(true);
  // Comes last because it lays out both the grid and the panel, so the two must already exist.
  SetSize(5, 4);
}

int TSTableSizeFrame::ColCount() const { return grTableSize->ColCount; }
int TSTableSizeFrame::RowCount() const { return grTableSize->RowCount; }
int TSTableSizeFrame::SelectedCol() const { return grTableSize->Col; }
int TSTableSizeFrame::SelectedRow() const { return grTableSize->Row; }

void TSTableSizeFrame::Init() {
  FCancelled = false;
  FClicked = false;
  FNoSelection = false;
  grTableSize->ShowSelection = true;
  grTableSize->Col = 0;
  grTableSize->Row = 0;
  grTableSizeSelectCell();
}

void TSTableSizeFrame::SetSize(int AColCount, int ARowCount) {
  // At least one cell remains whatever is asked for, and a selected cell beyond the new size is
  // pulled back to the last column or row.
  grTableSize->ColCount = std::max(1, AColCount);
  grTableSize->RowCount = std::max(1, ARowCount);
  grTableSize->Col = std::min(grTableSize->Col, grTableSize->ColCount - 1);
  grTableSize->Row = std::min(grTableSize->Row, grTableSize->RowCount - 1);
  grTableSize->UpdateSize();
  PlacePanel();
}

void TSTableSizeFrame::PlacePanel() {
  const int panelHeight = fontMetrics().height() + ScaledPixels(4);
  pnlTableSize->setGeometry(0, grTableSize->height(), grTableSize->width(), panelHeight);
  // The frame sizes itself to the grid and the panel.
  setFixedSize(grTableSize->width(), grTableSize->height() + panelHeight);
  if (auto* menu = qobject_cast<QMenu*>(window()); menu && menu->isVisible()) menu->adjustSize();
}

void TSTableSizeFrame::EnterNoSelection() {
  FNoSelection = true;
  grTableSize->ShowSelection = false;
  pnlTableSize->setText(TableSizeCancelText);
  grTableSize->update();
}

// Coordinates left of or above the grid drop the selection but leave FCancelled alone; only the
// panel sets that. A later move back into the grid clears both flags.
void TSTableSizeFrame::grTableSizeMouseMove(int AX, int AY) {
  if (AX < 0 || AY < 0) {
    if (!FNoSelection) EnterNoSelection();
    return;
  }
  // One event adds at most one column and one row. With cells of 24 pixels, five columns are 126
  // pixels wide, so a move to x = 126 adds a sixth and CellAt then gives 126 / 25 = 5, the new
  // column.
  bool resized = false;
  if (AX >= grTableSize->width()) {
    ++grTableSize->ColCount;
    resized = true;
  }
  if (AY >= grTableSize->height()) {
    ++grTableSize->RowCount;
    resized = true;
  }
  if (resized) {
    grTableSize->UpdateSize();
    PlacePanel();
  }
  const QPoint cell = grTableSize->CellAt(AX, AY);
  if (cell.x() != grTableSize->Col || cell.y() != grTableSize->Row || FNoSelection) {
    FNoSelection = false;
    grTableSize->ShowSelection = true;
    grTableSize->Col = cell.x();
    grTableSize->Row = cell.y();
    grTableSizeSelectCell();
  }
  FCancelled = false;
}

void TSTableSizeFrame::grTableSizeSelectCell() {
  grTableSize->update();
  // Rows come first: Col 2 and Row 1 read "2 x 3".
  if (!FNoSelection) pnlTableSize->setText(QStringLiteral("%1 x %2").arg(grTableSize->Row + 1).arg(grTableSize->Col + 1));
}

void TSTableSizeFrame::pnlTableSizeMouseMove() {
  FNoSelection = true;
  FCancelled = true;
  grTableSize->ShowSelection = false;
  grTableSize->update();
  pnlTableSize->setText(TableSizeCancelText);
}

void TSTableSizeFrame::grTableSizeClick() {
  FClicked = true;
  // Hosted in a drop-down, the click ends it.
  if (auto* menu = qobject_cast<QMenu*>(window())) menu->close();
}

void TSTableSizeFrame::showEvent(QShowEvent* AEvent) {
  TSFrame::showEvent(AEvent);
  // A drop-down receives every mouse move while it is open, also those outside it: they
  // reach the grid in its own coordinates.
  if (window() != this) window()->installEventFilter(this);
}

bool TSTableSizeFrame::eventFilter(QObject* AObject, QEvent* AEvent) {
  if (AEvent->type() == QEvent::MouseMove) {
    if (AObject == pnlTableSize) {
      pnlTableSizeMouseMove();
    } else if (AObject == window()) {
      const QPoint at = grTableSize->mapFromGlobal(static_cast<QMouseEvent*>(AEvent)->globalPosition().toPoint());
      // Moves over the panel are left out here. They lie below the grid and would otherwise add a
      // row each time the mouse crossed the panel.
      if (!pnlTableSize->geometry().contains(grTableSize->mapTo(this, at))) grTableSizeMouseMove(at.x(), at.y());
    }
  } else if (AEvent->type() == QEvent::MouseButtonRelease && AObject == pnlTableSize) {
    // A click on "Annulla" closes the drop-down without a table.
    FCancelled = true;
    if (auto* menu = qobject_cast<QMenu*>(window())) menu->close();
  }
  return TSFrame::eventFilter(AObject, AEvent);
}

TSTableSizeGrid::TSTableSizeGrid(TSTableSizeFrame* AFrame, QWidget* AParent) : QWidget(AParent), FFrame(AFrame) {
  setMouseTracking(true);
}

int TSTableSizeGrid::CellSize() const { return FFrame->ScaledPixels(TableSizeCellPixels); }

// With 24 pixel cells, five columns by four rows take 5 * 25 + 1 = 126 by 4 * 25 + 1 = 101 pixels.
void TSTableSizeGrid::UpdateSize() {
  // One pixel of grid line between and around the cells.
  setFixedSize(ColCount * (CellSize() + 1) + 1, RowCount * (CellSize() + 1) + 1);
}

QPoint TSTableSizeGrid::CellAt(int AX, int AY) const {
  const int step = CellSize() + 1;
  return {std::clamp(AX / step, 0, ColCount - 1), std::clamp(AY / step, 0, RowCount - 1)};
}

void TSTableSizeGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  const int step = CellSize() + 1;
  painter.setPen(palette().color(QPalette::Mid));
  for (int row = 0; row < RowCount; ++row) {
    for (int column = 0; column < ColCount; ++column) {
      const QRect cell(column * step + 1, row * step + 1, CellSize(), CellSize());
      const bool selected = ShowSelection && column <= Col && row <= Row;
      painter.setBrush(palette().color(selected ? QPalette::Highlight : QPalette::Base));
      painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }
  }
}

void TSTableSizeGrid::mouseMoveEvent(QMouseEvent* AEvent) {
  const QPoint at = AEvent->position().toPoint();
  FFrame->grTableSizeMouseMove(at.x(), at.y());
}

void TSTableSizeGrid::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton) FFrame->grTableSizeClick();
}
