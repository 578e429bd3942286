// Opening and closing a sheet over its data stack: levels and layers from the blocks, the
// customization pruned to what the stack shows, grid objects tied to their options, slice
// groups, the pivot's level entities and the sort options matched to their columns.
#include <algorithm>

#include "data/datablock.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "formats/leveloption.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/listdataengine.h"
#include "query/marksbuffer.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/sheetviews.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/period.h"
#include "repository/user.h"
#include "repository/value.h"

namespace {

// Null for a level without an option, so callers must test the result before reading any mode.
TSLevelModes* ModesOfSheetLevel(const TSLevel& ALevel) {
  return ALevel.LevelOption ? &ALevel.LevelOption->LevelModes : nullptr;
}

// Side mode counts only for a level whose option names an entity. A totals level, which has none,
// therefore never joins the level below it.
bool IsSideModeLevel(const TSLevel& ALevel) {
  const TSLevelModes* modes = ModesOfSheetLevel(ALevel);
  return ALevel.LevelOption && ALevel.LevelOption->LevelEntity && modes && modes->SideMode;
}

// A missing option counts as not new, so callers can pass an option pointer without testing it
// first.
bool OptionIsNew(const TSSheetObjectOption* AOption) {
  return AOption && AOption->OptionFlags.Contains(TSOptionFlag::ofNew);
}

}  // namespace

// ---- levels and layers ------------------------------------------------------------------

void TSSheet::CreateLevels(TSDataStack* ADataStack, std::vector<std::unique_ptr<TSLevel>>& ALevelList) {
  if (!ADataStack) return;
  // With no level entities this stays null, and only the position of the last block can then mark
  // the detail level.
  const TSRepositoryObject* lastEntity = LevelEntities.IsEmpty() ? nullptr : static_cast<TSRepositoryObject*>(LevelEntities.LastObject());
  TSDataEngine* engine = ADataStack->DataEngine;
  const TSSheetKind kind = Kind();
  for (int b = 0; b < ADataStack->DataBlockCount(); ++b) {
    TSDataBlock* block = ADataStack->DataBlock(b);
    auto owned = std::make_unique<TSLevel>(this);
    TSLevel* level = owned.get();
    // The id is the level's index in the list. Lookups such as Levels[id] and the comparisons of
    // ids elsewhere rest on this, so levels may only be appended here.
    level->Id = int(ALevelList.size());
    TSLevelEntity* entity = block->LevelEntity;
    // A block without an entity is the totals level, even when it is the last one. With
    // LevelEntities {A, B} and blocks total, A, B, C, the kinds come out as total, master and
    // detail. The loop stops at the detail level, so C gets no level.
    level->LevelKind = !entity ? TSLevelKind::lvTotal
                       : (entity == lastEntity || b == ADataStack->DataBlockCount() - 1) ? TSLevelKind::lvDetail
                                                                                         : TSLevelKind::lvMaster;
    // Levels and their tracks form two parallel chains. Both are linked here, in both directions,
    // because later steps walk either of them.
    if (!ALevelList.empty()) {
      TSLevel* parent = ALevelList.back().get();
      parent->ChildLevel = level;
      level->ParentLevel = parent;
      parent->LevelTrack->ChildLevelTrack = level->LevelTrack.get();
      level->LevelTrack->ParentLevelTrack = parent->LevelTrack.get();
    }
    ALevelList.push_back(std::move(owned));
    level->LevelTrack->SetDataBlock(block);
    block->Level = level;
    level->LevelOption = AcquireLevelOption(entity);
    if (entity) {
      if (!ADataStack->IsPivotAuxDataStack)
        level->PivotAuxDataRecord->SetBufferCount(level->LevelOption->DataArray.DataRecord().BufferCount());
      // The tracks of the levels above whose entity stands higher than this one. The walk goes
      // from the nearest level upwards and inserts at the front, so the list ends up outermost
      // first.
      auto& highers = level->LevelTrack->HigherLevelTracks;
      highers.clear();
      for (TSLevel* up = level->ParentLevel; up; up = up->ParentLevel) {
        TSLevelEntity* upEntity = up->DataBlock() ? up->DataBlock()->LevelEntity : nullptr;
        if (!upEntity) continue;
        // The data engine decides which entity is higher when there is one; otherwise the entity's
        // own relations do.
        const bool higher = engine ? engine->IsHigherEntity(entity, upEntity, false)
                                   : entity->HasAsHigher(upEntity, false);
        // Two period levels always count as related, whatever the entity relations answer.
        const bool periods = dynamic_cast<TSPeriod*>(entity) && dynamic_cast<TSPeriod*>(upEntity);
        if (higher || periods) highers.insert(highers.begin(), up->LevelTrack.get());
      }
      // One address slot per higher track, at the same index. The slots start null and must be
      // resized whenever the track list changes.
      level->LevelTrack->HigherKeyAddresses.assign(highers.size(), nullptr);
      if (kind == TSSheetKind::shkResponse || kind == TSSheetKind::shkScan) level->Lookup = AcquireLookup(entity);
    }
    // Nothing may stand below the detail level, so the remaining blocks are left without a level.
    if (level->LevelKind == TSLevelKind::lvDetail) break;
  }
  // The detail level is known only once the loop has ended, so it is set on all levels afterwards.
  // On an empty list the body never runs and back() is not reached.
  for (const auto& level : ALevelList) level->DetailLevel = ALevelList.back().get();
}

// A run of side-mode levels shares one layer with the first level after it.
void TSSheet::BuildLayers() {
  // The layer still taking levels, or null when the next level must start one. If levels 1 and 2
  // of 0 to 3 are in side mode, the layers are {0} and {1, 2, 3}.
  TSLayer* open = nullptr;
  for (const auto& level : Levels) {
    if (!open) open = AddLayer();
    open->Levels.push_back(level.get());
    level->Layer = open;
    // A level outside side mode closes its layer. If the last level is itself in side mode, its
    // layer simply ends with it.
    if (!IsSideModeLevel(*level)) open = nullptr;
  }
}

// Works out the neighbours of each level from the layers, so BuildLayers must have run. For layers
// {0}, {1, 2, 3}, {4}, levels 1 to 3 get left 1, right 3, up 0 and down 4. The result is the id of
// the data block of the detail layer's left level, or 0 when there is none.
int TSSheet::UpdateLevelsRelations(const std::vector<std::unique_ptr<TSLevel>>& ALevelList) {
  if (ALevelList.empty()) return 0;
  TSLevel* detail = ALevelList.back().get();
  for (const auto& owned : ALevelList) {
    TSLevel* level = owned.get();
    TSLevel* sheetLevel = level->SheetLevel;
    level->DetailLevel = detail;
    TSLevel* left = sheetLevel->Layer ? sheetLevel->Layer->LeftLevel() : sheetLevel;
    TSLevel* right = sheetLevel->Layer ? sheetLevel->Layer->RightLevel() : sheetLevel;
    // An auxiliary level must point at auxiliary neighbours, not at those of the sheet. Where a
    // neighbour has no auxiliary counterpart, the level stands in for it itself.
    if (level->IsPivotAuxLevel) {
      left = left->PivotAuxLevel ? left->PivotAuxLevel : level;
      right = right->PivotAuxLevel ? right->PivotAuxLevel : level;
    }
    level->LeftLevel = left;
    level->RightLevel = right;
    const TSLevel* sheetRight = sheetLevel->Layer ? sheetLevel->Layer->RightLevel() : sheetLevel;
    // The rightmost level of a layer is never a side-left level, even with side mode on, because
    // it has nothing to its right to lean on.
    level->IsSideLeftLevel = IsSideModeLevel(*sheetLevel) && sheetLevel != sheetRight;
    // In layer {1, 2, 3} only level 3 qualifies. A level alone in its layer equals its own left
    // level, so it is neither side-left nor side-right.
    level->IsSideRightLevel = level != left && !level->IsSideLeftLevel;
    level->UpLevel = left->ParentLevel;
  }
  // A separate pass, because DownLevel reads the child's RightLevel, which the first pass may not
  // have set yet when it reaches the parent.
  for (const auto& level : ALevelList) {
    TSLevel* child = level->RightLevel->ChildLevel;
    level->DownLevel = child ? child->RightLevel : nullptr;
  }
  const TSDataBlock* block = detail->LeftLevel ? detail->LeftLevel->DataBlock() : nullptr;
  return block ? block->Id : 0;
}

// ---- the customization --------------------------------------------------------------------

void TSSheet::PruneCustomization() {
  TSSheetCustomization& c = *SheetCustomization;
  // Counts down so that a deletion does not shift the entries still to be tested.
  for (int i = c.LevelOptions.Count() - 1; i >= 0; --i) {
    auto* option = static_cast<TSLevelOption*>(c.LevelOptions[i]);
    const bool used = std::any_of(Levels.begin(), Levels.end(),
                                  [option](const auto& ALevel) { return ALevel->LevelOption == option; });
    if (!used) c.LevelOptions.Delete(i);
  }
  // The flag is a request that is used up once: it is cleared whether or not the value proves
  // invalid. A user who shows the slice again later is thus not overruled by the same flag.
  for (TSObject* item : c.SliceOptions) {
    auto* option = static_cast<TSSliceOption*>(item);
    if (!option->OptionFlags.Contains(TSOptionFlag::ofHideInvalid)) continue;
    option->OptionFlags.Exclude(TSOptionFlag::ofHideInvalid);
    if (option->Value && option->Value->States.Contains(TSObjectState::osInvalid)) option->SetVisible(false);
  }
  for (TSObject* item : c.ColumnOptions) {
    auto* option = static_cast<TSColumnOption*>(item);
    if (!option->OptionFlags.Contains(TSOptionFlag::ofBlanked) || !option->BlankLevelEntities) continue;
    // Entities that no level shows any more leave the blank list. The option keeps its flag and
    // the entities still shown.
    TSList& blanked = *option->BlankLevelEntities;
    for (int i = blanked.Count() - 1; i >= 0; --i) {
      const TSObject* entity = blanked[i];
      const bool shown = std::any_of(Levels.begin(), Levels.end(), [entity](const auto& ALevel) {
        return ALevel->LevelOption && ALevel->LevelOption->LevelEntity == entity;
      });
      if (!shown) blanked.Delete(i);
    }
  }
}

// Options are acquired from the outside in: band, section, slice, column. Each step needs the
// option of its owner, because whether that one is new decides what the inner object inherits.
void TSSheet::AcquireBandObjectOptions() {
  const TSSheetKind kind = Kind();
  for (const auto& band : Bands) {
    band->AcquireBandObjectOption(true, true);
    for (const auto& section : band->Sections) {
      section->AcquireBandObjectOption(true, true);
      const bool sectionNew = OptionIsNew(section->SectionOption);
      for (const auto& slice : section->Slices) {
        const bool quantity = slice->Kind == TSSliceKind::slkQuantity;
        // In a scan sheet no slice inherits. Elsewhere a quantity slice always does, and the other
        // kinds do so only when their section's option is new.
        const bool inherit = kind != TSSheetKind::shkScan && (quantity || sectionNew);
        slice->AcquireBandObjectOption(true, inherit);
        const bool sliceNew = OptionIsNew(slice->SliceOption);
        const bool sliceVisible = slice->SliceOption && slice->SliceOption->GetVisible();
        for (TSDisplayColumn* column : slice->IndipendentDisplayColumns) {
          const TSDisplay* display = column->Display;
          const TSLevel* level = column->GetLevel();
          const bool levelNew = level && OptionIsNew(level->LevelOption);
          // The slice's kind decides both answers. Code and description slices create options only
          // for columns of their own kind and inherit when the level's option is new; the other
          // slices look to the visibility and newness around them.
          bool create = false;
          bool inheritColumn = false;
          switch (slice->Kind) {
            case TSSliceKind::slkCode:
              create = display && display->GetColumnKind() == TSColumnKind::ckCode;
              inheritColumn = levelNew;
              break;
            case TSSliceKind::slkDescription:
              create = display && display->GetColumnKind() == TSColumnKind::ckDescription;
              inheritColumn = levelNew;
              break;
            case TSSliceKind::slkCounter:
              // Counter columns follow their slice: one that is hidden, or has no option, asks for
              // no column options.
              create = sliceVisible;
              inheritColumn = sectionNew;
              break;
            default:
              // Other columns get an option of their own accord only when their display is visible
              // by default.
              create = display && display->DisplayStates.Contains(TSDisplayState::dsDefaultVisible);
              inheritColumn = sliceNew;
              break;
          }
          column->AcquireBandObjectOption(create, inheritColumn);
        }
      }
    }
  }
  // Second pass: what waited for its parent's option becomes visible.
  const auto pending = [](TSSheetObjectOption* AOption) {
    return AOption && AOption->OptionFlags.Contains(TSOptionFlag::ofVisiblePending);
  };
  // The flag is cleared before the option is shown, so a pending column is made visible once and a
  // later pass leaves the user's choice alone.
  const auto showColumn = [&](TSColumnOption* AOption) {
    if (!pending(AOption)) return;
    AOption->OptionFlags.Exclude(TSOptionFlag::ofVisiblePending);
    AOption->SetVisible(true);
  };
  for (const auto& band : Bands) {
    for (const auto& section : band->Sections) {
      // A left position of -1 marks a section option that has not been placed yet.
      if (section->SectionOption && section->SectionOption->LeftPosition == -1)
        SetSectionOptionVisible(*section->SectionOption, true);
      for (const auto& slice : section->Slices) {
        if (pending(slice->SliceOption)) SetSliceOptionVisible(*slice->SliceOption, true);
        for (const auto& column : slice->Columns) showColumn(column->ColumnOption);
      }
    }
    // Runs after all the columns of the band have settled, since the visible lists and the band's
    // own visibility are drawn from them.
    if (band->Sector) band->Sector->UpdateVisibleColumns();
    band->CheckVisibility();
  }
}

void TSSheet::CreateSliceGroups() {
  // When the first row level is in the last layer there is only one row layer, and a counter slice
  // alone then does not make its group visible.
  const bool rootInLastLayer = RootRowLevel && !Layers.empty() && RootRowLevel->Layer == Layers.back().get();
  for (const auto& band : Bands) {
    band->InvalidateGridWidth();
    for (const auto& section : band->Sections) {
      // Undo the old groups: every column goes back to its own slice's sector.
      for (const auto& group : section->SliceGroups) {
        // Grouping moved the columns of the other slices into the right slice's sectors, so those
        // are the only sectors to search for guests. The groups must still exist here; they are
        // cleared only after this undo.
        TSSlice* right = group->RightSlice;
        if (!right) continue;
        for (const auto& sector : right->Sectors) {
          // A copy, because moving a column to another sector must not disturb the list being
          // walked.
          const std::vector<TSColumn*> columns = sector->Columns;
          for (TSColumn* column : columns) {
            // A column's Slice does not change when it is grouped, so it tells guests from the
            // right slice's own columns and leads them home.
            if (column->Slice == right) continue;
            column->SetSector(column->Slice->Sector(sector->Id));
            if (TSLabelColumn* label = column->GetLabelColumn(); label && label->ColumnOption)
              label->ColumnOption->ScreenTextExtent = 0;
          }
        }
      }
      section->SliceGroups.clear();
      // Slices without an option sort as position 0. The sort is stable, so equal positions keep
      // their previous order and the grouping does not jump between calls.
      std::stable_sort(section->Slices.begin(), section->Slices.end(), [](const auto& A, const auto& B) {
        const int a = A->SliceOption ? A->SliceOption->LeftPosition : 0;
        const int b = B->SliceOption ? B->SliceOption->LeftPosition : 0;
        return a < b;
      });
      section->InvalidateGridWidth();
      TSSliceGroup* group = nullptr;
      for (const auto& slice : section->Slices) {
        const bool side = slice->SliceOption && slice->SliceOption->SideMode;
        // A slice outside side mode opens a new group and the side-mode slices after it join it.
        // With slices P, S, S, P, where S is in side mode, the groups are {P, S, S} and {P}. The
        // first slice opens a group even in side mode.
        if (!group || !side) {
          section->SliceGroups.push_back(std::make_unique<TSSliceGroup>());
          group = section->SliceGroups.back().get();
        }
        group->Slices.push_back(slice.get());
        slice->SliceGroup = group;
        slice->InvalidateGridWidth();
        const bool counts = !(slice->Kind == TSSliceKind::slkCounter && rootInLastLayer);
        // One visible slice is enough to make the group visible.
        if (counts && slice->GetVisible()) group->Visible = true;
      }
      for (const auto& each : section->SliceGroups) {
        TSSliceGroup& g = *each;
        // The first slice of the group is its right slice and takes in the columns of all the
        // others. Sector by sector, they are added in the order of the slices.
        g.RightSlice = g.Slices.front();
        for (std::size_t s = 0; s < g.RightSlice->Sectors.size(); ++s) {
          TSSliceSector* target = g.RightSlice->Sectors[s].get();
          for (std::size_t i = 1; i < g.Slices.size(); ++i) {
            TSSlice* slice = g.Slices[i];
            // A slice may have fewer sectors than the right slice and then gives nothing at the
            // deeper positions.
            if (s >= slice->Sectors.size()) continue;
            const std::vector<TSColumn*> columns = slice->Sectors[s]->Columns;
            for (TSColumn* column : columns) column->SetSector(target);
          }
          // Only now does the sector hold its full set of columns, so its visible list is rebuilt
          // here.
          target->UpdateVisibleColumns();
        }
      }
    }
  }
}

// ---- pivot and sort options ---------------------------------------------------------------

void TSSheet::SettlePivotLevelEntities() {
  TSLevel* root = RootLevel();
  TSList pivotEntities(false);
  // Levels with an id below the boundary stand on the pivot side. Without a pivot the boundary
  // lies past the last level, so every level takes the first branch. With the pivot at level 1 of
  // 0 to 3 it is 2, and levels 2 and 3 take the second.
  int boundary = int(Levels.size());
  if (PivotMode && PivotLevel) {
    // Collects the entities from the root down to and including the pivot level. Their order
    // matters, since sameEntities compares position by position.
    for (TSLevel* level = root; level; level = level->ChildLevel) {
      if (level->LevelOption && level->LevelOption->LevelEntity) pivotEntities.Add(level->LevelOption->LevelEntity);
      if (level == PivotLevel) break;
    }
    SheetCustomization->UpdatePivotLevelEntities(pivotEntities);
    boundary = PivotLevel->Id + 1;
  }
  const auto sameEntities = [&pivotEntities](const TSLevelOption& AOption) {
    if (AOption.PivotLevelEntities.Count() != pivotEntities.Count()) return false;
    for (int i = 0; i < pivotEntities.Count(); ++i)
      if (AOption.PivotLevelEntities[i] != pivotEntities[i]) return false;
    return true;
  };
  const auto replace = [&pivotEntities](TSLevelOption& AOption) {
    AOption.PivotLevelEntities.Clear();
    for (TSObject* entity : pivotEntities) AOption.PivotLevelEntities.Add(entity);
  };
  for (TSLevel* level = root; level; level = level->ChildLevel) {
    TSLevelOption* option = level->LevelOption;
    if (!option) continue;
    if (level->Id < boundary) {
      for (TSObject* item : option->SortOptions) {
        auto* sort = static_cast<TSSortOption*>(item);
        // Only sorts on the data band refer to a pivot column. On this side of the boundary they
        // have none to point to, so they go back to index 0.
        if (sort->BandKind != TSBandKind::bkData) continue;
        sort->PivotIndex = 0;
        sort->IsPackPivot = false;
      }
      // The pivot level keeps the entity list and the levels above it hold an empty one. Without a
      // pivot no level matches, and all the lists are emptied.
      if (level == PivotLevel) {
        if (!sameEntities(*option)) replace(*option);
      } else {
        option->PivotLevelEntities.Clear();
      }
    } else if (!sameEntities(*option)) {
      // The data sorts were made for columns of another pivot arrangement, so they go before the
      // new entity list is stored. When the lists agree, the sorts survive the reopening.
      option->DeleteDataSortOptions();
      replace(*option);
    }
  }
}

// Matches by what the column shows and not by a stored pointer, since the columns are rebuilt on
// each opening. Every field has to agree and the first match wins. Columns without a band or an
// option never match.
TSDisplayColumn* FindSortOptionDisplayColumn(const TSLevel& ALevel, const TSSortOption& ASortOption) {
  for (TSDisplayColumn* column : ALevel.DisplayColumns) {
    const TSBand* band = column->GetBand();
    const TSColumnOption* option = column->ColumnOption;
    if (!band || !option || band->Kind != ASortOption.BandKind) continue;
    if (option->Value == ASortOption.Value && option->SeasonId == ASortOption.SeasonId &&
        option->IntervalId == ASortOption.IntervalId && option->IntervalKind == ASortOption.IntervalKind &&
        option->SectionKind == ASortOption.SectionKind && option->DisplayType == ASortOption.DisplayType &&
        option->DisplayKind == ASortOption.DisplayKind)
      return column;
  }
  return nullptr;
}

// Needs the display columns with their options, and the level relations, so it runs after the grid
// objects are built and grouped.
void TSSheet::SettleSortOptions() {
  const TSSheetKind kind = Kind();
  // Starts at the root level, which leaves a totals level above it without sort options.
  for (std::size_t id = std::size_t(RootLevelId); id < Levels.size(); ++id) {
    TSLevel* level = Levels[id].get();
    TSLevelOption* option = level->LevelOption;
    if (!option) continue;
    TSLevelModes& modes = option->LevelModes;
    level->TopMode = level->CanTopMode() && modes.TopMode && modes.TopModeKind != TSTopModeKind::tmkAll;
    // A side-left level keeps its stored sorts unmatched, as the right level sorts for the layer.
    // In a scan sheet each level settles its own.
    if (!level->IsSideLeftLevel || kind == TSSheetKind::shkScan) {
      for (int i = option->SortOptions.Count() - 1; i >= 0; --i) {
        auto* sort = static_cast<TSSortOption*>(option->SortOptions[i]);
        TSDisplayColumn* column = FindSortOptionDisplayColumn(*level, *sort);
        // A sort whose column is gone, or does not apply here, is dropped. Top mode goes with it,
        // because the top rows were chosen by that order.
        if (!column || (column->Display && column->Display->DisplayStates.Contains(TSDisplayState::dsNotApplicable))) {
          option->SortOptions.Delete(i);
          modes.CleanTopMode(true);
          level->TopMode = false;
          continue;
        }
        sort->DisplayColumn = column;
      }
      // A settled level is not left without an order: it sorts ascending by its item column, or in
      // a scan sheet by its code columns.
      if (option->SortOptions.IsEmpty()) {
        if (kind == TSSheetKind::shkScan) {
          // Walks a copy of the column list, so creating sort options cannot disturb the loop.
          for (TSDisplayColumn* column : std::vector<TSDisplayColumn*>(level->DisplayColumns))
            if (column->GetKind() == TSColumnKind::ckCode)
              CreateSortOption(option, 0, column, TSSortOrder::soAscending);
        } else {
          CreateSortOption(option, 0, level->ItemColumn, TSSortOrder::soAscending);
        }
      }
    }
    if (RootRowLevel && level->Id < RootRowLevel->Id) {
      // The flag stays on the option after the level leaves the pivot, and the next settling uses
      // it to notice the change.
      option->IsOnPivot = true;
      // Distinct packing is not kept for a level on the pivot; it becomes merged packing.
      if (modes.PackKind == TSPackKind::pkDistinct) modes.PackKind = TSPackKind::pkMerged;
      continue;
    }
    if (option->IsOnPivot) {
      // The level has just left the pivot: its columns take their measured widths again.
      if (TSSection* items = ItemsSection()) {
        // Grouped columns sit in the right slice's sectors, so going through those reaches the
        // columns of the whole group.
        for (const auto& group : items->SliceGroups) {
          TSSliceSector* sector = group->RightSlice ? group->RightSlice->Sector(level->Id) : nullptr;
          if (!sector) continue;
          for (TSColumn* column : sector->Columns) {
            if (TSColumnOption* columnOption = column->ColumnOption) {
              columnOption->GridWidth = columnOption->ScreenTextExtent;
              columnOption->OptionFlags.Include(TSOptionFlag::ofAutoWidth);
            }
            column->InvalidateGridWidth();
          }
        }
      }
    }
    // Cleared only after the widths are restored, since the test above depends on the old value.
    option->IsOnPivot = false;
  }
}

// ---- open and close -----------------------------------------------------------------------

bool TSSheet::InternalOpen() {
  // Set before the customization opens, so that the opening can already tell which kind of sheet
  // it serves.
  SheetCustomization->IsResponseSheet = Kind() == TSSheetKind::shkResponse;
  if (!SheetCustomization->Open()) return false;
  ScriptStack.ClearCachedScripts();
  TSDatamart* datamart = GetDatamart();
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  ScriptStack.Datamart = datamart;
  ScriptStack.Datawarehouse = datawarehouse;
  ScriptStack.User = datawarehouse ? datawarehouse->GetPlaygroundUser() : nullptr;
  PivotMode = SheetModes.Contains(TSSheetMode::smPivot);
  CreateLevels(DataStack, Levels);
  BuildLayers();
  const bool hasTotals = DataStack && DataStack->DataEngine && DataStack->DataEngine->HasTotals();
  // With totals the root is the level below them. If the totals level is the only one, it is the
  // root itself.
  RootLevelId = hasTotals && Levels.size() > 1 ? 1 : 0;
  TSLevel* root = RootLevel();
  // A concrete sheet may have chosen its pivot level while it made its levels.
  const bool chosen = PivotMode && PivotLevel;
  // A pivot needs a level below it to supply the rows. With a single level the sheet falls back to
  // plain mode.
  if (!chosen && PivotMode && root && root->ChildLevel) {
    PivotLevel = root;
    PivotLevel->IsPivotLevel = true;
  } else if (!chosen) {
    PivotMode = false;
    PivotLevel = nullptr;
  }
  // The first level shown as rows: the one below the pivot level, or the root when there is no
  // pivot.
  RootRowLevel = PivotMode ? PivotLevel->ChildLevel : root;
  CreateDisplays(DataStack);
  // Pruning compares the stored options with the levels, so it must follow CreateLevels or every
  // level option would count as unused.
  PruneCustomization();
  // Reads the layers made by BuildLayers. The grid objects created next can then rely on the left,
  // right, up and down levels.
  LeftDetailDatablockIds[Ord(TSBandKind::bkData)] = UpdateLevelsRelations(Levels);
  CreateSheetObjects();
  AcquireBandObjectOptions();
  // Sorts and groups the slices by their options, so those must have been acquired first.
  CreateSliceGroups();
  try {
    States.Exclude(TSObjectState::osModified);
    SettlePivotLevelEntities();
    SettleSortOptions();
    // At first the sheet is expanded only as far as its first row layer.
    BottomLevel = RootRowLevel ? RootRowLevel->RightLevel : nullptr;
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TSSheet::InternalClose() {
  // The views let go first, while the levels and grid objects they may refer to still exist.
  ReleaseSheetViews(*this);
  // Marks are saved while the levels still stand. LinkDisplays puts them back on the rebuilt rows.
  MarksBuffer->SaveMarks();
  // Must come before the customization closes, because it walks the customization's options to cut
  // their links to the grid.
  CloseSheetObjects();
  SheetCustomization->Close();
  BottomLevel = nullptr;
  PivotLevel = nullptr;
  RootRowLevel = nullptr;
  DataStack = nullptr;
  PivotAuxDataStack = nullptr;
  ClearItemOptions();
  Layers.clear();
  // The blocks belong to the data stack and can outlive the levels. The back pointer is cleared
  // only where it still names this level, so a link another level has taken over stays.
  for (const auto& level : Levels)
    if (TSDataBlock* block = level->DataBlock(); block && block->Level == level.get()) block->Level = nullptr;
  Levels.clear();
  PivotAuxLevels.clear();
}

// The grid objects leave the options they stand on, and the options their run-time lists,
// before the options close.
void TSSheet::CloseSheetObjects() {
  // These lists hold plain pointers to grid objects. Left in place, they would dangle once the
  // bands are cleared.
  for (TSObject* item : SheetCustomization->ColumnOptions) {
    auto* option = static_cast<TSColumnOption*>(item);
    option->Columns.clear();
    option->Slice = nullptr;
  }
  for (TSObject* item : SheetCustomization->ValueOptions) static_cast<TSValueOption*>(item)->Slices.clear();
  for (TSObject* item : SheetCustomization->LevelOptions)
    for (TSObject* sort : static_cast<TSLevelOption*>(item)->SortOptions) static_cast<TSSortOption*>(sort)->DisplayColumn = nullptr;
  ItemSlices = {};
  // The shortcuts point into Bands, so they are reset before the objects they name go.
  DataBand = ItemBand = TotalBand = nullptr;
  Bands.clear();
}

// ---- linking displays ---------------------------------------------------------------------

void TSSheet::LinkDisplays() {
  AcquireSheetFormat(true);
  LinkDataBlocks();
  // A percentage of a level divides by the total of its up level.
  for (const auto& level : Levels) {
    TSDataBlock* block = level->DataBlock();
    if (!block) continue;
    for (const auto& item : block->Displays) {
      auto* stat = dynamic_cast<TSStatDisplay*>(static_cast<TSDisplay*>(item.get()));
      if (!stat || stat->Kind != TSDisplayKind::dkPerc || stat->SumDisplay || !stat->MainDisplay ||
          !stat->IsLinkedTo(this))
        continue;
      // Climbs from the main display through its parents until it reaches the block of the up
      // level. With no up level the nearest parent is taken. If the chain runs out, or ends on a
      // display that is not a quantity, the percentage gets no sum display.
      const TSLevel* up = level->UpLevel;
      TSDisplay* sum = stat->MainDisplay->GetParentDisplay();
      while (sum && up && sum->DataBlock->Level != up) sum = sum->GetParentDisplay();
      stat->SumDisplay = dynamic_cast<TSQuantityDisplay*>(sum);
    }
  }
  if (TSSection* items = ItemsSection())
    for (const auto& slice : items->Slices) slice->UpdateFormatters();
  // The slices of every value option follow its compare delta, unit and format.
  for (const auto& band : Bands)
    for (const auto& section : band->Sections)
      for (const auto& slice : section->Slices)
        if (slice->ValueOption) {
          slice->UpdateCompareDelta();
          slice->UpdateConversionFactors();
          slice->UpdateFormatters();
        }
  for (const auto& level : Levels)
    for (TSDisplayColumn* column : level->DisplayColumns) column->UpdateGetText();
  // The levels are refreshed here only when updating their buffers did not already do so.
  if (!UpdateLevelBuffers()) RefreshLevels(true, false);
  // The marks saved before the levels were rebuilt go on the new rows.
  if (!CanMark()) {
    MarksBuffer->Clear();
  } else if (IsMarked) {
    // The sheet stays marked only if the marks could be put back.
    IsMarked = MarksBuffer->RestoreMarks();
  }
}
