// TSStringList and TSSortedStringList.
#include "foundation/stringlist.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/textcompare.h"

// Keeps text, object pointer and integer together in one vector and orders the entries by a single
// comparison that search, sort and duplicate test share. While a list is sorted, the binary search
// relies on that order, so additions go where the search points and a change of case sensitivity
// sorts again. An unsorted list is searched from the front and grows at its end. Sorting by a
// caller's own comparison ends the sorted state, because the search could no longer trust the
// order.
int TSStringList::CompareStrings(const QString& A, const QString& B) const {
  return FCaseSensitive ? CompareStr(A, B) : CompareTextAscii(A, B);
}

int TSStringList::AddObject(const QString& AText, TSObject* AObject, qint64 AValue) {
  int index = Count();
  // Find sets index to the insertion point even when it fails; an unsorted list skips the call and
  // keeps Count(), which appends. Under dupAccept an equal text goes in front of its equals, since
  // Find gives the first of them.
  if (FSorted && Find(AText, index)) {
    if (FDuplicates == TSDuplicates::dupIgnore) return index;
    if (FDuplicates == TSDuplicates::dupError) return -1;
  }
  FEntries.insert(FEntries.begin() + index, TSEntry{AText, AObject, AValue});
  return index;
}

bool TSStringList::InsertObject(int AIndex, const QString& AText, TSObject* AObject, qint64 AValue) {
  if (FSorted) return false;
  if (AIndex < 0 || AIndex > Count()) throw std::out_of_range("List index out of bounds");
  FEntries.insert(FEntries.begin() + AIndex, TSEntry{AText, AObject, AValue});
  return true;
}

bool TSSortedStringList::InsertObject(int AIndex, const QString& AText, TSObject* AObject, qint64 AValue) {
  if (AIndex < 0 || AIndex > Count()) throw std::out_of_range("List index out of bounds");
  // The position is not compared with its neighbours: one that breaks the order makes later binary
  // searches miss entries.
  FEntries.insert(FEntries.begin() + AIndex, TSEntry{AText, AObject, AValue});
  return true;
}

void TSStringList::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) throw std::out_of_range("List index out of bounds");
  FEntries.erase(FEntries.begin() + AIndex);
}

void TSStringList::Exchange(int AIndex1, int AIndex2) {
  std::swap(FEntries.at(static_cast<std::size_t>(AIndex1)), FEntries.at(static_cast<std::size_t>(AIndex2)));
}

bool TSStringList::Find(const QString& AText, int& AIndex) const {
  if (!FSorted) {
    AIndex = IndexOf(AText);
    return AIndex >= 0;
  }
  // The first of equal texts, so that duplicates accepted earlier are found from the front.
  int low = 0;
  int high = Count() - 1;
  bool found = false;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = CompareStrings(FEntries[static_cast<std::size_t>(middle)].Text, AText);
    if (c < 0) {
      low = middle + 1;
    } else {
      // A match also lowers high, so the search goes on to the left. In a, b, b, c the text b
      // matches at 1, then a at 0 raises low to 1, the first b.
      high = middle - 1;
      if (c == 0) found = true;
    }
  }
  AIndex = low;
  return found;
}

int TSStringList::IndexOf(const QString& AText) const {
  if (FSorted) {
    int index = 0;
    return Find(AText, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FEntries[static_cast<std::size_t>(i)].Text, AText) == 0) return i;
  return -1;
}

int TSStringList::IndexOfObject(const TSObject* AObject) const {
  for (int i = 0; i < Count(); ++i)
    if (FEntries[static_cast<std::size_t>(i)].Object == AObject) return i;
  return -1;
}

QStringList TSStringList::ToStringList() const {
  QStringList result;
  result.reserve(Count());
  for (const TSEntry& e : FEntries) result.append(e.Text);
  return result;
}

void TSStringList::SetSorted(bool AValue) {
  if (AValue && !FSorted) {
    FSorted = true;
    Sort();
  }
  FSorted = AValue;
}

void TSStringList::SetCaseSensitive(bool AValue) {
  if (AValue == FCaseSensitive) return;
  FCaseSensitive = AValue;
  if (FSorted) Sort();
}

void TSStringList::Sort() {
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [this](const TSEntry& a, const TSEntry& b) { return CompareStrings(a.Text, b.Text) < 0; });
}

void TSStringList::CustomSort(const TSCompare& ACompare) {
  // Sorting positions lets the comparison read the list by index, as it expects.
  std::vector<int> order(FEntries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // ACompare reads the list through its positions, so the entries must stay where they are until
  // this sort is done; only then are they moved out.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ACompare(*this, a, b) < 0; });
  std::vector<TSEntry> sorted;
  sorted.reserve(FEntries.size());
  for (int i : order) sorted.push_back(std::move(FEntries[static_cast<std::size_t>(i)]));
  FEntries.swap(sorted);
  FSorted = false;
}

TSStringList* AcquireStringList(std::unique_ptr<TSStringList>& AList, bool ASorted) {
  // ASorted counts only when the list is made; an existing list keeps its own state.
  if (!AList) AList = std::make_unique<TSStringList>(ASorted);
  return AList.get();
}

void ReleaseStringList(std::unique_ptr<TSStringList>& AList) { AList.reset(); }

int CompareStringListObjects(const TSStringList& AList, int AIndex1, int AIndex2) {
  const qint64 a = AList.Values(AIndex1);
  const qint64 b = AList.Values(AIndex2);
  // Compared rather than subtracted: a difference of two 64-bit values can overflow or lose its
  // sign when cut to int.
  return a < b ? -1 : (a > b ? 1 : 0);
}
