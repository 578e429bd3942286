// TSPeriodTable, the table that holds the calendar of one period, and its fields.
#pragma once

#include "repository/datarange.h"
#include "repository/table.h"

class TSPeriod;

inline constexpr int PeriodTablePeriodFileTag = 680;
inline constexpr int PeriodTableFieldFileTag = 681;

class TSPeriodTable : public TSTable {
  TS_TAGFILE_CLASS(TSPeriodTable, TSTable)

 public:
  explicit TSPeriodTable(TSObject* AOwner = nullptr);
  ~TSPeriodTable() override;

  // The first and last dates the table covers, read when the datamart is prepared.
  TSDataRange DataRange;

  TSPeriod* GetPeriod() const { return FPeriod; }
  // Also makes this the period's table, and unbinds the previous period.
  void SetPeriod(TSPeriod* APeriod);

  QString GetAlias() const override;
  std::unique_ptr<TSTableTree> CreateTableTree() override;
  // Fields without a period first, then by begin month, scale and description; then the
  // field of the table's own period moves to the front.
  void SortFields() override;
  TSField* AddField() override;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokPeriodTable; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  bool InternalOpen() override;

 private:
  TSPeriod* FPeriod = nullptr;
};

class TSPeriodTableField : public TSField {
  TS_TAGFILE_CLASS(TSPeriodTableField, TSField)

 public:
  using TSField::TSField;

  TSPeriodTable* GetPeriodTable() const;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokPeriodTableField; }
};
