// TSFileLocationFrame (" File di destinazione "), the destination of a file the program
// writes: a folder and a file name that may be a script ("=" first) run on a sheet.
#pragma once

#include <QString>

#include "gui/frame.h"

class QLabel;
class TSButtonEdit;
class TSCustomFormFile;
class TSFileLocation;
class TSSheet;

class TSFileLocationFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSFileLocationFrame(QWidget* AParent = nullptr);

  QLabel* lblFileName = nullptr;
  TSButtonEdit* txtFileName = nullptr;
  QLabel* lblFolderPath = nullptr;
  TSButtonEdit* txtFolderPath = nullptr;

  // Shows the location's name and folder; without them the document's own (or, for a
  // document never saved, its caption and the folder where documents start).
  void Link(TSCustomFormFile* ACustomFormFile, TSSheet* ASheet, TSFileLocation* AFileLocation);
  // Checks the name (a script is run, its result mended into a file name) and the folder
  // (a missing one is created once the user agrees); false after a message at the control.
  bool CheckData();
  // Stores the name as typed and the checked folder.
  void Apply(TSFileLocation& AFileLocation) const;

  // What the last successful check gave: the file name without extension, and the full
  // folder path.
  QString FileName() const { return FFileName; }
  QString FolderPath() const { return FFolderPath; }

  void txtFileNameButtonClick();
  void txtFolderPathButtonClick();

 private:
  void ShowTexts(const QString& AName, const QString& AFolder);
  TSCustomFormFile* FCustomFormFile = nullptr;
  TSSheet* FSheet = nullptr;
  TSFileLocation* fFileLocation = nullptr;
  QString FFileNameSourceCode;
  QString FFileName;
  QString FFolderPath;
};
