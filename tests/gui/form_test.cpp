// The base form: default bounds, bounds remembered per class, update-bar requests.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "foundation/hourglass.h"
#include "gui/form.h"
#include "gui/frame.h"

namespace {

class TfrmSizeable : public TfrmForm {
 public:
  int UpdateBarCalls = 0;
  void UpdateBar() override { ++UpdateBarCalls; }
};
class TfrmOtherSizeable : public TfrmForm {};
class TfrmDesignedSize : public TfrmForm {
 public:
  // A ratio of 0 means that this dimension is not derived from the work area; the form keeps the
  // size it was given by resize().
  double DefaultHeightRatio() const override { return 0; }
  double DefaultWidthRatio() const override { return 0; }
};
class TfrmFixed : public TfrmForm {
 public:
  TfrmFixed() { SetBorderStyle(TSBorderStyle::bsDialog); }
};

class FormBounds : public testing::Test {
 protected:
  // The remembered bounds are static and shared by all forms of a class. Clearing them before and
  // after each test keeps one test's closed windows from placing the next one's.
  void SetUp() override { TfrmForm::ClearFormBounds(); }
  void TearDown() override { TfrmForm::ClearFormBounds(); }
  QRect Work() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(FormBounds, FirstSizeableWindowTakesEightTenthsOfTheWorkAreaCentred) {
  TfrmSizeable form;
  form.show();
  const QRect work = Work();
  // Rounded, not truncated: a work area 1366 wide gives 1092.8 and so 1093. The 273 pixels left
  // over are halved in integers, which puts the window 136 from the left edge.
  const int w = qRound(work.width() * 0.8), h = qRound(work.height() * 0.8);
  EXPECT_EQ(form.geometry(), QRect(work.left() + (work.width() - w) / 2, work.top() + (work.height() - h) / 2, w, h));
}

TEST_F(FormBounds, ZeroRatiosKeepTheDesignedSizeCentred) {
  TfrmDesignedSize form;
  form.resize(300, 200);
  form.show();
  const QRect work = Work();
  EXPECT_EQ(form.geometry(), QRect(work.left() + (work.width() - 300) / 2, work.top() + (work.height() - 200) / 2, 300, 200));
}

TEST_F(FormBounds, NextWindowOfTheClassOpensWhereTheLastClosed) {
  const QRect moved(40, 30, 320, 240);
  {
    // The inner scope destroys this form as well as closing it, so the second one can only get its
    // rectangle from the store kept per class.
    TfrmSizeable form;
    form.show();
    form.setGeometry(moved);
    form.close();
  }
  TfrmSizeable again;
  again.show();
  EXPECT_EQ(again.geometry(), moved);
  TfrmOtherSizeable other;  // another class keeps its defaults
  other.show();
  EXPECT_NE(other.geometry(), moved);
}

TEST_F(FormBounds, FixedDialogRemembersOnlyItsPosition) {
  {
    TfrmFixed form;
    form.resize(200, 100);
    form.show();
    // Moves and resizes at once. Of these four numbers only 50 and 60 may come back; 400 by 300
    // must be forgotten.
    form.setGeometry(50, 60, 400, 300);
    form.close();
  }
  TfrmFixed again;
  // The new form brings its own 200 by 100, and showing it must combine that size with the
  // remembered position.
  again.resize(200, 100);
  again.show();
  EXPECT_EQ(again.geometry(), QRect(50, 60, 200, 100));
}

TEST_F(FormBounds, RememberedRectangleOffTheCallingMonitorIsDropped) {
  TfrmSizeable form;
  form.show();
  // AcquireFormBounds returns a reference to the stored entry, so this assignment changes the
  // remembered rectangle itself, not a copy.
  TfrmForm::AcquireFormBounds(form).BoundsRect = QRect(-5000, -5000, 100, 100);
  form.close();
  // Closed off the monitor: no longer follows the calling form, kept as it is.
  const TSFormBounds* bounds = TfrmForm::FindFormBounds(form);
  // An ASSERT, because the rest of the test relies on the class having an entry once its form has
  // closed.
  ASSERT_NE(bounds, nullptr);
  TfrmSizeable again;
  TSFormBounds& entry = TfrmForm::AcquireFormBounds(again);
  // The entry has to follow the calling form and also lie off its monitor for the next
  // AcquireFormBounds to rebuild it, so both fields are set by hand.
  entry.FollowCallingForm = true;
  entry.BoundsRect = QRect(-5000, -5000, 100, 100);
  // Following the calling form and not on its monitor: made again from the defaults.
  EXPECT_EQ(TfrmForm::AcquireFormBounds(again).BoundsRect, again.GetDefaultBounds());
}

TEST_F(FormBounds, ShowingClearsFormChangedAndRunsUpdateBar) {
  TfrmSizeable form;
  form.SetFormChanged(true);
  // Taken after SetFormChanged, so an update caused by that call is not credited to show().
  const int before = form.UpdateBarCalls;
  form.show();
  EXPECT_FALSE(form.FormChanged());
  EXPECT_GT(form.UpdateBarCalls, before);
  QEvent request(UpdateBarEventType);
  // sendEvent delivers before it returns, unlike postEvent, so the count is final on the next
  // line. Showing and this request together account for exactly two updates.
  QCoreApplication::sendEvent(&form, &request);
  EXPECT_EQ(form.UpdateBarCalls, before + 2);
}

TEST(FormMenus, EditFieldsGetTheSharedMenuAndFramesLoseTheTabStop) {
  TfrmSizeable form;
  auto* layout = new QVBoxLayout(&form);
  auto* edit = new QLineEdit(&form);
  auto* own = new QLineEdit(&form);
  // This policy is chosen before the form is shown. Showing must give the shared menu only to
  // fields still at their default and leave this one as it is.
  own->setContextMenuPolicy(Qt::NoContextMenu);
  auto* combo = new QComboBox(&form);
  auto* frame = new TSPrefsFrame(&form);
  // The casts give the braced list one element type; with four different pointer types the
  // range-for could not deduce it.
  for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(own), static_cast<QWidget*>(combo),
                     static_cast<QWidget*>(frame)})
    layout->addWidget(w);
  form.show();
  EXPECT_EQ(edit->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(combo->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(own->contextMenuPolicy(), Qt::NoContextMenu);
  EXPECT_EQ(frame->focusPolicy(), Qt::NoFocus);
}

}  // namespace

namespace {

class TSDensityFrame : public TSFrame {
 public:
  QList<QPair<int, int>> Changes;
  // Keeps every call with its arguments in order, so the test sees a repeated call or swapped
  // densities as well as a missing one.
  void UpdatePixelsPerInch(int AOld, int ANew) override { Changes.append({AOld, ANew}); }
};

TEST(FormDensity, FramesHearOfADensityChange) {
  TfrmForm form;
  auto* frame = new TSDensityFrame;
  frame->setParent(&form);
  // The two handlers are called by hand as a pair, before and after, with the same densities,
  // standing in for a move to another monitor.
  form.FormBeforeMonitorDpiChanged(96, 144);
  form.FormAfterMonitorDpiChanged(96, 144);
  EXPECT_EQ(frame->Changes, (QList<QPair<int, int>>{{96, 144}}));
  // Whatever wait the pair may begin must also be ended by it, or the wait cursor would stay on
  // after the change.
  EXPECT_EQ(HourGlassCount(), 0);
}

}  // namespace
