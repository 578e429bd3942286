// A file written under a temporary name beside its target, moved over the target only when
// complete, so that a cancel or a failure leaves an existing target as it was.
#pragma once

#include <QString>
#include <QTemporaryFile>

#include <memory>

class TSPendingTarget {
 public:
  // Reserves the temporary name in the target's folder. False when the folder cannot take
  // a file, or when an existing target is read-only (its owner's write bit, which root's
  // writes would otherwise ignore).
  bool Create(const QString& ATargetPath);
  QString TemporaryPath() const;
  QString TargetPath() const { return FTargetPath; }
  QTemporaryFile* File() { return FFile.get(); }
  // Renames the finished file over the target; the temporary file is removed otherwise.
  // False with AError on failure.
  bool Commit(QString& AError);
  // Removes the temporary file now.
  void Discard() { FFile.reset(); }
  // Why Create failed.
  QString CreateErrorText() const;

 private:
  QString FTargetPath;
  std::unique_ptr<QTemporaryFile> FFile;
  bool FReadOnly = false;
};
