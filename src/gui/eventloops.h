// Event loops that run inside an operation: what they let through.
#pragma once

#include <QEventLoop>

// Runs the pending events that AFlags let through, but timers: the idle work and the
// commands on timers may start an operation of their own (open the next document handed
// over, run a query), so they fire once the caller's operation is over. A timer not served
// fires again after its interval: it is put off, not lost.
void ProcessEventsHoldingTimers(QEventLoop::ProcessEventsFlags AFlags);
