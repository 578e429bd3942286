// The repository list: references by code resolved when read, aliases, object links.
#include "repository/repositorylist.h"

#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "repository/repositorykind.h"
#include "repository/repositoryobject.h"

namespace {
// One selection for all lists. Whoever installs it keeps it alive until it is replaced or reset
// with nullptr.
TSObjectRefInput* GObjectRefInput = nullptr;
}

void SetObjectRefInput(TSObjectRefInput* AInput) { GObjectRefInput = AInput; }
TSObjectRefInput* ObjectRefInput() { return GObjectRefInput; }

TSRepositoryList::TSRepositoryList(bool AOwnsObjects, TSRepositoryObjectKind ARepositoryObjectKind,
                                   TSRepositoryList* AOwningList, TSList* AAssigningList, TSListStates AListStates)
    : TSCodeObjectList(AOwnsObjects, AListStates),
      AssigningList(AAssigningList),
      OwningList(AOwningList),
      RepositoryObjectKind(ARepositoryObjectKind) {}

TSRepositoryList::~TSRepositoryList() = default;

void TSRepositoryList::Clear() {
  TSCodeObjectList::Clear();
  // The aliases point to objects chosen as replacements, so they are dropped together with the
  // list's contents.
  if (Aliases) Aliases->Clear();
}

TSList* TSRepositoryList::GetItemsList() {
  return States().Contains(TSListState::lsAllAssigned) && AssigningList ? AssigningList : this;
}

void TSRepositoryList::OpenObjects() {
  for (int i = 0; i < Count(); ++i) Item(i)->Open();
}

void TSRepositoryList::CloseObjects() {
  for (int i = 0; i < Count(); ++i) Item(i)->Close();
}

TSRepositoryObject* TSRepositoryList::Item(int AIndex) const {
  return static_cast<TSRepositoryObject*>(TSList::GetObject(AIndex));
}

TSRepositoryObject* TSRepositoryList::FindByCode(const QString& ACode) {
  return static_cast<TSRepositoryObject*>(ObjectByCode(ACode, true, false));
}

TSRepositoryObject* TSRepositoryList::ReadObjectRef(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject,
                                                    bool AAllowNil) {
  bool isNull = false;
  const QString code = ATagFile.NextString(&isNull);
  // An empty field means "no reference": nothing is asked and the object being read stays valid.
  if (isNull || code.isEmpty()) return nullptr;
  if (TSRepositoryObject* found = FindByCode(code)) return found;
  // The caller accepts a missing object, so the file is not marked modified and the object not
  // marked invalid.
  if (AAllowNil) return nullptr;
  TSRepositoryObject* result = nullptr;
  if (ATagFile.Flags.Contains(TSTagFileFlag::tffCanModify)) {
    ATagFile.Flags.Include(TSTagFileFlag::tffModified);
    // A remembered choice stands for the answer, "no object" included: that one still
    // marks the object invalid below, as the first time.
    const int index = Aliases ? Aliases->IndexOf(code) : -1;
    if (index >= 0) {
      result = static_cast<TSRepositoryObject*>(Aliases->Objects(index));
    } else {
      const QString caption = GetRepositoryObjectKindCaption(RepositoryObjectKind).toLower();
      // Any answer but Yes ends the reading; TSRepositoryObject::ReadFromTagFile catches EAbort
      // and records the tag without an error text.
      if (NotifyEvent(7183, {caption, code}, false) != TSMsgAnswer::Yes) throw EAbort();
      bool remember = false;
      if (!GObjectRefInput || !GObjectRefInput->SelectObjectRef(code, *this, result, remember)) throw EAbort();
      // The result may be nullptr here, and is stored as such, so the same code is not asked about
      // again.
      if (remember) {
        if (!Aliases) Aliases = std::make_unique<TSStringList>();
        Aliases->AddObject(code, result);
      }
    }
  }
  // Reached with nullptr when the file may not be modified or when the choice, new or remembered,
  // was "no object".
  if (!result) ATagFile.SetInvalid(ATagFileObject);
  return result;
}

void TSRepositoryList::ReadObjectLinks(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject) {
  Clear();
  States().Set(TSListState::lsAllAssigned, ATagFile.NextBoolean());
  // Files below 7000000 lack this field. Reading it there would consume the first code, so sorting
  // is taken as on.
  States().Set(TSListState::lsAutoSort, ATagFile.FileFormatVersion() >= 7000000 ? ATagFile.NextBoolean() : true);
  // No codes are read in this case; GetItemsList then answers the assigning list, if there is one.
  if (States().Contains(TSListState::lsAllAssigned)) return;
  // Codes are resolved in the owning list, which also keeps the aliases, so a remembered choice
  // serves every list that refers to it and survives the Clear above.
  TSRepositoryList* owningList = OwningList ? OwningList : this;
  // ReadObjectRef takes one field per pass, which ends the loop. Unresolved codes are left out, so
  // the list can be shorter than the record.
  while (ATagFile.NextIndex() < ATagFile.FieldCount())
    if (TSRepositoryObject* object = owningList->ReadObjectRef(ATagFile, ATagFileObject, false)) Add(object);
}
