#include "export/spreadsheetsend.h"

#include <algorithm>

#include "export/excelnumberformat.h"
#include "export/excelsheetexport.h"
#include "export/exportfile.h"
#include "export/sendfolder.h"
#include "export/spreadsheetopener.h"
#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "foundation/messages.h"
#include "query/sheet.h"
#include "query/task.h"

namespace {

// The workbook's file name: the sheet's description as a bare name (the worksheet name's
// cleaning takes out separators; "." and ".." are no names).
QString SentWorkbookName(const TSSheet& ASheet) {
  const QString name = CleanWorksheetName(ASheet.GetDescription());
  return name == QStringLiteral(".") || name == QStringLiteral("..") ? QStringLiteral("Foglio1") : name;
}

[[maybe_unused]] const bool SpreadsheetSendInstalled =
    (SetTaskFunction(TSTaskKind::tkSendToExcel, &SendSheetToExcel), true);

}  // namespace

bool SendSheetToExcel(TSTaskInputs& AInputs) {
  if (!AInputs.Sheet) return false;
  TSSpreadsheetOpener& opener = SpreadsheetOpener();
  if (!opener.IsInstalled()) {
    ShowEventMessage(9861, {}, false);
    return false;
  }
  const QString folder = PrepareSendFolder();
  if (folder.isEmpty()) {
    ShowEventMessage(9870, {}, false);
    return false;
  }
  TSExportPrefs prefs;
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls2007;
  prefs.XLSExportFormat.Options = AInputs.ExportFormatOptions;
  TSExcelSheetPlacement placement;
  if (AInputs.ReadPrefs) {
    placement.ReadMode = AInputs.ReadPrefs->Mode;
    placement.ReadOptions = AInputs.ReadPrefs->Options;
  }
  placement.FirstRow = std::max(1, AInputs.FirstExcelRowIndex) - 1;
  placement.FirstCol = std::max(1, AInputs.FirstExcelColIndex) - 1;
  // A name of its own at every send: an earlier workbook may be open or edited by the user.
  const QString name = NewSendFileName(folder, SentWorkbookName(*AInputs.Sheet),
                                       GetXLSFileExtension(prefs.XLSExportFormat.XLSVersion));
  if (!ExportSheetToXLS(*AInputs.Sheet, folder, name, prefs, placement)) return false;
  RecordSentWorkbook(prefs.OpenFilePath);
  if (!opener.OpenWorkbook(prefs.OpenFilePath)) {
    ShowEventMessage(9870, {}, false);
    return false;
  }
  return true;
}
