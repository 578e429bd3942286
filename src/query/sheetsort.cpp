// The sort commands of the views: a column's sort added, changed or replacing the level's,
// and a level sorted again with its top mode checked against the unit it cuts in.
#include "formats/leveloption.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/sheet.h"

namespace {

void CloseAndDeleteSortOption(TSLevelOption& AOption, int AIndex) {
  static_cast<TSSortOption*>(AOption.SortOptions[AIndex])->Close();
  AOption.SortOptions.Delete(AIndex);
}

// One display is a statistic of the other: sorting by both says the same twice.
bool IsStatOfEachOther(const TSDisplay* A, const TSDisplay* B) {
  const auto* statA = dynamic_cast<const TSStatDisplay*>(A);
  const auto* statB = dynamic_cast<const TSStatDisplay*>(B);
  return (statA && statA->AggregatedDisplay() == B) || (statB && statB->AggregatedDisplay() == A);
}

}  // namespace

void TSSheet::UpdateSort(TSLevel* ALevel, int APivotIndex, TSDisplayColumn* ADisplayColumn, TSSortOrder ASortOrder,
                         bool AIsShiftPressed) {
  if (!ALevel || !ALevel->LevelOption) return;
  TSLevelOption& option = *ALevel->LevelOption;
  TSSortOption* existing = FindSortOption(&option.SortOptions, ADisplayColumn);
  bool changedInPlace = false;
  if (existing) {
    if (ASortOrder == TSSortOrder::soNone) {
      CloseAndDeleteSortOption(option, option.SortOptions.IndexOf(existing));
    } else if (AIsShiftPressed) {
      existing->PivotIndex = APivotIndex;
      existing->SortOrder = ASortOrder;
      changedInPlace = true;
    } else {
      for (int i = option.SortOptions.Count() - 1; i >= 0; --i) CloseAndDeleteSortOption(option, i);
    }
  } else if (!AIsShiftPressed) {
    for (int i = option.SortOptions.Count() - 1; i >= 0; --i) CloseAndDeleteSortOption(option, i);
  }
  if (ASortOrder != TSSortOrder::soNone && !changedInPlace) {
    const TSDisplay* display = ADisplayColumn ? ADisplayColumn->Display : nullptr;
    for (int i = option.SortOptions.Count() - 1; i >= 0; --i) {
      const auto* sort = static_cast<TSSortOption*>(option.SortOptions[i]);
      const TSDisplay* sorted = sort->DisplayColumn ? sort->DisplayColumn->Display : nullptr;
      if (sort->SortOrder == TSSortOrder::soNone || IsStatOfEachOther(sorted, display))
        CloseAndDeleteSortOption(option, i);
    }
    CreateSortOption(&option, APivotIndex, ADisplayColumn, ASortOrder);
  }
  ALevel->UpdateSideSortOptions();
}

void TSSheet::SortLevel(TSLevel* ALevel, int ABottomLevelId) {
  if (!ALevel) return;
  ALevel->PrepareSortBuffers(true);
  TSLevelModes* modes = ALevel->LevelOption ? &ALevel->LevelOption->LevelModes : nullptr;
  const TSSortBuffer* top = ALevel->TopModeSortBuffer();
  if (modes && top && modes->TopModeKind == TSTopModeKind::tmkThreshold) {
    const TSDisplayColumn* column = top->DisplayColumn;
    const TSUnitOfMeasurement* unit = column ? column->GetUnitOfMeasurement() : nullptr;
    if (unit != modes->TopModeUnitOfMeasurement) {
      // The threshold was given in another unit than the sorted column now shows.
      ALevel->TopMode = false;
      modes->TopMode = true;
      modes->TopModeKind = TSTopModeKind::tmkAll;
    }
  }
  SynchronizeLevels(ALevel->Id, ABottomLevelId);
  if (ALevel == PivotLevel) UpdateItemOptions();
  UpdateLevelBuffers();
}
