// Export file names and the writer of finished exports.
#include "export/exportfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>

#include <unistd.h>

#include "formats/exportprefs.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/zipcrypt.h"
#include "platform/atomicfile.h"

namespace {

// The extension of each export kind but the spreadsheet, whose version decides.
constexpr const char16_t* ExportKindExtensions[] = {u"", u".htm", u".pdf", u".csv", u".png", u".jpg", u".emf", u".bmp"};
static_assert(std::size(ExportKindExtensions) == EnumCount<TSExportKind>());

// Checks the name and the target, and answers the target's path (empty when refused).
QString ExportTargetOf(const QString& AFolder, const QString& AFileName, TSExportKind AKind,
                       const TSExportPrefs& APrefs, const QString& AExtension) {
  if (!CheckExportFileName(AFileName)) return {};
  const bool zipped = APrefs.Options.Contains(TSExportPrefsOption::epoCompressed);
  const QString target = CombinePath(AFolder, GetExportFileName(AFileName, AKind, APrefs, zipped, true, AExtension));
  return CheckExportTarget(target) ? target : QString();
}

// Writes the export's bytes at the target, zipped when the prefs say so; AErrno tells why a
// write failed.
bool SaveExportBytes(const QByteArray& AStream, const QString& ATarget, const QString& AFileName,
                     const QString& APassword, TSExportKind AKind, const TSExportPrefs& APrefs,
                     const QString& AExtension, int& AErrno) {
  AErrno = 0;
  if (!APrefs.Options.Contains(TSExportPrefsOption::epoCompressed))
    return SaveFileAtomically(ATarget, AStream, &AErrno);
  TSZipCrypt zip;
  // The password protects zip files only.
  if (APrefs.Options.Contains(TSExportPrefsOption::epoPassword)) zip.SetPassword(APassword);
  // The member is dated when it was written, as the user expects of a file just made.
  zip.SetMemberTime(QDateTime::currentDateTime());
  const QString member = GetExportFileName(AFileName, AKind, APrefs, false, true, AExtension);
  QByteArray packed;
  return zip.ZipStreamToStream(AStream, packed, member, 0) && SaveFileAtomically(ATarget, packed, &AErrno);
}

bool FinishExportWrite(bool AWritten, int AErrno, const QString& ATarget, TSExportPrefs& APrefs) {
  if (!AWritten) {
    ShowExportWriteFailure(ATarget, AErrno);
    return false;
  }
  APrefs.OpenFilePath = ATarget;
  return true;
}

}  // namespace

QString GetXLSFileExtension(TSXLSVersion AVersion) {
  return AVersion == TSXLSVersion::xls97 ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
}

QString GetExportKindExtension(TSExportKind AKind, const TSExportPrefs& APrefs) {
  if (AKind == TSExportKind::ekXLS) return GetXLSFileExtension(APrefs.XLSExportFormat.XLSVersion);
  return QString::fromUtf16(ExportKindExtensions[Ord(AKind)]);
}

QString GetExportFileName(const QString& AFileName, TSExportKind AKind, const TSExportPrefs& APrefs, bool AZipped,
                          bool AUseDefaultExtension, const QString& AExtension) {
  if (AFileName.isEmpty()) return AExtension;
  QString extension = AExtension;
  if (AZipped)
    extension = QStringLiteral(".zip");
  else if (AUseDefaultExtension && AExtension.isEmpty())
    extension = GetExportKindExtension(AKind, APrefs);
  // The name's own extension is the text after the last "." of its last component.
  const qsizetype separator = std::max(AFileName.lastIndexOf(u'/'), AFileName.lastIndexOf(u'\\'));
  const qsizetype dot = AFileName.lastIndexOf(u'.');
  const QString stem = dot > separator ? AFileName.left(dot) : AFileName;
  return stem + extension;
}

QString GetExportFilePath(const QString& AFolder, const QString& AFileName, TSExportKind AKind,
                          const TSExportPrefs& APrefs, bool AZipped, bool AUseDefaultExtension) {
  return CombinePath(AFolder, GetExportFileName(AFileName, AKind, APrefs, AZipped, AUseDefaultExtension));
}

bool CheckExportFileName(const QString& AFileName) {
  if (AFileName.contains(u'/') || AFileName.contains(u'\\') || AFileName == u"." || AFileName == u"..") {
    ShowEventMessage(9106, {AFileName});
    return false;
  }
  return true;
}

bool CheckExportTarget(const QString& ATargetPath) {
  const QFileInfo info(ATargetPath);
  if (!info.exists()) return true;
  if (info.isDir()) {
    ShowEventMessage(9112, {ATargetPath});
    return false;
  }
  // Read-only by its bits, or for anyone (immutable, on a read-only file system), which
  // root's rights do not pass: said as such, not as a file held by another program.
  const bool unwritable = ::access(QFile::encodeName(ATargetPath).constData(), W_OK) != 0 &&
                          (errno == EPERM || errno == EROFS || errno == EACCES);
  if (IsFileReadOnly(ATargetPath, false) || unwritable) {
    ShowEventMessage(9127, {ATargetPath});
    return false;
  }
  return true;
}

void ShowExportWriteFailure(const QString& ATargetPath, int AErrno, bool ADefer) {
  switch (AErrno) {
    case EACCES:
    case EPERM:
    case EROFS:
      ShowEventMessage(9127, {ATargetPath}, ADefer);
      return;
    case ENOENT:
    case ENOTDIR:
      ShowEventMessage(9110, {QFileInfo(ATargetPath).path()}, ADefer);
      return;
    default:
      // A full disk, the file's size limit, or a cause not known.
      ShowEventMessage(9903, {ATargetPath}, ADefer);
  }
}

bool WriteExportFile(const QByteArray& AStream, const QString& AFolder, const QString& AFileName,
                     const QString& APassword, TSExportKind AKind, TSExportPrefs& APrefs, const QString& AExtension) {
  const QString target = ExportTargetOf(AFolder, AFileName, AKind, APrefs, AExtension);
  if (target.isEmpty()) return false;
  int error = 0;
  const bool written = SaveExportBytes(AStream, target, AFileName, APassword, AKind, APrefs, AExtension, error);
  return FinishExportWrite(written, error, target, APrefs);
}

bool PlaceExportFile(const QString& AFinishedFilePath, const QString& AFolder, const QString& AFileName,
                     const QString& APassword, TSExportKind AKind, TSExportPrefs& APrefs, const QString& AExtension) {
  struct RemoveFinished {
    const QString& Path;
    ~RemoveFinished() { QFile::remove(Path); }
  } removeFinished{AFinishedFilePath};
  const QString target = ExportTargetOf(AFolder, AFileName, AKind, APrefs, AExtension);
  if (target.isEmpty()) return false;
  bool written = false;
  int error = 0;
  if (!APrefs.Options.Contains(TSExportPrefsOption::epoCompressed)) {
    // A rename in the same folder replaces the target in one step; the finished file was
    // made private and takes the target's permissions first.
    written = GiveTargetPermissions(AFinishedFilePath, target) &&
              std::rename(QFile::encodeName(AFinishedFilePath).constData(), QFile::encodeName(target).constData()) == 0;
    if (!written) error = errno;
  } else {
    QFile finished(AFinishedFilePath);
    written = finished.open(QIODevice::ReadOnly) &&
              SaveExportBytes(finished.readAll(), target, AFileName, APassword, AKind, APrefs, AExtension, error);
  }
  return FinishExportWrite(written, error, target, APrefs);
}
