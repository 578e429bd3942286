// Which desktop applications open a kind of file, read from the XDG MIME association
// files (mimeapps.list and the desktop database's mimeinfo.cache). Nothing is run.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The MIME type of Office Open XML workbooks.
inline constexpr char16_t XlsxMimeType[] = u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// What one association file says of AMimeType: the desktop files it adds (defaults and
// added associations of a mimeapps.list, or the entries of a mimeinfo.cache) and the ones
// it removes. Malformed lines are skipped.
struct TSMimeAssociations {
  QStringList Added;
  QStringList Removed;
};
TSMimeAssociations ReadMimeAssociations(const QByteArray& AText, const QString& AMimeType);

// The installed applications that open AMimeType, by desktop file id, from the association
// files of the XDG configuration and data folders; an association whose desktop file is
// in no applications folder does not count.
QStringList MimeTypeApplications(const QString& AMimeType);

// True when some desktop application opens xlsx workbooks.
bool IsExcelInstalled();

// True when some desktop application opens files of APath's kind (or a broader kind).
bool HasApplicationForFile(const QString& APath);
