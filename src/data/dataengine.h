// The least of a data engine and of its data parsers that the in-memory result store
// needs: the engine's mode and main stack, the kernel's order of level entities, and
// the data parsers evaluated while a stack loads. The data-engine issue completes them.
#pragma once

#include <memory>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"
#include "repository/entityparser.h"
#include "repository/measure.h"

class TSDataBlock;
class TSDataCell;
class TSDataStack;
class TSLevelEntity;
class TSPile;
class TSValue;

class TSDataEngine : public TSObject {
 public:
  ~TSDataEngine() override;

  // Whether AHigherEntity groups ALowerEntity, as the engine's kernel answers it; without
  // a kernel, as the entity itself answers it.
  virtual bool IsHigherEntity(const TSLevelEntity* ALowerEntity, const TSLevelEntity* AHigherEntity,
                              bool AIncludeLower) const;

  int ClusterCount = 0;
  // The main stack, loaded from the DBMS (also in DataStacks).
  TSDataStack* DataStack = nullptr;
  std::vector<std::unique_ptr<TSDataStack>> DataStacks;
  bool ExtendedMode = false;
};

// One operand of a data parser.
class TSDataParserVariable : public TSObject {
 public:
  TSPile* CurrentPile() const;

  TSDataCell* DataCell = nullptr;
  TSPile* ModelPile = nullptr;
  bool NullAsZero = false;
  // A sub-parser whose last result is the input (instead of the cell).
  class TSDataParser* Parser = nullptr;
  // The value slot of the expression variable this operand feeds.
  double Buffer = 0;
};

// Computes one value of a data block from other cells while the block loads.
class TSDataParser : public TSObject {
 public:
  ~TSDataParser() override;

  // The value parser of Value over the variables' buffers, with the fetch flags as input
  // and output (the rules of the expression parser's Evaluate); the data-engine issue
  // gives it the value's parser. Without one the result is 0 with ffNull.
  virtual double Evaluate(TSFetchFlags& AFetchFlags);

  TSDataCell* DataCell = nullptr;
  std::vector<std::unique_ptr<TSDataParserVariable>> DataParserVariables;
  TSDataBlock* ExclusiveDataBlock = nullptr;
  TSValue* Value = nullptr;
  // The last result and its flags (a sub-parser's input to its caller).
  double Buffer = 0;
  TSFetchFlags FetchFlags;
};

// A filter tested on every record when it is closed.
class TSFilterDataParser : public TSDataParser {
 public:
  bool AllowNulls = false;
  double Double1 = 0;
  double Double2 = 0;
  std::vector<double> DoubleArray;
  bool ExcludeItems = false;
  TSFilterOperator FilterOperator = TSFilterOperator::foNotDefined;
  bool HasNullItem = false;
};
