// Repository product files: the tag-file flags of each kind, saving a tag file with the
// backup of the file it replaces (beside it, or in a rotating History folder), and file-name
// components made from the names of objects.
#pragma once

#include <QString>

#include "foundation/product.h"
#include "foundation/tagfile.h"

// The product identification and format version a product file header holds.
inline constexpr int ProductIdFileTag = 200;
inline constexpr int ProductFileKindFileTag = 210;
inline constexpr int ProductFileVersionFileTag = 220;

TSTagFileFlags GetProductFileTagFileFlags(TSProductFileKind AProductFileKind);
bool ProductFileHasBackup(TSProductFileKind AProductFileKind);
bool ProductFileHasHistory(TSProductFileKind AProductFileKind);

// Moves the file at AFilePath to its backup (AFilePath + ".hist", or with AHistory the next
// numbered copy in the History folder beside it, which keeps as many copies as its marker
// says); answers the backup's path. True when there was nothing to keep. Message 8001 when
// the move fails. The connection dialogs use it before they rewrite or delete a file.
bool BackupFile(const QString& AFilePath, QString& ABackupFilePath, bool AHistory);

// Saves ATagFile at AFilePath (packed with ATagFileFormat). The live file is replaced only
// once the new one is complete; a backup is a copy of the old file made first, so that a
// failed save leaves the old file where it was. Messages 7114 (read-only file, unless
// AOverwriteReadOnly), 8001 (backup) and 9115 (write).
bool SaveTagFileToFile(const QString& AFilePath, const TSTagFile& ATagFile, bool ATagFileFormat,
                       bool AOverwriteReadOnly, bool ABackup, bool AHistory, bool AForceDirectories);

// A name of an object or a user made fit to be one component of a file name: no folder
// separators, no wildcards or other forbidden characters, never "." or "..".
QString SafeFileNameComponent(const QString& AName);
