#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <future>
#include <stdexcept>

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

// The lines of the channel: what a second start writes reads back as it was, and what no
// second start writes is no request.
TEST(SingleInstanceRequests, LinesCarryAnyTextAndRefuseWhatIsNoRequest) {
  const TSInstanceRequest sent[] = {
      {QStringLiteral("3024"), {}},
      {QStringLiteral("execute"), QStringLiteral("[open(\"/tmp/a b/vendite è.sqry\")]")},
      {QStringLiteral("execute"), QStringLiteral("riga\ncon a capo e 100% \t tab")},
  };
  for (const TSInstanceRequest& request : sent) {
    const QByteArray line = TSSingleInstance::EncodeRequest(request);
    EXPECT_EQ(line.count('\n'), 1);
    TSInstanceRequest read;
    ASSERT_TRUE(TSSingleInstance::DecodeRequest(line, read)) << line.constData();
    EXPECT_EQ(read, request);
  }
  const QByteArray refused[] = {
      "execute abc",               // no end of line
      "\n",                        // no command
      "exe cute x y\n",            // blanks in the text
      "ex-ecute\n",                // not a command word
      "execute %FF%FE\n",          // not UTF-8
      "execute a\tb\n",            // control characters are always encoded
      "execute \xc3\xa8\n",        // so are bytes above ASCII
      "averyveryveryveryverylongcommandword\n",
  };
  for (const QByteArray& line : refused) {
    TSInstanceRequest read;
    EXPECT_FALSE(TSSingleInstance::DecodeRequest(line, read)) << line.constData();
  }
}

// Two peers in this process: the second start runs on a thread of its own, as it would
// in its own process, while the first serves its channel here.
class SingleInstancePeers : public testing::Test {
 protected:
  void SetUp() override {
    First.SetOnBringToFront([this] { Received << QStringLiteral("front"); });
    First.SetOnRequest([this](const TSInstanceRequest& ARequest) {
      if (ARequest.Command != u"execute") return false;
      Received << ARequest.Argument;
      return true;
    });
    First.SetOnRefused([this](TSSingleInstance::TSRefusal AWhy, const QString& ACommand) {
      Refused << (AWhy == TSSingleInstance::TSRefusal::rfUnknownCommand ? ACommand : QStringLiteral("malformed"));
    });
    ASSERT_EQ(First.Start(), TSSingleInstance::TSStart::stFirst);
  }
  // Runs AWork on its own thread and serves the channel until it is done.
  template <class F>
  auto Beside(F AWork) {
    auto future = std::async(std::launch::async, std::move(AWork));
    QElapsedTimer timer;
    timer.start();
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && timer.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return future.get();
  }
  // Writes raw bytes as a peer would and waits until the first one has read them.
  void SendRaw(const QByteArray& ABytes, bool AExpectClosed) {
    Beside([&] {
      QLocalSocket socket;
      socket.connectToServer(First.SocketPath());
      if (!socket.waitForConnected(3000)) return;
      socket.write(ABytes);
      socket.waitForBytesWritten(3000);
      // An answer, or the end of the line for a peer that is cut off, tells that the
      // bytes were read.
      if (AExpectClosed)
        socket.waitForDisconnected(3000);
      else
        socket.waitForReadyRead(3000);
    });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }

  TSSingleInstance First{QStringLiteral("Test.Peers")};
  QStringList Received;
  QStringList Refused;
};

TEST_F(SingleInstancePeers, ASecondStartHandsOverItsRequestsInOrderThenEnds) {
  const QString path = QStringLiteral("[open(\"/home/u/a b/\u00e8\nx.sqry\")]");
  const TSSingleInstance::TSStart start = Beside([&] {
    TSSingleInstance second(QStringLiteral("Test.Peers"));
    second.SetHandOverRequests({{QStringLiteral("execute"), path}, {QStringLiteral("execute"), QStringLiteral("[b]")}});
    return second.Start();
  });
  EXPECT_EQ(start, TSSingleInstance::TSStart::stSecond);
  EXPECT_EQ(Received, QStringList({path, QStringLiteral("[b]"), QStringLiteral("front")}));
  EXPECT_TRUE(Refused.isEmpty());
}

TEST_F(SingleInstancePeers, UnknownCommandsAreSkippedAndMalformedPeersCutOff) {
  // An unknown command is reported and skipped; the requests around it still count.
  SendRaw("execute one\nformat disk\nexecute two\n3024\n", false);
  EXPECT_EQ(Received, QStringList({"one", "two", "front"}));
  EXPECT_EQ(Refused, QStringList({"format"}));

  // A line longer than any request: the connection is cut before it ends.
  Received.clear();
  Refused.clear();
  SendRaw("execute " + QByteArray(TSSingleInstance::MaxLineBytes + 10, 'a'), true);
  EXPECT_TRUE(Received.isEmpty());
  EXPECT_EQ(Refused, QStringList({"malformed"}));

  // Bytes that are no request end the connection; what came before was taken.
  Refused.clear();
  SendRaw("execute ok\nexecute %FF\nexecute late\n", true);
  EXPECT_EQ(Received, QStringList({"ok"}));
  EXPECT_EQ(Refused, QStringList({"malformed"}));

  // Only so many requests per start.
  Received.clear();
  Refused.clear();
  QByteArray many;
  for (int i = 0; i <= TSSingleInstance::MaxRequests; ++i) many += "execute x\n";
  SendRaw(many, true);
  EXPECT_EQ(Received.size(), TSSingleInstance::MaxRequests);
  EXPECT_EQ(Refused, QStringList({"malformed"}));
}


// A handler that throws: the client that sent the request is answered "-1" and let go at
// once, the fault still reaches the event loop as any handler's would, and the channel
// serves the next start as before.
TEST_F(SingleInstancePeers, AHandlerThatThrowsAnswersItsClientAndTheNextStartIsServed) {
  First.SetOnRequest([this](const TSInstanceRequest& ARequest) -> bool {
    if (ARequest.Argument == u"boom") throw std::runtime_error("handler failed");
    Received << ARequest.Argument;
    return true;
  });
  QStringList faults;
  // Serves the channel, as the program's loop would, until AWork is done; a fault that
  // reaches the loop is recorded, as the program's handler of exceptions would show it.
  const auto serveBeside = [&faults](auto AWork) {
    auto future = std::async(std::launch::async, std::move(AWork));
    QElapsedTimer timer;
    timer.start();
    const auto turn = [&faults] {
      try {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      } catch (const std::exception& e) {
        faults << QString::fromLocal8Bit(e.what());
      }
    };
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && timer.elapsed() < 20000)
      turn();
    turn();
    return future.get();
  };
  struct TSClientSaw {
    QByteArray Answer;
    bool Closed = false;
    qint64 Ms = 0;
  };
  const TSClientSaw saw = serveBeside([this] {
    TSClientSaw result;
    QLocalSocket socket;
    socket.connectToServer(First.SocketPath());
    if (!socket.waitForConnected(3000)) return result;
    QElapsedTimer timer;
    timer.start();
    socket.write("execute before\nexecute boom\nexecute after\n3024\n");
    socket.waitForBytesWritten(3000);
    // Well before the connection's own time-out.
    while (socket.state() == QLocalSocket::ConnectedState && timer.elapsed() < 5000) socket.waitForReadyRead(100);
    result.Answer = socket.readAll();
    result.Closed = socket.state() != QLocalSocket::ConnectedState;
    result.Ms = timer.elapsed();
    return result;
  });
  EXPECT_EQ(saw.Answer, QByteArray("-1\n"));
  EXPECT_TRUE(saw.Closed);
  EXPECT_LT(saw.Ms, 5000);
  // What came before the fault was taken; nothing after it.
  EXPECT_EQ(Received, QStringList({"before"}));
  EXPECT_EQ(faults, QStringList({"handler failed"}));

  // The next start hands over as if nothing had happened.
  Received.clear();
  const TSSingleInstance::TSStart start = serveBeside([&] {
    TSSingleInstance second(QStringLiteral("Test.Peers"));
    second.SetHandOverRequests({{QStringLiteral("execute"), QStringLiteral("[next]")}});
    return second.Start();
  });
  EXPECT_EQ(start, TSSingleInstance::TSStart::stSecond);
  EXPECT_EQ(Received, QStringList({"[next]", "front"}));
  EXPECT_EQ(faults.size(), 1);
}

}  // namespace
