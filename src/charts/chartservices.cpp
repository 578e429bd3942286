// The sheet services of the chart library.
#include "charts/chartservices.h"

#include "charts/chart.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"

namespace {
// Ties the sheet's chart services to TSChart through one static object that holds no state of its
// own. CreateChart just constructs the chart and hands over its ownership; OpenChart works on the
// chart held in ASheet.Chart.
class TSChartSheetServices : public TSSheetChartServices {
 public:
  bool HasOpenedChart(const TSResponseSheet& ASheet) const override {
    const TSChart* chart = GetChart(ASheet);
    return chart && ASheet.SheetModes.Contains(TSSheetMode::smChart) && chart->States.Contains(TSObjectState::osOpened);
  }

  std::unique_ptr<TSProtectedObject> CreateChart(TSResponseSheet& ASheet) override {
    return std::make_unique<TSChart>(&ASheet);
  }

  void OpenChart(TSResponseSheet& ASheet) override {
    auto* chart = static_cast<TSChart*>(ASheet.Chart.get());
    if (!chart) return;
    // The layout is created if need be and its buffers sized to the sheet's layers before the
    // chart opens.
    chart->AcquireChartLayout(true)->InitChartLayoutBuffers(int(ASheet.Layers.size()));
    chart->Open();
  }

  void ReadLegacyChartRecord(TSProtectedObject& AChart, TSTagFile& ATagFile, int ASheetFileTag) override {
    static_cast<TSChart&>(AChart).ReadLegacySheetRecord(ATagFile, ASheetFileTag);
  }
};

TSChartSheetServices ChartSheetServices;
}  // namespace

void InstallChartServices() { SetSheetChartServices(&ChartSheetServices); }

void UninstallChartServices() {
  // Services that another caller has set since then stay in place.
  if (SheetChartServices() == &ChartSheetServices) SetSheetChartServices(nullptr);
}
