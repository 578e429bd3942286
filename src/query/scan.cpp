// The scan: the members of a level entity that occur in the facts' data, one distinct
// select per fact joined by UNION ALL.
#include <algorithm>

#include "data/datacell.h"
#include "data/datastack.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/systemstrings.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/kernel.h"
#include "query/listdataengine.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/entity.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/playground.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;

// Prepares a query that lists the members of a level found in the facts, and the displays that
// show them. CreateSeeds turns the level, its parents and the grant's restrictions into seeds,
// gives the seeds plots, and then builds one union per fact with a draft for each plot.
// CreateListDisplays later reads the seeds back through the plots of the key columns. NeedsRefresh
// works apart from this, from the data families of the facts.
QString TSScan::GetDescription() const {
  const TSLevelEntity* level = GetLevelEntity();
  return JoinWords(u"Cerca nei dati"_s, level ? level->GetDescription() : QString(), Product().LocaleID());
}

// One live family settles the answer at once. Otherwise the distinct families are gathered first,
// so that the playground is asked once for all of them; with no family or no playground the answer
// is false.
bool TSScan::NeedsRefresh() {
  TSList families(false);
  for (const TSFact* fact : Facts) {
    if (!fact->Family) continue;
    if (fact->Family->DataUpdateKind == TSDataUpdateKind::dukLive) return true;
    if (!families.Contains(fact->Family)) families.Add(fact->Family);
  }
  TSPlayGround* playGround = Datamart ? Datamart->PlayGround.get() : nullptr;
  return playGround && !families.IsEmpty() && playGround->UpdateDataUpdates(families);
}

namespace {
bool ScanFactIncludes(const TSFact* AFact, const TSEntity* AEntity) {
  const TSKernel* kernel = AFact ? AFact->GetKernel() : nullptr;
  return kernel && AEntity && kernel->Includes(AEntity, false);
}
}  // namespace

bool TSScan::CreateSeeds() {
  TSLevelEntity* level = GetLevelEntity();
  if (!level) return false;
  if (!Datamart) Datamart = level->GetDatamart();
  const TSSeedFlags listed{TSSeedFlag::sfData, TSSeedFlag::sfRequired, TSSeedFlag::sfSelected};
  std::vector<TSFilter*> restrictions;
  if (Grant && Grant->GrantParams)
    for (TSObject* item : Grant->GrantParams->RestrictionFilters) restrictions.push_back(static_cast<TSFilter*>(item));
  // Matches by value pointer; when two filters restrict the same value, the first one in the
  // grant's list is taken.
  const auto restrictionOn = [&](const TSValue* AValue) -> TSFilter* {
    for (TSFilter* filter : restrictions)
      if (filter->GetValue() == AValue) return filter;
    return nullptr;
  };
  try {
    std::vector<TSLevelEntity*> levels;
    if (level->ParentEntities)
      for (TSLevelEntity* parent : *level->ParentEntities) levels.push_back(parent);
    levels.push_back(level);
    // Parents come before the level itself, and seeds, plots and drafts keep that order.
    for (TSLevelEntity* entity : levels) {
      LevelEntities.push_back(entity);
      AddSeed(TSSeedKind::skLevel, entity->GetValue(), listed)->ColumnKind = TSColumnKind::ckCode;
    }
    HasCountDistinct = false;
    for (TSFilter* restriction : restrictions) {
      TSValue* value = restriction->GetValue();
      // A value that already has a seed, as a listed level or from an earlier restriction, gets no
      // second one. Its filter is still attached below, where the plots look up their restriction
      // by value.
      if (!value || std::any_of(Seeds.begin(), Seeds.end(), [&](const auto& s) { return s->Value == value; })) continue;
      // A restricted value is worth a seed only if the kernel of at least one fact has its entity
      // among its dimensions.
      const bool reached = std::any_of(Facts.begin(), Facts.end(), [&](const TSFact* f) {
        const TSKernel* kernel = f->GetKernel();
        return kernel && kernel->Dimensions.Contains(value->GetEntity());
      });
      if (reached) AddSeed(TSSeedKind::skLevel, value, {TSSeedFlag::sfRequired, TSSeedFlag::sfRestriction});
    }
    for (const auto& seed : Seeds) AddPlot(seed.get(), nullptr, 0, 0, int(Plots.size()) + 1, {})->RestrictionFilter =
        restrictionOn(seed->Value);
  } catch (const std::exception&) {
    NotifyEvent(9521, {GetDescription()});
    return false;
  }
  for (TSFact* fact : Facts) {
    TSUnion* u = AddUnion();
    u->Fact = fact;
    u->TimeEntity = fact->TimeDimension;
    // Every union gets a draft for every plot in the same order, even where the fact lacks the
    // entity. Such a draft is marked dfIsNull rather than left out, because the branches of a
    // UNION ALL must agree in number and order of columns.
    for (const auto& plot : Plots) {
      const TSValue* value = plot->Seed->Value;
      TSDraftFlags flags{ScanFactIncludes(fact, value ? value->GetEntity() : nullptr) ? TSDraftFlag::dfHasKnot
                                                                                       : TSDraftFlag::dfIsNull};
      if (plot->PlotFlags.Contains(TSPlotFlag::pfData)) flags.Include(TSDraftFlag::dfIsSelect);
      u->AddDraft(TSDraftKind::drfkData, plot.get(), flags);
    }
    // An exception while choosing the tables counts as no choice. One fact without a table tree
    // fails the whole scan, and the event names that fact.
    bool chosen = false;
    try {
      chosen = ChooseTableTree(*u);
    } catch (const std::exception&) {
    }
    if (!chosen) {
      NotifyEvent(9522, {fact->GetCode()});
      return false;
    }
  }
  return true;
}

void TSScan::CreateListDisplays(TSDataStack& ADataStack) {
  for (int b = ADataStack.RootDataBlockId; b < ADataStack.DataBlockCount(); ++b) {
    TSDataBlock* block = ADataStack.DataBlock(b);
    auto* key = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
    // A block may have no key cell, column, plot or seed; its display is still created and
    // registered, but without a column kind and value.
    const TSDataColumn* column = block->KeyDataCell ? block->KeyDataCell->DataColumn : nullptr;
    if (const TSSeed* seed = column && column->Plot ? column->Plot->Seed : nullptr) {
      key->SetColumnKind(seed->ColumnKind);
      key->SetValue(seed->Value);
    }
    block->KeyDisplay = key;
    Displays.push_back(key);
  }
  // The lookup's other texts of the member, sought by its key.
  if (TSDataBlock* detail = ADataStack.DetailDataBlock; detail && Lookup)
    for (TSDisplay* shown : std::vector<TSDisplay*>(Lookup->Displays)) {
      const TSValue* value = shown->GetValue();
      // Displays grows during this loop, so the test also drops a value that the lookup itself
      // shows twice. The loop walks a copy of the lookup's list.
      if (std::any_of(Displays.begin(), Displays.end(), [&](const TSDisplay* d) { return d->GetValue() == value; }))
        continue;
      Displays.push_back(static_cast<TSDisplay*>(detail->CreateSeekDisplay(Lookup, shown)));
    }
}
