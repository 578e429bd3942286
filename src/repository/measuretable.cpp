// Measure tables: weight, alias, field order and key.
#include "repository/measuretable.h"

#include <algorithm>
#include <cmath>

#include "foundation/textcompare.h"
#include "repository/catalog.h"
#include "repository/dimension.h"
#include "repository/repositoryhelpers.h"
#include "repository/tabletree.h"

// Gives measure tables their own field class, tree, weight, alias and field order. SortFields
// combines a comparison of field keys with the rule that a dimension comes after its parents.
// InternalOpen then counts the leading fields that have a dimension as the key, so the order of
// the fields decides KeyCount.
TS_REGISTER_TAGFILE_CLASS(TSMeasureTable);
TS_REGISTER_TAGFILE_CLASS(TSMeasureTableField);

namespace {

// Fields without entity first, then dimensions, then the other classes; dimensions and
// measures by code. Parenthood between dimensions is a precedence applied on top.
int CompareMeasureTableFieldKeys(TSObject* AItem1, TSObject* AItem2) {
  const TSEntity* entity1 = static_cast<TSField*>(AItem1)->GetEntity();
  const TSEntity* entity2 = static_cast<TSField*>(AItem2)->GetEntity();
  // Two fields without entity compare equal; one alone sorts first.
  if (!entity1 || !entity2) return (entity1 ? 1 : 0) - (entity2 ? 1 : 0);
  const auto rank = [](const TSEntity* AEntity) {
    // The -1 puts dimensions ahead of every other kind, whose ordinals start at 0.
    return AEntity->EntityKind() == TSEntityKind::ekDimension ? -1 : int(Ord(AEntity->EntityKind()));
  };
  if (const int c = rank(entity1) - rank(entity2); c != 0) return c;
  switch (entity1->EntityKind()) {
    case TSEntityKind::ekDimension:
    case TSEntityKind::ekMeasure: return CompareTextAscii(entity1->GetCode(), entity2->GetCode());
    default: return 0;
  }
}

// True when the first field's dimension has the second's as parent; fields without a dimension are
// not constrained.
bool MeasureTableFieldMustFollow(TSObject* AItem1, TSObject* AItem2) {
  const TSDimension* dimension1 = static_cast<TSField*>(AItem1)->GetDimension();
  const TSDimension* dimension2 = static_cast<TSField*>(AItem2)->GetDimension();
  return dimension1 && dimension2 && dimension1->HasAsParent(dimension2);
}

}  // namespace

TSMeasureTable::TSMeasureTable(TSObject* AOwner) : TSTable(AOwner, TSRepositoryObjectKind::rokMeasureTableField) {}

// The fourth root flattens large differences: 16 gives 2 and 10000 gives 10. A heaviness below 1
// counts as 1.
double TSMeasureTable::GetWeight() const { return std::pow(double(std::max(1, FHeaviness)), 0.25); }

QString TSMeasureTable::GetAlias() const {
  const TSCatalog* catalog = GetCatalog();
  // The position in the catalog's list, so the alias changes when the list does. The first table
  // is M0, as is one without a catalog.
  return u'M' + QString::number(catalog ? catalog->MeasureTables.IndexOf(this) : 0);
}

std::unique_ptr<TSTableTree> TSMeasureTable::CreateTableTree() { return std::make_unique<TSMeasureTableTree>(this); }

void TSMeasureTable::SortFields() {
  SortByPrecedence(Fields, MeasureTableFieldMustFollow, CompareMeasureTableFieldKeys);
}

TSField* TSMeasureTable::AddField() { return Fields.AddOwned(std::make_unique<TSMeasureTableField>(this)); }

void TSMeasureTable::Clear() {
  inherited::Clear();
  FHeaviness = 0;
}

bool TSMeasureTable::InternalOpen() {
  // The count goes on from the present KeyCount: starting at 0, two dimension fields and then a
  // measure give 2.
  if (!inherited::InternalOpen()) return false;
  while (KeyCount < Fields.Count() && Field(KeyCount)->GetDimension()) ++KeyCount;
  return true;
}

TSMeasureTable* TSMeasureTableField::GetMeasureTable() const { return dynamic_cast<TSMeasureTable*>(Owner); }
