#include "platform/atomicfile.h"

#include <QSaveFile>

bool SaveFileAtomically(const QString& AFilePath, QByteArrayView ABytes) {
  QSaveFile file(AFilePath);
  // Unbuffered: a short write shows up as the write that failed, not lost in a later flush.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  if (file.write(ABytes.data(), ABytes.size()) != ABytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
