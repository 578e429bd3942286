// Adaptive menus.
#include "gui/adaptivemenus.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// An adaptive menu's own part, a child of the menu: while the menu is open with commands
// kept back, its designed actions and the items made for the short form.
class TSAdaptiveMenuState : public QObject {
 public:
  explicit TSAdaptiveMenuState(QMenu* AMenu, TSMenuUsage* AUsage) : QObject(AMenu), Usage(AUsage) {}
  TSMenuUsage* Usage;
  // Guarded: a menu rebuilt from its own items while short frees them with its new form.
  QList<QPointer<QAction>> Designed;
  QList<QPointer<QAction>> Made;  // separators of the short form
  QPointer<QAction> Expand;
  bool Shrunk = false;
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
  // Pointing at the expanding item is enough.
  QObject::connect(AMenu, &QMenu::hovered, state, [AMenu, state](QAction* AAction) {
    if (AAction && AAction == state->Expand) ExpandAdaptiveMenu(AMenu);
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
