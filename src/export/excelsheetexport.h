// A sheet written as a workbook of one worksheet: the item columns of every layer, then the
// data band (once per pivot value) and the total band, under their header rows, one
// worksheet row per row of the bottom level. Numbers stay numbers with the display's
// format; the finished workbook is placed by the export file writer (zipped when asked).
#pragma once

#include <QString>

#include "formats/formattypes.h"

class TSExportPrefs;
class TSSheet;

// Which rows the workbook holds and where the sheet starts in its worksheet (0-based); a
// file export reads every row from the first cell, a send reads what the user chose and
// starts at the chosen cell.
struct TSExcelSheetPlacement {
  TSReadMode ReadMode = TSReadMode::rmAllLevels;
  TSReadOptions ReadOptions;
  int FirstRow = 0;
  int FirstCol = 0;
};

// True when the file was written; failures and refusals are reported, a cancel is silent.
bool ExportSheetToXLS(TSSheet& ASheet, const QString& AFolder, const QString& AFileName, TSExportPrefs& APrefs,
                      const TSExcelSheetPlacement& APlacement = {});
