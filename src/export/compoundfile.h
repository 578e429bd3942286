// A compound file (the structured storage of the older office formats) holding a single
// stream, written straight through to a device so that a large stream never sits in memory.
#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Writes a version 3 compound file (512-byte sectors) whose root holds one stream named
// AStreamName of AStreamSize bytes. The stream is at least 4,096 bytes long (shorter
// content is padded with zeros), so it never lands in the mini stream, which this writer
// does not make. AWriteStream must write exactly AStreamSize bytes to the device it is
// given; false from it, or a failed write, gives false.
bool WriteCompoundFile(QIODevice& ADevice, const QString& AStreamName, qint64 AStreamSize,
                       const std::function<bool(QIODevice&)>& AWriteStream);

// The smallest stream a compound file may hold outside the mini stream.
inline constexpr qint64 CompoundMiniStreamCutoff = 4096;
