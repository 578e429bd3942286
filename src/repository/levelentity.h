// The least of a level entity that the in-memory result store reads: the data type of
// its key, its parent entities and whether it has a lookup. The entity library
// completes it.
#pragma once

#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"

class TSLevelEntity : public TSObject {
 public:
  TSLevelEntity() = default;
  explicit TSLevelEntity(TSDataType ADataType, int ADataLength = 0) : DataType(ADataType), DataLength(ADataLength) {}

  TSDataType GetDataType() const { return DataType; }
  bool HasAsParent(const TSLevelEntity* AEntity) const;

  TSDataType DataType = TSDataType::dtInteger;
  // Characters of a text key (0 for other types).
  int DataLength = 0;
  // The entities whose keys, with this one's, identify a member (not owned).
  std::vector<TSLevelEntity*> ParentEntities;
  // A dimension whose dimension table is used as a lookup.
  bool IsDimension = false;
  bool HasLookup = false;
};
