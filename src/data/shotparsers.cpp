// The data parsers of a shot's stack: which blocks compute which calculated values per
// member of their exclusive level, which records the in-memory filters test, and what
// each parser reads (cells, piles of the exclusive level, or a sub-formula).
#include "data/shotparsers.h"

#include <stdexcept>

#include "data/datacell.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "data/pile.h"
#include "foundation/messages.h"
#include "repository/filter.h"
#include "repository/value.h"

// The kind of the seed is not compared. A season comparison plot can share value, season, interval
// and scenery with the plain quantity plot, and then the first in list order is returned.
TSPlot* FindPlot(const std::vector<std::unique_ptr<TSPlot>>& APlots, int ASeasonId, int AIntervalId,
                 const TSScenery* AScenery, const TSValue* AValue) {
  for (const auto& plot : APlots)
    if (plot->SeasonId == ASeasonId && plot->IntervalId == AIntervalId && plot->Scenery == AScenery &&
        plot->Seed && plot->Seed->Value == AValue)
      return plot.get();
  return nullptr;
}

// An average has two drafts on one plot, a frequency and a data one, so the plot alone does not
// identify the column; the test on drfkData picks the value itself.
TSDataCell* FindPlotDataCell(const TSDataBlock& ABlock, const TSPlot* APlot) {
  for (const auto& cell : ABlock.DataCells)
    if (cell->DataColumn && cell->DataColumn->Plot == APlot && cell->DataColumn->DraftKind == TSDraftKind::drfkData)
      return cell.get();
  return nullptr;
}

// The exclusive block is part of the key: the same value in the same slot needs one parser when it
// reads piles of an exclusive level and another when it reads plain cells.
TSDataParser* FindDataParser(const std::vector<TSDataParser*>& ADataParsers, const TSValue* AValue,
                             const TSDataBlock* AExclusiveDataBlock, int ASeasonId, int AIntervalId,
                             const TSScenery* AScenery) {
  for (TSDataParser* parser : ADataParsers)
    if (parser->Value == AValue && parser->ExclusiveDataBlock == AExclusiveDataBlock &&
        parser->SeasonId == ASeasonId && parser->IntervalId == AIntervalId && parser->Scenery == AScenery)
      return parser;
  return nullptr;
}

namespace {

// Formulas nested deeper than this read each other.
constexpr int MaxFormulaDepth = 64;

TSDataBlock* BlockOf(const TSDataStack& AStack, const TSLevelEntity* AEntity) {
  if (!AEntity) return nullptr;
  for (const auto& block : AStack.DataBlocks)
    if (block->LevelEntity == AEntity) return block.get();
  return nullptr;
}

// A value marked as calculated but without a built formula counts as not calculated, so callers
// may dereference the parser after this test.
bool IsCalculated(const TSValue* AValue) {
  return AValue && AValue->GetFunctionKind() == TSFunctionKind::fkCalc && AValue->GetValueParser() &&
         AValue->GetValueParser()->Parser;
}

class TSParserBuilder {
 public:
  TSParserBuilder(TSDataEngine& AEngine, TSDataStack& AStack) : E(AEngine), S(AStack) {}

  // The parser of a plot in a block's list, made on first use.
  TSDataParser* Acquire(std::vector<TSDataParser*>& AList, bool AIsFilter, const TSPlot* APlot, TSDataBlock* ABlock,
                        TSDataBlock* AExclusiveBlock) {
    // The plot must have a seed. Looking in AList first keeps one parser per key in each list, so
    // several filters on one plot end up on the same parser.
    TSValue* value = APlot->Seed->Value;
    if (TSDataParser* found =
            FindDataParser(AList, value, AExclusiveBlock, APlot->SeasonId, APlot->IntervalId, APlot->Scenery))
      return found;
    std::unique_ptr<TSDataParser> parser =
        AIsFilter ? std::make_unique<TSFilterDataParser>() : std::make_unique<TSDataParser>();
    // The cell may be null when the block has no column for the plot; for a filter that decides
    // below whether the formula has to be bound.
    parser->DataCell = FindPlotDataCell(*ABlock, APlot);
    if (!AIsFilter && parser->DataCell) parser->DataCell->DisplayStates.Include(TSDisplayState::dsHasExclusiveDataParser);
    parser->ExclusiveDataBlock = AExclusiveBlock;
    parser->IntervalId = APlot->IntervalId;
    parser->SeasonId = APlot->SeasonId;
    parser->Scenery = APlot->Scenery;
    parser->Value = value;
    // A tested value that has a cell of its own is read from it; only a formula without one
    // is computed from its operands.
    if (!AIsFilter || !parser->DataCell) Bind(*parser, ABlock, 0);
    TSDataParser* raw = parser.get();
    // The stack owns the parsers and the block lists hold plain pointers. Bind has already pushed
    // the sub-formula parsers, so they stand before the parser that reads them.
    S.DataParsers.push_back(std::move(parser));
    AList.push_back(raw);
    return raw;
  }

 private:
  // One variable per operand of the value's formula, reading the operand's cell in the
  // block (or its pile of the exclusive level), or a sub-formula of its own.
  void Bind(TSDataParser& AParser, TSDataBlock* ABlock, int ADepth) {
    if (!IsCalculated(AParser.Value)) return;
    // The outermost formula has depth 0, so 64 nested levels pass and the 65th throws. Formulas in
    // a cycle end here instead of exhausting the stack, and PrepareShotDataParsers turns the
    // exception into message 9525.
    if (ADepth > MaxFormulaDepth) throw std::runtime_error("formulas that read each other");
    const TSParser& formula = *AParser.Value->GetValueParser()->Parser;
    for (TSParserVariable* item : formula.ParserVariables) {
      auto variable = std::make_unique<TSDataParserVariable>();
      variable->ParserVariable = item;
      // Variables of other kinds have no operand, yet they still get an entry below, which keeps
      // DataParserVariables in step with the formula's own list.
      TSValue* operand = item->Kind == TSParserVariableKind::pvkValue ? item->Value : nullptr;
      if (operand) {
        variable->NullAsZero = operand->GetValueStates().Contains(TSValueState::vsNullAsZero);
        // Operands are looked up in the season, interval and scenery of the formula, so a formula
        // does not mix slots.
        const TSPlot* plot = FindPlot(E.Plots, AParser.SeasonId, AParser.IntervalId, AParser.Scenery, operand);
        TSDataCell* cell = plot ? FindPlotDataCell(*ABlock, plot) : nullptr;
        variable->DataCell = cell;
        if (cell) {
          if (cell->DisplayStates.Contains(TSDisplayState::dsExtended) && !AParser.Value->GetFamily() &&
              AParser.DataCell)
            AParser.DataCell->DisplayStates.Include(TSDisplayState::dsNotApplicable);
          // The pile is used only when the exclusive block's Id is greater than this block's. At
          // the exclusive level itself, or without an exclusive block, the operand is read from
          // the cell.
          if (AParser.ExclusiveDataBlock && AParser.ExclusiveDataBlock->Id > ABlock->Id)
            variable->ModelPile = cell->FindPile(AParser.ExclusiveDataBlock,
                                                 cell->DataColumn ? cell->DataColumn->ScalarDataBlock : nullptr);
        } else if (IsCalculated(operand)) {
          // The operand has no column in this block, so its own formula is bound here for the same
          // slot, one level deeper.
          auto sub = std::make_unique<TSDataParser>();
          sub->IntervalId = AParser.IntervalId;
          sub->SeasonId = AParser.SeasonId;
          sub->Scenery = AParser.Scenery;
          sub->Value = operand;
          Bind(*sub, ABlock, ADepth + 1);
          variable->Parser = sub.get();
          S.DataParsers.push_back(std::move(sub));
        }
      }
      AParser.DataParserVariables.push_back(std::move(variable));
    }
  }

  TSDataEngine& E;
  TSDataStack& S;
};

// Sets a filter parser from a request filter, once.
void SetFromFilter(TSFilterDataParser& AParser, const TSFilter& AFilter) {
  // foNotDefined marks a parser that is not set yet. Acquire can return one that a previous filter
  // has filled, and the first setting stays.
  if (AParser.FilterOperator != TSFilterOperator::foNotDefined) return;
  AParser.AllowNulls = AFilter.AllowNulls;
  AParser.ExcludeItems = AFilter.ExcludeItems;
  AParser.FilterOperator = AFilter.FilterOperator;
  bool isNull = false;
  AParser.Double1 = AFilter.AsConvertedDouble(0, 0, isNull);
  AParser.HasNullItem = isNull;
  switch (AFilter.FilterOperator) {
    case TSFilterOperator::foEqual:
    case TSFilterOperator::foNotEqual:
      // The loop starts again at item 0, so DoubleArray holds the complete list although Double1
      // already has the first item. Items 5, null and 7 give DoubleArray {5, 7} with HasNullItem
      // set.
      for (int i = 0; i < AFilter.GetItemCount(); ++i) {
        const double item = AFilter.AsConvertedDouble(0, i, isNull);
        if (isNull)
          AParser.HasNullItem = true;
        else
          AParser.DoubleArray.push_back(item);
      }
      break;
    case TSFilterOperator::foBetween:
    case TSFilterOperator::foFromEqualTo:
    case TSFilterOperator::foFromToEqual:
    case TSFilterOperator::foFromTo:
      // A range keeps item 0 in Double1 and item 1 in Double2; the operators left to the default
      // need Double1 alone.
      AParser.Double2 = AFilter.AsConvertedDouble(0, 1, isNull);
      break;
    default: break;
  }
}

// The record keeps only a value that is not null.
void SetNotNull(TSFilterDataParser& AParser) {
  if (AParser.FilterOperator != TSFilterOperator::foNotDefined) return;
  // "Not null" is written as "not equal" to a list whose single item is null, so it needs no
  // operator of its own.
  AParser.FilterOperator = TSFilterOperator::foNotEqual;
  AParser.HasNullItem = true;
}

}  // namespace

bool PrepareShotDataParsers(TSDataEngine& AEngine, TSDataStack& AStack, bool AApplyFilters,
                            const TSLevelEntity* ALastLevelEntity, const TSDataParserSorter& ASort) {
  try {
    TSParserBuilder builder(AEngine, AStack);
    // Filter parsers made per block and list, to be repeated above them in extended mode.
    std::vector<std::pair<TSDataBlock*, std::pair<int, const TSPlot*>>> made;
    // List 0 holds the request's filters and list 1 the not-null tests. The cast holds because
    // these lists are filled only here, with AIsFilter true. Each call is recorded in made, even
    // when Acquire returns an existing parser.
    const auto filterParser = [&](TSDataBlock* ABlock, int AList, const TSPlot* APlot) {
      auto* parser = static_cast<TSFilterDataParser*>(
          builder.Acquire(ABlock->FilterDataParsers[AList], true, APlot, ABlock, nullptr));
      made.push_back({ABlock, {AList, APlot}});
      return parser;
    };
    bool slaves = false;
    for (const auto& owned : AEngine.Plots) {
      const TSPlot* plot = owned.get();
      const TSSeed* seed = plot->Seed;
      const TSValue* value = seed->Value;
      if (seed->Kind == TSSeedKind::skQuantity && seed->Flags.Contains(TSSeedFlag::sfSlave)) slaves = true;
      const TSExclusiveParams* params = value && value->GetExclusive() ? value->GetExclusiveParams() : nullptr;
      if (params && seed->Flags.Contains(TSSeedFlag::sfExclusiveDataParser)) {
        TSDataBlock* levelBlock = BlockOf(AStack, params->LevelEntity);
        TSDataBlock* start = levelBlock;
        TSDataBlock* exclusiveBlock = nullptr;
        // An exclusive aggregation is computed from the top block downwards and reads the piles of
        // its level. The other kinds start at the level's own block and get no exclusive block.
        if (params->AggregationLevelKind == TSAggregationLevelKind::alkExclusive) {
          start = AStack.DataBlocks.empty() ? nullptr : AStack.DataBlocks.front().get();
          exclusiveBlock = levelBlock;
        }
        // Without its level in the stack the value has no member to be computed for.
        if (levelBlock)
          for (TSDataBlock* block = start; block && block->IsCompatible(value); block = block->ChildDataBlock)
            if (FindPlotDataCell(*block, plot))
              builder.Acquire(block->ExclusiveDataParsers, false, plot, block, exclusiveBlock);
      }
      // NewPlot in the planner sets pfFilterDataParser. A filter whose level has no block in the
      // stack is left out.
      if (AApplyFilters && plot->PlotFlags.Contains(TSPlotFlag::pfFilterDataParser))
        for (TSFilter* filter : plot->CustomFilters) {
          TSDataBlock* block = BlockOf(AStack, filter->LevelEntity ? filter->LevelEntity : ALastLevelEntity);
          if (block) SetFromFilter(*filterParser(block, 0, plot), *filter);
        }
    }
    if (AApplyFilters && slaves && AStack.DetailDataBlock) {
      for (const auto& owned : AEngine.Plots) {
        const TSPlot* plot = owned.get();
        const TSSeed* seed = plot->Seed;
        if (seed->Kind != TSSeedKind::skQuantity || seed->Flags.Contains(TSSeedFlag::sfSlave)) continue;
        TSDataBlock* block = AStack.DetailDataBlock;
        // In extended mode the test goes to the nearest block, from the detail upwards, whose mask
        // has all the seed's facts: for a seed mask of binary 011 a block with 001 is passed over
        // and one with 111 is taken. If none fits, the detail block stays.
        if (AEngine.ExtendedMode)
          for (TSDataBlock* b = block; b && b->LevelEntity; b = b->ParentDataBlock)
            if ((b->FactsMask & seed->FactsMask) == seed->FactsMask) {
              block = b;
              break;
            }
        // A quantity with neither a column nor a formula has nothing to test.
        if (!FindPlotDataCell(*block, plot) && !IsCalculated(seed->Value)) continue;
        SetNotNull(*filterParser(block, 1, plot));
      }
    }
    if (AApplyFilters && AEngine.ExtendedMode) {
      // filterParser appends to made, which would invalidate the iterators of a loop over it; the
      // copy also keeps the parsers added here from being walked again.
      const auto parsers = made;
      for (const auto& [block, item] : parsers)
        for (TSDataBlock* above = block->ParentDataBlock; above && above->LevelEntity; above = above->ParentDataBlock)
          SetNotNull(*filterParser(above, item.first, item.second));
    }
    // Sorting comes last because the steps above still add to the lists. An empty ASort leaves
    // them in the order of creation.
    for (const auto& block : AStack.DataBlocks) {
      if (!ASort) break;
      ASort(block->ExclusiveDataParsers);
      if (!AApplyFilters) continue;
      ASort(block->FilterDataParsers[0]);
      ASort(block->FilterDataParsers[1]);
    }
    return true;
  } catch (const std::exception&) {
    // Parsers added before the failure remain in the stack, so after false the stack is only
    // partly prepared.
    NotifyEvent(9525);
    return false;
  }
}
