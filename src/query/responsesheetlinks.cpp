// Linking a response sheet's blocks to its levels: each display finds the displays it is
// computed from at the other levels (lower, up, pivot, the formula's variables), those that
// cannot be computed at their level are marked not available, and the statistics get the
// base they divide or accumulate by.
#include "data/datablock.h"
#include "data/datastack.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/fetcher.h"
#include "query/fetcherparser.h"
#include "query/kernel.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "repository/entityparser.h"
#include "repository/measure.h"
#include "repository/value.h"

namespace {

using DK = TSDisplayKind;

// The display of ADisplay's chain (same value and coordinates) in ALevel's block: up
// through the parents when the level is above, else found in the block.
TSQuantityDisplay* RsChainDisplay(const TSSheet& ASheet, TSQuantityDisplay* ADisplay, const TSLevel* ALevel) {
  // Callers pass the result of a level search straight in, so a missing display, level or block
  // gives null instead of needing a check at each call.
  if (!ADisplay || !ALevel || !ALevel->DataBlock()) return nullptr;
  const TSDataBlock* block = ALevel->DataBlock();
  // The walk starts at ADisplay itself, so asking for the level it already stands on returns the
  // same display.
  for (TSDisplay* d = ADisplay; d; d = d->GetParentDisplay())
    if (d->DataBlock == block) return dynamic_cast<TSQuantityDisplay*>(d);
  // Parents lead only upwards, so a level further down, or one outside the parent chain, is
  // reached by matching the value and its section, season and interval.
  return FindQuantityDisplay(block, &ASheet, ADisplay->GetValue(), ADisplay->GetSectionKind(), ADisplay->GetSeasonId(),
                             ADisplay->GetIntervalKind(), ADisplay->GetIntervalId());
}

// A missing display fails as well, which LinkStat relies on when a statistic has nothing to
// aggregate.
bool RsFailsTest(const TSDisplay* ADisplay) {
  return !ADisplay || ADisplay->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) ||
         ADisplay->DisplayStates.Contains(TSDisplayState::dsExtended) ||
         ADisplay->DisplayStates.Contains(TSDisplayState::dsNotApplicable);
}

// SetBase drops a base with any other function, which makes the statistic not available.
bool RsIsBaseFunction(TSFunctionKind AKind) {
  return AKind == TSFunctionKind::fkCalc || AKind == TSFunctionKind::fkCount ||
         AKind == TSFunctionKind::fkCountDistinct || AKind == TSFunctionKind::fkSum;
}

bool RsIsSummable(const TSValue* AValue) {
  return AValue && AValue->GetValueStates().Contains(TSValueState::vsSummable);
}

// Links one stack with the levels built over it. It holds references and no state of its own, so
// the sheet, stack and level list must outlive it; LinkDataBlocks uses it as a temporary.
class TSRsLinker {
 public:
  TSRsLinker(TSResponseSheet& ASheet, TSDataStack& AStack, std::vector<std::unique_ptr<TSLevel>>& ALevels)
      : Sheet(ASheet), Stack(AStack), Levels(ALevels), Kernel(ASheet.GetKernel()) {}

  // Two passes, in this order: SetBase reads the lower, up and pivot displays and the not
  // available flags that LinkDisplay stores, also those of other blocks, so every block must be
  // linked first.
  void Run() {
    for (std::size_t b = 0; b < Stack.DataBlocks.size(); ++b) {
      TSDataBlock* block = Stack.DataBlocks[b].get();
      // Blocks and levels are paired by index. A block beyond the last level is linked with a null
      // level, which leaves its quantities without lower, up and pivot displays.
      TSLevel* level = b < Levels.size() ? Levels[b].get() : nullptr;
      for (std::size_t i = 0; i < block->Displays.size(); ++i) {
        TSDisplay* d = BlockDisplay(block, i);
        if (d->DisplayStates.Contains(TSDisplayState::dsNotApplicable) || !d->IsLinkedTo(&Sheet)) continue;
        LinkDisplay(d, level);
      }
    }
    for (const auto& owned : Levels) {
      TSLevel* level = owned.get();
      // Only a level that is its own right level gets bases.
      if (level->RightLevel != level || !level->DataBlock()) continue;
      // Cleared before the displays are visited, because SetBase only ever sets it; otherwise the
      // result of an earlier linking would remain.
      level->LevelFlags.Exclude(TSLevelFlag::lfCheckSharing);
      TSDataBlock* block = level->DataBlock();
      for (std::size_t i = 0; i < block->Displays.size(); ++i)
        if (auto* stat = dynamic_cast<TSStatDisplay*>(BlockDisplay(block, i))) SetBase(stat, level);
    }
  }

 private:
  TSLevel* LastLevel() const { return Levels.empty() ? nullptr : Levels.back().get(); }
  // Null unless the first level is a totals level; RsChainDisplay then gives null and a statistic
  // based on the totals ends up not available.
  TSLevel* TotalsLevel() const {
    return !Levels.empty() && Levels.front()->LevelKind == TSLevelKind::lvTotal ? Levels.front().get() : nullptr;
  }
  // An auxiliary level also counts as the pivot when the sheet level it stands for is, so the same
  // search serves both level lists.
  TSLevel* PivotLevel() const {
    for (const auto& level : Levels)
      if (level->IsPivotLevel || (level->SheetLevel && level->SheetLevel->IsPivotLevel)) return level.get();
    return nullptr;
  }
  TSLevel* LevelOfEntity(const TSLevelEntity* AEntity) const {
    for (const auto& level : Levels)
      if (level->LevelEntity() == AEntity) return level.get();
    return nullptr;
  }

  void LinkDisplay(TSDisplay* D, TSLevel* ALevel) {
    switch (D->DisplayType()) {
      case TSDisplayType::dtCompare: {
        const auto* compare = static_cast<TSCompareDisplay*>(D);
        const auto blanked = [](const TSDisplay* A) { return A && A->DisplayFlags.Contains(TSDisplayFlag::dfBlanked); };
        if (blanked(compare->MainDisplay) || blanked(compare->SecondaryDisplay))
          D->DisplayFlags.Include(TSDisplayFlag::dfNotAvailable);
        break;
      }
      case TSDisplayType::dtCounter:
        if (ALevel && ALevel->LevelKind == TSLevelKind::lvDetail) D->DisplayFlags.Include(TSDisplayFlag::dfNotAvailable);
        break;
      case TSDisplayType::dtValue:
        if (auto* q = dynamic_cast<TSQuantityDisplay*>(D)) LinkQuantity(q, ALevel);
        break;
      case TSDisplayType::dtStat: LinkStat(static_cast<TSStatDisplay*>(D), ALevel); break;
      case TSDisplayType::dtSystem: {
        const TSSystemDisplayKind kind = static_cast<TSSystemDisplay*>(D)->SystemDisplayKind;
        bool available = ALevel != nullptr;
        // A count of the records below needs a level below. The three kinds that follow are
        // available even without a level, and the remaining kinds need just a level.
        if (kind == TSSystemDisplayKind::sdkDownRecordCount) available = ALevel && ALevel->DownLevel;
        if (kind == TSSystemDisplayKind::sdkNull || kind == TSSystemDisplayKind::sdkPeerRecordCount ||
            kind == TSSystemDisplayKind::sdkRecordCount)
          available = true;
        if (!available) D->DisplayFlags.Include(TSDisplayFlag::dfNotAvailable);
        break;
      }
      default: break;
    }
  }

  // Slot 0 of LowerDisplays is the display at the last level and slot 1 the one at the next level
  // down; LinkStat and SetBase pick them by these indexes. On the last level slot 0 is the display
  // itself.
  void LinkQuantity(TSQuantityDisplay* D, TSLevel* ALevel) {
    D->LowerDisplays[0] = RsChainDisplay(Sheet, D, ALevel ? LastLevel() : nullptr);
    D->LowerDisplays[1] = RsChainDisplay(Sheet, D, ALevel ? ALevel->DownLevel : nullptr);
    D->UpDisplay = RsChainDisplay(Sheet, D, ALevel ? ALevel->UpLevel : nullptr);
    D->PivotDisplay = nullptr;
    const bool pivotKind = D->Kind == DK::dkCalc || D->Kind == DK::dkDataCell || D->Kind == DK::dkGroupCalc ||
                           D->Kind == DK::dkGroupList;
    // Only a row level in auxiliary mode has a pivot display: the same coordinates looked up in
    // its auxiliary level's block.
    if (ALevel && ALevel->PivotAuxMode && pivotKind && ALevel->PivotAuxLevel && ALevel->PivotAuxLevel->DataBlock())
      D->PivotDisplay = FindQuantityDisplay(ALevel->PivotAuxLevel->DataBlock(), &Sheet, D->GetValue(),
                                            D->GetSectionKind(), D->GetSeasonId(), D->GetIntervalKind(),
                                            D->GetIntervalId());
    TSFetcherParser* parser = D->Fetcher ? D->Fetcher->GetFetcherParser() : nullptr;
    if (!parser) return;
    for (const auto& variable : parser->FetcherParserVariables) {
      TSDisplay* own = variable->DataBlockDisplay;
      const TSParserVariable* v = variable->ParserVariable;
      // The default is the display of the variable's own block, kept for variables that are not
      // values and for level kinds not handled below.
      TSDisplay* bound = own;
      if (v && v->Kind == TSParserVariableKind::pvkValue) {
        auto* chain = dynamic_cast<TSQuantityDisplay*>(own);
        switch (v->VariableLevelKind) {
          case TSVariableLevelKind::vlkUp: bound = RsChainDisplay(Sheet, chain, ALevel ? ALevel->UpLevel : nullptr); break;
          case TSVariableLevelKind::vlkTotal: {
            // The stack's first block holds the totals only if it has no level entity. The search
            // there includes the option display kind, so it can match more than quantities; the
            // fallback through the chain works for quantities alone.
            TSDataBlock* totals = Stack.DataBlocks.empty() ? nullptr : Stack.DataBlocks.front().get();
            bound = totals && own && !totals->LevelEntity
                        ? FindDisplay(totals, &Sheet, own->GetValue(), own->GetSectionKind(), own->GetSeasonId(),
                                      own->GetIntervalKind(), own->GetIntervalId(), own->OptionDisplayKind())
                        : nullptr;
            if (!bound) bound = RsChainDisplay(Sheet, chain, TotalsLevel());
            break;
          }
          case TSVariableLevelKind::vlkLevelEntity:
            // A display already at the variable's entity keeps its own block's display. An entity
            // that none of the levels has binds the variable to null.
            if (D->DataBlock->LevelEntity != v->LevelEntity)
              bound = RsChainDisplay(Sheet, chain, LevelOfEntity(v->LevelEntity));
            break;
          default: break;
        }
      }
      // Stored even when null, so that a binding from an earlier linking is not kept.
      variable->VariableDisplay = bound;
      if (bound) bound->AcquireFetcher();
    }
  }

  // Sets what the statistic aggregates and tests the display it depends on. It reads the main
  // display's LowerDisplays, so LinkQuantity must have handled the main display before.
  void LinkStat(TSStatDisplay* D, TSLevel* ALevel) {
    const TSAggregationDepthKind depth = DisplayKindToAggregationDepthKind(D->Kind);
    if (depth == TSAggregationDepthKind::adkNone || !ALevel) return;
    const bool detail = depth == TSAggregationDepthKind::adkDetail;
    TSQuantityDisplay* main = D->MainDisplay;
    if (!main) return;
    TSDisplay* tested = nullptr;
    if (D->Kind == DK::dkAvg || D->Kind == DK::dkAvgDetail || D->Kind == DK::dkAvgLower) {
      // An average is paired with the count of the same depth in its own block: dkAvg with
      // dkCount, dkAvgDetail with dkCountDetail, dkAvgLower with dkCountLower.
      const DK countKind = D->Kind == DK::dkAvg ? DK::dkCount : D->Kind == DK::dkAvgDetail ? DK::dkCountDetail : DK::dkCountLower;
      D->SetAggregatedDisplay(FindDisplay(D->DataBlock, &Sheet, main->GetValue(), main->GetSectionKind(),
                                          main->GetSeasonId(), main->GetIntervalKind(), main->GetIntervalId(), countKind));
      tested = main->LowerDisplays[detail ? 0 : 1];
    } else {
      // An auxiliary level takes its child from the sheet level it stands for.
      const TSLevel* sheetLevel = ALevel->SheetLevel ? ALevel->SheetLevel : ALevel;
      const TSLevel* child = sheetLevel->ChildLevel;
      if (child) {
        // Where the child is the level being aggregated, the main display's child is used, higher
        // up the statistic's own child. With levels A, B and a detail level, a detail statistic on
        // B takes the main display's child, and on A its own child on B.
        const bool mainChild = detail ? child->LevelKind == TSLevelKind::lvDetail : child->RightLevel == child;
        D->SetAggregatedDisplay(mainChild ? main->GetChildDisplay() : D->GetChildDisplay());
        tested = detail ? static_cast<TSDisplay*>(main->LowerDisplays[0]) : D->AggregatedDisplay();
      } else if (detail) {
        D->SetAggregatedDisplay(main);
        tested = main;
      } else {
        // Nothing lies below to aggregate; tested stays null, so the statistic is marked not
        // available at the end.
        D->SetAggregatedDisplay(nullptr);
      }
    }
    if (RsFailsTest(tested)) D->DisplayFlags.Include(TSDisplayFlag::dfNotAvailable);
  }

  // The base and the chain a statistic is computed along, and whether it can be at all.
  void SetBase(TSStatDisplay* D, TSLevel* ALevel) {
    const DK kind = D->Kind;
    const bool avg = kind == DK::dkAvg || kind == DK::dkAvgDetail || kind == DK::dkAvgLower;
    const bool cum = kind == DK::dkCum || kind == DK::dkCumPerc;
    const bool dev = kind == DK::dkDev || kind == DK::dkDevPerc;
    const bool perc = kind == DK::dkPerc || kind == DK::dkPercPivot || kind == DK::dkPercTotal;
    if (!(avg || cum || dev || perc)) return;
    if (D->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) ||
        D->DisplayStates.Contains(TSDisplayState::dsNotApplicable) || !D->IsLinkedTo(&Sheet))
      return;
    TSQuantityDisplay* main = D->MainDisplay;
    if (!main) return;
    // WalkChain checks the displays from "from" up to "to", while base is what the statistic
    // divides or accumulates by. A branch that leaves base null makes the statistic not available.
    TSQuantityDisplay* from = main;
    TSQuantityDisplay* to = main;
    TSQuantityDisplay* base = nullptr;
    const bool atPivot = ALevel->IsPivotLevel;
    if (avg) {
      // An average is checked from the display it averages over up to the main display: the next
      // level down for dkAvg, the last level for the other two.
      from = kind == DK::dkAvg ? main->LowerDisplays[1] : RsChainDisplay(Sheet, main, LastLevel());
      const TSAggregationKind a = main->GetAggregationKind();
      if (a == TSAggregationKind::dakCalc || a == TSAggregationKind::dakCopy || a == TSAggregationKind::dakSum ||
          a == TSAggregationKind::dakSumUnique)
        base = main;
    } else if (cum) {
      // With no level above, the accumulation runs within the main display itself.
      to = main->UpDisplay ? main->UpDisplay : main;
      base = to;
    } else if (dev || kind == DK::dkPerc || (kind == DK::dkPercPivot && atPivot)) {
      // These kinds relate to the level above, so without an up display there is no base.
      to = main->UpDisplay;
      base = to;
    } else if (kind == DK::dkPercPivot) {
      // Off the pivot level the divisor is the pivot display, while the sharing check runs from
      // the pivot level up to the totals.
      from = RsChainDisplay(Sheet, main, PivotLevel());
      to = RsChainDisplay(Sheet, main, TotalsLevel());
      base = main->PivotDisplay;
    } else {
      // With a pivot display, the total is the one at the pivot level; otherwise it is that of the
      // totals level.
      to = RsChainDisplay(Sheet, main, main->PivotDisplay ? PivotLevel() : TotalsLevel());
      base = to;
    }
    if (base && !RsIsBaseFunction(base->FunctionKind)) base = nullptr;
    D->SumDisplay = base;
    if (!base) {
      D->DisplayFlags.Include(TSDisplayFlag::dfNotAvailable);
      if (kind == DK::dkPercPivot) D->DisplayFlags.Include(TSDisplayFlag::dfBlanked);
    }
    bool checkSharing = false;
    if (base && !WalkChain(D, base, from, to, checkSharing)) D->DisplayFlags.Include(TSDisplayFlag::dfNotAvailable);
    const bool available = !D->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable);
    if (available && dev) {
      TSQuantityDisplay* up = main->UpDisplay;
      D->SetAggregatedDisplay(up ? FindDisplay(up->DataBlock, &Sheet, main->GetValue(), main->GetSectionKind(),
                                               main->GetSeasonId(), main->GetIntervalKind(), main->GetIntervalId(),
                                               DK::dkAvg)
                                 : nullptr);
    }
    // The flag on the level tells that at least one of its percentages needs the check.
    if (available && perc && checkSharing) {
      D->DisplayFlags.Include(TSDisplayFlag::dfCheckSharing);
      ALevel->LevelFlags.Include(TSLevelFlag::lfCheckSharing);
    }
    if (main->DisplayFlags.Contains(TSDisplayFlag::dfBlanked)) D->DisplayFlags.Include(TSDisplayFlag::dfBlanked);
  }

  // Whether the value can be shared out along the chain: an exclusive or scalar value that
  // does not simply add up is computable only where the chain's levels allow it.
  bool WalkChain(const TSStatDisplay* D, const TSQuantityDisplay* ABase, TSQuantityDisplay* AFrom,
                 const TSQuantityDisplay* ATo, bool& ACheckSharing) const {
    const TSValue* value = D->GetValue();
    if (!value) return true;
    const TSExclusiveParams* exclusive = value->GetExclusiveParams();
    const TSLevelEntity* exclusiveEntity = exclusive ? exclusive->LevelEntity : nullptr;
    const TSLevelEntity* scalar = value->GetScalarLevelEntity();
    if (!exclusiveEntity && !scalar) return true;
    const bool summable = RsIsSummable(value);
    // A summable value skips the walk unless its exclusive parameters aggregate the higher levels
    // by something other than a sum.
    const bool aggregatesOtherwise =
        exclusive && exclusive->AggregateHighers && exclusive->AggregationKind != TSAggregationKind::dakSum;
    if (summable && !aggregatesOtherwise) return true;
    // False for a block without a level entity, for the entity itself and without a kernel, so the
    // totals and the entity's own level count as not below.
    const auto below = [this](const TSDisplay* AWalked, const TSLevelEntity* AEntity) {
      const TSLevelEntity* entity = AWalked->DataBlock->LevelEntity;
      return AEntity && entity && entity != AEntity && Kernel && Kernel->IsHigherEntity(entity, AEntity, false);
    };
    for (TSDisplay* walked = AFrom; walked; walked = walked->GetParentDisplay()) {
      if (exclusiveEntity) {
        // A step that is below neither entity must pass all of these conditions; a single failure
        // makes the whole statistic not computable.
        if (!below(walked, exclusiveEntity) && !below(walked, scalar)) {
          const auto* q = dynamic_cast<const TSQuantityDisplay*>(walked);
          if (ABase->DisplayStates.Contains(TSDisplayState::dsExclusiveHigher) ||
              (ABase->FunctionKind == TSFunctionKind::fkCalc && !summable) || !q || !RsIsBaseFunction(q->FunctionKind))
            return false;
          if (scalar) ACheckSharing = true;
        }
      } else if (!below(walked, scalar)) {
        // A scalar value alone never fails; it only asks for the sharing check. If the second of
        // three levels walked has the scalar entity, the first passes, the second sets the flag,
        // and the third need not be visited.
        ACheckSharing = true;
        break;
      }
      // Tested after the checks, so the end of the chain is checked too. If ATo is null or not on
      // the chain, the walk goes on to the topmost parent.
      if (walked == ATo) break;
    }
    return true;
  }

  TSResponseSheet& Sheet;
  TSDataStack& Stack;
  std::vector<std::unique_ptr<TSLevel>>& Levels;
  const TSKernel* Kernel;
};

// The linker only adds these flags, so without this step a display once marked would stay marked
// at each later linking.
void RsClearLinkFlags(TSDataStack* AStack) {
  if (!AStack) return;
  for (const auto& block : AStack->DataBlocks)
    for (std::size_t i = 0; i < block->Displays.size(); ++i) {
      TSDisplay* d = BlockDisplay(block.get(), i);
      d->DisplayFlags.Exclude(TSDisplayFlag::dfBlanked);
      d->DisplayFlags.Exclude(TSDisplayFlag::dfCheckSharing);
      d->DisplayFlags.Exclude(TSDisplayFlag::dfNotAvailable);
    }
}

}  // namespace

// Both stacks are cleared before either is linked. The pivot's auxiliary levels and displays must
// already exist, since linking the main stack looks up pivot displays in them.
void TSResponseSheet::LinkDataBlocks() {
  RsClearLinkFlags(DataStack);
  RsClearLinkFlags(PivotAuxDataStack);
  if (DataStack) TSRsLinker(*this, *DataStack, Levels).Run();
  if (PivotMode && PivotAuxDataStack) TSRsLinker(*this, *PivotAuxDataStack, PivotAuxLevels).Run();
}
