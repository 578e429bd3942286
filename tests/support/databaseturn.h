// Makes tests of several test programs that write the same tables of a shared server
// database take turns: an exclusive lock on a file named after the server and database,
// held by the turn's own descriptor. It holds whatever the engines do with their
// connections, and the system drops it when the process ends, even by a crash.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>
#include <set>

#include "repository/database.h"

class TSDatabaseTurn {
 public:
  // Waits for the turn on the server and database of ADatabase. A process holds a server's
  // turn at most once at a time: a second request would wait for itself, so it fails.
  explicit TSDatabaseTurn(const TSDatabase& ADatabase) : FServer(ServerKey(ADatabase)) {
    {
      std::lock_guard lock(HeldLock());
      if (!HeldServers().insert(FServer).second) {
        ADD_FAILURE() << "the turn on " << FServer.toStdString() << " is already held by this process";
        return;
      }
      FMine = true;
    }
    FFile = ::open(LockPath(FServer).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    while (FFile >= 0 && ::flock(FFile, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (FFile < 0) ADD_FAILURE() << "no turn file for " << FServer.toStdString();
  }
  ~TSDatabaseTurn() {
    if (FFile >= 0) ::close(FFile);  // closing the last descriptor ends the lock
    std::lock_guard lock(HeldLock());
    if (FMine) HeldServers().erase(FServer);
  }
  TSDatabaseTurn(const TSDatabaseTurn&) = delete;
  TSDatabaseTurn& operator=(const TSDatabaseTurn&) = delete;

  bool Held() const { return FFile >= 0; }
  // Whether another descriptor could take the server's turn now (for the turn's own tests).
  static bool Free(const TSDatabase& ADatabase) {
    const int file = ::open(LockPath(ServerKey(ADatabase)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0) return false;
    const bool free = ::flock(file, LOCK_EX | LOCK_NB) == 0;
    ::close(file);
    return free;
  }

 private:
  static QString ServerKey(const TSDatabase& ADatabase) {
    return ADatabase.ServerName + u':' + QString::number(ADatabase.IPPort) + u'/' + ADatabase.DatabaseName;
  }
  static QByteArray LockPath(const QString& AServer) {
    const QByteArray hash = QCryptographicHash::hash(AServer.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir::tempPath().toLocal8Bit() + "/ulmaro-turn-" + hash + ".lock";
  }
  static std::set<QString>& HeldServers() {
    static std::set<QString> held;
    return held;
  }
  static std::mutex& HeldLock() {
    static std::mutex lock;
    return lock;
  }
  QString FServer;
  int FFile = -1;
  bool FMine = false;
};
