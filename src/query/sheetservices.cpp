// The installed sheet services.
#include "query/sheetservices.h"

namespace {
// Plain pointers that the setters overwrite without deleting the earlier object, so whoever
// installs services keeps them alive until replacing or removing them. Both getters return null
// before that.
TSSheetChartServices* InstalledChartServices = nullptr;
TSSheetReportServices* InstalledReportServices = nullptr;
}  // namespace

void SetSheetChartServices(TSSheetChartServices* AServices) { InstalledChartServices = AServices; }
TSSheetChartServices* SheetChartServices() { return InstalledChartServices; }
void SetSheetReportServices(TSSheetReportServices* AServices) { InstalledReportServices = AServices; }
TSSheetReportServices* SheetReportServices() { return InstalledReportServices; }
