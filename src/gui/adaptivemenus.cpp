// Adaptive menus.
#include "gui/adaptivemenus.h"

#include <algorithm>

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

namespace {
// An adaptive menu's own part, a child of the menu: while the menu is open with commands
// kept back, its designed actions and the items made for the short form. Its items move
// when the menu completes itself, so it also sees to it that a click runs the command under
// the pointer when the button went down, or none: the release must not land on whatever
// moved under the pointer meanwhile.
class TSAdaptiveMenuState : public QObject {
 public:
  explicit TSAdaptiveMenuState(QMenu* AMenu, TSMenuUsage* AUsage) : QObject(AMenu), Usage(AUsage) {
    AMenu->installEventFilter(this);
    ExpandDelay.setSingleShot(true);
  }
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;
  TSMenuUsage* Usage;
  // Guarded: a menu rebuilt from its own items while short frees them with its new form.
  QList<QPointer<QAction>> Designed;
  QList<QPointer<QAction>> Made;  // separators of the short form
  QPointer<QAction> Expand;
  bool Shrunk = false;
  // Pointing at the expanding item completes the menu after a submenu's delay, so that a
  // prompt click still finds the item it aimed at.
  QTimer ExpandDelay;
  // The press being held in this menu and the item it went down on; Moved: the items moved
  // while a button was held.
  bool Pressed = false;
  QPointer<QAction> PressedOn;
  bool Moved = false;
};

TSAdaptiveMenuState* AdaptiveStateOf(const QMenu* AMenu) {
  for (QObject* child : AMenu->children())
    if (auto* state = dynamic_cast<TSAdaptiveMenuState*>(child)) return state;
  return nullptr;
}

// A sub-menu counts as used when one of its commands was.
bool AdaptiveActionUsed(const TSMenuUsage& AUsage, const QAction* AAction) {
  if (AAction->isSeparator()) return false;
  if (AUsage.IsUsed(AAction)) return true;
  if (const QMenu* sub = AAction->menu())
    for (const QAction* child : sub->actions())
      if (AdaptiveActionUsed(AUsage, child)) return true;
  return false;
}

// Leaves only the chosen commands (a separator where the design had one between them) and
// the expanding item; a menu of which nothing, or everything, was chosen stays whole.
void ShrinkAdaptiveMenu(QMenu* AMenu, TSAdaptiveMenuState& AState) {
  const QList<QAction*> designed = AMenu->actions();
  QList<QAction*> kept;  // nullptr: a separator
  bool separator = false;
  int commands = 0;
  for (QAction* action : designed) {
    if (action->isSeparator()) {
      separator = !kept.isEmpty();
      continue;
    }
    ++commands;
    if (!AdaptiveActionUsed(*AState.Usage, action)) continue;
    if (separator) kept.append(nullptr);
    separator = false;
    kept.append(action);
  }
  const int shown = int(kept.size() - kept.count(nullptr));
  if (shown == 0 || shown == commands) return;
  AState.Designed.clear();
  for (QAction* action : designed) AState.Designed.append(action);
  const QSignalBlocker blocker(AMenu);
  for (QAction* action : designed) AMenu->removeAction(action);
  for (QAction* action : kept)
    if (action)
      AMenu->addAction(action);
    else
      AState.Made.append(AMenu->addSeparator());
  if (!AState.Expand) {
    AState.Expand = new QAction(QStringLiteral("\u00BB"), AMenu);
    AState.Expand->setObjectName(QStringLiteral("mniExpandMenu"));
  }
  AMenu->addAction(AState.Expand);
  AState.Shrunk = true;
}

// Puts the designed actions back, unless a command of the short form rebuilt the menu
// meanwhile (its expanding item is gone): the new items stay.
void RestoreAdaptiveMenu(QMenu* AMenu, TSAdaptiveMenuState& AState) {
  if (!AState.Shrunk) return;
  AState.Shrunk = false;
  AState.ExpandDelay.stop();
  if (AState.Pressed || QGuiApplication::mouseButtons() != Qt::NoButton) AState.Moved = true;
  const bool rebuilt = !AState.Expand || !AMenu->actions().contains(AState.Expand.data());
  if (!rebuilt)
    for (QAction* action : AMenu->actions()) AMenu->removeAction(action);
  for (const QPointer<QAction>& separator : AState.Made) delete separator.data();
  AState.Made.clear();
  if (!rebuilt)
    for (const QPointer<QAction>& action : AState.Designed)
      if (action) AMenu->addAction(action);
  AState.Designed.clear();
}

bool TSAdaptiveMenuState::eventFilter(QObject* AObject, QEvent* AEvent) {
  // Not a menu any more while it is being destroyed.
  auto* menu = qobject_cast<QMenu*>(AObject);
  if (!menu) return false;
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
      QAction* on = menu->actionAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
      Pressed = true;
      PressedOn = on;
      Moved = false;
      if (on && on == Expand) {
        // A click on the expanding item completes the menu and leaves it open.
        ExpandAdaptiveMenu(menu);
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      QAction* on = menu->actionAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
      // A press made elsewhere (a menu bar's title dragged down) counts only while nothing moved.
      const bool runs = Pressed ? !Moved && on == PressedOn.data() && !(on && on == Expand.data()) : !Moved;
      Pressed = false;
      Moved = false;
      PressedOn = nullptr;
      if (!runs) return true;
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(AEvent)->key();
      if (Expand && menu->activeAction() == Expand.data() &&
          (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        ExpandAdaptiveMenu(menu);
        const QList<QAction*> items = menu->actions();
        for (QAction* item : items)
          if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
            menu->setActiveAction(item);
            break;
          }
        return true;
      }
      break;
    }
    case QEvent::Hide:
      Pressed = false;
      Moved = false;
      ExpandDelay.stop();
      break;
    default:
      break;
  }
  return QObject::eventFilter(AObject, AEvent);
}
}  // namespace

QString TSMenuUsage::Key(const QAction* AAction) {
  return AAction->objectName().isEmpty() ? AAction->text() : AAction->objectName();
}

bool TSMenuUsage::IsUsed(const QAction* AAction) const { return Used.contains(Key(AAction)); }

void AttachAdaptiveMenu(QMenu* AMenu, TSMenuUsage* AUsage) {
  if (!AMenu || !AUsage || AdaptiveStateOf(AMenu)) return;
  auto* state = new TSAdaptiveMenuState(AMenu, AUsage);
  QObject::connect(AMenu, &QMenu::triggered, state, [state](QAction* AAction) {
    if (AAction && AAction != state->Expand && !AAction->isSeparator())
      state->Usage->Used.insert(TSMenuUsage::Key(AAction));
  });
  // Pointing at the expanding item is enough, for as long as a submenu takes to open.
  QObject::connect(AMenu, &QMenu::hovered, state, [AMenu, state](QAction* AAction) {
    if (!AAction || AAction != state->Expand) {
      state->ExpandDelay.stop();
      return;
    }
    if (!state->ExpandDelay.isActive())
      state->ExpandDelay.start(std::max(1, AMenu->style()->styleHint(QStyle::SH_Menu_SubMenuPopupDelay, nullptr, AMenu)));
  });
  QObject::connect(&state->ExpandDelay, &QTimer::timeout, state, [AMenu, state] {
    if (AMenu->isVisible() && state->Expand && AMenu->activeAction() == state->Expand.data()) ExpandAdaptiveMenu(AMenu);
  });
  QObject::connect(AMenu, &QMenu::aboutToShow, state, [AMenu, state] {
    if (!state->Usage->ShowRecentItemsFirst) return;
    ShrinkAdaptiveMenu(AMenu, *state);
    if (state->Shrunk && state->Usage->ShowFullMenusAfterDelay)
      QTimer::singleShot(FullMenusDelayMs, state, [AMenu] {
        if (AMenu->isVisible()) ExpandAdaptiveMenu(AMenu);
      });
  });
  // Queued: a chosen command still runs from its place in the short form.
  QObject::connect(AMenu, &QMenu::aboutToHide, state, [AMenu, state] { RestoreAdaptiveMenu(AMenu, *state); },
                   Qt::QueuedConnection);
}

void ExpandAdaptiveMenu(QMenu* AMenu) {
  if (TSAdaptiveMenuState* state = AMenu ? AdaptiveStateOf(AMenu) : nullptr) RestoreAdaptiveMenu(AMenu, *state);
}

void ClearMenuItems(QMenu* AMenu) {
  const QList<QAction*> items = AMenu->actions();
  for (QAction* item : items) {
    AMenu->removeAction(item);
    if (item->parent() == AMenu && item->associatedObjects().isEmpty()) item->deleteLater();
  }
}
