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

using namespace Qt::StringLiterals;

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
  // Pointing at the expanding item shows the whole menu.
  Q_EMIT f.Menu.hovered(f.Menu.actions().last());
  EXPECT_EQ(ShownMenuItems(f.Menu), DesignedFileMenu);
  f.Close();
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

}  // namespace
