// TSShelf, the data engine that lists every member of a request's level entities for the
// shelf mode of response sheets. Shelves are kept by the grant and shared by its queries;
// here what a query gives and asks of one (its entity kind, request and levels, its kernel
// and last level, an open that finds members); its planning comes with the lookup and scan
// engines, and until then a shelf does not prepare.
#pragma once

#include "data/dataengine.h"
#include "foundation/types.h"

class TSGrant;
class TSKernel;
class TSRequest;

class TSShelf : public TSDataEngine {
 public:
  explicit TSShelf(TSGrant* AGrant = nullptr) : Grant(AGrant) {}

  // Not owned: the grant whose shelves list holds (and frees) the shelf.
  TSGrant* Grant;
  // ekDimension or ekPeriod: the kind of the levels listed.
  TSEntityKind EntityKind = TSEntityKind::ekDimension;
  // Not owned: the request whose filters and sceneries the shelf follows.
  TSRequest* Request = nullptr;

  // The request's kernel.
  TSKernel* GetKernel() const;
  // The last of the levels; nullptr without levels.
  TSLevelEntity* GetLevelEntity() const { return LevelEntities.empty() ? nullptr : LevelEntities.back(); }
  TSDataEngineKind Kind() const override { return TSDataEngineKind::dekShelf; }

 protected:
  // A shelf without members is of no use: opening it then fails, silently.
  bool InternalOpen() override;
};
