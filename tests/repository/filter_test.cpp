// Filters: null-as-zero by operator, conversions into the value's unit, SQL literals and
// display texts per column type, retyping of the items, tree texts, and the records.
#include "dimensionalfixture.h"
#include "foundation/dialect.h"
#include "foundation/floatformat.h"
#include "repository/database.h"
#include "repository/filter.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;
using ulmaro::test::DimensionalFixture;
using ulmaro::test::Reread;

namespace {

using FO = TSFilterOperator;

// The fixture's datamart with a filter on a measure value, or on an item value.
struct FilterFixture : DimensionalFixture {
  // Declared in the derived struct, so the filter is built after the base's Datamart and destroyed
  // before it.
  TSFilter Filter{&Datamart};

  // M_SUM gets moNullAsZero before it is opened. This constructor leaves M_MAX as the base fixture
  // made it, which gives the null test one measure with the option and one without.
  FilterFixture() {
    TSMeasure* sum = Measure(u"M_SUM"_s);
    sum->Options.Include(TSMeasureOption::moNullAsZero);
    sum->Open();
  }
  TSValue* SumValue() { return Measure(u"M_SUM"_s)->GetValue(); }
  // Appends a row of one number per column.
  void AddNumbers(std::initializer_list<double> ANumbers) {
    // Each number becomes a row of its own with a single cell, so {-5, 5} gives two rows, not one
    // row of two cells. The rows go into the filter's present value table, so SetValue has to come
    // first: changing the value empties the items.
    for (const double number : ANumbers) {
      auto* row = new TSDataRecord(true);
      row->AddDouble(number);
      Filter.ValueTable->DataTable->DataRecords().Add(row);
    }
  }
};

}  // namespace

// CheckNullAsZero answers whether a null, read as 0, would meet the filter's condition, with the
// constants of the value table as its bounds. Exclusion must turn the answer round.
TEST(Filters, NullAsZeroPassesByOperatorAndExclusion) {
  // The range operators differ in which end belongs to the range, and 0 placed on an end shows it.
  // {-5, 0} passes foBetween and foFromToEqual but not foFromEqualTo, which leaves its upper end
  // out; {0, 5} passes foFromEqualTo but neither foFromToEqual nor foFromTo. foLike and
  // foNotDefined refuse even with a constant of 0.
  const struct {
    FO Operator;
    std::vector<double> Constants;
    bool Passes;
  } cases[] = {
      {FO::foGreater, {100}, false},       {FO::foSmaller, {100}, true},        {FO::foEqual, {0}, true},
      {FO::foNotEqual, {0}, false},        {FO::foGreaterOrEqual, {0}, true},   {FO::foSmallerOrEqual, {-1}, false},
      {FO::foBetween, {-5, 5}, true},      {FO::foBetween, {-5, 0}, true},      {FO::foFromEqualTo, {-5, 0}, false},
      {FO::foFromEqualTo, {0, 5}, true},   {FO::foFromToEqual, {0, 5}, false},  {FO::foFromToEqual, {-5, 0}, true},
      {FO::foFromTo, {-5, 5}, true},       {FO::foFromTo, {0, 5}, false},       {FO::foLike, {0}, false},
      {FO::foNotDefined, {0}, false},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, so that no constants are left over from the case before.
    FilterFixture f;
    f.Filter.SetValue(f.SumValue());
    // A range reads its lower bound from the first row and its upper bound from the second, so the
    // constants are added in order.
    for (const double constant : c.Constants) f.AddNumbers({constant});
    f.Filter.FilterOperator = c.Operator;
    EXPECT_EQ(f.Filter.CheckNullAsZero(), c.Passes) << EnumName(c.Operator).toStdString();
    // The inversion also covers foLike and foNotDefined: they refuse the zero above, so with
    // exclusion they let it pass.
    f.Filter.ExcludeItems = true;
    EXPECT_EQ(f.Filter.CheckNullAsZero(), !c.Passes) << EnumName(c.Operator).toStdString();
  }
  // A value whose nulls are not zeros never lets them pass this way.
  FilterFixture f;
  // The same operator and constant pass for M_SUM in the table above, since 0 is smaller than 100.
  // The refusal here therefore comes from the missing option and not from the comparison.
  f.Filter.SetValue(f.Measure(u"M_MAX"_s)->GetValue());
  f.AddNumbers({100});
  f.Filter.FilterOperator = FO::foSmaller;
  EXPECT_FALSE(f.Filter.CheckNullAsZero());
}

TEST(Filters, ConstantsConvertFromTheFilterUnitIntoTheValueUnit) {
  FilterFixture f;
  auto* minutes = f.NewUnit(TSUnitOfMeasurementKind::umkMinutes, u"MINUTES"_s);
  f.Measure(u"M_SUM"_s)->DisplayUnitOfMeasurement = minutes;
  f.Filter.SetValue(f.SumValue());
  f.Filter.UnitOfMeasurement = f.Hours;
  f.AddNumbers({1.5});
  // Starts as true so that the check below proves the call has cleared it.
  bool isNull = true;
  EXPECT_DOUBLE_EQ(f.Filter.AsConvertedDouble(0, 0, isNull), 90.0);
  EXPECT_FALSE(isNull);
  EXPECT_EQ(f.Filter.AsSQLText(0, 0, isNull), u"90"_s);
  // AsNumber gives the constant back in the filter's unit, while the converted number and the SQL
  // literal use the value's unit.
  EXPECT_DOUBLE_EQ(f.Filter.AsNumber(0, 0, isNull), 1.5);
  // A cell outside the table is a null, and a null gives no literal.
  EXPECT_EQ(f.Filter.AsSQLText(0, 7, isNull), QString());
  // QString compares a null string and an empty one as equal, so this flag is what tells a null
  // cell from an empty literal.
  EXPECT_TRUE(isNull);
  // The table has a single column, so column 3 does not exist either; the display text marks this
  // with a visible word instead of an empty string.
  EXPECT_EQ(f.Filter.AsText(3, 0), u"#NULL#"_s);
}

TEST(Filters, LiteralsAndTextsFollowTheColumnType) {
  FilterFixture f;
  f.Datamart.Database->DBMSKind = TSDBMSKind::dbPostgreSQL;
  // The types and parents are set before SetValue, because the columns of the value table are laid
  // out from the value's keys at that moment.
  f.City->SetDataType(TSDataType::dtDate);
  f.City->SetDisplayFormat(u"dd/mm/yyyy"_s);
  f.Country->SetDataType(TSDataType::dtDateTime);
  f.Region->SetDataType(TSDataType::dtVarChar);
  // The order of the parents decides the order of the columns: Country, then City, and Region's
  // own key last.
  f.Region->AcquireParentEntities().Add(f.Country);
  f.Region->AcquireParentEntities().Add(f.City);
  f.Filter.SetValue(f.Region->GetValue());
  // Stops the test on a mismatch, since the row built below relies on these columns, one cell for
  // each in the same order.
  ASSERT_EQ(f.Filter.ValueTable->DataTable->DataTypes(),
            (std::vector<TSDataType>{TSDataType::dtDateTime, TSDataType::dtDate, TSDataType::dtVarChar}));
  const TDateTime stamp = EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 0);
  auto* row = new TSDataRecord(true);
  row->AddDateTime(stamp);
  row->AddDate(qint32(EncodeDate(2024, 2, 29)));
  // The text holds a quote, a backslash, double quotes, a comment mark and a trailing space, the
  // characters that show whether a literal is quoted properly.
  row->AddString(u"l'\\ \"x\" -- "_s, TSDataType::dtVarChar);
  f.Filter.ValueTable->DataTable->DataRecords().Add(row);
  bool isNull = true;
  EXPECT_EQ(f.Filter.AsSQLText(0, 0, isNull), FormatDBMSDateTime(TSDBMSKind::dbPostgreSQL, stamp));
  EXPECT_EQ(f.Filter.AsSQLText(1, 0, isNull), FormatDBMSDate(TSDBMSKind::dbPostgreSQL, EncodeDate(2024, 2, 29)));
  // Within the enclosing quotes just the inner quote is doubled; the backslash stays single and
  // the trailing space is kept.
  EXPECT_EQ(f.Filter.AsSQLText(2, 0, isNull), u"'l''\\ \"x\" -- '"_s);
  EXPECT_FALSE(isNull);
  EXPECT_EQ(f.Filter.AsText(1, 0), u"29/02/2024"_s);
  // The display text is wrapped in quotes too, but its inner quote is not doubled, so it cannot
  // serve as SQL. AsString gives the bare text.
  EXPECT_EQ(f.Filter.AsText(2, 0), u"'l'\\ \"x\" -- '"_s);
  EXPECT_EQ(f.Filter.AsString(2, 0, isNull), u"l'\\ \"x\" -- "_s);
}

TEST(Filters, BooleanAndNumberTextsUseTheKeyValueFormat) {
  FilterFixture f;
  f.City->SetDataType(TSDataType::dtBoolean);
  // The two words are divided by the semicolon, and true takes the second.
  f.City->SetDisplayFormat(u"No;Sì"_s);
  f.Filter.SetValue(f.City->GetValue());
  auto* row = new TSDataRecord(true);
  row->AddBoolean(true);
  f.Filter.ValueTable->DataTable->DataRecords().Add(row);
  EXPECT_EQ(f.Filter.AsText(0, 0), u"Sì"_s);
  bool isNull = true;
  // The literal follows the kind of database and takes no notice of the display words.
  EXPECT_EQ(f.Filter.AsSQLText(0, 0, isNull), FormatDBMSBoolean(f.Datamart.GetDBMSKind(), true));

  // The pattern is set on Days and not on M_SUM, and the constant of the sum is still shown in it.
  f.Days->SetDisplayFormat(u"#,##0.00"_s);
  // Changing the value drops the boolean row, so the number added next is row 0.
  f.Filter.SetValue(f.SumValue());
  f.AddNumbers({1234.5});
  // The expected text is built with the user's format settings, so the test holds whatever
  // separators the machine uses.
  EXPECT_EQ(f.Filter.AsText(0, 0), FormatFloat(u"#,##0.00", 1234.5, UserFormatSettings()));
}

TEST(Filters, AnotherValueEmptiesAndRetypesTheItems) {
  FilterFixture f;
  f.Filter.SetValue(f.SumValue());
  f.AddNumbers({1, 2});
  // The same value keeps the items.
  EXPECT_TRUE(f.Filter.CheckValueTable());
  EXPECT_EQ(f.Filter.GetItemCount(), 2);
  // City now has a text key and a parent, so its value needs two columns where the sum needed one.
  // The numbers held so far could not fill them.
  f.City->SetDataType(TSDataType::dtVarChar);
  f.City->AcquireParentEntities().Add(f.Country);
  f.Filter.SetValue(f.City->GetValue());
  EXPECT_EQ(f.Filter.GetItemCount(), 0);
  EXPECT_EQ(f.Filter.ValueTable->KeyValues.Count(), 2);
  EXPECT_EQ(f.Filter.ValueTable->KeyValues[0], f.Country->GetValue());
  // The data table is laid out again along with the keys, so new rows can be added at once.
  EXPECT_EQ(f.Filter.ValueTable->DataTable->DataTypes().size(), 2u);
  // Clearing keeps the value, the activity and the description.
  f.Filter.SetDescription(u"Milano, Roma"_s);
  // Activity is switched off and an operator chosen before the call, so that what Clear keeps and
  // what it resets can both be seen.
  f.Filter.Active = false;
  f.Filter.FilterOperator = FO::foLike;
  f.Filter.Clear();
  EXPECT_EQ(f.Filter.GetValue(), f.City->GetValue());
  EXPECT_FALSE(f.Filter.Active);
  EXPECT_EQ(f.Filter.GetDescription(), u"Milano, Roma"_s);
  EXPECT_EQ(f.Filter.FilterOperator, FO::foNotDefined);
  EXPECT_TRUE(f.Filter.ValueTable->KeyValues.IsEmpty());
}

// Up to 100 items the node shows the description with its extension; from 101 on it shows the
// count. The numbers below stand on both sides of that limit.
TEST(Filters, TreeTextsCountTheItems) {
  FilterFixture f;
  f.Filter.SetValue(f.SumValue());
  f.Filter.SetDescription(u"Vendite"_s);
  f.Filter.ExtendedDescription = u" (tutte)"_s;
  // Adds 0 to 99, exactly 100 rows, the largest number that still shows the description.
  for (int i = 0; i < 100; ++i) f.AddNumbers({double(i)});
  EXPECT_EQ(f.Filter.GetVirtualNodeDescription(true, false), u"Vendite (tutte)"_s);
  f.AddNumbers({100});
  EXPECT_EQ(f.Filter.GetVirtualNodeDescription(true, false), u"<101 item>"_s);
  // With the second argument true, the count gives way to a hint to open the filter.
  EXPECT_EQ(f.Filter.GetVirtualNodeDescription(true, true), u"Aprire il filtro per visualizzare gli item selezionati."_s);
  f.Filter.Active = false;
  // Being inactive comes before the count, although the filter still holds its 101 items.
  EXPECT_EQ(f.Filter.GetVirtualNodeDescription(true, false), u"Non attivo"_s);
  // 101 rows and 1149 more make 1250, enough to need a thousands separator.
  for (int i = 0; i < 1149; ++i) f.AddNumbers({double(i)});
  EXPECT_EQ(f.Filter.GetItemCountDescription(),
            u'<' + FormatFloat(u"#,##0", 1250, UserFormatSettings()) + u" item>"_s);
}

TEST(Filters, RoundTripThroughTheirRecords) {
  FilterFixture f;
  f.Filter.SetValue(f.SumValue());
  f.Filter.UnitOfMeasurement = f.Hours;
  f.Filter.LevelEntity = f.City;
  f.Filter.AllowNulls = true;
  f.Filter.ExcludeItems = true;
  f.Filter.FilterOperator = FO::foBetween;
  f.AddNumbers({-5, 5});
  const auto image = f.Filter.CopyToClipboardFile();
  // The copy is built on the same datamart, so the value, unit and level read back must be the
  // very same objects and can be compared by address.
  TSFilter copy(&f.Datamart);
  ASSERT_TRUE(copy.PasteFromClipboardFile(*image));
  // The keys have not changed since the image was written, so the items still fit; the next test
  // shows the opposite case.
  EXPECT_FALSE(copy.States.Contains(TSObjectState::osInvalid));
  EXPECT_EQ(copy.GetValue(), f.SumValue());
  EXPECT_EQ(copy.UnitOfMeasurement, f.Hours);
  EXPECT_EQ(copy.LevelEntity, f.City);
  EXPECT_TRUE(copy.AllowNulls);
  EXPECT_TRUE(copy.ExcludeItems);
  EXPECT_EQ(copy.FilterOperator, FO::foBetween);
  EXPECT_EQ(copy.GetItemCount(), 2);
  EXPECT_TRUE(copy.IsEqual(&f.Filter));
}

TEST(Filters, AFilterWhoseValueChangedTypeIsReadInvalidWithoutItems) {
  FilterFixture f;
  f.City->SetDataType(TSDataType::dtInteger);
  f.Filter.SetValue(f.City->GetValue());
  auto* row = new TSDataRecord(true);
  row->AddInteger(7);
  f.Filter.ValueTable->DataTable->DataRecords().Add(row);
  // The image has to be taken before City gets its parent: it then holds rows of one integer cell,
  // while the value read back asks for two keys.
  const auto image = f.Filter.CopyToClipboardFile();
  // The city now has parents: other key values.
  f.City->AcquireParentEntities().Add(f.Country);
  TSFilter copy(&f.Datamart);
  // Reading still succeeds. The mismatch is told by osInvalid, and the items are dropped while the
  // value stays.
  ASSERT_TRUE(copy.PasteFromClipboardFile(*image));
  EXPECT_TRUE(copy.States.Contains(TSObjectState::osInvalid));
  EXPECT_EQ(copy.GetValue(), f.City->GetValue());
  EXPECT_EQ(copy.GetItemCount(), 0);
  EXPECT_EQ(copy.ValueTable->KeyValues.Count(), 2);
}

TEST(ValueTables, ConvertTheirColumnsToTheKeyTypes) {
  FilterFixture f;
  TSValueTable table(&f.Datamart);
  f.City->SetDataType(TSDataType::dtVarChar);
  // The keys ask for a text while the data table is given an integer column, the mismatch that
  // CheckDataTypes has to settle.
  table.KeyValues.Add(f.City->GetValue());
  table.DataTable->AddDataType(TSDataType::dtInteger);
  auto* row = new TSDataRecord(true);
  row->AddInteger(42);
  table.DataTable->DataRecords().Add(row);
  // An integer column becomes a text column, its cells converted.
  EXPECT_TRUE(table.CheckDataTypes());
  bool isNull = true;
  EXPECT_EQ(table.DataTable->DataRecords()[0]->AsString(TSDataType::dtVarChar, 0, isNull, UserFormatSettings()),
            u"42"_s);
  // Another number of columns empties the table.
  table.KeyValues.Add(f.Country->GetValue());
  // The one row has a single cell and there are now two keys, so nothing can be converted. False
  // means that the rows were dropped; the columns are laid out for the new keys all the same.
  EXPECT_FALSE(table.CheckDataTypes());
  EXPECT_EQ(table.DataTable->DataRecords().Count(), 0);
  EXPECT_EQ(table.DataTable->DataTypes().size(), 2u);
  // Written and read back.
  TSValueTable copy(&f.Datamart);
  // The table is empty by now, so this round trip covers the two keys and their column types, not
  // rows.
  ASSERT_TRUE(copy.PasteFromClipboardFile(*table.CopyToClipboardFile()));
  EXPECT_TRUE(copy.KeyValues.IsEqual(&table.KeyValues, true));
  EXPECT_FALSE(copy.States.Contains(TSObjectState::osInvalid));
}
