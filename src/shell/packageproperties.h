// TfrmPackageProperties ("Crea package"): where a package of a query is written, what its
// readers may do, its password and localization; Ok stores them in the query file and
// runs the package task.
#pragma once

#include <QString>

#include "shell/exportform.h"

class TSPackagePrefsFrame;
class TSQueryFile;

class TfrmPackageProperties : public TfrmExportForm {
  Q_OBJECT

 public:
  explicit TfrmPackageProperties(QWidget* AParent = nullptr);

  TSPackagePrefsFrame* framePackagePrefs = nullptr;

  int Open(TSQueryFile& AQueryFile);
  // Fills the controls from the query file without showing the dialog (Open's first half).
  void LinkQueryFile(TSQueryFile& AQueryFile);
  bool CheckData() override;
  void InternalApply() override;
  bool Export() override;
  void pbAsFavoriteClick();

  // The package file the last successful check chose.
  QString FilePath() const { return FFilePath; }

 private:
  TSQueryFile* FQueryFile = nullptr;
  QString FFilePath;
};

// The package dialog for a query document within a wait level; Ok marks the document
// modified, as its package settings changed. Answers the modal result.
int OpenPackagePropertiesForm(TSQueryFile& AQueryFile);
