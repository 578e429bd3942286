// The sheet frame's search: a walk through the levels from the focused row down the drill
// path, stopping at the first row whose texts match or marking every such row.
#include "designer/sheetframe.h"
#include "data/datablock.h"
#include "foundation/floatformat.h"
#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/marksbuffer.h"
#include "query/sheet.h"

struct TSSheetFrame::TSSearchRun {
  TSLevelEntity* LevelEntity = nullptr;
  const TSSearchConditionList* Conditions = nullptr;
  bool CaseSensitive = false;
  bool FromTop = false;
  bool SetMarks = false;
  TSLevel* Target = nullptr;  // the only level searched; nullptr for all
  bool MarksChanged = false;
  int MarkedCount = 0;
};

namespace {

TSLevel* FindSearchTargetLevel(const TSSheet& ASheet, const TSLevelEntity* AEntity) {
  if (!AEntity) return nullptr;
  for (const auto& level : ASheet.Levels)
    if (level->LevelEntity() == AEntity) return level.get();
  return nullptr;
}

// Marks the level's current row; true when it was not marked before.
bool MarkSearchRow(TSLevel& ALevel, bool AWithChildren) {
  TSLevelTrack* track = ALevel.MarkLevelTrack();
  const bool was = track->GetMarkBit(track->MarkBits);
  track->SetMarkBit(track->MarkBits, true);
  if (AWithChildren && track->ChildLevelTrack) {
    track->SetMarkBit(track->PackRowMarkBits, true);
    MarkChildRecordsOfTrack(*track, track->CurrentRecordIndex(), true);
  }
  return !was;
}

}  // namespace

bool TSSheetFrame::Search(TSLevelEntity* ALevelEntity, const TSSearchConditionList& AList, bool ACaseSensitive,
                          bool ASearchFromTop, bool ASetMarks, bool& AMarksChanged) {
  AMarksChanged = false;
  if (AList.empty() || !Sheet || !Sheet->RootRowLevel || FGridLevels.empty()) return false;
  TSSearchRun run;
  run.LevelEntity = ALevelEntity;
  run.Conditions = &AList;
  run.CaseSensitive = ACaseSensitive;
  run.FromTop = ASearchFromTop;
  run.SetMarks = ASetMarks;
  const bool found = SearchPass(run);
  AMarksChanged = run.MarksChanged;
  if (ASetMarks) {
    if (run.MarkedCount == 1)
      NotifyEvent(6200);
    else if (run.MarkedCount > 1)
      NotifyEvent(6201, {FormatFloat(u"#,##0", run.MarkedCount, UserFormatSettings())});
    else
      NotifyEvent(6202);
    return found;
  }
  if (found) return true;
  if (ASearchFromTop) {
    NotifyEvent(6203);
    return false;
  }
  // Starting again from the top, the answer is what that search found.
  if (NotifyEvent(7271, {}, false) != TSMsgAnswer::Yes) return false;
  bool marksChanged = false;
  return Search(ALevelEntity, AList, ACaseSensitive, true, false, marksChanged);
}

bool TSSheetFrame::SearchPass(TSSearchRun& ARun) {
  // The wait's end also takes "Ricerca..." off the status bar.
  BeginWait();
  struct TSSearchHourGlass {
    ~TSSearchHourGlass() { EndWait(); }
  } hourGlass;
  NotifyStatus(6579);
  ARun.Target = FindSearchTargetLevel(*Sheet, ARun.LevelEntity);
  TSLevel* oldBottom = Sheet->BottomLevel;
  const int oldFirstRecord = oldBottom && oldBottom->DataBlock() ? oldBottom->DataBlock()->FirstRecordIndex : -1;
  const bool found = SearchLevel(Sheet->RootRowLevel, ARun);
  const int rootRowId = Sheet->RootRowLevel->Id;
  if (found && !ARun.SetMarks) {
    for (int id = rootRowId; id <= FBottomLevelId; ++id) {
      TSLevel& level = *Sheet->Levels[std::size_t(id)];
      level.SearchRowIndex = level.CurrentRowIndex();
      GridLevel(id)->FocusedRowIndex = level.CurrentRowIndex();
    }
    FBottomGridLevel->TopRowIndex = FBottomGridLevel->FocusedRowIndex;
    SetFocusedGridLevel(FBottomGridLevel);
    // The row found is a drill path of its own: the levels kept on top, and the rows a
    // rebuild of the sheet goes back to, are those of the path the search took.
    UpdateTopLevelEntities();
  } else {
    // The levels above the bottom return to the rows the user sees.
    for (int id = rootRowId; id < FBottomLevelId; ++id) {
      TSLevel& level = *Sheet->Levels[std::size_t(id)];
      level.SearchRowIndex = -1;
      if (level.IsSideLeftLevel) continue;
      level.GotoRow(GridLevel(id)->FocusedRowIndex, true, false);
      level.SynchronizeChildLevel(true);
    }
    if (ARun.SetMarks && found) {
      Sheet->IsMarked = true;
      // Marks set by a search are saved like those set by hand.
      if (ARun.MarksChanged && Sheet->MarksBuffer) Sheet->MarksBuffer->SetState(TSObjectState::osModified, true);
    }
  }
  if (found) {
    TSLevel* bottom = Sheet->BottomLevel;
    const int firstRecord = bottom && bottom->DataBlock() ? bottom->DataBlock()->FirstRecordIndex : -1;
    if (IsTeeChartVisible()) UpdateChartAfterSearch(ARun.SetMarks, bottom != oldBottom || firstRecord != oldFirstRecord);
    UpdateView();
  }
  for (const auto& level : Sheet->Levels) level->SearchRowIndex = -1;
  return found;
}

bool TSSheetFrame::SearchLevel(TSLevel* ALevel, TSSearchRun& ARun) {
  if (!ALevel) return false;
  if (ALevel->IsSideLeftLevel) return SearchLevel(ALevel->ChildLevel, ARun);
  const TSGridLevel* gridLevel = GetGridLevel(ALevel);
  if (!gridLevel) return false;
  const bool isTarget = ALevel == ARun.Target;
  int start = 0;
  bool testFirst = true;
  if (!ARun.FromTop) {
    start = gridLevel->FocusedRowIndex;
    testFirst = isTarget;
    if (ALevel->Id == FBottomLevelId) {
      ARun.FromTop = true;
      if (isTarget) ++start;
    }
  }
  const int rowCount = ALevel->RowCount();
  const bool searchHere = !ARun.Target || isTarget;
  const bool searchBelow = ALevel->ChildLevel && (!ARun.Target || ALevel->Id < ARun.Target->Id);
  bool found = false;
  for (int row = std::max(start, 0); row < rowCount; ++row) {
    ALevel->GotoRow(row, true, false);
    if (searchHere && (row > start || testFirst) && SearchInRow(*ALevel, *ARun.Conditions, ARun.CaseSensitive)) {
      if (!ARun.SetMarks) {
        SetBottomLevelId(ALevel->Id);
        return true;
      }
      if (MarkSearchRow(*ALevel, !ALevel->IsSideLeftLevel)) ARun.MarksChanged = true;
      ++ARun.MarkedCount;
      found = true;
    }
    if (searchBelow) {
      ALevel->SynchronizeChildLevel(true);
      if (SearchLevel(ALevel->ChildLevel, ARun)) {
        if (!ARun.SetMarks) return true;
        TSLevelTrack* track = ALevel->MarkLevelTrack();
        if (!track->GetMarkBit(track->MarkBits)) {
          track->SetMarkBit(track->MarkBits, true);
          ARun.MarksChanged = true;
        }
        found = true;
      }
    }
  }
  return found;
}
