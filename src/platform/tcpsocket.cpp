// The blocking TCP connection.
#include "platform/tcpsocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

namespace {

// The size of one read from the connection.
constexpr int SocketReceiveBufferBytes = 16384;

// What the user reads of a failure of the system's network calls: Italian, as every text of
// the program, never the C library's English.
QString SocketErrnoText(int AError) {
  switch (AError) {
    case ECONNREFUSED: return QStringLiteral("Connessione rifiutata");
    case ETIMEDOUT: return QStringLiteral("Tempo di attesa della connessione scaduto");
    case ECONNRESET: return QStringLiteral("Connessione interrotta dal server");
    case ECONNABORTED: return QStringLiteral("Connessione annullata");
    case EPIPE: return QStringLiteral("Connessione interrotta");
    case EHOSTUNREACH: return QStringLiteral("Server non raggiungibile");
    case EHOSTDOWN: return QStringLiteral("Server non attivo");
    case ENETUNREACH: return QStringLiteral("Rete non raggiungibile");
    case ENETDOWN: return QStringLiteral("Rete non attiva");
    case ENETRESET: return QStringLiteral("Connessione interrotta dalla rete");
    case EADDRNOTAVAIL: return QStringLiteral("Indirizzo non disponibile");
    case EAFNOSUPPORT: return QStringLiteral("Tipo di indirizzo non supportato");
    case ENOTCONN: return QStringLiteral("Connessione non attiva");
    case EACCES:
    case EPERM: return QStringLiteral("Permesso negato");
    case EMFILE:
    case ENFILE: return QStringLiteral("Troppi file aperti");
    case ENOBUFS:
    case ENOMEM: return QStringLiteral("Memoria insufficiente");
    // An error without a text of its own keeps its number, so the message still tells it apart.
    default: return QStringLiteral("Errore di sistema %1").arg(AError);
  }
}

// A failure to find the host's address.
QString AddressErrorText(int AError) {
  switch (AError) {
    case EAI_NONAME: return QStringLiteral("Server sconosciuto");
    case EAI_AGAIN: return QStringLiteral("Nome del server temporaneamente non risolvibile");
    case EAI_FAIL: return QStringLiteral("Risoluzione del nome del server non riuscita");
    case EAI_SERVICE: return QStringLiteral("Porta non valida");
    case EAI_MEMORY: return QStringLiteral("Memoria insufficiente");
    // For EAI_SYSTEM the cause is in errno, which has to be read before another call changes it.
    case EAI_SYSTEM: return SocketErrnoText(errno);
    default: return QStringLiteral("Indirizzo del server non trovato");
  }
}

// A wait that ran out: how long the other side stayed silent, in whole seconds.
QString SilenceText(const char* AWhat, int ATimeoutMSecs) {
  // Rounded up, and at least one: 1500 ms gives 2 seconds, 0 ms gives 1.
  const int seconds = std::max(1, (ATimeoutMSecs + 999) / 1000);
  return QStringLiteral("%1 entro %2 %3")
      .arg(QLatin1String(AWhat))
      .arg(seconds)
      .arg(seconds == 1 ? QStringLiteral("secondo") : QStringLiteral("secondi"));
}

// The slice of a wait between two calls of the thread's wait hook.
constexpr int SocketWaitSliceMSecs = 40;

thread_local TSSocketWaitHook GSocketWaitHook;

// What a wait ended by Shutdown answers.
constexpr int SocketWaitInterrupted = -2;

// Waits for AEvents on the descriptor: 1 ready, 0 time-out, -1 failure, SocketWaitInterrupted
// once AInterrupted is set. Shutdown wakes a wait on the connection's descriptor itself; a
// descriptor it cannot reach yet (AUnreachable: a connect's) is waited on in slices, so that
// an interruption is seen within one. With the thread's wait hook, in slices too, the hook
// called between them, within the same time-out.
int SocketWaitFor(int ADescriptor, short AEvents, int ATimeoutMSecs, const std::atomic<bool>& AInterrupted,
                  bool AUnreachable = false) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so signals, slices and hook calls don't lengthen the wait. A
  // negative time-out means no limit, and the deadline is then not consulted.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(ATimeoutMSecs, 0));
  pollfd p{ADescriptor, AEvents, 0};
  for (;;) {
    // Tested before each poll, so a Shutdown that came before the wait began ends it too.
    if (AInterrupted.load()) return SocketWaitInterrupted;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    int wait = ATimeoutMSecs < 0 ? -1 : int(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
    // With 100 ms left the slices are about 40, 40 and 20 ms; a wait without limit is cut into
    // slices of 40.
    if (AUnreachable || GSocketWaitHook) wait = wait < 0 ? SocketWaitSliceMSecs : std::min(wait, SocketWaitSliceMSecs);
    const int n = ::poll(&p, 1, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return n;
    // A hang-up or an error counts as ready: the caller's next call on the descriptor then learns
    // the actual cause.
    if (n > 0) return (p.revents & (AEvents | POLLHUP | POLLERR)) ? 1 : -1;
    // A poll that returns 0 may only have ended a slice, so the clock decides whether the time-out
    // is over.
    if (ATimeoutMSecs >= 0 && Clock::now() >= deadline) return 0;
    if (!GSocketWaitHook) continue;
    // A copy: the hook may remove itself.
    const TSSocketWaitHook hook = GSocketWaitHook;
    hook();
  }
}

QString InterruptedText() { return QStringLiteral("Attesa del server interrotta"); }

QString NotConnectedText() { return QStringLiteral("Connessione non attiva"); }
QString ClosedByPeerText() { return QStringLiteral("Il server ha chiuso la connessione"); }
QString LineTooLongText() { return QStringLiteral("Riga troppo lunga ricevuta dal server"); }

}  // namespace

void SetSocketWaitHook(TSSocketWaitHook AHook) { GSocketWaitHook = std::move(AHook); }

// Answers false so that a caller can record the text and leave in one statement.
bool TSTCPSocket::Fail(const QString& AText) {
  ErrorText = AText;
  return false;
}

// Tries the addresses found for the host in order and keeps the first that accepts. The time-out
// counts for each address separately, and when none accepts, the error of the last one tried is
// reported.
bool TSTCPSocket::Connect(const QString& AHost, quint16 APort, int ATimeoutMSecs) {
  Close();
  // A Shutdown of the previous connection must not end the new waits. One that arrives from here
  // on is seen by the next wait.
  FInterrupted = false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const QByteArray host = AHost.toUtf8();
  const QByteArray port = QByteArray::number(APort);
  const int rc = ::getaddrinfo(host.constData(), port.constData(), &hints, &found);
  if (rc != 0) return Fail(AddressErrorText(rc));
  QString error = AddressErrorText(EAI_NONAME);
  for (addrinfo* a = found; a; a = a->ai_next) {
    // Non-blocking, so that connect, send and recv return at once and the waiting is left to poll
    // with its time-out; close-on-exec keeps the descriptor out of programs started later.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      error = SocketErrnoText(errno);
      continue;
    }
    int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
      const int ready = SocketWaitFor(fd, POLLOUT, ATimeoutMSecs, FInterrupted, true);
      int soError = 0;
      socklen_t length = sizeof soError;
      if (ready == SocketWaitInterrupted) {
        ::close(fd);
        ::freeaddrinfo(found);
        return Fail(InterruptedText());
      }
      // A socket also becomes writable when its connect has failed; only SO_ERROR equal to 0 means
      // that it is connected.
      if (ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0) {
        result = 0;
      } else {
        error = ready == 0 ? SilenceText("Il server non ha accettato la connessione", ATimeoutMSecs)
                           : SocketErrnoText(soError ? soError : errno);
      }
    } else if (result != 0) {
      error = SocketErrnoText(errno);
    }
    if (result == 0) {
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ::freeaddrinfo(found);
      // Stored only once connected; from here Shutdown can reach the descriptor itself.
      FDescriptor.store(fd);
      FBuffer.clear();
      FBufferStart = 0;
      ErrorText.clear();
      return true;
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return Fail(error);
}

void TSTCPSocket::Close() {
  {
    std::lock_guard lock(FCloseLock);
    // Exchange and close stay under one lock, so Shutdown finds either an open descriptor or -1.
    const int fd = FDescriptor.exchange(-1);
    if (fd >= 0) ::close(fd);
  }
  // Unread bytes belong to the closed connection and must not be taken for the start of the next
  // one.
  FBuffer.clear();
  FBufferStart = 0;
}

void TSTCPSocket::Shutdown() {
  // Set before the lock is taken, so that a wait for a connect, whose descriptor is not stored
  // yet, sees it as well.
  FInterrupted = true;
  std::lock_guard lock(FCloseLock);
  const int fd = FDescriptor.load();
  // A reader woken by this may find its socket ready and get 0 bytes, and then reports a close by
  // the server; Interrupted() tells the two cases apart.
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

bool TSTCPSocket::WriteAll(const QByteArray& ABytes) {
  const int fd = FDescriptor.load();
  if (fd < 0) return Fail(NotConnectedText());
  qsizetype sent = 0;
  while (sent < ABytes.size()) {
    // MSG_NOSIGNAL turns a write to a broken connection into an EPIPE error instead of a SIGPIPE,
    // which would by default end the process.
    const ssize_t n = ::send(fd, ABytes.constData() + sent, size_t(ABytes.size() - sent), MSG_NOSIGNAL);
    if (n > 0) {
      // send may take only a part: after 5000 of 12000 bytes the next call starts at byte 5000.
      sent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The read time-out also limits a stalled write, counted anew for each wait and not for the
      // whole transfer.
      const int ready = SocketWaitFor(fd, POLLOUT, ReadTimeoutMSecs, FInterrupted);
      if (ready == 1) continue;
      if (ready == SocketWaitInterrupted) return Fail(InterruptedText());
      return Fail(ready == 0 ? SilenceText("Il server non ha ricevuto i dati", ReadTimeoutMSecs)
                             : SocketErrnoText(errno));
    }
    return Fail(n == 0 ? ClosedByPeerText() : SocketErrnoText(errno));
  }
  return true;
}

bool TSTCPSocket::Fill(int ATimeoutMSecs) {
  const int fd = FDescriptor.load();
  if (fd < 0) return Fail(NotConnectedText());
  // Consumed bytes go before the buffer grows.
  if (FBufferStart > 0) {
    // This moves the unread bytes to the front, so positions held by a caller shift by the old
    // FBufferStart; ReadLine corrects its own.
    FBuffer.remove(0, FBufferStart);
    FBufferStart = 0;
  }
  for (;;) {
    const int ready = SocketWaitFor(fd, POLLIN, ATimeoutMSecs, FInterrupted);
    if (ready == SocketWaitInterrupted) return Fail(InterruptedText());
    if (ready == 0) return Fail(SilenceText("Il server non ha risposto", ATimeoutMSecs));
    if (ready < 0) return Fail(SocketErrnoText(errno));
    const qsizetype size = FBuffer.size();
    // The buffer grows for a full read and is then cut to what arrived: with 100 unread bytes and
    // 500 received it goes to 16484 and back to 600. A failed recv leaves the 100.
    FBuffer.resize(size + SocketReceiveBufferBytes);
    const ssize_t n = ::recv(fd, FBuffer.data() + size, SocketReceiveBufferBytes, 0);
    FBuffer.resize(size + std::max<ssize_t>(n, 0));
    if (n > 0) return true;
    // Ready does not guarantee bytes, so an empty read waits again, with the full time-out.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return Fail(n == 0 ? ClosedByPeerText() : SocketErrnoText(errno));
  }
}

bool TSTCPSocket::ReadLine(QByteArray& ALine, qsizetype AMaxBytes, int ATimeoutMSecs) {
  // A negative time-out, the default, selects ReadTimeoutMSecs; 0 only takes what is already
  // there.
  const int timeout = ATimeoutMSecs >= 0 ? ATimeoutMSecs : ReadTimeoutMSecs;
  qsizetype searched = FBufferStart;
  for (;;) {
    const qsizetype end = FBuffer.indexOf("\r\n", std::max(searched, FBufferStart));
    if (end >= 0) {
      // The limit counts the line without its CR LF; a line of exactly AMaxBytes passes.
      if (end - FBufferStart > AMaxBytes) return Fail(LineTooLongText());
      ALine = FBuffer.mid(FBufferStart, end - FBufferStart);
      FBufferStart = end + 2;
      return true;
    }
    // The extra byte is room for a CR whose LF is still to come. With a limit of 10, 11 unread
    // bytes may be a full line and its CR, but 12 without a line end are too many.
    if (FBuffer.size() - FBufferStart > AMaxBytes + 1) return Fail(LineTooLongText());
    // A CR at the end may meet its LF in the next bytes.
    searched = std::max<qsizetype>(FBufferStart, FBuffer.size() - 1);
    const qsizetype consumed = FBufferStart;
    if (!Fill(timeout)) return false;
    // Fill dropped the consumed bytes, so the search position moves with them: with 40 of 100
    // bytes consumed, searched goes from 99 to 59, still the last old byte.
    searched -= consumed;
  }
}

// Takes what ReadLine left in the buffer before it waits for more. A count of 0 succeeds without
// touching the connection; after a failure ADest keeps the bytes that had arrived.
bool TSTCPSocket::ReadExact(QByteArray& ADest, qint64 ACount, const std::function<void(qint64)>& AProgress) {
  qint64 read = 0;
  while (read < ACount) {
    if (FBufferStart >= FBuffer.size() && !Fill(ReadTimeoutMSecs)) return false;
    // Bytes beyond ACount stay in the buffer for the next read.
    const qint64 take = std::min<qint64>(ACount - read, FBuffer.size() - FBufferStart);
    ADest.append(FBuffer.constData() + FBufferStart, qsizetype(take));
    FBufferStart += qsizetype(take);
    read += take;
    if (AProgress) AProgress(read);
  }
  return true;
}
