// TSSheetServices: what query documents need of the sheet, chart and printing libraries,
// which stand above the query model: the reports of a response sheet and their printing,
// a sheet's marks and the file its scripts name. Those libraries install it; without it a
// document has no reports and prints nothing.
#pragma once

class TSCustomFormFile;
class TSReport;
class TSResponseSheet;

class TSSheetServices {
 public:
  virtual ~TSSheetServices() = default;
  // The sheet report of the sheet, made on demand (not owned).
  virtual TSReport* AcquireSheetReport(TSResponseSheet& ASheet) = 0;
  // The chart report of the sheet's chart, made on demand (not owned).
  virtual TSReport* AcquireChartReport(TSResponseSheet& ASheet) = 0;
  // The sheet is in shelf mode.
  virtual bool IsInShelfMode(const TSResponseSheet& ASheet) const = 0;
  // The sheet is in chart mode and its chart is opened.
  virtual bool HasOpenedChart(const TSResponseSheet& ASheet) const = 0;
  // Before a sheet opened only to be printed: it links its displays and places its objects.
  virtual void PrepareForPrint(TSResponseSheet& ASheet) = 0;
  // Acquires the report's objects, fills its printout's merge tags from the document
  // (InitMergeTagStringProvider), gives it the document's print preferences of the
  // report's own kind and prints it; true when printed.
  virtual bool PrintReport(TSReport& AReport, const TSCustomFormFile& AFile) = 0;
  // The sheet's marks buffer keeps the current marks.
  virtual void SaveMarks(TSResponseSheet& ASheet) = 0;
  // The sheet's scripts name AFile as their file.
  virtual void SetScriptFile(TSResponseSheet& ASheet, TSCustomFormFile* AFile) = 0;
};

// The installed services (not owned); nullptr removes them.
void SetSheetServices(TSSheetServices* AServices);
TSSheetServices* SheetServices();
