// The request: its file form read back whole, the switches of its filter and period modes
// with the filters they move, the secondary scenery's time in every period mode, the scale
// periods and the scenery caption.
#include "query/request.h"

#include <optional>

#include "foundation/systemstrings.h"
#include "queryfixture.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/tagfilerecords.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Exercises a request in memory, on the datamart of TSQueryFixture, without executing a query. The
// constructor gives the grant its datamart and the query its fact; a test then changes the request
// and looks at the filters, hooks and time sets that follow, or passes it through a
// TSClipboardFile and reads it back. Requests read into a second query share the grant and the
// library, so entities can be compared by pointer. Secondary may be called only after a mode has
// made the secondary scenery, because it follows that pointer unchecked.
class RequestTest : public testing::Test {
 protected:
  RequestTest() {
    // The query was built on a grant still without a datamart, so this comes before the kernel
    // object is set.
    grant.SetDatamart(&f.Datamart);
    // Set before any test opens the fact.
    f.Datamart.Database->States.Include(TSObjectState::osDisabled);
    query.KernelObject = f.SalesFact;
    calendar->SetCode(u"SOLAR"_s);
    quarter->PeriodScale = TSPeriodScale::ps3Months;
    quarter->SetCode(u"QUARTER"_s);
    week->PeriodScale = TSPeriodScale::psWeek;
    week->SetCode(u"WEEK"_s);
  }
  TSRequest& Request() { return *query.Request; }
  TSTimeSet& Primary() { return *Request().PrimaryScenery()->TimeSet; }
  TSTimeSet& Secondary() { return *Request().SecondaryScenery()->TimeSet; }
  // The filter has a value but neither an operator nor rows, which is enough where only its place
  // in the sceneries counts.
  TSFilter* NewFilter(TSLevelEntity* AEntity) {
    auto* filter = new TSFilter(&f.Datamart);
    filter->SetValue(AEntity->GetValue());
    return filter;
  }
  // The file form as bytes, so that two requests can be compared as a whole.
  QByteArray Image(const TSTagFileObject& AObject) {
    TSClipboardFile image;
    AObject.WriteToTagFile(image);
    return image.Image();
  }

  // First, because the members below take its library in their initializers, and therefore
  // destroyed after them.
  TSQueryFixture f;
  TSCalendar* calendar = new TSCalendar(&f.Library);
  TSPeriod* quarter = f.NewPeriod(u"QUARTER"_s, TSPeriodScale::ps3Months);
  TSPeriod* week = f.NewPeriod(u"WEEK"_s, TSPeriodScale::psWeek);
  TSGrant grant;
  // Takes the grant's address, so it is declared after the grant and destroyed before it.
  TSQuery query{&grant};
};

// Sets nearly every part of a request, reads it into a second query and compares part by part,
// then as bytes.
TEST_F(RequestTest, AFullRequestReadsBackAsItWasWritten) {
  TSRequest& r = Request();
  r.Calendar = calendar;
  r.LevelEntities.Add(f.Customer);
  r.LevelEntities.Add(f.Month);
  r.QuantityEntities.Add(f.Amount);
  r.QuantityEntities.Add(f.Pieces);
  r.SlaveQuantityEntities.Add(f.Pieces);
  r.IntervalPeriod = f.Month;
  r.SeasonCount = 3;
  r.SeasonPeriod = f.Year;
  r.Options = {TSRequestOption::roExtendedMode, TSRequestOption::roIgnoreDataRange,
               TSRequestOption::roShowSeasonCompareSections};
  // Comes before the filters: two filter sets give the request the secondary scenery that
  // AddFilter names below.
  ASSERT_TRUE(r.UpdateRequestMode(TSFilterMode::fmDouble, TSPeriodMode::pmCustom, nullptr));
  r.SetScalePeriod(f.Month);
  r.AddFilter(r.PrimaryScenery(), NewFilter(f.Customer));
  r.AddFilter(r.SecondaryScenery(), NewFilter(f.Product));
  // The primary hook: parametric on quarters, from the first day of last month to today.
  TSHook& hook = *r.Hook(0);
  hook.Kind = TSHookKind::hkParametric;
  hook.ParametricPeriods = {quarter, quarter};
  hook.HookReferences[0]->Kind = TSHookReferenceKind::hrkFunction;
  hook.HookReferences[0]->DateFunctionKind = TSDateFunctionKind::dfkFirstDayOfPeriod;
  // The offset is counted in the scale set on the next line: here one month back.
  hook.HookReferences[0]->Offset = -1;
  hook.HookReferences[0]->OffsetPeriodScale = TSPeriodScale::psMonth;
  // The end is a fixed day, 15 May 2011, so the comparison does not depend on the day the test
  // runs.
  hook.HookReferences[1]->Kind = TSHookReferenceKind::hrkFixed;
  hook.HookReferences[1]->FixedDate = EncodeDate(2011, 5, 15);
  // The secondary hook keeps the user's own dates.
  r.Hook(1)->SelectionBeginDateTime = EncodeDate(2010, 3, 1);
  // The end carries the time of day, so the selection takes in the whole of 31 March.
  r.Hook(1)->SelectionEndDateTime = EncodeDate(2010, 3, 31) + EndOfDayTime;
  r.ProtectionKinds = {TSProtectionKind::prkRequestTime, TSProtectionKind::prkRequestFilters};

  const QByteArray written = Image(r);
  // The same grant and fact, so a period or a measure read from the file must come back as the
  // very same object.
  TSQuery other{&grant};
  other.KernelObject = f.SalesFact;
  TSClipboardFile image;
  r.WriteToTagFile(image);
  // The buffer just written is read next, so it goes back to its start.
  image.BeginOfFile();
  TSRequest& read = *other.Request;
  ASSERT_TRUE(read.ReadFromTagFile(image));
  // The file keeps its own list of tags that went wrong, checked besides the result of the read.
  EXPECT_FALSE(image.HasErrors()) << image.ErrorFileTags.join(u',').toStdString();

  EXPECT_EQ(read.Calendar, calendar);
  EXPECT_TRUE(read.LevelEntities.IsEqual(&r.LevelEntities, true));
  EXPECT_TRUE(read.QuantityEntities.IsEqual(&r.QuantityEntities, true));
  EXPECT_TRUE(read.SlaveQuantityEntities.IsEqual(&r.SlaveQuantityEntities, true));
  EXPECT_EQ(read.IntervalPeriod, f.Month);
  EXPECT_EQ(read.SeasonCount, 3);
  EXPECT_EQ(read.SeasonPeriod, f.Year);
  EXPECT_EQ(read.GetScalePeriod(), f.Month);
  EXPECT_EQ(read.FilterMode, TSFilterMode::fmDouble);
  EXPECT_EQ(read.PeriodMode, TSPeriodMode::pmCustom);
  // Ignoring the data range never travels with a document.
  EXPECT_EQ(read.Options, (TSRequestOptions{TSRequestOption::roExtendedMode, TSRequestOption::roShowSeasonCompareSections}));
  // The request lists the filters of both sceneries, while each scenery holds just its own: two in
  // all, one and one.
  ASSERT_EQ(read.Filters.Count(), 2);
  ASSERT_EQ(read.PrimaryScenery()->Filters.Count(), 1);
  ASSERT_EQ(read.SecondaryScenery()->Filters.Count(), 1);
  EXPECT_EQ(static_cast<TSFilter*>(read.PrimaryScenery()->Filters[0])->GetValue(), f.Customer->GetValue());
  EXPECT_EQ(static_cast<TSFilter*>(read.SecondaryScenery()->Filters[0])->GetValue(), f.Product->GetValue());
  EXPECT_EQ(read.Hook(0)->Kind, TSHookKind::hkParametric);
  EXPECT_EQ(read.Hook(0)->ParametricPeriods[1], quarter);
  EXPECT_EQ(read.Hook(0)->HookReferences[0]->DateFunctionKind, TSDateFunctionKind::dfkFirstDayOfPeriod);
  EXPECT_EQ(read.Hook(0)->HookReferences[0]->Offset, -1);
  EXPECT_EQ(read.Hook(0)->HookReferences[1]->FixedDate, EncodeDate(2011, 5, 15));
  // Dates count in days, so 1e-8 is a little under a millisecond, the rounding allowed for the
  // time of day.
  EXPECT_NEAR(read.Hook(1)->SelectionEndDateTime, EncodeDate(2010, 3, 31) + EndOfDayTime, 1e-8);
  EXPECT_EQ(read.ProtectionKinds, r.ProtectionKinds);
  // Written again, the request gives the same records, byte for byte, except the option it drops.
  r.Options.Exclude(TSRequestOption::roIgnoreDataRange);
  // Also covers what no check above names, such as the begin of the secondary hook's selection.
  EXPECT_EQ(Image(read), Image(r));
}

TEST_F(RequestTest, OlderRecordsGiveThePrimaryHookAndTime) {
  auto* day = new TSHookDay(&f.Library);
  day->SetCode(u"LAST_LOAD"_s);
  TSClipboardFile image;
  // The older form has one hook day and one offset for the whole hook. Reading gives both to each
  // of the two references, as the loop further down checks.
  image.AppendObject(LegacyRequestHookDayFileTag, day);
  image.AppendObject(LegacyRequestHookOffsetFileTag, f.Month);
  // Values after a tag are read by position: the offset's period came first, now its count.
  image.AddInteger(-2);
  image.AppendEnum(LegacyRequestHookKindFileTag, TSHookKind::hkLinked);
  // The linked period is followed by two offsets, which come back as LinkedOffsets {-1, 0}.
  image.AppendObject(LegacyRequestLinkedFileTag, f.Month);
  image.AddInteger(-1);
  image.AddInteger(0);
  image.AppendFileTag(LegacyRequestSelectionFileTag);
  // This record too is read by position: the Boolean, then the begin and the end.
  image.AddBoolean(false);
  image.AddDateTime(EncodeDate(2011, 1, 1));
  image.AddDateTime(EncodeDate(2011, 2, 28));
  // A protection name this program does not know is skipped.
  image.AppendFileTag(ProtectionKindsFileTag);
  image.AddAnsiString(u"prkRequestTime"_s);
  image.AddAnsiString(u"prkSomethingNew"_s);
  image.AppendFileTag(EndFileTag);
  image.BeginOfFile();
  ASSERT_TRUE(Request().ReadFromTagFile(image));
  const TSHook& hook = *Request().Hook(0);
  EXPECT_EQ(hook.Kind, TSHookKind::hkLinked);
  EXPECT_EQ(hook.LinkedPeriod, f.Month);
  EXPECT_EQ(hook.LinkedOffsets, (std::array<qint32, 2>{-1, 0}));
  for (const auto& reference : hook.HookReferences) {
    EXPECT_EQ(reference->Kind, TSHookReferenceKind::hrkHookDay);
    EXPECT_EQ(reference->HookDay, day);
    EXPECT_EQ(reference->OffsetPeriodScale, TSPeriodScale::psMonth);
    EXPECT_EQ(reference->Offset, -2);
  }
  EXPECT_EQ(Primary().SelectionBeginDate(), EncodeDate(2011, 1, 1));
  // The file gave midnight at the start of 28 February; the selection read from it lasts to the
  // end of that day.
  EXPECT_EQ(Primary().SelectionEndDateTime(), EncodeDate(2011, 2, 28) + EndOfDayTime);
  // The unknown name costs only itself: the known one before it is kept.
  EXPECT_EQ(Request().ProtectionKinds, TSProtectionKinds{TSProtectionKind::prkRequestTime});
}

TEST_F(RequestTest, AToDateModeWithoutItsPeriodReadsAsSimple) {
  TSClipboardFile image;
  image.AppendEnum(RequestModeFileTag, TSFilterMode::fmSimple);
  image.AddEnum(TSPeriodMode::pmToDate);
  // No period in the library has this code, so the mode is left without the period it counts from.
  image.AddString(u"GONE"_s);
  image.AppendFileTag(EndFileTag);
  image.BeginOfFile();
  // The result is not asserted; what is fixed here is the state the request is left in.
  Request().ReadFromTagFile(image);
  EXPECT_EQ(Request().PeriodMode, TSPeriodMode::pmSimple);
  EXPECT_FALSE(Request().HasSecondaryScenery());
  // Simple in both modes means that there is no secondary scenery at all, so callers must expect
  // null.
  EXPECT_EQ(Request().SecondaryScenery(), nullptr);
}

// Takes one request through a chain of modes; each step starts from the filters the step before
// left.
TEST_F(RequestTest, ModeSwitchesMoveTheFilters) {
  TSRequest& r = Request();
  TSFilter* shared = NewFilter(f.Customer);
  // Naming no scenery makes the filter common to the sceneries that share one filter set.
  r.AddFilter(nullptr, shared);
  EXPECT_EQ(r.SecondaryScenery(), nullptr);

  // Two filter sets: the secondary scenery starts without filters and gets its own.
  ASSERT_TRUE(r.UpdateRequestMode(TSFilterMode::fmDouble, TSPeriodMode::pmSimple, nullptr));
  ASSERT_NE(r.SecondaryScenery(), nullptr);
  // The comparison scenery comes with the secondary one, and goes with it at the end of the test.
  ASSERT_NE(r.Scenery(TSSceneryKind::scCompare), nullptr);
  EXPECT_TRUE(r.HasSecondaryScenery());
  EXPECT_TRUE(r.SecondaryScenery()->Filters.IsEmpty());
  r.AddFilter(r.SecondaryScenery(), NewFilter(f.Product));
  // A filter on a value the scenery already filters replaces it.
  r.AddFilter(r.SecondaryScenery(), NewFilter(f.Product));
  // The customer filter and one product filter: the first product filter has left the request's
  // list as well as the scenery's.
  EXPECT_EQ(r.Filters.Count(), 2);
  EXPECT_EQ(r.SecondaryScenery()->Filters.Count(), 1);

  // Back to one set under a period mode: the secondary's own filter goes, it shares the primary's.
  ASSERT_TRUE(r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmPrevious, nullptr));
  EXPECT_EQ(r.Filters.Count(), 1);
  EXPECT_TRUE(r.SecondaryScenery()->Filters.IsEqual(&r.PrimaryScenery()->Filters, true));
  r.AddFilter(nullptr, NewFilter(f.Product));
  // The new filter reached both sceneries, so the secondary now holds the customer and the
  // product.
  EXPECT_EQ(r.SecondaryScenery()->Filters.Count(), 2);
  r.DeleteFilter(nullptr, shared);
  // The deletion works on both sceneries as well, and leaves each with the product filter.
  EXPECT_EQ(r.PrimaryScenery()->Filters.Count(), 1);
  EXPECT_EQ(r.SecondaryScenery()->Filters.Count(), 1);

  // Simple in both modes frees the secondary and comparison sceneries.
  EXPECT_FALSE(r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmPrevious, nullptr));
  // The result tells whether the modes changed: asking again for those in force gave false just
  // above, while this change gives true.
  ASSERT_TRUE(r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmSimple, nullptr));
  EXPECT_EQ(r.SecondaryScenery(), nullptr);
  EXPECT_EQ(r.Scenery(TSSceneryKind::scCompare), nullptr);
  EXPECT_EQ(r.Filters.Count(), 1);
}

// A request read from a file shows its filters' texts as they read now, not as they were
// stored; while a query file is saved nothing is rebuilt.
TEST_F(RequestTest, OpeningARequestRebuildsItsFiltersTexts) {
  ASSERT_TRUE(f.SalesFact->Open());
  // A text type, so the rebuilt description shows the value in quotes.
  f.Customer->SetDataType(TSDataType::dtVarChar);
  TSFilter* filter = NewFilter(f.Customer);
  filter->FilterOperator = TSFilterOperator::foEqual;
  auto* row = new TSDataRecord(true);
  row->AddString(u"C1"_s, TSDataType::dtVarChar);
  filter->ValueTable->DataTable->DataRecords().Add(row);
  // This text contradicts the operator and the value, so a rebuilt description can be told from a
  // stored one.
  filter->Descriptions.Add(u"Diverso da 'C9'"_s);
  filter->AllowNulls = true;
  Request().AddFilter(nullptr, filter);
  Request().LevelEntities.Add(f.Customer);
  TSClipboardFile image;
  // Written once; each round below rewinds it and reads it into a query of its own.
  Request().WriteToTagFile(image);

  for (const bool saving : {true, false}) {
    SCOPED_TRACE(saving ? "while saving" : "opened");
    TSQuery other{&grant};
    other.KernelObject = f.SalesFact;
    TSRequest& read = *other.Request;
    image.BeginOfFile();
    ASSERT_TRUE(read.ReadFromTagFile(image));
    ASSERT_EQ(read.Filters.Count(), 1);
    auto* readFilter = static_cast<TSFilter*>(read.Filters[0]);
    // The stale text is put back after reading, so that what the check sees is the work of Open
    // alone.
    readFilter->Descriptions.Clear();
    readFilter->Descriptions.Add(u"Diverso da 'C9'"_s);
    // An optional outside the if, so that the scope lasts through Open to the end of the round
    // instead of closing with the if.
    std::optional<TSStructuralOpenScope> scope;
    if (saving) scope.emplace();
    ASSERT_TRUE(read.Open());
    QStringList lines;
    for (int i = 0; i < readFilter->Descriptions.Count(); ++i) lines << readFilter->Descriptions.Strings(i);
    if (saving) {
      EXPECT_EQ(lines, QStringList{u"Diverso da 'C9'"_s});
    } else {
      EXPECT_EQ(lines, QStringList{u"Uguale a 'C1'"_s});
      // Admitting nulls adds no line to the descriptions; it has a text of its own.
      EXPECT_EQ(readFilter->ExtendedDescription, u", NULL ammessi"_s);
    }
  }
}

// The secondary time of every period mode, from the primary selection.
struct SecondaryCase {
  TSPeriodMode Mode;
  TSPeriodScale Scale;
  TDateTime Begin, End;            // the primary selection, with times
  TDateTime ExpectedBegin, ExpectedEnd;
};

TEST_F(RequestTest, TheSecondaryTimeFollowsThePeriodMode) {
  // Times other than midnight show what a mode does with them: the previous month keeps both,
  // while year to date drops the one at the begin and keeps the one at the end.
  const TDateTime t0 = EncodeTime(8, 30, 0, 0);
  const TDateTime t1 = EncodeTime(18, 0, 0, 0);
  // In the week case, twelve months before Monday 7 March 2011 is Sunday 7 March 2010, so Monday
  // the 8th is expected. The expected end, 21 March 2010, is a Sunday like the primary's, so two
  // whole weeks remain two whole weeks.
  const SecondaryCase cases[] = {
      // The previous month, with the primary's times.
      {TSPeriodMode::pmPrevious, TSPeriodScale::psMonth, EncodeDate(2011, 3, 1) + t0, EncodeDate(2011, 3, 31) + t1,
       EncodeDate(2011, 2, 1) + t0, EncodeDate(2011, 2, 28) + t1},
      {TSPeriodMode::pmSimple, TSPeriodScale::psMonth, EncodeDate(2011, 3, 1), EncodeDate(2011, 4, 30),
       EncodeDate(2011, 3, 1), EncodeDate(2011, 4, 30)},
      // Last year on weeks: 12 months back falls inside a week, which moves to the next week's Monday.
      {TSPeriodMode::pmLastYear, TSPeriodScale::psWeek, EncodeDate(2011, 3, 7), EncodeDate(2011, 3, 20),
       EncodeDate(2010, 3, 8), EncodeDate(2010, 3, 21)},
      // On days, 29 February gives 28 February of the year before.
      {TSPeriodMode::pmLastYear, TSPeriodScale::psDay, EncodeDate(2012, 2, 29), EncodeDate(2012, 3, 5),
       EncodeDate(2011, 2, 28), EncodeDate(2011, 3, 5)},
      // Year to date: from the first day of the year, without time.
      {TSPeriodMode::pmToDate, TSPeriodScale::psMonth, EncodeDate(2011, 5, 1) + t0, EncodeDate(2011, 5, 31) + t1,
       EncodeDate(2011, 1, 1), EncodeDate(2011, 5, 31) + t1},
  };
  for (const SecondaryCase& c : cases) {
    SCOPED_TRACE(EnumName(c.Mode).toStdString() + " " + EnumName(c.Scale).toStdString());
    // A new query for each case, so that no mode or selection carries over.
    TSQuery fresh{&grant};
    fresh.KernelObject = f.SalesFact;
    TSRequest& r = *fresh.Request;
    // A scale in the table that is neither week nor day takes the month.
    TSPeriod* scale = c.Scale == TSPeriodScale::psWeek ? week : c.Scale == TSPeriodScale::psDay ? f.Day : f.Month;
    // The scale and the selection come before the mode, since the switch computes the secondary
    // time from them.
    r.SetScalePeriod(scale);
    r.PrimaryScenery()->TimeSet->SetSelection(c.Begin, c.End, true);
    // The simple period mode gives no secondary scenery by itself, so that case asks for two
    // filter sets. Only the to-date mode is given a period, the year it starts from.
    const TSFilterMode filterMode = c.Mode == TSPeriodMode::pmSimple ? TSFilterMode::fmDouble : TSFilterMode::fmSimple;
    ASSERT_TRUE(r.UpdateRequestMode(filterMode, c.Mode, c.Mode == TSPeriodMode::pmToDate ? f.Year : nullptr));
    const TSTimeSet& secondary = *r.SecondaryScenery()->TimeSet;
    ASSERT_TRUE(secondary.Flags.Contains(TSTimeSetFlag::tsfSelected));
    // A date with a time is a sum of fractions, so the comparison allows the last few units of
    // precision.
    EXPECT_DOUBLE_EQ(secondary.SelectionBeginDateTime(), c.ExpectedBegin);
    EXPECT_DOUBLE_EQ(secondary.SelectionEndDateTime(), c.ExpectedEnd);
  }
}

TEST_F(RequestTest, LastYearAtTheDataRangesEndTakesTheWholeLastPeriod) {
  ASSERT_TRUE(f.SalesFact->Open());
  TSDataRange* range = f.SalesFact->AcquireDataRange();
  range->Update(EncodeDate(2009, 1, 1), EncodeDate(2011, 2, 28));
  TSRequest& r = Request();
  r.SetScalePeriod(week);
  // The primary ends on the data's last day, a Monday: last year's end is the end of the week
  // holding the last day of the week twelve months back.
  Primary().SetSelection(EncodeDate(2011, 2, 14), EncodeDate(2011, 2, 28), false);
  ASSERT_TRUE(r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmLastYear, nullptr));
  EXPECT_EQ(Secondary().SelectionBeginDate(), EncodeDate(2010, 2, 15));
  // 28 February 2011 opens the week that ends on 6 March. Twelve months before that is Saturday 6
  // March 2010, and its week ends on Sunday 7 March.
  EXPECT_EQ(Secondary().SelectionEndDate(), EncodeDate(2010, 3, 7));
  range->Update(EncodeDate(2009, 1, 1), EncodeDate(2011, 3, 31));
  // The range was changed behind the request's back, so the secondary time is computed anew by an
  // explicit call.
  r.UpdateSecondaryTime();
  // The data now goes on to 31 March, so the primary's end is no longer the last day. 28 February
  // 2011 gives 28 February 2010, itself a Sunday.
  EXPECT_EQ(Secondary().SelectionEndDate(), EncodeDate(2010, 2, 28));
}

TEST_F(RequestTest, ThePreviousModeShrinksThePrimaryToOneScalePeriod) {
  TSRequest& r = Request();
  r.SetScalePeriod(f.Month);
  Primary().SetSelection(EncodeDate(2011, 3, 10), EncodeDate(2011, 5, 20), false);
  // Setting the scale again, though it is the same, widens the selection to whole months: 10 March
  // to 20 May becomes 1 March to 31 May.
  r.SetScalePeriod(f.Month);
  EXPECT_EQ(Primary().SelectionBeginDate(), EncodeDate(2011, 3, 1));
  EXPECT_EQ(Primary().SelectionEndDate(), EncodeDate(2011, 5, 31));
  ASSERT_TRUE(r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmPrevious, nullptr));
  // Of the three months only the first is left, so the month before it, February, is the
  // secondary's.
  EXPECT_EQ(Primary().SelectionEndDate(), EncodeDate(2011, 3, 31));
  EXPECT_EQ(Secondary().SelectionBeginDate(), EncodeDate(2011, 2, 1));
  EXPECT_EQ(Secondary().SelectionEndDate(), EncodeDate(2011, 2, 28));
}

TEST_F(RequestTest, TheSceneryCaptionDescribesModesIntervalsAndSeasons) {
  TSRequest& r = Request();
  r.SetScalePeriod(f.Month);
  r.UpdateSceneryCaption();
  EXPECT_EQ(r.SceneryCaption, u"1 intervallo singolo"_s);
  r.UpdateRequestMode(TSFilterMode::fmDouble, TSPeriodMode::pmLastYear, nullptr);
  r.IntervalPeriod = f.Month;
  r.SeasonCount = 3;
  r.SeasonPeriod = f.Year;
  r.UpdateSceneryCaption();
  // The period mode gives the comparison with the year before, the filter mode the two filters,
  // the interval and the season the part in brackets. The fixture gives its periods only codes and
  // scales, so the Italian words come from the scales.
  EXPECT_EQ(r.SceneryCaption, u"Confronto con anno precedente con 2 filtri distinti (suddiviso in mese per 3 anni)"_s);
  // A count of periods takes the plural, one period the singular.
  r.IntervalPeriod = nullptr;
  const struct {
    TSPeriod* Season;
    int Count;
    const char16_t* Caption;
  } seasons[] = {{f.Year, 1, u"per 1 anno"}, {f.Year, 2, u"per 2 anni"}, {f.Month, 2, u"per 2 mesi"}};
  for (const auto& c : seasons) {
    r.SeasonPeriod = c.Season;
    r.SeasonCount = c.Count;
    r.UpdateSceneryCaption();
    // Without an interval the brackets hold the season alone.
    EXPECT_EQ(r.SceneryCaption, u"Confronto con anno precedente con 2 filtri distinti ("_s + QString::fromUtf16(c.Caption) + u')');
  }
  r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr);
  r.IntervalPeriod = nullptr;
  // Without its period the season leaves the caption, although SeasonCount is still 2 from the
  // last case.
  r.SeasonPeriod = nullptr;
  r.UpdateSceneryCaption();
  EXPECT_EQ(r.SceneryCaption, u"2 intervalli distinti"_s);
}

TEST_F(RequestTest, ScalePeriodsFollowCalendarIntervalAndSeason) {
  ASSERT_TRUE(f.SalesFact->Open());
  TSRequest& r = Request();
  const TSKernel& kernel = *f.SalesFact->GetKernel();
  // The rest of the test chooses among the kernel's scale periods, so an empty list ends it here.
  ASSERT_FALSE(kernel.ScalePeriods.IsEmpty());
  // Without a scale, the first of at least a month is taken.
  EXPECT_TRUE(r.UpdateScalePeriods());
  ASSERT_NE(r.GetScalePeriod(), nullptr);
  // Compares positions in the enumeration, which relies on finer scales standing before coarser
  // ones.
  EXPECT_GE(Ord(r.GetScalePeriod()->PeriodScale), Ord(TSPeriodScale::psMonth));
  // An interval of months keeps no finer scale; the day scale goes.
  r.SetScalePeriod(f.Day);
  r.IntervalPeriod = f.Month;
  // The scales follow the interval only in this call, which narrows the list and also replaces a
  // current scale no longer in it.
  EXPECT_TRUE(r.UpdateScalePeriods());
  EXPECT_FALSE(r.ScalePeriods.Contains(f.Day));
  EXPECT_EQ(r.GetScalePeriod()->PeriodScale, TSPeriodScale::psMonth);
}

}  // namespace
