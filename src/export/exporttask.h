// The export task: the sheet's export prefs choose the kind, whose exporter runs. Each
// exporter installs itself for its kinds when the program starts.
#pragma once

#include "formats/formattypes.h"
#include "query/task.h"

class TSExportPrefs;
class TSSheet;

// An exporter: writes what the inputs name as a file of the kind, with the prefs given
// (always the sheet's); true when the file was written. It reports its own failures.
using TSExportFunction = bool (*)(TSTaskInputs& AInputs, TSExportKind AKind, TSExportPrefs& APrefs);
void SetExportFunction(TSExportKind AKind, TSExportFunction AFunction);

// The task of tkExport: false without a sheet, for a kind without exporter, or when the
// exporter fails.
bool ExportTask(TSTaskInputs& AInputs);

// Lays out a sheet as a view showing it would: its displays linked and given their
// formatters, its look prepared, its columns measured and automatic widths set. A sheet no
// view has shown has none of these; every sheet exporter calls this first.
void PrepareSheetForExport(TSSheet& ASheet);

// An exporter's run ends the sheet read it started (Sheet, once set) and the task's
// progress however it ends.
struct TSSheetExportGuard {
  TSSheet* Sheet = nullptr;
  TSSheetExportGuard() = default;
  TSSheetExportGuard(const TSSheetExportGuard&) = delete;
  TSSheetExportGuard& operator=(const TSSheetExportGuard&) = delete;
  ~TSSheetExportGuard();
};
