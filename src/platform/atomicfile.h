// Saving a file so that it is either wholly replaced or left as it was.
#pragma once

#include <QByteArrayView>
#include <QString>

// Writes the bytes to a temporary file beside AFilePath and renames it over the target
// only when every byte reached the file. A full disk, a size limit or a missing folder
// answers false and leaves the old file untouched; AErrno, when given, then tells why (0
// when not known).
bool SaveFileAtomically(const QString& AFilePath, QByteArrayView ABytes, int* AErrno = nullptr);

// Gives a finished file or folder, about to be renamed over ATargetPath, the permissions
// the target has, or, when there is no target yet, those the process's umask gives a new
// file or folder. Temporary files and folders are private (0600, 0700): without this a
// replaced export would lose its permissions and a new one would be owner-only.
bool GiveTargetPermissions(const QString& AFinishedPath, const QString& ATargetPath);
