// The sheet: its levels and layers, its grid objects and their factories, the sort
// options it makes, and the refresh of the levels that hands the blocks the choice of
// hiding extended rows.
#include "query/sheet.h"

#include "data/datablock.h"
#include "data/datastack.h"
#include "formats/leveloption.h"
#include "formats/look.h"
#include "formats/userprefs.h"
#include "foundation/systemstrings.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheetstyleprovider.h"
#include "repository/value.h"

TSSheet::TSSheet()
    : GrandTotalDescription(GetDefaultSystemString(1040, TSSystemStringKind::sskLabelGrandTotal)),
      SheetCustomization(std::make_unique<TSSheetCustomization>()),
      SheetStyleProvider(std::make_unique<TSSheetStyleProvider>(this)) {}

// The grid objects go before the customization whose options they point at, and before
// the levels their sectors stand on.
TSSheet::~TSSheet() {
  Bands.clear();
  SheetCustomization.reset();
}

TSBand* TSSheet::CreateBand(TSBandKind AKind) {
  auto* band = new TSBand(this, AKind);
  switch (AKind) {
    case TSBandKind::bkItem: ItemBand = band; break;
    case TSBandKind::bkData: DataBand = band; break;
    case TSBandKind::bkTotal: TotalBand = band; break;
  }
  return band;
}

TSSection* TSSheet::CreateSection(TSBand* ABand, TSSectionKind AKind, int ASeasonId, TSIntervalKind AIntervalKind,
                                  int AIntervalId) {
  return new TSSection(ABand, AKind, ASeasonId, AIntervalKind, AIntervalId);
}

TSSlice* TSSheet::CreateSlice(TSSection* ASection, TSSliceKind AKind, TSValue* AValue) {
  auto* slice = new TSSlice(ASection, AKind);
  if (AKind == TSSliceKind::slkQuantity) {
    slice->Value = AValue;
    slice->AcquireValueOption();
  } else {
    ItemSlices[std::size_t(Ord(AKind))] = slice;  // the item kinds come first
  }
  // The top id is the pivot level's in pivot mode, else the totals level's when there is
  // one; the first independent id is the level after the pivot, else the top id.
  const bool hasTotals = !Levels.empty() && Levels.front()->LevelKind == TSLevelKind::lvTotal;
  const int topId = PivotMode && PivotLevel ? PivotLevel->Id : hasTotals ? 0 : -1;
  const int firstIndipendentId = PivotMode && PivotLevel ? PivotLevel->Id + 1 : topId;
  const bool itemKind = AKind != TSSliceKind::slkQuantity;
  const bool codeOrDescription = AKind == TSSliceKind::slkCode || AKind == TSSliceKind::slkDescription;
  for (const auto& level : Levels) {
    slice->Sectors.push_back(std::make_unique<TSSliceSector>(slice, level.get()));
    TSSliceSector* sector = slice->Sectors.back().get();
    sector->Id = level->Id;
    if (itemKind && level->Id == topId) sector->SectorFlags.Include(TSSectorFlag::sfHidden);
    if (codeOrDescription || level->Id == firstIndipendentId) slice->IndipendentSectors.push_back(sector);
  }
  return slice;
}

TSDisplayColumn* TSSheet::CreateDisplayColumn(TSSlice* ASlice, TSSliceSector* ASector, TSDisplay* ADisplay,
                                              bool AIndipendent) {
  TSDisplayColumn* column = nullptr;
  switch (ADisplay->GetColumnKind()) {
    case TSColumnKind::ckCounter: column = new TSCounterColumn(ASlice, ADisplay); break;
    case TSColumnKind::ckQuantity: column = new TSQuantityColumn(ASlice, ADisplay); break;
    default: column = new TSItemColumn(ASlice, ADisplay); break;
  }
  auto* label = new TSLabelColumn(ASlice, column);
  column->SetLabelColumn(label);
  label->SetSector(ASector);
  column->SetSector(ASector);
  TSLevel* level = ASector ? ASector->GetLevel() : nullptr;
  if (level && ADisplay->GetColumnKind() == TSColumnKind::ckDescription) {
    if (!level->ItemColumn || level->ItemColumn->GetKind() == TSColumnKind::ckCode) level->ItemColumn = column;
    level->ChartLabelDisplayColumns.push_back(column);
  }
  column->UpdateGetText();
  if (AIndipendent) ASlice->IndipendentDisplayColumns.push_back(column);
  return column;
}

TSBand* TSSheet::GetBand(TSBandKind ABandKind) const {
  switch (ABandKind) {
    case TSBandKind::bkItem: return ItemBand;
    case TSBandKind::bkData: return DataBand;
    case TSBandKind::bkTotal: return TotalBand;
  }
  return nullptr;
}

TSSection* TSSheet::ItemsSection() const {
  return ItemBand && !ItemBand->Sections.empty() ? ItemBand->Sections.front().get() : nullptr;
}

TSItemOption* TSSheet::ItemOption(TSBandKind ABandKind, int APivotIndex) const {
  const auto& options = ItemOptions[std::size_t(Ord(ABandKind))];
  return APivotIndex >= 0 && std::size_t(APivotIndex) < options.size() ? options[std::size_t(APivotIndex)] : nullptr;
}

void TSSheet::ClearItemOptions() {
  for (auto& options : ItemOptions) options.clear();
}

TSSheetFormat& TSSheet::AcquireSheetFormat(bool ASetDefault) {
  if (!SheetFormat) {
    SheetFormat = std::make_unique<TSSheetFormat>();
    const TSUserPrefs* prefs = UserPrefs();
    if (ASetDefault && prefs && prefs->SheetPrefs.SheetFormat) SheetFormat->Assign(prefs->SheetPrefs.SheetFormat.get());
  }
  return *SheetFormat;
}

TSSheetLook& TSSheet::AcquireSheetLook(bool ASetDefault) {
  if (!SheetLook) {
    SheetLook = std::make_unique<TSSheetLook>();
    const TSUserPrefs* prefs = UserPrefs();
    if (ASetDefault && prefs && prefs->SheetPrefs.SheetLook) SheetLook->Assign(prefs->SheetPrefs.SheetLook.get());
  }
  return *SheetLook;
}

TSLevelOption* TSSheet::AcquireLevelOption(TSRepositoryObject* ALevelEntity) {
  TSLevelOption* option = FindLevelOption(&SheetCustomization->LevelOptions, ALevelEntity);
  if (!option) {
    option = new TSLevelOption(SheetCustomization.get());
    option->LevelEntity = ALevelEntity;
    option->OptionFlags.Include(TSOptionFlag::ofNew);
  }
  option->Open();
  return option;
}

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

TSSortOption* TSSheet::CreateSortOption(TSLevelOption* ALevelOption, int APivotIndex, TSDisplayColumn* ADisplayColumn,
                                        TSSortOrder ASortOrder) {
  if (!ADisplayColumn || !ALevelOption) return nullptr;
  auto* option = new TSSortOption(ALevelOption);
  const TSDisplay* display = ADisplayColumn->Display;
  TSBand* band = ADisplayColumn->GetBand();
  option->BandKind = band ? band->Kind : TSBandKind::bkItem;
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
