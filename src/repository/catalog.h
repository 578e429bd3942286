// TSCatalog, the physical schema of a datamart: its dimension, measure, period and system
// tables, and the first day of the week of its calendars.
#pragma once

#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

class TSDimension;
class TSDimensionTable;
class TSMeasureTable;
class TSPeriod;
class TSPeriodTable;
class TSSystemTable;

inline constexpr int CatalogBeginOfWeekFileTag = 167;

class TSCatalog : public TSDatamartObject {
  TS_TAGFILE_CLASS(TSCatalog, TSDatamartObject)

 public:
  explicit TSCatalog(TSObject* AOwner = nullptr);
  ~TSCatalog() override;

  // 1 (Monday) to 7.
  quint8 BeginOfWeek = 1;
  TSRepositoryList DimensionTables{true, TSRepositoryObjectKind::rokDimensionTable};
  TSRepositoryList MeasureTables{true, TSRepositoryObjectKind::rokMeasureTable};
  TSRepositoryList PeriodTables{true, TSRepositoryObjectKind::rokPeriodTable};
  TSRepositoryList SystemTables{true, TSRepositoryObjectKind::rokSystemTable};

  // New tables, appended to the list of their kind.
  TSDimensionTable* AddDimensionTable();
  TSMeasureTable* AddMeasureTable();
  TSPeriodTable* AddPeriodTable();
  TSSystemTable* AddSystemTable();

  TSDimensionTable* FindDimensionTableByDimension(const TSDimension* ADimension) const;
  TSPeriodTable* FindPeriodTableByPeriod(const TSPeriod* APeriod) const;
  // Rebuilds the tables of every family that is not internal from the measures of the
  // measure tables' fields.
  void UpdateMeasureTableFamilies();

  // The four system tables of the datamart, looked up by their codes, made when missing and
  // completed with their fixed fields; each becomes the datamart's system object of its kind.
  void AcquireSystemTables();

  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokCatalog; }
  // Unbinds the tables from their dimensions and periods and frees them.
  void Clear() override;
  // After the tables, a datamart that is not packaged acquires its system tables.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  // The dimension, measure and period tables, then the system tables (which the datamart
  // completes when it reads them back).
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};
