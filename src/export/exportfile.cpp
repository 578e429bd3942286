// Export file names and the writer of finished exports.
#include "export/exportfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <iterator>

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

// Writes the export's bytes at the target, zipped when the prefs say so.
bool SaveExportBytes(const QByteArray& AStream, const QString& ATarget, const QString& AFileName,
                     const QString& APassword, TSExportKind AKind, const TSExportPrefs& APrefs,
                     const QString& AExtension) {
  if (!APrefs.Options.Contains(TSExportPrefsOption::epoCompressed)) return SaveFileAtomically(ATarget, AStream);
  TSZipCrypt zip;
  // The password protects zip files only.
  if (APrefs.Options.Contains(TSExportPrefsOption::epoPassword)) zip.SetPassword(APassword);
  const QString member = GetExportFileName(AFileName, AKind, APrefs, false, true, AExtension);
  return zip.ZipStreamToFile(AStream, ATarget, member, 0);
}

bool FinishExportWrite(bool AWritten, const QString& ATarget, TSExportPrefs& APrefs) {
  if (!AWritten) {
    ShowEventMessage(9903, {ATarget});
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
  if (info.exists() && (info.isDir() || IsFileReadOnly(ATargetPath, false))) {
    ShowEventMessage(9112, {ATargetPath});
    return false;
  }
  return true;
}

bool WriteExportFile(const QByteArray& AStream, const QString& AFolder, const QString& AFileName,
                     const QString& APassword, TSExportKind AKind, TSExportPrefs& APrefs, const QString& AExtension) {
  const QString target = ExportTargetOf(AFolder, AFileName, AKind, APrefs, AExtension);
  if (target.isEmpty()) return false;
  return FinishExportWrite(SaveExportBytes(AStream, target, AFileName, APassword, AKind, APrefs, AExtension), target,
                           APrefs);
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
  if (!APrefs.Options.Contains(TSExportPrefsOption::epoCompressed)) {
    // A rename in the same folder replaces the target in one step; the finished file was
    // made private and takes the target's permissions first.
    written = GiveTargetPermissions(AFinishedFilePath, target) &&
              std::rename(QFile::encodeName(AFinishedFilePath).constData(), QFile::encodeName(target).constData()) == 0;
  } else {
    QFile finished(AFinishedFilePath);
    written = finished.open(QIODevice::ReadOnly) &&
              SaveExportBytes(finished.readAll(), target, AFileName, APassword, AKind, APrefs, AExtension);
  }
  return FinishExportWrite(written, target, APrefs);
}
