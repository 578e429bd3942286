// TSFileLock: an exclusive advisory lock on a file, held for as long as a document is open,
// so that a second program (or a second window) that asks for the same lock is told the
// file is in use.
#pragma once

#include <QString>

class TSFileLock {
 public:
  TSFileLock() = default;
  ~TSFileLock() { Unlock(); }
  TSFileLock(const TSFileLock&) = delete;
  TSFileLock& operator=(const TSFileLock&) = delete;

  // Opens the file for reading and writing and takes the exclusive lock without waiting;
  // false when the file cannot be opened or another holder has the lock.
  bool Lock(const QString& AFilePath);
  // False when no lock was held.
  bool Unlock();
  bool IsLocked() const { return FHandle >= 0; }
  // Whether the last Lock failed because the file cannot be written (a read-only or
  // immutable file, a read-only file system), not because another holder has the lock.
  bool RefusedAsReadOnly() const { return FRefusedAsReadOnly; }

 private:
  int FHandle = -1;
  bool FRefusedAsReadOnly = false;
};
