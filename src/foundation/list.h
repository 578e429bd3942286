// TSList, the list of objects that nearly every model list is, owning its items or
// not, with the states its owners keep on it; and the helpers for lazily made lists.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"

// Set operators of TSList::Assign.
TS_ENUM(TListAssignOp, laCopy, laAnd, laOr, laXor, laSrcUnique, laDestUnique)

// A sort comparison of two items: below, at or above 0.
using TSListSortCompare = std::function<int(TSObject* AItem1, TSObject* AItem2)>;

// An ordered list of objects. When it owns its items, deleting, replacing or clearing an
// item frees it, and so does destroying the list. Every operation that can change the
// order forgets lsSortedByCode, so that a binary search never runs over a stale order.
class TSList {
 public:
  explicit TSList(bool AOwnsObjects = true, TSListStates AListStates = {});
  TSList(const TSList&) = delete;
  TSList& operator=(const TSList&) = delete;
  virtual ~TSList();

  // On an owning list the list takes over AObject.
  virtual int Add(TSObject* AObject);
  // Set operation with another list (with AListB: this list first becomes a copy of
  // AListA, then AListB is the operand). Items added to an owning list become its own.
  virtual void Assign(const TSList* AListA, TListAssignOp AOperator = TListAssignOp::laCopy,
                      const TSList* AListB = nullptr);
  virtual void Clear();
  virtual void Exchange(int AIndex1, int AIndex2);
  virtual void Insert(int AIndex, TSObject* AItem);
  virtual void Move(int ACurIndex, int ANewIndex);
  // Stable: items that compare equal keep their order.
  virtual void Sort(const TSListSortCompare& ACompare);

  // Adds an object this list is to own; answers it.
  template <class T>
  T* AddOwned(std::unique_ptr<T> AObject) {
    T* object = AObject.release();
    Add(object);
    return object;
  }

  bool AddUnique(TSObject* AObject);
  bool AddNotNilAndUnique(TSObject* AObject);
  // Removes the item at AIndex, freeing it on an owning list.
  void Delete(int AIndex);
  // Removes AItem when listed (freeing it on an owning list); answers its former index or -1.
  int Remove(TSObject* AItem);
  // Removes AItem without freeing it: from an owning list the caller becomes its owner.
  TSObject* Extract(TSObject* AItem);
  // Replaces the item at AIndex in place (an owning list frees the old one); keeps the states.
  void SetObject(int AIndex, TSObject* AObject);

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  // Raises std::out_of_range for a position outside the list.
  TSObject* GetObject(int AIndex) const;
  TSObject* operator[](int AIndex) const { return GetObject(AIndex); }
  TSObject* FirstObject() const { return FItems.empty() ? nullptr : FItems.front(); }
  TSObject* LastObject() const { return FItems.empty() ? nullptr : FItems.back(); }
  int IndexOf(const TSObject* AItem) const;
  bool Contains(const TSObject* AItem) const { return IndexOf(AItem) >= 0; }

  bool Includes(const TSList* AList, bool AAllowEmpty) const;
  bool Intersects(const TSList* AList) const;
  bool IsEqual(const TSList* AList, bool ACheckOrder) const;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool AValue) { FOwnsObjects = AValue; }
  TSListStates& States() { return FStates; }
  const TSListStates& States() const { return FStates; }

  std::vector<TSObject*>::const_iterator begin() const { return FItems.begin(); }
  std::vector<TSObject*>::const_iterator end() const { return FItems.end(); }

 protected:
  void ForgetOrder() { FStates.Exclude(TSListState::lsSortedByCode); }
  std::vector<TSObject*>& Items() { return FItems; }

 private:
  void CheckIndex(int AIndex) const;
  void Free(TSObject* AItem) const {
    if (FOwnsObjects) delete AItem;
  }

  std::vector<TSObject*> FItems;
  bool FOwnsObjects = true;
  TSListStates FStates;
};

// A TSList whose items are all of class T: typed reading over the same list.
template <class T>
class TSListOf : public TSList {
 public:
  using TSList::TSList;

  T* GetObject(int AIndex) const { return static_cast<T*>(TSList::GetObject(AIndex)); }
  T* operator[](int AIndex) const { return GetObject(AIndex); }
  T* FirstObject() const { return static_cast<T*>(TSList::FirstObject()); }
  T* LastObject() const { return static_cast<T*>(TSList::LastObject()); }

  class const_iterator {
   public:
    explicit const_iterator(std::vector<TSObject*>::const_iterator AIt) : FIt(AIt) {}
    T* operator*() const { return static_cast<T*>(*FIt); }
    const_iterator& operator++() { ++FIt; return *this; }
    bool operator==(const const_iterator&) const = default;

   private:
    std::vector<TSObject*>::const_iterator FIt;
  };
  const_iterator begin() const { return const_iterator(TSList::begin()); }
  const_iterator end() const { return const_iterator(TSList::end()); }
};

// Lists made on first use and freed when no longer needed.
TSList* AcquireList(std::unique_ptr<TSList>& AList, bool AOwnsObjects);
void ReleaseList(std::unique_ptr<TSList>& AList);
