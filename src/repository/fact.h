// TSFact, the smallest kernel object: one family of measure tables with its time dimension
// and the way the dates its tables hold are found; and TSTableTreeParams, the join trees an
// opened fact builds over the family's tables.
#pragma once

#include <memory>

#include "repository/kernelobject.h"

class TSDimension;
class TSField;
class TSMeasureTableTree;
class TSPeriodTable;
class TSSQLQuery;

inline constexpr int FactDataRangeDetectionKindFileTag = 457;
inline constexpr int FactDataRangeSQLQueryFileTag = 458;
inline constexpr int FactFamilyFileTag = 459;
inline constexpr int FactHistoricalFileTag = 460;
inline constexpr int FactPeriodScaleFileTag = 461;
inline constexpr int FactTimeDimensionFileTag = 462;
inline constexpr int FactLegacySQLTextFileTag = 2100200;

// The join trees of an opened fact, which the data engines read to write SQL.
class TSTableTreeParams : public TSObject {
 public:
  TSTableTreeParams();
  ~TSTableTreeParams() override;

  // Not owned: the tree of TableTrees that reaches the most entities.
  TSMeasureTableTree* TableTree = nullptr;
  // One tree per table of the family.
  TSList TableTrees{true};
  // Not owned: the field that carries the time dimension, from the lightest table.
  TSField* TimeDimensionField = nullptr;
};

class TSFact : public TSKernelObject {
  TS_TAGFILE_CLASS(TSFact, TSKernelObject)

 public:
  // With the library as owner the fact joins (and belongs to) its Facts.
  explicit TSFact(TSObject* AOwner = nullptr);
  ~TSFact() override;

  TSDataRangeDetectionKind DataRangeDetectionKind = TSDataRangeDetectionKind::drdkAutomatic;
  // Owned; kept only while NeedsDataRangeSQLQuery.
  std::unique_ptr<TSSQLQuery> DataRangeSQLQuery;
  // Not owned.
  TSFamily* Family = nullptr;
  bool Historical = true;
  TSPeriodScale PeriodScale = TSPeriodScale::psMonth;
  // Built at each opening, freed at closing.
  std::unique_ptr<TSTableTreeParams> TableTreeParams;
  // Not owned: one of the library's time dimensions, or none.
  TSDimension* TimeDimension = nullptr;

  bool NeedsDataRangeSQLQuery() const {
    return DataRangeDetectionKind == TSDataRangeDetectionKind::drdkSQLCommand;
  }
  TSSQLQuery* AcquireDataRangeSQLQuery();
  TSTableTreeParams& AcquireTableTreeParams();
  void ReleaseTableTreeParams() { TableTreeParams.reset(); }
  // SELECT MIN and MAX of the time dimension's field from its table, in the datamart's
  // dialect; empty before the open found that field.
  QString GetAutomaticDataRangeSelectCommand() const;
  // The period table of the time dimension's period; nullptr without one.
  TSPeriodTable* GetPeriodTable() const;

  TSDataRangeKind GetDataRangeKind() const override {
    return Historical ? TSDataRangeKind::drkMaximumRange : TSDataRangeKind::drkNone;
  }
  // A fact's range kind follows from Historical alone.
  void SetDataRangeKind(TSDataRangeKind AKind) override { Q_UNUSED(AKind); }
  TDateTime GetDataUpdateDateTime() const override;
  TSDataUpdateKind GetDataUpdateKind() const override;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokFact; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
  // Whatever the order of the records, the data-range query is kept only when the detection
  // kind read asks for it: the decision waits for the end of the object.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  void InternalClose() override;
};
