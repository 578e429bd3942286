// The sheet report services of the printing library.
#include "printing/sheetreportservices.h"

#include "formats/customformfile.h"
#include "formats/printprefs.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "charts/chart.h"
#include "printing/chartreport.h"
#include "printing/gridreport.h"
#include "printing/printout.h"
#include "query/listsheet.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"
#include "repository/tagfilerecords.h"

namespace {

// The cast is unchecked, so whatever sits in SheetReport must be a TSResponseSheetReport, which is
// what both CreateSheetReport and AcquireSheetReport make. An empty SheetReport gives null.
TSResponseSheetReport* LiveSheetReportOf(const TSResponseSheet& ASheet) {
  return static_cast<TSResponseSheetReport*>(ASheet.SheetReport.get());
}

TSChart* ChartOfSheet(const TSResponseSheet& ASheet) { return dynamic_cast<TSChart*>(ASheet.Chart.get()); }

// A report record kept as read becomes the live report; false when the record does not
// read back, and the report then starts from its defaults.
bool ReadKeptSheetReport(const TSTagFileRecords& ARecords, TSResponseSheetReport& AReport) {
  TSClipboardFile image;
  // The records go through a temporary tag file so that the report's ordinary reading code can
  // take them. The file has to be set back to its start before the read.
  ARecords.WriteToTagFile(image, ResponseSheetReportFileTag);
  try {
    image.BeginOfFile();
    // An object that is found but read with errors counts as a failure too. AReport may then be
    // partly filled, so the caller must discard it.
    return image.NextTagFileObject(AReport) && !image.HasErrors();
  } catch (const std::exception&) {
    return false;
  }
}

class TSPrintingSheetReportServices : public TSSheetReportServices {
 public:
  std::unique_ptr<TSProtectedObject> CreateSheetReport(TSResponseSheet& ASheet) override {
    return std::make_unique<TSResponseSheetReport>(&ASheet);
  }

  TSReport* AcquireSheetReport(TSResponseSheet& ASheet) override {
    // A live report wins over kept records, so repeated calls return the same object and keep its
    // settings.
    if (TSResponseSheetReport* report = LiveSheetReportOf(ASheet)) return report;
    auto report = std::make_unique<TSResponseSheetReport>(&ASheet);
    if (!ASheet.SheetReportRecords || !ReadKeptSheetReport(*ASheet.SheetReportRecords, *report)) {
      // A new report, or one whose record does not read back: a fresh layout.
      report = std::make_unique<TSResponseSheetReport>(&ASheet);
      report->InitLayout();
    }
    // The records go once the report is settled, even when they failed to read back. From here on
    // the live report alone holds the settings.
    ASheet.SheetReportRecords.reset();
    ASheet.SheetReport = std::move(report);
    return LiveSheetReportOf(ASheet);
  }

  std::unique_ptr<TSProtectedObject> CreateListSheetReport(TSListSheet& ASheet, bool ASetDefault) override {
    auto report = std::make_unique<TSListSheetReport>(&ASheet);
    if (ASetDefault) report->InitLayout();
    return report;
  }

  // The chart owns its report; a sheet without a chart has none.
  TSReport* AcquireChartReport(TSResponseSheet& ASheet) override {
    TSChart* chart = ChartOfSheet(ASheet);
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide.
    return chart ? &::AcquireChartReport(*chart, true) : nullptr;
  }

  bool PrintReport(TSReport& AReport, const TSCustomFormFile& AFile) override {
    // Linking stands outside the try: an exception here reaches the caller, while one thrown by
    // Print is notified and becomes false.
    LinkReportToDocument(AReport, AFile);
    try {
      return AReport.Print();
    } catch (const std::exception& exception) {
      // A stop asked by the user (or a refused page count) ends the print silently.
      NotifyException(exception);
      return false;
    }
  }

  const TSProtectedObject* FindSheetReport(const TSResponseSheet& ASheet) const override {
    // Unlike AcquireSheetReport, this makes nothing: the result is null while the report exists
    // only as kept records.
    return ASheet.SheetReport.get();
  }

  const TSProtectedObject* FindChartReport(const TSResponseSheet& ASheet) const override {
    TSChart* chart = ChartOfSheet(ASheet);
    return chart ? ::FindChartReport(*chart) : nullptr;
  }

  void UnprepareReports(TSResponseSheet& ASheet) override {
    if (TSResponseSheetReport* report = LiveSheetReportOf(ASheet)) report->Unprepare();
    if (TSChart* chart = ChartOfSheet(ASheet))
      if (TSChartReport* report = ::FindChartReport(*chart)) report->Unprepare();
  }

  void ResetReportLayers(TSResponseSheet& ASheet, bool AInitLayout) override {
    TSResponseSheetReport* report = LiveSheetReportOf(ASheet);
    if (!report) return;
    // Passing false keeps the flags set layer by layer wherever the set still fits the sheet's
    // layer count.
    report->InitLayersFlags(false);
    if (AInitLayout) report->InitLayout();
  }
};

TSPrintingSheetReportServices PrintingSheetReportServices;

}  // namespace

void LinkReportToDocument(TSReport& AReport, const TSCustomFormFile& AFile) {
  AReport.AcquireObjects();
  TSPrintout& printout = AReport.Printout();
  // Emptied first, so a report linked to a second document keeps no texts of the first.
  printout.MergeTagStringProvider.Clear();
  AFile.InitMergeTagStringProvider(printout.MergeTagStringProvider);
  AReport.SetPrintPrefs(&AFile.GetPrintPrefs(AReport.Kind()));
}

void InstallSheetReportServices() { SetSheetReportServices(&PrintingSheetReportServices); }

void UninstallSheetReportServices() {
  // Withdraws only this library's own services; others installed in the meantime stay in place.
  if (SheetReportServices() == &PrintingSheetReportServices) SetSheetReportServices(nullptr);
}
