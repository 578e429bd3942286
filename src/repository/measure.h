// TSMeasure, the quantity a datamart reports (a column aggregated by a function, or a formula
// over other measures), with its calculation and exclusivity parameters; TSMeasurement, a
// kind of quantity, and TSUnitOfMeasurement, one of its units.
#pragma once

#include "foundation/stringlist.h"
#include "repository/entity.h"
#include "repository/library.h"
#include "repository/repositorylist.h"

class TSDimension;
class TSFamily;
class TSMeasurement;
class TSUnitOfMeasurement;

TS_ENUM(TSMeasureKind, mkCalculated, mkDimension, mkFamily)
TS_ENUM(TSMeasureOption, moCompareAbs, moCompareDelta, moComparePerc, moLocalCountDistinct, moNullAsZero, moShowSign)
using TSMeasureOptions = TSSet<TSMeasureOption>;
// The aggregation functions of older files.
TS_ENUM(TSAggrFunctionKind, afkAvg, afkCount, afkCountDistinct, afkMax, afkMin, afkSum)
TS_ENUM(TSUnitOfMeasurementOption, umoShowSymbolAsPrefix)
using TSUnitOfMeasurementOptions = TSSet<TSUnitOfMeasurementOption>;

inline constexpr int MeasureUnitFileTag = 616;
inline constexpr int MeasureDisplayUnitFileTag = 617;
inline constexpr int MeasureExclusiveFileTag = 618;
inline constexpr int MeasureAggregateHighersFileTag = 619;
inline constexpr int MeasureAggregationKindFileTag = 620;
inline constexpr int MeasureAggregationLevelKindFileTag = 621;
inline constexpr int MeasureAllowLowersFileTag = 622;
inline constexpr int MeasureExclusiveLevelFileTag = 623;
inline constexpr int MeasureExpressionFileTag = 624;
inline constexpr int MeasureFamilyFileTag = 625;
inline constexpr int MeasureFunctionKindFileTag = 626;
inline constexpr int MeasureKindFileTag = 627;
inline constexpr int MeasureMeasurementFileTag = 628;
inline constexpr int MeasureFirstOptionFileTag = 629;  // 629 .. 634, one per option
inline constexpr int MeasureSummableFileTag = 635;
inline constexpr int MeasureScalarLevelFileTag = 1101;
inline constexpr int LegacyMeasureAggrFunctionFileTag = 3400050;
inline constexpr int LegacyMeasureCalculatedFileTag = 3400100;
inline constexpr int MeasurementUnitFileTag = 956;
inline constexpr int UnitConversionFactorFileTag = 957;
inline constexpr int UnitDisplayFormatFileTag = 958;
inline constexpr int UnitIsDefaultFileTag = 959;
inline constexpr int UnitShowSymbolAsPrefixFileTag = 960;
inline constexpr int UnitSymbolFileTag = 961;
inline constexpr int UnitKindFileTag = 1122;
inline constexpr int LegacyUnitSymbolFileTag = 62;
inline constexpr int LegacyUnitDisplayFormatFileTag = 80;

// How a function's values aggregate above the base level.
TSAggregationKind FunctionKindToAggregationKind(TSFunctionKind AFunctionKind);

// The parameters of a calculated measure: its formula and what the formula's tags name.
class TSCalcParams {
 public:
  TSCalcParams() {
    LevelEntitiesTags.SetCaseSensitive(true);
    MeasureTags.SetCaseSensitive(true);
  }

  QString Expression;
  TSExpressionFlags ExpressionFlags;
  TSList LevelEntities{false};
  TSStringList LevelEntitiesTags;
  TSList Measures{false};
  TSStringList MeasureTags;
  bool Summable = false;
};

// How an exclusive measure behaves below and above its level.
class TSExclusiveParams {
 public:
  bool AllowLowers = false;
  bool AggregateHighers = false;
  TSAggregationKind AggregationKind = TSAggregationKind::dakSum;
  TSAggregationLevelKind AggregationLevelKind = TSAggregationLevelKind::alkExclusive;
  TSLevelEntity* LevelEntity = nullptr;
};

class TSMeasure : public TSValueEntity {
  TS_TAGFILE_CLASS(TSMeasure, TSValueEntity)

 public:
  // With the library as owner the measure joins (and belongs to) its Measures.
  explicit TSMeasure(TSObject* AOwner = nullptr);
  ~TSMeasure() override;

  std::unique_ptr<TSCalcParams> CalcParams;
  TSUnitOfMeasurement* DataUnitOfMeasurement = nullptr;
  TSUnitOfMeasurement* DisplayUnitOfMeasurement = nullptr;
  TSDimension* Dimension = nullptr;
  std::unique_ptr<TSExclusiveParams> ExclusiveParams;
  TSFamily* Family = nullptr;
  TSFunctionKind FunctionKind = TSFunctionKind::fkSum;
  TSMeasurement* Measurement = nullptr;
  TSMeasureOptions Options{TSMeasureOption::moCompareAbs, TSMeasureOption::moCompareDelta,
                           TSMeasureOption::moComparePerc, TSMeasureOption::moNullAsZero};
  TSLevelEntity* ScalarLevelEntity = nullptr;

  TSMeasureKind GetKind() const { return FKind; }
  void SetKind(TSMeasureKind AKind);
  bool GetCalculated() const { return CalcParams != nullptr; }
  bool GetExclusive() const { return ExclusiveParams != nullptr; }
  void SetExclusive(bool AExclusive);
  TSDimension* GetExclusiveDimension() const;
  TSPeriod* GetExclusivePeriod() const;
  TSCalcParams& AcquireCalcParams();
  void ReleaseCalcParams() { CalcParams.reset(); }
  TSExclusiveParams& AcquireExclusiveParams();
  void ReleaseExclusiveParams() { ExclusiveParams.reset(); }
  bool GetSummable() const;
  // The aggregation of the measure's values: fkCalc's for a calculated measure.
  TSAggregationKind GetAggregationKind() const;

  // Resolves the formula's tags through the library.
  void UpdateCalcParams();
  // Adds, depth first, every measure the formula names and theirs, each once; a measure that
  // reaches itself again is not followed.
  void AddRequiredMeasures(TSList& AMeasureList) const;
  // True when the formula reaches this measure again through the measures it names (whose
  // formulas it resolves on the way).
  bool IsCyclic();

  QString GetDescription() const override;
  QString GetNullLabel() const override { return {}; }
  TSEntityKind EntityKind() const override { return TSEntityKind::ekMeasure; }
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokMeasure; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  // Resolves the formula and gathers the flags of the measures it names; a cyclic formula
  // gives message 9838 and marks the measure invalid.
  bool InternalOpen() override;
  std::unique_ptr<TSValue> NewValue() override;

 private:
  TSMeasureKind FKind = TSMeasureKind::mkFamily;
};

class TSMeasurement : public TSGuideObject {
  TS_TAGFILE_CLASS(TSMeasurement, TSGuideObject)

 public:
  // With the library as owner the measurement joins (and belongs to) its Measurements.
  explicit TSMeasurement(TSObject* AOwner = nullptr);
  ~TSMeasurement() override;

  TSRepositoryList UnitOfMeasurements{true, TSRepositoryObjectKind::rokUnitOfMeasurement};

  TSUnitOfMeasurement* GetDefaultUnitOfMeasurement() const { return FDefaultUnitOfMeasurement; }
  void SetDefaultUnitOfMeasurement(TSUnitOfMeasurement* AUnit) { FDefaultUnitOfMeasurement = AUnit; }
  bool IsTimeMeasurement() const;

  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokMeasurement; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 private:
  TSUnitOfMeasurement* FDefaultUnitOfMeasurement = nullptr;
};

class TSUnitOfMeasurement : public TSLocalizedObject {
  TS_TAGFILE_CLASS(TSUnitOfMeasurement, TSLocalizedObject)

 public:
  // With a measurement as owner the unit joins (and belongs to) its UnitOfMeasurements.
  explicit TSUnitOfMeasurement(TSObject* AOwner = nullptr);
  ~TSUnitOfMeasurement() override;

  std::unique_ptr<TSPlayGroundString> DisplayFormatPlayGroundString;
  // How many of this unit make the measurement's reference quantity.
  double ConversionFactor = 1.0;
  TSUnitOfMeasurementOptions Options;
  std::unique_ptr<TSPlayGroundString> SymbolPlayGroundString;

  TSUnitOfMeasurementKind GetKind() const { return FKind; }
  // The time kinds also take their factor (one week is the reference).
  void SetKind(TSUnitOfMeasurementKind AKind);
  TSMeasurement* GetMeasurement() const;
  bool GetIsDefault() const;
  void SetIsDefault(bool AValue);
  bool IsCustom() const;
  // ADouble, expressed in AUnitOfMeasurement, in this unit.
  double AsConvertedDouble(const TSUnitOfMeasurement* AUnitOfMeasurement, double ADouble) const;
  QString FormatWithSymbol(const QString& AString) const;
  QString GetDisplayFormat() const;
  void SetDisplayFormat(const QString& AFormat);
  QString GetSeriesValueFormat() const;
  QString GetSymbol() const;
  void SetSymbol(const QString& ASymbol);

  void UpdateSystemTexts(const TSSystemObjectTexts& ATexts, quint32 ALocaleId) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override {
    return TSRepositoryObjectKind::rokUnitOfMeasurement;
  }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 private:
  TSUnitOfMeasurementKind FKind = TSUnitOfMeasurementKind::umkGeneric;
};
