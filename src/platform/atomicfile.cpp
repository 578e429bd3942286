#include "platform/atomicfile.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <cerrno>

bool SaveFileAtomically(const QString& AFilePath, QByteArrayView ABytes, int* AErrno) {
  // The cause is taken right after the call that failed, before any clean-up can change it.
  const auto failed = [AErrno] {
    if (AErrno) *AErrno = errno;
    return false;
  };
  errno = 0;
  QSaveFile file(AFilePath);
  // Unbuffered: a short write shows up as the write that failed, not lost in a later flush.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed();
  if (file.write(ABytes.data(), ABytes.size()) != ABytes.size()) {
    failed();
    file.cancelWriting();
    return false;
  }
  return file.commit() || failed();
}

namespace {

// The umask as /proc tells it: umask(2) can read it only by changing it for a moment,
// which another thread creating a file could see.
mode_t CurrentUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
      if (line.startsWith("Umask:")) {
        bool ok = false;
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok) return mode_t(mask & 0777);
      }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

}  // namespace

bool GiveTargetPermissions(const QString& AFinishedPath, const QString& ATargetPath) {
  const QByteArray finishedPath = QFile::encodeName(AFinishedPath);
  struct stat finished {}, target {};
  if (::stat(finishedPath.constData(), &finished) != 0) return false;
  const mode_t mode = ::stat(QFile::encodeName(ATargetPath).constData(), &target) == 0
                          ? target.st_mode & 07777
                          : (S_ISDIR(finished.st_mode) ? 0777 : 0666) & ~CurrentUmask();
  return ::chmod(finishedPath.constData(), mode) == 0;
}
