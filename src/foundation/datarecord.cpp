// Value buffers and their conversions. Buffers are read with memcpy: a view's buffers are
// the callers' addresses and need not be aligned for their type.
#include "foundation/datarecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <variant>

#include "foundation/ansi.h"
#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "foundation/textconvert.h"

using DT = TSDataType;

namespace {

// A null address gives a zeroed value, which is why getters such as GetInteger and GetDouble can
// return 0 for a null buffer without testing for it.
template <typename T>
T Read(const std::byte* AAddress) {
  T value{};
  if (AAddress) std::memcpy(&value, AAddress, sizeof(T));
  return value;
}

// Counts the bytes before the first zero byte. The address must not be null, because strlen reads
// it directly.
std::size_t AnsiLength(const std::byte* p) { return std::strlen(reinterpret_cast<const char*>(p)); }

// The length in 16-bit units, not bytes, without the terminator. A null address gives 0, since
// Read then returns 0 at once.
std::size_t WideLength(const std::byte* p) {
  std::size_t n = 0;
  // The count is raised before the next read, so n equals the number of nonzero units passed. "ab"
  // reads units at byte offsets 0, 2 and 4, finds zero at 4 and ends with n = 2.
  for (char16_t c = Read<char16_t>(p); c != 0; c = Read<char16_t>(p + 2 * ++n)) {
  }
  return n;
}

// A value on its way from one type to another.
using TSValue = std::variant<std::monostate, bool, qint64, double, QString>;

// Buffer contents made from a value of a given type (bytes as SetData copies them).
QByteArray Bytes(const void* AValue, std::size_t ASize) {
  return QByteArray(static_cast<const char*>(AValue), static_cast<qsizetype>(ASize));
}

// One length byte followed by the characters, with no terminator: "ab" becomes 2, 'a', 'b'. The
// length must fit one byte, so a text of 300 bytes is cut to 255 and fills 256 bytes.
QByteArray CountedBytes(QByteArrayView AAnsi) {
  const qsizetype n = std::min<qsizetype>(AAnsi.size(), 255);
  QByteArray b(1, static_cast<char>(n));
  b.append(AAnsi.first(n));
  return b;
}

// Even an empty text yields one byte, the terminator. That keeps it apart from the empty array
// that stands for null in Convert.
QByteArray ZeroTerminatedAnsi(QByteArrayView AAnsi) {
  // Text ends at its first zero byte, as it does when read back.
  const qsizetype zero = AAnsi.indexOf('\0');
  // toByteArray makes a copy of its own, so appending the terminator leaves the caller's bytes
  // alone.
  QByteArray b = (zero < 0 ? AAnsi : AAnsi.first(zero)).toByteArray();
  b.append('\0');
  return b;
}

// Sizes are doubled because QByteArray counts bytes and the text counts 16-bit units. The
// terminator is two zero bytes, so an empty text gives an array of 2 bytes.
QByteArray ZeroTerminatedWide(QStringView AText) {
  const qsizetype zero = AText.indexOf(QChar(0));
  const QStringView text = zero < 0 ? AText : AText.first(zero);
  QByteArray b(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  b.append(2, '\0');
  return b;
}

// The buffer of a text of a text type; empty for a type that is not one.
QByteArray TextBytes(QStringView AText, DT AType) {
  // Each text type gives at least one byte, its length or its terminator, so an empty result can
  // only mean that AType is not a text type.
  switch (AType) {
    case DT::dtChar:
    case DT::dtVarChar: return CountedBytes(EncodeAnsi(AText));
    case DT::dtLongVarChar: return ZeroTerminatedAnsi(EncodeAnsi(AText));
    case DT::dtWideChar:
    case DT::dtWideVarChar: return ZeroTerminatedWide(AText);
    default: return {};
  }
}

// The raw bytes of the value in memory. T must have the width DataValueSize gives for the target
// type, because SetData copies that many bytes whatever the array holds.
template <typename T>
QByteArray ValueBytes(T AValue) {
  return Bytes(&AValue, sizeof AValue);
}

}  // namespace

bool IsTextDataType(TSDataType ADataType) {
  switch (ADataType) {
    case DT::dtChar:
    case DT::dtVarChar:
    case DT::dtLongVarChar:
    case DT::dtWideChar:
    case DT::dtWideVarChar: return true;
    default: return false;
  }
}

// The bytes a value occupies, including its length byte or terminator; SetData allocates and
// copies this many. Fixed types do not look at the address, while texts are measured from their
// contents: "abc" takes 1 + 3 = 4 bytes as dtVarChar and (3 + 1) * 2 = 8 as dtWideVarChar.
std::size_t DataValueSize(const void* AAddress, TSDataType ADataType) {
  const auto* p = static_cast<const std::byte*>(AAddress);
  switch (ADataType) {
    case DT::dtBoolean: return 1;
    case DT::dtChar:
    case DT::dtVarChar: return 1 + static_cast<std::size_t>(Read<unsigned char>(p));
    case DT::dtDate:
    case DT::dtInteger: return 4;
    case DT::dtDateTime:
    case DT::dtDouble: return 8;
    case DT::dtSmallint: return 2;
    case DT::dtLongVarChar: return AnsiLength(p) + 1;
    case DT::dtWideChar:
    case DT::dtWideVarChar: return (WideLength(p) + 1) * 2;
  }
  return 0;
}

// Gives -1, 0 or 1. Both addresses must hold values laid out as ADataType. Texts are ordered by
// their stored codes, not by the rules of a language, and TSDataVector relies on this order for
// its binary search.
int CompareDataValues(const void* AValue1, const void* AValue2, TSDataType ADataType) {
  // Null sorts before every value and two nulls are equal: null against a value gives 0 - 1 = -1.
  if (!AValue1 || !AValue2) return (AValue1 ? 1 : 0) - (AValue2 ? 1 : 0);
  const auto* a = static_cast<const std::byte*>(AValue1);
  const auto* b = static_cast<const std::byte*>(AValue2);
  auto order = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
  switch (ADataType) {
    case DT::dtBoolean: return order(Read<unsigned char>(a), Read<unsigned char>(b));
    case DT::dtDate:
    case DT::dtInteger: return order(Read<qint32>(a), Read<qint32>(b));
    case DT::dtSmallint: return order(Read<qint16>(a), Read<qint16>(b));
    case DT::dtDateTime:
    case DT::dtDouble: return order(Read<double>(a), Read<double>(b));
    case DT::dtLongVarChar: {
      const int c = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
      // strcmp promises only the sign of its result, so it is brought down to -1, 0 or 1.
      return order(c, 0);
    }
    case DT::dtWideChar:
    case DT::dtWideVarChar:
      for (std::size_t i = 0;; ++i) {
        const char16_t x = Read<char16_t>(a + 2 * i), y = Read<char16_t>(b + 2 * i);
        // The loop ends at the first difference or where both texts end together. A shorter text
        // needs no special case: for "ab" and "abc" the third units are 0 and 'c', so "ab" comes
        // first.
        if (x != y || x == 0) return order(x, y);
      }
    case DT::dtChar:
    case DT::dtVarChar: {
      // These texts have no terminator, so the common part is compared first and the lengths
      // decide only when it is equal. The bytes must be read as unsigned, or lengths above 127
      // would come out negative.
      const std::size_t n1 = Read<unsigned char>(a), n2 = Read<unsigned char>(b);
      const int c = std::memcmp(a + 1, b + 1, std::min(n1, n2));
      return c != 0 ? order(c, 0) : order(n1, n2);
    }
  }
  return 0;
}

// ---- TSDataRecord

TSDataRecord::TSDataRecord(bool AOwnsData) : FOwnsData(AOwnsData) {}

// Goes through FreeBuffer, which deletes the memory of an owning record and merely forgets the
// addresses of a view.
TSDataRecord::~TSDataRecord() {
  for (int i = 0; i < BufferCount(); ++i) FreeBuffer(i);
}

// The clone is a view on the same buffers: it copies addresses, not values. When this record owns
// its data, the clone may be read only while those buffers exist; setting, converting or clearing
// a value here frees the memory the clone points to.
std::unique_ptr<TSDataRecord> TSDataRecord::CreateClone() const {
  auto clone = std::make_unique<TSDataRecord>(false);
  clone->FBuffers = FBuffers;
  clone->FStoredTypes = FStoredTypes;
  clone->FBufferIndex = FBufferIndex;
  return clone;
}

void TSDataRecord::SetBufferCount(int AValue) {
  AValue = std::max(AValue, 0);
  // Dropped buffers must be freed before the resize, which discards their pointers.
  for (int i = AValue; i < BufferCount(); ++i) FreeBuffer(i);
  FBuffers.resize(static_cast<std::size_t>(AValue), nullptr);
  FStoredTypes.resize(static_cast<std::size_t>(AValue), DT::dtBoolean);
  // Keeps the add position inside the record: with 5 buffers filled and the count set to 3, the
  // position goes from 5 to 3 and the next AddData appends a fourth.
  FBufferIndex = std::min(FBufferIndex, AValue);
}

// An index outside the record gives nullptr, so the getters treat it like a null value.
const std::byte* TSDataRecord::Buffer(int ABufferIndex) const {
  return ABufferIndex >= 0 && ABufferIndex < BufferCount() ? FBuffers[static_cast<std::size_t>(ABufferIndex)]
                                                           : nullptr;
}

std::optional<TSDataType> TSDataRecord::StoredType(int ABufferIndex) const {
  // Null has to be tested first, because SetData leaves the previous entry in FStoredTypes when it
  // stores a null.
  if (IsNull(ABufferIndex)) return std::nullopt;
  return FStoredTypes[static_cast<std::size_t>(ABufferIndex)];
}

// The index must be in range. Resetting the pointer makes a second call harmless, as deleting a
// null pointer does nothing.
void TSDataRecord::FreeBuffer(int ABufferIndex) {
  std::byte*& buffer = FBuffers[static_cast<std::size_t>(ABufferIndex)];
  if (FOwnsData) delete[] buffer;
  buffer = nullptr;
}

// Replaces the value at an index, growing the record when needed; a negative index is ignored and
// a null address stores a null. An owning record copies the value, while a view keeps the address,
// so the caller must keep that memory alive as long as the view is read.
void TSDataRecord::SetData(int ABufferIndex, const void* AAddress, TSDataType ADataType) {
  if (ABufferIndex < 0) return;
  if (ABufferIndex >= BufferCount()) SetBufferCount(ABufferIndex + 1);
  // The old value is freed before the new one is read, so in an owning record AAddress must not
  // point into the buffer being replaced.
  FreeBuffer(ABufferIndex);
  if (!AAddress) return;
  FStoredTypes[static_cast<std::size_t>(ABufferIndex)] = ADataType;
  std::byte*& buffer = FBuffers[static_cast<std::size_t>(ABufferIndex)];
  if (!FOwnsData) {
    buffer = static_cast<std::byte*>(const_cast<void*>(AAddress));
    return;
  }
  const std::size_t size = DataValueSize(AAddress, ADataType);
  buffer = new std::byte[size];
  std::memcpy(buffer, AAddress, size);
}

// Stores at the add position and moves it on, also for a null, so later values keep their places.
// ClearBuffers sets the position back to 0.
bool TSDataRecord::AddData(const void* AAddress, TSDataType ADataType) {
  if (FBufferIndex >= BufferCount()) SetBufferCount(FBufferIndex + 1);
  SetData(FBufferIndex++, AAddress, ADataType);
  return true;
}

// The typed Add methods pass the address of a parameter or local, which is enough for an owning
// record because SetData copies it before they return. A null is accepted by a view too, as it has
// no address to keep. When this returns false, the add position has not moved.
bool TSDataRecord::AddOwnedValue(const void* AAddress, TSDataType ADataType, bool AIsNull) {
  // A view would keep the address of a temporary.
  if (!FOwnsData && !AIsNull) return false;
  return AddData(AIsNull ? nullptr : AAddress, ADataType);
}

bool TSDataRecord::AddBoolean(bool AValue, bool AIsNull) {
  const unsigned char b = AValue ? 1 : 0;
  return AddOwnedValue(&b, DT::dtBoolean, AIsNull);
}

bool TSDataRecord::AddDate(qint32 AValue, bool AIsNull) { return AddOwnedValue(&AValue, DT::dtDate, AIsNull); }
bool TSDataRecord::AddDateTime(TDateTime AValue, bool AIsNull) { return AddOwnedValue(&AValue, DT::dtDateTime, AIsNull); }
bool TSDataRecord::AddDouble(double AValue, bool AIsNull) { return AddOwnedValue(&AValue, DT::dtDouble, AIsNull); }
bool TSDataRecord::AddInteger(qint32 AValue, bool AIsNull) { return AddOwnedValue(&AValue, DT::dtInteger, AIsNull); }
bool TSDataRecord::AddSmallInt(qint16 AValue, bool AIsNull) { return AddOwnedValue(&AValue, DT::dtSmallint, AIsNull); }

bool TSDataRecord::AddAnsiString(QByteArrayView AValue, TSDataType ADataType, bool AIsNull) {
  if (!IsTextDataType(ADataType)) return false;
  if (AIsNull) return AddOwnedValue(nullptr, ADataType, true);
  QByteArray bytes;
  // The bytes are laid out as the target type expects before they are stored: counted,
  // zero-terminated, or decoded to 16-bit text for the wide types.
  if (ADataType == DT::dtChar || ADataType == DT::dtVarChar) bytes = CountedBytes(AValue);
  else if (ADataType == DT::dtLongVarChar) bytes = ZeroTerminatedAnsi(AValue);
  else bytes = ZeroTerminatedWide(DecodeAnsi(AValue));
  return AddOwnedValue(bytes.constData(), ADataType, false);
}

bool TSDataRecord::AddShortString(QByteArrayView AValue, TSDataType ADataType, bool AIsNull) {
  // The cut to 255 bytes comes before the layout is chosen, so it also applies to dtLongVarChar
  // and the wide types.
  return AddAnsiString(AValue.first(std::min<qsizetype>(AValue.size(), 255)), ADataType, AIsNull);
}

bool TSDataRecord::AddString(QStringView AValue, TSDataType ADataType, bool AIsNull) {
  if (!IsTextDataType(ADataType)) return false;
  if (AIsNull) return AddOwnedValue(nullptr, ADataType, true);
  const QByteArray bytes = TextBytes(AValue, ADataType);
  return AddOwnedValue(bytes.constData(), ADataType, false);
}

// Parses a text into the given type and adds it. A text that does not parse returns false and adds
// nothing, so the following value would take its place unless the caller handles the failure.
// Booleans are refused, even as null.
bool TSDataRecord::AddVariant(QStringView AString, TSDataType ADataType, bool AIsNull) {
  if (ADataType == DT::dtBoolean) return false;
  if (AIsNull) return AddOwnedValue(nullptr, ADataType, true);
  switch (ADataType) {
    case DT::dtInteger:
    case DT::dtSmallint: {
      qint32 v = 0;
      if (!TryStrToInt(AString, v)) return false;
      if (ADataType == DT::dtInteger) return AddInteger(v);
      // Out-of-range numbers are refused here: 40000 returns false. ConvertData differs, keeping
      // the low 16 bits.
      if (v < -32768 || v > 32767) return false;
      return AddSmallInt(static_cast<qint16>(v));
    }
    case DT::dtDouble: {
      double v = 0;
      // Stored numbers use "." whatever the user's locale.
      if (!TryStrToFloat(AString, v, StampFormatSettings())) return false;
      return AddDouble(v);
    }
    case DT::dtDateTime:
    case DT::dtDate: {
      TDateTime v = 0;
      // Unlike the numbers above, dates are read with the user's settings.
      if (!TryStrToDateTime(AString, v, UserFormatSettings())) return false;
      // A dtDate is the whole day number, so the time is dropped: 45000.75 is stored as 45000.
      return ADataType == DT::dtDateTime ? AddDateTime(v) : AddDate(static_cast<qint32>(std::trunc(v)));
    }
    default: return AddString(AString, ADataType);
  }
}

// The plain getters convert nothing: the buffer must hold the type the getter reads. A null reads
// as false or 0, so callers that must tell them apart use IsNull or the As methods.
bool TSDataRecord::GetBoolean(int ABufferIndex) const { return Read<unsigned char>(Buffer(ABufferIndex)) != 0; }
qint32 TSDataRecord::GetDate(int ABufferIndex) const { return Read<qint32>(Buffer(ABufferIndex)); }
TDateTime TSDataRecord::GetDateTime(int ABufferIndex) const {
  // Null comes back as NullDateTime here, whereas GetDouble on the same buffer gives 0.
  return IsNull(ABufferIndex) ? NullDateTime : Read<double>(Buffer(ABufferIndex));
}
double TSDataRecord::GetDouble(int ABufferIndex) const { return Read<double>(Buffer(ABufferIndex)); }
qint32 TSDataRecord::GetInteger(int ABufferIndex) const { return Read<qint32>(Buffer(ABufferIndex)); }
qint16 TSDataRecord::GetSmallInt(int ABufferIndex) const { return Read<qint16>(Buffer(ABufferIndex)); }

// Reads the counted layout of dtChar and dtVarChar; the length byte is not part of the result.
QByteArray TSDataRecord::GetShortString(int ABufferIndex) const {
  const std::byte* p = Buffer(ABufferIndex);
  if (!p) return {};
  return QByteArray(reinterpret_cast<const char*>(p + 1), Read<unsigned char>(p));
}

QByteArray TSDataRecord::GetAnsiString(int ABufferIndex, bool& AIsNull) const {
  const std::byte* p = Buffer(ABufferIndex);
  // AIsNull is what tells a null from an empty text, since both return an empty array.
  AIsNull = p == nullptr;
  if (!p) return {};
  return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(AnsiLength(p)));
}

QString TSDataRecord::GetString(int ABufferIndex) const {
  const std::byte* p = Buffer(ABufferIndex);
  if (!p) return {};
  // The characters may stay uninitialized because the copy below fills all of them; the buffer's
  // terminator is left out.
  QString text(static_cast<qsizetype>(WideLength(p)), Qt::Uninitialized);
  std::memcpy(text.data(), p, static_cast<std::size_t>(text.size()) * 2);
  return text;
}

// ADataType chooses how the bytes are read, so it must be the type the buffer was stored with.
// Types that are not text give an empty string.
QString TSDataRecord::GetText(TSDataType ADataType, int ABufferIndex) const {
  bool isNull = false;
  switch (ADataType) {
    case DT::dtChar:
    case DT::dtVarChar: return DecodeAnsi(GetShortString(ABufferIndex));
    case DT::dtLongVarChar: return DecodeAnsi(GetAnsiString(ABufferIndex, isNull));
    case DT::dtWideChar:
    case DT::dtWideVarChar: return GetString(ABufferIndex);
    default: return {};
  }
}

// Only the value 1, or the text "1", counts as true: 2 and -1 are false, and so are dates.
bool TSDataRecord::AsBoolean(TSDataType ADataType, int ABufferIndex, bool& AIsNull) const {
  AIsNull = IsNull(ABufferIndex);
  if (AIsNull) return false;
  switch (ADataType) {
    case DT::dtBoolean: return GetBoolean(ABufferIndex);
    case DT::dtDouble: return GetDouble(ABufferIndex) == 1.0;
    case DT::dtInteger: return GetInteger(ABufferIndex) == 1;
    case DT::dtSmallint: return GetSmallInt(ABufferIndex) == 1;
    case DT::dtDate:
    case DT::dtDateTime: return false;
    default: return GetText(ADataType, ABufferIndex) == u"1";
  }
}

// A text that is not a number gives 0 with AIsNull false, so the result alone does not show that
// parsing failed.
double TSDataRecord::AsNumber(TSDataType ADataType, int ABufferIndex, bool& AIsNull) const {
  AIsNull = IsNull(ABufferIndex);
  if (AIsNull) return 0;
  switch (ADataType) {
    case DT::dtBoolean: return GetBoolean(ABufferIndex) ? 1 : 0;
    case DT::dtDate: return GetDate(ABufferIndex);
    case DT::dtInteger: return GetInteger(ABufferIndex);
    case DT::dtSmallint: return GetSmallInt(ABufferIndex);
    case DT::dtDateTime:
    case DT::dtDouble: return GetDouble(ABufferIndex);
    default: {
      double v = 0;
      return TryStrToFloat(GetText(ADataType, ABufferIndex), v, UserFormatSettings()) ? v : 0;
    }
  }
}

// Numbers are taken as day numbers as they are. Null gives 0 here, not the NullDateTime of
// GetDateTime; AIsNull tells it apart.
TDateTime TSDataRecord::AsDateTime(TSDataType ADataType, int ABufferIndex, bool& AIsNull) const {
  AIsNull = IsNull(ABufferIndex);
  if (AIsNull) return 0;
  switch (ADataType) {
    case DT::dtBoolean: return 0;
    case DT::dtDate: return GetDate(ABufferIndex);
    case DT::dtInteger: return GetInteger(ABufferIndex);
    case DT::dtSmallint: return GetSmallInt(ABufferIndex);
    case DT::dtDateTime:
    case DT::dtDouble: return GetDouble(ABufferIndex);
    default: {
      TDateTime v = 0;
      return TryStrToDateTime(GetText(ADataType, ABufferIndex), v, UserFormatSettings()) ? v : 0;
    }
  }
}

QString TSDataRecord::AsString(TSDataType ADataType, int ABufferIndex, bool& AIsNull,
                               const TFormatSettings& AFormatSettings) const {
  AIsNull = IsNull(ABufferIndex);
  if (AIsNull) return {};
  switch (ADataType) {
    // True is written as "-1" here, while ConvertData turns it into the text "1", the form
    // AsBoolean reads back as true.
    case DT::dtBoolean: return QString::number(GetBoolean(ABufferIndex) ? -1 : 0);
    case DT::dtDate:
    case DT::dtDateTime: {
      // The null date is handed on untouched, so the formatter gets the same value IsNullDateTime
      // recognises; other dates lose their fraction.
      const TDateTime date = ADataType == DT::dtDate ? GetDate(ABufferIndex) : GetDateTime(ABufferIndex);
      // The date only: the short date format never shows the time.
      return FormatPeriodDate(AFormatSettings.ShortDateFormat, IsNullDateTime(date) ? date : std::trunc(date),
                              TSPeriodScale::psDay, 1, 1, AFormatSettings);
    }
    // AFormatSettings governs only the dates; decimals follow the user's settings.
    case DT::dtDouble: return FloatToStr(GetDouble(ABufferIndex), UserFormatSettings());
    case DT::dtInteger: return QString::number(GetInteger(ABufferIndex));
    case DT::dtSmallint: return QString::number(GetSmallInt(ABufferIndex));
    default: return GetText(ADataType, ABufferIndex);
  }
}

namespace {

// Reads a buffer as a value of its type; texts come out as text.
TSValue ReadValue(const TSDataRecord& ARecord, int AIndex, DT AType) {
  // Convert depends on this mapping: Booleans come out as bool, dates and doubles as double, both
  // integer types as qint64 and the rest as QString. Changing an alternative here without changing
  // Convert makes its std::get throw.
  switch (AType) {
    case DT::dtBoolean: return ARecord.GetBoolean(AIndex);
    case DT::dtDate: return static_cast<double>(ARecord.GetDate(AIndex));
    case DT::dtDateTime:
    case DT::dtDouble: return ARecord.GetDouble(AIndex);
    case DT::dtInteger: return static_cast<qint64>(ARecord.GetInteger(AIndex));
    case DT::dtSmallint: return static_cast<qint64>(ARecord.GetSmallInt(AIndex));
    default: return ARecord.GetText(AType, AIndex);
  }
}

// The buffer bytes of a value converted to ADest; nothing when it does not convert, an
// empty array for a value that converts to null (the empty stamp of the null date).
std::optional<QByteArray> Convert(const TSValue& AValue, DT ASource, DT ADest) {
  // Dates arrive as plain doubles, so only the source type can tell them from numbers.
  const bool fromDate = ASource == DT::dtDate || ASource == DT::dtDateTime;
  const bool fromText = IsTextDataType(ASource);
  auto wholeNumber = [](double v) -> std::optional<qint64> {
    const double t = std::trunc(v);
    // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
    // The range check has to precede the cast, which is undefined for values that do not fit. -3.7
    // becomes -3, and 3000000000 does not convert.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return std::nullopt;
    return static_cast<qint64>(t);
  };
  auto integerBytes = [&](qint64 v) -> std::optional<QByteArray> {
    // dtSmallint keeps the low 16 bits.
    if (ADest == DT::dtSmallint) return ValueBytes(static_cast<qint16>(static_cast<quint16>(v & 0xFFFF)));
    return ValueBytes(static_cast<qint32>(v));
  };

  // Text sources: parsed in the user's default format; date-times also as time stamps,
  // the form dates take when they become text.
  if (fromText) {
    const QString& text = std::get<QString>(AValue);
    if (IsTextDataType(ADest)) return TextBytes(text, ADest);
    switch (ADest) {
      case DT::dtBoolean:
        // Other texts, such as "true" or an empty one, do not convert.
        if (text == u"0" || text == u"1") return ValueBytes<unsigned char>(text == u"1" ? 1 : 0);
        return std::nullopt;
      case DT::dtDate:
      case DT::dtDateTime: {
        TDateTime v = 0;
        // The stamp form is tried first, so text made from a date by this function does not depend
        // on the user's date format when it is read back.
        if (!TryStampToDateTime(text, v) && !TryStrToDateTime(text, v, UserFormatSettings())) return std::nullopt;
        if (ADest == DT::dtDateTime) return ValueBytes(v);
        // The empty array makes ConvertData store a null and still report success. A dtDateTime
        // keeps the null date as a value instead.
        if (IsNullDateTime(v)) return QByteArray();
        return ValueBytes(static_cast<qint32>(std::trunc(v)));
      }
      case DT::dtDouble: {
        double v = 0;
        if (!TryStrToFloat(text, v, UserFormatSettings())) return std::nullopt;
        return ValueBytes(v);
      }
      // Only dtInteger and dtSmallint are left here. The text must be a whole 32-bit number; it is
      // not rounded or cut.
      default: {
        qint32 v = 0;
        if (!TryStrToInt(text, v)) return std::nullopt;
        return integerBytes(v);
      }
    }
  }

  if (ASource == DT::dtBoolean) {
    const bool b = std::get<bool>(AValue);
    if (IsTextDataType(ADest)) return TextBytes(b ? u"1" : u"0", ADest);
    switch (ADest) {
      case DT::dtDouble: return ValueBytes<double>(b ? 1 : 0);
      case DT::dtInteger:
      case DT::dtSmallint: return integerBytes(b ? 1 : 0);
      default: return std::nullopt;  // a Boolean is no date
    }
  }

  // Text and Boolean sources have returned above, so the value is a qint64 or a double. The
  // integers come from at most 32 bits and fit a double exactly.
  const double number = std::holds_alternative<qint64>(AValue) ? static_cast<double>(std::get<qint64>(AValue))
                                                                : std::get<double>(AValue);
  if (IsTextDataType(ADest)) {
    // Dates must be tested before the other numbers, or the day number itself would become the
    // text.
    if (fromDate) return TextBytes(DateTimeToStamp(number), ADest);
    if (ASource == DT::dtDouble) return TextBytes(FloatToStr(number, UserFormatSettings()), ADest);
    // Only the integer types get this far, so the qint64 alternative is sure to be present.
    return TextBytes(QString::number(std::get<qint64>(AValue)), ADest);
  }
  switch (ADest) {
    case DT::dtBoolean:
      if (fromDate) return std::nullopt;
      // Only 0 and 1 have a Boolean meaning; 2 or 0.5 does not convert.
      if (number == 0 || number == 1) return ValueBytes<unsigned char>(number == 1 ? 1 : 0);
      return std::nullopt;
    case DT::dtDate: {
      // Drops the time of a date-time and the decimals of a number: 45000.75 gives day 45000.
      const auto whole = wholeNumber(number);
      if (!whole) return std::nullopt;
      return ValueBytes(static_cast<qint32>(*whole));
    }
    case DT::dtDateTime:
    case DT::dtDouble: return ValueBytes(number);
    default: {
      const auto whole = wholeNumber(number);
      if (!whole) return std::nullopt;
      return integerBytes(*whole);
    }
  }
}

}  // namespace

// Changes the type of a value in place. ASourceDataType must be the type the buffer really holds,
// as it decides how the bytes are read. Equal types succeed before any other check, even for a
// view; otherwise a view is refused, because it has no memory of its own for the new bytes.
bool TSDataRecord::ConvertData(int ABufferIndex, TSDataType ASourceDataType, TSDataType ADestDataType) {
  if (ASourceDataType == ADestDataType) return true;
  if (!FOwnsData || ABufferIndex < 0 || ABufferIndex >= BufferCount()) return false;
  if (IsNull(ABufferIndex)) return true;  // null is null in every type
  const std::optional<QByteArray> bytes = Convert(ReadValue(*this, ABufferIndex, ASourceDataType), ASourceDataType,
                                                  ADestDataType);
  // The new bytes are complete before SetData frees the old buffer. A value that does not convert
  // is replaced by null, so after a false result the original is gone.
  SetData(ABufferIndex, bytes && !bytes->isEmpty() ? bytes->constData() : nullptr, ADestDataType);
  // True with a null buffer is possible: a text holding the null date, converted to dtDate, does
  // this.
  return bytes.has_value();
}

// Frees the values but keeps the number of buffers, so the record can be filled again from
// position 0 through AddData. Clear removes the buffers as well.
void TSDataRecord::ClearBuffers() {
  for (int i = 0; i < BufferCount(); ++i) FreeBuffer(i);
  FBufferIndex = 0;
}

void TSDataRecord::Clear() {
  ClearBuffers();
  SetBufferCount(0);
}

void TSLinkedDataRecord::Clear() {
  TSDataRecord::Clear();
  FChildren.Clear();
}

// ---- TSDataVector

bool TSDataVector::LocateAddress(const void* AAddress, int& AIndex) const {
  // Binary search; the list must be in ascending CompareDataValues order without duplicates, as
  // AddUnique keeps it.
  int low = 0, high = static_cast<int>(FDataList.size()) - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = CompareDataValues(FDataList[static_cast<std::size_t>(middle)], AAddress, FDataType);
    if (c < 0) {
      low = middle + 1;
    } else if (c > 0) {
      high = middle - 1;
    } else {
      AIndex = middle;
      return true;
    }
  }
  // When nothing matches, low is where the value belongs. Looking for 30 in 10, 20, 40: the middle
  // 20 is smaller, so low becomes 2; then 40 is larger, high becomes 1 and the result is index 2.
  // An empty list gives 0.
  AIndex = low;
  return false;
}

// Returns the position of an equal value, or inserts the address where LocateAddress says it
// belongs, which keeps the list sorted. The vector stores the address and not a copy, so the value
// must stay alive and unchanged. An insertion shifts the entries behind it, so positions returned
// earlier may no longer hold.
int TSDataVector::AddUnique(const void* AAddress, bool& AIsNew) {
  int index = 0;
  AIsNew = !LocateAddress(AAddress, index);
  if (AIsNew) FDataList.insert(FDataList.begin() + index, AAddress);
  return index;
}
