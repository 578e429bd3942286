// TSShelf, the data engine that lists every member of a request's level entities for the
// shelf mode of response sheets. Shelves are kept by the grant and shared by its queries;
// a shelf plans one distinct select under the request's filters and the user's
// restrictions, over the dimension table's tree or, for periods, the lightest period table
// that reaches its levels, and its time condition covers every season of the request.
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
  // Any failure makes the plan fail without a message.
  bool CreateSeeds() override;
  // Every block's key display.
  bool InternalCreateDataStackDisplays(TSDataStack* ADataStack) override;
  // The time sets of every season of the request, joined with OR.
  QString GetTimeConditionText(const TSUnion& AUnion, const QString& AExpression) const override;

 protected:
  // A shelf without members is of no use: opening it then fails, silently.
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  bool PlanShelf();
};
