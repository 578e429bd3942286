// The values a query shows for entities: TSValue and its classes (the members of a level,
// a measure, a count of distinct members, a formula), which filters, sheets, charts and
// formulas hold instead of the entities; and the expression variables the formula editor lists.
#pragma once

#include <memory>
#include <vector>

#include "foundation/list.h"
#include "foundation/types.h"
#include "repository/entityparser.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/playgroundobject.h"

class TSEntity;
class TSFamily;
class TSLevelEntity;
class TSMeasure;
class TSMeasurement;
class TSPeriod;
class TSUnitOfMeasurement;

class TSValue : public TSPlayGroundObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSValue, TSPlayGroundObject)

 public:
  // The owner is the datamart; the entity that made the value owns it.
  using TSPlayGroundObject::TSPlayGroundObject;
  ~TSValue() override;

  TSEntity* GetEntity() const { return FEntity; }
  // Also copies the entity's osHidden.
  void SetEntity(TSEntity* AEntity);

  virtual bool GetCanMultiSection() const { return true; }
  virtual int GetDataLength() const = 0;
  virtual TSDataType GetDataType() const = 0;
  virtual TSUnitOfMeasurement* GetDataUnitOfMeasurement() const { return nullptr; }
  virtual QString GetDisplayFormat() const = 0;
  virtual bool GetExclusive() const { return false; }
  virtual TSExclusiveParams* GetExclusiveParams() const { return nullptr; }
  virtual TSExpressionFlags GetExpressionFlags() const { return {}; }
  virtual TSFamily* GetFamily() const { return nullptr; }
  virtual TSFunctionKind GetFunctionKind() const { return TSFunctionKind::fkNone; }
  virtual TSMeasurement* GetMeasurement() const { return nullptr; }
  // A label for null numbers; no value class has one.
  virtual QString GetNullLabel() const { return {}; }
  virtual TSPeriod* GetPeriod() const { return nullptr; }
  virtual TSLevelEntity* GetScalarLevelEntity() const { return nullptr; }
  virtual TSUnitOfMeasurement* GetUnitOfMeasurement() const { return nullptr; }
  virtual TSValueParser* GetValueParser() const { return nullptr; }
  virtual TSValueStates GetValueStates() const { return {}; }
  // Classes without such a property ignore these.
  virtual void SetDataUnitOfMeasurement(TSUnitOfMeasurement* AUnitOfMeasurement) { Q_UNUSED(AUnitOfMeasurement); }
  virtual void SetExclusive(bool AExclusive) { Q_UNUSED(AExclusive); }
  virtual void SetUnitOfMeasurement(TSUnitOfMeasurement* AUnitOfMeasurement) { Q_UNUSED(AUnitOfMeasurement); }
  virtual void AcquireValueParser() {}
  virtual bool CanScan() const { return false; }
  // A new list, not owning, of the values whose items key this one's (the value itself last).
  virtual std::unique_ptr<TSList> GetKeyValues() const;
  // Whether the formula reads AValue, directly or through the formulas it reads.
  virtual bool HasAsVariable(const TSValue* AValue) const {
    Q_UNUSED(AValue);
    return false;
  }
  virtual bool IsCustom() const { return false; }
  virtual TSValueKind Kind() const = 0;
  // The values a formula reads directly (none for other values), for the walks over formulas.
  virtual void GetOperandValues(std::vector<TSValue*>& AValues) const { Q_UNUSED(AValues); }

  // The entity's code, empty without entity.
  QString GetCode() const override;
  void SetCode(const QString& ACode) override { Q_UNUSED(ACode); }
  // The entity's caption (its description, else its code), else the class's caption.
  QString GetDescription() const override;
  void SetDescription(const QString& ADescription) override { Q_UNUSED(ADescription); }
  // A unit whose measurement is not the datamart's custom one converts the numbers.
  bool HasConversionFactor() const;

 private:
  TSEntity* FEntity = nullptr;
};

// The members of a dimension, period or dimension attribute.
class TSItemValue : public TSValue {
  TS_TAGFILE_CLASS(TSItemValue, TSValue)

 public:
  using TSValue::TSValue;

  int GetDataLength() const override;
  TSDataType GetDataType() const override;
  QString GetDisplayFormat() const override;
  TSPeriod* GetPeriod() const override;
  bool CanScan() const override;
  std::unique_ptr<TSList> GetKeyValues() const override;
  TSValueKind Kind() const override { return TSValueKind::vkItem; }
};

// A number aggregated over the members of the levels.
class TSQuantityValue : public TSValue {
  TS_TAGFILE_ABSTRACT_CLASS(TSQuantityValue, TSValue)

 public:
  using TSValue::TSValue;

  virtual TSAggregationKind GetAggregationKind() const { return TSAggregationKind::dakNone; }
  virtual bool GetMultiSection() const { return true; }

  int GetDataLength() const override { return 8; }
  TSDataType GetDataType() const override { return TSDataType::dtDouble; }
  TSUnitOfMeasurement* GetDataUnitOfMeasurement() const override { return GetUnitOfMeasurement(); }
  // The unit's display format; without unit the measure's own format or the general
  // number format of its data type.
  QString GetDisplayFormat() const override;
  TSValueStates GetValueStates() const override { return FValueStates; }
  TSValueKind Kind() const override { return TSValueKind::vkQuantity; }

 protected:
  TSValueStates FValueStates;
};

// The count of the distinct members of a level entity.
class TSCountDistinctValue : public TSQuantityValue {
  TS_TAGFILE_CLASS(TSCountDistinctValue, TSQuantityValue)

 public:
  using TSQuantityValue::TSQuantityValue;

  // "@count(" + the entity's code + ")".
  QString GetCode() const override;
  QString GetDescription() const override;
  TSFunctionKind GetFunctionKind() const override { return TSFunctionKind::fkCountDistinct; }
  TSMeasurement* GetMeasurement() const override;
  TSLevelEntity* GetScalarLevelEntity() const override;
  TSUnitOfMeasurement* GetUnitOfMeasurement() const override;

 protected:
  bool InternalOpen() override;
};

// A quantity computed by a formula, with the formula's parser and, when exclusive, the
// exclusivity parameters.
class TSParserValue : public TSQuantityValue {
  TS_TAGFILE_ABSTRACT_CLASS(TSParserValue, TSQuantityValue)

 public:
  using TSQuantityValue::TSQuantityValue;
  ~TSParserValue() override;

  bool GetExclusive() const override { return FExclusiveParams != nullptr; }
  TSExclusiveParams* GetExclusiveParams() const override { return FExclusiveParams.get(); }
  // The value parser's flags; none without parser.
  TSExpressionFlags GetExpressionFlags() const override;
  TSValueParser* GetValueParser() const override { return FValueParser.get(); }
  void SetExclusive(bool AExclusive) override;
  void AcquireValueParser() override;

  TSExclusiveParams& AcquireExclusiveParams();
  void ReleaseExclusiveParams();
  void ReleaseValueParser();

 protected:
  void InternalClose() override;

  std::unique_ptr<TSExclusiveParams> FExclusiveParams;
  std::unique_ptr<TSValueParser> FValueParser;
};

// The value of a measure (a plain or a calculated one).
class TSMeasureValue : public TSParserValue {
  TS_TAGFILE_CLASS(TSMeasureValue, TSParserValue)

 public:
  using TSParserValue::TSParserValue;

  TSMeasure* GetMeasure() const;

  TSAggregationKind GetAggregationKind() const override;
  TSUnitOfMeasurement* GetDataUnitOfMeasurement() const override { return FDataUnitOfMeasurement; }
  TSFamily* GetFamily() const override;
  TSFunctionKind GetFunctionKind() const override;
  TSMeasurement* GetMeasurement() const override;
  TSLevelEntity* GetScalarLevelEntity() const override;
  // The measure's display unit.
  TSUnitOfMeasurement* GetUnitOfMeasurement() const override;
  void SetDataUnitOfMeasurement(TSUnitOfMeasurement* AUnitOfMeasurement) override {
    FDataUnitOfMeasurement = AUnitOfMeasurement;
  }
  bool HasAsVariable(const TSValue* AValue) const override;
  void GetOperandValues(std::vector<TSValue*>& AValues) const override;

 protected:
  // Recomputes the states, the exclusivity and, for a calculated measure, the bound formula;
  // false when the formula does not compile.
  bool InternalOpen() override;

 private:
  TSUnitOfMeasurement* FDataUnitOfMeasurement = nullptr;
};

// Whether AValue is read by the formula of AFormula, through any depth of formulas; each
// formula is looked at once, so formulas that read each other end the search.
bool FormulaReadsValue(const TSValue* AFormula, const TSValue* AValue);

TS_ENUM(TSExpressionVariableFlag, evfInUse, evfInvalid)
using TSExpressionVariableFlags = TSSet<TSExpressionVariableFlag>;

// An operand the formula editor lists for a formula.
class TSExpressionVariable : public TSObject {
 public:
  TSExpressionVariableFlags Flags;

  virtual bool GetExclusive() const = 0;
  virtual QString GetExpressionTag() const = 0;
  virtual bool GetSummable() const = 0;
  virtual void SetExpressionTag(const QString& AExpressionTag) = 0;
};

// A measure as an operand of a calculated measure.
class TSMeasureVariable : public TSExpressionVariable {
 public:
  TSMeasure* Measure = nullptr;

  bool GetExclusive() const override;
  // The measure's code.
  QString GetExpressionTag() const override;
  bool GetSummable() const override;
  void SetExpressionTag(const QString& AExpressionTag) override { Q_UNUSED(AExpressionTag); }
};

// A value of the query, taken at a section, season and interval, as an operand of a custom
// value; the sheet customization stores it.
class TSSheetValueVariable : public TSExpressionVariable {
 public:
  qint8 IntervalId = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  qint8 SeasonId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckItem;
  // Not owned.
  TSValue* Value = nullptr;
  // V0, V1 ..., given when the custom value opens.
  QString VarName;

  bool GetExclusive() const override;
  QString GetExpressionTag() const override { return FExpressionTag; }
  bool GetSummable() const override;
  void SetExpressionTag(const QString& AExpressionTag) override { FExpressionTag = AExpressionTag; }

 private:
  QString FExpressionTag;
};
