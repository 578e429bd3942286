// The response-sheet frame's commands on how its sheet is laid out and shown: sheet and
// level modes, format options, the rebuild of the sheet (UpdateSheet), the tab caption,
// filters saved from grid cells, the pasted alarm option and the grid's clicks.
#include <QApplication>
#include <QSignalBlocker>

#include "designer/controlpanel.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "designer/sheetfindform.h"
#include "formats/customformfile.h"
#include "formats/filterpattern.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/sheetcustomization.h"
#include "foundation/messages.h"
#include "gui/chrometabs.h"
#include "gui/dialogform.h"
#include "gui/dragobject.h"
#include "gui/grid.h"
#include "gui/guihelpers.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "charts/teechart.h"
#include "query/band.h"
#include "query/column.h"
#include "query/level.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/shot.h"
#include "repository/filter.h"
#include "shell/customdocument.h"
#include "shell/eventsound.h"
#include "shell/filedialogs.h"
#include "shell/filtercopylist.h"

namespace {

constexpr int ResponseSheetPreparingMessage = 6555;
// A saved filter that could not be written: the file is named, the old one is left whole.
constexpr int SavedFilterWriteFailedMessage = 9115;

// The mode a level icon's image tag toggles, and the protection that guards it.
struct TSLevelModeIcon {
  // A pointer to member lets ToggleLevelMode flip whichever flag the icon stands for through one
  // line, without a branch per mode.
  bool TSLevelModes::*Mode;
  TSProtectionKind ProtectionKind;
};
// The image tag is the index into this table, so the order here must match the tags of the caption
// icons: tag 1 flips ChartMode under prkResponseSheetChartMode. Another entry also widens the
// range of tags that ToggleLevelMode accepts.
constexpr TSLevelModeIcon ResponseSheetLevelModeIcons[] = {
    {&TSLevelModes::ShelfMode, TSProtectionKind::prkResponseSheetShelfMode},
    {&TSLevelModes::ChartMode, TSProtectionKind::prkResponseSheetChartMode},
    {&TSLevelModes::TopMode, TSProtectionKind::prkResponseSheetTopMode},
};

// A grid level's place while the sheet is rebuilt.
struct TSSavedGridLevel {
  // Stays -1 for a grid level that had no level behind it. UpdateSheet compares it with the new
  // row count to decide whether the old scroll position still applies.
  int RowCount = -1;
  int TopRowIndex = 0;
};

}  // namespace

// Each handler captures the frame and forwards to its member function, dropping the arguments that
// function does not use. The grid is dereferenced at once, so it must exist before this is called.
void TSResponseSheetFrame::LinkGridCommandEvents() {
  TSGrid& g = *grGrid;
  g.OnCellContentClick = [this](TSGridCell* ACell) { grGridCellContentClick(ACell); };
  g.OnCellImageClick = [this](TSGridCell* ACell, int ATag) { grGridCellModeImageClick(ACell, ATag); };
  g.OnCellCanEdit = [this](TSGridCell* ACell, bool& ACanEdit) { grGridCellCanEdit(ACell, ACanEdit); };
  g.OnEnter = [this](TSGrid*) { grGridEnter(); };
  g.OnMouseMove = [this](TSGrid*, Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, int X, int Y) {
    grGridMouseMove(AButtons, AShift, X, Y);
  };
  g.OnBackgroundMouseDown = [this](TSGrid*, Qt::MouseButton AButton, Qt::KeyboardModifiers, int, int) {
    grGridBackgroundMouseDown(AButton);
  };
  g.OnCellCanDrag = [this](TSGridCell* ACell, bool& ACanDrag) { grGridCellCanDrag(ACell, ACanDrag); };
  g.OnCellStartDrag = [this](TSGridDragObject* AObject) { grGridCellStartDrag(AObject); };
  g.OnCellEndDrag = [this](TSGridDragObject* AObject) { grGridCellEndDrag(AObject); };
  g.OnCellDragAbort = [this](TSGridCell* ACell) { grGridCellDragAbort(ACell); };
  g.OnCellDragOver = [this](TSGrid* ASender, TSDragObjectEx* ASource, TSGridCell* ATarget, TSDropPosition& APosition,
                            bool& AAccept) { grGridCellDragOver(ASender, ASource, ATarget, APosition, AAccept); };
  g.OnCellDragDrop = [this](TSGridCell* ASource, TSGridCell* ATarget, TSDropPosition APosition) {
    grGridCellDragDrop(ASource, ATarget, APosition);
  };
  g.OnDragOver = [this](TSGrid*, TSDragObjectEx* ASource, int, int, bool& AAccept) { grGridDragOver(ASource, AAccept); };
  g.OnDragDrop = [this](TSGrid*, TSDragObjectEx* ASource, int, int) { grGridDragDrop(ASource); };
  // The frame is entered when the focus comes to one of its controls from outside it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* AOld, QWidget* ANow) {
    // Moving between two controls of the frame is not an entry, because the old widget then lies
    // within it too. With no old widget, any focus landing inside counts as one.
    if (ANow && IsControlWithin(this, ANow) && !(AOld && IsControlWithin(this, AOld))) FrameEnter();
  });
}

// Returns true when the action is allowed. Without a sheet nothing is allowed.
bool TSResponseSheetFrame::CheckResponseSheetProtection(TSProtectionKind AKind, bool ANotify) const {
  const TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return false;
  const TSCustomFormFile* document = FormFileOf(CustomFormFile());
  // With no document the sheet's own protection decides alone, and ANotify has no effect.
  if (!document) return !sheet->IsProtected(AKind);
  return document->CheckProtection(sheet, sheet->ProtectionKinds, AKind, ANotify);
}

// Mark and shelf modes exclude each other, so switching one on first takes the other off. Any
// change of the shelf mode reopens the sheet, while a plain change of the mark mode only refreshes
// the view. For example, asking for smMark while smShelf is on removes smShelf, adds smMark and
// ends in UpdateSheet(true).
void TSResponseSheetFrame::ToggleSheetMode(TSSheetMode ASheetMode) {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return;
  bool reopen = false;
  if (ASheetMode == TSSheetMode::smMark) {
    if (sheet->SheetModes.Contains(TSSheetMode::smMark)) {
      // Leaving mark mode forgets the marks; the rows stay as they are.
      AddChartUpdateActions({TSChartUpdateAction::cuaData});
      sheet->SetIsMarked(false);
      grGrid->ClearRowsSelection(true);
    } else if (sheet->SheetModes.Contains(TSSheetMode::smShelf)) {
      sheet->SheetModes.Exclude(TSSheetMode::smShelf);
      reopen = true;
    }
  } else if (ASheetMode == TSSheetMode::smShelf) {
    if (sheet->SheetModes.Contains(TSSheetMode::smMark)) {
      sheet->SetIsMarked(false);
      sheet->SheetModes.Exclude(TSSheetMode::smMark);
    }
    reopen = true;
  }
  // The toggle itself comes last and looks only at the requested mode; the branches above have
  // dealt with the opposite one.
  if (sheet->SheetModes.Contains(ASheetMode))
    sheet->SheetModes.Exclude(ASheetMode);
  else
    sheet->SheetModes.Include(ASheetMode);
  FrameChanged();
  if (reopen)
    UpdateSheet(true);
  else
    UpdateView();
}

void TSResponseSheetFrame::ToggleLevelMode(TSLevel* ALevel, int AImageTag) {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !ALevel || AImageTag < 0 || AImageTag >= int(std::size(ResponseSheetLevelModeIcons))) return;
  const TSLevelModeIcon& icon = ResponseSheetLevelModeIcons[AImageTag];
  // Checked before an option is acquired, so a refused click leaves the level and the sheet as
  // they were.
  if (!CheckResponseSheetProtection(icon.ProtectionKind, true)) return;
  TSLevelOption* option = ALevel->LevelOption;
  // A level may have no option yet. One is then acquired from the sheet by the level's entity and
  // kept on the level, so the flag has somewhere to live; a level without an entity is left alone.
  if (!option && ALevel->LevelEntity()) option = ALevel->LevelOption = sheet->AcquireLevelOption(ALevel->LevelEntity());
  if (!option) return;
  // This must be a reference: a copy would be flipped and lost, and the rebuild below would see
  // the old mode.
  bool& mode = option->LevelModes.*icon.Mode;
  mode = !mode;
  FrameChanged();
  UpdateSheet(true);
}

void TSResponseSheetFrame::grGridCellModeImageClick(TSGridCell* AGridCell, int AImageTag) {
  // A level caption shows the level's mode icons; its data is one of the sheet's levels.
  TSLevel* level = nullptr;
  // The cell's data pointer is only compared with the sheet's levels, never cast, so a caption
  // that carries something else falls through to the general image click.
  if (const TSResponseSheet* sheet = ResponseSheet(); sheet && dynamic_cast<TSCaptionGridCell*>(AGridCell))
    for (const auto& candidate : sheet->Levels)
      if (candidate.get() == AGridCell->Data) level = candidate.get();
  if (!level) {
    grGridCellImageClick(AGridCell, AImageTag);
    return;
  }
  const TSWaitScope wait(true);
  // The focus moves first because the toggle rebuilds the sheet, and UpdateSheet notes the focused
  // level before it clears the grid.
  if (TSGridLevel* gridLevel = GetGridLevel(level)) SetFocusedGridLevel(gridLevel);
  ToggleLevelMode(level, AImageTag);
}

void TSResponseSheetFrame::ToggleSheetFormatOption(TSSheetFormatOption AOption) {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return;
  TSSheetFormat& format = sheet->AcquireSheetFormat(true);
  if (format.Options.Contains(AOption))
    format.Options.Exclude(AOption);
  else
    format.Options.Include(AOption);
  // The option bears on what the total band shows, so the band rechecks its visibility before the
  // view is refreshed.
  if (AOption == TSSheetFormatOption::sfoShowPivotTotals && sheet->TotalBand) sheet->TotalBand->CheckVisibility();
  // Units change the texts in the cells, so text sizes measured earlier no longer hold.
  if (AOption == TSSheetFormatOption::sfoShowUnitOfMeasurements && sheet->SheetCustomization)
    sheet->SheetCustomization->InvalidateScreenTextExtents();
  AddChartUpdateActions({TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaScale});
  FrameChanged();
  UpdateView();
}

void TSResponseSheetFrame::ToggleBandObjectVisibility(TSBandObject* ABandObject) {
  TSSheetFrame::ToggleBandObjectVisibility(ABandObject);
  // Runs after the base class has switched the object, so the pivot widths are checked against the
  // new visibility.
  if (ABandObject && ABandObject->GetIsOnPivot()) CheckPivotGridWidths();
  if (TSResponseSheet* sheet = ResponseSheet()) sheet->UpdateIndipendentHeaders();
  // The control panel's boxes follow.
  if (TfrmControlPanel* panel = ControlPanelIfMade(); panel && panel->ResponseSheetFrame() == this)
    panel->UpdateSheetObjectVisibility(ABandObject);
}

// Rebuilds the grid from the sheet and returns true only if the sheet is open at the end. With
// AReopen the sheet is closed and opened again on a newly acquired data stack; without it the grid
// is only synchronized with the data already there. ALevelEntities replaces the sheet's levels,
// but is applied only together with AReopen.
bool TSResponseSheetFrame::UpdateSheet(bool AReopen, const TSList* ALevelEntities) {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return false;
  std::vector<TSSavedGridLevel> saved;
  int focusedId = -1;
  int focusedRow = -1;
  // Positions are matched by level index, which means nothing once the set of levels is replaced,
  // so they are kept only when no new entities are given.
  const bool keepPositions = !ALevelEntities && GridLevelCount() > 0;
  // Taken before the rebuild can change it. If the bottom was level 1 and is level 3 afterwards,
  // levels 1 and 2 do not get their old rows back, while levels 0 and 3 still may.
  const int savedBottomId = FBottomLevelId;
  if (keepPositions) {
    for (const auto& gridLevel : FGridLevels)
      saved.push_back({gridLevel->Level ? gridLevel->Level->RowCount() : -1, gridLevel->TopRowIndex});
    if (FFocusedGridLevel && FFocusedGridLevel->Level) {
      focusedId = FFocusedGridLevel->Level->Id;
      focusedRow = FFocusedGridLevel->FocusedRowIndex;
    }
  }
  if (AReopen) {
    // Paired with the EndWait in the destructor below, which runs when this block is left, before
    // the check for a sheet that did not open.
    BeginWait();
    NotifyStatus(ResponseSheetPreparingMessage);
    // The stacks no sheet uses go, and the wait ends, whatever the reopen gives.
    struct TSReopenEnd {
      TSResponse* Response;
      ~TSReopenEnd() {
        if (Response && Response->Shot) Response->ReleaseDataStacks();
        EndWait();
      }
    } reopenEnd{sheet->Response};
    // The frame lets go first, since its grid levels point at levels of the sheet that is about to
    // close.
    Clear();
    if (sheet->Opened()) {
      // Marks are saved while the sheet is still open.
      sheet->SaveMarks();
      sheet->Close();
    }
    if (ALevelEntities) {
      // Must precede the acquiring of the data stack, which is chosen by these entities.
      sheet->LevelEntities.Assign(ALevelEntities);
      sheet->States.Include(TSObjectState::osModified);
    }
    TSResponse* response = sheet->Response;
    // Without a response or its shot there is no stack. The sheet then stays closed and the method
    // returns false below.
    sheet->DataStack = response && response->Shot ? response->Shot->AcquireDataStack(sheet->LevelEntities) : nullptr;
    if (sheet->DataStack) sheet->Open();
  }
  if (!sheet->Opened()) {
    // Nothing is built on a sheet that did not open: the grid stays empty and the
    // failure's own message stands.
    Clear();
    grGrid->Clear();
    return false;
  }
  sheet->LinkDisplays();
  // Text extents are brought up to date before the grid levels are created.
  if (GridLevelCount() == 0) {
    UpdateScreenTextExtents();
    CreateGridLevels();
  }
  SynchronizeGridLevels(false);
  // Stops at the shorter of the two lists: with four saved levels and three new ones, only ids 0
  // to 2 are considered.
  for (std::size_t id = 0; id < saved.size() && id < FGridLevels.size(); ++id) {
    TSGridLevel& gridLevel = *FGridLevels[id];
    // A level whose row count changed starts at its top.
    if (!gridLevel.Level || gridLevel.Level->RowCount() != saved[id].RowCount) continue;
    // A level the drill path put on top shows the row the path goes through, not the one
    // the user was on while it was at the bottom.
    if (int(id) < FBottomLevelId && int(id) >= savedBottomId) continue;
    gridLevel.TopRowIndex = saved[id].TopRowIndex;
    // The row count was found unchanged above, so the old row index still fits the level.
    if (int(id) == focusedId && focusedRow >= 0) gridLevel.FocusedRowIndex = focusedRow;
  }
  LinkResponseSheetTools(true);
  UpdateSheetTab();
  // The chart is built again from the new data, all but the search.
  if (IsTeeChartVisible())
    FTeeChart->ChartUpdateActions = {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaData,
                                     TSChartUpdateAction::cuaLegendItems, TSChartUpdateAction::cuaLegendRect,
                                     TSChartUpdateAction::cuaScale, TSChartUpdateAction::cuaScripts};
  UpdateView();
  return true;
}

void TSResponseSheetFrame::UpdateSheetTab() {
  // The owning frame is looked for as the view frame first, then as the direct parent only; if
  // neither is a response frame, no caption is updated.
  auto* responseFrame = dynamic_cast<TSResponseFrame*>(ViewFrame);
  if (!responseFrame) responseFrame = qobject_cast<TSResponseFrame*>(parentWidget());
  const TSResponseSheet* sheet = ResponseSheet();
  if (!responseFrame || !sheet || !responseFrame->ctSheetTabs) return;
  const TSChromeTabs& tabs = *responseFrame->ctSheetTabs;
  // A tab carries its sheet's address as an integer, so the tab is found by identity and not by
  // its caption or position.
  for (int i = 0; i < tabs.count(); ++i)
    if (tabs.tabData(i).value<quintptr>() == reinterpret_cast<quintptr>(sheet)) responseFrame->UpdateTabCaption(i);
}

// Asks only for tool windows that already exist, so unlinking does not create one.
void TSResponseSheetFrame::UnlinkResponseSheetTools() {
  if (TfrmSheetFind* find = SheetFindIfMade()) find->UnlinkResponseSheetFrame(this);
  if (TfrmControlPanel* panel = ControlPanelIfMade()) panel->UnlinkResponseSheetFrame(this);
}

// Takes ownership of the filter, which goes either to the copy list or into a pattern file. If the
// save dialog is cancelled, the filter is destroyed on return.
void TSResponseSheetFrame::SaveFilter(std::unique_ptr<TSFilter> AFilter, bool AOnClipBoard) {
  if (!AFilter) return;
  if (AOnClipBoard) {
    // A copy replaces whatever the list held.
    FilterCopyList().Clear();
    // Ownership passes to the list with the release.
    FilterCopyList().Add(AFilter.release());
    return;
  }
  TSFilterPattern pattern;
  QString path;
  if (!ExecuteSavePatternDialog(pattern, path)) return;
  // Read before the move on the next line, which leaves AFilter empty.
  pattern.Datamart = AFilter->GetDatamart();
  pattern.Filter = std::move(AFilter);
  if (!pattern.SaveToFile(path)) ShowEventMessage(SavedFilterWriteFailedMessage, {path}, false);
}

void TSResponseSheetFrame::PasteAlarmOption(TSQuantityColumn* AQuantityColumn) {
  const TSAlarmOption* copy = CopiedAlarmOption();
  if (!AQuantityColumn || !copy) return;
  const TSWaitScope wait(true);
  TSAlarmOption* option = AQuantityColumn->AcquireAlarmOption();
  // Pasting an option onto itself would change nothing, so the sheet is not reported as changed.
  if (!option || option == copy) return;
  // Thresholds are assigned one by one, so the column keeps its own threshold objects and shares
  // none with the copied option.
  for (std::size_t i = 0; i < option->AlarmThresholds.size(); ++i)
    option->AlarmThresholds[i]->Assign(copy->AlarmThresholds[i].get());
  option->UnitOfMeasurement = copy->UnitOfMeasurement;
  AQuantityColumn->UpdateAlarmOption();
  FrameChanged();
  UpdateView();
}

// Drills down from the clicked row. Only cells in the row set of a master level react; the level
// is read from the row set's data, not from the cell.
void TSResponseSheetFrame::grGridCellContentClick(TSGridCell* AGridCell) {
  TSGridRow* row = AGridCell ? AGridCell->GridRow() : nullptr;
  TSGridRowSet* rowSet = row ? row->GridRowSet() : nullptr;
  auto* level = rowSet && rowSet->Data ? static_cast<TSLevel*>(rowSet->Data) : nullptr;
  if (!level || level->LevelKind != TSLevelKind::lvMaster) return;
  TSGridLevel* gridLevel = GetGridLevel(level);
  if (!gridLevel) return;
  PlayEventSound(QStringLiteral("DRILL"));
  const bool header = dynamic_cast<TSCaptionGridCell*>(AGridCell) || dynamic_cast<TSHeaderGridCell*>(AGridCell);
  if (!header) {
    // The focused row is set before the drill, which starts from this grid level.
    gridLevel->FocusedRowIndex = row->Position;
    DrillDown(gridLevel, gridLevel->IsAtBottom, false, true);
  } else if (!gridLevel->IsAtBottom) {
    // A caption or header click on a level above the bottom returns it to its first row and drills
    // from there. On the bottom level such a click only plays the sound and refreshes the view.
    gridLevel->FocusedRowIndex = 0;
    gridLevel->TopRowIndex = 0;
    DrillDown(gridLevel, false, false, true);
  }
  UpdateView();
}
