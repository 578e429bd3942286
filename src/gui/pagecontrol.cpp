// The page control's arrow keys over hidden tabs.
#include "gui/pagecontrol.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>

// The tab bar handles keys itself, so its events are caught here before it sees them.
TSPageControl::TSPageControl(QWidget* AParent) : QTabWidget(AParent) { tabBar()->installEventFilter(this); }

// With a direction of 0 the loop would not advance, hence the early -1. With tab 1 hidden, going
// right from 0 gives 2.
int TSPageControl::NearestVisiblePage(int ADirection) const {
  if (currentIndex() < 0 || ADirection == 0) return -1;
  for (int i = currentIndex() + ADirection; i >= 0 && i < count(); i += ADirection)
    if (isTabVisible(i)) return i;
  return -1;
}

bool TSPageControl::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched != tabBar()) return QTabWidget::eventFilter(AWatched, AEvent);
  if (AEvent->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(AEvent);
    FChangingKey = key->key() == Qt::Key_Left ? -1 : key->key() == Qt::Key_Right ? 1 : 0;
    // Other keys, and arrows with a modifier, go on to the tab bar.
    if (FChangingKey == 0 || key->modifiers() != Qt::NoModifier) return false;
    const int target = NearestVisiblePage(FChangingKey);
    if (target < 0)
      QApplication::beep();
    else
      setCurrentIndex(target);
    // Taking the event keeps the tab bar from moving the page a second time.
    return true;
  }
  if (AEvent->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(AEvent)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) FChangingKey = 0;
  }
  return false;
}
