// TSResponseSheetFrame: the view of one sheet of a query's response. It shows the sheet in
// the sheet frame's grid: the title, the level labels, the pivot, section, slice and column
// headers, the totals, one row per upper level and the rows of the bottom level; the user
// drills down and back up through the levels and marks rows.
#pragma once

#include <QRect>

#include <functional>
#include <memory>
#include <vector>

#include "designer/sheetframe.h"

class QWidget;
class TSAlarmOption;
class TSFrameDocument;
class TSLayer;
class TSLevel;
class TSResponseSheet;
class TSSection;
class TSSheetStyle;
class TSSheetStyleProvider;
class TSSliceSector;
class TSBand;
enum class TSGridRowKind : int;
enum class TSGridBandKind : int;
enum class TSSheetFormatOption : int;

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

  // The index of this sheet's tab in the response frame's tab strip (a TSChromeTabs); the
  // response frame sets and renumbers it.
  int ChromeTab = -1;
  // The control that takes the focus when the frame is entered.
  QWidget* FrameActiveControl = nullptr;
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
  // Links the control panel and the find window to this frame. They are the shell's
  // process-wide tool windows; until they exist there is nothing to link.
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

  // One per master level of the grid; reused from one grid rebuild to the next.
  std::vector<std::unique_ptr<TSGridLevelScrollBar>> FGridLevelScrollBars;
  TSFillState FFill;
};

// Makes the response frame show each response sheet in a response-sheet frame.
void InstallResponseSheetFrames();
