// The main window's printing commands: the settings dialog of a report kind, the preview,
// printing with the print dialog, and saving a printout as PDF when no printer can print.
// The report dialogs and the PDF writer live in libraries above the shell, which install
// their launchers when the program starts.
#pragma once

#include <QString>

#include <functional>

#include "foundation/types.h"
#include "shell/printpreview.h"

class QWidget;
class TSCustomFormFile;
class TSReport;

// The caption of the settings dialog of a report kind.
QString ReportPropertiesCaption(TSReportKind AKind);

// The settings dialog of the report's kind for the document; its modal result. Without an
// installed dialog: 9950 with the dialog's caption, Cancel.
using TSReportPropertiesLauncher = std::function<int(TSCustomFormFile* AFile, TSReport* AReport)>;
void SetReportPropertiesLauncher(TSReportPropertiesLauncher ALauncher);
int OpenReportPropertiesForm(TSCustomFormFile* AFile, TSReport* AReport);

// Writes the document's report as a PDF file named AFileName (with its ".pdf" extension)
// in AFolder with default export settings; true when it was written.
using TSReportPDFExporter = std::function<bool(TSCustomFormFile& AFile, TSReport& AReport, const QString& AFolder,
                                               const QString& AFileName)>;
void SetReportPDFExporter(TSReportPDFExporter AExporter);
// Asks for a PDF file (the report's title proposed, in the documents' initial folder) and
// writes the report there; false when cancelled or when nothing was written (9930 without
// a PDF writer).
bool SavePDFPrintout(TSCustomFormFile* AFile, TSReport* AReport);

// Prints the document's reports of the kind within a wait level.
bool PrintPrintout(TSCustomFormFile& AFile, TSReportKind AKind);
// The print command: with a printer that can print, the print dialog and, on Ok or Ignore,
// the print; without one, the current report of the kind saved as PDF.
void PrintPrintoutWithDialog(TSCustomFormFile& AFile, TSReportKind AKind);
// The preview command: the program's one preview window for the document's current report
// of the kind, for AForm (which gets the print request); the preview's modal result.
int PreviewPrintout(QWidget* AForm, TSCustomFormFile& AFile, TSReportKind AKind);

// What the print preview asks of the application.
class TSApplicationPrintPreviewShell : public TSPrintPreviewShell {
 public:
  int OpenReportPropertiesForm(TSCustomFormFile* AFile, TSReport* AReport) override;
  bool SavePDFPrintout(TSCustomFormFile* AFile, TSReport* AReport) override;
};
