// What the walk does to widgets as a user would: choosing an item of a menu (its sub-menus
// prepared as their opening prepares them), clicking and right-clicking at a point, and
// changing a dialog's check boxes, radio buttons, lists and numbers.
#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace ulmaro::walk {

struct TSWalkContext;

// The enabled, visible items of AMenu and its sub-menus that do something, each with the
// words of its path ("Grafico → Crea"); sub-menus are prepared as opening them prepares them.
struct TSMenuItem {
  QPointer<QAction> Action;
  QString Path;
};
QList<TSMenuItem> MenuItems(QMenu* AMenu, const QString& APath = {});
// The words of an item.
QString ItemText(const QAction* AAction);
// The enabled commands of a window's menu bar (none for nullptr) and toolbars, the toolbars'
// drop-down menus included.
QList<TSMenuItem> BarItems(QMenuBar* AMenuBar, const QList<QToolBar*>& AToolBars);

// Chooses one item of the menu at random and triggers it; false when it had none.
bool ChooseFromMenu(TSWalkContext& AContext, QMenu* AMenu, const QString& AWhere);

// The menu a click opened: the shared menus' last one, or a popup that shows.
class TSMenuCatcher {
 public:
  TSMenuCatcher();
  ~TSMenuCatcher();
  // The menu caught since the catcher was made (or since Take), once.
  QMenu* Take();

 private:
  QPointer<QMenu> FMenu;
};

// A point of AView at random, at most AMaxX and AMaxY from its top left corner.
QPoint RandomPoint(TSWalkContext& AContext, const QWidget* AView, int AMaxX, int AMaxY);

// A press and release of AButton at APoint of AWidget, as the window system sends them.
void ClickAt(QWidget* AWidget, const QPoint& APoint, bool ARight);
// A right click at APoint; when nothing took it as a menu, the context menu event the window
// system sends after it. Then one item of the menu that opened, if any. False when no menu
// opened.
bool ContextMenuAt(TSWalkContext& AContext, QWidget* AWidget, const QPoint& APoint, const QString& AWhere);

// Changes one of the enabled controls of AForm (a check box, a radio button, a list's
// choice, a number); false when it has none.
bool ChangeControl(TSWalkContext& AContext, QWidget* AForm);

// The visible descendants of ARoot (and ARoot) of class T, in the order of the widget tree.
template <class T>
QList<T*> VisibleOf(QWidget* ARoot);

}  // namespace ulmaro::walk

#include <QWidget>

template <class T>
QList<T*> ulmaro::walk::VisibleOf(QWidget* ARoot) {
  QList<T*> found;
  if (!ARoot) return found;
  // dynamic_cast: not every widget class of the program declares itself to Qt's meta-objects.
  if (auto* self = dynamic_cast<T*>(ARoot); self && self->isVisible()) found << self;
  for (QWidget* widget : ARoot->findChildren<QWidget*>())
    if (auto* child = dynamic_cast<T*>(widget);
        child && widget->isVisible() && widget->window()->isVisible() && widget->width() > 4 && widget->height() > 4)
      found << child;
  return found;
}
