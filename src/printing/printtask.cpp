// The installed print task.
#include "printing/printtask.h"

namespace {
TSPrintTask* InstalledPrintTask = nullptr;
}  // namespace

void SetPrintTask(TSPrintTask* ATask) { InstalledPrintTask = ATask; }
TSPrintTask* PrintTask() { return InstalledPrintTask; }
