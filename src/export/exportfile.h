// Where export files go: the name and extension of each export kind (".zip" when zipped),
// the target's folder, and the writer that puts a finished export on disk, replacing an
// existing file only once the new one is complete, optionally as a one-member zip with a
// password.
#pragma once

#include <QByteArray>
#include <QString>

#include "formats/formattypes.h"

class TSExportPrefs;

// ".xls" for the 97 workbook, ".xlsx" for the 2007 one.
QString GetXLSFileExtension(TSXLSVersion AVersion);
// The extension of an export kind (a spreadsheet's by the prefs' workbook version).
QString GetExportKindExtension(TSExportKind AKind, const TSExportPrefs& APrefs);

// The export's file name: an empty name gives the explicit extension alone; otherwise
// ".zip" when zipped, else the kind's extension when AUseDefaultExtension and no explicit
// one is given, else the explicit one, in place of the name's own extension.
QString GetExportFileName(const QString& AFileName, TSExportKind AKind, const TSExportPrefs& APrefs, bool AZipped,
                          bool AUseDefaultExtension, const QString& AExtension = {});
// The folder joined with GetExportFileName (no explicit extension).
QString GetExportFilePath(const QString& AFolder, const QString& AFileName, TSExportKind AKind,
                          const TSExportPrefs& APrefs, bool AZipped, bool AUseDefaultExtension);

// Whether the file name is a bare name that stays inside its folder: no separator, not
// "." or "..". Otherwise message 9906 with the name, and false.
bool CheckExportFileName(const QString& AFileName);
// Whether an existing file at the target may be replaced: a folder gives message 9112, a
// read-only file (by its bits, or immutable or on a read-only file system) 9127, with the
// path, and false.
bool CheckExportTarget(const QString& ATargetPath);

// Tells why writing the export at ATargetPath failed, by the errno of the call that failed:
// access refused (9127 with the path), a folder that is not there (9110 with the folder),
// else the disk or the file's size, which also stands for a cause not known (9903 with the
// path).
void ShowExportWriteFailure(const QString& ATargetPath, int AErrno, bool ADefer = true);

// Puts the finished export on disk under the folder and the export's file name (".zip" when
// the prefs zip it, the member then named with the real extension, protected by APassword
// when the prefs ask for one). An existing target stays as it was until the new file is
// complete. On success the prefs remember the target in OpenFilePath. A refused name or
// target, or a failed write (ShowExportWriteFailure), answers false.
bool WriteExportFile(const QByteArray& AStream, const QString& AFolder, const QString& AFileName,
                     const QString& APassword, TSExportKind AKind, TSExportPrefs& APrefs,
                     const QString& AExtension = {});
// The same for an export already written to a file of its own (a temporary file in the
// target's folder): it is renamed over the target, or zipped into it; it is removed in
// every case.
bool PlaceExportFile(const QString& AFinishedFilePath, const QString& AFolder, const QString& AFileName,
                     const QString& APassword, TSExportKind AKind, TSExportPrefs& APrefs,
                     const QString& AExtension = {});
