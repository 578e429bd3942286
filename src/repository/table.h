// The physical tables of a datamart's catalog: TSTableSource (what a table can draw its rows
// from besides a database table), TSTable (the common base of dimension, measure and period
// tables) and TSField (a column, or an SQL expression over columns, bound to an entity); and
// the SQL texts they give the SQL generator.
#pragma once

#include <memory>

#include "foundation/dialect.h"
#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

class TSAttribute;
class TSCatalog;
class TSDimension;
class TSEntity;
class TSField;
class TSMeasure;
class TSPeriod;
class TSSpanningParams;
class TSSQLView;
class TSTableTree;

TS_ENUM(TSTableSourceKind,
        tskDBMSTable, tskSQLView)
TS_ENUM(TSFieldSourceKind,
        fskDBMSColumn, fskSQLExpression)

inline constexpr int TableDBMSTableNameFileTag = 933;
inline constexpr int TableHeavinessFileTag = 934;
inline constexpr int TableSourceFileTag = 935;
inline constexpr int TableSourceKindFileTag = 936;
inline constexpr int LegacyTableDescriptionFileTag = 61;
inline constexpr int FieldAttributeFileTag = 468;
inline constexpr int FieldCodeFileTag = 469;
inline constexpr int FieldDimensionFileTag = 470;
inline constexpr int FieldSourceKindFileTag = 471;
inline constexpr int FieldMeasureFileTag = 472;
inline constexpr int FieldPeriodFileTag = 473;
inline constexpr int FieldLegacyCodeFileTag = 474;
// Older files named the dimension or period of a table under this tag.
inline constexpr int LegacyTableEntityFileTag = 5400200;
// Older files embedded a DBMS column object in a table source.
inline constexpr int TableSourceLegacyColumnFileTag = 379;

// The DBMS kind whose SQL a datamart object's texts follow: its datamart's database's.
TSDBMSKind GetObjectDBMSKind(const TSPlayGroundObject* AObject);

class TSTableSource : public TSDatamartObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSTableSource, TSDatamartObject)

 public:
  using TSDatamartObject::TSDatamartObject;

  // The SQL text that stands for the source in a FROM clause.
  virtual QString Origin() const = 0;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
};

class TSTable : public TSDatamartNameObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSTable, TSDatamartNameObject)

 public:
  // AFieldKind: the kind of the fields the table holds (each table kind has its own).
  TSTable(TSObject* AOwner, TSRepositoryObjectKind AFieldKind);
  ~TSTable() override;

  QString DBMSTableName;
  // Owned; the first KeyCount of them (after SortFields) form the key.
  TSRepositoryList Fields;
  int KeyCount = 0;
  // Owned, made on demand.
  std::unique_ptr<TSSpanningParams> SpanningParams;
  // Not owned: the SQL view of a table whose source is one.
  TSTableSource* TableSource = nullptr;
  TSTableSourceKind TableSourceKind = TSTableSourceKind::tskDBMSTable;
  // Owned, made on demand: the join tree that starts at this table.
  std::unique_ptr<TSTableTree> TableTree;

  // The alias that stands for the table in SQL ("D0", "M1", "P2").
  virtual QString GetAlias() const = 0;
  virtual int GetHeaviness() const { return 0; }
  // A new join tree of the class that serves this table kind.
  virtual std::unique_ptr<TSTableTree> CreateTableTree() = 0;
  virtual double GetWeight() const { return 1.0; }
  virtual void SetHeaviness(int AHeaviness) { Q_UNUSED(AHeaviness); }
  virtual void SortFields() = 0;
  // A new field of the table's field kind, appended to Fields.
  virtual TSField* AddField() = 0;

  TSField* Field(int AIndex) const;
  TSCatalog* GetCatalog() const;
  // The table's source as an SQL view, when that is its kind.
  TSSQLView* GetSQLView() const;
  // The quoted name (of the chosen spanning's table when a spanning is chosen), or the
  // view's SELECT in brackets; empty for a view that is missing.
  QString Origin() const;
  TSTableTree* AcquireTableTree();
  void ReleaseTableTree();
  TSSpanningParams* AcquireSpanningParams();
  void ReleaseSpanningParams();

  // Fields whose entity is AEntity, first match; nullptr when none.
  TSField* FindFieldByEntity(const TSEntity* AEntity) const;

  QString GetTreeDescription() const override;
  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;
};

class TSField : public TSDatamartObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSField, TSDatamartObject)

 public:
  using TSDatamartObject::TSDatamartObject;

  TSFieldSourceKind FieldSourceKind = TSFieldSourceKind::fskDBMSColumn;

  TSEntity* GetEntity() const { return FEntity; }
  void SetEntity(TSEntity* AEntity) { FEntity = AEntity; }
  // The entity when it is of that class, else nullptr; the setters set the entity.
  TSAttribute* GetAttribute() const;
  void SetAttribute(TSAttribute* AAttribute);
  TSDimension* GetDimension() const;
  void SetDimension(TSDimension* ADimension);
  TSMeasure* GetMeasure() const;
  void SetMeasure(TSMeasure* AMeasure);
  // The period of a level entity (a dimension's linked period, a period itself).
  TSPeriod* GetPeriod() const;
  void SetPeriod(TSPeriod* APeriod);
  // True for a column that exists only in the model (a virtual foreign key).
  virtual bool GetIsVirtual() const { return false; }

  TSTable* GetTable() const;
  bool GetIsKey() const;
  QString GetDBMSColumnName() const;
  QString GetSQLExpression() const;
  // The quoted column, or the expression with its bracketed names quoted, in brackets.
  QString Origin() const;
  // The same qualified by the table's alias, for SELECT lists, joins and conditions.
  QString FullOrigin() const;

  QString GetTreeCaption() const override;
  QString GetTreeDescription() const override;
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 private:
  // Resolves an entity reference in the datamart's list of the kind.
  TSEntity* ReadEntityRef(TSTagFile& ATagFile, TSRepositoryObjectKind AKind);

  TSEntity* FEntity = nullptr;
};

// Replaces each "[name]" of an SQL expression by the name quoted for ADBMSKind, preceded by
// the quoted alias and "." when AAlias is given; a "]" before the next "[" ends the scan.
QString ReplaceBracketedNames(const QString& AExpression, TSDBMSKind ADBMSKind, const QString& AAlias = {});
