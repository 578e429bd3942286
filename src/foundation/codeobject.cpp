// Captions, look-up by code and unique codes.
#include "foundation/codeobject.h"

#include <atomic>

#include "foundation/textcompare.h"

// Works out captions, compares and finds objects by code, and makes unused codes. A list look-up
// uses a binary search when the list is marked lsSortedByCode and otherwise the linear FindExact,
// on which GetUniqueCode also rests. The binary search and the comparison used by SortByCode both
// go through CompareStr and must keep the same order, or codes in the list would be missed.
QString TSCaptionObject::GetCaption() const {
  QString text = GetDescription();
  if (!text.isEmpty()) return text;
  text = GetCode();
  if (!text.isEmpty()) return text;
  return ClassCaption();
}

int CompareObjectCodes(TSObject* AItem1, TSObject* AItem2) {
  if (AItem1 == AItem2) return 0;
  return CompareStr(static_cast<TSCodeObject*>(AItem1)->GetCode(), static_cast<TSCodeObject*>(AItem2)->GetCode());
}

int CompareObjectCaptions(TSObject* AItem1, TSObject* AItem2) {
  if (AItem1 == AItem2) return 0;
  // An item that is not a caption object is compared as if its caption were empty, so mixed lists
  // can be sorted.
  const auto* a = dynamic_cast<TSCaptionObject*>(AItem1);
  const auto* b = dynamic_cast<TSCaptionObject*>(AItem2);
  return CompareTextAscii(a ? a->GetCaption() : QString(), b ? b->GetCaption() : QString());
}

TSCaptionObject::TSCaptionObject() {
  // The first id is 1; the atomic keeps ids distinct when objects are created in several threads.
  static std::atomic<quint64> lastId{0};
  FCaptionObjectId = ++lastId;
}

TSCodeObject* FindObjectByCode(const TSList* AList, const QString& ACode) {
  if (!AList) return nullptr;
  for (TSObject* item : *AList) {
    auto* object = dynamic_cast<TSCodeObject*>(item);
    if (object && object->GetCode() == ACode) return object;
  }
  return nullptr;
}

void TSCodeObjectList::SortByCode(bool AForceSort) {
  if (!AForceSort && States().Contains(TSListState::lsSortedByCode)) return;
  try {
    Sort(CompareObjectCodes);
  } catch (...) {
    // A list that cannot be sorted stays unmarked and is searched linearly.
    return;
  }
  States().Include(TSListState::lsSortedByCode);
}

TSCodeObject* TSCodeObjectList::FindExact(const QString& ACode, bool ACaseSensitive) const {
  for (TSCodeObject* object : *this) {
    const QString code = object->GetCode();
    if (ACaseSensitive ? code == ACode : SameTextAscii(code, ACode)) return object;
  }
  return nullptr;
}

TSCodeObject* TSCodeObjectList::ObjectByCode(const QString& ACode, bool ACaseSensitive, bool AIgnoreCaseSensitive,
                                             bool ACanSortByCode) {
  TSCodeObject* result = nullptr;
  if (ACaseSensitive) {
    // The look-up may reorder the list here, so a caller that relies on item positions must pass
    // ACanSortByCode as false.
    if (ACanSortByCode && Count() > 5 && !States().Contains(TSListState::lsSortedByCode)) SortByCode(false);
    if (Count() > 5 && States().Contains(TSListState::lsSortedByCode)) {
      int low = 0;
      int high = Count() - 1;
      while (low <= high) {
        const int middle = (low + high) / 2;
        TSCodeObject* object = GetObject(middle);
        const int c = CompareStr(object->GetCode(), ACode);
        if (c < 0) {
          low = middle + 1;
        } else if (c > 0) {
          high = middle - 1;
        } else {
          // Among equal codes this is the one the halving meets, not necessarily the first in the
          // list.
          result = object;
          break;
        }
      }
    } else {
      result = FindExact(ACode, true);
    }
  }
  if (!result && (!ACaseSensitive || AIgnoreCaseSensitive)) result = FindExact(ACode, false);
  return result;
}

QString TSCodeObjectList::GetUniqueCode(const QString& ACode, bool AAddIndex, bool AForceAddIndex,
                                        bool ACaseSensitive) const {
  const QString stem = ACode.isEmpty() ? QStringLiteral("OBJ_") : ACode;
  if (!(AAddIndex && AForceAddIndex) && !FindExact(stem, ACaseSensitive)) return stem;
  // With "A" taken, the first candidate is "A2", or "A1" when AAddIndex is set. AForceAddIndex has
  // no effect without AAddIndex.
  for (int counter = AAddIndex ? 1 : 2;; ++counter) {
    const QString candidate = stem + QString::number(counter);
    if (!FindExact(candidate, ACaseSensitive)) return candidate;
  }
}
