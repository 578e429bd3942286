// A chart report over the chart sheet of the chart tests (a totals layer, four masters with
// 3, 1, 3 and 1 details, one quantity series as bars), prepared on a test device, and a
// compact text of the seeds its printout records.
#pragma once

#include <QStringList>

#include "chartsheetfixture.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/printoutprefs.h"
#include "formats/printprefs.h"
#include "printing/chartprintout.h"
#include "printing/chartreport.h"
#include "printingfixture.h"

namespace ulmaro::test {

// A test device of a chosen paper (portrait, millimetres).
class TSChartPaperDevice : public TestDevice {
 public:
  TSChartPaperDevice(int APixelsPerInch, float AWidth, float AHeight)
      : TestDevice(APixelsPerInch), FWidth(AWidth), FHeight(AHeight) {}
  void GetPortraitPaperSizes(float& AWidth, float& AHeight) const override {
    AWidth = FWidth;
    AHeight = FHeight;
  }

 private:
  float FWidth, FHeight;
};

struct TSChartReportOnSheet {
  explicit TSChartReportOnSheet(TSChartKind AKind = TSChartKind::ckVertical,
                                const std::vector<TSLevelRow>& ARows = FourMasters())
      : Fixture({{0, TSSectionKind::sckPrimary, 0, 0}}, {nullptr}, ARows) {
    Opened = Fixture.Loaded && Fixture.Open();
    if (!Opened) return;
    Fixture.Refresh();
    TSChart& chart = Fixture.Chart(AKind);
    Fixture.ShowSeries(Fixture.Series(0, 0), 0);
    chart.UpdateChartSerieses(Fixture.TeeChart);
    Report = &AcquireChartReport(chart, true);
    Report->AcquireObjects();
    Report->InitLayersFlags(true);
    Report->AcquirePrintoutPrefs(true).Options.Exclude(TSPrintoutPrefsOption::ppoPrintHigherLevels);
    Report->ChartReportFormat->GraphPageSize = QSize(2, 2);
    Report->ChartReportFormat->InternalMargin = 0;
  }
  TSChartPrintout& Printout() { return Report->ChartPrintout(); }
  // Prepares the report for the device as printing does, without paginating.
  TSChartPrintout& Prepare(TSPrintoutDevice& ADevice) {
    ADevice.LinkPrintAreaPrefs(&Report->AcquirePrintAreaPrefs(true));
    Printout().PrintoutDevice = &ADevice;
    Report->PrepareForDevice();
    Printout().CalculatePrintArea();
    return Printout();
  }
  // At most AItems items per chart page.
  void SetChartPageSize(int AItems) {
    TSChartLayout& layout = Report->ChartReportFormat->ChartLayout;
    layout.Options.Include(TSChartLayoutOption::cloCustomChartPageSize);
    layout.ChartPageSize = AItems;
  }

  TSChartSheetFixture Fixture;
  bool Opened = false;
  TSChartReport* Report = nullptr;
};

// "L2 spsBody [0,2,0] s0 g4": the seed's layer, step, row indexes, start index and graphs.
inline QStringList ChartSeedTexts(const TSPrintout& APrintout) {
  QStringList texts;
  for (const auto& item : APrintout.PrintoutSeeds) {
    const auto& seed = static_cast<const TSChartPrintoutSeed&>(*item);
    QStringList rows;
    for (qint32 r : seed.RowIndexes) rows << QString::number(r);
    texts << QStringLiteral("L%1 %2 [%3] s%4 g%5")
                 .arg(seed.LayerId)
                 .arg(EnumName(seed.SheetPrintoutStep), rows.join(u','))
                 .arg(seed.StartIndex)
                 .arg(seed.GraphCount);
  }
  return texts;
}

}  // namespace ulmaro::test
