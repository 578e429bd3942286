// TSTableSizeFrame, the grid in the drop-down of the insert-table button: the cells from the
// top-left corner to the one under the mouse are highlighted, the panel below reads
// "rows x columns", and the grid grows by a column or a row when the mouse passes its right
// or bottom edge. Moving onto the panel or outside cancels ("Annulla").
#pragma once

#include <functional>

#include "gui/frame.h"

class QLabel;
class TSTableSizeGrid;

class TSTableSizeFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSTableSizeFrame(QWidget* AParent = nullptr);

  TSTableSizeGrid* grTableSize = nullptr;
  QLabel* pnlTableSize = nullptr;

  // Ready for a new drop-down: not cancelled, not clicked, cell (0, 0) selected.
  void Init();
  void SetSize(int AColCount, int ARowCount);
  int ColCount() const;
  int RowCount() const;
  int SelectedCol() const;
  int SelectedRow() const;
  bool Cancelled() const { return FCancelled; }
  bool NoSelection() const { return FNoSelection; }
  // The grid was clicked since Init (the drop-down then closes).
  bool Clicked() const { return FClicked; }

  // The mouse at (AX, AY) in the grid's coordinates, outside the grid included.
  void grTableSizeMouseMove(int AX, int AY);
  void grTableSizeSelectCell();
  void pnlTableSizeMouseMove();
  void grTableSizeClick();

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  void EnterNoSelection();
  void PlacePanel();

  bool FCancelled = false;
  bool FNoSelection = false;
  bool FClicked = false;
};

// The cells of the picker, drawn by the frame's rules.
class TSTableSizeGrid : public QWidget {
  Q_OBJECT

 public:
  TSTableSizeGrid(TSTableSizeFrame* AFrame, QWidget* AParent);
  int ColCount = 5;
  int RowCount = 4;
  int Col = 0;
  int Row = 0;
  bool ShowSelection = true;
  int CellSize() const;
  // Resizes the grid to its cells.
  void UpdateSize();
  // The cell at a point of the grid's area (clamped to the grid).
  QPoint CellAt(int AX, int AY) const;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;

 private:
  TSTableSizeFrame* FFrame;
};
