// The private folder sent workbooks are written into: each send a workbook of its own, and
// only workbooks this program wrote, left unchanged, unopened and older than a day, removed.
#pragma once

#include <QString>

// The folder (only the user may enter it), made when missing, with the workbooks of earlier
// sends removed once they are older than a day, unless the user changed them since or a
// spreadsheet application holds them open (its lock file names them); a file the program
// did not write is never touched. Empty when the folder cannot be made.
QString PrepareSendFolder();

// A file name in AFolder for a new workbook named after AName with AExtension (".xlsx"):
// AName itself, else "AName (2)", "AName (3)"… the first that is neither a file there nor
// named by a lock file, so that a send never replaces a workbook the user may have open.
QString NewSendFileName(const QString& AFolder, const QString& AName, const QString& AExtension);

// Remembers the workbook a send has just written, as it is now, as the program's own.
void RecordSentWorkbook(const QString& APath);

// Whether a spreadsheet application's lock file (".~lock.NAME#" beside it) names APath.
bool IsSpreadsheetLockedFile(const QString& APath);
