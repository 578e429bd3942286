// The menu key and Shift+F10 as the keyboard's right click.
#include "gui/keyboardmenu.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace {

std::optional<QPoint>& CurrentKeyboardMenuPos() {
  static std::optional<QPoint> pos;
  return pos;
}

class TSKeyboardMenuFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    // The window system's own request for the menu key comes at the mouse pointer, after
    // the key press below already opened the menu at the focused item.
    if (AEvent->type() == QEvent::ContextMenu && AEvent->spontaneous() &&
        static_cast<QContextMenuEvent*>(AEvent)->reason() == QContextMenuEvent::Keyboard)
      return true;
    if (AEvent->type() != QEvent::KeyPress || !AWatched->isWidgetType()) return false;
    auto* control = static_cast<QWidget*>(AWatched);
    // An open menu keeps its own keys.
    if (qobject_cast<QMenu*>(control) || !IsContextMenuKey(*static_cast<QKeyEvent*>(AEvent))) return false;
    RequestKeyboardContextMenu(control);
    return true;
  }
};

}  // namespace

void InstallKeyboardContextMenu() {
  static QObject* installed = nullptr;
  if (installed || !qApp) return;
  installed = new TSKeyboardMenuFilter(qApp);
  QObject::connect(installed, &QObject::destroyed, [] { installed = nullptr; });
  qApp->installEventFilter(installed);
}

bool IsContextMenuKey(const QKeyEvent& AEvent) {
  const Qt::KeyboardModifiers shift = AEvent.modifiers() & ~Qt::KeypadModifier;
  return (AEvent.key() == Qt::Key_Menu && shift == Qt::NoModifier) ||
         (AEvent.key() == Qt::Key_F10 && shift == Qt::ShiftModifier);
}

void RequestKeyboardContextMenu(QWidget* AControl) {
  if (!AControl) return;
  QWidget* target = AControl;
  QPoint pos = AControl->rect().center();
  if (auto* view = qobject_cast<QAbstractItemView*>(AControl)) {
    // The start of the current item, in the viewport's coordinates, as a click there gives
    // them; with none, a point on no item.
    target = view->viewport();
    const QRect item = view->visualRect(view->currentIndex()).intersected(target->rect());
    pos = item.isEmpty() ? QPoint(-1, -1) : QPoint(item.left() + std::min(item.width() / 2, 2), item.center().y());
  } else if (const QRect cursor = AControl->inputMethodQuery(Qt::ImCursorRectangle).toRect(); cursor.isValid()) {
    pos = cursor.bottomLeft();
  }
  const QPoint global = target->mapToGlobal(pos);
  const TSKeyboardMenuPos at(global);
  QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, global, QApplication::keyboardModifiers());
  QCoreApplication::sendEvent(target, &event);
}

std::optional<QPoint> KeyboardMenuPos() { return CurrentKeyboardMenuPos(); }

TSKeyboardMenuPos::TSKeyboardMenuPos(const QPoint& AGlobalPos) : FSaved(CurrentKeyboardMenuPos()) {
  CurrentKeyboardMenuPos() = AGlobalPos;
}

TSKeyboardMenuPos::~TSKeyboardMenuPos() { CurrentKeyboardMenuPos() = FSaved; }
