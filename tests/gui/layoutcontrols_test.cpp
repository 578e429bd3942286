// The document tabs, the splitter with its attached control, the page control over
// hidden tabs and the gradient box.
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "foundation/color.h"
#include "gui/chrometabs.h"
#include "gui/gradientpaintbox.h"
#include "gui/pagecontrol.h"
#include "gui/splitter.h"

namespace ulmaro::test {
namespace {

// Exercises four widgets by sending them real or hand-built input events and then reading back
// indexes, geometry, visibility and painted pixels. The page control and tab strip tests build
// their widget on the stack, while the splitter tests share a fixture whose window stacks a body,
// a splitter and the panel that splitter controls. The gradient is painted into an image, so its
// colours can be checked column by column without a window. Where a check depends on layout,
// pending events are processed first.
TEST(PageControlTest, ArrowKeysSkipHiddenTabs) {
  TSPageControl pages;
  for (const char* name : {"uno", "due", "tre", "quattro"}) pages.addTab(new QWidget, QString::fromUtf8(name));
  pages.setTabVisible(1, false);
  pages.setTabVisible(3, false);
  pages.show();
  pages.setCurrentIndex(0);
  QTest::keyClick(pages.tabBar(), Qt::Key_Right);
  EXPECT_EQ(pages.currentIndex(), 2);
  // The last visible page: the right arrow is refused and the page stays.
  QTest::keyClick(pages.tabBar(), Qt::Key_Right);
  EXPECT_EQ(pages.currentIndex(), 2);
  // With page 2 current and page 3 hidden, argument 1 finds no page and the answer is -1, which is
  // why the key press above left the index alone.
  EXPECT_EQ(pages.NearestVisiblePage(1), -1);
  QTest::keyClick(pages.tabBar(), Qt::Key_Left);
  EXPECT_EQ(pages.currentIndex(), 0);
  QTest::keyClick(pages.tabBar(), Qt::Key_Left);
  EXPECT_EQ(pages.currentIndex(), 0);
  // A click lands on a visible tab only.
  QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(2).center());
  EXPECT_EQ(pages.currentIndex(), 2);
}

TEST(GradientPaintBoxTest, HalvesMeetAtTheMiddle) {
  TSGradientPaintBox box;
  // Colours carry red in the low byte and blue in the third, so 0x0000FF is red, the reverse of
  // Qt's own RGB order.
  box.SetStartColor(0x000000);
  box.SetMiddleColor(0x0000FF);  // red
  box.SetEndColor(0xFF0000);     // blue
  // An odd width of 101 makes the halves unequal: 50 columns, then 51. A channel climbs about 5
  // per column (255 / 50), so the limits of 8 and 240 leave room for roughly one to three steps of
  // rounding.
  QImage image(101, 4, QImage::Format_RGB32);
  QPainter painter(&image);
  box.PaintGradient(painter, image.rect());
  painter.end();
  auto red = [&](int x) { return qRed(image.pixel(x, 1)); };
  auto blue = [&](int x) { return qBlue(image.pixel(x, 1)); };
  EXPECT_LE(red(0), 8);
  EXPECT_GE(red(49), 240);  // columns 0 to 49: start to middle
  EXPECT_EQ(blue(49), 0);
  EXPECT_GE(red(50), 250);  // columns 50 to 100: middle to end
  EXPECT_LE(blue(50), 8);
  EXPECT_GE(blue(100), 240);
  for (int x = 1; x < 50; ++x) EXPECT_GE(red(x), red(x - 1));

  // The same split must hold along the height: row 49 ends the first half near red and row 100
  // ends the second near blue.
  box.SetHorizontal(false);
  QImage tall(4, 101, QImage::Format_RGB32);
  QPainter vertical(&tall);
  box.PaintGradient(vertical, tall.rect());
  vertical.end();
  EXPECT_GE(qRed(tall.pixel(1, 49)), 240);
  EXPECT_GE(qBlue(tall.pixel(1, 100)), 240);
}

class SplitterTest : public testing::Test {
 protected:
  // Zero margins and spacing let the splitter span the full 300 pixels and touch the panel, which
  // the geometry checks rely on. Adding the three widgets to the layout makes them children of
  // Window, which deletes them. The counter is hooked up last, so changes during setup are not
  // counted.
  void SetUp() override {
    auto* layout = new QVBoxLayout(&Window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Body = new QWidget;
    Panel = new QWidget;
    Splitter = new TSSplitter(Qt::BottomEdge);
    Splitter->setFixedHeight(16);
    Splitter->SetControl(Panel);
    layout->addWidget(Body, 1);
    layout->addWidget(Splitter);
    layout->addWidget(Panel);
    Splitter->SetControlSize(80);
    Window.resize(300, 300);
    Window.show();
    Splitter->OnChangeVisible = [this] { ++VisibleChanges; };
  }
  QWidget Window;
  QWidget* Body = nullptr;
  QWidget* Panel = nullptr;
  TSSplitter* Splitter = nullptr;
  int VisibleChanges = 0;
};

TEST_F(SplitterTest, HidesAndShowsWithItsControl) {
  EXPECT_EQ(Panel->height(), 80);
  Splitter->setVisible(false);
  EXPECT_FALSE(Panel->isVisible());
  EXPECT_EQ(VisibleChanges, 1);
  // Hiding an already hidden splitter is no change, so the callback must not run again.
  Splitter->setVisible(false);
  EXPECT_EQ(VisibleChanges, 1);
  Splitter->setVisible(true);
  EXPECT_TRUE(Panel->isVisible());
  EXPECT_TRUE(Splitter->isVisible());
  EXPECT_EQ(VisibleChanges, 2);
  // Showing the widgets only schedules a new layout; the positions are current once events have
  // run. QRect::bottom() is the last row inside, hence the + 1.
  QApplication::processEvents();
  EXPECT_EQ(Splitter->geometry().bottom() + 1, Panel->geometry().top());
}

TEST_F(SplitterTest, CaptionOnlyOnTopAndBottomSplitters) {
  Splitter->SetCaption(QStringLiteral("Valori"));
  EXPECT_EQ(Splitter->Caption(), QStringLiteral("Valori"));
  TSSplitter side(Qt::LeftEdge);
  side.SetCaption(QStringLiteral("Valori"));
  EXPECT_TRUE(side.Caption().isEmpty());
}

TEST_F(SplitterTest, DraggingResizesTheControl) {
  const QPoint start(20, 8);
  QTest::mousePress(Splitter, Qt::LeftButton, {}, start);
  // The pointer goes from y 8 to y -12, 20 pixels up, and the panel below grows from 80 to 100.
  // The event is built by hand so that it reports the left button as held during the move.
  QMouseEvent move(QEvent::MouseMove, QPointF(20, -12), Splitter->mapToGlobal(QPointF(20, -12)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Splitter, &move);
  QTest::mouseRelease(Splitter, Qt::LeftButton, {}, QPoint(20, -12));
  EXPECT_EQ(Panel->height(), 100);
  // A size below the minimum is raised to MinSize instead of being applied.
  Splitter->SetControlSize(5);
  EXPECT_EQ(Panel->height(), Splitter->MinSize);
}

TEST_F(SplitterTest, CloseButtonHidesEvenWithoutDragging) {
  const QRect button = Splitter->ButtonRect();
  ASSERT_TRUE(button.isValid());
  // Both corners are inclusive: x 284 to 295 and y 2 to 13, a 12 by 12 square in the 300 by 16
  // splitter.
  EXPECT_EQ(button, QRect(QPoint(300 - 16, 2), QPoint(300 - 4 - 1, 16 - 2 - 1)));
  Splitter->SetAllowDrag(false);
  QMouseEvent move(QEvent::MouseMove, QPointF(button.center()), Splitter->mapToGlobal(QPointF(button.center())),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Splitter, &move);
  // This picture, taken with the pointer over the button and dragging off, is the reference for
  // the one taken after the same move with dragging on.
  const QImage plain = Splitter->grab().toImage();
  Splitter->SetAllowDrag(true);
  QApplication::sendEvent(Splitter, &move);
  EXPECT_NE(Splitter->grab().toImage(), plain);  // hot only while dragging is allowed
  Splitter->SetAllowDrag(false);
  QTest::mouseClick(Splitter, Qt::LeftButton, {}, button.center());
  EXPECT_FALSE(Splitter->isVisible());
  EXPECT_FALSE(Panel->isVisible());
  EXPECT_EQ(VisibleChanges, 1);
}

TEST(ChromeTabsTest, HintsOnlyForCutTabs) {
  TSChromeTabs tabs;
  tabs.MaxTabWidth = 120;
  tabs.resize(600, 30);
  tabs.show();
  const int shortTab = tabs.AddChromeTab(QStringLiteral("Vendite"), 7, -1);
  const int longTab =
      tabs.AddChromeTab(QStringLiteral("Analisi delle vendite per area geografica e trimestre"), QVariant(), -1);
  QApplication::processEvents();
  // The value given when the tab was added is kept as its tab data.
  EXPECT_EQ(tabs.tabData(shortTab), QVariant(7));
  // A tab that shows its whole caption has no hint; one cut at MaxTabWidth gives its full text.
  EXPECT_TRUE(tabs.TabHint(shortTab).isEmpty());
  EXPECT_EQ(tabs.TabHint(longTab), tabs.tabText(longTab));
  EXPECT_LE(tabs.tabRect(longTab).width(), 120);
  // The add button stands right of the last tab, centred in the strip's height.
  const QRect add = tabs.AddButton()->geometry();
  EXPECT_GT(add.left(), tabs.tabRect(longTab).right());
  EXPECT_LE(std::abs(add.center().y() - tabs.rect().center().y()), 1);
  tabs.DeleteChromeTab(longTab);
  EXPECT_EQ(tabs.count(), 1);
  // The add button follows the last tab, so it moves left once the long tab is gone.
  EXPECT_LT(tabs.AddButton()->geometry().left(), add.left());
  // An index beyond the last tab is ignored.
  tabs.DeleteChromeTab(5);
  EXPECT_EQ(tabs.count(), 1);
}

}  // namespace
}  // namespace ulmaro::test
