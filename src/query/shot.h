// TSShot, the data engine that answers a response's request: it plans seeds, plots and
// unions from the request, and hands the response its data stacks per list of level
// entities. The base data engine writes and runs the SQL and loads the main stack.
#pragma once

#include "data/dataengine.h"
#include "data/datastack.h"
#include "foundation/datetime.h"
#include "foundation/list.h"
#include "query/storedrecount.h"

class TSResponse;

class TSShot : public TSDataEngine {
 public:
  explicit TSShot(TSResponse* AResponse = nullptr) : Response(AResponse) {}
  ~TSShot() override;

  TSResponse* Response;
  // The first interval that gets plots and unions: -1 while interval filters exist.
  qint8 FirstIntervalId = 0;
  bool HasIntervalFilters = false;
  // The counts of the recounts this shot's answer holds, one per list of levels and
  // quantities: made by the DBMS for a live shot, taken from its package for a packaged one,
  // which reads them in place of a recount. A package stores them with the shot's rows.
  std::vector<TSStoredRecount> StoredRecounts;

  bool HasTotals() const override { return true; }
  TSDataEngineKind Kind() const override { return TSDataEngineKind::dekShot; }
  // The description of the response's query.
  QString GetDescription() const override;
  // Plans seeds, plots and unions from the response's request.
  bool CreateSeeds() override;
  // The scenery time set's condition and SQL range of a union.
  QString GetTimeConditionText(const TSUnion& AUnion, const QString& AExpression) const override;
  bool GetUnionTimeRange(const TSUnion& AUnion, TDateTime& ABeginDate, TDateTime& AEndDate) const override;
  // The exclusive parsers of a stack and, when applied, the filters computed in memory.
  bool PrepareDataStackFilters(TSDataStack* ADataStack, bool AApplyFilters) override;
  // The key, system, counter, period, quantity, statistic and compare displays of a stack.
  bool InternalCreateDataStackDisplays(TSDataStack* ADataStack) override;
  // Asks the DBMS for the distinct counts of the stack's records above the level the
  // select grouped by, which no sum of the children's counts gives; a packaged shot reads
  // the counts its package stored instead, and leaves blank those it has none of. After a
  // failed recount (its message shown) no other is tried, and the counts stay undefined.
  void RecountDistinctValues(TSDataStack* ADataStack) override;
  // The stack of the shot's data for a list of level entities, made on first use.
  TSDataStack* AcquireDataStack(const TSList& ALevelEntities);
  using TSDataEngine::AcquireDataStack;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  // A shot that recounts for another: the request's data over these levels and values only.
  struct TSRecount {
    std::vector<TSLevelEntity*> LevelEntities;
    std::vector<TSEntity*> QuantityEntities;
  };
  std::unique_ptr<TSRecount> FRecount;
  // A recount failed: the user was told once, and the counts it would give stay undefined.
  bool FRecountFailed = false;

  class TSRequest* Request() const;
  // The recounts the package of the response's query stored with its shot; none for a
  // query in no package.
  std::vector<TSStoredRecount> PackagedRecounts() const;
  // Opens a recount of a packaged shot on the rows its package stored; false (the message
  // shown) for rows the stream engine cannot read or that do not fit the recount's columns.
  bool OpenStoredRecount(TSShot& ARecount, const TSStoredRecount& AStored);
  // Keeps the rows of a recount the DBMS made, for a package of this answer.
  void KeepRecount(const TSShot& ARecount);
  // Whether the request names the facts to plan over (a checked request does).
  bool CanPlan() const;
};
