// The request check: the findings before a request runs, what it derives for the shot
// (intervals, facts, the levels the shot aggregates on), and the repair of a saved request
// against the datamart and the user's rights.
#include <algorithm>

#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "query/checkprefs.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/request.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/value.h"
#include "repository/warning.h"

namespace {

// Range-for only: the typed lists' iterators are not standard ones.
template <class L, class F>
bool AnyOf(const L& AList, F AFunction) {
  for (auto* item : AList)
    if (AFunction(item)) return true;
  return false;
}
// An empty list yields true, so a caller for whom "no items" must fail has to test for emptiness
// itself, as CheckMeasureLevels does.
template <class L, class F>
bool AllOf(const L& AList, F AFunction) {
  return !AnyOf(AList, [&](auto* AItem) { return !AFunction(AItem); });
}
template <class L, class F>
bool NoneOf(const L& AList, F AFunction) {
  return !AnyOf(AList, AFunction);
}

// Ends a check silently (an error while a query file is saved).
struct TSCheckAbort {};

// Null for an object of another class, and for null itself; AddMeasureFacts and the other measure
// walks accept that null, so mixed lists can be passed through without a test.
const TSMeasure* AsMeasure(const TSObject* AObject) { return dynamic_cast<const TSMeasure*>(AObject); }
TSLevelEntity* AsLevel(TSObject* AObject) { return dynamic_cast<TSLevelEntity*>(AObject); }

// The facts of the kernel that serve a measure: its family's, or its base measures', recursively.
void AddMeasureFacts(const TSKernel& AKernel, const TSMeasure* AMeasure, TSList& AFacts, int ADepth = 0) {
  // The depth limit ends the recursion when calculated measures refer to each other in a circle.
  if (!AMeasure || ADepth > 64) return;
  // A calculated measure contributes only through its base measures; its own family is not looked
  // up.
  if (AMeasure->CalcParams) {
    for (TSObject* base : AMeasure->CalcParams->Measures) AddMeasureFacts(AKernel, AsMeasure(base), AFacts, ADepth + 1);
    return;
  }
  if (TSFact* fact = FindFactByFamily(&AKernel.Facts, AMeasure->Family)) AFacts.AddUnique(fact);
}

// Asks the kernel the fact itself belongs to, not the request's kernel. An object that is no fact,
// or a fact without a kernel, includes nothing.
bool FactIncludes(const TSObject* AFact, const TSEntity* AEntity, bool AAllowExtendedMode) {
  const auto* fact = dynamic_cast<const TSFact*>(AFact);
  const TSKernel* kernel = fact ? fact->GetKernel() : nullptr;
  return kernel && kernel->Includes(AEntity, AAllowExtendedMode);
}

// Entity order: an entity after its parents, otherwise by code ignoring case.
void SortInEntityOrder(TSList& AList) {
  AList.Sort([](TSObject* A, TSObject* B) {
    return QString::compare(static_cast<TSEntity*>(A)->GetCode(), static_cast<TSEntity*>(B)->GetCode(),
                            Qt::CaseInsensitive);
  });
  // Each entity moves behind the last of its parents in the list (bounded: a cycle stops).
  for (int pass = 0, moved = 1; moved && pass < AList.Count(); ++pass) {
    moved = 0;
    for (int i = 0; i < AList.Count(); ++i) {
      const auto* entity = static_cast<TSEntity*>(AList[i]);
      // Searching from the end finds the last parent at once: in [A, B, C], where A has C as
      // parent, A moves to give [B, C, A]. B then slides into slot i and is passed over in this
      // round, which the further pass forced by moved makes good.
      for (int j = AList.Count() - 1; j > i; --j)
        if (entity->HasAsParent(static_cast<TSEntity*>(AList[j]))) {
          AList.Move(i, j);
          moved = 1;
          break;
        }
    }
  }
}

// Appends the direct parents of the listed entities that are neither request levels nor listed.
void AddParents(TSList& AList, const TSList& ALevels) {
  // The count is taken before anything is appended, so the added parents are not themselves
  // expanded and grandparents stay out.
  const int count = AList.Count();
  for (int i = 0; i < count; ++i)
    if (auto* level = AsLevel(AList[i]); level && level->ParentEntities)
      for (TSLevelEntity* parent : *level->ParentEntities)
        if (!ALevels.Contains(parent) && !AList.Contains(parent)) AList.Add(parent);
}

QString Quoted(const QString& AText) { return u'\'' + AText + u'\''; }

// "'a', 'b' e 'c'".
QString JoinMeasures(const TSList& AMeasures) {
  QStringList texts;
  for (TSObject* item : AMeasures) texts << Quoted(static_cast<TSMeasure*>(item)->GetDescription());
  // No measure gives an empty text and a single one stands alone, so takeLast below never meets an
  // empty list.
  if (texts.size() < 2) return texts.join(QString());
  const QString last = texts.takeLast();
  return texts.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

// One object serves one check. Run drives the steps, which write their results straight into the
// request and depend on their order: CheckTime reads the interval count, and CheckCounters and
// CheckExclusives read the facts collected before them.
class TSRequestChecker {
 public:
  TSRequestChecker(TSRequest& ARequest, bool AIsDesigning) : R(ARequest), FIsDesigning(AIsDesigning) {}

  bool Run();

 private:
  void Report(int AId, const QStringList& AArgs = {});
  void CheckIntervals();
  void CheckTime();
  void CheckMeasureLevels();
  void CheckCounters();
  void CheckExclusives();
  void CheckFilters();
  bool MeasureFailsPlacement(const TSMeasure* AMeasure, int APlacement, int ADepth = 0) const;

  TSRequest& R;
  const TSKernel* K = nullptr;
  bool FIsDesigning;
  // Stays false while a query file is open in structural mode, so findings are then not added to
  // the request's warnings.
  bool FListed = false;
  bool FShowErrors = false;
  bool FShowWarnings = false;
  bool FErrorShown = false;
  // Every kind reported, whether or not it was listed or shown; Run decides its result from this,
  // so hiding errors in the preferences does not let a faulty request pass.
  TSSet<TSEventKind> FRaised;
};

void TSRequestChecker::Report(int AId, const QStringList& AArgs) {
  auto warning = std::make_unique<TSWarning>(quint16(AId), AArgs);
  // Copied out first because the warning may be handed over to the request's list below.
  const TSEventKind kind = warning->EventKind;
  FRaised.Include(kind);
  if (FListed && ((kind == TSEventKind::ekError && FShowErrors) || (kind == TSEventKind::ekWarning && FShowWarnings)))
    R.Warnings.Add(warning.release());
  if (kind != TSEventKind::ekError) return;
  // In structural mode the first error ends the whole check by exception, which Run catches.
  // Otherwise checking goes on, so several errors can be listed while only the first one is
  // notified, and none while designing.
  if (StructuralOpen()) throw TSCheckAbort();
  if (!FIsDesigning && !FErrorShown) {
    FErrorShown = true;
    NotifyEvent(AId, AArgs);
  }
}

void TSRequestChecker::CheckIntervals() {
  R.IntervalKinds = {};
  R.IntervalPeriods.fill(nullptr);
  TSPeriod* split = R.IntervalPeriod;
  // Without a splitting period the request is one interval, no interval kinds are set, and the
  // request slot holds the scale period itself.
  if (!split) {
    R.IntervalCount = 1;
    R.IntervalPeriods[Ord(TSIntervalKind::ikRequest)] = R.GetScalePeriod();
    return;
  }
  R.IntervalPeriods[Ord(TSIntervalKind::ikRequest)] = split;
  for (TSObject* item : R.ScalePeriods) {
    auto* period = static_cast<TSPeriod*>(item);
    // Gets its value from PeriodScaleToIntervalKind and is used only when that succeeds; periods
    // without a matching kind are skipped.
    TSIntervalKind kind;
    if (period == split || !period->Includes(split, true) || !PeriodScaleToIntervalKind(period->PeriodScale, kind))
      continue;
    R.IntervalKinds.Include(kind);
    R.IntervalPeriods[Ord(kind)] = period;
  }
  R.IntervalPeriods[Ord(TSIntervalKind::ikTotal)] = R.GetScalePeriod();
  R.IntervalKinds.Include(TSIntervalKind::ikTotal);
  const TSTimeRange range = R.PrimaryScenery()->TimeSet->GetRequestTimeRange(0);
  int count = 1;
  if (!IsNullDateTime(range.BeginDateTime))
    count = PeriodsBetween(split->PeriodScale, split->GetBeginMonth(), split->GetBeginOfWeek(),
                           DateOf(range.BeginDateTime), DateOf(range.EndDateTime));
  // The count stays between 1 and 127. A split into 365 days becomes 127, which is still above the
  // 36 that CheckTime tolerates, so the cut does not hide an excessive split; zero or less becomes
  // 1.
  R.IntervalCount = std::clamp(count, 1, 127);
}

void TSRequestChecker::CheckTime() {
  const TSPeriod* scale = R.GetScalePeriod();
  for (const TSSceneryKind kind : {TSSceneryKind::scPrimary, TSSceneryKind::scSecondary}) {
    const TSScenery* scenery = R.Scenery(kind);
    if (!scenery) continue;
    const bool primary = kind == TSSceneryKind::scPrimary;
    const TSTimeSet& timeSet = *scenery->TimeSet;
    if (timeSet.Flags.Contains(TSTimeSetFlag::tsfSelected)) {
      if (!StructuralOpen()) {
        const int availability = timeSet.GetSelectionDataAvailability(0);
        if (availability == 0) Report(primary ? 8501 : 8502);
        if (availability == 1) Report(primary ? 8504 : 8505);
      }
      for (TSObject* item : R.LevelEntities) {
        const auto* period = dynamic_cast<const TSPeriod*>(item);
        // Only period levels not included in the scale period need the test below; without a scale
        // period every period level is tested.
        if (!period || (scale && scale->Includes(period, false))) continue;
        const TDateTime begin = timeSet.SelectionBeginDate();
        const TDateTime end = timeSet.SelectionEndDate();
        const int beginMonth = period->GetBeginMonth();
        const int beginOfWeek = period->GetBeginOfWeek();
        // The selection must cover whole periods of the level. With a month level, 10 March to 20
        // April fails because the month of the first date begins on 1 March; 1 March to 30 April
        // passes.
        if (DateOf(FirstDateOfPeriod(begin, period->PeriodScale, beginMonth, beginOfWeek)) != begin ||
            DateOf(LastDateOfPeriod(end, period->PeriodScale, beginMonth, beginOfWeek)) != end)
          Report(primary ? 8507 : 8508, {period->GetDescription()});
      }
    } else if (primary || R.PeriodMode == TSPeriodMode::pmCustom) {
      Report(primary ? 9801 : 9802);
    }
  }
  if (R.IntervalCount > 36) Report(9807);
  if (StructuralOpen() || !R.SeasonPeriod) return;
  // Two stands for nothing to report. The loops keep the worst availability over both sceneries
  // and stop at 0, so the seasons together give at most one finding: 2 and 1 end as 1 and report
  // 8506. Season 0 was already judged above.
  int lowest = 2;
  for (const TSSceneryKind kind : {TSSceneryKind::scPrimary, TSSceneryKind::scSecondary}) {
    const TSScenery* scenery = R.Scenery(kind);
    if (!scenery || (kind == TSSceneryKind::scSecondary && R.Options.Contains(TSRequestOption::roPrimarySeasonOnly)))
      continue;
    for (int season = 1; season < R.SeasonCount && lowest > 0; ++season)
      lowest = std::min(lowest, scenery->TimeSet->GetSelectionDataAvailability(season));
  }
  if (lowest == 0) Report(8503);
  if (lowest == 1) Report(8506);
}

void TSRequestChecker::CheckMeasureLevels() {
  for (TSObject* item : R.QuantityEntities) {
    const TSMeasure* measure = AsMeasure(item);
    if (!measure) continue;
    TSList facts(false);
    AddMeasureFacts(*K, measure, facts);
    // One request level must be included by every fact of the measure. If a calculated measure
    // rests on facts F1 and F2, a level known only to F1 does not serve it, while a level known to
    // both does.
    const bool served = AnyOf(R.LevelEntities, [&](TSObject* level) {
      return AllOf(facts,
                         [&](TSObject* fact) { return FactIncludes(fact, static_cast<TSEntity*>(level), false); });
    });
    // The emptiness test is needed because a measure without facts passes AllOf for each level and
    // would otherwise count as served.
    if (served && !facts.IsEmpty()) continue;
    if (measure->Dimension)
      Report(9819, {measure->GetDescription(), measure->Dimension->GetDescription()});
    else
      Report(9818, {measure->GetDescription()});
  }
}

void TSRequestChecker::CheckCounters() {
  for (TSObject* item : R.QuantityEntities) {
    const TSLevelEntity* counter = AsLevel(item);
    if (!counter) continue;
    // A counter covered by a fact already collected needs no further one. Facts added for an
    // earlier counter in this loop count here too.
    if (AnyOf(R.Facts, [&](TSObject* fact) { return FactIncludes(fact, counter, false); }))
      continue;
    TSList candidates(false);
    for (TSObject* fact : K->Facts) {
      if (!FactIncludes(fact, counter, false)) continue;
      if (AnyOf(R.LevelEntities,
                      [&](TSObject* level) { return FactIncludes(fact, static_cast<TSEntity*>(level), false); }))
        candidates.Add(fact);
    }
    // Only an unambiguous fact is added, one that includes the counter and at least one request
    // level. With no candidate, or with two or more, nothing is chosen and the counter is
    // reported.
    if (candidates.Count() == 1)
      R.Facts.AddUnique(candidates[0]);
    else
      Report(9813, {counter->GetDescription()});
  }
}

void TSRequestChecker::CheckExclusives() {
  // Here extended mode is allowed, and one including fact is enough for each level.
  for (TSObject* level : R.LevelEntities)
    if (NoneOf(R.Facts,
                     [&](TSObject* fact) { return FactIncludes(fact, static_cast<TSEntity*>(level), true); }))
      Report(9822, {static_cast<TSEntity*>(level)->GetDescription()});

  // Scalars are levels that measures need for their scalar step and may have to join the shot;
  // extras are the levels that do join it. RequiredLast holds the levels that tolerate none below
  // them, and needing the top measures that demand this.
  TSList scalars(false), extras(false), requiredLast(false), needing(false);
  // Exclusive measures met under each top measure, with the top measure they report under.
  std::vector<std::pair<const TSMeasure*, const TSMeasure*>> exclusives;
  const std::function<void(const TSMeasure*, const TSMeasure*, int)> walk = [&](const TSMeasure* AMeasure,
                                                                                const TSMeasure* ATop, int ADepth) {
    if (!AMeasure || ADepth > 64) return;
    const TSExclusiveParams* params = AMeasure->ExclusiveParams.get();
    if ((params || AMeasure->Options.Contains(TSMeasureOption::moLocalCountDistinct)) && AMeasure->ScalarLevelEntity)
      scalars.AddUnique(AMeasure->ScalarLevelEntity);
    if (params) {
      exclusives.emplace_back(AMeasure, ATop);
      if (!params->AllowLowers && params->LevelEntity) {
        requiredLast.AddUnique(params->LevelEntity);
        needing.AddUnique(const_cast<TSMeasure*>(ATop));
      }
      // An exclusive level missing from the request is added to the shot for the alkExclusive
      // kind; for the other kinds the user must request it, so it is reported.
      if (params->LevelEntity && !R.LevelEntities.Contains(params->LevelEntity)) {
        if (params->AggregationLevelKind == TSAggregationLevelKind::alkExclusive)
          extras.AddUnique(params->LevelEntity);
        else
          Report(9815, {AMeasure->GetDescription(), params->LevelEntity->GetDescription()});
      }
    }
    if (AMeasure->CalcParams)
      for (TSObject* base : AMeasure->CalcParams->Measures) walk(AsMeasure(base), ATop, ADepth + 1);
  };
  for (TSObject* item : R.QuantityEntities)
    if (const TSMeasure* measure = AsMeasure(item)) walk(measure, measure, 0);

  // Set only when the measures agree on a single last level. If they name two or more, the
  // conflict is reported at once and the placement check at the end is skipped.
  TSLevelEntity* notedLast = nullptr;
  if (requiredLast.Count() == 1) notedLast = AsLevel(requiredLast[0]);
  if (requiredLast.Count() > 1) Report(9816, {JoinMeasures(needing)});

  AddParents(scalars, R.LevelEntities);
  SortInEntityOrder(scalars);
  AddParents(extras, R.LevelEntities);
  // Levels already in the request or among the extras need no decision. Running backwards keeps
  // the remaining indexes valid after a deletion.
  for (int i = scalars.Count() - 1; i >= 0; --i)
    if (R.LevelEntities.Contains(scalars[i]) || extras.Contains(scalars[i])) scalars.Delete(i);

  const TSObject* requestLast = R.LevelEntities.LastObject();
  // A scalar level is left out as long as IsHigherEntity(x, level) holds for every request level
  // and extra. An added extra can break that for a scalar already passed over, so the search
  // repeats until a round changes nothing; each change removes one scalar, so it ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = scalars.Count() - 1; i >= 0; --i) {
      const auto* x = static_cast<TSEntity*>(scalars[i]);
      const auto notHigher = [&](TSObject* level) { return !K->IsHigherEntity(x, static_cast<TSEntity*>(level), false); };
      if (NoneOf(R.LevelEntities, notHigher) &&
          NoneOf(extras, notHigher))
        continue;
      TSObject* item = scalars[i];
      scalars.Extract(item);
      // The request already ends with the level that must stay last, so the scalar is reported
      // instead of being added.
      if (notedLast && notedLast == requestLast)
        Report(8521);
      else
        extras.Insert(0, item);
      changed = true;
    }
  }

  // The noted last level goes last before the sort, which decides its place.
  if (notedLast && extras.Contains(notedLast)) extras.Move(extras.IndexOf(notedLast), extras.Count() - 1);
  SortInEntityOrder(extras);
  // The request's levels keep their own order and the extras follow them; the request's level list
  // itself is not changed.
  R.ShotLevelEntities.Assign(&R.LevelEntities);
  for (TSObject* extra : extras) R.ShotLevelEntities.AddUnique(extra);

  if (!notedLast) return;
  TSList reported(false);
  // Each top measure is reported once, even if several of its base measures miss their place.
  for (const auto& [measure, top] : exclusives) {
    const TSExclusiveParams& params = *measure->ExclusiveParams;
    if (params.AllowLowers || params.LevelEntity == R.ShotLevelEntities.LastObject()) continue;
    if (reported.Contains(top)) continue;
    reported.Add(const_cast<TSMeasure*>(top));
    // With request levels [A, B] and A required last, the user's own order is at fault and the
    // measure is named with its level. Otherwise the shot's levels stand in the way, and the
    // finding names every top measure with an exclusive part.
    if (R.LevelEntities.Contains(params.LevelEntity) && params.LevelEntity != requestLast) {
      Report(9814, {top->GetDescription(), params.LevelEntity->GetDescription()});
    } else {
      TSList all(false);
      for (const auto& pair : exclusives) all.AddUnique(const_cast<TSMeasure*>(pair.second));
      Report(9816, {JoinMeasures(all)});
    }
  }
}

// Tells whether a filter placed at this level index comes too high for an exclusive measure, or
// for one of its base measures. With levels [A, B, C] and exclusive level C, x is 2: a placement
// on A (0) fails unless higher levels may be aggregated, a placement on C passes.
bool TSRequestChecker::MeasureFailsPlacement(const TSMeasure* AMeasure, int APlacement, int ADepth) const {
  if (!AMeasure || ADepth > 64) return false;
  if (const TSExclusiveParams* params = AMeasure->ExclusiveParams.get()) {
    int x = R.LevelEntities.IndexOf(params->LevelEntity);
    // An exclusive level that is not requested counts as lying below the last one, so each
    // placement is above it.
    if (x < 0) x = R.LevelEntities.Count();
    // An average over lower levels fails above its level even when aggregating to higher ones is
    // allowed.
    const bool lowerAverage = params->AggregationLevelKind == TSAggregationLevelKind::alkLower &&
                              params->AggregationKind == TSAggregationKind::dakAvg;
    if (APlacement < x && (!params->AggregateHighers || lowerAverage)) return true;
  }
  if (AMeasure->CalcParams)
    for (TSObject* base : AMeasure->CalcParams->Measures)
      if (MeasureFailsPlacement(AsMeasure(base), APlacement, ADepth + 1)) return true;
  return false;
}

void TSRequestChecker::CheckFilters() {
  for (TSObject* item : R.Filters) {
    const auto* filter = static_cast<TSFilter*>(item);
    const TSValue* value = filter->GetValue();
    if (!filter->Active || !value || value->Kind() != TSValueKind::vkQuantity) continue;
    // A filter without its own level acts on the last request level. With no levels at all the
    // placement is null and its index -1.
    const TSObject* placement = filter->LevelEntity ? filter->LevelEntity : R.LevelEntities.LastObject();
    const bool misplaced = !R.CheckFilterLevelEntity(filter, filter->LevelEntity) ||
                           MeasureFailsPlacement(AsMeasure(value->GetEntity()), R.LevelEntities.IndexOf(placement));
    if (misplaced)
      Report(9825, {value->GetDescription(), placement ? static_cast<const TSEntity*>(placement)->GetDescription()
                                                       : QString()});
  }
}

// Returns true when no error was raised; warnings alone do not fail the request. On an error the
// facts are left empty.
bool TSRequestChecker::Run() {
  R.LevelsDescription.clear();
  R.TimeDimensionsDescription.clear();
  K = R.GetKernel();
  if (!StructuralOpen()) {
    FShowErrors = CheckShowsDesignWarnings();
    FShowWarnings = CheckShowsDataWarnings();
    FListed = FShowErrors || FShowWarnings;
    R.Warnings.Clear();
    // While designing with both kinds of warnings switched off there is nothing to show, so false
    // here means unchecked, not faulty.
    if (FIsDesigning && !FListed) return false;
  }
  if (!K) return false;
  try {
    CheckIntervals();
    if (!R.GetIsPackaged()) {
      if (K->IsHistorical()) CheckTime();
      if (R.LevelEntities.IsEmpty()) Report(9811);
      if (R.QuantityEntities.IsEmpty())
        Report(9812);
      else if (R.SlaveQuantityEntities.Count() == R.QuantityEntities.Count())
        Report(9820);
      if (!R.LevelEntities.IsEmpty()) CheckMeasureLevels();
    }
    // The facts are rebuilt from the measures first, because CheckCounters only looks for a
    // further fact when these do not cover a counter.
    R.Facts.Clear();
    for (TSObject* item : R.QuantityEntities) AddMeasureFacts(*K, AsMeasure(item), R.Facts);
    CheckCounters();
    // The plain copy holds when CheckExclusives is skipped for want of levels or quantities.
    R.ShotLevelEntities.Assign(&R.LevelEntities);
    if (!R.LevelEntities.IsEmpty() && !R.QuantityEntities.IsEmpty()) CheckExclusives();
    CheckFilters();
  } catch (const TSCheckAbort&) {
    R.Facts.Clear();
    return false;
  }
  if (!StructuralOpen())
    R.Warnings.Sort([](TSObject* A, TSObject* B) {
      const auto* a = static_cast<TSWarning*>(A);
      const auto* b = static_cast<TSWarning*>(B);
      if (a->EventKind != b->EventKind) return Ord(a->EventKind) - Ord(b->EventKind);
      return int(a->EventId) - int(b->EventId);
    });
  if (FRaised.Contains(TSEventKind::ekError)) {
    R.Facts.Clear();
    return false;
  }
  // Described before the facts of the filters join below, so a fact used only by a filter does not
  // appear in the text.
  R.TimeDimensionsDescription = GetTimeDimensionsDescription(R.Facts);
  R.LevelsDescription = JoinDescriptions(R.LevelEntities, 0, R.LevelEntities.Count() - 1);
  for (TSObject* item : R.Filters) {
    const auto* filter = static_cast<TSFilter*>(item);
    if (filter->Active && filter->GetValue()) AddMeasureFacts(*K, AsMeasure(filter->GetValue()->GetEntity()), R.Facts);
  }
  return true;
}

}  // namespace

bool TSRequest::Check(bool AIsDesigning) { return TSRequestChecker(*this, AIsDesigning).Run(); }

// Returns false only when a right on a level or a filtered entity is missing. Parts the kernel no
// longer offers are dropped, the request is marked invalid and the result is still true. Parts
// removed before a refusal stay removed.
bool TSRequest::CheckSavedParams() {
  Flags.Exclude(TSRequestFlag::rfReadonly);
  States.Exclude(TSObjectState::osInvalid);
  const TSKernel* kernel = GetKernel();
  // The query's grant decides; a template's stored query runs under the full rights, and
  // there the user's own grant does, so that a restricted user's saved parts never survive
  // on what he may not see.
  const TSGrant* grant = GetQuery() ? GetQuery()->GetGrant() : nullptr;
  if (!grant || grant == GetFullRightsGrant(this))
    if (const TSGrant* user = GetPlayGroundGrant(this)) grant = user;
  // A grant not yet opened knows no rights: the kernel it builds on decides then.
  if (grant && !grant->GrantParams) grant = nullptr;
  const auto hasRight = [grant](const TSObject* AObject) {
    const auto* object = dynamic_cast<const TSRepositoryObject*>(AObject);
    return !grant || !object || grant->HasRightOn(object);
  };
  const bool extended = Options.Contains(TSRequestOption::roExtendedMode);
  // A null entity, or a request without a kernel, makes every part unusable, so a filter without a
  // value is dropped too.
  const auto usable = [&](const TSObject* AObject) {
    const auto* entity = dynamic_cast<const TSEntity*>(AObject);
    return entity && !entity->States.Contains(TSObjectState::osHidden) && kernel && kernel->Includes(entity, extended);
  };
  const auto invalid = [this] { States.Include(TSObjectState::osInvalid); };
  const auto denied = [] {
    NotifyEvent(9030);
    return false;
  };

  for (int i = LevelEntities.Count() - 1; i >= 0; --i) {
    if (!hasRight(LevelEntities[i])) return denied();
    if (!usable(LevelEntities[i])) {
      LevelEntities.Delete(i);
      invalid();
    }
  }
  // A wrong order cannot be pinned on one level, so the whole list is given up.
  if (!CheckHierarchy(LevelEntities)) {
    LevelEntities.Clear();
    invalid();
  }
  // A dimension stands only together with all its parents among the levels.
  for (int i = LevelEntities.Count() - 1; i >= 0; --i) {
    const auto* dimension = dynamic_cast<const TSDimension*>(LevelEntities[i]);
    if (!dimension || !dimension->ParentEntities) continue;
    const bool complete = AllOf(*dimension->ParentEntities,
                                      [this](TSObject* parent) { return LevelEntities.Contains(parent); });
    if (!complete) {
      LevelEntities.Delete(i);
      invalid();
    }
  }
  // Unlike levels and filters, a quantity without a right does not refuse the request: it is
  // removed and the request becomes read-only. A quantity the user may see but the kernel cannot
  // use marks the request invalid instead.
  for (int i = QuantityEntities.Count() - 1; i >= 0; --i) {
    TSObject* item = QuantityEntities[i];
    const bool right = hasRight(item);
    bool keep = right && usable(item);
    if (keep)
      if (const auto* counter = AsLevel(item); counter && counter->ParentEntities)
        keep = AllOf(*counter->ParentEntities, [this](TSObject* parent) {
          return QuantityEntities.Contains(parent) || LevelEntities.Contains(parent);
        });
    if (keep) continue;
    QuantityEntities.Delete(i);
    // The slave list must stay a part of the quantities, since Run compares the two counts to find
    // a request made of slaves only.
    SlaveQuantityEntities.Remove(item);
    if (right)
      invalid();
    else
      Flags.Include(TSRequestFlag::rfReadonly);
  }
  for (int i = Filters.Count() - 1; i >= 0; --i) {
    auto* filter = static_cast<TSFilter*>(Filters[i]);
    const TSObject* entity = filter->GetValue() ? filter->GetValue()->GetEntity() : nullptr;
    if (!hasRight(entity)) return denied();
    if (!usable(entity)) {
      DeleteFilter(nullptr, filter);
      invalid();
    }
  }
  // Falling back to the kernel's first calendar does not mark the request invalid.
  if (kernel && (!Calendar || !kernel->Calendars.Contains(Calendar)))
    Calendar = kernel->Calendars.IsEmpty() ? nullptr : static_cast<TSCalendar*>(kernel->Calendars[0]);
  if (FScalePeriod && kernel && !kernel->ScalePeriods.Contains(FScalePeriod)) {
    FScalePeriod = nullptr;
    invalid();
  } else if (FScalePeriod) {
    SetScalePeriod(FScalePeriod);
  }
  if (!FScalePeriod && kernel && !kernel->ScalePeriods.IsEmpty()) {
    // The default is the first scale period at least as coarse in ordinal as the coarsest
    // historical fact: with facts at 1 and 3 and scale periods 2, 3 and 5, it is 3. If none
    // reaches that, the first one is taken, as it is without historical facts.
    int largest = 0;
    for (TSObject* fact : kernel->Facts)
      if (const auto* f = dynamic_cast<const TSFact*>(fact); f && f->Historical && f->TimeDimension &&
                                                             f->TimeDimension->GetPeriod())
        largest = std::max(largest, Ord(f->TimeDimension->GetPeriod()->PeriodScale));
    TSPeriod* chosen = static_cast<TSPeriod*>(kernel->ScalePeriods[0]);
    for (TSObject* item : kernel->ScalePeriods)
      if (Ord(static_cast<TSPeriod*>(item)->PeriodScale) >= largest) {
        chosen = static_cast<TSPeriod*>(item);
        break;
      }
    SetScalePeriod(chosen);
  }
  return true;
}

// Compares each level with all later ones, not just its neighbour. In free mode only parentage
// counts: if B has A as parent, [A, B] passes and [B, A] fails. Otherwise the kernel's order
// decides, and without a kernel nothing is rejected.
bool TSRequest::CheckHierarchy(const TSList& ALevelEntities) const {
  const TSKernel* kernel = GetKernel();
  const bool freeMode = Options.Contains(TSRequestOption::roFreeMode);
  for (int i = 0; i < ALevelEntities.Count(); ++i)
    for (int j = i + 1; j < ALevelEntities.Count(); ++j) {
      const auto* upper = static_cast<const TSEntity*>(ALevelEntities[i]);
      const auto* lower = static_cast<const TSEntity*>(ALevelEntities[j]);
      if (freeMode ? upper->HasAsParent(lower) : (kernel && kernel->IsHigherEntity(upper, lower, false))) return false;
    }
  return true;
}

bool TSRequest::CheckFilterLevelEntity(const TSFilter* AFilter, const TSLevelEntity* ALevelEntity) const {
  if (ALevelEntity && !LevelEntities.Contains(ALevelEntity)) return false;
  const TSValue* value = AFilter ? AFilter->GetValue() : nullptr;
  // Only quantity filters in extended mode go on to the fact test; for the rest, a level found in
  // the request is enough.
  if (!value || value->Kind() != TSValueKind::vkQuantity || !Options.Contains(TSRequestOption::roExtendedMode))
    return true;
  const TSKernel* kernel = GetKernel();
  if (!kernel) return true;
  const TSObject* level = ALevelEntity ? ALevelEntity : LevelEntities.LastObject();
  // Each fact of the measure must include every level from the first down to the filter's. For a
  // filter on the second of three levels, indexes 0 and 1 are tested and the third may be unknown
  // to the fact. Without levels this is -1 and the filter passes.
  const int last = LevelEntities.IndexOf(level);
  TSList facts(false);
  AddMeasureFacts(*kernel, AsMeasure(value->GetEntity()), facts);
  for (TSObject* fact : facts)
    for (int i = 0; i <= last; ++i)
      if (!FactIncludes(fact, static_cast<TSEntity*>(LevelEntities[i]), false)) return false;
  return true;
}
