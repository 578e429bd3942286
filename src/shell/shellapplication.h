// TSShellApplication, the program's application object: an unexpected error that reaches
// the event loop is reported to the user instead of ending the program, and a request to
// end from the system (SIGTERM, SIGINT, SIGHUP) closes the main window as the user would,
// after the modal dialogs that stand in its way (TSTerminationWatcher).
#pragma once

#include <QApplication>

class QSocketNotifier;
class QTimer;

// Set from the moment a termination signal arrives: a running task, which lets no socket
// through while it works, reads it here to stop at its next poll.
bool TerminationSignalled();

// Turns the termination signals into a request handled on the GUI thread: every modal
// dialog is cancelled, also one that opens afterwards (a login, a message), a question
// counting as answered "No"; then the main window closes as Esci closes it. It closes only
// from the outermost event loop, once every dialog's caller has returned, so that nothing
// is freed under a caller; until the program ends it looks again a few times a second. A
// signal that arrives while an operation holds the GUI's events (an exchange, a
// pagination) is carried out once that operation is over. Only one watcher may live at a
// time: it owns the process's handlers of those signals.
class TSTerminationWatcher : public QObject {
 public:
  TSTerminationWatcher();
  ~TSTerminationWatcher() override;

  // Set once the system asked the program to end.
  bool Requested() const { return FRequested; }
  // What a termination signal does, on the GUI thread.
  void Terminate();

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;

 private:
  void Signalled();
  // Cancels the dialogs that still show, and lets the outermost loop try again.
  void Retry();
  // Called as an event loop is about to wait, outside every handler.
  void AboutToWait();
  // With no dialog left and no operation held, closes the main window.
  void AttemptEnd();

  QSocketNotifier* FNotifier = nullptr;
  QTimer* FRetryTimer = nullptr;
  bool FRequested = false;
  bool FAttemptDue = false;
  bool FClosingMainForm = false;
};

class TSShellApplication : public QApplication {
 public:
  TSShellApplication(int& AArgc, char** AArgv);
  ~TSShellApplication() override;
  bool notify(QObject* AReceiver, QEvent* AEvent) override;

  // Set when the system asked the program to end: the start-up then shows no window and
  // runs no event loop.
  bool TerminationRequested() const { return FWatcher->Requested(); }

 private:
  TSTerminationWatcher* FWatcher = nullptr;
};
