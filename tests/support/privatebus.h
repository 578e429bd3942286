// A private message bus for one test (dbus-daemon with the session configuration), and the
// announcements of the machine's sleep that logind would send on the system bus.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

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

}  // namespace ulmaro::test
