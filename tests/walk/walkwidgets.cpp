/*
 * Finds what a user could operate in the main window and its forms, then operates one of those
 * things, with the choice drawn from the context's random source. For a context menu, a catcher is
 * set up first, the click is sent, the caught menu is taken, and its enabled items are flattened
 * into a list from which one is drawn and triggered. Each action is told through the context
 * before it is carried out, so that the words are already out if it crashes. The caught menu is
 * state shared by the whole process.
 */
#include "walkwidgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>

#include "gui/menus.h"
#include "walkcontext.h"

namespace ulmaro::walk {

namespace {

// The menu the shared menus were last asked to show; they never show one during a walk.
QPointer<QMenu>& CaughtMenu() {
  // A QPointer, so a menu destroyed after it was caught reads as null.
  static QPointer<QMenu> menu;
  return menu;
}

}  // namespace

QString ItemText(const QAction* AAction) {
  QString text = AAction->text();
  text.remove(u'&');
  if (text.isEmpty()) text = AAction->toolTip();
  if (text.isEmpty()) text = AAction->objectName();
  return OneLine(text, 60);
}

// Lists the leaves of a menu, depth first, each with its path, such as "File → Export → Image"; a
// null menu gives an empty list. Submenus go through the same call, so they are filled before they
// are read too.
QList<TSMenuItem> MenuItems(QMenu* AMenu, const QString& APath) {
  QList<TSMenuItem> items;
  if (!AMenu) return items;
  // What opening the menu does first: its items are filled and their states set.
  Q_EMIT AMenu->aboutToShow();
  for (QAction* action : AMenu->actions()) {
    if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
    if (qobject_cast<QWidgetAction*>(action)) continue;
    const QString path = APath.isEmpty() ? ItemText(action) : APath + QStringLiteral(" \u2192 ") + ItemText(action);
    if (QMenu* sub = action->menu()) {
      if (sub != AMenu) items << MenuItems(sub, path);
      continue;
    }
    items << TSMenuItem{action, path};
  }
  return items;
}

QList<TSMenuItem> BarItems(QMenuBar* AMenuBar, const QList<QToolBar*>& AToolBars) {
  QList<TSMenuItem> items;
  if (AMenuBar)
    for (QAction* top : AMenuBar->actions())
      if (top->menu() && top->isVisible() && top->isEnabled()) items << MenuItems(top->menu(), ItemText(top));
  for (QToolBar* bar : AToolBars) {
    if (!bar->isVisible()) continue;
    for (QAction* action : bar->actions()) {
      if (action->isSeparator() || !action->isVisible() || !action->isEnabled() || qobject_cast<QWidgetAction*>(action))
        continue;
      const QString path = QStringLiteral("toolbar ") + bar->windowTitle() + QStringLiteral(" \u2192 ") + ItemText(action);
      // A toolbar action with a menu stands for that menu's items and is not listed itself.
      if (action->menu()) items << MenuItems(action->menu(), path);
      else items << TSMenuItem{action, path};
    }
  }
  return items;
}

// A point inside both the view and the given limits: width 300 and AMaxX 200 give x from 0 to 199.
// The lower bound of 1 makes a view without size give 0. Drawing x before y is part of what a seed
// repeats.
QPoint RandomPoint(TSWalkContext& AContext, const QWidget* AView, int AMaxX, int AMaxY) {
  const int x = AContext.R().Below(std::max(1, std::min(AView->width(), AMaxX)));
  return {x, AContext.R().Below(std::max(1, std::min(AView->height(), AMaxY)))};
}

// True only if an item was triggered.
bool ChooseFromMenu(TSWalkContext& AContext, QMenu* AMenu, const QString& AWhere) {
  const QList<TSMenuItem> items = MenuItems(AMenu);
  if (items.isEmpty()) {
    AContext.Say(AWhere + QStringLiteral(" (no enabled item)"));
    return false;
  }
  const TSMenuItem& item = AContext.R().Pick(items);
  if (!item.Action) return false;
  QString words = QStringLiteral("menu item ") + item.Path;
  // Read before the trigger, so a checked item is told as being unticked. The runner's pattern for
  // menu items cuts this ending off, which makes both count as one item.
  if (item.Action->isCheckable()) words += item.Action->isChecked() ? QStringLiteral(" (untick)") : QStringLiteral(" (tick)");
  AContext.Say(words);
  AContext.Commands << QStringLiteral("menu item ") + item.Path;
  if (AMenu && AMenu->isVisible()) AMenu->hide();
  AContext.Triggering(item.Action, item.Path);
  // Runs the connected slots before it returns, and they may delete the menu, so AMenu is not
  // touched afterwards.
  item.Action->trigger();
  return true;
}

TSMenuCatcher::TSMenuCatcher() {
  CaughtMenu() = nullptr;
  // Every shared menu goes to the catcher instead of showing.
  Menus().ShowMenu = [](QMenu* AMenu, const QPoint&) { CaughtMenu() = AMenu; };
}

TSMenuCatcher::~TSMenuCatcher() { CaughtMenu() = nullptr; }

// Hands over the caught menu once; a second call finds only what was caught since. An active popup
// that is not a menu gives null.
QMenu* TSMenuCatcher::Take() {
  QMenu* menu = CaughtMenu();
  CaughtMenu() = nullptr;
  // A menu some control pops up itself.
  if (!menu) menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu;
}

void ClickAt(QWidget* AWidget, const QPoint& APoint, bool ARight) {
  if (!AWidget) return;
  QTest::mouseClick(AWidget, ARight ? Qt::RightButton : Qt::LeftButton, {}, APoint);
}

bool ContextMenuAt(TSWalkContext& AContext, QWidget* AWidget, const QPoint& APoint, const QString& AWhere) {
  // The click may destroy the widget, hence the guarded pointer and the second test before the
  // event is sent.
  QPointer<QWidget> widget = AWidget;
  AContext.Say(AWhere);
  TSMenuCatcher catcher;
  ClickAt(widget, APoint, true);
  QMenu* menu = catcher.Take();
  if (!menu && widget) {
    // QTest's click delivers only the mouse events, so a widget that answers the context menu
    // event needs that one sent as well.
    QContextMenuEvent event(QContextMenuEvent::Mouse, APoint, widget->mapToGlobal(APoint));
    QApplication::sendEvent(widget, &event);
    menu = catcher.Take();
  }
  if (!menu) {
    AContext.Say(QStringLiteral("(no menu opened)"));
    return false;
  }
  // Now and then the user closes the menu without choosing.
  if (AContext.R().Percent(10)) {
    AContext.Say(QStringLiteral("the menu closed with Esc"));
    if (menu->isVisible()) menu->hide();
    return true;
  }
  const QPointer<QMenu> shown = menu;
  ChooseFromMenu(AContext, menu, AWhere);
  if (shown && shown->isVisible()) shown->hide();
  return true;
}

bool ChangeControl(TSWalkContext& AContext, QWidget* AForm) {
  QList<QWidget*> controls;
  for (QWidget* widget : AForm->findChildren<QWidget*>()) {
    if (!widget->isVisible() || !widget->isEnabled()) continue;
    if (auto* radio = qobject_cast<QRadioButton*>(widget); radio && !radio->isChecked()) controls << widget;
    else if (qobject_cast<QCheckBox*>(widget)) controls << widget;
    else if (auto* list = qobject_cast<QComboBox*>(widget); list && list->count() > 1) controls << widget;
    else if (qobject_cast<QAbstractSpinBox*>(widget)) controls << widget;
  }
  if (controls.isEmpty()) return false;
  QWidget* control = AContext.R().Pick(controls);
  const QString name = control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                       : control->objectName();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    AContext.Say(QStringLiteral("click %1 \"%2\"").arg(name, OneLine(button->text(), 40)));
    button->click();
  } else if (auto* list = qobject_cast<QComboBox*>(control)) {
    // Draws among the entries other than the current one: with 4 entries and index 1 current, the
    // draws 0, 1, 2 become 0, 2, 3. This needs the two entries asked for above.
    int index = AContext.R().Below(list->count() - 1);
    if (index >= list->currentIndex()) ++index;
    AContext.Say(QStringLiteral("choose \"%1\" in %2").arg(OneLine(list->itemText(index), 40), name));
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice.
    Q_EMIT list->activated(index);
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
    const int steps = AContext.R().Percent(50) ? 1 : -1;
    AContext.Say(QStringLiteral("step %1 %2").arg(name, steps > 0 ? QStringLiteral("up") : QStringLiteral("down")));
    spin->stepBy(steps);
  }
  return true;
}

}  // namespace ulmaro::walk
