// The binary value stream and its data-string encoders and decoders.
#include "foundation/datastream.h"

#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/ansi.h"

// Stores values as records of size-prefixed fields, a record ending in a byte 255, and reads them
// back. Writing encodes a value into the spare room behind the content; FWrite marks the content's
// end until Settle cuts the array to size. Reading goes in a fixed order: BeginOfFile settles the
// bytes and sets the start, SetFieldCount prepares positions, NextRecord records where the fields
// lie, and the Read methods decode them on demand through Field. The two formats share this walk
// and differ in decoding: 701 uses base-255 data strings, 700 decimal text or base-224 numbers.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UTF-16 and IEEE fields are copied as they stand in memory");

namespace {

// Powers of ten up to 1e22 are exact as doubles, so one multiplication or division by an entry
// rounds only once. FromDecimal and ToDecimal15 both depend on that; a larger entry would be
// inexact.
constexpr double Pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// The largest mantissa the decimal form holds: 15 digits.
constexpr quint64 MaxMantissa = 999999999999999ULL;
// The header byte of a decimal double has six bits for the exponent's magnitude; 0x40 marks a
// negative exponent and 0x80 a negative value.
constexpr int MaxExponent = 63;

// Writes a data string into AOut (at least 10 bytes): length byte = digit count plus
// the header (when AHeader >= 0), the header, then AValue in base 255, most significant
// digit first, at least one digit. Answers the bytes written.
template <typename T>
int EncodeBase255(char* AOut, T AValue, int AHeader) {
  // A file tag has no header: 1000 = 3 * 255 + 235 becomes the bytes 2, 3, 235. Ten digits are
  // more than a 64-bit value needs, since 255^9 already exceeds its range.
  unsigned char digits[10];
  int n = 0;
  // Testing at the end gives zero one digit. A decimal double of 0 thus takes two data bytes and
  // cannot be mistaken for the one-byte NaN, whose header is 0 as well.
  do {
    digits[n++] = static_cast<unsigned char>(AValue % 255);
    AValue /= 255;
  } while (AValue != 0);
  char* out = AOut;
  *out++ = char(n + (AHeader >= 0 ? 1 : 0));
  if (AHeader >= 0) *out++ = char(AHeader);
  while (n > 0) *out++ = char(digits[--n]);
  return int(out - AOut);
}

// The same for 32-bit values, in two independent halves (the hot case of integers).
template <>
int EncodeBase255<quint32>(char* AOut, quint32 AValue, int AHeader) {
  constexpr quint32 B2 = 255u * 255u;
  char* out = AOut + 1;
  if (AHeader >= 0) *out++ = char(AHeader);
  if (AValue < 255u) {
    *out++ = char(AValue);
  } else if (AValue < B2) {
    *out++ = char(AValue / 255u);
    *out++ = char(AValue % 255u);
  } else {
    // The value is split at 65025, so high is at most 66051 and may need a third digit of its own.
    // The tests use high, not h, so that a zero digit inside the number is still written: 255^3
    // gives high = 255 and the digits 1, 0, 0, 0.
    const quint32 high = AValue / B2, low = AValue % B2;
    if (high >= B2) *out++ = char(high / B2);
    const quint32 h = high % B2;
    if (high >= 255u) *out++ = char(h / 255u);
    *out++ = char(h % 255u);
    *out++ = char(low / 255u);
    *out++ = char(low % 255u);
  }
  // The length byte is filled in last, when the number of digits is known; it counts the header
  // but not itself.
  AOut[0] = char(out - AOut - 1);
  return int(out - AOut);
}

// Base-255 number of the bytes, in unsigned arithmetic that wraps (harmless for damaged input).
template <typename T>
T Base255(const unsigned char* p, qsizetype n) {
  T v = 0;
  for (qsizetype i = 0; i < n; ++i) v = v * 255 + p[i];
  return v;
}

// Plain char may be signed; reading through unsigned char keeps bytes from 128 up positive in the
// sums and header tests.
const unsigned char* UnsignedBytes(QByteArrayView AData) {
  return reinterpret_cast<const unsigned char*>(AData.data());
}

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
    // This is the same single exact-operand division FromDecimal does, so a value accepted here
    // decodes to the identical double. For 0.25, k = 0 and k = 1 fail (0 and 0.3), k = 2 gives 25,
    // hence 25 * 10^-2.
    if (r / Pow10[k] == AValue && r >= 1) {
      quint64 m = static_cast<quint64>(r);
      int e = -k;
      // Moving trailing zeros into the exponent shortens the data string: 1200 becomes 12 * 10^2.
      // The loop ends because m is at least 1.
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
  // Values with more than 15 significant digits, or out of reach of the scaling above, are rounded
  // here: 0.30000000000000004 yields 3 * 10^-1 and is read back as 0.3. Fourteen decimals after
  // the first digit make the 15.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::scientific, 14);
  // "d.dddddddddddddde+XX"
  char digits[16];
  int n = 0;
  const char* p = buffer;
  for (; p < result.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  int exponent10 = 0;
  // from_chars accepts a minus sign but not a plus sign, so the plus is stepped over.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent10);
  while (n > 1 && digits[n - 1] == '0') --n;
  quint64 m = 0;
  for (int i = 0; i < n; ++i) m = m * 10 + quint64(digits[i] - '0');
  AMantissa = m;
  // The digits are now read as an integer, which moves the decimal point n - 1 places: 1.5e300 has
  // n = 2 and gives 15 * 10^299.
  AExponent = exponent10 + 1 - n;
}

// AExponent is the magnitude, 0 to 63 from the header's six bits; ADivide carries its sign.
// Dividing by a positive power keeps the result correctly rounded, where multiplying by an inexact
// 10^-k would not.
double FromDecimal(quint64 AMantissa, int AExponent, bool ADivide) {
  if (AMantissa <= (quint64(1) << 53) && AExponent <= 22) {
    // Both operands exact: one correctly rounded operation.
    const double m = double(AMantissa);
    return ADivide ? m / Pow10[AExponent] : m * Pow10[AExponent];
  }
  // Past the exact range, the number is spelled as text such as "15e-40" and parsed, which rounds
  // once; chained multiplications would gather errors.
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
  // Copied bytewise because a field can start at an odd offset, where reading 16-bit units in
  // place would be misaligned.
  if (!result.isEmpty()) std::memcpy(result.data(), AData.data(), size_t(result.size()) * 2);
  return result;
}

// The whole trimmed text must be a number in the 32-bit range, so "12x" and an empty text answer
// false. A leading plus is removed first because from_chars rejects it.
bool ParseInteger(QByteArrayView AText, qint32& AValue) {
  QByteArrayView t = AText.trimmed();
  if (!t.isEmpty() && t.front() == '+') t = t.sliced(1);
  const auto r = std::from_chars(t.data(), t.data() + t.size(), AValue);
  return !t.isEmpty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Works on a copy, since a decimal comma has to become the point that from_chars expects.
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
  // Digits are stored with 32 added, most significant first: after the header, the bytes 33, 32
  // mean 1 * 224 + 0 = 224.
  for (qsizetype i = 1; i < AData.size(); ++i) v = v * 224u + quint32(int(UnsignedBytes(AData)[i]) - 32);
  return v;
}

double Base224Double(QByteArrayView AData) {
  double v = 0;
  for (qsizetype i = 1; i < AData.size(); ++i) v = v * 224.0 + (int(UnsignedBytes(AData)[i]) - 32);
  return v;
}

// Tells the two number encodings of format 700 apart by the first byte. Digits, signs, comma,
// point and blanks lie within 1 to 99, while the binary headers handled below are 100 and up.
bool IsDecimalText(QByteArrayView AData) {
  return !AData.isEmpty() && UnsignedBytes(AData)[0] >= 1 && UnsignedBytes(AData)[0] <= 99;
}

}  // namespace

// ---- encoders ------------------------------------------------------------------
// Each writes the whole data string into a buffer of MaxDataStringBytes and answers its length.

namespace {

// Must cover the longest output, the 10 bytes of an IEEE double. BeginEncoding reserves this much
// before the length is known, so a longer encoding needs a larger value here.
constexpr int MaxDataStringBytes = 16;

// Magnitudes up to 127 fit in the header alone, with 0x80 as the sign: -5 is the bytes 1, 0x85.
// Larger ones put 127 in the header and the rest in digits: 1000 leaves 873 = 3 * 255 + 108,
// written as 3, 0x7F, 3, 108.
int EncodeInteger(char* AOut, qint32 AValue) {
  const bool negative = AValue < 0;
  // The magnitude in unsigned arithmetic, so that -2147483648 needs no special case.
  const quint32 magnitude = negative ? 0u - quint32(AValue) : quint32(AValue);
  if (magnitude <= 127) {
    AOut[0] = char(1);
    AOut[1] = char(magnitude | (negative ? 0x80u : 0u));
    return 2;
  }
  return EncodeBase255<quint32>(AOut, magnitude - 127, 0x7F | (negative ? 0x80 : 0));
}

int EncodeDouble(char* AOut, double AValue) {
  if (std::isnan(AValue) || std::isinf(AValue)) {
    AOut[0] = char(1);
    AOut[1] = char(std::isnan(AValue) ? DoubleHeaderNaN : AValue > 0 ? DoubleHeaderPlusInf : DoubleHeaderMinusInf);
    return 2;
  }
  // Zero is handled apart because ToDecimal15 requires a positive value. A negative zero is
  // written the same way and loses its sign.
  if (AValue == 0) return EncodeBase255<quint32>(AOut, 0, 0);
  const bool negative = AValue < 0;
  quint64 m = 0;
  int e = 0;
  ToDecimal15(std::fabs(AValue), m, e);
  if (e > MaxExponent || e < -MaxExponent) {
    AOut[0] = char(DoubleIEEELength);
    AOut[1] = char(DoubleHeaderIEEE);
    std::memcpy(AOut + 2, &AValue, 8);
    return 10;
  }
  // For -0.25 the mantissa is 25 and the exponent -2, so the header is 0x80 | 0x40 | 2 = 0xC2 and
  // the data string 2, 0xC2, 25. A 15-digit mantissa needs at most 7 digits, so with the header
  // the data stays below the 9 bytes that mark the IEEE form.
  const int header = (e < 0 ? -e | 0x40 : e) | (negative ? 0x80 : 0);
  return m <= 0xFFFFFFFFu ? EncodeBase255<quint32>(AOut, quint32(m), header) : EncodeBase255<quint64>(AOut, m, header);
}

// The null date becomes an empty field, not a null one: reading it gives NullDateTime again, but
// IsNull answers false.
int EncodeDateTime(char* AOut, TDateTime AValue) {
  if (AValue == NullDateTime) {
    AOut[0] = char(0);
    return 1;
  }
  return EncodeDouble(AOut, AValue);
}

int EncodeBoolean(char* AOut, bool AValue) {
  AOut[0] = char(1);
  AOut[1] = char(AValue ? 1 : 0);
  return 2;
}

template <typename F, typename V>
void AppendEncoded(QByteArray& ADest, F AEncode, V AValue) {
  char buffer[MaxDataStringBytes];
  ADest.append(buffer, AEncode(buffer, AValue));
}

}  // namespace

void BooleanToDataString(QByteArray& ADest, bool AValue) { AppendEncoded(ADest, EncodeBoolean, AValue); }
void IntegerToDataString(QByteArray& ADest, qint32 AValue) { AppendEncoded(ADest, EncodeInteger, AValue); }
void FileTagToDataString(QByteArray& ADest, quint32 AFileTag) {
  char buffer[MaxDataStringBytes];
  ADest.append(buffer, EncodeBase255<quint32>(buffer, AFileTag, -1));
}
void DoubleToDataString(QByteArray& ADest, double AValue) { AppendEncoded(ADest, EncodeDouble, AValue); }
void DateTimeToDataString(QByteArray& ADest, TDateTime AValue) { AppendEncoded(ADest, EncodeDateTime, AValue); }

// ---- decoders ------------------------------------------------------------------

bool DataStringToBoolean(QByteArrayView AData) { return !AData.isEmpty() && AData[0] != 0; }

unsigned char DataStringToByte(QByteArrayView AData) { return AData.isEmpty() ? 0 : UnsignedBytes(AData)[0]; }

// Reverses EncodeInteger for both of its forms: 0x7F, 3, 108 gives 127 + 873 = 1000, and a header
// without digits adds 0. Negating in unsigned arithmetic also brings back -2147483648.
qint32 DataStringToInteger(QByteArrayView AData) {
  if (AData.isEmpty()) return 0;
  const unsigned char header = UnsignedBytes(AData)[0];
  quint32 v = (header & 0x7Fu) + Base255<quint32>(UnsignedBytes(AData) + 1, AData.size() - 1);
  if (header & 0x80) v = 0u - v;
  return static_cast<qint32>(v);
}

quint32 DataStringToFileTag(QByteArrayView AData) { return Base255<quint32>(UnsignedBytes(AData), AData.size()); }

double DataStringToDouble(QByteArrayView AData) {
  if (AData.isEmpty()) return 0.0;
  const unsigned char header = UnsignedBytes(AData)[0];
  if (AData.size() == 1) {
    switch (header) {
      case DoubleHeaderNaN: return std::numeric_limits<double>::quiet_NaN();
      case DoubleHeaderPlusInf: return std::numeric_limits<double>::infinity();
      case DoubleHeaderMinusInf: return -std::numeric_limits<double>::infinity();
      default: return 0.0;
    }
  }
  // The length alone selects this form; the header byte is not examined. It has to be tested
  // before the decimal decoding, which would take the 8 bytes for base-255 digits.
  if (AData.size() == DoubleIEEELength) {
    double v;
    std::memcpy(&v, AData.data() + 1, 8);
    return v;
  }
  const quint64 m = Base255<quint64>(UnsignedBytes(AData) + 1, AData.size() - 1);
  const double v = FromDecimal(m, header & 0x3F, (header & 0x40) != 0);
  return (header & 0x80) ? -v : v;
}

TDateTime DataStringToDateTime(QByteArrayView AData) {
  return AData.isEmpty() ? NullDateTime : DataStringToDouble(AData);
}

// Binary form: header 200 means a negative number, any other a positive one.
qint32 Decode700Integer(QByteArrayView AData) {
  if (AData.isEmpty()) return 0;
  if (IsDecimalText(AData)) {
    qint32 v = 0;
    if (!ParseInteger(AData, v))
      throw TSReadError("'" + DecodeAnsi(AData).toStdString() + "' is not a valid integer value");
    return v;
  }
  quint32 v = Base224(AData);
  if (UnsignedBytes(AData)[0] == 200) v = 0u - v;
  return static_cast<qint32>(v);
}

double Decode700Double(QByteArrayView AData) {
  if (AData.isEmpty()) return 0.0;
  if (IsDecimalText(AData)) {
    double v = 0.0;
    return ParseDouble(AData, v) ? v : 0.0;
  }
  const int header = UnsignedBytes(AData)[0];
  double v = Base224Double(AData);
  // The header carries the sign and the number of decimals: with the digits giving 1234, header
  // 102 yields 12.34 and header 202 yields -12.34.
  if (header > 100) v /= std::pow(10.0, header % 100);
  return header >= 200 ? -v : v;
}

TDateTime Decode700DateTime(QByteArrayView AData) {
  // The legacy text formats store date-times as decimal text too; read it as a number.
  return AData.isEmpty() ? NullDateTime : Decode700Double(AData);
}

// Only the single character "0" is false. Empty bytes therefore count as true, which is why
// ReadBoolean of format 700 tests for null first.
bool Decode700Boolean(QByteArrayView AData) { return !(AData.size() == 1 && AData[0] == '0'); }

// ---- the stream ----------------------------------------------------------------

void TSDataStream::Settle() const {
  if (!FWrite) return;
  // The length is taken before the pointers are dropped. Null pointers then force the next write
  // through Reserve, which detaches the array, so a copy obtained from Bytes() keeps its content.
  FData.resize(FWrite - FData.constData());
  FWrite = FWriteEnd = nullptr;
}

void TSDataStream::Reserve(qsizetype ACount) {
  // Must be taken first: Size() depends on FWrite, which the resize can leave pointing into
  // released memory.
  const qsizetype size = Size();
  // The spare room the array already has, else geometric growth. Resizing also detaches
  // the array from any copy of it handed out.
  const qsizetype capacity = FData.capacity();
  FData.resize(capacity >= size + ACount ? capacity : std::max<qsizetype>(size + ACount, std::max<qsizetype>(2 * capacity, 256)));
  FWrite = FData.data() + size;
  FWriteEnd = FData.data() + FData.size();
}

void TSDataStream::AppendBytes(QByteArrayView ABytes) {
  if (!ABytes.isEmpty()) std::memcpy(Extend(ABytes.size()), ABytes.data(), size_t(ABytes.size()));
}

void TSDataStream::Clear() {
  FWrite = FWriteEnd = nullptr;
  // Keeps the memory: a stream emptied to be written again does not grow again.
  FData.resize(0);
  ResetFields();
}

void TSDataStream::SetBytes(QByteArray ABytes) {
  // The write pointers refer to the old array; left set, they would make Size() and Settle measure
  // the new one against them.
  FWrite = FWriteEnd = nullptr;
  FData = std::move(ABytes);
  ResetFields();
}

// Keeps the number of prepared positions but makes them all null. For empty content the end
// address is -1, so NextRecord answers -1 at once.
void TSDataStream::ResetFields() {
  std::fill(FieldAddresses.begin(), FieldAddresses.end(), -1);
  FCurrentCount = 0;
  FEndOfLineAddress = -1;
  FEndOfStreamAddress = FData.size() - 1;
}

QString TSDataStream::StreamToAnsiString() const { return DecodeAnsi(Bytes()); }

// Settles first, because the reading methods use FData directly and would otherwise run into spare
// room. The end of line is set just before the first record, as if a previous record had ended
// there.
void TSDataStream::BeginOfFile(int ASignatureLength) {
  Settle();
  FEndOfLineAddress = qint64(ASignatureLength) - 1;
  FEndOfStreamAddress = FData.size() - 1;
  FCurrentCount = 0;
}

// The caller ensures that p lies within the stream and is not at an end-of-line byte. On false, p
// is unchanged.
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
    // The size is stored least significant byte first, so it is assembled from the last byte down:
    // 252, 44, 1 means 256 + 44 = 300 bytes.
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
    // Counts with a local position and leaves FEndOfLineAddress alone, so NextRecord still returns
    // this first record. BeginOfFile must have run before.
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
  // Dataset mode reads into the buffer arrays first, because the place of a field depends on how
  // many the record has, known only at its end.
  auto& addresses = FIsDataset ? FBufferAddresses : FieldAddresses;
  auto& sizes = FIsDataset ? FBufferSizes : FieldSizes;
  const auto* data = reinterpret_cast<const unsigned char*>(FData.constData());
  const int capacity = static_cast<int>(addresses.size());
  int n = 0;
  // Cleared before reading, so that after an exception Field reports every position as missing
  // instead of mixing two records.
  FCurrentCount = 0;
  for (;;) {
    // The last record may lack its end-of-line byte; the end of the stream closes it.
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
    // A shorter record fills the last positions and the earlier ones keep the previous record's
    // values. With 5 positions, a record of 2 fields replaces positions 3 and 4 and repeats 0 to
    // 2.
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

// The view points into FData and holds only until the stream is next changed. An empty field
// answers an empty view with *AIsNull false, so only the flag tells it from a null one.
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
  const QByteArrayView field = Field(AIndex, AIsNull);
  return DecodeAnsi(field.first(std::min<qsizetype>(255, field.size())));
}

QString TSDataStream::ReadString(int AIndex, bool* AIsNull) const { return Utf16FromBytes(Field(AIndex, AIsNull)); }

// Sizes 251 to 255 need the PrefixSize1 form, because those values as a first byte are prefixes
// themselves.
int TSDataStream::EncodeSeparator(char* AOut, quint32 ASize) {
  if (ASize <= MaxDirectFieldSize) {
    AOut[0] = char(ASize);
    return 1;
  }
  if (ASize <= 255) {
    AOut[0] = char(PrefixSize1);
    AOut[1] = char(ASize);
    return 2;
  }
  if (ASize <= 65535) {
    AOut[0] = char(PrefixSize2);
    AOut[1] = char(ASize & 0xFF);
    AOut[2] = char(ASize >> 8);
    return 3;
  }
  AOut[0] = char(PrefixSize4);
  qToLittleEndian<quint32>(ASize, AOut + 1);
  return 5;
}

void TSDataStream::WriteSeparator(quint32 ASize) {
  Q_ASSERT(CanWrite());  // format 700 is never written
  char buffer[8];
  const int n = EncodeSeparator(buffer, ASize);
  std::memcpy(Extend(n), buffer, size_t(n));
}

void TSDataStream::WriteField(QByteArrayView ABytes) {
  Q_ASSERT(CanWrite());
  char prefix[8];
  const int n = EncodeSeparator(prefix, quint32(ABytes.size()));
  // One Extend covers prefix and content, so both are copied into the same block without a second
  // check for room.
  char* out = Extend(n + ABytes.size());
  std::memcpy(out, prefix, size_t(n));
  if (!ABytes.isEmpty()) std::memcpy(out + n, ABytes.data(), size_t(ABytes.size()));
}

void TSDataStream::WriteAnsiString(QStringView AValue) {
  // The size goes out before the text is converted, so it relies on WriteAnsi producing exactly
  // one byte per UTF-16 code unit.
  WriteSeparator(quint32(AValue.size()));
  WriteAnsi(Extend(AValue.size()), AValue);
}

void TSDataStream::WriteShortString(QStringView AValue) { WriteAnsiString(AValue.first(std::min<qsizetype>(255, AValue.size()))); }

void TSDataStream::WriteString(QStringView AValue) {
  // Twice this many bytes still fits the 32-bit size of a field.
  Q_ASSERT(AValue.size() <= 0x7FFFFFFF);
  WriteField(QByteArrayView(reinterpret_cast<const char*>(AValue.utf16()), AValue.size() * 2));
}

void TSDataStream::WriteStream(QByteArrayView ABytes) { WriteField(ABytes); }

void TSDataStream::WriteByte(unsigned char AValue) {
  char* out = Extend(2);
  out[0] = char(1);
  out[1] = char(AValue);
}

// Data strings are encoded straight into the spare room of the array.
char* TSDataStream::BeginEncoding() {
  Q_ASSERT(CanWrite());  // format 700 is never written
  // Reserves the maximum but does not move FWrite; the caller advances it by the length actually
  // encoded. In "FWrite += ..." the right side is evaluated first, so the addition applies to the
  // pointer Reserve may have replaced.
  if (FWriteEnd - FWrite < MaxDataStringBytes) Reserve(MaxDataStringBytes);
  return FWrite;
}

void TSDataStream::WriteBoolean(bool AValue) { FWrite += EncodeBoolean(BeginEncoding(), AValue); }
void TSDataStream::WriteDate(qint32 ADate) { FWrite += EncodeInteger(BeginEncoding(), ADate); }
void TSDataStream::WriteDateTime(TDateTime AValue) { FWrite += EncodeDateTime(BeginEncoding(), AValue); }
void TSDataStream::WriteDouble(double AValue) { FWrite += EncodeDouble(BeginEncoding(), AValue); }
void TSDataStream::WriteFileTag(quint32 AFileTag) { FWrite += EncodeBase255<quint32>(BeginEncoding(), AFileTag, -1); }
void TSDataStream::WriteInteger(qint32 AValue) { FWrite += EncodeInteger(BeginEncoding(), AValue); }
void TSDataStream::WriteSmallint(qint16 AValue) { FWrite += EncodeInteger(BeginEncoding(), AValue); }

// ---- format 701 ------------------------------------------------------------------

bool TSDataStream701::ReadBoolean(int AIndex, bool* AIsNull) const { return DataStringToBoolean(Field(AIndex, AIsNull)); }
unsigned char TSDataStream701::ReadByte(int AIndex, bool* AIsNull) const { return DataStringToByte(Field(AIndex, AIsNull)); }
qint32 TSDataStream701::ReadDate(int AIndex, bool* AIsNull) const { return DataStringToInteger(Field(AIndex, AIsNull)); }

TDateTime TSDataStream701::ReadDateTime(int AIndex, bool* AIsNull) const {
  // A local flag is needed because AIsNull may be nullptr while the result still depends on it.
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
// The cast restores binary tags above 2147483647, whose 32-bit sum comes back from
// Decode700Integer as a negative number.
quint32 TSDataStream700::ReadFileTag(int AIndex) const { return quint32(Decode700Integer(Field(AIndex, nullptr))); }
qint32 TSDataStream700::ReadInteger(int AIndex, bool* AIsNull) const { return Decode700Integer(Field(AIndex, AIsNull)); }
qint16 TSDataStream700::ReadSmallint(int AIndex, bool* AIsNull) const {
  return static_cast<qint16>(Decode700Integer(Field(AIndex, AIsNull)));
}
