// The HTML export of a sheet: a folder with an entry page, one page per row of a master
// level (repeating the headers and the row, with buttons to its sibling pages), a style
// sheet made from the sheet's styles and the pictures of the buttons; or the same folder
// as one zip archive.
#pragma once

#include <QString>

class TSExportPrefs;
class TSSheet;

// Writes the site of the sheet under the folder, in a folder named after the file name
// without its extension (or as its zip archive); true when done. An existing site keeps
// its files until every page of the new one is written. A file where the site's folder
// would go, or no temporary folder for a zipped site, gives message 9122; a failed write
// names its cause (ShowExportWriteFailure); a cancel answers false silently.
bool ExportSheetToHTM(TSSheet& ASheet, const QString& AFolder, const QString& AFileName, TSExportPrefs& APrefs);
