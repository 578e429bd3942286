// The object-selection dialog ("Seleziona oggetto") as the application routine and as the
// repository's object selection: a file that names an object no longer there, a document
// opened with Alt or saved to ask, lets the user choose the object. Installed at start-up.
#pragma once

#include "repository/repositorylist.h"

// Within a wait level, the dialog on AList with ACurrent proposed; on OK AObject is the
// chosen object (none for "<nessun oggetto>") and the answer true; Cancel answers false.
bool OpenObjectRefInputForm(const QString& ACode, TSRepositoryList& AList, TSRepositoryObject* ACurrent,
                            bool AForceInput, TSRepositoryObject*& AObject);

// The repository's object selection through the dialog, which keeps the choice for the
// session itself when its box is ticked.
class TSShellObjectRefInput : public TSObjectRefInput {
 public:
  bool SelectObjectRef(const QString& ACode, TSRepositoryList& AList, TSRepositoryObject*& AObject,
                       bool& ARemember) override;
};

// Installs the dialog as the repository's object selection for the rest of the run.
void InstallObjectRefInput();
