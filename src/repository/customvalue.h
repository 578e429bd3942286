// TSCustomValue, a calculated column a user adds to a sheet: a formula over other values of
// the query, each taken at a section, season and interval, with a unit of its own; and
// TSCustomValueOwner, what it needs of the sheet customization that owns it.
#pragma once

#include "repository/value.h"

class TSCodeObjectList;
class TSSheetValueVariable;

TS_ENUM(TSCustomValueOption, cvoCompareAbs, cvoCompareDelta, cvoComparePerc, cvoHidden, cvoMultiSection, cvoNullAsZero,
        cvoShowSign, cvoSummable)
using TSCustomValueOptions = TSSet<TSCustomValueOption>;

inline constexpr int CustomValueCodeFileTag = 326;
inline constexpr int CustomValueDescriptionFileTag = 327;
inline constexpr int CustomValueAggregateHighersFileTag = 328;
inline constexpr int CustomValueAggregationKindFileTag = 329;
inline constexpr int CustomValueAggregationLevelKindFileTag = 330;
inline constexpr int CustomValueAllowLowersFileTag = 331;
inline constexpr int CustomValueExclusiveLevelFileTag = 332;
inline constexpr int CustomValueExpressionFileTag = 333;
inline constexpr int LegacyCustomValueMeasureOptionsFileTag = 334;
inline constexpr int CustomValueOptionsFileTag = 335;
inline constexpr int CustomValuePlacementFileTag = 336;
inline constexpr int LegacyCustomValueSummableFileTag = 337;
inline constexpr int CustomValueUnitFileTag = 338;
inline constexpr int CustomValueVariableFileTag = 339;

// The sheet customization, seen from its custom values (it lives in a library above this one).
class TSCustomValueOwner {
 public:
  virtual ~TSCustomValueOwner() = default;
  // The owner's list of custom values, which owns them.
  virtual TSCodeObjectList& GetCustomValues() = 0;
  // Every dimension and then every period of the kernel of the query the sheet belongs to.
  virtual void GetKernelLevelEntities(TSList& AList) const = 0;
  // The variable's expression tag, placement and value reference; a value that does not
  // resolve marks the variable evfInvalid.
  virtual void ReadSheetValueVariableFromFile(TSTagFile& ATagFile, TSSheetValueVariable& AVariable,
                                              TSTagFileObject* AObject) = 0;
  virtual void WriteSheetValueVariableToFile(TSTagFile& ATagFile, const TSSheetValueVariable& AVariable) const = 0;
};

class TSCustomValue : public TSParserValue {
  TS_TAGFILE_CLASS(TSCustomValue, TSParserValue)

 public:
  // With a sheet customization as owner the value joins (and belongs to) its custom values.
  explicit TSCustomValue(TSObject* AOwner = nullptr);
  ~TSCustomValue() override;

  std::unique_ptr<TSPlayGroundString> DescriptionPlayGroundString;
  // Operands are bracketed tags of the variables' names: [V0]/[#V1@Perc].
  QString Expression;
  // Why the formula cannot be used (the parser's text, or a formula that reads itself);
  // empty when it can. Kept for the expression editor.
  QString ExpressionError;
  qint8 IntervalId = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  TSCustomValueOptions Options;
  // Negative for none.
  qint8 SeasonId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckItem;
  // The operands, in variable order.
  TSListOf<TSSheetValueVariable> SheetValueVariables;

  TSCustomValueOwner* GetSheetCustomization() const;
  // A unit of the datamart, or a private one of the datamart's custom measurement: a
  // private unit goes when a datamart unit replaces it; without any, a new private one.
  TSUnitOfMeasurement* AcquireUnitOfMeasurement(TSUnitOfMeasurement* AUnitOfMeasurement);
  bool GetMultiSection() const override;

  bool GetCanMultiSection() const override { return FCanMultiSection; }
  QString GetDisplayFormat() const override;
  TSAggregationKind GetAggregationKind() const override { return TSAggregationKind::dakCalc; }
  TSFunctionKind GetFunctionKind() const override { return TSFunctionKind::fkCalc; }
  TSMeasurement* GetMeasurement() const override;
  TSUnitOfMeasurement* GetUnitOfMeasurement() const override { return FUnitOfMeasurement; }
  void SetUnitOfMeasurement(TSUnitOfMeasurement* AUnitOfMeasurement) override {
    FUnitOfMeasurement = AUnitOfMeasurement;
  }
  bool HasAsVariable(const TSValue* AValue) const override { return FormulaReadsValue(this, AValue); }
  void GetOperandValues(std::vector<TSValue*>& AValues) const override;
  bool IsCustom() const override { return true; }

  QString GetCode() const override { return FCode; }
  void SetCode(const QString& ACode) override { FCode = ACode; }
  QString GetDescription() const override;
  void SetDescription(const QString& ADescription) override;
  void Clear() override;

 protected:
  // Compiles the formula. A value without all its operands fails; one whose formula cannot
  // be used opens marked osInvalid, with the reason in ExpressionError.
  bool InternalOpen() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  bool IsPrivateUnit(const TSUnitOfMeasurement* AUnit) const;
  TSUnitOfMeasurement* NewPrivateUnit();
  // Whether the exclusive values met through the formula share one exclusive level.
  bool CheckExclusivity() const;

  bool FCanMultiSection = false;
  QString FCode;
  TSUnitOfMeasurement* FUnitOfMeasurement = nullptr;
};
