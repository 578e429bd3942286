// TSSheetFrame: the frame that shows one sheet model in the program's grid, base of the
// response-sheet and list-sheet frames. It owns the grid and its scroll bars, one grid
// level per sheet level, the fixed row-number and check-box columns, the window of pivot
// columns that are built, and the column sizing; the subclasses fill the rows.
#pragma once

#include <QList>
#include <QScrollBar>

#include <memory>
#include <vector>

#include "designer/sheetsearch.h"
#include "foundation/enumeration.h"
#include "gui/frame.h"
#include "gui/gridcell.h"

class QLabel;
class TSBandObject;
class TSColumn;
class TSSection;
class TSSlice;
class TSDisplay;
class TSDragObjectEx;
class TSGrid;
class TSGridCell;
class TSGridRow;
class TSGridRowSet;
class TSGridSector;
class TSImageTextGridCell;
class TSLevel;
class TSLevelEntity;
class TSLevelTrack;
class TSSheet;
class TSSheetStyle;
class TSSizingManager;
class TSViewFrame;
class TSGridLevelScrollBar;

TS_ENUM(TSSheetFrameState, sfsAutoIndicatorWidth, sfsGridSizing, sfsVerticalTracking)
using TSSheetFrameStates = TSSet<TSSheetFrameState>;

// The navigation state of one sheet level in the frame; the frame's list holds one per
// level, at the level's Id.
class TSGridLevel {
 public:
  TSLevel* Level = nullptr;
  TSGridRowSet* GridRowSet = nullptr;  // set by the row filling
  int Top = 0;
  int Bottom = 0;
  int TopRowIndex = 0;
  int FocusedRowIndex = 0;
  bool IsAtBottom = false;
  TSGridLevelScrollBar* ScrollBar = nullptr;  // the response-sheet frame's
};

// A level's own vertical scroll bar; the response-sheet frame makes and scrolls them, the
// base frame places them.
class TSGridLevelScrollBar : public QScrollBar {
 public:
  explicit TSGridLevelScrollBar(QWidget* AParent = nullptr);
  TSGridLevel* GridLevel = nullptr;
  bool IsScrolling = false;  // the user is dragging it
};

class TSSheetFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSSheetFrame(QWidget* AOwner = nullptr);
  ~TSSheetFrame() override;

  // Not owned; set by the owner before CreateGridLevels.
  TSSheet* Sheet = nullptr;
  TSViewFrame* ViewFrame = nullptr;
  // The response-sheet frame's chart control; nullptr in the base and the list frame.
  QWidget* TeeChart = nullptr;
  TSSheetFrameStates States{TSSheetFrameState::sfsAutoIndicatorWidth};
  // Fired after a level was sorted.
  std::function<void(TSSheetFrame* ASender)> OnSortLevel;

  TSGrid* grGrid = nullptr;
  QWidget* pnlGrid = nullptr;
  QWidget* pnlRight = nullptr;
  QScrollBar* sbVertical = nullptr;
  QScrollBar* sbTopLevels = nullptr;
  QWidget* pnlLeft = nullptr;
  QWidget* pnlBottom = nullptr;
  QScrollBar* sbHorizontal = nullptr;

  // ---- structure
  // Forgets the grid levels, the bottom level and the fixed columns (a user's row-number
  // width stays).
  void Clear();
  // One grid level per sheet level; the bottom level is the right level of the root row
  // level; then PrepareBottomLevel.
  void CreateGridLevels();
  TSGridLevel* GetGridLevel(const TSLevel* ALevel) const;
  TSGridLevel* GridLevel(int AId) const;
  int GridLevelCount() const { return int(FGridLevels.size()); }
  TSGridLevel* BottomGridLevel() const { return FBottomGridLevel; }
  int BottomLevelId() const { return FBottomLevelId; }
  TSGridRowSet* BottomGridRowSet() const { return FBottomGridRowSet; }
  int FirstTopLevelId() const { return GetFirstTopLevelId(); }
  int FirstTopLayerId() const { return FFirstTopLayerId; }
  void SetFirstTopLayerId(int AValue) { FFirstTopLayerId = AValue; }
  int LastTopLayerId() const { return GetLastTopLayerId(); }
  int LastTopLevelId() const { return GetLastTopLevelId(); }
  TSGridLevel* FocusedGridLevel() const { return FFocusedGridLevel; }
  void SetFocusedGridLevel(TSGridLevel* AValue);
  TSLevelEntity* FocusedLevelEntity() const { return FFocusedLevelEntity; }
  bool IsAtBottom(const TSGridLevel* AGridLevel) const;
  bool IsTeeChartVisible() const;
  TSSizingManager& SizingManager() const { return *FSizingManager; }
  const std::vector<TSLevelEntity*>& TopLevelEntities() const { return FTopLevelEntities; }

  // ---- what the last picture measured
  int IndicatorWidth() const { return FIndicatorWidth; }
  void SetIndicatorWidth(int AValue) { FIndicatorWidth = AValue; }
  int CheckBoxWidth() const { return FCheckBoxWidth; }
  int TotalGridWidth() const { return FTotalGridWidth; }
  int FixedGridWidth() const { return FFixedGridWidth; }
  int VisibleGridWidth() const { return FVisibleGridWidth; }
  int VisibleGridHeight() const { return FVisibleGridHeight; }
  int LeftWidth() const { return FLeftWidth; }
  qint64 GridUpdateTickCount() const { return FGridUpdateTickCount; }
  bool HasHorizontalScrollBar() const { return FHasHorizontalScrollBar; }
  bool HasVerticalScrollBar() const { return FHasVerticalScrollBar; }
  bool HasTopLevelsScrollBar() const { return FHasTopLevelsScrollBar; }
  bool HasLevelScrollBars() const { return FHasLevelScrollBars; }
  bool HasRightScrollBar() const { return FHasRightScrollBar; }
  // The width of the frame's own screen, which the pivot window fills.
  virtual int ScreenWidth() const;

  // ---- grid preparation
  // Rebuilds the grid: fixed columns, the window of pivots, then the rows.
  void PrepareGrid(int ATopRowIndex, int ABottomRowIndex);
  // Widens the grid control to the rectangle; it never shrinks.
  void AdjustGridBounds(const QRect& ARect);
  void SetGridBoundsFromMonitor();

  // ---- view (layout, scrolling, focus, marks, sorting)
  // While the sheet is being read (an export, a printout) the reader owns the levels'
  // current rows: the view and the grid's fill wait for the read's end.
  void UpdateView();
  // The sheet's last read ended: the view put off meanwhile fills now.
  void SheetReadEnded();
  void RepaintGrid();
  // The grid asks to scroll by 60 pixels, a page with Ctrl, to the end with Shift.
  void ScrollLeft();
  void ScrollRight();
  // Include and exclude of the row menu: marks rows and flags the marks for saving.
  void SetMarks(TSGridRowSet* AGridRowSet, int ARowIndex, bool AValue, bool DoSetSelection);
  void SynchronizeGridLevels(bool ADoSmartDrillDown);
  void UpdateTopLevelEntities();
  // Best fit of the object a cell shows; a change updates the view.
  void ApplyBestFit(TSGridCell* AGridCell, TAnchorKind AAnchorKind);
  // Keep the data band's pivot slices and its own sector equally wide.
  void CheckPivotGridWidths();
  void UpdateDataBandSlicesGridWidths();
  void UpdateDataBandSectorGridWidth();
  bool SnapToStartSizingX() const { return FSnapToStartSizingX; }
  int SnapX() const { return FSnapX; }

  // ---- layout editing: moving columns, sections and slices; visibility; text extents
  // Accepts a drag of a column, section or slice header onto another of the same kind and
  // place; the response-sheet frame calls it for the drags that are not level moves.
  void grGridCellDragOver(TSGrid* Sender, TSDragObjectEx* Source, TSGridCell* ATargetGridCell,
                          TSDropPosition& ADropPosition, bool& Accept);
  // New position numbers for the dropped object and its neighbours; the sheet places its
  // objects again and the view is rebuilt.
  void grGridCellDragDrop(TSGridCell* ASourceGridCell, TSGridCell* ATargetGridCell, TSDropPosition ADropPosition);
  // Flips ofHeaderVisible; the caller updates the view.
  void ToggleBandObjectHeaderVisibility(TSBandObject* ABandObject);
  void UpdateBandObjectVisibility(TSBandObject* ABandObject);
  // Shows or hides a band object through its option (made when missing); a value column
  // shown for the first time where its sector shows every label brings its new label.
  // False without an option. The view is not updated.
  bool SetBandObjectOptionVisible(TSBandObject* ABandObject, bool AVisible);
  void UpdateBandObjectsVisibility(const std::vector<TSBandObject*>& ABandObjectList);
  // Measures on the screen the texts and headers of the visible columns that lack a
  // screen text extent, the basis of automatic widths and best fit.
  void UpdateScreenTextExtents();

  // ---- search
  // Finds the first row after the focused one whose code, description or optional texts
  // match the conditions, in every level or only in the level of ALevelEntity, and shows it;
  // with ASetMarks marks every matching row instead. AMarksChanged tells whether a row was
  // marked that was not before. A search that ends without result offers (7271) to start
  // again from the first row.
  virtual bool Search(TSLevelEntity* ALevelEntity, const TSSearchConditionList& AList, bool ACaseSensitive,
                      bool ASearchFromTop, bool ASetMarks, bool& AMarksChanged);

  // ---- the scroll bars' events (Qt's actions turned into the scroll codes)
  enum class TSScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
  virtual void sbVerticalScroll(TSScrollCode AScrollCode, int& AScrollPos);
  void sbHorizontalScroll(TSScrollCode AScrollCode, int& AScrollPos);
  void sbTopLevelsScroll(TSScrollCode AScrollCode, int& AScrollPos);

  // ---- virtual operations
  virtual void DrillDown(TSGridLevel* AGridLevel, bool ADoDrill, bool ADoSmart, bool ADoFocus);
  virtual bool VerticalScrollFlag() const { return true; }
  virtual int GetFirstTopLevelId() const { return -1; }
  virtual int GetLastTopLevelId() const { return -2; }
  virtual int GetLastTopLayerId() const { return -2; }
  virtual int GetPageSize() const;
  virtual int GetTopRowIndex() const;
  virtual int GetRowCount() const;
  virtual int GetExtraGridWidth() const { return ScaledPixels(2); }
  virtual void PrepareBottomLevel() = 0;
  virtual void UpdateChartLook(int AOldPixelsPerInch, int ANewPixelsPerInch);
  virtual void FillGridRows(int ATopRowIndex, int ABottomRowIndex) = 0;
  virtual bool SetRowMarks(TSGridRowSet* AGridRowSet, int ARowIndex, bool AValue, bool DoSetSelection) = 0;
  virtual bool ToggleRowMark(TSGridRowSet* AGridRowSet, int ARowIndex, bool DoSetSelection) = 0;
  virtual void UpdateChart() {}
  virtual void SetBottomLevelId(int AValue);
  virtual void ApplySheetFormat();
  virtual void ApplySheetLook();
  virtual void EditGridCell(TSGridCell* AGridCell) { Q_UNUSED(AGridCell); }
  virtual bool CanEditSheetFormat() const;
  virtual bool CanShowGrid() const { return true; }
  virtual bool CanShowTopLevels() const = 0;
  virtual void ClearMarks();
  virtual void SortLevel(TSLevel* ALevel);
  // Shows a hidden band object or hides a shown one.
  virtual void ToggleBandObjectVisibility(TSBandObject* ABandObject);
  // Opens the external link of a column's cell, a local path only after the user agreed.
  void OpenCellExternalLink(TSGridCell* AGridCell);

  void UpdatePixelsPerInch(int AOldPixelsPerInch, int ANewPixelsPerInch) override;

  // The live sheet frames, in order of creation.
  static const QList<TSSheetFrame*>& LiveFrames();
  // The process-wide row hint shown while the vertical thumb is dragged.
  static QLabel* ScrollHintWindow();

 protected:
  // Keeps a scroll bar's new position within 0 and ALast (the last page's first row); true
  // when a line step beyond either end has been answered and nothing is left to do.
  static bool ClampScrollPos(TSScrollCode AScrollCode, int& AScrollPos, int ALast);
  void resizeEvent(QResizeEvent* AEvent) override;
  bool event(QEvent* AEvent) override;
  // Takes the frame's bounds into the grid; subclasses call it, then UpdateView.
  virtual void FrameResize();
  int LogicalPixelsPerInch() const;
  // A search that found rows tells the chart what to refresh: the marks (AMarking), the
  // found point, and the data when the bottom level or its block changed.
  // Sizes the vertical scroll bar to FVerticalRowCount.
  void UpdateVerticalScrollBar();
  virtual void UpdateChartAfterSearch(bool AMarking, bool ADataChanged) {
    Q_UNUSED(AMarking);
    Q_UNUSED(ADataChanged);
  }
  // The first style of the sheet's look, prepared for the frame's density.
  TSSheetStyle* FirstSheetStyle() const;

  // ---- the grid's events
  void grGridEnter();
  void grGridRowSetEnter(TSGridRowSet* AGridRowSet);
  void grGridFocusedRowChanged();
  void grGridReturnKeyDown(TSGridRow* AGridRow);
  void grGridFetchFromBottom(TSGridRowSet* AGridRowSet, int ARowIndex);
  void grGridFetchFromTop(TSGridRowSet* AGridRowSet, int ARowIndex);
  void grGridSpaceKeyDown(TSGridRowSet* AGridRowSet);
  void grGridCheck(TSGridCell* AGridCell);
  void grGridCellImageClick(TSGridCell* AGridCell, int AImageTag);
  void grGridCellCanSize(TSGridCell* AGridCell, TAnchorKind AAnchorKind, bool& CanSize);
  void grGridCellStartSize(TSGridCell* AGridCell, TAnchorKind AAnchorKind);
  void grGridCellSize(TAnchorKind AAnchorKind, int AGridX, int ASectorX, int ASize);
  void grGridCellEndSize();

  TSGridLevel* FBottomGridLevel = nullptr;
  int FBottomLevelId = -1;
  TSGridRowSet* FBottomGridRowSet = nullptr;
  TSGridLevel* FFocusedGridLevel = nullptr;
  TSLevelEntity* FFocusedLevelEntity = nullptr;
  int FFirstTopLayerId = -1;
  std::vector<std::unique_ptr<TSGridLevel>> FGridLevels;
  std::vector<TSLevelEntity*> FTopLevelEntities;  // not owned
  std::unique_ptr<TSSizingManager> FSizingManager;
  TSGridBand* FIndicatorGridBand = nullptr;
  int FIndicatorWidth = 0;
  int FIndicatorRowCount = 0;
  TSGridBand* FCheckBoxGridBand = nullptr;
  int FCheckBoxWidth = 0;
  int FTotalGridWidth = 0;
  int FFixedGridWidth = 0;
  int FLeftWidth = 0;
  int FVisibleGridWidth = 0;
  int FVisibleGridHeight = 0;
  int FVerticalRowCount = 0;
  int FVerticalPageSize = 0;
  bool FHasHorizontalScrollBar = false;
  bool FHasLevelScrollBars = false;
  bool FHasRightScrollBar = false;
  bool FHasTopLevelsScrollBar = false;
  bool FHasVerticalScrollBar = false;
  bool FSnapToStartSizingX = false;
  int FSnapX = -1;
  qint64 FGridUpdateTickCount = 0;

 private:
  // A fill was asked for while the sheet was being read.
  bool FFillAfterRead = false;
  struct TSSearchRun;
  bool SearchPass(TSSearchRun& ARun);
  bool SearchLevel(TSLevel* ALevel, TSSearchRun& ARun);
  void BindGridEvents();
  bool DropColumn(TSColumn& ASource, TSColumn& ATarget, TSDropPosition ADropPosition);
  bool DropSection(TSSection& ASource, TSSection& ATarget, TSDropPosition ADropPosition);
  bool DropSlice(TSSlice& ASource, TSSlice& ATarget, TSDropPosition ADropPosition);
  void BindScrollBar(QScrollBar* ABar, void (TSSheetFrame::*AHandler)(TSScrollCode, int&));
  void PrepareIndicatorBand();
  void AddPivotGridBands();
  bool SetLeftOffset(int AValue);
  void ToggleMarks(TSGridRowSet* AGridRowSet, int ARowIndex, bool DoSetSelection);
  void FetchRow(TSGridRowSet* AGridRowSet, int ARowIndex, bool AFromBottom);
  void MarksChanged(bool AIsMarked);
  void ShowRowHint(int AScrollPos);
  void HideGridForChart();
  void LayOutScrollBars();
  void LayOutLevelScrollBars();
  bool IsRowNumberSizing() const;
  // The frame follows its own screen: moved to another, or that one resized.
  void FollowScreen();
  void CheckPixelsPerInch();
  int FLastPixelsPerInch = 96;
  QMetaObject::Connection FScreenConnection;
};

// ---- routines of the sheet views

// The sheet style's borders and colours for the grid.
void ApplySheetStyleToGrid(TSGrid& AGrid, const TSSheetStyle& ASheetStyle);
// A cell that stands for one item: a display column's header on the pivot columns, or its
// data cell elsewhere.
bool IsItemGridCell(const TSGridCell* AGridCell);
// The sheet of the sheet object a cell shows; nullptr for a cell of no sheet object.
TSSheet* GetGridCellSheet(const TSGridCell* AGridCell);
// The cell's external-link image from the display's link display (none with AEmpty).
void SetExternalLinkImage(TSDisplay* ADisplay, TSImageTextGridCell* ACell, bool AEmpty);
// Marks (or unmarks) every record under record ARecordIndex of ATrack, level by level: the
// rows and the packed rows beneath.
void MarkChildRecordsOfTrack(const TSLevelTrack& ATrack, int ARecordIndex, bool AValue);
// No automatic text width exceeds a third of the width of the frame's own screen.
int MaxAutoColumnWidth(const QWidget* AFrame);
