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

// One step of the level's merge sort: sorts ATarget[AFirst..ALast] into place, with
// ASource holding the same rows on entry as scratch. The halves are sorted into the
// scratch and merged back, so no run is copied twice.
template <typename TCompare>
void MergeSortRuns(int* ASource, int* ATarget, int AFirst, int ALast, const TCompare& ACompare) {
  if (AFirst >= ALast) return;
  const int middle = (AFirst + ALast) / 2;
  MergeSortRuns(ATarget, ASource, AFirst, middle, ACompare);
  MergeSortRuns(ATarget, ASource, middle + 1, ALast, ACompare);
  int left = AFirst, right = middle + 1, out = AFirst;
  // Runs already in order merge to themselves.
  if (ACompare(ASource[middle], ASource[middle + 1]) < 0) {
    std::copy(ASource + AFirst, ASource + ALast + 1, ATarget + AFirst);
    return;
  }
  while (left <= middle && right <= ALast) {
    // The left row only when strictly smaller: on a tie the right row goes first.
    if (ACompare(ASource[left], ASource[right]) < 0)
      ATarget[out++] = ASource[left++];
    else
      ATarget[out++] = ASource[right++];
  }
  while (left <= middle) ATarget[out++] = ASource[left++];
  while (right <= ALast) ATarget[out++] = ASource[right++];
}

// The top-down merge sort of a level: ATrack[AFirst..ALast] ordered by ACompare (a
// callable of a left and a right row), through the temporary ATemp of the same size as
// ATrack. The range is halved at (first + last) div 2; on a tie the row of the right
// half goes first, so the order is deterministic but not stable.
template <typename TCompare>
void MergeSortTrack(std::vector<int>& ATrack, std::vector<int>& ATemp, int AFirst, int ALast, const TCompare& ACompare) {
  if (AFirst >= ALast) return;
  if (ATemp.size() < ATrack.size()) ATemp.resize(ATrack.size());
  std::copy(ATrack.begin() + AFirst, ATrack.begin() + ALast + 1, ATemp.begin() + AFirst);
  MergeSortRuns(ATemp.data(), ATrack.data(), AFirst, ALast, ACompare);
}
