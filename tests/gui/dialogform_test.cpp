// The Apply protocol of input forms, the busy state around modal dialogs, and the dialog border.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/hourglass.h"
#include "gui/dialogform.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;

namespace {

// Records each step of the protocol in order; each step can be told to fail.
class TfrmRecordingForm : public TfrmInputForm {
 public:
  QStringList Steps;
  bool CheckResult = true;
  bool Needs = true;
  bool Closes = true;
  bool Waits = false;
  bool ThrowInApply = false;
  // Starts at -1, which no real count can be, so a test whose InternalApply was not reached cannot
  // pass for one that ran with a count of zero.
  int HourGlassDuringApply = -1;

  bool CheckData() override {
    Steps << u"check"_s;
    return CheckResult;
  }
  void InternalApply() override {
    Steps << u"apply"_s;
    // Read before the throw below, so a failing apply still leaves its count behind for the test.
    HourGlassDuringApply = HourGlassCount();
    if (ThrowInApply) throw std::runtime_error("write failed");
  }
  bool NeedsApplication() override {
    Steps << u"needs"_s;
    return Needs;
  }
  void PrepareApplication() override { Steps << u"prepare"_s; }
  void UpdateApplication() override { Steps << u"update"_s; }
  bool CanCloseWith(int AModalResult) override {
    // The modal result becomes part of the entry, so an OK click reads "canclose 1" and a test can
    // tell which button asked.
    Steps << u"canclose %1"_s.arg(AModalResult);
    return Closes;
  }
  bool UsesWaitCursor() const override { return Waits; }
};

TEST(InputForm, ApplyRunsTheStepsInOrder) {
  TfrmRecordingForm form;
  // Apply is called directly here, so no "canclose" entry follows: that question belongs to the OK
  // button, not to the protocol itself.
  EXPECT_TRUE(form.Apply());
  EXPECT_EQ(form.Steps, QStringList({u"check"_s, u"apply"_s, u"needs"_s, u"prepare"_s, u"update"_s}));
}

TEST(InputForm, FailedCheckWritesNothingAndKeepsTheDialogOpen) {
  TfrmRecordingForm form;
  form.CheckResult = false;
  // click() runs the button's handler before it returns, even on a form that is not shown, so the
  // steps and the result can be read on the next lines.
  form.pbOk->click();
  EXPECT_EQ(form.Steps, QStringList({u"check"_s}));
  EXPECT_EQ(form.result(), TSModalResult::mrNone);
}

TEST(InputForm, WithoutApplicationOkWritesButNeitherPreparesNorRefreshes) {
  TfrmRecordingForm form;
  form.Needs = false;
  form.pbOk->click();
  // A false answer from NeedsApplication skips "prepare" and "update" only. The data is already
  // written by then, and the form is still asked whether it may close.
  EXPECT_EQ(form.Steps, QStringList({u"check"_s, u"apply"_s, u"needs"_s, u"canclose 1"_s}));
  EXPECT_EQ(form.result(), TSModalResult::mrOk);
}

TEST(InputForm, RefusedCloseAppliesButStaysOpen) {
  TfrmRecordingForm form;
  form.Closes = false;
  // Shown first, because isVisible() would be false for an unshown form and could not tell a
  // refused close from a completed one.
  form.show();
  form.pbOk->click();
  EXPECT_TRUE(form.Steps.contains(u"update"_s));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.result(), TSModalResult::mrNone);
}

TEST(InputForm, CancelRunsNoStep) {
  TfrmRecordingForm form;
  form.pbCancel->click();
  EXPECT_TRUE(form.Steps.isEmpty());
  EXPECT_EQ(form.result(), TSModalResult::mrCancel);
}

TEST(InputForm, WaitCursorIsBackAfterAFailingApply) {
  ulmaro::test::TSScriptedMessageUI ui;
  TfrmRecordingForm form;
  form.Waits = true;
  form.ThrowInApply = true;
  // The count is global to the program. The test stops here if something earlier left a wait open,
  // since the numbers below would then be off.
  ASSERT_EQ(HourGlassCount(), 0);
  form.pbOk->click();
  EXPECT_EQ(form.HourGlassDuringApply, 2);  // Ok's wait and Apply's own
  EXPECT_EQ(HourGlassCount(), 0);
  EXPECT_EQ(form.result(), TSModalResult::mrNone);
  // The addition binds tighter than the comparison, so either a recorded dialog or a queued signal
  // is enough to count as a report.
  ASSERT_EQ(ui.Dialogs.size() + ui.QueuedSignals > 0, true);  // reported, not swallowed
}

// A dialog whose modal loop is scripted.
class TfrmScriptedDialog : public TfrmDialogForm {
 public:
  // Must be set before ShowModal: calling an empty std::function throws std::bad_function_call.
  std::function<int()> Loop;
  int RunModalLoop() override { return Loop(); }
};

TEST(DialogForm, ShowsTheNormalCursorAndRestoresTheCallersWait) {
  // Two nested waits, so that restoring has to bring back the exact count of 2 and not merely turn
  // a wait cursor on again.
  BeginHourGlass();
  BeginHourGlass();
  InstallHourglassHook();
  TfrmScriptedDialog dialog;
  // This and the flag below start with values the checks reject, so a loop that was not run fails
  // the test.
  int countInside = -1;
  bool hookInside = true;
  dialog.Loop = [&] {
    countInside = HourGlassCount();
    hookInside = HourglassHookInstalled();
    return TSModalResult::mrOk;
  };
  EXPECT_EQ(dialog.ShowModal(), TSModalResult::mrOk);
  EXPECT_EQ(countInside, 0);
  EXPECT_FALSE(hookInside);
  EXPECT_EQ(HourGlassCount(), 2);
  EXPECT_TRUE(HourglassHookInstalled());
  // The hook and the count outlive this test, so each is undone here, with one EndHourGlass for
  // each BeginHourGlass.
  RemoveHourglassHook();
  EndHourGlass();
  EndHourGlass();
}

TEST(DialogForm, RestoresTheWaitAlsoWhenTheLoopFails) {
  BeginHourGlass();
  InstallHourglassHook();
  TfrmScriptedDialog dialog;
  // The return type has to be written out: a body that only throws deduces void, which does not
  // convert to std::function<int()>.
  dialog.Loop = []() -> int { throw std::runtime_error("loop failed"); };
  EXPECT_THROW(dialog.ShowModal(), std::runtime_error);
  // The single wait from before the dialog must be counted again after the exception, neither lost
  // at 0 nor doubled at 2.
  EXPECT_EQ(HourGlassCount(), 1);
  EXPECT_TRUE(HourglassHookInstalled());
  RemoveHourglassHook();
  EndHourGlass();
}

}  // namespace

namespace {

// A dialog as the program shows its login: a short caption behind which the window
// system writes the program's name.
TEST(DialogBorder, NoMinimiseOrMaximiseAndTheCaptionFitsWhereTheDialogCanWiden) {
  QGuiApplication::setApplicationDisplayName(u"Tolvar Ulmaro"_s);
  // The display name is global to the application. The destructor clears it on every way out,
  // including the early return of a failed ASSERT_TRUE.
  struct Restore {
    ~Restore() { QGuiApplication::setApplicationDisplayName(QString()); }
  } restore;
  TfrmInputForm dialog;
  dialog.setWindowTitle(u"Login a Demo"_s);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The flags are checked on the widget and on its native window handle. The handle exists only
  // once the dialog has been shown, so this has to come after show().
  for (const Qt::WindowFlags flags : {dialog.windowFlags(), dialog.windowHandle()->flags()}) {
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
  }
  QFont bold = dialog.font();
  bold.setBold(true);
  // The expected text is the window title, a dash and the display name, measured in bold because
  // title bars may draw it so and bold is usually the wider.
  EXPECT_GT(dialog.width(), QFontMetrics(bold).horizontalAdvance(u"Login a Demo \u2014 Tolvar Ulmaro"_s));
  dialog.close();

  // A caption longer than the screen takes nine tenths of it; a dialog of fixed width keeps it.
  TfrmInputForm wide;
  wide.setWindowTitle(QString(400, u'M'));
  wide.show();
  // Multiplied before dividing, as 9 / 10 alone is 0 in integers. A work area 1920 wide gives
  // 17280 / 10 = 1728.
  EXPECT_EQ(wide.width(), wide.screen()->availableGeometry().width() * 9 / 10);
  wide.close();
  TfrmInputForm fixed;
  fixed.setWindowTitle(u"Login a Demo"_s);
  // Sets both the minimum and the maximum width to 150, so showing the form must leave its width
  // alone whatever the caption needs.
  fixed.setFixedWidth(150);
  fixed.show();
  EXPECT_EQ(fixed.width(), 150);
}

}  // namespace
