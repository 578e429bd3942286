// TSChartReport, the report of a response sheet's chart: the chart printout look and the
// chart report format it prints with, their file form, and fitting the paper orientation,
// the graph width and the header columns of the higher levels to the device.
#pragma once

#include <memory>

#include "printing/sheetreport.h"

class TSChart;
class TSChartPrintout;
class TSChartPrintoutLook;
class TSChartReportFormat;
class TSResponseSheet;

inline constexpr int ChartReportChartPrintoutLookFileTag = 237;
inline constexpr int ChartReportChartReportFormatFileTag = 238;

class TSChartReport : public TSSheetReport {
  TS_TAGFILE_CLASS(TSChartReport, TSSheetReport)

 public:
  explicit TSChartReport(TSObject* AOwner = nullptr);
  ~TSChartReport() override;

  std::unique_ptr<TSChartPrintoutLook> ChartPrintoutLook;
  std::unique_ptr<TSChartReportFormat> ChartReportFormat;

  // The owner, as a response sheet, and its chart.
  TSResponseSheet* GetResponseSheet() const;
  TSChart* GetChart() const;
  TSChartPrintout& ChartPrintout();

  QString ClassCaption() const override { return QStringLiteral("Report grafico"); }
  int ProtectionImageIndex() const override { return 5; }
  TSReportKind Kind() const override { return TSReportKind::rkChart; }
  bool CanPrintBanner() const override { return true; }
  void AcquireObjects() override;
  // The sheet report's part, then the orientation, the graph width and the header columns
  // of the higher levels chosen for the device. A failure while fitting shows message 9543,
  // unprepares the report and raises the silent abort.
  void PrepareForDevice() override;

  // Each answers the existing object, or makes it (with the user's defaults when asked).
  TSChartPrintoutLook& AcquireChartPrintoutLook(bool ASetDefault);
  TSChartReportFormat& AcquireChartReportFormat(bool ASetDefault);

 protected:
  std::unique_ptr<TSPrintout> AcquirePrintout() override;
  // The chart report's fit descends from step 3 whatever the sheet format minimizes.
  int AutomaticFontSizeAdjustment(const TSSheetPrintoutFormatOptions&) const override { return 3; }
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// The chart's report, nullptr while it has none.
TSChartReport* FindChartReport(TSChart& AChart);
// The chart's report, made on demand (with the report's defaults when asked).
TSChartReport& AcquireChartReport(TSChart& AChart, bool ASetDefault);
