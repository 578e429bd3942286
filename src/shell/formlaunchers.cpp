// The filter and script-editor routines over the launchers their libraries install.
#include "shell/formlaunchers.h"

#include "data/dataengine.h"
#include "foundation/messages.h"
#include "gui/dialogform.h"
#include "query/listdataengine.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "repository/value.h"

namespace {

// Both launchers start empty, and the routines below test for that before each use. The filter
// launcher is a plain pointer, so whoever installs it keeps it alive.
struct TSInstalledFormLaunchers {
  TSFilterFormLauncher* FilterForms = nullptr;
  TSScriptEditorLauncher ScriptEditor;
};

// Built at the first call, so a library can install its launcher however early its own start-up
// code runs.
TSInstalledFormLaunchers& InstalledFormLaunchers() {
  static TSInstalledFormLaunchers launchers;
  return launchers;
}

// The answer is 2, not 1, so callers that act only on 1 treat an absent dialog as a cancelled one.
int NotifyWindowNotInBuild(const QString& ACaption) {
  ShowEventMessage(WindowNotInBuildEventId, {ACaption}, false);
  return ModalResultCancel;
}

const QString ScalarFilterCaption = QStringLiteral("Filtro");
const QString ListFilterCaption = QStringLiteral("Filtro su elenco");
const QString ScriptEditorCaption = QStringLiteral("Impostazione script");

}  // namespace

void SetFilterFormLauncher(TSFilterFormLauncher* ALauncher) { InstalledFormLaunchers().FilterForms = ALauncher; }

int OpenFilterForm(TSCustomFormFile* AFile, TSRequest* ARequest, TSFilter& AFilter) {
  TSWaitScope wait(true);
  TSDataEngine* lookup = AcquireValueLookup(AFilter.GetValue());
  // The result of Open is not read here because the next line asks Opened again. A lookup that
  // fails to open, or opens with 0 rows, leads to the scalar dialog; one with 3 rows leads to the
  // list.
  if (lookup && !lookup->Opened()) lookup->Open();
  if (lookup && lookup->Opened() && lookup->RecordCount() > 0) return OpenListFilterForm(AFile, AFilter, *lookup);
  TSFilterFormLauncher* launcher = InstalledFormLaunchers().FilterForms;
  if (!launcher) return NotifyWindowNotInBuild(ScalarFilterCaption);
  return launcher->OpenScalarFilter(AFile, AFilter, ARequest);
}

int OpenListFilterForm(TSCustomFormFile* AFile, TSFilter& AFilter, TSDataEngine& AListDataEngine) {
  TSWaitScope wait(true);
  TSFilterFormLauncher* launcher = InstalledFormLaunchers().FilterForms;
  if (!launcher) return NotifyWindowNotInBuild(ListFilterCaption);
  return launcher->OpenListFilter(AFile, AFilter, AListDataEngine);
}

// Answers 0 when there is no scan to show, which differs from the 2 of a cancel or of an absent
// launcher.
int OpenScanForm(TSKernel& AKernel, TSFilter& AFilter) {
  TSWaitScope wait(true);
  TSValue* value = AFilter.GetValue();
  // Only a value whose entity is a level can have a scan; a missing value or any other entity ends
  // as a null level, and so as 0.
  auto* level = value ? dynamic_cast<TSLevelEntity*>(value->GetEntity()) : nullptr;
  TSDataEngine* scan = level ? AcquireScan(&AKernel, level) : nullptr;
  if (!scan) return 0;
  if (!scan->Opened() && !scan->Open()) return 0;
  // No document is passed, which is what asks the launcher for the compact list.
  return OpenListFilterForm(nullptr, AFilter, *scan);
}

void SetScriptEditorLauncher(TSScriptEditorLauncher ALauncher) {
  InstalledFormLaunchers().ScriptEditor = std::move(ALauncher);
}

int OpenScriptEditorForm(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
                         TSScriptObjects AScriptObjects, QWidget* AControl) {
  QString source = ScriptControlText(AControl);
  // The QString argument selects the overload below, which does the launching; this one only moves
  // text between the control and the editor.
  const int result = OpenScriptEditorForm(AScript, AScriptStack, ACaptionObject, AScriptObjects, source);
  if (result == 1) SetScriptControlText(AControl, source);
  return result;
}

int OpenScriptEditorForm(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
                         TSScriptObjects AScriptObjects, QString& ASourceCode) {
  TSWaitScope wait(true);
  const TSScriptEditorLauncher& launcher = InstalledFormLaunchers().ScriptEditor;
  if (!launcher) return NotifyWindowNotInBuild(ScriptEditorCaption);
  // The editor works on a copy, so text changed and then cancelled never reaches the caller's
  // source.
  QString source = ASourceCode;
  const int result = launcher(AScript, AScriptStack, ACaptionObject, AScriptObjects, source);
  if (result == 1) ASourceCode = source;
  return result;
}
