// Join trees: the base build (the starting table's own columns), the snowflake resolution
// of dimension and measure tables, the time dimension's period join, and the join chains.
#include "repository/tabletree.h"

#include <functional>

#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/entity.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repository/table.h"

namespace {

// Forgets the knots of the entities of the datamart: the last tree built sets them again.
void ResetEntityKnots(TSDatamart* ADatamart) {
  if (!ADatamart) return;
  using K = TSRepositoryObjectKind;
  for (const K kind : {K::rokDimension, K::rokMeasure, K::rokPeriod}) {
    TSRepositoryList* list = ADatamart->GetDatamartObjectList(kind);
    if (!list) continue;
    for (int i = 0; i < list->Count(); ++i) {
      auto* entity = static_cast<TSEntity*>(list->Item(i));
      entity->Knot = nullptr;
      // Dimension attributes are entities with knots of their own, but this loop reaches them only
      // through their dimension, so they are reset here.
      if (auto* dimension = dynamic_cast<TSDimension*>(entity))
        for (int j = 0; j < dimension->DimensionAttributes.Count(); ++j)
          static_cast<TSEntity*>(dimension->DimensionAttributes.Item(j))->Knot = nullptr;
    }
  }
}

// The fields of a table as a list of join columns.
QList<TSField*> TableFields(const TSTable* ATable) {
  QList<TSField*> result;
  for (int i = 0; i < ATable->Fields.Count(); ++i) result.append(ATable->Field(i));
  return result;
}

}  // namespace

TSLink* TSBranch::AddLink(TSField* ALeftField, TSField* ARightField) {
  auto* link = Links.AddOwned(std::make_unique<TSLink>());
  link->LeftField = ALeftField;
  link->RightField = ARightField;
  return link;
}

// Walks from the knot's branch back through LeftBranch and prepends each step, so the links come
// out in the order the joins must be made. For a knot at JoinLevel 2 the list holds the links of
// level 1, then those of level 2; the root branch adds none.
void TSKnot::GetLinks(TSList& ALinkList) const {
  QList<const TSBranch*> chain;
  for (const TSBranch* branch = Branch; branch; branch = branch->LeftBranch) {
    // A chain that meets itself again is a damaged tree: stop rather than loop.
    if (chain.contains(branch)) break;
    chain.prepend(branch);
  }
  ALinkList.Clear();
  for (const TSBranch* branch : chain)
    for (TSLink* link : branch->Links) ALinkList.Add(link);
}

// ---- tree ---------------------------------------------------------------------------------

TSTableTree::~TSTableTree() {
  // Entities must not keep knots that go with the tree.
  for (TSKnot* knot : Knots)
    if (knot->Entity && knot->Entity->Knot == knot) knot->Entity->Knot = nullptr;
}

// Runs clear twice on failure: BuildTree may give up after it has made knots, and callers must not
// find half a tree.
bool TSTableTree::Prepare() {
  const auto clear = [this] {
    // An entity has a single Knot pointer for all trees. The comparison leaves it alone when
    // another tree has since set it to a knot of its own.
    for (TSKnot* knot : Knots)
      if (knot->Entity && knot->Entity->Knot == knot) knot->Entity->Knot = nullptr;
    Knots.Clear();
    Branches.Clear();
  };
  clear();
  const bool result = BuildTree();
  if (!result) clear();
  return result;
}

TSBranch* TSTableTree::CreateBranch() { return Branches.AddOwned(std::make_unique<TSBranch>()); }

// Tells which entity a knot for the field is stored on. An attribute field of a dimension table
// yields the matching TSDimensionAttribute; other fields, and attributes the dimension does not
// list, yield the field's own entity.
TSEntity* TSTableTree::KnotEntity(TSField* AField) const {
  TSEntity* entity = AField->GetEntity();
  const auto* field = dynamic_cast<const TSDimensionTableField*>(AField);
  if (!field || !entity || entity->EntityKind() != TSEntityKind::ekAttribute) return entity;
  // An attribute column stands for the attribute as its table's dimension carries it.
  const TSDimensionTable* table = field->GetDimensionTable();
  const TSDimension* dimension = table ? table->GetDimension() : nullptr;
  if (dimension)
    for (int i = 0; i < dimension->DimensionAttributes.Count(); ++i) {
      auto* attribute = static_cast<TSDimensionAttribute*>(dimension->DimensionAttributes.Item(i));
      if (static_cast<TSEntity*>(attribute->Attribute) == entity) return attribute;
    }
  return entity;
}

// Knots is searched in creation order but Entity->Knot is overwritten: when two knots share an
// entity, FindKnotByEntity answers the earlier one and the entity points at the later one.
TSKnot* TSTableTree::CreateKnot(TSBranch* ABranch, TSField* AField, TSEntity* AEntity) {
  auto* knot = Knots.AddOwned(std::make_unique<TSKnot>());
  knot->Branch = ABranch;
  knot->Field = AField;
  knot->Entity = AEntity ? AEntity : KnotEntity(AField);
  if (knot->Entity) knot->Entity->Knot = knot;
  return knot;
}

// Searches this tree's list instead of reading AEntity->Knot, which may belong to a tree built
// later.
TSKnot* TSTableTree::FindKnotByEntity(const TSEntity* AEntity) const {
  if (!AEntity) return nullptr;
  for (TSKnot* knot : Knots)
    if (knot->Entity == AEntity) return knot;
  return nullptr;
}

bool TSTableTree::AddDimensionTable(TSDimensionTable* ADimensionTable, const QList<TSField*>& AFieldList,
                                    int AFieldCount) {
  // Every join column must be reachable, or the join would have no left side.
  if (AFieldCount <= 0 || AFieldCount > AFieldList.size()) return false;
  for (int i = 0; i < AFieldCount; ++i)
    if (!FindKnotByEntity(AFieldList[i]->GetEntity())) return false;
  TSBranch* branch = nullptr;
  bool created = false;
  for (int i = 0; i < ADimensionTable->Fields.Count(); ++i) {
    auto* field = static_cast<TSDimensionTableField*>(ADimensionTable->Field(i));
    // The entity the knot would be stored on decides, so that an entity reached through
    // an earlier table is never reached twice.
    if (!field->Flags.Contains(TSDimensionTableFieldFlag::dtffNeedsKnot) || FindKnotByEntity(KnotEntity(field)))
      continue;
    // The branch is made only when the first new entity turns up, so a table that brings nothing
    // leaves no empty join behind. Its links are also set before the table's own knots exist, so a
    // left field cannot come from the table being joined.
    if (!branch) {
      branch = CreateBranch();
      for (int j = 0; j < AFieldCount; ++j) {
        const TSKnot* knot = FindKnotByEntity(AFieldList[j]->GetEntity());
        // A join onto a column of the root branch (level 0) gets level 1, and a join onto a column
        // of that new branch gets level 2.
        if (knot->Branch) {
          branch->LeftBranch = knot->Branch;
          branch->JoinLevel = knot->Branch->JoinLevel + 1;
        }
        branch->AddLink(knot->Field, AFieldList[j]);
      }
    }
    // The new knot is visible to the check above from the next field on, so a second column for
    // the same entity in this table is skipped.
    CreateKnot(branch, field);
    created = true;
  }
  return created;
}

// Follows fields whose entity is a dimension with a table of its own, then that table's fields in
// turn. A table passed over here is not walked either, so tables reachable only through it stay
// out of the result.
std::unique_ptr<TSList> TSTableTree::GetRelatedDimensionTables(bool AAllTables) const {
  auto result = std::make_unique<TSList>(false);
  const std::function<void(const TSTable*)> walk = [&](const TSTable* ATable) {
    for (int i = 0; i < ATable->Fields.Count(); ++i) {
      const TSDimension* dimension = ATable->Field(i)->GetDimension();
      TSDimensionTable* table = dimension ? dimension->DimensionTable : nullptr;
      if (!table || table == ATable || result->Contains(table)) continue;
      if (!table->Flags.Contains(TSDimensionTableFlag::dtfHasForeignKeys) &&
          !table->Flags.Contains(TSDimensionTableFlag::dtfHasOptionalAttributes))
        continue;
      if (!AAllTables && !table->Options.Contains(TSDimensionTableOption::dtoUseInRelations)) continue;
      // Added before the walk goes deeper: the list doubles as the record of visited tables, which
      // ends the recursion when tables refer to each other in a circle.
      result->Add(table);
      walk(table);
    }
  };
  if (Table) walk(Table);
  return result;
}

// The base step that the dimension and measure trees run first: one root branch, with a knot for
// each column that is not virtual. Old knots are reset before new ones are set, or entities this
// tree does not reach would still point into an earlier tree.
bool TSTableTree::BuildTree() {
  if (!Table || !Table->Open()) return false;
  ResetEntityKnots(Table->GetDatamart());
  TSBranch* root = CreateBranch();
  for (int i = 0; i < Table->Fields.Count(); ++i) {
    TSField* field = Table->Field(i);
    // Tested before the entity, so a virtual column without one does not fail the build.
    if (field->GetIsVirtual()) continue;
    // A column that feeds no entity cannot be placed in the tree.
    if (!field->GetEntity()) return false;
    CreateKnot(root, field);
  }
  return true;
}

// ---- dimension table tree -------------------------------------------------------------

bool TSDimensionTableTree::BuildTree() {
  if (!TSTableTree::BuildTree()) return false;
  QList<TSTable*> joined{Table};
  std::unique_ptr<TSList> candidates = GetRelatedDimensionTables(false);
  bool attached = true;
  // Each pass may bring entities that make further tables joinable, so passes repeat until one
  // attaches nothing. With tables A and B, where B joins only on an entity of A, B may have to
  // wait for the second pass.
  while (attached) {
    attached = false;
    // The loop removes items from candidates, so it runs over a copy.
    const QList<TSObject*> pass(candidates->begin(), candidates->end());
    for (TSObject* item : pass) {
      auto* candidate = static_cast<TSDimensionTable*>(item);
      QList<TSField*> columns;
      // By the key of a table already joined: the candidate's fields of the same entities.
      for (const TSTable* table : joined) {
        columns.clear();
        // All key columns must have a real counterpart in the candidate. If the key has two
        // columns and the candidate holds only the first, the list is emptied and the next joined
        // table is tried; a partial key would multiply rows.
        for (int i = 0; i < table->KeyCount; ++i) {
          TSField* field = candidate->FindFieldByEntity(table->Field(i)->GetEntity());
          if (!field || field->GetIsVirtual()) {
            columns.clear();
            break;
          }
          columns.append(field);
        }
        if (!columns.isEmpty()) break;
      }
      // Otherwise by the candidate's own key, when the tree reaches all its entities.
      if (columns.isEmpty() && candidate->KeyCount > 0) {
        bool reached = true;
        for (int i = 0; i < candidate->KeyCount && reached; ++i)
          reached = FindKnotByEntity(candidate->Field(i)->GetEntity()) != nullptr;
        // The key is the first KeyCount fields of a table, so cutting the list there gives exactly
        // the join columns.
        if (reached) columns = TableFields(candidate).mid(0, candidate->KeyCount);
      }
      // Not joinable yet: the candidate stays in the list for a later pass.
      if (columns.isEmpty()) continue;
      if (AddDimensionTable(candidate, columns, int(columns.size()))) {
        joined.append(candidate);
        attached = true;
      }
      // Once join columns were found the candidate is done with, whether or not it brought a new
      // entity.
      candidates->Remove(candidate);
    }
  }
  return true;
}

// ---- measure table tree ---------------------------------------------------------------

bool TSMeasureTableTree::BuildTree() {
  // Forgets the field of the previous build, since the base build below can fail before a new one
  // is found.
  TimeDimensionField = nullptr;
  if (!TSTableTree::BuildTree()) return false;
  // Takes the tables without dtoUseInRelations too, unlike the dimension table tree.
  std::unique_ptr<TSList> candidates = GetRelatedDimensionTables(true);
  bool attached = true;
  while (attached) {
    attached = false;
    const QList<TSObject*> pass(candidates->begin(), candidates->end());
    for (TSObject* item : pass) {
      auto* candidate = static_cast<TSDimensionTable*>(item);
      // Here a table is joined only by its own key, so one without key columns is not attached.
      bool reached = candidate->KeyCount > 0;
      for (int i = 0; i < candidate->KeyCount && reached; ++i)
        reached = FindKnotByEntity(candidate->Field(i)->GetEntity()) != nullptr;
      if (!reached) continue;
      // All fields are passed, but KeyCount limits the join condition to the key. Only a table
      // that brought a knot calls for another pass, as nothing else can make more tables
      // reachable.
      if (AddDimensionTable(candidate, TableFields(candidate), candidate->KeyCount)) attached = true;
      candidates->Remove(candidate);
    }
  }
  if (!TimeDimension) return true;
  const TSKnot* timeKnot = FindKnotByEntity(TimeDimension);
  // A time dimension that no join reaches fails the whole build, and Prepare then empties the
  // tree.
  if (!timeKnot) return false;
  TimeDimensionField = timeKnot->Field;
  TSPeriod* period = TimeDimension->GetPeriod();
  if (!period) return true;
  const bool isDateTime = TimeDimension->GetDataType() == TSDataType::dtDateTime;
  // The period shares the branch and column of the time dimension, so grouping by it needs no
  // further join; a date-time column is only wrapped in the date function.
  TSKnot* periodKnot = CreateKnot(timeKnot->Branch, TimeDimensionField, period);
  if (isDateTime) periodKnot->FieldDBMSFunctionKind = TSDBMSFunctionKind::dbfkDateOf;
  TSPeriodTable* periodTable = period->PeriodTable;
  // Without a usable period table the tree is still valid: it offers the period itself but none of
  // the levels above it.
  if (!periodTable || !periodTable->Open()) return true;
  TSField* periodField = periodTable->FindFieldByEntity(period);
  if (!periodField) return false;
  // The join compares the time column with the period column. A value such as 14:30 on some day
  // would not equal that day, so the left side is reduced to its date when the dimension has a
  // time part.
  const TSDBMSFunctionKind leftFunction =
      isDateTime && TimeDimension->GetHasTimePart() ? TSDBMSFunctionKind::dbfkDateOf : TSDBMSFunctionKind::dbfkNone;
  TSBranch* branch = CreateBranch();
  branch->LeftBranch = periodKnot->Branch;
  branch->JoinLevel = periodKnot->Branch ? periodKnot->Branch->JoinLevel + 1 : 1;
  branch->AddLink(TimeDimensionField, periodField);
  for (int i = 0; i < periodTable->Fields.Count(); ++i) {
    TSField* field = periodTable->Field(i);
    // The period already has its knot on the time column. A second one here would move
    // Entity->Knot to the period table and force a join where none is needed.
    if (field->GetPeriod() == period) continue;
    TSKnot* knot = CreateKnot(branch, field);
    // The function is kept on the knots, not on the link, so each knot of this branch must carry
    // it.
    knot->LeftFieldsDBMSFunctionKind = leftFunction;
    knot->RightFieldsDBMSFunctionKind = TSDBMSFunctionKind::dbfkNone;
  }
  return true;
}
