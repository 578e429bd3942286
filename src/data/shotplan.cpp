// The planning of a shot, step by step: facts in family order, seeds, plots per slot,
// clusters and column numbers, unions per slot and fact with their drafts.
#include "data/shotplan.h"

#include <algorithm>
#include <stdexcept>

#include "data/dataengine.h"
#include "repository/dimension.h"
#include "repository/entity.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/filter.h"
#include "repository/measure.h"
#include "repository/table.h"
#include "repository/tabletree.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;

namespace {

// The facts masks have one bit per fact.
constexpr std::size_t MaxFacts = 64;

// The cast gives null for a null entity as well as for one that is no measure, so both answer
// false.
bool IsCalculatedMeasure(const TSEntity* AEntity) {
  const auto* measure = dynamic_cast<const TSMeasure*>(AEntity);
  return measure && measure->GetKind() == TSMeasureKind::mkCalculated;
}

bool DefaultFactIncludes(TSFact* AFact, const TSEntity* AEntity) {
  if (!AFact || !AEntity) return false;
  TSTableTreeParams& params = AFact->AcquireTableTreeParams();
  if (AEntity->EntityKind() == TSEntityKind::ekMeasure) {
    const auto* measure = static_cast<const TSMeasure*>(AEntity);
    // A measure tied to a family is refused for facts of another family before any table is
    // searched, even if one of their tables has a field for it.
    if (measure->Family && measure->Family != AFact->Family) return false;
    for (TSObject* item : params.TableTrees)
      if (static_cast<TSTableTree*>(item)->Table->FindFieldByEntity(AEntity)) return true;
    return false;
  }
  // Entities other than measures are looked up as knots of the fact's trees, not as fields of
  // their tables.
  for (TSObject* item : params.TableTrees)
    if (static_cast<TSTableTree*>(item)->FindKnotByEntity(AEntity)) return true;
  return false;
}

// The state of one planning run. BuildSeeds must come first, since it orders Facts and settles
// FirstIntervalId, Clusters and the engine's ExtendedMode; BuildPlots reads these, and BuildUnions
// then reads the plots. PlanShot fills the members by position, so a field added or moved here
// needs the same change in its initializer.
struct TSPlanner {
  TSDataEngine& E;
  const TSShotPlanInput& In;
  // Plain pointers to seeds the engine owns, sorted by the role they were added for; a seed added
  // as an operand is in QuantitySeeds too.
  std::vector<TSSeed*> LevelSeeds, QuantitySeeds, FilterSeeds, CompareSeeds;
  TSSeed* TimeSeed = nullptr;
  std::vector<TSFact*> Facts;
  bool HasIntervalFilters = false;
  qint8 FirstIntervalId = 0;
  bool Clusters = false;

  // The search is by value alone, whatever the seed's kind, and gives the first match.
  TSSeed* FindSeed(const TSValue* AValue) const {
    for (const auto& seed : E.Seeds)
      if (seed->Value == AValue) return seed.get();
    return nullptr;
  }
  bool Includes(TSFact* AFact, const TSEntity* AEntity) const {
    // A callback from the caller replaces the default test entirely; the two are not combined.
    return In.FactIncludes ? In.FactIncludes(AFact, AEntity) : DefaultFactIncludes(AFact, AEntity);
  }
  // Bit i stands for Facts[i] in the sorted order, so masks are valid only after the sort in
  // BuildSeeds. An entity known to the facts 0 and 2 gives binary 101.
  quint64 MaskOf(const TSEntity* AEntity) const {
    quint64 mask = 0;
    for (std::size_t i = 0; i < Facts.size(); ++i)
      if (Includes(Facts[i], AEntity)) mask |= quint64(1) << i;
    return mask;
  }
  TSFilter* SceneryFilter(TSScenery* AScenery, TSValue* AValue) const {
    // When the caller supplies the lookup its answer is final, null included. Otherwise the first
    // request filter on the value serves every scenery.
    if (In.SceneryFilter) return In.SceneryFilter(AScenery, AValue);
    for (TSFilter* filter : In.Filters)
      if (filter->GetValue() == AValue) return filter;
    return nullptr;
  }
  TSLevelEntity* LastLevel() const { return In.ShotLevelEntities.empty() ? nullptr : In.ShotLevelEntities.back(); }

  // A calculated value's operands: seeds of their own, as Part of the quantity list.
  void AddOperands(TSSeed* AOuter) {
    // Walks the formula depth first. Each new seed is registered before its own operands are
    // visited, so an operand that refers back to a value already met is found by FindSeed and the
    // recursion ends.
    std::vector<TSValue*> operands;
    AOuter->Value->GetOperandValues(operands);
    for (TSValue* operand : operands) {
      TSSeed* seed = FindSeed(operand);
      if (seed) {
        // A filter's seed that a formula also reads can no longer be virtual; otherwise BuildSeeds
        // could later take its sfData away and the formula would lose its operand.
        seed->Flags.Exclude(TSSeedFlag::sfVirtual);
      } else {
        seed = E.AddSeed(TSSeedKind::skQuantity, operand, {TSSeedFlag::sfRequired});
        QuantitySeeds.push_back(seed);
        // A calculated operand gets no sfData of its own: its data comes from the operands below
        // it.
        if (operand->GetFunctionKind() == TSFunctionKind::fkCalc)
          AddOperands(seed);
        else
          seed->Flags.Include(TSSeedFlag::sfData);
      }
      // The exclusive parameters may be null. The flag reaches a calculated operand either from
      // the formula that reads it or from its own AggregateHighers.
      const TSExclusiveParams* exclusive = operand->GetExclusiveParams();
      if (operand->GetFunctionKind() == TSFunctionKind::fkCalc &&
          (AOuter->Flags.Contains(TSSeedFlag::sfExclusiveDataParser) || (exclusive && exclusive->AggregateHighers)))
        seed->Flags.Include(TSSeedFlag::sfExclusiveDataParser);
    }
  }

  void BuildSeeds() {
    Facts = In.Facts;
    if (Facts.size() > MaxFacts) throw std::runtime_error("more facts than the facts masks hold");
    // Facts of one family become neighbours, and the stable sort keeps the caller's order within a
    // family. A fact without a family sorts as family 0.
    std::stable_sort(Facts.begin(), Facts.end(), [](const TSFact* A, const TSFact* B) {
      return (A->Family ? A->Family->FamilyId : 0) < (B->Family ? B->Family->FamilyId : 0);
    });
    if (In.Historical && In.ScalePeriodValue) TimeSeed = E.AddSeed(TSSeedKind::skTime, In.ScalePeriodValue, {});
    for (TSLevelEntity* entity : In.ShotLevelEntities)
      LevelSeeds.push_back(E.AddSeed(TSSeedKind::skLevel, entity->GetValue(),
                                     {TSSeedFlag::sfData, TSSeedFlag::sfRequired, TSSeedFlag::sfSelected}));
    for (TSEntity* entity : In.QuantityEntities) {
      TSSeedFlags flags{TSSeedFlag::sfRequired, TSSeedFlag::sfSelected};
      TSValue* value = nullptr;
      // A level used as a quantity is counted: its seed carries the count-distinct value, not the
      // level's own value.
      if (auto* level = dynamic_cast<TSLevelEntity*>(entity)) {
        value = level->GetCountDistinctValue();
        flags.Include(TSSeedFlag::sfData);
      } else {
        auto* valueEntity = dynamic_cast<TSValueEntity*>(entity);
        if (!valueEntity) continue;
        value = valueEntity->GetValue();
        // Calculated measures are not read as data; the loop over the seeds further down adds
        // their operands instead.
        if (!IsCalculatedMeasure(entity)) flags.Include(TSSeedFlag::sfData);
      }
      if (std::find(In.SlaveQuantityEntities.begin(), In.SlaveQuantityEntities.end(), entity) !=
          In.SlaveQuantityEntities.end())
        flags.Include(TSSeedFlag::sfSlave);
      TSSeed* seed = E.AddSeed(TSSeedKind::skQuantity, value, flags);
      seed->ColumnKind = TSColumnKind::ckQuantity;
      QuantitySeeds.push_back(seed);
    }
    for (TSFilter* filter : In.Filters) {
      TSValue* value = filter->GetValue();
      if (!value) continue;
      const bool quantity = value->Kind() == TSValueKind::vkQuantity;
      // One quantity filter in a request with several intervals is enough to open the extra
      // interval slot -1 for the whole shot.
      if (In.IntervalCount > 1 && quantity) HasIntervalFilters = true;
      if (!FindSeed(value)) {
        TSSeedFlags flags{TSSeedFlag::sfRequired};
        TSSeedKind kind = TSSeedKind::skLevel;
        const TSEntity* entity = value->GetEntity();
        if (quantity) {
          kind = TSSeedKind::skQuantity;
          if (entity && entity->EntityKind() == TSEntityKind::ekMeasure && !IsCalculatedMeasure(entity)) {
            flags.Include(TSSeedFlag::sfData);
            // Marks a measure that is wanted only for its filter, tested at the last level and not
            // reading null as zero. Whether its data is still needed is decided further down, once
            // clusters and counts are known.
            if ((!filter->LevelEntity || filter->LevelEntity == LastLevel()) && !filter->CheckNullAsZero())
              flags.Include(TSSeedFlag::sfVirtual);
          }
        } else if (entity && entity->EntityKind() == TSEntityKind::ekDimensionAttribute) {
          kind = TSSeedKind::skDimensionAttribute;
        }
        FilterSeeds.push_back(E.AddSeed(kind, value, flags));
      }
      // The parent levels of a filtered level get seeds too, each only if its value has none yet.
      if (auto* level = dynamic_cast<TSLevelEntity*>(value->GetEntity()); level && level->ParentEntities)
        for (TSLevelEntity* parent : *level->ParentEntities)
          if (!FindSeed(parent->GetValue()))
            FilterSeeds.push_back(E.AddSeed(TSSeedKind::skLevel, parent->GetValue(), {TSSeedFlag::sfRequired}));
    }
    // With two intervals the slots run 0, 1, or -1, 0, 1 when a quantity is filtered. NewPlot
    // attaches quantity filters to the first slot only.
    FirstIntervalId = HasIntervalFilters ? -1 : 0;

    // AddOperands appends to E.Seeds, so the loop uses an index and a count taken beforehand:
    // iterators could be invalidated, and the new seeds have already had their operands added.
    const std::size_t count = E.Seeds.size();
    for (std::size_t i = 0; i < count; ++i) {
      TSSeed* seed = E.Seeds[i].get();
      if (!seed->Value || seed->Value->GetFunctionKind() != TSFunctionKind::fkCalc) continue;
      const TSExclusiveParams* exclusive = seed->Value->GetExclusiveParams();
      // This must be set before AddOperands, which reads the flag to pass it on.
      if (exclusive && exclusive->AggregateHighers) seed->Flags.Include(TSSeedFlag::sfExclusiveDataParser);
      AddOperands(seed);
    }

    E.ExtendedMode = false;
    // Shifting a 64-bit value by 64 is undefined, so a full set of facts gets its mask directly.
    // Three facts give binary 111, none gives 0.
    const quint64 all = Facts.size() == MaxFacts ? ~quint64(0) : (quint64(1) << Facts.size()) - 1;
    // One level that some fact does not know puts the whole shot in extended mode. The loop has to
    // finish before the quantity masks, which are filled only in that mode.
    for (TSSeed* seed : LevelSeeds) {
      seed->FactsMask = MaskOf(seed->Value->GetEntity());
      if (seed->FactsMask != all) E.ExtendedMode = true;
    }
    E.HasCountDistinct = false;
    for (TSSeed* seed : QuantitySeeds) {
      const TSValue* value = seed->Value;
      const TSFunctionKind function = value->GetFunctionKind();
      const TSExclusiveParams* exclusive = value->GetExclusiveParams();
      // Averages and counts of measures, and exclusive values averaged for the higher levels, are
      // marked here; BuildUnions passes the mark on to the unions of their family.
      if (value->GetEntity() && value->GetEntity()->EntityKind() == TSEntityKind::ekMeasure &&
          (function == TSFunctionKind::fkAvg || function == TSFunctionKind::fkCount ||
           (exclusive && exclusive->AggregateHighers && exclusive->AggregationKind == TSAggregationKind::dakAvg)))
        seed->Flags.Include(TSSeedFlag::sfCountRelated);
      if (function == TSFunctionKind::fkCountDistinct) E.HasCountDistinct = true;
      if (E.ExtendedMode) seed->FactsMask = MaskOf(value->GetEntity());
    }
    for (TSSeed* seed : FilterSeeds)
      if (seed->Value->GetFunctionKind() == TSFunctionKind::fkCountDistinct) E.HasCountDistinct = true;

    // Clusters are needed only when there is more than one union to tell apart: several facts,
    // seasons or intervals, or a second scenery.
    Clusters = In.AllowClusters && (Facts.size() > 1 || In.Sceneries[1] || In.SeasonCount > 1 || In.IntervalCount > 1);
    const bool countRelated = std::any_of(E.Seeds.begin(), E.Seeds.end(),
                                          [](const auto& s) { return s->Flags.Contains(TSSeedFlag::sfCountRelated); });
    // Runs after the count flags and Clusters are final, because any of them keeps the filter's
    // column. Without them the virtual measure loses sfData.
    for (TSSeed* seed : FilterSeeds)
      if (seed->Flags.Contains(TSSeedFlag::sfVirtual) && !Clusters && !countRelated && !E.HasCountDistinct)
        seed->Flags.Exclude(TSSeedFlag::sfData);

    for (TSFilter* restriction : In.RestrictionFilters) {
      TSValue* value = restriction->GetValue();
      // A restriction adds a seed only for a value not seen so far, and only when at least one
      // fact knows its entity.
      if (!value || FindSeed(value)) continue;
      if (std::any_of(Facts.begin(), Facts.end(), [&](TSFact* f) { return Includes(f, value->GetEntity()); }))
        FilterSeeds.push_back(
            E.AddSeed(TSSeedKind::skLevel, value, {TSSeedFlag::sfRequired, TSSeedFlag::sfRestriction}));
    }

    if (In.Sceneries[1] || In.SeasonCompare)
      for (TSSeed* seed : std::vector<TSSeed*>(QuantitySeeds)) {
        // Operands and filter values are not selected, so they get no comparison column.
        if (!seed->Flags.Contains(TSSeedFlag::sfSelected)) continue;
        const TSValueStates states = seed->Value->GetValueStates();
        if (!states.Contains(TSValueState::vsCompareAbs) && !states.Contains(TSValueState::vsComparePerc)) continue;
        const auto compare = [&](TSSeedKind AKind) {
          TSSeed* c = E.AddSeed(AKind, seed->Value, {TSSeedFlag::sfSelected});
          c->ColumnKind = TSColumnKind::ckQuantity;
          CompareSeeds.push_back(c);
        };
        if (In.Sceneries[1]) compare(TSSeedKind::skSceneryCompare);
        if (In.SeasonCompare) compare(TSSeedKind::skSeasonCompare);
      }
  }

  // The first scenery takes part in every season. With PrimarySeasonOnly the second one is limited
  // to season 0, and an empty scenery position is skipped.
  bool TakesPart(int ASeason, int APosition) const {
    return In.Sceneries[APosition] && (ASeason == 0 || APosition == 0 || !In.PrimarySeasonOnly);
  }

  TSPlot* NewPlot(TSSeed* ASeed, int APosition, int ASeason, int AInterval, int ASeqNo, TSPlotFlags AFlags) {
    TSScenery* scenery = In.Sceneries[APosition];
    const TSValue* value = ASeed->Value;
    const bool quantity = ASeed->Kind == TSSeedKind::skQuantity;
    // A sequence number of 0 asks BuildPlots for the next free column. Calculated quantities keep
    // the -1 they are called with, so they get no number.
    if (quantity && value->GetFunctionKind() != TSFunctionKind::fkCalc) ASeqNo = 0;
    TSPlot* plot = E.AddPlot(ASeed, scenery, ASeason, AInterval, ASeqNo, AFlags);
    const bool levelLike = ASeed->Kind == TSSeedKind::skLevel || ASeed->Kind == TSSeedKind::skDimensionAttribute;
    // A quantity filter is attached once, to season 0 and the first interval slot, and to the
    // second scenery only in FilterModeDouble. Levels and attributes are filtered in every slot.
    const bool quantitySlot =
        quantity && (APosition == 0 || In.FilterModeDouble) && ASeason == 0 && AInterval == FirstIntervalId;
    if (levelLike || quantitySlot) {
      if (TSFilter* filter = SceneryFilter(scenery, ASeed->Value)) {
        plot->CustomFilters.push_back(filter);
        if (quantity) {
          plot->PlotFlags.Include(TSPlotFlag::pfData);
          plot->PlotFlags.Include(TSPlotFlag::pfRequired);
          // A filter without a level belongs to the last one. It is tested in memory by the data
          // parsers when the shot is extended, the value is calculated, the level is a higher one,
          // or nulls read as zero are not allowed.
          const TSLevelEntity* level = filter->LevelEntity ? filter->LevelEntity : LastLevel();
          if (E.ExtendedMode || value->GetFunctionKind() == TSFunctionKind::fkCalc || level != LastLevel() ||
              (filter->CheckNullAsZero() && !filter->AllowNulls))
            plot->PlotFlags.Include(TSPlotFlag::pfFilterDataParser);
        }
      }
    }
    // If several restrictions name the same value, the last one is kept.
    if (ASeed->Kind == TSSeedKind::skLevel)
      for (TSFilter* restriction : In.RestrictionFilters)
        if (restriction->GetValue() == ASeed->Value) plot->RestrictionFilter = restriction;
    if (quantity && value->GetFamily()) plot->FamilyId = quint16(value->GetFamily()->FamilyId);
    return plot;
  }

  void BuildPlots() {
    // The order of these loops puts the plots of one slot and seed kind next to each other, which
    // the grouping below depends on.
    for (int l = 0; l < In.SeasonCount; ++l)
      for (int m = FirstIntervalId; m < In.IntervalCount; ++m) {
        for (int n = 0; n < 2; ++n) {
          if (!TakesPart(l, n)) continue;
          if (TimeSeed) NewPlot(TimeSeed, n, l, m, -1, {TSPlotFlag::pfRequired});
          for (std::size_t i = 0; i < LevelSeeds.size(); ++i) NewPlot(LevelSeeds[i], n, l, m, int(i) + 1, {});
          for (TSSeed* seed : QuantitySeeds) NewPlot(seed, n, l, m, -1, {});
          // Quantities present only for a filter get a plot in the one slot where NewPlot attaches
          // quantity filters; levels and attributes get one everywhere.
          for (TSSeed* seed : FilterSeeds)
            if (seed->Kind != TSSeedKind::skQuantity || (l == 0 && m == FirstIntervalId)) NewPlot(seed, n, l, m, -1, {});
        }
        if (l == 0 || !In.PrimarySeasonOnly)
          for (TSSeed* seed : CompareSeeds) {
            if (seed->Kind == TSSeedKind::skSceneryCompare && In.Sceneries[2])
              NewPlot(seed, 2, l, m, -1, {TSPlotFlag::pfData});
            // A season comparison has nothing to compare with in season 0, so its plots begin at
            // season 1, on the first scenery.
            if (seed->Kind == TSSeedKind::skSeasonCompare && l > 0) NewPlot(seed, 0, l, m, -1, {TSPlotFlag::pfData});
          }
      }

    // Quantity plots of one slot are grouped by family, for the clusters.
    auto& plots = E.Plots;
    const auto sameSlot = [](const TSPlot* A, const TSPlot* B) {
      return A->SeasonId == B->SeasonId && A->IntervalId == B->IntervalId && A->Scenery == B->Scenery &&
             A->Seed->Kind == B->Seed->Kind;
    };
    // Each pass takes one run of plots of the same slot and kind, from begin up to but not
    // including end, and sorts it alone, so plots never leave their slot.
    for (std::size_t begin = 0; begin < plots.size();) {
      std::size_t end = begin + 1;
      while (end < plots.size() && sameSlot(plots[begin].get(), plots[end].get())) ++end;
      std::stable_sort(plots.begin() + std::ptrdiff_t(begin), plots.begin() + std::ptrdiff_t(end),
                       [](const auto& A, const auto& B) { return A->FamilyId < B->FamilyId; });
      begin = end;
    }
    // A new cluster starts when family, season, interval or scenery changes. Families 1, 1, 2 in
    // one slot get clusters 0, 0, 1, and the next slot goes on with 2. Family 0xFFFF counts as
    // none: such plots get no cluster and end the current one.
    if (Clusters) {
      qint16 cluster = -1;
      const TSPlot* previous = nullptr;
      for (const auto& plot : plots) {
        if (plot->FamilyId == 0xFFFF) {
          previous = nullptr;
          continue;
        }
        if (!previous || previous->FamilyId != plot->FamilyId || previous->SeasonId != plot->SeasonId ||
            previous->IntervalId != plot->IntervalId || previous->Scenery != plot->Scenery)
          ++cluster;
        plot->ClusterId = cluster;
        previous = plot.get();
      }
    }
    // Levels already hold the numbers from 1, so quantities follow them: after two levels the
    // first gets 3. Numbering waits for the sort so that the columns follow the family order.
    int next = int(In.ShotLevelEntities.size());
    for (const auto& plot : plots)
      if (plot->SeqNo == 0) plot->SeqNo = ++next;
  }

  bool BuildUnions(QString& AError) {
    // Gathered once, in the grouped order, and walked for every union, so that all unions list the
    // same quantities in the same order.
    std::vector<TSPlot*> quantityPlots;
    for (const auto& plot : E.Plots)
      if (plot->Seed->Kind == TSSeedKind::skQuantity) quantityPlots.push_back(plot.get());
    for (int l = 0; l < In.SeasonCount; ++l)
      for (int m = FirstIntervalId; m < In.IntervalCount; ++m)
        for (int n = 0; n < 2; ++n) {
          if (!TakesPart(l, n)) continue;
          TSScenery* scenery = In.Sceneries[n];
          for (std::size_t f = 0; f < Facts.size(); ++f) {
            TSFact* fact = Facts[f];
            TSUnion* u = E.AddUnion();
            u->Fact = fact;
            u->IntervalId = qint8(m);
            u->Scenery = scenery;
            u->SeasonId = qint8(l);
            u->TimeEntity = fact->TimeDimension;
            if (In.LastYear && n == 1) u->Flags.Include(TSUnionFlag::ufIsLastYear);
            // The union may substitute another value for the seed's own, so the fact is asked
            // about that one. Where it does not know the entity, the column is null.
            const auto knotFlag = [&](const TSPlot* APlot) {
              const TSValue* value = u->GetSeedValue(APlot->Seed);
              return value && Includes(fact, value->GetEntity()) ? TSDraftFlag::dfHasKnot : TSDraftFlag::dfIsNull;
            };
            for (const auto& owned : E.Plots) {
              TSPlot* plot = owned.get();
              if (plot->SeasonId != l || plot->IntervalId != m || plot->Scenery != scenery) continue;
              const TSSeedKind kind = plot->Seed->Kind;
              // Time plots are skipped for a fact without a time dimension; levels always get a
              // draft, if only a null one.
              if (kind == TSSeedKind::skLevel || (kind == TSSeedKind::skTime && fact->TimeDimension)) {
                TSDraftFlags flags{knotFlag(plot)};
                if (plot->PlotFlags.Contains(TSPlotFlag::pfData)) flags.Include(TSDraftFlag::dfIsSelect);
                u->AddDraft(TSDraftKind::drfkData, plot, flags);
              } else if (kind == TSSeedKind::skDimensionAttribute) {
                u->AddDraft(TSDraftKind::drfkData, plot, {knotFlag(plot)});
              }
            }
            qint16 previousCluster = -1;
            for (TSPlot* plot : quantityPlots) {
              const TSValue* value = plot->Seed->Value;
              const TSFamily* family = value->GetFamily();
              // A quantity belongs here when its slot is the union's and its family is the fact's;
              // one without a family fits any fact.
              const bool belongs = (!family || family == fact->Family) && plot->SeasonId == l &&
                                   plot->IntervalId == m && plot->Scenery == scenery;
              if (belongs && plot->Seed->Flags.Contains(TSSeedFlag::sfCountRelated) && family == fact->Family)
                u->Flags.Include(TSUnionFlag::ufHasCountRelatedValues);
              bool takesPart = true;
              // A calculated quantity gets a draft only when an exclusive parser will fill it, or
              // as a null column in a union it does not belong to, if it is on the first scenery
              // and has sfData.
              if (value->GetFunctionKind() == TSFunctionKind::fkCalc)
                takesPart = plot->Seed->Flags.Contains(TSSeedFlag::sfExclusiveDataParser) ||
                            (!belongs && plot->Scenery == In.Sceneries[0] &&
                             plot->Seed->Flags.Contains(TSSeedFlag::sfData));
              if (!takesPart) continue;
              TSDraftFlags common;
              if (E.ExtendedMode && family && family != fact->Family) common.Include(TSDraftFlag::dfIsExtendedVirtual);
              // Quantities of other slots or families still take their place as null, virtual
              // columns, which keeps the unions aligned.
              if (!belongs) {
                common.Include(TSDraftFlag::dfIsNull);
                common.Include(TSDraftFlag::dfIsVirtual);
              }
              TSDraftFlags selected = common;
              if (plot->PlotFlags.Contains(TSPlotFlag::pfData)) selected.Include(TSDraftFlag::dfIsSelect);
              // A cluster's column is placed before its first quantity: plots of clusters 0, 0, 1
              // give cluster, data, data, cluster, data. Quantities skipped above do not open one.
              if (Clusters && plot->ClusterId != previousCluster && plot->ClusterId != -1) {
                TSDraft* cluster = u->AddDraft(TSDraftKind::drfkCluster, nullptr, common);
                cluster->ClusterId = plot->ClusterId;
                cluster->Flags.Include(TSDraftFlag::dfIsSelect);
                previousCluster = plot->ClusterId;
              }
              // The frequency column counts the same field as the data column.
              TSDraftFlags data = selected;
              // A foreign quantity is already marked null, so only one that belongs asks the fact
              // for its field.
              if (belongs) data.Include(knotFlag(plot));
              if (value->GetFunctionKind() == TSFunctionKind::fkAvg)
                u->AddDraft(TSDraftKind::drfkFrequency, plot, data);
              u->AddDraft(TSDraftKind::drfkData, plot, data);
            }
            // A fact for which no table tree can be chosen ends the planning, and its code becomes
            // the error.
            if (!E.ChooseTableTree(*u)) {
              AError = fact->GetCode();
              return false;
            }
          }
        }
    return true;
  }
};

}  // namespace

bool PlanShot(TSDataEngine& AEngine, const TSShotPlanInput& AInput, qint8& AFirstIntervalId, QString& AError,
              bool& AIsRelational) {
  // Tells the caller where a failure arose: false while seeds and plots are built, true once the
  // unions are begun. It is also true on success.
  AIsRelational = false;
  TSPlanner planner{AEngine, AInput, {}, {}, {}, {}, nullptr, {}, false, 0, false};
  try {
    planner.BuildSeeds();
    AFirstIntervalId = planner.FirstIntervalId;
    AEngine.LevelEntities = AInput.ShotLevelEntities;
    planner.BuildPlots();
  } catch (const std::exception& e) {
    AError = QString::fromStdString(e.what());
    return false;
  }
  AIsRelational = true;
  try {
    if (!planner.BuildUnions(AError)) return false;
  } catch (const std::exception& e) {
    AError = QString::fromStdString(e.what());
    return false;
  }
  // The family grouping served the clusters, the column numbers and the drafts; afterwards the
  // plots go back to the order of their Ids. After a failure they stay grouped.
  std::stable_sort(AEngine.Plots.begin(), AEngine.Plots.end(), [](const auto& A, const auto& B) { return A->Id < B->Id; });
  return true;
}
