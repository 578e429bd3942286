// The application object's exception hook and its answer to termination signals.
#include "shell/shellapplication.h"

#include <QSocketNotifier>

#include <csignal>
#include <exception>
#include <typeinfo>

#include <sys/socket.h>
#include <unistd.h>

#include "foundation/messages.h"
#include "shell/application.h"

namespace {

// A signal handler may only write to a descriptor: the event loop reads the other end.
int SignalFds[2] = {-1, -1};

void SignalHandler(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(SignalFds[0], &byte, 1);
}

}  // namespace

TSShellApplication::TSShellApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalFds) != 0) return;
  FNotifier = new QSocketNotifier(SignalFds[1], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] { TerminationSignalled(); });
  struct sigaction action {};
  action.sa_handler = SignalHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

TSShellApplication::~TSShellApplication() {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
  for (int& fd : SignalFds)
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
}

void TSShellApplication::TerminationSignalled() {
  char byte = 0;
  [[maybe_unused]] const ssize_t read = ::read(SignalFds[1], &byte, 1);
  if (TfrmApplication* main = MainForm())
    main->close();
  else
    FTerminationRequested = true;
}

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
