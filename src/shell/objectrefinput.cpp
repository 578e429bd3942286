// The object-selection dialog as the application routine and the repository's selection.
#include "shell/objectrefinput.h"

#include "gui/dialogform.h"
#include "gui/smalldialogs.h"

bool OpenObjectRefInputForm(const QString& ACode, TSRepositoryList& AList, TSRepositoryObject* ACurrent,
                            bool AForceInput, TSRepositoryObject*& AObject) {
  TSWaitScope wait(true);
  TfrmObjectRefInput form;
  if (form.Open(ACode, &AList, ACurrent, AForceInput) != TSModalResult::mrOk) return false;
  AObject = form.RepositoryObject;
  return true;
}

bool TSShellObjectRefInput::SelectObjectRef(const QString& ACode, TSRepositoryList& AList,
                                            TSRepositoryObject*& AObject, bool& ARemember) {
  // The dialog has stored a choice to keep already.
  ARemember = false;
  return OpenObjectRefInputForm(ACode, AList, AObject, false, AObject);
}

void InstallObjectRefInput() {
  static TSShellObjectRefInput input;
  SetObjectRefInput(&input);
}
