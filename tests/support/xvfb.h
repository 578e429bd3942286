// A private X server for the tests that need a real display: Xvfb on a free display number,
// stopped with the object. xdotool presses and releases keys on it. A window manager, when
// asked for, gives the windows their sizes and places after they are mapped, as on the
// user's desktop.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

namespace ulmaro::test {

class TSXvfb {
 public:
  // With AXDoTool, xdotool must be there too; with AWindowManager, openbox and xprop.
  explicit TSXvfb(bool AXDoTool = true, bool AWindowManager = false) {
    for (const char* tool : {"Xvfb", "xdotool", "openbox", "xprop"}) {
      if (!AXDoTool && QByteArray(tool) == "xdotool") continue;
      if (!AWindowManager && (QByteArray(tool) == "openbox" || QByteArray(tool) == "xprop")) continue;
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
        Missing = QString::fromLatin1(tool) + QStringLiteral(" is not installed");
        return;
      }
    }
    // Tests run side by side, each with a server of its own. Each process tries display
    // numbers from a start of its own: servers that all search from the lowest free number
    // race for it, and one's exit can take the socket another just made.
    const int start = 100 + int(QCoreApplication::applicationPid() % 400) * 8;
    for (int number = start; number < start + 8 && Display.isEmpty(); ++number) {
      // Xvfb writes the display number to the descriptor -displayfd names once it serves;
      // what it says of faults shows in the test's output.
      FServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      FServer.start(QStringLiteral("Xvfb"), {u':' + QString::number(number), QStringLiteral("-displayfd"),
                                             QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                             QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("640x480x24")});
      const QDeadlineTimer deadline(60000);
      while (FServer.state() != QProcess::NotRunning && !FServer.canReadLine() && !deadline.hasExpired())
        FServer.waitForReadyRead(1000);
      const QString taken = QString::fromLatin1(FServer.readLine()).trimmed();
      if (!taken.isEmpty()) {
        Display = u':' + taken;
        break;
      }
      // That number is in use (the server has ended), or the server hangs.
      FServer.kill();
      FServer.waitForFinished(5000);
    }
    if (Display.isEmpty()) {
      Missing = QStringLiteral("Xvfb did not start");
      return;
    }
    if (AWindowManager) StartWindowManager();
  }
  ~TSXvfb() {
    if (FManager.state() != QProcess::NotRunning) {
      FManager.terminate();
      if (!FManager.waitForFinished(5000)) FManager.kill();
    }
    if (FServer.state() == QProcess::NotRunning) return;
    FServer.terminate();
    if (!FServer.waitForFinished(5000)) FServer.kill();
  }
  TSXvfb(const TSXvfb&) = delete;
  TSXvfb& operator=(const TSXvfb&) = delete;

  // Runs xdotool on this display (keydown ctrl+c, keyup ctrl+c, ...); false when it failed.
  bool XDoTool(const QStringList& AArguments) const { return Run(QStringLiteral("xdotool"), AArguments); }

  // Why there is no display; empty when Display serves.
  QString Missing;
  QString Display;

 private:
  QProcessEnvironment OnDisplay() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), Display);
    return environment;
  }

  bool Run(const QString& ATool, const QStringList& AArguments, QString* AOutput = nullptr) const {
    QProcess tool;
    tool.setProcessEnvironment(OnDisplay());
    tool.start(ATool, AArguments);
    const bool done =
        tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (AOutput) *AOutput = QString::fromLocal8Bit(tool.readAllStandardOutput());
    return done;
  }

  // Openbox with its packaged settings, none of the user's; the display is its once it names
  // its check window on the root window, as managers that follow the desktop conventions do.
  void StartWindowManager() {
    FManager.setProcessEnvironment(OnDisplay());
    FManager.setStandardOutputFile(QProcess::nullDevice());
    FManager.setStandardErrorFile(QProcess::nullDevice());
    FManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
                                               QStringLiteral("/etc/xdg/openbox/rc.xml")});
    const QDeadlineTimer deadline(30000);
    while (FManager.state() != QProcess::NotRunning && !deadline.hasExpired()) {
      QString answer;
      if (Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
              &answer) &&
          answer.contains(QStringLiteral("window id")))
        return;
      QThread::msleep(50);
    }
    Missing = QStringLiteral("the window manager did not take the display");
  }

  QProcess FServer;
  QProcess FManager;
};

}  // namespace ulmaro::test
