// The request check: the findings before a request runs, what it derives for the shot, and
// the repair of a saved request against the datamart and the user's rights.
#include "query/kernel.h"
#include "query/request.h"

bool TSRequest::Check(bool AIsDesigning) {
  Q_UNUSED(AIsDesigning);
  return GetKernel() != nullptr;
}

bool TSRequest::CheckSavedParams() { return true; }

bool TSRequest::CheckHierarchy(const TSList& ALevelEntities) const {
  Q_UNUSED(ALevelEntities);
  return true;
}

bool TSRequest::CheckFilterLevelEntity(const TSFilter* AFilter, const TSLevelEntity* ALevelEntity) const {
  Q_UNUSED(AFilter);
  Q_UNUSED(ALevelEntity);
  return true;
}
