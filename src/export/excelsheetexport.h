// A sheet written as a workbook of one worksheet: the item columns of every layer, then the
// data band (once per pivot value) and the total band, under their header rows, one
// worksheet row per row of the bottom level. Numbers stay numbers with the display's
// format; the finished workbook is placed by the export file writer (zipped when asked).
#pragma once

#include <QString>

class TSExportPrefs;
class TSSheet;

// True when the file was written; failures and refusals are reported, a cancel is silent.
bool ExportSheetToXLS(TSSheet& ASheet, const QString& AFolder, const QString& AFileName, TSExportPrefs& APrefs);
