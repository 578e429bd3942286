// Status bar panels, progress stepping and the main window's place.
#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "foundation/guiservices.h"
#include "gui/resources.h"
#include "gui/statusbar.h"

using namespace Qt::StringLiterals;

namespace {

// Checks the status bar helpers, the main window's placement and the gradient combo's painting on
// real widgets. The panel tests register a shown bar as the main status bar, so the global status
// calls act on it, and unregister it afterwards. The window tests derive what they expect from the
// primary screen's work area, so they need a screen but no particular resolution.
TEST(ProgressBar, MovesInWholeSteps) {
  QProgressBar bar;
  bar.setMinimum(0);
  SetProgressBarMax(&bar, 100);
  // Set after SetProgressBarMax, which derives a step of its own: 100 / 50 would give 2, and
  // position 3 would then already move the bar.
  bar.setProperty("step", 5);
  bar.setValue(0);
  const struct {
    int Position;
    bool Moved;
    int Shown;
  } steps[] = {{0, false, 0}, {3, false, 0}, {7, true, 5}, {10, true, 10}};
  for (const auto& s : steps) {
    EXPECT_EQ(SetProgressBarPosition(&bar, s.Position), s.Moved) << s.Position;
    EXPECT_EQ(bar.value(), s.Shown);
    // The tag keeps the exact position even when the bar stands still: after 7 the bar shows 5 and
    // the tag holds 7.
    EXPECT_EQ(ProgressBarTag(&bar), s.Position);
  }
}

TEST(ProgressBar, StepIsAFiftiethOfTheRange) {
  QProgressBar bar;
  bar.setMinimum(0);
  SetProgressBarMax(&bar, 24);
  // 24 / 50 is 0 in whole numbers, so the step is held at 1 at least.
  EXPECT_EQ(ProgressBarStep(&bar), 1);
  SetProgressBarMax(&bar, 1000);
  EXPECT_EQ(ProgressBarStep(&bar), 20);
}

class StatusPanels : public testing::Test {
 protected:
  void SetUp() override {
    Bar.resize(800, 24);
    Bar.show();
    SetMainStatusBar(&Bar);
    UpdateStatusBarHeight();
  }
  void TearDown() override {
    // The global must let go of Bar here, because the fixture destroys it right after.
    SetMainStatusBar(nullptr);
    SetStatusText({});
  }
  TSStatusBar Bar;
};

TEST_F(StatusPanels, IndicatorPanelHasRoomForOneIconAtLeast) {
  UpdateStatusIndicators(0);
  const int icon = Bar.Images()->Width();
  EXPECT_EQ(Bar.PanelWidth(3), 2 + (icon + 2));
  UpdateStatusIndicators(0b0000111);
  // Three bits are set, so with icons 16 wide the panel takes 2 + 18 * 3 = 56.
  EXPECT_EQ(Bar.PanelWidth(3), 2 + (icon + 2) * 3);
  int others = 0;
  for (int i = 2; i < Bar.PanelCount(); ++i) others += Bar.PanelWidth(i);
  EXPECT_EQ(Bar.PanelWidth(1), Bar.width() - others);
}

TEST_F(StatusPanels, SameTextAndIndicatorsRepaintOnce) {
  SetStatusText(u"Utente: admin"_s);
  // Read after the text is set, so the text's own repaint is not counted.
  const int before = Bar.RepaintCount();
  UpdateStatusIndicators(0b10);
  UpdateStatusIndicators(0b10);
  EXPECT_EQ(Bar.RepaintCount(), before + 1);
  EXPECT_EQ(Bar.PanelText(6), u"Utente: admin"_s);
}

TEST(MainFormPosition, GoneMonitorOrTinyRectangleGivesTheDefaultMaximised) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  // A margin of 5% on each side: a work area 1920 wide gives dx 96 and a default rectangle 1728
  // wide.
  const int dx = static_cast<int>(work.width() * 0.05), dy = static_cast<int>(work.height() * 0.05);
  for (const TSMainFormPosition& remembered :
       {TSMainFormPosition{5, 96, 0, QRect(10, 10, 500, 400)}, TSMainFormPosition{0, 96, 0, QRect(-100, -100, 120, 130)}}) {
    RememberedMainFormPosition() = remembered;
    QWidget window;
    ApplyMainFormPosition(&window);
    EXPECT_EQ(RememberedMainFormPosition().WindowState, 2);
    EXPECT_EQ(RememberedMainFormPosition().NormalRect, work.adjusted(dx, dy, -dx, -dy));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
  }
  RememberedMainFormPosition() = TSMainFormPosition{0, 96, 0, QRect(20, 20, 400, 300)};
  QWidget window;
  ApplyMainFormPosition(&window);
  EXPECT_EQ(window.geometry(), QRect(20, 20, 400, 300).intersected(work));
  // The remembered position outlives this test, so it is put back for the next one.
  RememberedMainFormPosition().Reset();
}

TEST(DpiChange, SizeableFormShrinksToTheWorkArea) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget form;
  form.setGeometry(5, 6, work.width() + 300, work.height() + 300);
  form.show();
  ApplyMonitorDpiChange(&form, 96, 144, QRect());
  EXPECT_EQ(form.geometry().size(), QSize(work.width() - 16, work.height() - 16));
  QWidget fixed;
  // Equal minimum and maximum sizes mark a form that cannot be resized; going from 96 to 144 must
  // not scale it.
  fixed.setFixedSize(100, 80);
  fixed.show();
  ApplyMonitorDpiChange(&fixed, 96, 144, QRect());
  EXPECT_EQ(fixed.size(), QSize(100, 80));
}

}  // namespace

namespace {

TEST(GradientKindItem, DisabledComboDrawsNothing) {
  QComboBox combo;
  combo.addItem(u"Da sinistra a destra"_s, 0);
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  {
    QPainter painter(&image);
    combo.setEnabled(false);
    DrawGradientKindItem(&combo, painter, 0, image.rect(), RGBToColor(0, 0, 0), RGBToColor(255, 255, 255));
  }
  EXPECT_EQ(image.pixel(20, 10), QColor(Qt::magenta).rgb());
  {
    QPainter painter(&image);
    combo.setEnabled(true);
    // Undrawn pixels would both still be magenta, with red 255, and the comparison below would
    // fail.
    DrawGradientKindItem(&combo, painter, 0, image.rect(), RGBToColor(0, 0, 0), RGBToColor(255, 255, 255));
  }
  EXPECT_LT(qRed(image.pixel(1, 10)), qRed(image.pixel(38, 10)));  // dark to light, left to right
  EXPECT_TRUE(LightPanelColor().isValid());
}

}  // namespace
