#include "export/htmlsite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool RenameSitePath(const QString& AFrom, const QString& ATo) {
  // rename(2) replaces an existing file in one step; QFile::rename refuses one.
  return std::rename(QFile::encodeName(AFrom).constData(), QFile::encodeName(ATo).constData()) == 0;
}

}  // namespace

bool TSHtmlSiteFolder::CreateBeside(const QString& ATargetFolder) {
  const QFileInfo target(ATargetFolder);
  if (!QDir().mkpath(target.absolutePath())) return false;
  FDir = std::make_unique<QTemporaryDir>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                         QStringLiteral("-XXXXXX"));
  if (FDir->isValid()) return true;
  FDir.reset();
  return false;
}

bool TSHtmlSiteFolder::CreateTemporary() {
  FDir = std::make_unique<QTemporaryDir>();
  if (FDir->isValid()) return true;
  FDir.reset();
  return false;
}

QString TSHtmlSiteFolder::FilePath(const QString& AName) const { return FDir ? FDir->filePath(AName) : QString(); }

bool TSHtmlSiteFolder::MoveInto(const QString& ATargetFolder, QString& AFailedPath) {
  if (!FDir) return false;
  const QDir source(FDir->path());
  if (!QFileInfo::exists(ATargetFolder)) {
    AFailedPath = ATargetFolder;
    if (!RenameSitePath(FDir->path(), ATargetFolder)) return false;
    FDir->setAutoRemove(false);
    FDir.reset();
    // The new folder had the private permissions of a temporary one.
    QFile::setPermissions(ATargetFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
    return true;
  }
  const QDir target(ATargetFolder);
  const QStringList names = source.entryList(QDir::Files | QDir::Hidden, QDir::Name);
  // Checked before anything moves, so that the site is not left half replaced.
  for (const QString& name : names)
    if (QFileInfo(target.filePath(name)).isDir()) {
      AFailedPath = target.filePath(name);
      return false;
    }
  for (const QString& name : names)
    if (!RenameSitePath(source.filePath(name), target.filePath(name))) {
      AFailedPath = target.filePath(name);
      return false;
    }
  return true;
}
