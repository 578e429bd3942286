// TSStringList, a list of texts each carrying an object and an integer, optionally
// sorted; TSSortedStringList, the sorted one without duplicates; and their helpers.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/enumeration.h"

class TSObject;

// What Add does with a text a sorted list already holds.
TS_ENUM(TSDuplicates, dupIgnore, dupAccept, dupError)

class TSStringList {
 public:
  struct TSEntry {
    QString Text;
    TSObject* Object = nullptr;  // never owned
    qint64 Value = 0;            // an integer carried with the text
  };
  using TSCompare = std::function<int(const TSStringList& AList, int AIndex1, int AIndex2)>;

  TSStringList() = default;
  explicit TSStringList(bool ASorted, TSDuplicates ADuplicates = TSDuplicates::dupIgnore)
      : FDuplicates(ADuplicates), FSorted(ASorted) {}
  virtual ~TSStringList() = default;

  // Sorted: at its place (a duplicate is ignored, answering its index, or refused with
  // -1 under dupError); else appended.
  int Add(const QString& AText) { return AddObject(AText, nullptr); }
  int AddObject(const QString& AText, TSObject* AObject, qint64 AValue = 0);
  // Positioned insertion is refused (false) on a sorted list, whose order it could break.
  bool Insert(int AIndex, const QString& AText) { return InsertObject(AIndex, AText, nullptr); }
  virtual bool InsertObject(int AIndex, const QString& AText, TSObject* AObject, qint64 AValue = 0);
  void Delete(int AIndex);
  void Clear() { FEntries.clear(); }
  void Exchange(int AIndex1, int AIndex2);
  // Binary search of a sorted list: true when found; AIndex is the match or the insertion point.
  bool Find(const QString& AText, int& AIndex) const;
  int IndexOf(const QString& AText) const;
  int IndexOfObject(const TSObject* AObject) const;

  int Count() const { return static_cast<int>(FEntries.size()); }
  bool IsEmpty() const { return FEntries.empty(); }
  // Each raises std::out_of_range for a position outside the list.
  const QString& Strings(int AIndex) const { return FEntries.at(static_cast<std::size_t>(AIndex)).Text; }
  const QString& operator[](int AIndex) const { return Strings(AIndex); }
  TSObject* Objects(int AIndex) const { return FEntries.at(static_cast<std::size_t>(AIndex)).Object; }
  qint64 Values(int AIndex) const { return FEntries.at(static_cast<std::size_t>(AIndex)).Value; }
  void SetObject(int AIndex, TSObject* AObject) { FEntries.at(static_cast<std::size_t>(AIndex)).Object = AObject; }
  void SetValue(int AIndex, qint64 AValue) { FEntries.at(static_cast<std::size_t>(AIndex)).Value = AValue; }
  QStringList ToStringList() const;

  bool Sorted() const { return FSorted; }
  void SetSorted(bool AValue);
  TSDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TSDuplicates AValue) { FDuplicates = AValue; }
  // Off by default: texts then compare with ASCII letters folded.
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool AValue);
  int CompareStrings(const QString& A, const QString& B) const;
  void Sort();
  // Sorts with a comparison of two entries by position (the list is then not Sorted).
  void CustomSort(const TSCompare& ACompare);

 protected:
  std::vector<TSEntry> FEntries;

 private:
  TSDuplicates FDuplicates = TSDuplicates::dupIgnore;
  bool FCaseSensitive = false;
  bool FSorted = false;
};

// A sorted string list that ignores duplicates from the start, and whose owner may
// insert at a position it knows keeps the order.
class TSSortedStringList : public TSStringList {
 public:
  TSSortedStringList() : TSStringList(true, TSDuplicates::dupIgnore) {}
  bool InsertObject(int AIndex, const QString& AText, TSObject* AObject, qint64 AValue = 0) override;
};

// String lists made on first use and freed when no longer needed.
TSStringList* AcquireStringList(std::unique_ptr<TSStringList>& AList, bool ASorted);
void ReleaseStringList(std::unique_ptr<TSStringList>& AList);
// Sort comparison by the integers carried with two entries, ascending.
int CompareStringListObjects(const TSStringList& AList, int AIndex1, int AIndex2);
