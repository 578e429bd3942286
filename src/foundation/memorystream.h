// TSMemoryStream, a byte stream in memory with a read/write position, which can load a
// whole file, compare itself with another, and read outside memory without copying it.
#pragma once

#include <QByteArray>
#include <QString>

class TSMemoryStream {
 public:
  enum class TSSeekOrigin { soBeginning, soCurrent, soEnd };

  // Reads up to ACount bytes from the position; answers how many were read.
  qint64 Read(void* ABuffer, qint64 ACount);
  // Writes at the position, growing the stream as needed; answers ACount.
  qint64 Write(const void* ABuffer, qint64 ACount);
  qint64 Seek(qint64 AOffset, TSSeekOrigin AOrigin);

  qint64 Position() const { return FPosition; }
  void SetPosition(qint64 AValue) { FPosition = AValue < 0 ? 0 : AValue; }
  qint64 Size() const { return FData.size(); }
  // New bytes are 0; the position is kept within the new size.
  void SetSize(qint64 AValue);
  void Clear();
  // The bytes, read-only (a stream over outside memory answers that memory).
  const char* Memory() const { return FData.constData(); }
  const QByteArray& Bytes() const { return FData; }
  // Takes over a copy of ABytes, position 0.
  void SetBytes(const QByteArray& ABytes);

  // Clears the stream and loads the whole file; false on any failure (the stream is then
  // empty or partly filled). Files here are never locked against others, so AAllowShare
  // changes nothing.
  bool LoadFromFile(const QString& AFileName, bool AAllowShare = true);
  // Written atomically: the file is replaced only when complete.
  bool SaveToFile(const QString& AFileName) const;
  bool IsEqual(const TSMemoryStream& AStream) const { return FData == AStream.FData; }
  // Reads APtr without copying; the memory must outlive the stream's use of it, and a
  // write then works on a private copy.
  void SetPointer(const void* APtr, qint64 ASize);

 private:
  QByteArray FData;
  qint64 FPosition = 0;
};
