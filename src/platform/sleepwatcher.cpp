// logind's PrepareForSleep signal over Qt D-Bus.
#include "platform/sleepwatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace {
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString PrepareForSleepSignal = QStringLiteral("PrepareForSleep");

// Every watcher on a bus of its own address gets a connection name of its own.
QString NextSleepWatcherConnectionName() {
  // The number is raised before use, so the first name ends in 1, and the atomic keeps names
  // distinct when watchers are created on several threads.
  static std::atomic<int> counter{0};
  return QStringLiteral("ulmaro-sleep-watcher-%1").arg(++counter);
}
}  // namespace

TSSleepWatcher::TSSleepWatcher(QObject* AParent, const QString& ABusAddress) : QObject(AParent) {
  if (!ABusAddress.isEmpty()) {
    FConnectionName = NextSleepWatcherConnectionName();
    // The connection is registered under its name, and Bus() finds it again by that name. A failed
    // attempt shows up below, where isConnected() is false.
    QDBusConnection::connectToBus(ABusAddress, FConnectionName);
  }
  QDBusConnection bus = Bus();
  // A machine without a system bus (a container, a test) simply never announces a sleep.
  FListening = bus.isConnected() &&
               bus.connect(LogindService, LogindPath, LogindManager, PrepareForSleepSignal, this, SLOT(PrepareForSleep(bool)));
}

TSSleepWatcher::~TSSleepWatcher() {
  ReleaseSleepDelay();
  // Only a connection opened by this watcher is closed; the system bus connection is shared by the
  // whole process.
  if (!FConnectionName.isEmpty()) QDBusConnection::disconnectFromBus(FConnectionName);
}

QDBusConnection TSSleepWatcher::Bus() const {
  return FConnectionName.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(FConnectionName);
}

void TSSleepWatcher::HoldSleepDelay(bool AHold) {
  FDelayWanted = AHold;
  if (!AHold) {
    ReleaseSleepDelay();
    return;
  }
  // One request at a time: while an answer is pending, a renewed wish only sets FDelayWanted, and
  // that answer then serves it.
  if (FDelayLock >= 0 || FDelayAsked || !FListening) return;
  QDBusMessage call = QDBusMessage::createMethodCall(LogindService, LogindPath, LogindManager, QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep") << DelayLockWho << DelayLockWhy << QStringLiteral("delay");
  FDelayAsked = true;
  // As a child of the watcher, the pending call goes with it, so the handler cannot run on a
  // destroyed object.
  auto* answer = new QDBusPendingCallWatcher(Bus().asyncCall(call), this);
  connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* AAnswer) {
    AAnswer->deleteLater();
    FDelayAsked = false;
    // The descriptor in the reply closes with the reply, so a duplicate is kept as the lock.
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *AAnswer;
    // Let go meanwhile, the lock closes with the answer.
    if (!reply.isError() && FDelayWanted && reply.value().isValid())
      FDelayLock = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
  });
}

void TSSleepWatcher::ReleaseSleepDelay() {
  if (FDelayLock < 0) return;
  ::close(FDelayLock);
  // Back to -1, a second release does nothing and SleepDelayHeld() answers false.
  FDelayLock = -1;
}

void TSSleepWatcher::PrepareForSleep(bool AStart) {
  if (OnPrepareForSleep) OnPrepareForSleep(AStart);
}
