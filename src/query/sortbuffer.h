// TSSortBuffer: one sort key of a level, extracted once per row into arrays that the
// merge sort compares; item keys stay addresses into the block records.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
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
  // The leading bytes of an item key as an unsigned integer in the key's order: a
  // smaller prefix is a smaller key; equal prefixes decide only where the key is exact.
  using TSKeyPrefix = quint64 (*)(const void* AKey);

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
  // The prefix of an item key of ADataType; AExact tells whether it holds the whole key.
  static TSKeyPrefix KeyPrefixFor(TSDataType ADataType, bool& AExact);
  // A double as an unsigned integer in the comparer's order (-0 as 0, NaN after +inf).
  static quint64 DoublePrefix(double AValue);
  // The key of row ARow folded for the merge: its rank (undefined, null, value; reversed
  // for a descending buffer) and its prefix, complemented for a descending buffer.
  quint32 RowRank(int ARow) const;
  quint64 RowPrefix(int ARow) const;
  // Whether equal prefixes of two values mean equal keys.
  bool IsPrefixExact() const { return BufferKind == TSSortBufferKind::sbkDouble || PrefixExact; }

  TSSortBufferKind BufferKind = TSSortBufferKind::sbkDouble;
  TSDisplayColumn* DisplayColumn = nullptr;  // not owned
  std::vector<double> DoubleArray;
  bool Hidden = false;
  std::vector<quint8> IsNullArray;
  bool IsPackPivot = false;
  TSKeyCompare KeyCompare = nullptr;
  TSKeyPrefix KeyPrefix = nullptr;
  bool PrefixExact = false;
  std::vector<const void*> PByteArray;
  int PivotIndex = 0;
  TSDisplay* SortDisplay = nullptr;  // not owned
  TSSortOrder SortOrder = TSSortOrder::soAscending;
};

// One row in the level's merge sort: the first key folded into a rank and an integer
// prefix, so that most comparisons read only the entries, which move with their rows.
struct TSSortEntry {
  quint64 Prefix = 0;
  qint32 Row = 0;
  // Rows the top-mode filter puts in front first, then the first key's null order.
  quint32 Rank = 0;
};

// The level's comparison of two entries: rank, prefix, then the buffers still undecided
// (all of them from the first when its prefix is not the whole key), each negated when
// descending.
class TSSortEntryCompare {
 public:
  TSSortEntryCompare(std::vector<const TSSortBuffer*> ABuffers, std::size_t AFirstUndecided)
      : FBuffers(std::move(ABuffers)), FFirstUndecided(AFirstUndecided) {}
  int operator()(const TSSortEntry& A, const TSSortEntry& B) const {
    if (A.Rank != B.Rank) return A.Rank < B.Rank ? -1 : 1;
    if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix ? -1 : 1;
    return FFirstUndecided < FBuffers.size() ? CompareRows(A.Row, B.Row) : 0;
  }
  int CompareRows(int ARow1, int ARow2) const {
    for (std::size_t i = FFirstUndecided; i < FBuffers.size(); ++i) {
      const TSSortBuffer* buffer = FBuffers[i];
      const int c = buffer->Compare(ARow1, ARow2);
      if (c != 0) return buffer->SortOrder == TSSortOrder::soDescending ? -c : c;
    }
    return 0;
  }

 private:
  std::vector<const TSSortBuffer*> FBuffers;
  std::size_t FFirstUndecided;
};

// Fills AEntries with the rows of ATrack in their order, keyed by the first of ABuffers
// and the top-mode filter bits (AFilterBits: one byte per row, 1 = in front; nullptr
// without a filter); answers the comparison that goes with them.
TSSortEntryCompare MakeSortEntries(const std::vector<int>& ATrack, const std::vector<const TSSortBuffer*>& ABuffers,
                                   const quint8* AFilterBits, std::vector<TSSortEntry>& AEntries);

// One step of the level's merge sort: sorts ATarget[AFirst..ALast] into place, with
// ASource holding the same rows on entry as scratch. The halves are sorted into the
// scratch and merged back, so no run is copied twice.
template <typename T, typename TCompare>
void MergeSortRuns(T* ASource, T* ATarget, int AFirst, int ALast, const TCompare& ACompare) {
  if (AFirst >= ALast) return;
  if (ALast - AFirst == 1) {
    const bool inOrder = ACompare(ASource[AFirst], ASource[ALast]) < 0;
    const T first = ASource[AFirst], last = ASource[ALast];
    ATarget[AFirst] = inOrder ? first : last;
    ATarget[ALast] = inOrder ? last : first;
    return;
  }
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
// callable of a left and a right row or entry), through the temporary ATemp of the same size as
// ATrack. The range is halved at (first + last) div 2; on a tie the row of the right
// half goes first, so the order is deterministic but not stable.
template <typename T, typename TCompare>
void MergeSortTrack(std::vector<T>& ATrack, std::vector<T>& ATemp, int AFirst, int ALast, const TCompare& ACompare) {
  if (AFirst >= ALast) return;
  if (ATemp.size() < ATrack.size()) ATemp.resize(ATrack.size());
  std::copy(ATrack.begin() + AFirst, ATrack.begin() + ALast + 1, ATemp.begin() + AFirst);
  MergeSortRuns(ATemp.data(), ATrack.data(), AFirst, ALast, ACompare);
}
