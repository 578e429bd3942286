// The printing commands of the main window and the print preview's application side.
#include "shell/printcommands.h"

#include <QFileInfo>

#include "formats/customformfile.h"
#include "formats/printerdevice.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "gui/dialogform.h"
#include "gui/form.h"
#include "printing/report.h"
#include "shell/customform.h"
#include "shell/formlaunchers.h"
#include "shell/printarea.h"
#include "shell/printpropertiesform.h"

namespace {

// No PDF writer in this build.
constexpr int PdfWriterMissingEventId = 9930;
// What the status bar says while the preview prepares.
constexpr int OpeningPreviewEventId = 6548;

TSReportPropertiesLauncher& InstalledReportPropertiesLauncher() {
  static TSReportPropertiesLauncher launcher;
  return launcher;
}

TSReportPDFExporter& InstalledReportPDFExporter() {
  static TSReportPDFExporter exporter;
  return exporter;
}

}  // namespace

void SetReportPropertiesLauncher(TSReportPropertiesLauncher ALauncher) {
  InstalledReportPropertiesLauncher() = std::move(ALauncher);
}

int OpenReportPropertiesForm(TSCustomFormFile* AFile, TSReport* AReport) {
  if (!AReport) return TSModalResult::mrCancel;
  if (const TSReportPropertiesLauncher launcher = InstalledReportPropertiesLauncher()) {
    const TSWaitScope wait(true);
    const int result = launcher(AFile, AReport);
    // The report is part of its document: settings changed by OK must be saved with it,
    // whichever window opened the dialog.
    if (result == TSModalResult::mrOk && AFile) AFile->SetModified(true);
    return result;
  }
  ShowEventMessage(WindowNotInBuildEventId, {ReportPropertiesCaption(AReport->Kind())}, false);
  return TSModalResult::mrCancel;
}

void SetReportPDFExporter(TSReportPDFExporter AExporter) { InstalledReportPDFExporter() = std::move(AExporter); }

bool SavePDFPrintout(TSCustomFormFile* AFile, TSReport* AReport) {
  if (!AFile || !AReport) return false;
  const TSReportPDFExporter exporter = InstalledReportPDFExporter();
  if (!exporter) {
    ShowEventMessage(PdfWriterMissingEventId, {}, false);
    return false;
  }
  QString name = ProposedFileName(AReport->Title(), {});
  const QString folder = UserPrefs() ? UserPrefs()->FilePrefs.CustomFilesInitialDir() : QString();
  if (!RunSaveDialog(name, folder, QStringLiteral("pdf"), QStringLiteral("File Adobe Acrobat (*.pdf)|*.pdf")) ||
      name.isEmpty())
    return false;
  // The extension rule is applied once, here, to the name the user chose: it ends with
  // ".pdf", added unless it is there already, and dots within the name stay ("Vendite
  // 31.12.2011"). The writer receives the whole name, whose extension it keeps.
  const QLatin1String extension(".pdf");
  const QString written =
      (name.endsWith(extension, Qt::CaseInsensitive) ? name.chopped(extension.size()) : name) + extension;
  // The dialog asked about replacing the name typed, not the one written.
  if (written != name && QFileInfo::exists(written) &&
      ShowEventMessage(7115, {written}, false) != TSMsgAnswer::Yes)
    return false;
  const QFileInfo chosen(written);
  const TSWaitScope wait(true);
  return exporter(*AFile, *AReport, chosen.absolutePath(), chosen.fileName());
}

bool PrintPrintout(TSCustomFormFile& AFile, TSReportKind AKind) {
  const TSWaitScope wait(true);
  return AFile.Print(AKind, TSOpenMode::omView);
}

void PrintPrintoutWithDialog(TSCustomFormFile& AFile, TSReportKind AKind) {
  const TSWaitScope wait(true);
  if (&GetPrintoutDevice() == &GlobalPrinterDevice()) {
    TfrmPrintProperties dialog;
    const int result = dialog.Open(AFile, AKind);
    if (result == TSModalResult::mrOk || result == TSModalResult::mrIgnore) PrintPrintout(AFile, AKind);
    return;
  }
  SavePDFPrintout(&AFile, AFile.GetCurrentReport(AKind));
}

int PreviewPrintout(QWidget* AForm, TSCustomFormFile& AFile, TSReportKind AKind) {
  const TSWaitScope wait(true);
  NotifyStatus(OpeningPreviewEventId);
  TSReport* report = AFile.GetCurrentReport(AKind);
  if (!report) return TSModalResult::mrIgnore;
  return PrintPreviewForm().Open(AForm, &AFile, report);
}

int TSApplicationPrintPreviewShell::OpenReportPropertiesForm(TSCustomFormFile* AFile, TSReport* AReport) {
  return ::OpenReportPropertiesForm(AFile, AReport);
}

bool TSApplicationPrintPreviewShell::SavePDFPrintout(TSCustomFormFile* AFile, TSReport* AReport) {
  return ::SavePDFPrintout(AFile, AReport);
}
