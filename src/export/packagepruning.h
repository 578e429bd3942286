// TSPackagePruning: what a package keeps of its query's datamart. The package's datamart
// starts as a whole copy of the query's; the pruning collects, from the executed query, the
// entities, tables, templates and themes the query reads, and then deletes from the copy
// everything else, so that a package carries neither the data nor the definitions of what
// its query does not show (nor of what its user has no right on).
#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <unordered_set>

#include "foundation/list.h"
#include "repository/entity.h"

class TSDatamart;
class TSDimension;
class TSField;
class TSLayoutItem;
class TSPackage;
class TSQuery;
class TSRepositoryList;
class TSTable;

// Objects retained by one assembly run, by code: each object once, in order of retaining.
class TSRetainedList {
 public:
  // Adds the object unless one of its code is there; true when it was added.
  bool Retain(TSObject* AObject);
  bool ContainsCode(const QString& ACode) const { return FCodes.contains(ACode); }
  bool Contains(const TSObject* AObject) const;
  const TSList& Items() const { return FItems; }

 private:
  TSList FItems{false};
  QSet<QString> FCodes;
};

class TSPackagePruning {
 public:
  // AQuery: the executed query; APackage: the package whose datamart was just copied from
  // the query's.
  TSPackagePruning(TSQuery& AQuery, TSPackage& APackage);

  // Reduces the copy to what the query uses; false when the query's kernel object has no
  // counterpart in the copy.
  bool Prune();

  // Deletes, last to first, every object of AList whose code is not retained; each also
  // leaves the layout tree below ALayoutItem when one is given.
  void KeepObjectsByCode(TSRepositoryList& AList, const TSRetainedList& ARetained, TSLayoutItem* ALayoutItem = nullptr);
  // Deletes every object of AList but AObject.
  void KeepSingleObject(TSRepositoryList& AList, const TSObject* AObject);
  // Deletes the tables that are not retained, in the others the fields whose entity is not,
  // then the tables left without a field of an entity; the fields of the tables that stay
  // are numbered by their source.
  void PruneCatalogTables(TSRepositoryList& ATables, const TSRetainedList& ARetained);
  // The dimension's table and the attributes it carries (every one with AAllFields, else
  // its code and description); nothing when the table is no lookup and AAllFields is off.
  void AddDimensionObjects(TSDimension* ADimension, bool AAllFields);
  // The field's dimension table and the dimensions of its key fields.
  void AddTableKeyDimensions(TSField* AField);

  TSRetainedList& Retained(TSEntityKind AKind) { return FEntities[std::size_t(Ord(AKind))]; }
  // Retains an entity in the list of its kind.
  bool RetainEntity(TSEntity* AEntity);

  TSRetainedList DimensionTables, MeasureTables, PeriodTables;

 private:
  void CollectKernelObject();
  void CollectRequestEntities();
  void CollectFactTables();
  void CollectFilterEntities();
  void PrunePresentation();
  void PruneCatalog();
  void PruneLibrary();
  void PruneLocalizations();
  // Whether the entity of a catalog field is retained (an attribute's field counts by its
  // dimension attribute in the table's dimension).
  bool IsFieldRetained(const TSTable& ATable, const TSField& AField) const;
  // Gives the field codes "0", "1", ... by their source kind and code.
  static void RenumberFields(TSTable& ATable);
  // Takes out of the copy every reference to the objects about to be freed.
  void ReleaseReferences(const std::unordered_set<const TSObject*>& ADoomed);
  // Frees the object at AIndex of AList after its references are gone.
  void DeleteObject(TSRepositoryList& AList, int AIndex, TSLayoutItem* ALayoutItem);

  TSQuery& FQuery;
  TSPackage& FPackage;
  TSDatamart& FCopy;
  std::array<TSRetainedList, EnumCount<TSEntityKind>()> FEntities;
  QString FThemeCode;
  QString FTemplateCode;
};
