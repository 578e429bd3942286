// The least sheet: its levels and layers, the sort options it makes, and the refresh of
// the levels that hands the blocks the choice of hiding extended rows.
#include "query/sheet.h"

#include "data/datablock.h"
#include "foundation/systemstrings.h"
#include "query/display.h"
#include "query/level.h"
#include "repository/value.h"

TSSheet::TSSheet() : GrandTotalDescription(GetDefaultSystemString(1040, TSSystemStringKind::sskLabelGrandTotal)) {}

TSSheet::~TSSheet() = default;

TSLevel* TSSheet::AddLevel() {
  auto level = std::make_unique<TSLevel>(this);
  level->Id = int(Levels.size());
  if (!Levels.empty()) {
    TSLevel* parent = Levels.back().get();
    parent->ChildLevel = level.get();
    level->ParentLevel = parent;
    parent->LevelTrack->ChildLevelTrack = level->LevelTrack.get();
    level->LevelTrack->ParentLevelTrack = parent->LevelTrack.get();
  }
  Levels.push_back(std::move(level));
  for (const auto& each : Levels) each->DetailLevel = Levels.back().get();
  return Levels.back().get();
}

TSLayer* TSSheet::AddLayer() {
  auto layer = std::make_unique<TSLayer>(this);
  layer->Id = int(Layers.size());
  if (!Layers.empty()) {
    Layers.back()->ChildLayer = layer.get();
    layer->ParentLayer = Layers.back().get();
  }
  Layers.push_back(std::move(layer));
  return Layers.back().get();
}

TSDisplayColumn* TSSheet::AddDisplayColumn(TSDisplay* ADisplay, TSBandKind ABandKind) {
  DisplayColumns.push_back(std::make_unique<TSDisplayColumn>(ADisplay, ABandKind));
  return DisplayColumns.back().get();
}

TSSortOption* TSSheet::CreateSortOption(TSLevelOption* ALevelOption, int APivotIndex, TSDisplayColumn* ADisplayColumn,
                                        TSSortOrder ASortOrder) {
  if (!ADisplayColumn || !ALevelOption) return nullptr;
  auto* option = new TSSortOption(ALevelOption);
  const TSDisplay* display = ADisplayColumn->Display;
  option->BandKind = ADisplayColumn->BandKind;
  option->DisplayColumn = ADisplayColumn;
  option->PivotIndex = APivotIndex;
  option->SortOrder = ASortOrder;
  if (display) {
    option->DisplayKind = display->OptionDisplayKind();
    option->DisplayType = display->DisplayType();
    option->IntervalKind = display->GetIntervalKind();
    option->IntervalId = display->GetIntervalId();
    option->SeasonId = display->GetSeasonId();
    option->SectionKind = display->GetSectionKind();
    option->Value = display->GetValue();
  }
  option->Open();
  return option;
}

void TSSheet::RefreshLevels(bool ASort) {
  for (const auto& level : Levels) {
    TSDataBlock* block = level->DataBlock();
    if (!block) continue;
    const TSLevel* right = level->SheetLevel->RightLevel;
    block->HideExtendedRow = HideExtendedRow && CanHideExtendedRow && right && right->HideExtendedRow;
    level->InvalidateData();
  }
  // The levels above the root row level stand on their first row; the root row level
  // and those below follow.
  for (std::size_t i = 0; i < Levels.size(); ++i) {
    TSLevel* level = Levels[i].get();
    if (level->IsSideLeftLevel) continue;
    if (i == 0) level->Synchronize(ASort);
    if (!level->ChildLevel) break;
    level->GotoRow(0, false, false);
    level->SynchronizeChildLevel(ASort);
  }
}
