// The installed sheet services.
#include "query/sheetservices.h"

namespace {
TSSheetServices* InstalledServices = nullptr;
}

void SetSheetServices(TSSheetServices* AServices) { InstalledServices = AServices; }
TSSheetServices* SheetServices() { return InstalledServices; }
