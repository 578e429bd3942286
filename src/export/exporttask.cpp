// The export task and its exporters by kind.
#include "export/exporttask.h"

#include <array>

#include "formats/exportprefs.h"
#include "query/sheet.h"
#include "query/sheetscreenextents.h"
#include "query/sheetstyleprovider.h"

namespace {

std::array<TSExportFunction, EnumCount<TSExportKind>()> InstalledExportFunctions{};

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
  return function && function(AInputs, kind, prefs);
}

void PrepareSheetForExport(TSSheet& ASheet) {
  if (!ASheet.Opened()) return;
  // Links this sheet's displays again: a stack shared with other sheets may be linked to theirs.
  ASheet.LinkDisplays();
  TSSheetStyleProvider* provider = ASheet.SheetStyleProvider.get();
  if (!provider) return;
  auto& itemStyle = provider->BandSheetStyles[std::size_t(Ord(TSBandKind::bkItem))];
  if (!itemStyle) ASheet.PrepareSheetLook(96);
  // A link picture of the pages (16 pixels) with the grid's padding and margin beside it.
  constexpr int ExternalLinkExtent = 16 + 1 + 2;
  // New widths reach the columns' bounds as a view's layout would place them.
  if (itemStyle && UpdateSheetScreenTextExtents(ASheet, *itemStyle, ExternalLinkExtent)) ASheet.UpdateSheetObjectsPositions();
}

TSSheetExportGuard::~TSSheetExportGuard() {
  if (Sheet) Sheet->EndRead();
  EndTaskProgress();
}
