// TSPageControl, a page control whose arrow keys move to the nearest page with a
// visible tab, and refuse with a beep when there is none in that direction.
#pragma once

#include <QTabWidget>

class TSPageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit TSPageControl(QWidget* AParent = nullptr);

  // The nearest page before (ADirection -1) or after (1) the active one whose tab is
  // visible; -1 when there is none.
  int NearestVisiblePage(int ADirection) const;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  // -1 while the left arrow is held, 1 for the right arrow, 0 otherwise.
  int FChangingKey = 0;
};
