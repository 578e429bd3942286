// The keyboard's context menu: the menu key and Shift+F10 open the menu of the focused
// control's current item, where a right click on that item opens it.
#pragma once

#include <QPoint>

#include <optional>

class QKeyEvent;
class QWidget;

// Installs, once, the application's filter that turns the two keys into a context-menu
// request of the keyboard reason on the focused control (an item view's viewport at its
// current item). Controls that show menus call it when they are made.
void InstallKeyboardContextMenu();
bool IsContextMenuKey(const QKeyEvent& AEvent);
// Sends AControl the keyboard's context-menu request at its current item.
void RequestKeyboardContextMenu(QWidget* AControl);

// Where a menu asked for by the keyboard opens (global), while that request runs; a menu
// asked for by the mouse opens at the pointer.
std::optional<QPoint> KeyboardMenuPos();
class TSKeyboardMenuPos {
 public:
  explicit TSKeyboardMenuPos(const QPoint& AGlobalPos);
  ~TSKeyboardMenuPos();
  TSKeyboardMenuPos(const TSKeyboardMenuPos&) = delete;
  TSKeyboardMenuPos& operator=(const TSKeyboardMenuPos&) = delete;

 private:
  std::optional<QPoint> FSaved;
};
