// The installed data-access interface.
#include "data/dataaccessui.h"

#include <atomic>

namespace {
// Holds one process-wide interface pointer, null until set and not owned here, with atomic access.
std::atomic<TSDataAccessUI*> GDataAccessUI{nullptr};
}

void SetDataAccessUI(TSDataAccessUI* AUI) { GDataAccessUI.store(AUI); }
TSDataAccessUI* DataAccessUI() { return GDataAccessUI.load(); }
