// The scenery dialog over a small historical datamart: its enabling rules, 9882 for a
// missing choice, the update actions an apply collects and the refreshes they cause in
// the request frame (in order, with the slider locked), the options it leaves alone, and
// the calendar change that falls back to a period of the same scale.
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

#include "../query/queryfixture.h"
#include "designer/sceneryform.h"
#include "gui/guihelpers.h"
#include "gui/periodslide.h"
#include "gui/spinedit.h"
#include "query/response.h"
#include "repository/grant.h"
#include "support/requestdesigner.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

using enum TSRequestUpdateAction;

// The request frame as these dialogs see it: the request, the slider, and a log of the
// refreshes asked, each noting whether the slider was locked at the time.
class TSLoggingRequestFrame : public TSRequestFrameLink {
 public:
  // The pointer is null until SetUp copies it from the query, so the dialog may be opened on this
  // frame only after SetUp.
  TSRequest* GetRequest() const override { return Request; }
  TSCustomFormFile* GetCustomFormFile() const override { return nullptr; }
  // The link's getter is const but hands out a slider that callers lock and change, hence the
  // const_cast. The slider is a member here, so the pointer stays valid as long as the frame
  // lives.
  TSPeriodSlide* GetPeriodSlide() const override { return const_cast<TSPeriodSlide*>(&Slide); }
  // None of the refreshes touches a widget; each just leaves its name in Calls, so the order of
  // the list is the order in which they were asked for.
  void UpdateRequestMode() override { Log(u"RequestMode"_s); }
  void UpdateSceneryRadioButtons() override { Log(u"SceneryRadioButtons"_s); }
  void UpdatePeriodSlideImage() override { Log(u"PeriodSlideImage"_s); }
  void UpdatePeriodSlideScale() override { Log(u"PeriodSlideScale"_s); }
  void UpdatePeriodSlideSelections() override { Log(u"PeriodSlideSelections"_s); }
  void UpdatePeriodSlideReadOnly() override { Log(u"PeriodSlideReadOnly"_s); }
  void UpdateSceneryLabel() override { Log(u"SceneryLabel"_s); }
  void UpdateTreeViews() override { Log(u"TreeViews"_s); }

  // The lock is read at the moment of the call, not afterwards. If seven refreshes ran and the
  // lock were released after the fifth, Calls would hold 7 names and LockedCalls would be 5, which
  // is how a test notices a refresh outside the lock.
  void Log(const QString& AName) {
    Calls << AName;
    LockedCalls += Slide.IsUpdating() ? 1 : 0;
  }

  TSRequest* Request = nullptr;
  TSPeriodSlide Slide;
  // Both the list and the counter run on from one dialog to the next; a test that compares them
  // after several runs clears them itself.
  QStringList Calls;
  int LockedCalls = 0;
};

// The order of construction matters: the members are built first, the constructor ties them
// together, and SetUp lets Prepare extend the datamart before the fact is opened. Request() and
// Kernel() dereference without a check, so they belong after that point.
class SceneryFormTest : public ::testing::Test {
 protected:
  SceneryFormTest() {
    // The query already holds the grant's address at this point, because the members are
    // initialized before this body runs; the grant itself gets its datamart only here.
    grant.SetDatamart(&f.Datamart);
    f.Datamart.Database->States.Include(TSObjectState::osDisabled);
    query.KernelObject = f.SalesFact;
    quarter->SetCode(u"QUARTER"_s);
  }
  void SetUp() override {
    Prepare();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
    // kernel that was not built.
    ASSERT_TRUE(f.SalesFact->Open());
    // The frame and the fixture share the one request of the query, so what the dialog applies
    // through the frame can be read back through Request().
    Frame.Request = query.Request.get();
    Request().UpdateScalePeriods();
  }
  // What a fixture adds to the datamart before the kernel is built.
  virtual void Prepare() {}
  TSRequest& Request() { return *query.Request; }
  TSKernel& Kernel() { return *f.SalesFact->GetKernel(); }

  // Opens the dialog on the frame, runs the steps, presses Ok; the modal result.
  int Run(TfrmScriptedScenery& ADialog, std::function<void(TfrmScriptedScenery&)> ASteps = {}) {
    // An empty function is the default and means that nothing is changed before the dialog is
    // closed.
    ADialog.Steps = std::move(ASteps);
    return ADialog.Open(&Frame);
  }

  // The declaration order is needed: the quarter is created through the fixture declared before
  // it, and the query takes the address of the grant, so both must exist first. They are also
  // destroyed in the reverse order, the query before its grant.
  TSQueryFixture f;
  TSPeriod* quarter = f.NewPeriod(u"QUARTER"_s, TSPeriodScale::ps3Months);
  TSGrant grant;
  TSQuery query{&grant};
  TSLoggingRequestFrame Frame;
  TSScriptedMessageUI Messages;
};

TEST_F(SceneryFormTest, OpeningShowsTheRequestAndItsEnablingRules) {
  // The advanced page and the period modes beyond the simple one depend on this;
  // ANonHistoricalKernelShowsOnlyTheSimpleChoices covers the opposite case.
  ASSERT_TRUE(Kernel().IsHistorical());
  Request().UpdateRequestMode(TSFilterMode::fmDouble, TSPeriodMode::pmLastYear, nullptr);
  TfrmScriptedScenery dialog;
  // This test only reads the controls, so nothing is to be applied at the end.
  dialog.PressOk = false;
  Run(dialog, [](TfrmScriptedScenery& d) {
    EXPECT_TRUE(d.rbLastYearPeriod->isChecked());
    EXPECT_TRUE(d.rbDoubleFilter->isChecked());
    EXPECT_TRUE(d.pcScenery->isTabVisible(d.pcScenery->indexOf(d.tabAdvanced)));
    EXPECT_GT(d.cmbIntervalPeriods->count(), 0) << "a kernel without calendars lists its periods";
    EXPECT_TRUE(d.cbIntervalMode->isEnabled()) << "the previous year's comparison can be split";
    // The check box being available is not enough: the list of periods stays disabled as long as
    // the split itself is not checked.
    EXPECT_FALSE(d.cmbIntervalPeriods->isEnabled());
    EXPECT_FALSE(d.cmbToDatePeriods->isEnabled());
    EXPECT_FALSE(d.cbSeasonMode->isChecked());
    EXPECT_TRUE(d.txtSeasonCount->text().isEmpty());
  });
}

TEST_F(SceneryFormTest, PeriodModesDecideWhatCanBeSplitAndCompared) {
  TfrmScriptedScenery dialog;
  dialog.PressOk = false;
  Run(dialog, [](TfrmScriptedScenery& d) {
    // The table is built inside the steps because it holds pointers to the radio buttons of this
    // very dialog.
    struct Case {
      QRadioButton* Button;
      bool IntervalEnabled;
      bool ToDateEnabled;
    };
    // A split is allowed for the simple period and for last year's, and the to-date list is
    // enabled for the to-date mode alone. The custom and previous modes allow neither.
    const Case cases[] = {
        {d.rbSimplePeriod, true, false},   {d.rbLastYearPeriod, true, false}, {d.rbToDatePeriod, false, true},
        {d.rbCustomPeriod, false, false},  {d.rbPreviousPeriod, false, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Button->text().toStdString());
      // Split first where that is allowed, then switch: a split that may not stay goes.
      d.rbSimplePeriod->click();
      d.cbIntervalMode->click();
      ASSERT_TRUE(d.cbIntervalMode->isChecked());
      // In the first case this button is already checked, so the click changes nothing and the
      // split survives. In the to-date case the split was checked a moment ago and has to be
      // cleared by the switch.
      c.Button->click();
      EXPECT_EQ(d.cbIntervalMode->isEnabled(), c.IntervalEnabled);
      // The same flag is expected for enabled and for checked: a mode that forbids the split must
      // also uncheck it, or a disabled box would still carry a split into the request.
      EXPECT_EQ(d.cbIntervalMode->isChecked(), c.IntervalEnabled);
      EXPECT_EQ(d.cmbToDatePeriods->isEnabled(), c.ToDateEnabled);
      if (c.ToDateEnabled) {
        EXPECT_EQ(d.cmbToDatePeriods->currentIndex(), d.cmbToDatePeriods->count() - 1);
      }
      // A click toggles, and each pass expects its own click to check the box. Left checked after
      // the simple period, it would be unchecked by the next pass and the assertion there would
      // fail.
      if (d.cbIntervalMode->isChecked()) d.cbIntervalMode->click();
    }
    // Checking the seasons proposes two iterations of the last period.
    d.cbSeasonMode->click();
    EXPECT_EQ(d.txtSeasonCount->AsInteger(), 2);
    EXPECT_EQ(d.cmbSeasonPeriods->currentIndex(), d.cmbSeasonPeriods->count() - 1);
    EXPECT_TRUE(d.cmbSeasonPeriods->isEnabled());
    d.cbSeasonMode->click();
    EXPECT_TRUE(d.txtSeasonCount->text().isEmpty());
    EXPECT_FALSE(d.cmbSeasonPeriods->isEnabled());
  });
}

TEST_F(SceneryFormTest, SeasonPeriodsStartAtTheIntervalsScale) {
  TfrmScriptedScenery dialog;
  dialog.PressOk = false;
  Run(dialog, [](TfrmScriptedScenery& d) {
    // Counted before an interval is chosen, so this is the length of the unrestricted list.
    const int all = d.cmbSeasonPeriods->count();
    d.cbIntervalMode->click();
    d.cmbIntervalPeriods->setCurrentIndex(d.cmbIntervalPeriods->count() - 1);
    // The index is set from code, so the change handler is called directly; the season list is
    // then rebuilt whichever signal of the combo the handler is connected to.
    d.cmbIntervalPeriodsChange();
    const TSPeriod* interval = static_cast<TSPeriod*>(d.cmbIntervalPeriods->currentData().value<void*>());
    // The list must really get shorter. Without this check the loop below could pass on a list
    // that was never filtered, if its periods happened to be coarse enough.
    EXPECT_LT(d.cmbSeasonPeriods->count(), all);
    for (int i = 0; i < d.cmbSeasonPeriods->count(); ++i)
      EXPECT_GE(Ord(static_cast<TSPeriod*>(d.cmbSeasonPeriods->itemData(i).value<void*>())->PeriodScale),
                Ord(interval->PeriodScale));
  });
}

TEST_F(SceneryFormTest, AMissingChoiceShows9882AndAppliesNothing) {
  struct Case {
    const char* Name;
    std::function<void(TfrmScriptedScenery&)> Steps;
    std::function<QWidget*(TfrmScriptedScenery&)> Control;
  };
  // Each case switches an option on and then empties its list with index -1, which leaves the
  // option checked but without a period. That is the state Ok has to refuse.
  const Case cases[] = {
      {"to-date period",
       [](TfrmScriptedScenery& d) {
         d.rbToDatePeriod->click();
         d.cmbToDatePeriods->setCurrentIndex(-1);
       },
       [](TfrmScriptedScenery& d) -> QWidget* { return d.cmbToDatePeriods; }},
      {"interval period",
       [](TfrmScriptedScenery& d) {
         d.cbIntervalMode->click();
         d.cmbIntervalPeriods->setCurrentIndex(-1);
       },
       [](TfrmScriptedScenery& d) -> QWidget* { return d.cmbIntervalPeriods; }},
      {"season period",
       [](TfrmScriptedScenery& d) {
         d.cbSeasonMode->click();
         d.cmbSeasonPeriods->setCurrentIndex(-1);
       },
       [](TfrmScriptedScenery& d) -> QWidget* { return d.cmbSeasonPeriods; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The messages belong to the fixture, so without clearing them the second case would find two
    // dialogs instead of one.
    Messages.Dialogs.clear();
    // Taken anew in each pass. It matters most for the to-date case, where the mode chosen in the
    // dialog must not reach the request although the radio button was switched.
    const TSPeriodMode before = Request().PeriodMode;
    TfrmScriptedScenery dialog;
    Run(dialog, c.Steps);
    ASSERT_EQ(Messages.Dialogs.size(), 1);
    EXPECT_EQ(Messages.Dialogs[0].Text, GetEventMessage(9882));
    EXPECT_TRUE(dialog.RequestUpdateActions().IsEmpty());
    EXPECT_EQ(Request().PeriodMode, before);
    EXPECT_EQ(Request().IntervalPeriod, nullptr);
    EXPECT_EQ(Request().SeasonPeriod, nullptr);
    // The log is not cleared between the cases, so this also shows that none of the earlier ones
    // caused a refresh.
    EXPECT_TRUE(Frame.Calls.isEmpty());
  }
}

// Three dialogs run one after the other on the same request, each starting from what the previous
// one applied. The blocks therefore cannot be reordered without changing what they expect.
TEST_F(SceneryFormTest, ApplyingCollectsTheRefreshesOfWhatChanged) {
  // Nothing changed: Ok answers "ignore" and the frame refreshes nothing.
  {
    TfrmScriptedScenery dialog;
    EXPECT_EQ(Run(dialog), TSModalResult::mrIgnore);
    EXPECT_TRUE(Frame.Calls.isEmpty());
  }
  // Another period mode refreshes the mode, the buttons, the read-only state, the label
  // and the trees, in that order, with the slider locked throughout.
  {
    TfrmScriptedScenery dialog;
    EXPECT_EQ(Run(dialog, [](TfrmScriptedScenery& d) { d.rbCustomPeriod->click(); }), TSModalResult::mrOk);
    EXPECT_EQ(Request().PeriodMode, TSPeriodMode::pmCustom);
    EXPECT_TRUE(dialog.RequestUpdateActions().Contains(ruaRequestMode));
    EXPECT_TRUE(dialog.RequestUpdateActions().Contains(ruaSceneryRadioButtons));
    EXPECT_TRUE(dialog.RequestUpdateActions().Contains(ruaPeriodSlideReadOnly));
    // The scale and selection refreshes depend on the data, so they are expected only if the
    // dialog reports them, but then always in this place. With neither of them the list has five
    // names, with both it has seven.
    QStringList expected{u"RequestMode"_s, u"SceneryRadioButtons"_s};
    if (dialog.RequestUpdateActions().Contains(ruaPeriodSlideScale)) expected << u"PeriodSlideScale"_s;
    if (dialog.RequestUpdateActions().Contains(ruaPeriodSlideSelections)) expected << u"PeriodSlideSelections"_s;
    expected << u"PeriodSlideReadOnly"_s << u"SceneryLabel"_s << u"TreeViews"_s;
    EXPECT_EQ(Frame.Calls, expected);
  }
  // A split of the data and seasons: interval and season refreshes, and the response
  // drops its time-dependent shelves.
  Frame.Calls.clear();
  // It can be null, which is why the check of its states further down is conditional. It is
  // fetched before the dialog opens, so the state is looked for on the response that existed when
  // the change was made.
  TSResponse* response = Request().GetResponse();
  {
    TfrmScriptedScenery dialog;
    Run(dialog, [](TfrmScriptedScenery& d) {
      // The block before left the request in custom mode, which does not allow a split, so the
      // simple period has to be chosen first.
      d.rbSimplePeriod->click();
      d.cbIntervalMode->click();
      d.cbSeasonMode->click();
      // The count is set after the seasons are checked, because checking them proposes 2 and would
      // overwrite a 3 entered earlier.
      d.txtSeasonCount->InitValue(3);
      d.cbShowSeasonCompareSections->click();
    });
    EXPECT_NE(Request().IntervalPeriod, nullptr);
    EXPECT_NE(Request().SeasonPeriod, nullptr);
    EXPECT_EQ(Request().SeasonCount, 3);
    EXPECT_TRUE(Request().Options.Contains(TSRequestOption::roShowSeasonCompareSections));
    EXPECT_FALSE(Request().Options.Contains(TSRequestOption::roPrimarySeasonOnly));
    const TSRequestUpdateActions actions = dialog.RequestUpdateActions();
    EXPECT_TRUE(actions.Contains(ruaIntervalMode));
    EXPECT_TRUE(actions.Contains(ruaSeasonMode));
    EXPECT_TRUE(actions.Contains(ruaRequestOptions));
    EXPECT_TRUE(Frame.Calls.contains(u"SceneryLabel"_s));
    EXPECT_TRUE(Frame.Calls.contains(u"TreeViews"_s));
    if (response) {
      EXPECT_TRUE(response->ResponseStates.Contains(TSResponseState::rsClearTemporalShelves));
    }
  }
}

TEST_F(SceneryFormTest, OptionsTheDialogDoesNotShowStayAsTheyWere) {
  using enum TSRequestOption;
  // Three of these options have no control in the dialog and must come through the apply
  // untouched. The fourth, roPrimarySeasonOnly, belongs to the seasons, which this request does
  // not have.
  Request().Options = {roExtendedMode, roFreeMode, roIgnoreDataRange, roPrimarySeasonOnly};
  TfrmScriptedScenery dialog;
  Run(dialog, [](TfrmScriptedScenery& d) { d.rbDoubleFilter->click(); });
  EXPECT_EQ(Request().FilterMode, TSFilterMode::fmDouble);
  // The whole set is compared, so an option added by the apply would fail the test just like one
  // that was lost.
  EXPECT_EQ(Request().Options, (TSRequestOptions{roExtendedMode, roFreeMode, roIgnoreDataRange}))
      << "without seasons the season options go; the others stay";
}

TEST_F(SceneryFormTest, AProtectedRequestAppliesNothing) {
  // Set before the dialog opens, since the controls are checked for being disabled as soon as the
  // steps begin.
  Request().ProtectionKinds.Include(TSProtectionKind::prkRequestSceneries);
  TfrmScriptedScenery dialog;
  Run(dialog, [](TfrmScriptedScenery& d) {
    EXPECT_FALSE(d.rbSimplePeriod->isEnabled());
    EXPECT_FALSE(d.rbSimpleFilter->isEnabled());
    EXPECT_FALSE(d.cbIntervalMode->isEnabled());
    // click() does nothing on a disabled button, but setChecked() still changes it. Ok therefore
    // meets a choice that differs from the request, and it must be the apply that holds it back,
    // not just the disabled control.
    d.rbDoubleFilter->setChecked(true);
  });
  EXPECT_EQ(Request().FilterMode, TSFilterMode::fmSimple);
  EXPECT_TRUE(dialog.RequestUpdateActions().IsEmpty());
}

TEST_F(SceneryFormTest, ANonHistoricalKernelShowsOnlyTheSimpleChoices) {
  // The kernel built in SetUp is historical, so this has to be changed before the dialog is
  // opened.
  Kernel().HistoryKind = TSHistoryKind::hkNone;
  TfrmScriptedScenery dialog;
  Run(dialog, [](TfrmScriptedScenery& d) {
    EXPECT_FALSE(d.pcScenery->isTabVisible(d.pcScenery->indexOf(d.tabAdvanced)));
    EXPECT_TRUE(d.rbSimplePeriod->isEnabled());
    for (QRadioButton* button : {d.rbPreviousPeriod, d.rbLastYearPeriod, d.rbCustomPeriod, d.rbToDatePeriod})
      EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(d.rbDoubleFilter->isEnabled());
    // A checked split on the hidden page is not read.
    d.cbIntervalMode->setChecked(true);
    // On a visible page a checked split without a period would bring up message 9882. The absence
    // of any dialog below shows that the page is skipped.
    d.cmbIntervalPeriods->setCurrentIndex(-1);
    // A real change beside the hidden one: the filter mode must arrive in the request while the
    // split does not, so the apply as a whole has taken place.
    d.rbDoubleFilter->click();
  });
  EXPECT_TRUE(Messages.Dialogs.isEmpty());
  EXPECT_EQ(Request().FilterMode, TSFilterMode::fmDouble);
  EXPECT_EQ(Request().IntervalPeriod, nullptr);
}

TEST_F(SceneryFormTest, UpdateActionsRunTheirRefreshesOnceInOrder) {
  struct Case {
    TSRequestUpdateActions Actions;
    QStringList Calls;
  };
  // Here ApplyRequestUpdateActions is called without a dialog. The options alone refresh nothing
  // and the trees alone refresh just the trees, while the interval, the season, the mode and the
  // slider actions also bring the label and the trees. However many actions ask for these two,
  // they run once and last: the final row gives three actions and three calls.
  const Case cases[] = {
      {{}, {}},
      {{ruaRequestOptions}, {}},
      {{ruaTreeViews}, {u"TreeViews"_s}},
      {{ruaIntervalMode}, {u"SceneryLabel"_s, u"TreeViews"_s}},
      {{ruaPeriodSlideScale, ruaPeriodSlideSelections},
       {u"PeriodSlideScale"_s, u"PeriodSlideSelections"_s, u"SceneryLabel"_s, u"TreeViews"_s}},
      {{ruaPeriodSlideImage, ruaPeriodSlideReadOnly, ruaPeriodSlideScale, ruaPeriodSlideSelections,
        ruaSceneryRadioButtons},
       {u"SceneryRadioButtons"_s, u"PeriodSlideImage"_s, u"PeriodSlideScale"_s, u"PeriodSlideSelections"_s,
        u"PeriodSlideReadOnly"_s, u"SceneryLabel"_s, u"TreeViews"_s}},
      {{ruaSeasonMode, ruaRequestMode, ruaTreeViews},
       {u"RequestMode"_s, u"SceneryLabel"_s, u"TreeViews"_s}},
  };
  for (const Case& c : cases) {
    Frame.Calls.clear();
    Frame.LockedCalls = 0;
    ApplyRequestUpdateActions(Frame, c.Actions);
    EXPECT_EQ(Frame.Calls, c.Calls);
    // The slider is locked while they run, so that it is laid out once at the end.
    EXPECT_EQ(Frame.LockedCalls, c.Calls.size());
    // The lock must be released in every case, including those that refresh nothing, or the slider
    // would stay frozen after the dialog.
    EXPECT_FALSE(Frame.Slide.IsUpdating());
  }
}

// Two calendars: the solar one holds the year, the fiscal one (from April) its own year.
class SceneryCalendarTest : public SceneryFormTest {
 protected:
  // SetUp calls this, not the base constructor: a virtual call made there would reach the empty
  // base version, and the calendars and the fiscal year below would not have been created yet.
  void Prepare() override {
    solar->SetCode(u"SOLARE"_s);
    fiscal->SetCode(u"FISCALE"_s);
    fiscal->BeginMonth = 4;
    f.Year->Calendar = solar;
    fiscalYear->Calendar = fiscal;
  }
  TSCalendar* solar = new TSCalendar(&f.Library);
  TSCalendar* fiscal = new TSCalendar(&f.Library);
  // Only the scale links this period to the solar year; its code and its calendar differ, so a
  // fallback that compared either of them would not find it.
  TSPeriod* fiscalYear = f.NewPeriod(u"FISCAL_YEAR"_s, TSPeriodScale::ps12Months);
};

TEST_F(SceneryCalendarTest, AnotherCalendarFallsBackToAPeriodOfTheSameScale) {
  // These three state what the test rests on: both calendars and the fiscal year added in Prepare
  // have reached the kernel.
  ASSERT_TRUE(Kernel().Calendars.Contains(solar));
  ASSERT_TRUE(Kernel().Calendars.Contains(fiscal));
  ASSERT_TRUE(Kernel().ScalePeriods.Contains(fiscalYear));
  // Set before opening, because the dialog starts from the request's calendar and lists the
  // periods that go with it.
  Request().Calendar = solar;
  TfrmScriptedScenery dialog;
  Run(dialog, [this](TfrmScriptedScenery& d) {
    // Compares the period pointers stored with the items, not the texts, so two periods with
    // similar captions cannot be confused.
    const auto listed = [](QComboBox* ACombo, const TSPeriod* APeriod) {
      for (int i = 0; i < ACombo->count(); ++i)
        if (ACombo->itemData(i).value<void*>() == APeriod) return true;
      return false;
    };
    EXPECT_EQ(d.cmbCalendars->currentData().value<void*>(), solar);
    EXPECT_TRUE(listed(d.cmbIntervalPeriods, f.Year));
    EXPECT_FALSE(listed(d.cmbIntervalPeriods, fiscalYear));
    d.rbSimplePeriod->click();
    d.cbIntervalMode->click();
    // The items carry their period as a void pointer, so the value searched for is cast to the
    // same type; a variant holding a TSPeriod pointer would be of another type.
    d.cmbIntervalPeriods->setCurrentIndex(d.cmbIntervalPeriods->findData(QVariant::fromValue(static_cast<void*>(f.Year))));
    d.cmbIntervalPeriodsChange();
    d.cmbCalendars->setCurrentIndex(d.cmbCalendars->findData(QVariant::fromValue(static_cast<void*>(fiscal))));
    d.cmbCalendarsChange();
    EXPECT_FALSE(listed(d.cmbIntervalPeriods, f.Year));
    EXPECT_EQ(d.cmbIntervalPeriods->currentData().value<void*>(), fiscalYear) << "the same scale in the other calendar";
    // The split itself has to survive the change of calendar; if it were unchecked, the request
    // would end up without an interval period.
    EXPECT_TRUE(d.cbIntervalMode->isChecked());
  });
  EXPECT_EQ(Request().Calendar, fiscal);
  EXPECT_EQ(Request().IntervalPeriod, fiscalYear);
  EXPECT_TRUE(Frame.Calls.contains(u"TreeViews"_s));
}

// The dialog on the real request frame over the demo: a second filter brings the
// secondary scenery's button, the label follows the request's caption, and the custom
// mode lets the slider edit the secondary selection.
TEST(SceneryFormOnFrame, AnApplyBringsTheFrameUpToDate) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  ASSERT_TRUE(designer.Frame->Open());
  TSRequestFrame& frame = *designer.Frame;
  // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be false
  // if the window around it were not shown.
  EXPECT_TRUE(frame.rbSecondaryScenery->isHidden());
  const QString before = frame.lblScenery->text();
  {
    TfrmScriptedScenery dialog;
    dialog.Steps = [](TfrmScriptedScenery& d) {
      d.rbDoubleFilter->click();
      d.rbCustomPeriod->click();
    };
    EXPECT_EQ(dialog.Open(&frame), TSModalResult::mrOk);
  }
  EXPECT_EQ(designer.Request().FilterMode, TSFilterMode::fmDouble);
  EXPECT_FALSE(frame.rbSecondaryScenery->isHidden());
  EXPECT_TRUE(frame.rbSecondaryScenery->isEnabled());
  EXPECT_EQ(frame.lblScenery->text(), designer.Request().SceneryCaption);
  EXPECT_NE(frame.lblScenery->text(), before);
  frame.rbSecondaryScenery->click();
  EXPECT_EQ(frame.CurrentSceneryKind(), TSSceneryKind::scSecondary);
  // The slider's set 1 is the secondary selection and set 0 the primary one, as the end of the
  // test shows.
  EXPECT_EQ(frame.psTime->SetId(), 1);
  EXPECT_FALSE(frame.psTime->ReadOnly());
  // Back to one interval: the frame edits the primary scenery again.
  {
    TfrmScriptedScenery dialog;
    dialog.Steps = [](TfrmScriptedScenery& d) {
      // Both clicks of the first dialog are undone, the filter and the period, so that nothing is
      // left that needs a second scenery.
      d.rbSimpleFilter->click();
      d.rbSimplePeriod->click();
    };
    dialog.Open(&frame);
  }
  EXPECT_TRUE(frame.rbSecondaryScenery->isHidden());
  // The secondary scenery was the current one when its button disappeared, and no one clicks the
  // primary button. The frame has to go back to it by itself, and the slider with it.
  EXPECT_EQ(frame.CurrentSceneryKind(), TSSceneryKind::scPrimary);
  EXPECT_EQ(frame.psTime->SetId(), 0);
}

}  // namespace
}  // namespace ulmaro::test
