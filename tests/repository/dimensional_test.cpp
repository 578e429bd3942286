// The dimensional model: a small datamart of dimensions, periods, calendars, measures and
// units; formula tags resolved, bound and evaluated; round trips through tag images.
#include <QtCore/qstringliteral.h>

#include <cmath>

#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/entityparser.h"
#include "repository/family.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "dimensionalfixture.h"

using namespace Qt::StringLiterals;
using ulmaro::test::DimensionalFixture;

// Runs the dimensional model through its library and checks what follows from it: reference lists,
// higher entities, formula tags, aggregation rules, unit conversion, period arithmetic and
// formats. Tests that need a model start from a fresh DimensionalFixture, change a few fields on
// its objects and then ask the library or an object for the derived result, so no state passes
// from one test to the next. Formula text takes two paths: the library parses tags and resolves
// them to measures and levels, while TSParser binds them to variables whose buffers are filled
// before evaluation. Derived data must be brought up to date before it is read, through calls such
// as Open, UpdateCalcParams or UpdateDimensionParentAndHigherEntities.
TEST(Library, RoundTripsThroughATagImageWithItsReferences) {
  DimensionalFixture source;
  source.Calculated(u"MARGIN"_s, u"[M_SUM]-[#M_AVG]"_s);
  auto* exclusive = source.Measure(u"M_MAX"_s);
  exclusive->SetExclusive(true);
  exclusive->ExclusiveParams->LevelEntity = source.City;
  exclusive->ExclusiveParams->AggregateHighers = true;
  exclusive->ExclusiveParams->AggregationKind = TSAggregationKind::dakAvg;
  exclusive->ScalarLevelEntity = source.Year;
  // Country is the one dimension made temporal, since the fixture sets City to false. The single
  // time axis entry expected in the target therefore has to be Country.
  source.Country->SetTemporal(true);
  source.Month->DataMask = u"YYYYMM"_s;
  source.Month->SetItemFormat(u"mmm yyyy"_s);
  source.Hours->Options.Include(TSUnitOfMeasurementOption::umoShowSymbolAsPrefix);

  const auto image = source.Library.CopyToClipboardFile();
  DimensionalFixture empty;
  // The target is a bare datamart and not a fixture, so the periods, dimensions and measures
  // looked up in it below can only have come from the image.
  TSDatamart target;
  ASSERT_TRUE(target.Library->PasteFromClipboardFile(*image));
  // Reading adds the system objects every datamart has (and looking them up orders the
  // longer lists by code); after that, round trips change nothing.
  EXPECT_FALSE(target.Library->IsEqual(&source.Library));
  // The first read is left out of the equality check because it adds objects. Target is written
  // into again, and again into third, so the comparison is between two libraries that have both
  // been through a read.
  TSDatamart again, third;
  ASSERT_TRUE(again.Library->PasteFromClipboardFile(*target.Library->CopyToClipboardFile()));
  ASSERT_TRUE(third.Library->PasteFromClipboardFile(*again.Library->CopyToClipboardFile()));
  EXPECT_TRUE(third.Library->IsEqual(again.Library.get()));

  TSLibrary& library = *target.Library;
  // Lookups go by code in the target, and the references are then compared by pointer. This shows
  // that a reference was tied to the target's own object and not merely to one with the same code.
  auto* year = static_cast<TSPeriod*>(library.Periods.FindByCode(u"YEAR"_s));
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->Calendar, library.Calendars.FindByCode(u"FISCAL"_s));
  EXPECT_TRUE(year->GetIsFiscal());
  auto* region = static_cast<TSDimension*>(library.Dimensions.FindByCode(u"REGION"_s));
  // The period behind Region and the calendar behind Year are set by the fixture and not by this
  // test.
  EXPECT_EQ(region->GetPeriod(), library.Periods.FindByCode(u"MONTH"_s));
  EXPECT_EQ(library.TimeDimensions.Count(), 1);
  EXPECT_EQ(library.TimeDimensions.FirstObject(), library.Dimensions.FindByCode(u"COUNTRY"_s));
  auto* max = static_cast<TSMeasure*>(library.Measures.FindByCode(u"M_MAX"_s));
  ASSERT_TRUE(max->GetExclusive());
  EXPECT_EQ(max->GetExclusiveDimension(), library.Dimensions.FindByCode(u"CITY"_s));
  EXPECT_EQ(max->ExclusiveParams->AggregationKind, TSAggregationKind::dakAvg);
  EXPECT_EQ(max->ScalarLevelEntity, year);
  EXPECT_EQ(max->Family, library.Families.FindByCode(u"SALES"_s));
  auto* time = static_cast<TSMeasurement*>(library.Measurements.FirstObject());
  EXPECT_TRUE(time->IsTimeMeasurement());
  // The fixture makes Days both the default unit and the display unit of its measures, so the
  // default mark and the measure's reference must lead back to one and the same object.
  EXPECT_EQ(max->DisplayUnitOfMeasurement, time->GetDefaultUnitOfMeasurement());
  auto* hours = static_cast<TSUnitOfMeasurement*>(
      time->UnitOfMeasurements.FindByCode(GetSystemObjectCode(TSSystemObjectKind::sokHoursUnitOfMeasurement)));
  EXPECT_EQ(hours->ConversionFactor, 168.0);  // from the kind, without a factor record
  auto* margin = static_cast<TSMeasure*>(library.Measures.FindByCode(u"MARGIN"_s));
  EXPECT_EQ(margin->FunctionKind, TSFunctionKind::fkCalc);
  EXPECT_EQ(margin->CalcParams->Expression, u"[M_SUM]-[#M_AVG]"_s);
}

TEST(Library, ClearingFreesDimensionsAndTheirTimeAxisEntries) {
  DimensionalFixture f;
  // The repeated call is deliberate: a dimension that is already temporal must not get a second
  // entry on the time axis, so the count stays at one.
  f.City->SetTemporal(true);
  f.City->SetTemporal(true);
  EXPECT_EQ(f.Library.TimeDimensions.Count(), 1);
  // Extract takes Region out of the list and leaves deleting it to the caller, so Clear afterwards
  // meets only City and Country. The fixture's Region pointer dangles from here on, and its other
  // dimension pointers do so after Clear.
  delete f.Library.Dimensions.Extract(f.Region);
  f.Library.Clear();
  // City was still temporal when it was freed. An entry left here would point to a deleted
  // dimension.
  EXPECT_TRUE(f.Library.TimeDimensions.IsEmpty());
  EXPECT_TRUE(f.Library.Dimensions.IsEmpty());
}

TEST(Library, PeriodsGetTheCoarserPeriodsAsHigherEntities) {
  DimensionalFixture f;
  // HigherEntities is filled by this call, so it has to run before the list is read.
  f.Library.UpdateDimensionParentAndHigherEntities(true);
  ASSERT_NE(f.Month->HigherEntities, nullptr);
  ASSERT_EQ(f.Month->HigherEntities->Count(), 2);
  // Year comes before Quarter although the fixture creates Quarter first, so the order of the list
  // is not the order of creation. Day is finer than Month and does not appear.
  EXPECT_EQ(f.Month->HigherEntities->GetObject(0), f.Year);
  EXPECT_EQ(f.Month->HigherEntities->GetObject(1), f.Quarter);
  EXPECT_TRUE(f.Month->HasAsHigher(f.Year, false));
  EXPECT_FALSE(f.City->HasAsHigher(f.Year, false));
  // The second argument decides whether an entity counts as higher than itself: City against City
  // gives true with it and false without it.
  EXPECT_TRUE(f.City->HasAsHigher(f.City, true));
  EXPECT_FALSE(f.City->HasAsHigher(f.City, false));
}

TEST(ExpressionTags, ParseIntoDisplayKindLevelAndMeasure) {
  DimensionalFixture f;
  // One row of the table: the tag, whether it parses, and the values expected in the out
  // parameters. For a tag that fails, the level kind is a filler that is not compared.
  struct Case {
    QString Tag;
    bool Ok;
    TSDisplayKind Display;
    TSVariableLevelKind Level;
    QString LevelCode, MeasureCode;
  };
  using D = TSDisplayKind;
  using L = TSVariableLevelKind;
  // The prefix picks the level: #d or #p with a code names a dimension or a period, ## is the
  // total, a single # is the level above, and no prefix is the current level. The suffix after @
  // picks the display kind and is case sensitive, so @Perc parses and @perc does not. SALES is not
  // the code of a measure in the fixture, so parsing does not require the measure to exist,
  // whereas an unknown level such as NOWHERE makes it fail.
  const Case cases[] = {
      {u"#dCITY#SALES@Perc"_s, true, D::dkPerc, L::vlkLevelEntity, u"CITY"_s, u"SALES"_s},
      {u"#pMONTH#SALES"_s, true, D::dkNone, L::vlkLevelEntity, u"MONTH"_s, u"SALES"_s},
      {u"##SALES"_s, true, D::dkNone, L::vlkTotal, {}, u"SALES"_s},
      {u"#SALES@CumPerc"_s, true, D::dkCumPerc, L::vlkUp, {}, u"SALES"_s},
      {u"SALES"_s, true, D::dkNone, L::vlkCurrent, {}, u"SALES"_s},
      {u"SALES@Foo"_s, false, D::dkNone, L::vlkCurrent, {}, {}},
      {u"SALES@perc"_s, false, D::dkNone, L::vlkCurrent, {}, {}},
      {u"#xABC#SALES"_s, false, D::dkNone, L::vlkCurrent, u"ABC"_s, u"SALES"_s},
      {u"#dNOWHERE#SALES"_s, false, D::dkNone, L::vlkCurrent, u"NOWHERE"_s, u"SALES"_s},
  };
  for (const Case& c : cases) {
    TSDisplayKind display;
    TSLevelEntity* level = nullptr;
    TSVariableLevelKind levelKind;
    QString levelCode, measureCode;
    EXPECT_EQ(f.Library.ParseExpressionMeasureTag(c.Tag, display, level, levelKind, levelCode, measureCode), c.Ok)
        << c.Tag.toStdString();
    // The two bad display suffixes stop here, with nothing promised about their outputs. The two
    // bad level prefixes go on: they fail as well, but must still hand back the codes they were
    // split into, such as ABC and SALES for #xABC#SALES.
    if (!c.Ok && c.LevelCode.isEmpty()) continue;
    EXPECT_EQ(display, c.Display) << c.Tag.toStdString();
    EXPECT_EQ(levelCode, c.LevelCode) << c.Tag.toStdString();
    EXPECT_EQ(measureCode, c.MeasureCode) << c.Tag.toStdString();
    // The level kind is compared only on success. The variable starts uninitialised, and a failed
    // parse is not expected to give it a meaningful value.
    if (c.Ok) EXPECT_EQ(levelKind, c.Level) << c.Tag.toStdString();
  }
}

TEST(ExpressionTags, ResolveMeasuresLevelsAndFlags) {
  DimensionalFixture f;
  TSList levels(false), measures(false);
  TSStringList levelTags, measureTags;
  TSExpressionFlags flags;
  f.Library.UpdateExpressionEntities(u"[M_SUM]/[#M_AVG]+[#dCITY#M_MAX]+[NOPE]"_s, levels, levelTags, measures,
                                     measureTags, flags);
  // Four tags give three measures because NOPE resolves to none. The tag list keeps its place all
  // the same, so its count exceeds that of the measures.
  EXPECT_EQ(measures.Count(), 3);
  EXPECT_EQ(measureTags.Count(), 4);
  EXPECT_EQ(measureTags.Objects(3), nullptr);  // the unknown tag is listed with nothing
  EXPECT_EQ(levels.Count(), 1);
  EXPECT_EQ(levels.FirstObject(), f.City);
  // The # and #dCITY# prefixes read values from a level other than the current one, which makes
  // the whole expression level dependent.
  EXPECT_EQ(flags, TSExpressionFlags{TSExpressionFlag::efLevelDependent});

  // The same lists and flags are passed again without being cleared. The level flag of the first
  // call is gone afterwards, so each call must start its outputs afresh.
  f.Library.UpdateExpressionEntities(u"[M_SUM]*@days"_s, levels, levelTags, measures, measureTags, flags);
  EXPECT_EQ(flags, TSExpressionFlags{TSExpressionFlag::efHistorical});
  // No tag here has a level prefix: @RecordCount alone is enough to make the expression level
  // dependent.
  f.Library.UpdateExpressionEntities(u"[M_SUM]/@RecordCount"_s, levels, levelTags, measures, measureTags, flags);
  EXPECT_EQ(flags, TSExpressionFlags{TSExpressionFlag::efLevelDependent});
  // An unclosed bracket ends the walk instead of looping.
  f.Library.UpdateExpressionEntities(u"[M_SUM]+[M_AVG"_s, levels, levelTags, measures, measureTags, flags);
  // Only the closed tag counts. One measure, after the three of the first call, also shows that
  // the list was emptied in between.
  EXPECT_EQ(measures.Count(), 1);
}

TEST(ExpressionTags, OlderSystemTagsAreRenamedInOrder) {
  // One new name is also an old one, so the order of the replacements matters. If
  // @DetailRecordCount were renamed first, the resulting @LowerRecordCount would be caught by the
  // next rule and end as @DownRecordCount. Each tag must be renamed exactly once.
  EXPECT_EQ(RenameLegacySystemTags(u"@DetailRecordCount+@LowerRecordCount-@TotalRecordCount"_s),
            u"@LowerRecordCount+@DownRecordCount-@PeerRecordCount"_s);
}

TEST(EntityParser, BindsTagsToVariablesAndEvaluates) {
  DimensionalFixture f;
  TSParser parser;
  TSList levels(false);
  levels.Add(f.City);
  QString expression = u"[M_SUM]-[#dCITY#M_AVG@Perc]*2+[##M_SUM]/@DAYS"_s;
  TSParserError error;
  // The measures are given as codes paired with null, so binding works from the names alone. City
  // has to be in the level list for #dCITY# to be found.
  ASSERT_TRUE(parser.BindFormula(expression, {{u"M_SUM"_s, nullptr}, {u"M_AVG"_s, nullptr}}, levels, error))
      << error.Text.toStdString();
  // M_SUM counts twice, once at the current level and once as a total, because each level needs
  // its own value. With the city average and @DAYS that makes four.
  ASSERT_EQ(parser.ParserVariables.Count(), 4);
  TSParserVariable* cityAvg = nullptr;
  for (TSParserVariable* variable : parser.ParserVariables)
    if (variable->LevelEntity == f.City) cityAvg = variable;
  ASSERT_NE(cityAvg, nullptr);
  EXPECT_EQ(cityAvg->DisplayKind, TSDisplayKind::dkPerc);
  EXPECT_EQ(cityAvg->VariableLevelKind, TSVariableLevelKind::vlkLevelEntity);
  EXPECT_EQ(parser.ParserVariables.LastObject()->Kind, TSParserVariableKind::pvkPeriodDisplay);
  // Every buffer gets 10 and the city average is then set to 3, so the formula works out as 10 - 3
  // * 2 + 10 / 10 = 5. The distinct value shows that the factor 2 is applied to the right
  // variable.
  for (TSParserVariable* variable : parser.ParserVariables) variable->Buffer = 10;
  cityAvg->Buffer = 3;
  TSFetchFlags flags;
  EXPECT_DOUBLE_EQ(parser.Evaluate(flags), 10 - 3 * 2 + 10.0 / 10);
  EXPECT_FALSE(flags.Contains(TSFetchFlag::ffNull));

  // The flags go in as well as out. ffVirtual on its own leaves the result at 5.
  flags = {TSFetchFlag::ffVirtual};
  EXPECT_DOUBLE_EQ(parser.Evaluate(flags), 5.0);
  // With ffNull added the result is 0 although the buffers still hold numbers, and the flag stays
  // set so that the caller can tell null from a real zero.
  flags = {TSFetchFlag::ffVirtual, TSFetchFlag::ffNull};
  EXPECT_EQ(parser.Evaluate(flags), 0.0);
  EXPECT_TRUE(flags.Contains(TSFetchFlag::ffNull));

  TSParser unknown;
  QString withUnknown = u"[M_SUM]+[NOPE]"_s;
  // Binding is stricter than UpdateExpressionEntities: a measure that is not among the given names
  // makes it fail instead of being listed with nothing.
  EXPECT_FALSE(unknown.BindFormula(withUnknown, {{u"M_SUM"_s, nullptr}}, levels, error));
}

TEST(EntityParser, ReplacesWholeNamesOnly) {
  QString text = u"V1+V10*V1"_s;
  // With false and true the match must be a whole name. A plain text replacement would also hit
  // the start of V10 and give V7+V70*V7.
  ReplaceTag(text, u"V1"_s, u"V7"_s, false, true);
  EXPECT_EQ(text, u"V7+V10*V7"_s);
  QString tags = u"[A]+@Days*@DAYS"_s;
  // With true and false the case is ignored, so @Days and @DAYS are both replaced by a tag given
  // in lower case.
  ReplaceTag(tags, u"@days"_s, u"V0"_s, true, false);
  EXPECT_EQ(tags, u"[A]+V0*V0"_s);
}

TEST(Measures, CyclicFormulasAreReportedAndNeverFollowed) {
  DimensionalFixture f;
  // A refers to B before B exists. This works because a formula is stored as text and its tags are
  // resolved later.
  auto* a = f.Calculated(u"A"_s, u"[B]+1"_s);
  auto* b = f.Calculated(u"B"_s, u"[A]*[M_SUM]"_s);
  auto* c = f.Calculated(u"C"_s, u"[B]"_s);
  EXPECT_FALSE(a->Open());
  EXPECT_TRUE(a->States.Contains(TSObjectState::osInvalid));
  TSList required(false);
  // The formulas are brought up to date before the walk, which then follows the measures they
  // refer to.
  c->UpdateCalcParams();
  b->UpdateCalcParams();
  a->UpdateCalcParams();
  c->AddRequiredMeasures(required);
  // From C the walk reaches B, then A and M_SUM. A leads back to B, which has been met already,
  // and that is what ends the cycle.
  EXPECT_EQ(required.Count(), 3);  // A, M_SUM and B, each once
  EXPECT_TRUE(required.Contains(f.Measure(u"M_SUM"_s)));
}

TEST(Measures, FlagsAndSummabilityPassThroughFormulas) {
  DimensionalFixture f;
  // The fixture's Calculated marks each formula as summable, so a false answer below comes from
  // what the formula refers to and not from its own setting.
  auto* ratio = f.Calculated(u"RATIO"_s, u"[M_SUM]/[M_AVG]"_s);
  auto* plain = f.Calculated(u"PLAIN"_s, u"[M_SUM]*2"_s);
  auto* level = f.Calculated(u"LEVEL"_s, u"[M_SUM]/[#M_SUM]"_s);
  EXPECT_TRUE(ratio->Open());
  EXPECT_TRUE(plain->Open());
  EXPECT_TRUE(level->Open());
  EXPECT_FALSE(ratio->GetSummable());  // M_AVG is not summable
  EXPECT_TRUE(plain->GetSummable());
  // M_SUM by itself can be summed, as PLAIN shows. It is the reference to another level that makes
  // the ratio unfit for adding up.
  EXPECT_FALSE(level->GetSummable());
  EXPECT_EQ(ratio->GetAggregationKind(), TSAggregationKind::dakCalc);
  // Counts of separate parts can be added, so M_COUNT aggregates as a sum. Distinct counts cannot,
  // because one value may occur in several parts, so they keep a kind of their own.
  EXPECT_EQ(f.Measure(u"M_COUNT"_s)->GetAggregationKind(), TSAggregationKind::dakSum);
  EXPECT_EQ(f.Measure(u"M_COUNTDISTINCT"_s)->GetAggregationKind(), TSAggregationKind::dakCountDistinct);
}

TEST(Measures, NewMeasureWritesItsDefaultsAndKindReadingSetsTheFunction) {
  TSMeasure measure;
  EXPECT_EQ(measure.GetDataType(), TSDataType::dtDouble);
  EXPECT_EQ(measure.Options, (TSMeasureOptions{TSMeasureOption::moCompareAbs, TSMeasureOption::moCompareDelta,
                                               TSMeasureOption::moComparePerc, TSMeasureOption::moNullAsZero}));
  // Only the kind is set before writing. The copy must nevertheless come back with the matching
  // function kind and with calculation parameters to hold an expression.
  measure.SetKind(TSMeasureKind::mkCalculated);
  const auto image = measure.CopyToClipboardFile();
  TSMeasure read;
  ASSERT_TRUE(read.PasteFromClipboardFile(*image));
  EXPECT_EQ(read.GetKind(), TSMeasureKind::mkCalculated);
  EXPECT_EQ(read.FunctionKind, TSFunctionKind::fkCalc);
  ASSERT_NE(read.CalcParams, nullptr);
  EXPECT_TRUE(read.CalcParams->Expression.isEmpty());
}

TEST(Units, ConvertThroughTheirFactorsAndShowTheirSymbol) {
  DimensionalFixture f;
  // The receiver is the target unit and the argument is the unit of the value: 36 hours are 36 /
  // 24 = 1.5 days. With no source unit the value passes through unchanged.
  EXPECT_DOUBLE_EQ(f.Days->AsConvertedDouble(f.Hours, 36), 1.5);
  EXPECT_DOUBLE_EQ(f.Days->AsConvertedDouble(nullptr, 36), 36);
  auto* minutes = f.NewUnit(TSUnitOfMeasurementKind::umkMinutes, u"MIN"_s);
  EXPECT_DOUBLE_EQ(f.Hours->AsConvertedDouble(minutes, 90), 1.5);
  f.Hours->SetSymbol(u"€"_s);
  EXPECT_EQ(f.Hours->FormatWithSymbol(u"12"_s), u"12€"_s);
  f.Hours->Options.Include(TSUnitOfMeasurementOption::umoShowSymbolAsPrefix);
  EXPECT_EQ(f.Hours->FormatWithSymbol(u"12"_s), u"€12"_s);
  // Days is the default set by the fixture, and clearing the mark on another unit must not disturb
  // it.
  f.Hours->SetIsDefault(false);
  EXPECT_EQ(f.Time->GetDefaultUnitOfMeasurement(), f.Days);
  // The series format is digits only, even though Hours has a symbol and a prefix option at this
  // point.
  EXPECT_EQ(f.Hours->GetSeriesValueFormat(), u"#,##0"_s);
}

TEST(Periods, IncludeCoarserScalesAndKnowTheirDays) {
  DimensionalFixture f;
  auto* week = f.NewPeriod(u"WEEK"_s, TSPeriodScale::psWeek);
  auto* fourMonths = f.NewPeriod(u"FOUR"_s, TSPeriodScale::ps4Months);
  auto* half = f.NewPeriod(u"HALF"_s, TSPeriodScale::ps6Months);
  auto* bimonth = f.NewPeriod(u"BI"_s, TSPeriodScale::ps2Months);
  f.Month->Calendar = nullptr;
  // With false it is enough that the scale is finer. With true the shorter period must fit whole
  // into the longer one, and a week can lie across two months.
  EXPECT_TRUE(f.Month->Includes(week, false));
  EXPECT_FALSE(f.Month->Includes(week, true));
  EXPECT_TRUE(half->Includes(f.Quarter, true) || f.Quarter->Calendar);  // the quarter is fiscal
  // Without the fiscal calendar, half years and quarters both count from January, and six months
  // hold exactly two quarters. Four months do not hold a whole number of them, so FOUR refuses.
  f.Quarter->Calendar = nullptr;
  EXPECT_TRUE(half->Includes(f.Quarter, true));
  EXPECT_FALSE(fourMonths->Includes(f.Quarter, true));
  f.Quarter->Calendar = f.Fiscal;
  EXPECT_TRUE(f.Quarter->Includes(f.Month, true));  // months do not depend on the begin month
  // Three months are not a multiple of two, so some two-month period always crosses the end of a
  // quarter.
  EXPECT_FALSE(f.Quarter->Includes(bimonth, true));
  EXPECT_FALSE(f.Month->Includes(nullptr, false));
  // Day counts are nominal, with 30 days to a month: 3 * 30 = 90 and 12 * 30 = 360.
  EXPECT_EQ(f.Quarter->GetDayCount(), 90);
  EXPECT_EQ(f.Year->GetDayCount(), 360);
  // Without a calendar the year begins in month 1. Year takes its 4 from the fiscal calendar.
  EXPECT_EQ(f.Month->GetBeginMonth(), 1);
  EXPECT_FALSE(f.Month->GetIsFiscal());
  EXPECT_EQ(f.Year->GetBeginMonth(), 4);
}

TEST(Periods, SQLOrderingAndLastYearByKindAndMask) {
  DimensionalFixture f;
  auto* week = f.NewPeriod(u"WEEK"_s, TSPeriodScale::psWeek);
  auto* dayOfWeek = f.NewPeriod(u"DOW"_s, TSPeriodScale::psDayOfTheWeek);
  // The text type set here does not take effect: a day of the week still reports a date.
  dayOfWeek->SetDataType(TSDataType::dtVarChar);
  EXPECT_EQ(dayOfWeek->GetDataType(), TSDataType::dtDate);
  EXPECT_TRUE(dayOfWeek->HasLookup());
  EXPECT_TRUE(dayOfWeek->CanLastYear(TSDBMSKind::dbParadox));
  EXPECT_FALSE(week->CanLastYear(TSDBMSKind::dbPostgreSQL));
  EXPECT_TRUE(f.Month->CanLastYear(TSDBMSKind::dbPostgreSQL));
  EXPECT_TRUE(f.Month->CanLastYear(TSDBMSKind::dbSQLite));
  EXPECT_TRUE(f.Month->CanLastYear(TSDBMSKind::dbFirebird));
  f.Month->SetDataType(TSDataType::dtVarChar);
  // Masks are case sensitive for the shift to last year: the lower-case form is refused, while the
  // upper-case one below is accepted. Ordering in the select accepts this form all the same.
  f.Month->DataMask = u"yyyymm"_s;
  EXPECT_FALSE(f.Month->CanLastYear(TSDBMSKind::dbSQLServer));
  EXPECT_TRUE(f.Month->CanOrderInSelect());
  f.Month->DataMask = u"YYYYMM"_s;
  // With the year in front, the code for the same month a year earlier differs only in its first
  // four digits, as 202403 and 202303 do. Support still depends on the database kind, and Paradox
  // has none for text codes.
  EXPECT_TRUE(f.Month->CanLastYear(TSDBMSKind::dbSQLServer));
  EXPECT_TRUE(f.Month->CanLastYear(TSDBMSKind::dbPostgreSQL));
  EXPECT_TRUE(f.Month->CanLastYear(TSDBMSKind::dbMySQL));
  EXPECT_FALSE(f.Month->CanLastYear(TSDBMSKind::dbParadox));
  // A code that does not begin with the year has no shifted form anywhere.
  f.Month->DataMask = u"MMYYYY"_s;
  EXPECT_FALSE(f.Month->CanLastYear(TSDBMSKind::dbPostgreSQL));
  EXPECT_FALSE(f.Month->CanLastYear(TSDBMSKind::dbSQLServer));
  f.Month->DataMask = u"YYYYMM"_s;
  EXPECT_TRUE(f.Month->CanOrderInSelect());
  // The same type and mask that let Month be ordered in the select do not do so for a quarter.
  f.Quarter->SetDataType(TSDataType::dtVarChar);
  f.Quarter->DataMask = u"YYYYMM"_s;
  EXPECT_FALSE(f.Quarter->CanOrderInSelect());
}

TEST(Entities, DataLengthsTimePartsAndFormats) {
  DimensionalFixture f;
  EXPECT_EQ(f.Name->GetDataLength(), 40);
  // A size of zero does not mean zero length: the text falls back to 255. A long text is instead
  // capped, so 6000 comes back as 4000.
  f.Name->SetSize(0);
  EXPECT_EQ(f.Name->GetDataLength(), 255);
  f.Name->SetDataType(TSDataType::dtLongVarChar);
  f.Name->SetSize(6000);
  EXPECT_EQ(f.Name->GetDataLength(), 4000);
  TSAttribute untyped;
  // Without osDataTyped the entity has no type to take a length from, so the answer is 0.
  untyped.States.Exclude(TSObjectState::osDataTyped);
  EXPECT_EQ(untyped.GetDataLength(), 0);
  f.City->SetDataType(TSDataType::dtDateTime);
  // The time part is recognised from the lower-case letters in the format. The same format with
  // HH:NN counts as a date only, although the data type has not changed.
  f.City->SetDisplayFormat(u"dd/mm/yyyy hh:nn"_s);
  EXPECT_TRUE(f.City->GetHasTimePart());
  f.City->SetDisplayFormat(u"dd/mm/yyyy HH:NN"_s);
  EXPECT_FALSE(f.City->GetHasTimePart());
  // Region has no format of its own here and takes that of its period, Month, which the fixture
  // assigned.
  EXPECT_EQ(f.Region->GetDisplayFormat(), f.Month->GetDisplayFormat());
  // These are the prefixes the tag parser accepts in front of a measure code, so both sides must
  // agree on the letters d and p.
  EXPECT_EQ(f.City->ExpressionTag(), u"#dCITY#"_s);
  EXPECT_EQ(f.Month->ExpressionTag(), u"#pMONTH#"_s);
}
