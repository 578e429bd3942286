// Data-type facts, value comparison, time ranges and the remote service's greeting codes.
#include "foundation/types.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The sign of the distance is dropped, so swapped ends count alike. Ends at 10.0 and 12.0 give 2 +
// 1 = 3; a cleared range gives 1, not 0.
int TSTimeRange::GetDayCount() const {
  // Half a millisecond absorbs the rounding of times stored as fractions of a day.
  return static_cast<int>(std::trunc(std::fabs(EndDateTime - BeginDateTime) + 0.5 / MSecsPerDay)) + 1;
}

void TSTimeRange::Intersect(const TSTimeRange& ARange) {
  BeginDateTime = std::max(BeginDateTime, ARange.BeginDateTime);
  EndDateTime = std::min(EndDateTime, ARange.EndDateTime);
  // Ranges that merely touch survive: 1 to 5 with 5 to 9 leaves 5 to 5. With 1 to 4 and 5 to 9 the
  // begin passes the end, and both are cleared.
  if (BeginDateTime > EndDateTime) Clear();
}

TSDataTypeKind GetDataTypeKind(TSDataType AType) {
  switch (AType) {
    case TSDataType::dtBoolean: return TSDataTypeKind::dtkBoolean;
    case TSDataType::dtDate:
    case TSDataType::dtDateTime: return TSDataTypeKind::dtkDateTime;
    case TSDataType::dtDouble:
    case TSDataType::dtInteger:
    case TSDataType::dtSmallint: return TSDataTypeKind::dtkNumber;
    // Takes the five character types; a type added to the enumeration lands here too unless it
    // gets a case.
    default: return TSDataTypeKind::dtkString;
  }
}

bool DataTypeHasSize(TSDataType AType) {
  return AType == TSDataType::dtChar || AType == TSDataType::dtVarChar || AType == TSDataType::dtWideChar;
}

namespace {

template <typename T>
bool SameValue(const void* A, const void* B) {
  T a;
  T b;
  // Copying works at any address, whereas dereferencing a T pointer needs aligned storage.
  std::memcpy(&a, A, sizeof(T));
  std::memcpy(&b, B, sizeof(T));
  return a == b;
}

bool SameWideText(const char16_t* A, const char16_t* B) {
  for (;; ++A, ++B) {
    // The difference is tested first, so a zero in A means that B ends here too, and neither text
    // is read past its terminator.
    if (*A != *B) return false;
    if (*A == 0) return true;
  }
}

}  // namespace

bool IsEqualData(const void* ABuffer1, const void* ABuffer2, TSDataType AType) {
  if (ABuffer1 == ABuffer2) return true;
  if (!ABuffer1 || !ABuffer2) return false;
  switch (AType) {
    case TSDataType::dtBoolean: return SameValue<quint8>(ABuffer1, ABuffer2);
    case TSDataType::dtDate:
    case TSDataType::dtInteger: return SameValue<qint32>(ABuffer1, ABuffer2);
    case TSDataType::dtDateTime:
    case TSDataType::dtDouble: return SameValue<double>(ABuffer1, ABuffer2);
    case TSDataType::dtSmallint: return SameValue<qint16>(ABuffer1, ABuffer2);
    case TSDataType::dtLongVarChar:
      return std::strcmp(static_cast<const char*>(ABuffer1), static_cast<const char*>(ABuffer2)) == 0;
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar:
      return SameWideText(static_cast<const char16_t*>(ABuffer1), static_cast<const char16_t*>(ABuffer2));
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: {
      // A short string: its length byte, then that many characters.
      const auto* a = static_cast<const unsigned char*>(ABuffer1);
      const auto* b = static_cast<const unsigned char*>(ABuffer2);
      // Bytes after the counted characters are ignored, so leftovers in a fixed-size buffer do not
      // make equal strings differ.
      return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
    }
  }
  return false;
}

// Matches only the exact text that TCPClientKindToCode produces, so "0600" fails; AKind is then
// left unchanged.
bool CodeToTCPClientKind(const QString& AText, TSTCPClientKind& AKind) {
  for (TSTCPClientKind kind : EnumValues<TSTCPClientKind>()) {
    if (AText == TCPClientKindToCode(kind)) {
      AKind = kind;
      return true;
    }
  }
  return false;
}

QString TCPClientKindToCode(TSTCPClientKind AKind) { return QString::number(600 + Ord(AKind)); }
