// Product files: the header, loading and saving repository objects, and the backups.
#include "repository/productfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "foundation/exceptiontext.h"
#include "foundation/helpers.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "repository/repositoryobject.h"
#include "platform/atomicfile.h"

namespace {

constexpr int ProductFileVersion = CurrentFileFormatVersion;
// Compared with a file's version divided by 1000: 7001999 / 1000 gives 7001 and is still current,
// while 7002000 gives 7002 and counts as newer.
constexpr int CurrentRelease = 7001;
constexpr int DefaultHistoryCount = 10;
const QString HistoryFolderName = QStringLiteral("History");

// The names in the folder that match APattern, sorted as text without regard to case.
QStringList MatchingFiles(const QString& AFolder, const QRegularExpression& APattern) {
  QStringList result;
  // Hidden and system files are listed too, so such markers and copies are also counted and
  // cleaned up.
  for (const QString& name : QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (APattern.match(name).hasMatch()) result << name;
  // Copy numbers are padded to ten digits, so text order is also number order. MakeBackup relies
  // on this when it looks for the newest copy at the end and deletes the oldest from the front.
  std::sort(result.begin(), result.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
  return result;
}

// The number of copies the History folder keeps for AName: the largest marker AName.max<N>
// (N of at most three digits, above 0); every other marker is deleted; 10 by default, with
// a new marker made for it.
int HistoryCount(const QString& AFolder, const QString& AName) {
  // The name is escaped so that its dots match only dots. The suffix may be anything, which lets
  // malformed markers be found and deleted as well.
  const QRegularExpression marker(u'^' + QRegularExpression::escape(AName) + QStringLiteral("\\.max(.*)$"),
                                  QRegularExpression::CaseInsensitiveOption);
  int count = 0;
  QString markerName;
  QStringList others;
  for (const QString& name : MatchingFiles(AFolder, marker)) {
    const QString text = marker.match(name).captured(1);
    bool isNumber = false;
    // Longer texts are not converted and leave isNumber false, so the count cannot exceed 999.
    const int value = text.size() <= 3 ? text.toInt(&isNumber) : 0;
    // With .max10, .max25 and .max5, in that sorted order, 10 is taken first, 25 replaces it and
    // sends .max10 to the others, and 5 joins them. An equal value, such as 05 after 5, does not
    // replace the marker already held.
    if (isNumber && value > count) {
      if (!markerName.isEmpty()) others << markerName;
      count = value;
      markerName = name;
    } else {
      others << name;
    }
  }
  for (const QString& name : others) ForceDeleteFile(CombinePath(AFolder, name));
  if (count > 0) return count;
  // The marker is an empty file whose name carries the number. If it cannot be made, the default
  // still applies to this call.
  QFile file(CombinePath(AFolder, AName + QStringLiteral(".max") + QString::number(DefaultHistoryCount)));
  if (file.open(QIODevice::WriteOnly)) file.close();
  return DefaultHistoryCount;
}

// The backup of a file; AMove moves the file (the dialogs' form), else it is copied.
bool MakeBackup(const QString& AFilePath, QString& ABackupFilePath, bool AHistory, bool AMove) {
  ABackupFilePath.clear();
  const QFileInfo info(AFilePath);
  // A file that does not exist needs no backup. This counts as success, with an empty backup path.
  if (!info.exists()) return true;
  if (IsFileReadOnly(AFilePath, true)) return false;
  QStringList copies;
  int keep = 0;
  QString historyFolder;
  if (!AHistory) {
    // Without history there is one backup beside the file, replaced each time.
    ABackupFilePath = AFilePath + QStringLiteral(".hist");
  } else {
    const QString name = info.fileName();
    historyFolder = CombinePath(info.absolutePath(), HistoryFolderName);
    QDir().mkpath(historyFolder);
    // The result of mkpath is not needed: without a folder the backup path stays empty, and the
    // call fails below with a message.
    if (QFileInfo(historyFolder).isDir()) {
      keep = HistoryCount(historyFolder, name);
      // Copies are matched exactly, so that no other file of the folder is ever counted or deleted.
      const QRegularExpression copy(u'^' + QRegularExpression::escape(name) + QStringLiteral("\\.(\\d{10})\\.hist$"),
                                    QRegularExpression::CaseInsensitiveOption);
      copies = MatchingFiles(historyFolder, copy);
      qint64 last = 0;
      // The search runs from the highest number down and skips ten-digit numbers above INT_MAX.
      // With no usable copy last stays 0, and the first backup gets number 1.
      for (auto it = copies.crbegin(); it != copies.crend(); ++it) {
        bool isNumber = false;
        const qint64 value = copy.match(*it).captured(1).toLongLong(&isNumber);
        if (isNumber && value <= INT_MAX) {
          last = value;
          break;
        }
      }
      const qint64 next = last == INT_MAX ? 1 : last + 1;
      // For a.cfg with newest copy 12 the path ends in a.cfg.0000000013.hist.
      ABackupFilePath = CombinePath(historyFolder, name + u'.' + QStringLiteral("%1").arg(next, 10, 10, QChar(u'0')) +
                                                       QStringLiteral(".hist"));
    }
  }
  bool done = false;
  if (!ABackupFilePath.isEmpty()) {
    // QFile::rename and QFile::copy both refuse an existing target, so an old backup of that name
    // has to go first.
    ForceDeleteFile(ABackupFilePath);
    done = AMove ? QFile::rename(AFilePath, ABackupFilePath) : QFile::copy(AFilePath, ABackupFilePath);
  }
  // The backup path may already be set when this fails; callers must go by the result, not by the
  // path.
  if (!done) {
    NotifyEvent(8001, {AFilePath});
    return false;
  }
  // The list was taken before the new copy was made, hence the + 1. With 12 old copies and keep
  // 10, 12 - 10 + 1 = 3 are deleted, and the 9 left plus the new one make 10. Old copies go only
  // once the new one exists.
  if (AHistory && copies.size() >= keep)
    for (qsizetype i = 0; i < copies.size() - keep + 1; ++i) QFile::remove(CombinePath(historyFolder, copies[i]));
  return true;
}

bool WriteAtomically(const QString& AFilePath, const TSTagFile& ATagFile, bool ATagFileFormat, int& AErrno) {
  QByteArray bytes;
  AErrno = 0;
  // The file is touched only after the whole content has been built in memory. If building it
  // fails, AErrno stays 0 and WriteFailureMessage takes its default branch.
  return ATagFile.SaveToStream(bytes, ATagFileFormat) && SaveFileAtomically(AFilePath, bytes, &AErrno);
}

// The message of a write that failed, naming its cause as the exports do: access refused,
// or a full disk or the file's size limit; a cause not known may be another user's hold.
int WriteFailureMessage(int AErrno) {
  switch (AErrno) {
    case EACCES:
    case EPERM:
    case EROFS:
      return 9127;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 9903;
    default:
      return 9115;
  }
}

}  // namespace

// Loading and saving both take their flags from here, so a kind of file is read under the same
// flags it was written with.
TSTagFileFlags GetProductFileTagFileFlags(TSProductFileKind AProductFileKind) {
  switch (AProductFileKind) {
    case TSProductFileKind::pfkConfiguration:
      return {TSTagFileFlag::tffConfiguration};
    case TSProductFileKind::pfkDBMSCatalog:
      return {TSTagFileFlag::tffDBMSCatalog};
    case TSProductFileKind::pfkDictionary:
      return {TSTagFileFlag::tffUseStyleCache};
    default:
      return {};
  }
}

bool ProductFileHasBackup(TSProductFileKind AProductFileKind) {
  return AProductFileKind != TSProductFileKind::pfkInformation && AProductFileKind != TSProductFileKind::pfkLog;
}

bool ProductFileHasHistory(TSProductFileKind AProductFileKind) {
  return AProductFileKind == TSProductFileKind::pfkConfiguration || AProductFileKind == TSProductFileKind::pfkDictionary;
}

bool BackupFile(const QString& AFilePath, QString& ABackupFilePath, bool AHistory) {
  // The file is moved, so after a success nothing is left at AFilePath and the caller has to write
  // it anew.
  return MakeBackup(AFilePath, ABackupFilePath, AHistory, true);
}

bool SaveTagFileToFile(const QString& AFilePath, const TSTagFile& ATagFile, bool ATagFileFormat,
                       bool AOverwriteReadOnly, bool ABackup, bool AHistory, bool AForceDirectories) {
  try {
    const QFileInfo info(AFilePath);
    if (AForceDirectories && !QDir().mkpath(info.absolutePath())) return false;
    if (info.exists()) {
      QString backupFilePath;
      // The backup is a copy, which leaves the file in place until the new content replaces it. If
      // it fails the save stops, so the old content is not overwritten without a copy.
      if (ABackup && !MakeBackup(AFilePath, backupFilePath, AHistory, false)) return false;
      if (IsFileReadOnly(AFilePath, false)) {
        // The question is put only when the caller has not already allowed overwriting; any answer
        // but Yes cancels the save.
        if (!AOverwriteReadOnly && NotifyEvent(7114, {AFilePath}, false) != TSMsgAnswer::Yes) return false;
        if (IsFileReadOnly(AFilePath, true)) return false;
      }
    }
    int error = 0;
    if (!WriteAtomically(AFilePath, ATagFile, ATagFileFormat, error)) {
      NotifyEvent(WriteFailureMessage(error), {AFilePath});
      return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

QString SafeFileNameComponent(const QString& AName) {
  QString name = AName;
  IsValidFileName(name, true, true);
  // An empty name cannot name a file, and "." and ".." name folders. They become "_", "_" and
  // "__": the length is kept, but is at least one.
  if (name.isEmpty() || name == u"." || name == u"..") name.fill(u'_', std::max<qsizetype>(name.size(), 1));
  return name;
}

// ---- TSRepositoryObject and TSDatawarehouseObject --------------------------------------

bool TSRepositoryObject::ReadHeaderFromFile(TSTagFile& ATagFile, TSProductFileKind AProductFileKind,
                                            int& AFileFormatVersion) {
  // The header is a run of tags in any order, closed by EndFileTag. Each value is read by its
  // case, and the Next() after the switch moves on to the next tag.
  while (!ATagFile.IsEOF()) {
    const int fileTag = ATagFile.NextFileTag();
    switch (fileTag) {
      case EndFileTag:
        // Steps past the end tag, so that ReadFromTagFile starts at the object's own record.
        ATagFile.Next();
        return true;
      case ProductIdFileTag:
        if (QString::compare(ATagFile.NextString().trimmed(), Product().CompanySignature.trimmed(),
                             Qt::CaseInsensitive) != 0) {
          NotifyEvent(9406);
          return false;
        }
        break;
      case ProductFileKindFileTag:
        // The text joins the names of the object kind and the file kind exactly as
        // SaveToProductFile does; changing either side alone would make existing files unreadable.
        if (ATagFile.NextString() != EnumName(RepositoryObjectKind()) + EnumName(AProductFileKind)) {
          NotifyEvent(9407);
          return false;
        }
        break;
      case ProductFileVersionFileTag: {
        const int version = ATagFile.NextInteger();
        // The tag file has to know the version before the body is read. The caller receives it
        // too, even when the release is refused below.
        ATagFile.SetFileFormatVersion(version);
        AFileFormatVersion = version;
        if (version / 1000 > CurrentRelease) {
          NotifyEvent(9408, {FormatRelease(version)});
          return false;
        }
        // An older release is accepted but marks the object as outdated until SaveToProductFile
        // succeeds.
        if (version / 1000 < CurrentRelease) States.Include(TSObjectState::osOutdated);
        break;
      }
      default:
        NotifyEvent(9405);
        return false;
    }
    ATagFile.Next();
  }
  // The file ended before the end tag, so there is no body to read.
  return false;
}

bool TSRepositoryObject::LoadFromProductFile(TSProductFileKind AProductFileKind, int& AFileFormatVersion,
                                             const QString& AFilePath) {
  const QString filePath = AFilePath.isEmpty() ? GetProductFilePath(AProductFileKind) : AFilePath;
  const std::unique_ptr<TSTagFile> tagFile =
      TSTagFile::CreateTagFileFromFile(filePath, GetProductFileTagFileFlags(AProductFileKind), true);
  if (!tagFile) return false;
  try {
    // A refused header returns at once, without the general error notice below.
    if (!ReadHeaderFromFile(*tagFile, AProductFileKind, AFileFormatVersion)) return false;
    // A false result falls through to NotifyError, just as a caught exception does.
    if (ReadFromTagFile(*tagFile)) return true;
  } catch (const TSTagFileAbort&) {
  } catch (const std::exception& e) {
    // A message already set by the reader is kept; the exception's text only fills an empty one.
    if (tagFile->ExceptionMessage.isEmpty()) tagFile->ExceptionMessage = ExceptionText(e);
  }
  tagFile->NotifyError(filePath);
  return false;
}

bool TSRepositoryObject::LoadFromDataStream(TSProductFileKind AProductFileKind, int& AFileFormatVersion,
                                            QByteArrayView ADataStream) {
  const std::unique_ptr<TSTagFile> tagFile = TSTagFile::CreateTagFileFromStream(ADataStream, false);
  if (!tagFile) return false;
  // The flags are set after the tag file is made but before the header is read.
  tagFile->Flags = GetProductFileTagFileFlags(AProductFileKind);
  try {
    return ReadHeaderFromFile(*tagFile, AProductFileKind, AFileFormatVersion) && ReadFromTagFile(*tagFile);
  } catch (...) {
    // Exceptions end here without a notice, unlike in LoadFromProductFile; notices raised by the
    // header check still appear.
    return false;
  }
}

bool TSDatawarehouseObject::SaveToProductFile(TSProductFileKind AProductFileKind, const QString& AProductFilePath) {
  try {
    const QString filePath = AProductFilePath.isEmpty() ? GetProductFilePath(AProductFileKind) : AProductFilePath;
    const std::unique_ptr<TSTagFile> tagFile = TSTagFile::CreateTagFile(GetProductFileTagFileFlags(AProductFileKind));
    // These three entries and the end tag are what ReadHeaderFromFile accepts; it refuses any
    // other tag before the end tag.
    tagFile->AppendString(ProductIdFileTag, Product().CompanySignature);
    tagFile->AppendString(ProductFileKindFileTag, EnumName(RepositoryObjectKind()) + EnumName(AProductFileKind));
    tagFile->AppendInteger(ProductFileVersionFileTag, ProductFileVersion);
    tagFile->AppendFileTag(EndFileTag);
    // The body follows the end tag. The save below then overwrites a read-only file without asking
    // and creates missing folders.
    WriteToTagFile(*tagFile);
    // A save that did not reach the disk is no save: the object stays outdated and the
    // caller learns it (the failure's own message has been shown).
    if (!SaveTagFileToFile(filePath, *tagFile, true, true, ProductFileHasBackup(AProductFileKind),
                           ProductFileHasHistory(AProductFileKind), true))
      return false;
    States.Exclude(TSObjectState::osOutdated);
    return true;
  } catch (const std::exception& e) {
    NotifyEvent(9002, {QString::fromStdString(e.what())});
    return false;
  }
}
