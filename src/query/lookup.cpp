// The lookup: the members of a level entity with their key texts and attributes, read from
// the dimension table (or the heaviest period table) as distinct rows.
#include <algorithm>

#include "data/datacell.h"
#include "data/datastack.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/systemstrings.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/fetcher.h"
#include "query/listdataengine.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/period.h"
#include "repository/table.h"
#include "repository/tabletree.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;

// The seek fetchers are not owned and may outlive the lookup, so both of their raw pointers into
// it are cleared: the one to the lookup and the one to the display it lent them.
TSLookup::~TSLookup() {
  for (TSSeekFetcher* fetcher : FSeekFetchers) {
    fetcher->Lookup = nullptr;
    fetcher->LookupDisplay = nullptr;
  }
}

QString TSLookup::GetDescription() const {
  const TSLevelEntity* level = GetLevelEntity();
  return JoinWords(u"Elenco item"_s, level ? level->GetDescription() : QString(), Product().LocaleID());
}

// Can be true only for a dimension level: for any other level entity the cast gives null. A
// packaged datamart answers false even when the table asks to be kept fresh.
bool TSLookup::NeedsRefresh() {
  const auto* dimension = dynamic_cast<const TSDimension*>(GetLevelEntity());
  if (!dimension || !dimension->DimensionTable) return false;
  if (Datamart && Datamart->GetIsPackaged()) return false;
  return dimension->DimensionTable->Options.Contains(TSDimensionTableOption::dtoKeepFresh);
}

// Keeps a bare pointer, once per fetcher however often it is added. A fetcher must be taken out
// with RemoveSeekFetcher before it is freed, because closing, reopening and destroying the lookup
// all write through this list.
void TSLookup::AddSeekFetcher(TSSeekFetcher* AFetcher) {
  if (std::find(FSeekFetchers.begin(), FSeekFetchers.end(), AFetcher) == FSeekFetchers.end())
    FSeekFetchers.push_back(AFetcher);
}

void TSLookup::RemoveSeekFetcher(TSSeekFetcher* AFetcher) { std::erase(FSeekFetchers, AFetcher); }

bool TSLookup::InternalOpen() {
  const bool ok = TSDataEngine::InternalOpen();
  // With a single data column the lookup still opens but CanSeek stays false; a second column is
  // enough to set it.
  CanSeek = ok && DataColumns.size() > 1;
  return ok;
}

// Only LookupDisplay is dropped, and before the base class closes. The fetchers stay registered
// with their Lookup set, which lets CreateListDisplays link them to the new displays later.
void TSLookup::InternalClose() {
  // The displays go with the stack: the seek displays that show them wait for the next open.
  for (TSSeekFetcher* fetcher : FSeekFetchers) fetcher->LookupDisplay = nullptr;
  TSListDataEngine::InternalClose();
  CanSeek = false;
}

namespace {

// The tree the lookup reads: the dimension table's, or that of the heaviest period table
// holding the period (the first of equal weights).
TSTableTree* LookupTableTree(TSLevelEntity* ALevel, const TSDatamart* ADatamart) {
  TSTable* table = nullptr;
  if (auto* dimension = dynamic_cast<TSDimension*>(ALevel)) {
    table = dimension->DimensionTable;
  } else if (ADatamart && ADatamart->Catalog) {
    for (TSObject* item : ADatamart->Catalog->PeriodTables) {
      auto* candidate = static_cast<TSTable*>(item);
      // The strict comparison keeps the earlier table on a tie: of candidates weighing 3, 5 and 5,
      // the second is taken. Tables without a field for the level are passed over whatever their
      // weight.
      if (candidate->FindFieldByEntity(ALevel) && (!table || candidate->GetWeight() > table->GetWeight()))
        table = candidate;
    }
  }
  TSTableTree* tree = table ? table->AcquireTableTree() : nullptr;
  // A built tree is prepared; building it again would move the knots under other engines.
  if (tree && tree->Knots.Count() == 0 && !tree->Prepare()) return nullptr;
  return tree && tree->Knots.Count() > 0 ? tree : nullptr;
}

// Values are matched by identity, and the first filter on the value wins; null means the value is
// unrestricted.
TSFilter* LookupRestriction(const TSGrant* AGrant, const TSValue* AValue) {
  if (!AGrant || !AGrant->GrantParams) return nullptr;
  for (TSObject* item : AGrant->GrantParams->RestrictionFilters)
    if (static_cast<TSFilter*>(item)->GetValue() == AValue) return static_cast<TSFilter*>(item);
  return nullptr;
}

// The code option is tested first, so it wins when a field carries both. A field that ends as
// ckNone still gets its seed, but CreateListDisplays hides its display.
TSColumnKind KeyFieldColumnKind(const TSField* AField) {
  const auto* field = dynamic_cast<const TSDimensionTableField*>(AField);
  if (!field) return TSColumnKind::ckNone;
  if (field->Options.Contains(TSDimensionTableFieldOption::dtfoAsCode)) return TSColumnKind::ckCode;
  if (field->Options.Contains(TSDimensionTableFieldOption::dtfoAsDescription)) return TSColumnKind::ckDescription;
  return TSColumnKind::ckNone;
}

}  // namespace

// Builds the query in three steps: seeds for the key levels, the attributes and the extra
// restrictions, in that order; then one plot per seed; then the knot drafts of the union, made
// from the plots.
bool TSLookup::CreateSeeds() {
  TSLevelEntity* level = GetLevelEntity();
  if (!level) return false;
  // Must come before the tree is sought: for a period level LookupTableTree finds its tables
  // through the datamart's catalog.
  if (!Datamart) Datamart = level->GetDatamart();
  TSTableTree* tree = LookupTableTree(level, Datamart);
  if (!tree) {
    NotifyEvent(9522, {level->GetCode()});
    return false;
  }
  TSUnion* u = AddUnion();
  u->TableTree = tree;
  u->TableTrees = {tree};
  const TSSeedFlags listed{TSSeedFlag::sfData, TSSeedFlag::sfRequired, TSSeedFlag::sfSelected};
  try {
    std::vector<TSFilter*> restrictions;
    if (Grant && Grant->GrantParams)
      for (TSObject* item : Grant->GrantParams->RestrictionFilters) restrictions.push_back(static_cast<TSFilter*>(item));
    std::vector<TSSeed*> restrictionSeeds;
    if (auto* dimension = dynamic_cast<TSDimension*>(level)) {
      const TSTable* table = dimension->DimensionTable;
      // The first KeyCount fields of the table form its key. One without a level entity ends the
      // whole build: the exception is caught below, reported, and the result is false.
      for (int i = 0; i < table->KeyCount; ++i) {
        const TSField* field = table->Field(i);
        auto* entity = dynamic_cast<TSLevelEntity*>(field ? field->GetEntity() : nullptr);
        if (!entity) throw std::runtime_error("key field without level entity");
        // Also serves the restriction loop below, which tells from this list whether a restricted
        // entity already has a key seed.
        LevelEntities.push_back(entity);
        AddSeed(TSSeedKind::skLevel, entity->GetValue(), listed)->ColumnKind = KeyFieldColumnKind(field);
      }
      for (TSObject* item : dimension->DimensionAttributes) {
        auto* attribute = static_cast<TSDimensionAttribute*>(item);
        // Without a grant every attribute is listed.
        if (Grant && !Grant->HasRightOn(attribute)) continue;
        AddSeed(TSSeedKind::skDimensionAttribute, attribute->GetValue(), listed)->ColumnKind =
            attribute->GetColumnKind();
      }
      // A restriction on a key level rides on that level's plot; any other the tree reaches
      // gets a condition of its own.
      for (TSFilter* restriction : restrictions) {
        TSValue* value = restriction->GetValue();
        const TSEntity* entity = value ? value->GetEntity() : nullptr;
        if (!entity || std::find(LevelEntities.begin(), LevelEntities.end(), entity) != LevelEntities.end() ||
            !tree->FindKnotByEntity(entity))
          continue;
        // Required but neither data nor selected, unlike the listed seeds: the level takes part in
        // the query for its condition alone. The seed is remembered so that its plot receives the
        // filter.
        restrictionSeeds.push_back(AddSeed(TSSeedKind::skLevel, value, {TSSeedFlag::sfRequired}));
      }
    } else {
      LevelEntities.push_back(level);
      AddSeed(TSSeedKind::skLevel, level->GetValue(), listed)->ColumnKind = TSColumnKind::ckDescription;
    }
    // Plots follow the order of the seeds, each numbered one above the plots already held:
    // starting from none, two key levels and one attribute get 1, 2 and 3.
    for (const auto& seed : Seeds) {
      TSPlot* plot = AddPlot(seed.get(), nullptr, 0, 0, int(Plots.size()) + 1, {});
      const bool restriction = std::find(restrictionSeeds.begin(), restrictionSeeds.end(), seed.get()) !=
                               restrictionSeeds.end();
      // Attribute plots carry no restriction. A period level, which skips the restriction loop
      // above, gets its filter here through its level seed.
      if (seed->Kind == TSSeedKind::skLevel || restriction) plot->RestrictionFilter = LookupRestriction(Grant, seed->Value);
    }
  } catch (const std::exception&) {
    NotifyEvent(9521, {GetDescription()});
    return false;
  }
  u->AddKnotDrafts(Plots);
  return true;
}

void TSLookup::CreateListDisplays(TSDataStack& ADataStack) {
  // Null as soon as one link from cell to seed is missing; the display then keeps the column kind
  // and value it was created with.
  const auto seedOf = [](const TSDataCell* ACell) -> const TSSeed* {
    return ACell && ACell->DataColumn && ACell->DataColumn->Plot ? ACell->DataColumn->Plot->Seed : nullptr;
  };
  const auto itemDisplay = [&](TSDataBlock* ABlock, TSDataCell* ACell) {
    auto* display = static_cast<TSItemDisplay*>(ABlock->CreateItemDisplay(ACell));
    if (const TSSeed* seed = seedOf(ACell)) {
      display->SetColumnKind(seed->ColumnKind);
      display->SetValue(seed->Value);
    }
    // Displays thus lists the keys from the root block down, followed by the further cells of the
    // detail block.
    Displays.push_back(display);
    return display;
  };
  for (int b = ADataStack.RootDataBlockId; b < ADataStack.DataBlockCount(); ++b) {
    TSDataBlock* block = ADataStack.DataBlock(b);
    TSItemDisplay* key = itemDisplay(block, block->KeyDataCell);
    const TSEntity* entity = block->LevelEntity;
    // A hidden key still has its display, and the block still gets it as KeyDisplay. A block
    // without a level entity is hidden only for its column kind.
    if (key->GetColumnKind() == TSColumnKind::ckNone || (entity && entity->States.Contains(TSObjectState::osHidden)) ||
        (Grant && entity && !Grant->HasRightOn(entity)))
      key->DisplayStates.Include(TSDisplayState::dsHidden);
    block->KeyDisplay = key;
  }
  // Upper blocks show nothing but their key; only the detail block gets displays for its cells
  // after the first.
  if (TSDataBlock* detail = ADataStack.DetailDataBlock)
    for (int c = 1; c < detail->DataCellCount(); ++c) itemDisplay(detail, detail->DataCell(c));
  // The seek displays of other stacks show the new displays of their values.
  for (TSSeekFetcher* fetcher : FSeekFetchers) {
    // Matched by value, since the displays are new at each open. A fetcher whose value is not
    // among them keeps the null left by InternalClose; if several displays share the value, the
    // last one is linked.
    const TSValue* value = fetcher->Display ? fetcher->Display->GetValue() : nullptr;
    for (TSDisplay* display : Displays)
      if (display->GetValue() == value) fetcher->LookupDisplay = display;
  }
}
