// The product host of the GUI: the main window's state for the product settings, and
// bringing it to the front.
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "gui/producthost.h"
#include "support/testonx.h"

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

// Where the X server stacks a top-level window among the root's children: higher is nearer the
// user.
int StackingIndex(const QWidget& AWindow) {
  xcb_connection_t* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr), &std::free);
  if (!tree) return -1;
  // The children come bottom-most first.
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
    if (children[i] == static_cast<xcb_window_t>(AWindow.winId())) return i;
  return -1;
}

// A file handed over while a question shows brings the program to the front with the question
// still above its window: with no window manager to keep a dialog over its parent, a question
// hidden behind the main window leaves a program that looks frozen.
TEST(GuiProductHostStacking, AQuestionShowingStaysAboveTheMainWindow) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs the window system's stacking";
  TSGuiProductHost host;
  QWidget main;
  main.setGeometry(0, 0, 500, 400);
  main.show();
  host.SetMainForm(&main);
  QDialog question(&main);
  question.setModal(true);
  question.setGeometry(100, 100, 200, 120);
  question.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
  QTRY_VERIFY(StackingIndex(question) > StackingIndex(main));
  host.BringToFront();
  QTest::qWait(200);
  EXPECT_GT(StackingIndex(question), StackingIndex(main));
}

TEST(GuiProductHostOnX, AQuestionShowingStaysAboveTheMainWindow) {
  ulmaro::test::ExpectTestPassesOnX(QStringLiteral("GuiProductHostStacking.AQuestionShowingStaysAboveTheMainWindow"), false, true);
}

}  // namespace
