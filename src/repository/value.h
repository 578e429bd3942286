// The least of a value that the in-memory result store reads: its kind, its aggregate
// function, its exclusive parameters and its states. The entity library completes it.
#pragma once

#include "foundation/object.h"
#include "foundation/types.h"
#include "repository/measure.h"

class TSLevelEntity;

class TSValue : public TSObject {
 public:
  TSValueKind Kind = TSValueKind::vkQuantity;
  TSFunctionKind FunctionKind = TSFunctionKind::fkSum;
  bool Exclusive = false;
  TSExclusiveParams ExclusiveParams;
  // The level entity a scalar (count-distinct) value counts.
  TSLevelEntity* ScalarLevelEntity = nullptr;
  TSValueStates ValueStates;
};
