// The GUI's answer to a pagination's page-start check: the events waiting are handled, and
// an Esc pressed while they are is noticed. Only the keys that reach the program during a
// check count, so an Esc the user pressed before the pagination began never stops it; and
// that Esc goes to nothing else, so it cannot close a window the pagination works for.
//
// While a pagination runs its printout is half-built, and so is the sheet it reads: the
// windows repaint and follow the window system, but no user input reaches them (a second
// click on a command, a key that refreshes the sheet), timers wait (the idle work may open
// documents) and so do the sockets (a handed-over document, a termination). A close the
// window system sends meanwhile is kept and sent again once the pagination is over.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <utility>

#include "foundation/printoutabort.h"

class TSGuiPrintoutAbortUI : public QObject, public TSPrintoutAbortUI {
 public:
  TSGuiPrintoutAbortUI();
  ~TSGuiPrintoutAbortUI() override;

  void ProcessPendingEvents() override;
  bool EscapePressed() override;
  void PaginationBegun() override;
  void PaginationEnded() override;

  // Whether a pagination is in progress.
  bool Paginating() const { return FPaginations > 0; }
  // Runs AAction from the event loop once the pagination in progress is over; nothing when
  // AContext is gone by then.
  void AfterPagination(QObject* AContext, std::function<void()> AAction);

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;

 private:
  bool FProcessing = false;
  bool FEscapePressed = false;
  int FPaginations = 0;
  QList<QPointer<QWindow>> FHeldCloses;
  QList<std::pair<QPointer<QObject>, std::function<void()>>> FAfterPagination;
};
