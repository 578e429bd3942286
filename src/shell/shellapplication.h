// TSShellApplication, the program's application object: an unexpected error that reaches
// the event loop is reported to the user instead of ending the program, and a request to
// end from the system (SIGTERM, SIGINT, SIGHUP) closes the main window as the user would,
// after the modal dialogs that stand in its way (TSTerminationWatcher).
#pragma once

#include <QApplication>

class QSocketNotifier;

// Set from the moment a termination signal arrives: a running task, which lets no socket
// through while it works, reads it here to stop at its next poll.
bool TerminationSignalled();

// Turns the termination signals into a request handled on the GUI thread: every modal
// dialog is cancelled first, also one that opens afterwards (a login, a message), so that
// the loops that run them return; then the main window closes. A signal that arrives
// while an operation holds the GUI's events (an exchange, a pagination) is carried out
// once that operation is over. Only one watcher may live
// at a time: it owns the process's handlers of those signals.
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
  // Closes the main window once no modal dialog is left; until then it looks again after
  // the dialogs' loops had their turn.
  void CloseMainFormAfterDialogs();

  QSocketNotifier* FNotifier = nullptr;
  bool FRequested = false;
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
