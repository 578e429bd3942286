// TSNativeIntList, a list of 64-bit integers that can keep itself sorted either way.
#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

#include "foundation/types.h"

class TSNativeIntList {
 public:
  // Appends without sorting; the list is then no longer known to be in order.
  int Add(qint64 AItem);
  void Insert(int AIndex, qint64 AItem);
  void Delete(int AIndex);
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises std::out_of_range for a position outside the list.
  qint64 Get(int AIndex) const { return FItems.at(static_cast<std::size_t>(AIndex)); }
  qint64 operator[](int AIndex) const { return Get(AIndex); }
  int IndexOf(qint64 AItem) const;

  TSSortOrder SortOrder() const { return FSortOrder; }
  // Stores the order and sorts the items by it (soNone leaves them where they are).
  void SetSortOrder(TSSortOrder AValue);
  // The position of AItem, or -1; with AInsert a missing item is inserted where the
  // order wants it (appended when unsorted) and the result is still -1 when it was not found.
  int Seek(qint64 AItem, bool AInsert);
  // Keeps each value once (sorted lists only).
  void RemoveDuplicates();
  void Sort(const std::function<int(qint64, qint64)>& ACompare);

  const std::vector<qint64>& Items() const { return FItems; }

 private:
  std::vector<qint64> FItems;
  TSSortOrder FSortOrder = TSSortOrder::soNone;
};
