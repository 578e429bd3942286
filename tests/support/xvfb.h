// A private X server for the tests that need a real display: Xvfb on a display number it
// picks itself, stopped with the object. xdotool presses and releases keys on it.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ulmaro::test {

class TSXvfb {
 public:
  // With AXDoTool, xdotool must be there too.
  explicit TSXvfb(bool AXDoTool = true) {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!AXDoTool && QByteArray(tool) == "xdotool") continue;
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
        Missing = QString::fromLatin1(tool) + QStringLiteral(" is not installed");
        return;
      }
    }
    // Xvfb writes the display number it took to the descriptor -displayfd names.
    FServer.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec Xvfb -displayfd 1 -nolisten tcp -screen 0 640x480x24")});
    while (FServer.state() != QProcess::NotRunning && !FServer.canReadLine()) FServer.waitForReadyRead(10000);
    const QString number = QString::fromLatin1(FServer.readLine()).trimmed();
    if (number.isEmpty()) {
      Missing = QStringLiteral("Xvfb did not start");
      return;
    }
    Display = u':' + number;
  }
  ~TSXvfb() {
    if (FServer.state() == QProcess::NotRunning) return;
    FServer.terminate();
    if (!FServer.waitForFinished(5000)) FServer.kill();
  }
  TSXvfb(const TSXvfb&) = delete;
  TSXvfb& operator=(const TSXvfb&) = delete;

  // Runs xdotool on this display (keydown ctrl+c, keyup ctrl+c, ...); false when it failed.
  bool XDoTool(const QStringList& AArguments) const {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), Display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), AArguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }

  // Why there is no display; empty when Display serves.
  QString Missing;
  QString Display;

 private:
  QProcess FServer;
};

}  // namespace ulmaro::test
