// TSMemoryStream.
#include "foundation/memorystream.h"
#include "platform/atomicfile.h"

#include <QFile>

#include <cstring>

// Keeps the bytes in a QByteArray and moves one position through them, shared by reading and
// writing. The position may lie beyond the end: Read then answers 0, and Write has SetSize fill
// the gap with zeros.
qint64 TSMemoryStream::Read(void* ABuffer, qint64 ACount) {
  if (ACount <= 0 || FPosition >= Size()) return 0;
  const qint64 n = qMin(ACount, Size() - FPosition);
  std::memcpy(ABuffer, FData.constData() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

qint64 TSMemoryStream::Write(const void* ABuffer, qint64 ACount) {
  if (ACount <= 0) return 0;
  // With 4 bytes and position 6, writing 3 bytes grows the stream to 9, and bytes 4 and 5 become
  // 0.
  if (FPosition + ACount > Size()) SetSize(FPosition + ACount);
  std::memcpy(FData.data() + FPosition, ABuffer, static_cast<std::size_t>(ACount));
  FPosition += ACount;
  return ACount;
}

qint64 TSMemoryStream::Seek(qint64 AOffset, TSSeekOrigin AOrigin) {
  switch (AOrigin) {
    case TSSeekOrigin::soBeginning: SetPosition(AOffset); break;
    case TSSeekOrigin::soCurrent: SetPosition(FPosition + AOffset); break;
    // An offset of -3 on 10 bytes gives position 7; SetPosition stops a negative result at 0.
    case TSSeekOrigin::soEnd: SetPosition(Size() + AOffset); break;
  }
  return FPosition;
}

void TSMemoryStream::SetSize(qint64 AValue) {
  const qint64 old = Size();
  FData.resize(AValue < 0 ? 0 : AValue);
  // QByteArray::resize leaves added bytes uninitialised, so they are zeroed here.
  if (Size() > old) std::memset(FData.data() + old, 0, static_cast<std::size_t>(Size() - old));
  if (FPosition > Size()) FPosition = Size();
}

void TSMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TSMemoryStream::SetBytes(const QByteArray& ABytes) {
  FData = ABytes;
  FPosition = 0;
}

bool TSMemoryStream::LoadFromFile(const QString& AFileName, bool AAllowShare) {
  Q_UNUSED(AAllowShare);
  Clear();
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  FData = file.readAll();
  return file.error() == QFileDevice::NoError;
}

bool TSMemoryStream::SaveToFile(const QString& AFileName) const {
  return SaveFileAtomically(AFileName, FData);
}

void TSMemoryStream::SetPointer(const void* APtr, qint64 ASize) {
  // The array only refers to the memory; the non-const data() in Write makes it detach into its
  // own copy.
  FData = QByteArray::fromRawData(static_cast<const char*>(APtr), ASize);
  FPosition = 0;
}
