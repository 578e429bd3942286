// The binary value stream and its data-string encoders and decoders.
#include "foundation/datastream.h"

#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/ansi.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UTF-16 and IEEE fields are copied as they stand in memory");

namespace {

constexpr double Pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// The largest mantissa the decimal form holds: 15 digits.
constexpr quint64 MaxMantissa = 999999999999999ULL;
constexpr int MaxExponent = 63;

// Appends a data string: length byte = 1 + digit count, then AHeader (when AWithHeader),
// then AValue in base 255, most significant digit first, at least one digit.
void AppendBase255(QByteArray& ADest, quint64 AValue, int AHeader) {
  unsigned char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<unsigned char>(AValue % 255);
    AValue /= 255;
  } while (AValue != 0);
  const qsizetype start = ADest.size();
  const int length = n + (AHeader >= 0 ? 1 : 0);
  ADest.resize(start + 1 + length);
  char* out = ADest.data() + start;
  *out++ = char(length);
  if (AHeader >= 0) *out++ = char(AHeader);
  while (n > 0) *out++ = char(digits[--n]);
}

// Base-255 number of the bytes, in unsigned arithmetic that wraps (harmless for damaged input).
template <typename T>
T Base255(const unsigned char* p, qsizetype n) {
  T v = 0;
  for (qsizetype i = 0; i < n; ++i) v = v * 255 + p[i];
  return v;
}

const unsigned char* Bytes(QByteArrayView AData) { return reinterpret_cast<const unsigned char*>(AData.data()); }

// The value rounded to 15 significant digits as m * 10^e, m without trailing zeros.
// AValue is finite and positive.
void ToDecimal15(double AValue, quint64& AMantissa, int& AExponent) {
  // Fast path: scale by a power of ten to an integer of at most 15 digits and check
  // that it converts back to the same double. That integer is then the nearest point
  // of the 15-digit grid, which is what the general conversion would find.
  for (int k = 0; k <= 15; ++k) {
    const double scaled = AValue * Pow10[k];
    if (scaled > double(MaxMantissa)) break;
    const double r = std::floor(scaled + 0.5);
    if (r / Pow10[k] == AValue && r >= 1) {
      quint64 m = static_cast<quint64>(r);
      int e = -k;
      while (m % 10 == 0) {
        m /= 10;
        ++e;
      }
      AMantissa = m;
      AExponent = e;
      return;
    }
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::scientific, 14);
  // "d.dddddddddddddde+XX"
  char digits[16];
  int n = 0;
  const char* p = buffer;
  for (; p < result.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  int exponent10 = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent10);
  while (n > 1 && digits[n - 1] == '0') --n;
  quint64 m = 0;
  for (int i = 0; i < n; ++i) m = m * 10 + quint64(digits[i] - '0');
  AMantissa = m;
  AExponent = exponent10 + 1 - n;
}

double FromDecimal(quint64 AMantissa, int AExponent, bool ADivide) {
  if (AMantissa <= (quint64(1) << 53) && AExponent <= 22) {
    // Both operands exact: one correctly rounded operation.
    const double m = double(AMantissa);
    return ADivide ? m / Pow10[AExponent] : m * Pow10[AExponent];
  }
  char text[48];
  auto r = std::to_chars(text, text + 24, AMantissa);
  *r.ptr++ = 'e';
  if (ADivide) *r.ptr++ = '-';
  r = std::to_chars(r.ptr, text + sizeof text, AExponent);
  double value = 0.0;
  std::from_chars(text, r.ptr, value);
  return value;
}

QString Utf16FromBytes(QByteArrayView AData) {
  QString result(AData.size() / 2, Qt::Uninitialized);
  if (!result.isEmpty()) std::memcpy(result.data(), AData.data(), size_t(result.size()) * 2);
  return result;
}

bool ParseInteger(QByteArrayView AText, qint32& AValue) {
  QByteArrayView t = AText.trimmed();
  if (!t.isEmpty() && t.front() == '+') t = t.sliced(1);
  const auto r = std::from_chars(t.data(), t.data() + t.size(), AValue);
  return !t.isEmpty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool ParseDouble(QByteArrayView AText, double& AValue) {
  QByteArray t = AText.trimmed().toByteArray();
  t.replace(',', '.');
  if (!t.isEmpty() && t.front() == '+') t.remove(0, 1);
  const auto r = std::from_chars(t.data(), t.data() + t.size(), AValue);
  return !t.isEmpty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// The base-224 number of a 700 binary field (after its header), summed in 32 bits.
quint32 Base224(QByteArrayView AData) {
  quint32 v = 0;
  for (qsizetype i = 1; i < AData.size(); ++i) v = v * 224u + quint32(int(Bytes(AData)[i]) - 32);
  return v;
}

double Base224Double(QByteArrayView AData) {
  double v = 0;
  for (qsizetype i = 1; i < AData.size(); ++i) v = v * 224.0 + (int(Bytes(AData)[i]) - 32);
  return v;
}

bool IsDecimalText(QByteArrayView AData) {
  return !AData.isEmpty() && Bytes(AData)[0] >= 1 && Bytes(AData)[0] <= 99;
}

}  // namespace

// ---- encoders ------------------------------------------------------------------

void BooleanToDataString(QByteArray& ADest, bool AValue) {
  ADest.append(char(1));
  ADest.append(char(AValue ? 1 : 0));
}

void IntegerToDataString(QByteArray& ADest, qint32 AValue) {
  const bool negative = AValue < 0;
  // The magnitude in unsigned arithmetic, so that -2147483648 needs no special case.
  const quint32 magnitude = negative ? 0u - quint32(AValue) : quint32(AValue);
  if (magnitude <= 127) {
    ADest.append(char(1));
    ADest.append(char(magnitude | (negative ? 0x80u : 0u)));
    return;
  }
  AppendBase255(ADest, magnitude - 127, 0x7F | (negative ? 0x80 : 0));
}

void FileTagToDataString(QByteArray& ADest, quint32 AFileTag) { AppendBase255(ADest, AFileTag, -1); }

void DoubleToDataString(QByteArray& ADest, double AValue) {
  if (std::isnan(AValue) || std::isinf(AValue)) {
    ADest.append(char(1));
    ADest.append(char(std::isnan(AValue) ? DoubleHeaderNaN : AValue > 0 ? DoubleHeaderPlusInf : DoubleHeaderMinusInf));
    return;
  }
  if (AValue == 0) {
    AppendBase255(ADest, 0, 0);
    return;
  }
  const bool negative = AValue < 0;
  quint64 m = 0;
  int e = 0;
  ToDecimal15(std::fabs(AValue), m, e);
  if (e > MaxExponent || e < -MaxExponent) {
    ADest.append(char(DoubleIEEELength));
    ADest.append(char(DoubleHeaderIEEE));
    char bits[8];
    std::memcpy(bits, &AValue, 8);
    ADest.append(bits, 8);
    return;
  }
  const int header = (e < 0 ? -e | 0x40 : e) | (negative ? 0x80 : 0);
  AppendBase255(ADest, m, header);
}

void DateTimeToDataString(QByteArray& ADest, TDateTime AValue) {
  if (AValue == NullDateTime) {
    ADest.append(char(0));
    return;
  }
  DoubleToDataString(ADest, AValue);
}

// ---- decoders ------------------------------------------------------------------

bool DataStringToBoolean(QByteArrayView AData) { return !AData.isEmpty() && AData[0] != 0; }

unsigned char DataStringToByte(QByteArrayView AData) { return AData.isEmpty() ? 0 : Bytes(AData)[0]; }

qint32 DataStringToInteger(QByteArrayView AData) {
  if (AData.isEmpty()) return 0;
  const unsigned char header = Bytes(AData)[0];
  quint32 v = (header & 0x7Fu) + Base255<quint32>(Bytes(AData) + 1, AData.size() - 1);
  if (header & 0x80) v = 0u - v;
  return static_cast<qint32>(v);
}

quint32 DataStringToFileTag(QByteArrayView AData) { return Base255<quint32>(Bytes(AData), AData.size()); }

double DataStringToDouble(QByteArrayView AData) {
  if (AData.isEmpty()) return 0.0;
  const unsigned char header = Bytes(AData)[0];
  if (AData.size() == 1) {
    switch (header) {
      case DoubleHeaderNaN: return std::numeric_limits<double>::quiet_NaN();
      case DoubleHeaderPlusInf: return std::numeric_limits<double>::infinity();
      case DoubleHeaderMinusInf: return -std::numeric_limits<double>::infinity();
      default: return 0.0;
    }
  }
  if (AData.size() == DoubleIEEELength) {
    double v;
    std::memcpy(&v, AData.data() + 1, 8);
    return v;
  }
  const quint64 m = Base255<quint64>(Bytes(AData) + 1, AData.size() - 1);
  const double v = FromDecimal(m, header & 0x3F, (header & 0x40) != 0);
  return (header & 0x80) ? -v : v;
}

TDateTime DataStringToDateTime(QByteArrayView AData) {
  return AData.isEmpty() ? NullDateTime : DataStringToDouble(AData);
}

qint32 Decode700Integer(QByteArrayView AData) {
  if (AData.isEmpty()) return 0;
  if (IsDecimalText(AData)) {
    qint32 v = 0;
    if (!ParseInteger(AData, v))
      throw TSReadError("'" + DecodeAnsi(AData).toStdString() + "' is not a valid integer value");
    return v;
  }
  quint32 v = Base224(AData);
  if (Bytes(AData)[0] == 200) v = 0u - v;
  return static_cast<qint32>(v);
}

double Decode700Double(QByteArrayView AData) {
  if (AData.isEmpty()) return 0.0;
  if (IsDecimalText(AData)) {
    double v = 0.0;
    return ParseDouble(AData, v) ? v : 0.0;
  }
  const int header = Bytes(AData)[0];
  double v = Base224Double(AData);
  if (header > 100) v /= std::pow(10.0, header % 100);
  return header >= 200 ? -v : v;
}

TDateTime Decode700DateTime(QByteArrayView AData) {
  // The legacy text formats store date-times as decimal text too; read it as a number.
  return AData.isEmpty() ? NullDateTime : Decode700Double(AData);
}

bool Decode700Boolean(QByteArrayView AData) { return !(AData.size() == 1 && AData[0] == '0'); }

// ---- the stream ----------------------------------------------------------------

void TSDataStream::Clear() {
  FData.clear();
  ResetFields();
}

void TSDataStream::SetBytes(QByteArray ABytes) {
  FData = std::move(ABytes);
  ResetFields();
}

void TSDataStream::ResetFields() {
  std::fill(FieldAddresses.begin(), FieldAddresses.end(), -1);
  FCurrentCount = 0;
  FEndOfLineAddress = -1;
  FEndOfStreamAddress = FData.size() - 1;
}

QString TSDataStream::StreamToAnsiString() const { return DecodeAnsi(FData); }

void TSDataStream::BeginOfFile(int ASignatureLength) {
  FEndOfLineAddress = qint64(ASignatureLength) - 1;
  FEndOfStreamAddress = FData.size() - 1;
  FCurrentCount = 0;
}

bool TSDataStream::ReadField(qint64& p, qint64& AAddress, quint32& ASize) const {
  const auto* data = reinterpret_cast<const unsigned char*>(FData.constData());
  const unsigned char prefix = data[p];
  if (prefix == PrefixNull) {
    AAddress = -1;
    ASize = 0;
    ++p;
    return true;
  }
  qint64 address = p + 1;
  quint64 size = prefix;
  int sizeBytes = prefix == PrefixSize1 ? 1 : prefix == PrefixSize2 ? 2 : prefix == PrefixSize4 ? 4 : 0;
  if (sizeBytes > 0) {
    if (address + sizeBytes - 1 > FEndOfStreamAddress) return false;
    size = 0;
    for (int i = sizeBytes - 1; i >= 0; --i) size = (size << 8) | data[address + i];
    address += sizeBytes;
  }
  // Every size is checked against what remains before it moves the reading position.
  if (size > quint64(FEndOfStreamAddress + 1 - address)) return false;
  AAddress = address;
  ASize = quint32(size);
  p = address + qint64(size);
  return true;
}

int TSDataStream::SetFieldCount(int AFieldCount) {
  FIsDataset = AFieldCount < 0;
  int count = AFieldCount;
  if (FIsDataset) {
    // Dataset mode: as many positions as the first record has fields.
    count = 0;
    qint64 p = FEndOfLineAddress + 1;
    const auto* data = reinterpret_cast<const unsigned char*>(FData.constData());
    while (p <= FEndOfStreamAddress && data[p] != PrefixEndOfLine) {
      qint64 address;
      quint32 size;
      if (!ReadField(p, address, size)) throw TSReadError("damaged record");
      ++count;
    }
    FBufferAddresses.assign(count, -1);
    FBufferSizes.assign(count, 0);
  }
  FieldAddresses.assign(count, -1);
  FieldSizes.assign(count, 0);
  FCurrentCount = 0;
  return count;
}

int TSDataStream::NextRecord() {
  qint64 p = FEndOfLineAddress + 1;
  if (p > FEndOfStreamAddress) return -1;
  auto& addresses = FIsDataset ? FBufferAddresses : FieldAddresses;
  auto& sizes = FIsDataset ? FBufferSizes : FieldSizes;
  const auto* data = reinterpret_cast<const unsigned char*>(FData.constData());
  const int capacity = static_cast<int>(addresses.size());
  int n = 0;
  FCurrentCount = 0;
  for (;;) {
    if (p > FEndOfStreamAddress) {
      FEndOfLineAddress = FEndOfStreamAddress;
      break;
    }
    if (data[p] == PrefixEndOfLine) {
      FEndOfLineAddress = p;
      break;
    }
    qint64 address;
    quint32 size;
    if (n >= capacity || !ReadField(p, address, size)) {
      FEndOfLineAddress = FEndOfStreamAddress;
      throw TSReadError(n >= capacity ? "too many fields in a record" : "damaged record");
    }
    addresses[n] = address;
    sizes[n] = size;
    ++n;
  }
  if (FIsDataset) {
    const int first = capacity - n;
    for (int i = 0; i < n; ++i) {
      FieldAddresses[first + i] = FBufferAddresses[i];
      FieldSizes[first + i] = FBufferSizes[i];
    }
    FCurrentCount = capacity;
  } else {
    FCurrentCount = n;
  }
  return n;
}

QByteArrayView TSDataStream::Field(int AIndex, bool* AIsNull) const {
  const bool missing = AIndex < 0 || AIndex >= FCurrentCount || FieldAddresses[AIndex] < 0;
  if (AIsNull) *AIsNull = missing;
  if (missing) return {};
  return QByteArrayView(FData.constData() + FieldAddresses[AIndex], FieldSizes[AIndex]);
}

bool TSDataStream::IsNull(int AIndex) const {
  bool isNull;
  Field(AIndex, &isNull);
  return isNull;
}

QByteArrayView TSDataStream::FieldBytes(int AIndex) const { return Field(AIndex, nullptr); }

QString TSDataStream::ReadAnsiString(int AIndex, bool* AIsNull) const { return DecodeAnsi(Field(AIndex, AIsNull)); }

QString TSDataStream::ReadShortString(int AIndex, bool* AIsNull) const {
  return DecodeAnsi(Field(AIndex, AIsNull).first(std::min<qsizetype>(255, Field(AIndex, nullptr).size())));
}

QString TSDataStream::ReadString(int AIndex, bool* AIsNull) const { return Utf16FromBytes(Field(AIndex, AIsNull)); }

void TSDataStream::WriteSeparator(quint32 ASize) {
  Q_ASSERT(CanWrite());  // format 700 is never written
  if (ASize <= MaxDirectFieldSize) {
    FData.append(char(ASize));
  } else if (ASize <= 255) {
    FData.append(char(PrefixSize1));
    FData.append(char(ASize));
  } else if (ASize <= 65535) {
    const char bytes[3] = {char(PrefixSize2), char(ASize & 0xFF), char(ASize >> 8)};
    FData.append(bytes, 3);
  } else {
    char bytes[5] = {char(PrefixSize4)};
    qToLittleEndian<quint32>(ASize, bytes + 1);
    FData.append(bytes, 5);
  }
}

void TSDataStream::WriteAnsiString(QStringView AValue) {
  WriteSeparator(quint32(AValue.size()));
  AppendAnsi(FData, AValue);
}

void TSDataStream::WriteShortString(QStringView AValue) { WriteAnsiString(AValue.first(std::min<qsizetype>(255, AValue.size()))); }

void TSDataStream::WriteString(QStringView AValue) {
  Q_ASSERT(AValue.size() <= 0x7FFFFFFF);
  WriteSeparator(quint32(AValue.size() * 2));
  FData.append(reinterpret_cast<const char*>(AValue.utf16()), AValue.size() * 2);
}

void TSDataStream::WriteStream(QByteArrayView ABytes) {
  WriteSeparator(quint32(ABytes.size()));
  FData.append(ABytes);
}

void TSDataStream::WriteByte(unsigned char AValue) {
  FData.append(char(1));
  FData.append(char(AValue));
}

// ---- format 701 ------------------------------------------------------------------

bool TSDataStream701::ReadBoolean(int AIndex, bool* AIsNull) const { return DataStringToBoolean(Field(AIndex, AIsNull)); }
unsigned char TSDataStream701::ReadByte(int AIndex, bool* AIsNull) const { return DataStringToByte(Field(AIndex, AIsNull)); }
qint32 TSDataStream701::ReadDate(int AIndex, bool* AIsNull) const { return DataStringToInteger(Field(AIndex, AIsNull)); }

TDateTime TSDataStream701::ReadDateTime(int AIndex, bool* AIsNull) const {
  bool isNull;
  const QByteArrayView f = Field(AIndex, &isNull);
  if (AIsNull) *AIsNull = isNull;
  return isNull ? NullDateTime : DataStringToDateTime(f);
}

double TSDataStream701::ReadDouble(int AIndex, bool* AIsNull) const { return DataStringToDouble(Field(AIndex, AIsNull)); }
quint32 TSDataStream701::ReadFileTag(int AIndex) const { return DataStringToFileTag(Field(AIndex, nullptr)); }
qint32 TSDataStream701::ReadInteger(int AIndex, bool* AIsNull) const { return DataStringToInteger(Field(AIndex, AIsNull)); }
qint16 TSDataStream701::ReadSmallint(int AIndex, bool* AIsNull) const {
  return static_cast<qint16>(DataStringToInteger(Field(AIndex, AIsNull)));
}

// ---- format 700 ------------------------------------------------------------------

bool TSDataStream700::ReadBoolean(int AIndex, bool* AIsNull) const {
  bool isNull;
  const QByteArrayView f = Field(AIndex, &isNull);
  if (AIsNull) *AIsNull = isNull;
  return !isNull && Decode700Boolean(f);
}

unsigned char TSDataStream700::ReadByte(int AIndex, bool* AIsNull) const { return DataStringToByte(Field(AIndex, AIsNull)); }
qint32 TSDataStream700::ReadDate(int AIndex, bool* AIsNull) const { return Decode700Integer(Field(AIndex, AIsNull)); }

TDateTime TSDataStream700::ReadDateTime(int AIndex, bool* AIsNull) const {
  bool isNull;
  const QByteArrayView f = Field(AIndex, &isNull);
  if (AIsNull) *AIsNull = isNull;
  return isNull ? NullDateTime : Decode700DateTime(f);
}

double TSDataStream700::ReadDouble(int AIndex, bool* AIsNull) const { return Decode700Double(Field(AIndex, AIsNull)); }
quint32 TSDataStream700::ReadFileTag(int AIndex) const { return quint32(Decode700Integer(Field(AIndex, nullptr))); }
qint32 TSDataStream700::ReadInteger(int AIndex, bool* AIsNull) const { return Decode700Integer(Field(AIndex, AIsNull)); }
qint16 TSDataStream700::ReadSmallint(int AIndex, bool* AIsNull) const {
  return static_cast<qint16>(Decode700Integer(Field(AIndex, AIsNull)));
}
