// What query documents need of the chart and printing libraries, which stand above the
// query model and install their part: the chart's (whether a sheet's chart is open) and the
// reports' (a sheet's reports and their printing). Without them a document has no reports
// and prints nothing.
#pragma once

#include <QtGlobal>

#include <memory>

#include "query/protectedobject.h"

class TSCustomFormFile;
class TSListSheet;
class TSReport;
class TSResponseSheet;
class TSTagFile;

class TSSheetChartServices {
 public:
  virtual ~TSSheetChartServices() = default;
  // The sheet is in chart mode and its chart is opened.
  virtual bool HasOpenedChart(const TSResponseSheet& ASheet) const = 0;
  // A new chart of the sheet, for the sheet to own.
  virtual std::unique_ptr<TSProtectedObject> CreateChart(TSResponseSheet& ASheet) = 0;
  // Reads one of the chart's records that older files kept in the sheet's own record (the
  // chart layout, the chart report) into the chart; the record's tag has just been read.
  virtual void ReadLegacyChartRecord(TSProtectedObject& AChart, TSTagFile& ATagFile, int ASheetFileTag) = 0;
  // After the sheet opened: the chart's layout gets a buffer per layer and the chart opens.
  virtual void OpenChart(TSResponseSheet& ASheet) = 0;
};

class TSSheetReportServices {
 public:
  virtual ~TSSheetReportServices() = default;
  // A new, empty sheet report for the sheet to own: a file's report record is read into it.
  // Without one the sheet keeps the record as read and writes it back unchanged.
  virtual std::unique_ptr<TSProtectedObject> CreateSheetReport(TSResponseSheet& ASheet) {
    Q_UNUSED(ASheet);
    return nullptr;
  }
  // The sheet report of the sheet, made on demand and owned by the sheet.
  virtual TSReport* AcquireSheetReport(TSResponseSheet& ASheet) = 0;
  // A new list-sheet report for the list sheet to own; with ASetDefault in its default
  // layout. Without the printing library a list sheet has no report.
  virtual std::unique_ptr<TSProtectedObject> CreateListSheetReport(TSListSheet& ASheet, bool ASetDefault) {
    Q_UNUSED(ASheet);
    Q_UNUSED(ASetDefault);
    return nullptr;
  }
  // The chart report of the sheet's chart, made on demand (not owned).
  virtual TSReport* AcquireChartReport(TSResponseSheet& ASheet) = 0;
  // Acquires the report's objects, fills its printout's merge tags from the document
  // (InitMergeTagStringProvider), gives it the document's print preferences of the
  // report's own kind and prints it; true when printed.
  virtual bool PrintReport(TSReport& AReport, const TSCustomFormFile& AFile) = 0;
  // The sheet's sheet report and its chart's chart report when they exist (nothing is
  // made); what protects them protects the sheet's view.
  virtual const TSProtectedObject* FindSheetReport(const TSResponseSheet& ASheet) const {
    Q_UNUSED(ASheet);
    return nullptr;
  }
  virtual const TSProtectedObject* FindChartReport(const TSResponseSheet& ASheet) const {
    Q_UNUSED(ASheet);
    return nullptr;
  }
  // Unprepares the sheet's chart report and sheet report where they exist.
  virtual void UnprepareReports(TSResponseSheet& ASheet) { Q_UNUSED(ASheet); }
  // The sheet opened with layers that may have changed: the existing reports size their
  // per-layer flags again and, with AInitLayout (the sheet's levels changed), start from a
  // fresh layout.
  virtual void ResetReportLayers(TSResponseSheet& ASheet, bool AInitLayout) {
    Q_UNUSED(ASheet);
    Q_UNUSED(AInitLayout);
  }
};

// The installed services (not owned); nullptr removes them.
void SetSheetChartServices(TSSheetChartServices* AServices);
TSSheetChartServices* SheetChartServices();
void SetSheetReportServices(TSSheetReportServices* AServices);
TSSheetReportServices* SheetReportServices();
