// File-name and folder checks, path joining, read-only files, deleting and listing
// files. Paths use "/"; names keep the set of characters that is forbidden wherever
// documents travel, so that a name valid here is valid there too.
#pragma once

#include <QString>
#include <QStringList>

// Every "\" becomes "/" and one trailing "/" is dropped (the root "/" stays).
QString NormalizePath(const QString& APath);
// The normalised folder, "/" and the name; without a folder the name, without a name
// the normalised folder.
QString CombinePath(const QString& AFolder, const QString& AName = {});
// At most 255 characters (with AMend cut to that), none of \ / : * ? " < > | or control
// characters (with AMend each becomes "_"); empty only when AAllowEmpty.
bool IsValidFileName(QString& AName, bool AAllowEmpty, bool AMend);
// Fewer than 260 characters; no control characters, " < > |, * ?, ":" or "\" (with AMend
// "\" becomes "/" and the others "_"); empty only when AAllowEmpty. ASlash chose between
// "/" and "\" as separator where "\" was the system's; here both mean "/".
bool IsValidFolderPath(QString& APath, bool ASlash, bool AAllowEmpty, bool AMend);
// Read-only means the owner's write bit is off. With AClear the bit is set first, and
// the answer is true only when that failed. False for a missing file.
bool IsFileReadOnly(const QString& AFileName, bool AClear);
// Deletes an existing file, making it writable first; nothing otherwise.
void ForceDeleteFile(const QString& AFileName);
// Adds the names of the files (not folders, hidden ones included) that match the mask
// ("folder/*.conf"; letters match ignoring case), prefixed with the folder when asked.
void FindFiles(QStringList& AList, const QString& AFileMask, bool AWithPath);
void DeleteFiles(const QString& AFileMask);
