// The shelf's plan, time condition, displays and open.
#include "query/shelf.h"

#include <algorithm>

#include "data/datacell.h"
#include "data/datastack.h"
#include "query/display.h"
#include "query/kernel.h"
#include "query/request.h"
#include "query/scenery.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/period.h"
#include "repository/tabletree.h"
#include "repository/value.h"

// Answers nullptr while no request is set, so a caller tests the kernel before use, as PlanShelf
// does.
TSKernel* TSShelf::GetKernel() const { return Request ? Request->GetKernel() : nullptr; }

// The records are counted only after the base open has succeeded. With SkipExecution set no member
// is demanded, so a shelf that was planned but not run still opens.
bool TSShelf::InternalOpen() { return TSDataEngine::InternalOpen() && (SkipExecution || RecordCount() > 0); }

void TSShelf::InternalClose() {
  // The levels are the shelf's identity (FindShelf): they outlive the plan.
  std::vector<TSLevelEntity*> levels = LevelEntities;
  // The list is copied before the base close and put back after it, so whatever that close does to
  // LevelEntities is undone.
  TSDataEngine::InternalClose();
  LevelEntities = std::move(levels);
}

bool TSShelf::CreateSeeds() {
  try {
    return PlanShelf();
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

// The tree built once; an empty tree is built again, and answers nullptr when it stays so.
TSTableTree* PreparedShelfTree(TSTable* ATable) {
  TSTableTree* tree = ATable ? ATable->AcquireTableTree() : nullptr;
  if (tree && tree->Knots.Count() == 0) tree->Prepare();
  return tree && tree->Knots.Count() > 0 ? tree : nullptr;
}

}  // namespace

// Collects the filters, picks the tree, adds the seeds of levels, filters and time, gives each
// seed one plot and has the union draft its knots from them. Each false return fails CreateSeeds
// as a whole; there is no partial plan.
bool TSShelf::PlanShelf() {
  TSLevelEntity* last = GetLevelEntity();
  if (!last || !Request) return false;
  if (!Datamart) Datamart = last->GetDatamart();
  const bool periods = EntityKind == TSEntityKind::ekPeriod;
  std::vector<TSFilter*> filters;
  for (TSObject* item : Request->Filters) {
    auto* filter = static_cast<TSFilter*>(item);
    // Only active filters on items take part: the seeds of a shelf are levels, attributes and
    // time, so a filter on a quantity would have nothing here to act on.
    if (filter->Active && filter->GetValue() && filter->GetValue()->Kind() == TSValueKind::vkItem)
      filters.push_back(filter);
  }
  std::vector<TSFilter*> restrictions;
  if (Grant && Grant->GrantParams)
    for (TSObject* item : Grant->GrantParams->RestrictionFilters) restrictions.push_back(static_cast<TSFilter*>(item));
  // Compares by address. A filter whose value already has a seed gets no second one; the plot loop
  // below hands the filter to the plots of the existing seed instead.
  const auto seedOf = [&](const TSValue* AValue) {
    return std::any_of(Seeds.begin(), Seeds.end(), [&](const auto& s) { return s->Value == AValue; });
  };

  TSUnion* u = AddUnion();
  TSSeed* timeSeed = nullptr;
  TSTableTree* tree = nullptr;
  if (!periods) {
    const auto* dimension = dynamic_cast<const TSDimension*>(last);
    tree = dimension ? PreparedShelfTree(dimension->DimensionTable) : nullptr;
    if (!tree) return false;
    // The dimension's own tree is the one choice here, so a single level without a knot in it ends
    // the plan.
    for (const TSLevelEntity* level : LevelEntities)
      if (!tree->FindKnotByEntity(level)) return false;
  } else {
    // Only a period shelf gets a scenery and, with a historical kernel, a time entity.
    // GetTimeConditionText needs both, so a dimension's members are listed whatever time is
    // selected.
    u->Scenery = Request->PrimaryScenery();
    const TSKernel* kernel = GetKernel();
    TSLevelEntity* timeEntity = nullptr;
    if (kernel && kernel->IsHistorical()) {
      const TSPeriod* period = last->GetPeriod();
      // A last level with an abstract period leaves the time condition to the request's scale
      // period; otherwise the last level carries it itself.
      timeEntity = period && period->IsAbstract() ? Request->GetScalePeriod() : last;
      if (!timeEntity) return false;
      u->TimeEntity = timeEntity;
    }
    // Every period table that reaches the levels (and the time entity), weighed for this
    // union as the shot weighs its trees; the lightest wins, the first of equal weights.
    std::vector<std::pair<double, TSTableTree*>> candidates;
    if (Datamart && Datamart->Catalog)
      for (TSObject* item : Datamart->Catalog->PeriodTables) {
        TSTableTree* candidate = PreparedShelfTree(static_cast<TSTable*>(item));
        if (!candidate) continue;
        // The sum starts with the table's own weight and adds each needed knot: a table of 10 with
        // knots of 2 and 3 stands at 15 and loses to one that stands at 12.
        double weight = candidate->Table->GetWeight();
        bool reaches = true;
        std::vector<const TSEntity*> entities(LevelEntities.begin(), LevelEntities.end());
        if (timeEntity) entities.push_back(timeEntity);
        for (const TSEntity* entity : entities) {
          const TSKnot* knot = candidate->FindKnotByEntity(entity);
          if (!knot) {
            reaches = false;
            break;
          }
          weight += KnotWeight(*knot);
        }
        if (reaches) candidates.push_back({weight, candidate});
      }
    if (candidates.empty()) return false;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    tree = candidates.front().second;
    for (const auto& candidate : candidates) u->TableTrees.push_back(candidate.second);
    // Added before the level and filter seeds, so that seedOf already finds it and a filter on the
    // same value adds no other. Its plot still comes last, because it joins the ordered list at
    // the end.
    if (timeEntity) timeSeed = AddSeed(TSSeedKind::skTime, timeEntity->GetValue(), {});
  }
  u->TableTree = tree;
  if (!periods) u->TableTrees = {tree};

  std::vector<TSSeed*> levelSeeds, filterSeeds;
  for (TSLevelEntity* level : LevelEntities)
    if (level->EntityKind() == EntityKind)
      levelSeeds.push_back(AddSeed(TSSeedKind::skLevel, level->GetValue(),
                                   {TSSeedFlag::sfData, TSSeedFlag::sfRequired, TSSeedFlag::sfSelected}));
  // The result tells whether the plan may go on, not whether a seed was added: a filter without an
  // entity is passed over with true.
  const auto addFilterSeed = [&](TSFilter* AFilter, bool ARestriction) {
    TSValue* value = AFilter->GetValue();
    const TSEntity* entity = value ? value->GetEntity() : nullptr;
    if (!entity) return true;
    const bool knot = tree->FindKnotByEntity(entity) != nullptr;
    if (periods) {
      // On a period shelf a filter never fails the plan. Restrictions, filters on other kinds of
      // entity and filters the tree cannot reach add no seed.
      if (!ARestriction && knot && entity->EntityKind() == TSEntityKind::ekPeriod && !seedOf(value))
        filterSeeds.push_back(AddSeed(TSSeedKind::skLevel, value, {TSSeedFlag::sfRequired}));
      return true;
    }
    // A filter the tree cannot reach narrows the members only when it is on a higher
    // level: then the shelf would list members the request never shows.
    if (!knot) return !last->HasAsHigher(entity, false);
    if (seedOf(value)) return true;
    // Only a request's filter on a dimension attribute gets the attribute seed; a restriction is
    // seeded as a level whatever its entity is.
    const bool attribute = !ARestriction && entity->EntityKind() == TSEntityKind::ekDimensionAttribute;
    filterSeeds.push_back(AddSeed(attribute ? TSSeedKind::skDimensionAttribute : TSSeedKind::skLevel, value,
                                  {TSSeedFlag::sfRequired}));
    return true;
  };
  for (TSFilter* filter : filters)
    if (!addFilterSeed(filter, false)) return false;
  if (!periods)
    for (TSFilter* restriction : restrictions)
      if (!addFilterSeed(restriction, true)) return false;

  std::vector<TSSeed*> ordered = levelSeeds;
  ordered.insert(ordered.end(), filterSeeds.begin(), filterSeeds.end());
  if (timeSeed) ordered.push_back(timeSeed);
  // The plots are numbered from 1 in this order: two levels, one filter and a time seed give plots
  // 1, 2, 3 and 4.
  for (TSSeed* seed : ordered) {
    TSPlot* plot = AddPlot(seed, u->Scenery, 0, 0, int(Plots.size()) + 1, {});
    for (TSFilter* filter : filters)
      if (filter->GetValue() == seed->Value) plot->CustomFilters.push_back(filter);
    for (TSFilter* restriction : restrictions)
      if (restriction->GetValue() == seed->Value) plot->RestrictionFilter = restriction;
  }
  // Comes last because the drafts are made from the plots, which by now carry their filters.
  u->AddKnotDrafts(Plots);
  return true;
}

QString TSShelf::GetTimeConditionText(const TSUnion& AUnion, const QString& AExpression) const {
  const TSScenery* scenery = AUnion.Scenery;
  if (!scenery || !scenery->TimeSet || !AUnion.TimeEntity || !Request) return {};
  // Interval -1: the whole range of each season; a season without a selection adds none.
  if (Request->SeasonCount == 0) return scenery->TimeSet->AsSQLText(AUnion.TimeEntity, AExpression, 0, -1);
  QStringList seasons;
  // With three seasons of which the second has no text, the result is the first and third
  // conditions, each in brackets, with one OR between them.
  for (int s = 0; s < Request->SeasonCount; ++s)
    if (const QString text = scenery->TimeSet->AsSQLText(AUnion.TimeEntity, AExpression, s, -1); !text.isEmpty())
      seasons << u'(' + text + u')';
  // The writer puts the whole in brackets.
  return seasons.join(QStringLiteral(" OR "));
}

bool TSShelf::InternalCreateDataStackDisplays(TSDataStack* ADataStack) {
  try {
    for (const auto& owned : ADataStack->DataBlocks) {
      TSDataBlock* block = owned.get();
      // A block without a key cell keeps no key display and is not an error.
      if (!block->KeyDataCell) continue;
      auto* key = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
      const TSDataColumn* column = block->KeyDataCell->DataColumn;
      // The value is reached through the column's plot and its seed; when a link of that chain is
      // missing the display is still made, but without a value.
      if (const TSSeed* seed = column && column->Plot ? column->Plot->Seed : nullptr) key->SetValue(seed->Value);
      block->KeyDisplay = key;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
