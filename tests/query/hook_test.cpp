// Hooks against a fixed today (15 May 2014, a Thursday): reference dates of every kind, the
// selections of linked and parametric hooks, their application with the scale period, the
// structural save's clock date, and document protection.
#include <limits>
#include <tuple>

#include "foundation/messages.h"
#include "formats/documenthost.h"
#include "query/request.h"
#include "query/response.h"
#include "queryfixture.h"
#include "repository/grant.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

TDateTime GToday = 0;
TDateTime FixedToday() { return GToday; }

class HookTest : public testing::Test {
 protected:
  HookTest() {
    GToday = EncodeDate(2014, 5, 15);
    SetClockDate(FixedToday);
    grant.SetDatamart(&f.Datamart);
    f.Datamart.Database->States.Include(TSObjectState::osDisabled);
    query.KernelObject = f.SalesFact;
    quarter->PeriodScale = TSPeriodScale::ps3Months;
  }
  ~HookTest() override { SetClockDate(nullptr); }
  TSRequest& Request() { return *query.Request; }
  TSTimeSet& Primary() { return *Request().PrimaryScenery()->TimeSet; }
  TSHookReference& Reference(int AIndex, int AHook = 0) { return *Request().Hook(AHook)->HookReferences[std::size_t(AIndex)]; }
  static void Function(TSHookReference& AReference, TSDateFunctionKind AKind, TSPeriodScale AScale) {
    AReference.Kind = TSHookReferenceKind::hrkFunction;
    AReference.DateFunctionKind = AKind;
    AReference.FunctionPeriodScale = AScale;
  }
  TDateTime Date(TSHookReference& AReference) {
    TDateTime date = NullDateTime;
    EXPECT_TRUE(AReference.GetHookDate(date));
    return date;
  }

  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSPeriod* quarter = f.NewPeriod(u"QUARTER"_s, TSPeriodScale::ps3Months);
  TSGrant grant;
  TSQuery query{&grant};
};

TEST_F(HookTest, ReferenceDatesOfEveryKind) {
  TSHookReference& r = Reference(0);
  // The first day of the month before.
  Function(r, TSDateFunctionKind::dfkFirstDayOfPeriod, TSPeriodScale::psMonth);
  r.Offset = -1;
  r.OffsetPeriodScale = TSPeriodScale::psMonth;
  EXPECT_EQ(Date(r), EncodeDate(2014, 4, 1));
  Function(r, TSDateFunctionKind::dfkLastDayOfPeriod, TSPeriodScale::ps3Months);
  r.Offset = 0;
  EXPECT_EQ(Date(r), EncodeDate(2014, 6, 30));
  Function(r, TSDateFunctionKind::dfkToday, TSPeriodScale::psMonth);
  EXPECT_EQ(Date(r), EncodeDate(2014, 5, 15));
  // A fixed date two weeks on.
  r.Kind = TSHookReferenceKind::hrkFixed;
  r.FixedDate = EncodeDate(2014, 1, 10);
  r.Offset = 2;
  r.OffsetPeriodScale = TSPeriodScale::psWeek;
  EXPECT_EQ(Date(r), EncodeDate(2014, 1, 24));
  // The first full week of May: 1 May 2014 is a Thursday, three days into its week, so the
  // week from Monday 28 April counts; in 2015 1 May is a Friday and the next week does.
  Function(r, TSDateFunctionKind::dfkFirstWeekOfPeriod, TSPeriodScale::psMonth);
  r.Offset = 0;
  EXPECT_EQ(Date(r), EncodeDate(2014, 4, 28));
  GToday = EncodeDate(2015, 5, 15);
  EXPECT_EQ(Date(r), EncodeDate(2015, 5, 4));
  Function(r, TSDateFunctionKind::dfkLastWeekOfPeriod, TSPeriodScale::psMonth);
  EXPECT_EQ(Date(r), EncodeDate(2015, 5, 31));  // the week of Sunday 31 May ends that day
  // A hook day that cannot be determined fails (9810).
  r.Kind = TSHookReferenceKind::hrkHookDay;
  r.HookDay = new TSHookDay(&f.Library);
  TDateTime date = NullDateTime;
  ASSERT_TRUE(f.SalesFact->Open());
  EXPECT_FALSE(r.GetHookDate(date));
  // A fixed hook day, moved by one month.
  r.HookDay->DateDetectionKind = TSDateDetectionKind::dtkFixed;
  r.HookDay->FixedDate = EncodeDate(2013, 12, 31);
  r.HookDay->States.Include(TSObjectState::osUpdated);
  r.Offset = 1;
  r.OffsetPeriodScale = TSPeriodScale::psMonth;
  EXPECT_EQ(Date(r), EncodeDate(2014, 1, 31));
}

TEST_F(HookTest, TheDemosTodayExceptWhileSaving) {
  f.Datamart.IsDemo = true;
  TSHookReference& r = Reference(0);
  Function(r, TSDateFunctionKind::dfkToday, TSPeriodScale::psDay);
  EXPECT_EQ(Date(r), EncodeDate(2011, 12, 31));
  TSStructuralOpenScope saving;
  EXPECT_EQ(Date(r), EncodeDate(2014, 5, 15));
}

TEST_F(HookTest, LinkedAndParametricSelections) {
  ASSERT_TRUE(f.SalesFact->Open());
  TSHook& hook = *Request().Hook(0);
  Function(Reference(0), TSDateFunctionKind::dfkToday, TSPeriodScale::psDay);
  Function(Reference(1), TSDateFunctionKind::dfkToday, TSPeriodScale::psDay);
  hook.Kind = TSHookKind::hkLinked;
  hook.LinkedPeriod = f.Month;
  hook.LinkedOffsets = {-2, 0};
  Request().ApplyHooks(false);
  EXPECT_EQ(Primary().SelectionBeginDate(), EncodeDate(2014, 3, 1));
  EXPECT_EQ(Primary().SelectionEndDateTime(), EncodeDate(2014, 5, 31) + EndOfDayTime);
  // A linked hook keeps the selection it has.
  GToday = EncodeDate(2014, 9, 1);
  Request().ApplyHooks(false);
  EXPECT_EQ(Primary().SelectionBeginDate(), EncodeDate(2014, 3, 1));

  hook.Kind = TSHookKind::hkParametric;
  hook.ParametricPeriods = {quarter, quarter};
  GToday = EncodeDate(2014, 5, 15);
  Request().ApplyHooks(false);
  EXPECT_EQ(Primary().SelectionBeginDate(), EncodeDate(2014, 4, 1));
  EXPECT_EQ(Primary().SelectionEndDate(), EncodeDate(2014, 6, 30));

  // A begin after the end: 9809, and the hook and the selection are cleared.
  hook.Kind = TSHookKind::hkLinked;
  hook.LinkedOffsets = {2, 0};
  Primary().Clear();
  Request().ApplyHooks(false);
  EXPECT_FALSE(Primary().Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_EQ(hook.Kind, TSHookKind::hkManual);
  DrainDeferredMessages();
  ASSERT_FALSE(ui.Dialogs.isEmpty());
  EXPECT_EQ(ui.Dialogs.last().Text, SplitMessageMarkup(GetEventMessage(9809)).Text);
}

TEST_F(HookTest, ApplyingChoosesTheScalePeriodThatFits) {
  ASSERT_TRUE(f.SalesFact->Open());
  TSRequest& r = Request();
  r.ScalePeriods.Add(f.Day);
  r.ScalePeriods.Add(f.Month);
  r.ScalePeriods.Add(quarter);
  r.SetScalePeriod(quarter);
  // A manual selection of whole months that are no quarter takes the month scale (searched
  // from the last); the scale it has stays when the selection fits it.
  r.Hook(0)->SelectionBeginDateTime = EncodeDate(2014, 2, 1);
  r.Hook(0)->SelectionEndDateTime = EncodeDate(2014, 3, 31) + EndOfDayTime;
  r.ApplyHooks(true);
  EXPECT_EQ(r.GetScalePeriod(), f.Month);
  // A parametric hook on quarters takes the largest period both include that fits.
  TSHook& hook = *r.Hook(0);
  hook.Kind = TSHookKind::hkParametric;
  hook.ParametricPeriods = {quarter, quarter};
  Function(Reference(0), TSDateFunctionKind::dfkToday, TSPeriodScale::psDay);
  Function(Reference(1), TSDateFunctionKind::dfkToday, TSPeriodScale::psDay);
  r.ApplyHooks(true);
  EXPECT_EQ(r.GetScalePeriod(), quarter);
  // Periods that include none of the fitting scale periods leave the request without a scale.
  r.ScalePeriods.Clear();
  r.ScalePeriods.Add(f.Year);
  r.ApplyHooks(true);
  EXPECT_EQ(r.GetScalePeriod(), nullptr);
}

// Offsets at the integer's ends in a stored hook read as the hook dialog's bounds (-1000 to
// 1000 periods) and, for a linked selection, as many periods as there are days between the
// first and the last date; applied, they move the dates without an overflow (which the
// sanitizers of the test build report).
TEST_F(HookTest, StoredOffsetsAtTheIntegersEndsReadWithinTheirBoundsAndApply) {
  ASSERT_TRUE(f.SalesFact->Open());
  constexpr qint32 high = std::numeric_limits<qint32>::max(), low = std::numeric_limits<qint32>::min();
  for (const auto& [written, expectedOffset, expectedLinked] :
       {std::tuple{high, 1000, 3660000}, std::tuple{low, -1000, -3660000}}) {
    SCOPED_TRACE(written);
    TSHook& hook = *Request().Hook(0);
    for (int i = 0; i < 2; ++i) {
      Function(Reference(i), TSDateFunctionKind::dfkToday, TSPeriodScale::psDay);
      Reference(i).Offset = written;
      Reference(i).OffsetPeriodScale = TSPeriodScale::ps12Months;
    }
    hook.Kind = TSHookKind::hkLinked;
    hook.LinkedPeriod = f.Month;
    hook.LinkedOffsets = {written, written};
    const auto image = hook.CopyToClipboardFile();
    hook.Clear();
    image->BeginOfFile();
    ASSERT_TRUE(hook.ReadFromTagFile(*image));
    ASSERT_EQ(hook.Kind, TSHookKind::hkLinked);
    EXPECT_EQ(hook.LinkedOffsets[0], expectedLinked);
    EXPECT_EQ(hook.LinkedOffsets[1], expectedLinked);
    EXPECT_EQ(Reference(0).Offset, expectedOffset);
    EXPECT_EQ(Reference(1).Offset, expectedOffset);
    TDateTime date = NullDateTime;
    EXPECT_TRUE(Reference(0).GetHookDate(date));
    EXPECT_EQ(date, EncodeDate(2014 + expectedOffset, 5, 15));
    Request().ApplyHooks(false);
    DrainDeferredMessages();
  }
}

TEST_F(HookTest, ACleardHookRemovesTheSelectionAndTheSecondaryHookNeedsCustomMode) {
  TSRequest& r = Request();
  Primary().SetSelection(EncodeDate(2014, 1, 1), EncodeDate(2014, 1, 31), false);
  r.Hook(0)->Clear();
  r.ApplyHooks(false);
  EXPECT_FALSE(Primary().Flags.Contains(TSTimeSetFlag::tsfSelected));

  r.UpdateRequestMode(TSFilterMode::fmDouble, TSPeriodMode::pmSimple, nullptr);
  TSTimeSet& secondary = *r.SecondaryScenery()->TimeSet;
  secondary.Flags = {};
  TSHook& second = *r.Hook(1);
  second.Kind = TSHookKind::hkParametric;
  second.ParametricPeriods = {f.Month, f.Month};
  Function(*second.HookReferences[0], TSDateFunctionKind::dfkToday, TSPeriodScale::psDay);
  Function(*second.HookReferences[1], TSDateFunctionKind::dfkToday, TSPeriodScale::psDay);
  r.ApplyHooks(false);
  EXPECT_FALSE(secondary.Flags.Contains(TSTimeSetFlag::tsfSelected));
  r.UpdateRequestMode(TSFilterMode::fmDouble, TSPeriodMode::pmCustom, nullptr);
  second.Kind = TSHookKind::hkParametric;
  second.ParametricPeriods = {f.Month, f.Month};
  r.ApplyHooks(false);
  ASSERT_TRUE(secondary.Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_EQ(secondary.SelectionBeginDate(), EncodeDate(2014, 5, 1));
  EXPECT_EQ(secondary.SelectionEndDate(), EncodeDate(2014, 5, 31));
}

// ---- document protection

struct TSNotifyingHost : TSDocumentHost {
  bool Notify = false;
  bool NotifyProtections() const override { return Notify; }
};

TEST_F(HookTest, ProtectionSetsAnswerAndTravelAsNames) {
  TSRequest& r = Request();
  EXPECT_EQ(r.ProtectionFamily(), TSProtectionFamily::prfRequest);
  EXPECT_EQ(r.ProtectionImageIndex(), 1);
  EXPECT_EQ(query.Response->ProtectionFamily(), TSProtectionFamily::prfResponse);
  EXPECT_EQ(query.Response->ProtectionImageIndex(), 6);
  r.ProtectionKinds = {TSProtectionKind::prkRequestSceneries, TSProtectionKind::prkResponseSheetLook};
  EXPECT_TRUE(r.IsProtected(TSProtectionKind::prkRequestSceneries));
  EXPECT_FALSE(r.IsProtected(TSProtectionKind::prkRequestTime));
  // A locked kind may be offered only when the user wants the protection notice.
  TSNotifyingHost host;
  SetDocumentHost(&host);
  EXPECT_TRUE(r.CanIgnoreProtection(TSProtectionKind::prkRequestTime));
  EXPECT_FALSE(r.CanIgnoreProtection(TSProtectionKind::prkRequestSceneries));
  host.Notify = true;
  EXPECT_TRUE(r.CanIgnoreProtection(TSProtectionKind::prkRequestSceneries));
  SetDocumentHost(nullptr);

  // Unprotected, the response writes a 707 record without fields before its end tag.
  TSClipboardFile image;
  query.Response->WriteToTagFile(image);
  image.BeginOfFile();
  EXPECT_EQ(image.GetFileTag(0), ProtectionKindsFileTag);
  EXPECT_EQ(image.FieldCount(), 1);
  image.Next();
  EXPECT_EQ(image.GetFileTag(0), EndFileTag);
  // Names in ordinal order, read back.
  TSClipboardFile written;
  r.WriteToTagFile(written);
  written.BeginOfFile();
  while (!written.IsEOF() && written.GetFileTag(0) != ProtectionKindsFileTag) written.Next();
  ASSERT_EQ(written.FieldCount(), 3);
  EXPECT_EQ(written.GetAnsiString(1), u"prkRequestSceneries"_s);
  EXPECT_EQ(written.GetAnsiString(2), u"prkResponseSheetLook"_s);
}

}  // namespace
