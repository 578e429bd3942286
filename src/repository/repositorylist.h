// TSRepositoryList, the list of repository objects of one kind: owning or referring, with
// the list that owns the objects it refers to, the list it may stand for whole, aliases for
// codes that no longer exist, and the file form of references and of sets of references.
#pragma once

#include <QString>

#include <memory>

#include "foundation/codeobject.h"
#include "foundation/stringlist.h"
#include "foundation/types.h"

class TSRepositoryList;
class TSRepositoryObject;
class TSTagFile;
class TSTagFileObject;
struct TSRepositoryObjectNode;

// The object selection the user is offered when a file refers to an object that no longer
// exists; the GUI implements it, tests script it.
class TSObjectRefInput {
 public:
  virtual ~TSObjectRefInput() = default;
  // Lets the user pick the object that replaces ACode among AList's objects. False when the
  // user cancels; ARemember tells whether the choice stands for the code from now on.
  virtual bool SelectObjectRef(const QString& ACode, TSRepositoryList& AList, TSRepositoryObject*& AObject,
                               bool& ARemember) = 0;
};

// Installs the selection (not owned); without one, every selection is cancelled.
void SetObjectRefInput(TSObjectRefInput* AInput);
TSObjectRefInput* ObjectRefInput();

class TSRepositoryList : public TSCodeObjectList {
 public:
  TSRepositoryList(bool AOwnsObjects, TSRepositoryObjectKind ARepositoryObjectKind,
                   TSRepositoryList* AOwningList = nullptr, TSList* AAssigningList = nullptr,
                   TSListStates AListStates = {});
  ~TSRepositoryList() override;

  // Codes not found when reading, each with the object chosen to replace it (made on first use).
  std::unique_ptr<TSStringList> Aliases;
  // Not owned: the objects this list may stand for whole (lsAllAssigned).
  TSList* AssigningList = nullptr;
  // Not owned: the list that owns the objects this list refers to.
  TSRepositoryList* OwningList = nullptr;
  TSRepositoryObjectKind RepositoryObjectKind;
  TSRepositoryObjectNode* RepositoryObjectNode = nullptr;

  void Clear() override;
  // The assigning list when the list stands for all of it, else the list itself.
  TSList* GetItemsList();
  void OpenObjects();
  void CloseObjects();
  TSRepositoryObject* Item(int AIndex) const;
  TSRepositoryObject* FindByCode(const QString& ACode);

  // Reads a code from the current record and answers the object of this list it names.
  // A missing object resolves through the aliases or the user's choice; otherwise the
  // object being read is marked invalid and nothing is answered. The user's refusal aborts
  // the reading of the file.
  TSRepositoryObject* ReadObjectRef(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject, bool AAllowNil);
  // Reads a record written by AppendObjectLinks: the two list states, then the codes.
  void ReadObjectLinks(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject);
};
