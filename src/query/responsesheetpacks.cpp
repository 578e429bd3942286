// What the levels' buffers of a response sheet hold: the packs that re-aggregate each
// displayed value over the rows a top mode packs and the pivot columns beyond the pivot's
// cut, the progressive displays of each right level, the key records of merged packs, and
// whether the extended row is shown.
#include <algorithm>

#include "data/datablock.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "data/pile.h"
#include "formats/leveloption.h"
#include "foundation/datarecord.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/fetcherparser.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/levelbuffer.h"
#include "query/pack.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "repository/value.h"

namespace {

using DK = TSDisplayKind;
using PAK = TSPackAggregationKind;

// A null level or one without options reads as pkNone, so callers may pass PivotLevel on a sheet
// that has no pivot.
TSPackKind LevelPackKind(const TSLevel* ALevel) {
  return ALevel && ALevel->LevelOption ? ALevel->LevelOption->LevelModes.PackKind : TSPackKind::pkNone;
}

// The level shows its first rows and packs the rest.
bool HasTopPack(const TSLevel* ALevel) {
  return ALevel && ALevel->TopMode && LevelPackKind(ALevel) != TSPackKind::pkNone;
}

// PackDisplay dereferences the fetcher of each display that passes here without testing it again,
// so the fetcher test must stay. A null display is refused too, which lets callers hand over
// optional displays unchecked.
bool IsPackableDisplay(const TSDisplay* ADisplay) {
  return ADisplay && ADisplay->Fetcher && !ADisplay->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) &&
         !ADisplay->DisplayStates.Contains(TSDisplayState::dsNotApplicable);
}

// Null for a null display and for one that is not an option display; callers pass the result
// straight on to PackDisplay or RegisterProgressive, which accept null.
TSQuantityDisplay* MainOf(const TSDisplay* ADisplay) {
  const auto* option = dynamic_cast<const TSOptionDisplay*>(ADisplay);
  return option ? option->MainDisplay : nullptr;
}

TSFetcherParser* ParserOf(const TSDisplay* ADisplay) {
  return ADisplay && ADisplay->Fetcher ? ADisplay->Fetcher->GetFetcherParser() : nullptr;
}

// The variable's own display wins over its data block's; the result can be null when neither is
// set.
TSDisplay* VariableDisplayOf(const TSFetcherParserVariable& AVariable) {
  return AVariable.VariableDisplay ? AVariable.VariableDisplay : AVariable.DataBlockDisplay;
}

// The new pile is built from the model's blocks and aggregation kinds alone, so packing gets a
// pile of its own with the same layout.
std::unique_ptr<TSPile> PileLike(const TSPile& AModel) {
  return std::make_unique<TSPile>(AModel.DataBlock, AModel.KeyDataBlocks, AModel.AggregationKind,
                                  AModel.KeyAggregationKind, AModel.SubDataBlock, AModel.SubAggregationKind,
                                  AModel.SubKeyAggregationKind);
}

// An owning cache takes a new pile in place of its old one.
void ReplaceOwnedPile(TSFetchCache& ACache, std::unique_ptr<TSPile> APile) {
  // The cache holds its pile by plain pointer, so the old one is freed by hand here. Use this on a
  // cache that owns its pile: a pivot cache that borrows the row cache's pile would free it twice.
  delete ACache.Pile;
  ACache.Pile = APile.release();
}

bool IsCountKind(TSDisplayKind AKind) {
  return AKind == DK::dkCount || AKind == DK::dkCountDetail || AKind == DK::dkCountLower;
}

// The depth index of HasMergedPacks: [0] detail, [1] down.
std::size_t DepthIndex(TSAggregationDepthKind ADepth) {
  return ADepth == TSAggregationDepthKind::adkDown ? 1 : 0;
}

// The type array and record of a lower level kind: [0] detail, [1] down, [2] lower.
std::size_t LowerIndex(TSLowerLevelKind AKind) {
  // Kinds other than llkNone use their ordinal as the index, so the enum order has to match the
  // order of the type arrays.
  return AKind == TSLowerLevelKind::llkNone ? 2 : std::size_t(Ord(AKind));
}

}  // namespace

// Rebuilds the packs in a fixed order: reset, record counts, column packs, extended row, then the
// piles of merged packs, which need all HasMergedPacks flags settled. Returns true when the
// extended row's visibility changed and the levels were refreshed for it.
bool TSResponseSheet::UpdateLevelBuffers() {
  // Reset: the fetchers forget their packs and model piles, the buffers everything.
  for (auto* list : {&Levels, &PivotAuxLevels})
    for (const auto& level : *list) {
      // Starts as true and is withdrawn further down by the first visible column of a right level
      // whose display refuses to skip redundant totals.
      level->CanSkipRedundantTotals = true;
      // Fetchers keep plain pointers to packs that the buffers own, so both sides are reset before
      // any new pack is made.
      if (TSDataBlock* block = level->DataBlock())
        for (const auto& item : block->Displays)
          if (auto* display = static_cast<TSDisplay*>(item.get()); display->Fetcher) display->Fetcher->Clear();
      for (const auto& buffer : level->LevelBuffers) buffer->Clear();
    }
  // Set once for the whole pass, since every PackDisplay call below reads it. Without a pivot
  // level it is false.
  FPivotPackWanted = HasTopPack(PivotLevel);

  // The down record counts of the levels that pack their rows.
  for (std::size_t id = RootRowLevel ? std::size_t(RootRowLevel->Id) : Levels.size(); id < Levels.size(); ++id) {
    // Without a root row level the index starts at Levels.size() and no counts are packed.
    TSLevel* level = Levels[id].get();
    TSLevelBuffer* buffer = level->GetLevelBuffer(TSBandKind::bkItem);
    if (!level->IsRightLevel() || !HasTopPack(level) || !buffer) continue;
    // In pivot mode the counts are read from the auxiliary level's block, while the packs still go
    // into this level's own buffer.
    const TSLevel* blockLevel = PivotMode && level->PivotAuxLevel ? level->PivotAuxLevel : level;
    TSDataBlock* block = blockLevel->DataBlock();
    if (!block) continue;
    // These four fields are the context PackDisplay works in. They are set together before packing
    // into a buffer, and the recorded list is emptied because it guards one buffer at a time.
    FPackBuffer = buffer;
    FPackLevel = level;
    FPackKind = LevelPackKind(level);
    FPackRecorded.clear();
    for (const auto& item : block->Displays) {
      auto* system = dynamic_cast<TSSystemDisplay*>(static_cast<TSDisplay*>(item.get()));
      if (system && system->Kind == DK::dkSystem && system->SystemDisplayKind == TSSystemDisplayKind::sdkDownRecordCount)
        PackDisplay(system);
    }
  }

  // The columns' packs and progressive displays, band by band.
  for (const auto& band : Bands) {
    // In pivot mode the data band starts at sector 1, leaving out the root sector; the other bands
    // start at 0.
    const int first = PivotMode && band->Kind == TSBandKind::bkData ? 1 : 0;
    for (const auto& section : band->Sections)
      for (const auto& slice : section->Slices)
        for (std::size_t s = std::size_t(first); s < slice->Sectors.size() && s < Levels.size(); ++s) {
          // The sector index doubles as the level index, which is why the loop is bounded by both
          // sizes.
          TSLevel* level = Levels[s].get();
          TSLevelBuffer* buffer = level->GetLevelBuffer(band->Kind);
          if (!buffer) continue;
          // A packing pivot makes packs necessary on every right level below index 0's, even on
          // levels that show all their rows, because the pivot columns beyond the cut have to be
          // combined on each row.
          const bool packsNeeded = s > 0 && level->IsRightLevel() && (FPivotPackWanted || HasTopPack(level));
          FPackBuffer = buffer;
          FPackLevel = level;
          FPackKind = LevelPackKind(level);
          FPackRecorded.clear();
          // The loop walks a copy of the column list, so it does not depend on the sector's own
          // list staying unchanged while displays are packed.
          for (TSColumn* column : std::vector<TSColumn*>(slice->Sectors[s]->Columns)) {
            if (!column->IsDisplayColumn()) continue;
            TSDisplay* display = static_cast<TSDisplayColumn*>(column)->Display;
            if (!IsPackableDisplay(display)) continue;
            // Called even when no packs are needed, because progressive displays and detail model
            // piles are set up in there as well.
            PackColumnDisplay(band.get(), level, display, packsNeeded);
            if (level->IsRightLevel() && column->GetVisible() && level->CanSkipRedundantTotals &&
                !display->CanSkipRedundantTotals())
              level->CanSkipRedundantTotals = false;
          }
        }
  }

  // The answer is compared with the one kept from the previous pass; the difference decides
  // whether the buffers are sized here or the levels are refreshed.
  const bool hideExtendedRow = SettleExtendedRow();
  const bool changed = hideExtendedRow != CanHideExtendedRow;

  // The merged packs' key records; the buffers are sized for the rows.
  for (std::size_t id = std::size_t(std::max(RootLevelId, 0)); id < Levels.size(); ++id) {
    TSLevel* level = Levels[id].get();
    // The item and total bands share a buffer: the total band's start serves both.
    PrepareMergedPacks(level, TSBandKind::bkData, *level->GetLevelBuffer(TSBandKind::bkData));
    PrepareMergedPacks(level, PivotMode ? TSBandKind::bkTotal : TSBandKind::bkItem,
                       *level->GetLevelBuffer(TSBandKind::bkItem));
    // When the answer changed, sizing is left out here because the refresh below follows.
    if (!changed) level->PrepareLevelBuffers();
  }
  // With no buffer set, PackDisplay and RegisterProgressive do nothing, so a call outside this
  // pass cannot add to a stale buffer.
  FPackBuffer = nullptr;
  FPackLevel = nullptr;
  FPackRecorded.clear();
  if (!changed) return false;
  // Stored before the refresh, so anything the refresh runs reads the new answer; a further pass
  // that settles the same way then finds no change.
  CanHideExtendedRow = hideExtendedRow;
  RefreshLevels(true, false);
  return true;
}

// Chooses by kind what to pack: the display itself when its values can be combined, or else the
// displays it is computed from. Without APacksNeeded just the progressive displays, detail model
// piles and pivot percentage flag are handled.
void TSResponseSheet::PackColumnDisplay(TSBand* ABand, TSLevel* ALevel, TSDisplay* ADisplay, bool APacksNeeded) {
  const auto* stat = dynamic_cast<const TSStatDisplay*>(ADisplay);
  TSDisplay* aggregated = stat ? stat->AggregatedDisplay() : nullptr;
  TSQuantityDisplay* main = MainOf(ADisplay);
  const bool hasChild = ALevel->ChildLevel != nullptr;
  switch (ADisplay->Kind) {
    // An average is packed through the display it aggregates, and needs a level below to have
    // anything to average. The detail and lower averages that follow do not ask for a child level.
    case DK::dkAvg:
      if (APacksNeeded && hasChild) PackDisplay(aggregated);
      break;
    case DK::dkAvgDetail:
    case DK::dkAvgLower:
      if (APacksNeeded) PackDisplay(aggregated);
      break;
    case DK::dkCalc:
      if (APacksNeeded) PackDisplay(ADisplay);
      // A formula may read running values even where no rows are packed, so this does not depend
      // on APacksNeeded.
      if (ALevel->IsRightLevel()) RegisterParserProgressives(ADisplay, 0);
      break;
    case DK::dkCount:
    case DK::dkMax:
    case DK::dkMin:
      if (APacksNeeded && hasChild) PackDisplay(ADisplay);
      break;
    case DK::dkCountDetail:
    case DK::dkMaxDetail:
    case DK::dkMinDetail:
      // The model pile belongs to the display's fetcher, not to the pack, so it is given with or
      // without packs.
      GiveDetailModelPile(ABand, ALevel, ADisplay);
      if (APacksNeeded) PackDisplay(ADisplay);
      break;
    case DK::dkCountLower:
    case DK::dkMaxLower:
    case DK::dkMinLower:
      if (APacksNeeded) PackDisplay(ADisplay);
      break;
    case DK::dkComp:
    case DK::dkCompPerc:
      // A comparison is derived from two values, so both sides are packed and the comparison
      // itself gets no pack.
      if (APacksNeeded) {
        PackDisplay(main);
        if (const auto* compare = dynamic_cast<const TSCompareDisplay*>(ADisplay))
          PackDisplay(compare->SecondaryDisplay);
      }
      break;
    case DK::dkCum:
    case DK::dkCumPerc:
    case DK::dkIncNext:
    case DK::dkIncNextPerc:
    case DK::dkIncPrev:
    case DK::dkIncPrevPerc:
      // Running totals and increments depend on the order of rows; they register the display they
      // run over and pack nothing.
      if (ALevel->IsRightLevel()) RegisterProgressive(main);
      break;
    case DK::dkDataCell:
      if (APacksNeeded && ABand->Kind != TSBandKind::bkItem) PackDisplay(ADisplay);
      break;
    case DK::dkDev:
    case DK::dkDevPerc:
      if (APacksNeeded) PackDisplay(main);
      break;
    case DK::dkGroupCalc:
      if (APacksNeeded) PackDisplay(ADisplay);
      break;
    case DK::dkGroupList:
      if (APacksNeeded) {
        PackDisplay(ADisplay);
        if (auto* list = dynamic_cast<TSGroupListFetcher*>(ADisplay->Fetcher.get()))
          for (TSDisplay* member : std::vector<TSDisplay*>(list->ValueDisplays)) PackDisplay(member);
      }
      break;
    case DK::dkPerc:
    case DK::dkPercPivot:
    case DK::dkPercTotal:
      if (APacksNeeded) PackDisplay(main);
      // The flag follows the level's own top pack, so a packing pivot alone does not set it.
      if (ADisplay->Kind == DK::dkPercPivot && HasTopPack(ALevel))
        ALevel->LevelFlags.Include(TSLevelFlag::lfPercPivotDisplays);
      break;
    default: break;
  }
}

// Running values are kept for the displays that compute their own value per row.
void TSResponseSheet::RegisterProgressive(TSDisplay* ADisplay) {
  // A null display or one that is not a quantity is ignored, which covers callers that pass the
  // result of MainOf unchecked.
  auto* display = dynamic_cast<TSQuantityDisplay*>(ADisplay);
  if (!display || !FPackBuffer) return;
  switch (display->Kind) {
    case DK::dkCalc:
    case DK::dkDataCell:
    case DK::dkGroupCalc:
    case DK::dkGroupList: break;
    default: return;
  }
  auto& list = FPackBuffer->ProgressiveDisplays;
  // Several columns may run over the same display, so it is listed once, in order of first use.
  if (std::find(list.begin(), list.end(), display) == list.end()) list.push_back(display);
}

// The progressive displays a formula reads, through the formulas it reads in turn.
void TSResponseSheet::RegisterParserProgressives(TSDisplay* ADisplay, int ADepth) {
  TSFetcherParser* parser = ParserOf(ADisplay);
  // Formulas nest only as deep as the customization's calculated fields; a cycle stops here.
  if (!parser || ADepth > 32) return;
  for (const auto& variable : parser->FetcherParserVariables) {
    // If formula F reads formula G and G reads a data cell, both G and the cell are registered: G
    // by this loop, the cell by the nested call.
    TSDisplay* display = VariableDisplayOf(*variable);
    if (!display) continue;
    RegisterProgressive(display);
    if (display->Kind == DK::dkCalc && display != ADisplay) RegisterParserProgressives(display, ADepth + 1);
  }
}

// A detail count, maximum or minimum walks the records of the detail level under the row:
// its model pile keys them by every key from the level that starts the walk down.
void TSResponseSheet::GiveDetailModelPile(TSBand* ABand, TSLevel* ALevel, TSDisplay* ADisplay) {
  // An existing pile is kept, so several columns with one display share it within a pass. The
  // reset in UpdateLevelBuffers makes the next pass build it anew.
  if (!ADisplay->Fetcher || ADisplay->Fetcher->GetModelPile()) return;
  // The total band walks from the pivot's auxiliary level. Where that level, its detail level or
  // the left level is absent, no pile is given.
  const TSLevel* from = ABand->Kind == TSBandKind::bkTotal ? ALevel->PivotAuxLevel : ALevel;
  const TSLevel* detail = from ? from->DetailLevel : nullptr;
  const TSLevel* start = detail ? detail->LeftLevel : nullptr;
  TSDataBlock* block = start ? start->DataBlock() : nullptr;
  TSQuantityDisplay* main = MainOf(ADisplay);
  if (!block || !main) return;
  std::vector<TSDataBlock*> keys;
  // Keys are collected from the start level downwards, each block once: levels keyed by A, then A
  // and B, give the list A, B.
  for (const TSLevel* level = start; level; level = level->ChildLevel)
    if (const TSDataBlock* levelBlock = level->DataBlock())
      for (TSDataBlock* key : levelBlock->KeyDataBlocks)
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  // Index 0 is the detail depth; its lower display tells how values under one key combine, and
  // dakNone stands in when there is none.
  const TSDisplay* lower = main->LowerDisplays[0];
  const TSAggregationKind keyKind = lower ? lower->GetAggregationKind() : TSAggregationKind::dakNone;
  ADisplay->Fetcher->SetModelPile(new TSPile(block, keys, ADisplay->GetAggregationKind(), keyKind));
}

// Gives the display a pack in the current buffer, or returns the one it has. Null means that it
// cannot be packed, that its kind needs no pack, or that its formula's variables were packed in
// its place.
TSPack* TSResponseSheet::PackDisplay(TSDisplay* ADisplay) {
  if (!FPackBuffer || !IsPackableDisplay(ADisplay)) return nullptr;
  if (TSPack* existing = FPackBuffer->FindPack(ADisplay)) return existing;
  // Displays that ended without a pack are not found by FindPack, so this list stops a second
  // attempt. It also ends recursion: for formulas F and G that read each other, the second arrival
  // at F returns here.
  if (std::find(FPackRecorded.begin(), FPackRecorded.end(), ADisplay) != FPackRecorded.end()) return nullptr;
  FPackRecorded.push_back(ADisplay);
  auto pack = std::make_unique<TSPack>();
  pack->Display = ADisplay;
  bool merged = false;
  bool packVariables = false;
  TSDisplay* frequency = nullptr;
  const TSDisplayKind kind = ADisplay->Kind;
  switch (kind) {
    case DK::dkCalc: {
      auto* quantity = dynamic_cast<TSQuantityDisplay*>(ADisplay);
      // Such a formula is computed again from packed inputs, so its variables get packs and it
      // gets none.
      if (ADisplay->GetAggregationKind() == TSAggregationKind::dakCalc || !quantity) {
        PackParserVariables(ADisplay);
        return nullptr;
      }
      pack->RowAggregationKind = ADisplay->GetAggregationKind();
      // An average of averages needs the record count behind each row: 10 over one record and 20
      // over three give 17.5, not 15.
      if (quantity->AggregationLevelKind == TSAggregationLevelKind::alkLower &&
          pack->RowAggregationKind == TSAggregationKind::dakAvg) {
        frequency = FindSystemDisplay(ADisplay->DataBlock, TSSystemDisplayKind::sdkDownRecordCount);
        // The fetcher must exist before the count is packed below, since a display without one is
        // refused.
        if (frequency) frequency->AcquireFetcher();
        pack->FrequencyDisplay = frequency;
      } else if (quantity->AggregationLevelKind == TSAggregationLevelKind::alkExclusive) {
        // Here the formula keeps its own pack and its variables are packed as well.
        packVariables = true;
      }
      break;
    }
    case DK::dkCount:
    case DK::dkCountDetail:
    case DK::dkCountLower:
    case DK::dkMax:
    case DK::dkMaxDetail:
    case DK::dkMaxLower:
    case DK::dkMin:
    case DK::dkMinDetail:
    case DK::dkMinLower: {
      const auto* stat = dynamic_cast<const TSStatDisplay*>(ADisplay);
      const TSQuantityDisplay* main = MainOf(ADisplay);
      const TSAggregationDepthKind depth = DisplayKindToAggregationDepthKind(kind);
      pack->LowerLevelKind = DisplayKindToLowerLevelKind(kind);
      pack->AggregationDepthKind = depth;
      const bool countDistinct = ADisplay->GetAggregationKind() == TSAggregationKind::dakCountDistinct;
      const TSDisplay* lower = main ? main->LowerDisplays[DepthIndex(depth)] : nullptr;
      const TSDisplay* aggregated = stat ? stat->AggregatedDisplay() : nullptr;
      const TSLevel* aggregatedLevel = aggregated && aggregated->DataBlock ? aggregated->DataBlock->Level : nullptr;
      // Detail statistics are merged whatever the level's pack kind, because they combine the
      // records under the rows and not the rows' results.
      if (FPackKind == TSPackKind::pkMerged || pack->LowerLevelKind == TSLowerLevelKind::llkDetail) {
        merged = true;
        pack->RowPackAggregationKind = PAK::pakMerged;
        pack->RowAggregationKind =
            countDistinct ? TSAggregationKind::dakCountDistinct : AggregationKindAt(lower, aggregatedLevel);
        FPackBuffer->HasMergedPacks[DepthIndex(depth)] = true;
      } else {
        pack->RowPackAggregationKind = PAK::pakDistinct;
        // A distinct pack combines the finished row values. Two rows counting 2 and 3 members with
        // one in common give 5 here, while a merged pack counts the shared member once and gives
        // 4.
        pack->RowAggregationKind = countDistinct ? TSAggregationKind::dakSum : ADisplay->GetAggregationKind();
        // The row pack is not merged here, but the pivot pack set just below is, so the buffer
        // still needs its merged key records.
        if (FPivotPackWanted) FPackBuffer->HasMergedPacks[DepthIndex(depth)] = true;
      }
      if (FPivotPackWanted) {
        pack->PivotPackAggregationKind = PAK::pakMerged;
        const TSLevel* mainLevel = main && main->DataBlock ? main->DataBlock->Level : nullptr;
        pack->PivotAggregationKind =
            countDistinct ? TSAggregationKind::dakCountDistinct : AggregationKindAt(lower, mainLevel);
      }
      break;
    }
    case DK::dkDataCell: {
      // A cell whose values cannot be combined over these rows gets no pack at all.
      const TSAggregationKind rowKind = AggregationKindAt(ADisplay, FPackLevel);
      if (rowKind == TSAggregationKind::dakNone) return nullptr;
      pack->RowAggregationKind = rowKind;
      frequency = ADisplay->Fetcher->GetFrequencyDisplay();
      pack->FrequencyDisplay = frequency;
      // The pivot level itself and auxiliary buffers are left out, so their pivot aggregation kind
      // keeps its default.
      if (PivotMode && PivotLevel && !FPackLevel->IsPivotLevel && !FPackBuffer->Level->IsPivotAuxLevel)
        pack->PivotAggregationKind = AggregationKindAt(ADisplay, PivotLevel);
      packVariables = ParserOf(ADisplay) != nullptr;
      break;
    }
    case DK::dkGroupCalc: packVariables = true; break;
    case DK::dkGroupList:
      pack->RowAggregationKind = pack->PivotAggregationKind = ADisplay->GetAggregationKind();
      break;
    // PackColumnDisplay has no case for period kinds; they come here as something another display
    // reads, such as a formula variable or a list member.
    case DK::dkGroupPeriod:
    case DK::dkPeriod:
      pack->RowPackAggregationKind = pack->PivotPackAggregationKind = PAK::pakPeriod;
      pack->RowPeriodKeyList.SetSortOrder(TSSortOrder::soAscending);
      pack->PivotPeriodKeyList.SetSortOrder(TSSortOrder::soAscending);
      break;
    case DK::dkSystem: {
      const auto* system = dynamic_cast<const TSSystemDisplay*>(ADisplay);
      const bool down = system && system->SystemDisplayKind == TSSystemDisplayKind::sdkDownRecordCount;
      const bool lower = system && system->SystemDisplayKind == TSSystemDisplayKind::sdkLowerRecordCount;
      // Other system displays get no pack, even when a formula reads them.
      if (!down && !lower) return nullptr;
      // Merging counts distinct records; otherwise the counts of the rows are summed.
      if (FPackKind == TSPackKind::pkMerged) {
        merged = true;
        pack->RowAggregationKind = TSAggregationKind::dakCountDistinct;
        pack->RowPackAggregationKind = pack->PivotPackAggregationKind = PAK::pakMerged;
        pack->AggregationDepthKind = down ? TSAggregationDepthKind::adkDown : TSAggregationDepthKind::adkDetail;
        FPackBuffer->HasMergedPacks[DepthIndex(pack->AggregationDepthKind)] = true;
      } else {
        pack->RowAggregationKind = TSAggregationKind::dakSum;
        pack->RowPackAggregationKind = pack->PivotPackAggregationKind = PAK::pakDistinct;
      }
      pack->LowerLevelKind = TSLowerLevelKind::llkDown;
      pack->PivotAggregationKind = pack->RowAggregationKind;
      break;
    }
    default: return nullptr;
  }
  // The buffer owns the pack and the fetcher holds a plain pointer. The address stays valid when
  // the list grows, because the list stores pointers to packs.
  TSPack* result = pack.get();
  FPackBuffer->Packs.push_back(std::move(pack));
  ADisplay->Fetcher->SetPack(result);
  if (!merged)
    if (TSPile* model = ADisplay->Fetcher->GetModelPile()) {
      // Merged packs are left out because PrepareMergedPacks builds their piles once the key types
      // are known. The row cache owns this copy; a pivot cache that shares it merely borrows the
      // pointer.
      ReplaceOwnedPile(*result->RowFetchCache, PileLike(*model));
      // The pivot level's pack pivot is its pack row: both read one pile.
      if (FPackLevel && FPackLevel->IsPivotLevel) result->PivotFetchCache->Pile = result->RowFetchCache->Pile;
    }
  // Dependent displays come after this pack is in the buffer, so a formula that leads back to this
  // display finds the finished pack.
  if (frequency) PackDisplay(frequency);
  if (packVariables) PackParserVariables(ADisplay);
  return result;
}

// Packs the inputs of a formula so that it can be evaluated over packed rows. A display without a
// parser has nothing to do here.
void TSResponseSheet::PackParserVariables(TSDisplay* ADisplay) {
  TSFetcherParser* parser = ParserOf(ADisplay);
  if (!parser) return;
  for (const auto& variable : parser->FetcherParserVariables) {
    PackDisplay(VariableDisplayOf(*variable));
    // A variable that keeps a model pile also needs one for packed rows and, with a packing pivot,
    // a separate one for packed columns, so that the two do not mix.
    if (!variable->ModelPile) continue;
    variable->PackRowPile = PileLike(*variable->ModelPile);
    if (FPivotPackWanted) variable->PackPivotPile = PileLike(*variable->ModelPile);
  }
}

// The merged packs of a buffer key the lower records they merge: by the detail levels'
// keys (detail depth), by the keys down to the first right level (down depth), or by all.
void TSResponseSheet::PrepareMergedPacks(TSLevel* ALevel, TSBandKind ABandKind, TSLevelBuffer& ABuffer) {
  // A null block marks a buffer without merged packs.
  if (!ABuffer.HasMergedPacks[0] && !ABuffer.HasMergedPacks[1]) {
    ABuffer.MergedPacksDataBlock = nullptr;
    return;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    ABuffer.MergedPacksDataRecords[i]->Clear();
    ABuffer.MergedPacksDataTypes[i].clear();
  }
  // The total band, and the item band in auxiliary pivot mode, merge records from under the
  // auxiliary level when there is one.
  TSLevel* start = ALevel;
  if (ABandKind == TSBandKind::bkTotal || (ABandKind == TSBandKind::bkItem && ALevel->PivotAuxMode))
    start = ALevel->PivotAuxLevel ? ALevel->PivotAuxLevel : ALevel;
  ABuffer.MergedPacksDataBlock = start->DataBlock();
  const int leftDetailId =
      LeftDetailDatablockIds[std::size_t(Ord(ABandKind == TSBandKind::bkTotal ? TSBandKind::bkTotal : TSBandKind::bkData))];
  ABuffer.MergedPacksLeftDetailDataBlockId = leftDetailId;
  // Without a level below there are no lower records to merge down to.
  if (!start->ChildLevel) ABuffer.HasMergedPacks[1] = false;
  const bool detail = ABuffer.HasMergedPacks[0];
  bool down = ABuffer.HasMergedPacks[1];
  auto& types = ABuffer.MergedPacksDataTypes;
  // The start level's own keys are left out, since they identify the row being packed. Take levels
  // below keyed A (left), B (first right) and C (the only one from the left detail block on): down
  // gets A, B, detail gets C, and lower gets A, B, C.
  for (TSLevel* level = start->ChildLevel; level; level = level->ChildLevel) {
    const TSDataBlock* block = level->DataBlock();
    if (!block) continue;
    for (const TSDataBlock* key : block->KeyDataBlocks) {
      const TSDataType type = key->KeyDataType();
      if (detail) {
        types[2].push_back(type);
        if (block->Id >= leftDetailId) types[0].push_back(type);
      }
      if (down) types[1].push_back(type);
    }
    // The first right level completes the down keys, so the record is sized here and the local
    // flag stops further collecting; the buffer's own flag stays set.
    if (down && level->IsRightLevel()) {
      ABuffer.MergedPacksDataRecords[1]->SetBufferCount(int(types[1].size()));
      down = false;
    }
  }
  if (detail) {
    // Sized after the walk, when both lists are complete.
    ABuffer.MergedPacksDataRecords[2]->SetBufferCount(int(types[2].size()));
    ABuffer.MergedPacksDataRecords[0]->SetBufferCount(int(types[0].size()));
  }
  for (const auto& pack : ABuffer.Packs) {
    // This runs after the type lists are filled, as each pile is built from them.
    if (pack->RowPackAggregationKind != PAK::pakMerged || !pack->Display) continue;
    TSDisplay* display = pack->Display;
    TSDataBlock* sub = nullptr;
    // Counts need no sub block. For maxima and minima it comes from the model pile, which for a
    // statistic is that of its main display.
    if (!IsCountKind(display->Kind)) {
      const TSFetcher* fetcher = display->Fetcher.get();
      if (dynamic_cast<const TSStatDisplay*>(display))
        if (const TSQuantityDisplay* main = MainOf(display)) fetcher = main->Fetcher.get();
      if (const TSPile* model = fetcher ? fetcher->GetModelPile() : nullptr) sub = model->SubDataBlock;
    }
    ReplaceOwnedPile(*pack->RowFetchCache,
                     std::make_unique<TSPile>(types[LowerIndex(pack->LowerLevelKind)], display->GetAggregationKind(),
                                              pack->RowAggregationKind, sub));
  }
}

// In extended mode the extended row is hidden while no right level shows a visible display
// that asks for it.
bool TSResponseSheet::SettleExtendedRow() {
  // Outside extended mode the answer is false and the levels' own flags are left as they are.
  const TSDataEngine* engine = DataStack ? DataStack->DataEngine : nullptr;
  if (!engine || !engine->ExtendedMode) return false;
  bool hide = false;
  const TSDisplayStates asks{TSDisplayState::dsExtended, TSDisplayState::dsShowExtendedRow};
  for (TSLevel* level = RootLevel(); level; level = level->ChildLevel) {
    if (!level->IsRightLevel()) continue;
    // The range runs from the level's left level, so a visible display on the left side can ask
    // for the extended row too.
    hide = !HasVisibleDisplayFlags(level->LeftLevel ? level->LeftLevel : level, level, asks);
    // The blocks read their level's own answer when they cut the extended row.
    level->HideExtendedRow = hide;
    if (!hide) break;
  }
  // True when there is a right level and none of them shows a display that asks for the row; with
  // no right level it stays false.
  return hide;
}

// How a display's values combine over rows of ALevel: a distinct count adds only where
// each counted member lies under one row.
TSAggregationKind TSResponseSheet::AggregationKindAt(const TSDisplay* ADisplay, const TSLevel* ALevel) const {
  if (!ADisplay) return TSAggregationKind::dakNone;
  const auto* quantity = dynamic_cast<const TSQuantityDisplay*>(ADisplay);
  // Kinds other than a distinct count combine in the same way at every level, so ALevel matters
  // for distinct counts alone.
  if (!quantity || quantity->FunctionKind != TSFunctionKind::fkCountDistinct) return ADisplay->GetAggregationKind();
  const TSValue* value = quantity->GetValue();
  const TSLevelEntity* scalar = value ? value->GetScalarLevelEntity() : nullptr;
  // Without the entity being counted nothing tells whether rows share members, so the values are
  // not combined.
  if (!scalar) return TSAggregationKind::dakNone;
  if (quantity->GetAggregationKind() == TSAggregationKind::dakCopy && DataStack && FindDataBlock(*DataStack, scalar))
    return TSAggregationKind::dakCopy;
  const TSDataEngine* engine = DataStack ? DataStack->DataEngine : nullptr;
  // A single level in the layer that fails the test is enough for dakSumUnique, because one member
  // could then be counted under several rows.
  if (ALevel && ALevel->Layer && engine)
    for (const TSLevel* level : ALevel->Layer->Levels) {
      const TSLevelEntity* entity = level->LevelEntity();
      if (entity && !engine->IsHigherEntity(scalar, entity, true)) return TSAggregationKind::dakSumUnique;
    }
  // Reached when every entity in the layer passes, and also when there is no level, layer or
  // engine to check against.
  return TSAggregationKind::dakSum;
}
