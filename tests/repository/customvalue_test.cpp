// Custom values: opening (operands, multi-section, flags, exclusivity, formulas that fail or
// read themselves), private units, and their records with the older option forms.
#include "dimensionalfixture.h"
#include "foundation/messages.h"
#include "repository/customvalue.h"

using namespace Qt::StringLiterals;
using ulmaro::test::DimensionalFixture;
using ulmaro::test::Reread;

namespace {

using F = TSExpressionFlag;
using O = TSCustomValueOption;

// A sheet customization in miniature: it owns custom values, knows the kernel's levels and
// stores variables by their datamart value.
class TestOwner : public TSPlayGroundObject, public TSCustomValueOwner {
  TS_TAGFILE_CLASS(TestOwner, TSPlayGroundObject)

 public:
  explicit TestOwner(TSObject* AOwner = nullptr) : TSPlayGroundObject(AOwner) {}
  TSCodeObjectList Values;
  TSList Levels{false};

  // Handed out by reference, because custom values constructed with this owner join the list
  // themselves.
  TSCodeObjectList& GetCustomValues() override { return Values; }
  void GetKernelLevelEntities(TSList& AList) const override { AList.Assign(&Levels); }
  // Reads the expression tag, then the value, in the order in which the writer below puts them.
  // The value is resolved through the datamart, so the owner needs one.
  void ReadSheetValueVariableFromFile(TSTagFile& ATagFile, TSSheetValueVariable& AVariable,
                                      TSTagFileObject* AObject) override {
    AVariable.SetExpressionTag(ATagFile.NextString());
    AVariable.Value = GetDatamart()->ReadValueFromFile(ATagFile, AObject);
  }
  // The counterpart of the reader above: any change to the order or number of the items has to be
  // made in both.
  void WriteSheetValueVariableToFile(TSTagFile& ATagFile, const TSSheetValueVariable& AVariable) const override {
    ATagFile.AddString(AVariable.GetExpressionTag());
    GetDatamart()->WriteValueToFile(ATagFile, AVariable.Value);
  }
  // The owner has no code, and the setters ignore what they are given.
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
};

struct CustomFixture : DimensionalFixture {
  // The base fixture is constructed first, so Datamart already exists when the owner is attached
  // to it.
  TestOwner Owner{&Datamart};

  CustomFixture() {
    // City and Month are the levels that the owner reports as the kernel's; Region is deliberately
    // not among them.
    Owner.Levels.Add(City);
    Owner.Levels.Add(Month);
    // Measures are opened up front so that their values can serve as operands. A test that changes
    // a measure has to close it first and open it again.
    for (TSObject* measure : Library.Measures) static_cast<TSMeasure*>(measure)->Open();
  }
  // Builds a custom value but leaves it closed, so a test can still change it before Open. It
  // belongs to Owner and is not deleted by the tests.
  TSCustomValue* Custom(const QString& AExpression, std::initializer_list<TSValue*> AOperands) {
    auto* value = new TSCustomValue(&Owner);
    // The number comes from the owner's list, so values made one after another get different
    // codes.
    value->SetCode(u"@FIELD_"_s + QString::number(Owner.Values.Count()));
    value->Expression = AExpression;
    // Both abilities are granted here. When a test finds one missing after Open, the formula, an
    // operand or a setting took it away.
    value->Options = {O::cvoSummable, O::cvoMultiSection};
    for (TSValue* operand : AOperands) {
      // Position decides the name used in the expression: the first operand is V0, the second V1.
      // A null operand still gets a variable, just without a value.
      auto* variable = new TSSheetValueVariable;
      variable->Value = operand;
      value->SheetValueVariables.Add(variable);
    }
    return value;
  }
  TSValue* Sum() { return Measure(u"M_SUM"_s)->GetValue(); }
  TSValue* Max() { return Measure(u"M_MAX"_s)->GetValue(); }
};

}  // namespace

TEST(CustomValues, JoinTheirOwnerAndOpenIntoAFormula) {
  CustomFixture f;
  TSCustomValue* value = f.Custom(u"[V0]*2+[V1]"_s, {f.Sum(), f.Max()});
  EXPECT_EQ(f.Owner.Values.Count(), 1);
  ASSERT_TRUE(value->Open());
  EXPECT_FALSE(value->States.Contains(TSObjectState::osInvalid));
  EXPECT_EQ(value->SheetValueVariables[1]->VarName, u"V1"_s);
  EXPECT_EQ(value->GetFunctionKind(), TSFunctionKind::fkCalc);
  EXPECT_EQ(value->GetAggregationKind(), TSAggregationKind::dakCalc);
  EXPECT_TRUE(value->IsCustom());
  EXPECT_TRUE(value->GetCanMultiSection());
  EXPECT_TRUE(value->GetMultiSection());
  // M_MAX is not summable: neither is the formula.
  EXPECT_FALSE(value->GetValueStates().Contains(TSValueState::vsSummable));
  TSParser& parser = *value->GetValueParser()->Parser;
  ASSERT_EQ(parser.ParserVariables.Count(), 2);
  // The buffers are filled by hand in place of fetched data: 5 for V0 and 1 for V1, so [V0]*2+[V1]
  // gives 5*2+1 = 11.
  parser.ParserVariables[0]->Buffer = 5;
  parser.ParserVariables[1]->Buffer = 1;
  TSFetchFlags flags;
  EXPECT_EQ(parser.Evaluate(flags), 11.0);
  EXPECT_TRUE(value->HasAsVariable(f.Max()));
}

TEST(CustomValues, AVariableWithoutValueFailsToOpen) {
  CustomFixture f;
  TSCustomValue* value = f.Custom(u"[V0]"_s, {nullptr});
  // A missing operand makes Open itself return false. A formula that is merely wrong, as in the
  // tests below, opens with true and is marked invalid.
  EXPECT_FALSE(value->Open());
  EXPECT_TRUE(value->States.Contains(TSObjectState::osInvalid));
}

TEST(CustomValues, OperandsExclusiveToDifferentLevelsMakeItInvalid) {
  CustomFixture f;
  TSMeasure* a = f.Measure(u"M_MIN"_s);
  TSMeasure* b = f.Measure(u"M_AVG"_s);
  // The casts give both pairs the same type, which the braced list needs to be iterated.
  for (const auto& [measure, level] : {std::pair{a, static_cast<TSLevelEntity*>(f.City)}, std::pair{b, static_cast<TSLevelEntity*>(f.Region)}}) {
    // The fixture left the measure open, so it is closed before its exclusivity changes and opened
    // again afterwards.
    measure->Close();
    measure->SetExclusive(true);
    measure->ExclusiveParams->LevelEntity = level;
    ASSERT_TRUE(measure->Open());
  }
  TSCustomValue* value = f.Custom(u"[V0]+[V1]"_s, {a->GetValue(), b->GetValue()});
  // Open succeeds even though the operands conflict, City against Region; the verdict is in the
  // osInvalid state, so callers have to look at both.
  ASSERT_TRUE(value->Open());
  EXPECT_TRUE(value->States.Contains(TSObjectState::osInvalid));
  // The same exclusive measure twice agrees on City, so exclusivity alone does not invalidate a
  // formula.
  TSCustomValue* same = f.Custom(u"[V0]+[V1]"_s, {a->GetValue(), a->GetValue()});
  ASSERT_TRUE(same->Open());
  EXPECT_FALSE(same->States.Contains(TSObjectState::osInvalid));
}

TEST(CustomValues, SectionsSeasonsAndFlags) {
  CustomFixture f;
  TSCustomValue* noSeason = f.Custom(u"[V0]"_s, {f.Sum()});
  // A season of -1 takes away the multi-section ability although the option is set.
  noSeason->SeasonId = -1;
  ASSERT_TRUE(noSeason->Open());
  EXPECT_FALSE(noSeason->GetCanMultiSection());
  // An operand elsewhere in the query cannot follow the value into other sections.
  TSCustomValue* elsewhere = f.Custom(u"[V0]"_s, {f.Sum()});
  elsewhere->SheetValueVariables[0]->SectionKind = TSSectionKind::sckCompare;
  ASSERT_TRUE(elsewhere->Open());
  EXPECT_FALSE(elsewhere->GetCanMultiSection());
  // Opening carries the section kind from the sheet variable over to the parser's variable.
  EXPECT_EQ(elsewhere->GetValueParser()->Parser->ParserVariables[0]->SectionKind, TSSectionKind::sckCompare);

  TSCustomValue* historical = f.Custom(u"[V0]@Days"_s, {f.Sum()});
  ASSERT_TRUE(historical->Open());
  EXPECT_TRUE(historical->GetExpressionFlags().Contains(F::efHistorical));
  // The # before the variable makes the result depend on the level, so it is no longer summable,
  // even though the option and M_SUM both allow it.
  TSCustomValue* up = f.Custom(u"[#V0]"_s, {f.Sum()});
  ASSERT_TRUE(up->Open());
  EXPECT_TRUE(up->GetExpressionFlags().Contains(F::efLevelDependent));
  EXPECT_FALSE(up->GetValueStates().Contains(TSValueState::vsSummable));
  // Here the # form names a level by its code, and the parser's variable ends up holding the City
  // object itself.
  TSCustomValue* atCity = f.Custom(u"[#dCITY#V0@Perc]"_s, {f.Sum()});
  ASSERT_TRUE(atCity->Open());
  EXPECT_FALSE(atCity->States.Contains(TSObjectState::osInvalid));
  EXPECT_EQ(atCity->GetValueParser()->Parser->ParserVariables[0]->LevelEntity, f.City);
  // The control case: same operand and options without the #, and the value stays summable.
  TSCustomValue* plain = f.Custom(u"[V0]"_s, {f.Sum()});
  ASSERT_TRUE(plain->Open());
  EXPECT_TRUE(plain->GetValueStates().Contains(TSValueState::vsSummable));
  // Hidden by option.
  plain->Close();
  plain->Options.Include(O::cvoHidden);
  // The option is changed while the value is closed; opening turns it into the osHidden state.
  ASSERT_TRUE(plain->Open());
  EXPECT_TRUE(plain->States.Contains(TSObjectState::osHidden));
}

TEST(CustomValues, FormulasThatCannotGiveNumbersOpenInvalidWithTheirReason) {
  CustomFixture f;
  // Collects dialogs so that the end of the test can show that bad formulas report through
  // ExpressionError and not through a message.
  ulmaro::test::TSScriptedMessageUI ui;
  TSCustomValue* broken = f.Custom(u"[V0]+"_s, {f.Sum()});
  ASSERT_TRUE(broken->Open());
  EXPECT_TRUE(broken->States.Contains(TSObjectState::osInvalid));
  EXPECT_FALSE(broken->ExpressionError.isEmpty());
  // Two custom values that read each other: both invalid, and every walk ends.
  TSCustomValue* a = f.Custom(u"[V0]+1"_s, {nullptr});
  TSCustomValue* b = f.Custom(u"[V0]+1"_s, {a});
  // Closes the loop. The first value had to be made with an empty operand because the second did
  // not exist yet.
  a->SheetValueVariables[0]->Value = b;
  ASSERT_TRUE(a->Open());
  EXPECT_TRUE(a->States.Contains(TSObjectState::osInvalid));
  EXPECT_EQ(a->ExpressionError, GetEventMessage(9838, {a->GetCaption()}));
  // The search goes through operands of operands: a reads b and b reads a, so a is found as its
  // own variable.
  EXPECT_TRUE(a->HasAsVariable(a));
  // The harder case for ending: M_SUM is nowhere in the loop, so the walk has to notice that it
  // has come round and give up.
  EXPECT_FALSE(b->HasAsVariable(f.Sum()));
  DrainDeferredMessages();
  EXPECT_TRUE(ui.Dialogs.empty());
}

TEST(CustomValues, PrivateUnitsBelongToTheCustomMeasurement) {
  CustomFixture f;
  TSCustomValue* value = f.Custom(u"[V0]"_s, {f.Sum()});
  // A null argument asks for a private unit, which is created in the datamart's custom
  // measurement.
  TSUnitOfMeasurement* own = value->AcquireUnitOfMeasurement(nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->IsCustom());
  EXPECT_EQ(f.Datamart.CustomMeasurement->UnitOfMeasurements.Count(), 1);
  // Asking again without a unit keeps the private one.
  EXPECT_EQ(value->AcquireUnitOfMeasurement(nullptr), own);
  // A datamart unit replaces it, and the private one goes.
  EXPECT_EQ(value->AcquireUnitOfMeasurement(f.Hours), f.Hours);
  EXPECT_EQ(f.Datamart.CustomMeasurement->UnitOfMeasurements.Count(), 0);
  // The value's measurement follows its unit: Hours belongs to Time.
  EXPECT_EQ(value->GetMeasurement(), f.Time);
  // Without a unit given, a datamart unit is dropped for a new private one.
  EXPECT_TRUE(value->AcquireUnitOfMeasurement(nullptr)->IsCustom());
}

TEST(CustomValues, RoundTripWithAPrivateUnitAndTheirVariables) {
  CustomFixture f;
  // One operand is a measure's value, the other a level's distinct count, so both kinds of
  // reference pass through the owner's read and write methods.
  TSCustomValue* value = f.Custom(u"[V0]/[V1]"_s, {f.Sum(), f.City->GetCountDistinctValue()});
  value->SetDescription(u"Resa"_s);
  value->SheetValueVariables[0]->SetExpressionTag(u"Vendite"_s);
  value->SectionKind = TSSectionKind::sckPrimary;
  value->SeasonId = -1;
  value->IntervalKind = TSIntervalKind::ikMonth;
  value->IntervalId = 3;
  value->SetExclusive(true);
  // The parameters are fetched after SetExclusive(true), which has to come first.
  value->GetExclusiveParams()->LevelEntity = f.City;
  value->GetExclusiveParams()->AggregateHighers = true;
  value->GetExclusiveParams()->AggregationKind = TSAggregationKind::dakMax;
  TSUnitOfMeasurement* unit = value->AcquireUnitOfMeasurement(nullptr);
  unit->SetDescription(u"pezzi per cliente"_s);
  unit->SetSymbol(u"pz"_s);
  unit->SetDisplayFormat(u"#,##0.0"_s);
  const auto image = value->CopyToClipboardFile();

  // The copy has the same owner and so the same datamart, which is what lets its references lead
  // back to the same City and operands.
  auto* copy = new TSCustomValue(&f.Owner);
  ASSERT_TRUE(copy->PasteFromClipboardFile(*image));
  // Pasting keeps the code as it was, although the original with that code has the same owner.
  EXPECT_EQ(copy->GetCode(), value->GetCode());
  EXPECT_EQ(copy->GetDescription(), u"Resa"_s);
  EXPECT_EQ(copy->Expression, value->Expression);
  EXPECT_EQ(copy->SectionKind, TSSectionKind::sckPrimary);
  EXPECT_EQ(copy->SeasonId, -1);
  EXPECT_EQ(copy->IntervalKind, TSIntervalKind::ikMonth);
  EXPECT_EQ(copy->IntervalId, 3);
  ASSERT_TRUE(copy->GetExclusive());
  EXPECT_EQ(copy->GetExclusiveParams()->LevelEntity, f.City);
  EXPECT_EQ(copy->GetExclusiveParams()->AggregationKind, TSAggregationKind::dakMax);
  ASSERT_EQ(copy->SheetValueVariables.Count(), 2);
  EXPECT_EQ(copy->SheetValueVariables[0]->GetExpressionTag(), u"Vendite"_s);
  EXPECT_EQ(copy->SheetValueVariables[1]->Value, f.City->GetCountDistinctValue());
  // A new private unit with the same texts.
  TSUnitOfMeasurement* copyUnit = copy->GetUnitOfMeasurement();
  ASSERT_NE(copyUnit, nullptr);
  EXPECT_NE(copyUnit, unit);
  EXPECT_TRUE(copyUnit->IsCustom());
  EXPECT_EQ(copyUnit->GetDescription(), u"pezzi per cliente"_s);
  EXPECT_EQ(copyUnit->GetSymbol(), u"pz"_s);
  EXPECT_EQ(copyUnit->GetDisplayFormat(), u"#,##0.0"_s);
  // The two private units are different objects, so equality compares what they contain and not
  // their addresses.
  EXPECT_TRUE(copy->IsEqual(value));
}

TEST(CustomValues, OptionsOfOlderFilesAddUp) {
  CustomFixture f;
  TSClipboardFile file;
  // Two option records in one file: the older one holds measure options, the newer one custom
  // value options.
  file.AppendFileTag(LegacyCustomValueMeasureOptionsFileTag);
  file.AddEnum(TSMeasureOption::moShowSign);
  file.AddEnum(TSMeasureOption::moLocalCountDistinct);
  file.AppendFileTag(CustomValueOptionsFileTag);
  file.AddEnum(O::cvoHidden);
  file.AppendString(CustomValueExpressionFileTag, u"[V0]*@TotalRecordCount"_s);
  file.AppendFileTag(EndFileTag);
  // The two versions lie on either side of the limit. Up to 7001000 both records are added
  // together; at 7001004 the older one is passed over, yet the records after it still have to be
  // read.
  for (const int version : {7001000, 7001004}) {
    auto* value = new TSCustomValue(&f.Owner);
    ASSERT_TRUE(value->ReadFromTagFile(*Reread(file, version)));
    // moShowSign becomes cvoShowSign, while moLocalCountDistinct leaves no trace in the result.
    EXPECT_EQ(value->Options, version <= 7001000 ? TSCustomValueOptions({O::cvoShowSign, O::cvoHidden})
                                                 : TSCustomValueOptions({O::cvoHidden}));
    EXPECT_EQ(value->Expression, u"[V0]*@TotalRecordCount"_s);
  }
  auto* old = new TSCustomValue(&f.Owner);
  ASSERT_TRUE(old->ReadFromTagFile(*Reread(file, 6000000)));
  // At version 6000000 the function name in the expression is translated on reading; the two
  // versions above keep @TotalRecordCount as written.
  EXPECT_EQ(old->Expression, u"[V0]*@PeerRecordCount"_s);
}
