// TSShellApplication, the program's application object: an unexpected error that reaches
// the event loop is reported to the user instead of ending the program, and a request to
// end from the system (SIGTERM, SIGINT, SIGHUP) closes the main window as the user would.
#pragma once

#include <QApplication>

class QSocketNotifier;

class TSShellApplication : public QApplication {
 public:
  TSShellApplication(int& AArgc, char** AArgv);
  ~TSShellApplication() override;
  bool notify(QObject* AReceiver, QEvent* AEvent) override;

  // Set when the system asked the program to end before the main window existed.
  bool TerminationRequested() const { return FTerminationRequested; }

 private:
  void TerminationSignalled();

  QSocketNotifier* FNotifier = nullptr;
  bool FTerminationRequested = false;
};
