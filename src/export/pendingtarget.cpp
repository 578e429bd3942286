#include "export/pendingtarget.h"

#include <QFileInfo>

#include <cstdio>

#include "platform/atomicfile.h"

bool TSPendingTarget::Create(const QString& ATargetPath) {
  FTargetPath = ATargetPath;
  FFile.reset();
  const QFileInfo target(ATargetPath);
  FReadOnly = target.exists() && !(target.permissions() & QFileDevice::WriteOwner);
  if (FReadOnly) return false;
  auto file = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                               QStringLiteral(".XXXXXX"));
  // A new file gets the usual permissions instead of the temporary file's private ones; a
  // replaced one keeps its own.
  if (!file->open() || !GiveTargetPermissions(file->fileName(), ATargetPath)) return false;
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
