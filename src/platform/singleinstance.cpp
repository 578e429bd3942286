// The single-instance channel.
//
// A second start connects and sends its requests, one line each ("execute" and its text,
// percent-encoded), then "3024" (the request to come to the front); the running instance
// hands each one to its handler in order and answers "ok" to the last. Checking for a
// running instance and starting to listen happen under a lock file, so that two starts at
// the same moment cannot both become the running instance; a socket left behind by a
// crashed instance refuses connections and is replaced.
//
// The running instance trusts nothing it reads: the peer must be the same user, a line
// and the number of requests are bounded, a connection that stays silent is dropped, and
// only the known commands are acted upon.
#include "platform/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMetaObject>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <exception>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int TimeoutMs = 3000;
const QByteArray Acknowledge = QByteArrayLiteral("ok\n");
// The answer to a request whose handling failed, as to a hand-over that opened nothing.
const QByteArray FailureAnswer = QByteArrayLiteral("-1\n");
// The requests a connection has made so far.
const char* const RequestCountProperty = "tsRequestCount";
// Set while a connection's lines are being handled.
const char* const ServingProperty = "tsServing";
// The wait of a connection for its next line.
const QString LineTimerName = QStringLiteral("tsLineTimer");

// The folder exists, is ours and only we can enter it (made so when we just created it).
bool PrepareFolder(const QString& APath) {
  if (!QDir().mkpath(APath)) return false;
  const QByteArray path = QFile::encodeName(APath);
  struct stat info {};
  if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
  if ((info.st_mode & 0777) != 0700 && chmod(path.constData(), 0700) != 0) return false;
  return true;
}

// The folder's permissions already keep others out; the peer's own account is checked
// too, so that a socket reached some other way still answers only its user.
bool PeerIsThisUser(const QLocalSocket& ASocket) {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  const auto fd = static_cast<int>(ASocket.socketDescriptor());
  if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == geteuid();
}

bool IsCommandWord(QByteArrayView AWord) {
  if (AWord.isEmpty() || AWord.size() > 32) return false;
  for (const char c : AWord)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

TSSingleInstance::TSSingleInstance(QString AName) : FName(std::move(AName)) {}

TSSingleInstance::~TSSingleInstance() = default;

QString TSSingleInstance::Folder() const {
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) runtime = QDir::tempPath() + QStringLiteral("/tolvar-%1").arg(geteuid());
  return runtime + QStringLiteral("/Tolvar");
}

QString TSSingleInstance::SocketPath() const { return Folder() + u'/' + FName; }

bool TSSingleInstance::IsListening() const { return FServer && FServer->isListening(); }

QByteArray TSSingleInstance::EncodeRequest(const TSInstanceRequest& ARequest) {
  QByteArray line = ARequest.Command.toUtf8();
  if (!ARequest.Argument.isEmpty()) line += ' ' + QUrl::toPercentEncoding(ARequest.Argument);
  return line + '\n';
}

bool TSSingleInstance::DecodeRequest(const QByteArray& ALine, TSInstanceRequest& ARequest) {
  QByteArrayView line(ALine);
  if (!line.endsWith('\n')) return false;
  line.chop(1);
  const qsizetype space = line.indexOf(' ');
  const QByteArrayView command = space < 0 ? line : line.first(space);
  if (!IsCommandWord(command)) return false;
  QByteArray argument;
  if (space >= 0) {
    const QByteArrayView encoded = line.sliced(space + 1);
    // Percent-encoding leaves only printable ASCII without blanks on the line.
    for (const char c : encoded)
      if (c <= ' ' || c > '~') return false;
    argument = QByteArray::fromPercentEncoding(encoded.toByteArray());
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(argument);
  if (decoder.hasError()) return false;
  ARequest.Command = QString::fromLatin1(command);
  ARequest.Argument = std::move(text);
  return true;
}

TSSingleInstance::TSStart TSSingleInstance::Start() {
  if (IsListening()) return TSStart::stFirst;
  const QString folder = Folder();
  if (!PrepareFolder(QFileInfo(folder).path()) || !PrepareFolder(folder)) return TSStart::stFailed;
  QLockFile lock(SocketPath() + QStringLiteral(".lock"));
  if (!lock.tryLock(TimeoutMs)) return TSStart::stFailed;
  if (NotifyRunningInstance()) return TSStart::stSecond;
  return Listen() ? TSStart::stFirst : TSStart::stFailed;
}

bool TSSingleInstance::NotifyRunningInstance() {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(TimeoutMs)) return false;
  QByteArray data;
  for (const TSInstanceRequest& request : FHandOverRequests) data += EncodeRequest(request);
  data += EncodeRequest({BringToFrontCommand(), {}});
  socket.write(data);
  socket.waitForBytesWritten(TimeoutMs);
  // The running instance answers once it has taken the requests; a running instance that
  // does not answer in time has still been found, and this start still ends.
  while (socket.bytesAvailable() < Acknowledge.size() && socket.waitForReadyRead(TimeoutMs)) {
  }
  socket.disconnectFromServer();
  return true;
}

bool TSSingleInstance::Listen() {
  const QString path = SocketPath();
  // Nobody answered on it, so a socket file here is left over from an instance that ended badly.
  QLocalServer::removeServer(path);
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(path)) return false;
  chmod(QFile::encodeName(path).constData(), 0600);
  QLocalServer* raw = server.get();
  QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
    while (QLocalSocket* socket = raw->nextPendingConnection()) Accept(socket);
  });
  FServer = std::move(server);
  return true;
}

void TSSingleInstance::Accept(QLocalSocket* ASocket) {
  QObject::connect(ASocket, &QLocalSocket::disconnected, ASocket, &QObject::deleteLater);
  if (!PeerIsThisUser(*ASocket)) {
    Refuse(ASocket, TSRefusal::rfMalformed);
    return;
  }
  // A second start says all it has at once: a connection whose next line does not come in
  // time is dropped. The wait does not run while a line is handled, which may take as long
  // as the user takes to answer a question about it.
  auto* lineTimer = new QTimer(ASocket);
  lineTimer->setObjectName(LineTimerName);
  lineTimer->setSingleShot(true);
  QObject::connect(lineTimer, &QTimer::timeout, ASocket, [ASocket] { ASocket->abort(); });
  lineTimer->start(ConnectionTimeoutMs);
  QObject::connect(ASocket, &QLocalSocket::readyRead, ASocket, [this, ASocket] { Serve(ASocket); });
  if (ASocket->bytesAvailable() > 0) Serve(ASocket);
}

qint64 TSSingleInstance::LineLimit(QLocalSocket* ASocket) const {
  // The command word and the blank after it, at most.
  const QByteArray head = ASocket->peek(34);
  const qsizetype end = head.indexOf(' ');
  const QString command = QString::fromLatin1(end < 0 ? head : head.first(end));
  return FLongCommands.contains(command) ? MaxLongLineBytes : MaxLineBytes;
}

void TSSingleInstance::Serve(QLocalSocket* ASocket) {
  // A handler may run an event loop (a message about the request), in which the connection
  // may end (its timer, the client going away) and its socket be freed.
  const QPointer<QLocalSocket> socket(ASocket);
  const auto connected = [&socket] { return socket && socket->state() == QLocalSocket::ConnectedState; };
  // Lines are handled one at a time and answered in their order: what arrives during a
  // handler's event loop waits for the loop below.
  if (ASocket->property(ServingProperty).toBool()) return;
  ASocket->setProperty(ServingProperty, true);
  QTimer* lineTimer = ASocket->findChild<QTimer*>(LineTimerName, Qt::FindDirectChildrenOnly);
  while (connected() && ASocket->canReadLine()) {
    if (lineTimer) lineTimer->stop();
    const qint64 limit = LineLimit(ASocket);
    const QByteArray line = ASocket->readLine(limit + 1);
    const int count = ASocket->property(RequestCountProperty).toInt() + 1;
    ASocket->setProperty(RequestCountProperty, count);
    TSInstanceRequest request;
    if (count > MaxRequests || line.size() > limit || !DecodeRequest(line, request)) {
      Refuse(ASocket, TSRefusal::rfMalformed);
      return;
    }
    try {
      Handle(request, [&](const QByteArray& AAnswer) {
        // A client that went while the answer was made gets none.
        if (connected()) ASocket->write(AAnswer);
      });
    } catch (...) {
      // A fault thrown through the socket's own signal would leave the socket silent and
      // this connection marked as served for good, its client waiting. The client is
      // answered that its request failed and let go, the rest of its lines unread, and the
      // fault goes on to the event loop as any handler's would.
      if (connected()) {
        ASocket->setProperty(ServingProperty, false);
        ASocket->write(FailureAnswer);
        ASocket->disconnectFromServer();
      }
      QMetaObject::invokeMethod(
          FServer.get(), [fault = std::current_exception()] { std::rethrow_exception(fault); }, Qt::QueuedConnection);
      return;
    }
  }
  if (!connected()) return;
  ASocket->setProperty(ServingProperty, false);
  // A line that never ends within the limit is no request of ours.
  if (!ASocket->canReadLine() && ASocket->bytesAvailable() > LineLimit(ASocket)) {
    Refuse(ASocket, TSRefusal::rfMalformed);
    return;
  }
  if (lineTimer && !lineTimer->isActive()) lineTimer->start(ConnectionTimeoutMs);
}

void TSSingleInstance::Handle(const TSInstanceRequest& ARequest, const std::function<void(const QByteArray&)>& AAnswer) {
  if (ARequest.Command == BringToFrontCommand() && ARequest.Argument.isEmpty()) {
    if (FOnBringToFront) FOnBringToFront();
    AAnswer(Acknowledge);
    return;
  }
  if (FOnAnswer) {
    const QByteArray answer = FOnAnswer(ARequest);
    if (!answer.isEmpty()) {
      AAnswer(answer);
      return;
    }
  }
  if (!FOnRequest || !FOnRequest(ARequest)) {
    // An unknown command is skipped; the ones after it may still be known.
    if (FOnRefused) FOnRefused(TSRefusal::rfUnknownCommand, ARequest.Command);
  }
}

void TSSingleInstance::Refuse(QLocalSocket* ASocket, TSRefusal AWhy, const QString& ACommand) {
  if (FOnRefused) FOnRefused(AWhy, ACommand);
  ASocket->abort();
  ASocket->deleteLater();
}
