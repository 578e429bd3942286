// Adaptive menus: a menu shows first the commands chosen before, with an item that shows
// the rest; it shows the rest by itself after a delay when asked; a menu of which nothing
// was chosen opens whole; the usage data are kept with the bars' layout and can be reset.
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/adaptivemenus.h"
#include "gui/barmanager.h"
#include "platform/registry.h"
#include "support/displaypointer.h"
#include "support/testonx.h"

using namespace Qt::StringLiterals;
using ulmaro::test::TSDisplayPointer;

namespace {

// The menu's items as shown: object names, "-" for a separator, "»" for the expanding item.
QStringList ShownMenuItems(const QMenu& AMenu) {
  QStringList names;
  for (const QAction* action : AMenu.actions())
    names << (action->isSeparator() ? u"-"_s : action->objectName() == u"mniExpandMenu" ? u"»"_s : action->objectName());
  return names;
}

struct TSFileMenu {
  QMenu Menu;
  QMenu Recent;
  TSMenuUsage Usage;
  TSFileMenu() {
    Menu.setObjectName(u"mniFile"_s);
    for (const char* name : {"mniFileOpen", "mniFileClose", "-", "mniFileSave", "mniFileSaveAs", "-", "mniExit"}) {
      if (QByteArray(name) == "-")
        Menu.addSeparator();
      else
        Menu.addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    }
    Recent.addAction(u"uno"_s)->setObjectName(u"mniRecent1"_s);
    Menu.addMenu(&Recent)->setObjectName(u"mniRecentFileList"_s);
    AttachAdaptiveMenu(&Menu, &Usage);
    AttachAdaptiveMenu(&Recent, &Usage);
  }
  void Choose(QMenu& AMenu, const char* AName) {
    QAction* action = AMenu.findChild<QAction*>(QString::fromLatin1(AName));
    ASSERT_NE(action, nullptr) << AName;
    Q_EMIT AMenu.triggered(action);
    if (&AMenu == &Recent) Q_EMIT Menu.triggered(action);
  }
  void Open() { Q_EMIT Menu.aboutToShow(); }
  void Close() {
    Q_EMIT Menu.aboutToHide();
    QCoreApplication::processEvents();
  }
};

const QStringList DesignedFileMenu = {u"mniFileOpen"_s, u"mniFileClose"_s, u"-"_s,      u"mniFileSave"_s,
                                  u"mniFileSaveAs"_s, u"-"_s,          u"mniExit"_s, u"mniRecentFileList"_s};

TEST(AdaptiveMenus, RecentCommandsComeFirstAndTheRestOnDemand) {
  TSFileMenu f;
  f.Usage.ShowRecentItemsFirst = true;
  // Nothing chosen yet: the menu opens whole.
  f.Open();
  EXPECT_EQ(ShownMenuItems(f.Menu), DesignedFileMenu);
  f.Close();
  f.Choose(f.Menu, "mniFileSave");
  f.Choose(f.Menu, "mniFileOpen");
  f.Open();
  EXPECT_EQ(ShownMenuItems(f.Menu), (QStringList{u"mniFileOpen"_s, u"-"_s, u"mniFileSave"_s, u"»"_s}));
  f.Close();
  EXPECT_EQ(ShownMenuItems(f.Menu), DesignedFileMenu);
  // A command of a sub-menu keeps the sub-menu in the short form.
  f.Choose(f.Recent, "mniRecent1");
  f.Open();
  EXPECT_EQ(ShownMenuItems(f.Menu),
            (QStringList{u"mniFileOpen"_s, u"-"_s, u"mniFileSave"_s, u"-"_s, u"mniRecentFileList"_s, u"»"_s}));
  f.Close();
  // Pointing at the expanding item shows the whole menu after a moment.
  f.Menu.popup(QPoint(10, 10));
  f.Menu.setActiveAction(f.Menu.actions().last());
  QTRY_COMPARE(ShownMenuItems(f.Menu), DesignedFileMenu);
  f.Menu.hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(ShownMenuItems(f.Menu), DesignedFileMenu);
  // Without the option the menus open whole.
  f.Usage.ShowRecentItemsFirst = false;
  f.Open();
  EXPECT_EQ(ShownMenuItems(f.Menu), DesignedFileMenu);
  f.Close();
}

TEST(AdaptiveMenus, AMenuOpenLongerThanTheDelayShowsTheRest) {
  TSFileMenu f;
  f.Usage.ShowRecentItemsFirst = true;
  f.Usage.ShowFullMenusAfterDelay = true;
  f.Choose(f.Menu, "mniExit");
  f.Menu.popup(QPoint(10, 10));
  EXPECT_EQ(ShownMenuItems(f.Menu), (QStringList{u"mniExit"_s, u"»"_s}));
  QTRY_COMPARE_WITH_TIMEOUT(ShownMenuItems(f.Menu), DesignedFileMenu, FullMenusDelayMs + 2000);
  f.Menu.hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(ShownMenuItems(f.Menu), DesignedFileMenu);
}

TEST(AdaptiveMenus, TheManagersMenusFollowThePreferencesAndKeepTheirUsageWithTheLayout) {
  const QString path = u"SOFTWARE\\Tolvar\\Velkor7\\AdaptiveToolbars"_s;
  {
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(u"&File"_s);
    file->addAction(u"Apri"_s)->setObjectName(u"mniFileOpen"_s);
    file->addAction(u"Chiudi"_s)->setObjectName(u"mniFileClose"_s);
    auto* manager = new TSBarManager(&window);
    manager->RegistryPath = path;
    BarSettings().MenusShowRecentItemsFirst = true;
    manager->ApplyPrefs();
    BarSettings() = TSBarSettings();
    Q_EMIT file->triggered(file->actions().first());
    EXPECT_EQ(manager->MenuUsage.Used, QSet<QString>{u"mniFileOpen"_s});
    Q_EMIT file->aboutToShow();
    EXPECT_EQ(file->actions().size(), 2);
    EXPECT_EQ(file->actions().first()->objectName(), u"mniFileOpen");
    Q_EMIT file->aboutToHide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager->SaveLayoutToRegistry());
  }
  QMainWindow window;
  auto* manager = new TSBarManager(&window);
  manager->RegistryPath = path;
  EXPECT_TRUE(manager->LoadLayoutFromRegistry());
  EXPECT_EQ(manager->MenuUsage.Used, QSet<QString>{u"mniFileOpen"_s});
  manager->ResetUsageData();
  EXPECT_TRUE(manager->MenuUsage.Used.isEmpty());
  TSRegistry().DeleteKey(path);
}

// A click on "»" completes the menu and runs nothing: the items that move under the pointer
// take neither the press nor the release. Nor does a release run an item that moved under
// the pointer while the button was held (the menu completing itself after its delay); a click
// that stays on its item runs it.
TEST(AdaptiveMenus, AClickRunsTheItemUnderThePointerWhenTheButtonWentDownOrNone) {
  // The program's window, active: a window system closes the menus of an inactive program.
  QWidget window;
  window.setGeometry(0, 0, 400, 300);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  TSFileMenu f;
  f.Menu.setParent(&window, f.Menu.windowFlags());
  f.Usage.ShowRecentItemsFirst = true;
  f.Choose(f.Menu, "mniFileSave");
  f.Choose(f.Menu, "mniExit");
  QStringList ran;
  QObject::connect(&f.Menu, &QMenu::triggered, [&ran](QAction* AAction) { ran << AAction->objectName(); });
  f.Menu.popup(QPoint(20, 20));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Menu));
  ASSERT_EQ(ShownMenuItems(f.Menu), (QStringList{u"mniFileSave"_s, u"-"_s, u"mniExit"_s, u"»"_s}));
  const QPoint expand = f.Menu.actionGeometry(f.Menu.actions().last()).center();
  ASSERT_TRUE(TSDisplayPointer::MoveTo(&f.Menu, expand));
  ASSERT_TRUE(TSDisplayPointer::Click(&f.Menu, expand, Qt::LeftButton));
  QTRY_COMPARE(ShownMenuItems(f.Menu), DesignedFileMenu);
  QTest::qWait(300);
  EXPECT_EQ(ran, QStringList()) << "a click on the expanding item ran a command";
  EXPECT_TRUE(f.Menu.isVisible()) << "a click on the expanding item closed the menu";
  f.Menu.hide();
  QCoreApplication::processEvents();

  // The menu completes itself between press and release: the release runs nothing.
  f.Menu.popup(QPoint(20, 20));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Menu));
  QAction* save = f.Menu.actions().first();
  ASSERT_EQ(save->objectName(), u"mniFileSave");
  const QPoint at = f.Menu.actionGeometry(save).center();
  ASSERT_TRUE(TSDisplayPointer::MoveTo(&f.Menu, at));
  QTest::mousePress(&f.Menu, Qt::LeftButton, {}, at);
  ExpandAdaptiveMenu(&f.Menu);
  ASSERT_NE(f.Menu.actionAt(at), save);
  QTest::mouseRelease(&f.Menu, Qt::LeftButton, {}, at);
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, QStringList()) << "the release ran the item that moved under the pointer";
  f.Menu.hide();
  QCoreApplication::processEvents();

  // An undisturbed click runs its item.
  f.Menu.popup(QPoint(20, 20));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Menu));
  ASSERT_TRUE(TSDisplayPointer::Click(&f.Menu, f.Menu.actionGeometry(f.Menu.actions().first()).center(), Qt::LeftButton));
  QTRY_COMPARE(ran, QStringList{u"mniFileSave"_s});
}

// The same through the pointer of a private X server, which menus grab.
TEST(AdaptiveMenusOnX, AClickRunsTheItemUnderThePointerWhenTheButtonWentDownOrNone) {
  ulmaro::test::ExpectTestPassesOnX(u"AdaptiveMenus.AClickRunsTheItemUnderThePointerWhenTheButtonWentDownOrNone"_s, true, true);
}

// By keys: Return on "»" completes the menu and leaves it open on its first item.
TEST(AdaptiveMenus, ReturnOnTheExpandingItemCompletesTheMenu) {
  TSFileMenu f;
  f.Usage.ShowRecentItemsFirst = true;
  f.Choose(f.Menu, "mniExit");
  QStringList ran;
  QObject::connect(&f.Menu, &QMenu::triggered, [&ran](QAction* AAction) { ran << AAction->objectName(); });
  f.Menu.popup(QPoint(20, 20));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Menu));
  QTest::keyClick(&f.Menu, Qt::Key_Down);
  QTest::keyClick(&f.Menu, Qt::Key_Down);
  ASSERT_EQ(f.Menu.activeAction(), f.Menu.actions().last());
  QTest::keyClick(&f.Menu, Qt::Key_Return);
  EXPECT_EQ(ShownMenuItems(f.Menu), DesignedFileMenu);
  EXPECT_TRUE(f.Menu.isVisible());
  EXPECT_EQ(ran, QStringList());
  ASSERT_NE(f.Menu.activeAction(), nullptr);
  EXPECT_EQ(f.Menu.activeAction()->objectName(), u"mniFileOpen");
  f.Menu.hide();
}

}  // namespace
