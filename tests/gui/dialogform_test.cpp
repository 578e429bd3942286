// The Apply protocol of input forms and the busy state around modal dialogs.
#include <QPushButton>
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
  int HourGlassDuringApply = -1;

  bool CheckData() override {
    Steps << u"check"_s;
    return CheckResult;
  }
  void InternalApply() override {
    Steps << u"apply"_s;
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
    Steps << u"canclose %1"_s.arg(AModalResult);
    return Closes;
  }
  bool UsesWaitCursor() const override { return Waits; }
};

TEST(InputForm, ApplyRunsTheStepsInOrder) {
  TfrmRecordingForm form;
  EXPECT_TRUE(form.Apply());
  EXPECT_EQ(form.Steps, QStringList({u"check"_s, u"apply"_s, u"needs"_s, u"prepare"_s, u"update"_s}));
}

TEST(InputForm, FailedCheckWritesNothingAndKeepsTheDialogOpen) {
  TfrmRecordingForm form;
  form.CheckResult = false;
  form.pbOk->click();
  EXPECT_EQ(form.Steps, QStringList({u"check"_s}));
  EXPECT_EQ(form.result(), TSModalResult::mrNone);
}

TEST(InputForm, WithoutApplicationOkWritesButNeitherPreparesNorRefreshes) {
  TfrmRecordingForm form;
  form.Needs = false;
  form.pbOk->click();
  EXPECT_EQ(form.Steps, QStringList({u"check"_s, u"apply"_s, u"needs"_s, u"canclose 1"_s}));
  EXPECT_EQ(form.result(), TSModalResult::mrOk);
}

TEST(InputForm, RefusedCloseAppliesButStaysOpen) {
  TfrmRecordingForm form;
  form.Closes = false;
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
  ASSERT_EQ(HourGlassCount(), 0);
  form.pbOk->click();
  EXPECT_EQ(form.HourGlassDuringApply, 2);  // Ok's wait and Apply's own
  EXPECT_EQ(HourGlassCount(), 0);
  EXPECT_EQ(form.result(), TSModalResult::mrNone);
  ASSERT_EQ(ui.Dialogs.size() + ui.QueuedSignals > 0, true);  // reported, not swallowed
}

// A dialog whose modal loop is scripted.
class TfrmScriptedDialog : public TfrmDialogForm {
 public:
  std::function<int()> Loop;
  int RunModalLoop() override { return Loop(); }
};

TEST(DialogForm, ShowsTheNormalCursorAndRestoresTheCallersWait) {
  BeginHourGlass();
  BeginHourGlass();
  InstallHourglassHook();
  TfrmScriptedDialog dialog;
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
  RemoveHourglassHook();
  EndHourGlass();
  EndHourGlass();
}

TEST(DialogForm, RestoresTheWaitAlsoWhenTheLoopFails) {
  BeginHourGlass();
  InstallHourglassHook();
  TfrmScriptedDialog dialog;
  dialog.Loop = []() -> int { throw std::runtime_error("loop failed"); };
  EXPECT_THROW(dialog.ShowModal(), std::runtime_error);
  EXPECT_EQ(HourGlassCount(), 1);
  EXPECT_TRUE(HourglassHookInstalled());
  RemoveHourglassHook();
  EndHourGlass();
}

}  // namespace
