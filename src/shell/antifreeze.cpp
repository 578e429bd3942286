#include "shell/antifreeze.h"

#include <QCoreApplication>
#include <QEvent>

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
  qApp->installEventFilter(this);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  qApp->removeEventFilter(this);
  FWaiting = false;
}

bool TSAntiFreeze::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // A timer that is not served fires again after its interval: it is put off, not lost.
  if (FWaiting && AEvent->type() == QEvent::Timer) return true;
  return QObject::eventFilter(AWatched, AEvent);
}

TSAntiFreeze& AntiFreeze() {
  static TSAntiFreeze antiFreeze;
  return antiFreeze;
}
