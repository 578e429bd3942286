// logind's PrepareForSleep signal over Qt D-Bus.
#include "platform/sleepwatcher.h"

#include <QDBusConnection>

#include <atomic>

namespace {
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString PrepareForSleepSignal = QStringLiteral("PrepareForSleep");

// Every watcher on a bus of its own address gets a connection name of its own.
QString NextSleepWatcherConnectionName() {
  static std::atomic<int> counter{0};
  return QStringLiteral("ulmaro-sleep-watcher-%1").arg(++counter);
}
}  // namespace

TSSleepWatcher::TSSleepWatcher(QObject* AParent, const QString& ABusAddress) : QObject(AParent) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!ABusAddress.isEmpty()) {
    FConnectionName = NextSleepWatcherConnectionName();
    bus = QDBusConnection::connectToBus(ABusAddress, FConnectionName);
  }
  // A machine without a system bus (a container, a test) simply never announces a sleep.
  FListening = bus.isConnected() &&
               bus.connect(LogindService, LogindPath, LogindManager, PrepareForSleepSignal, this, SLOT(PrepareForSleep(bool)));
}

TSSleepWatcher::~TSSleepWatcher() {
  if (!FConnectionName.isEmpty()) QDBusConnection::disconnectFromBus(FConnectionName);
}

void TSSleepWatcher::PrepareForSleep(bool AStart) {
  if (OnPrepareForSleep) OnPrepareForSleep(AStart);
}
