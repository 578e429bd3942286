// The report tasks, installed.
#include "export/reporttasks.h"

#include "export/exporttask.h"
#include "export/reportpdfexport.h"
#include "export/reportprint.h"
#include "printing/printtask.h"
#include "query/task.h"

namespace {

// The print task of a report's print: the task window runs PrintReportTask on its inputs.
class TSReportPrintTask : public TSPrintTask {
 public:
  // Copies the print settings from this shared object into inputs that live only for the call; the
  // other inputs keep their defaults.
  int Open(TSTaskKind AKind) override {
    TSTaskInputs inputs;
    inputs.Copies = Copies;
    inputs.FirstPageIndex = FirstPageIndex;
    inputs.LastPageIndex = LastPageIndex;
    inputs.Report = Report;
    return OpenTask(AKind, inputs);
  }
};

// Static, because SetPrintTask is given its address and the object must outlive the installation.
TSReportPrintTask ReportPrintTask;

bool ExportReportPdfTask(TSTaskInputs& AInputs, TSExportKind, TSExportPrefs& APrefs) {
  // Both are dereferenced below, so the export is refused when either is missing.
  if (!AInputs.Report || !AInputs.CustomFormFile) return false;
  return ExportReportToPDF(*AInputs.CustomFormFile, *AInputs.Report, AInputs.ExportFolderPath,
                           AInputs.ExportFileName, APrefs);
}

}  // namespace

void InstallReportTasks() {
  SetPrintTask(&ReportPrintTask);
  SetTaskFunction(TSTaskKind::tkPrintReport, &PrintReportTask);
  SetExportFunction(TSExportKind::ekPDF, &ExportReportPdfTask);
}

void UninstallReportTasks() {
  // A print task that someone else has set since stays; the two function slots are cleared without
  // such a check.
  if (PrintTask() == &ReportPrintTask) SetPrintTask(nullptr);
  SetTaskFunction(TSTaskKind::tkPrintReport, nullptr);
  SetExportFunction(TSExportKind::ekPDF, nullptr);
}
