// The export and send routines over the launchers the dialogs library installs.
#include "shell/exportlaunchers.h"

#include "formats/customformfile.h"
#include "foundation/messages.h"
#include "gui/dialogform.h"
#include "shell/formlaunchers.h"

namespace {

// Keeps one launcher for each dialog in a record shared by the whole program, and puts the same
// steps before both: a wait level, the permission check, then the installed launcher, or a message
// and Cancel when there is none.
struct TSInstalledExportLaunchers {
  TSExportPropertiesLauncher ExportProperties;
  TSSendToSpreadsheetLauncher SendToSpreadsheet;
};

// The local static is built on first use, so a launcher can be installed even during another
// unit's static initialisation.
TSInstalledExportLaunchers& InstalledExportLaunchers() {
  static TSInstalledExportLaunchers launchers;
  return launchers;
}

int NotifyExportWindowNotInBuild(const QString& ACaption) {
  ShowEventMessage(WindowNotInBuildEventId, {ACaption}, false);
  return ModalResultCancel;
}

}  // namespace

void SetExportPropertiesLauncher(TSExportPropertiesLauncher ALauncher) {
  InstalledExportLaunchers().ExportProperties = std::move(ALauncher);
}

void SetSendToSpreadsheetLauncher(TSSendToSpreadsheetLauncher ALauncher) {
  InstalledExportLaunchers().SendToSpreadsheet = std::move(ALauncher);
}

bool CheckExportPermission(const TSCustomFormFile* AFile) {
  // The null test comes first: a sheet without a document is allowed, and there is no object to
  // ask.
  if (!AFile || AFile->HasPermission(TSPermission::peExport)) return true;
  ShowEventMessage(9962, {}, false);
  return false;
}

int OpenExportPropertiesForm(TSCustomFormFile* AFile, TSSheet& ASheet, TSTeeChart* ATeeChart, TSReport* AReport) {
  const TSWaitScope wait(true);
  if (!CheckExportPermission(AFile)) return ModalResultCancel;
  // An empty std::function tests false, and calling it would throw std::bad_function_call, so the
  // test must stay before the call.
  const TSExportPropertiesLauncher& launcher = InstalledExportLaunchers().ExportProperties;
  if (!launcher) return NotifyExportWindowNotInBuild(QStringLiteral("Esporta"));
  return launcher(AFile, ASheet, ATeeChart, AReport);
}

int OpenSendToSpreadsheetForm(TSCustomFormFile* AFile, TSSheet& ASheet) {
  const TSWaitScope wait(true);
  if (!CheckExportPermission(AFile)) return ModalResultCancel;
  const TSSendToSpreadsheetLauncher& launcher = InstalledExportLaunchers().SendToSpreadsheet;
  if (!launcher) return NotifyExportWindowNotInBuild(QStringLiteral("Invia ad Excel"));
  return launcher(AFile, ASheet);
}
