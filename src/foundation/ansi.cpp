// Windows-1252 conversion. The five bytes the code page leaves undefined (81, 8D, 8F,
// 90, 9D) map to the control characters of the same number, so that every byte
// survives a round trip.
#include "foundation/ansi.h"

#include <array>

namespace {

constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ByteToChar(unsigned char b) {
  return (b >= 0x80 && b < 0xA0) ? HighControls[b - 0x80] : char16_t(b);
}

// -1 when the character has no byte.
int CharToByte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (HighControls[i] == c) return 0x80 + i;
  return -1;
}

}  // namespace

void WriteAnsi(char* AOut, QStringView AText) {
  for (QChar ch : AText) {
    const int b = CharToByte(ch.unicode());
    *AOut++ = char(b < 0 ? '?' : b);
  }
}

void AppendAnsi(QByteArray& ADest, QStringView AText) {
  const qsizetype start = ADest.size();
  ADest.resize(start + AText.size());
  WriteAnsi(ADest.data() + start, AText);
}

QByteArray EncodeAnsi(QStringView AText) {
  QByteArray result;
  AppendAnsi(result, AText);
  return result;
}

QString DecodeAnsi(QByteArrayView ABytes) {
  QString result(ABytes.size(), Qt::Uninitialized);
  QChar* out = result.data();
  for (char b : ABytes) *out++ = QChar(ByteToChar(static_cast<unsigned char>(b)));
  return result;
}

bool IsAnsiText(QStringView AText) {
  for (QChar ch : AText)
    if (CharToByte(ch.unicode()) < 0) return false;
  return true;
}
