// The shot: its plan from the response's request, the time conditions of its sceneries'
// time sets, and its answer to the response.
#include "query/shot.h"

#include <QDateTime>

#include <algorithm>

#include "data/shotparsers.h"
#include "data/shotplan.h"
#include "foundation/messages.h"
#include "query/dataenginestream.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/package.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/fact.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/period.h"
#include "repository/value.h"

TSShot::~TSShot() = default;

// A shot without a response, or whose response has no query, falls back to the engine's own
// description.
QString TSShot::GetDescription() const {
  const TSQuery* query = Response ? Response->GetQuery() : nullptr;
  return query ? query->GetDescription() : TSDataEngine::GetDescription();
}

// Resets what the last plan and run left behind, so that the next open plans from interval 0 and
// may try recounts again after a failed one. StoredRecounts is not cleared here, because
// InternalOpen replaces it.
void TSShot::InternalClose() {
  TSDataEngine::InternalClose();
  FirstIntervalId = 0;
  HasIntervalFilters = false;
  FRecountFailed = false;
}

TSRequest* TSShot::Request() const { return Response ? Response->GetRequest() : nullptr; }

// Response is used without a test of its own because a request can only have been found through
// it.
bool TSShot::CanPlan() const {
  const TSRequest* request = Request();
  return request && request->Facts.Count() > 0 && Response->GetDatamart();
}

// Copies what the planner needs from the request into one input and leaves the planning to
// PlanShot. A recount takes the same route with its own levels and quantities, so it counts under
// the same sceneries, seasons and restrictions as the shot it serves.
bool TSShot::CreateSeeds() {
  TSRequest* request = Request();
  if (!request) return false;
  Datamart = Response->GetDatamart();
  TSShotPlanInput input;
  // A fact without a kernel includes nothing, so a recount drops it in the loop below.
  input.FactIncludes = [](TSFact* AFact, const TSEntity* AEntity) {
    const TSKernel* kernel = AFact ? AFact->GetKernel() : nullptr;
    return kernel && kernel->Includes(AEntity, false);
  };
  for (TSObject* item : request->Facts) {
    auto* fact = static_cast<TSFact*>(item);
    // A recount reads only the facts of the distinct counts it recounts: another fact would
    // have nothing to select.
    if (FRecount && std::none_of(FRecount->QuantityEntities.begin(), FRecount->QuantityEntities.end(),
                                 [&](const TSEntity* AEntity) { return input.FactIncludes(fact, AEntity); }))
      continue;
    input.Facts.push_back(fact);
  }
  if (FRecount) {
    // The slave quantities stay empty for a recount, which selects only the values it was made
    // for.
    input.ShotLevelEntities = FRecount->LevelEntities;
    input.QuantityEntities = FRecount->QuantityEntities;
  } else {
    for (TSObject* item : request->ShotLevelEntities)
      input.ShotLevelEntities.push_back(static_cast<TSLevelEntity*>(item));
    for (TSObject* item : request->QuantityEntities) input.QuantityEntities.push_back(static_cast<TSEntity*>(item));
    for (TSObject* item : request->SlaveQuantityEntities)
      input.SlaveQuantityEntities.push_back(static_cast<TSEntity*>(item));
  }
  // A recount takes the item filters only: those on quantities are computed in memory, and
  // a stack that has them is not recounted.
  for (TSObject* item : request->Filters) {
    auto* filter = static_cast<TSFilter*>(item);
    // An ordinary shot passes on every active filter. One without a value gets through for a
    // recount too, since its kind cannot be asked.
    if (filter->Active && (!FRecount || !filter->GetValue() || filter->GetValue()->Kind() == TSValueKind::vkItem))
      input.Filters.push_back(filter);
  }
  for (TSSceneryKind kind : EnumValues<TSSceneryKind>()) input.Sceneries[Ord(kind)] = request->Scenery(kind);
  // Finds a scenery's filter by the address of its value. The first active match wins, and a
  // missing scenery simply has none.
  input.SceneryFilter = [](TSScenery* AScenery, TSValue* AValue) -> TSFilter* {
    if (!AScenery) return nullptr;
    for (TSObject* item : AScenery->Filters) {
      auto* filter = static_cast<TSFilter*>(item);
      if (filter->Active && filter->GetValue() == AValue) return filter;
    }
    return nullptr;
  };
  input.SeasonCount = request->SeasonCount;
  input.IntervalCount = request->IntervalCount;
  input.PrimarySeasonOnly = request->Options.Contains(TSRequestOption::roPrimarySeasonOnly);
  input.FilterModeDouble = request->FilterMode == TSFilterMode::fmDouble;
  input.LastYear = request->PeriodMode == TSPeriodMode::pmLastYear;
  input.SeasonCompare = request->HasSeasonCompare();
  const TSKernel* kernel = Response->GetKernel();
  input.Historical = kernel && kernel->IsHistorical();
  if (TSPeriod* scale = request->GetScalePeriod()) input.ScalePeriodValue = scale->GetValue();
  // The user's restrictions narrow every request made under the grant.
  if (const TSQuery* query = Response->GetQuery())
    if (const TSGrant* grant = query->GetGrant(); grant && grant->GrantParams)
      for (TSObject* item : grant->GrantParams->RestrictionFilters)
        input.RestrictionFilters.push_back(static_cast<TSFilter*>(item));
  // Without a datamart both pointers are null, and only a structural open can then allow clusters.
  // Otherwise a disabled database allows them, or an engine whose format version reaches the
  // limit: 7000000 passes, 6999999 does not.
  const TSDatabase* database = Datamart ? Datamart->Database.get() : nullptr;
  const TSDatabaseEngine* engine = database ? database->DatabaseEngine() : nullptr;
  input.AllowClusters = StructuralOpen() || (database && database->States.Contains(TSObjectState::osDisabled)) ||
                        (engine && engine->FileFormatVersion >= 7000000);
  QString error;
  bool relational = false;
  if (PlanShot(*this, input, FirstIntervalId, error, relational)) return true;
  // A relational failure is reported with the text the planner left in error; any other failure
  // names the query instead.
  if (relational)
    NotifyEvent(9522, {error});
  else
    NotifyEvent(9521, {GetDescription()});
  return false;
}

// Unlike the shelf, which joins all seasons, this covers just the season and interval of the one
// union. The empty text means no time condition.
QString TSShot::GetTimeConditionText(const TSUnion& AUnion, const QString& AExpression) const {
  const auto* scenery = AUnion.Scenery;
  if (!scenery || !scenery->TimeSet || !AUnion.TimeEntity) return {};
  return scenery->TimeSet->AsSQLText(AUnion.TimeEntity, AExpression, AUnion.SeasonId, AUnion.IntervalId);
}

bool TSShot::GetUnionTimeRange(const TSUnion& AUnion, TDateTime& ABeginDate, TDateTime& AEndDate) const {
  const TSRequest* request = Request();
  if (!AUnion.Scenery || !AUnion.TimeEntity || !request) return false;
  const TSTimeRange range = AUnion.Scenery->TimeSet->GetSQLTimeRange(AUnion.TimeEntity->GetPeriod(),
                                                                      request->IntervalPeriod, AUnion.SeasonId,
                                                                      AUnion.IntervalId);
  // A range open at either end has no dates to give, so the caller gets false and both output
  // dates stay untouched.
  if (range.BeginDateTime == NullDateTime || range.EndDateTime == NullDateTime) return false;
  // The SQL range ends before its end; a spanning holds whole days up to its last one.
  ABeginDate = range.BeginDateTime;
  // A day counts as 1.0, so this takes off one millisecond: a range that ends on 1 May at 0:00 now
  // ends on 30 April at 23:59:59.999.
  AEndDate = range.EndDateTime - 1.0 / 86400000.0;
  return true;
}

bool TSShot::PrepareDataStackFilters(TSDataStack* ADataStack, bool AApplyFilters) {
  const TSRequest* request = Request();
  // LastObject is asked only of a list that has entries; without levels the parsers are prepared
  // with nullptr.
  const auto* last = request && request->LevelEntities.Count() > 0
                         ? static_cast<const TSLevelEntity*>(request->LevelEntities.LastObject())
                         : nullptr;
  return PrepareShotDataParsers(*this, *ADataStack, AApplyFilters, last, SortDataParsers);
}

std::vector<TSStoredRecount> TSShot::PackagedRecounts() const {
  const TSQuery* query = Response ? Response->GetQuery() : nullptr;
  const TSPackage* package = query ? query->Package : nullptr;
  if (!package) return {};
  // Searched from the back, so when a package holds several shot streams the one added last
  // supplies the counts.
  for (auto stream = package->DataEngineStreams.rbegin(); stream != package->DataEngineStreams.rend(); ++stream)
    if ((*stream)->DataEngineKind == TSDataEngineKind::dekShot) return (*stream)->Recounts;
  return {};
}

bool TSShot::InternalOpen() {
  // A copy: the package empties its streams when it stores them again from this shot.
  StoredRecounts = FRecount ? std::vector<TSStoredRecount>() : PackagedRecounts();
  // A request without facts (not checked yet) answers with an empty main stack.
  if (!CanPlan()) {
    // Nothing was run, so the current time stands in for the time of execution.
    ExecutionDateTime = FromQDateTime(QDateTime::currentDateTime());
    DataStacks.push_back(std::make_unique<TSDataStack>(this));
    // DataStack only points at the main stack; DataStacks owns it.
    DataStack = DataStacks.back().get();
    return true;
  }
  // An empty answer is still a success here, unlike on a shelf. The message about it is kept from
  // structural opens and from recounts, which run on behalf of another shot.
  if (!TSDataEngine::InternalOpen()) return false;
  if (RecordCount() == 0 && !StructuralOpen() && !FRecount) NotifyEvent(6101);
  return true;
}

TSDataStack* TSShot::AcquireDataStack(const TSList& ALevelEntities) {
  std::vector<TSLevelEntity*> entities;
  for (TSObject* item : ALevelEntities) entities.push_back(static_cast<TSLevelEntity*>(item));
  // A planned shot leaves the search to the base engine. The rest serves a shot without unions,
  // such as the one InternalOpen answers with an empty main stack.
  if (!Unions.empty()) return TSDataEngine::AcquireDataStack(entities, int(entities.size()), false);
  for (const auto& stack : DataStacks)
    if (stack->LevelEntities == entities) return stack.get();
  // The main stack has no levels until loaded: it takes the first list asked for.
  if (DataStack && DataStack->LevelEntities.empty() && DataStack->DataBlocks.empty()) {
    // The main stack is claimed once. Later lists get stacks of their own, and as lists are
    // compared in order, the same two levels the other way round count as a different list.
    DataStack->LevelEntities = entities;
    return DataStack;
  }
  DataStacks.push_back(std::make_unique<TSDataStack>(this));
  DataStacks.back()->LevelEntities = entities;
  return DataStacks.back().get();
}
