// Join trees: from one starting table (a measure, dimension or period table), the joins
// that reach every entity its data can be grouped or filtered by; which column holds each
// entity, through which chain of joins, and which SQL function must wrap the columns.
#pragma once

#include <memory>

#include "foundation/dialect.h"
#include "foundation/list.h"

class TSBranch;
class TSDimension;
class TSDimensionTable;
class TSEntity;
class TSFamily;
class TSField;
class TSKnot;
class TSTable;

// One column pair of a join condition.
class TSLink : public TSObject {
 public:
  // Not owned: a field already in the tree, and a field of the table being joined.
  TSField* LeftField = nullptr;
  TSField* RightField = nullptr;
};

// One join step.
class TSBranch : public TSObject {
 public:
  // 0 for the root branch; one more than the left branch's level otherwise.
  int JoinLevel = 0;
  // Not owned: the branch this one is joined to; nullptr for the root.
  TSBranch* LeftBranch = nullptr;
  TSListOf<TSLink> Links{true};

  TSLink* AddLink(TSField* ALeftField, TSField* ARightField);
};

// Where an entity is found.
class TSKnot : public TSObject {
 public:
  // Not owned.
  TSBranch* Branch = nullptr;
  TSEntity* Entity = nullptr;
  TSField* Field = nullptr;
  TSDBMSFunctionKind FieldDBMSFunctionKind = TSDBMSFunctionKind::dbfkNone;
  TSDBMSFunctionKind LeftFieldsDBMSFunctionKind = TSDBMSFunctionKind::dbfkNone;
  TSDBMSFunctionKind RightFieldsDBMSFunctionKind = TSDBMSFunctionKind::dbfkNone;

  // Every link needed to reach the knot, from the root's side to the knot's branch.
  void GetLinks(TSList& ALinkList) const;
};

class TSTableTree : public TSObject {
 public:
  explicit TSTableTree(TSTable* ATable = nullptr) : Table(ATable) {}
  ~TSTableTree() override;

  // Not owned: the starting table.
  TSTable* Table = nullptr;
  TSListOf<TSBranch> Branches{true};
  TSListOf<TSKnot> Knots{true};

  // Builds the tree from nothing; a failed build leaves it empty.
  bool Prepare();
  TSBranch* CreateBranch();
  // A knot for a field on ABranch; the entity is AEntity, else the dimension attribute of a
  // dimension table's attribute field, else the field's entity.
  TSKnot* CreateKnot(TSBranch* ABranch, TSField* AField, TSEntity* AEntity = nullptr);
  // Attaches a dimension table joined on the first AFieldCount fields of AFieldList; true
  // when it brought at least one entity the tree did not reach yet.
  bool AddDimensionTable(TSDimensionTable* ADimensionTable, const QList<TSField*>& AFieldList, int AFieldCount);
  // The dimension tables reachable from Table, depth first, in a new non-owning list.
  std::unique_ptr<TSList> GetRelatedDimensionTables(bool AAllTables) const;
  // The knot of this tree that reaches the entity; nullptr when none.
  TSKnot* FindKnotByEntity(const TSEntity* AEntity) const;

 protected:
  virtual bool BuildTree();
  // The entity a knot for the field reaches.
  TSEntity* KnotEntity(TSField* AField) const;
};

class TSDimensionTableTree : public TSTableTree {
 public:
  using TSTableTree::TSTableTree;

 protected:
  bool BuildTree() override;
};

class TSMeasureTableTree : public TSTableTree {
 public:
  using TSTableTree::TSTableTree;

  // Not owned: the family of the fact the tree serves, and the fact's time dimension.
  TSFamily* Family = nullptr;
  TSDimension* TimeDimension = nullptr;
  // Not owned: the field of the tree that holds the time dimension (found by the build).
  TSField* TimeDimensionField = nullptr;

 protected:
  bool BuildTree() override;
};

class TSPeriodTableTree : public TSTableTree {
 public:
  using TSTableTree::TSTableTree;
};
