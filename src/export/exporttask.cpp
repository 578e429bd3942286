// The export task and its exporters by kind.
#include "export/exporttask.h"

#include <array>

#include "formats/exportprefs.h"
#include "query/sheet.h"
#include "query/sheetscreenextents.h"

namespace {

// Starts as all null pointers before any dynamic initializer runs, so exporters in other source
// files can install themselves in any start-up order.
std::array<TSExportFunction, EnumCount<TSExportKind>()> InstalledExportFunctions{};

// The comma expression registers the task as a side effect of initializing the constant.
[[maybe_unused]] const bool ExportTaskInstalled = (SetTaskFunction(TSTaskKind::tkExport, &ExportTask), true);

}  // namespace

void SetExportFunction(TSExportKind AKind, TSExportFunction AFunction) {
  InstalledExportFunctions[Ord(AKind)] = AFunction;
}

bool ExportTask(TSTaskInputs& AInputs) {
  if (!AInputs.Sheet) return false;
  // Every export, of a report or a chart too, takes the sheet's prefs.
  TSExportPrefs& prefs = AInputs.Sheet->AcquireExportPrefs(true);
  const TSExportKind kind = prefs.GetExportKind(prefs.ExportMode);
  const int ordinal = Ord(kind);
  if (ordinal < 0 || ordinal >= int(InstalledExportFunctions.size())) return false;
  const TSExportFunction function = InstalledExportFunctions[ordinal];
  // A kind nobody installed has a null entry and answers false.
  return function && function(AInputs, kind, prefs);
}

void PrepareSheetForExport(TSSheet& ASheet) { PrepareSheetScreenLayout(ASheet); }

// Sheet stays null until a read has started, so an early exit ends only the progress.
TSSheetExportGuard::~TSSheetExportGuard() {
  if (Sheet) Sheet->EndRead();
  EndTaskProgress();
}
