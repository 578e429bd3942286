// The product host of the GUI: the main window's state for the product settings, and
// bringing it to the front.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/producthost.h"

namespace {

TEST(GuiProductHost, ReportsTheMainWindowAsItCloses) {
  TSGuiProductHost host;
  int monitor = -1, ppi = 0, state = -1;
  QRect rect;
  EXPECT_FALSE(host.GetMainFormState(monitor, ppi, state, rect));
  QWidget main;
  main.setGeometry(30, 40, 500, 300);
  main.show();
  host.SetMainForm(&main);
  ASSERT_TRUE(host.GetMainFormState(monitor, ppi, state, rect));
  EXPECT_EQ(monitor, 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(rect, QRect(30, 40, 500, 300));
  EXPECT_EQ(host.MonitorCount(), QGuiApplication::screens().size());
  main.showMinimized();
  host.BringToFront();
  EXPECT_FALSE(main.isMinimized());
}

}  // namespace
