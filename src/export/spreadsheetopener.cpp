#include "export/spreadsheetopener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include "platform/mimeapps.h"

namespace {

class TSDesktopSpreadsheetOpener : public TSSpreadsheetOpener {
 public:
  bool OpenWorkbook(const QString& APath) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(APath)); }
  bool IsInstalled() const override { return IsExcelInstalled(); }
};

TSSpreadsheetOpener* InstalledSpreadsheetOpener = nullptr;

}  // namespace

TSSpreadsheetOpener& SpreadsheetOpener() {
  static TSDesktopSpreadsheetOpener desktop;
  return InstalledSpreadsheetOpener ? *InstalledSpreadsheetOpener : desktop;
}

void InstallSpreadsheetOpener(TSSpreadsheetOpener* AOpener) { InstalledSpreadsheetOpener = AOpener; }

QString PrepareSendFolder() {
  const QString folder =
      QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Tolvar/send");
  if (!QDir().mkpath(folder)) return {};
  // Sent sheets may hold data other users must not read.
  if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return {};
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) QFile::remove(dir.filePath(name));
  return folder;
}
