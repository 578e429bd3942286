// A break from another thread against the close of the connection: the shutdown never
// reaches a descriptor number that the close gave back and another file took. The wait
// hook of a thread: called while that thread waits, within the wait's own time-out, and
// never by another thread's waits. What a failure tells the user.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/tcpsocket.h"

namespace {

// The interposed shutdown(2) below, when armed, holds the breaking thread between its
// reading of the descriptor and the system call until the other thread has closed the
// connection and opened another file, or a short while has passed (a close that waits for
// the shutdown cannot signal).
struct TSShutdownGate {
  std::mutex Lock;
  std::condition_variable Changed;
  std::atomic<bool> Armed{false};
  bool Reopened = false;
  std::atomic<int> Target{-1};
};
TSShutdownGate ShutdownGate;

}  // namespace

extern "C" int shutdown(int AFd, int AHow) noexcept {
  using TSShutdown = int (*)(int, int);
  static const auto next = reinterpret_cast<TSShutdown>(::dlsym(RTLD_NEXT, "shutdown"));
  if (ShutdownGate.Armed.exchange(false)) {
    ShutdownGate.Target = AFd;
    std::unique_lock lock(ShutdownGate.Lock);
    ShutdownGate.Changed.notify_all();
    ShutdownGate.Changed.wait_for(lock, std::chrono::milliseconds(300), [] { return ShutdownGate.Reopened; });
  }
  return next(AFd, AHow);
}

namespace {

TEST(TCPSocketBreak, AShutdownNeverReachesADescriptorReusedAfterTheClose) {
  int own[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, own), 0);
  TSTCPSocket socket(own[0]);
  const int number = own[0];
  ShutdownGate.Armed = true;
  std::thread breaker([&socket] { socket.Shutdown(); });
  {
    // The breaker has read the descriptor and stands before the system call.
    std::unique_lock lock(ShutdownGate.Lock);
    ASSERT_TRUE(ShutdownGate.Changed.wait_for(lock, std::chrono::seconds(30), [] { return ShutdownGate.Target >= 0; }));
  }
  EXPECT_EQ(ShutdownGate.Target.load(), number);
  socket.Close();
  // Another file of the process takes the lowest free number: the one just closed.
  int other[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, other), 0);
  {
    std::lock_guard lock(ShutdownGate.Lock);
    ShutdownGate.Reopened = true;
  }
  ShutdownGate.Changed.notify_all();
  breaker.join();
  // The other file still carries data both ways.
  EXPECT_EQ(::send(other[0], "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT), 1);
  char byte = 0;
  EXPECT_EQ(::recv(other[1], &byte, 1, MSG_DONTWAIT), 1);
  EXPECT_EQ(::send(other[1], "y", 1, MSG_NOSIGNAL | MSG_DONTWAIT), 1);
  EXPECT_EQ(::recv(other[0], &byte, 1, MSG_DONTWAIT), 1);
  for (int fd : {other[0], other[1], own[1]}) ::close(fd);
}

// A read that waits on a silent service ends at a break from another thread, not at its
// time-out, and says it was broken.
TEST(TCPSocketBreak, AShutdownEndsAWaitingReadAtOnce) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  TSTCPSocket socket(pair[0]);
  std::thread breaker([&socket] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    socket.Shutdown();
  });
  QByteArray line;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(socket.ReadLine(line, 100, 60000));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  breaker.join();
  EXPECT_TRUE(socket.Interrupted());
  ::close(pair[1]);
}

// The hook runs during the waits of the thread that set it: a silent service still times
// out when it should, bytes that come meanwhile are read, and another thread's wait never
// calls it.
TEST(TCPSocketWaitHook, RunsDuringItsThreadsWaitsOnlyWithinTheTimeOut) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  TSTCPSocket socket(pair[0]);
  std::atomic<int> calls{0};
  SetSocketWaitHook([&calls] { ++calls; });
  QByteArray line;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(socket.ReadLine(line, 100, 400));
  // Said as the user reads it: Italian, a whole number of seconds.
  EXPECT_EQ(socket.ErrorText, QStringLiteral("Il server non ha risposto entro 1 secondo"));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
  EXPECT_GE(calls.load(), 2);

  calls = 0;
  std::thread writer([peer = pair[1]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::send(peer, "700 OK\r\n", 8, MSG_NOSIGNAL);
  });
  ASSERT_TRUE(socket.ReadLine(line, 100, 30000)) << socket.ErrorText.toStdString();
  writer.join();
  EXPECT_EQ(line, QByteArray("700 OK"));
  EXPECT_GE(calls.load(), 1);

  calls = 0;
  std::thread other([peer = pair[1], &calls] {
    int own[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, own), 0);
    TSTCPSocket silent(own[0]);
    QByteArray nothing;
    EXPECT_FALSE(silent.ReadLine(nothing, 100, 200));
    ::close(own[1]);
    Q_UNUSED(peer);
  });
  other.join();
  EXPECT_EQ(calls.load(), 0);
  SetSocketWaitHook({});
  ::close(pair[1]);
}

}  // namespace

namespace {

// A port of the loopback where nothing listens: one the system gave and took back.
quint16 ClosedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Every failure of the connection is told as the user reads it, in Italian.
TEST(TCPSocketFailures, AreToldInItalian) {
  struct Case {
    const char* Name;
    std::function<bool(TSTCPSocket&)> Fail;
    QString Text;
  };
  const Case cases[] = {
      {"a port where nothing listens",
       [](TSTCPSocket& ASocket) { return ASocket.Connect(QStringLiteral("127.0.0.1"), ClosedLoopbackPort(), 2000); },
       QStringLiteral("Connessione rifiutata")},
      {"a write without a connection", [](TSTCPSocket& ASocket) { return ASocket.WriteAll("700\r\n"); },
       QStringLiteral("Connessione non attiva")},
      {"the other side gone",
       [](TSTCPSocket& ASocket) {
         int pair[2];
         if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return true;
         ASocket.Adopt(pair[0]);
         ::close(pair[1]);
         QByteArray line;
         return ASocket.ReadLine(line, 100, 2000);
       },
       QStringLiteral("Il server ha chiuso la connessione")},
      {"a line longer than allowed",
       [](TSTCPSocket& ASocket) {
         int pair[2];
         if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return true;
         ASocket.Adopt(pair[0]);
         const QByteArray bytes(300, 'x');
         const bool written = ::write(pair[1], bytes.constData(), size_t(bytes.size())) == bytes.size();
         QByteArray line;
         const bool read = ASocket.ReadLine(line, 100, 2000);
         ::close(pair[1]);
         return !written || read;
       },
       QStringLiteral("Riga troppo lunga ricevuta dal server")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSTCPSocket socket;
    EXPECT_FALSE(c.Fail(socket));
    EXPECT_EQ(socket.ErrorText.toStdString(), c.Text.toStdString());
  }
}

}  // namespace
