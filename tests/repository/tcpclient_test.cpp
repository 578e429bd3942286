// The line protocol's client against the test service: greetings, the login and its
// refusals, the liveness check and the reconnection it leads to, and the limits on what
// the service may send.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <sys/socket.h>

#include <thread>

#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "foundation/zipcrypt.h"
#include "repository/tcpclient.h"
#include "support/remoteaccessservice.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A client of the remote access kind with the plainest login answer: the stamp and the
// configuration are kept as they came.
class TSTestAgentClient : public TSAgentClient {
 public:
  // Just stores the address; this constructor opens no connection. That is why a port of 0 does
  // for TSPairedClient, whose socket is adopted instead of connected.
  explicit TSTestAgentClient(quint16 APort, TSTCPClientKind AKind = TSTCPClientKind::tckRemoteAccess)
      : TSAgentClient(AKind) {
    Host = u"127.0.0.1"_s;
    Port = APort;
  }
  // Disconnects while this class's overrides are still in place. Once the base destructor runs, a
  // virtual call no longer reaches WriteLoginRecord or ReadLoginAnswer.
  ~TSTestAgentClient() override { Disconnect(); }
  QString UserCode = u"Admin"_s;
  QString Password = u"Segreta-1"_s;
  QString Stamp;
  QByteArray Configuration;

 protected:
  // The values are taken from the public fields at the time of the login, so a test that changes
  // Password between two logins sends the new one with the second.
  void WriteLoginRecord(TSTagFile& ATagFile) override {
    ATagFile.Append();
    ATagFile.AddString(Password);
    ATagFile.AddString(UserCode);
    ATagFile.AddInteger(7001004);
  }
  // The stamp's line comes ahead of the payload, and the short-circuit leaves the payload unread
  // once the line has failed. 5 is the result LoginAndItsRefusals also expects for a communication
  // failure.
  int ReadLoginAnswer() override {
    if (!ReceiveLine(Stamp) || !ReceivePayload()) return 5;
    Configuration = InputStream.Bytes();
    return 0;
  }
};

class TCPClientTest : public ::testing::Test {
 protected:
  // The user matches the default code and password of TSTestAgentClient, so a login succeeds until
  // a test changes Password or sets a refusal.
  void SetUp() override {
    Service.Users[u"Admin"_s] = {u"Segreta-1"_s, u"20240229120000"_s};
    Service.Configuration = "configuration";
  }
  // Runs the deferred messages first, so that a dialog still queued is counted. The list is not
  // emptied here: texts add up over a test unless it clears Messages.Dialogs itself.
  QStringList Shown() {
    DrainDeferredMessages();
    return Messages.DialogTexts();
  }

  // Declared before the service, so it is built first and destroyed last. The clients are locals
  // of the test bodies and are gone before either of them.
  TSScriptedMessageUI Messages;
  TSRemoteAccessService Service;
};

TEST_F(TCPClientTest, Greetings) {
  struct Case {
    const char16_t* Greeting;
    TSTCPClientKind Kind;
    bool Connects;
    // Empty when no dialog is expected. Otherwise %1 holds the place of the port, which is known
    // at run time.
    QString Message;
  };
  const Case cases[] = {
      {u"600", TSTCPClientKind::tckRemoteAccess, true, {}},
      {u"699", TSTCPClientKind::tckRemoteAccess, false, GetEventMessage(9771)},
      {u"601", TSTCPClientKind::tckRemoteAccess, false,
       GetEventMessage(9772, {u"%1"_s, u"Controllo remoto"_s, u"Accesso remoto"_s})},
      {u"600", TSTCPClientKind::tckRemoteControl, false,
       GetEventMessage(9773, {u"%1"_s, u"Accesso remoto"_s, u"Controllo remoto"_s})},
      {u"220 ftp ready", TSTCPClientKind::tckRemoteAccess, false, GetEventMessage(9093, {u"127.0.0.1:%1"_s})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Greeting).toStdString());
    // The fixture's dialogs are shared by all the rows, so each row starts from an empty list.
    Messages.Dialogs.clear();
    Service.Greeting = QString::fromUtf16(c.Greeting);
    TSTestAgentClient client(Service.Port(), c.Kind);
    EXPECT_EQ(client.Connect(), c.Connects);
    // A refused greeting must not leave a half-open connection behind.
    EXPECT_EQ(client.Socket.IsOpen(), c.Connects);
    const QStringList shown = Shown();
    if (c.Message.isEmpty()) {
      EXPECT_TRUE(shown.isEmpty());
    } else {
      ASSERT_EQ(shown.size(), 1);
      // The rows pass %1 to GetEventMessage as an argument, so the placeholder outlives the
      // formatting and is filled in here. The row is const, hence the copy before the replacement.
      EXPECT_EQ(shown[0], QString(c.Message).replace(u"%1"_s, QString::number(Service.Port())));
    }
  }
  // Checked once after the loop, so it covers the frames of all the rows.
  EXPECT_TRUE(Service.FrameErrors().isEmpty()) << Service.FrameErrors().join(u'\n').toStdString();
}

TEST_F(TCPClientTest, NoServiceAtThePort) {
  const quint16 port = Service.Port();
  TSTestAgentClient client(port);
  client.Port = 1;  // nobody listens on a privileged port of the loopback
  EXPECT_FALSE(client.Connect());
  const QStringList shown = Shown();
  ASSERT_EQ(shown.size(), 1);
  // Just the start of the text is pinned down; the whole text is printed if the comparison fails.
  EXPECT_TRUE(shown[0].startsWith(u"Connessione a 127.0.0.1:1 fallita."_s)) << shown[0].toStdString();
}

TEST_F(TCPClientTest, LoginAndItsRefusals) {
  TSTestAgentClient client(Service.Port());
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.SendLoginCommand(TSTCPCommandKind::tckValidateLogin), 0);
  EXPECT_TRUE(client.Connected());
  EXPECT_EQ(client.Stamp, u"20240229120000"_s);
  EXPECT_EQ(client.Configuration, QByteArray("configuration"));
  client.Disconnect();
  EXPECT_FALSE(client.Connected());
  EXPECT_FALSE(client.Socket.IsOpen());

  // A wrong password: 716 leaves its event for the caller and shows nothing here.
  client.Password = u"wrong"_s;
  // The Disconnect above closed the socket, so a new connection is needed before the next login.
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.SendLoginCommand(TSTCPCommandKind::tckValidateLogin), 16);
  EXPECT_EQ(client.EventId, 9716);
  EXPECT_FALSE(client.Connected());
  // A refusal below 700 is a communication failure, shown at once.
  Service.LoginRefusal = TSRemoteAccessService::TSReply{650, u"Errore interno"_s};
  // No Connect comes before this login: the 716 refusal ended the login but left the connection
  // usable. The list of commands at the end confirms it, with two tckValidateLogin in a row.
  EXPECT_EQ(client.SendLoginCommand(TSTCPCommandKind::tckValidateLogin), 5);
  EXPECT_EQ(Shown(), QStringList{SplitMessageMarkup(GetEventMessage(9777, {u"650"_s, u"Errore interno"_s})).Text});
  ASSERT_FALSE(Messages.Dialogs.isEmpty());
  // The service's own code and text are kept in the expandable part of the dialog, apart from the
  // main text compared above.
  EXPECT_TRUE(Messages.Dialogs.back().ExpandedText.contains(u"650: Errore interno"_s));
  EXPECT_TRUE(Service.FrameErrors().isEmpty()) << Service.FrameErrors().join(u'\n').toStdString();
  EXPECT_EQ(Service.Commands(), (QStringList{u"tckConnect"_s, u"tckValidateLogin"_s, u"tckDisconnect"_s,
                                             u"tckConnect"_s, u"tckValidateLogin"_s, u"tckValidateLogin"_s}));
}

TEST_F(TCPClientTest, ALostConnectionHealsAtTheNextCheck) {
  TSTestAgentClient client(Service.Port());
  // An interval this long keeps the watchdog out of the test, so the liveness checks are the
  // explicit ones below.
  client.WatchDogInterval = 3600000;
  ASSERT_TRUE(client.Connect());
  ASSERT_EQ(client.SendLoginCommand(TSTCPCommandKind::tckValidateLogin), 0);
  EXPECT_TRUE(client.CheckConnection(false));
  // The service falls silent: the check fails, closes the socket and marks the client.
  Service.SilentAfter = 0;
  Service.DropConnections();
  EXPECT_FALSE(client.CheckConnection(false));
  EXPECT_FALSE(client.Connected());
  EXPECT_FALSE(client.Socket.IsOpen());
  // The next command's check connects and logs in again.
  Service.SilentAfter = -1;
  // With true the lost connection is made again within this one call. The call with false above
  // reported the loss and left the client disconnected.
  EXPECT_TRUE(client.CheckConnection(true));
  EXPECT_TRUE(client.Connected());
  const QStringList commands = Service.Commands();
  // Comparing the last two commands leaves out whatever checks came earlier. The return logs in
  // with tckRestoreLogin, not with the tckValidateLogin of the first login.
  EXPECT_EQ(commands.mid(commands.size() - 2), (QStringList{u"tckConnect"_s, u"tckRestoreLogin"_s}));
  // One connection from Connect and one from the healing check: the failed check in between opened
  // none.
  EXPECT_EQ(Service.Accepted.load(), 2);
  // Losing the connection and getting it back both pass without a dialog.
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(TCPClientTest, ALivenessAnswerThatIsNotTheGreetingLosesTheConnection) {
  TSTestAgentClient client(Service.Port());
  client.WatchDogInterval = 3600000;
  ASSERT_TRUE(client.Connect());
  ASSERT_EQ(client.SendLoginCommand(TSTCPCommandKind::tckRestoreLogin), 0);
  // Changed after the login, so the connection itself was accepted under the earlier greeting. 601
  // is the code that the Greetings test sees refused by a client of this kind.
  Service.Greeting = u"601"_s;
  EXPECT_FALSE(client.CheckConnection(false));
  EXPECT_FALSE(client.Socket.IsOpen());
}

TEST_F(TCPClientTest, TheWatchdogNeverEntersAnotherExchange) {
  TSTestAgentClient client(Service.Port());
  // Short against the 5 ms that each select takes: the 100 turns below last at least 500 ms, so
  // the watchdog falls due many times, also in the middle of an exchange.
  client.WatchDogInterval = 10;
  Service.Select = [](const QString&, const QString&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return TSRemoteAccessService::TSSelectAnswer{{}, u"05"_s, QByteArray::fromHex("020101ff"), {}};
  };
  ASSERT_TRUE(client.Connect());
  ASSERT_EQ(client.SendLoginCommand(TSTCPCommandKind::tckValidateLogin), 0);
  // A second start of the watchdog changes nothing.
  client.SetConnected(true);
  for (int i = 0; i < 100; ++i) {
    // Held from the command to the end of its payload, since a liveness check sent in between
    // would mix its reply with this one. It is released at the end of each turn, which gives the
    // watchdog its chance to run.
    std::lock_guard lock(client.CriticalSection);
    ASSERT_TRUE(client.SendCommand(TSTCPCommandKind::tckExecSelect) && client.SendArgument(u"DM"_s) &&
                client.SendArgument(QString::number(i)) && client.SendArgument(u"SELECT 1"_s) && client.ReadReply());
    QString tag;
    ASSERT_TRUE(client.ReceiveLine(tag) && client.ReceivePayload());
    EXPECT_EQ(tag, u"05"_s);
  }
  client.Disconnect();
  EXPECT_TRUE(Service.FrameErrors().isEmpty()) << Service.FrameErrors().join(u'\n').toStdString();
  // Proves that the watchdog did run. Without it, the absence of frame errors would say nothing
  // about the locking.
  EXPECT_GT(Service.Commands().count(u"tckNoop"_s), 0);
}

TEST_F(TCPClientTest, ReadsBoundedByWhatTheServiceMaySend) {
  TSTestAgentClient client(Service.Port());
  ASSERT_TRUE(client.Connect());
  // Declared after the client, so it is released before the client's destructor disconnects.
  std::lock_guard lock(client.CriticalSection);
  // A payload cut short by a dropped connection fails, and the connection is closed.
  Service.DropMidPayload = true;
  Service.Select = [](const QString&, const QString&) {
    return TSRemoteAccessService::TSSelectAnswer{{}, u"05"_s, QByteArray(100000, '\x01'), {}};
  };
  ASSERT_TRUE(client.SendCommand(TSTCPCommandKind::tckExecSelect) && client.SendArgument(u"DM"_s) &&
              client.SendArgument(u"1"_s) && client.SendArgument(u"SELECT 1"_s) && client.ReadReply());
  QString tag;
  // The tag's line still arrives whole; the cut falls in the payload that follows.
  ASSERT_TRUE(client.ReceiveLine(tag));
  EXPECT_FALSE(client.ReceivePayload());
  EXPECT_FALSE(client.Socket.IsOpen());
  // The code of the reply read above does not outlive the lost connection.
  EXPECT_EQ(client.LastReplyCode, 0);
}

// The reader of the service's bytes, fed from the other end of a socket pair.
struct TSPairedClient {
  // The checks here are EXPECT because ASSERT returns from the function, which a constructor does
  // not allow. The client takes one end of the pair and this struct keeps and closes the other.
  // The read time-out bounds a read whose bytes never come.
  TSPairedClient() {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    Client.Socket.Adopt(pair[0]);
    Service = pair[1];
    Client.Socket.ReadTimeoutMSecs = 2000;
  }
  ~TSPairedClient() {
    // A test that closes this end itself sets it to -1, so that the descriptor is not closed
    // twice.
    if (Service >= 0) ::close(Service);
  }
  // Whether every byte went (the client may close before reading them all).
  bool Send(const QByteArray& ABytes) {
    // send may take fewer bytes than it is given, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the test program.
    qsizetype sent = 0;
    while (sent < ABytes.size()) {
      const ssize_t n = ::send(Service, ABytes.constData() + sent, size_t(ABytes.size() - sent), MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += n;
    }
    return true;
  }
  TSTestAgentClient Client{0};
  int Service = -1;
};

TEST(TCPClientFraming, Replies) {
  // Code and Text count for the rows that read; in the others Text is null and is not looked at.
  struct Case {
    const char* Bytes;
    bool Reads;
    int Code;
    const char16_t* Text;
  };
  // Lines with a dash after the code continue the reply and the one with a space ends it, their
  // texts joined by line feeds: the three 781 lines give one text of three lines. A bare code has
  // an empty text. Two digits, four digits, letters or a missing line end fail.
  const Case cases[] = {
      {"700 OK\r\n", true, 700, u"OK"},
      {"700\r\n", true, 700, u""},
      {"781-Tabella inesistente\r\n781-seconda riga\r\n781 fine\r\n", true, 781, u"Tabella inesistente\nseconda riga\nfine"},
      {"70 OK\r\n", false, 0, nullptr},
      {"abc OK\r\n", false, 0, nullptr},
      {"7000 OK\r\n", false, 0, nullptr},
      {"700 OK", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    TSPairedClient paired;
    ASSERT_TRUE(paired.Send(c.Bytes));
    ::shutdown(paired.Service, SHUT_WR);
    // The sending side is already shut, so the reply without its line end fails at the end of the
    // stream and need not wait for the time-out.
    EXPECT_EQ(paired.Client.ReadReply(), c.Reads);
    if (c.Reads) {
      EXPECT_EQ(paired.Client.LastReplyCode, c.Code);
      EXPECT_EQ(paired.Client.LastReplyText, QString::fromUtf16(c.Text));
    } else {
      EXPECT_FALSE(paired.Client.Socket.IsOpen());
    }
  }
}

TEST(TCPClientFraming, LinesAndPayloadsHaveLimits) {
  {
    // A line over 1 MiB fails without waiting for its end.
    TSPairedClient paired;
    // Written from a second thread because so many bytes may not fit the socket's buffers, and a
    // send from this thread could block before the reading starts. The result of Send is ignored:
    // the client may close early.
    std::thread writer([&] { paired.Send(QByteArray(MaxTCPLineBytes + 20000, 'x')); });
    QString line;
    EXPECT_FALSE(paired.Client.ReceiveLine(line));
    ::close(paired.Service);
    paired.Service = -1;
    writer.join();
  }
  {
    // A count above the unpacking cap fails before anything is allocated for it.
    TSPairedClient paired;
    // The cap is a setting shared by the whole program, so it is put back for the tests that
    // follow.
    const qint64 cap = MaxUnpackedSize();
    SetMaxUnpackedSize(1000);
    // The count is four bytes, highest first: 0x3e9 is 1001, one above the cap of 1000. No payload
    // follows it.
    ASSERT_TRUE(paired.Send(QByteArray::fromHex("000003e9")));
    EXPECT_FALSE(paired.Client.ReceivePayload());
    SetMaxUnpackedSize(cap);
  }
  {
    // A payload of exactly the announced size is acknowledged.
    TSPairedClient paired;
    ASSERT_TRUE(paired.Send(QByteArray::fromHex("00000003") + "abc"));
    EXPECT_TRUE(paired.Client.ReceivePayload());
    EXPECT_EQ(paired.Client.InputStream.Bytes(), QByteArray("abc"));
    // The acknowledgement is exactly five bytes with no terminating null, so the array is compared
    // by its length.
    char ack[5] = {};
    EXPECT_EQ(::read(paired.Service, ack, 5), 5);
    EXPECT_EQ(QByteArray(ack, 5), QByteArray("700\r\n"));
  }
  {
    // Silence ends a read after the read time-out; bytes that keep coming do not.
    TSPairedClient paired;
    // The five bytes come 150 ms apart, about 750 ms in all. That is over the 300 ms limit, but no
    // single gap is, so the payload is read whole.
    paired.Client.Socket.ReadTimeoutMSecs = 300;
    std::thread writer([&] {
      paired.Send(QByteArray::fromHex("00000005"));
      for (char c : QByteArray("abcde")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        paired.Send(QByteArray(1, c));
      }
    });
    EXPECT_TRUE(paired.Client.ReceivePayload());
    // Joined before the next read, so that nothing more can arrive and the silence is real.
    writer.join();
    QString line;
    EXPECT_FALSE(paired.Client.ReceiveLine(line));
  }
}

// An independent peer, written from the wire format alone, plays a conversation and
// reports any frame of the client that breaks it.
TEST(TCPClientPeer, TheClientKeepsToTheWireFormat) {
  if (!QFile::exists(u"/usr/bin/python3"_s)) GTEST_SKIP() << "no python3";
  QProcess peer;
  peer.start(u"/usr/bin/python3"_s, {TestDataPath(u"remote/peer.py"_s)});
  ASSERT_TRUE(peer.waitForStarted());
  ASSERT_TRUE(peer.waitForReadyRead(30000));
  // The peer prints the port it listens on as its first line. Text that is not a number converts
  // to 0, which the next check catches.
  const quint16 port = quint16(peer.readLine().trimmed().toUInt());
  ASSERT_NE(port, 0);
  TSScriptedMessageUI messages;
  {
    // Lives in an inner block, so that it has disconnected before the test waits for the peer to
    // finish.
    TSTestAgentClient client(port);
    client.WatchDogInterval = 3600000;
    ASSERT_TRUE(client.Connect());
    ASSERT_EQ(client.SendLoginCommand(TSTCPCommandKind::tckValidateLogin), 0);
    EXPECT_EQ(client.Configuration, QByteArray("configuration"));
    std::lock_guard lock(client.CriticalSection);
    // The statement holds a line break of its own, which must reach the peer inside one argument.
    // ReadReply returns true for the 781 refusal too: it tells whether a reply was read, not
    // whether the command succeeded.
    ASSERT_TRUE(client.SendCommand(TSTCPCommandKind::tckExecSelect) && client.SendArgument(u"SALES"_s) &&
                client.SendArgument(u"12345"_s) && client.SendArgument(u"SELECT A\r\nFROM T"_s) && client.ReadReply());
    EXPECT_EQ(client.LastReplyCode, 781);
    EXPECT_EQ(client.LastReplyText, u"Tabella inesistente\nfine"_s);
    // Sent on the same connection, which the refusal above left open.
    ASSERT_TRUE(client.SendCommand(TSTCPCommandKind::tckExecSelect) && client.SendArgument(u"SALES"_s) &&
                client.SendArgument(u"12346"_s) && client.SendArgument(u"SELECT 1"_s) && client.ReadReply());
    QString tag;
    ASSERT_TRUE(client.ReceiveLine(tag) && client.ReceivePayload());
    EXPECT_EQ(tag, u"0508"_s);
    // An empty payload is a success, not a failed read.
    EXPECT_EQ(client.InputStream.Size(), 0);
  }
  ASSERT_TRUE(peer.waitForFinished(30000));
  // The port's line was already read, so what is left is the peer's verdict alone.
  EXPECT_EQ(QString::fromUtf8(peer.readAll()).trimmed(), u"OK"_s);
  EXPECT_EQ(peer.exitCode(), 0);
}

}  // namespace
