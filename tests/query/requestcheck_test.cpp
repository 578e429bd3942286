// The request check: every finding with its message number, what it derives for the shot
// (interval count, facts, shot levels, descriptions), how findings are listed and shown, and
// the repair of a saved request against the user's own grant.
#include "foundation/messages.h"
#include "query/package.h"
#include "query/request.h"
#include "queryfixture.h"
#include "repository/datarange.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/theme.h"
#include "repository/warning.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

void InstallCheckPrefs(bool AErrors, bool AWarnings);

namespace {

class RequestCheck : public testing::Test {
 protected:
  RequestCheck() {
    InstallCheckPrefs(true, true);
    grant.SetDatamart(&f.Datamart);
    f.Datamart.Database->States.Include(TSObjectState::osDisabled);
    query.KernelObject = f.SalesFact;
    EXPECT_TRUE(f.SalesFact->Open());
    r.SetScalePeriod(f.Day);
    f.SalesFact->AcquireDataRange()->Update(EncodeDate(2010, 1, 1), EncodeDate(2011, 12, 31));
    r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 31), false);
    r.LevelEntities.Add(f.Customer);
    r.QuantityEntities.Add(f.Amount);
  }
  ~RequestCheck() override { InstallCheckPrefs(false, false); }
  QList<int> Ids() const {
    QList<int> ids;
    for (const TSWarning* warning : r.Warnings) ids << warning->EventId;
    return ids;
  }
  int Shown() {
    DrainDeferredMessages();
    return int(ui.Dialogs.size());
  }

  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSGrant grant;
  TSQuery query{&grant};
  TSRequest& r = *query.Request;
};

TEST_F(RequestCheck, AGoodRequestDerivesWhatTheShotNeeds) {
  ASSERT_TRUE(r.Check(false)) << QStringList(QList<QString>{}).join(u',').toStdString();
  EXPECT_TRUE(r.Warnings.IsEmpty());
  EXPECT_EQ(r.Facts.Count(), 1);
  EXPECT_EQ(r.Facts[0], f.SalesFact);
  EXPECT_TRUE(r.ShotLevelEntities.IsEqual(&r.LevelEntities, true));
  EXPECT_EQ(r.LevelsDescription, f.Customer->GetDescription());
  EXPECT_EQ(r.IntervalCount, 1);
  EXPECT_EQ(r.IntervalPeriods[Ord(TSIntervalKind::ikRequest)], f.Day);
}

TEST_F(RequestCheck, MissingPartsAreErrors) {
  r.LevelEntities.Clear();
  r.QuantityEntities.Clear();
  r.PrimaryScenery()->TimeSet->Clear();
  EXPECT_FALSE(r.Check(false));
  EXPECT_EQ(Ids(), (QList<int>{9801, 9811, 9812}));
  EXPECT_TRUE(r.Facts.IsEmpty());
  // Two errors, one message box.
  EXPECT_EQ(Shown(), 1);
  // Every quantity a slave.
  r.LevelEntities.Add(f.Customer);
  r.QuantityEntities.Add(f.Amount);
  r.SlaveQuantityEntities.Add(f.Amount);
  r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 31), false);
  EXPECT_FALSE(r.Check(true));
  EXPECT_EQ(Ids(), QList<int>{9820});
  // A designing check shows no message box.
  EXPECT_EQ(Shown(), 1);
}

TEST_F(RequestCheck, TimeAvailabilityAndPartialPeriods) {
  // Partly after the data's end: 8504; wholly after: 8501.
  r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 12, 15), EncodeDate(2012, 1, 15), false);
  EXPECT_TRUE(r.Check(false));
  EXPECT_EQ(Ids(), QList<int>{8504});
  r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2012, 2, 1), EncodeDate(2012, 2, 15), false);
  r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr);
  r.SecondaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 12, 1), EncodeDate(2012, 1, 20), false);
  // A month level over a selection that is not whole months: 8507 / 8508.
  r.LevelEntities.Add(f.Month);
  EXPECT_TRUE(r.Check(false));
  EXPECT_EQ(Ids(), (QList<int>{8501, 8505, 8507, 8508}));
  EXPECT_TRUE(r.Warnings[2]->Text.contains(f.Month->GetDescription()));
  // Without a secondary selection in custom mode: 9802.
  r.SecondaryScenery()->TimeSet->Clear();
  EXPECT_FALSE(r.Check(false));
  EXPECT_TRUE(Ids().contains(9802));
  // Warnings listed only when asked for.
  InstallCheckPrefs(true, false);
  r.SecondaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 12, 1), EncodeDate(2012, 1, 31), false);
  EXPECT_TRUE(r.Check(false));
  EXPECT_TRUE(r.Warnings.IsEmpty());
}

// The data availability of each scenery's selection, against data from 2010 to 2011: none
// or part of it, for the primary and the secondary scenery.
TEST_F(RequestCheck, EachSceneryReportsTheDataItsSelectionLacks) {
  const struct {
    const char* Name;
    TDateTime PrimaryBegin, PrimaryEnd, SecondaryBegin, SecondaryEnd;
    QList<int> Ids;
  } cases[] = {
      {"secondary without data", EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 31), EncodeDate(2012, 3, 1),
       EncodeDate(2012, 3, 31), {8502}},
      {"secondary partly", EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 31), EncodeDate(2009, 12, 1),
       EncodeDate(2010, 1, 31), {8505}},
      {"neither", EncodeDate(2012, 3, 1), EncodeDate(2012, 3, 31), EncodeDate(2008, 3, 1), EncodeDate(2008, 3, 31),
       {8501, 8502}},
      {"primary partly, secondary whole", EncodeDate(2011, 12, 1), EncodeDate(2012, 1, 31), EncodeDate(2010, 12, 1),
       EncodeDate(2011, 1, 31), {8504}},
  };
  r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    r.PrimaryScenery()->TimeSet->SetSelection(c.PrimaryBegin, c.PrimaryEnd, false);
    r.SecondaryScenery()->TimeSet->SetSelection(c.SecondaryBegin, c.SecondaryEnd, false);
    EXPECT_TRUE(r.Check(false));
    EXPECT_EQ(Ids(), c.Ids);
    for (const TSWarning* warning : r.Warnings) {
      EXPECT_EQ(warning->EventKind, TSEventKind::ekWarning);
      EXPECT_EQ(warning->Text, GetEventMessage(warning->EventId, {}));
    }
  }
  EXPECT_EQ(Shown(), 0);
}

// Which findings are listed, and whether the first error is shown, by the user's two
// preferences and the kind of check. The request lacks data at its end (warning 8504) and,
// where it has an error, its levels (9811). A designing check that lists nothing does not
// check at all.
TEST_F(RequestCheck, ThePreferencesDecideWhatIsListedAndADesigningCheckShowsNothing) {
  const struct {
    bool Errors, Warnings, Designing, WithError;
    bool Result;
    QList<int> Ids;
    int Shown;
  } cases[] = {
      {true, true, true, true, false, {9811, 8504}, 0},
      {true, false, true, true, false, {9811}, 0},
      {false, true, true, true, false, {8504}, 0},
      {false, true, true, false, true, {8504}, 0},
      {false, false, true, false, false, {}, 0},
      {false, false, false, true, false, {}, 1},
      {false, false, false, false, true, {}, 0},
      {true, true, false, true, false, {9811, 8504}, 1},
  };
  r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 12, 15), EncodeDate(2012, 1, 15), false);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "errors " << c.Errors << ", warnings " << c.Warnings << ", designing "
                                    << c.Designing << ", with error " << c.WithError);
    InstallCheckPrefs(c.Errors, c.Warnings);
    r.LevelEntities.Clear();
    if (!c.WithError) r.LevelEntities.Add(f.Customer);
    // Findings of an earlier check never survive the next one.
    r.Warnings.Add(new TSWarning(8507, {u"stale"_s}));
    ui.Dialogs.clear();
    EXPECT_EQ(r.Check(c.Designing), c.Result);
    EXPECT_EQ(Ids(), c.Ids);
    EXPECT_EQ(Shown(), c.Shown);
    if (c.Shown) {
      EXPECT_TRUE(ui.Dialogs[0].Text.contains(GetEventMessage(9811, {}))) << ui.Dialogs[0].Text.toStdString();
    }
  }
}

// With exclusive measures, a scalar level that some request level does not stand above
// joins the levels the shot aggregates on; when an exclusive measure needs the request's
// last level as the last, it cannot, and the measures are only partly served: 8521.
TEST_F(RequestCheck, AScalarLevelTheLevelsDoNotStandAboveIsAddedOrWarnedAbout) {
  auto* balance = f.NewMeasure(u"BALANCE"_s, f.Sales);
  balance->ScalarLevelEntity = f.Product;
  TSExclusiveParams& params = balance->AcquireExclusiveParams();
  params.LevelEntity = f.Customer;
  params.AggregationLevelKind = TSAggregationLevelKind::alkExclusive;
  r.QuantityEntities.Add(balance);

  params.AllowLowers = true;
  EXPECT_TRUE(r.Check(false));
  EXPECT_TRUE(r.Warnings.IsEmpty());
  ASSERT_EQ(r.ShotLevelEntities.Count(), 2);
  EXPECT_EQ(r.ShotLevelEntities[1], f.Product);

  params.AllowLowers = false;
  EXPECT_TRUE(r.Check(false));
  EXPECT_EQ(Ids(), QList<int>{8521});
  EXPECT_EQ(r.Warnings[0]->EventKind, TSEventKind::ekWarning);
  EXPECT_EQ(r.Warnings[0]->Text, GetEventMessage(8521, {}));
  EXPECT_TRUE(r.ShotLevelEntities.IsEqual(&r.LevelEntities, true));
  EXPECT_EQ(Shown(), 0);
}

TEST_F(RequestCheck, IntervalCountAndSeasons) {
  r.IntervalPeriod = f.Day;
  r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 4, 9), false);
  EXPECT_FALSE(r.Check(false));
  EXPECT_EQ(r.IntervalCount, 40);
  EXPECT_EQ(Ids(), QList<int>{9807});
  r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 7, 19), false);
  r.Check(false);
  EXPECT_EQ(r.IntervalCount, 127);
  EXPECT_EQ(r.IntervalPeriods[Ord(TSIntervalKind::ikRequest)], f.Day);
  EXPECT_EQ(r.IntervalPeriods[Ord(TSIntervalKind::ikTotal)], f.Day);
  // Seasons reaching back before the data: 8506 when partly, 8503 when not at all.
  r.IntervalPeriod = nullptr;
  r.SeasonPeriod = f.Year;
  r.SeasonCount = 2;
  r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 12, 15), EncodeDate(2011, 1, 15), false);
  EXPECT_TRUE(r.Check(false));
  EXPECT_EQ(Ids(), QList<int>{8506});
  r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 3, 1), EncodeDate(2010, 3, 31), false);
  EXPECT_TRUE(r.Check(false));
  EXPECT_EQ(Ids(), QList<int>{8503});
}

TEST_F(RequestCheck, MeasuresLevelsAndCounters) {
  // A level no fact has: the measure has no level to go by (9818, or 9819 with its dimension),
  // and the level applies to no measure (9822).
  auto* region = f.NewDimension(u"REGION"_s);
  r.LevelEntities.Clear();
  r.LevelEntities.Add(region);
  EXPECT_FALSE(r.Check(false));
  EXPECT_EQ(Ids(), (QList<int>{9818, 9822}));
  f.Amount->Dimension = f.Product;
  r.Check(false);
  EXPECT_EQ(Ids(), (QList<int>{9819, 9822}));
  EXPECT_EQ(r.Warnings[0]->Text, GetEventMessage(9819, {f.Amount->GetDescription(), f.Product->GetDescription()}));
  f.Amount->Dimension = nullptr;
  // A counter the request's facts do not serve and no single fact can: 9813.
  r.LevelEntities.Clear();
  r.LevelEntities.Add(f.Customer);
  r.QuantityEntities.Clear();
  r.QuantityEntities.Add(region);
  EXPECT_FALSE(r.Check(false));
  // Without a fact, the level applies to nothing either.
  EXPECT_EQ(Ids(), (QList<int>{9813, 9822}));
}

// A counter takes the one fact that has it and a level of the request; two such facts leave
// its scope undecided (9813).
TEST_F(RequestCheck, ACounterNeedsExactlyOneFactWithItAndTheLevels) {
  // A theme over the sales and the stock, under full rights.
  TSGrant rights;
  rights.SetDatamart(&f.Datamart);
  rights.GrantParams = std::make_unique<TSGrantParams>();
  for (const TSRepositoryObjectKind kind : EnumValues<TSRepositoryObjectKind>())
    rights.GrantParams->FullRightsRepositoryObjectKinds.Include(kind);
  f.Datamart.PlayGroundGrant = &rights;
  auto* theme = new TSTheme(&f.Library);
  theme->SetCode(u"T_ALL"_s);
  theme->Facts.Add(f.SalesFact);
  theme->Facts.Add(f.StockFact);
  ASSERT_TRUE(theme->Open());
  theme->AcquireDataRange()->Update(EncodeDate(2010, 1, 1), EncodeDate(2011, 12, 31));
  ASSERT_EQ(theme->GetKernel()->Facts.Count(), 2);
  query.KernelObject = theme;
  r.SetScalePeriod(f.Day);
  r.QuantityEntities.Clear();
  r.QuantityEntities.Add(f.Product);
  // Sales and stock both have products and days.
  r.LevelEntities.Clear();
  r.LevelEntities.Add(f.Date);
  EXPECT_FALSE(r.Check(false));
  // Without a fact, the level applies to nothing either.
  EXPECT_EQ(Ids(), (QList<int>{9813, 9822}));
  EXPECT_EQ(r.Warnings[0]->Text, GetEventMessage(9813, {f.Product->GetDescription()}));
  // Only sales have customers.
  r.LevelEntities.Clear();
  r.LevelEntities.Add(f.Customer);
  EXPECT_TRUE(r.Check(false));
  EXPECT_TRUE(r.Warnings.IsEmpty());
  ASSERT_EQ(r.Facts.Count(), 1);
  EXPECT_EQ(r.Facts[0], f.SalesFact);
  query.KernelObject = f.SalesFact;
  theme->Close();
  f.Datamart.PlayGroundGrant = nullptr;
}

TEST_F(RequestCheck, ExclusiveMeasuresAndTheirLevels) {
  auto* balance = f.NewMeasure(u"BALANCE"_s, f.Sales);
  TSExclusiveParams& params = balance->AcquireExclusiveParams();
  params.LevelEntity = f.Product;
  params.AllowLowers = false;
  params.AggregationLevelKind = TSAggregationLevelKind::alkLower;
  r.QuantityEntities.Add(balance);
  // Its level must be among the levels (9815).
  EXPECT_FALSE(r.Check(false));
  EXPECT_TRUE(Ids().contains(9815));
  // Among them but not last (9814).
  r.LevelEntities.Clear();
  r.LevelEntities.Add(f.Product);
  r.LevelEntities.Add(f.Customer);
  EXPECT_FALSE(r.Check(false));
  EXPECT_EQ(Ids(), QList<int>{9814});
  EXPECT_EQ(r.Warnings[0]->Text, GetEventMessage(9814, {balance->GetDescription(), f.Product->GetDescription()}));
  // Last: fine, and the shot aggregates on the request's levels.
  r.LevelEntities.Move(0, 1);
  EXPECT_TRUE(r.Check(false));
  // Two exclusive measures that need different last levels (9816).
  auto* stock = f.NewMeasure(u"STOCK_LEVEL"_s, f.Sales);
  stock->AcquireExclusiveParams().LevelEntity = f.Customer;
  r.QuantityEntities.Add(stock);
  EXPECT_FALSE(r.Check(false));
  EXPECT_TRUE(Ids().contains(9816));
  EXPECT_TRUE(r.Warnings[0]->Text.contains(u"'BALANCE' e 'STOCK_LEVEL'"_s)) << r.Warnings[0]->Text.toStdString();
  // An exclusive level outside the request's levels joins the shot's levels.
  r.QuantityEntities.Remove(stock);
  params.AllowLowers = true;
  params.AggregationLevelKind = TSAggregationLevelKind::alkExclusive;
  r.LevelEntities.Clear();
  r.LevelEntities.Add(f.Customer);
  EXPECT_TRUE(r.Check(false));
  EXPECT_EQ(r.ShotLevelEntities.Count(), 2);
  EXPECT_EQ(r.ShotLevelEntities[1], f.Product);
}

TEST_F(RequestCheck, AFilterOnAnExclusiveMeasureAboveItsLevelIsMisplaced) {
  auto* balance = f.NewMeasure(u"BALANCE"_s, f.Sales);
  TSExclusiveParams& params = balance->AcquireExclusiveParams();
  params.LevelEntity = f.Product;
  params.AllowLowers = true;
  r.LevelEntities.Add(f.Product);
  r.QuantityEntities.Add(balance);
  auto* filter = new TSFilter(&f.Datamart);
  filter->SetValue(balance->GetValue());
  filter->LevelEntity = f.Customer;
  r.AddFilter(nullptr, filter);
  EXPECT_FALSE(r.Check(false));
  EXPECT_EQ(Ids(), QList<int>{9825});
  // Allowed to aggregate the higher levels, it may stay there.
  params.AggregateHighers = true;
  EXPECT_TRUE(r.Check(false));
  // Placed at a level the request does not have, it is misplaced whatever the measure.
  filter->LevelEntity = f.Month;
  EXPECT_FALSE(r.Check(false));
}

TEST_F(RequestCheck, WhileSavingTheFirstErrorEndsTheCheckSilently) {
  r.LevelEntities.Clear();
  r.QuantityEntities.Clear();
  TSStructuralOpenScope saving;
  EXPECT_FALSE(r.Check(false));
  EXPECT_TRUE(r.Warnings.IsEmpty());
  EXPECT_EQ(Shown(), 0);
}

TEST_F(RequestCheck, SavedParametersAreCheckedWithTheUsersOwnGrant) {
  // The query runs under full rights (a template's stored query); the user's grant sees no
  // product.
  TSGrant user;
  user.SetDatamart(&f.Datamart);
  user.GrantParams = std::make_unique<TSGrantParams>();
  for (const TSRepositoryObjectKind kind : EnumValues<TSRepositoryObjectKind>())
    if (kind != TSRepositoryObjectKind::rokDimension) user.GrantParams->FullRightsRepositoryObjectKinds.Include(kind);
  user.GrantParams->Dimensions.Add(f.Customer);
  f.Datamart.PlayGroundGrant = &user;
  if (!f.Datamart.FullRightsGrant) f.Datamart.FullRightsGrant = std::make_unique<TSGrant>();
  f.Datamart.FullRightsGrant->SetDatamart(&f.Datamart);
  TSQuery stored{f.Datamart.FullRightsGrant.get()};
  stored.KernelObject = f.SalesFact;
  TSRequest& r = *stored.Request;
  r.LevelEntities.Add(f.Customer);
  auto* filter = new TSFilter(&f.Datamart);
  filter->SetValue(f.Product->GetValue());
  r.AddFilter(nullptr, filter);
  EXPECT_FALSE(r.CheckSavedParams());
  ASSERT_EQ(Shown(), 1);
  EXPECT_TRUE(ui.Dialogs[0].Text.contains(GetEventMessage(9030, {})));
  // A level the kernel no longer has is dropped and marks the request invalid.
  r.DeleteFilter(nullptr, filter);
  TSDimension* gone = f.NewDimension(u"GONE"_s);
  user.GrantParams->Dimensions.Add(gone);
  r.LevelEntities.Add(gone);
  EXPECT_TRUE(r.CheckSavedParams());
  EXPECT_TRUE(r.States.Contains(TSObjectState::osInvalid));
  EXPECT_EQ(r.LevelEntities.Count(), 1);
  f.Datamart.PlayGroundGrant = nullptr;
}

// A packaged query runs on the package's data as they were packed: the time, level and
// measure rules do not apply, but the check still derives the facts and the shot's levels and
// judges the filters.
TEST(PackagedRequestCheck, SkipsTheTimeLevelAndMeasureRulesButDerivesTheRest) {
  TSScriptedMessageUI ui;
  InstallCheckPrefs(true, true);
  TSPackage package;
  TSQueryFixture f(package.GetDatamart());
  TSQueryFixture plain;
  for (TSQueryFixture* fixture : {&f, &plain}) {
    const bool packaged = fixture == &f;
    SCOPED_TRACE(packaged ? "packaged" : "not packaged");
    TSGrant grant;
    grant.SetDatamart(&plain.Datamart);
    TSQuery plainQuery{&grant};
    TSQuery& query = packaged ? *package.Query : plainQuery;
    ASSERT_EQ(query.GetIsPackaged(), packaged);
    query.KernelObject = fixture->SalesFact;
    ASSERT_TRUE(fixture->SalesFact->Open());
    TSRequest& r = *query.Request;
    r.SetScalePeriod(fixture->Day);
    // No time selected (9801), and a measure that no level serves (9818).
    r.LevelEntities.Add(fixture->Customer);
    r.QuantityEntities.Add(fixture->Amount);
    auto* balance = fixture->NewMeasure(u"BALANCE"_s, fixture->Sales);
    TSExclusiveParams& params = balance->AcquireExclusiveParams();
    params.LevelEntity = fixture->Product;
    params.AllowLowers = true;
    params.AggregationLevelKind = TSAggregationLevelKind::alkExclusive;
    r.QuantityEntities.Add(balance);
    auto* regional = fixture->NewMeasure(u"REGIONAL"_s, fixture->NewFamily(u"REGIONS"_s));
    r.QuantityEntities.Add(regional);

    const QList<int> skipped = packaged ? QList<int>{} : QList<int>{9801, 9818};
    EXPECT_EQ(r.Check(false), packaged);
    QList<int> ids;
    for (const TSWarning* warning : r.Warnings) ids << warning->EventId;
    EXPECT_EQ(ids, skipped);
    if (packaged) {
      ASSERT_EQ(r.Facts.Count(), 1);
      EXPECT_EQ(r.Facts[0], fixture->SalesFact);
      ASSERT_EQ(r.ShotLevelEntities.Count(), 2);
      EXPECT_EQ(r.ShotLevelEntities[1], fixture->Product);
    }
    // A filter placed at a level the request does not have is misplaced, packaged or not.
    auto* filter = new TSFilter(&fixture->Datamart);
    filter->SetValue(fixture->Amount->GetValue());
    filter->LevelEntity = fixture->Month;
    r.AddFilter(nullptr, filter);
    EXPECT_FALSE(r.Check(false));
    ids.clear();
    for (const TSWarning* warning : r.Warnings) ids << warning->EventId;
    QList<int> expected = skipped;
    expected << 9825;
    EXPECT_EQ(ids, expected);
  }
  InstallCheckPrefs(false, false);
}

}  // namespace
