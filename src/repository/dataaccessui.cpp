// The installed data-access interface.
#include "repository/dataaccessui.h"

#include <atomic>

namespace {
// Keeps the installed interface in an atomic pointer, because several threads may ask for it.
std::atomic<TSDataAccessUI*> GDataAccessUI{nullptr};
}

void SetDataAccessUI(TSDataAccessUI* AUI) { GDataAccessUI.store(AUI); }
TSDataAccessUI* DataAccessUI() { return GDataAccessUI.load(); }
