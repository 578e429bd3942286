// TSShot, the data engine that answers a response's request: it plans seeds, plots and
// unions from the request, and hands the response its data stacks per list of level
// entities. The base data engine writes and runs the SQL and loads the main stack.
#pragma once

#include "data/dataengine.h"
#include "data/datastack.h"
#include "foundation/datetime.h"
#include "foundation/list.h"

class TSResponse;

class TSShot : public TSDataEngine {
 public:
  explicit TSShot(TSResponse* AResponse = nullptr) : Response(AResponse) {}
  ~TSShot() override;

  TSResponse* Response;
  // The first interval that gets plots and unions: -1 while interval filters exist.
  qint8 FirstIntervalId = 0;
  bool HasIntervalFilters = false;

  bool HasTotals() const override { return true; }
  TSDataEngineKind Kind() const override { return TSDataEngineKind::dekShot; }
  // The stack of the shot's data for a list of level entities, made on first use.
  TSDataStack* AcquireDataStack(const TSList& ALevelEntities);
  using TSDataEngine::AcquireDataStack;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;
};
