// The single-instance channel.
//
// A second start connects and sends "3024" (the request to come to the front); the
// running instance calls its handler and answers "ok". Checking for a running instance
// and starting to listen happen under a lock file, so that two starts at the same moment
// cannot both become the running instance; a socket left behind by a crashed instance
// refuses connections and is replaced.
#include "platform/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int TimeoutMs = 3000;
const QByteArray BringToFrontRequest = QByteArrayLiteral("3024\n");
const QByteArray Acknowledge = QByteArrayLiteral("ok\n");

// The folder exists, is ours and only we can enter it (made so when we just created it).
bool PrepareFolder(const QString& APath) {
  if (!QDir().mkpath(APath)) return false;
  const QByteArray path = QFile::encodeName(APath);
  struct stat info {};
  if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
  if ((info.st_mode & 0777) != 0700 && chmod(path.constData(), 0700) != 0) return false;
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
  socket.write(BringToFrontRequest);
  socket.waitForBytesWritten(TimeoutMs);
  // The running instance answers once it has taken the request; a running instance that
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
  if (!server->listen(path)) return false;
  chmod(QFile::encodeName(path).constData(), 0600);
  QLocalServer* raw = server.get();
  QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
    while (QLocalSocket* socket = raw->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        // Only the one request is known; anything else is read and ignored.
        while (socket->canReadLine()) {
          if (socket->readLine() == BringToFrontRequest) {
            if (FOnBringToFront) FOnBringToFront();
            socket->write(Acknowledge);
          }
        }
        if (socket->bytesAvailable() > 64) socket->abort();
      });
    }
  });
  FServer = std::move(server);
  return true;
}
