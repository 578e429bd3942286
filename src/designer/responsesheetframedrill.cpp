// The response-sheet frame's navigation between levels: drilling into a row (plain, or
// smart through the levels the user keeps at the top), the level scroll bars, the chart's
// points, which upper levels are shown, and the marks of rows with their children and
// ancestors.
#include <algorithm>

#include "charts/teechart.h"
#include "data/datablock.h"
#include "designer/responsesheetframe.h"
#include "formats/formats.h"
#include "formats/userprefs.h"
#include "gui/grid.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/responsesheet.h"

namespace {

bool ResponseFrameHasSheetPref(TSSheetPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  // Without user preferences the option counts as off.
  return prefs && prefs->SheetPrefs.Options.Contains(AOption);
}

void ResetDrillGridLevel(TSGridLevel& AGridLevel) {
  AGridLevel.FocusedRowIndex = 0;
  AGridLevel.TopRowIndex = 0;
}

}  // namespace

// Marks (or unmarks) every record under the current record of ATrack, level by level: the
// rows and the packed rows beneath.
void MarkChildRecordsOfTrack(const TSLevelTrack& ATrack, int ARecordIndex, bool AValue) {
  const TSDataBlock* block = ATrack.DataBlock();
  TSLevelTrack* child = ATrack.ChildLevelTrack;
  // Ends the descent at the lowest track and ignores a record index outside the block.
  if (!block || !child || !block->ChildDataBlock || ARecordIndex < 0 || ARecordIndex >= block->RecordCount) return;
  const int first = block->GetChildFirstRecordIndex(ARecordIndex);
  // The range is cut to the bits the child track has: children 10 to 14 with 13 mark bits give 10
  // to 12.
  const int last = std::min(block->GetChildLastRecordIndex(ARecordIndex), child->MarkBits.Size() - 1);
  for (int record = std::max(first, 0); record <= last; ++record) {
    child->MarkBits.SetBit(record, AValue);
    // A child with a level of its own beneath it also gets its packed row marked, and the marking
    // goes on down from there.
    if (child->ChildLevelTrack && record < child->PackRowMarkBits.Size()) {
      child->PackRowMarkBits.SetBit(record, AValue);
      MarkChildRecordsOfTrack(*child, record, AValue);
    }
  }
}

// ---- drill-down

void TSResponseSheetFrame::DrillDown(TSGridLevel* AGridLevel, bool ADoDrill, bool ADoSmart, bool ADoFocus) {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !AGridLevel || !AGridLevel->Level) return;
  TSLevel* L = AGridLevel->Level;
  // The row must be current before the child level is synchronized, because the levels below are
  // read under that row.
  L->GotoRow(AGridLevel->FocusedRowIndex, true, false);
  L->SynchronizeChildLevel(true);
  int n = L->Id;
  const int levelCount = int(sheet->Levels.size());
  bool recompute = ADoFocus;
  // Without a drill, or on a level that is not a master level, the level itself becomes the bottom
  // one.
  if (!ADoDrill || L->LevelKind != TSLevelKind::lvMaster) {
    SetBottomLevelId(n);
  } else {
    int limit = -1;
    if (!ADoSmart && !ResponseFrameHasSheetPref(TSSheetPrefsOption::spoSmartDrillDown)) {
      // A plain drill goes one level down and stays put on the last level. The limit stays -1, so
      // each level of the new bottom layer is reset further down.
      n = std::min(n + 1, levelCount - 1);
    } else {
      // With no kept level further down the limit is the starting level and the loop makes one
      // step. If n is 1 and a kept entity's layer ends at level 3, the loop may go as far as level
      // 4.
      limit = n;
      for (TSLevelEntity* entity : FTopLevelEntities)
        for (const auto& level : sheet->Levels)
          if (level->LevelEntity() == entity && level->RightLevel) limit = std::max(limit, level->RightLevel->Id);
      const auto keptAtTop = [this](const TSLevelEntity* AEntity) {
        return std::find(FTopLevelEntities.begin(), FTopLevelEntities.end(), AEntity) != FTopLevelEntities.end();
      };
      // Always at least one level down; then on while the kept levels find their rows.
      while (n <= limit && n + 1 < levelCount) {
        ++n;
        TSGridLevel& H = *FGridLevels[std::size_t(n)];
        TSLevel* V = H.Level;
        // A side-left level is passed over without looking for a row; should the loop end on one,
        // the layer's right level is still taken as the bottom below.
        if (V->IsSideLeftLevel) {
          ResetDrillGridLevel(H);
          continue;
        }
        if (V->RowCount() == 0 || !V->ChildLevel) {
          ResetDrillGridLevel(H);
          break;
        }
        // The next level is not kept at the top, so the descent stops and this level becomes the
        // bottom one.
        if (n != limit && !keptAtTop(V->ChildLevel->LevelEntity())) {
          ResetDrillGridLevel(H);
          break;
        }
        int row = 0;
        if (!V->Locate(row)) {
          ResetDrillGridLevel(H);
          break;
        }
        H.FocusedRowIndex = row;
        H.TopRowIndex = 0;
        // The next round reads the child level's rows, which must be those under the row just
        // located.
        V->SynchronizeChildLevel(true);
      }
    }
    // The bottom level is the right level of the layer reached. Its levels beyond the limit start
    // again at row 0, while those within it keep the rows found above.
    TSLevel* R = sheet->Levels[std::size_t(n)]->RightLevel;
    if (R && R->Layer)
      for (TSLevel* level : R->Layer->Levels)
        if (level->Id > limit) ResetDrillGridLevel(*FGridLevels[std::size_t(level->Id)]);
    if (R) SetBottomLevelId(R->Id);
    recompute = true;
  }
  if (recompute) UpdateTopLevelEntities();
  // While the chart shows the bottom level, the chart control refreshes its data instead.
  AddVisibleChartUpdateActions({TSChartUpdateAction::cuaData, TSChartUpdateAction::cuaScripts});
  if (!IsTeeChartVisible() && ADoFocus && FBottomGridLevel && FBottomGridLevel->Level &&
      FBottomGridLevel->Level->RowCount() > 0)
    SetFocusedGridLevel(FBottomGridLevel);
  // Selected rows are plain row indexes; left over from the former bottom level they would point
  // at unrelated rows of the new one.
  if (sheet->CanMark()) grGrid->ClearRowsSelection(true);
}

// Only the arrows move a level's focused row; a drag of the thumb or a click on the track
// leaves it where it was.
void TSResponseSheetFrame::GridLevelScrollBarScroll(TSGridLevelScrollBar* AScrollBar, TSScrollCode AScrollCode,
                                                    int& AScrollPos) {
  TSGridLevel* gridLevel = AScrollBar ? AScrollBar->GridLevel : nullptr;
  if (!gridLevel) return;
  if (AScrollCode == TSScrollCode::scEndScroll) {
    AScrollBar->setSliderPosition(gridLevel->FocusedRowIndex);
    AScrollBar->repaint();
    return;
  }
  // AScrollPos is a reference, so writing the focused row back cancels the movement for the caller
  // as well.
  if (AScrollCode != TSScrollCode::scLineUp && AScrollCode != TSScrollCode::scLineDown) {
    AScrollPos = gridLevel->FocusedRowIndex;
    AScrollBar->setSliderPosition(AScrollPos);
    return;
  }
  AScrollBar->IsScrolling = true;
  // The destructor clears the flag on the early return below as well as after the drill.
  struct TSLevelBarScrolling {
    TSGridLevelScrollBar* Bar;
    ~TSLevelBarScrolling() { Bar->IsScrolling = false; }
  } scrolling{AScrollBar};
  AScrollPos = std::clamp(AScrollPos, AScrollBar->minimum(), AScrollBar->maximum());
  AScrollBar->setSliderPosition(AScrollPos);
  // An arrow pressed at the end of the range is clamped back to the same row and costs no drill:
  // with a maximum of 9, a wanted 10 becomes 9.
  if (AScrollPos == gridLevel->FocusedRowIndex) return;
  gridLevel->FocusedRowIndex = AScrollPos;
  DrillDown(gridLevel, true, false, false);
  UpdateView();
}

// ---- the upper levels shown

int TSResponseSheetFrame::GetFirstTopLevelId() const {
  // The -1 makes the loop over the upper levels in FillGridRows end before its first round.
  if (!Sheet || FFirstTopLayerId < 0 || FFirstTopLayerId >= int(Sheet->Layers.size())) return -1;
  const TSLevel* right = Sheet->Layers[std::size_t(FFirstTopLayerId)]->RightLevel();
  return right ? right->Id : -1;
}

int TSResponseSheetFrame::GetLastTopLayerId() const {
  if (!Sheet || !Sheet->BottomLevel || !Sheet->BottomLevel->Layer) return -2;
  // The upper layers stop at the allowed count or just above the bottom layer. Starting at layer 1
  // with at most 3, a bottom layer 5 gives 3 and a bottom layer 2 gives 1.
  return std::min(FFirstTopLayerId + Sheet->AcquireSheetFormat(true).MaxTopLevelsCount - 1,
                  Sheet->BottomLevel->Layer->Id - 1);
}

int TSResponseSheetFrame::GetLastTopLevelId() const {
  // Without a sheet this is -2, so the test below returns before Sheet is used.
  const int layer = GetLastTopLayerId();
  if (layer < 0 || layer >= int(Sheet->Layers.size())) return TSSheetFrame::GetLastTopLevelId();
  const TSLevel* right = Sheet->Layers[std::size_t(layer)]->RightLevel();
  return right ? right->Id : TSSheetFrame::GetLastTopLevelId();
}

// ---- marks

void TSResponseSheetFrame::SetRowMark(TSLevel& ALevel, int ARowIndex, bool AValue) {
  // The mark bits are set at the track's current record, so the level has to stand on the row
  // first.
  ALevel.GotoRow(ARowIndex, false, false);
  if (!ALevel.IsPackRow()) {
    const std::vector<TSLevel*>& levels = ALevel.Layer->Levels;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
      TSLevelTrack* track = (*it)->MarkLevelTrack();
      track->SetMarkBit(track->MarkBits, AValue);
      if (!(*it)->IsSideLeftLevel && track->ChildLevelTrack) {
        track->SetMarkBit(track->PackRowMarkBits, AValue);
        MarkChildRecordsOfTrack(*track, track->CurrentRecordIndex(), AValue);
      }
    }
  } else if (&ALevel == Sheet->RootRowLevel) {
    // The root row level keeps its packed row's mark as a flag of its own; for other levels the
    // mark sits in the parent's bits, at the parent's current record.
    ALevel.MarkLevelTrack()->IsPackRowMarked = AValue;
  } else if (ALevel.ParentLevel) {
    TSLevelTrack* parent = ALevel.ParentLevel->MarkLevelTrack();
    parent->SetMarkBit(parent->PackRowMarkBits, AValue);
  }
}

// Marks the selected rows if that is asked for and the level is at the bottom, otherwise the
// single row ARowIndex. The result tells whether any level from the root row level down still has
// marks.
bool TSResponseSheetFrame::SetRowMarks(TSGridRowSet* AGridRowSet, int ARowIndex, bool AValue, bool DoSetSelection) {
  if (!Sheet || !AGridRowSet || !AGridRowSet->Data || !Sheet->RootRowLevel) return false;
  TSLevel& L = *static_cast<TSLevel*>(AGridRowSet->Data);
  const TSGridLevel* gridLevel = GetGridLevel(&L);
  if (DoSetSelection && gridLevel && gridLevel->IsAtBottom) {
    const TSBits& selected = grGrid->SelectedRows();
    const int count = std::min(L.RowCount(), selected.Size());
    for (int i = 0; i < count; ++i)
      if (selected.GetBit(i)) SetRowMark(L, i, AValue);
  } else {
    SetRowMark(L, ARowIndex, AValue);
  }
  const int rootRowId = Sheet->RootRowLevel->Id;
  // The ancestors of a marked row are marked too, along the drill path.
  if (L.IsMarked())
    for (int id = L.Id - 1; id >= rootRowId; --id) {
      TSLevel* level = Sheet->Levels[std::size_t(id)].get();
      if (level->IsRightLevel()) level->GotoRow(GridLevel(id)->FocusedRowIndex, false, false);
      TSLevelTrack* track = level->MarkLevelTrack();
      // Ancestors are set here and not cleared, and the test comes after the change, so it also
      // runs when one row is unmarked while others of the level stay marked.
      track->SetMarkBit(track->MarkBits, true);
    }
  for (int id = rootRowId; id < int(Sheet->Levels.size()); ++id)
    if (Sheet->Levels[std::size_t(id)]->IsMarked()) return true;
  return false;
}

// The row ARowIndex decides for the whole selection: if it is unmarked, all the selected rows
// become marked, including those that were marked before.
bool TSResponseSheetFrame::ToggleRowMark(TSGridRowSet* AGridRowSet, int ARowIndex, bool DoSetSelection) {
  if (!AGridRowSet || !AGridRowSet->Data) return false;
  TSLevel& L = *static_cast<TSLevel*>(AGridRowSet->Data);
  L.GotoRow(ARowIndex, false, false);
  const TSLevel* R = L.Layer ? L.Layer->RightLevel() : &L;
  const bool marked = R->IsMarkedRow();
  AddVisibleChartUpdateActions({TSChartUpdateAction::cuaData});
  return SetRowMarks(AGridRowSet, ARowIndex, !marked, DoSetSelection);
}
