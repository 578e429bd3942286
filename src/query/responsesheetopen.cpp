// Opening and closing a response sheet: the pivot level its levels allow, the places of
// new sections among the old ones by their time ranges, the alarm options bound to their
// columns, the chart, and the sheet's own displays taken out of the blocks again.
#include <algorithm>

#include "data/datablock.h"
#include "data/datastack.h"
#include "formats/leveloption.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/scenery.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/kernel.h"
#include "query/level.h"
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sheetviews.h"
#include "query/section.h"
#include "query/sheetservices.h"
#include "repository/entity.h"
#include "repository/theme.h"

namespace {

bool IsResponseSideModeLevel(const TSLevel& ALevel) {
  return ALevel.LevelOption && ALevel.LevelOption->LevelEntity && ALevel.LevelOption->LevelModes.SideMode;
}

// Whether a level below ACandidate has as parent the entity of ACandidate or of a level
// above it: such a level cannot stay under a pivot that splits its parent.
bool PivotSplitsParent(const TSLevel& ARoot, const TSLevel& ACandidate) {
  for (const TSLevel* lower = ACandidate.ChildLevel; lower; lower = lower->ChildLevel) {
    const TSLevelEntity* entity = lower->LevelEntity();
    if (!entity) continue;
    for (const TSLevel* upper = &ACandidate;; upper = upper->ParentLevel) {
      if (const TSLevelEntity* upperEntity = upper->LevelEntity(); upperEntity && entity->HasAsParent(upperEntity))
        return true;
      if (upper == &ARoot || !upper->ParentLevel) break;
    }
  }
  return false;
}

// The automatic order of sections without grouping and with the latest season first:
// unopened options last, the items section first, then season descending, end ascending,
// interval kind and section kind; options of negative seasons keep their places.
bool SectionOptionGoesBefore(const TSSectionOption* A, const TSSectionOption* B) {
  const bool aOpened = A->States.Contains(TSObjectState::osOpened);
  const bool bOpened = B->States.Contains(TSObjectState::osOpened);
  if (aOpened != bOpened) return aOpened;
  const bool aItem = A->SectionKind == TSSectionKind::sckItem;
  const bool bItem = B->SectionKind == TSSectionKind::sckItem;
  if (aItem != bItem) return aItem;
  if (A->SeasonId < 0 || B->SeasonId < 0) return A->LeftPosition < B->LeftPosition;
  if (A->SeasonId != B->SeasonId) return A->SeasonId > B->SeasonId;
  if (A->SortTimeRange.EndDateTime != B->SortTimeRange.EndDateTime)
    return A->SortTimeRange.EndDateTime < B->SortTimeRange.EndDateTime;
  if (A->IntervalKind != B->IntervalKind) return Ord(A->IntervalKind) < Ord(B->IntervalKind);
  return Ord(A->SectionKind) < Ord(B->SectionKind);
}

}  // namespace

// ---- the pivot level ------------------------------------------------------------------------

void TSResponseSheet::CreateLevels(TSDataStack* ADataStack, std::vector<std::unique_ptr<TSLevel>>& ALevelList) {
  inherited::CreateLevels(ADataStack, ALevelList);
  if (&ALevelList != &Levels) return;
  const bool hasTotals = !Levels.empty() && Levels.front()->LevelKind == TSLevelKind::lvTotal;
  RootLevelId = hasTotals && Levels.size() > 1 ? 1 : 0;
  TSLevel* root = RootLevel();
  PivotLevel = nullptr;
  if (!root) {
    PivotMode = false;
    return;
  }
  for (;;) {
    TSLevel* candidate = root;
    while (IsResponseSideModeLevel(*candidate)) {
      if (!candidate->ChildLevel) {
        candidate->LevelOption->LevelModes.SideMode = false;
        break;
      }
      candidate = candidate->ChildLevel;
    }
    if (PivotMode && PivotSplitsParent(*root, *candidate)) PivotMode = false;
    if (PivotMode && !candidate->ChildLevel) {
      TSLevel* parent = candidate->ParentLevel;
      if (parent && parent->LevelEntity() && parent->LevelOption)
        parent->LevelOption->LevelModes.SideMode = false;
      else
        PivotMode = false;
      continue;
    }
    if (PivotMode) {
      PivotLevel = candidate;
      PivotLevel->IsPivotLevel = true;
    }
    return;
  }
}

// ---- section positions ----------------------------------------------------------------------

void TSResponseSheet::AcquireBandObjectOptions() {
  inherited::AcquireBandObjectOptions();
  const auto& ranges = Response ? Response->TimeRanges : std::vector<std::vector<TSResponseTimeRange>>{};
  std::vector<TSSectionOption*> options;
  bool hasNew = false;
  for (TSObject* item : SheetCustomization->SectionOptions) {
    auto* option = static_cast<TSSectionOption*>(item);
    options.push_back(option);
    if (!option->States.Contains(TSObjectState::osOpened)) continue;
    if (option->LeftPosition < 0) hasNew = true;
    if (option->SeasonId < 0 || option->SectionKind == TSSectionKind::sckItem) continue;
    const auto season = std::size_t(option->SeasonId);
    const auto interval = std::size_t(std::max<int>(option->IntervalId, 0));
    if (season >= ranges.size() || interval >= ranges[season].size()) continue;
    const auto primary = std::size_t(Ord(TSSceneryKind::scPrimary));
    option->SortTimeRange = ranges[season][interval][primary][std::size_t(Ord(option->IntervalKind))];
    if (option->IntervalKind != TSIntervalKind::ikRequest && option->IntervalKind != TSIntervalKind::ikTotal)
      option->SortTimeRange.Intersect(ranges[season][0][primary][std::size_t(Ord(TSIntervalKind::ikTotal))]);
  }
  if (!hasNew) return;
  std::stable_sort(options.begin(), options.end(), SectionOptionGoesBefore);
  qint32 previous = -1;
  for (TSSectionOption* option : options) {
    if (option->LeftPosition < 0) {
      // A new section goes right after its neighbour in the automatic order.
      option->LeftPosition = previous + 1;
      SetSectionOptionVisible(*option, true);
    } else {
      option->LeftPosition *= 100;
    }
    previous = option->LeftPosition;
  }
  std::stable_sort(options.begin(), options.end(),
                   [](const TSSectionOption* A, const TSSectionOption* B) { return A->LeftPosition < B->LeftPosition; });
  for (std::size_t i = 0; i < options.size(); ++i) options[i]->LeftPosition = qint32(i);
}

// ---- open and close -------------------------------------------------------------------------

void TSResponseSheet::BindAlarmOptions() {
  for (const auto& level : Levels) {
    if (level->IsSideLeftLevel || !level->LevelOption) continue;
    auto& alarms = level->LevelOption->AlarmOptions;
    for (int i = alarms.Count() - 1; i >= 0; --i) {
      TSAlarmOption* alarm = alarms[i];
      TSQuantityColumn* found = nullptr;
      for (TSDisplayColumn* column : level->DisplayColumns) {
        auto* quantity = dynamic_cast<TSQuantityColumn*>(column);
        const TSDisplay* display = quantity ? quantity->Display : nullptr;
        const TSBand* band = quantity ? quantity->GetBand() : nullptr;
        if (!display || !band) continue;
        if (band->Kind == alarm->BandKind && display->GetValue() == alarm->Value &&
            display->GetSeasonId() == alarm->SeasonId && display->GetIntervalId() == alarm->IntervalId &&
            display->GetSectionKind() == alarm->SectionKind && display->GetIntervalKind() == alarm->IntervalKind &&
            display->DisplayType() == alarm->DisplayType && display->OptionDisplayKind() == alarm->DisplayKind) {
          found = quantity;
          break;
        }
      }
      if (!found) {
        alarms.Delete(i);
        continue;
      }
      alarm->QuantityColumn = found;
      found->AlarmOption = alarm;
      found->UpdateAlarmOption();
      alarm->Open();
    }
  }
}

bool TSResponseSheet::InternalOpen() {
  if (!inherited::InternalOpen()) return false;
  TSQuery* query = Response ? Response->GetQuery() : nullptr;
  ScriptStack.Query = query;
  TSKernelObject* object = query ? query->KernelObject : nullptr;
  if (auto* templ = dynamic_cast<TSTemplate*>(object))
    ScriptStack.Theme = templ->Theme;
  else
    ScriptStack.Theme = dynamic_cast<TSTheme*>(object);
  BindAlarmOptions();
  if (Chart)
    if (TSSheetChartServices* services = SheetChartServices()) services->OpenChart(*this);
  return true;
}

void TSResponseSheet::RemoveSheetDisplays(TSDataStack* ADataStack) {
  if (!ADataStack) return;
  for (const auto& block : ADataStack->DataBlocks) {
    auto& displays = block->Displays;
    const auto own = [this](const std::unique_ptr<TSObject>& AItem) {
      return static_cast<const TSDisplay*>(AItem.get())->GetSheet() == this;
    };
    if (std::none_of(displays.begin(), displays.end(), own)) continue;
    // The statistics and compares of a sheet display go with it, so every display that
    // answers this sheet leaves before any is freed.
    std::vector<std::unique_ptr<TSObject>> removed;
    for (auto& item : displays)
      if (own(item)) removed.push_back(std::move(item));
    displays.erase(std::remove(displays.begin(), displays.end(), nullptr), displays.end());
    SortDisplays(block.get());
  }
}

void TSResponseSheet::InternalClose() {
  // The views let go before the chart frees its series.
  ReleaseSheetViews(*this);
  if (Chart) Chart->Close();
  RemoveSheetDisplays(DataStack);
  RemoveSheetDisplays(PivotAuxDataStack);
  inherited::InternalClose();
}
