// A remote access service for tests: a loopback server on an ephemeral port that speaks
// the line protocol from the service's side, one thread per connection. Tests tell it
// how to greet, whom to let in, what to answer and how to misbehave; it checks every
// frame it receives and records what does not fit.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <list>
#include <optional>
#include <mutex>
#include <thread>

#include "foundation/datastream.h"
#include "foundation/enumeration.h"
#include "foundation/tagfile.h"
#include "foundation/types.h"
#include "foundation/zipcrypt.h"
#include "platform/tcpsocket.h"

namespace ulmaro::test {

class TSRemoteAccessService {
 public:
  // A reply: a code and its text.
  struct TSReply {
    int Code = 700;
    QString Text = QStringLiteral("OK");
  };
  // What a select answers: a refusal, or the data types tag and the row stream (or the
  // payload already packed, which is sent as it is).
  struct TSSelectAnswer {
    TSReply Reply;
    QString Tag;
    QByteArray Rows;
    QByteArray Packed;
  };
  struct TSUser {
    QString Password;
    QString PasswordChangeTimeStamp;
  };

  TSRemoteAccessService() {
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(FListener, 16);
    socklen_t length = sizeof address;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    FAcceptor = std::jthread([this](std::stop_token AStop) { Accept(AStop); });
  }
  ~TSRemoteAccessService() {
    FAcceptor.request_stop();
    FAcceptor.join();
    DropConnections();
    for (std::jthread& t : FConnections) t.join();
    ::close(FListener);
  }

  quint16 Port() const { return FPort; }

  // ---- behaviour (set before the client connects)
  QString Greeting = QStringLiteral("600");
  QMap<QString, TSUser> Users;
  // A refusal of every login instead of the check.
  std::optional<TSReply> LoginRefusal;
  // Replaces the check of Users' passwords (a store of hashes, say).
  std::function<bool(const QString& AUserCode, const QString& APassword)> Authenticate;
  // Whether a user is at the first access, told after an accepted validation; none: nobody is.
  std::function<bool(const QString& AUserCode)> FirstAccess;
  // The configuration sent after an accepted validation (a product file).
  QByteArray Configuration;
  // A datamart's dictionary (a product file); empty refuses the datamart with 761.
  std::function<QByteArray(const QString& ADatamart)> Dictionary;
  // The stored preferences of a datamart (a packed tag file), as the service keeps them.
  QByteArray StoredPrefs(const QString& ADatamart) const {
    std::lock_guard lock(FMutex);
    return Prefs.value(ADatamart);
  }
  void StorePrefs(const QString& ADatamart, const QByteArray& APacked) {
    std::lock_guard lock(FMutex);
    Prefs[ADatamart] = APacked;
  }
  // A refusal of every datamart's preferences instead of them.
  std::optional<TSReply> PrefsRefusal;
  // A new password for a user; by default it replaces the one in Users.
  std::function<TSReply(const QString& AUserCode, const QString& APassword)> ChangePassword;
  std::function<TSSelectAnswer(const QString& ADatamart, const QString& ASelect)> Select;
  std::function<TSReply(const QString& ADatamart, const QString& ACommand)> Command;
  // Called with the tag of a select to break.
  std::function<void(const QString& ATag)> Break;
  // After this many commands on a connection the service reads on but answers nothing.
  std::atomic<int> SilentAfter{-1};
  // New connections are accepted and never greeted: the service reads until the client hangs up.
  std::atomic<bool> SilentOnConnect{false};
  // A payload stops halfway and the connection closes.
  std::atomic<bool> DropMidPayload{false};
  // A payload announces more bytes than it sends, then the service falls silent.
  std::atomic<bool> AnnounceMore{false};

  // ---- what happened
  QStringList Commands() const {
    std::lock_guard lock(FMutex);
    return FCommands;
  }
  QStringList FrameErrors() const {
    std::lock_guard lock(FMutex);
    return FFrameErrors;
  }
  std::atomic<int> Accepted{0};

  // Closes every open connection from the service's side.
  void DropConnections() {
    std::lock_guard lock(FMutex);
    for (TSTCPSocket* socket : FSockets) socket->Shutdown();
  }

  // A packed tag file holding ARows after its signature, as select results travel.
  static QByteArray PackRows(const QByteArray& ARows) {
    const TSTagFile701 file;
    QByteArray packed;
    TSZipCrypt().ZipStreamToStream(file.Image() + ARows, packed, {}, TagFileKey);
    return packed;
  }

 private:
  void Error(const QString& AText) {
    std::lock_guard lock(FMutex);
    FFrameErrors << AText;
  }
  void Log(const QString& AText) {
    std::lock_guard lock(FMutex);
    FCommands << AText;
  }

  void Accept(std::stop_token AStop) {
    while (!AStop.stop_requested()) {
      pollfd p{FListener, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++Accepted;
      std::lock_guard lock(FMutex);
      FConnections.emplace_back([this, fd] { Serve(fd); });
    }
  }

  static bool WriteLine(TSTCPSocket& ASocket, const QString& ALine) {
    return ASocket.WriteAll(ALine.toUtf8() + "\r\n");
  }
  bool Reply(TSTCPSocket& ASocket, const TSReply& AReply) {
    return WriteLine(ASocket, QString::number(AReply.Code) + u' ' + AReply.Text);
  }
  bool ReadLine(TSTCPSocket& ASocket, QString& ALine) {
    QByteArray line;
    if (!ASocket.ReadLine(line, 1 << 20)) return false;
    ALine = QString::fromUtf8(line);
    if (ALine.toUtf8() != line) Error(QStringLiteral("line not UTF-8"));
    return true;
  }
  // Every line and payload the service sends on its own is answered with "700".
  bool ExpectAcknowledge(TSTCPSocket& ASocket) {
    QString line;
    if (!ReadLine(ASocket, line)) return false;
    if (line != QStringLiteral("700")) Error(QStringLiteral("acknowledge: ") + line);
    return true;
  }
  bool SendPayload(TSTCPSocket& ASocket, const QByteArray& ABytes) {
    QByteArray frame(4, Qt::Uninitialized);
    const bool more = AnnounceMore.load();
    qToBigEndian<quint32>(quint32(ABytes.size() + (more ? 100 : 0)), frame.data());
    if (DropMidPayload.load()) {
      ASocket.WriteAll(frame + ABytes.left(ABytes.size() / 2));
      ASocket.Shutdown();
      return false;
    }
    if (!ASocket.WriteAll(frame + ABytes)) return false;
    if (more) return false;
    return ExpectAcknowledge(ASocket);
  }
  bool ReadPayload(TSTCPSocket& ASocket, QByteArray& ABytes) {
    QByteArray count;
    if (!ASocket.ReadExact(count, 4)) return false;
    const quint32 size = qFromBigEndian<quint32>(count.constData());
    if (size > (1u << 24)) {
      Error(QStringLiteral("payload of %1 bytes").arg(size));
      return false;
    }
    return ASocket.ReadExact(ABytes, size);
  }

  // The login record: the password, the user code and the format version.
  bool CheckLogin(const QByteArray& APayload, QString& AUserCode) {
    const std::unique_ptr<TSTagFile> file = TSTagFile::CreateTagFileFromStream(APayload, true);
    if (!file || file->IsEOF()) {
      Error(QStringLiteral("login record unreadable"));
      return false;
    }
    TSDataStream& stream = file->DataStream();
    if (file->FieldCount() != 3) Error(QStringLiteral("login record of %1 fields").arg(file->FieldCount()));
    bool isNull = false;
    const QString password = stream.ReadString(0, &isNull);
    AUserCode = stream.ReadString(1, &isNull);
    if (stream.ReadInteger(2, &isNull) != 7001004) Error(QStringLiteral("login record version"));
    if (LoginRefusal) return false;
    if (Authenticate) return Authenticate(AUserCode, password);
    const auto user = Users.constFind(AUserCode);
    return user != Users.constEnd() && user->Password == password;
  }

  void Serve(int ADescriptor) {
    TSTCPSocket socket(ADescriptor);
    socket.ReadTimeoutMSecs = 60000;
    {
      std::lock_guard lock(FMutex);
      FSockets.push_back(&socket);
    }
    Converse(socket);
    std::lock_guard lock(FMutex);
    FSockets.remove(&socket);
  }

  void Converse(TSTCPSocket& ASocket) {
    if (SilentOnConnect.load()) {
      QByteArray ignored;
      while (ASocket.ReadLine(ignored, 1 << 20)) {
      }
      return;
    }
    if (!WriteLine(ASocket, Greeting) || Greeting != QStringLiteral("600")) return;
    int count = 0;
    QString line;
    while (ReadLine(ASocket, line)) {
      const std::optional<TSTCPCommandKind> command = EnumFromName<TSTCPCommandKind>(line);
      if (!command) {
        Error(QStringLiteral("unknown command: ") + line.left(40));
        return;
      }
      Log(line);
      const int silentAfter = SilentAfter.load();
      if (silentAfter >= 0 && ++count > silentAfter) continue;
      if (!Answer(ASocket, *command)) return;
    }
  }

  bool Answer(TSTCPSocket& ASocket, TSTCPCommandKind ACommand) {
    using K = TSTCPCommandKind;
    QString datamart, tag, text;
    switch (ACommand) {
      case K::tckConnect: return Reply(ASocket, {});
      case K::tckNoop: return WriteLine(ASocket, Greeting);
      case K::tckDisconnect:
        Reply(ASocket, {});
        return false;
      case K::tckValidateLogin:
      case K::tckRestoreLogin: {
        QByteArray payload;
        QString userCode;
        if (!ReadPayload(ASocket, payload)) return false;
        if (!CheckLogin(payload, userCode))
          return Reply(ASocket, LoginRefusal ? *LoginRefusal : TSReply{716, QStringLiteral("Utente o password non validi")});
        if (!Reply(ASocket, {})) return false;
        if (ACommand == K::tckRestoreLogin) return true;
        const QString stamp = Users.value(userCode).PasswordChangeTimeStamp;
        const bool first = FirstAccess && FirstAccess(userCode);
        if (!WriteLine(ASocket, first ? stamp + QStringLiteral(" 1") : stamp) || !ExpectAcknowledge(ASocket)) return false;
        return SendPayload(ASocket, Configuration);
      }
      case K::tckExecCommand:
        if (!ReadLine(ASocket, datamart) || !ReadLine(ASocket, tag) || !ReadLine(ASocket, text)) return false;
        return Reply(ASocket, Command ? Command(datamart, text) : TSReply{});
      case K::tckExecSelect: {
        if (!ReadLine(ASocket, datamart) || !ReadLine(ASocket, tag) || !ReadLine(ASocket, text)) return false;
        const TSSelectAnswer answer = Select ? Select(datamart, text) : TSSelectAnswer{};
        if (!Reply(ASocket, answer.Reply)) return false;
        if (answer.Reply.Code != 700) return true;
        if (!WriteLine(ASocket, answer.Tag) || !ExpectAcknowledge(ASocket)) return false;
        if (!answer.Packed.isEmpty()) return SendPayload(ASocket, answer.Packed);
        return SendPayload(ASocket, answer.Rows.isEmpty() ? QByteArray() : PackRows(answer.Rows));
      }
      case K::tckOpenDatamart: {
        if (!ReadLine(ASocket, datamart)) return false;
        const QByteArray dictionary = Dictionary ? Dictionary(datamart) : QByteArray();
        if (dictionary.isEmpty()) return Reply(ASocket, {761, QStringLiteral("Datamart non disponibile")});
        return Reply(ASocket, {}) && SendPayload(ASocket, dictionary);
      }
      case K::tckCloseDatamart:
        return ReadLine(ASocket, datamart) && Reply(ASocket, {});
      case K::tckOpenDatamartPrefs: {
        if (!ReadLine(ASocket, datamart)) return false;
        if (PrefsRefusal) return Reply(ASocket, *PrefsRefusal);
        QByteArray prefs;
        {
          std::lock_guard lock(FMutex);
          prefs = Prefs.value(datamart);
        }
        return Reply(ASocket, {}) && SendPayload(ASocket, prefs);
      }
      case K::tckCloseDatamartPrefs: {
        QByteArray payload;
        if (!ReadLine(ASocket, datamart) || !ReadPayload(ASocket, payload)) return false;
        {
          std::lock_guard lock(FMutex);
          Prefs[datamart] = payload;
        }
        return Reply(ASocket, {});
      }
      case K::tckSetPassword: {
        QByteArray payload;
        if (!ReadPayload(ASocket, payload)) return false;
        const std::unique_ptr<TSTagFile> file = TSTagFile::CreateTagFileFromStream(payload, true);
        if (!file || file->IsEOF() || file->FieldCount() != 2) {
          Error(QStringLiteral("password record unreadable"));
          return Reply(ASocket, {705, QStringLiteral("Record non valido")});
        }
        const QString password = file->DataStream().ReadString(0);
        const QString userCode = file->DataStream().ReadString(1);
        if (ChangePassword) return Reply(ASocket, ChangePassword(userCode, password));
        if (!Users.contains(userCode)) return Reply(ASocket, {716, QStringLiteral("Utente non valido")});
        Users[userCode].Password = password;
        return Reply(ASocket, {});
      }
      case K::tckBreakExec:
        if (!ReadLine(ASocket, tag)) return false;
        Log(QStringLiteral("break ") + tag);
        if (Break) Break(tag);
        return true;
      default:
        Error(QStringLiteral("command the client never sends: ") + EnumName(ACommand));
        return false;
    }
  }

  int FListener = -1;
  quint16 FPort = 0;
  std::jthread FAcceptor;
  std::list<std::jthread> FConnections;
  std::list<TSTCPSocket*> FSockets;
  mutable std::mutex FMutex;
  QStringList FCommands;
  QStringList FFrameErrors;
  QMap<QString, QByteArray> Prefs;
};

}  // namespace ulmaro::test
