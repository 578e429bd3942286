// TSChartReport: its look and format, their file form, and the chart the report belongs
// to. Fitting the report to a device is in chartreportfit.cpp.
#include "printing/chartreport.h"

#include "charts/chart.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/printoutprefs.h"
#include "formats/userprefs.h"
#include "foundation/tagfile.h"
#include "printing/chartprintout.h"
#include "query/responsesheet.h"

TS_REGISTER_TAGFILE_CLASS(TSChartReport);

TSChartReport::TSChartReport(TSObject* AOwner) : TSSheetReport(AOwner) {}

TSChartReport::~TSChartReport() = default;

// Answers nullptr if the report has no owner or one of another class, and GetChart passes that on.
TSResponseSheet* TSChartReport::GetResponseSheet() const { return dynamic_cast<TSResponseSheet*>(Owner); }

// The leading colons are needed: inside the class, the plain name would find this member, which
// takes no argument.
TSChart* TSChartReport::GetChart() const {
  const TSResponseSheet* sheet = GetResponseSheet();
  return sheet ? ::GetChart(*sheet) : nullptr;
}

// The unchecked cast relies on AcquirePrintout making a TSChartPrintout; an override that made
// another class would break it.
TSChartPrintout& TSChartReport::ChartPrintout() { return static_cast<TSChartPrintout&>(Printout()); }

// ASetDefault matters only when the look is made. Once it exists, a later call with true does not
// apply the user's defaults. Without user preferences the look keeps its constructed values.
TSChartPrintoutLook& TSChartReport::AcquireChartPrintoutLook(bool ASetDefault) {
  if (!ChartPrintoutLook) {
    ChartPrintoutLook = std::make_unique<TSChartPrintoutLook>();
    if (ASetDefault)
      if (const TSUserPrefs* prefs = UserPrefs()) ChartPrintoutLook->Assign(&prefs->ChartReportPrefs.ChartPrintoutLook);
  }
  return *ChartPrintoutLook;
}

// Follows the same rule as the look: defaults are applied once, on creation.
TSChartReportFormat& TSChartReport::AcquireChartReportFormat(bool ASetDefault) {
  if (!ChartReportFormat) {
    ChartReportFormat = std::make_unique<TSChartReportFormat>();
    if (ASetDefault)
      if (const TSUserPrefs* prefs = UserPrefs()) ChartReportFormat->Assign(&prefs->ChartReportPrefs.ChartReportFormat);
  }
  return *ChartReportFormat;
}

// Objects already read from a file are kept as they are; only missing ones are made with the
// user's defaults.
void TSChartReport::AcquireObjects() {
  TSSheetReport::AcquireObjects();
  AcquireChartPrintoutLook(true);
  AcquireChartReportFormat(true);
}

std::unique_ptr<TSPrintout> TSChartReport::AcquirePrintout() {
  return std::make_unique<TSChartPrintout>(this, GetSheet());
}

bool TSChartReport::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  // Older files stored only what differed from the user's defaults.
  const bool setDefault = ATagFile.FileFormatVersion() < ReportDefaultsVersion;
  // For older files the defaults go in before the stored object is read over them.
  switch (AFileTag) {
    case ChartReportChartPrintoutLookFileTag:
      ATagFile.NextTagFileObject(AcquireChartPrintoutLook(setDefault));
      return true;
    case ChartReportChartReportFormatFileTag:
      ATagFile.NextTagFileObject(AcquireChartReportFormat(setDefault));
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSChartReport::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(ChartReportChartPrintoutLookFileTag, ChartPrintoutLook.get());
  ATagFile.AppendTagFileObject(ChartReportChartReportFormatFileTag, ChartReportFormat.get());
  inherited::WriteTags(ATagFile);
}

// ---- the chart's report

TSChartReport* FindChartReport(TSChart& AChart) { return dynamic_cast<TSChartReport*>(AChart.ChartReport.get()); }

// A report of another class counts as none and is replaced. The layout is initialized before the
// chart takes the report over, so FindChartReport does not find it until then.
TSChartReport& AcquireChartReport(TSChart& AChart, bool ASetDefault) {
  if (TSChartReport* report = FindChartReport(AChart)) return *report;
  auto report = std::make_unique<TSChartReport>(AChart.ResponseSheet());
  if (ASetDefault) report->InitLayout();
  AChart.ChartReport = std::move(report);
  return static_cast<TSChartReport&>(*AChart.ChartReport);
}
