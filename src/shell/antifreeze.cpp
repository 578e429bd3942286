#include "shell/antifreeze.h"

#include <QCoreApplication>
#include <QPointer>
#include <qpa/qwindowsysteminterface_p.h>

#include "gui/eventloops.h"
#include "platform/tcpsocket.h"

void TSAntiFreeze::SetActive(bool AActive) {
  if (AActive == FActive) return;
  FActive = AActive;
  // The hook belongs to the thread that sets it: the GUI thread's exchanges only.
  if (AActive) SetSocketWaitHook([this] { Wait(); });
  else SetSocketWaitHook({});
}

namespace {

// Qt counts the window system's close among the user's input, which the wait holds back;
// the main window answers it by asking whether to stop the exchange, so it goes through.
void DeliverWindowSystemCloses() {
  using TSEvents = QWindowSystemInterfacePrivate;
  while (auto* close = static_cast<TSEvents::CloseEvent*>(TSEvents::peekWindowSystemEvent(TSEvents::Close))) {
    // Out of the queue before it is delivered: the question's own loop would take it again.
    const QPointer<QWindow> window = close->window;
    TSEvents::removeWindowSystemEvent(close);
    if (window) QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window);
  }
}

}  // namespace

void TSAntiFreeze::Wait() {
  // A wait inside the events run here (a queued call's own exchange) runs none.
  if (FWaiting || !qApp) return;
  FWaiting = true;
  ProcessEventsHoldingTimers(QEventLoop::ExcludeUserInputEvents);
  DeliverWindowSystemCloses();
  FWaiting = false;
}

TSAntiFreeze& AntiFreeze() {
  static TSAntiFreeze antiFreeze;
  return antiFreeze;
}
