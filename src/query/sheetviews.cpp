// The installed watcher of the sheets' views.
#include "query/sheetviews.h"

namespace {

// Returning a reference to the pointer lets the setter and the getter share one slot. It starts as
// nullptr, so both notifications below do nothing until a watcher is installed.
TSSheetViewsWatcher*& InstalledSheetViewsWatcher() {
  static TSSheetViewsWatcher* watcher = nullptr;
  return watcher;
}

}  // namespace

void SetSheetViewsWatcher(TSSheetViewsWatcher* AWatcher) { InstalledSheetViewsWatcher() = AWatcher; }

TSSheetViewsWatcher* SheetViewsWatcher() { return InstalledSheetViewsWatcher(); }

void ReleaseSheetViews(TSSheet& ASheet) {
  if (TSSheetViewsWatcher* watcher = SheetViewsWatcher()) watcher->SheetClosing(ASheet);
}

void SheetReadEnded(TSSheet& ASheet) {
  if (TSSheetViewsWatcher* watcher = SheetViewsWatcher()) watcher->SheetReadEnded(ASheet);
}
