// Sheet customizations over a real datamart: the level entities of column options, the unit
// of value options, deleting custom values, removing datamart objects and changing the pivot.
#include "dimensionalfixture.h"
#include "formats/leveloption.h"
#include "formats/seriesoption.h"
#include "formats/sheetoptions.h"
#include "formatstest.h"
#include "repository/customvalue.h"
#include "repository/filter.h"
#include "repository/presentation.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The base class is built before Customization and destroyed after it, so &Datamart is valid for
// the customization's whole life. Tests create options and custom values with new, passing
// &Customization. The objects then appear in its lists, and no test deletes them itself.
struct CustomizationFixture : DimensionalFixture {
  TSSheetCustomization Customization{&Datamart};

  CustomizationFixture() {
    Customization.IsResponseSheet = true;  // not opened: stores every option
    // The cast is unchecked, so Library.Measures may hold nothing but TSMeasure objects.
    for (TSObject* measure : Library.Measures) static_cast<TSMeasure*>(measure)->Open();
  }
  TSValue* Sum() { return Measure(u"M_SUM"_s)->GetValue(); }
  // The customization written and read back into a new one on the same datamart.
  std::unique_ptr<TSSheetCustomization> Reread(std::unique_ptr<TSTagFile>* AReader = nullptr) {
    TSTagFile701 writer;
    Customization.WriteToTagFile(writer);
    auto reader = ReaderOf(writer);
    auto result = std::make_unique<TSSheetCustomization>(&Datamart);
    result->IsResponseSheet = true;
    EXPECT_TRUE(result->ReadFromTagFile(*reader));
    // This has to follow the read, since the move leaves the local reader empty. A failed read is
    // reported without stopping the function, so callers still get a customization and check its
    // counts before indexing.
    if (AReader) *AReader = std::move(reader);
    return result;
  }
  // The expression is the same however many operands are given. What makes one custom value a user
  // of another is its variable list: passing {Sum, b} records b as an operand, and the deletion
  // tests rely on that.
  TSCustomValue* Custom(const QString& ACode, std::initializer_list<TSValue*> AOperands) {
    auto* value = new TSCustomValue(&Customization);
    value->SetCode(ACode);
    // The description is the code in lower case, so @FIELD_2 becomes @field_2. The question asked
    // on deletion quotes descriptions, which lets a test tell them from codes.
    value->SetDescription(ACode.toLower());
    value->Expression = u"[V0]"_s;
    for (TSValue* operand : AOperands) {
      auto* variable = new TSSheetValueVariable;
      variable->Value = operand;
      value->SheetValueVariables.Add(variable);
    }
    return value;
  }
};

// Neither the index nor the type is checked here. Callers first assert the number of column
// options, so that a short list ends the test before this access.
TSColumnOption* ColumnAt(const TSSheetCustomization& ACustomization, int AIndex) {
  return static_cast<TSColumnOption*>(ACustomization.ColumnOptions[AIndex]);
}

// List order is preserved, so comparing the result with a QStringList checks the sequence of the
// objects as well as which ones are present.
QStringList Codes(const TSCodeObjectList& AList) {
  QStringList codes;
  for (TSObject* object : AList) codes << static_cast<TSCodeObject*>(object)->GetCode();
  return codes;
}

}  // namespace

TEST(CustomizationReferences, ColumnOptionsKeepTheirLevelAndBlankLevels) {
  CustomizationFixture f;
  auto* seek = new TSColumnOption(&f.Customization);
  seek->Value = f.City->GetValue();
  seek->LevelEntity = f.Region;
  seek->OptionFlags.Include(TSOptionFlag::ofBlanked);
  // Month goes in before Country, and the checks after reading expect them at positions 0 and 1,
  // so the order of blank levels is part of what must survive.
  seek->AcquireBlankLevelEntities().Add(f.Month);
  seek->AcquireBlankLevelEntities().Add(f.Country);
  // Without ofBlanked the blank levels are not stored.
  auto* plain = new TSColumnOption(&f.Customization);
  plain->Value = f.Sum();
  plain->AcquireBlankLevelEntities().Add(f.City);

  std::unique_ptr<TSTagFile> reader;
  const auto read = f.Reread(&reader);
  // A clear tffInvalid means that nothing was dropped on reading. It is separate from HasErrors,
  // which stays false even when references could not be resolved.
  EXPECT_FALSE(reader->Flags.Contains(TSTagFileFlag::tffInvalid));
  ASSERT_EQ(read->ColumnOptions.Count(), 2);
  const TSColumnOption* readSeek = ColumnAt(*read, 0);
  EXPECT_EQ(readSeek->LevelEntity, f.Region);
  ASSERT_TRUE(readSeek->BlankLevelEntities);
  EXPECT_EQ(readSeek->BlankLevelEntities->Count(), 2);
  EXPECT_EQ(readSeek->BlankLevelEntities->GetObject(0), f.Month);
  EXPECT_EQ(readSeek->BlankLevelEntities->GetObject(1), f.Country);
  EXPECT_FALSE(readSeek->States.Contains(TSObjectState::osInvalid));
  const TSColumnOption* readPlain = ColumnAt(*read, 1);
  EXPECT_EQ(readPlain->LevelEntity, nullptr);
  // A missing list and an empty one both count as having no blank levels, so the pointer is tested
  // before it is used.
  EXPECT_FALSE(readPlain->BlankLevelEntities && !readPlain->BlankLevelEntities->IsEmpty());
  // The two options belong to different customizations, so IsEqual has to compare their content
  // and not their owner.
  EXPECT_TRUE(read->ColumnOptions[0]->IsEqual(seek));

  // A copy takes the blank levels of its source, and none from a source without them.
  TSColumnOption copy;
  // Year is there so that Assign has something to remove; a copy that started empty would pass
  // even if Assign left the list alone.
  copy.AcquireBlankLevelEntities().Add(f.Year);
  // The source does hold City in its list but lacks ofBlanked, and that flag decides: Year is
  // removed and City is not taken over. The list object itself must remain, as the next check
  // dereferences it.
  copy.Assign(plain);
  EXPECT_TRUE(copy.BlankLevelEntities->IsEmpty());
}

TEST(CustomizationReferences, ColumnLevelsThatAreGoneLoseNothingElse) {
  CustomizationFixture f;
  auto* year = f.NewPeriod(u"YEAR2"_s, TSPeriodScale::ps12Months);
  auto* gone = f.NewDimension(u"GONE"_s);
  auto* option = new TSColumnOption(&f.Customization);
  option->Value = f.Sum();
  option->TopPosition = 3;
  option->OptionFlags.Include(TSOptionFlag::ofBlanked);
  // The level that will disappear is added first. After the read City must therefore move up from
  // position 1 to 0, with no empty slot left in front of it.
  option->AcquireBlankLevelEntities().Add(year);
  option->AcquireBlankLevelEntities().Add(f.City);
  auto* seek = new TSColumnOption(&f.Customization);
  seek->Value = f.City->GetValue();
  seek->LevelEntity = gone;
  seek->GridLeft = 40;
  TSTagFile701 writer;
  // The file has to be written while both entities are still in the library. It then holds
  // references that cannot be resolved later, which is the situation under test.
  f.Customization.WriteToTagFile(writer);
  // Both level entities leave the datamart after the file was written.
  f.Library.Periods.Remove(year);
  f.Library.Dimensions.Remove(gone);

  // Set up before the read so that a dialog opened during it would be recorded. The test expects
  // none: lost references are reported through the reader's flag, not to the user.
  TSScriptedMessageUI messages;
  TSSheetCustomization read(&f.Datamart);
  read.IsResponseSheet = true;
  const auto reader = ReaderOf(writer);
  ASSERT_TRUE(read.ReadFromTagFile(*reader));
  // Dropped references are not read errors: ReadFromTagFile returns true, HasErrors stays false,
  // and tffInvalid alone records the loss.
  EXPECT_FALSE(reader->HasErrors());
  EXPECT_TRUE(messages.Dialogs.isEmpty());
  // The file tells that content was dropped; the blank level that is gone is left out and
  // the option keeps the rest.
  EXPECT_TRUE(reader->Flags.Contains(TSTagFileFlag::tffInvalid));
  ASSERT_EQ(read.ColumnOptions.Count(), 2);
  const TSColumnOption* readOption = ColumnAt(read, 0);
  ASSERT_TRUE(readOption->BlankLevelEntities);
  ASSERT_EQ(readOption->BlankLevelEntities->Count(), 1);
  EXPECT_EQ(readOption->BlankLevelEntities->GetObject(0), f.City);
  EXPECT_EQ(readOption->TopPosition, 3);
  EXPECT_FALSE(readOption->States.Contains(TSObjectState::osInvalid));
  // The seek column's level is part of its identity: that option is marked invalid.
  const TSColumnOption* readSeek = ColumnAt(read, 1);
  EXPECT_EQ(readSeek->LevelEntity, nullptr);
  // GridLeft survives although the option is marked invalid, so an unresolved level does not stop
  // the rest of the record from being read.
  EXPECT_EQ(readSeek->GridLeft, 40);
  EXPECT_TRUE(readSeek->States.Contains(TSObjectState::osInvalid));
}

TEST(CustomizationReferences, DamagedLevelReferencesAreSkipped) {
  CustomizationFixture f;
  // A reference of an unknown kind, one that is not a level entity, and a null one.
  TSTagFile701 writer;
  writer.AppendFileTag(141);
  // This reference is put together by hand from a kind number and a code. CITY is the code of an
  // existing dimension, so the kind alone makes the reference unusable.
  writer.AddInteger(123456);
  writer.AddString(u"CITY"_s);
  writer.AppendFileTag(141);
  f.Datamart.WriteDatamartObjectToFile(writer, f.Measure(u"M_SUM"_s));
  writer.AppendFileTag(141);
  f.Datamart.WriteDatamartObjectToFile(writer, nullptr);
  writer.AppendFileTag(153);
  f.Datamart.WriteDatamartObjectToFile(writer, f.Measure(u"M_MAX"_s));
  // Written after all the bad references on purpose. The option can only end up with TopPosition 5
  // if each of them was consumed completely and the reader still stood at the start of the next
  // tag.
  writer.AppendInteger(157, 5);
  writer.AppendFileTag(EndFileTag);
  auto* option = new TSColumnOption(&f.Customization);
  const auto reader = ReaderOf(writer);
  // The record is read straight into one option, without the customization around it, so the
  // hand-written data needs just the option's own tags and a closing EndFileTag.
  ASSERT_TRUE(option->ReadFromTagFile(*reader));
  EXPECT_FALSE(reader->HasErrors());
  EXPECT_FALSE(option->BlankLevelEntities && !option->BlankLevelEntities->IsEmpty());
  EXPECT_EQ(option->LevelEntity, nullptr);
  EXPECT_EQ(option->TopPosition, 5);
}

TEST(CustomizationReferences, ValueOptionsKeepTheUnitOfTheirMeasurement) {
  CustomizationFixture f;
  auto* minutes = f.NewUnit(TSUnitOfMeasurementKind::umkMinutes, u"MINUTES"_s);
  auto* chosen = new TSValueOption(&f.Customization);
  chosen->Value = f.Sum();
  // The chosen unit has to differ from the value's own one, Days. Otherwise the checks below could
  // not tell a stored choice from the fallback.
  chosen->SetUnitOfMeasurement(minutes);
  chosen->OptionFlags.Include(TSOptionFlag::ofCompareDelta);
  auto* own = new TSValueOption(&f.Customization);
  own->Value = f.Measure(u"M_MAX"_s)->GetValue();
  // An item value has no measurement, so no unit to choose.
  auto* item = new TSValueOption(&f.Customization);
  item->Value = f.City->GetValue();
  // The unit is set although a dimension's value has no measurement. After the round trip this
  // option must report nullptr, neither minutes nor a fallback unit.
  item->SetUnitOfMeasurement(minutes);

  // No unit was set on this option, so GetUnitOfMeasurement falls back to the one of its value. A
  // null result is expected only where the value has no measurement.
  EXPECT_EQ(own->GetUnitOfMeasurement(), f.Days);  // the value's own display unit
  std::unique_ptr<TSTagFile> reader;
  const auto read = f.Reread(&reader);
  EXPECT_FALSE(reader->Flags.Contains(TSTagFileFlag::tffInvalid));
  ASSERT_EQ(read->ValueOptions.Count(), 3);
  const auto* readChosen = static_cast<TSValueOption*>(read->ValueOptions[0]);
  EXPECT_EQ(readChosen->Value, f.Sum());
  EXPECT_EQ(readChosen->GetUnitOfMeasurement(), minutes);
  EXPECT_TRUE(readChosen->OptionFlags.Contains(TSOptionFlag::ofCompareDelta));
  EXPECT_TRUE(readChosen->IsEqual(chosen));
  const auto* readOwn = static_cast<TSValueOption*>(read->ValueOptions[1]);
  EXPECT_EQ(readOwn->GetUnitOfMeasurement(), f.Days);
  EXPECT_TRUE(readOwn->IsEqual(own));
  EXPECT_EQ(static_cast<TSValueOption*>(read->ValueOptions[2])->GetUnitOfMeasurement(), nullptr);

  // A unit that is gone: the option stays, with the value's own unit.
  TSTagFile701 writer;
  // A second file is written while minutes still exists; removing the unit first would leave no
  // unresolved reference to read.
  f.Customization.WriteToTagFile(writer);
  f.Time->UnitOfMeasurements.Remove(minutes);
  TSScriptedMessageUI messages;
  TSSheetCustomization again(&f.Datamart);
  const auto againReader = ReaderOf(writer);
  ASSERT_TRUE(again.ReadFromTagFile(*againReader));
  EXPECT_TRUE(messages.Dialogs.isEmpty());
  EXPECT_TRUE(againReader->Flags.Contains(TSTagFileFlag::tffInvalid));
  ASSERT_EQ(again.ValueOptions.Count(), 3);
  const auto* readAgain = static_cast<TSValueOption*>(again.ValueOptions[0]);
  // Unlike the level of a seek column, a lost unit does not make the option invalid: there is a
  // unit to fall back on, so only the choice is lost and tffInvalid reports it.
  EXPECT_FALSE(readAgain->States.Contains(TSObjectState::osInvalid));
  EXPECT_EQ(readAgain->GetUnitOfMeasurement(), f.Days);
  EXPECT_TRUE(readAgain->OptionFlags.Contains(TSOptionFlag::ofCompareDelta));
}

// One option of each of four kinds shows the custom value, and a second column shows the sum.
// Deleting the value must empty three lists and leave just that second column in the fourth. The
// value has no users, so no answer needs to be queued.
TEST(CustomizationReferences, DeletingACustomValueDeletesItsOptions) {
  CustomizationFixture f;
  TSCustomValue* field = f.Custom(u"@FIELD_1"_s, {f.Sum()});
  auto* slice = new TSSliceOption(&f.Customization);
  slice->Value = field;
  auto* column = new TSColumnOption(&f.Customization);
  column->Value = field;
  auto* series = new TSSeriesOption(&f.Customization);
  series->Value = field;
  auto* value = new TSValueOption(&f.Customization);
  value->Value = field;
  auto* other = new TSColumnOption(&f.Customization);
  other->Value = f.Sum();
  f.Customization.DeleteCustomValue(field);
  EXPECT_TRUE(f.Customization.CustomValues.IsEmpty());
  EXPECT_TRUE(f.Customization.SliceOptions.IsEmpty());
  EXPECT_TRUE(f.Customization.SeriesOptions.IsEmpty());
  EXPECT_TRUE(f.Customization.ValueOptions.IsEmpty());
  ASSERT_EQ(f.Customization.ColumnOptions.Count(), 1);
  EXPECT_EQ(f.Customization.ColumnOptions[0], other);
}

// FIELD_3 uses FIELD_2, and only FIELD_2 is passed for deletion. Yes adds the user to the
// deletion, so both go. No withdraws FIELD_2 and still returns true. Cancel returns false. No and
// Cancel leave the same three values, so the result is what tells them apart.
TEST(CustomizationReferences, DeletingAValueThatAnotherUsesAsksWhatToDo) {
  const struct {
    int Answer;
    bool Result;
    QStringList Left;
  } cases[] = {
      {TSMsgAnswer::Yes, true, {u"@FIELD_1"_s}},                             // C goes with B
      {TSMsgAnswer::No, true, {u"@FIELD_1"_s, u"@FIELD_2"_s, u"@FIELD_3"_s}},  // B stays for C
      {TSMsgAnswer::Cancel, false, {u"@FIELD_1"_s, u"@FIELD_2"_s, u"@FIELD_3"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    // Each case needs a fixture of its own, because the Yes case deletes values that the following
    // cases have to find again.
    CustomizationFixture f;
    f.Custom(u"@FIELD_1"_s, {f.Sum()});
    TSCustomValue* b = f.Custom(u"@FIELD_2"_s, {f.Sum()});
    f.Custom(u"@FIELD_3"_s, {f.Sum(), b});
    TSScriptedMessageUI messages;
    // The answer must be queued before the call, which asks its question while it is running.
    messages.QueueAnswer(c.Answer);
    TSList list(false);
    list.Add(b);
    EXPECT_EQ(f.Customization.DeleteCustomValues(list), c.Result);
    ASSERT_EQ(messages.Dialogs.size(), 1);
    // The message names the value to be deleted first and then its user, both by description.
    // Swapping the two would ask the user about the wrong deletion.
    EXPECT_EQ(messages.Dialogs[0].Text, u"Il campo calcolato '@field_2' è utilizzato dal campo '@field_3' e non può "
                                        u"essere eliminato. Vuoi aggiungere '@field_3' alla lista dei campi da eliminare?"_s);
    EXPECT_EQ(Codes(f.Customization.CustomValues), c.Left);
  }
}

TEST(CustomizationReferences, DeletingValuesNobodyUsesAsksNothing) {
  CustomizationFixture f;
  TSCustomValue* a = f.Custom(u"@FIELD_1"_s, {f.Sum()});
  TSCustomValue* b = f.Custom(u"@FIELD_2"_s, {a});
  f.Custom(u"@FIELD_3"_s, {f.Sum()});
  TSScriptedMessageUI messages;
  TSList list(false);
  list.Add(b);
  // A question is needed only for a user that would be left behind. Here the only user of a is b,
  // which is in the list itself, so the order in which the two were added must not matter.
  list.Add(a);  // b uses a, but both go
  EXPECT_TRUE(f.Customization.DeleteCustomValues(list));
  EXPECT_TRUE(messages.Dialogs.isEmpty());
  EXPECT_EQ(Codes(f.Customization.CustomValues), QStringList{u"@FIELD_3"_s});
  // An empty list deletes nothing.
  EXPECT_TRUE(f.Customization.DeleteCustomValues(TSList(false)));
  EXPECT_EQ(f.Customization.CustomValues.Count(), 1);
}

TEST(CustomizationReferences, UsersAreFollowedAcrossChains) {
  // D uses C, C uses B: deleting B and answering Yes twice takes all three.
  CustomizationFixture f;
  // The letters run one behind the codes: B is FIELD_1, C is FIELD_2 and D is FIELD_3. FIELD_4
  // uses only the sum, stands outside the chain and has to survive.
  TSCustomValue* b = f.Custom(u"@FIELD_1"_s, {f.Sum()});
  TSCustomValue* c = f.Custom(u"@FIELD_2"_s, {b});
  f.Custom(u"@FIELD_3"_s, {c});
  f.Custom(u"@FIELD_4"_s, {f.Sum()});
  TSScriptedMessageUI messages;
  // One answer is needed per link. The first Yes adds C because it uses B; C is then examined in
  // turn, and the second Yes adds D. Looking only at the users of the original list would stop
  // after one dialog.
  messages.QueueAnswer(TSMsgAnswer::Yes);
  messages.QueueAnswer(TSMsgAnswer::Yes);
  TSList list(false);
  list.Add(b);
  EXPECT_TRUE(f.Customization.DeleteCustomValues(list));
  EXPECT_EQ(messages.Dialogs.size(), 2);
  EXPECT_EQ(Codes(f.Customization.CustomValues), QStringList{u"@FIELD_4"_s});
}

// A single call has to clean every list of the customization. The options below reach City in
// different ways: as the value, through an attribute, as a level, as a blank level and on a pivot.
// Others that do not mention it act as controls.
TEST(CustomizationReferences, RemovingADimensionDeletesWhatDependsOnIt) {
  CustomizationFixture f;
  auto* cityName = new TSDimensionAttribute(f.City);
  cityName->Attribute = f.Name;
  auto* own = new TSColumnOption(&f.Customization);
  own->Value = f.City->GetValue();
  auto* ofAttribute = new TSColumnOption(&f.Customization);
  ofAttribute->Value = cityName->GetValue();
  // The value shown is Region's and only the level is City. That is enough for the column to go,
  // as a seek column is defined by both.
  auto* seekAtCity = new TSColumnOption(&f.Customization);
  seekAtCity->Value = f.Region->GetValue();
  seekAtCity->LevelEntity = f.City;
  // The value is a measure and City is just one of two blank levels, so this column stays and
  // loses a single list entry.
  auto* blanking = new TSColumnOption(&f.Customization);
  blanking->Value = f.Sum();
  blanking->OptionFlags.Include(TSOptionFlag::ofBlanked);
  blanking->AcquireBlankLevelEntities().Add(f.City);
  blanking->AcquireBlankLevelEntities().Add(f.Month);
  auto* slice = new TSSliceOption(&f.Customization);
  slice->Value = cityName->GetValue();
  auto* keptSlice = new TSSliceOption(&f.Customization);
  keptSlice->Value = f.Sum();
  auto* value = new TSValueOption(&f.Customization);
  value->Value = f.City->GetValue();
  auto* keptValue = new TSValueOption(&f.Customization);
  keptValue->Value = f.Sum();
  auto* cityLevel = new TSLevelOption(&f.Customization);
  cityLevel->LevelEntity = f.City;
  // The level itself is Month, so the option must stay, but its pivot contains City. That makes
  // its data sorts depend on the removed dimension indirectly.
  auto* monthLevel = new TSLevelOption(&f.Customization);
  monthLevel->LevelEntity = f.Month;
  monthLevel->PivotLevelEntities.Add(f.City);
  auto* bySum = new TSSortOption(monthLevel);
  bySum->Value = f.Sum();
  bySum->BandKind = TSBandKind::bkData;
  // This sort goes because it orders by City's own value, whereas bySum goes because the pivot its
  // data band belongs to has changed. Together they leave SortOptions empty.
  auto* byCity = new TSSortOption(monthLevel);
  byCity->Value = f.City->GetValue();
  auto* regionLevel = new TSLevelOption(&f.Customization);
  regionLevel->LevelEntity = f.Region;
  // Set up like bySum, but on a level whose pivot never held City. It must stay, which shows that
  // data sorts are dropped only where the pivot really changes.
  auto* regionData = new TSSortOption(regionLevel);
  regionData->Value = f.Sum();
  regionData->BandKind = TSBandKind::bkData;

  f.Customization.RemoveDatamartObject(f.City);
  ASSERT_EQ(f.Customization.ColumnOptions.Count(), 1);
  EXPECT_EQ(f.Customization.ColumnOptions[0], blanking);
  ASSERT_EQ(blanking->BlankLevelEntities->Count(), 1);
  EXPECT_EQ(blanking->BlankLevelEntities->GetObject(0), f.Month);
  ASSERT_EQ(f.Customization.SliceOptions.Count(), 1);
  EXPECT_EQ(f.Customization.SliceOptions[0], keptSlice);
  ASSERT_EQ(f.Customization.ValueOptions.Count(), 1);
  EXPECT_EQ(f.Customization.ValueOptions[0], keptValue);
  ASSERT_EQ(f.Customization.LevelOptions.Count(), 2);
  EXPECT_EQ(f.Customization.LevelOptions[0], monthLevel);
  // The month level held the city on its pivot: it drops it and its data sorts; the
  // region level keeps its own.
  EXPECT_TRUE(monthLevel->PivotLevelEntities.IsEmpty());
  EXPECT_TRUE(monthLevel->SortOptions.IsEmpty());
  EXPECT_EQ(regionLevel->SortOptions.Count(), 1);

  // Removing what the customization does not use changes nothing; nullptr neither.
  f.Customization.RemoveDatamartObject(f.Country);
  // The counts afterwards are the same as after removing City, one column and two levels, so
  // neither call may touch an unrelated option.
  f.Customization.RemoveDatamartObject(nullptr);
  EXPECT_EQ(f.Customization.ColumnOptions.Count(), 1);
  EXPECT_EQ(f.Customization.LevelOptions.Count(), 2);
}

TEST(CustomizationReferences, RemovingAMeasureOrAnAttribute) {
  CustomizationFixture f;
  auto* cityName = new TSDimensionAttribute(f.City);
  cityName->Attribute = f.Name;
  auto* sumColumn = new TSColumnOption(&f.Customization);
  sumColumn->Value = f.Sum();
  auto* nameColumn = new TSColumnOption(&f.Customization);
  nameColumn->Value = cityName->GetValue();
  auto* nameSlice = new TSSliceOption(&f.Customization);
  nameSlice->Value = cityName->GetValue();
  auto* cityColumn = new TSColumnOption(&f.Customization);
  cityColumn->Value = f.City->GetValue();
  auto* level = new TSLevelOption(&f.Customization);
  level->LevelEntity = f.City;
  // No band kind is set here and the pivot is empty, so this sort disappears solely because its
  // value belongs to the removed measure. The level that holds it stays.
  auto* bySum = new TSSortOption(level);
  bySum->Value = f.Sum();
  auto* sumValue = new TSValueOption(&f.Customization);
  sumValue->Value = f.Sum();

  f.Customization.RemoveDatamartObject(f.Measure(u"M_SUM"_s));
  // Three columns become two: the one on the sum goes, while those on the city's name and on the
  // city itself remain for the next step.
  EXPECT_EQ(f.Customization.ColumnOptions.Count(), 2);
  EXPECT_FALSE(f.Customization.ColumnOptions.Contains(sumColumn));
  EXPECT_TRUE(level->SortOptions.IsEmpty());
  EXPECT_TRUE(f.Customization.ValueOptions.IsEmpty());
  EXPECT_EQ(f.Customization.LevelOptions.Count(), 1);  // a measure is no level entity

  // The options do not refer to Name directly but to the value of the dimension attribute built on
  // it. Removal has to follow that link, taking the column and the slice while the column on City
  // itself stays.
  f.Customization.RemoveDatamartObject(f.Name);
  ASSERT_EQ(f.Customization.ColumnOptions.Count(), 1);
  EXPECT_EQ(f.Customization.ColumnOptions[0], cityColumn);
  EXPECT_TRUE(f.Customization.SliceOptions.IsEmpty());
  (void)nameColumn;
  (void)nameSlice;
}

TEST(CustomizationReferences, ANewPivotDropsTheItemOptionsOfTheOldOne) {
  CustomizationFixture f;
  auto* keyed = new TSItemOption(&f.Customization);
  // AddData takes the address of the value, so 7 needs a named variable. It serves both options
  // that are given a key.
  const qint32 member = 7;
  keyed->DataArray.AddData(&member, TSDataType::dtInteger);
  auto* general = new TSItemOption(&f.Customization);
  TSList cityMonth(false);
  cityMonth.Add(f.City);
  cityMonth.Add(f.Month);

  // An empty list changes nothing.
  f.Customization.UpdatePivotLevelEntities(TSList(false));
  EXPECT_TRUE(f.Customization.PivotLevelEntities.IsEmpty());
  EXPECT_EQ(f.Customization.ItemOptions.Count(), 2);

  f.Customization.UpdatePivotLevelEntities(cityMonth);
  EXPECT_EQ(Codes(f.Customization.PivotLevelEntities), (QStringList{u"CITY"_s, u"MONTH"_s}));
  // The option with data in its DataArray describes an item of the previous pivot and is dropped.
  // The one without data is tied to no particular item and stays valid under any pivot.
  ASSERT_EQ(f.Customization.ItemOptions.Count(), 1);
  EXPECT_EQ(f.Customization.ItemOptions[0], general);

  // The same entities in the same order: the item options stay.
  auto* again = new TSItemOption(&f.Customization);
  again->DataArray.AddData(&member, TSDataType::dtInteger);
  // The update compares entities and order before it clears anything. With an unchanged pivot the
  // newly keyed option has to survive, giving two options: general and again.
  f.Customization.UpdatePivotLevelEntities(cityMonth);
  EXPECT_EQ(f.Customization.ItemOptions.Count(), 2);
  // The same entities in another order are another pivot.
  TSList monthCity(false);
  monthCity.Add(f.Month);
  monthCity.Add(f.City);
  f.Customization.UpdatePivotLevelEntities(monthCity);
  EXPECT_EQ(Codes(f.Customization.PivotLevelEntities), (QStringList{u"MONTH"_s, u"CITY"_s}));
  // Only general is left: exchanging Month and City makes the key stored in again meaningless,
  // even though the set of entities is the same.
  EXPECT_EQ(f.Customization.ItemOptions.Count(), 1);

  // The pivot is stored with the customization and read back in order.
  const auto read = f.Reread();
  EXPECT_EQ(Codes(read->PivotLevelEntities), (QStringList{u"MONTH"_s, u"CITY"_s}));
}

TEST(CustomizationReferences, CodeSlicesAreShownAsThePresentationSays) {
  CustomizationFixture f;
  auto* code = new TSSliceOption(&f.Customization);
  code->SliceKind = TSSliceKind::slkCode;
  // Without a presentation the next lines would dereference null, so the test has to stop here.
  ASSERT_TRUE(f.Datamart.Presentation);
  f.Datamart.Presentation->ShowCodeSlice = false;
  EXPECT_FALSE(code->IsDefaultVisible());
  // The same option changes its answer as soon as the flag does, so the default has to be looked
  // up at each call and not remembered by the option.
  f.Datamart.Presentation->ShowCodeSlice = true;
  EXPECT_TRUE(code->IsDefaultVisible());
  // Nothing was set on the option about its own visibility, so IsShown follows the default.
  EXPECT_TRUE(code->IsShown());
}

TEST(CustomizationReferences, LevelModesStartAtEveryRowAndCleanTheirTopMode) {
  // Built without a customization, so the defaults checked here come from construction alone and
  // not from a datamart or a file.
  TSLevelOption level;
  const TSLevelModes& fresh = level.LevelModes;
  EXPECT_EQ(fresh.TopModeKind, TSTopModeKind::tmkAll);
  EXPECT_EQ(fresh.PackKind, TSPackKind::pkMerged);
  EXPECT_TRUE(fresh.TopMode);
  EXPECT_TRUE(fresh.BreakMode);
  EXPECT_TRUE(fresh.ChartMode);

  CustomizationFixture f;
  TSLevelModes modes;
  modes.ShelfMode = true;
  modes.SideMode = true;
  modes.TopModeKind = TSTopModeKind::tmkThreshold;
  modes.TopModeUnitOfMeasurement = f.Hours;
  modes.TopModeLimit = 5;
  modes.TopModeFilter = std::make_unique<TSFilter>(&f.Datamart);
  // Cleaning keeps what the kind uses: a threshold keeps its unit and limit, not a filter.
  modes.CleanTopMode(false);
  EXPECT_EQ(modes.TopModeUnitOfMeasurement, f.Hours);
  EXPECT_EQ(modes.TopModeLimit, 5);
  EXPECT_FALSE(modes.TopModeFilter);
  modes.TopModeKind = TSTopModeKind::tmkCount;
  // A count needs its limit but no unit, so the limit of 5 stays and Hours is dropped. What is
  // kept depends on the kind at the time of the call, so the kind has to be set first.
  modes.CleanTopMode(false);
  EXPECT_FALSE(modes.TopModeUnitOfMeasurement);
  EXPECT_EQ(modes.TopModeLimit, 5);
  // Clear goes further than CleanTopMode: it also resets the kind, the limit and the side mode,
  // whatever the current kind uses.
  modes.Clear();
  EXPECT_EQ(modes.TopModeKind, TSTopModeKind::tmkAll);
  EXPECT_EQ(modes.TopModeLimit, 0);
  EXPECT_FALSE(modes.SideMode);
  EXPECT_TRUE(modes.ShelfMode);  // the shelf mode stays
}

TEST(CustomizationReferences, TopModeCaptions) {
  CustomizationFixture f;
  // The threshold caption combines this format with the description below: 2.5 becomes 2,5 with a
  // decimal comma, followed by ore.
  f.Hours->SetDisplayFormat(u"0.0"_s);
  f.Hours->SetDescription(u"ore"_s);
  const struct {
    TSTopModeKind Kind;
    double Limit;
    bool SideMode;
    bool TopMode;
    QString Caption;
  } cases[] = {
      {TSTopModeKind::tmkCount, 10, false, true, u"Città [10 item]"_s},
      {TSTopModeKind::tmkFilter, 0, false, true, u"Città [Filtro]"_s},
      {TSTopModeKind::tmkPerc, 25, false, true, u"Città [25%]"_s},
      {TSTopModeKind::tmkThreshold, 2.5, false, true, u"Città [2,5 ore]"_s},
      {TSTopModeKind::tmkCount, 10, true, true, u"Città"_s},
      {TSTopModeKind::tmkCount, 10, false, false, u"Città"_s},
      {TSTopModeKind::tmkAll, 10, false, true, u"Città"_s},
  };
  for (const auto& c : cases) {
    TSLevelModes modes;
    modes.TopModeKind = c.Kind;
    modes.TopModeLimit = c.Limit;
    modes.SideMode = c.SideMode;
    modes.TopMode = c.TopMode;
    // The unit is set for every row, although only the threshold caption shows it. The others must
    // ignore it: a count of 10 reads "10 item" and a percentage of 25 reads "25%". With SideMode
    // on, TopMode off or the kind tmkAll, the bare caption returns even though a limit is set.
    modes.TopModeUnitOfMeasurement = f.Hours;
    EXPECT_EQ(modes.GetTopModeLevelCaption(u"Città"_s), c.Caption) << EnumName(c.Kind).toStdString();
  }
}

TEST(CustomizationReferences, UnitsOfTopModesAndAlarmsRoundTrip) {
  CustomizationFixture f;
  auto* level = new TSLevelOption(&f.Customization);
  level->LevelEntity = f.City;
  level->LevelModes.TopModeKind = TSTopModeKind::tmkThreshold;
  level->LevelModes.TopModeLimit = 8;
  level->LevelModes.TopModeUnitOfMeasurement = f.Hours;
  auto* alarm = new TSAlarmOption(level);
  alarm->Value = f.Sum();
  alarm->UnitOfMeasurement = f.Days;
  TSCustomValue* field = f.Custom(u"@FIELD_1"_s, {f.Sum()});
  // The field's unit must differ from the Days put on its alarm below. Reading back Hours then
  // proves that the unit came from the field, while the alarm on the sum keeps its own Days.
  field->SetUnitOfMeasurement(f.Hours);
  auto* fieldAlarm = new TSAlarmOption(level);
  fieldAlarm->Value = field;
  fieldAlarm->UnitOfMeasurement = f.Days;  // not stored: a field's alarm is in the field's unit

  std::unique_ptr<TSTagFile> reader;
  const auto read = f.Reread(&reader);
  EXPECT_FALSE(reader->Flags.Contains(TSTagFileFlag::tffInvalid));
  ASSERT_EQ(read->LevelOptions.Count(), 1);
  const auto* readLevel = static_cast<TSLevelOption*>(read->LevelOptions[0]);
  EXPECT_EQ(readLevel->LevelModes.TopModeKind, TSTopModeKind::tmkThreshold);
  EXPECT_EQ(readLevel->LevelModes.TopModeUnitOfMeasurement, f.Hours);
  ASSERT_EQ(readLevel->AlarmOptions.Count(), 2);
  EXPECT_EQ(readLevel->AlarmOptions[0]->UnitOfMeasurement, f.Days);
  EXPECT_EQ(readLevel->AlarmOptions[1]->UnitOfMeasurement, f.Hours);
}

TEST(CustomizationReferences, ATopModeFilterThatNoLongerFitsGoesBackToEveryRow) {
  CustomizationFixture f;
  auto* level = new TSLevelOption(&f.Customization);
  level->LevelModes.TopModeKind = TSTopModeKind::tmkFilter;
  level->LevelModes.PackKind = TSPackKind::pkDistinct;
  auto filter = std::make_unique<TSFilter>(&f.Datamart);
  filter->SetValue(f.Measure(u"M_MAX"_s)->GetValue());
  level->LevelModes.TopModeFilter = std::move(filter);
  // The first round trip runs while M_MAX still exists and shows that filter and pack kind are
  // stored. The result must stay in scope, because keptModes points into it.
  const auto kept = f.Reread();
  const auto* keptModes = &static_cast<TSLevelOption*>(kept->LevelOptions[0])->LevelModes;
  EXPECT_EQ(keptModes->TopModeKind, TSTopModeKind::tmkFilter);
  EXPECT_EQ(keptModes->PackKind, TSPackKind::pkDistinct);
  ASSERT_TRUE(keptModes->TopModeFilter);

  // The filtered measure leaves the datamart.
  TSTagFile701 writer;
  f.Customization.WriteToTagFile(writer);
  // The measure may leave only after the file is written, so that the stored filter refers to
  // something that can no longer be found.
  f.Library.Measures.Remove(f.Measure(u"M_MAX"_s));
  TSSheetCustomization read(&f.Datamart);
  ASSERT_TRUE(read.ReadFromTagFile(*ReaderOf(writer)));
  const TSLevelModes& modes = static_cast<TSLevelOption*>(read.LevelOptions[0])->LevelModes;
  EXPECT_EQ(modes.TopModeKind, TSTopModeKind::tmkAll);
  // The pack kind goes back along with the filter: pkDistinct was stored but pkMerged is read. The
  // level modes return to their defaults together, not just the part that failed.
  EXPECT_EQ(modes.PackKind, TSPackKind::pkMerged);
  EXPECT_FALSE(modes.TopModeFilter);
}
