// TSList and the helpers for lazily made lists.
#include "foundation/list.h"

#include <QString>

#include <algorithm>
#include <stdexcept>

// Keeps object pointers in one vector and, while FOwnsObjects is set, deletes those that leave it,
// except through Extract. Items are matched by pointer. Remove finds its item and hands it to
// Delete, while AddUnique and the set operators of Assign go through the virtual Add, so an
// override sees the items they add. Calls that add or reorder items drop the sorted state through
// ForgetOrder; Delete and Extract keep it, since the remaining items stay in sequence.
TSList::TSList(bool AOwnsObjects, TSListStates AListStates) : FOwnsObjects(AOwnsObjects), FStates(AListStates) {}

TSList::~TSList() {
  // Cleared directly: a destructor must not reach the overrides of Clear.
  for (TSObject* item : FItems) Free(item);
}

void TSList::CheckIndex(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(AIndex) + ")");
}

int TSList::Add(TSObject* AObject) {
  ForgetOrder();
  FItems.push_back(AObject);
  return Count() - 1;
}

void TSList::Insert(int AIndex, TSObject* AItem) {
  // Count() itself is a valid position here and appends; CheckIndex alone would refuse it.
  if (AIndex != Count()) CheckIndex(AIndex);
  ForgetOrder();
  FItems.insert(FItems.begin() + AIndex, AItem);
}

void TSList::Exchange(int AIndex1, int AIndex2) {
  CheckIndex(AIndex1);
  CheckIndex(AIndex2);
  // Both positions are checked by now, so a refused call leaves the items and the sorted state as
  // they were.
  ForgetOrder();
  std::swap(FItems[static_cast<std::size_t>(AIndex1)], FItems[static_cast<std::size_t>(AIndex2)]);
}

// ANewIndex is the final position, counted after the removal: in [A, B, C, D], Move(0, 2) erases A
// to leave [B, C, D] and inserts it at 2, giving [B, C, A, D]. The sorted state is dropped even
// when nothing moves.
void TSList::Move(int ACurIndex, int ANewIndex) {
  ForgetOrder();
  if (ACurIndex == ANewIndex) return;
  CheckIndex(ACurIndex);
  CheckIndex(ANewIndex);
  TSObject* item = FItems[static_cast<std::size_t>(ACurIndex)];
  FItems.erase(FItems.begin() + ACurIndex);
  FItems.insert(FItems.begin() + ANewIndex, item);
}

void TSList::Sort(const TSListSortCompare& ACompare) {
  // ACompare may follow any key, so even a sort drops the state; a caller that sorted by code has
  // to set it again afterwards.
  ForgetOrder();
  std::stable_sort(FItems.begin(), FItems.end(),
                   [&](TSObject* a, TSObject* b) { return ACompare(a, b) < 0; });
}

void TSList::Clear() {
  std::vector<TSObject*> items;
  // The list is empty before the first delete, so an item's destructor that looks at it finds no
  // freed neighbours.
  items.swap(FItems);
  for (TSObject* item : items) Free(item);
  ForgetOrder();
}

void TSList::Assign(const TSList* AListA, TListAssignOp AOperator, const TSList* AListB) {
  ForgetOrder();
  const TSList* source = AListA;
  if (AListB) {
    Assign(AListA);
    source = AListB;
  }
  // A copy onto itself changes nothing (and must not free an owning list's items).
  if (source == this && AOperator == TListAssignOp::laCopy) return;
  // Sharing items between two owning lists would free them twice.
  Q_ASSERT(!source || source == this || !FOwnsObjects || !source->FOwnsObjects);
  // A snapshot, so that the list may be its own operand; a missing list counts as empty.
  const std::vector<TSObject*> items = source ? source->FItems : std::vector<TSObject*>();
  const auto inSource = [&items](TSObject* o) { return std::find(items.begin(), items.end(), o) != items.end(); };
  // With [A, B] here and [B, C, D] as the source, laCopy gives [B, C, D], laAnd [B], laOr [A, B,
  // C, D], laXor [A, C, D], laSrcUnique [A] and laDestUnique [D, C].
  switch (AOperator) {
    case TListAssignOp::laCopy:
      Clear();
      FItems.reserve(items.size());
      for (TSObject* item : items) Add(item);
      break;
    case TListAssignOp::laAnd:
      // Runs backwards because Delete closes the gap: the positions still to be visited keep their
      // items.
      for (int i = Count() - 1; i >= 0; --i)
        if (!inSource(FItems[static_cast<std::size_t>(i)])) Delete(i);
      break;
    case TListAssignOp::laOr:
      // Contains looks at the growing list, so an item repeated in the source is added once.
      for (TSObject* item : items)
        if (!Contains(item)) Add(item);
      break;
    case TListAssignOp::laXor: {
      // Collected before the deletions; afterwards the common items would seem to be missing here
      // and would be added again.
      std::vector<TSObject*> onlySource;
      for (TSObject* item : items)
        if (!Contains(item)) onlySource.push_back(item);
      for (int i = Count() - 1; i >= 0; --i)
        if (inSource(FItems[static_cast<std::size_t>(i)])) Delete(i);
      for (TSObject* item : onlySource) Add(item);
      break;
    }
    case TListAssignOp::laSrcUnique:
      for (int i = Count() - 1; i >= 0; --i)
        if (inSource(FItems[static_cast<std::size_t>(i)])) Delete(i);
      break;
    case TListAssignOp::laDestUnique: {
      // The source's items not in this list, last first, replace the contents.
      std::vector<TSObject*> onlySource;
      for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (!Contains(*it)) onlySource.push_back(*it);
      // Clearing waits until the selection is done, because Contains needs the old items.
      Clear();
      for (TSObject* item : onlySource) Add(item);
      break;
    }
  }
}

bool TSList::AddUnique(TSObject* AObject) {
  if (Contains(AObject)) return false;
  Add(AObject);
  return true;
}

bool TSList::AddNotNilAndUnique(TSObject* AObject) {
  return AObject && AddUnique(AObject);
}

void TSList::Delete(int AIndex) {
  CheckIndex(AIndex);
  TSObject* item = FItems[static_cast<std::size_t>(AIndex)];
  // Unlinked before it is freed, so that the item's destructor cannot meet a dangling entry here.
  FItems.erase(FItems.begin() + AIndex);
  Free(item);
}

int TSList::Remove(TSObject* AItem) {
  const int index = IndexOf(AItem);
  if (index >= 0) Delete(index);
  return index;
}

TSObject* TSList::Extract(TSObject* AItem) {
  const int index = IndexOf(AItem);
  if (index < 0) return nullptr;
  // Free is left out on purpose of the ownership rule: from here on the list no longer deletes the
  // item.
  FItems.erase(FItems.begin() + index);
  return AItem;
}

void TSList::SetObject(int AIndex, TSObject* AObject) {
  CheckIndex(AIndex);
  TSObject*& slot = FItems[static_cast<std::size_t>(AIndex)];
  // Without this test, putting an owned item into its own slot would free it and leave it listed.
  if (slot == AObject) return;
  TSObject* old = slot;
  slot = AObject;
  Free(old);
}

TSObject* TSList::GetObject(int AIndex) const {
  CheckIndex(AIndex);
  return FItems[static_cast<std::size_t>(AIndex)];
}

int TSList::IndexOf(const TSObject* AItem) const {
  const auto it = std::find(FItems.begin(), FItems.end(), AItem);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

bool TSList::Includes(const TSList* AList, bool AAllowEmpty) const {
  if (!AList) return false;
  // An empty AList is a case of its own, as all_of would answer true for it whatever AAllowEmpty
  // says.
  if (AList->IsEmpty()) return AAllowEmpty;
  return std::all_of(AList->FItems.begin(), AList->FItems.end(), [this](TSObject* o) { return Contains(o); });
}

bool TSList::Intersects(const TSList* AList) const {
  if (!AList) return false;
  return std::any_of(AList->FItems.begin(), AList->FItems.end(), [this](TSObject* o) { return Contains(o); });
}

bool TSList::IsEqual(const TSList* AList, bool ACheckOrder) const {
  if (!AList || AList->Count() != Count()) return false;
  if (ACheckOrder) return FItems == AList->FItems;
  // With equal counts, looking in one direction is enough as long as this list repeats no item.
  return std::all_of(FItems.begin(), FItems.end(), [AList](TSObject* o) { return AList->Contains(o); });
}

// AOwnsObjects counts when the list is made; an existing list keeps its setting. AList stays the
// owner, so the answered pointer is good until ReleaseList.
TSList* AcquireList(std::unique_ptr<TSList>& AList, bool AOwnsObjects) {
  if (!AList) AList = std::make_unique<TSList>(AOwnsObjects);
  return AList.get();
}

void ReleaseList(std::unique_ptr<TSList>& AList) { AList.reset(); }
