// The CSV export of a sheet: one header line at most, then a line per output row in the
// column layout of the spreadsheet export, with the separators, qualifier, date format,
// Boolean words and encoding of the export prefs' CSV settings.
#pragma once

#include <QString>

class TSExportPrefs;
class TSSheet;

// Writes the sheet as CSV under the folder and file name; true when the file was written.
// Equal decimal and field separators (9904), or, without Unicode text, a text that
// Windows-1252 cannot hold (9905), stop the export with nothing written.
bool ExportSheetToCSV(TSSheet& ASheet, const QString& AFolder, const QString& AFileName, TSExportPrefs& APrefs);
