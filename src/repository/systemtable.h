// The system tables of a datamart's database (data ranges, data updates, hook days, table
// sets): their fixed columns, their match with the database's columns and their SELECT.
#pragma once

#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"
#include "repository/localization.h"

inline constexpr int SystemTableDBMSTableNameFileTag = 928;
inline constexpr int SystemTableKindFileTag = 929;
inline constexpr int SystemTableFieldFileTag = 930;
inline constexpr int SystemTableFieldColumnFileTag = 931;
inline constexpr int LegacySystemTableFieldColumnFileTag = 469;

class TSSystemTableField;

class TSSystemTable : public TSDatamartNameObject {
  TS_TAGFILE_CLASS(TSSystemTable, TSDatamartNameObject)

 public:
  explicit TSSystemTable(TSObject* AOwner = nullptr);
  ~TSSystemTable() override;

  // Empty when the datamart does not use the table.
  QString DBMSTableName;
  TSSystemObjectKind Kind = TSSystemObjectKind::sokDataRangesSystemTable;
  // Owned, in the order of the file.
  TSRepositoryList SystemTableFields{true, TSRepositoryObjectKind::rokSystemTableField};

  TSSystemTableField* Field(int AIndex) const;
  TSSystemTableField* AddField();
  // The fixed field of a code, ignoring case; nullptr when missing.
  TSSystemTableField* FindField(const QString& ACode) const;
  // The table's description and every fixed field of its kind, each with its column name
  // (the code when none is known), description and data type.
  void AcquireSystemTableFields();
  // The fixed fields of the kind, in the order the readers of the table take the columns.
  QList<TSSystemTableField*> FixedFields() const;
  // The quoted table name.
  QString Origin() const;
  // SELECT of the fixed columns, in their fixed order whatever the file's order, ordered by
  // the same columns; false when the table is not open or a column name is missing.
  bool GetSelectCommand(QString& ASelect) const;

  QString GetDescription() const override { return FDescription; }
  void SetDescription(const QString& ADescription) override { FDescription = ADescription; }
  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokSystemTable; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  // Matches the fixed fields with the database's columns, ignoring case; fails when the
  // table has no name or a fixed field has no column.
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  QString FDescription;
};

class TSSystemTableField : public TSDatamartNameObject {
  TS_TAGFILE_CLASS(TSSystemTableField, TSDatamartNameObject)

 public:
  explicit TSSystemTableField(TSObject* AOwner = nullptr);

  TSDataType DataType = TSDataType::dtWideVarChar;
  // The column as the database spells it.
  QString DBMSColumnName;

  TSSystemTable* GetSystemTable() const;
  QString Origin() const;
  QString FullOrigin() const;

  QString GetDescription() const override { return FDescription; }
  void SetDescription(const QString& ADescription) override { FDescription = ADescription; }
  TSRepositoryObjectKind RepositoryObjectKind() const override {
    return TSRepositoryObjectKind::rokSystemTableField;
  }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 private:
  QString FDescription;
};
