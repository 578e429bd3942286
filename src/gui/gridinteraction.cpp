// The grid's answers to keys, pointer and drags: state changes and events for the owner.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/color.h"
#include "gui/grid.h"
#include "gui/griddropimage.h"
#include "gui/gridcursors.h"
#include "gui/keyboardmenu.h"

namespace {

// A null cell counts as no check box, because dynamic_cast of a null pointer gives null.
bool IsCheckBox(const TSGridCell* ACell) { return dynamic_cast<const TSCheckBoxGridCell*>(ACell); }
int GridCellCenterX(const TSGridCell* ACell) { return (ACell->PaintRect().Left + ACell->PaintRect().Right) / 2; }
int GridCellCenterY(const TSGridCell* ACell) { return (ACell->PaintRect().Top + ACell->PaintRect().Bottom) / 2; }

// The states a key's shift state gives it while the key is processed.
void IncludeKeyShiftStates(TSGridStates& AStates, int AKey, Qt::KeyboardModifiers AShift) {
  // Ctrl+Space gives gsCtrlDown and gsKeepSelection, Shift+Down gives gsShiftDown and
  // gsKeepSelection, and Ctrl+Down gives gsKeepSelection alone. The first two states end with the
  // key press or wheel step, while gsKeepSelection stays until KeyUp or the end of the wheel turn.
  const bool ctrl = AShift.testFlag(Qt::ControlModifier);
  const bool shift = AShift.testFlag(Qt::ShiftModifier);
  if (ctrl && AKey == Qt::Key_Space) AStates.Include(TSGridState::gsCtrlDown);
  if (shift && (AKey == Qt::Key_PageUp || AKey == Qt::Key_PageDown || AKey == Qt::Key_End ||
                AKey == Qt::Key_Home || AKey == Qt::Key_Up || AKey == Qt::Key_Down))
    AStates.Include(TSGridState::gsShiftDown);
  if (shift || ctrl) AStates.Include(TSGridState::gsKeepSelection);
}

const char* const GridDragMimeType = "application/x-ulmaro-grid-cell";
// The platform drag while QDrag::exec runs, null otherwise. DragOver reaches it through this
// pointer to change the drag's cursor.
QDrag* RunningDrag = nullptr;

}  // namespace

// ------------------------------------------------------------------------------- keys

void TSGrid::keyPressEvent(QKeyEvent* AEvent) {
  // Esc is no key of the grid's: the dialog it stands in cancels with it.
  if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
    AEvent->ignore();
    return;
  }
  KeyDown(AEvent->key(), AEvent->modifiers());
  AEvent->accept();  // the grid consumes every other key
}

void TSGrid::keyReleaseEvent(QKeyEvent* AEvent) {
  // A held key sends repeated releases. Without this test a held Space would raise the space event
  // again and again, and gsKeepSelection would end while the key is still down.
  if (AEvent->isAutoRepeat()) return;
  KeyUp(AEvent->key(), AEvent->modifiers());
}

// Qt asks here before it delivers Tab as a key press. The answer false makes it go on to
// keyPressEvent, and KeyDown or ProcessKey then calls the base class when the focus should really
// leave the grid.
bool TSGrid::focusNextPrevChild(bool ANext) {
  Q_UNUSED(ANext);
  return false;  // Tab first moves between row sets (KeyDown)
}

void TSGrid::KeyDown(int AKey, Qt::KeyboardModifiers AShift) {
  // The destructor runs on every way out, the early return and an exception included, so the two
  // states never outlast one key press. gsKeepSelection is left out on purpose: it lasts until the
  // key is released.
  struct Finally {
    TSGrid* Grid;
    ~Finally() { Grid->States -= {TSGridState::gsCtrlDown, TSGridState::gsShiftDown}; }
  } finally{this};
  if (!hasFocus() || !FFocusedGridRowSet) {
    // With no row set to move to, Tab must still lead out of the grid, and the arrows still
    // walk the cells.
    if (hasFocus() && (AKey == Qt::Key_Tab || AKey == Qt::Key_Backtab))
      QWidget::focusNextPrevChild(AKey == Qt::Key_Tab);
    else if (hasFocus() && (AKey == Qt::Key_Up || AKey == Qt::Key_Down))
      MoveKeyCellVertically(AKey);
    else if (hasFocus() && (AKey == Qt::Key_Left || AKey == Qt::Key_Right))
      MoveKeyCellAlongLine(AKey);
    return;
  }
  // The states must be in place before the key is processed, because ProcessKey and the paging it
  // starts read them instead of the modifiers.
  IncludeKeyShiftStates(States, AKey, AShift);
  ProcessKey(AKey);
}

void TSGrid::KeyUp(int AKey, Qt::KeyboardModifiers AShift) {
  Q_UNUSED(AShift);
  // Space acts on release: ProcessKey has drawn the check box pressed on the way down, and here
  // the box is drawn normal again before the owner hears of the key.
  if (hasFocus() && FFocusedGridRowSet && AKey == Qt::Key_Space &&
      FFocusedGridRowSet->Options.Contains(TSGridLayerOption::gloCanMark)) {
    if (FFocusedGridRow && FFocusedGridRow->CheckBoxGridCell) {
      TSGridCell* box = FFocusedGridRow->CheckBoxGridCell;
      box->States -= {TSGridCellState::gcsContentHot, TSGridCellState::gcsContentPressed};
      InvalidateGridRect(box->ContentRect());
      UpdateInvalidated();
    }
    if (OnSpaceKeyDown) OnSpaceKeyDown(FFocusedGridRowSet);
  }
  States.Exclude(TSGridState::gsKeepSelection);
}

void TSGrid::DropSelectionForPaging() {
  // Paging without Shift or Ctrl drops the selection.
  if (CanSelect() && !States.Contains(TSGridState::gsKeepSelection)) FSelectedRows->SetBits(false);
}

void TSGrid::DoFetchFromTop(TSGridRowSet* AGridRowSet, int ARowIndex) {
  // Counts requests, whether or not a handler is set. ProcessKey compares the count before and
  // after a key to learn that the rows may have been replaced, even where the focused row and its
  // index look the same.
  ++FFetchCount;
  // The selection goes before the owner is asked for rows, so the handler already works with the
  // cleared selection.
  DropSelectionForPaging();
  if (OnFetchFromTop) OnFetchFromTop(AGridRowSet, ARowIndex);
}

void TSGrid::DoFetchFromBottom(TSGridRowSet* AGridRowSet, int ARowIndex) {
  ++FFetchCount;
  DropSelectionForPaging();
  if (OnFetchFromBottom) OnFetchFromBottom(AGridRowSet, ARowIndex);
}

TSGridRow* TSGrid::LastFocusableRow(TSGridRowSet* AGridRowSet) const {
  // Searches from the end, and gives null when no row can take the focus. The children of a row
  // set are taken to be rows, as the cast is not checked.
  for (auto it = AGridRowSet->Children.rbegin(); it != AGridRowSet->Children.rend(); ++it)
    if ((*it)->CanFocus()) return static_cast<TSGridRow*>(it->get());
  return nullptr;
}

bool TSGrid::TabToRowSet(bool AForward) {
  // Looks among the siblings under the same parent, from the neighbour outwards and without
  // wrapping round. From index 1 of 4, forward tries 2 and 3, backward tries 0. The false at the
  // end tells ProcessKey to hand the focus to the next widget.
  TSGridLayer* parent = FFocusedGridRowSet->Parent;
  auto& siblings = parent->Children;
  const auto self = std::find_if(siblings.begin(), siblings.end(),
                                 [&](const auto& c) { return c.get() == FFocusedGridRowSet; });
  const int index = static_cast<int>(self - siblings.begin());
  const int count = static_cast<int>(siblings.size());
  for (int i = index + (AForward ? 1 : -1); i >= 0 && i < count; i += AForward ? 1 : -1) {
    auto* set = dynamic_cast<TSGridRowSet*>(siblings[static_cast<std::size_t>(i)].get());
    // Layers that are no row sets, sets that refuse the focus and empty sets are stepped over;
    // Row(0) below relies on the set not being empty.
    if (!set || !set->CanFocus() || set->Children.empty()) continue;
    // A set that already has a focused row gets the focus back there, any other at its first row.
    TSGridRow* row = set->FocusedGridRow() ? set->FocusedGridRow() : set->Row(0);
    SetFocusedGridRow(row);
    return true;
  }
  return false;
}

void TSGrid::ProcessKey(int AKey) {
  // The children of the set are the rows at hand, a window on its RowCount rows. That is why the
  // code tells a row's index among the children from its Position in the whole set, and asks the
  // owner for rows when a key leads out of the window.
  TSGridRowSet* rs = FFocusedGridRowSet;
  const bool hasRows = !rs->Children.empty();
  TSGridRow* first = hasRows ? rs->Row(0) : nullptr;
  TSGridRow* last = hasRows ? rs->Row(static_cast<int>(rs->Children.size()) - 1) : nullptr;
  const bool focusedVisible = FFocusedGridRow && FFocusedGridRow->IsFullyVisible();
  const bool atStart = hasRows && first->Position == 0;
  // The end is reached when the last row of the whole set is at hand and wholly in view. A last
  // row that is cut off still leads to a fetch.
  const bool atEnd = hasRows && last->IsFullyVisible() && last->Position == rs->RowCount - 1;
  const auto focusedIndexInSet = [&]() -> int {
    for (std::size_t i = 0; i < rs->Children.size(); ++i)
      if (rs->Children[i].get() == FFocusedGridRow) return static_cast<int>(i);
    return -1;
  };
  // The keyboard's cell in the focused row follows it to its new row, in its column.
  TSGridCell* key = ContextGridCell();
  // With no key cell yet this is true as well, so a move of the focused row also picks a first
  // cell in it.
  const bool keyInRow = !key || key->GridSector->GridRow() == FFocusedGridRow;
  // The column is taken as a number before anything moves, since a fetch may replace the cells and
  // leave the pointer in key useless.
  const int keyX = key ? GridCellCenterX(key) : FKeyCellX;
  const TSGridRow* beforeRow = FFocusedGridRow;
  const int beforeIndex = FFocusedRowIndex;
  const int beforeFetches = FFetchCount;
  // The old row is compared by address and not read, because it may be gone after a fetch.
  const auto rowMoved = [&] {
    return FFocusedGridRow != beforeRow || FFocusedRowIndex != beforeIndex || FFetchCount != beforeFetches;
  };
  const auto follow = [&] {
    if (!keyInRow) return;
    // SetKeyCell stores the centre of the cell it is given, so the column the move began with is
    // written back after it.
    SetKeyCell(KeyCellNear(FFocusedGridRow, keyX));
    FKeyCellX = keyX;
  };
  switch (AKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
      const bool forward = AKey == Qt::Key_Tab;
      if (!TabToRowSet(forward)) QWidget::focusNextPrevChild(forward);
      break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (OnReturnKeyDown) OnReturnKeyDown(FFocusedGridRow);
      break;
    case Qt::Key_Space:
      // With Ctrl, Space changes the selection. Without it the check box is merely drawn pressed
      // here, and KeyUp finishes the press.
      if (States.Contains(TSGridState::gsCtrlDown)) {
        UpdateRowsSelection(FFocusedRowIndex);
      } else if (FFocusedGridRow && FFocusedGridRow->CheckBoxGridCell) {
        TSGridCell* box = FFocusedGridRow->CheckBoxGridCell;
        box->States |= {TSGridCellState::gcsContentHot, TSGridCellState::gcsContentPressed};
        InvalidateGridRect(box->ContentRect());
        UpdateInvalidated();
      }
      break;
    case Qt::Key_PageUp:
      if (atStart) {
        SetFocusedGridRow(first);
      } else {
        // With top row 20, a page of 10 and the focus on a visible row 25, the focus goes to 15
        // and row 19, just above the picture, is asked for. If the focused row is out of view the
        // page counts from the top row: 20 - 10 = 10. Row 0 is the lower limit. The index is set
        // before the fetch, so the new target is known while the handler runs.
        FFocusedRowIndex = std::max(0, focusedVisible ? FFocusedRowIndex - rs->PageSize()
                                                      : rs->TopRowIndex() - rs->PageSize());
        DoFetchFromBottom(rs, rs->TopRowIndex() - 1);
      }
      break;
    case Qt::Key_PageDown:
      if (atEnd) {
        SetFocusedGridRow(LastFocusableRow(rs));
      } else {
        // From a visible row 25 with a page of 10 the focus goes to 35; in a set of 32 rows it
        // stops at 31. With top row 20 the rows are then asked for from 30, the first one after
        // the page.
        FFocusedRowIndex = focusedVisible ? std::min(FFocusedRowIndex + rs->PageSize(), rs->RowCount - 1)
                                          : rs->TopRowIndex() + rs->PageSize();
        DoFetchFromTop(rs, rs->TopRowIndex() + rs->PageSize());
      }
      break;
    case Qt::Key_End:
      if (atEnd) {
        // The last row may refuse the focus, so the nearest one before it that takes it is used.
        SetFocusedGridRow(LastFocusableRow(rs));
      } else {
        FFocusedRowIndex = rs->RowCount - 1;
        DoFetchFromBottom(rs, rs->RowCount - 1);
      }
      break;
    case Qt::Key_Home:
      if (atStart) {
        SetFocusedGridRow(first);
      } else {
        FFocusedRowIndex = 0;
        DoFetchFromTop(rs, 0);
      }
      break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (MoveKeyCellAlongLine(AKey)) break;
      // At the edge of the picture: the columns scroll, and the walk goes on in the row.
      const bool keyed = FContextByKeys;
      const int x = FKeyCellX;
      if (AKey == Qt::Key_Left && OnScrollLeft) OnScrollLeft(this);
      if (AKey == Qt::Key_Right && OnScrollRight) OnScrollRight(this);
      if (keyed && !ContextGridCell()) {
        SetKeyCell(KeyCellNear(FFocusedGridRow, x));
        FKeyCellX = x;
      }
      break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // The focused row moves within its row set as it always did, and the cell follows in
      // its column; at the set's edge, or from a cell outside it, the walk goes on to the
      // cell above or below.
      if (!keyInRow) {
        MoveKeyCellVertically(AKey);
        break;
      }
      // The index is worked out before the call, while the focused row still stands among the
      // children. It is -1 when that row is not there.
      MoveFocusedRow(AKey, rs, focusedIndexInSet());
      if (rowMoved()) follow();
      else MoveKeyCellVertically(AKey);
      break;
    }
    default:
      break;
  }
  // Up and Down have followed in their own case. These four keys leave the key cell where it is
  // when nothing moved, for example Home on the first row.
  if ((AKey == Qt::Key_PageUp || AKey == Qt::Key_PageDown || AKey == Qt::Key_Home || AKey == Qt::Key_End) &&
      rowMoved())
    follow();
}

void TSGrid::MoveFocusedRow(int AKey, TSGridRowSet* rs, int AIndexInSet) {
  switch (AKey) {
    case Qt::Key_Up: {
      const int i = AIndexInSet;
      // An index above 0 has a row before it at hand. Index 0, or -1 for a focused row that is not
      // among the children, needs rows from the owner.
      if (i > 0) {
        SetFocusedGridRow(rs->Row(i - 1));
      } else if (FFocusedRowIndex > 0) {
        --FFocusedRowIndex;
        // With a focused row at hand the picture scrolls by one row: top row 20 asks for 19.
        // Without one, the rows are asked for from the focused index itself, which brings the
        // focus back into view.
        if (FFocusedGridRow) {
          ClearRowsSelection(false);
          DoFetchFromTop(rs, rs->TopRowIndex() - 1);
        } else {
          DoFetchFromTop(rs, FFocusedRowIndex);
        }
      }
      break;
    }
    case Qt::Key_Down: {
      const int i = AIndexInSet;
      // Null for an index of -1 and for the last child, so both cases go on to the scrolling
      // below.
      TSGridRow* next = i >= 0 && i + 1 < static_cast<int>(rs->Children.size()) ? rs->Row(i + 1) : nullptr;
      if (next && next->IsFullyVisible()) {
        SetFocusedGridRow(next);
      } else if (rs->TopRowIndex() + rs->PageSize() < rs->RowCount) {
        if (FFocusedRowIndex < rs->RowCount - 1) ++FFocusedRowIndex;
        if (FFocusedGridRow) {
          ClearRowsSelection(false);
          DoFetchFromTop(rs, rs->TopRowIndex() + 1);
        } else {
          DoFetchFromTop(rs, FFocusedRowIndex);
        }
      }
      break;
    }
    default:
      break;
  }
}

// ------------------------------------------------------------------- the keyboard's cell

namespace {

// How far AX lies outside the cell's columns (0 inside).
int GridCellDistanceX(const TSGridCell* ACell, int AX) {
  // Right is exclusive. For a cell from 10 to 20, an AX of 5 gives 5, 19 gives 0 and 20 gives 1,
  // so a point on a shared edge belongs to the cell on the right.
  const TRect& r = ACell->PaintRect();
  return AX < r.Left ? r.Left - AX : AX >= r.Right ? AX - r.Right + 1 : 0;
}
// Neighbouring items share an edge, and collapsed borders overlap by a pixel or two.
constexpr int KeyCellEdgeSlack = 2;

// The part of a cell the user sees within AArea: scrolled columns slide under the fixed ones.
TRect ShownGridCellRect(const TSGridCell* ACell, const TRect& AArea) {
  return ACell->PaintRect().Intersected(ACell->GridSector->VisibleRect()).Intersected(AArea);
}

// The cells shown in AArea; with AUnderFixed also those that the scrolled columns hide
// under the fixed ones there.
void CollectKeyCells(const TSGridLayer& ALayer, const TRect& AArea, bool AUnderFixed,
                     std::vector<TSGridCell*>& ACells) {
  if (const auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells)
        if (!cell->IsBackground() && !cell->States.Contains(TSGridCellState::gcsHidden) &&
            !(AUnderFixed ? cell->PaintRect() : ShownGridCellRect(cell.get(), AArea)).Intersected(AArea).IsEmpty())
          ACells.push_back(cell.get());
  // Row sets and rows nest, so the walk goes down through all children. The cells come in layer
  // order, not by position on the screen, and callers must compare their rectangles.
  for (const auto& child : ALayer.Children) CollectKeyCells(*child, AArea, AUnderFixed, ACells);
}

}  // namespace

TRect TSGrid::KeyArea() const {
  // The owner may make the control larger than the part it shows (a sheet sizes it to the
  // screen): only the shown part is the picture the keys walk.
  const TRect control(0, 0, width(), height());
  return FVisibleRect.IsEmpty() ? control : FVisibleRect.Intersected(control);
}

std::vector<TSGridCell*> TSGrid::KeyCells() const {
  std::vector<TSGridCell*> cells;
  CollectKeyCells(*GridStrip, KeyArea(), false, cells);
  return cells;
}

TSGridCell* TSGrid::KeyCellNear(const TSGridRow* ARow, int AX) const {
  // Gives null for no row and for a row without a shown cell. Of two cells equally near, the first
  // one found stays.
  if (!ARow) return nullptr;
  TSGridCell* best = nullptr;
  for (TSGridCell* cell : KeyCells())
    if (cell->GridSector->GridRow() == ARow &&
        (!best || GridCellDistanceX(cell, AX) < GridCellDistanceX(best, AX)))
      best = cell;
  return best;
}

TSGridCell* TSGrid::KeyCellOrFocused() const {
  if (TSGridCell* cell = ContextGridCell()) return cell;
  // A negative column means that none has been chosen, and the search then starts at the left
  // edge.
  return KeyCellNear(FFocusedGridRow, FKeyCellX >= 0 ? FKeyCellX : 0);
}

void TSGrid::SetKeyCell(TSGridCell* ACell) {
  // Null ends the keyboard's hold on the cell but leaves the column as it was. A cell also resets
  // the column to its own centre, so callers that want to keep another column write it after this
  // call.
  FContextByKeys = ACell != nullptr;
  if (ACell) FKeyCellX = GridCellCenterX(ACell);
  SetContextGridCell(ACell);
  if (ACell) {
    InvalidateCellRect(ACell);
    UpdateInvalidated();
  }
}

bool TSGrid::MoveKeyCellVertically(int AKey) {
  TSGridCell* from = KeyCellOrFocused();
  // Collected anew for each step, because the pointers hold just as long as the picture is not
  // rebuilt.
  const std::vector<TSGridCell*> cells = KeyCells();
  if (!from) {
    // Nothing chosen yet: the walk starts at the top left.
    if (cells.empty()) return false;
    SetKeyCell(*std::min_element(cells.begin(), cells.end(), [](const TSGridCell* A, const TSGridCell* B) {
      return std::pair(A->PaintRect().Top, A->PaintRect().Left) < std::pair(B->PaintRect().Top, B->PaintRect().Left);
    }));
    return true;
  }
  const bool up = AKey == Qt::Key_Up;
  const TRect& r = from->PaintRect();
  // The remembered column wins while it lies within the current cell. After a step from column 150
  // into a cell from 0 to 400, the next step still aims at 150 and not at the centre, 200.
  const int x = from == ContextGridCell() && FKeyCellX >= r.Left && FKeyCellX < r.Right ? FKeyCellX : GridCellCenterX(from);
  // The nearest line above (below), then the cell in it nearest the column.
  const auto beyond = [&](const TSGridCell* ACell) {
    // The slack lets overlapping borders pass, and the centre test keeps cells of the same line
    // out. From a cell between 100 and 120, one between 118 and 138 counts as below: 118 >= 118,
    // and its centre 128 >= 120.
    return up ? ACell->PaintRect().Bottom <= r.Top + KeyCellEdgeSlack && GridCellCenterY(ACell) < r.Top
              : ACell->PaintRect().Top >= r.Bottom - KeyCellEdgeSlack && GridCellCenterY(ACell) >= r.Bottom;
  };
  // The first pass finds the nearest edge in the wanted direction, the second the best cell on it.
  // With one pass, a cell in the right column but several lines away could win over the
  // neighbouring line.
  std::optional<int> edge;
  for (const TSGridCell* cell : cells) {
    if (cell == from || !beyond(cell)) continue;
    const int e = up ? cell->PaintRect().Bottom : cell->PaintRect().Top;
    if (!edge || (up ? e > *edge : e < *edge)) edge = e;
  }
  if (!edge) return false;
  TSGridCell* best = nullptr;
  for (TSGridCell* cell : cells) {
    if (cell == from || !beyond(cell)) continue;
    const int e = up ? cell->PaintRect().Bottom : cell->PaintRect().Top;
    // Edges that differ by up to the slack count as one line, so the column decides between their
    // cells and not a pixel of border.
    if (std::abs(e - *edge) > KeyCellEdgeSlack) continue;
    if (!best || GridCellDistanceX(cell, x) < GridCellDistanceX(best, x)) best = cell;
  }
  // Entering another row set may rebuild the picture.
  const TSGridItemRef<TSGridCell> keep(best);
  TSGridRow* row = best->GridSector->GridRow();
  // The focus moves before the key cell is set: a rebuild here would otherwise discard the new key
  // cell at once. The reference is read again afterwards instead of the plain pointer.
  if (row->CanFocus() && row != FFocusedGridRow) SetFocusedGridRow(row);
  SetKeyCell(keep);
  // Written last, as SetKeyCell has just stored the centre of the new cell.
  FKeyCellX = x;
  return true;
}

bool TSGrid::MoveKeyCellAlongLine(int AKey) {
  TSGridCell* from = KeyCellOrFocused();
  // Without any cell to start from, the vertical walk picks the top left one, and the direction
  // passed makes no difference.
  if (!from) return MoveKeyCellVertically(Qt::Key_Down);
  const bool left = AKey == Qt::Key_Left;
  const TRect& r = from->PaintRect();
  // A cell belongs to the line if its height covers this middle. A tall cell that spans several
  // lines therefore counts as a neighbour in all of them that reach y.
  const int y = GridCellCenterY(from);
  // The next cell of the line, though the scrolled columns hide it under the fixed ones.
  const TRect area = KeyArea();
  std::vector<TSGridCell*> line;
  CollectKeyCells(*GridStrip, area, true, line);
  const auto shown = [&area](const TSGridCell* ACell) { return !ShownGridCellRect(ACell, area).IsEmpty(); };
  // How near a cell's facing edge lies (larger is nearer).
  const auto nearness = [left](const TSGridCell* ACell) {
    // The sign makes one comparison serve both directions. Going right, left edges at 100 and 140
    // become -100 and -140, and the larger value is the nearer cell.
    return left ? ACell->PaintRect().Right : -ACell->PaintRect().Left;
  };
  TSGridCell* best = nullptr;
  for (TSGridCell* cell : line) {
    const TRect& c = cell->PaintRect();
    if (cell == from || y < c.Top || y >= c.Bottom) continue;
    // The facing edge may overlap by the slack, but the centre must lie beyond the starting cell,
    // so a cell lying mostly under it is not taken for its neighbour.
    if (left ? c.Right > r.Left + KeyCellEdgeSlack || GridCellCenterX(cell) >= r.Left
             : c.Left < r.Right - KeyCellEdgeSlack || GridCellCenterX(cell) < r.Right)
      continue;
    // On a shared edge the hidden one comes first: its columns scroll in before the walk
    // leaves them for the fixed ones.
    if (!best || nearness(cell) > nearness(best) || (nearness(cell) == nearness(best) && !shown(cell)))
      best = cell;
  }
  // None left in the picture, or the next one out of it: the caller scrolls the columns.
  if (!best || !shown(best)) return false;
  SetKeyCell(best);
  return true;
}

void TSGrid::PopupKeyCellMenu() {
  TSGridCell* cell = KeyCellOrFocused();
  if (!cell) {
    const TSKeyboardMenuPos at(mapToGlobal(QPoint(0, 0)));
    if (OnBackgroundMouseDown) OnBackgroundMouseDown(this, Qt::RightButton, Qt::NoModifier, 0, 0);
    return;
  }
  // The menu of a right click at the cell's visible middle, shown there.
  const QRect place = ShownGridCellRect(cell, KeyArea()).ToQRect();
  if (place.isEmpty()) return;
  const QPoint p = place.center();
  const TSGridItemRef<TSGridCell> keep(cell);
  // A move without buttons first sets the active cell and the hot content at this point, as a real
  // pointer would before its press.
  MouseMove(Qt::NoButton, Qt::NoModifier, p.x(), p.y());
  {
    const TSKeyboardMenuPos at(mapToGlobal(p));
    MouseDown(Qt::RightButton, Qt::NoModifier, p.x(), p.y());
  }
  // The menu may have rebuilt the picture.
  if (keep) SetKeyCell(keep);
}

void TSGrid::contextMenuEvent(QContextMenuEvent* AEvent) {
  // A right click opened its menu at the press already.
  if (AEvent->reason() != QContextMenuEvent::Keyboard) {
    AEvent->ignore();
    return;
  }
  AEvent->accept();
  // An open edit is closed before the cell is looked up, because ending it may change the cells.
  EndEdit(true);
  PopupKeyCellMenu();
}

// ------------------------------------------------------------------------------ pointer

void TSGrid::mousePressEvent(QMouseEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  MouseDown(AEvent->button(), AEvent->modifiers(), p.x(), p.y());
}

void TSGrid::mouseMoveEvent(QMouseEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  // The grid acts on the move first, so the owner's handler sees the new active cell and cursor.
  MouseMove(AEvent->buttons(), AEvent->modifiers(), p.x(), p.y());
  if (OnMouseMove) OnMouseMove(this, AEvent->buttons(), AEvent->modifiers(), p.x(), p.y());
}

void TSGrid::mouseReleaseEvent(QMouseEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  MouseUp(AEvent->button(), AEvent->modifiers(), p.x(), p.y());
}

void TSGrid::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  // The double click stands for the second press, and the first click may have rebuilt the
  // grid (a sizing of no length ends with a new view): the edge is found again as a press
  // finds it.
  if (!FActiveGridCell) {
    const QPoint p = AEvent->position().toPoint();
    MouseMove(Qt::NoButton, AEvent->modifiers(), p.x(), p.y());
  }
  DblClick();
}

void TSGrid::wheelEvent(QWheelEvent* AEvent) {
  // Fine-grained wheels and touchpads send parts of a step: they add up to whole steps.
  FWheelDelta += AEvent->angleDelta().y();
  // 120 is one wheel step in Qt's units. The division rounds towards zero in both directions:
  // parts of 50, 50 and 50 make 150, which gives one step and leaves 30, and -150 gives one step
  // back and leaves -30.
  const int steps = FWheelDelta / 120;
  FWheelDelta -= steps * 120;
  AEvent->setAccepted(MouseWheel(steps, AEvent->modifiers()));
}

void TSGrid::leaveEvent(QEvent* AEvent) {
  MouseLeave();
  QWidget::leaveEvent(AEvent);
}

void TSGrid::focusInEvent(QFocusEvent* AEvent) {
  update();
  QWidget::focusInEvent(AEvent);
  if (OnEnter) OnEnter(this);
}

void TSGrid::focusOutEvent(QFocusEvent* AEvent) {
  update();
  QWidget::focusOutEvent(AEvent);
}

void TSGrid::SetCursorId(int AId) {
  // A positive number is one of the program's cursors, and a negated one is a Qt shape. The arrow
  // is shape 0, so its number is 0 as well, the same value that HideDropImage leaves behind.
  if (AId == FCursorId) return;
  FCursorId = AId;
  setCursor(AId > 0 ? ScreenCursor(AId) : QCursor(static_cast<Qt::CursorShape>(-AId)));
}

void TSGrid::MouseLeave() {
  // Later presses and double clicks look the cell up again when no cell is active.
  SetActiveGridCell(nullptr);
  SetHotContentGridCell(nullptr);
}

void TSGrid::MouseMove(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, int AX, int AY) {
  // During these states the active cell stays as it is, so an editor, a paint run or an open popup
  // does not lose the cell it works on.
  if (Locked() || States.Contains(TSGridState::gsEditing) ||
      States.Contains(TSGridState::gsPainting) || States.Contains(TSGridState::gsPopupPending))
    return;
  const QPoint point(AX, AY);
  if (AButtons.testFlag(Qt::LeftButton)) {
    // A held left button means one of three things: a press on content, the sizing of a cell, or a
    // drag about to start. In none of them is the active cell searched again, so MouseUp still
    // finds the cell that was pressed.
    if (!States.Contains(TSGridState::gsDragPending) && !States.Contains(TSGridState::gsSizing)) {
      if (FHotContentGridCell)
        FHotContentGridCell->States.Set(TSGridCellState::gcsContentHot,
                                        FHotContentGridCell->HotRect().Contains(point));
    } else if (States.Contains(TSGridState::gsSizing)) {
      if (OnCellSize) {
        int size = 0;
        // The anchor is the edge that stands still. With a left anchor at 100, a pointer at 180
        // gives a size of 80 and one at 60 gives 0. With a right anchor at 200, a pointer at 150
        // gives 50.
        if (FSizingAnchorKind == TAnchorKind::akLeft) size = std::max(0, AX - FSizingAnchorX);
        else if (FSizingAnchorKind == TAnchorKind::akRight) size = std::max(0, FSizingAnchorX - AX);
        OnCellSize(FSizingAnchorKind, AX, AX - FSizingXOrigin, size);
      }
    } else if (!FGridDragObject && FSelectedRows->IsOff() && FActiveGridCell &&
               FActiveGridCell->CanMove()) {
      // The drag starts once either axis reaches the platform's distance, so a slightly shaky
      // click remains a click.
      const int threshold = QApplication::startDragDistance();
      if (std::abs(AX - FDragStartPos.x()) < threshold && std::abs(AY - FDragStartPos.y()) < threshold)
        return;
      bool canDrag = true;
      if (OnCellCanDrag) OnCellCanDrag(FActiveGridCell, canDrag);
      // Cleared for both outcomes: after a refusal, further moves of the same press must not ask
      // the owner again.
      States.Exclude(TSGridState::gsDragPending);
      if (!canDrag) {
        if (OnCellDragAbort) OnCellDragAbort(FActiveGridCell);
        return;
      }
      // Must come before StartCellDrag, which builds the drag object from this cell. The call
      // after it returns when the drag is over.
      SetDraggingGridCell(FActiveGridCell);
      RunPlatformDrag(StartCellDrag());
    }
    return;
  }
  SetActiveGridCell(GetGridCell(point));
  // Reset before each search, since UpdateHotState sets these two fields on a hit and does not
  // clear them on a miss. The tag -1 means no image.
  FHotImageGridCell = nullptr;
  FHotImageTag = -1;
  UpdateHotState(point, AShift);
  // Content and images win over an edge, so a link that reaches to the border of its cell can
  // still be clicked.
  if (!FHotContentGridCell && !FHotImageGridCell) UpdateSizingCandidate(point);
  else SetSizingGridCell(nullptr);
  if (FHotContentGridCell) SetCursorId(-FHotContentGridCell->GetHotCursor());
  else if (FHotImageGridCell) SetCursorId(-Qt::PointingHandCursor);
  else if (FSizingGridCell) SetCursorId(crGridSize);
  else SetCursorId(-Qt::ArrowCursor);
}

void TSGrid::UpdateHotState(const QPoint& APoint, Qt::KeyboardModifiers AShift) {
  TSGridCell* cell = FActiveGridCell;
  TSGridCell* hot = nullptr;
  const bool modifier = AShift.testFlag(Qt::ShiftModifier) || AShift.testFlag(Qt::ControlModifier);
  // With Shift or Ctrl on a selectable cell nothing becomes hot, so the click goes to the row and
  // its selection rather than to a link or an image.
  if (cell && !(cell->CanSelect() && modifier)) {
    if (cell->Options.Contains(TSGridCellOption::gcoTrackContent) && cell->HotRect().Contains(APoint)) {
      hot = cell;
    } else if (auto* imageCell = dynamic_cast<TSImageTextGridCell*>(cell)) {
      for (const auto& image : imageCell->GridCellImages())
        if (image.PaintRect.Contains(APoint) && image.ImageTag >= 0) {
          FHotImageGridCell = cell;
          FHotImageTag = image.ImageTag;
          break;
        }
    }
  }
  SetHotContentGridCell(hot);
}

void TSGrid::UpdateSizingCandidate(const QPoint& APoint) {
  TSGridCell* candidate = nullptr;
  TAnchorKind anchor = TAnchorKind::akLeft;
  if (TSGridCell* cell = FActiveGridCell) {
    // Half the window frame width, the band where an edge can be grabbed.
    const int e = static_cast<int>(std::lround(4 * PixelsPerInch / 96.0)) / 2 + 1;
    // At 96 pixels per inch the band is 4 / 2 + 1 = 3 pixels, at 144 it is 6 / 2 + 1 = 4. For a
    // cell whose Right is 200, the first case is x from 197 on.
    const TRect& r = cell->PaintRect();
    if (APoint.x() >= r.Right - e) {
      candidate = cell;
    } else if (APoint.x() < r.Left + e) {
      // Near a left edge the user usually means the cell before it, which is sized at its right
      // edge. If that one has a fixed size, this cell is sized at its left edge instead, with the
      // right one as anchor.
      TSGridCell* before = GetGridCellBeforeSeparator(QPoint(r.Left - 1, APoint.y()));
      if (before && before->CanSize()) {
        candidate = before;
      } else {
        candidate = cell;
        anchor = TAnchorKind::akRight;
      }
    }
    // The cell's own answer comes first, and the owner is asked about cells that can be sized at
    // all. The owner can refuse but not permit more.
    if (candidate && !candidate->CanSize()) candidate = nullptr;
    if (candidate && OnCellCanSize) {
      bool canSize = true;
      OnCellCanSize(candidate, anchor, canSize);
      if (!canSize) candidate = nullptr;
    }
  } else if (TSGridBand* band = FindGridBand(GridBand.get(), APoint);
             band && band->Options.Contains(TSGridLayerOption::gloSeparator)) {
    candidate = GetGridCellBeforeSeparator(APoint);
  }
  FSizingAnchorKind = anchor;
  SetSizingGridCell(candidate);
}

void TSGrid::MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) {
  // Has to come first: MouseMove below does nothing while an edit is open, and ending the edit may
  // replace the cells.
  EndEdit(true);
  const QPoint point(AX, AY);
  // A rebuild forgets the cell and the edge under the pointer, and a pointer that stands
  // still sends no move to find them again: the press finds them as that move would.
  if (!FActiveGridCell) MouseMove(Qt::NoButton, AShift, AX, AY);
  const bool left = AButton == Qt::LeftButton;
  const bool right = AButton == Qt::RightButton;
  // An edge takes the whole press. Even without a handler the function returns, so grabbing an
  // edge does not focus a row or start a drag.
  if (left && FSizingGridCell) {
    if (OnCellStartSize) {
      States.Include(TSGridState::gsSizing);
      const TRect& r = FSizingGridCell->PaintRect();
      // The fixed edge and the sector's left are stored as numbers for the moves to come, which
      // then do not need the cell again.
      FSizingAnchorX = FSizingAnchorKind == TAnchorKind::akLeft ? r.Left : r.Right;
      FSizingXOrigin = FSizingGridCell->GridSector->PaintRect().Left;
      OnCellStartSize(FSizingGridCell, FSizingAnchorKind);
    }
    return;
  }
  // These states belong to this one press and end on each of the returns below. gsDragPending is
  // not among them, since it has to wait for MouseMove or MouseUp.
  struct Finally {
    TSGrid* Grid;
    ~Finally() {
      Grid->States -= {TSGridState::gsCtrlDown, TSGridState::gsKeepSelection,
                       TSGridState::gsPopupPending, TSGridState::gsShiftDown};
    }
  } finally{this};
  States -= {TSGridState::gsCtrlDown, TSGridState::gsShiftDown};
  FDragStartPos = point;
  FActiveGridSector = GetGridSector(point);
  TSGridCell* cell = CellOfSectorAt(FActiveGridSector, point);
  SetActiveGridCell(cell);
  // A press with Ctrl leaves the context cell alone, and the keyboard goes on from where it was.
  if (!AShift.testFlag(Qt::ControlModifier)) {
    SetContextGridCell(FActiveGridCell);
    FContextByKeys = false;
  }
  if (!cell) {
    // Where there is no cell, a missing or transparent sector counts as background. In any other
    // sector the press focuses its row.
    if (!FActiveGridSector || FActiveGridSector->States.Contains(TSGridSectorState::gssTransparent)) {
      if (OnBackgroundMouseDown) OnBackgroundMouseDown(this, AButton, AShift, AX, AY);
      return;
    }
    TSGridSector* sector = FActiveGridSector;
    SetFocusedGridRow(sector->GridRow());
    if (right && OnSectorPopup) {
      SetPopupGridSector(sector);
      States.Include(TSGridState::gsPopupPending);
      SetCursorId(-Qt::ArrowCursor);
      OnSectorPopup(sector, point);
      // If something ended the pending popup while the handler ran, the popup sector is left
      // untouched.
      if (States.Contains(TSGridState::gsPopupPending)) SetPopupGridSector(nullptr);
    }
    return;
  }
  if (cell->IsBackground()) {
    if (OnBackgroundMouseDown) OnBackgroundMouseDown(this, AButton, AShift, AX, AY);
    return;
  }
  if (left && cell->Options.Contains(TSGridCellOption::gcoTrackContent)) {
    cell->States.Set(TSGridCellState::gcsContentPressed,
                     cell->States.Contains(TSGridCellState::gcsContentHot));
    InvalidateGridRect(cell->ContentRect());
    UpdateInvalidated();
  }
  // A handler here replaces everything below: the row focus, the drag, content clicks and the
  // popups are then up to the owner.
  if (OnCellMouseDown) {
    OnCellMouseDown(cell, AButton, AShift, AX, AY);
    return;
  }
  if (left) {
    if (AShift.testFlag(Qt::ShiftModifier)) States.Include(TSGridState::gsShiftDown);
    if (AShift.testFlag(Qt::ControlModifier)) States.Include(TSGridState::gsCtrlDown);
    if (cell->CanMove() && !States.Contains(TSGridState::gsPopupPending))
      States.Include(TSGridState::gsDragPending);
  }
  TSGridRow* row = cell->GridRow();
  bool rowSelected = false;
  // The range is tested before the bit is read. A right click on a selected row keeps the
  // selection, and the state is set before the row takes the focus further down, so that the menu
  // can serve all selected rows.
  if (right && row->Position >= 0 && row->Position < FSelectedRows->Size() &&
      FSelectedRows->GetBit(row->Position) && !FSelectedRows->IsOff()) {
    rowSelected = true;
    States.Include(TSGridState::gsKeepSelection);
  }
  if (!FHotContentGridCell && !FHotImageGridCell) SetFocusedGridRow(row);
  // Focusing the row may have rebuilt the grid and left no active cell, and the code below needs
  // one.
  if (!FActiveGridCell) return;
  if (left) {
    States.Exclude(TSGridState::gsPopupPending);
    // A check box is left out because it answers on release, in MouseUp through OnCheck. Links and
    // images answer on the press.
    if (FHotContentGridCell && !IsCheckBox(FHotContentGridCell)) {
      StopHintTimerNow();
      if (OnCellContentClick) OnCellContentClick(FHotContentGridCell);
    } else if (FHotImageGridCell) {
      StopHintTimerNow();
      if (OnCellImageClick) OnCellImageClick(FHotImageGridCell, FHotImageTag);
    }
  } else if (right) {
    if (rowSelected) {
      if (OnSelectedRowPopup) {
        SetCursorId(-Qt::ArrowCursor);
        OnSelectedRowPopup(this);
      }
    } else if (OnCellPopup) {
      SetPopupGridCell(FActiveGridCell);
      States.Include(TSGridState::gsPopupPending);
      SetCursorId(-Qt::ArrowCursor);
      OnCellPopup(FActiveGridCell, point);
      if (States.Contains(TSGridState::gsPopupPending)) SetPopupGridCell(nullptr);
    }
  }
}

void TSGrid::MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) {
  if (AButton == Qt::LeftButton && FActiveGridCell &&
      FActiveGridCell->Options.Contains(TSGridCellOption::gcoTrackContent)) {
    FActiveGridCell->States.Exclude(TSGridCellState::gcsContentPressed);
    InvalidateGridRect(FActiveGridCell->ContentRect());
    UpdateInvalidated();
  }
  if (FHotContentGridCell && IsCheckBox(FHotContentGridCell)) {
    // MouseMove has kept the hot state up to date during the press, so letting go outside the box
    // changes nothing.
    if (FHotContentGridCell->States.Contains(TSGridCellState::gcsContentHot) && OnCheck)
      OnCheck(FHotContentGridCell);
    return;
  }
  if (FActiveGridCell) {
    if (OnCellMouseUp) OnCellMouseUp(FActiveGridCell, AButton, AShift, AX, AY);
  } else if (OnBackgroundMouseUp) {
    OnBackgroundMouseUp(this, AButton, AShift, AX, AY);
  }
  if (States.Contains(TSGridState::gsSizing)) {
    // The state ends before the owner is told, so whatever the handler sets off is no longer taken
    // for a part of the sizing.
    States.Exclude(TSGridState::gsSizing);
    if (OnCellEndSize) OnCellEndSize(this);
  }
  States.Exclude(TSGridState::gsDragPending);
}

void TSGrid::DblClick() {
  // The cases exclude each other and their order matters: an edge goes first, then the empty
  // places, then editing. OnDblClick at the end follows whichever case applied.
  if (FSizingGridCell) {
    // Only a right edge can be fitted to its content.
    if (FSizingAnchorKind == TAnchorKind::akLeft && OnCellBestFit)
      OnCellBestFit(FSizingGridCell, TAnchorKind::akLeft);
  } else if (!FActiveGridSector) {
    if (OnBackGroundDblClick) OnBackGroundDblClick(this);
  } else if (!FActiveGridCell) {
    if (OnRowDblClick) OnRowDblClick(FActiveGridSector->GridRow());
  } else if (FActiveGridCell->CanEdit()) {
    bool canEdit = true;
    if (OnCellCanEdit) OnCellCanEdit(FActiveGridCell, canEdit);
    if (canEdit) BeginEdit();
  } else if (FActiveGridCell->IsBackground()) {
    if (OnBackGroundDblClick) OnBackGroundDblClick(this);
  } else if (OnCellDblClick && !FHotContentGridCell) {
    OnCellDblClick(FActiveGridCell);
  } else if (OnRowDblClick) {
    OnRowDblClick(FActiveGridCell->GridRow());
  }
  if (OnDblClick) OnDblClick(this);
}

bool TSGrid::MouseWheel(int ASteps, Qt::KeyboardModifiers AShift) {
  if (States.Contains(TSGridState::gsPopupPending)) return false;
  // The wheel turns the grid under the pointer, as the desktop does, while the focus stays
  // where it is: its steps act as the keys without asking for the focus.
  const int key = ASteps < 0 ? Qt::Key_Down : Qt::Key_Up;
  // The row set is tested again before each step, as a fetch may take it away. A turn of -3 acts
  // as three times Down, and a turn of 0 does nothing in this loop.
  for (int i = 0; i < std::abs(ASteps) && FFocusedGridRowSet; ++i) {
    IncludeKeyShiftStates(States, key, AShift);
    ProcessKey(key);
    States -= {TSGridState::gsCtrlDown, TSGridState::gsShiftDown};
  }
  // No key is lifted after a wheel step: a selection kept by Shift or Ctrl ends here.
  States.Exclude(TSGridState::gsKeepSelection);
  return true;
}

// -------------------------------------------------------------------------------- drags

TSGridDragObject* TSGrid::StartCellDrag() {
  // The object has to be current before the owner is told and before the drag runs, because
  // DragOver and DragDrop know the grid's own drag by comparing the current object with
  // FGridDragObject.
  FOwnedDragObject = std::make_unique<TSGridDragObject>(this, FDraggingGridCell);
  FGridDragObject = FOwnedDragObject.get();
  TSDragObjectEx::SetCurrent(FGridDragObject);
  if (OnCellStartDrag) OnCellStartDrag(FGridDragObject);
  return FGridDragObject;
}

void TSGrid::RunPlatformDrag(TSGridDragObject* AObject) {
  QObject* target = nullptr;
  QPoint pos;
  bool accepted = false;
  // A runner, where set, takes the place of the platform drag and gives back the target, the
  // position and the outcome through its reference parameters.
  if (DragRunner) {
    DragRunner(AObject, target, pos, accepted);
  } else {
    // QDrag::exec runs its own event loop until the drop; our drag events meanwhile
    // reach the grid's DragOver and DragDrop through TSDragObjectEx::Current().
    QDrag drag(this);
    // QDrag does not start without data. The content is empty because the drop works with the drag
    // object itself; the drag takes ownership of the data.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(GridDragMimeType), QByteArray());
    drag.setMimeData(mime);
    RunningDrag = &drag;
    const Qt::DropAction action = drag.exec(Qt::MoveAction);
    // The drag lives on this stack frame, so the pointer is cleared as soon as exec returns.
    RunningDrag = nullptr;
    target = drag.target();
    accepted = action != Qt::IgnoreAction;
    if (auto* widget = qobject_cast<QWidget*>(target)) pos = widget->mapFromGlobal(QCursor::pos());
  }
  FinishCellDrag(target, pos.x(), pos.y(), accepted);
}

void TSGrid::FinishCellDrag(QObject* ATarget, int AX, int AY, bool AAccepted) {
  // The object hears of its end while it still exists and is still the current one. Both are taken
  // away after that.
  if (TSDragObjectEx* object = FOwnedDragObject.get()) object->EndDrag(ATarget, AX, AY, AAccepted);
  FOwnedDragObject.reset();  // the platform frees a drag object when its drag ends
  TSDragObjectEx::SetCurrent(nullptr);
}

void TSGrid::DragOver(TSDragObjectEx* ASource, int AX, int AY, bool& AAccept) {
  AAccept = false;
  if (ASource && ASource == FGridDragObject) {
    const QPoint point(AX, AY);
    TSGridCell* target = GetGridCell(point);
    TSDropPosition position = TSDropPosition::dpNoWhere;
    if (target) {
      // The grid refuses a cell being dragged and asks the target about the source. The owner is
      // asked last and can withdraw a consent, but does not hear of a refused target.
      position = GetDropPosition(target->PaintRect(), point, target->DropPositions);
      AAccept = !target->States.Contains(TSGridCellState::gcsDragging) &&
                target->CanAccept(FGridDragObject->SourceGridCell);
      if (AAccept && OnCellDragOver) OnCellDragOver(this, ASource, target, position, AAccept);
    }
    if (AAccept) SetDroppingGridCell(target, position);
    else SetDroppingGridCell(nullptr, TSDropPosition::dpNoWhere);
    if (RunningDrag) {
      const int id = ASource->GetDragCursor(AAccept, this, AX, AY);
      RunningDrag->setDragCursor(ScreenCursor(id).pixmap(), Qt::MoveAction);
    }
  } else if (OnDragOver) {
    // For drags from elsewhere the rule is reversed: they are accepted unless the handler says no,
    // and no marker is shown.
    AAccept = true;
    OnDragOver(this, ASource, AX, AY, AAccept);
  }
}

void TSGrid::DragDrop(TSDragObjectEx* ASource, int AX, int AY) {
  if (ASource && ASource == FGridDragObject) {
    // Hides the marker before the owner moves anything. The target cell and position stay set, as
    // the event below still needs them.
    HideDropImage();
    try {
      if (OnCellDragDrop) OnCellDragDrop(FDraggingGridCell, FDroppingGridCell, FDropPosition);
      // After a successful move the cells may have been replaced, so the pointer is simply
      // forgotten and the cell is not touched.
      FDraggingGridCell = nullptr;
    } catch (...) {
      // The owner's move failed; the grid only drops its drag state.
      SetDraggingGridCell(nullptr);
    }
    return;
  }
  if (OnDragDrop) OnDragDrop(this, ASource, AX, AY);
}

void TSGrid::DoEndDrag(QObject* ATarget, int AX, int AY) {
  Q_UNUSED(AX);
  Q_UNUSED(AY);
  HideDropImage();
  // A drop on the marker counts as one on the grid, since it is passed on. In both cases DragDrop
  // has dealt with the dragged cell, and just the other endings are reported here.
  if (ATarget != this && ATarget != FDropImage) {
    if (OnCellEndDrag) OnCellEndDrag(FGridDragObject);
    SetDraggingGridCell(nullptr);
  }
  SetDroppingGridCell(nullptr, TSDropPosition::dpNoWhere);
}

TRect TSGrid::DropImageRect() const {
  // An empty rectangle tells the caller that there is nothing to show.
  if (!FDroppingGridCell || FDropPosition == TSDropPosition::dpNoWhere) return {};
  const TRect& c = FDroppingGridCell->PaintRect();
  TRect r;
  switch (FDropPosition) {
    case TSDropPosition::dpAbove:
      // An 8-pixel band across the edge, 3 above it and 5 inside the cell. A cell at Top 100 gives
      // 97 to 105. At Top 0 the band would be -3 to 5 and is moved to 0 to 8, keeping its full
      // height.
      r = {c.Left + 1, c.Top - 3, c.Right - 1, c.Top + 5};
      if (r.Top < 0) r = r.Offset(0, -r.Top);
      break;
    case TSDropPosition::dpBelow:
      r = {c.Left + 1, c.Bottom - 5, c.Right - 1, c.Bottom + 3};
      if (r.Bottom > height()) r = r.Offset(0, height() - r.Bottom);
      break;
    case TSDropPosition::dpOnLeft:
      // The upright bands lie evenly over the edge, 4 pixels on either side, and are moved inwards
      // at the border of the control in the same way.
      r = {c.Left - 4, c.Top + 1, c.Left + 4, c.Bottom - 1};
      if (r.Left < 0) r = r.Offset(-r.Left, 0);
      break;
    case TSDropPosition::dpOnRight:
      r = {c.Right - 4, c.Top + 1, c.Right + 4, c.Bottom - 1};
      if (r.Right > width()) r = r.Offset(width() - r.Right, 0);
      break;
    default:
      r = c;
      break;
  }
  return r;
}

void TSGrid::SetDroppingGridCell(TSGridCell* AGridCell, TSDropPosition ADropPosition) {
  // Drag moves arrive in quick succession, and this keeps the marker from being drawn anew while
  // target and position stay the same.
  if (AGridCell == FDroppingGridCell && ADropPosition == FDropPosition) return;
  FDroppingGridCell = AGridCell;
  FDropPosition = ADropPosition;
  if (!AGridCell || ADropPosition == TSDropPosition::dpNoWhere) {
    HideDropImage();
    FDropPosition = TSDropPosition::dpNoWhere;
    return;
  }
  const TRect r = DropImageRect();
  if (r.IsEmpty()) {
    HideDropImage();
    return;
  }
  // The marker is the grid's own picture under it, tinted with the selection colour.
  QPixmap picture(r.Width(), r.Height());
  picture.fill(ColorToQColor(FColor));
  {
    QPainter p(&picture);
    // Moves the grid's point (r.Left, r.Top) to the corner of the picture, so PaintTo can paint in
    // its usual coordinates. This painter must be gone before the second one starts on the same
    // pixmap.
    p.translate(-r.Left, -r.Top);
    PaintTo(p, QRegion(r.ToQRect()));
  }
  {
    QPainter p(&picture);
    // About 78 percent of the tint, so the text underneath still shows through.
    p.setOpacity(200.0 / 255.0);
    p.fillRect(picture.rect(), ColorToQColor(SheetColor(TSSheetStyleColor::sscSelection)));
  }
  FDropImage->Picture = picture;
  FDropImage->setGeometry(r.ToQRect());
  FDropImage->show();
  FDropImage->raise();
  // Paints at once instead of waiting for the event loop, so the marker keeps up with the pointer.
  FDropImage->repaint();
}

void TSGrid::SetDropImageVisible(bool AVisible) {
  // Showing needs a valid target, while hiding works in any state. The target itself is not
  // changed.
  if (AVisible && FDroppingGridCell && FDropPosition != TSDropPosition::dpNoWhere) FDropImage->show();
  else if (!AVisible) FDropImage->hide();
}

void TSGrid::HideDropImage() {
  FDropImage->hide();
  FDropImage->setGeometry(QRect());
  // The two belong together: with the old number left in FCursorId, SetCursorId would take the
  // same cursor as already set and not show it.
  unsetCursor();
  FCursorId = 0;
}

void TSGrid::dragEnterEvent(QDragEnterEvent* AEvent) {
  // Qt sends the moves of a drag just to a widget that accepted its entry, so the real decision is
  // left to DragOver.
  if (TSDragObjectEx::Current() || OnDragOver) AEvent->acceptProposedAction();
}

void TSGrid::dragMoveEvent(QDragMoveEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  bool accept = false;
  DragOver(TSDragObjectEx::Current(), p.x(), p.y(), accept);
  AEvent->setAccepted(accept);
}

void TSGrid::dragLeaveEvent(QDragLeaveEvent* AEvent) {
  Q_UNUSED(AEvent);
  // The pointer may be over the drop image, which forwards to the grid.
  if (!FDropImage->underMouse()) SetDroppingGridCell(nullptr, TSDropPosition::dpNoWhere);
}

void TSGrid::dropEvent(QDropEvent* AEvent) {
  const QPoint p = AEvent->position().toPoint();
  DragDrop(TSDragObjectEx::Current(), p.x(), p.y());
  // The accepted action is what QDrag::exec returns, and RunPlatformDrag reads from it that the
  // drop was taken.
  AEvent->acceptProposedAction();
}
