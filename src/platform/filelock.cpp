// The lock is a BSD lock (flock) on its own open file description: it conflicts with
// every other description of the same file, also within this process, and the system
// drops it when the holder ends.
#include "platform/filelock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>

bool TSFileLock::Lock(const QString& AFilePath) {
  Unlock();
  const QByteArray path = QFile::encodeName(AFilePath);
  const int handle = ::open(path.constData(), O_RDWR | O_CLOEXEC);
  FRefusedAsReadOnly = handle < 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
  if (handle < 0) return false;
  if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    ::close(handle);
    return false;
  }
  FHandle = handle;
  return true;
}

bool TSFileLock::Unlock() {
  if (FHandle < 0) return false;
  ::close(FHandle);  // closing the only description releases the lock
  FHandle = -1;
  return true;
}
