// The request frame's sceneries and period slider on the demo: the slider's data range
// with the demo's clamp and the 8105/8106 warnings shown once, the scale period stepped
// with keys, read-only states, time selections made on the slider and cleared, and the
// request as the page's protected object; the header of fiscal months.
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QWheelEvent>

#include "designer/pageframeprotection.h"
#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "foundation/perioddate.h"
#include "gui/periodslide.h"
#include "gui/smalldialogs.h"
#include "query/hook.h"
#include "query/scenery.h"
#include "repository/datarange.h"
#include "repository/kernelobject.h"
#include "repository/period.h"
#include "foundation/datetime.h"
#include "querywindowfixture.h"
#include "support/requestdesigner.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The demo's sales begin on 1 January 2009.
const TDateTime DemoFirstDay = EncodeDate(2009, 1, 1);
const TDateTime DemoLastDay = EncodeDate(2012, 1, 31);

TSDataRange& KernelDataRange(TSRequestDesigner& ADesigner) {
  return *ADesigner.Query->KernelObject->AcquireDataRange();
}

}  // namespace

TEST(RequestFrameScenery, TheSliderShowsTheDemosDataWithinItsMonths) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  ASSERT_TRUE(designer.Frame->Open());
  TSPeriodSlide& slide = *designer.Frame->psTime;
  EXPECT_FALSE(designer.Frame->pnlRequestPeriodSlide->isHidden());
  EXPECT_TRUE(slide.Active());
  EXPECT_GE(slide.InnerBeginDate(), DemoFirstDay);
  EXPECT_LE(slide.InnerEndDate(), DemoLastDay);
  EXPECT_FALSE(designer.Frame->lblPeriodSlide->text().isEmpty()) << "the facts' time dimensions";
  EXPECT_EQ(designer.Frame->lblScenery->text(), designer.Request().SceneryCaption);
  EXPECT_TRUE(designer.Ui.Dialogs.isEmpty());

  // A range that covers more than the demo is cut to its months.
  KernelDataRange(designer).Update(EncodeDate(2005, 3, 1), EncodeDate(2015, 1, 1));
  designer.Frame->UpdatePeriodSlideDataRange();
  EXPECT_EQ(slide.InnerBeginDate(), DemoFirstDay);
  EXPECT_EQ(slide.InnerEndDate(), DemoLastDay);
}

TEST(RequestFrameScenery, AnUnknownOrInvalidRangeWarnsOnceAndShowsTwoYears) {
  const struct {
    const char* Name;
    TSDataRangeFlags Flags;
    int Message;
  } cases[] = {
      {"unknown", {TSDataRangeFlag::drfUndefined}, 8105},
      {"invalid", {TSDataRangeFlag::drfInvalid, TSDataRangeFlag::drfUpdated}, 8106},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSRequestDesigner designer(u"Admin"_s);
    ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
    ASSERT_TRUE(designer.Frame->Open());
    designer.Ui.Dialogs.clear();
    KernelDataRange(designer).Flags = c.Flags;
    designer.Frame->UpdatePeriodSlideDataRange();
    designer.Frame->UpdatePeriodSlideDataRange();
    EXPECT_EQ(designer.Ui.DialogTexts(), QStringList{GetEventMessage(c.Message)});
    // Two years up to the demo's today (31 December 2011), within the demo's months.
    EXPECT_EQ(designer.Frame->psTime->InnerBeginDate(), EncodeDate(2009, 12, 31));
    EXPECT_EQ(designer.Frame->psTime->InnerEndDate(), EncodeDate(2011, 12, 31));
  }
}

// A document opened again shows the period it was saved with, on every scale of its months.
TEST(RequestFrameScenery, AnOpenedRequestShowsItsSavedPeriod) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  TSRequest& request = designer.Request();
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), false);
  ASSERT_TRUE(designer.Frame->Open());
  TSPeriodSlide& slide = *designer.Frame->psTime;
  ASSERT_TRUE(slide.IsSelected(0));
  EXPECT_EQ(slide.SelectionBeginDate(0), EncodeDate(2011, 1, 1));
  EXPECT_EQ(slide.SelectionEndDate(0), EncodeDate(2011, 12, 31));
  // Every month of the demo's sales can be shown, its first January included.
  EXPECT_EQ(slide.OuterBeginDate(), FirstDateOfPeriod(DemoFirstDay, slide.Scale(), slide.BeginMonth(), slide.BeginOfWeek()));
}

TEST(RequestFrameScenery, KeysStepTheScalePeriodWithinTheList) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  ASSERT_TRUE(designer.Frame->Open());
  TSRequest& request = designer.Request();
  TSPeriodSlide& slide = *designer.Frame->psTime;
  ASSERT_GE(request.ScalePeriods.Count(), 2);
  const auto first = static_cast<TSPeriod*>(request.ScalePeriods[0]);
  const auto last = static_cast<TSPeriod*>(request.ScalePeriods[request.ScalePeriods.Count() - 1]);
  designer.Frame->SetScalePeriod(first);
  EXPECT_EQ(slide.Scale(), first->PeriodScale);
  QTest::keyClick(&slide, Qt::Key_Up);
  EXPECT_EQ(request.GetScalePeriod(), first) << "Up on the first period does nothing";
  QTest::keyClick(&slide, Qt::Key_Down);
  EXPECT_EQ(request.GetScalePeriod(), request.ScalePeriods[1]);
  EXPECT_EQ(slide.Scale(), static_cast<TSPeriod*>(request.ScalePeriods[1])->PeriodScale);
  designer.Frame->SetScalePeriod(last);
  designer.Frame->StepScalePeriod(true);
  EXPECT_EQ(request.GetScalePeriod(), last) << "Down on the last period does nothing";
  // A protected time blocks the step silently.
  request.ProtectionKinds.Include(TSProtectionKind::prkRequestTime);
  designer.Ui.Dialogs.clear();
  designer.Frame->StepScalePeriod(false);
  EXPECT_EQ(request.GetScalePeriod(), last);
  EXPECT_TRUE(designer.Ui.Dialogs.isEmpty());
}

// The label opens the scenery dialog; the longer caption it comes back with shows whole.
TEST(RequestFrameScenery, TheSceneryLabelShowsTheWholeCaptionChosen) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  ASSERT_TRUE(designer.Frame->Open());
  designer.CustomFrame->show();
  designer.Frame->show();
  QLabel& label = *designer.Frame->lblScenery;
  SetDialogFormScript([](TfrmDialogForm& AForm) {
    auto* scenery = dynamic_cast<TfrmScenery*>(&AForm);
    ASSERT_NE(scenery, nullptr);
    scenery->rbLastYearPeriod->click();
    scenery->pbOkClick();
  });
  QTest::mouseClick(&label, Qt::LeftButton);
  SetDialogFormScript(nullptr);
  ASSERT_EQ(designer.Request().PeriodMode, TSPeriodMode::pmLastYear);
  EXPECT_TRUE(label.text().startsWith(u"Confronto con anno precedente"_s)) << label.text().toStdString();
  EXPECT_GE(label.width(), label.fontMetrics().horizontalAdvance(label.text())) << "the caption is cut";
}

// The wheel over the slider steps the scale period; the sceneries' captions beside their
// buttons follow at once, in the new scale.
TEST(RequestFrameScenery, TheSceneryCaptionFollowsTheScalePeriodOfTheWheel) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  TSRequest& request = designer.Request();
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 31), false);
  ASSERT_TRUE(designer.Frame->Open());
  TSRequestFrame& frame = *designer.Frame;
  TSPeriodSlide& slide = *frame.psTime;
  TSPeriod* month = nullptr;
  for (TSObject* item : request.ScalePeriods)
    if (static_cast<TSPeriod*>(item)->PeriodScale == TSPeriodScale::psMonth) month = static_cast<TSPeriod*>(item);
  ASSERT_NE(month, nullptr);
  frame.SetScalePeriod(month);
  const auto shown = [&frame] { return frame.rbPrimaryScenery->toolTip(); };
  EXPECT_TRUE(shown().contains(u"Gennaio 2010"_s)) << shown().toStdString();
  const int index = request.ScalePeriods.IndexOf(month);
  ASSERT_GT(index, 0);
  const auto* finer = static_cast<TSPeriod*>(request.ScalePeriods[index - 1]);
  // Wheel up: the period before in the list.
  QWheelEvent wheel(QPointF(10, 10), slide.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&slide, &wheel);
  ASSERT_EQ(request.GetScalePeriod(), finer);
  // The year 2010 in whole weeks.
  EXPECT_EQ(shown().toStdString(), "28/12/2009 - 02/01/2011");
}

TEST(RequestFrameScenery, TheSliderIsReadOnlyWhereTheTimeCannotBeChosen) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  ASSERT_TRUE(designer.Frame->Open());
  TSRequest& request = designer.Request();
  TSRequestFrame& frame = *designer.Frame;
  EXPECT_FALSE(frame.psTime->ReadOnly());

  // Under the previous-year comparison the secondary time follows the primary.
  ASSERT_TRUE(request.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmLastYear, nullptr));
  frame.UpdateRequestMode();
  EXPECT_FALSE(frame.rbSecondaryScenery->isHidden());
  frame.SetCurrentSceneryKind(TSSceneryKind::scSecondary);
  EXPECT_TRUE(frame.psTime->ReadOnly());
  EXPECT_EQ(frame.psTime->SetId(), 0) << "outside the custom mode the slider edits the primary set";
  frame.SetCurrentSceneryKind(TSSceneryKind::scPrimary);
  EXPECT_FALSE(frame.psTime->ReadOnly());

  // A hook other than manual, a protected selection or protected time.
  struct Case {
    const char* Name;
    std::function<void()> Change, Restore;
  };
  TSHook& hook = *request.Hook(0);
  const Case cases[] = {
      {"linked hook", [&] { hook.Kind = TSHookKind::hkLinked; }, [&] { hook.Kind = TSHookKind::hkManual; }},
      {"protected selection", [&] { hook.Options.Include(TSHookOption::hoProtectSelection); },
       [&] { hook.Options.Exclude(TSHookOption::hoProtectSelection); }},
      {"protected time", [&] { request.ProtectionKinds.Include(TSProtectionKind::prkRequestTime); },
       [&] { request.ProtectionKinds.Exclude(TSProtectionKind::prkRequestTime); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Change();
    frame.UpdatePeriodSlideReadOnly();
    EXPECT_TRUE(frame.psTime->ReadOnly());
    c.Restore();
    frame.UpdatePeriodSlideReadOnly();
    EXPECT_FALSE(frame.psTime->ReadOnly());
  }
  // The hook icon shows only for a hook other than manual.
  frame.UpdatePeriodSlideImage();
  EXPECT_TRUE(frame.imgPeriodSlide->isHidden());
  hook.Kind = TSHookKind::hkParametric;
  frame.UpdatePeriodSlideImage();
  EXPECT_FALSE(frame.imgPeriodSlide->isHidden());
  EXPECT_GT(frame.lblPeriodSlide->x(), frame.imgPeriodSlide->geometry().right());
}

TEST(RequestFrameScenery, SelectionsOnTheSliderReachTheSceneries) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  ASSERT_TRUE(designer.Frame->Open());
  TSRequest& request = designer.Request();
  TSRequestFrame& frame = *designer.Frame;
  ASSERT_TRUE(request.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmLastYear, nullptr));
  frame.UpdateRequestMode();
  TSPeriodSlide& slide = *frame.psTime;
  TSTimeSet& primary = *request.PrimaryScenery()->TimeSet;
  TSTimeSet& secondary = *request.SecondaryScenery()->TimeSet;
  int changes = 0;
  frame.OnRequestChanged = [&] { ++changes; };

  // A drag over three months with the mouse: the selection is kept aside while it moves,
  // and only its end is a change of the request; the previous year follows in set 1.
  for (TSObject* item : request.ScalePeriods)
    if (static_cast<TSPeriod*>(item)->PeriodScale == TSPeriodScale::psMonth) frame.SetScalePeriod(static_cast<TSPeriod*>(item));
  ASSERT_EQ(slide.Scale(), TSPeriodScale::psMonth);
  changes = 0;
  designer.CustomFrame->show();
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.CustomFrame.get()));
  const int last = slide.RightItemId();
  ASSERT_GE(last - slide.LeftItemId(), 3);
  const auto point = [&](int AItemId) { return QPoint(slide.ItemRect(AItemId).center().x(), slide.ItemsRect().center().y()); };
  const auto send = [&](QEvent::Type AType, int AItemId, Qt::MouseButtons AButtons) {
    QMouseEvent event(AType, point(AItemId), slide.mapToGlobal(point(AItemId)),
                      AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, AButtons, Qt::NoModifier);
    QApplication::sendEvent(&slide, &event);
  };
  send(QEvent::MouseButtonPress, last - 3, Qt::LeftButton);
  send(QEvent::MouseMove, last - 1, Qt::LeftButton);
  EXPECT_EQ(changes, 0) << "a live drag does not change the request yet";
  EXPECT_EQ(primary.FTempBeginDate, slide.ItemDate(last - 3)) << "the drag's selection is kept aside";
  send(QEvent::MouseButtonRelease, last - 1, Qt::NoButton);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(primary.Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_FALSE(primary.Flags.Contains(TSTimeSetFlag::tsfSelecting));
  EXPECT_EQ(primary.SelectionBeginDate(), slide.SelectionBeginDate(0));
  EXPECT_EQ(primary.SelectionEndDate(), slide.SelectionEndDate(0));
  ASSERT_TRUE(secondary.Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_EQ(secondary.SelectionBeginDate(), IncPeriod(primary.SelectionBeginDate(), -12, TSPeriodScale::psMonth));
  EXPECT_EQ(slide.SelectionBeginDate(1), secondary.SelectionBeginDate());
  EXPECT_EQ(slide.SelectionEndDate(1), secondary.SelectionEndDate());

  // The same selection again is no change; a drag in progress is applied without one.
  const TDateTime begin = primary.SelectionBeginDate();
  const TDateTime end = primary.SelectionEndDate();
  EXPECT_FALSE(frame.SetTimeSetSelection(&primary, true, begin, end, false));
  EXPECT_TRUE(frame.SetTimeSetSelection(&primary, true, begin, end + 1, false));
  primary.Flags.Include(TSTimeSetFlag::tsfSelecting);
  EXPECT_FALSE(frame.SetTimeSetSelection(&primary, true, begin - 31, end, false));
  primary.Flags.Exclude(TSTimeSetFlag::tsfSelecting);
  EXPECT_EQ(primary.FTempBeginDate, begin - 31);
  EXPECT_EQ(primary.SelectionBeginDate(), begin);

  // Clearing empties both sceneries and the slider's two sets.
  frame.ClearTimeSelections();
  EXPECT_FALSE(primary.Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_FALSE(secondary.Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_FALSE(slide.IsSelected(0));
  EXPECT_FALSE(slide.IsSelected(1));
  EXPECT_EQ(changes, 2);
}

TEST(RequestFrameScenery, ThePageProtectsItsRequest) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  const auto* page = dynamic_cast<const TSProtectionPage*>(static_cast<TSPageFrame*>(designer.Frame));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ProtectionHelpContext(), 800);
  const std::vector<TSProtectedObject*> objects = page->ProtectedObjects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0], &designer.Request());
}

namespace {

// A variant of the demo whose months belong to its fiscal calendar, which begins in April.
void FiscalMonths(TSDatamart& ADatamart) {
  TSLibrary& library = *ADatamart.Library;
  auto* month = static_cast<TSPeriod*>(library.Periods.FindByCode(u"MESE"_s));
  auto* fiscal = static_cast<TSCalendar*>(library.Calendars.FindByCode(u"ESERCIZIO"_s));
  ASSERT_NE(month, nullptr);
  ASSERT_NE(fiscal, nullptr);
  month->Calendar = fiscal;
}

}  // namespace

// The slider's header over a month scale of a calendar beginning in April names both
// calendar years its fiscal year spans; months of the plain calendar and the fiscal year
// keep their period's header.
TEST(RequestFrameScenery, FiscalMonthsHeadTheirYearWithBothCalendarYears) {
  const struct {
    const char* Name;
    bool Variant;
    QString Period;
    int BeginMonth;
    bool FiscalHeader;
    QString January2011;  // the header over January and April 2011
    QString April2011;
  } cases[] = {
      {"plain months", false, u"MESE"_s, 1, false, {}, {}},
      {"fiscal years", false, u"ANNO_FISCALE"_s, 4, false, {}, {}},
      {"fiscal months", true, u"MESE"_s, 4, true, u"2010/2011"_s, u"2011/2012"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSRequestDesigner designer(u"Admin"_s, c.Variant ? FiscalMonths : nullptr);
    ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
    ASSERT_TRUE(designer.Frame->Open());
    TSRequest& request = designer.Request();
    TSPeriod* period = nullptr;
    for (TSObject* item : request.ScalePeriods)
      if (static_cast<TSPeriod*>(item)->GetCode() == c.Period) period = static_cast<TSPeriod*>(item);
    ASSERT_NE(period, nullptr) << "a scale period of the request";
    designer.Frame->SetScalePeriod(period);
    const TSPeriodSlide& slide = *designer.Frame->psTime;
    EXPECT_EQ(slide.Scale(), period->PeriodScale);
    EXPECT_EQ(slide.BeginMonth(), c.BeginMonth);
    if (!c.FiscalHeader) {
      EXPECT_EQ(slide.HeaderFormat(), period->GetHeaderFormat());
      continue;
    }
    EXPECT_EQ(slide.HeaderFormat(), u"jjjj'/'kkkk"_s);
    const auto header = [&](TDateTime ADate) {
      return FormatPeriodDate(slide.HeaderFormat(), ADate, slide.Scale(), slide.BeginMonth(), slide.BeginOfWeek(),
                              slide.FormatSettings());
    };
    EXPECT_EQ(header(EncodeDate(2011, 1, 1)), c.January2011);
    EXPECT_EQ(header(EncodeDate(2011, 4, 1)), c.April2011);
  }
}

// A query saved with a selection opens again (as File → Apri opens it) with its slider scrolled
// so that the whole selection shows: three months of 2009 on the months' scale, the year 2010
// on the years'.
TEST(RequestFrameScenery, AReopenedQueryShowsItsSelectionOnTheSlider) {
  const struct {
    const char16_t* Scale;
    TDateTime Begin, End;
  } cases[] = {{u"MESE", EncodeDate(2009, 1, 1), EncodeDate(2009, 3, 31)},
               {u"ANNO", EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 31)}};
  for (const auto& c : cases) {
    const QString scale = QString::fromUtf16(c.Scale);
    SCOPED_TRACE(scale.toStdString());
    TSQueryWindowFixture f(u"Admin"_s, [&](TSQueryFile& AFile) {
      TSRequest& request = *AFile.GetQuery()->Request;
      TSPeriod* period = nullptr;
      for (TSObject* item : request.GetKernel()->Periods)
        if (static_cast<TSPeriod*>(item)->GetCode() == scale) period = static_cast<TSPeriod*>(item);
      ASSERT_NE(period, nullptr);
      request.SetScalePeriod(period);
      request.PrimaryScenery()->TimeSet->SetSelection(c.Begin, c.End + 86399.0 / 86400, true);
    });
    ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
    const TSPeriodSlide& slide = *f.Frame().RequestFrame->psTime;
    QApplication::processEvents();
    ASSERT_TRUE(slide.isVisible());
    ASSERT_TRUE(slide.IsSelected(0));
    EXPECT_EQ(slide.SelectionBeginDate(0), c.Begin);
    EXPECT_GT(slide.PageSize(), 1);
    const int first = std::min(slide.FirstSelectedItemId(0), slide.LastSelectedItemId(0));
    const int last = std::max(slide.FirstSelectedItemId(0), slide.LastSelectedItemId(0));
    EXPECT_LE(slide.LeftItemId(), first) << "from " << ToQDateTime(slide.LeftDate()).toString().toStdString();
    EXPECT_GE(slide.RightItemId(), last) << "to " << ToQDateTime(slide.RightDate()).toString().toStdString();
  }
}
