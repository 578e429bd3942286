// The shot's displays of a stack: keys, grid counts, period counts, and per plot the
// quantity displays with their statistics, and the compares.
#include <set>
#include <stdexcept>

#include "data/datacell.h"
#include "data/datastack.h"
#include "data/displayfactory.h"
#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/fetcher.h"
#include "query/kernel.h"
#include "query/listdataengine.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "query/shot.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "repository/period.h"
#include "repository/playground.h"
#include "repository/repositoryhelpers.h"
#include "repository/value.h"

namespace {

// The cell of a plot's values: an average's weights come first in the block, from a column
// of the same plot, and are never the value itself.
TSDataCell* FindPlotDataCell(const TSDataBlock* ABlock, const TSPlot* APlot) {
  // Answers nullptr when the block holds no value column of the plot. Callers rely on that: a key
  // then falls back to the block's key cell, and a quantity is calculated instead of read.
  for (const auto& cell : ABlock->DataCells)
    if (cell->DataColumn && cell->DataColumn->Plot == APlot && cell->DataColumn->DraftKind != TSDraftKind::drfkFrequency)
      return cell.get();
  return nullptr;
}

// A block without a level is skipped before the comparison, so a value without an entity matches
// no block rather than the first one lacking a level.
TSDataBlock* FindEntityBlock(const TSDataStack* AStack, const TSValue* AValue) {
  const TSEntity* entity = AValue ? AValue->GetEntity() : nullptr;
  for (const auto& block : AStack->DataBlocks)
    if (block->LevelEntity && static_cast<const TSEntity*>(block->LevelEntity) == entity) return block.get();
  return nullptr;
}

// Ids 0 to 2 are positions of sceneries. Id 1 has two meanings: the secondary scenery when the
// request has one, otherwise the season compare, which moves to id 3 when a secondary scenery is
// there. CreateQuantityDisplays hands out the ids by the same rule, so the two must change
// together.
TSSectionKind SectionKindOf(int ASectionId, bool AHasSecondaryScenery) {
  switch (ASectionId) {
    case 0: return TSSectionKind::sckPrimary;
    case 1: return AHasSecondaryScenery ? TSSectionKind::sckSecondary : TSSectionKind::sckSeasonCompare;
    case 2: return TSSectionKind::sckCompare;
    default: return TSSectionKind::sckSeasonCompare;
  }
}

// Whether the lookup has every member key of the answer's block: a member written into the
// database after the lookup was read has no name until the lookup is read again.
bool LookupHoldsBlockKeys(const TSLookup& ALookup, TSDataBlock& ABlock) {
  TSDataBlock* detail = ALookup.DataStack ? ALookup.DataStack->DetailDataBlock : nullptr;
  // True means that reading the lookup again is not called for. Without a detail block, or with
  // keys of another type, the keys cannot be compared at all.
  if (!detail || detail->KeyDataType() != ABlock.KeyDataType()) return true;
  for (int i = 0; i < ABlock.RecordCount; ++i) {
    const quint8* record = ABlock.GetRecordAddress(i);
    // A null key names no member, so its absence from the lookup proves nothing.
    if (ABlock.IsNullKey(record)) continue;
    int found = -1;
    try {
      if (!detail->Seek(ABlock.GetKeyAddress(record), found)) return false;
    } catch (...) {
      // A search that fails is no proof of a missing member either, so the lookup is left as it
      // is.
      return true;
    }
  }
  return true;
}

// The displays of one stack for a shot's request.
class TSShotDisplayBuilder {
 public:
  // Holds references only, so shot, stack and request must outlive the builder; it is used as a
  // temporary within one call.
  TSShotDisplayBuilder(TSShot& AShot, TSDataStack& AStack, const TSRequest& ARequest)
      : Shot(AShot), Stack(AStack), Request(ARequest) {}

  // Key, system and period displays come before the quantities. The parsers of calculated displays
  // start only when every block has all its displays, and each block is sorted after its own
  // parsers have started. The loop reads the size again at each step, so it stays valid if
  // starting a parser adds displays.
  void Build() {
    CreateKeyDisplays();
    CreateSystemDisplays();
    if (const TSKernel* kernel = Shot.Response ? Shot.Response->GetKernel() : nullptr; kernel && kernel->IsHistorical())
      CreatePeriodDisplays(*kernel);
    CreateQuantityDisplays();
    for (const auto& block : Stack.DataBlocks) {
      for (std::size_t i = 0; i < block->Displays.size(); ++i)
        if (auto* q = dynamic_cast<TSQuantityDisplay*>(BlockDisplay(block.get(), i)); q && q->Kind == TSDisplayKind::dkCalc)
          q->InitFetcherParser();
      SortDisplays(block.get());
    }
  }

 private:
  // Gives the ordinal of the first kind under which the request holds this scenery, with 0 for the
  // primary one. It gives -1 for nullptr and for a scenery that is not the request's.
  int SceneryPosition(const TSScenery* AScenery) const {
    for (TSSceneryKind k : EnumValues<TSSceneryKind>())
      if (AScenery && Request.Scenery(k) == AScenery) return Ord(k);
    return -1;
  }

  // The levels' lookups open first: a key shows the column its lookup shows, and the
  // lookup's other texts of the member become seek displays. Packaged lookups are those
  // the package replayed; one it did not store has no rows to read.
  void CreateKeyDisplays() {
    for (TSLevelEntity* level : Shot.LevelEntities)
      if (TSLookup* lookup = AcquireLookup(level); lookup && !Shot.IsPackaged) OpenLookupWithRows(lookup);
    for (const auto& plot : Shot.Plots) {
      const TSSeed* seed = plot->Seed;
      // A level can have a plot for each scenery, season and interval, but a block needs one key.
      // Only the primary scenery's plot of season 0 and the first interval is taken, and that
      // interval is -1 when there are interval filters.
      if (!seed || seed->Kind != TSSeedKind::skLevel || !plot->PlotFlags.Contains(TSPlotFlag::pfData) ||
          plot->SeasonId != 0 || plot->IntervalId != Shot.FirstIntervalId || SceneryPosition(plot->Scenery) != 0)
        continue;
      TSDataBlock* block = FindEntityBlock(&Stack, seed->Value);
      // Leaves out levels this stack does not have, and lets the first plot win when a second one
      // leads to the same block.
      if (!block || block->KeyDisplay) continue;
      TSDataCell* cell = FindPlotDataCell(block, plot.get());
      if (!cell) cell = block->KeyDataCell;
      TSLookup* lookup = AcquireValueLookup(seed->Value);
      // The costly test stands last: it seeks the key of every record in the block, so it runs
      // only for an open lookup that may be read again and has not been yet.
      if (lookup && lookup->Opened() && !Shot.IsPackaged && !StructuralOpen() && !FReread.contains(lookup) &&
          !LookupHoldsBlockKeys(*lookup, *block)) {
        // Read again once a run: a member the lookup still lacks then has none to find.
        FReread.insert(lookup);
        lookup->Close();
        lookup->Open();
      }
      // Looked up after the possible second read, because closing and opening the lookup may
      // replace its stack and blocks.
      const TSDataBlock* lookupDetail = lookup && lookup->Opened() && lookup->DataStack
                                            ? lookup->DataStack->DetailDataBlock
                                            : nullptr;
      const TSItemDisplay* lookupKey = lookupDetail ? lookupDetail->KeyDisplay : nullptr;
      // A lookup without a key display is treated as no lookup: the key shows the description and
      // no seek displays are made.
      if (!lookupKey) lookup = nullptr;
      auto* key = static_cast<TSItemDisplay*>(block->CreateItemDisplay(cell));
      key->SetColumnKind(lookupKey ? lookupKey->GetColumnKind() : TSColumnKind::ckDescription);
      key->SetValue(seed->Value);
      block->KeyDisplay = key;
      bool hasCode = key->GetColumnKind() == TSColumnKind::ckCode;
      if (lookup)
        for (TSDisplay* shown : lookup->Displays) {
          // The lookup's display of this very value is left out, since the key display already
          // stands for it.
          if (shown->GetValue() == seed->Value) continue;
          block->CreateSeekDisplay(lookup, shown);
          hasCode = hasCode || shown->GetColumnKind() == TSColumnKind::ckCode;
        }
      if (hasCode) continue;
      // Reached when neither the key nor a seek display shows the code. The extra display has no
      // cell of its own, and with it each level handled here offers a code.
      auto* code = static_cast<TSItemDisplay*>(block->CreateItemDisplay(nullptr));
      code->SetColumnKind(TSColumnKind::ckCode);
      code->SetValue(seed->Value);
    }
  }

  void CreateSystemDisplays() {
    for (const auto& owned : Stack.DataBlocks) {
      TSDataBlock* block = owned.get();
      // The block without a child is the lowest one. It has no records below it to count, which is
      // why its downward count and its counter are marked as not applicable.
      const bool detail = !block->ChildDataBlock;
      for (TSSystemDisplayKind kind : EnumValues<TSSystemDisplayKind>()) {
        auto* d = new TSSystemDisplay(block, kind);
        if (kind == TSSystemDisplayKind::sdkDownRecordCount)
          d->DisplayStates.Include(detail ? TSDisplayState::dsNotApplicable : TSDisplayState::dsNullAsZero);
        if (kind == TSSystemDisplayKind::sdkLowerRecordCount) d->DisplayStates.Include(TSDisplayState::dsNullAsZero);
      }
      auto* counter = new TSCounterDisplay(block);
      counter->DisplayStates.Include(TSDisplayState::dsNullAsZero);
      if (detail) counter->DisplayStates.Include(TSDisplayState::dsNotApplicable);
    }
  }

  // Makes one display for each used section, season, interval, kind and block: one scenery with 2
  // seasons and 3 intervals gives every block 6 displays of each kind.
  void CreatePeriodDisplays(const TSKernel& AKernel) {
    TSPeriod* scale = Request.GetScalePeriod();
    const bool lastYear = Request.PeriodMode == TSPeriodMode::pmLastYear;
    for (int section = 0; section < 2; ++section) {
      const TSScenery* scenery = section == 0 ? Request.PrimaryScenery() : Request.SecondaryScenery();
      // The secondary section needs HasSecondaryScenery as well as the pointer, so a secondary
      // scenery that the request does not use gets no displays.
      if (!scenery || !scenery->TimeSet || (section == 1 && !Request.HasSecondaryScenery())) continue;
      const TSSectionKind sectionKind = section == 0 ? TSSectionKind::sckPrimary : TSSectionKind::sckSecondary;
      for (int s = 0; s < Request.SeasonCount; ++s)
        for (int m = 0; m < Request.IntervalCount; ++m) {
          const TSTimeRange range = scenery->TimeSet->GetPeriodTimeRange(scale, Request.IntervalPeriod, s, m);
          for (TSPeriodDisplayKind kind : EnumValues<TSPeriodDisplayKind>()) {
            // These three start afresh for each kind and are then carried from block to block.
            // With the levels customer, year and month, the customer block uses the scale period
            // and the fixed range, the year block works by its own key, and the month block by its
            // own key with the year's fetcher as the higher one.
            TSPeriod* keyPeriod = scale;
            TSPeriodFetcher* higher = nullptr;
            TSDataBlock* timeBlock = nullptr;
            for (const auto& owned : Stack.DataBlocks) {
              TSDataBlock* block = owned.get();
              if (const TSLevelEntity* entity = block->LevelEntity;
                  entity && (entity->EntityKind() == TSEntityKind::ekPeriod ||
                             AKernel.TimeDimensions.Contains(entity))) {
                timeBlock = block;
                // A level of a time dimension that has no period of its own still becomes the time
                // block, but keeps the period found so far.
                if (TSPeriod* period = entity->GetPeriod()) keyPeriod = period;
              }
              auto* d = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(TSDisplayKind::dkPeriod));
              d->SetIntervalId(qint8(m));
              d->SetSeasonId(qint8(s));
              d->SetSectionKind(sectionKind);
              d->SetSectionId(qint16(section));
              auto* f = static_cast<TSPeriodFetcher*>(d->Fetcher.get());
              f->KeyPeriod = keyPeriod;
              f->PeriodDisplayKind = kind;
              f->PeriodScale = PeriodDisplayKindToPeriodScale(kind);
              for (TSObject* filter : scenery->PeriodFilters) f->PeriodFilters.push_back(static_cast<TSFilter*>(filter));
              f->TimeRange = range;
              f->HigherPeriodFetcher = higher;
              const bool abstract = keyPeriod && keyPeriod->IsAbstract();
              // Last year is marked only in the secondary section and only for a period that is
              // not abstract.
              if (section == 1 && lastYear && !abstract) f->PeriodFetcherFlags.Include(TSPeriodFetcherFlag::pffIsLastYear);
              // The check of higher keys is set by an abstract period and then inherited: once a
              // fetcher has it, the fetchers of the blocks after it get it too.
              if ((higher && higher->PeriodFetcherFlags.Contains(TSPeriodFetcherFlag::pffCheckHigher)) || abstract)
                f->PeriodFetcherFlags.Include(TSPeriodFetcherFlag::pffCheckHigher);
              if (timeBlock) {
                // From the first time level on, the period depends on the record's key, so the
                // fetcher caches by the time block and gets no fixed dates.
                f->SetCacheDataBlock(timeBlock);
                f->PeriodFetcherFlags.Include(TSPeriodFetcherFlag::pffHasHigherKey);
                higher = f;
              } else {
                // Before any time level the period is the same for every record. The dates and the
                // count of periods are therefore worked out once here, and without a key period
                // the count is 0.
                f->SetCacheDataBlock(Stack.DataBlocks.front().get());
                f->BeginDate = range.BeginDateTime;
                f->EndDate = range.EndDateTime;
                f->PeriodCount = keyPeriod ? PeriodsBetween(f->PeriodScale, keyPeriod->GetBeginMonth(),
                                                            keyPeriod->GetBeginOfWeek(), range.BeginDateTime,
                                                            range.EndDateTime)
                                           : 0;
              }
            }
          }
        }
    }
  }

  // Seasons run outermost, so the displays of season 0 exist before those of the later seasons
  // compared with them. Intervals start at 0 here, so a plot of interval -1, planned for interval
  // filters, gets no quantity display.
  void CreateQuantityDisplays() {
    const bool secondary = Request.HasSecondaryScenery() && Request.SecondaryScenery();
    int previousSection = -1, slice = 0;
    for (int s = 0; s < Request.SeasonCount; ++s)
      for (int m = 0; m < Request.IntervalCount; ++m)
        for (const auto& plot : Shot.Plots) {
          const TSSeed* seed = plot->Seed;
          if (!seed || plot->SeasonId != s || plot->IntervalId != m || seed->Flags.Contains(TSSeedFlag::sfVirtual))
            continue;
          if (seed->Kind != TSSeedKind::skQuantity && seed->Kind != TSSeedKind::skSceneryCompare &&
              seed->Kind != TSSeedKind::skSeasonCompare)
            continue;
          // A season compare takes section 3 beside a secondary scenery and section 1 without one.
          // Other plots use their scenery's position, and one whose scenery is not found (-1) goes
          // to section 0.
          const int section = seed->Kind == TSSeedKind::skSeasonCompare ? (secondary ? 3 : 1)
                                                                         : std::max(0, SceneryPosition(plot->Scenery));
          // Slices restart only when the section changes, not with each interval: two selected
          // quantities over two intervals in a single section take slices 0 to 3.
          if (section != previousSection) slice = 0;
          previousSection = section;
          for (const auto& owned : Stack.DataBlocks) {
            TSDataBlock* block = owned.get();
            switch (seed->Kind) {
              case TSSeedKind::skQuantity: CreateQuantityDisplay(block, *plot, section, slice, secondary); break;
              case TSSeedKind::skSceneryCompare:
                // Both operands are looked up among the displays this block already has, so the
                // quantity plots of both sceneries must come before the compare in the list of
                // plots.
                block->CreateCompareDisplays(
                    FindQuantityDisplay(block, nullptr, seed->Value, TSSectionKind::sckPrimary, s,
                                        TSIntervalKind::ikRequest, m),
                    FindQuantityDisplay(block, nullptr, seed->Value, TSSectionKind::sckSecondary, s,
                                        TSIntervalKind::ikRequest, m),
                    TSSectionKind::sckCompare, section, slice);
                break;
              default:
                // The first operand is always season 0 and the second the plot's own season, both
                // from the primary section and the same interval.
                block->CreateCompareDisplays(
                    FindQuantityDisplay(block, nullptr, seed->Value, TSSectionKind::sckPrimary, 0,
                                        TSIntervalKind::ikRequest, m),
                    FindQuantityDisplay(block, nullptr, seed->Value, TSSectionKind::sckPrimary, s,
                                        TSIntervalKind::ikRequest, m),
                    TSSectionKind::sckSeasonCompare, section, slice);
                break;
            }
          }
          // An unselected seed uses the current number without taking it up: a selected, an
          // unselected and another selected quantity get slices 0, 1 and 1. The number moves on
          // only after all blocks are done, so a slice means the same quantity in each block.
          if (seed->Flags.Contains(TSSeedFlag::sfSelected)) ++slice;
        }
  }

  // Chooses the kind of display by the aggregation the block reports for the value, then describes
  // it, links it to its parent and adds its statistics.
  void CreateQuantityDisplay(TSDataBlock* ABlock, const TSPlot& APlot, int ASection, int ASlice, bool ASecondary) {
    TSValue* value = APlot.Seed->Value;
    TSFunctionKind function;
    TSAggregationKind aggregation;
    TSAggregationLevelKind level;
    bool exclusiveHigher;
    ABlock->GetAggregationParams(value, function, aggregation, level, exclusiveHigher);
    TSQuantityDisplay* display = nullptr;
    TSQuantityDisplay* frequency = nullptr;
    if (aggregation == TSAggregationKind::dakNone) {
      display = static_cast<TSQuantityDisplay*>(ABlock->CreateQuantityDisplay(TSDisplayKind::dkNone));
    } else if (aggregation == TSAggregationKind::dakCalc) {
      display = static_cast<TSQuantityDisplay*>(ABlock->CreateQuantityDisplay(TSDisplayKind::dkCalc));
    } else if (TSDataCell* cell = FindPlotDataCell(ABlock, &APlot)) {
      if (cell->FrequencyDataCell) {
        // Not given the value: the finders must find the measure, not its weights.
        frequency = static_cast<TSQuantityDisplay*>(ABlock->CreateQuantityDisplay(cell->FrequencyDataCell));
        // Weights are added up whatever the measure's own aggregation is: children that weigh 1
        // and 3 make a parent that weighs 4.
        frequency->SetAggregationKind(TSAggregationKind::dakSum);
        frequency->FunctionKind = TSFunctionKind::fkSum;
        frequency->DisplayStates.Include(TSDisplayState::dsHidden);
      }
      display = static_cast<TSQuantityDisplay*>(ABlock->CreateQuantityDisplay(cell));
      if (frequency && display->Fetcher) display->Fetcher->SetFrequencyDisplay(frequency);
    } else {
      // The block has no column for this plot, so the value is calculated. Its parser is acquired
      // here, before Build starts the parsers of the calculated displays.
      display = static_cast<TSQuantityDisplay*>(ABlock->CreateQuantityDisplay(TSDisplayKind::dkCalc));
      value->AcquireValueParser();
    }
    // Value, aggregation and ids are set before the parent is acquired and the statistics are
    // made, so that both steps find a fully described display.
    display->SetValue(value);
    display->SetAggregationKind(aggregation);
    display->AggregationLevelKind = level;
    display->FunctionKind = function;
    display->SetBandId(1);
    display->SetIntervalId(APlot.IntervalId);
    display->SetSeasonId(APlot.SeasonId);
    display->SetSectionId(qint16(ASection));
    display->SetSectionKind(SectionKindOf(ASection, ASecondary));
    display->SetSliceId(qint16(ASlice));
    display->AcquireParentDisplay();
    if (frequency) {
      // The weights follow the measure: their parent is the weights display of the measure's
      // parent. This has to wait for AcquireParentDisplay, and a measure without a parent leaves
      // the weights without one.
      if (auto* parent = dynamic_cast<TSQuantityDisplay*>(display->GetParentDisplay()); parent && parent->Fetcher)
        if (TSDisplay* parentFrequency = parent->Fetcher->GetFrequencyDisplay()) frequency->SetParentDisplay(parentFrequency);
    }
    if (exclusiveHigher) display->DisplayStates.Include(TSDisplayState::dsExclusiveHigher);
    // An unselected quantity is hidden but still made, because the compares look up their operands
    // among the block's displays.
    if (!APlot.Seed->Flags.Contains(TSSeedFlag::sfSelected)) display->DisplayStates.Include(TSDisplayState::dsHidden);
    ABlock->CreateStatDisplays(display);
  }

  TSShot& Shot;
  TSDataStack& Stack;
  // The lookups this build read again for members they lacked.
  std::set<const TSLookup*> FReread;
  const TSRequest& Request;
};

}  // namespace

// A recount succeeds here without making displays, since only its rows are wanted by the shot it
// works for.
bool TSShot::InternalCreateDataStackDisplays(TSDataStack* ADataStack) {
  const TSRequest* request = Request();
  // Without the display factory (a tool that only loads data) there is nothing to make.
  if (!request || !ADataStack || !DataBlockDisplayFactory() || FRecount) return true;
  try {
    TSShotDisplayBuilder(*this, *ADataStack, *request).Build();
    return true;
  } catch (const std::exception&) {
    // The exception goes no further: the user gets a message naming the query and the caller gets
    // false, whereas a shelf fails here in silence.
    NotifyEvent(9526, {GetDescription()});
    return false;
  }
}
