// The installed answer of the GUI to a pagination's page-start check.
#include "foundation/printoutabort.h"

namespace {
TSPrintoutAbortUI* InstalledPrintoutAbortUI = nullptr;
}  // namespace

void SetPrintoutAbortUI(TSPrintoutAbortUI* AUI) { InstalledPrintoutAbortUI = AUI; }

TSPrintoutAbortUI* PrintoutAbortUI() { return InstalledPrintoutAbortUI; }

TSPaginationScope::TSPaginationScope() : FUI(InstalledPrintoutAbortUI) {
  if (FUI) FUI->PaginationBegun();
}

TSPaginationScope::~TSPaginationScope() {
  if (FUI) FUI->PaginationEnded();
}
