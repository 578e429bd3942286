// The roots of the model's objects, TSCodeObject (a code) and TSCaptionObject (a caption
// with its fallbacks), and TSCodeObjectList, the list of coded objects with look-up by code.
#pragma once

#include <QString>

#include "foundation/list.h"

// An object known by a code; every persistent class says where its code lives.
class TSCodeObject : public TSObject {
 public:
  virtual QString GetCode() const = 0;
  virtual void SetCode(const QString& ACode) = 0;
};

// A coded object that shows a caption: its description, else its code, else its class's caption.
class TSCaptionObject : public TSCodeObject {
 public:
  TSCaptionObject();
  // A number that no other caption object of the run has had, so that what is kept for an
  // object (cached script results) never reaches another one made later at its address.
  quint64 CaptionObjectId() const { return FCaptionObjectId; }
  virtual QString GetCaption() const;
  virtual QString GetDescription() const { return {}; }
  virtual int GetImageIndex() const { return -1; }
  virtual void SetDescription(const QString& ADescription) = 0;
  // The caption of the object's class (each class answers the same for all its objects).
  virtual QString ClassCaption() const { return {}; }
  // Objects that scripts can refer to register their owners and then themselves in the
  // script context of their sheet before a caption or title script runs, and undo it after.
  virtual void EmptyScriptStack() {}
  virtual void FillScriptStack() {}

 private:
  quint64 FCaptionObjectId;
};

// A list of TSCodeObject items, searchable by code.
class TSCodeObjectList : public TSListOf<TSCodeObject> {
 public:
  using TSListOf<TSCodeObject>::TSListOf;

  // Sorts by code (ordinal) unless already marked sorted, then marks it so.
  void SortByCode(bool AForceSort);
  // Binary search only when marked sorted and longer than 5; else linear; then, unless
  // case-sensitive only, a second linear pass ignoring ASCII case.
  TSCodeObject* ObjectByCode(const QString& ACode, bool ACaseSensitive = true, bool AIgnoreCaseSensitive = true,
                             bool ACanSortByCode = true);
  // ACode (or "OBJ_" when empty), with a counter appended when taken or when forced.
  QString GetUniqueCode(const QString& ACode, bool AAddIndex = false, bool AForceAddIndex = false,
                        bool ACaseSensitive = true) const;

 private:
  TSCodeObject* FindExact(const QString& ACode, bool ACaseSensitive) const;
};

// First item of AList (any list of code objects) whose code equals ACode exactly; nullptr for none.
TSCodeObject* FindObjectByCode(const TSList* AList, const QString& ACode);
// Sort comparison of two caption objects by caption, ignoring ASCII case.
int CompareObjectCaptions(TSObject* AItem1, TSObject* AItem2);
// Sort comparison of two code objects by code, ordinal.
int CompareObjectCodes(TSObject* AItem1, TSObject* AItem2);
