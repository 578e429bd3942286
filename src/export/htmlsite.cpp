#include "export/htmlsite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include "platform/atomicfile.h"

namespace {

bool RenameSitePath(const QString& AFrom, const QString& ATo) {
  // rename(2) replaces an existing file in one step; QFile::rename refuses one.
  return std::rename(QFile::encodeName(AFrom).constData(), QFile::encodeName(ATo).constData()) == 0;
}

}  // namespace

bool TSHtmlSiteFolder::CreateBeside(const QString& ATargetFolder) {
  const QFileInfo target(ATargetFolder);
  errno = 0;
  if (!QDir().mkpath(target.absolutePath())) {
    FError = errno;
    return false;
  }
  FDir = std::make_unique<QTemporaryDir>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                         QStringLiteral("-XXXXXX"));
  if (FDir->isValid()) return true;
  FError = errno;
  FDir.reset();
  return false;
}

bool TSHtmlSiteFolder::CreateTemporary() {
  errno = 0;
  FDir = std::make_unique<QTemporaryDir>();
  if (FDir->isValid()) return true;
  FError = errno;
  FDir.reset();
  return false;
}

QString TSHtmlSiteFolder::FilePath(const QString& AName) const { return FDir ? FDir->filePath(AName) : QString(); }

bool TSHtmlSiteFolder::MoveInto(const QString& ATargetFolder, QString& AFailedPath) {
  FError = 0;
  if (!FDir) return false;
  AFailedPath = ATargetFolder;
  // The cause is taken right after the call that failed.
  const auto failed = [this] {
    FError = errno;
    return false;
  };
  // An earlier site is replaced as a whole, so that none of its files outlives it; it is
  // put aside first and goes only once the new site is in its place.
  std::unique_ptr<QTemporaryDir> earlier;
  // The new folder was made private; it takes an earlier site's permissions, or a new
  // folder's.
  if (!GiveTargetPermissions(FDir->path(), ATargetFolder)) return failed();
  if (QFileInfo::exists(ATargetFolder)) {
    if (!QFileInfo(ATargetFolder).isDir()) return false;
    // A folder within is not part of a site: nothing is replaced.
    const QFileInfoList folders =
        QDir(ATargetFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (!folders.isEmpty()) {
      AFailedPath = folders.first().filePath();
      return false;
    }
    const QFileInfo target(ATargetFolder);
    earlier = std::make_unique<QTemporaryDir>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                              QStringLiteral("-old-XXXXXX"));
    // rename(2) puts a folder in place of an empty one in one step.
    if (!earlier->isValid() || !RenameSitePath(ATargetFolder, earlier->path())) return failed();
  }
  if (!RenameSitePath(FDir->path(), ATargetFolder)) {
    failed();
    if (earlier && RenameSitePath(earlier->path(), ATargetFolder)) earlier->setAutoRemove(false);
    return false;
  }
  FDir->setAutoRemove(false);
  FDir.reset();
  return true;
}
