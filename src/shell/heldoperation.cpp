// Whether an operation holds the GUI's events, and what waits for its end.
#include "shell/heldoperation.h"

#include <QTimer>

#include "shell/antifreeze.h"
#include "shell/printoutabortui.h"

namespace {

TSGuiPrintoutAbortUI* GuiPaginationCheck() { return dynamic_cast<TSGuiPrintoutAbortUI*>(PrintoutAbortUI()); }

}  // namespace

bool OperationHeld() {
  const TSGuiPrintoutAbortUI* pagination = GuiPaginationCheck();
  return AntiFreeze().Waiting() || (pagination && pagination->Paginating());
}

void AfterHeldOperation(QObject* AContext, std::function<void()> AAction) {
  Q_ASSERT(AContext);  // what waits belongs to someone, who may go meanwhile
  // Looked at again when its turn comes: another operation may have begun by then.
  auto again = [AContext, AAction] { AfterHeldOperation(AContext, AAction); };
  if (TSGuiPrintoutAbortUI* pagination = GuiPaginationCheck(); pagination && pagination->Paginating()) {
    pagination->AfterPagination(AContext, std::move(again));
    return;
  }
  if (AntiFreeze().Waiting()) {
    // On a timer, which the anti-freeze holds until the exchange is over (a zero interval
    // would be a queued call, which it lets through).
    QTimer::singleShot(1, AContext, std::move(again));
    return;
  }
  AAction();
}
