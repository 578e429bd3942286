#include "programservices.h"

#include "data/enginechoice.h"
#include "designer/pageframehost.h"
#include "designer/responseframe.h"
#include "dialogs/installdialogs.h"
#include "export/packageassembly.h"
#include "export/reportpdfexport.h"
#include "export/reporttasks.h"
#include "formats/exportprefs.h"
#include "gui/messagebox.h"
#include "legacy/legacyconnections.h"
#include "legacy/legacyfile.h"
#include "printing/sheetreportservices.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "scripting/scripter.h"
#include "shell/connectionforms.h"
#include "shell/printcommands.h"

void InstallProgramServices() {
  InstallDataAccess();
  InstallDisplays();
  // Facts, themes and templates open with their kernels and refresh their data ranges.
  InstallKernelObjectModel();
  // The previous version's query and package files open as current documents.
  InstallLegacyFiles();
  // Captions, titles and headers that begin with "=" run on the program's own scripter.
  InstallScripting();
  // Response sheets make, keep and print their reports through the printing library.
  InstallSheetReportServices();
  // Reports print and export as PDF through the task window.
  InstallReportTasks();
  // Without a printer, the print commands save the report as PDF with default settings.
  SetReportPDFExporter([](TSCustomFormFile& AFile, TSReport& AReport, const QString& AFolder, const QString& AName) {
    TSExportPrefs prefs;
    return ExportReportToPDF(AFile, AReport, AFolder, AName, prefs);
  });
  // The pages of query documents read the user's options and the main window's work area.
  InstallDesigner();
  // Packages are assembled from queries: when an opened one is saved, and when its window
  // refreshes it.
  InstallPackageAssembly();
  SetPackageContentBuilder(&BuildPackageContent);
  // The settings dialogs and style editors.
  InstallDialogs();
  // The connection list imports the previous version's connections.
  SetConnectionImport(&ImportLegacyConnections);
  InstallGuiMessageServices();
}
