// Values of entities: states, exclusivity and formulas of measure values, count-distinct and
// item values, references to values in tag files, and the datamart's system objects.
#include <cmath>

#include "dimensionalfixture.h"
#include "repository/entityparser.h"
#include "repository/hookday.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;
using ulmaro::test::DimensionalFixture;
using ulmaro::test::Reread;

namespace {

using S = TSValueState;

// The cast isn't checked: it relies on a measure making a TSMeasureValue. The value is returned as
// it stands, opened or not.
TSMeasureValue* ValueOf(TSMeasure* AMeasure) { return static_cast<TSMeasureValue*>(AMeasure->GetValue()); }

}  // namespace

// Follows a value through its entity's life: the first GetValue makes it, later calls return the
// same object, and opening or closing the entity does the same to the value.
TEST(Values, EntitiesMakeTheirValueOnceAndOpenItWithThem) {
  DimensionalFixture f;
  TSValue* city = f.City->GetValue();
  EXPECT_EQ(f.City->GetValue(), city);
  EXPECT_EQ(city->GetEntity(), f.City);
  EXPECT_EQ(city->Kind(), TSValueKind::vkItem);
  EXPECT_EQ(city->GetDatamart(), &f.Datamart);
  EXPECT_FALSE(city->States.Contains(TSObjectState::osOpened));
  ASSERT_TRUE(f.City->Open());
  EXPECT_TRUE(city->States.Contains(TSObjectState::osOpened));
  // Made while the entity is open: opened at once.
  TSCountDistinctValue* count = f.City->GetCountDistinctValue();
  // The entity's Open has already run, so the value can't wait for it: it has to be opened while
  // it is being made.
  EXPECT_TRUE(count->States.Contains(TSObjectState::osOpened));
  f.City->Close();
  EXPECT_FALSE(city->States.Contains(TSObjectState::osOpened));
  EXPECT_FALSE(count->States.Contains(TSObjectState::osOpened));
  // A hidden entity gives a hidden value.
  f.Region->States.Include(TSObjectState::osHidden);
  // The hidden state is set before this test first asks for the value.
  EXPECT_TRUE(f.Region->GetValue()->States.Contains(TSObjectState::osHidden));
}

TEST(Values, ItemValuesKeyPeriodsAndFormats) {
  DimensionalFixture f;
  f.City->AcquireParentEntities().Add(f.Country);
  // The caller owns the returned list, though not the values in it, which are the entities' own.
  // Parents come before the entity: Country, then City.
  const std::unique_ptr<TSList> keys = f.City->GetValue()->GetKeyValues();
  ASSERT_EQ(keys->Count(), 2);
  EXPECT_EQ((*keys)[0], f.Country->GetValue());
  EXPECT_EQ((*keys)[1], f.City->GetValue());
  // With no parent added, the key is the entity's own value alone.
  EXPECT_EQ(f.Country->GetValue()->GetKeyValues()->Count(), 1);
  // A dimension answers its linked period, a period itself, a dimension attribute none.
  EXPECT_EQ(f.Region->GetValue()->GetPeriod(), f.Month);
  EXPECT_EQ(f.Month->GetValue()->GetPeriod(), f.Month);
  EXPECT_EQ(f.City->GetValue()->GetPeriod(), nullptr);
  auto* attribute = new TSDimensionAttribute(f.City);
  attribute->Attribute = f.Name;
  EXPECT_EQ(attribute->GetValue()->GetPeriod(), nullptr);
  // The attribute of a dimension can't be scanned, while the value of the dimension itself can.
  EXPECT_FALSE(attribute->GetValue()->CanScan());
  EXPECT_TRUE(f.City->GetValue()->CanScan());
  f.City->SetDataType(TSDataType::dtInteger);
  f.City->States.Include(TSObjectState::osDataTyped);
  EXPECT_EQ(f.City->GetValue()->GetDataType(), TSDataType::dtInteger);
  // The length follows from the data type: 4 for an integer.
  EXPECT_EQ(f.City->GetValue()->GetDataLength(), 4);
  EXPECT_EQ(f.City->GetValue()->GetCode(), u"CITY"_s);
}

TEST(Values, CountDistinctValuesCountTheirEntity) {
  DimensionalFixture f;
  // The count takes its measurement and the end of its description from this system object, so the
  // object is acquired and described first.
  auto* measurement = static_cast<TSMeasurement*>(f.Datamart.AcquireSystemObject(TSSystemObjectKind::sokCountMeasurement));
  measurement->SetDescription(u"conteggio"_s);
  // The result isn't needed here. The call makes the unit, which is then found in SystemObjects
  // under the ordinal of its kind.
  f.Datamart.AcquireSystemObject(TSSystemObjectKind::sokCountUnitOfMeasurement);
  f.City->SetDescription(u"Città"_s);
  TSCountDistinctValue* count = f.City->GetCountDistinctValue();
  EXPECT_EQ(count->GetCode(), u"@count(CITY)"_s);
  // The entity's description, a blank and the measurement's description: "Città" and "conteggio".
  EXPECT_EQ(count->GetDescription(), u"Città conteggio"_s);
  EXPECT_EQ(count->GetFunctionKind(), TSFunctionKind::fkCountDistinct);
  EXPECT_EQ(count->GetScalarLevelEntity(), f.City);
  EXPECT_EQ(count->GetMeasurement(), measurement);
  EXPECT_EQ(count->GetUnitOfMeasurement(),
            f.Datamart.SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokCountUnitOfMeasurement))]);
  EXPECT_EQ(count->GetDataType(), TSDataType::dtDouble);
  // Only private units of custom values convert nothing.
  EXPECT_TRUE(count->HasConversionFactor());
  ASSERT_TRUE(count->Open());
  // The whole set is compared, so an extra state fails as well. vsSummable is absent: a member
  // found in two groups would be counted twice by a sum of their counts.
  EXPECT_EQ(count->GetValueStates(), TSValueStates({S::vsCompareAbs, S::vsCompareDelta, S::vsComparePerc,
                                                    S::vsGroupable, S::vsNullAsZero, S::vsMultiSection}));
}

TEST(Values, MeasureValuesTakeStatesAndUnitsFromTheirMeasure) {
  DimensionalFixture f;
  TSMeasure* sum = f.Measure(u"M_SUM"_s);
  // The options are set before Open, because the value works out its states when it opens. Two of
  // them come back as vsShowSign and vsNullAsZero; moLocalCountDistinct leaves no state on a sum.
  sum->Options = {TSMeasureOption::moShowSign, TSMeasureOption::moLocalCountDistinct, TSMeasureOption::moNullAsZero};
  ASSERT_TRUE(sum->Open());
  TSMeasureValue* value = ValueOf(sum);
  EXPECT_TRUE(value->States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(value->GetValueStates(), TSValueStates({S::vsGroupable, S::vsMultiSection, S::vsNullAsZero,
                                                    S::vsShowSign, S::vsSummable}));
  EXPECT_EQ(value->GetFunctionKind(), TSFunctionKind::fkSum);
  EXPECT_EQ(value->GetAggregationKind(), TSAggregationKind::dakSum);
  // Data is held in hours and displayed in days. The two units differ, hence the conversion factor
  // expected below.
  EXPECT_EQ(value->GetUnitOfMeasurement(), f.Days);
  EXPECT_EQ(value->GetDataUnitOfMeasurement(), f.Hours);
  EXPECT_EQ(value->GetFamily(), f.Sales);
  EXPECT_TRUE(value->HasConversionFactor());
  EXPECT_FALSE(value->GetExclusive());
  // A measure without display unit shows its numbers: in the general format of its data
  // type, or in its own format.
  TSMeasure* max = f.Measure(u"M_MAX"_s);
  // With no unit to display, there is nothing to convert to, so HasConversionFactor answers false
  // at the end.
  max->DisplayUnitOfMeasurement = nullptr;
  EXPECT_EQ(ValueOf(max)->GetDisplayFormat(), u"#,##0.00"_s);
  // The measure's own format takes precedence over the general one as soon as it is set.
  max->SetDisplayFormat(u"0.0"_s);
  EXPECT_EQ(ValueOf(max)->GetDisplayFormat(), u"0.0"_s);
  EXPECT_FALSE(ValueOf(max)->HasConversionFactor());
}

// The value doesn't simply repeat the measure's exclusive setting: it judges it against the
// function, the level and the formula, and may drop it or change its parameters.
TEST(Values, ExclusivityOfMeasureValues) {
  DimensionalFixture f;
  // Counting the distinct members of the exclusive level itself, summed above it: not exclusive.
  TSMeasure* count = f.Measure(u"M_COUNTDISTINCT"_s);
  count->SetExclusive(true);
  // The counted entity and the exclusive level are both City, and higher levels sum the counts.
  // These conditions together make the value not exclusive although the measure was set so.
  count->ScalarLevelEntity = f.City;
  count->ExclusiveParams->LevelEntity = f.City;
  count->ExclusiveParams->AggregateHighers = true;
  count->ExclusiveParams->AggregationKind = TSAggregationKind::dakSum;
  ASSERT_TRUE(count->Open());
  EXPECT_FALSE(ValueOf(count)->GetExclusive());
  // Another level keeps it exclusive, with the measure's parameters.
  count->Close();
  // Only the level changes, from City to Region. The measure is closed before and opened after, so
  // that the value judges the new parameters.
  count->ExclusiveParams->LevelEntity = f.Region;
  count->ExclusiveParams->AllowLowers = true;
  ASSERT_TRUE(count->Open());
  const TSExclusiveParams* params = ValueOf(count)->GetExclusiveParams();
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->LevelEntity, f.Region);
  EXPECT_TRUE(params->AllowLowers);
  EXPECT_TRUE(params->AggregateHighers);
  EXPECT_EQ(params->AggregationKind, TSAggregationKind::dakSum);
  // This level kind isn't set by the test: the value derives it. Here it is alkExclusive, while
  // the formula below gets alkLower.
  EXPECT_EQ(params->AggregationLevelKind, TSAggregationLevelKind::alkExclusive);
  // A formula that reads another level cannot be aggregated above its exclusive level.
  TSMeasure* share = f.Calculated(u"SHARE"_s, u"[M_SUM]/[#M_SUM]"_s);
  share->SetExclusive(true);
  share->ExclusiveParams->LevelEntity = f.City;
  share->ExclusiveParams->AggregateHighers = true;
  share->ExclusiveParams->AggregationKind = TSAggregationKind::dakMax;
  ASSERT_TRUE(share->Open());
  params = ValueOf(share)->GetExclusiveParams();
  ASSERT_NE(params, nullptr);
  // The measure asked for aggregation by maximum, but its value answers no aggregation at all.
  // Code that needs the effective parameters must therefore ask the value, not read the measure's
  // ExclusiveParams.
  EXPECT_FALSE(params->AggregateHighers);
  EXPECT_EQ(params->AggregationKind, TSAggregationKind::dakNone);
  EXPECT_EQ(params->AggregationLevelKind, TSAggregationLevelKind::alkLower);
}

// The formula's path: opening the measure gives the value a parser, the tags become operands and
// variables in the order of the text, and Evaluate computes from the variables' buffers.
TEST(Values, CalculatedMeasureValuesBindAndEvaluateTheirFormula) {
  DimensionalFixture f;
  TSMeasure* margin = f.Calculated(u"MARGIN"_s, u"[M_SUM]-[M_MAX]/2"_s);
  ASSERT_TRUE(margin->Open());
  TSMeasureValue* value = ValueOf(margin);
  EXPECT_EQ(value->GetFunctionKind(), TSFunctionKind::fkCalc);
  EXPECT_EQ(value->GetAggregationKind(), TSAggregationKind::dakCalc);
  TSValueParser* parser = value->GetValueParser();
  ASSERT_NE(parser, nullptr);
  // One entry for each tag: M_SUM first, M_MAX second. The constant 2 is no operand.
  ASSERT_EQ(parser->ExpressionValues.Count(), 2);
  EXPECT_EQ(parser->ExpressionValues[0], f.Measure(u"M_SUM"_s)->GetValue());
  EXPECT_EQ(value->GetFamily(), f.Sales);
  EXPECT_TRUE(value->GetValueStates().Contains(S::vsGroupable));
  ASSERT_EQ(parser->Parser->ParserVariables.Count(), 2);
  // 10 - 4 / 2 gives 8, as division goes before subtraction; working from left to right would give
  // 3.
  parser->Parser->ParserVariables[0]->Buffer = 10;
  parser->Parser->ParserVariables[1]->Buffer = 4;
  TSFetchFlags flags;
  EXPECT_EQ(parser->Parser->Evaluate(flags), 8.0);
  // Closing drops the parser.
  margin->Close();
  // The pointer taken from GetValueParser before the close must not be used from here on.
  EXPECT_EQ(value->GetValueParser(), nullptr);
  // A tag that names no measure stays in the text, which does not compile: the value fails.
  TSMeasure* broken = f.Calculated(u"BROKEN"_s, u"[M_SUM]+[NOSUCH]"_s);
  // The value is opened directly, so the failure seen is its own.
  EXPECT_FALSE(ValueOf(broken)->Open());
}

TEST(Values, AFormulaOverAnOperandThatIsNotGroupableIsNotGroupable) {
  DimensionalFixture f;
  TSMeasure* margin = f.Calculated(u"MARGIN"_s, u"[M_SUM]*2"_s);
  // Prepares the formula without opening the measure. In the test before, margin->Open() led to a
  // groupable value; here only the formula's own value is opened, which leaves the operand closed.
  margin->UpdateCalcParams();
  // The operand's value never opened: it has no states, so no vsGroupable.
  ASSERT_TRUE(ValueOf(margin)->Open());
  EXPECT_FALSE(ValueOf(margin)->GetValueStates().Contains(S::vsGroupable));
}

TEST(Values, FormulasReadTheirOperandsThroughAnyDepthAndCyclesEnd) {
  DimensionalFixture f;
  TSMeasure* a = f.Calculated(u"A"_s, u"[M_SUM]+1"_s);
  TSMeasure* b = f.Calculated(u"B"_s, u"[A]*2"_s);
  // Only B is opened. It reads A directly and M_SUM through A, so the second check below needs a
  // walk of two steps.
  ASSERT_TRUE(b->Open());
  EXPECT_TRUE(ValueOf(b)->HasAsVariable(a->GetValue()));
  EXPECT_TRUE(ValueOf(b)->HasAsVariable(f.Measure(u"M_SUM"_s)->GetValue()));
  EXPECT_FALSE(ValueOf(b)->HasAsVariable(f.Measure(u"M_MAX"_s)->GetValue()));
  // The relation goes one way: B reads A, but A doesn't read B.
  EXPECT_FALSE(ValueOf(a)->HasAsVariable(b->GetValue()));
  // Two formulas that read each other: the measure refuses to open, and the walk ends.
  TSMeasure* x = f.Calculated(u"X"_s, u"[Y]+1"_s);
  f.Calculated(u"Y"_s, u"[X]+1"_s);
  EXPECT_FALSE(x->Open());
  // The refusal leaves a mark: the measure is invalid, not merely closed.
  EXPECT_TRUE(x->States.Contains(TSObjectState::osInvalid));
}

TEST(Values, ReferencesInFilesNameTheEntityAndTheFunction) {
  DimensionalFixture f;
  auto* attribute = new TSDimensionAttribute(f.City);
  attribute->Attribute = f.Name;
  TSClipboardFile file;
  // One of each kind that a reference must tell apart: an item, a count over the same entity, a
  // measure, a dimension's attribute, and no value, which must come back as null.
  const TSValue* written[] = {f.City->GetValue(), f.City->GetCountDistinctValue(), f.Measure(u"M_AVG"_s)->GetValue(),
                              attribute->GetValue(), nullptr};
  for (const TSValue* value : written) {
    // Each value gets a record of its own, so the loop below can move on with Next.
    file.AppendFileTag(480);
    f.Datamart.WriteValueToFile(file, value);
  }
  auto reread = Reread(file);
  for (const TSValue* value : written) {
    // Steps past the record's tag, so that reading starts at the fields of the reference.
    reread->IncNextIndex();
    // Pointers are compared: the reference must lead back to the datamart's own value, not to an
    // equal copy.
    EXPECT_EQ(f.Datamart.ReadValueFromFile(*reread, nullptr), value);
    reread->Next();
  }
  // Before version 6000000 a count named the count of distinct members.
  TSClipboardFile legacy;
  // The record is put together by hand, since the count function has to be stored with a plain
  // entity: first the reference to Country, then the function.
  legacy.AppendFileTag(480);
  f.Datamart.WriteDatamartObjectToFile(legacy, f.Country);
  legacy.AddEnum(TSFunctionKind::fkCount);
  // The same bytes are read under a version on each side of the limit. At 5000000 they give the
  // distinct count of Country, at 6000000 its item value.
  for (const int version : {5000000, 6000000}) {
    auto old = Reread(legacy, version);
    old->IncNextIndex();
    const TSValue* expected = version < 6000000 ? static_cast<TSValue*>(f.Country->GetCountDistinctValue())
                                                : f.Country->GetValue();
    EXPECT_EQ(f.Datamart.ReadValueFromFile(*old, nullptr), expected);
  }
}

TEST(SystemObjects, AreMadeOnceWithTheirCodesAndKinds) {
  TSDatamart datamart;
  TSLibrary& library = *datamart.Library;
  for (const TSSystemObjectKind kind : EnumValues<TSSystemObjectKind>()) {
    TSRepositoryObject* object = datamart.AcquireSystemObject(kind);
    // This kind is still acquired, but neither its result nor its code is checked.
    if (kind == TSSystemObjectKind::sokFullRightsProfile) continue;
    ASSERT_NE(object, nullptr) << EnumName(kind).toStdString();
    EXPECT_EQ(object->GetCode(), GetSystemObjectCode(kind));
    EXPECT_TRUE(object->States.Contains(TSObjectState::osReserved));
  }
  EXPECT_EQ(library.Measurements.Count(), 3);
  EXPECT_EQ(library.HookDays.Count(), 8);
  int units = 0;
  // Units belong to their measurements, so their total is a sum over the list: 8 units in 3
  // measurements.
  for (TSObject* item : library.Measurements) units += static_cast<TSMeasurement*>(item)->UnitOfMeasurements.Count();
  EXPECT_EQ(units, 8);
  // The loop above has already made this object, so the call only fetches it for the checks of its
  // kind.
  auto* days = static_cast<TSUnitOfMeasurement*>(datamart.AcquireSystemObject(TSSystemObjectKind::sokDaysUnitOfMeasurement));
  EXPECT_TRUE(days->GetIsDefault());
  EXPECT_EQ(days->GetKind(), TSUnitOfMeasurementKind::umkDays);
  auto* yesterday = static_cast<TSHookDay*>(datamart.AcquireSystemObject(TSSystemObjectKind::sokYesterdayHookday));
  EXPECT_EQ(yesterday->DateDetectionKind, TSDateDetectionKind::dtkFunction);
  EXPECT_EQ(yesterday->DateFunctionKind, TSDateFunctionKind::dfkYesterday);
  EXPECT_TRUE(yesterday->States.Contains(TSObjectState::osModified));
  // A second round makes nothing new.
  for (const TSSystemObjectKind kind : EnumValues<TSSystemObjectKind>()) datamart.AcquireSystemObject(kind);
  // Unchanged counts show that AcquireSystemObject finds the existing object instead of adding a
  // second one with the same code.
  EXPECT_EQ(library.Measurements.Count(), 3);
  EXPECT_EQ(library.HookDays.Count(), 8);
}
