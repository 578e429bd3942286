// TSSingleInstance, the channel by which a second start of the program finds the running
// one, hands it its requests (the documents it was asked to open), asks it to come to the
// front and ends. The channel is a local socket in the user's runtime folder, in a folder
// only the user can enter, so that no other user can reach or drive the running instance.
#pragma once

#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One request over the channel: a command word and its text (which may be empty).
struct TSInstanceRequest {
  QString Command;
  QString Argument;
  bool operator==(const TSInstanceRequest&) const = default;
};

class TSSingleInstance {
 public:
  enum class TSStart { stFirst, stSecond, stFailed };
  // Why the running instance turned a request down: a command it does not know, or bytes
  // that are no request of this channel (too long, too many, not text, another user).
  enum class TSRefusal { rfUnknownCommand, rfMalformed };

  // The request to come to the front, which a second start sends last.
  static QString BringToFrontCommand() { return QStringLiteral("3024"); }
  // The limits the running instance holds a second start to.
  static constexpr int MaxLineBytes = 16384;
  // The limit of the lines of the commands SetLongCommands names.
  static constexpr int MaxLongLineBytes = 1 << 20;
  static constexpr int MaxRequests = 1024;
  static constexpr int ConnectionTimeoutMs = 10000;

  // AName names the program's channel (one running instance per user and name).
  explicit TSSingleInstance(QString AName = QStringLiteral("Tolvar.Velkor"));
  ~TSSingleInstance();

  // Hands over to a running instance (stSecond: this start should end), or becomes the
  // running instance and listens (stFirst). stFailed: neither was possible; the program
  // then runs without the channel.
  TSStart Start();
  // What this start hands over when another instance runs; sent in order, before the
  // request to come to the front.
  void SetHandOverRequests(QList<TSInstanceRequest> ARequests) { FHandOverRequests = std::move(ARequests); }
  // Called in the running instance when a second start asks it to come to the front.
  void SetOnBringToFront(std::function<void()> AHandler) { FOnBringToFront = std::move(AHandler); }
  // Called in the running instance for every other request, in arrival order; answers
  // whether the command is known (an unknown one is then reported as refused).
  void SetOnRequest(std::function<bool(const TSInstanceRequest&)> AHandler) { FOnRequest = std::move(AHandler); }
  // Called in the running instance for what it ignored, with the command when there is one.
  void SetOnRefused(std::function<void(TSRefusal, const QString&)> AHandler) { FOnRefused = std::move(AHandler); }
  // Commands whose lines may reach MaxLongLineBytes; every other keeps MaxLineBytes.
  void SetLongCommands(QStringList ACommands) { FLongCommands = std::move(ACommands); }
  // Called in the running instance before SetOnRequest's handler: a non-empty answer
  // means the request was taken, and the answer goes back on the same connection.
  void SetOnAnswer(std::function<QByteArray(const TSInstanceRequest&)> AHandler) { FOnAnswer = std::move(AHandler); }
  bool IsListening() const;

  // The channel's folder and socket file.
  QString Folder() const;
  QString SocketPath() const;

  // The line that carries a request, and back: false for a line that is no request.
  static QByteArray EncodeRequest(const TSInstanceRequest& ARequest);
  static bool DecodeRequest(const QByteArray& ALine, TSInstanceRequest& ARequest);

 private:
  bool NotifyRunningInstance();
  bool Listen();
  void Accept(QLocalSocket* ASocket);
  void Serve(QLocalSocket* ASocket);
  // Hands one request to its handler; AAnswer sends what the client is answered.
  void Handle(const TSInstanceRequest& ARequest, const std::function<void(const QByteArray&)>& AAnswer);
  void Refuse(QLocalSocket* ASocket, TSRefusal AWhy, const QString& ACommand = {});
  // The line limit of the request that begins the socket's unread bytes.
  qint64 LineLimit(QLocalSocket* ASocket) const;

  QString FName;
  QList<TSInstanceRequest> FHandOverRequests;
  std::function<void()> FOnBringToFront;
  std::function<bool(const TSInstanceRequest&)> FOnRequest;
  std::function<void(TSRefusal, const QString&)> FOnRefused;
  std::function<QByteArray(const TSInstanceRequest&)> FOnAnswer;
  QStringList FLongCommands;
  std::unique_ptr<QLocalServer> FServer;
};
