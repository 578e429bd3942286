#include "shell/antifreeze.h"

#include <QCoreApplication>

#include "gui/eventloops.h"
#include "platform/tcpsocket.h"

void TSAntiFreeze::SetActive(bool AActive) {
  if (AActive == FActive) return;
  FActive = AActive;
  // The hook belongs to the thread that sets it: the GUI thread's exchanges only.
  if (AActive) SetSocketWaitHook([this] { Wait(); });
  else SetSocketWaitHook({});
}

void TSAntiFreeze::Wait() {
  // A wait inside the events run here (a queued call's own exchange) runs none.
  if (FWaiting || !qApp) return;
  FWaiting = true;
  ProcessEventsHoldingTimers(QEventLoop::ExcludeUserInputEvents);
  FWaiting = false;
}

TSAntiFreeze& AntiFreeze() {
  static TSAntiFreeze antiFreeze;
  return antiFreeze;
}
