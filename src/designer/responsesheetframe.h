// TSResponseSheetFrame: the view of one sheet of a query's response. It shows the sheet in
// the sheet frame's grid: the title, the level labels, the pivot, section, slice and column
// headers, the totals, one row per upper level and the rows of the bottom level; the user
// drills down and back up through the levels and marks rows.
#pragma once

#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

#include "designer/sheetframe.h"

class QScrollBar;
class QWidget;
class TSAlarmOption;
class TSAxis;
class TSBandObject;
class TSCaptionObject;
class TSGridCellStyle;
class TSChart;
class TSChartRoom;
class TSChartView;
class TSDrawWall;
class TSLegend;
class TSLegendItem;
class TSScript;
class TSSelectorTool;
class TSSeries;
class TSTeeChart;
class TSFrameDocument;
class TSLayer;
class TSLevel;
class TSResponseSheet;
class TSSection;
class TSSector;
class TSValue;
class TSSheetObject;
class TSSheetStyle;
class TSSheetStyleProvider;
class TSSliceSector;
class TSBand;
class TSCustomValue;
class TSFilter;
class TSList;
class TSQuantityColumn;
class TSBandObject;
class TSGridCell;
class TSGridCellStyle;
class TSDragObjectEx;
class TSGridDragObject;
class TSResponseFrame;
struct TSSheetFilterCell;
enum class TSChartKind : int;
enum class TSChartFormatOption : int;
enum class TSChartLayoutOption : int;
enum class TSChartTitleKind : int;
enum class TSGridRowKind : int;
enum class TSGridBandKind : int;
enum class TSSheetFormatOption : int;
enum class TSSheetMode : int;
enum class TSProtectionKind : int;
enum class TSChartUpdateAction : int;

// What a response-sheet frame asks of the response frame that holds it (its parent widget).
class TSResponseSheetFrameOwner {
 public:
  virtual ~TSResponseSheetFrameOwner() = default;
  // The request panel hides itself and shows again when the mouse rests at the grid's top.
  virtual bool AutoHideSheetPeriodSlide() const = 0;
};

class TSResponseSheetFrame : public TSSheetFrame {
  Q_OBJECT

 public:
  explicit TSResponseSheetFrame(QWidget* AOwner = nullptr);
  ~TSResponseSheetFrame() override;

  // The control that takes the focus when the frame is entered; the chart's view goes with
  // the chart.
  QPointer<QWidget> FrameActiveControl;
  // The top of the grid down to the end of the header rows: where a resting mouse shows
  // the request panel again.
  QRect RequestPanelRect;

  TSResponseSheet* ResponseSheet() const;
  TSFrameDocument* CustomFormFile() const;
  // The level scroll bars, one per master level of the grid, in level order.
  const std::vector<std::unique_ptr<TSGridLevelScrollBar>>& GridLevelScrollBars() const {
    return FGridLevelScrollBars;
  }

  // Closes the chart control and the response sheet.
  void Close();
  // Focuses AWinControl, else the frame's active control, else the chart or the grid.
  void AcquireFocus(QWidget* AWinControl);
  // More than one level below the root level, and no gauges chart on screen.
  bool CanPivot() const;
  bool IsProtected() const;
  // Links the process-wide tool windows (find window, control panel) to this frame; with
  // AForceLink they reload even when the sheet did not change.
  void LinkResponseSheetTools(bool AForceLink);

  // Deletes an alarm option of a level (its column stops showing alarms).
  void DeleteAlarmOption(TSAlarmOption* AAlarmOption);

  // Moves a level's focused row by one through its level scroll bar (arrows only).
  void GridLevelScrollBarScroll(TSGridLevelScrollBar* AScrollBar, TSScrollCode AScrollCode, int& AScrollPos);

  // ---- overrides of the sheet frame
  void FrameChanged() override;
  void DrillDown(TSGridLevel* AGridLevel, bool ADoDrill, bool ADoSmart, bool ADoFocus) override;
  bool VerticalScrollFlag() const override { return true; }
  int GetFirstTopLevelId() const override;
  int GetLastTopLevelId() const override;
  int GetLastTopLayerId() const override;
  void PrepareBottomLevel() override;
  void UpdateChartLook(int AOldPixelsPerInch, int ANewPixelsPerInch) override;
  void FillGridRows(int ATopRowIndex, int ABottomRowIndex) override;
  bool SetRowMarks(TSGridRowSet* AGridRowSet, int ARowIndex, bool AValue, bool DoSetSelection) override;
  bool ToggleRowMark(TSGridRowSet* AGridRowSet, int ARowIndex, bool DoSetSelection) override;
  void ApplySheetFormat() override;
  void ApplySheetLook() override;
  bool CanEditSheetFormat() const override;
  bool CanShowGrid() const override;
  bool CanShowTopLevels() const override { return CanShowGrid(); }
  void ClearMarks() override;

  // The height of the frame's own screen, to which the bottom rows are filled.
  virtual int ScreenHeight() const;

  // ---- sheet and level modes, sheet update and grid commands
  // The image tags of a level caption's mode icons.
  static constexpr int ShelfModeImageTag = 0;
  static constexpr int ChartModeImageTag = 1;
  static constexpr int TopModeImageTag = 2;
  void ToggleSheetMode(TSSheetMode ASheetMode);
  void ToggleLevelMode(TSLevel* ALevel, int AImageTag);
  void ToggleSheetFormatOption(TSSheetFormatOption AOption);
  void ToggleBandObjectVisibility(TSBandObject* ABandObject) override;
  // Rebuilds the sheet (reopened on its data stack with AReopen, on ALevelEntities when
  // given) and its grid levels, keeping each level's top row while its row count stays.
  // False when the reopen failed: the grid is then left empty.
  bool UpdateSheet(bool AReopen, const TSList* ALevelEntities = nullptr);
  void UpdateSheetTab();
  void UnlinkResponseSheetTools();
  // A filter made from grid cells: into the filter copy list, or saved as a filter pattern
  // file the user chooses.
  void SaveFilter(std::unique_ptr<TSFilter> AFilter, bool AOnClipBoard);
  // The thresholds and unit of the alarm option the user copied last.
  void PasteAlarmOption(TSQuantityColumn* AQuantityColumn);
  // Whether the response sheet allows AKind; with ANotify a refusal tells the user.
  bool CheckResponseSheetProtection(TSProtectionKind AKind, bool ANotify) const;
  // A click on the content of a cell of a master level drills into or out of it.
  void grGridCellContentClick(TSGridCell* AGridCell);
  // A level caption's mode icon toggles its mode; other images as in the sheet frame.
  void grGridCellModeImageClick(TSGridCell* AGridCell, int AImageTag);
  // The grid's in-place editor is never used: in edit mode the cell's text is edited
  // through the frame's own dialog.
  void grGridCellCanEdit(TSGridCell* AGridCell, bool& CanEdit);
  // The grid takes the focus: the bottom level (or, with the chart shown, the level
  // above the chart) becomes the focused one when none is.
  void grGridEnter();
  // The resting mouse at the grid's top shows the auto-hiding request panel.
  void grGridMouseMove(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, int X, int Y);
  void grGridBackgroundMouseDown(Qt::MouseButton AButton);
  void FrameEnter();
  void SortLevel(TSLevel* ALevel) override;
  // Goes on from the chart point the user looks at, when the chart shows one.
  bool Search(TSLevelEntity* ALevelEntity, const TSSearchConditionList& AList, bool ACaseSensitive,
              bool ASearchFromTop, bool ASetMarks, bool& AMarksChanged) override;
  void SetBottomLevelId(int AValue) override;
  // The cell as the sheet's filter builder takes it.
  TSSheetFilterCell GridCellFilterCell(const TSGridCell* AGridCell) const;
  // The level a level caption cell or a level row's background cell shows; nullptr for
  // every other cell.
  TSLevel* GridCellLevel(const TSGridCell* AGridCell) const;
  // The response frame the frame is a page of; nullptr when it stands alone.
  TSResponseFrame* OwnerResponseFrame() const;

  // ---- pivoting levels by drag and drop (through the control panel's levels tree)
  void grGridCellCanDrag(TSGridCell* AGridCell, bool& CanDrag);
  void grGridCellStartDrag(TSGridDragObject* AGridDragObject);
  void grGridCellDragOver(TSGrid* Sender, TSDragObjectEx* Source, TSGridCell* ATargetGridCell,
                          TSDropPosition& ADropPosition, bool& Accept);
  void grGridCellDragDrop(TSGridCell* ASourceGridCell, TSGridCell* ATargetGridCell, TSDropPosition ADropPosition);
  void grGridCellEndDrag(TSGridDragObject* AGridDragObject);
  void grGridCellDragAbort(TSGridCell* AGridCell);
  // Drags from the request trees onto the grid or the chart go to the request frame.
  void grGridDragOver(TSDragObjectEx* Source, bool& Accept);
  void grGridDragDrop(TSDragObjectEx* Source);

  // ---- custom sections and calculated fields
  // A new empty custom section right of ASection (seasons -1, -2, ...); false, with a
  // warning, once season -128 is taken.
  bool AddCustomSection(TSSection* ASection);
  void DeleteCustomValue(TSCustomValue* ACustomValue);
  // Deletes a custom section with its fields (7305 when it has some), or the listed
  // fields (7335, 7336); true when something was deleted.
  bool DeleteCustomValues(TSSection* ACustomSection, const TSList& ACustomValueList);

  // ---- the launchers of the settings dialogs (the modal result; OK marks the change)
  int OpenFrameForm(const QString& AClassName);
  int OpenSheetObjectForm(TSSheetObject* ASheetObject, const QString& AClassName);
  // The result only: the caller decides whether the document changed.
  int OpenTopModeForm(TSLevel* ALevel);
  // An alarm option left without an active threshold is removed, also after OK.
  int OpenAlarmOptionForm(TSQuantityColumn* AQuantityColumn, int APivotIndex);
  int OpenChartFormatForm();
  // The kind dialog opens on the kind of the user's preferred chart format.
  int OpenChartKindForm();
  int OpenChartLookForm();
  int OpenChartPagingForm();
  int OpenChartPanelStyleForm();
  // Edits ACustomValue, or a new field in the section of ASeasonId and ASectionKind; the
  // field after OK, nullptr otherwise (a new field is deleted again).
  TSCustomValue* OpenCustomValueForm(TSCustomValue* ACustomValue, int ASeasonId, TSSectionKind ASectionKind);
  int OpenCustomValuesForm();
  int OpenIntervalKindsForm();
  int OpenOptionDisplayKindsForm(TSSector* ASector, TSValue* AValue);
  int OpenSectionGridBandKindForm(TSSection* ASection);
  int OpenSheetFormatForm();
  int OpenSheetLookForm();
  // The style of a cell: of its band object through OpenSheetStyleObjectOptionForm, else
  // the cell style alone.
  int OpenGridCellStyleForm(TSGridCellStyle* AGridCellStyle, TSBandObject* ABandObject, int APivotIndex);
  // The sheet style of a band object, or of one of its cell styles, for the object as a
  // whole or (AIsItem) for the pivot item at APivotIndex. Item options made for the dialog
  // stay only when they end with a style of their own that differs from the inherited one.
  int OpenSheetStyleObjectOptionForm(TSBandObject* ABandObject, TSGridCellStyle* AGridCellStyle, int APivotIndex,
                                     bool AIsItem, const QString& ACaption);
  // The cell menu's style commands on a clicked cell: "&Aspetto cella..." (the cell's
  // style, of its band object when it has one), the style of the cell's object ("S&tile
  // colonna...", "S&tile sezione...", "S&tile banda...") and "Stile ite&m..." (the pivot
  // item of the cell's band); AMenuCaption, less "&" and dots, captions the dialog.
  int OpenCellGridCellStyleForm(TSGridCell* AGridCell);
  int OpenCellObjectStyleForm(TSGridCell* AGridCell, const QString& AMenuCaption);
  int OpenCellItemStyleForm(TSGridCell* AGridCell, const QString& AMenuCaption);
  // The chart part dialogs, opened on the part (a dialog of another part answers Cancel).
  int OpenAxisForm(TSAxis* AAxis, const QString& AClassName);
  int OpenChartTitleForm(TSChartTitleKind AChartTitleKind, const QString& AClassName);
  int OpenLegendForm(TSLegend* ALegend, const QString& AClassName);
  int OpenLegendItemStyleForm(const TSLegendItem& ALegendItem);
  int OpenSeriesForm(TSSeries* ASeries, const QString& AClassName);
  // The format dialog of the series' family, the style dialog of its kind.
  int OpenSeriesFormatForm(TSSeries* ASeries);
  int OpenSeriesStyleForm(TSSeries* ASeries);
  int OpenWallStyleForm(TSDrawWall* AChartWall);


  // ---- caption, title and legend texts
  void EditGridCell(TSGridCell* AGridCell) override;
  void EditTabCaption();
  void BeginTeeChartEdit();
  // The response-sheet frames a text edited here may apply to: the response frame's, or
  // only this one when it stands alone.
  std::vector<TSResponseSheetFrame*> SiblingResponseSheetFrames();

  // ---- the chart control (the base's TeeChart is its view)
  TSTeeChart* TeeChartControl() const { return FTeeChart.get(); }
  // The room the view is shown in, in the grid panel; its bars scroll a chart larger than it.
  TSChartRoom* TeeChartRoom() const { return FTeeChartRoom; }
  TSSelectorTool* SelectorTool() const { return FSelectorTool; }
  QScrollBar* LegendHorizontalScrollBar() const { return FLegendHorizontalScrollBar; }
  QScrollBar* LegendVerticalScrollBar() const { return FLegendVerticalScrollBar; }
  TSChart* SheetChart() const;
  void AcquireTeeChart();
  // The chart and its control rebuilt for another kind, the series made again; the
  // caller lays the control out.
  void PrepareChart(TSChartKind AChartKind);
  void ReleaseTeeChart();
  bool CanAddTeeChart() const;
  bool CanDeleteTeeChart() const;
  bool CanEditChartFormat() const;
  bool CanEditChartLook() const;
  void DeleteTeeChart();
  void HideChartPart();
  TSAxis* SelectedAxis() const;
  TSSeries* SelectedSeries() const;
  // Drills into the row behind a chart point, as a click on the point does.
  void DrillDownToChartPoint(int AChartSeriesIndex, int APointIndex);
  void LegendScrollBarScroll(QScrollBar* AScrollBar);
  int GetPageSize() const override;
  int GetTopRowIndex() const override;
  int GetRowCount() const override;

  // ---- chart events and chart options
  // Sizes the chart control into the bottom level's place (or the whole grid) and lets
  // the chart prepare it when an update is pending.
  void UpdateChart() override;
  // While the chart is shown the vertical bar pages the chart.
  void sbVerticalScroll(TSScrollCode AScrollCode, int& AScrollPos) override;
  void SynchronizeTeeChart();
  void ToggleChartFormatOption(TSChartFormatOption AChartFormatOption);
  void ToggleChartLayoutOption(TSChartLayoutOption AChartLayoutOption);
  void UpdateChartLayout();
  void UpdateChartSerieses();
  void ToggleSeriesVisibility(TSSeries* ASeries);
  void TeeChartAfterDraw(QPainter& APainter);
  void TeeChartEnter();
  void TeeChartExit();
  void TeeChartMouseLeave();
  void TeeChartMouseMove(int X, int Y);
  // ADouble: the second press of a double click.
  void TeeChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, bool ADouble, int X, int Y);
  // True when the key was used.
  bool TeeChartKeyDown(int AKey, Qt::KeyboardModifiers AShift);
  // Picks the chart part under APoint into the selector tool; true when something was picked.
  bool SelectChartPart(QPoint APoint);
  // The selector tool's rule on what it picked: legends and marks are kept by the frame,
  // and outside edit mode only an axis, a series or a series pointer stays.
  void SelectorToolSelected();
  // A search found a row: the chart shows the hit, or the marks and the data again.
  void UpdateChartAfterSearch(bool AMarking, bool ADataChanged) override;

 protected:
  void FrameResize() override;
  // Binds the grid's content and image clicks to the commands above.
  void LinkGridCommandEvents();

 private:
  // ---- grid filling: the state of one FillGridRows run
  struct TSFillState {
    TSResponseSheet* Sheet = nullptr;
    TSSheetStyleProvider* Provider = nullptr;
    TSSheetStyle* BandStyle = nullptr;
    const class TSSheetFormat* Format = nullptr;
    int RunningHeight = 0;
    bool TabStop = false;
    bool CollapseBorders = false;
    bool CutCorner = false;
    bool Alarm = false;
    int MaxAutoWidth = 0;
    int ScreenWidth = 0;
    TSGridRow* PivotRow = nullptr;
    TSGridRow* SectionHeaderRow = nullptr;
    TSGridRow* SliceHeaderRow = nullptr;
    TSGridRow* ColumnHeaderRow = nullptr;
  };
  // A right slice's sector at one pivot, with its grid band and style, as the rows meet it.
  struct TSFillSlice {
    int PivotIndex;
    TSGridBandKind Kind;
    TSSliceSector* Sector;
    TSGridBand* GridBand;
    TSSheetStyle* Style;
  };
  void ForEachFillSliceSector(TSLevel& ALevel, const std::function<void(TSBand&, int)>& AOnPivot,
                              const std::function<void(const TSFillSlice&)>& AVisit);
  bool HasFormatOption(TSSheetFormatOption AOption) const;
  TSGridRowSet* AddFillRowSet(int ARowCount);
  void AddFillSpacer(int APixels);
  TSGridRow* AddFillHeaderRow();
  void AddFillRowHeight(TSGridRow* ARow);
  void SetFillRequestPanelRect();
  void AddTitleRows();
  void AddLevelLabelRow();
  void AddHeaderCells();
  void AddBandPivotHeaderCells(TSBand& ABand, int APivotIndex);
  // The header of a section at a pivot index: under a pivot on a period, its time within
  // that pivot's period.
  QString PivotSectionHeader(TSSection& ASection, int APivotIndex);
  void AddSectionHeaderCells(TSBand& ABand, TSSection& ASection, int APivotIndex);
  TSGridRowSet* AddLevelRowSet(TSGridLevel& AGridLevel, int ARowCount, bool AForGrid);
  void AddLevelColumnHeaderRow(TSGridLevel& AGridLevel);
  bool CheckFillLevelNotEmpty(TSLevel& ALevel, TSGridRowSet& ARowSet);
  TSGridRow* AddDataRow(TSGridRowSet& ARowSet, TSGridRowKind ARowKind, TSGridLevel& AGridLevel, int ARowIndex,
                        int ASeparatorHeight, bool ALightAdjustment, int AMinHeight);
  void AddDataRowSectors(TSGridRow& ARow, TSGridRowKind ARowKind, TSLevel& ALevel, bool APackedRow);
  void AddSortArrows(TSLevel& ALevel, TSGridRow& ARow);
  void AddLevelCaptionCells(TSLayer& ALayer, TSGridSector& ASector, TSDropPositions ADropPositions);
  void FillBottomRows(int ATopRowIndex, int ABottomRowIndex);
  bool FillBottomRowsDown(TSGridLevel& AGridLevel, int AFirst, int ALast);
  void FillBottomRowsUp(TSGridLevel& AGridLevel, int AFirst, int ALast);
  // Widens a column's screen text extent to AExtent, never past a third of the screen.
  void RaiseScreenTextExtent(class TSColumnOption* AOption, int AExtent) const;

  // ---- drilling and marks
  void SetRowMark(TSLevel& ALevel, int ARowIndex, bool AValue);

  // ---- texts and chart
  // Adds the actions to the chart's pending ones while the chart is on screen.
  void AddVisibleChartUpdateActions(std::initializer_list<TSChartUpdateAction> AActions);
  // Adds the actions to the chart control's pending ones when it exists.
  void AddChartUpdateActions(std::initializer_list<TSChartUpdateAction> AActions);
  // Binds the chart view's events to the handlers above, or (nullptr) forgets them.
  void BindTeeChartEvents(bool ABind);
  // The chart's marks under APoint that may be picked; false when none.
  bool SelectChartMarks(QPoint APoint);
  // Shows the chart page of items (or pie rows) from AFirst, the vertical bar following.
  void ShowTeeChartPage(int AFirst);
  void ShowPieRowOfSeries(int AChartSeriesIndex);
  // Fits the canvas to a room of AWidth × AHeight: the room less the bars the chart then
  // needs, at least the control's minimum; a change asks the chart to lay itself out again.
  void StoreChartCanvas(int& AWidth, int& AHeight);

  // The chart model's control, with its view (the base's TeeChart), selector and legend bars.
  std::unique_ptr<TSTeeChart> FTeeChart;
  TSChartRoom* FTeeChartRoom = nullptr;
  TSSelectorTool* FSelectorTool = nullptr;
  QScrollBar* FLegendHorizontalScrollBar = nullptr;
  QScrollBar* FLegendVerticalScrollBar = nullptr;

  // One per master level of the grid; reused from one grid rebuild to the next.
  std::vector<std::unique_ptr<TSGridLevelScrollBar>> FGridLevelScrollBars;
  TSFillState FFill;
};

// Makes the response frame show each response sheet in a response-sheet frame.
void InstallResponseSheetFrames();
