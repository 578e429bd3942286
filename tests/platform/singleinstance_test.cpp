#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>

namespace {

int Mode(const QString& APath) {
  struct stat info {};
  if (lstat(QFile::encodeName(APath).constData(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

// Reads lines from a running process until one arrives (or the time runs out).
QString NextLine(QProcess& AProcess, int ATimeoutMs = 10000) {
  while (!AProcess.canReadLine())
    if (!AProcess.waitForReadyRead(ATimeoutMs)) return {};
  return QString::fromUtf8(AProcess.readLine()).trimmed();
}

class SingleInstanceTest : public testing::Test {
 protected:
  void TearDown() override {
    if (First.state() != QProcess::NotRunning) {
      First.closeWriteChannel();
      if (!First.waitForFinished(5000)) First.kill();
    }
  }
  void StartFirst() {
    First.start(QStringLiteral(INSTANCE_HOLDER_PATH), {});
    ASSERT_TRUE(First.waitForStarted());
    ASSERT_EQ(NextLine(First), u"first");
  }
  QProcess First;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverAndEnds) {
  StartFirst();
  TSSingleInstance probe;
  // Only the user can enter the folder and use the socket.
  EXPECT_EQ(Mode(probe.Folder()), 0700);
  EXPECT_EQ(Mode(probe.SocketPath()), 0600);
  EXPECT_TRUE(QFileInfo(probe.SocketPath()).isSymLink() == false);

  QProcess second;
  second.start(QStringLiteral(INSTANCE_HOLDER_PATH), {});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()).trimmed(), u"second");
  EXPECT_EQ(NextLine(First), u"front");

  // The program itself, started a second time, hands over and ends with success.
  QProcess program;
  program.start(QStringLiteral(ULMARO_PROGRAM_PATH), {});
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(NextLine(First), u"front");
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashIsReplaced) {
  StartFirst();
  First.kill();
  First.waitForFinished();
  TSSingleInstance probe;
  ASSERT_TRUE(QFileInfo::exists(probe.SocketPath()));
  StartFirst();
  EXPECT_EQ(Mode(probe.SocketPath()), 0600);
}

TEST_F(SingleInstanceTest, InProcessInstanceCallsItsHandler) {
  TSSingleInstance first(QStringLiteral("Test.InProcess"));
  int calls = 0;
  first.SetOnBringToFront([&] { ++calls; });
  ASSERT_EQ(first.Start(), TSSingleInstance::TSStart::stFirst);
  EXPECT_TRUE(first.IsListening());
  QProcess second;
  second.start(QStringLiteral(INSTANCE_HOLDER_PATH), {QStringLiteral("Test.InProcess")});
  // This process must keep serving its channel while the other one asks.
  QElapsedTimer timer;
  timer.start();
  while (second.state() != QProcess::NotRunning && timer.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    second.waitForFinished(10);
  }
  EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()).trimmed(), u"second");
  EXPECT_EQ(calls, 1);
  // A different name is a different channel.
  QProcess other;
  other.start(QStringLiteral(INSTANCE_HOLDER_PATH), {});
  ASSERT_TRUE(other.waitForStarted());
  EXPECT_EQ(NextLine(other), u"first");
  other.closeWriteChannel();
  other.waitForFinished();
}

TEST_F(SingleInstanceTest, ProgramAloneStartsWritesItsReleaseAndEnds) {
  QProcess program;
  program.start(QStringLiteral(ULMARO_PROGRAM_PATH), {});
  ASSERT_TRUE(program.waitForStarted());
  // The program runs until its window closes: once its channel answers, it is asked to
  // end as the system asks it, and closes its window as the user would.
  TSSingleInstance probe;
  QElapsedTimer timer;
  timer.start();
  bool listening = false;
  while (!listening && timer.elapsed() < 20000 && program.state() == QProcess::Running) {
    QLocalSocket socket;
    socket.connectToServer(probe.SocketPath());
    listening = socket.waitForConnected(100);
    if (!listening) QThread::msleep(50);
  }
  ASSERT_TRUE(listening);
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  QFile settings(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tolvar/software.ini");
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const QByteArray text = settings.readAll();
  // The product key's own section (other values, such as the favourites, may share it).
  const QByteArray header = "[SOFTWARE\\Tolvar\\Velkor7]\n";
  const qsizetype start = text.indexOf(header);
  ASSERT_GE(start, 0) << text.constData();
  const qsizetype end = text.indexOf("\n[", start + header.size());
  const QByteArray section = text.mid(start, end < 0 ? -1 : end + 1 - start);
  EXPECT_TRUE(section.contains("\nRelease=int:7001004\n")) << section.constData();
  // Its channel closed with it: the next start is a first one again.
  StartFirst();
}

}  // namespace
