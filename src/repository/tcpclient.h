// The client side of the remote access line protocol: the connection with its greeting,
// the command framing (lines, payloads, numeric replies), the login, and the liveness
// check that a watchdog thread runs while the client is logged in.
#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/datastream.h"
#include "foundation/types.h"
#include "platform/tcpsocket.h"

class TSTagFile;

// What the service may send in one line; a longer line is a communication failure.
inline constexpr qsizetype MaxTCPLineBytes = qsizetype(1) << 20;
// Lines of one reply at most.
inline constexpr int MaxTCPReplyLines = 1024;
// The code of a successful reply.
inline constexpr int TCPReplySuccess = 700;
// How long the liveness check waits for its answer.
inline constexpr int TCPNoopTimeoutMSecs = 10000;

// The service name of a client kind, for messages.
QString TCPClientKindServiceName(TSTCPClientKind AKind);

// A connection to a service that greets with the code of the client kind it serves.
class TSTCPClient {
 public:
  explicit TSTCPClient(TSTCPClientKind AKind) : Kind(AKind) {}
  virtual ~TSTCPClient() = default;
  TSTCPClient(const TSTCPClient&) = delete;
  TSTCPClient& operator=(const TSTCPClient&) = delete;

  // The service for messages: host ":" port.
  virtual QString GetDescription() const;
  // Connects and reads the greeting: true when the service greets as this kind;
  // otherwise the connection closes and the message of the greeting shows.
  virtual bool Connect();

  TSTCPClientKind Kind;
  QString Host;
  quint16 Port = 0;
  int ConnectTimeOut = 30000;
  int ReadTimeOut = 300000;
  TSTCPSocket Socket;
  // While set, a failure to connect or to log in is not said: the connection is only tried.
  bool Quiet = false;

 protected:
  // Says a failure of the connection, unless Quiet.
  void Say(int AId, const QStringList& AArgs = {}) const;
};

// The framing, login and liveness of a client of the service. Every complete exchange
// (command, arguments, payloads, reply) holds CriticalSection, so the watchdog's check
// never comes between the parts of a command.
class TSAgentClient : public TSTCPClient {
 public:
  explicit TSAgentClient(TSTCPClientKind AKind) : TSTCPClient(AKind) {}
  ~TSAgentClient() override;

  // Under the lock: the greeting, then "tckConnect", whose reply must be 700.
  bool Connect() override;
  // The login exchange: 0 logs in; a refusal answers its code - 700 (EventId holds its
  // message), any other failure 5. Connected follows the result.
  int SendLoginCommand(TSTCPCommandKind ATCPCommandKind);
  // Whether the connection is usable: a liveness check while connected; with
  // DoReconnect a lost connection connects and logs in again.
  bool CheckConnection(bool DoReconnect);
  // Says goodbye to the service and closes.
  void Disconnect();
  bool Connected() const { return FConnected.load(); }
  // Starts (true) or ends (false) the watchdog and refreshes the command bars.
  void SetConnected(bool AValue);
  virtual void OnWatchDog() { CheckConnection(false); }
  // The last reply's code as an event: above 700 EventId := 9000 + code and true; below
  // 700 message 9777 and false, or 9914 with what went wrong when no reply came (code 0);
  // 700 false.
  bool NotifyEventId();

  int WatchDogInterval = 2000;
  std::mutex CriticalSection;
  quint16 EventId = 0;
  TSDataStream701 InputStream;
  TSDataStream701 OutputStream;
  int LastReplyCode = 0;
  QString LastReplyText;

  // Building blocks of the commands; the caller holds CriticalSection. Each answers false
  // on a failure of the connection or of the framing, after which the connection is closed
  // (LastReplyCode 0, LastReplyText why).
  bool SendCommand(TSTCPCommandKind ACommand);
  bool SendArgument(const QString& AText);
  bool SendPayload(const QByteArray& ABytes);
  // A numeric reply into LastReplyCode and LastReplyText; false when it cannot be read.
  bool ReadReply();
  // A line the service sends on its own, answered with "700".
  bool ReceiveLine(QString& ALine);
  // A payload into InputStream, answered with "700"; a payload larger than the unpacking
  // cap fails before anything is allocated for it.
  bool ReceivePayload();

 protected:
  // The login record sent with the login command.
  virtual void WriteLoginRecord(TSTagFile& ATagFile) = 0;
  // What follows an accepted tckValidateLogin; the login result.
  virtual int ReadLoginAnswer() = 0;
  // Transfer progress of a payload being received.
  virtual void BeginRead(qint64 /*ASize*/) {}
  virtual void ReadProgress(qint64 /*ARead*/) {}
  virtual void EndRead() {}

 private:
  bool Lost(const QString& AWhy);
  bool SendLine(const QByteArray& ALine);
  // The liveness exchange; the caller holds the lock.
  bool Noop();
  void WatchDog(std::stop_token AStop);
  void StopWatchDog();

  std::atomic<bool> FConnected{false};
  std::jthread FWatchDogThread;
  std::mutex FWatchDogMutex;
  std::condition_variable_any FWatchDog;
};
