// The dialogs that the application routines open but that come with other libraries: the
// filter dialogs and the script editor. Each library installs its launcher at start-up;
// until one is, the routine shows 9950 with the window's caption and answers Cancel.
// Each routine runs within a wait level and answers the dialog's modal result (1: OK).
#pragma once

#include <QString>

#include <functional>

#include "shell/scriptrun.h"

class QWidget;
class TSCustomFormFile;
class TSDataEngine;
class TSFilter;
class TSKernel;
class TSRequest;

// What no installed dialog answers: the window is not in this build.
inline constexpr int WindowNotInBuildEventId = 9950;
inline constexpr int ModalResultCancel = 2;

class TSFilterFormLauncher {
 public:
  virtual ~TSFilterFormLauncher() = default;
  // The dialog of a comparison with constants ("TfrmScalarFilter").
  virtual int OpenScalarFilter(TSCustomFormFile* AFile, TSFilter& AFilter, TSRequest* ARequest) = 0;
  // The list of a value's members: the full dialog with a document ("TfrmListFilter"),
  // the compact one without ("TfrmSmallListFilter").
  virtual int OpenListFilter(TSCustomFormFile* AFile, TSFilter& AFilter, TSDataEngine& AListDataEngine) = 0;
};
// Not owned; nullptr for none.
void SetFilterFormLauncher(TSFilterFormLauncher* ALauncher);

// The filter dialog of AFilter: its value's member list when the value has a lookup that
// opens and has rows, else the scalar dialog.
int OpenFilterForm(TSCustomFormFile* AFile, TSRequest* ARequest, TSFilter& AFilter);
int OpenListFilterForm(TSCustomFormFile* AFile, TSFilter& AFilter, TSDataEngine& AListDataEngine);
// The member list of the facts' scan; 0 when the kernel has no scan for the value's entity
// or the scan does not open.
int OpenScanForm(TSKernel& AKernel, TSFilter& AFilter);

// The script editor ("Impostazione script") on a text; on OK ASourceCode is the edited one.
using TSScriptEditorLauncher =
    std::function<int(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
                      TSScriptObjects AScriptObjects, QString& ASourceCode)>;
void SetScriptEditorLauncher(TSScriptEditorLauncher ALauncher);
// The script editor on the text of AControl; on OK the control shows the edited source.
int OpenScriptEditorForm(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
                         TSScriptObjects AScriptObjects, QWidget* AControl);
// The script editor on a source text; on OK ASourceCode is the edited one.
int OpenScriptEditorForm(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
                         TSScriptObjects AScriptObjects, QString& ASourceCode);
