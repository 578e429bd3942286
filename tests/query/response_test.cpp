// The query and its response: opening and executing with status and error messages, sheet
// codes, the time ranges of intervals, the time-frame text, and the file form.
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/shot.h"
#include "queryfixture.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/tagfilerecords.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Each test gets its own query on the fixture's sales fact. The tests set up the request, execute
// the query or open its response directly, then look at the sheets, time ranges, files and
// recorded messages. The query is built with the grant's address, so the grant is declared before
// it: members are constructed in declared order and destroyed in reverse, and the grant outlives
// the query. The fact is left closed here, and a test that runs the query or opens the response
// opens the fact first.
class QueryTest : public testing::Test {
 protected:
  QueryTest() {
    grant.SetDatamart(&f.Datamart);
    // Queries run here without the datamart's connection test.
    f.Datamart.Database->States.Include(TSObjectState::osDisabled);
    query.KernelObject = f.SalesFact;
  }
  TSResponse& Response() { return *query.Response; }
  TSRequest& Request() { return *query.Request; }
  // The indices run season, interval, scenery, kind. Valid only while the response is open, since
  // closing it empties the ranges, and only for an interval below the interval count.
  TSTimeRange Range(int ASeason, int AInterval, int AScenery, TSIntervalKind AKind) {
    return Response().TimeRanges[std::size_t(ASeason)][std::size_t(AInterval)][std::size_t(AScenery)][Ord(AKind)];
  }
  // Deferred messages are drained first, or one still waiting would be missed. The whole text is
  // compared with its markup stripped, so the arguments must match what the message was raised
  // with. Dialogs are not consumed, so an earlier one still counts.
  bool Shown(int AId, const QStringList& AArgs = {}) {
    DrainDeferredMessages();
    const QString text = SplitMessageMarkup(GetEventMessage(AId, AArgs)).Text;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs)
      if (dialog.Text == text) return true;
    return false;
  }

  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSGrant grant;
  TSQuery query{&grant};
};

// 23:59:59 as a fraction of a day; added to a date it gives the last second of that day.
constexpr TDateTime EndOfDay = 86399.0 / 86400.0;

}  // namespace

TEST_F(QueryTest, SheetsAreCodedByTheSmallestFreeNumber) {
  Response().CreateResponseSheet();
  // Recoding the second sheet leaves 1 and 3 in use. The next sheet therefore fills the gap with
  // 2, and the one after it skips the taken 3 and gets 4.
  Response().CreateResponseSheet()->SetCode(u"3"_s);
  EXPECT_EQ(Response().CreateResponseSheet()->GetCode(), u"2"_s);
  EXPECT_EQ(Response().CreateResponseSheet()->GetCode(), u"4"_s);
  Response().ResponseSheets.Clear();
  // On an empty list this adds one sheet, and the numbering starts at 1 again.
  Response().CheckHasResponseSheets();
  ASSERT_EQ(Response().ResponseSheets.Count(), 1);
  EXPECT_EQ(static_cast<TSResponseSheet*>(Response().ResponseSheets[0])->GetCode(), u"1"_s);
}

TEST_F(QueryTest, ExecutingOpensTheResponseWithOneSheetOnTheRequestsLevels) {
  ASSERT_TRUE(f.SalesFact->Open());
  Request().LevelEntities.Add(f.Customer);
  ASSERT_TRUE(query.Execute());
  EXPECT_TRUE(Response().States.Contains(TSObjectState::osOpened));
  ASSERT_EQ(Response().ResponseSheets.Count(), 1);
  auto* sheet = static_cast<TSResponseSheet*>(Response().ResponseSheets[0]);
  EXPECT_EQ(sheet->GetCode(), u"1"_s);
  EXPECT_TRUE(sheet->LevelEntities.IsEqual(&Request().LevelEntities, true));
  // Opened over its stack, the sheet has settled what changed.
  EXPECT_TRUE(sheet->States.Contains(TSObjectState::osOpened));
  EXPECT_FALSE(sheet->States.Contains(TSObjectState::osModified));
  ASSERT_NE(sheet->DataStack, nullptr);
  EXPECT_EQ(sheet->DataStack->LevelEntities, std::vector<TSLevelEntity*>{f.Customer});
  EXPECT_TRUE(ui.StatusTexts.contains(GetEventMessage(6510)));

  // Executed again, the response is closed and opened again.
  Response().CurrentResponseSheet = sheet;
  ASSERT_TRUE(query.Execute());
  // The second run finds a sheet already there, so it does not add another default one.
  EXPECT_EQ(Response().ResponseSheets.Count(), 1);

  // Structurally (while a query file is saved) nothing is shown.
  ui.StatusTexts.clear();
  {
    // The scope covers only this block. The shot's skip flag is checked inside it, and
    // StructuralOpen() must be false again once it has ended.
    TSStructuralOpenScope scope;
    ASSERT_TRUE(query.Execute());
    EXPECT_TRUE(Response().Shot->SkipExecution);
  }
  EXPECT_FALSE(StructuralOpen());
  EXPECT_TRUE(ui.StatusTexts.isEmpty());
}

TEST_F(QueryTest, ABrokenConnectionStopsTheExecutionWithItsMessage) {
  // Takes back the flag the fixture set, so the connection test runs and fails here.
  f.Datamart.Database->States.Exclude(TSObjectState::osDisabled);
  ASSERT_TRUE(f.SalesFact->Open());
  EXPECT_FALSE(query.Execute());
  EXPECT_TRUE(Shown(9500, {QString()}));
  EXPECT_FALSE(Response().States.Contains(TSObjectState::osOpened));
}

TEST_F(QueryTest, IntervalsSplitTheHistoricalSelectionWithinTheIntervalCount) {
  ASSERT_TRUE(f.SalesFact->Open());
  Request().SetScalePeriod(f.Day);
  Request().IntervalPeriod = f.Month;
  // Set by hand to match the months that 15 January to 10 March touches: January, February and
  // March.
  Request().IntervalCount = 3;
  Request().IntervalKinds = {TSIntervalKind::ikMonth};
  Request().IntervalPeriods[Ord(TSIntervalKind::ikMonth)] = f.Month;
  const TSTimeRange selection{EncodeDate(2012, 1, 15), EncodeDate(2012, 3, 10) + EndOfDay};
  Request().PrimaryScenery()->TimeSet->SetSelection(selection.BeginDateTime, selection.EndDateTime, true);
  ASSERT_TRUE(Response().Open());
  using K = TSIntervalKind;
  // Request intervals are months cut to the selection: the first begins on the 15th, not the 1st.
  // An interval inside the selection ends at the start of its last day, without the end-of-day
  // time.
  EXPECT_EQ(Range(0, 0, 0, K::ikRequest), (TSTimeRange{EncodeDate(2012, 1, 15), EncodeDate(2012, 1, 31)}));
  EXPECT_EQ(Range(0, 1, 0, K::ikRequest), (TSTimeRange{EncodeDate(2012, 2, 1), EncodeDate(2012, 2, 29)}));
  // The last interval ends where the selection does, at its end of day.
  EXPECT_EQ(Range(0, 2, 0, K::ikRequest), (TSTimeRange{EncodeDate(2012, 3, 1), EncodeDate(2012, 3, 10) + EndOfDay}));
  // The month kind gives the whole calendar month around the interval, even where the selection
  // covers only part of it: 1 to 31 January for an interval that begins on the 15th.
  EXPECT_EQ(Range(0, 0, 0, K::ikMonth), (TSTimeRange{EncodeDate(2012, 1, 1), EncodeDate(2012, 1, 31)}));
  EXPECT_EQ(Range(0, 2, 0, K::ikMonth), (TSTimeRange{EncodeDate(2012, 3, 1), EncodeDate(2012, 3, 31)}));
  // The total kind is the selection itself, uncut and with its end of day.
  EXPECT_EQ(Range(0, 0, 0, K::ikTotal), selection);
  EXPECT_EQ(Response().GetTimeFrame(u"dd/mm/yyyy"_s, u" / "_s), u"15/01/2012 - 10/03/2012"_s);

  // Two intervals: the month ranges stop at the interval count.
  Response().Close();
  // Changed while the response is closed, because the ranges are built on opening. March falls
  // outside the count, so only January and February remain.
  Request().IntervalCount = 2;
  ASSERT_TRUE(Response().Open());
  ASSERT_EQ(Response().TimeRanges[0].size(), 2u);
  EXPECT_EQ(Range(0, 1, 0, K::ikMonth), (TSTimeRange{EncodeDate(2012, 2, 1), EncodeDate(2012, 2, 29)}));

  // A secondary scenery formatting alike shows one text; otherwise both.
  Response().Close();
  Request().UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr);
  Request().SecondaryScenery()->TimeSet->SetSelection(selection.BeginDateTime, selection.EndDateTime, true);
  ASSERT_TRUE(Response().Open());
  EXPECT_EQ(Response().GetTimeFrame(u"dd/mm/yyyy"_s, u" / "_s), u"15/01/2012 - 10/03/2012"_s);
  Response().Close();
  // The same days a year earlier now format differently, so both texts appear, primary first,
  // joined by the separator passed as second argument.
  Request().SecondaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 15), EncodeDate(2011, 3, 10), true);
  ASSERT_TRUE(Response().Open());
  EXPECT_EQ(Response().GetTimeFrame(u"dd/mm/yyyy"_s, u" / "_s),
            u"15/01/2012 - 10/03/2012 / 15/01/2011 - 10/03/2011"_s);
  Response().Close();
  EXPECT_TRUE(Response().TimeRanges.empty());
}

TEST_F(QueryTest, ANonHistoricalKernelAnswersTheDataUpdateTime) {
  f.SalesFact->Historical = false;
  ASSERT_TRUE(f.SalesFact->Open());
  // Noon on 30 December 2011, well outside the selection set below, so a range taken from the
  // selection could not pass for it.
  const TDateTime loaded = EncodeDate(2011, 12, 30) + 0.5;
  f.Sales->DataUpdate.Update(loaded);
  Request().IntervalCount = 2;
  Request().IntervalPeriod = f.Month;
  Request().PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 6, 30), true);
  ASSERT_TRUE(Response().Open());
  // Both intervals begin and end at the moment of loading: neither the selection nor the month
  // period has a say.
  for (int k = 0; k < 2; ++k) EXPECT_EQ(Range(0, k, 0, TSIntervalKind::ikRequest), (TSTimeRange{loaded, loaded}));
}

TEST_F(QueryTest, EveryChangedSheetIsResetWhenAsked) {
  struct Prefs : TSQueryModelPrefs {
    bool ResetLevelEntities() const override { return true; }
    bool AddDatamartDescription() const override { return false; }
  } prefs;
  SetQueryPrefs(&prefs);
  ASSERT_TRUE(f.SalesFact->Open());
  Request().LevelEntities.Add(f.Customer);
  Request().LevelEntities.Add(f.Product);
  for (int i = 0; i < 3; ++i) {
    TSResponseSheet* sheet = Response().CreateResponseSheet();
    // The sheet's record of the request's levels already equals the request, so no level counts as
    // added or dropped. Only the preference can bring the customers back into a sheet that shows
    // products alone.
    sheet->RequestLevelEntities.Assign(&Request().LevelEntities);
    sheet->LevelEntities.Add(f.Product);
  }
  Response().ResponseStates.Include(TSResponseState::rsResetLevelEntities);
  ASSERT_TRUE(Response().Open());
  for (TSObject* item : Response().ResponseSheets) {
    const auto* sheet = static_cast<TSResponseSheet*>(item);
    EXPECT_TRUE(sheet->LevelEntities.IsEqual(&Request().LevelEntities, true)) << sheet->GetCode().toStdString();
    EXPECT_TRUE(sheet->States.Contains(TSObjectState::osOpened));
  }
  // Opening uses up the reset mark, so a later opening does not reset the sheets again.
  EXPECT_FALSE(Response().ResponseStates.Contains(TSResponseState::rsResetLevelEntities));
  // The sheets share stacks for equal levels; stacks no sheet uses are gone.
  EXPECT_EQ(Response().Shot->DataStacks.size(), 1u);
  // The preferences are a local object, so they are uninstalled before it goes out of scope.
  SetQueryPrefs(nullptr);
}

// A level added to or dropped from the request keeps the order the user gave the sheet's
// other levels (a level moved first, which pivots it); the request's order comes back only
// with the preference that asks for it.
TEST_F(QueryTest, ChangingTheRequestsLevelsKeepsTheSheetsOrderUnlessAResetIsAsked) {
  struct Prefs : TSQueryModelPrefs {
    // Changed for each case after the object is installed, so the query has to read it through the
    // pointer at the time of opening.
    bool Reset = false;
    bool ResetLevelEntities() const override { return Reset; }
    bool AddDatamartDescription() const override { return false; }
  } prefs;
  SetQueryPrefs(&prefs);
  ASSERT_TRUE(f.SalesFact->Open());
  TSRepositoryObject* month = f.Month;
  // Every case starts from a request of customer, product and a sheet of product, customer. A new
  // level lands directly before the level that follows it in the request, or last if none does.
  // With month, customer, product requested, month goes before customer, giving product, month,
  // customer; with customer, month, product it goes before product, giving month, product,
  // customer. A dropped level just disappears, and a reset takes the request's order as it is.
  const struct {
    const char* Name;
    bool Reset;
    std::vector<TSRepositoryObject*> Request;  // the request's levels after the change
    std::vector<TSRepositoryObject*> Sheet;    // the sheet's levels after the run
  } cases[] = {
      {"a level added last", false, {f.Customer, f.Product, month}, {f.Product, f.Customer, month}},
      {"a level added first", false, {month, f.Customer, f.Product}, {f.Product, month, f.Customer}},
      {"a level added between", false, {f.Customer, month, f.Product}, {month, f.Product, f.Customer}},
      {"a level dropped", false, {f.Product}, {f.Product}},
      {"the order reset", true, {f.Customer, f.Product, month}, {f.Customer, f.Product, month}},
  };
  // Lists are compared as joined codes, so a failure prints the two orders instead of pointers.
  const auto names = [](const TSList& AList) {
    QStringList codes;
    for (TSObject* item : AList) codes << static_cast<TSRepositoryObject*>(item)->GetCode();
    return codes.join(u' ').toStdString();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    prefs.Reset = c.Reset;
    Response().Close();
    Response().ResponseSheets.Clear();
    Request().LevelEntities.Clear();
    Request().LevelEntities.Add(f.Customer);
    Request().LevelEntities.Add(f.Product);
    // The user moved the products above the customers.
    TSResponseSheet* sheet = Response().CreateResponseSheet();
    // Recorded while the request still holds the old levels. The difference between this record
    // and the edited request is what tells added and dropped levels apart.
    sheet->RequestLevelEntities.Assign(&Request().LevelEntities);
    sheet->LevelEntities.Add(f.Product);
    sheet->LevelEntities.Add(f.Customer);
    Request().LevelEntities.Clear();
    for (TSRepositoryObject* entity : c.Request) Request().LevelEntities.Add(entity);
    // The request's levels were edited in the designer.
    Response().ResponseStates.Include(TSResponseState::rsResetLevelEntities);
    ASSERT_TRUE(Response().Open());
    TSList expected(false);
    for (TSRepositoryObject* entity : c.Sheet) expected.Add(entity);
    EXPECT_EQ(names(sheet->LevelEntities), names(expected));
    // After opening, the record follows the new request, whichever order the sheet kept, so the
    // next change is measured from here.
    EXPECT_TRUE(sheet->RequestLevelEntities.IsEqual(&Request().LevelEntities, true));
  }
  Response().Close();
  SetQueryPrefs(nullptr);
}

TEST_F(QueryTest, DemoTodayAndDescription) {
  EXPECT_EQ(query.GetTodayDate(), FromQDate(QDate::currentDate()));
  // The query has no description of its own here: it answers with that of its kernel object.
  f.SalesFact->SetDescription(u"Vendite"_s);
  EXPECT_EQ(query.GetDescription(), u"Vendite"_s);
}

TEST_F(QueryTest, ResponseSheetsTravelInTheQuerysFile) {
  ASSERT_TRUE(f.SalesFact->Open());
  Response().CreateResponseSheet();
  Response().CreateResponseSheet()->SetCode(u"7"_s);
  const auto image = query.CopyToClipboardFile();
  const QList<int> tags = RecordTags(*image);
  // Under a grant that is not the full-rights one the kernel object is named first.
  EXPECT_EQ(tags.first(), QueryKernelObjectFileTag);
  EXPECT_TRUE(tags.contains(QueryRequestFileTag));
  // One record for each sheet.
  EXPECT_EQ(tags.count(ResponseSheetFileTag), 2);

  TSQuery read(&grant);
  // The reading query is given the same kernel object beforehand. The sheets must come back in
  // their order and with their codes, including the 7 set by hand.
  read.KernelObject = f.SalesFact;
  auto reread = Reread(*image);
  ASSERT_TRUE(read.ReadFromTagFile(*reread));
  ASSERT_EQ(read.Response->ResponseSheets.Count(), 2);
  EXPECT_EQ(static_cast<TSResponseSheet*>(read.Response->ResponseSheets[1])->GetCode(), u"7"_s);
}

TEST_F(QueryTest, AKernelObjectWithoutRightsEndsTheReading) {
  // The theme exists in the library, but the grant was given no rights on it.
  auto* theme = new TSTheme(&f.Library);
  theme->SetCode(u"T_SALES"_s);
  TSClipboardFile file;
  file.AppendFileTag(QueryKernelObjectFileTag);
  // The file holds just the kernel object's record and the end tag, so the refusal can come only
  // from that object.
  f.Datamart.WriteDatamartObjectToFile(file, theme);
  file.AppendFileTag(EndFileTag);
  auto image = Reread(file);
  TSQuery read(&grant);
  EXPECT_FALSE(read.ReadFromTagFile(*image));
  EXPECT_TRUE(Shown(9452, {u"T_SALES"_s}));
  // A refused object is not assigned, even though it could be named in the message.
  EXPECT_EQ(read.KernelObject, nullptr);
}

TEST_F(QueryTest, ATemplatesStoredQueryIsWrittenWithItAndKeptAsReadWhenReadBack) {
  auto* theme = new TSTheme(&f.Library);
  theme->SetCode(u"T_SALES"_s);
  auto* tpl = new TSTemplate(f.Datamart.Presentation.get());
  tpl->SetCode(u"TPL"_s);
  tpl->Theme = theme;
  TSQuery* stored = AcquireQuery(*tpl);
  ASSERT_NE(stored, nullptr);
  // The stored query is created at the first request and handed out again afterwards, so a sheet
  // added through one pointer is written with the template.
  EXPECT_EQ(AcquireQuery(*tpl), stored);
  EXPECT_EQ(stored->KernelObject, tpl);
  stored->Response->CreateResponseSheet();
  const auto image = tpl->CopyToClipboardFile();
  const QList<int> tags = RecordTags(*image);
  ASSERT_TRUE(tags.contains(TemplateQueryFileTag));
  // Searched from the template query's tag onwards, to show that the sheet's record comes after it
  // and not somewhere before.
  EXPECT_TRUE(tags.mid(tags.indexOf(TemplateQueryFileTag)).contains(ResponseSheetFileTag));

  auto* read = new TSTemplate(f.Datamart.Presentation.get());
  auto reread = Reread(*image);
  ASSERT_TRUE(read->ReadFromTagFile(*reread));
  EXPECT_EQ(read->Theme, theme);
  // Reading keeps the stored query as records rather than building a query from them, which is why
  // writing the template again gives an equal file.
  ASSERT_NE(read->QueryRecords, nullptr);
  EXPECT_TRUE(read->CopyToClipboardFile()->IsEqual(*image));
}

TEST_F(QueryTest, ActivePeriodFiltersGetTheirDaysAndJoinTheirSceneries) {
  ASSERT_TRUE(f.SalesFact->Open());
  // The data types decide which filters count as period filters: day and month are dates, while
  // customer is text and must stay out of the lists.
  f.Day->SetDataType(TSDataType::dtDateTime);
  f.Month->SetDataType(TSDataType::dtDateTime);
  f.Customer->SetDataType(TSDataType::dtVarChar);
  ASSERT_TRUE(Request().UpdateRequestMode(TSFilterMode::fmDouble, TSPeriodMode::pmSimple, nullptr));
  TSScenery* primary = Request().PrimaryScenery();
  TSScenery* secondary = Request().SecondaryScenery();
  TSScenery* compare = Request().Scenery(TSSceneryKind::scCompare);
  ASSERT_NE(secondary, nullptr);
  ASSERT_NE(compare, nullptr);
  const auto newFilter = [&](TSLevelEntity* AEntity, TSScenery* AScenery) {
    auto* filter = new TSFilter(&f.Datamart);
    filter->SetValue(AEntity->GetValue());
    Request().AddFilter(AScenery, filter);
    return filter;
  };
  // Appends one row with a single date column to the filter's value table; with AIsNull set the
  // row stands for a missing day.
  const auto addDay = [](TSFilter* AFilter, TDateTime ADateTime, bool AIsNull = false) {
    auto* row = new TSDataRecord(true);
    row->AddDateTime(ADateTime, AIsNull);
    AFilter->ValueTable->DataTable->DataRecords().Add(row);
  };
  // Days out of order, with a time of day and a null; one filter in each scenery.
  TSFilter* days = newFilter(f.Day, primary);
  addDay(days, EncodeDate(2011, 3, 2) + 0.75);
  addDay(days, 0, true);
  addDay(days, EncodeDate(2011, 1, 15));
  // A leftover key that the run must replace, not add to.
  days->PeriodKeyList.Add(1);
  TSFilter* otherDays = newFilter(f.Day, secondary);
  addDay(otherDays, EncodeDate(2011, 5, 1));
  TSFilter* inactive = newFilter(f.Month, primary);
  inactive->Active = false;
  // An inactive filter is left alone: it keeps this key and does not join its scenery's list.
  inactive->PeriodKeyList.Add(99);
  newFilter(f.Customer, primary);
  // The comparison scenery's list is not rebuilt.
  compare->PeriodFilters.Add(days);

  ASSERT_TRUE(query.Execute());
  // Keys are whole day numbers in ascending order. The time of day is cut off, so 2 March at 18:00
  // becomes 2 March, and the null row yields no key.
  const std::vector<qint64> expected{qint64(EncodeDate(2011, 1, 15)), qint64(EncodeDate(2011, 3, 2))};
  EXPECT_EQ(days->PeriodKeyList.Items(), expected);
  EXPECT_EQ(inactive->PeriodKeyList.Items(), std::vector<qint64>{99});
  ASSERT_EQ(primary->PeriodFilters.Count(), 1);
  EXPECT_EQ(primary->PeriodFilters[0], days);
  ASSERT_EQ(secondary->PeriodFilters.Count(), 1);
  EXPECT_EQ(secondary->PeriodFilters[0], otherDays);
  // Still just the entry added by hand: the run neither cleared this list nor added to it.
  EXPECT_EQ(compare->PeriodFilters.Count(), 1);

  // Opened again, the lists are rebuilt, not added to.
  ASSERT_TRUE(query.Execute());
  EXPECT_EQ(primary->PeriodFilters.Count(), 1);
  EXPECT_EQ(days->PeriodKeyList.Items(), expected);
}
