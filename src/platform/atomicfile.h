// Saving a file so that it is either wholly replaced or left as it was.
#pragma once

#include <QByteArrayView>
#include <QString>

// Writes the bytes to a temporary file beside AFilePath and renames it over the target
// only when every byte reached the file. A full disk, a size limit or a missing folder
// answers false and leaves the old file untouched.
bool SaveFileAtomically(const QString& AFilePath, QByteArrayView ABytes);
