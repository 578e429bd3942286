// Adaptive menus of the user's toolbar preferences: with "recent items first" a menu opens
// with only the commands chosen before (the bar manager's usage data) and an item that
// shows the rest; with "full menus after a delay" it shows the rest by itself after a few
// moments. A menu none of whose commands was ever chosen opens whole.
#pragma once

#include <QSet>
#include <QString>

class QAction;
class QMenu;

// How long a menu shows only the recent commands when it completes itself.
inline constexpr int FullMenusDelayMs = 3000;

// The commands chosen in a manager's menus, by object name (the caption for a command
// without one).
class TSMenuUsage {
 public:
  QSet<QString> Used;
  bool ShowRecentItemsFirst = false;
  bool ShowFullMenusAfterDelay = false;

  static QString Key(const QAction* AAction);
  bool IsUsed(const QAction* AAction) const;
};

// Lets AMenu (once) follow AUsage: it records the chosen commands and opens as the
// settings say. AUsage must outlive the menu's use.
void AttachAdaptiveMenu(QMenu* AMenu, TSMenuUsage* AUsage);
// Shows the commands an open adaptive menu keeps back (the expanding item's work).
void ExpandAdaptiveMenu(QMenu* AMenu);
// Empties a menu that is rebuilt from its own items. They leave the menu at once, and the
// ones it owns are freed only once the event being handled is over: the item being chosen
// may be the one whose command rebuilds the menu, and the menus above it still read it.
void ClearMenuItems(QMenu* AMenu);
