// Whether a secret shows in stored bytes in any of the forms a writer could use.
#pragma once

#include <QByteArray>
#include <QString>

namespace ulmaro::test {

// Whether ABytes hold AText as UTF-16LE, UTF-8 or Windows-1252 (Latin-1 for the letters
// the tests use).
inline bool BytesHoldText(const QByteArray& ABytes, const QString& AText) {
  const QByteArray utf16(reinterpret_cast<const char*>(AText.utf16()), AText.size() * 2);
  return ABytes.contains(utf16) || ABytes.contains(AText.toUtf8()) || ABytes.contains(AText.toLatin1());
}

}  // namespace ulmaro::test
