// TSMeasureTable, a table of facts (numeric columns keyed by dimensions), and its fields.
#pragma once

#include "repository/table.h"

inline constexpr int MeasureTableFieldFileTag = 639;

class TSMeasureTable : public TSTable {
  TS_TAGFILE_CLASS(TSMeasureTable, TSTable)

 public:
  explicit TSMeasureTable(TSObject* AOwner = nullptr);

  // The fourth root of the heaviness (at least 1): how much a query on the table weighs.
  double GetWeight() const override;
  int GetHeaviness() const override { return FHeaviness; }
  void SetHeaviness(int AHeaviness) override { FHeaviness = AHeaviness; }
  QString GetAlias() const override;
  std::unique_ptr<TSTableTree> CreateTableTree() override;
  void SortFields() override;
  TSField* AddField() override;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokMeasureTable; }
  void Clear() override;

 protected:
  bool InternalOpen() override;

 private:
  // The relative size of the table.
  int FHeaviness = 0;
};

class TSMeasureTableField : public TSField {
  TS_TAGFILE_CLASS(TSMeasureTableField, TSField)

 public:
  using TSField::TSField;

  TSMeasureTable* GetMeasureTable() const;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokMeasureTableField; }
};
