// Custom values: their units, the opening that compiles the formula and checks it, and
// their records, older forms included.
#include "repository/customvalue.h"

#include <set>

#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/repositoryhelpers.h"

// Turns a user's formula over other values of a sheet into an opened parser value, and saves and
// restores it. Reading fills the expression, options, placement, operands and unit. Opening then
// derives from them the value states, the expression flags, the family and the validity mark, so a
// change to the formula or its operands reaches those results at the next opening. Operands are
// known to the formula by their position in the list, which makes that order part of the formula's
// meaning. The unit is a plain pointer, to a shared datamart unit or to a private one that the
// datamart's custom measurement owns.
TS_REGISTER_TAGFILE_CLASS(TSCustomValue);

TSCustomValue::TSCustomValue(TSObject* AOwner) : TSParserValue(AOwner) {
  // The lookup casts Owner, which the base constructor has already received; without an owner of
  // that kind the value joins no list.
  if (TSCustomValueOwner* owner = GetSheetCustomization()) owner->GetCustomValues().Add(this);
}

TSCustomValue::~TSCustomValue() {
  ReleasePlayGroundString(DescriptionPlayGroundString, false);
  SheetValueVariables.Clear();
}

TSCustomValueOwner* TSCustomValue::GetSheetCustomization() const { return dynamic_cast<TSCustomValueOwner*>(Owner); }

bool TSCustomValue::GetMultiSection() const {
  // The user's option alone is not enough: opening also has to find that the operands share this
  // value's placement. A formula over two different seasons answers false even with the option
  // set.
  return FCanMultiSection && FValueStates.Contains(TSValueState::vsMultiSection);
}

QString TSCustomValue::GetDisplayFormat() const {
  return FUnitOfMeasurement ? FUnitOfMeasurement->GetDisplayFormat() : QString();
}

TSMeasurement* TSCustomValue::GetMeasurement() const {
  return FUnitOfMeasurement ? FUnitOfMeasurement->GetMeasurement() : nullptr;
}

// Appends in variable order without emptying the caller's list. An operand that has no value is
// passed on as null, so callers must test for it.
void TSCustomValue::GetOperandValues(std::vector<TSValue*>& AValues) const {
  for (const TSSheetValueVariable* variable : SheetValueVariables) AValues.push_back(variable->Value);
}

QString TSCustomValue::GetDescription() const { return GetPlayGroundStringText(DescriptionPlayGroundString.get()); }

void TSCustomValue::SetDescription(const QString& ADescription) {
  SetPlayGroundText(DescriptionPlayGroundString, ADescription);
}

void TSCustomValue::Clear() {
  inherited::Clear();
  ReleasePlayGroundString(DescriptionPlayGroundString, false);
  SheetValueVariables.Clear();
}

// ---- units -----------------------------------------------------------------------------

bool TSCustomValue::IsPrivateUnit(const TSUnitOfMeasurement* AUnit) const { return AUnit && AUnit->IsCustom(); }

TSUnitOfMeasurement* TSCustomValue::NewPrivateUnit() {
  // Only a datamart's custom measurement can hold (and free) a private unit.
  TSDatamart* datamart = GetDatamart();
  return datamart ? new TSUnitOfMeasurement(datamart->CustomMeasurement.get()) : nullptr;
}

TSUnitOfMeasurement* TSCustomValue::AcquireUnitOfMeasurement(TSUnitOfMeasurement* AUnitOfMeasurement) {
  if (IsPrivateUnit(FUnitOfMeasurement) && AUnitOfMeasurement && !IsPrivateUnit(AUnitOfMeasurement)) {
    // The custom measurement owns the private unit: taking it out of its list frees it.
    FUnitOfMeasurement->GetMeasurement()->UnitOfMeasurements.Remove(FUnitOfMeasurement);
    // The unit no longer exists after the removal, and the tests below would otherwise read it
    // through this pointer.
    FUnitOfMeasurement = nullptr;
  }
  // A null argument keeps a private unit already held, together with its texts, but lets go of a
  // shared datamart unit, which is then replaced by a new private one.
  if (AUnitOfMeasurement)
    FUnitOfMeasurement = AUnitOfMeasurement;
  else if (!IsPrivateUnit(FUnitOfMeasurement))
    FUnitOfMeasurement = nullptr;
  // Without a datamart this still yields null, so the result is not guaranteed to be a unit.
  if (!FUnitOfMeasurement) FUnitOfMeasurement = NewPrivateUnit();
  return FUnitOfMeasurement;
}

// ---- opening ---------------------------------------------------------------------------

bool TSCustomValue::CheckExclusivity() const {
  // Depth first over the operands of every valid custom value met, each once.
  const TSLevelEntity* level = nullptr;
  // A separate flag is needed because the level of an exclusive value can be null. Null counts as
  // a level of its own here and clashes with a real one.
  bool found = false;
  std::set<const TSValue*> seen;
  std::vector<const TSValue*> pending{this};
  while (!pending.empty()) {
    const TSValue* value = pending.back();
    pending.pop_back();
    // Besides saving work on shared operands, this ends the walk when formulas read each other in
    // a circle; InternalOpen calls this method before it tests for such a circle.
    if (!seen.insert(value).second) continue;
    if (const TSExclusiveParams* params = value->GetExclusiveParams()) {
      if (!found) {
        level = params->LevelEntity;
        // The first exclusive value met sets the level that the others must match: levels A, A, B
        // pass twice and fail at B.
        found = true;
      } else if (params->LevelEntity != level) {
        return false;
      }
    }
    const auto* custom = dynamic_cast<const TSCustomValue*>(value);
    // This value is expanded even when invalid, because InternalOpen may have marked it just
    // before the call. Another invalid custom value still counts with its own level, but its
    // operands are not followed.
    if (!custom || (custom != this && custom->States.Contains(TSObjectState::osInvalid))) continue;
    const TSListOf<TSSheetValueVariable>& variables = custom->SheetValueVariables;
    // Pushed from last to first, so that the stack hands them back in variable order.
    for (int i = variables.Count() - 1; i >= 0; --i)
      if (variables[i]->Value) pending.push_back(variables[i]->Value);
  }
  return true;
}

bool TSCustomValue::InternalOpen() {
  using S = TSValueState;
  using F = TSExpressionFlag;
  // The outcome of an earlier opening is dropped first, so that a corrected formula can become
  // valid again.
  States.Exclude(TSObjectState::osInvalid);
  ExpressionError.clear();
  for (const TSSheetValueVariable* variable : SheetValueVariables)
    if (!variable->Value) {
      // The mark matters beyond this failure: CheckExclusivity on a formula that reads this value
      // will not go into its operands.
      States.Include(TSObjectState::osInvalid);
      return false;
    }
  try {
    AcquireValueParser();
    QString text = Expression;
    // A negative season means none and rules out multiple sections from the start. The operand
    // loop can only turn the flag off, never on again.
    FCanMultiSection = SeasonId >= 0;
    const bool readsLevels = Expression.contains(u'#');
    States.Exclude(TSObjectState::osHidden);
    // The states are rebuilt from nothing, so an option removed since the last opening leaves no
    // trace. Groupable is assumed here and withdrawn by the first operand that is not.
    FValueStates = {S::vsGroupable};
    using O = TSCustomValueOption;
    const std::pair<O, S> options[] = {{O::cvoCompareAbs, S::vsCompareAbs},   {O::cvoCompareDelta, S::vsCompareDelta},
                                       {O::cvoComparePerc, S::vsComparePerc}, {O::cvoMultiSection, S::vsMultiSection},
                                       {O::cvoNullAsZero, S::vsNullAsZero},   {O::cvoShowSign, S::vsShowSign},
                                       {O::cvoSummable, S::vsSummable}};
    for (const auto& [option, state] : options)
      if (Options.Contains(option)) FValueStates.Include(state);
    // Hidden is a state of the object and not of the value, which keeps it out of the table above.
    if (Options.Contains(O::cvoHidden)) States.Include(TSObjectState::osHidden);

    TSValueParser& parser = *FValueParser;
    TSFamily* family = nullptr;
    bool familiesDiffer = false;
    std::vector<TSFormulaOperand> operands;
    for (int i = 0; i < SheetValueVariables.Count(); ++i) {
      TSSheetValueVariable& variable = *SheetValueVariables[i];
      TSValue& value = *variable.Value;
      if (FCanMultiSection) {
        const auto* custom = dynamic_cast<const TSCustomValue*>(&value);
        // Every operand must sit at this value's own section, season and interval. With this value
        // at season 1 and operands at seasons 1 and 2, the second one clears the flag and the rest
        // are not examined. A nested custom value must allow it too; its answer comes from its own
        // opening and is false until then, so operands need to be open first.
        FCanMultiSection = variable.SectionKind == SectionKind && variable.SeasonId == SeasonId &&
                           variable.IntervalKind == IntervalKind && variable.IntervalId == IntervalId &&
                           (!custom || custom->GetCanMultiSection());
      }
      // The name follows the position, so three operands are V0, V1 and V2, and reordering the
      // list changes what [V1] reads. It has to be set before the operand record below copies it.
      variable.VarName = u'V' + QString::number(i);
      if (TSFamily* operandFamily = value.GetFamily(); operandFamily && !familiesDiffer) {
        if (family && family != operandFamily) {
          family = nullptr;
          // The flag latches the disagreement. For families A, B, A the second operand resets the
          // result to null, and without the flag the third would wrongly bring A back. Operands
          // without a family have no say.
          familiesDiffer = true;
        } else {
          family = operandFamily;
        }
      }
      // Flags travel upwards: whatever an operand's own formula depends on, this formula depends
      // on as well.
      parser.ExpressionFlags |= value.GetExpressionFlags();
      if (!value.GetValueStates().Contains(S::vsGroupable)) FValueStates.Exclude(S::vsGroupable);
      // An exclusive operand inside a value that is not exclusive blocks summing, just as an
      // operand that cannot be summed does.
      if (!variable.GetSummable() || (!GetExclusive() && value.GetExclusive()))
        parser.ExpressionFlags.Include(F::efNotSummable);
      parser.ExpressionValues.Add(&value);
      operands.push_back({variable.VarName, &value, variable.IntervalId, variable.IntervalKind, variable.SeasonId,
                          variable.SectionKind});
    }
    TSList levelEntities(false);
    // The kernel's levels are gathered only when the text holds a '#'; otherwise the parser is
    // given an empty list.
    if (readsLevels)
      if (const TSCustomValueOwner* owner = GetSheetCustomization()) owner->GetKernelLevelEntities(levelEntities);
    TSParserError error;
    // A refusal is only remembered here and acted on at the end, where a formula that reads itself
    // takes precedence over the parser's own error.
    const bool compiled = parser.Parser->BindFormula(text, operands, levelEntities, error);
    parser.Family = family;
    // These flags depend on how the formula uses its variables, which is known only after binding.
    // A plain operand at the current level adds nothing, while one taken at another level or with
    // a display kind makes the result level dependent.
    for (const TSParserVariable* variable : parser.Parser->ParserVariables) {
      switch (variable->Kind) {
        case TSParserVariableKind::pvkPeriodDisplay: parser.ExpressionFlags.Include(F::efHistorical); break;
        case TSParserVariableKind::pvkSystemDisplay: parser.ExpressionFlags.Include(F::efLevelDependent); break;
        case TSParserVariableKind::pvkValue:
          if (variable->VariableLevelKind != TSVariableLevelKind::vlkCurrent ||
              variable->DisplayKind != TSDisplayKind::dkNone)
            parser.ExpressionFlags.Include(F::efLevelDependent);
          break;
      }
    }
    const TSExclusiveParams* exclusive = GetExclusiveParams();
    // This test must follow the loop above, which can still add the level dependency. Such a
    // formula cannot be combined with aggregation of the higher levels.
    if (parser.ExpressionFlags.Contains(F::efLevelDependent) && exclusive && exclusive->AggregateHighers)
      States.Include(TSObjectState::osInvalid);
    if (!CheckExclusivity()) States.Include(TSObjectState::osInvalid);
    // The summable option is a wish that the formula may overrule, for instance through one
    // operand that cannot be summed. Options keeps the user's choice, so it applies again once the
    // formula allows it.
    if (parser.ExpressionFlags.Contains(F::efLevelDependent) || parser.ExpressionFlags.Contains(F::efNotSummable) ||
        (!GetExclusive() && parser.ExpressionFlags.Contains(F::efExclusive)))
      FValueStates.Exclude(S::vsSummable);
    // A formula that the parser refuses, or that reads itself, cannot give numbers: the value
    // is marked invalid and keeps the reason for the expression editor, with no message
    // while its document opens.
    if (FormulaReadsValue(this, this)) {
      States.Include(TSObjectState::osInvalid);
      ExpressionError = GetEventMessage(9838, {GetCaption()});
    } else if (!compiled) {
      States.Include(TSObjectState::osInvalid);
      // The parser reports either a finished text or a message number with its arguments; the text
      // wins when present.
      ExpressionError = !error.Text.isEmpty() ? error.Text : GetEventMessage(error.MessageId, error.Args);
    }
    // The result is true for an invalid formula as well, so callers must look at osInvalid before
    // they use the value.
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- records ---------------------------------------------------------------------------

namespace {

constexpr int LegacyValueDescriptionFileTag = 14400200;
constexpr int LegacyIntervalIdFileTag = 14400420;
constexpr int LegacyGroupKindFileTag = 14400430;
constexpr int LegacyRequestIntervalIdFileTag = 14400450;
constexpr int LegacySeasonIdFileTag = 14400650;
constexpr int LegacySectionKindFileTag = 14400700;
constexpr quint32 ItalianLocaleId = 1040;

}  // namespace

// A case has to consume exactly what its record holds, even when it discards the value, or the
// next tag would be read from the wrong position.
bool TSCustomValue::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  const int version = ATagFile.FileFormatVersion();
  TSDatamart* datamart = GetDatamart();
  switch (AFileTag) {
    case CustomValueCodeFileTag: FCode = ATagFile.NextString(); return true;
    case CustomValueDescriptionFileTag:
      AcquirePlayGroundString(DescriptionPlayGroundString)->ReadFromTagFile(ATagFile);
      ReleasePlayGroundString(DescriptionPlayGroundString, true);
      return true;
    case CustomValueAggregateHighersFileTag: AcquireExclusiveParams().AggregateHighers = ATagFile.NextBoolean(); return true;
    case CustomValueAggregationKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSAggregationKind>()) AcquireExclusiveParams().AggregationKind = *kind;
      return true;
    case CustomValueAggregationLevelKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSAggregationLevelKind>())
        AcquireExclusiveParams().AggregationLevelKind = *kind;
      return true;
    case CustomValueAllowLowersFileTag: AcquireExclusiveParams().AllowLowers = ATagFile.NextBoolean(); return true;
    case CustomValueExclusiveLevelFileTag:
      AcquireExclusiveParams().LevelEntity =
          datamart ? dynamic_cast<TSLevelEntity*>(datamart->ReadDatamartObjectFromFile(ATagFile, this)) : nullptr;
      return true;
    case CustomValueExpressionFileTag:
      Expression = ATagFile.NextString();
      // The conversion happens once, on reading; WriteTags then stores the expression in its
      // present form.
      if (version < 7000000) Expression = RenameLegacySystemTags(Expression);
      return true;
    case CustomValueOptionsFileTag:
      // Older files added these to the options that tags 334 and 337 had given.
      if (version > 7001000) Options = {};
      Options |= ATagFile.NextSet<TSCustomValueOption>();
      return true;
    case CustomValuePlacementFileTag: {
      // The helper works on 32-bit variables while the fields are 8-bit, hence the copies in and
      // out.
      qint32 seasonId = SeasonId, intervalId = IntervalId;
      NextSectionInterval(ATagFile, SectionKind, seasonId, IntervalKind, intervalId);
      SeasonId = qint8(seasonId);
      IntervalId = qint8(intervalId);
      return true;
    }
    case CustomValueUnitFileTag:
      // The leading boolean tells a private unit, stored in full, from a reference to a datamart
      // unit.
      if (ATagFile.NextBoolean()) {
        TSUnitOfMeasurement* unit = NewPrivateUnit();
        TSUnitOfMeasurement scratch;  // reads the records when there is no datamart to hold the unit
        TSUnitOfMeasurement& target = unit ? *unit : scratch;
        if (version >= 7000000) {
          ATagFile.NextTagFileObject(target);
        } else {
          // Before format 7000000 a private unit was three bare strings, and the order of these
          // calls is their order in the file.
          target.SetDescription(ATagFile.NextString());
          target.SetSymbol(ATagFile.NextString());
          target.SetDisplayFormat(ATagFile.NextString());
        }
        FUnitOfMeasurement = unit;
      } else {
        FUnitOfMeasurement = datamart ? datamart->ReadUnitOfMeasurementFromFile(ATagFile) : nullptr;
        // A reference that finds no unit falls back to a private one.
        if (!FUnitOfMeasurement) FUnitOfMeasurement = NewPrivateUnit();
      }
      return true;
    case CustomValueVariableFileTag: {
      auto* variable = new TSSheetValueVariable;
      // File order becomes list order, and the V names in the expression depend on it.
      SheetValueVariables.Add(variable);
      if (TSCustomValueOwner* owner = GetSheetCustomization()) owner->ReadSheetValueVariableFromFile(ATagFile, *variable, this);
      // For these formats a value still at sckItem takes the section of its operands: the first
      // one with another section decides, and later ones change nothing.
      if (version < 5000000 && SectionKind == TSSectionKind::sckItem) SectionKind = variable->SectionKind;
      return true;
    }
    case LegacyCustomValueMeasureOptionsFileTag: {
      // This record replaces the whole set, so a summable flag read before it would be lost.
      Options = {};
      using M = TSMeasureOption;
      using O = TSCustomValueOption;
      const std::pair<M, O> map[] = {{M::moCompareAbs, O::cvoCompareAbs},
                                     {M::moCompareDelta, O::cvoCompareDelta},
                                     {M::moComparePerc, O::cvoComparePerc},
                                     {M::moNullAsZero, O::cvoNullAsZero},
                                     {M::moShowSign, O::cvoShowSign}};
      const TSMeasureOptions measureOptions = ATagFile.NextSet<TSMeasureOption>();
      for (const auto& [measureOption, option] : map)
        if (measureOptions.Contains(measureOption)) Options.Include(option);
      return true;
    }
    case LegacyCustomValueSummableFileTag:
      Options.Set(TSCustomValueOption::cvoSummable, ATagFile.NextBoolean());
      return true;
    case LegacyValueDescriptionFileTag:
      // The old record carries a bare text without a language, so it is filed under Italian.
      SetPlayGroundText(DescriptionPlayGroundString, ATagFile.NextString(), ItalianLocaleId);
      return true;
    case LegacyIntervalIdFileTag: IntervalId = qint8(ATagFile.NextInteger()); return true;
    case LegacyGroupKindFileTag:
      if (const auto group = ATagFile.NextEnum<TSGroupKind6XXXXXX>()) IntervalKind = ConvertLegacyGroupKind(*group);
      return true;
    case LegacyRequestIntervalIdFileTag: {
      const qint32 id = ATagFile.NextInteger();
      // The number is consumed in either case but used only for a request interval, so it matters
      // that the group kind record, if there is one, has been read before.
      if (IntervalKind == TSIntervalKind::ikRequest) IntervalId = qint8(id);
      return true;
    }
    case LegacySeasonIdFileTag: SeasonId = qint8(ATagFile.NextInteger()); return true;
    case LegacySectionKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSSectionKind>()) SectionKind = *kind;
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSCustomValue::WriteTags(TSTagFile& ATagFile) const {
  const TSDatamart* datamart = GetDatamart();
  ATagFile.AppendString(CustomValueCodeFileTag, FCode);
  ATagFile.AppendLocaleString(CustomValueDescriptionFileTag, DescriptionPlayGroundString.get());
  if (const TSExclusiveParams* params = GetExclusiveParams()) {
    // Written even when false, because reading the tag is enough to give the value its exclusive
    // parameters again.
    ATagFile.AppendBoolean(CustomValueAggregateHighersFileTag, params->AggregateHighers);
    if (params->AggregateHighers) {
      ATagFile.AppendEnum(CustomValueAggregationKindFileTag, params->AggregationKind);
      ATagFile.AppendEnum(CustomValueAggregationLevelKindFileTag, params->AggregationLevelKind);
    }
    ATagFile.AppendBoolean(CustomValueAllowLowersFileTag, params->AllowLowers);
    // A reference must follow this tag; without a datamart a null one stands in, which keeps the
    // record complete.
    ATagFile.AppendFileTag(CustomValueExclusiveLevelFileTag);
    if (datamart)
      datamart->WriteDatamartObjectToFile(ATagFile, params->LevelEntity);
    else
      ATagFile.AddInteger(NullObjectRefFileTag);
  }
  ATagFile.AppendString(CustomValueExpressionFileTag, Expression);
  ATagFile.AppendSet(CustomValueOptionsFileTag, Options);
  ATagFile.AppendFileTag(CustomValuePlacementFileTag);
  AddSectionInterval(ATagFile, SectionKind, SeasonId, IntervalKind, IntervalId);
  if (FUnitOfMeasurement) {
    ATagFile.AppendFileTag(CustomValueUnitFileTag);
    const bool isPrivate = IsPrivateUnit(FUnitOfMeasurement);
    ATagFile.AddBoolean(isPrivate);
    if (isPrivate)
      ATagFile.AddTagFileObject(FUnitOfMeasurement);
    else if (datamart)
      datamart->WriteUnitOfMeasurementToFile(ATagFile, FUnitOfMeasurement);
  }
  const TSCustomValueOwner* owner = const_cast<TSCustomValue*>(this)->GetSheetCustomization();
  // Written in list order, so that V0, V1 and the rest mean the same operands after reloading.
  for (const TSSheetValueVariable* variable : SheetValueVariables) {
    ATagFile.AppendFileTag(CustomValueVariableFileTag);
    if (owner) owner->WriteSheetValueVariableToFile(ATagFile, *variable);
  }
  inherited::WriteTags(ATagFile);
}
