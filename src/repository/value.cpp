// Values: what each class answers, the opening of measure and count-distinct values, and the
// walk over the values formulas read.
#include "repository/value.h"

#include <set>

#include "foundation/dataformatter.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/entityparser.h"
#include "repository/measure.h"
#include "repository/period.h"

TS_REGISTER_TAGFILE_CLASS(TSItemValue);
TS_REGISTER_TAGFILE_CLASS(TSCountDistinctValue);
TS_REGISTER_TAGFILE_CLASS(TSMeasureValue);

// ---- TSValue ---------------------------------------------------------------------------

TSValue::~TSValue() = default;

// The hidden state is copied at the moment of the call; a later change on the entity needs another
// call to arrive here. A null entity clears it.
void TSValue::SetEntity(TSEntity* AEntity) {
  FEntity = AEntity;
  States.Set(TSObjectState::osHidden, AEntity && AEntity->States.Contains(TSObjectState::osHidden));
}

QString TSValue::GetCode() const { return FEntity ? FEntity->GetCode() : QString(); }

QString TSValue::GetDescription() const { return FEntity ? FEntity->GetCaption() : ClassCaption(); }

std::unique_ptr<TSList> TSValue::GetKeyValues() const {
  // The false makes the list non-owning, so dropping the list leaves the values alive.
  auto list = std::make_unique<TSList>(false);
  list->Add(const_cast<TSValue*>(this));
  return list;
}

bool TSValue::HasConversionFactor() const {
  const TSUnitOfMeasurement* unit = GetUnitOfMeasurement();
  return unit && !unit->IsCustom();
}

// Walks the formulas with a stack instead of recursion. If A reads B and C, and the formula C
// reads D, then asking for D in A takes A, pushes C, and finds D among the operands of C. A value
// without a parser yields no operands, so the walk passes only through opened formulas.
bool FormulaReadsValue(const TSValue* AFormula, const TSValue* AValue) {
  if (!AFormula || !AValue) return false;
  std::set<const TSValue*> seen{AFormula};
  std::vector<const TSValue*> pending{AFormula};
  std::vector<TSValue*> operands;
  while (!pending.empty()) {
    const TSValue* formula = pending.back();
    pending.pop_back();
    // GetOperandValues appends, so without this the operands of earlier formulas would be looked
    // at again.
    operands.clear();
    formula->GetOperandValues(operands);
    for (const TSValue* operand : operands) {
      // Compared before the seen check, so a formula that reaches itself through others is
      // reported as reading itself.
      if (operand == AValue) return true;
      // The insert succeeds only the first time a formula is met; that is what ends the loop when
      // formulas read each other.
      if (operand && operand->GetFunctionKind() == TSFunctionKind::fkCalc && seen.insert(operand).second)
        pending.push_back(operand);
    }
  }
  return false;
}

// ---- TSItemValue -----------------------------------------------------------------------

int TSItemValue::GetDataLength() const { return GetEntity() ? GetEntity()->GetDataLength() : 0; }

TSDataType TSItemValue::GetDataType() const {
  return GetEntity() ? GetEntity()->GetDataType() : TSDataType::dtVarChar;
}

// The entity's own format wins, then that of its period; the result is empty when neither has one.
QString TSItemValue::GetDisplayFormat() const {
  const QString format = GetEntity() ? GetEntity()->GetDisplayFormat() : QString();
  if (!format.isEmpty()) return format;
  const TSPeriod* period = GetPeriod();
  return period ? period->GetDisplayFormat() : QString();
}

TSPeriod* TSItemValue::GetPeriod() const {
  // A dimension answers its linked period, a period itself.
  const auto* levelEntity = dynamic_cast<const TSLevelEntity*>(GetEntity());
  // The cast also gives null for a missing entity, so a value without entity simply has no period.
  return levelEntity ? levelEntity->GetPeriod() : nullptr;
}

bool TSItemValue::CanScan() const { return dynamic_cast<const TSLevelEntity*>(GetEntity()) && !GetIsPackaged(); }

std::unique_ptr<TSList> TSItemValue::GetKeyValues() const {
  auto list = std::make_unique<TSList>(false);
  // Parents come first, in the order of ParentEntities: with parents P1 and P2 the list is P1, P2,
  // this value. An entity that is no level, or has no parents, gives the value alone.
  if (auto* levelEntity = dynamic_cast<TSLevelEntity*>(GetEntity()); levelEntity && levelEntity->ParentEntities)
    for (TSLevelEntity* parent : *levelEntity->ParentEntities) list->Add(parent->GetValue());
  list->Add(const_cast<TSItemValue*>(this));
  return list;
}

// ---- TSQuantityValue -------------------------------------------------------------------

QString TSQuantityValue::GetDisplayFormat() const {
  // A unit decides alone: its format is returned even when empty, without falling back to the
  // rules below.
  if (const TSUnitOfMeasurement* unit = GetUnitOfMeasurement()) return unit->GetDisplayFormat();
  // A measure without display unit still shows its numbers: in its own format or, lacking
  // one, in the general format of its data type; counts are whole numbers.
  const TSEntity* entity = GetEntity();
  if (!entity) return {};
  // For a count of distinct members the entity is the level counted, whose format suits its
  // members, perhaps dates, and not their number; so only a measure's format is used. The
  // qualified call runs TSEntity's version and bypasses an override.
  if (entity->EntityKind() == TSEntityKind::ekMeasure)
    if (QString format = entity->TSEntity::GetDisplayFormat(); !format.isEmpty()) return format;
  const TSFunctionKind function = GetFunctionKind();
  const TSDataType type = entity->GetDataType();
  // The function is tested as well as the type: a count over a dtVarChar level is still a whole
  // number, while a sum over a floating type takes the float format.
  const bool whole = function == TSFunctionKind::fkCount || function == TSFunctionKind::fkCountDistinct ||
                     type == TSDataType::dtInteger || type == TSDataType::dtSmallint;
  return GetDefaultDisplayFormat(whole ? TSDataFormatType::dftInteger : TSDataFormatType::dftFloat,
                                 entity->GetActiveLocalizationLocaleId(), 0, true, TSPeriodScale::psDay, false);
}

// ---- TSCountDistinctValue --------------------------------------------------------------

QString TSCountDistinctValue::GetCode() const { return QStringLiteral("@count(") + inherited::GetCode() + u')'; }

// A caption "Customer" with a measurement described as "Count" gives "Customer Count".
QString TSCountDistinctValue::GetDescription() const {
  const QString description = inherited::GetDescription();
  const TSMeasurement* measurement = GetMeasurement();
  return measurement ? description + u' ' + measurement->GetDescription() : description;
}

// Null when the object has no datamart. The two callers cast the result statically, so each slot
// of SystemObjects must hold the class that its kind stands for.
static TSRepositoryObject* SystemObject(const TSPlayGroundObject& AObject, TSSystemObjectKind AKind) {
  const TSDatamart* datamart = AObject.GetDatamart();
  return datamart ? datamart->SystemObjects[std::size_t(Ord(AKind))] : nullptr;
}

TSMeasurement* TSCountDistinctValue::GetMeasurement() const {
  return static_cast<TSMeasurement*>(SystemObject(*this, TSSystemObjectKind::sokCountMeasurement));
}

TSUnitOfMeasurement* TSCountDistinctValue::GetUnitOfMeasurement() const {
  return static_cast<TSUnitOfMeasurement*>(SystemObject(*this, TSSystemObjectKind::sokCountUnitOfMeasurement));
}

TSLevelEntity* TSCountDistinctValue::GetScalarLevelEntity() const {
  return dynamic_cast<TSLevelEntity*>(GetEntity());
}

bool TSCountDistinctValue::InternalOpen() {
  using S = TSValueState;
  // Fixed states, since no measure options exist here. vsSummable is absent: adding up distinct
  // counts of groups would count a member found in two groups twice.
  FValueStates = {S::vsCompareAbs, S::vsCompareDelta, S::vsComparePerc, S::vsGroupable, S::vsNullAsZero,
                  S::vsMultiSection};
  return true;
}

// ---- TSParserValue ---------------------------------------------------------------------

TSParserValue::~TSParserValue() { ReleaseExclusiveParams(); }

TSExpressionFlags TSParserValue::GetExpressionFlags() const {
  return FValueParser ? FValueParser->ExpressionFlags : TSExpressionFlags();
}

// The presence of FExclusiveParams is itself the exclusive flag that GetExclusive reads. Setting
// true on an already exclusive value keeps its parameters; setting false destroys them.
void TSParserValue::SetExclusive(bool AExclusive) {
  if (AExclusive)
    AcquireExclusiveParams();
  else
    ReleaseExclusiveParams();
}

TSExclusiveParams& TSParserValue::AcquireExclusiveParams() {
  if (!FExclusiveParams) FExclusiveParams = std::make_unique<TSExclusiveParams>();
  return *FExclusiveParams;
}

// Pointers obtained earlier from GetExclusiveParams are invalid after this.
void TSParserValue::ReleaseExclusiveParams() { FExclusiveParams.reset(); }

void TSParserValue::AcquireValueParser() {
  // An existing parser is kept with the operands it holds; dropping it is left to
  // ReleaseValueParser.
  if (!FValueParser) FValueParser = std::make_unique<TSValueParser>();
}

void TSParserValue::ReleaseValueParser() { FValueParser.reset(); }

void TSParserValue::InternalClose() {
  inherited::InternalClose();
  // Only the parser goes on closing, so an opened formula must not be read through
  // GetOperandValues afterwards. The exclusive parameters stay until SetExclusive runs again at
  // the next opening.
  ReleaseValueParser();
}

// ---- TSMeasureValue --------------------------------------------------------------------

TSMeasure* TSMeasureValue::GetMeasure() const { return dynamic_cast<TSMeasure*>(GetEntity()); }

TSAggregationKind TSMeasureValue::GetAggregationKind() const {
  const TSMeasure* measure = GetMeasure();
  return measure ? measure->GetAggregationKind() : TSAggregationKind::dakNone;
}

TSFamily* TSMeasureValue::GetFamily() const {
  // Once there is a parser its family counts, even when null because the operands disagree; the
  // measure's own family is used only without one.
  if (FValueParser) return FValueParser->Family;
  const TSMeasure* measure = GetMeasure();
  return measure ? measure->Family : nullptr;
}

TSFunctionKind TSMeasureValue::GetFunctionKind() const {
  const TSMeasure* measure = GetMeasure();
  if (!measure) return TSFunctionKind::fkNone;
  // A calculated measure answers fkCalc whatever its FunctionKind says; FormulaReadsValue relies
  // on this to decide which operands to descend into.
  return measure->GetCalculated() ? TSFunctionKind::fkCalc : measure->FunctionKind;
}

TSMeasurement* TSMeasureValue::GetMeasurement() const {
  const TSMeasure* measure = GetMeasure();
  return measure ? measure->Measurement : nullptr;
}

TSLevelEntity* TSMeasureValue::GetScalarLevelEntity() const {
  const TSMeasure* measure = GetMeasure();
  return measure ? measure->ScalarLevelEntity : nullptr;
}

TSUnitOfMeasurement* TSMeasureValue::GetUnitOfMeasurement() const {
  const TSMeasure* measure = GetMeasure();
  return measure ? measure->DisplayUnitOfMeasurement : nullptr;
}

void TSMeasureValue::GetOperandValues(std::vector<TSValue*>& AValues) const {
  // The static cast holds because InternalOpen adds nothing but values to ExpressionValues.
  if (FValueParser)
    for (TSObject* value : FValueParser->ExpressionValues) AValues.push_back(static_cast<TSValue*>(value));
}

bool TSMeasureValue::HasAsVariable(const TSValue* AValue) const {
  return FValueParser && FormulaReadsValue(this, AValue);
}

// The family of a formula: the one its operands share; none when two operands differ.
class TSSharedFamily {
 public:
  // Operands without family are ignored: F1, null, F1 gives F1. After F1, F2 the result stays null
  // even if F1 comes again.
  void Add(TSFamily* AFamily) {
    if (!AFamily || FDiffer) return;
    if (FFamily && FFamily != AFamily) {
      FFamily = nullptr;
      FDiffer = true;
      return;
    }
    FFamily = AFamily;
  }
  TSFamily* Get() const { return FFamily; }

 private:
  TSFamily* FFamily = nullptr;
  // Tells a conflict apart from no family seen yet; FFamily is null in both cases.
  bool FDiffer = false;
};

// Order matters: the formula is bound first, and when that fails the units, exclusivity and
// options below are not set. A caller must therefore not use the value after false.
bool TSMeasureValue::InternalOpen() {
  using S = TSValueState;
  TSMeasure* measure = GetMeasure();
  if (!measure) return false;
  // Assigned, not added to, so nothing survives from an earlier opening. vsGroupable is
  // provisional for a formula, since a single operand without it removes it below.
  FValueStates = {S::vsGroupable, S::vsMultiSection};
  if (measure->CalcParams) {
    const TSCalcParams& calcParams = *measure->CalcParams;
    AcquireValueParser();
    FValueParser->ExpressionFlags = calcParams.ExpressionFlags;
    TSSharedFamily family;
    std::vector<TSFormulaOperand> operands;
    for (TSObject* item : calcParams.Measures) {
      auto* operand = static_cast<TSMeasure*>(item);
      // Each operand must already have a value, and one whose states are filled: a measure value
      // gets them in its own InternalOpen, and an empty set here would cost this formula
      // vsGroupable.
      TSValue* value = operand->GetValue();
      if (!value->GetValueStates().Contains(S::vsGroupable)) FValueStates.Exclude(S::vsGroupable);
      FValueParser->ExpressionValues.Add(value);
      family.Add(value->GetFamily());
      // The code is the name under which the expression refers to the operand, paired here with
      // the value it stands for.
      operands.push_back({operand->GetCode(), value});
    }
    // Binding works on a copy, so the measure's stored expression stays unchanged.
    QString text = calcParams.Expression;
    TSParserError error;
    // A tag that names no measure stays in the text, which then does not compile.
    if (!FValueParser->Parser->BindFormula(text, operands, calcParams.LevelEntities, error)) return false;
    FValueParser->Family = family.Get();
  }
  SetDataUnitOfMeasurement(measure->DataUnitOfMeasurement);
  // Must come before the test below, which reads the outcome: FExclusiveParams now exists exactly
  // when the measure answered that it is exclusive.
  SetExclusive(measure->GetExclusive());
  if (FExclusiveParams) {
    // Relies on the measure having ExclusiveParams whenever its GetExclusive answers true.
    const TSExclusiveParams& source = *measure->ExclusiveParams;
    // Counting distinct members of the exclusive level itself and summing them above it is
    // the plain count: nothing exclusive is left.
    if (measure->FunctionKind == TSFunctionKind::fkCountDistinct && source.AggregateHighers &&
        source.AggregationKind == TSAggregationKind::dakSum && source.LevelEntity == measure->ScalarLevelEntity) {
      // From here the value answers false to GetExclusive although its measure still answers true,
      // so the two are not interchangeable.
      ReleaseExclusiveParams();
    } else {
      TSExclusiveParams& params = *FExclusiveParams;
      params.AllowLowers = source.AllowLowers;
      // A level-dependent formula cannot pass its results on to higher levels, so the source's
      // wish is overruled. With AggregateHighers and dakSum in the source, such a formula ends
      // with false, dakNone and alkLower.
      params.AggregateHighers =
          source.AggregateHighers &&
          !(measure->CalcParams && measure->CalcParams->ExpressionFlags.Contains(TSExpressionFlag::efLevelDependent));
      params.AggregationKind = params.AggregateHighers ? source.AggregationKind : TSAggregationKind::dakNone;
      params.AggregationLevelKind =
          params.AggregateHighers ? source.AggregationLevelKind : TSAggregationLevelKind::alkLower;
      params.LevelEntity = source.LevelEntity;
    }
  }
  using O = TSMeasureOption;
  // Pairs each measure option with the state it switches on; an option missing from this table has
  // no effect on the value's states.
  const std::pair<O, S> options[] = {{O::moCompareAbs, S::vsCompareAbs},
                                     {O::moCompareDelta, S::vsCompareDelta},
                                     {O::moComparePerc, S::vsComparePerc},
                                     {O::moNullAsZero, S::vsNullAsZero},
                                     {O::moShowSign, S::vsShowSign}};
  for (const auto& [option, state] : options)
    if (measure->Options.Contains(option)) FValueStates.Include(state);
  // Kept out of the table because the measure answers it through a method, not through an option.
  if (measure->GetSummable()) FValueStates.Include(S::vsSummable);
  return true;
}

// ---- expression variables --------------------------------------------------------------

bool TSMeasureVariable::GetExclusive() const { return Measure && Measure->GetExclusive(); }

QString TSMeasureVariable::GetExpressionTag() const { return Measure ? Measure->GetCode() : QString(); }

// Asks the measure directly, so the answer does not depend on its value having been opened.
bool TSMeasureVariable::GetSummable() const { return Measure && Measure->GetSummable(); }

bool TSSheetValueVariable::GetExclusive() const { return Value && Value->GetExclusive(); }

bool TSSheetValueVariable::GetSummable() const {
  // Reads the states that opening fills in, so a measure value never opened counts as not
  // summable, as does a missing one.
  return Value && Value->GetValueStates().Contains(TSValueState::vsSummable);
}
