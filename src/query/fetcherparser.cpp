// Binding a formula's variables to displays, and its evaluation per record or over the
// child records.
#include "query/fetcherparser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/datacell.h"
#include "data/datastack.h"
#include "data/pile.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/pack.h"
#include "repository/entityparser.h"
#include "repository/value.h"

namespace {

// Moves a block over child records and puts it back however the walk ends.
class TSChildWalkGuard {
 public:
  explicit TSChildWalkGuard(TSDataBlock* ABlock) : FBlock(ABlock) { ABlock->SaveDataBlockBookMark(FBookmark); }
  ~TSChildWalkGuard() { FBlock->RestoreDataBlockBookMark(FBookmark); }
  TSChildWalkGuard(const TSChildWalkGuard&) = delete;
  TSChildWalkGuard& operator=(const TSChildWalkGuard&) = delete;

 private:
  TSDataBlock* FBlock;
  TSDataBlockBookmark FBookmark;
};

bool IsVirtualRecord(const TSDataBlock* ABlock) { return ABlock->IsVirtualRecord || ABlock->CurrentRecordIndex == -3; }

}  // namespace

TSFetcherParser::~TSFetcherParser() = default;

void TSFetcherParser::InitParser(TSParser* AParser) {
  TSDisplay* display = ParserFetcher->Display;
  auto* quantity = static_cast<TSQuantityDisplay*>(display);
  if (display->DisplayStates.Contains(TSDisplayState::dsNotApplicable)) return;
  Parser = AParser;
  TSDataBlock* block = display->DataBlock;
  ExclusiveDataBlock = nullptr;
  const TSValue* value = display->GetValue();
  if (value && value->GetExclusive() && block->DataStack)
    if (const TSExclusiveParams* params = value->GetExclusiveParams())
      for (const auto& b : block->DataStack->DataBlocks)
        if (b->LevelEntity == params->LevelEntity) {
          ExclusiveDataBlock = b.get();
          break;
        }
  if (quantity->AggregationLevelKind == TSAggregationLevelKind::alkExclusive) {
    if (!ExclusiveDataBlock) {
      display->DisplayStates.Include(TSDisplayState::dsNotApplicable);
      return;
    }
    BindVariables();
    // Each record's value is aggregated over the keys of the exclusive block.
    if (ParserFetcher->OwnsModelPile()) {
      delete ParserFetcher->GetModelPile();
      ParserFetcher->SetModelPile(new TSPile(ExclusiveDataBlock, ExclusiveDataBlock->KeyDataBlocks,
                                             value->GetExclusiveParams()->AggregationKind,
                                             TSAggregationKind::dakCalc));
    }
    return;
  }
  if (display->GetAggregationKind() == TSAggregationKind::dakAvg) FHasFrequencyCache = true;
  if (display->GetAggregationKind() == TSAggregationKind::dakCalc) BindVariables();
}

void TSFetcherParser::BindVariables() {
  TSDisplay* display = ParserFetcher->Display;
  TSDataBlock* block = display->DataBlock;
  const TSSheet* sheet = display->GetSheet();
  const auto* ownValue = dynamic_cast<const TSQuantityValue*>(display->GetValue());
  const bool multiSection = ownValue && ownValue->GetMultiSection();
  FetcherParserVariables.clear();
  if (!Parser) return;
  for (TSParserVariable* v : Parser->ParserVariables) {
    auto variable = std::make_unique<TSFetcherParserVariable>();
    variable->FetcherParser = this;
    variable->ParserVariable = v;
    switch (v->Kind) {
      case TSParserVariableKind::pvkPeriodDisplay:
        variable->DataBlockDisplay = FindPeriodDisplay(
            block, sheet, v->PeriodDisplayKind, display->GetSectionKind(), display->GetSeasonId(),
            display->GetIntervalKind() != TSIntervalKind::ikRequest, display->GetIntervalKind(),
            display->GetIntervalId());
        break;
      case TSParserVariableKind::pvkSystemDisplay:
        variable->DataBlockDisplay = FindSystemDisplay(block, v->SystemDisplayKind);
        break;
      case TSParserVariableKind::pvkValue: {
        if (block->LevelKind == TSLevelKind::lvTotal && (v->VariableLevelKind == TSVariableLevelKind::vlkUp ||
                                                         v->VariableLevelKind == TSVariableLevelKind::vlkLevelEntity)) {
          display->DisplayStates.Include(TSDisplayState::dsNotApplicable);
          break;
        }
        TSDisplay* found =
            multiSection ? FindQuantityDisplay(block, sheet, v->Value, display->GetSectionKind(),
                                               display->GetSeasonId(), display->GetIntervalKind(),
                                               display->GetIntervalId())
                         : FindQuantityDisplay(block, sheet, v->Value, v->SectionKind, v->SeasonId, v->IntervalKind,
                                               v->IntervalId);
        if (found && v->DisplayKind != TSDisplayKind::dkNone)
          found = FindDisplay(block, sheet, found->GetValue(), found->GetSectionKind(), found->GetSeasonId(),
                              found->GetIntervalKind(), found->GetIntervalId(), v->DisplayKind);
        variable->DataBlockDisplay = found;
        if (found && ExclusiveDataBlock) MakeVariableModelPile(*variable, found);
        break;
      }
    }
    if (!variable->DataBlockDisplay) display->DisplayStates.Include(TSDisplayState::dsNotApplicable);
    variable->Buffer = &v->Buffer;
    TSDisplay* w = variable->DataBlockDisplay;
    const bool current = v->Kind != TSParserVariableKind::pvkValue ||
                         v->VariableLevelKind == TSVariableLevelKind::vlkCurrent;
    if (w && current) {
      // The sheet rebinds every variable when it links its blocks; a variable of the
      // current level reads the display found here.
      variable->VariableDisplay = w;
      w->AcquireFetcher();
      if (!display->DisplayStates.Contains(TSDisplayState::dsExclusiveHigher)) {
        const TSDisplayStates s = w->DisplayStates;
        if (s.Contains(TSDisplayState::dsEmpty)) {
          display->DisplayStates.Include(TSDisplayState::dsEmpty);
          display->DisplayStates.Include(TSDisplayState::dsNotApplicable);
        } else if ((s.Contains(TSDisplayState::dsExtended) && !(ownValue && ownValue->GetFamily())) ||
                   s.Contains(TSDisplayState::dsNotApplicable)) {
          display->DisplayStates.Include(TSDisplayState::dsNotApplicable);
        } else if (w->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable)) {
          display->DisplayFlags.Include(TSDisplayFlag::dfNotAvailable);
        } else if (!s.Contains(TSDisplayState::dsNullAsZero)) {
          display->DisplayStates.Exclude(TSDisplayState::dsNullAsZero);
        }
      }
    }
    FetcherParserVariables.push_back(std::move(variable));
  }
}

void TSFetcherParser::MakeVariableModelPile(TSFetcherParserVariable& AVariable, TSDisplay* AFound) {
  const TSDisplay* child = AFound->GetChildDisplay();
  if (!child) return;
  TSDataBlock* exclusive = ExclusiveDataBlock;
  const TSPile* model = child->Fetcher ? child->Fetcher->GetModelPile() : nullptr;
  if (model && model->DataBlock == exclusive) {
    AcquireEmptyPile(AVariable.ModelPile, *model);
  } else if (model) {
    // The child keeps piles over a lower block: one sub-pile of them per exclusive key.
    const TSValue* value = ParserFetcher->Display->GetValue();
    const auto* own = dynamic_cast<const TSQuantityValue*>(AFound->GetValue());
    AVariable.ModelPile = std::make_unique<TSPile>(
        exclusive, exclusive->KeyDataBlocks, value->GetExclusiveParams()->AggregationKind,
        own ? own->GetAggregationKind() : AFound->GetAggregationKind(), model->DataBlock, model->AggregationKind,
        model->KeyAggregationKind);
  } else {
    AVariable.ModelPile = std::make_unique<TSPile>(exclusive, exclusive->KeyDataBlocks, AFound->GetAggregationKind(),
                                                   AFound->GetAggregationKind());
  }
}

bool TSFetcherParser::CanSort() const {
  for (const auto& v : FetcherParserVariables)
    if (v->VariableDisplay && !v->VariableDisplay->CanSort()) return false;
  return true;
}

int TSFetcherParser::Frequency(int ARecordIndex) {
  const int* f = FFrequencyCache.Find(ARecordIndex);
  return f ? *f : 0;
}

void TSFetcherParser::EvaluateExpression(bool AIsPackRow, bool AIsPackPivot) {
  TSParserFetcher& f = *ParserFetcher;
  if (!Parser) {
    f.Buffer = 0;
    f.FetchFlags = {TSFetchFlag::ffUndefined};
    return;
  }
  TSFetchFlags flags;
  if (!FetcherParserVariables.empty()) flags.Include(TSFetchFlag::ffVirtual);
  // Operands of the fetcher's own real record are mostly plain cells of it: read straight.
  const TSDataBlock* block = f.Display->DataBlock;
  const quint8* record = AIsPackRow || AIsPackPivot ? nullptr : TSDisplay::RealRecord(block);
  for (const auto& variable : FetcherParserVariables) {
    TSDisplay* w = variable->VariableDisplay;
    if (!w || !w->CanFetch()) {
      flags.Include(TSFetchFlag::ffUndefined);
      break;
    }
    if (record && w->DataBlock == block)
      if (const quint8* value = w->PlainRecordValue(record)) {
        std::memcpy(variable->Buffer, value, sizeof(double));
        flags.Exclude(TSFetchFlag::ffVirtual);
        continue;
      }
    bool packRow = AIsPackRow, packPivot = AIsPackPivot;
    if ((packRow || packPivot) && variable->ParserVariable &&
        variable->ParserVariable->VariableLevelKind == TSVariableLevelKind::vlkLevelEntity) {
      // A value at another level of a pack: a level of another layer has one row for the
      // whole pack, read as it is; a level beside this one in its layer has no value there.
      const TSLevel* own = block ? block->Level : nullptr;
      const TSLevel* read = w->DataBlock ? w->DataBlock->Level : nullptr;
      if (own && read && own->Layer != read->Layer) {
        packRow = packPivot = false;
      } else if (read && read->IsOnSide()) {
        flags.Include(TSFetchFlag::ffUndefined);
        break;
      }
    }
    w->Fetch(packRow, packPivot, true);
    w->Unfetch();
    const TSFetchFlags wf = w->Fetcher->FetchFlags;  // CanFetch: it has a fetcher
    if (wf.Contains(TSFetchFlag::ffUndefined)) {
      flags.Include(TSFetchFlag::ffUndefined);
      break;
    }
    if (wf.Contains(TSFetchFlag::ffExtendedVirtual)) {
      flags = {TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
      break;
    }
    if (!wf.Contains(TSFetchFlag::ffNull)) {
      *variable->Buffer = w->AsDouble();
    } else if (w->DisplayStates.Contains(TSDisplayState::dsNullAsZero)) {
      *variable->Buffer = 0;
    } else {
      *variable->Buffer = std::numeric_limits<double>::quiet_NaN();
      flags.Include(TSFetchFlag::ffNull);
    }
    if (!wf.Contains(TSFetchFlag::ffVirtual)) flags.Exclude(TSFetchFlag::ffVirtual);
  }
  if (flags.Contains(TSFetchFlag::ffVirtual)) flags.Include(TSFetchFlag::ffNull);
  Parser->Evaluate(flags);
  f.Buffer = std::isfinite(Parser->Buffer) ? Parser->Buffer : 0;
  f.FetchFlags = Parser->FetchFlags;
  // A formula that divides by zero gives no infinity to show or sort: it is undefined.
  if (!std::isfinite(Parser->Buffer) && !f.FetchFlags.Contains(TSFetchFlag::ffNull))
    f.FetchFlags.Include(TSFetchFlag::ffUndefined);
}

void TSFetcherParser::InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool) {
  TSParserFetcher& f = *ParserFetcher;
  TSDisplay* display = f.Display;
  if (AIsPackRow || AIsPackPivot) {
    if (TSPack* pack = f.GetPack()) {
      f.Buffer = pack->RowFetchCache->Buffer;
      f.FetchFlags = pack->RowFetchCache->FetchFlags;
      return;
    }
    return EvaluateExpression(AIsPackRow, AIsPackPivot);
  }
  if (display->GetAggregationKind() == TSAggregationKind::dakCalc) return EvaluateExpression(false, false);
  if (IsVirtualRecord(display->DataBlock)) {
    f.Buffer = 0;
    f.FetchFlags = {TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
    return;
  }
  if (static_cast<TSQuantityDisplay*>(display)->AggregationLevelKind == TSAggregationLevelKind::alkExclusive)
    return AggregateExclusive();
  AggregateLower(AIsPackPivot);
}

void TSFetcherParser::AggregateLower(bool AIsPackPivot) {
  TSParserFetcher& f = *ParserFetcher;
  auto* display = static_cast<TSQuantityDisplay*>(f.Display);
  TSDisplay* child = display->GetChildDisplay();
  const auto undefined = [&] {
    f.Buffer = 0;
    f.FetchFlags = {TSFetchFlag::ffUndefined};
  };
  if (!child) return undefined();
  TSDataBlock* childBlock = child->DataBlock;
  TSChildWalkGuard guard(childBlock);
  childBlock->Synchronize();
  const TSAggregationKind kind = display->GetAggregationKind();
  double accumulator = kind == TSAggregationKind::dakMax   ? -std::numeric_limits<double>::max()
                       : kind == TSAggregationKind::dakMin ? std::numeric_limits<double>::max()
                                                           : 0.0;
  double count = 0;
  const bool rightLevel = childBlock->Level && childBlock->Level->DownLevel == nullptr;
  f.FetchFlags = {TSFetchFlag::ffNull};
  for (int r = childBlock->FirstRecordIndex; r <= childBlock->LastRecordIndex; ++r) {
    childBlock->GotoRecord(r, true);
    child->Fetch(false, AIsPackPivot, true);
    const TSFetchFlags cf = child->FetchFlags();
    if (cf.Contains(TSFetchFlag::ffUndefined)) return undefined();
    if (cf.Contains(TSFetchFlag::ffNull)) continue;
    const double v = child->AsDouble();
    switch (kind) {
      case TSAggregationKind::dakAvg: {
        double weight = 1;
        if (child->GetAggregationKind() == TSAggregationKind::dakAvg && !rightLevel) {
          if (TSFetcherParser* parser = child->Fetcher->GetFetcherParser(); parser && parser->FHasFrequencyCache) {
            weight = parser->Frequency(r);
          } else if (TSDisplay* frequency = child->Fetcher->GetFrequencyDisplay()) {
            frequency->Fetch(false, AIsPackPivot, true);
            weight = frequency->CanRead() ? std::trunc(frequency->AsDouble()) : 0;
          }
        }
        accumulator += v * weight;
        count += weight;
        break;
      }
      case TSAggregationKind::dakMax: accumulator = std::max(accumulator, v); break;
      case TSAggregationKind::dakMin: accumulator = std::min(accumulator, v); break;
      case TSAggregationKind::dakSum: accumulator += v; break;
      default: break;
    }
    f.FetchFlags.Exclude(TSFetchFlag::ffNull);
  }
  f.Buffer = 0;
  if (f.FetchFlags.Contains(TSFetchFlag::ffNull)) return;
  if (kind == TSAggregationKind::dakAvg) {
    // No counted child (all weights 0): there is no average, not an infinity.
    if (!CheckedDivide(accumulator, count, f.Buffer)) return undefined();
    if (display->DataBlock->CurrentRecordIndex >= 0)
      FFrequencyCache.Acquire(display->DataBlock->CurrentRecordIndex) = int(count);
    return;
  }
  f.Buffer = accumulator;
}

namespace {

// The value a display left, into a pile keyed by the current records of its key blocks;
// at the key that AKeyPile has just taken from them when there is one.
void SaveDisplayIntoPile(TSPile* APile, TSDisplay* ADisplay, const TSPile* AKeyPile) {
  const TSFetchFlags flags = ADisplay->FetchFlags();
  const double value = flags.Contains(TSFetchFlag::ffNull) ? 0 : ADisplay->AsDouble();
  if (AKeyPile)
    APile->SaveDoubleAtKeyOf(*AKeyPile, value, 1, flags);
  else
    APile->SaveDouble(value, 1, flags);
}

}  // namespace

void TSFetcherParser::AggregateExclusive() {
  TSParserFetcher& f = *ParserFetcher;
  TSDisplay* display = f.Display;
  TSDisplay* child = display->GetChildDisplay();
  TSPile* pile = f.GetCurrentPile();
  const int record = display->DataBlock->CurrentRecordIndex;
  f.Buffer = 0;
  // Without its child, its piles or a record of its own the value cannot be collected.
  if (!child || !pile || !ExclusiveDataBlock || !Parser || record < 0) {
    f.FetchFlags = {TSFetchFlag::ffUndefined};
    return;
  }
  for (const auto& variable : FetcherParserVariables) {
    variable->Tagged = false;
    variable->CurrentPile = nullptr;
    TSDisplay* w = variable->VariableDisplay;
    if (!w || !w->Fetcher) continue;
    const TSPile* model = w->Fetcher->GetModelPile();
    if (model && model->DataBlock == ExclusiveDataBlock) {
      // The operand keeps piles over the exclusive block itself: read them.
      w->Fetch(false, false, true);
      w->Unfetch();
      variable->CurrentPile = w->Fetcher->GetCurrentPile();
      continue;
    }
    auto* parserFetcher = dynamic_cast<TSParserFetcher*>(w->Fetcher.get());
    if (!variable->ModelPile || !parserFetcher) continue;
    if (!variable->PilesCache) variable->PilesCache = parserFetcher->AcquirePilesCache(ExclusiveDataBlock);
    variable->CurrentPile = variable->PilesCache->Acquire(record, *variable->ModelPile, variable->Tagged);
  }
  f.FetchFlags.Clear();
  TSDataBlock* childBlock = child->DataBlock;
  const bool childIsExclusive = childBlock == ExclusiveDataBlock;
  // What each variable reads at the child records does not change during the walk.
  for (const auto& variable : FetcherParserVariables) {
    TSDisplay* w = variable->Tagged ? variable->VariableDisplay : nullptr;
    TSDisplay* wc = w ? w->GetChildDisplay() : nullptr;
    variable->ChildDisplay = wc;
    variable->ChildParserFetcher =
        wc && !childIsExclusive ? dynamic_cast<TSParserFetcher*>(wc->Fetcher.get()) : nullptr;
  }
  const bool keyValuesComputed = childIsExclusive && ChildComputesKeyValues(child);
  // A child that would compute the formula from plain cells need not run for them.
  const bool childSkippable = keyValuesComputed && child->CanFetch();
  {
    TSChildWalkGuard guard(childBlock);
    childBlock->Synchronize();
    for (int r = childBlock->FirstRecordIndex; r <= childBlock->LastRecordIndex && r >= 0; ++r) {
      childBlock->GotoRecord(r, true);
      // Operands that are plain cells of the exclusive record itself are read straight.
      const quint8* record = childIsExclusive ? TSDisplay::RealRecord(childBlock) : nullptr;
      bool operandsPlain = record != nullptr;
      for (const auto& variable : FetcherParserVariables) {
        const TSDisplay* wc = variable->ChildDisplay;
        variable->RecordValue = record && wc && wc->DataBlock == childBlock ? wc->PlainRecordValue(record) : nullptr;
        operandsPlain = operandsPlain && variable->RecordValue;
      }
      if (childSkippable && operandsPlain) {
        // The child computes the formula from these very numbers: the key's value is the
        // formula's over them, evaluated once per key below, so the child need not run.
        pile->SaveDouble(std::numeric_limits<double>::quiet_NaN(), 1, {});
      } else {
        // A data cell's own exclusive piles were collected when the stack loaded: fetching
        // it reads them, and running its parser again would count its keys twice.
        child->Fetch(false, false, true);
        child->Unfetch();
        const TSFetchFlags cf = child->FetchFlags();
        if (cf.Contains(TSFetchFlag::ffUndefined)) f.FetchFlags.Include(TSFetchFlag::ffUndefined);
        // The key's value is the formula's, computed per key below; the child's own value
        // serves it when the key has no other record.
        if (childIsExclusive)
          pile->SaveDouble(keyValuesComputed ? child->AsDouble() : 1, 1, cf);
        else
          pile->MergePile(child->Fetcher ? child->Fetcher->GetCurrentPile() : nullptr);
      }
      for (const auto& variable : FetcherParserVariables) {
        if (!variable->Tagged || !variable->VariableDisplay) continue;
        TSDisplay* wc = variable->ChildDisplay;
        if (!wc) {
          f.FetchFlags.Include(TSFetchFlag::ffUndefined);
          continue;
        }
        if (const quint8* value = variable->RecordValue) {
          double x;
          std::memcpy(&x, value, sizeof x);
          variable->CurrentPile->SaveDoubleAtKeyOf(*pile, x, 1, {});
          continue;
        }
        wc->Fetch(false, false, true);
        wc->Unfetch();
        if (wc->FetchFlags().Contains(TSFetchFlag::ffUndefined)) {
          f.FetchFlags.Include(TSFetchFlag::ffUndefined);
          continue;
        }
        TSPile* current = variable->CurrentPile;
        TSPile* cached =
            variable->ChildParserFetcher ? variable->ChildParserFetcher->CachedPile(ExclusiveDataBlock, r) : nullptr;
        if (cached) {
          current->MergePile(cached);
        } else if (TSPile* lowerPile = wc->Fetcher->GetCurrentPile()) {
          if (lowerPile->DataBlock == ExclusiveDataBlock)
            current->MergePile(lowerPile);
          else
            current->SaveSubPile(lowerPile);
        } else {
          SaveDisplayIntoPile(current, wc, childIsExclusive ? pile : nullptr);
        }
      }
    }
  }
  for (const auto& variable : FetcherParserVariables)
    if (variable->Tagged && variable->CurrentPile) variable->CurrentPile->PrepareKeyDoubles();
  f.Buffer = EvaluatePiles(f.FetchFlags, keyValuesComputed);
}

bool TSFetcherParser::ChildComputesKeyValues(const TSDisplay* AChild) const {
  // A calculation computed per record (a cell's value was computed elsewhere).
  const auto* calc = dynamic_cast<const TSCalcFetcher*>(AChild->Fetcher.get());
  if (!Parser || !calc || AChild->GetAggregationKind() != TSAggregationKind::dakCalc) return false;
  const TSFetcherParser* own = calc->GetFetcherParser();
  if (!own || !own->Parser || own->FetcherParserVariables.size() != FetcherParserVariables.size()) return false;
  // The same formula: one parser, or two of one text (an expanded parser of a formula
  // without nested formulas) whose variables are bound by position below.
  if (own->Parser != Parser && own->Parser->GetExpressionText() != Parser->GetExpressionText()) return false;
  for (std::size_t i = 0; i < FetcherParserVariables.size(); ++i) {
    const TSFetcherParserVariable& variable = *FetcherParserVariables[i];
    // Every pile filled in this walk, from the very display the child reads.
    if (!variable.Tagged || !variable.ChildDisplay ||
        own->FetcherParserVariables[i]->VariableDisplay != variable.ChildDisplay)
      return false;
    // ... with its values: a display that keeps piles of its own fills the variable's
    // pile with them, and the key's operand is theirs.
    const TSFetcher* fetcher = variable.ChildDisplay->Fetcher.get();
    if (!fetcher || fetcher->GetModelPile() || fetcher->GetCurrentPile() ||
        (fetcher->RecordCell && fetcher->RecordCell->PileOffset >= 0))
      return false;
  }
  return true;
}

double TSFetcherParser::EvaluatePiles(TSFetchFlags& AFetchFlags, bool AKeyValuesComputed) {
  TSPile* pile = ParserFetcher->GetCurrentPile();
  const TSFetchFlags states{TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffVirtual};
  if (!pile || !Parser) {
    AFetchFlags = {TSFetchFlag::ffUndefined};
    return 0;
  }
  if (!AFetchFlags.Contains(TSFetchFlag::ffUndefined)) {
    AFetchFlags -= states;
    if (!FetcherParserVariables.empty()) AFetchFlags |= pile->FetchFlags & states;
  }
  if (AFetchFlags.Contains(TSFetchFlag::ffExtendedVirtual) || AFetchFlags.Contains(TSFetchFlag::ffUndefined)) {
    AFetchFlags.Include(TSFetchFlag::ffNull);
    if (AFetchFlags.Contains(TSFetchFlag::ffExtendedVirtual)) AFetchFlags.Include(TSFetchFlag::ffVirtual);
    return 0;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // The keys every operand pile holds: a computed key needs an operand from each.
  int operandKeys = AKeyValuesComputed ? pile->KeyCount() : 0;
  for (const auto& variable : FetcherParserVariables) {
    const TSPile* current = variable->CurrentPile;
    operandKeys = !current || current->IsUndefined() ? 0 : std::min(operandKeys, current->KeyCount());
  }
  for (int k = 0; k < pile->KeyCount(); ++k) {
    // The key's value was computed from these very operands of its only record when each
    // is a number of one record and the value a number too: nothing to evaluate.
    if (k < operandKeys && pile->KeyFrequency(k) == 1 && std::isfinite(pile->KeyBuffer(k))) {
      bool computed = true;
      for (const auto& variable : FetcherParserVariables) {
        TSPile* current = variable->CurrentPile;
        if (current->KeyFrequency(k) != 1 || !std::isfinite(current->KeyBuffer(k))) {
          computed = false;
          break;
        }
      }
      if (computed) continue;
    }
    TSFetchFlags flags;
    if (!FetcherParserVariables.empty()) flags.Include(TSFetchFlag::ffVirtual);
    for (const auto& variable : FetcherParserVariables) {
      TSPile* current = variable->CurrentPile;
      // A pile of other keys than the fetcher's (or none) gives no operand: undefined,
      // never a read beyond its keys.
      if (!current || current->IsUndefined() || k >= current->KeyCount()) {
        flags.Include(TSFetchFlag::ffUndefined);
        break;
      }
      const double x = current->KeyBuffer(k);
      if (!std::isinf(x)) flags.Exclude(TSFetchFlag::ffVirtual);
      if (std::isfinite(x)) {
        *variable->Buffer = x;
      } else if (variable->VariableDisplay &&
                 variable->VariableDisplay->DisplayStates.Contains(TSDisplayState::dsNullAsZero)) {
        *variable->Buffer = 0;
      } else {
        *variable->Buffer = nan;
        flags.Include(TSFetchFlag::ffNull);
      }
    }
    if (flags.Contains(TSFetchFlag::ffUndefined)) {
      AFetchFlags.Include(TSFetchFlag::ffUndefined);
      break;
    }
    Parser->Evaluate(flags);
    const TSFetchFlags result = Parser->FetchFlags;
    // A key whose formula divides by zero has no value to aggregate.
    const bool failed = result.Contains(TSFetchFlag::ffUndefined) ||
                        (!std::isfinite(Parser->Buffer) && !result.Contains(TSFetchFlag::ffNull));
    if (failed) {
      AFetchFlags.Include(TSFetchFlag::ffUndefined);
      break;
    }
    pile->SetKeyBuffer(k, result.Contains(TSFetchFlag::ffVirtual) ? infinity
                          : result.Contains(TSFetchFlag::ffNull)  ? nan
                                                                  : Parser->Buffer);
  }
  if (AFetchFlags.Contains(TSFetchFlag::ffUndefined)) {
    AFetchFlags.Include(TSFetchFlag::ffNull);
    return 0;
  }
  return pile->GetResult(AFetchFlags);
}
