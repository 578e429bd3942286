// TSGrid, the program's own grid control. It holds no data: its owner builds a band tree
// and a strip tree for every picture, and the grid lays them out, paints them and turns
// pointer and keyboard input into events for the owner.
#pragma once

#include <QColor>
#include <QRegion>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/types.h"
#include "gui/dragobject.h"
#include "gui/dropposition.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "foundation/bits.h"

class QLabel;
class QPainter;
class TSImageList;
class TSGridDropImage;

TS_ENUM(TSGridState, gsCtrlDown, gsDragPending, gsEditing, gsKeepSelection, gsPainting,
        gsPopupPending, gsSizing, gsShiftDown)
using TSGridStates = TSSet<TSGridState>;

// The events of the grid. A var argument that grants something starts true.
using TSGridNotifyEvent = std::function<void(TSGrid* Sender)>;
using TSGridMouseEvent =
    std::function<void(TSGrid* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)>;
using TSGridMouseMoveEvent =
    std::function<void(TSGrid* Sender, Qt::MouseButtons, Qt::KeyboardModifiers, int X, int Y)>;
using TSGridCellNotifyEvent = std::function<void(TSGridCell* Sender)>;
using TSGridCellMouseEvent =
    std::function<void(TSGridCell* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)>;
using TSGridCellBestFitEvent = std::function<void(TSGridCell* AGridCell, TAnchorKind AAnchorKind)>;
using TSGridCellCanDragEvent = std::function<void(TSGridCell* AGridCell, bool& CanDrag)>;
using TSGridCellCanEditEvent = std::function<void(TSGridCell* AGridCell, bool& CanEdit)>;
using TSGridCellCanSizeEvent =
    std::function<void(TSGridCell* AGridCell, TAnchorKind AAnchorKind, bool& CanSize)>;
using TSGridCellEvent = std::function<void(TSGridCell* AGridCell)>;
using TSGridCellDragDropEvent = std::function<void(
    TSGridCell* ASourceGridCell, TSGridCell* ATargetGridCell, TSDropPosition ADropPosition)>;
using TSGridCellDragOverEvent =
    std::function<void(TSGrid* Sender, TSDragObjectEx* Source, TSGridCell* ATargetGridCell,
                       TSDropPosition& ADropPosition, bool& Accept)>;
using TSGridCellEditEvent = std::function<void(TSGridCell* AGridCell, const QString& AText)>;
using TSGridDragObjectEvent = std::function<void(TSGridDragObject* AGridDragObject)>;
using TSGridCellImageClickEvent = std::function<void(TSGridCell* AGridCell, int AImageTag)>;
using TSGridCellPopupEvent = std::function<void(TSGridCell* AGridCell, const QPoint& AMousePos)>;
using TSGridCellSizeEvent =
    std::function<void(TAnchorKind AAnchorKind, int AGridX, int ASectorX, int ASize)>;
using TSGridCellStartSizeEvent = std::function<void(TSGridCell* AGridCell, TAnchorKind AAnchorKind)>;
using TSGridFetchEvent = std::function<void(TSGridRowSet* AGridRowSet, int ARowIndex)>;
using TSGridRowEvent = std::function<void(TSGridRow* Sender)>;
using TSGridRowSetEvent = std::function<void(TSGridRowSet* Sender)>;
using TSGridSectorPopupEvent =
    std::function<void(TSGridSector* AGridSector, const QPoint& AMousePos)>;
using TSDragOverEvent =
    std::function<void(TSGrid* Sender, TSDragObjectEx* Source, int X, int Y, bool& Accept)>;
using TSDragDropEvent = std::function<void(TSGrid* Sender, TSDragObjectEx* Source, int X, int Y)>;
// Runs a drag of the grid's drag object to its end and answers the target and whether
// it accepted; the default runs the platform's drag.
using TSGridDragRunner =
    std::function<void(TSGridDragObject* AObject, QObject*& ATarget, QPoint& APos, bool& AAccepted)>;

class TSGrid : public QWidget, public TSDragSource {
 public:
  explicit TSGrid(QWidget* AOwner = nullptr);
  ~TSGrid() override;

  // Building a picture.
  void BeginUpdate() { ++FLockCount; }
  void EndUpdate();
  bool Locked() const { return FLockCount > 0; }
  void Clear();
  void GridBandUpdated() { GridBand->ArrangeChildren(); }
  void GridStripUpdated() { GridStrip->ArrangeChildren(); }
  void CalculatePaintRects();

  // Hit tests, in client coordinates.
  TSGridCell* GetGridCell(const QPoint& APoint) const;
  TSGridSector* GetGridSector(const QPoint& APoint) const;
  TSGridBand* FindGridBand(TSGridBand* AGridBand, const QPoint& APoint) const;
  TSGridCell* GetGridCellBeforeSeparator(QPoint APoint) const;

  void BeginEdit();
  void EndEdit(bool ADoPost);
  bool CanSelect() const;
  void ClearRowsSelection(bool AForceClear);
  void UpdateRowsSelection(int ARowIndex);
  void SyncSelectedRows();
  void InvalidateGridRect(const TRect& ARect);
  void UpdateInvalidated();
  void UpdateMetrics(int APixelsPerInch);

  // Paints the picture's items inside AClip on APainter (the widget's paint and offscreen
  // images alike).
  void PaintTo(QPainter& APainter, const QRegion& AClip);

  // Properties.
  TSGridCell* ActiveGridCell() const { return FActiveGridCell; }
  void SetActiveGridCell(TSGridCell* AValue);
  TSGridSector* ActiveGridSector() const { return FActiveGridSector; }
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int AValue);
  bool CollapseBorders() const { return FCollapseBorders; }
  void SetCollapseBorders(bool AValue);
  int CollapseBordersOffset() const { return FCollapseBordersOffset; }
  // The control colour: the background under transparent cells and outside the picture.
  TColor Color() const { return FColor; }
  void SetColor(TColor AColor);
  // The cell a context menu is about: the one last right-clicked, or the one the arrows
  // moved to (then framed while the grid has the focus).
  TSGridCell* ContextGridCell() const { return FContextGridCell.get(); }
  void SetContextGridCell(TSGridCell* AValue);
  bool ContextFocusByKeys() const { return FContextByKeys && hasFocus(); }
  TSGridCell* DraggingGridCell() const { return FDraggingGridCell; }
  void SetDraggingGridCell(TSGridCell* AValue);
  TSGridCell* DroppingGridCell() const { return FDroppingGridCell; }
  TSDropPosition DropPosition() const { return FDropPosition; }
  QWidget* DropImage() const;
  TSGridCell* EditGridCell() const { return FEditGridCell; }
  const TRect& FixedRect() const { return FFixedRect; }
  void IncludeInFixedRect(const TRect& ARect) { FFixedRect = FFixedRect.United(ARect); }
  TSGridRowSet* FocusedGridRowSet() const { return FFocusedGridRowSet; }
  void SetFocusedGridRowSet(TSGridRowSet* AValue);
  TSGridRow* FocusedGridRow() const { return FFocusedGridRow; }
  void SetFocusedGridRow(TSGridRow* AValue);
  int FocusedRowIndex() const { return FFocusedRowIndex; }
  void SetFocusedRowIndex(int AValue) { FFocusedRowIndex = AValue; }
  TSGridDragObject* GridDragObject() const { return FGridDragObject; }
  void ForgetGridDragObject() { FGridDragObject = nullptr; }
  int GridStripRight() const { return FGridStripRight; }
  void SetGridStripRight(int AValue) { FGridStripRight = AValue; }
  int HookRowIndex() const { return FHookRowIndex; }
  TSGridCell* HotContentGridCell() const { return FHotContentGridCell; }
  void SetHotContentGridCell(TSGridCell* AValue);
  TSGridCell* HotImageGridCell() const { return FHotImageGridCell; }
  int HotImageTag() const { return FHotImageTag; }
  int ImageSize() const { return FImageSize; }
  int LeftOffset() const { return FLeftOffset; }
  void SetLeftOffset(int AValue) { FLeftOffset = AValue; }
  TSGridCell* PopupGridCell() const { return FPopupGridCell; }
  void SetPopupGridCell(TSGridCell* AValue);
  TSGridSector* PopupGridSector() const { return FPopupGridSector; }
  void SetPopupGridSector(TSGridSector* AValue);
  const TSBits& SelectedRows() const { return *FSelectedRows; }
  bool ShowContextFocus() const { return FShowContextFocus; }
  void SetShowContextFocus(bool AValue);
  TSGridCell* SizingGridCell() const { return FSizingGridCell; }
  void SetSizingGridCell(TSGridCell* AValue);
  TAnchorKind SizingAnchorKind() const { return FSizingAnchorKind; }
  bool UseMarkTextColors() const { return FUseMarkTextColors; }
  void SetUseMarkTextColors(bool AValue) { FUseMarkTextColors = AValue; }
  TSImageList* VirtualImageList() const { return FVirtualImageList; }
  void SetVirtualImageList(TSImageList* AValue);
  const TRect& VisibleRect() const { return FVisibleRect; }
  void SetVisibleRect(const TRect& AValue);
  // The painter of the paint now running; only valid while gsPainting is set.
  QPainter& Canvas() const { return *FCanvas; }
  const QRegion& ClipRegion() const { return FClipRegion; }
  void SetClipRegion(const QRegion& ARegion);
  // A dotted focus frame just inside ARect, in the window-text colour.
  void DrawFocusRect(const TRect& ARect);

  // Drag and drop, driven by the platform's drag events (and directly by tests).
  TSGridDragObject* StartCellDrag();
  void DragOver(TSDragObjectEx* ASource, int AX, int AY, bool& AAccept);
  void DragDrop(TSDragObjectEx* ASource, int AX, int AY);
  void DoEndDrag(QObject* ATarget, int AX, int AY) override;
  // Ends the drag now running as the platform would: end-of-drag, then the object goes.
  void FinishCellDrag(QObject* ATarget, int AX, int AY, bool AAccepted);
  void SetDroppingGridCell(TSGridCell* AGridCell, TSDropPosition ADropPosition);
  void SetDropImageVisible(bool AVisible);
  void HideDropImage();
  TRect DropImageRect() const;

  // The shared hint: the timer's elapsed handler, callable directly.
  static void HintTimerElapsed();
  static TSGridCell* HintGridCell();
  static QLabel* HintWindow();

  int CheckBoxSize = 13;
  std::array<TColor, EnumCount<TSSheetStyleColor>()> Colors{};
  TColor SheetColor(TSSheetStyleColor AColor) const { return Colors[Ord(AColor)]; }
  std::unique_ptr<TSGridBand> GridBand;
  std::unique_ptr<TSGridStrip> GridStrip;
  int ImageMargin = 2;
  int ImagePadding = 1;
  int RoundCornerRadius = 5;
  int MaxCellLinesCount = 1;
  int MaxHeaderLinesCount = 1;
  int PixelsPerInch = 96;
  TSGridStates States;
  TSGridDragRunner DragRunner;

  TSGridNotifyEvent OnBackGroundDblClick;
  TSGridMouseEvent OnBackgroundMouseDown;
  TSGridMouseEvent OnBackgroundMouseUp;
  TSGridCellBestFitEvent OnCellBestFit;
  TSGridCellCanDragEvent OnCellCanDrag;
  TSGridCellCanEditEvent OnCellCanEdit;
  TSGridCellCanSizeEvent OnCellCanSize;
  TSGridCellNotifyEvent OnCellContentClick;
  TSGridCellNotifyEvent OnCellDblClick;
  TSGridCellEvent OnCellDragAbort;
  TSGridCellDragDropEvent OnCellDragDrop;
  TSGridCellDragOverEvent OnCellDragOver;
  TSGridCellEditEvent OnCellEdit;
  TSGridDragObjectEvent OnCellEndDrag;
  TSGridNotifyEvent OnCellEndSize;
  TSGridCellNotifyEvent OnCellEnter;
  TSGridCellNotifyEvent OnCellExit;
  TSGridCellImageClickEvent OnCellImageClick;
  TSGridCellMouseEvent OnCellMouseDown;
  TSGridCellMouseEvent OnCellMouseUp;
  TSGridCellPopupEvent OnCellPopup;
  TSGridCellSizeEvent OnCellSize;
  TSGridDragObjectEvent OnCellStartDrag;
  TSGridCellStartSizeEvent OnCellStartSize;
  TSGridCellNotifyEvent OnCheck;
  TSGridFetchEvent OnFetchFromBottom;
  TSGridFetchEvent OnFetchFromTop;
  TSGridRowEvent OnFocusedRowChanged;
  TSGridRowSetEvent OnRowSetEnter;
  TSGridRowSetEvent OnRowSetExit;
  TSGridRowEvent OnReturnKeyDown;
  TSGridRowEvent OnRowDblClick;
  TSGridNotifyEvent OnScrollLeft;
  TSGridNotifyEvent OnScrollRight;
  TSGridSectorPopupEvent OnSectorPopup;
  TSGridNotifyEvent OnSelectedRowPopup;
  TSGridRowSetEvent OnSpaceKeyDown;
  TSGridNotifyEvent OnDblClick;
  TSDragOverEvent OnDragOver;
  TSDragDropEvent OnDragDrop;
  // The control's own events: it took the input focus; the pointer moved over it (after
  // the grid's own handling).
  TSGridNotifyEvent OnEnter;
  TSGridMouseMoveEvent OnMouseMove;

  // Input, as the platform's handlers call it (after their own handling).
  void KeyDown(int AKey, Qt::KeyboardModifiers AShift);
  void KeyUp(int AKey, Qt::KeyboardModifiers AShift);
  void MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
  void MouseMove(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, int AX, int AY);
  void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
  void DblClick();
  bool MouseWheel(int ASteps, Qt::KeyboardModifiers AShift);
  void MouseLeave();

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void keyReleaseEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void wheelEvent(QWheelEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void contextMenuEvent(QContextMenuEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dragLeaveEvent(QDragLeaveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;
  bool focusNextPrevChild(bool ANext) override;

 private:
  friend class TSGridDropImage;
  static TSGridCell* CellOfSectorAt(const TSGridSector* ASector, const QPoint& APoint);
  static void StopHintTimerNow();
  void InvalidateCellRect(TSGridCell* ACell);
  void DoFetchFromTop(TSGridRowSet* AGridRowSet, int ARowIndex);
  void DoFetchFromBottom(TSGridRowSet* AGridRowSet, int ARowIndex);
  void DropSelectionForPaging();
  TSGridRow* LastFocusableRow(TSGridRowSet* AGridRowSet) const;
  bool TabToRowSet(bool AForward);
  void UpdateHotState(const QPoint& APoint, Qt::KeyboardModifiers AShift);
  void UpdateSizingCandidate(const QPoint& APoint);
  void SetCursorId(int AId);
  void ProcessKey(int AKey);
  // The arrows' walk over the cells: a row key as before within the focused row set, then
  // on to the next cell above or below (headers, totals); Left and Right along the line.
  void MoveFocusedRow(int AKey, TSGridRowSet* ARowSet, int AIndexInSet);
  bool MoveKeyCellVertically(int AKey);
  bool MoveKeyCellAlongLine(int AKey);
  void SetKeyCell(TSGridCell* ACell);
  TSGridCell* KeyCellOrFocused() const;
  TRect KeyArea() const;
  std::vector<TSGridCell*> KeyCells() const;
  TSGridCell* KeyCellNear(const TSGridRow* ARow, int AX) const;
  void PopupKeyCellMenu();
  void RunPlatformDrag(TSGridDragObject* AObject);

  TSGridCell* FActiveGridCell = nullptr;
  TSGridSector* FActiveGridSector = nullptr;
  qint8 FBorderWidth = 0;
  bool FCollapseBorders = false;
  qint8 FCollapseBordersOffset = 0;
  TColor FColor = 0xFFFFFF;
  TSGridItemRef<TSGridCell> FContextGridCell;  // a row may go without a Clear
  bool FContextByKeys = false;
  int FKeyCellX = -1;  // the column the vertical walk keeps, in client coordinates
  int FFetchCount = 0;
  TSGridCell* FDraggingGridCell = nullptr;
  QPoint FDragStartPos;
  TSGridCell* FDroppingGridCell = nullptr;
  TSGridDropImage* FDropImage = nullptr;  // a child widget
  TSDropPosition FDropPosition = TSDropPosition::dpNoWhere;
  TSGridDragObject* FGridDragObject = nullptr;
  std::unique_ptr<TSGridDragObject> FOwnedDragObject;  // what the platform would free
  TSGridCell* FEditGridCell = nullptr;
  TRect FFixedRect;
  TSGridRowSet* FFocusedGridRowSet = nullptr;
  TSGridRow* FFocusedGridRow = nullptr;
  int FFocusedRowIndex = -1;
  int FGridStripRight = 0;
  int FHookRowIndex = -1;
  TSGridCell* FHotContentGridCell = nullptr;
  TSGridCell* FHotImageGridCell = nullptr;
  int FHotImageTag = -1;
  int FImageSize = 0;
  QRegion FInvalidatedRegion;
  int FLeftOffset = 0;
  int FLockCount = 0;
  TSGridCell* FPopupGridCell = nullptr;
  TSGridSector* FPopupGridSector = nullptr;
  std::unique_ptr<TSBits> FSelectedRows;
  bool FShowContextFocus = false;
  TAnchorKind FSizingAnchorKind = TAnchorKind::akLeft;
  int FSizingAnchorX = 0;
  TSGridCell* FSizingGridCell = nullptr;
  int FSizingXOrigin = 0;
  bool FUseMarkTextColors = false;
  TSImageList* FVirtualImageList = nullptr;
  TRect FVisibleRect;
  bool FUpdateInvalidatedRegion = false;
  QPainter* FCanvas = nullptr;
  QRegion FClipRegion;
  int FCursorId = 0;
  int FWheelDelta = 0;
  bool FDestroying = false;
};
