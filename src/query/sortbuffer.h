// TSSortBuffer: one sort key of a level, extracted once per row into arrays that the
// merge sort compares; item keys stay addresses into the block records.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

#include "foundation/enumeration.h"
#include "foundation/types.h"

class TSDisplay;
class TSDisplayColumn;

TS_ENUM(TSSortBufferKind, sbkDouble, sbkPChar)

// Null bytes of a key: a value, null, undefined; compared as signed bytes so that
// undefined < null < value.
inline constexpr quint8 SortKeyValue = 0;
inline constexpr quint8 SortKeyNull = 255;
inline constexpr quint8 SortKeyUndefined = 254;

class TSSortBuffer {
 public:
  using TSKeyCompare = int (*)(const void* AKey1, const void* AKey2);

  // The comparer of two data rows' keys (negative, zero or positive), nulls included,
  // before the sort order is applied.
  int Compare(int ARow1, int ARow2) const {
    const int n1 = qint8(IsNullArray[std::size_t(ARow1)]), n2 = qint8(IsNullArray[std::size_t(ARow2)]);
    if (n1 != n2) return n1 - n2;
    if (n1 != 0) return 0;
    if (BufferKind == TSSortBufferKind::sbkDouble) {
      const double a = DoubleArray[std::size_t(ARow1)], b = DoubleArray[std::size_t(ARow2)];
      return a < b ? -1 : a > b ? 1 : 0;
    }
    return KeyCompare(PByteArray[std::size_t(ARow1)], PByteArray[std::size_t(ARow2)]);
  }
  // The comparer of an item key of ADataType (bytes or code units, never collation).
  static TSKeyCompare KeyCompareFor(TSDataType ADataType);

  TSSortBufferKind BufferKind = TSSortBufferKind::sbkDouble;
  TSDisplayColumn* DisplayColumn = nullptr;  // not owned
  std::vector<double> DoubleArray;
  bool Hidden = false;
  std::vector<quint8> IsNullArray;
  bool IsPackPivot = false;
  TSKeyCompare KeyCompare = nullptr;
  std::vector<const void*> PByteArray;
  int PivotIndex = 0;
  TSDisplay* SortDisplay = nullptr;  // not owned
  TSSortOrder SortOrder = TSSortOrder::soAscending;
};

// The top-down merge sort of a level: ATrack[AFirst..ALast] ordered by ACompare (a
// callable of a left and a right row), through the temporary ATemp of the same size as
// ATrack. On a tie the row of the right half goes first.
template <typename TCompare>
void MergeSortTrack(std::vector<int>& ATrack, std::vector<int>& ATemp, int AFirst, int ALast, const TCompare& ACompare) {
  if (AFirst >= ALast) return;
  const int middle = (AFirst + ALast) / 2;
  MergeSortTrack(ATrack, ATemp, AFirst, middle, ACompare);
  MergeSortTrack(ATrack, ATemp, middle + 1, ALast, ACompare);
  int left = AFirst, right = middle + 1, out = AFirst;
  while (left <= middle && right <= ALast) {
    const int a = ATrack[std::size_t(left)], b = ATrack[std::size_t(right)];
    if (ACompare(a, b) < 0) {
      ATemp[std::size_t(out++)] = a;
      ++left;
    } else {
      ATemp[std::size_t(out++)] = b;
      ++right;
    }
  }
  while (left <= middle) ATemp[std::size_t(out++)] = ATrack[std::size_t(left++)];
  while (right <= ALast) ATemp[std::size_t(out++)] = ATrack[std::size_t(right++)];
  std::copy(ATemp.begin() + AFirst, ATemp.begin() + ALast + 1, ATrack.begin() + AFirst);
}

