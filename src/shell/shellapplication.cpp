// The application object's exception hook and its answer to termination signals.
#include "shell/shellapplication.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QDrag>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <exception>
#include <typeinfo>

#include <sys/socket.h>
#include <unistd.h>

#include "foundation/messages.h"
#include "shell/application.h"
#include "shell/heldoperation.h"

namespace {

// A signal handler may only write to a descriptor: the event loop reads the other end.
int SignalFds[2] = {-1, -1};
constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How often an end that has to wait looks again.
constexpr int RetryMs = 100;
// The program's main loop; the start-up (and a test) runs below it, before it starts.
constexpr int OutermostLoopLevel = 1;
volatile std::sig_atomic_t TerminationSignalArrived = 0;

void SignalHandler(int) {
  TerminationSignalArrived = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(SignalFds[0], &byte, 1);
}

bool IsModalWindow(const QWidget* AWidget) {
  return AWidget->isWindow() && AWidget->windowModality() != Qt::NonModal;
}

// Cancels a modal window once control is back in the loop that runs it. A question is
// answered "No": nobody is there to answer it, and the program goes on to end as it does
// when no question shows.
void CancelLater(QWidget* AWindow) {
  QPointer<QWidget> window(AWindow);
  QMetaObject::invokeMethod(
      AWindow,
      [window] {
        if (!window || !window->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(window.data()))
          for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::NoRole) {
              button->click();
              return;
            }
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
          dialog->reject();
        else
          window->close();
      },
      Qt::QueuedConnection);
}

QList<QWidget*> VisibleModalWindows() {
  QList<QWidget*> result;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && IsModalWindow(widget)) result << widget;
  return result;
}

}  // namespace

bool TerminationSignalled() { return TerminationSignalArrived != 0; }

// ---- termination ---------------------------------------------------------------------------

TSTerminationWatcher::TSTerminationWatcher() {
  TerminationSignalArrived = 0;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalFds) != 0) return;
  FNotifier = new QSocketNotifier(SignalFds[1], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] { Signalled(); });
  struct sigaction action {};
  action.sa_handler = SignalHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : TerminationSignals) sigaction(signal, &action, nullptr);
}

TSTerminationWatcher::~TSTerminationWatcher() {
  for (int signal : TerminationSignals) std::signal(signal, SIG_DFL);
  TerminationSignalArrived = 0;
  delete FNotifier;
  for (int& fd : SignalFds)
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
}

void TSTerminationWatcher::Signalled() {
  char byte = 0;
  [[maybe_unused]] const ssize_t read = ::read(SignalFds[1], &byte, 1);
  Terminate();
}

void TSTerminationWatcher::Terminate() {
  TerminationSignalArrived = 1;
  if (!FRequested) {
    // A dialog that opens from now on (the message after a cancelled login) goes too.
    qApp->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { AboutToWait(); });
    FRetryTimer = new QTimer(this);
    FRetryTimer->setInterval(RetryMs);
    connect(FRetryTimer, &QTimer::timeout, this, [this] { Retry(); });
  }
  FRequested = true;
  FRetryTimer->start();
  Retry();
}

void TSTerminationWatcher::Retry() {
  // Inside an operation that holds a response, a printout or a connection half-built (an
  // exchange waiting for its reply, a pagination) nothing closes: the dialogs and the main
  // window go once it is over.
  if (OperationHeld()) return;
  // A drag under way waits in a loop of its own for a drop that may never come: it ends as
  // Esc ends it.
  QDrag::cancel();
  for (QWidget* window : VisibleModalWindows()) CancelLater(window);
  FAttemptDue = true;
  // With no event loop running, the caller's own event processing stands for the main loop.
  if (QThread::currentThread()->loopLevel() == 0) AttemptEnd();
}

void TSTerminationWatcher::AboutToWait() {
  // Only the outermost loop: a nested one (a dialog's, a menu's) has its caller waiting on
  // the stack for it, and processing events inside a handler never waits.
  if (QThread::currentThread()->loopLevel() == OutermostLoopLevel) AttemptEnd();
}

void TSTerminationWatcher::AttemptEnd() {
  if (!FAttemptDue || OperationHeld() || !VisibleModalWindows().isEmpty()) return;
  // A main window not shown yet is the start-up's, which reads Requested() and ends.
  TfrmApplication* main = MainForm();
  if (!main || (!main->isVisible() && !main->Closing())) return;
  FAttemptDue = false;
  if (main->Closing()) {
    // Closed, yet the program's loop still runs (a window of its own kept it): it ends here.
    FRetryTimer->stop();
    if (QThread::currentThread()->loopLevel() == OutermostLoopLevel) QCoreApplication::quit();
    return;
  }
  // The main window closes as Esci closes it, but asks nothing: nobody may be left to
  // answer (the session is ending), and a document written now could be cut off half-way.
  // A close that did not happen is tried again at the next turn.
  FClosingMainForm = true;
  main->close();
  FClosingMainForm = false;
}

bool TSTerminationWatcher::eventFilter(QObject* AObject, QEvent* AEvent) {
  if (AEvent->type() == QEvent::Show && AObject->isWidgetType() && !FClosingMainForm) {
    auto* widget = static_cast<QWidget*>(AObject);
    if (IsModalWindow(widget)) CancelLater(widget);
  }
  return QObject::eventFilter(AObject, AEvent);
}

// ---- the application object ------------------------------------------------------------------

TSShellApplication::TSShellApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {
  FWatcher = new TSTerminationWatcher;
  FWatcher->setParent(this);
}

TSShellApplication::~TSShellApplication() { delete FWatcher; }

bool TSShellApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  try {
    return QApplication::notify(AReceiver, AEvent);
  } catch (const EAbort&) {
    return false;  // a cancelled operation is silent
  } catch (const std::exception& e) {
    const QString className = QString::fromLatin1(typeid(e).name());
    const QString message = QString::fromLocal8Bit(e.what());
    if (TfrmApplication* main = MainForm())
      main->HandleException(className, message);
    else
      NotifyException(className, message);
  }
  return false;
}
