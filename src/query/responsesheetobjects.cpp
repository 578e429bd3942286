// What a response sheet builds over its levels and displays as it opens: the pivot's
// auxiliary stack and levels, the shelves of shelf-mode levels, the marks, the bands, the
// sections and slices placed from the displays' coordinates, and each level's columns
// with the chart series of the chartable ones.
#include <algorithm>

#include "data/datablock.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "formats/leveloption.h"
#include "formats/seriesoption.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/marksbuffer.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/series.h"
#include "query/sheetservices.h"
#include "query/shelf.h"
#include "repository/playground.h"

namespace {

using CK = TSColumnKind;

TSSliceKind SliceKindOfColumnKind(TSColumnKind AKind) {
  switch (AKind) {
    case CK::ckCode: return TSSliceKind::slkCode;
    case CK::ckCounter: return TSSliceKind::slkCounter;
    case CK::ckDescription:
    case CK::ckOptional: return TSSliceKind::slkDescription;
    default: return TSSliceKind::slkQuantity;
  }
}

bool IsShownDisplay(const TSDisplay* ADisplay, const TSSheet* ASheet) {
  return ADisplay->IsLinkedTo(ASheet) && !ADisplay->DisplayStates.Contains(TSDisplayState::dsHidden);
}

// The level entities of a chain of levels (the totals level has none).
void AppendLevelEntities(std::vector<TSLevelEntity*>& AList, TSLevel* AFirst, const TSLevel* ALast) {
  for (TSLevel* level = AFirst; level; level = level->ChildLevel) {
    if (TSLevelEntity* entity = level->LevelEntity()) AList.push_back(entity);
    if (level == ALast) break;
  }
}

// AHead followed by the entities of ATail it does not hold yet.
std::vector<TSLevelEntity*> JoinLevelEntities(std::vector<TSLevelEntity*> AHead, const std::vector<TSLevelEntity*>& ATail) {
  for (TSLevelEntity* entity : ATail)
    if (std::find(AHead.begin(), AHead.end(), entity) == AHead.end()) AHead.push_back(entity);
  return AHead;
}

constexpr TSSeriesKind SlaveSeriesKinds[] = {TSSeriesKind::skCumulative,   TSSeriesKind::skAverage,
                                             TSSeriesKind::skMovingAverage, TSSeriesKind::skCurveFitting,
                                             TSSeriesKind::skMomentum,     TSSeriesKind::skTrend};

}  // namespace

void TSResponseSheet::CreateSheetObjects() {
  if (PivotMode && PivotLevel) CreatePivotAuxObjects();
  if (!StructuralOpen()) AcquireShelves(false, true);
  SettleShelfModes();
  ResetMarksAndReports();

  CreateBand(TSBandKind::bkItem);
  CreateBand(TSBandKind::bkData);
  if (PivotMode) CreateBand(TSBandKind::bkTotal);

  TSPlacement placement;
  TSDataBlock* rootBlock = RootLevel() ? RootLevel()->DataBlock() : nullptr;
  if (rootBlock) {
    for (const auto& item : rootBlock->Displays) {
      auto* display = static_cast<TSDisplay*>(item.get());
      const TSColumnKind kind = display->GetColumnKind();
      if ((kind == CK::ckCode || kind == CK::ckCounter || kind == CK::ckDescription || kind == CK::ckOptional) &&
          IsShownDisplay(display, this))
        PlaceDisplay(ItemBand, display, placement);
    }
  }
  CreateCalculatedFieldSections();
  if (rootBlock) {
    const TSRequest* request = Response ? Response->GetRequest() : nullptr;
    // The lowest season shown is below 0 when a calculated field refers to a custom
    // section; a sheet outside a response takes its seasons and intervals from its displays.
    int rootSeasonId = RootSeasonId;
    int seasonCount = 1;
    int intervalCount = 1;
    for (const auto& item : rootBlock->Displays) {
      const auto* display = static_cast<TSDisplay*>(item.get());
      rootSeasonId = std::min(rootSeasonId, int(display->GetSeasonId()));
      seasonCount = std::max(seasonCount, display->GetSeasonId() + 1);
      intervalCount = std::max(intervalCount, display->GetIntervalId() + 1);
    }
    if (request) {
      seasonCount = request->SeasonCount;
      intervalCount = request->IntervalCount;
    }
    for (int season = rootSeasonId; season < seasonCount; ++season) {
      for (int interval = 0; interval < intervalCount; ++interval) {
        for (const TSBandKind kind : {TSBandKind::bkData, TSBandKind::bkTotal})
          placement.SectionIds[std::size_t(Ord(kind))] = -1;
        for (const auto& item : rootBlock->Displays) {
          auto* display = static_cast<TSDisplay*>(item.get());
          if (display->GetSeasonId() != season || display->GetIntervalId() != interval ||
              display->GetColumnKind() != CK::ckQuantity || !IsShownDisplay(display, this))
            continue;
          PlaceDisplay(DataBand, display, placement);
          if (PivotMode) PlaceDisplay(TotalBand, display, placement);
        }
      }
    }
  }

  const TSSet<CK> items{CK::ckCode, CK::ckDescription, CK::ckOptional};
  TSLevel* firstAux = PivotAuxLevels.empty() ? nullptr : PivotAuxLevels.front().get();
  for (const auto& owned : Levels) {
    TSLevel* level = owned.get();
    TSLevel* right = level->RightLevel ? level->RightLevel : level;
    const bool counter = right->ChildLevel != nullptr;
    TSSet<CK> withCounter = items;
    if (counter) withCounter.Include(CK::ckCounter);
    if (!PivotMode) {
      TSSet<CK> kinds = withCounter;
      kinds.Include(CK::ckQuantity);
      CreateLevelColumns(nullptr, level, right, level, kinds, nullptr, placement);
    } else if (level->LevelKind == TSLevelKind::lvTotal) {
      CreateLevelColumns(ItemBand, level, PivotLevel, firstAux, {CK::ckCounter}, nullptr, placement);
      CreateLevelColumns(DataBand, level, right, PivotLevel, {CK::ckQuantity}, nullptr, placement);
      CreateLevelColumns(TotalBand, level, PivotLevel, firstAux, {CK::ckQuantity}, nullptr, placement);
    } else if (level->PivotAuxMode) {
      CreateLevelColumns(ItemBand, level, right, level->PivotAuxLevel, withCounter, nullptr, placement);
      CreateLevelColumns(DataBand, level, right, level, {CK::ckQuantity}, nullptr, placement);
      CreateLevelColumns(TotalBand, level, right, level->PivotAuxLevel, {CK::ckQuantity}, nullptr, placement);
    } else if (level == PivotLevel) {
      TSSet<CK> kinds = items;
      kinds.Include(CK::ckQuantity);
      CreateLevelColumns(nullptr, level, right, level, kinds, nullptr, placement);
    } else if (level->Id < PivotLevel->Id) {
      CreateLevelColumns(nullptr, level, right, level, {CK::ckDescription, CK::ckOptional}, nullptr, placement);
    }
  }
}

// The pivot reads its rows through a stack of the row levels over the pivot's levels, and
// each row level whose block counts distinct members through a stack of its own.
void TSResponseSheet::CreatePivotAuxObjects() {
  TSDataEngine* engine = DataStack ? DataStack->DataEngine : nullptr;
  if (!engine) return;
  std::vector<TSLevelEntity*> lower, upper;
  AppendLevelEntities(lower, PivotLevel->ChildLevel, nullptr);
  AppendLevelEntities(upper, RootLevel(), PivotLevel);
  bool hasCountDistinct = false;
  for (TSLevel* level = PivotLevel->ChildLevel; level; level = level->ChildLevel)
    if (level->DataBlock() && level->DataBlock()->HasCountDistinct) hasCountDistinct = true;
  PivotAuxDataStack = engine->AcquireDataStack(JoinLevelEntities(lower, upper), int(lower.size()), hasCountDistinct);
  if (!PivotAuxDataStack) return;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    TSDataBlock* block = FindDataBlock(*PivotAuxDataStack, lower[i]);
    if (!block || !block->HasCountDistinct) continue;
    block->CountDistinctDataBlocks.clear();
    const std::vector<TSLevelEntity*> head(lower.begin(), lower.begin() + std::ptrdiff_t(i + 1));
    const std::vector<TSLevelEntity*> entities = JoinLevelEntities(head, upper);
    block->CountDistinctDataStack = engine->AcquireDataStack(entities, int(entities.size()), false);
    // The block of the row's own entity in its own stack holds the same row groups in the
    // same order, so it moves with the auxiliary block record by record. Each block is
    // listed once: moving a block twice to the same record adds nothing.
    if (block->CountDistinctDataStack)
      if (TSDataBlock* own = FindDataBlock(*block->CountDistinctDataStack, lower[i]))
        block->CountDistinctDataBlocks.push_back(own);
  }
  CreateLevels(PivotAuxDataStack, PivotAuxLevels);
  CreateDisplays(PivotAuxDataStack);
  if (PivotAuxLevels.empty()) return;
  std::vector<TSLevel*> auxLevels;
  for (const auto& level : PivotAuxLevels) auxLevels.push_back(level.get());
  // The auxiliary stack's totals level is an auxiliary level too: its relations stay within
  // the auxiliary levels (taken from the sheet's totals layer, it would count flat rows over
  // the sheet's own levels down to a level it never reaches).
  PivotAuxLevels.front()->SheetLevel = Levels.front().get();
  PivotAuxLevels.front()->IsPivotAuxLevel = true;
  PivotLevel->PivotAuxLevel = PivotAuxLevels.front().get();
  PivotLevel->PivotAuxMode = false;
  for (TSLevel* level = PivotLevel->ChildLevel; level; level = level->ChildLevel) {
    TSLevel* aux = FindLevel(auxLevels, level->LevelEntity());
    if (!aux) continue;
    aux->IsPivotAuxLevel = true;
    aux->SheetLevel = level;
    level->PivotAuxLevel = aux;
    level->PivotAuxMode = true;
  }
  LeftDetailDatablockIds[std::size_t(Ord(TSBandKind::bkTotal))] = UpdateLevelsRelations(PivotAuxLevels);
}

// Shelves come from the query (its grant prepares them); a shelf-mode level whose shelf
// the query does not hold leaves shelf mode.
void TSResponseSheet::SettleShelfModes() {
  TSQuery* query = Response ? Response->GetQuery() : nullptr;
  const bool sheetShelves = SheetModes.Contains(TSSheetMode::smShelf);
  for (std::size_t id = std::size_t(std::max(RootLevelId, 0)); id < Levels.size(); ++id) {
    TSLevel* level = Levels[id].get();
    TSLevelTrack* track = level->MarkLevelTrack();
    if (TSDataBlock* block = track->DataBlock()) block->LookupTrack.Invalidate();
    TSLevelModes* modes = level->LevelOption ? &level->LevelOption->LevelModes : nullptr;
    TSLevelEntity* entity = level->LevelEntity();
    if (modes && modes->ShelfMode) {
      TSList entities(false);
      for (const TSLevelTrack* higher : track->HigherLevelTracks)
        if (TSLevelEntity* higherEntity = higher->Level ? higher->Level->LevelEntity() : nullptr)
          entities.Add(higherEntity);
      if (entity) entities.Add(entity);
      TSShelf* shelf = query && entity ? FindShelf(&query->Shelves, entities) : nullptr;
      track->ShelfDataBlock = nullptr;
      if (shelf) {
        std::vector<TSLevelEntity*> list;
        for (TSObject* item : entities) list.push_back(static_cast<TSLevelEntity*>(item));
        if (TSDataStack* stack = shelf->AcquireDataStack(list, int(list.size()), false))
          track->ShelfDataBlock = FindDataBlock(*stack, entity);
      }
      if (!track->ShelfDataBlock) modes->ShelfMode = false;
    }
    const bool shelfMode = sheetShelves && modes && modes->ShelfMode;
    TSLevelTrack* shows = level->PivotAuxMode && level->PivotAuxLevel ? level->PivotAuxLevel->LevelTrack.get()
                                                                        : level->LevelTrack.get();
    level->LevelTrack->ShelfMode = false;
    shows->ShelfMode = shelfMode;
  }
}

// A sheet whose level entities changed since its marks were saved cannot find them again.
// The reports' layer flags and layouts are reset by the reports themselves once the
// printing library installs them; until then their records are kept as read.
void TSResponseSheet::ResetMarksAndReports() {
  const bool modified = States.Contains(TSObjectState::osModified);
  if (TSSheetReportServices* services = SheetReportServices()) services->ResetReportLayers(*this, modified);
  if (modified) MarksBuffer->Clear();
  if (!CanMark())
    MarksBuffer->Clear();
  else if (!StructuralOpen())
    IsMarked = MarksBuffer->RestoreMarks();
  UnprepareReports();
}

void TSResponseSheet::PlaceDisplay(TSBand* ABand, TSDisplay* ADisplay, TSPlacement& APlacement) {
  const std::size_t b = std::size_t(Ord(ABand->Kind));
  const TSSectionKind kind = ADisplay->GetSectionKind();
  const int season = ADisplay->GetSeasonId();
  const TSIntervalKind intervalKind = ADisplay->GetIntervalKind();
  const int interval = ADisplay->GetIntervalId();
  if (ADisplay->GetSectionId() != APlacement.SectionIds[b] || !APlacement.Sections[b]) {
    APlacement.SectionIds[b] = ADisplay->GetSectionId();
    TSSection* section = season < 0 ? FindSection(ABand->Sections, kind, season, intervalKind, interval) : nullptr;
    if (!section) {
      section = CreateSection(ABand, kind, season, intervalKind, interval);
      if (kind != TSSectionKind::sckItem) CompleteSection(*section);
    }
    APlacement.Sections[b] = section;
    APlacement.SliceIds[b] = -1;
  }
  if (ADisplay->GetSliceId() == APlacement.SliceIds[b]) return;
  APlacement.SliceIds[b] = ADisplay->GetSliceId();
  TSSection* section = APlacement.Sections[b];
  auto& slice = APlacement.Slices[{section, ADisplay->GetSliceId()}];
  if (!slice) slice = CreateSlice(section, SliceKindOfColumnKind(ADisplay->GetColumnKind()), ADisplay->GetValue());
}

// A time section's scenery, time range and period from the request and the response; a
// comparison's sections are those of the band it compares.
void TSResponseSheet::CompleteSection(TSSection& ASection) {
  const TSRequest* request = Response ? Response->GetRequest() : nullptr;
  const auto range = [this](int ASeason, int AInterval, int AHalf, TSIntervalKind AKind) {
    TSTimeRange result;
    if (!Response || ASeason < 0 || std::size_t(ASeason) >= Response->TimeRanges.size()) return result;
    const auto& intervals = Response->TimeRanges[std::size_t(ASeason)];
    if (AInterval < 0 || std::size_t(AInterval) >= intervals.size()) return result;
    return intervals[std::size_t(AInterval)][std::size_t(AHalf)][std::size_t(Ord(AKind))];
  };
  const auto period = [request](TSIntervalKind AKind) {
    return request ? request->IntervalPeriods[std::size_t(Ord(AKind))] : nullptr;
  };
  const TSBand* band = ASection.GetBand();
  const auto sectionOf = [band](TSSectionKind AKind, int ASeason, const TSSection& AAt) {
    return FindSection(band->Sections, AKind, ASeason, AAt.IntervalKind, AAt.IntervalId);
  };
  if (ASection.SeasonId < 0) {
    ASection.IntervalPeriod = period(TSIntervalKind::ikRequest);
    ASection.Scenery = request ? request->PrimaryScenery() : nullptr;
    ASection.TimeRange = range(0, 0, 0, TSIntervalKind::ikRequest);
    return;
  }
  switch (ASection.Kind) {
    case TSSectionKind::sckPrimary:
      ASection.Scenery = request ? request->PrimaryScenery() : nullptr;
      ASection.TimeRange = range(ASection.SeasonId, ASection.IntervalId, 0, ASection.IntervalKind);
      break;
    case TSSectionKind::sckSecondary:
      ASection.Scenery = request ? request->SecondaryScenery() : nullptr;
      ASection.TimeRange = range(ASection.SeasonId, ASection.IntervalId, 1, ASection.IntervalKind);
      break;
    case TSSectionKind::sckCompare:
      ASection.PrimarySection = sectionOf(TSSectionKind::sckPrimary, ASection.SeasonId, ASection);
      ASection.SecondarySection = sectionOf(TSSectionKind::sckSecondary, ASection.SeasonId, ASection);
      break;
    case TSSectionKind::sckSeasonCompare:
      ASection.PrimarySection = sectionOf(TSSectionKind::sckPrimary, 0, ASection);
      ASection.SecondarySection = sectionOf(TSSectionKind::sckPrimary, ASection.SeasonId, ASection);
      break;
    default: break;
  }
  ASection.IntervalPeriod = period(ASection.IntervalKind);
}

// A calculated field of a custom (negative) season has its section from its option.
void TSResponseSheet::CreateCalculatedFieldSections() {
  for (TSObject* item : SheetCustomization->SectionOptions) {
    auto* option = static_cast<TSSectionOption*>(item);
    if (option->SeasonId >= 0) continue;
    for (TSBand* band : {DataBand, TotalBand}) {
      if (!band) continue;
      TSSection* section =
          CreateSection(band, option->SectionKind, option->SeasonId, option->IntervalKind, option->IntervalId);
      CompleteSection(*section);
      section->SectionOption = option;
      option->Section = section;
    }
    option->Open();
  }
}

void TSResponseSheet::CreateLevelColumns(TSBand* ABand, TSLevel* ALevel, TSLevel* AOtherLevel,
                                         TSLevel* ADisplaysLevel, TSSet<TSColumnKind> AKinds, TSSliceSector* ASector,
                                         const TSPlacement& APlacement) {
  TSDataBlock* block = ADisplaysLevel ? ADisplaysLevel->DataBlock() : nullptr;
  if (!block || !AOtherLevel) return;
  // The pivot holds the other level: its columns are on the pivot.
  const bool onPivot = PivotMode && PivotLevel && PivotLevel->Id >= AOtherLevel->Id;
  const std::vector<TSDisplay*> displays = [block] {
    std::vector<TSDisplay*> list;
    for (const auto& item : block->Displays) list.push_back(static_cast<TSDisplay*>(item.get()));
    return list;
  }();
  for (TSDisplay* display : displays) {
    const TSColumnKind kind = display->GetColumnKind();
    if (!AKinds.Contains(kind) || !display->IsLinkedTo(this) ||
        display->DisplayStates.Contains(TSDisplayState::dsEmpty) ||
        display->DisplayStates.Contains(TSDisplayState::dsHidden))
      continue;
    switch (kind) {
      case CK::ckCode:
      case CK::ckDescription:
      case CK::ckOptional:
        if (!onPivot) {
          CreateColumnAt(ItemBand, AOtherLevel, display, ASector, APlacement);
        } else if (kind != CK::ckCode) {
          // A level on the pivot labels the data band's columns with its descriptions.
          TSDisplayColumn* column = CreateColumnAt(ItemBand, AOtherLevel, display, ASector, APlacement);
          if (column && DataBand) {
            column->SetSector(DataBand->Sector.get());
            if (TSLabelColumn* label = column->GetLabelColumn()) label->SetSector(DataBand->Sector.get());
          }
        }
        break;
      case CK::ckCounter:
      case CK::ckQuantity: {
        TSBand* band = ABand;
        if (!band) {
          const int id = display->GetBandId();
          band = id >= 0 && std::size_t(id) < Bands.size() ? Bands[std::size_t(id)].get() : nullptr;
        }
        if (band) CreateColumnAt(band, onPivot ? AOtherLevel : ALevel, display, ASector, APlacement);
        break;
      }
      default: break;
    }
  }
}

TSDisplayColumn* TSResponseSheet::CreateColumnAt(TSBand* ABand, TSLevel* ALevel, TSDisplay* ADisplay,
                                                 TSSliceSector* ASector, const TSPlacement& APlacement) {
  if (!ABand || !ALevel) return nullptr;
  TSSection* section = FindSection(ABand->Sections, ADisplay->GetSectionKind(), ADisplay->GetSeasonId(),
                                   ADisplay->GetIntervalKind(), ADisplay->GetIntervalId());
  if (!section) return nullptr;
  const auto found = APlacement.Slices.find({section, ADisplay->GetSliceId()});
  TSSlice* slice = found != APlacement.Slices.end() ? found->second : nullptr;
  if (!slice) return nullptr;
  TSSliceSector* own = slice->Sector(ALevel->Id);
  TSSliceSector* sector = ASector ? ASector : own;
  if (!sector) return nullptr;
  const auto& indipendent = slice->IndipendentSectors;
  const bool isIndipendent = own && std::find(indipendent.begin(), indipendent.end(), own) != indipendent.end();
  return CreateDisplayColumn(slice, sector, ADisplay, isIndipendent);
}

TSDisplayColumn* TSResponseSheet::CreateDisplayColumn(TSSlice* ASlice, TSSliceSector* ASector, TSDisplay* ADisplay,
                                                      bool AIndipendent) {
  TSDisplayColumn* column = inherited::CreateDisplayColumn(ASlice, ASector, ADisplay, AIndipendent);
  if (AIndipendent && column->CanChart()) CreateSerieses(ASlice, column);
  return column;
}

// A data series and the six series the chart derives from it, each on its option when
// the customization keeps one. Hiding the options a pivot chart cannot show is the
// chart's own business once it is open.
void TSResponseSheet::CreateSerieses(TSSlice* ASlice, TSDisplayColumn* AColumn) {
  const TSDisplay* display = AColumn->Display;
  const auto link = [&](TSSeries* ASeries) {
    ASeries->DisplayColumn = AColumn;
    TSSeriesOption* option =
        FindSeriesOption(&SheetCustomization->SeriesOptions, display->GetValue(), ASeries->Kind, ASlice->Section->Kind,
                         display->GetSeasonId(), display->GetIntervalKind(), display->GetIntervalId());
    if (!option) return;
    ASeries->SetSeriesOption(option);
    option->Open();
  };
  auto* master = new TSSeries(ASlice, TSSeriesKind::skData);
  link(master);
  for (const TSSeriesKind kind : SlaveSeriesKinds) {
    auto* slave = new TSSeries(ASlice, kind);
    slave->MasterSeries = master;
    master->SlaveSerieses.push_back(slave);
    link(slave);
  }
}
