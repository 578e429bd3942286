// A private message bus for one test (dbus-daemon with the session configuration), the
// announcements of the machine's sleep that logind would send on the system bus, and
// logind's delay locks as a test's own service grants them.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ulmaro::test {

class TSPrivateBus {
 public:
  TSPrivateBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
      Error = QStringLiteral("dbus-daemon is not installed");
      return;
    }
    FDaemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                           QStringLiteral("--print-address=1")});
    if (!FDaemon.waitForStarted() || !FDaemon.waitForReadyRead(30000)) {
      Error = QStringLiteral("dbus-daemon did not start: ") + FDaemon.errorString();
      return;
    }
    Address = QString::fromUtf8(FDaemon.readLine()).trimmed();
  }
  ~TSPrivateBus() {
    for (const QString& name : FConnections) QDBusConnection::disconnectFromBus(name);
    FDaemon.kill();
    FDaemon.waitForFinished();
  }
  TSPrivateBus(const TSPrivateBus&) = delete;
  TSPrivateBus& operator=(const TSPrivateBus&) = delete;

  // A connection of the test's own on the bus; AService: the name it owns there.
  QDBusConnection Connect(const QString& AName, const QString& AService = {}) {
    FConnections << AName;
    QDBusConnection connection = QDBusConnection::connectToBus(Address, AName);
    if (!AService.isEmpty()) connection.registerService(AService);
    return connection;
  }
  // logind's PrepareForSleep signal sent on AConnection.
  static bool AnnounceSleep(QDBusConnection& AConnection, bool AStart) {
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                      QStringLiteral("org.freedesktop.login1.Manager"),
                                                      QStringLiteral("PrepareForSleep"));
    message << AStart;
    return AConnection.send(message);
  }

  QString Address;
  QString Error;

 private:
  QProcess FDaemon;
  QStringList FConnections;
};

// logind's Inhibit on the test's connection that owns its name: each lock granted is a pipe
// whose writing end goes to the caller, who holds the lock for as long as it keeps that end
// open; the service keeps the reading end and sees the lock let go as the end of the pipe.
class TSLogindLocks : public QDBusVirtualObject {
 public:
  // Serves on AConnection (which owns "org.freedesktop.login1").
  bool Serve(QDBusConnection& AConnection) {
    return AConnection.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this);
  }
  ~TSLogindLocks() override {
    for (int fd : FLocks) ::close(fd);
  }

  // The arguments of every lock asked for ("sleep delay" and the like: what and mode).
  QStringList Asked() const {
    std::lock_guard guard(FMutex);
    return FAsked;
  }
  // How many granted locks are still held.
  int Held() const {
    std::lock_guard guard(FMutex);
    int held = 0;
    for (int fd : FLocks) {
      pollfd end{fd, POLLIN, 0};
      // Nobody writes: the pipe only becomes readable (or hangs up) when the holder closed it.
      if (::poll(&end, 1, 0) == 0) ++held;
    }
    return held;
  }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& AMessage, const QDBusConnection& AConnection) override {
    if (AMessage.member() != QStringLiteral("Inhibit") || AMessage.arguments().size() != 4) return false;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    {
      std::lock_guard guard(FMutex);
      FAsked << AMessage.arguments().at(0).toString() + u' ' + AMessage.arguments().at(3).toString();
      FLocks << ends[0];
    }
    const QDBusUnixFileDescriptor lock(ends[1]);  // a copy goes with the reply
    ::close(ends[1]);
    return AConnection.send(AMessage.createReply(QVariant::fromValue(lock)));
  }

 private:
  mutable std::mutex FMutex;
  QStringList FAsked;
  QList<int> FLocks;
};

}  // namespace ulmaro::test
