// The least of a level entity.
#include "repository/levelentity.h"

#include <algorithm>

bool TSLevelEntity::HasAsParent(const TSLevelEntity* AEntity) const {
  return std::find(ParentEntities.begin(), ParentEntities.end(), AEntity) != ParentEntities.end();
}
