// Reading a sheet: the levels refreshed and synchronised, the read protocol that keeps
// each layer's row across a read, the layers' largest row counts, and the scan of the
// displays' least and greatest values.
#include <QScopeGuard>

#include <algorithm>
#include <limits>

#include "data/datablock.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "foundation/datarecord.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/sheetviews.h"

// The displays a scan reads: per level and band kind, those of its display columns.
struct TSMinMaxScan {
  // Per level id and band kind, the displays to fetch.
  std::vector<std::array<std::vector<TSDisplay*>, 3>> Displays;
  // Stays -1 when no display qualifies, and the caller then skips the read altogether.
  int DeepestLevelId = -1;
};

namespace {

void HideExtendedRowsOfBlocks(const TSSheet& ASheet) {
  for (const auto& level : ASheet.Levels) {
    TSDataBlock* block = level->DataBlock();
    if (!block) continue;
    const TSLevel* right = level->SheetLevel->RightLevel;
    // All the conditions must hold: the sheet wants extended rows hidden, it is able to hide them,
    // and the right level of the layer agrees. Every block of a layer thus gets the same answer.
    block->HideExtendedRow = ASheet.HideExtendedRow && ASheet.CanHideExtendedRow && right && right->HideExtendedRow;
  }
}

}  // namespace

void TSSheet::RefreshLevels(bool ASort) {
  HideExtendedRowsOfBlocks(*this);
  for (const auto& level : Levels) level->InvalidateData();
  // The levels above the root row level stand on their first row; the root row level
  // and those below follow.
  for (std::size_t i = 0; i < Levels.size(); ++i) {
    TSLevel* level = Levels[i].get();
    // A side-left level has no rows of its own to step through; the right level of its layer does
    // that for the whole layer.
    if (level->IsSideLeftLevel) continue;
    // Level 0 has no parent, so it is synchronised directly. Each deeper level is filled by the
    // level above it, after that one has gone to its first row.
    if (i == 0) level->Synchronize(ASort);
    if (!level->ChildLevel) break;
    level->GotoRow(0, false, false);
    level->SynchronizeChildLevel(ASort);
  }
}

void TSSheet::RefreshLevels(bool AUseFormat, bool AHideExtendedRow) {
  // When the format is used, AHideExtendedRow is ignored, and a sheet without a format hides
  // nothing.
  HideExtendedRow = AUseFormat ? SheetFormat && SheetFormat->Options.Contains(TSSheetFormatOption::sfoHideExtendedRow)
                               : AHideExtendedRow;
  // The blocks must know whether to hide the extended row before the levels are synchronised,
  // because it affects which rows they hold.
  HideExtendedRowsOfBlocks(*this);
  InvalidateData();
  if (!Levels.empty()) SynchronizeLevels(0, int(Levels.size()) - 1);
  // The band keeps at least one pivot column even when the pivot level has no rows.
  // UpdateItemOptions sizes its lists by this count, so the order matters.
  if (PivotMode && PivotLevel && DataBand) DataBand->PivotCount = std::max(1, PivotLevel->RowCount());
  UpdateItemOptions();
}

void TSSheet::SynchronizeLevels(int AFirstLevelId, int ALastLevelId) {
  // Both ends are inclusive. A range that is reversed or outside the list is ignored, not clipped.
  if (AFirstLevelId < 0 || ALastLevelId >= int(Levels.size()) || AFirstLevelId > ALastLevelId) return;
  const auto synchronize = [](TSLevel* ALevel) {
    // For a side-left level only the track moves; the row handling of the level itself is left to
    // the right level of the layer.
    if (ALevel->IsSideLeftLevel) {
      ALevel->LevelTrack->Synchronize();
      ALevel->LevelTrack->GotoRow(0);
    } else {
      ALevel->Synchronize(true);
      ALevel->GotoRow(0, false, false);
    }
  };
  TSLevel* last = Levels[std::size_t(ALastLevelId)].get();
  // The auxiliary levels are synchronised before the sheet levels of the same range. If the first
  // level has no auxiliary counterpart, the range starts at the topmost auxiliary level.
  if (PivotMode && last->PivotAuxMode && last->PivotAuxLevel) {
    TSLevel* first = Levels[std::size_t(AFirstLevelId)]->PivotAuxLevel;
    const int from = first ? first->Id : 0;
    for (int id = from; id <= last->PivotAuxLevel->Id && id < int(PivotAuxLevels.size()); ++id)
      synchronize(PivotAuxLevels[std::size_t(id)].get());
  }
  for (int id = AFirstLevelId; id <= ALastLevelId; ++id) synchronize(Levels[std::size_t(id)].get());
}

void TSSheet::InvalidateData() {
  const auto invalidate = [this](TSLevel& ALevel) {
    ALevel.InvalidateData();
    TSDataBlock* block = ALevel.DataBlock();
    if (!block) return;
    for (const auto& item : block->Displays) {
      auto* display = static_cast<TSDisplay*>(item.get());
      // A block can also carry displays that are not linked to this sheet; their caches are left
      // alone.
      if (display->Fetcher && display->IsLinkedTo(this)) display->Fetcher->ClearCache();
    }
  };
  for (const auto& level : Levels) invalidate(*level);
  for (const auto& level : PivotAuxLevels) invalidate(*level);
}

void TSSheet::UpdateItemOptions() {
  ClearItemOptions();
  // Each band gets one empty slot per pivot column. Without a pivot, or without stored item
  // options, the slots stay null, so readers can index them but must expect null.
  for (const auto& band : Bands) ItemOptions[std::size_t(Ord(band->Kind))].assign(std::size_t(std::max(0, band->PivotCount)), nullptr);
  if (!PivotMode || !PivotLevel || SheetCustomization->ItemOptions.IsEmpty()) return;
  for (TSBandKind kind : {TSBandKind::bkData, TSBandKind::bkTotal}) {
    auto& options = ItemOptions[std::size_t(Ord(kind))];
    for (std::size_t p = 0; p < options.size(); ++p) {
      // For the data band the key is read from the pivot level standing on column p. The total
      // band is looked up with the empty key.
      TSDataArray key;
      if (kind == TSBandKind::bkData) {
        PivotLevel->GotoPivotColumn(int(p));
        PivotLevel->UpdateDataArray(key);
      }
      options[p] = FindItemOption(&SheetCustomization->ItemOptions, kind, key);
    }
  }
}

// ---- the read protocol --------------------------------------------------------------------

void TSSheet::BeginRead(TSReadMode AReadMode, TSLevel* ALastLevel) {
  ++FReadDepth;
  Bookmark.clear();
  if (BottomLevel && BottomLevel->Layer) {
    // Indexed by layer id, with -1 for a layer whose row was not saved. If the row layers are 1
    // and 2, the list has three entries and entry 0 stays -1.
    Bookmark.assign(std::size_t(BottomLevel->Layer->Id + 1), -1);
    for (TSLayer* layer = RootRowLevel ? RootRowLevel->Layer : nullptr; layer; layer = layer->ChildLayer) {
      // Rows must be saved before the refresh below, which sends the levels back to their first
      // row.
      Bookmark[std::size_t(layer->Id)] = layer->RightLevel()->CurrentRowIndex();
      if (layer == BottomLevel->Layer) break;
    }
  }
  // A read of the current page drops the cached data only and does not synchronise the levels
  // anew.
  if (AReadMode == TSReadMode::rmCurrentPage) return InvalidateData();
  // Extended rows are hidden for the read unless a visible column of the last level shows them.
  // With no last level given they are hidden.
  const bool hide = !(ALastLevel && HasVisibleDisplayFlags(ALastLevel, ALastLevel, {TSDisplayState::dsExtended}));
  RefreshLevels(false, hide);
}

void TSSheet::EndRead() {
  // Brings back the format's own setting for extended rows, which the read may have overridden. It
  // must come first, since it also resets the rows.
  RefreshLevels(true, false);
  if (BottomLevel && BottomLevel->Layer) {
    for (TSLayer* layer = RootRowLevel ? RootRowLevel->Layer : nullptr; layer; layer = layer->ChildLayer) {
      if (std::size_t(layer->Id) < Bookmark.size() && Bookmark[std::size_t(layer->Id)] >= 0) {
        TSLevel* right = layer->RightLevel();
        right->GotoRow(Bookmark[std::size_t(layer->Id)], true, false);
        // Works from the top down: each layer's child must be synchronised with the restored row
        // before a row can be restored in it.
        right->SynchronizeChildLevel(true);
      }
      if (layer == BottomLevel->Layer) break;
    }
  }
  // The levels stand where the views left them: what they put off fills now.
  if (FReadDepth > 0 && --FReadDepth == 0) SheetReadEnded(*this);
}

void TSSheet::ReadAllLevels(const std::function<void()>& ARead) {
  BeginRead(TSReadMode::rmAllLevels, nullptr);
  // A read that stops half-way (an abort, a failed fetch) still ends: the views wait for
  // the end of every read to fill again.
  const auto endRead = qScopeGuard([this] { EndRead(); });
  ARead();
}

void TSSheet::GetReadParams(TSReadMode AReadMode, TSReadOptions AReadOptions, TSLayer*& ARootRowLayer,
                            TSLayer*& ABodyLayer, bool& AMarkedOnly) const {
  ARootRowLayer = RootRowLevel ? RootRowLevel->Layer : nullptr;
  // A full read goes down to the last layer even where the sheet is expanded less deeply; other
  // reads stop at the bottom level's layer.
  if (AReadMode == TSReadMode::rmAllLevels) ABodyLayer = Layers.empty() ? nullptr : Layers.back().get();
  else ABodyLayer = BottomLevel ? BottomLevel->Layer : nullptr;
  AMarkedOnly = IsMarked && AReadOptions.Contains(TSReadOption::roMarkedOnly);
}

int TSSheet::GetMaxRowCount(TSLayer* ALayer) {
  if (!ALayer) return 0;
  // Zero means not counted yet. A negative value is a count whose sign has not been turned yet, so
  // its size is already usable.
  if (ALayer->MaxRowCount != 0) return std::abs(ALayer->MaxRowCount);
  // Visits every row of the layers above ALayer and updates the count of the layer below each
  // time. A root with 3 rows above ALayer leads to three visits of ALayer, which lets its largest
  // count be found.
  const std::function<void(TSLayer*)> visit = [&](TSLayer* ALayerToVisit) {
    TSLevel* right = ALayerToVisit->RightLevel();
    right->UpdateLayerMaxRowCount();
    if (ALayerToVisit == ALayer || !ALayerToVisit->ChildLayer) return;
    const int rows = right->NotPackedRowCount();
    for (int r = 0; r < rows; ++r) {
      right->GotoRow(r, false, true);
      right->SynchronizeChildLevel(false);
      visit(ALayerToVisit->ChildLayer);
    }
  };
  ReadAllLevels([&] {
    if (TSLayer* root = RootRowLevel ? RootRowLevel->Layer : nullptr) visit(root);
  });
  // Turns the sign of the counts, so that the value returned is positive.
  CheckLayersMaxRowCount();
  return ALayer->MaxRowCount;
}

void TSSheet::CheckLayersMaxRowCount() {
  for (const auto& layer : Layers)
    if (layer->MaxRowCount < 0) layer->MaxRowCount = -layer->MaxRowCount;
}

bool TSSheet::HasVisibleDisplayFlags(TSLevel* AFirstLevel, TSLevel* ARightLevel, TSDisplayStates ADisplayStates) const {
  const TSDataEngine* engine = DataStack ? DataStack->DataEngine : nullptr;
  if (!engine || !engine->ExtendedMode || !DataBand || !DataBand->GetVisible() || !AFirstLevel || !ARightLevel)
    return false;
  // With first level 1 and right level 3 there are 2 steps, so three displays are tested: the
  // column's own and two parents.
  const int steps = std::max(0, ARightLevel->Id - AFirstLevel->Id);
  for (const auto& section : DataBand->Sections) {
    if (!section->GetVisible()) continue;
    for (const auto& slice : section->Slices) {
      if (!slice->GetVisible()) continue;
      const TSSliceSector* sector = slice->Sector(ARightLevel->Id);
      if (!sector) continue;
      for (TSColumn* column : sector->Columns) {
        const TSDisplayColumn* displayColumn = column->IsDisplayColumn() ? static_cast<TSDisplayColumn*>(column) : nullptr;
        if (!displayColumn) continue;
        bool all = true;
        const TSDisplay* display = displayColumn->Display;
        // One match needs every display on the way up to carry all the states asked for. A parent
        // chain that ends early fails.
        for (int s = 0; s <= steps && all; ++s, display = display ? display->GetParentDisplay() : nullptr)
          all = display && (ADisplayStates - display->DisplayStates).IsEmpty();
        if (all) return true;
      }
    }
  }
  return false;
}

// ---- least and greatest values ------------------------------------------------------------

int TSSheet::ScanMinMaxLevel(TSLevel* ALevel, TSDisplayFlag AScanFlag, TSMinMaxScan& AScan) {
  const bool full = AScanFlag == TSDisplayFlag::dfFullScan;
  if (full) {
    ALevel->UpdateLayerMaxRowCount();
  }
  const bool pivot = ALevel == PivotLevel;
  const int rowCount = ALevel->RowCount();
  // The last row index to read, inclusive. The pivot level needs only its first row, as its values
  // are reached by pivot column. A partial scan of 100 rows stops at index 40, which is 41 rows.
  // An empty level gives -1 and the loop does not run.
  const int last = pivot ? std::min(0, rowCount - 1)
                         : std::min(rowCount - 1, full ? std::numeric_limits<int>::max() : 40);
  const auto& perBand = AScan.Displays[std::size_t(ALevel->Id)];
  for (int r = 0; r <= last; ++r) {
    ALevel->GotoRow(r, false, full && !ALevel->TopMode);
    for (const auto& band : Bands) {
      const auto& displays = perBand[std::size_t(Ord(band->Kind))];
      if (displays.empty()) continue;
      // Only the data band repeats across the pivot; the other bands are read once per row.
      const int pivots = band->Kind == TSBandKind::bkData && PivotMode ? std::max(1, band->PivotCount) : 1;
      for (int p = 0; p < pivots; ++p) {
        if (band->Kind == TSBandKind::bkData && PivotMode) ALevel->GotoPivotColumn(p);
        for (TSDisplay* display : displays) {
          display->Fetch(ALevel->IsPackRow(), ALevel->IsPackPivot(), false);
          const TSFetchFlags flags = display->FetchFlags();
          // Cells without a real value are left out, so they cannot pull the range.
          if (flags.Contains(TSFetchFlag::ffDummy) || flags.Contains(TSFetchFlag::ffNull) ||
              flags.Contains(TSFetchFlag::ffUndefined))
            continue;
          // The cast relies on CalcDisplayMinMaxDoubles, which lists only displays with this kind
          // of fetcher.
          auto* fetcher = static_cast<TSTextExtentFetcher*>(display->Fetcher.get());
          const double value = display->AsDouble();
          fetcher->MinDouble = std::min(fetcher->MinDouble, value);
          fetcher->MaxDouble = std::max(fetcher->MaxDouble, value);
        }
      }
    }
    // Goes down only while some deeper level still has displays to scan. A pack row is not
    // followed to a child level.
    if (ALevel->Id < AScan.DeepestLevelId && ALevel->DownLevel && !ALevel->IsPackRow()) {
      ALevel->SynchronizeChildLevel(!full || ALevel->DownLevel->TopMode);
      ScanMinMaxLevel(ALevel->DownLevel, AScanFlag, AScan);
    }
  }
  return last + 1;
}

void TSSheet::CalcDisplayMinMaxDoubles(TSDisplayFlag AScanFlag) {
  // Starts as high as possible: the pivot level, else the totals level, else the first row layer.
  // Deeper rows can only be reached through the levels above them.
  TSLevel* start = PivotMode && PivotLevel ? PivotLevel : TotalsLevel() ? TotalsLevel()
                                                        : RootRowLevel ? RootRowLevel->RightLevel : nullptr;
  if (!start) return;
  const bool full = AScanFlag == TSDisplayFlag::dfFullScan;
  const TSLevel* partialEnd = RootRowLevel ? RootRowLevel->RightLevel : nullptr;
  TSMinMaxScan scan;
  scan.Displays.resize(Levels.size());
  for (TSLevel* level = start; level; level = level->DownLevel) {
    for (TSDisplayColumn* column : level->DisplayColumns) {
      TSDisplay* display = column->Display;
      const TSBand* band = column->GetBand();
      if (!display || !band || !display->Fetcher || !display->Fetcher->DataFormatter) continue;
      if (display->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) ||
          display->DisplayStates.Contains(TSDisplayState::dsNotApplicable) ||
          display->DisplayFlags.Contains(AScanFlag) || display->DisplayFlags.Contains(TSDisplayFlag::dfFullScan) ||
          !display->IsLinkedTo(this))
        continue;
      auto* fetcher = dynamic_cast<TSTextExtentFetcher*>(display->Fetcher.get());
      if (!fetcher) continue;
      auto& list = scan.Displays[std::size_t(level->Id)][std::size_t(Ord(band->Kind))];
      // Several columns can share one display; it is fetched once per level and band kind.
      if (std::find(list.begin(), list.end(), display) != list.end()) continue;
      // Both ends start at 0, so the range always contains 0: values from 5 to 9 give 0 and 9.
      fetcher->MinDouble = 0;
      fetcher->MaxDouble = 0;
      display->DisplayFlags.Include(AScanFlag);
      list.push_back(display);
      scan.DeepestLevelId = std::max(scan.DeepestLevelId, level->Id);
    }
    // A partial scan does not list displays below the first row layer.
    if (!full && level == partialEnd) break;
  }
  if (scan.DeepestLevelId < 0) return;
  ReadAllLevels([&] { ScanMinMaxLevel(start, AScanFlag, scan); });
  // The full scan also updated the layers' row counts on its way, so their signs are turned here
  // as in GetMaxRowCount.
  if (full) CheckLayersMaxRowCount();
}
