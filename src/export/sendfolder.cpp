#include "export/sendfolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <map>

namespace {

// The record of the workbooks the program wrote into the folder: a line a workbook, its
// content's digest, a tab and its file name. The digest tells a workbook the user edited
// and saved since (no longer ours to remove) from the one the program wrote.
const QString SentWorkbooksRecordName = QStringLiteral(".sent-workbooks");
constexpr qint64 SentWorkbookLifeSeconds = 24 * 60 * 60;

using TSSentWorkbooks = std::map<QString, QByteArray>;  // file name → content digest

QByteArray SentWorkbookDigest(const QString& APath) {
  QFile file(APath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return {};
  return hash.result().toHex();
}

TSSentWorkbooks ReadSentWorkbooks(const QDir& AFolder) {
  TSSentWorkbooks result;
  QFile file(AFolder.filePath(SentWorkbooksRecordName));
  if (!file.open(QIODevice::ReadOnly)) return result;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype tab = line.indexOf('\t');
    if (tab <= 0) continue;
    const QString name = QString::fromUtf8(line.mid(tab + 1));
    // Only a bare name of the folder itself: the record never leads outside it.
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..") continue;
    result[name] = line.left(tab);
  }
  return result;
}

bool WriteSentWorkbooks(const QDir& AFolder, const TSSentWorkbooks& AWorkbooks) {
  QSaveFile file(AFolder.filePath(SentWorkbooksRecordName));
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (const auto& [name, digest] : AWorkbooks) file.write(digest + '\t' + name.toUtf8() + '\n');
  return file.commit();
}

QString SpreadsheetLockFilePath(const QString& APath) {
  const QFileInfo info(APath);
  return info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() + u'#');
}

}  // namespace

QString PrepareSendFolder() {
  const QString folder =
      QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Tolvar/send");
  if (!QDir().mkpath(folder)) return {};
  // Sent sheets may hold data other users must not read.
  if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return {};
  const QDir dir(folder);
  const TSSentWorkbooks recorded = ReadSentWorkbooks(dir);
  TSSentWorkbooks kept;
  const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-SentWorkbookLifeSeconds);
  for (const auto& [name, digest] : recorded) {
    const QString path = dir.filePath(name);
    const QFileInfo info(path);
    // Gone, or changed by the user: no longer the program's.
    if (!info.isFile() || SentWorkbookDigest(path) != digest) continue;
    const bool removable = info.lastModified().toUTC() < oldest && !IsSpreadsheetLockedFile(path);
    if (!removable || !QFile::remove(path)) kept[name] = digest;
  }
  if (kept != recorded) WriteSentWorkbooks(dir, kept);
  return folder;
}

QString NewSendFileName(const QString& AFolder, const QString& AName, const QString& AExtension) {
  const QDir dir(AFolder);
  for (int number = 1;; ++number) {
    const QString name =
        (number == 1 ? AName : AName + QStringLiteral(" (%1)").arg(number)) + AExtension;
    const QString path = dir.filePath(name);
    if (!QFileInfo::exists(path) && !IsSpreadsheetLockedFile(path)) return name;
  }
}

void RecordSentWorkbook(const QString& APath) {
  const QFileInfo info(APath);
  const QDir dir = info.dir();
  TSSentWorkbooks workbooks = ReadSentWorkbooks(dir);
  const QByteArray digest = SentWorkbookDigest(APath);
  if (digest.isEmpty()) return;
  workbooks[info.fileName()] = digest;
  WriteSentWorkbooks(dir, workbooks);
}

bool IsSpreadsheetLockedFile(const QString& APath) { return QFileInfo::exists(SpreadsheetLockFilePath(APath)); }
