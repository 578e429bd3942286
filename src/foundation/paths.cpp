// Paths and files.
#include "foundation/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Checks and mends names and paths, and lists or deletes files by mask. The checks share the
// character tests below and change the caller's string only when mending is asked for. Listing and
// deleting both go through MatchingFiles, which splits the mask after normalising it, and deletion
// then passes through ForceDeleteFile for each match.
bool IsControl(QChar c) { return c.unicode() < 32; }

// Forbidden in paths: control characters and " < > |.
bool ForbiddenInPath(QChar c) {
  return IsControl(c) || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

// Forbidden in names: what paths forbid, plus separators, the drive colon and wildcards.
bool ForbiddenInName(QChar c) {
  return ForbiddenInPath(c) || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?';
}

// The folder and the name pattern of a mask; a "*.*" pattern, which matched every name
// where masks came from, matches every name here too.
void SplitMask(const QString& AFileMask, QString& AFolder, QString& APattern) {
  const QString mask = NormalizePath(AFileMask);
  const qsizetype slash = mask.lastIndexOf(u'/');
  // A slash at position 0 means the root; taking the text left of it would give an empty folder,
  // which stands for the current one.
  AFolder = slash < 0 ? QString() : (slash == 0 ? QStringLiteral("/") : mask.left(slash));
  APattern = mask.mid(slash + 1);
  // Qt's wildcard wants a real dot for "*.*", so a name like "README" would be missed.
  if (APattern == u"*.*") APattern = QStringLiteral("*");
}

QFileInfoList MatchingFiles(const QString& AFileMask, QString& AFolder) {
  QString pattern;
  SplitMask(AFileMask, AFolder, pattern);
  // Only the search uses "."; AFolder stays empty, so FindFiles returns bare names for a mask
  // without a folder.
  QDir dir(AFolder.isEmpty() ? QStringLiteral(".") : AFolder);
  // Without QDir::CaseSensitive the name filters ignore case.
  return dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

QString NormalizePath(const QString& APath) {
  QString path = APath;
  path.replace(u'\\', u'/');
  if (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

QString CombinePath(const QString& AFolder, const QString& AName) {
  const QString folder = NormalizePath(AFolder);
  if (AName.isEmpty() || folder.isEmpty()) return folder + AName;
  // The root already ends in "/", so "/" and "a" give "/a" and not "//a".
  return folder.endsWith(u'/') ? folder + AName : folder + u'/' + AName;
}

bool IsValidFileName(QString& AName, bool AAllowEmpty, bool AMend) {
  if (AName.size() > 255) {
    if (!AMend) return false;
    AName.truncate(255);
  }
  if (AName.isEmpty()) return AAllowEmpty;
  if (AMend)
    for (QChar& c : AName)
      if (ForbiddenInName(c)) c = u'_';
  for (QChar c : AName)
    if (ForbiddenInName(c)) return false;
  return true;
}

bool IsValidFolderPath(QString& APath, bool ASlash, bool AAllowEmpty, bool AMend) {
  Q_UNUSED(ASlash);
  // Unlike a file name, a path that is too long is refused even when mending, and is left
  // unchanged.
  if (APath.size() >= 260) return false;
  if (APath.isEmpty()) return AAllowEmpty;
  if (AMend) {
    for (QChar& c : APath) {
      if (c == u'\\') c = u'/';
      else if (ForbiddenInPath(c)) c = u'_';
    }
  }
  for (QChar c : APath)
    if (ForbiddenInPath(c)) return false;
  // The first pass has already turned "\" into "/" when mending, so separators survive: "C:\docs"
  // becomes "C_/docs".
  for (QChar& c : APath) {
    if (c == u'*' || c == u'?' || c == u'\\' || c == u':') {
      if (!AMend) return false;
      c = u'_';
    }
  }
  return true;
}

bool IsFileReadOnly(const QString& AFileName, bool AClear) {
  const QFileInfo info(AFileName);
  if (!info.exists() || (info.permissions() & QFileDevice::WriteOwner)) return false;
  if (!AClear) return true;
  // Adds the owner's write bit to the existing permissions; true means the file is still
  // read-only.
  return !QFile::setPermissions(AFileName, info.permissions() | QFileDevice::WriteOwner);
}

void ForceDeleteFile(const QString& AFileName) {
  if (!QFileInfo(AFileName).isFile()) return;
  // A file that could not be made writable is left in place, with no error reported.
  if (IsFileReadOnly(AFileName, true)) return;
  QFile::remove(AFileName);
}

void FindFiles(QStringList& AList, const QString& AFileMask, bool AWithPath) {
  QString folder;
  for (const QFileInfo& info : MatchingFiles(AFileMask, folder))
    AList.append(AWithPath ? CombinePath(folder, info.fileName()) : info.fileName());
}

void DeleteFiles(const QString& AFileMask) {
  QString folder;
  // The matches are collected before the first deletion, so removing files does not disturb the
  // loop.
  for (const QFileInfo& info : MatchingFiles(AFileMask, folder)) ForceDeleteFile(info.filePath());
}
