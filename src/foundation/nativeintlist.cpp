// TSNativeIntList: binary search with insertion, in both orders.
#include "foundation/nativeintlist.h"

#include <algorithm>
#include <stdexcept>

// Keeps 64-bit integers in a vector beside a record of their order, which decides how Seek looks:
// a plain scan for soNone, a binary search otherwise. SetSortOrder sorts and records the order,
// while Add appends and drops the record, so an ordered search after Add needs SetSortOrder again.
int TSNativeIntList::Add(qint64 AItem) {
  FItems.push_back(AItem);
  FSortOrder = TSSortOrder::soNone;
  return Count() - 1;
}

void TSNativeIntList::Insert(int AIndex, qint64 AItem) {
  if (AIndex < 0 || AIndex > Count()) throw std::out_of_range("List index out of bounds");
  FItems.insert(FItems.begin() + AIndex, AItem);
}

void TSNativeIntList::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) throw std::out_of_range("List index out of bounds");
  FItems.erase(FItems.begin() + AIndex);
}

int TSNativeIntList::IndexOf(qint64 AItem) const {
  const auto it = std::find(FItems.begin(), FItems.end(), AItem);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TSNativeIntList::SetSortOrder(TSSortOrder AValue) {
  FSortOrder = AValue;
  if (AValue == TSSortOrder::soAscending) std::stable_sort(FItems.begin(), FItems.end());
  else if (AValue == TSSortOrder::soDescending) std::stable_sort(FItems.begin(), FItems.end(), std::greater<>());
}

void TSNativeIntList::Sort(const std::function<int(qint64, qint64)>& ACompare) {
  std::stable_sort(FItems.begin(), FItems.end(), [&](qint64 a, qint64 b) { return ACompare(a, b) < 0; });
}

int TSNativeIntList::Seek(qint64 AItem, bool AInsert) {
  if (FSortOrder == TSSortOrder::soNone) {
    const int index = IndexOf(AItem);
    // The index was taken before the append, so a value just added still answers -1.
    if (index < 0 && AInsert) FItems.push_back(AItem);
    return index;
  }
  const bool ascending = FSortOrder == TSSortOrder::soAscending;
  // "Goes down": the probed item is at or past the sought one in the list's order.
  const auto goesDown = [&](qint64 probed) { return ascending ? probed >= AItem : probed <= AItem; };
  int low = 0;
  int high = Count() - 1;
  int middle = -1;
  while (low <= high) {
    // Adding as unsigned keeps the sum of two large positions from overflowing int before it is
    // halved.
    middle = static_cast<int>((static_cast<unsigned>(low) + static_cast<unsigned>(high)) >> 1);
    const qint64 probed = FItems[static_cast<std::size_t>(middle)];
    if (probed == AItem) return middle;
    if (goesDown(probed)) high = middle - 1;
    else low = middle + 1;
  }
  // The last probe is next to the gap. Seeking 30 in ascending 10, 20, 40 probes 20, then 40 at
  // position 2; 40 is past 30, so 30 goes in at 2. The probe stays -1 only for an empty list.
  if (AInsert) {
    if (middle < 0) FItems.insert(FItems.begin(), AItem);
    else if (goesDown(FItems[static_cast<std::size_t>(middle)])) FItems.insert(FItems.begin() + middle, AItem);
    else FItems.insert(FItems.begin() + middle + 1, AItem);
  }
  return -1;
}

void TSNativeIntList::RemoveDuplicates() {
  if (FSortOrder == TSSortOrder::soNone || Count() < 2) return;
  // Going backwards, a deletion shifts only items already compared: 3, 3, 3, 5 loses position 1,
  // then 0, leaving 3, 5.
  for (int i = Count() - 2; i >= 0; --i)
    if (FItems[static_cast<std::size_t>(i)] == FItems[static_cast<std::size_t>(i + 1)]) Delete(i);
}
