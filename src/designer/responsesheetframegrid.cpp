// The response-sheet frame's grid events that are not drags: the in-place editor refused
// for the frame's own text editing, the focus entering the grid or the frame, the mouse at
// the grid's top showing the auto-hiding request panel, the background's clicks, and the
// sheet frame's sorting, searching and bottom level with what the chart needs of them.
#include <QApplication>
#include <QTimer>

#include "charts/chart.h"
#include "charts/teechart.h"
#include "designer/controlpanel.h"
#include "designer/querypopupmenus.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "gui/frame.h"
#include "gui/grid.h"
#include "gui/gridlayer.h"
#include "gui/guihelpers.h"
#include "query/level.h"
#include "query/responsesheet.h"

void TSResponseSheetFrame::grGridCellCanEdit(TSGridCell* AGridCell, bool& CanEdit) {
  CanEdit = false;
  if (!AGridCell || !ViewFrame || !ViewFrame->EditMode()) return;
  if (CheckResponseSheetProtection(TSProtectionKind::prkResponseSheetFormat, true)) EditGridCell(AGridCell);
}

void TSResponseSheetFrame::grGridEnter() {
  FrameActiveControl = grGrid;
  const TSResponseSheet* sheet = ResponseSheet();
  if (FFocusedGridLevel || !sheet || !FBottomGridLevel || !FBottomGridLevel->Level) return;
  TSLevel* level = FBottomGridLevel->Level;
  // With the chart in the bottom level's place the focus goes to the level above it.
  if (IsTeeChartVisible())
    level = level->Layer && level->Layer->ParentLayer ? level->Layer->ParentLayer->RightLevel() : nullptr;
  if (!level || !sheet->RootRowLevel || level->Id < sheet->RootRowLevel->Id) return;
  TSGridLevel* gridLevel = GetGridLevel(level);
  if (!gridLevel) return;
  SetFocusedGridLevel(gridLevel);
  if (!gridLevel->GridRowSet) return;
  grGrid->SetFocusedGridRowSet(gridLevel->GridRowSet);
  if (TSGridRow* row = gridLevel->GridRowSet->GetGridRow(gridLevel->FocusedRowIndex)) grGrid->SetFocusedGridRow(row);
}

void TSResponseSheetFrame::grGridMouseMove(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, int X, int Y) {
  TSResponseFrame* owner = OwnerResponseFrame();
  if (!owner || !owner->AutoHideSheetPeriodSlide() || !owner->tmrRequestPanel) return;
  const QPoint at = mapFromGlobal(grGrid->mapToGlobal(QPoint(X, Y)));
  if (RequestPanelRect.contains(at)) {
    if (AButtons == Qt::NoButton && AShift == Qt::NoModifier && !owner->tmrRequestPanel->isActive())
      owner->tmrRequestPanel->start();
  } else if (owner->tmrRequestPanel->isActive()) {
    owner->HideRequestPanelSoon();
  }
}

void TSResponseSheetFrame::grGridBackgroundMouseDown(Qt::MouseButton AButton) {
  if (AButton == Qt::RightButton) {
    QueryPopupMenus().LinkSheetFrame(this, nullptr, grGrid, nullptr);
    return;
  }
  if (AButton != Qt::LeftButton) return;
  TSResponseFrame* owner = OwnerResponseFrame();
  if (!owner || !owner->AutoHideSheetPeriodSlide() || !owner->tmrRequestPanel) return;
  owner->HideRequestPanelSoon();
  owner->tmrRequestPanel->start();
}

void TSResponseSheetFrame::FrameEnter() {
  LinkResponseSheetTools(false);
  NotifyUpdateBar(true);
}

void TSResponseSheetFrame::FrameResize() {
  TSSheetFrame::FrameResize();
  const TSResponseSheet* sheet = ResponseSheet();
  const TSResponseFrame* owner = OwnerResponseFrame();
  const bool current = !owner || owner->CurrentResponseSheet() == sheet;
  // A shown sheet follows its new size also before the user entered it: a reopened query's
  // first view page gets its size from the window system after it was laid out, and the
  // focus only after that.
  if ((FrameActiveControl || isVisible()) && sheet && current && GridLevelCount() > 0) UpdateView();
}

void TSResponseSheetFrame::SortLevel(TSLevel* ALevel) {
  if (!ALevel) return;
  const TSTopModeKind topModeKind = ALevel->TopModeKind();
  AddVisibleChartUpdateActions({TSChartUpdateAction::cuaData});
  TSSheetFrame::SortLevel(ALevel);
  if (IsTeeChartVisible() && FSelectorTool) FSelectorTool->Clear();
  // A top mode that follows the sort order shows another caption in the panel.
  if (ALevel->TopModeKind() != topModeKind)
    if (TfrmControlPanel* panel = ControlPanelIfMade(); panel && panel->ResponseSheetFrame() == this)
      panel->UpdateLevelsTreeView();
}

bool TSResponseSheetFrame::Search(TSLevelEntity* ALevelEntity, const TSSearchConditionList& AList, bool ACaseSensitive,
                                  bool ASearchFromTop, bool ASetMarks, bool& AMarksChanged) {
  // The search goes on from the point the user sees on the chart.
  if (IsTeeChartVisible() && FTeeChart->FocusedPointIndex >= 0 && FBottomGridLevel)
    FBottomGridLevel->FocusedRowIndex = FTeeChart->GetRowIndex(FTeeChart->FocusedPointIndex);
  return TSSheetFrame::Search(ALevelEntity, AList, ACaseSensitive, ASearchFromTop, ASetMarks, AMarksChanged);
}

void TSResponseSheetFrame::UpdateChartAfterSearch(bool AMarking, bool ADataChanged) {
  if (!FTeeChart) return;
  if (AMarking)
    AddChartUpdateActions({TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaData});
  else
    AddChartUpdateActions({TSChartUpdateAction::cuaSearch});
  if (ADataChanged) AddChartUpdateActions({TSChartUpdateAction::cuaData});
}

void TSResponseSheetFrame::SetBottomLevelId(int AValue) {
  if (AValue == FBottomLevelId) return;
  TSSheetFrame::SetBottomLevelId(AValue);
  // Beside the chart the grid keeps its tab stop even without top levels: its title and
  // headers keep their menus, which the keyboard reaches as the mouse does.
  grGrid->setFocusPolicy(Qt::StrongFocus);
}
