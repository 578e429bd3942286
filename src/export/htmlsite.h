// The folder an HTML site is written into before it reaches its target: a new folder
// beside the target folder, or in the temporary folder when the site is zipped. Its files
// move into the target only once all of them are written, so that a cancel or a failure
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
  // Moves every file into ATargetFolder. Without a target folder the folder itself becomes
  // it; an existing one keeps its other files, and its files of the same names are
  // replaced one by one. False, with the path that could not be placed, when a file of the
  // site has a folder of its name in the target or a rename fails.
  bool MoveInto(const QString& ATargetFolder, QString& AFailedPath);

 private:
  std::unique_ptr<QTemporaryDir> FDir;
};
