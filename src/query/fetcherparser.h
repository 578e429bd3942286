// Calculated values at display level: a parsed formula bound to the displays of one data
// block and evaluated record by record, or the child display aggregated over the child
// records.
#pragma once

#include <memory>
#include <vector>

#include "data/pile.h"
#include "foundation/object.h"
#include "foundation/types.h"
#include "query/recordslots.h"

class TSDataBlock;
class TSDisplay;
class TSParser;
class TSParserFetcher;
class TSParserVariable;
class TSPile;

class TSFetcherParserVariable : public TSObject {
 public:
  double* Buffer = nullptr;
  TSPile* CurrentPile = nullptr;
  TSDisplay* DataBlockDisplay = nullptr;
  class TSFetcherParser* FetcherParser = nullptr;
  std::unique_ptr<TSPile> ModelPile;
  std::unique_ptr<TSPile> PackPivotPile;
  std::unique_ptr<TSPile> PackRowPile;
  TSParserVariable* ParserVariable = nullptr;
  // Not owned: the variable display's piles per record of the display's block.
  TSPilesCache* PilesCache = nullptr;
  bool Tagged = false;
  TSDisplay* VariableDisplay = nullptr;
  // For the walk of an exclusive collection: the display whose values of the child
  // records fill the variable's pile, and its fetcher when that keeps piles per record.
  TSDisplay* ChildDisplay = nullptr;
  TSParserFetcher* ChildParserFetcher = nullptr;
  // During that walk: the child display's value in the current child record when it is a
  // plain cell of it, else nullptr.
  const quint8* RecordValue = nullptr;
};

class TSFetcherParser : public TSObject {
 public:
  explicit TSFetcherParser(TSParserFetcher* AParserFetcher) : ParserFetcher(AParserFetcher) {}
  ~TSFetcherParser() override;

  // Binds a parser to the displays of the fetcher's block (see the binding rules).
  void InitParser(TSParser* AParser);
  void InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal);
  bool CanSort() const;
  // Evaluates the formula per key of the fetcher's current pile (the variables' current
  // piles give the operands) and answers the pile's aggregate. AKeyValuesComputed: a key
  // of one record whose operands are all numbers already holds the formula's value.
  double EvaluatePiles(TSFetchFlags& AFetchFlags, bool AKeyValuesComputed = false);
  // The frequency a lower average of a record was taken over (0 when not computed).
  int Frequency(int ARecordIndex);

  TSDataBlock* ExclusiveDataBlock = nullptr;
  std::vector<std::unique_ptr<TSFetcherParserVariable>> FetcherParserVariables;
  TSParser* Parser = nullptr;
  TSParserFetcher* ParserFetcher;

 private:
  void BindVariables();
  void EvaluateExpression(bool AIsPackRow, bool AIsPackPivot);
  void AggregateLower(bool AIsPackPivot);
  void AggregateExclusive();
  // Whether AChild, a display of the exclusive block, computes this formula from the
  // displays that fill the variables' piles: then its value of a record is the formula's
  // value of that record's key.
  bool ChildComputesKeyValues(const TSDisplay* AChild) const;
  // Gives a value variable found at the display's block the shape of its piles over the
  // exclusive block.
  void MakeVariableModelPile(TSFetcherParserVariable& AVariable, TSDisplay* AFound);
  // Filled by lower averages when first written, in chunks of records.
  TSRecordSlots<int> FFrequencyCache;
  bool FHasFrequencyCache = false;
};
