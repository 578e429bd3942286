// The hook dialog over a small historical datamart: the checks of a manual selection at the
// boundaries of the interval period, the linked offsets (0 without a selection), the
// reversed references, the protected request, and Ok and Cancel on the request's hooks.
#include <QCheckBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "../query/queryfixture.h"
#include "designer/hookform.h"
#include "foundation/formatsettings.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/periodslide.h"
#include "query/query.h"
#include "query/request.h"
#include "repository/grant.h"
#include "support/requestdesigner.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The request frame as the dialog sees it, logging the refreshes asked.
class TSHookTestFrame : public TSRequestFrameLink {
 public:
  // Null until the fixture's SetUp stores the query's request here, so no dialog may be opened on
  // this frame before that.
  TSRequest* GetRequest() const override { return Request; }
  TSCustomFormFile* GetCustomFormFile() const override { return nullptr; }
  // The interface asks for a mutable slide from a const method, hence the cast; it is sound
  // because no TSHookTestFrame in these tests is itself const.
  TSPeriodSlide* GetPeriodSlide() const override { return const_cast<TSPeriodSlide*>(&Slide); }
  void UpdateRequestMode() override {}
  // This refresh and UpdatePeriodSlideSelections are the two that leave a trace in Calls; the
  // other updates do nothing, so an empty list proves just that these two were not asked for.
  void UpdateSceneryRadioButtons() override { Calls << u"SceneryRadioButtons"_s; }
  void UpdatePeriodSlideImage() override {}
  void UpdatePeriodSlideScale() override {}
  void UpdatePeriodSlideSelections() override { Calls << u"PeriodSlideSelections"_s; }
  void UpdatePeriodSlideReadOnly() override {}
  void UpdateSceneryLabel() override {}
  void UpdateTreeViews() override {}
  // Borrowed from the fixture's query, which owns the request and must outlive this frame.
  TSRequest* Request = nullptr;
  TSPeriodSlide Slide;
  // Nothing clears the log within a test, so a check that it is empty has to come before any step
  // that may be accepted.
  QStringList Calls;
};

// The dialog with its modal loop replaced by a script: Open runs as usual, but instead of waiting
// for a user it reaches RunModalLoop, which plays Steps and then presses Ok or Cancel by itself.
// Each run needs its own settings of Steps and PressOk before Open.
class TfrmScriptedHook : public TfrmHook {
 public:
  // Plays the user's part on the dialog's controls; when empty, the dialog is closed exactly as it
  // opened.
  std::function<void(TfrmScriptedHook&)> Steps;
  bool PressOk = true;
  // True when Ok went through the dialog's checks; it stays false after Cancel and after a refused
  // Ok.
  bool Passed = false;

 protected:
  // Ok goes through pbOkClick, so the real checks and messages take part. A refusal leaves
  // result() at something other than mrOk, and since no user is there to correct the values, the
  // loop ends as a cancel instead of going round again.
  int RunModalLoop() override {
    if (Steps) Steps(*this);
    if (!PressOk) {
      // The result is set as well as returned, so that code reading the dialog's state and code
      // reading the return value see the same cancel.
      SetModalResult(TSModalResult::mrCancel);
      return TSModalResult::mrCancel;
    }
    pbOkClick();
    Passed = result() == TSModalResult::mrOk;
    return Passed ? TSModalResult::mrOk : TSModalResult::mrCancel;
  }
};

// Days with the time as a fraction of a day: 23:59:59 is 86399 / 86400.0, about 0.999988. The
// divisor must stay a floating-point number, or the integer division would turn every time of day
// into midnight.
TDateTime HookAt(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0) {
  return EncodeDate(AYear, AMonth, ADay) + (AHour * 3600 + AMinute * 60 + ASecond) / 86400.0;
}

// Goes through the control, so the picker's own range and precision apply to the value before the
// dialog reads it.
void SetHookPicker(QDateTimeEdit* APicker, TDateTime AValue) { APicker->setDateTime(ToQDateTime(AValue)); }

// A reference set to a fixed date through the controls.
void SetFixedReference(TSHookReferenceFrame& AFrame, TDateTime ADate) {
  // The order follows the user's: the parametric choice first, then the fixed-date item, which
  // brings up the date field, and the date last.
  AFrame.rbParametric->click();
  AFrame.cmbParametric->setCurrentIndex(AFrame.cmbParametric->findData(HookFixedDateItem));
  AFrame.dtpFixedDate->setDate(ToQDate(ADate));
}

// The primary hook made parametric on AScale's periods, starting from the demo's "Ultima
// chiusura mensile".
void ChooseParametricOnTheMonthlyClosing(TfrmScriptedHook& ADialog, TSPeriodScale AScale) {
  // An ASSERT in this helper returns from the helper alone: the scripted loop still goes on to
  // press Ok, and the caller's later checks run on whatever state is left.
  TSHookFrame& frame = *ADialog.framePrimaryHook;
  frame.rbParametric->click();
  // Both ends of the period get the same scale. The items carry TSPeriod pointers as void*, so
  // they are matched by PeriodScale and not by their text; if no item has the scale, the combo
  // silently keeps its current choice.
  for (QComboBox* combo : {frame.cmbParametricPeriod0, frame.cmbParametricPeriod1})
    for (int i = 0; i < combo->count(); ++i)
      if (static_cast<TSPeriod*>(combo->itemData(i).value<void*>())->PeriodScale == AScale) combo->setCurrentIndex(i);
  TSHookReferenceFrame& ref = *frame.frameBeginHookReference;
  ref.rbDefault->click();
  // findText gives -1 for a name that is not in the list, which would clear the combo; the check
  // after it reports that case.
  ref.cmbHookDay->setCurrentIndex(ref.cmbHookDay->findText(u"Ultima chiusura mensile"_s));
  ASSERT_GE(ref.cmbHookDay->currentIndex(), 0);
}

// Each test gets a fresh datamart, query and request, opened on the sales fact with the month as
// scale. A test sets up the request, calls Run with the user's steps, then reads the hooks, the
// messages and the frame's log.
class HookFormTest : public ::testing::Test {
 protected:
  HookFormTest() {
    grant.SetDatamart(&f.Datamart);
    f.Datamart.Database->States.Include(TSObjectState::osDisabled);
    query.KernelObject = f.SalesFact;
  }
  void SetUp() override {
    ASSERT_TRUE(f.SalesFact->Open());
    Frame.Request = query.Request.get();
    // The scale periods are brought up to date before one of them is chosen. The month chosen here
    // is the unit that the linked offsets are counted in and the period that the parametric lists
    // preselect.
    Request().UpdateScalePeriods();
    Request().SetScalePeriod(f.Month);
  }
  TSRequest& Request() { return *query.Request; }
  int Run(TfrmScriptedHook& ADialog, std::function<void(TfrmScriptedHook&)> ASteps) {
    // The steps must be in place before Open, which does not return until they have been played.
    // For the same reason the lambdas may capture the test's locals by reference.
    ADialog.Steps = std::move(ASteps);
    return ADialog.Open(&Frame);
  }
  // The message numbers shown so far, as their texts.
  QStringList Shown() const { return Messages.DialogTexts(); }
  // The refusals' texts as the user must read them, written out so that a text missing
  // from the catalogue (which shows the fallback) fails.
  static QString Text(int AId) {
    // The comparison is exact, down to spelling and accents, so a text changed in the catalogue
    // has to be changed here too.
    switch (AId) {
      case 9809: return u"La data/ora di inizio selezione non può essere maggiore della data/ora di fine selezione."_s;
      case 9828: return u"La data/ora di inizio selezione deve coincidere con l'inizio del periodo di suddivisione selezionato."_s;
      case 9829: return u"La data/ora di fine selezione deve coincidere con la fine del periodo di suddivisione selezionato."_s;
      case 9830: return u"La data di riferimento inizio non può essere maggiore della data di riferimemto fine."_s;
    }
    // An id without a text fails at once; otherwise the empty string returned below would stand as
    // an expected message.
    ADD_FAILURE() << "no expected text for " << AId;
    return {};
  }

  // The order of these members matters: the grant points to the fixture's datamart, the query to
  // the grant, and Frame to the query's request. Members are destroyed in reverse, so each one
  // goes before what it points to.
  TSQueryFixture f;
  TSGrant grant;
  TSQuery query{&grant};
  TSHookTestFrame Frame;
  TSScriptedMessageUI Messages;
};

TEST_F(HookFormTest, AManualSelectionMustFillWholeIntervalPeriods) {
  // An interval runs from its first midnight to 23:59:59 of its last day, so for March one second
  // decides between passing and 9829. In "begin after end", 1 April does begin a month and 31
  // March at 23:59:59 does end one, so nothing but the order of the two can be refused. Without an
  // interval period, times such as 10:00 and 12:00 pass.
  const struct {
    const char* Name;
    TSPeriod* Interval;
    TDateTime Begin, End;
    int Message;  // 0: passes
  } cases[] = {
      {"whole March", f.Month, HookAt(2024, 3, 1), HookAt(2024, 3, 31, 23, 59, 59), 0},
      {"ends at the last day's midnight", f.Month, HookAt(2024, 3, 1), HookAt(2024, 3, 31), 9829},
      {"ends a second early", f.Month, HookAt(2024, 3, 1), HookAt(2024, 3, 31, 23, 59, 58), 9829},
      {"begins on the 2nd", f.Month, HookAt(2024, 3, 2), HookAt(2024, 3, 31, 23, 59, 59), 9828},
      {"begins a second late", f.Month, HookAt(2024, 3, 1, 0, 0, 1), HookAt(2024, 3, 31, 23, 59, 59), 9828},
      {"two whole months", f.Month, HookAt(2024, 2, 1), HookAt(2024, 3, 31, 23, 59, 59), 0},
      {"begin after end", f.Month, HookAt(2024, 4, 1), HookAt(2024, 3, 31, 23, 59, 59), 9809},
      {"no interval period", nullptr, HookAt(2024, 3, 2, 10), HookAt(2024, 3, 5, 12), 0},
      {"the earliest date there is", nullptr, HookAt(1601, 1, 1), HookAt(1601, 1, 2), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The messages pile up across cases; without this the count of one below would include earlier
    // refusals.
    Messages.Dialogs.clear();
    Request().IntervalPeriod = c.Interval;
    TfrmScriptedHook dialog;
    Run(dialog, [&](TfrmScriptedHook& d) {
      // The mode is chosen before the dates, because the two pickers hold the manual selection.
      d.framePrimaryHook->rbManual->click();
      SetHookPicker(d.framePrimaryHook->dtpSelectionBeginDateTime, c.Begin);
      SetHookPicker(d.framePrimaryHook->dtpSelectionEndDateTime, c.End);
    });
    EXPECT_EQ(dialog.Passed, c.Message == 0);
    // After a refusal the hook is not examined, as it need not hold the case's dates; exactly one
    // message must have been shown.
    if (c.Message != 0) {
      ASSERT_EQ(Shown().size(), 1);
      EXPECT_EQ(Shown().front(), Text(c.Message));
      continue;
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
    const TSHook& hook = *Request().Hook(0);
    EXPECT_EQ(hook.Kind, TSHookKind::hkManual);
    // The tolerance of 1e-8 days is under a millisecond, while one second is about 1.16e-5 days,
    // so a value off by a second still fails. The 1601 case also shows that the picker accepts
    // dates before 1752, where Qt's default range begins.
    EXPECT_NEAR(hook.SelectionBeginDateTime, c.Begin, 1e-8);
    EXPECT_NEAR(hook.SelectionEndDateTime, c.End, 1e-8);
  }
  Request().IntervalPeriod = nullptr;
}

// The offsets are counted in whole scale periods from the reference of 1 March 2024. A selection
// from 1 January to 30 April gives January minus March, -2, and April minus March, 1; the day
// within the month does not count, so 31 March is still at offset 0.
TEST_F(HookFormTest, ALinkedHookKeepsTheSelectionsDistanceFromItsReference) {
  const struct {
    const char* Name;
    bool Selected;
    TDateTime SelectionBegin, SelectionEnd;
    int Offset0, Offset1;
  } cases[] = {
      {"selection at the reference", true, HookAt(2024, 3, 1), HookAt(2024, 3, 31), 0, 0},
      {"one month later", true, HookAt(2024, 4, 1), HookAt(2024, 4, 30), 1, 1},
      {"two months earlier to one later", true, HookAt(2024, 1, 1), HookAt(2024, 4, 30), -2, 1},
      // Without a selection there is no distance: never offsets from a zero date.
      {"no selection", false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSTimeSet& timeSet = *Request().PrimaryScenery()->TimeSet;
    // The time set is shared by all the cases, so the one without a selection has to clear what
    // the earlier ones left.
    if (c.Selected) timeSet.SetSelection(c.SelectionBegin, c.SelectionEnd, false);
    else timeSet.Clear();
    // Checks the starting point before the dialog opens; a selection that was not taken would make
    // offsets of 0 look right for the wrong reason.
    ASSERT_EQ(timeSet.Flags.Contains(TSTimeSetFlag::tsfSelected), c.Selected);
    TfrmScriptedHook dialog;
    Run(dialog, [&](TfrmScriptedHook& d) {
      d.framePrimaryHook->rbLinked->click();
      SetFixedReference(*d.framePrimaryHook->frameBeginHookReference, HookAt(2024, 3, 1));
    });
    EXPECT_TRUE(dialog.Passed) << Shown().join(u'\n').toStdString();
    const TSHook& hook = *Request().Hook(0);
    EXPECT_EQ(hook.Kind, TSHookKind::hkLinked);
    EXPECT_EQ(hook.LinkedOffsets[0], c.Offset0);
    EXPECT_EQ(hook.LinkedOffsets[1], c.Offset1);
    // No period is picked in the script: the link takes the request's scale, the month set in
    // SetUp.
    EXPECT_EQ(hook.LinkedPeriod, f.Month);
    // One reference for both ends: the end's is a copy of the beginning's.
    EXPECT_TRUE(hook.HookReferences[1]->IsEqual(hook.HookReferences[0].get()));
    EXPECT_EQ(hook.HookReferences[0]->Kind, TSHookReferenceKind::hrkFixed);
  }
}

// Each reference is valid by itself, 1 May for the beginning and 1 April for the end; the refusal
// comes from comparing them, which needs the second reference to be switched on.
TEST_F(HookFormTest, DistinctReferencesMustNotBeReversed) {
  TfrmScriptedHook dialog;
  Run(dialog, [&](TfrmScriptedHook& d) {
    TSHookFrame& frame = *d.framePrimaryHook;
    frame.rbParametric->click();
    // Shows the second tab and renames the first from "Riferimento" to "Riferimento inizio"; until
    // then the end has no controls of its own to set.
    frame.cbDistinctHookReferences->click();
    EXPECT_TRUE(frame.pcHookReferences->isTabVisible(1));
    EXPECT_EQ(frame.pcHookReferences->tabText(0), u"Riferimento inizio"_s);
    SetFixedReference(*frame.frameBeginHookReference, HookAt(2024, 5, 1));
    SetFixedReference(*frame.frameEndHookReference, HookAt(2024, 4, 1));
  });
  EXPECT_FALSE(dialog.Passed);
  // The whole list is compared, so a second message after the refusal would fail too.
  EXPECT_EQ(Shown(), QStringList{Text(9830)});
}

TEST_F(HookFormTest, TheReferenceControlsFollowTheirRules) {
  TfrmScriptedHook dialog;
  // Cancel closes the dialog, since the controls are left in half-filled states that Ok would have
  // to check.
  dialog.PressOk = false;
  Run(dialog, [&](TfrmScriptedHook& d) {
    TSHookFrame& frame = *d.framePrimaryHook;
    TSHookReferenceFrame& ref = *frame.frameBeginHookReference;
    frame.rbManual->click();
    // A manual selection has its own dates and needs no reference, so the reference controls are
    // off and the single tab has the plain title.
    EXPECT_FALSE(ref.rbParametric->isEnabled());
    EXPECT_FALSE(frame.cbDistinctHookReferences->isEnabled());
    EXPECT_FALSE(frame.pcHookReferences->isTabVisible(1));
    EXPECT_EQ(frame.pcHookReferences->tabText(0), u"Riferimento"_s);
    frame.rbParametric->click();
    // A parametric selection lists the scale periods and picks the request's own.
    EXPECT_TRUE(frame.cmbParametricPeriod0->isEnabled());
    EXPECT_EQ(frame.cmbParametricPeriod0->currentData().value<void*>(), static_cast<void*>(f.Month));
    ref.rbParametric->click();
    EXPECT_EQ(ref.cmbParametric->currentIndex(), 0);
    EXPECT_EQ(ref.cmbParametric->currentText(), u"Inizio"_s);
    EXPECT_EQ(ref.cmbFunctionPeriodScale->currentData().toInt(), int(Ord(TSPeriodScale::ps12Months)));
    EXPECT_EQ(ref.cmbFunctionPeriodScale->currentText(), u"Anno corrente"_s);
    // isHidden reads the widget's own state, whereas isVisible would also be false whenever the
    // dialog itself is not on screen.
    EXPECT_TRUE(ref.dtpFixedDate->isHidden());
    ref.cmbParametric->setCurrentIndex(ref.cmbParametric->findData(HookFixedDateItem));
    EXPECT_FALSE(ref.dtpFixedDate->isHidden());
    EXPECT_TRUE(ref.cmbFunctionPeriodScale->isHidden());
    // The bound has to be set explicitly, as Qt's default minimum for a date field is in 1752.
    EXPECT_EQ(ref.dtpFixedDate->minimumDate(), QDate(1601, 1, 1));
    // The offset: on shows 0 a year, off clears both.
    ref.cbOffset->click();
    EXPECT_EQ(ref.txtOffset->text(), u"0"_s);
    EXPECT_EQ(ref.cmbOffsetPeriodScale->currentData().toInt(), int(Ord(TSPeriodScale::ps12Months)));
    // The second click takes the tick away again: the text is emptied and the unit goes back to
    // -1, no item, so that no old offset stays behind a disabled field.
    ref.cbOffset->click();
    EXPECT_TRUE(ref.txtOffset->text().isEmpty());
    EXPECT_EQ(ref.cmbOffsetPeriodScale->currentIndex(), -1);
    EXPECT_FALSE(ref.txtOffset->isEnabled());
  });
}

TEST_F(HookFormTest, ATimeProtectedRequestDisablesOkAndTheValues) {
  // The protection is set before the dialog exists, so that it opens already locked.
  Request().ProtectionKinds.Include(TSProtectionKind::prkRequestTime);
  TfrmScriptedHook dialog;
  // Ok cannot be tried here: the script calls pbOkClick directly, which does not depend on the
  // button being enabled.
  dialog.PressOk = false;
  Run(dialog, [&](TfrmScriptedHook& d) {
    // Called by hand, ahead of the check on the Ok button's state.
    d.Activate();
    EXPECT_FALSE(d.pbOk->isEnabled());
    TSHookFrame& frame = *d.framePrimaryHook;
    EXPECT_FALSE(frame.CanModify());
    // The list's type is spelled out because the controls are of different classes, from which a
    // common pointer type could not be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{frame.rbManual, frame.rbLinked, frame.rbParametric,
                                                            frame.dtpSelectionBeginDateTime, frame.cbDistinctHookReferences})
      EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  });
  Request().ProtectionKinds.Exclude(TSProtectionKind::prkRequestTime);
}

// The cancelled run comes first, while the frame's log is still empty; the accepted one then
// starts from the hook that Cancel restored.
TEST_F(HookFormTest, OkMovesTheSelectionAndCancelRestoresTheHooks) {
  // In this period mode the dialog has a secondary hook, and with it the second tab.
  Request().PeriodMode = TSPeriodMode::pmCustom;
  // A reference to the request's live hook, which the dialog edits; the copy taken below is what
  // it is compared with after Cancel.
  TSHook& hook = *Request().Hook(0);
  hook.Kind = TSHookKind::hkManual;
  hook.SelectionBeginDateTime = HookAt(2024, 1, 1);
  hook.SelectionEndDateTime = HookAt(2024, 1, 31, 23, 59, 59);
  TSHook before;
  before.Assign(&hook);

  TfrmScriptedHook cancelled;
  cancelled.PressOk = false;
  Run(cancelled, [&](TfrmScriptedHook& d) {
    EXPECT_TRUE(d.HasSecondaryHook());
    EXPECT_TRUE(d.pcHook->isTabVisible(1));
    d.framePrimaryHook->rbManual->click();
    SetHookPicker(d.framePrimaryHook->dtpSelectionBeginDateTime, HookAt(2024, 5, 1));
    SetHookPicker(d.framePrimaryHook->dtpSelectionEndDateTime, HookAt(2024, 5, 31, 23, 59, 59));
    EXPECT_TRUE(d.CheckData());  // writes the hook, which Cancel must undo
  });
  // The script had already written May into the hook through CheckData, so equality with the
  // January copy proves a real restore and not merely that nothing was written.
  EXPECT_TRUE(hook.IsEqual(&before));
  EXPECT_TRUE(Frame.Calls.isEmpty());

  TfrmScriptedHook accepted;
  Run(accepted, [&](TfrmScriptedHook& d) {
    // The manual mode is not clicked here: it comes from the hook's own kind, which Cancel has
    // just put back.
    SetHookPicker(d.framePrimaryHook->dtpSelectionBeginDateTime, HookAt(2024, 5, 1));
    SetHookPicker(d.framePrimaryHook->dtpSelectionEndDateTime, HookAt(2024, 5, 31, 23, 59, 59));
  });
  ASSERT_TRUE(accepted.Passed) << Shown().join(u'\n').toStdString();
  const TSTimeSet& timeSet = *Request().PrimaryScenery()->TimeSet;
  EXPECT_TRUE(timeSet.Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_NEAR(timeSet.SelectionBeginDateTime(), HookAt(2024, 5, 1), 1e-8);
  // Looks for this one refresh and leaves room for others, whose number and order are not part of
  // the rule.
  EXPECT_TRUE(Frame.Calls.contains(u"PeriodSlideSelections"_s));
  Request().PeriodMode = TSPeriodMode::pmSimple;
}

// On the demo, a parametric hook on the closing day selects the month of the date the
// demo's hook-day table holds for it.
TEST(HookFormDemo, AParametricHookOnTheClosingDaySelectsItsMonth) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  // The date as the database holds it, read by its own client.
  QProcess client;
  // A separate python3 process, which must be on the machine, reads the table with its own SQLite
  // module, so the expected date does not pass through the code under test. The first ten
  // characters are the yyyy-mm-dd part.
  client.start(u"python3"_s, {u"-c"_s,
                              u"import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("
                              "\"SELECT substr(DAT_HOOKDAY,1,10) FROM ENV_HOOKDAYS WHERE COD_HOOKDAY='CHIUSURA'\")"
                              ".fetchone()[0])"_s,
                              DemoDatabasePath(SQLiteHome().Demo())});
  ASSERT_TRUE(client.waitForFinished(60000));
  // print ends its line with a newline, which trimmed removes before the ISO parse. A missing row
  // makes the script fail with nothing printed, and the invalid date is then reported with the
  // client's error text.
  const QDate closing = QDate::fromString(QString::fromUtf8(client.readAllStandardOutput()).trimmed(), Qt::ISODate);
  ASSERT_TRUE(closing.isValid()) << client.readAllStandardError().toStdString();

  TfrmScriptedHook dialog;
  // The steps are assigned directly, because Run belongs to the other fixture and would open the
  // dialog on its stand-alone frame instead of the designer's.
  dialog.Steps = [](TfrmScriptedHook& d) { ChooseParametricOnTheMonthlyClosing(d, TSPeriodScale::psMonth); };
  ASSERT_EQ(dialog.Open(designer.Frame), TSModalResult::mrOk) << designer.Ui.DialogTexts().join(u'\n').toStdString();
  const TSHook& hook = *designer.Request().Hook(0);
  EXPECT_EQ(hook.Kind, TSHookKind::hkParametric);
  // The script picked the day by its displayed name; this ties it to the code that the SQL above
  // looked up.
  EXPECT_EQ(hook.HookReferences[0]->HookDay->GetCode(), u"CHIUSURA"_s);
  const TSTimeSet& timeSet = *designer.Request().PrimaryScenery()->TimeSet;
  ASSERT_TRUE(timeSet.Flags.Contains(TSTimeSetFlag::tsfSelected));
  // The closing day decides the month and not the ends: a closing on 17 May would give 1 May to 31
  // May. daysInMonth also covers February in leap years.
  EXPECT_EQ(ToQDate(timeSet.SelectionBeginDate()), QDate(closing.year(), closing.month(), 1));
  EXPECT_EQ(ToQDate(timeSet.SelectionEndDate()), QDate(closing.year(), closing.month(), closing.daysInMonth()));
}

// A comparison with the previous period names the scale in force: a hook whose periods
// change the scale renames the scenery on the design page as the dialog closes.
TEST(HookFormDemo, TheSceneryNamesTheScaleTheHookChose) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  TSRequest& request = designer.Request();
  TSPeriod* month = nullptr;
  for (TSObject* item : request.ScalePeriods)
    if (static_cast<TSPeriod*>(item)->PeriodScale == TSPeriodScale::psMonth) month = static_cast<TSPeriod*>(item);
  ASSERT_NE(month, nullptr);
  // The scale has to be the month before the comparison is set up, because the caption is built
  // from the scale in force.
  request.SetScalePeriod(month);
  ASSERT_TRUE(request.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmPrevious, nullptr));
  // The caption is renewed on the request first and then shown by the frame; the other way round
  // the label would keep the old text.
  request.UpdateSceneryCaption();
  designer.Frame->UpdateSceneryLabel();
  ASSERT_EQ(designer.Frame->lblScenery->text(), u"Confronto con mese precedente"_s);

  TfrmScriptedHook dialog;
  dialog.Steps = [](TfrmScriptedHook& d) { ChooseParametricOnTheMonthlyClosing(d, TSPeriodScale::ps3Months); };
  ASSERT_EQ(dialog.Open(designer.Frame), TSModalResult::mrOk) << designer.Ui.DialogTexts().join(u'\n').toStdString();
  ASSERT_EQ(request.GetScalePeriod()->PeriodScale, TSPeriodScale::ps3Months);
  // The test does not refresh the label after the dialog, so the new name, "trimestre" instead of
  // "mese", can only come from the dialog's own closing.
  EXPECT_EQ(designer.Frame->lblScenery->text(), u"Confronto con trimestre precedente"_s);
}

}  // namespace
}  // namespace ulmaro::test

namespace ulmaro::test {
namespace {

// The dialog's dates and the calendars that drop down from them name months and days as the
// program's own formats do (Italian unless the program is set otherwise) on a machine whose
// language is English: a format with month names shows the program's names and reads them.
TEST_F(HookFormTest, TheDatesFollowTheProgramsFormatsOnAnEnglishMachine) {
  // A copy of the default locale, put back at the end. The assertions in the script return from
  // the lambda alone, so the restoring lines are still reached when one of them fails.
  const QLocale machine;
  // A new default reaches only QLocale objects made afterwards, so it is set before any dialog is
  // constructed.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const int programLocale = Product().LocaleID();
  const TFormatSettings programFormats = Product().FormatSettings;
  struct Case {
    int LocaleId;
    QString Shown, Month, Typed;
    QStringList Days;
  };
  const Case cases[] = {
      {LocaleItalian, u"03 gennaio 2011"_s, u"gennaio"_s, u"15 febbraio 2011"_s,
       {u"lun"_s, u"mar"_s, u"mer"_s, u"gio"_s, u"ven"_s, u"sab"_s, u"dom"_s}},
      {LocaleEnglishUK, u"03 January 2011"_s, u"january"_s, u"15 February 2011"_s,
       {u"mon"_s, u"tue"_s, u"wed"_s, u"thu"_s, u"fri"_s, u"sat"_s, u"sun"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.LocaleId);
    Product().SetLocaleID(c.LocaleId);
    // Set after the locale, so that a change of locale cannot replace it, and before the dialog is
    // constructed. The four m's ask for the full month name.
    Product().FormatSettings.ShortDateFormat = u"dd mmmm yyyy"_s;
    TfrmScriptedHook dialog;
    dialog.PressOk = false;
    Run(dialog, [&c](TfrmScriptedHook& d) {
      d.framePrimaryHook->rbManual->click();
      for (QDateTimeEdit* picker : {d.framePrimaryHook->dtpSelectionBeginDateTime,
                                    d.framePrimaryHook->dtpSelectionEndDateTime}) {
        SCOPED_TRACE(picker->objectName().toStdString());
        picker->setDate(QDate(2011, 1, 3));
        EXPECT_EQ(picker->text(), c.Shown);
        QCalendarWidget* calendar = picker->calendarWidget();
        ASSERT_NE(calendar, nullptr);
        // The calendar is never dropped down here, so its page is moved to January 2011 by hand
        // before the month is read.
        calendar->setSelectedDate(QDate(2011, 1, 3));
        // These are the object names Qt gives to the calendar's inner widgets; should they differ,
        // findChild returns null and the assertion stops the script before the pointer is used.
        const auto* month = calendar->findChild<QToolButton*>(u"qt_calendar_monthbutton"_s);
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->text().toLower(), c.Month);
        const auto* view = calendar->findChild<QTableView*>(u"qt_calendar_calendarview"_s);
        ASSERT_NE(view, nullptr);
        QStringList days;
        // Row 0 of the calendar's model holds the day names. The column for week numbers has an
        // empty text there, which is removed below, and the comparison then also fixes Monday as
        // the first day.
        for (int column = 0; column < view->model()->columnCount(); ++column)
          days << view->model()->index(0, column).data().toString().toLower();
        days.removeAll(QString());
        EXPECT_EQ(days, c.Days);
        // A month typed by its name as the field shows them is read.
        picker->setFocus();
        // With everything selected, the typed date replaces the old one, and Tab ends the entry.
        // The field held January before, so month 2 can only come from reading "febbraio" or
        // "February".
        picker->selectAll();
        QTest::keyClicks(picker, c.Typed);
        QTest::keyClick(picker, Qt::Key_Tab);
        EXPECT_EQ(picker->date().month(), 2) << picker->text().toStdString();
      }
      // The reference's fixed date keeps its numeric form; its calendar speaks as the others.
      QDateTimeEdit* fixed = d.framePrimaryHook->frameBeginHookReference->dtpFixedDate;
      fixed->setDate(QDate(2011, 1, 3));
      EXPECT_EQ(fixed->text(), u"03/01/2011"_s);
      fixed->calendarWidget()->setSelectedDate(QDate(2011, 1, 3));
      const auto* month = fixed->calendarWidget()->findChild<QToolButton*>(u"qt_calendar_monthbutton"_s);
      ASSERT_NE(month, nullptr);
      EXPECT_EQ(month->text().toLower(), c.Month);
    });
  }
  // The locale goes back first and the saved formats after it, so that the formats end exactly as
  // they were, whatever the change of locale does to them.
  Product().SetLocaleID(programLocale);
  Product().FormatSettings = programFormats;
  QLocale::setDefault(machine);
}

}  // namespace
}  // namespace ulmaro::test
