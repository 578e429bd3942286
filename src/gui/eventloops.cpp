// The event loops run inside an operation.
#include "gui/eventloops.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Runs pending events inside an operation while a filter on the application object swallows the
// timer events before they reach their receivers.
class TSTimerHolder : public QObject {
 public:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Timer) return true;
    return QObject::eventFilter(AWatched, AEvent);
  }
};

}  // namespace

void ProcessEventsHoldingTimers(QEventLoop::ProcessEventsFlags AFlags) {
  if (!qApp) return;
  TSTimerHolder holder;
  qApp->installEventFilter(&holder);
  QCoreApplication::processEvents(AFlags);
  // The holder lives on the stack, so the filter ends with this call.
  qApp->removeEventFilter(&holder);
}
