// TSSingleInstance, the channel by which a second start of the program finds the running
// one, asks it to come to the front and ends. The channel is a local socket in the
// user's runtime folder, in a folder only the user can enter, so that no other user can
// reach or drive the running instance.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

class TSSingleInstance {
 public:
  enum class TSStart { stFirst, stSecond, stFailed };

  // AName names the program's channel (one running instance per user and name).
  explicit TSSingleInstance(QString AName = QStringLiteral("Tolvar.Velkor"));
  ~TSSingleInstance();

  // Hands over to a running instance (stSecond: this start should end), or becomes the
  // running instance and listens (stFirst). stFailed: neither was possible; the program
  // then runs without the channel.
  TSStart Start();
  // Called in the running instance when a second start asks it to come to the front.
  void SetOnBringToFront(std::function<void()> AHandler) { FOnBringToFront = std::move(AHandler); }
  bool IsListening() const;

  // The channel's folder and socket file.
  QString Folder() const;
  QString SocketPath() const;

 private:
  bool NotifyRunningInstance();
  bool Listen();

  QString FName;
  std::function<void()> FOnBringToFront;
  std::unique_ptr<QLocalServer> FServer;
};
