// The grid control: building, hit tests, focus and selection, invalidation and painting.
#include "gui/grid.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <cmath>

#include "foundation/color.h"
#include "gui/griddropimage.h"
#include "gui/gridcursors.h"
#include "gui/imagelist.h"
#include "gui/keyboardmenu.h"

// ------------------------------------------------------------------------- hint timer

namespace {

// One timer for every grid: a hint shows when the pointer rested on a cell for the
// application's hint pause.
class TSGridHintTimer : public QTimer {
 public:
  explicit TSGridHintTimer(QObject* AOwner) : QTimer(AOwner) {
    setSingleShot(true);
    setInterval(500);
    // The label has no parent, since it serves every grid in turn; the destructor must therefore
    // delete it.
    GridHintWindow = new QLabel(nullptr, Qt::ToolTip);
    GridHintWindow->setWordWrap(true);
    // Cell texts come from data: never interpret them as markup.
    GridHintWindow->setTextFormat(Qt::PlainText);
    GridHintWindow->setMargin(2);
    connect(this, &QTimer::timeout, [] { TSGrid::HintTimerElapsed(); });
  }
  ~TSGridHintTimer() override { delete GridHintWindow; }
  // Unlike QTimer::stop(), this also hides the label and forgets the cell. It has to run before
  // the cell is freed, because GridCell is a plain pointer.
  void Stop() {
    stop();
    GridHintWindow->hide();
    GridCell = nullptr;
  }

  TSGridCell* GridCell = nullptr;
  QLabel* GridHintWindow = nullptr;
};

// Owned by the application object. The pointer turns null when that deletes the timer, so every
// use tests it first.
QPointer<TSGridHintTimer> HintTimer;

void StopHintTimer() {
  if (HintTimer) HintTimer->Stop();
}

}  // namespace

void TSGrid::HintTimerElapsed() {
  if (!HintTimer) return;
  // Stops only the countdown, for the case of a direct call; the cell stays known for
  // HintGridCell().
  HintTimer->stop();
  TSGridCell* cell = HintTimer->GridCell;
  if (!cell) return;
  try {
    const QString text = cell->HintText();
    if (text.isEmpty()) return;
    QLabel* window = HintTimer->GridHintWindow;
    QWidget* form = cell->Grid()->window();
    // Long texts wrap at a sixth of the window's width: 200 pixels in a window of 1200. The lower
    // bound of 1 keeps the limit positive for a tiny window.
    window->setMaximumWidth(std::max(1, form->width() / 6));
    window->setText(text);
    window->adjustSize();
    window->move(QCursor::pos() + QPoint(0, 28));
    window->show();
    window->raise();
    window->repaint();
  } catch (...) {
    // A hint is a courtesy: failing to show one must not disturb the user's work.
  }
}

void TSGrid::StopHintTimerNow() { StopHintTimer(); }

TSGridCell* TSGrid::HintGridCell() { return HintTimer ? HintTimer->GridCell : nullptr; }
QLabel* TSGrid::HintWindow() { return HintTimer ? HintTimer->GridHintWindow : nullptr; }

// ---------------------------------------------------------------------------- lifecycle

TSGrid::TSGrid(QWidget* AOwner) : QWidget(AOwner) {
  // The first grid creates the shared timer and later ones find it.
  if (!HintTimer) HintTimer = new TSGridHintTimer(qApp);
  // The grid paints every pixel itself: no erasing before a paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  InstallKeyboardContextMenu();
  // Without tracking, Qt reports pointer moves only while a button is held, and neither hover
  // feedback nor hints would work.
  setMouseTracking(true);
  setAcceptDrops(true);
  FDropImage = new TSGridDropImage(this);
  FSelectedRows = std::make_unique<TSBits>();
  GridBand = std::make_unique<TSGridBand>(this);
  GridStrip = std::make_unique<TSGridStrip>(this);
  UpdateMetrics(96);
}

// The timer is shared, so it is stopped only when its cell belongs to this grid. That must happen
// here, because Clear skips its own hint and edit steps once FDestroying is set, which also keeps
// EndEdit from giving the focus to a dying widget.
TSGrid::~TSGrid() {
  if (HintTimer && HintTimer->GridCell && HintTimer->GridCell->Grid() == this) HintTimer->Stop();
  FOwnedDragObject.reset();
  FDestroying = true;
  Clear();
}

// A surplus call is ignored, so the count never drops below zero. Unlocking repaints nothing by
// itself.
void TSGrid::EndUpdate() {
  if (FLockCount > 0) --FLockCount;
}

// Drops every pointer into the band and strip trees before the trees are emptied. Editing ends
// first, while FEditGridCell is still set. The focused row index, the hook row and the selection
// bits are not touched and outlive a rebuild.
void TSGrid::Clear() {
  if (!FDestroying) {
    StopHintTimer();
    EndEdit(false);
  }
  FActiveGridCell = nullptr;
  FContextGridCell = {};
  FHotContentGridCell = nullptr;
  FHotImageGridCell = nullptr;
  FPopupGridCell = nullptr;
  FPopupGridSector = nullptr;
  FSizingGridCell = nullptr;
  FActiveGridSector = nullptr;
  FFocusedGridRowSet = nullptr;
  FFocusedGridRow = nullptr;
  FEditGridCell = nullptr;
  // A rebuild during a drag must not leave the drag holding freed cells.
  FDraggingGridCell = nullptr;
  FDroppingGridCell = nullptr;
  if (FGridDragObject) FGridDragObject->SourceGridCell = nullptr;
  FFixedRect = TRect();
  GridBand->Clear();
  GridStrip->Clear();
  // gsCtrlDown, gsShiftDown and gsSizing are left out of this set and stay as they were.
  States -= {TSGridState::gsDragPending, TSGridState::gsEditing, TSGridState::gsKeepSelection,
             TSGridState::gsPainting, TSGridState::gsPopupPending};
}

void TSGrid::CalculatePaintRects() {
  GridBand->CalcPaintRect();
  GridStrip->CalcPaintRect();
}

void TSGrid::UpdateMetrics(int APixelsPerInch) {
  PixelsPerInch = APixelsPerInch;
  const auto scaled = [&](int AValue) {
    // Sizes are given for 96 pixels per inch and rounded to the nearest, halves upwards: at 144, a
    // margin of 2 becomes 3 and a radius of 5 becomes 7.5, so 8.
    return static_cast<int>(std::lround(AValue * APixelsPerInch / 96.0));
  };
  ImageMargin = scaled(2);
  ImagePadding = scaled(1);
  RoundCornerRadius = scaled(5);
  CheckBoxSize = scaled(style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this));
}

// ---------------------------------------------------------------------------- hit tests

namespace {

// Descends depth first until it meets a row, whose sectors are held in GridSectors and not among
// the Children. Only the sectors' visible rectangles are tested, not those of the layers above
// them, so a miss visits every row.
TSGridSector* FindSector(const TSGridLayer* ALayer, const QPoint& APoint) {
  if (const auto* row = dynamic_cast<const TSGridRow*>(ALayer)) {
    for (const auto& sector : row->GridSectors)
      if (sector->VisibleRect().Contains(APoint)) return sector.get();
    return nullptr;
  }
  for (const auto& child : ALayer->Children)
    if (TSGridSector* found = FindSector(child.get(), APoint)) return found;
  return nullptr;
}

}  // namespace

TSGridCell* TSGrid::CellOfSectorAt(const TSGridSector* ASector, const QPoint& APoint) {
  if (!ASector) return nullptr;
  for (const auto& cell : ASector->GridCells)
    if (cell->VisibleRect().Contains(APoint)) return cell.get();
  return nullptr;
}

TSGridSector* TSGrid::GetGridSector(const QPoint& APoint) const {
  return FindSector(GridStrip.get(), APoint);
}

TSGridCell* TSGrid::GetGridCell(const QPoint& APoint) const {
  return CellOfSectorAt(GetGridSector(APoint), APoint);
}

// Answers the deepest band under the point. A band that does not contain the point ends the search
// of its whole branch, so a child is found only where its parents are visible too.
TSGridBand* TSGrid::FindGridBand(TSGridBand* AGridBand, const QPoint& APoint) const {
  if (!AGridBand->VisibleRect().Contains(APoint)) return nullptr;
  for (std::size_t i = 0; i < AGridBand->Children.size(); ++i)
    if (TSGridBand* found = FindGridBand(AGridBand->ChildBand(static_cast<int>(i)), APoint))
      return found;
  return AGridBand;
}

// Steps to the left over separators, to the pixel just before each one: if a separator starts at x
// = 100, the search goes on at 99. Adjacent separators are crossed one by one, and null comes back
// when no band lies there.
TSGridCell* TSGrid::GetGridCellBeforeSeparator(QPoint APoint) const {
  TSGridBand* band = FindGridBand(GridBand.get(), APoint);
  while (band && band->Options.Contains(TSGridLayerOption::gloSeparator)) {
    APoint.setX(band->PaintRect().Left - 1);
    band = FindGridBand(GridBand.get(), APoint);
  }
  if (!band) return nullptr;
  return GetGridCell(APoint);
}

// ------------------------------------------------------------------------ edit, select

void TSGrid::BeginEdit() {
  States.Include(TSGridState::gsEditing);
  // The cell is remembered separately, since the active cell may change while the edit runs.
  FEditGridCell = FActiveGridCell;
}

void TSGrid::EndEdit(bool ADoPost) {
  if (!States.Contains(TSGridState::gsEditing)) return;
  // The state goes before the handler is called, so that a nested EndEdit returns at once.
  States.Exclude(TSGridState::gsEditing);
  if (FEditGridCell) {
    TSGridCell* cell = FEditGridCell;
    if (ADoPost && OnCellEdit) OnCellEdit(cell, QString());
    FEditGridCell = nullptr;
  }
  if (isEnabled() && isVisible()) setFocus();
}

bool TSGrid::CanSelect() const {
  return FSelectedRows && FFocusedGridRowSet && FFocusedGridRowSet->CanSelect();
}

// gsKeepSelection protects the selection unless the caller forces the clearing. Without a hook
// row, a following Shift selection has no anchor to start from.
void TSGrid::ClearRowsSelection(bool AForceClear) {
  if (!CanSelect() || (!AForceClear && States.Contains(TSGridState::gsKeepSelection))) return;
  FHookRowIndex = -1;
  FSelectedRows->SetBits(false);
  SyncSelectedRows();
}

// Shift selects the range between the hook row and this one, in either direction: hook 6 and row 3
// give rows 3 to 6. Ctrl toggles the single row. Otherwise all bits are cleared, so a row that
// merely has the focus carries no bit.
void TSGrid::UpdateRowsSelection(int ARowIndex) {
  if (!CanSelect() || ARowIndex < 0) return;
  if (States.Contains(TSGridState::gsShiftDown) && FHookRowIndex >= 0) {
    FSelectedRows->SetBits(false);
    for (int i = std::min(FHookRowIndex, ARowIndex); i <= std::max(FHookRowIndex, ARowIndex); ++i)
      FSelectedRows->SetBit(i, true);
  } else if (States.Contains(TSGridState::gsCtrlDown)) {
    // The first Ctrl step takes the focused row along: with row 2 focused and nothing selected,
    // Ctrl on row 5 selects both. This needs FFocusedRowIndex to hold the old row still, which is
    // why SetFocusedGridRow updates the selection before it moves the focus.
    if (FSelectedRows->IsOff() && ARowIndex != FFocusedRowIndex && FFocusedRowIndex >= 0)
      FSelectedRows->SetBit(FFocusedRowIndex, true);
    // A row beyond the size of the bits counts as not selected.
    const bool on = ARowIndex < FSelectedRows->Size() && FSelectedRows->GetBit(ARowIndex);
    FSelectedRows->SetBit(ARowIndex, !on);
  } else if (!States.Contains(TSGridState::gsKeepSelection)) {
    FSelectedRows->SetBits(false);
  }
  SyncSelectedRows();
}

// Carries the bits over to the row layers that exist now, matched by Position. Rows whose state
// already agrees are skipped, so only real changes are repainted.
void TSGrid::SyncSelectedRows() {
  if (FFocusedGridRowSet) {
    for (const auto& child : FFocusedGridRowSet->Children) {
      const int index = child->Position;
      const bool bit = index >= 0 && index < FSelectedRows->Size() && FSelectedRows->GetBit(index);
      if (bit == child->States.Contains(TSGridLayerState::glsSelected)) continue;
      child->States.Set(TSGridLayerState::glsSelected, bit);
      InvalidateGridRect(child->PaintRect());
    }
  }
  UpdateInvalidated();
}

// ---------------------------------------------------------------------------- focus

void TSGrid::SetFocusedGridRowSet(TSGridRowSet* AValue) {
  if (AValue == FFocusedGridRowSet) return;
  if (TSGridRowSet* old = FFocusedGridRowSet) {
    old->States.Exclude(TSGridLayerState::glsFocused);
    if (!Locked()) {
      // Done while the old row set is still the focused one, so that SyncSelectedRows takes the
      // marks off its rows.
      if (AValue) ClearRowsSelection(true);
      if (OnRowSetExit) OnRowSetExit(old);
    }
  }
  FFocusedGridRowSet = AValue;
  if (!AValue) return;
  AValue->States.Include(TSGridLayerState::glsFocused);
  if (CanSelect()) {
    // The bits are sized for the new set even under a lock, whereas the hook row and the events
    // wait for an unlocked call.
    FSelectedRows->SetSize(AValue->RowCount);
    if (!Locked()) FHookRowIndex = AValue->FFocusedRowIndex;
  }
  if (!Locked() && OnRowSetEnter) OnRowSetEnter(AValue);
}

void TSGrid::SetFocusedGridRow(TSGridRow* AValue) {
  // Runs also for the row already focused: a click on it still updates the selection.
  if (AValue) {
    // A row that cannot take the focus leaves focus and selection unchanged.
    if (!AValue->CanFocus()) return;
    SetFocusedGridRowSet(AValue->GridRowSet());
    // The hook follows the focus until Shift is held; from then on it stays as the fixed end of
    // the range.
    if (!States.Contains(TSGridState::gsShiftDown)) FHookRowIndex = AValue->Position;
    if (!Locked() || States.Contains(TSGridState::gsShiftDown)) UpdateRowsSelection(AValue->Position);
  } else {
    FHookRowIndex = -1;
  }
  if (AValue != FFocusedGridRow) {
    if (TSGridRow* old = FFocusedGridRow) {
      old->States.Exclude(TSGridLayerState::glsFocused);
      TRect r = old->PaintRect();
      r.Top -= FCollapseBordersOffset;
      // A search result loses its mark together with the focus and is repainted whole; for other
      // rows the area inside the border is enough.
      if (old->States.Contains(TSGridLayerState::glsSearchResult)) {
        old->States.Exclude(TSGridLayerState::glsSearchResult);
        InvalidateGridRect(r);
      } else {
        InvalidateGridRect(r.Inflated(-(FBorderWidth + 1), -(FBorderWidth + 1)));
      }
    }
    if (AValue) {
      FFocusedGridRow = AValue;
      FFocusedRowIndex = AValue->Position;
      // The row set keeps its own focused row as well, and SetFocusedGridRowSet takes the hook row
      // from it when the focus comes back.
      AValue->GridRowSet()->FFocusedGridRow = AValue;
      AValue->GridRowSet()->FFocusedRowIndex = AValue->Position;
      AValue->States.Include(TSGridLayerState::glsFocused);
      InvalidateGridRect(AValue->PaintRect().Inflated(FCollapseBordersOffset, FCollapseBordersOffset));
    } else {
      FFocusedGridRow = nullptr;
      FFocusedRowIndex = -1;
      SetFocusedGridRowSet(nullptr);
    }
    // The cell the arrows reached goes along to the row focused otherwise, in its column.
    if (AValue && FContextByKeys && !Locked())
      if (TSGridCell* key = ContextGridCell(); !key || key->GridSector->GridRow() != AValue)
        SetKeyCell(KeyCellNear(AValue, FKeyCellX));
    if (!Locked() && OnFocusedRowChanged) OnFocusedRowChanged(AValue);
  }
  UpdateInvalidated();
}

// ------------------------------------------------------------------- invalidation, paint

void TSGrid::InvalidateGridRect(const TRect& ARect) {
  // Requests made under a lock are dropped, not saved up, and EndUpdate does not repeat them.
  if (Locked() || ARect.IsEmpty()) return;
  update(ARect.ToQRect());
  // Collected beside Qt's own update region, so that UpdateInvalidated can paint exactly this area
  // at once.
  FInvalidatedRegion += ARect.ToQRect();
  FUpdateInvalidatedRegion = true;
}

// Call this after a group of InvalidateGridRect calls. The paint it triggers empties the region
// through PaintTo; while the grid is hidden the region goes on growing.
void TSGrid::UpdateInvalidated() {
  if (Locked() || !FUpdateInvalidatedRegion) return;
  // Feedback (hover, focus, pop-up) must show at once, not at the next idle paint.
  if (isVisible()) repaint(FInvalidatedRegion);
}

// With collapsed borders the left and top border lie outside the cell's own rectangle, so the area
// is widened by the offset on those two sides.
void TSGrid::InvalidateCellRect(TSGridCell* ACell) {
  TRect r = ACell->PaintRect();
  if (FCollapseBorders) {
    r.Left -= FCollapseBordersOffset;
    r.Top -= FCollapseBordersOffset;
  }
  InvalidateGridRect(r);
}

void TSGrid::SetClipRegion(const QRegion& ARegion) {
  FClipRegion = ARegion;
  if (FCanvas) FCanvas->setClipRegion(ARegion);
}

// Needs a running paint, since it uses FCanvas. drawRect with a one-pixel pen covers one pixel
// more than the given size, so a width of 10 is passed as 9 to stay inside ARect.
void TSGrid::DrawFocusRect(const TRect& ARect) {
  if (ARect.Width() < 2 || ARect.Height() < 2) return;
  QPainter& canvas = *FCanvas;
  canvas.save();
  QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
  pen.setCosmetic(true);
  canvas.setPen(pen);
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRect(ARect.Left, ARect.Top, ARect.Width() - 1, ARect.Height() - 1);
  canvas.restore();
}

void TSGrid::paintEvent(QPaintEvent* AEvent) {
  if (Locked() || States.Contains(TSGridState::gsPainting)) return;
  QPainter painter(this);
  PaintTo(painter, AEvent->region());
}

void TSGrid::PaintTo(QPainter& APainter, const QRegion& AClip) {
  if (Locked() || States.Contains(TSGridState::gsPainting)) return;
  States.Include(TSGridState::gsPainting);
  // Its destructor resets the paint state on every way out, also when painting a layer throws.
  // Otherwise gsPainting would stay set and block all later paints, and FCanvas would point to a
  // painter that is gone.
  struct Finally {
    TSGrid* Grid;
    ~Finally() {
      Grid->FInvalidatedRegion = QRegion();
      Grid->FUpdateInvalidatedRegion = false;
      Grid->States.Exclude(TSGridState::gsPainting);
      Grid->FCanvas = nullptr;
      Grid->FClipRegion = QRegion();
    }
  } finally{this};
  FCanvas = &APainter;
  SetClipRegion(AClip);
  const QColor color = ColorToQColor(FColor);
  // The background comes first, because the widget is declared opaque and Qt erases nothing; cells
  // without a fill of their own show this colour.
  for (const QRect& r : AClip) APainter.fillRect(r, color);
  GridStrip->Paint();
}

// --------------------------------------------------------------------------- setters

void TSGrid::SetBorderWidth(int AValue) {
  // The value is kept in eight bits, so it must not exceed 127. This setter and SetCollapseBorders
  // both recompute the offset, so they may be called in either order.
  FBorderWidth = static_cast<qint8>(AValue);
  FCollapseBordersOffset = FCollapseBorders ? FBorderWidth : 0;
}

void TSGrid::SetCollapseBorders(bool AValue) {
  FCollapseBorders = AValue;
  FCollapseBordersOffset = FCollapseBorders ? FBorderWidth : 0;
}

void TSGrid::SetColor(TColor AColor) {
  FColor = AColor;
  QPalette p = palette();
  p.setColor(QPalette::Window, ColorToQColor(AColor));
  setPalette(p);
}

// The width is read once here; if the list changes its size later, it has to be set again. The
// grid does not delete the list.
void TSGrid::SetVirtualImageList(TSImageList* AValue) {
  FVirtualImageList = AValue;
  FImageSize = AValue ? AValue->Width() : 0;
}

// The page size of a row set depends on the visible area, so each set directly under the strip is
// told of the change.
void TSGrid::SetVisibleRect(const TRect& AValue) {
  FVisibleRect = AValue;
  for (auto& child : GridStrip->Children)
    if (auto* set = dynamic_cast<TSGridRowSet*>(child.get())) set->UpdatePageSize();
}

void TSGrid::SetShowContextFocus(bool AValue) {
  FShowContextFocus = AValue;
  if (!FContextGridCell) return;
  InvalidateGridRect(FContextGridCell->PaintRect());
  UpdateInvalidated();
}

// The reference may have lost its cell when a row went away, in which case old is null and there
// is nothing to unmark. Setting null then still resets the reference itself.
void TSGrid::SetContextGridCell(TSGridCell* AValue) {
  TSGridCell* old = FContextGridCell.get();
  if (AValue == old) {
    if (!AValue) FContextGridCell = {};
    return;
  }
  if (old) {
    old->States.Exclude(TSGridCellState::gcsContext);
    InvalidateCellRect(old);
  }
  FContextGridCell = AValue;
  if (AValue) {
    AValue->States.Include(TSGridCellState::gcsContext);
    InvalidateCellRect(AValue);
  }
  UpdateInvalidated();
}

// Unmarks and invalidates the old cell before the new one, then repaints both areas in one go.
void TSGrid::SetDraggingGridCell(TSGridCell* AValue) {
  if (AValue == FDraggingGridCell) return;
  if (FDraggingGridCell) {
    FDraggingGridCell->States.Exclude(TSGridCellState::gcsDragging);
    InvalidateGridRect(FDraggingGridCell->PaintRect());
  }
  FDraggingGridCell = AValue;
  if (AValue) {
    AValue->States.Include(TSGridCellState::gcsDragging);
    InvalidateGridRect(AValue->PaintRect());
  }
  UpdateInvalidated();
}

// Only the content reacts to hovering, so its rectangle is enough and the rest of the cell is not
// repainted.
void TSGrid::SetHotContentGridCell(TSGridCell* AValue) {
  if (AValue == FHotContentGridCell) return;
  if (FHotContentGridCell) {
    FHotContentGridCell->States.Exclude(TSGridCellState::gcsContentHot);
    InvalidateGridRect(FHotContentGridCell->ContentRect());
  }
  FHotContentGridCell = AValue;
  if (AValue) {
    AValue->States.Include(TSGridCellState::gcsContentHot);
    InvalidateGridRect(AValue->ContentRect());
  }
  UpdateInvalidated();
}

// A cell that cannot be selected is still remembered as the pop-up cell, but gets no mark. The hot
// state is removed so that a selected cell does not look hovered as well.
void TSGrid::SetPopupGridCell(TSGridCell* AValue) {
  if (AValue == FPopupGridCell) return;
  if (FPopupGridCell && FPopupGridCell->CanSelect()) {
    FPopupGridCell->States.Exclude(TSGridCellState::gcsSelected);
    InvalidateCellRect(FPopupGridCell);
  }
  FPopupGridCell = AValue;
  if (AValue && AValue->CanSelect()) {
    AValue->States.Include(TSGridCellState::gcsSelected);
    AValue->States.Exclude(TSGridCellState::gcsContentHot);
    InvalidateCellRect(AValue);
  }
  UpdateInvalidated();
}

void TSGrid::SetPopupGridSector(TSGridSector* AValue) {
  if (AValue == FPopupGridSector) return;
  if (FPopupGridSector) {
    FPopupGridSector->States.Exclude(TSGridSectorState::gssSelected);
    InvalidateGridRect(FPopupGridSector->PaintRect());
  }
  FPopupGridSector = AValue;
  if (AValue) {
    AValue->States.Include(TSGridSectorState::gssSelected);
    InvalidateGridRect(AValue->PaintRect());
  }
  UpdateInvalidated();
}

// Unlike the setters around it, this one repaints nothing. It stops the hint so that none appears
// while a cell is being sized.
void TSGrid::SetSizingGridCell(TSGridCell* AValue) {
  if (AValue == FSizingGridCell) return;
  if (FSizingGridCell) FSizingGridCell->States.Exclude(TSGridCellState::gcsSizing);
  FSizingGridCell = AValue;
  if (AValue) {
    AValue->States.Include(TSGridCellState::gcsSizing);
    StopHintTimer();
  }
}

// The order matters to handlers: OnCellExit runs while ActiveGridCell() still answers the old
// cell, OnCellEnter when it answers the new one. The hint countdown begins last and afresh for
// each new cell, so moving on before it ends shows no hint.
void TSGrid::SetActiveGridCell(TSGridCell* AValue) {
  if (AValue == FActiveGridCell) return;
  StopHintTimer();
  if (TSGridCell* old = FActiveGridCell) {
    // Hover feedback must not remain on a cell the pointer has left.
    if (old == FHotContentGridCell) SetHotContentGridCell(nullptr);
    if (OnCellExit) OnCellExit(old);
  }
  FActiveGridCell = AValue;
  if (!AValue) return;
  if (OnCellEnter) OnCellEnter(AValue);
  if (HintTimer) {
    HintTimer->GridCell = AValue;
    HintTimer->start();
  }
}

QWidget* TSGrid::DropImage() const { return FDropImage; }
