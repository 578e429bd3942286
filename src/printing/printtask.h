// The print task: what prints a prepared report's pages on the printer, with progress and
// copies. The export and tasks library implements it and installs it at start-up; without
// one installed nothing can be printed.
#pragma once

#include "query/task.h"

class TSReport;

class TSPrintTask {
 public:
  virtual ~TSPrintTask() = default;

  qint32 Copies = 1;
  // 0-based; the task prints from the first to the last, both included.
  qint32 FirstPageIndex = 0;
  qint32 LastPageIndex = 0;
  // Not owned: the report whose prepared printout is printed.
  TSReport* Report = nullptr;

  // Runs the task (tkPrintReport: BeginDoc, one DrawPage per page with both scales 1,
  // EndDoc, for every copy); 1 when it finished.
  virtual int Open(TSTaskKind AKind) = 0;
};

// The installed print task (not owned), or nullptr; nullptr removes it.
void SetPrintTask(TSPrintTask* ATask);
TSPrintTask* PrintTask();
