// The lists the expression parser keeps its words in: owning and non-owning lists,
// the sorted word table, and the words of one expression being compiled.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "foundation/exprword.h"

// A list of items; with AOwnsItems it frees them (FreeItem, FreeAll, destruction).
template <class T>
class TOCollection {
 public:
  explicit TOCollection(int ACapacity = 0, bool AOwnsItems = true) : FOwnsItems(AOwnsItems) {
    FItems.reserve(ACapacity);
  }
  virtual ~TOCollection() { FreeAll(); }
  TOCollection(const TOCollection&) = delete;
  TOCollection& operator=(const TOCollection&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  T* At(int AIndex) const { return FItems[AIndex]; }
  T* operator[](int AIndex) const { return FItems[AIndex]; }
  void Append(T* AItem) { FItems.push_back(AItem); }
  void Insert(int AIndex, T* AItem) { FItems.insert(FItems.begin() + AIndex, AItem); }
  // Removes without freeing.
  void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
  void AtFree(int AIndex) {
    T* item = FItems[AIndex];
    Delete(AIndex);
    FreeItem(item);
  }
  void FreeAll() {
    std::vector<T*> items;
    items.swap(FItems);  // the list is empty even if freeing an item fails
    for (T* item : items) FreeItem(item);
  }
  void FreeItem(T* AItem) {
    if (FOwnsItems) delete AItem;
  }
  bool OwnsItems() const { return FOwnsItems; }

 protected:
  std::vector<T*> FItems;

 private:
  bool FOwnsItems;
};

// A list that never frees its items.
template <class T>
class TNoOwnerCollection : public TOCollection<T> {
 public:
  explicit TNoOwnerCollection(int ACapacity = 0) : TOCollection<T>(ACapacity, false) {}
};

// A list kept in key order; each concrete list gives KeyOf and Compare.
template <class T, class K>
class TSortedCollection : public TOCollection<T> {
 public:
  explicit TSortedCollection(int ACapacity = 0, bool AOwnsItems = true) : TOCollection<T>(ACapacity, AOwnsItems) {}

  bool Duplicates = false;

  virtual int Compare(const K& AKey1, const K& AKey2) const = 0;
  virtual K KeyOf(const T* AItem) const = 0;

  // Binary search: true when an equal key exists, AIndex its position (the first of the
  // equal ones with Duplicates); otherwise AIndex is where the key would go.
  bool Search(const K& AKey, int& AIndex) const {
    int low = 0;
    int high = this->Count() - 1;
    bool result = false;
    while (low <= high) {
      const int middle = (low + high) / 2;
      const int c = Compare(KeyOf(this->FItems[middle]), AKey);
      if (c < 0) {
        low = middle + 1;
      } else {
        high = middle - 1;
        if (c == 0) {
          result = true;
          if (!Duplicates) low = middle;
        }
      }
    }
    AIndex = low;
    return result;
  }
  // Inserts at the key position; without Duplicates an equal key already present leaves
  // the item out (and the caller's). Answers whether it was inserted.
  bool Add(T* AItem) {
    int index = 0;
    if (Search(KeyOf(AItem), index) && !Duplicates) return false;
    this->Insert(index, AItem);
    return true;
  }
  // Removes (without freeing) an item with an equal key, then adds.
  bool AddReplace(T* AItem) {
    int index = 0;
    if (Search(KeyOf(AItem), index)) this->Delete(index);
    return Add(AItem);
  }
  int IndexOf(const T* AItem) const {
    int index = 0;
    if (!Search(KeyOf(AItem), index)) return -1;
    if (!Duplicates) return this->FItems[index] == AItem ? index : -1;
    const K key = KeyOf(AItem);
    for (int i = index; i < this->Count() && Compare(KeyOf(this->FItems[i]), key) == 0; ++i)
      if (this->FItems[i] == AItem) return i;
    return -1;
  }
};

// The word table: words by name, ASCII letter case ignored; it owns its words.
class TExpressList : public TSortedCollection<TExprWord, QString> {
 public:
  explicit TExpressList(int ACapacity = 0) : TSortedCollection(ACapacity, true) {}
  int Compare(const QString& AKey1, const QString& AKey2) const override;
  QString KeyOf(const TExprWord* AItem) const override { return AItem->Name(); }
  // The word of that name, nullptr when none.
  TExprWord* Find(const QString& AName) const;
};

// The words of one expression in text order; not owned.
class TExprCollection : public TNoOwnerCollection<TExprWord> {
 public:
  using TNoOwnerCollection::TNoOwnerCollection;
  // Raises "9200" when left and right brackets do not balance, "9998" when they nest deeper
  // than MaxExpressionNesting.
  void Check() const;
  // Removes brackets enclosing the whole list, as often as there are some.
  void EraseExtraBrackets();
  // The next word from AIStart on that takes arguments and stands outside any bracket
  // opened from AIStart on; Count() when none.
  int NextOper(int AIStart) const;
  void Remove(int AIndex, int ACount = 1) { FItems.erase(FItems.begin() + AIndex, FItems.begin() + AIndex + ACount); }
  void Set(int AIndex, TExprWord* AWord) { FItems[AIndex] = AWord; }
};
