// The system asks the program to end while a modal dialog is open: the dialogs are
// cancelled first, also one that opens afterwards, then the main window closes; the
// program itself ends from its start-up login.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

#include "platform/registry.h"
#include "shell/login.h"
#include "shell/shellapplication.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;

TEST(Termination, ModalDialogsAreCancelledBeforeTheMainWindowCloses) {
  TSScriptedMessageUI ui;
  QStringList log;
  TfrmTestPellam form(&log);
  ASSERT_TRUE(form.Init());
  form.show();
  TSTerminationWatcher watcher;
  // The signal arrives while the login dialog waits for the user.
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  TfrmLogin login;
  EXPECT_NE(login.Open(QStringLiteral("Vendite"), QStringLiteral("Mario"), {}), TSModalResult::mrOk);
  EXPECT_TRUE(watcher.Requested());
  // A dialog that opens now is cancelled as well; the main window closes once they are gone.
  TfrmConnectionModeInput mode;
  EXPECT_NE(mode.Open(QStringLiteral("VENDITE")), TSModalResult::mrOk);
  QTRY_VERIFY(form.Closing());
  EXPECT_FALSE(form.isVisible());
}

TEST(Termination, TheProgramEndsFromTheLoginItsStartUpShows) {
  // A home that is a data warehouse (the demo's configuration and users), and nothing the
  // user saved: the only data warehouse opens at start-up and asks for a login.
  QTemporaryDir home, config, runtime;
  ASSERT_TRUE(CopyFolderTree(QStringLiteral(ULMARO_DEMO_FOLDER) + QStringLiteral("/System"),
                         home.filePath(QStringLiteral("System"))));
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ULMARO_HOME"), home.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(ULMARO_PROGRAM_PATH), {});
  ASSERT_TRUE(program.waitForStarted());

  // Once the program listens on its channel, a second start is answered only by a running
  // event loop: before the main loop, that is the login dialog's.
  const QString channel = runtime.filePath(QStringLiteral("Tolvar/Tolvar.Velkor"));
  bool listening = false;
  QElapsedTimer timer;
  timer.start();
  while (!listening && timer.elapsed() < 30000 && program.state() == QProcess::Running) {
    QLocalSocket socket;
    socket.connectToServer(channel);
    listening = socket.waitForConnected(100);
    if (!listening) QThread::msleep(50);
  }
  ASSERT_TRUE(listening);
  QProcess second;
  second.setProcessEnvironment(environment);
  second.start(QStringLiteral(ULMARO_PROGRAM_PATH), {});
  const bool answered = second.waitForFinished(30000) && second.exitCode() == 0;
  ASSERT_TRUE(answered);
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(20000)) << "the login dialog kept the program alive";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
  // Nobody logged in: no user was remembered.
  QFile settings(config.filePath(QStringLiteral("Tolvar/software.ini")));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const QByteArray text = settings.readAll();
  EXPECT_TRUE(text.contains("Release=int:7001004")) << text.constData();
  EXPECT_FALSE(text.contains("\\Logins]"));
}

}  // namespace
