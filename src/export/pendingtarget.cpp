#include "export/pendingtarget.h"

#include <QFileInfo>

#include <cstdio>

bool TSPendingTarget::Create(const QString& ATargetPath) {
  FTargetPath = ATargetPath;
  FFile.reset();
  const QFileInfo target(ATargetPath);
  FReadOnly = target.exists() && !(target.permissions() & QFileDevice::WriteOwner);
  if (FReadOnly) return false;
  auto file = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                               QStringLiteral(".XXXXXX"));
  if (!file->open()) return false;
  // A new file gets the usual permissions instead of the temporary file's private ones; a
  // replaced one keeps its own.
  file->setPermissions(target.exists() ? target.permissions()
                                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ReadOther);
  FFile = std::move(file);
  return true;
}

QString TSPendingTarget::TemporaryPath() const { return FFile ? FFile->fileName() : QString(); }

QString TSPendingTarget::CreateErrorText() const {
  return FReadOnly ? QStringLiteral("read-only target") : QStringLiteral("cannot create a file");
}

bool TSPendingTarget::Commit(QString& AError) {
  if (!FFile) return false;
  FFile->close();
  // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
  if (std::rename(QFile::encodeName(FFile->fileName()).constData(), QFile::encodeName(FTargetPath).constData()) != 0) {
    AError = QStringLiteral("cannot replace the target");
    FFile.reset();
    return false;
  }
  FFile->setAutoRemove(false);
  FFile.reset();
  return true;
}
