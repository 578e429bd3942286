// Worker threads with readable names, and the shell launcher that opens files,
// folders and links without blocking the GUI.
#pragma once

#include <QString>
#include <QThread>
#include <QUrl>

#include <atomic>

// Base of every worker: names the running thread after its class so that a debugger's
// thread list tells the workers apart. Descendants call TSThread::Execute first.
class TSThread : public QThread {
 public:
  TSThread() = default;
  // The name given to the thread; the class name of the object.
  virtual QString ThreadName() const;
  // Asks the worker to stop; Execute loops read Terminated.
  void Terminate() { FTerminated.store(true); }
  bool Terminated() const { return FTerminated.load(); }
  // The object deletes itself (on the thread that created it) once Execute returned.
  void SetFreeOnTerminate(bool AValue);

 protected:
  virtual void Execute();

 private:
  void run() final { Execute(); }
  std::atomic<bool> FTerminated{false};
  bool FFreeOnTerminate = false;
};

// What the launcher opens. Nothing is ever run as a command line: local files and
// folders open through the desktop's file associations, links only with the schemes
// http, https and mailto and after the user agreed, everything else is refused.
enum class TSShellTargetKind { stkRefused, stkLocalPath, stkLink };

struct TSShellTarget {
  TSShellTargetKind Kind = TSShellTargetKind::stkRefused;
  QUrl Url;
};

// AParameters are never passed on, so a request with parameters is refused; so are
// missing paths and executable files (opening one could run it).
TSShellTarget ClassifyShellTarget(const QString& AFilePath, const QString& AParameters);

// The user's consent to open a link from data; the GUI asks, tests answer in advance.
class TSShellConfirmation {
 public:
  virtual ~TSShellConfirmation() = default;
  virtual bool ConfirmOpenLink(const QUrl& AUrl) = 0;
};

// Hands a URL to the desktop; the default uses QDesktopServices.
class TSShellOpener {
 public:
  virtual ~TSShellOpener() = default;
  virtual void OpenUrl(const QUrl& AUrl) = 0;
};

// Not owned; nullptr restores the defaults (no confirmation: every link is refused).
void SetShellConfirmation(TSShellConfirmation* AConfirmation);
void SetShellOpener(TSShellOpener* AOpener);

// Opens its target on the worker and deletes itself when done; nobody waits for it.
class TSShellExecuteThread : public TSThread {
 public:
  TSShellExecuteThread();
  QString FilePath;
  QString Parameters;

 protected:
  void Execute() override;
};

// Starts a launcher for the target and returns at once: false, without starting
// anything, when the target is refused or the user declined the link.
bool ShellExecuteInThread(const QString& AFilePath, const QString& AParameters);
