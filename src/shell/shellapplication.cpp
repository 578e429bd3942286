// The application object's exception hook and its answer to termination signals.
#include "shell/shellapplication.h"

#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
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
volatile std::sig_atomic_t TerminationSignalArrived = 0;

void SignalHandler(int) {
  TerminationSignalArrived = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(SignalFds[0], &byte, 1);
}

bool IsModalWindow(const QWidget* AWidget) {
  return AWidget->isWindow() && AWidget->windowModality() != Qt::NonModal;
}

// Cancels a modal window once control is back in the loop that runs it.
void CancelLater(QWidget* AWindow) {
  QPointer<QWidget> window(AWindow);
  QMetaObject::invokeMethod(
      AWindow,
      [window] {
        if (!window || !window->isVisible()) return;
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
  // A dialog that opens from now on (the message after a cancelled login) goes too.
  if (!FRequested) qApp->installEventFilter(this);
  FRequested = true;
  // Inside an operation that holds a response, a printout or a connection half-built (an
  // exchange waiting for its reply, a pagination) nothing closes: the dialogs and the main
  // window go once it is over, and nobody is asked meanwhile.
  AfterHeldOperation(this, [this] {
    for (QWidget* window : VisibleModalWindows()) CancelLater(window);
    CloseMainFormAfterDialogs();
  });
}

void TSTerminationWatcher::CloseMainFormAfterDialogs() {
  if (OperationHeld()) {
    AfterHeldOperation(this, [this] { CloseMainFormAfterDialogs(); });
    return;
  }
  if (!VisibleModalWindows().isEmpty()) {
    QTimer::singleShot(0, this, [this] { CloseMainFormAfterDialogs(); });
    return;
  }
  // Before the main window exists the start-up reads Requested() and ends. The main
  // window closes as Esci closes it, but asks nothing: nobody may be left to answer (the
  // session is ending), and a document written now could be cut off half-way.
  if (TfrmApplication* main = MainForm(); main && !main->Closing()) {
    FClosingMainForm = true;
    main->close();
    FClosingMainForm = false;
  }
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
