// The folder an HTML site is written into before it reaches its target: a new folder
// beside the target folder, or in the temporary folder when the site is zipped. It takes
// the target's place only once all of its files are written, so that a cancel or a failure
// leaves an existing site as it was; the folder and whatever stays in it go with it.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TSHtmlSiteFolder {
 public:
  // Creates the target's parent folder with its missing parents, then a new folder in it.
  bool CreateBeside(const QString& ATargetFolder);
  // A new folder in the system's temporary folder.
  bool CreateTemporary();
  QString Path() const { return FDir ? FDir->path() : QString(); }
  QString FilePath(const QString& AName) const;
  // The folder becomes ATargetFolder. An existing target is replaced as a whole (none of
  // its files stays) and removed only once the new site is in its place. False, with the
  // path that could not be replaced, when the target is not a folder, holds a folder, or a
  // rename fails; the target is then as it was.
  bool MoveInto(const QString& ATargetFolder, QString& AFailedPath);
  // The errno of the call that made the last of the above fail, 0 when no call of the
  // system's did (a target that is no folder, or holds one).
  int Error() const { return FError; }

 private:
  std::unique_ptr<QTemporaryDir> FDir;
  int FError = 0;
};
