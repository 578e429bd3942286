// What query documents need of the chart and printing libraries, which stand above the
// query model and install their part: the chart's (whether a sheet's chart is open) and the
// reports' (a sheet's reports and their printing). Without them a document has no reports
// and prints nothing.
#pragma once

#include <QtGlobal>

#include <memory>

#include "foundation/object.h"

class TSCustomFormFile;
class TSReport;
class TSResponseSheet;

class TSSheetChartServices {
 public:
  virtual ~TSSheetChartServices() = default;
  // The sheet is in chart mode and its chart is opened.
  virtual bool HasOpenedChart(const TSResponseSheet& ASheet) const = 0;
  // A new chart for the sheet, which the sheet owns; nullptr when none can be made.
  virtual std::unique_ptr<TSObject> CreateChart(TSResponseSheet& ASheet) {
    Q_UNUSED(ASheet);
    return nullptr;
  }
  // After the sheet opened: the chart's layout gets a buffer per layer and the chart opens.
  virtual void OpenChart(TSResponseSheet& ASheet) { Q_UNUSED(ASheet); }
  virtual void CloseChart(TSResponseSheet& ASheet) { Q_UNUSED(ASheet); }
};

class TSSheetReportServices {
 public:
  virtual ~TSSheetReportServices() = default;
  // The sheet report of the sheet, made on demand (not owned).
  virtual TSReport* AcquireSheetReport(TSResponseSheet& ASheet) = 0;
  // The chart report of the sheet's chart, made on demand (not owned).
  virtual TSReport* AcquireChartReport(TSResponseSheet& ASheet) = 0;
  // Acquires the report's objects, fills its printout's merge tags from the document
  // (InitMergeTagStringProvider), gives it the document's print preferences of the
  // report's own kind and prints it; true when printed.
  virtual bool PrintReport(TSReport& AReport, const TSCustomFormFile& AFile) = 0;
  // Unprepares the sheet's chart report and sheet report where they exist.
  virtual void UnprepareReports(TSResponseSheet& ASheet) { Q_UNUSED(ASheet); }
};

// The installed services (not owned); nullptr removes them.
void SetSheetChartServices(TSSheetChartServices* AServices);
TSSheetChartServices* SheetChartServices();
void SetSheetReportServices(TSSheetReportServices* AServices);
TSSheetReportServices* SheetReportServices();
