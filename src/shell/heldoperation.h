// Operations that handle the GUI's events while they hold something half-built: an
// exchange with the remote access service waiting for its reply (the response closed, the
// client's lock taken on this thread) and a pagination (the printout and its page seeds).
// What would take that away from under them (closing the main window, ending the program)
// waits for the operation's end.
#pragma once

#include <QObject>

#include <functional>

// Whether the GUI thread is handling events inside such an operation.
bool OperationHeld();
// Runs AAction now when no operation is held; otherwise from the event loop once the
// operation is over, and nothing when AContext is gone by then.
void AfterHeldOperation(QObject* AContext, std::function<void()> AAction);
