/*
 * Finds the desktop applications associated with a MIME type by merging the association files of
 * the configuration and data folders, highest precedence first. Each file's text is parsed on its
 * own into added and removed ids; the merge carries removals forward to later files and keeps an
 * id only when its desktop file exists. The yes-or-no functions just test whether the merged list
 * is empty. No result is kept between calls, so each call reads the files again.
 */
#include "platform/mimeapps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

// Association files are small; anything larger is no association file.
constexpr qint64 MimeAppsMaxFileSize = 16 * 1024 * 1024;

// A missing, unreadable or oversized file gives empty text, which parses to no associations, so
// the merge needs no error path.
QByteArray ReadMimeFile(const QString& APath) {
  QFile file(APath);
  if (file.size() > MimeAppsMaxFileSize || !file.open(QIODevice::ReadOnly)) return {};
  // The limit is repeated here because the size asked for above can be out of date or, for special
  // files, zero.
  return file.read(MimeAppsMaxFileSize);
}

// The applications folders in order of precedence: the user's data folder first.
QStringList MimeApplicationFolders() {
  return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("applications"),
                                   QStandardPaths::LocateDirectory);
}

// A desktop file id names "a/b.desktop" as "a-b.desktop".
bool MimeDesktopFileExists(const QString& AId, const QStringList& AFolders) {
  // An id is a bare file name; with a slash in it, it would be a path that could lead out of the
  // applications folder.
  if (AId.isEmpty() || AId.contains(u'/') || AId == u"." || AId == u"..") return false;
  for (const QString& folder : AFolders) {
    if (QFileInfo(folder + u'/' + AId).isFile()) return true;
    // Subfolders turn into prefixes: try each dash as a folder separator, left to right.
    QString relative = AId;
    // The replacements add up: "a-b-c.desktop" is tried as "a/b-c.desktop", then as
    // "a/b/c.desktop".
    for (qsizetype dash = relative.indexOf(u'-'); dash > 0; dash = relative.indexOf(u'-', dash + 1)) {
      relative[dash] = u'/';
      if (QFileInfo(folder + u'/' + relative).isFile()) return true;
    }
  }
  return false;
}

}  // namespace

TSMimeAssociations ReadMimeAssociations(const QByteArray& AText, const QString& AMimeType) {
  TSMimeAssociations result;
  enum class TSMimeSection { Other, Added, Removed } section = TSMimeSection::Other;
  for (const QByteArray& rawLine : AText.split('\n')) {
    const QString line = QString::fromUtf8(rawLine).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      if (!line.endsWith(u']')) {
        // A broken header still ends the section before it, so the lines that follow are not
        // counted to that section.
        section = TSMimeSection::Other;
        continue;
      }
      const QStringView name = QStringView(line).mid(1, line.size() - 2);
      // Defaults and other additions go into one list in the order of their lines; the result does
      // not tell them apart.
      if (name == u"Default Applications" || name == u"Added Associations" || name == u"MIME Cache")
        section = TSMimeSection::Added;
      else if (name == u"Removed Associations")
        section = TSMimeSection::Removed;
      else
        section = TSMimeSection::Other;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (section == TSMimeSection::Other || equals <= 0 || line.left(equals).trimmed() != AMimeType) continue;
    QStringList& target = section == TSMimeSection::Added ? result.Added : result.Removed;
    // The value is a list that usually ends in a semicolon: "a.desktop;b.desktop;" gives two ids,
    // the empty part being skipped.
    for (const QString& id : line.mid(equals + 1).split(u';', Qt::SkipEmptyParts)) {
      const QString trimmed = id.trimmed();
      if (!trimmed.isEmpty() && !target.contains(trimmed)) target.append(trimmed);
    }
  }
  return result;
}

QStringList MimeTypeApplications(const QString& AMimeType) {
  const QStringList folders = MimeApplicationFolders();
  QStringList files;
  for (const QString& folder :
       QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
    files.append(folder + QStringLiteral("/mimeapps.list"));
  for (const QString& folder : folders) {
    files.append(folder + QStringLiteral("/mimeapps.list"));
    files.append(folder + QStringLiteral("/mimeinfo.cache"));
  }
  // A removal hides the association in the files of lower precedence, which come later.
  QStringList removed;
  QStringList result;
  for (const QString& path : files) {
    const TSMimeAssociations associations = ReadMimeAssociations(ReadMimeFile(path), AMimeType);
    for (const QString& id : associations.Added)
      if (!removed.contains(id) && !result.contains(id) && MimeDesktopFileExists(id, folders)) result.append(id);
    // Appended only after the file's own additions are handled, so a removal acts on later files
    // alone; an id already in the result stays there.
    removed.append(associations.Removed);
  }
  return result;
}

// Any application registered for the workbook type counts, not one particular program.
bool IsExcelInstalled() { return !MimeTypeApplications(QString::fromUtf16(XlsxMimeType)).isEmpty(); }

bool HasApplicationForFile(const QString& APath) {
  // An application of a broader kind opens the file too (text/plain opens text/csv).
  const QMimeType type = QMimeDatabase().mimeTypeForFile(APath);
  if (!type.isValid()) return false;
  // The file's own type is asked first, then its ancestors, and the first one with an application
  // ends the search.
  for (const QString& name : QStringList{type.name()} + type.allAncestors())
    if (!MimeTypeApplications(name).isEmpty()) return true;
  return false;
}
