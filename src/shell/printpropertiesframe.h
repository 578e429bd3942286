// TSPrintPropertiesFrame, the print settings of a document's report edited in place:
// printer (with what its driver offers), paper source, quality, colour, duplex, copies and
// collation, the page interval, all sheets, and whether the settings are kept.
#pragma once

#include "gui/frame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class TSPrintPrefs;
class TSSpinEdit;

class TSPrintPropertiesFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSPrintPropertiesFrame(QWidget* AParent = nullptr);

  // " Stampante "; the driver's own properties dialog has no form here: every setting it
  // could reach is on the frame.
  QComboBox* cmbPrinterName = nullptr;
  QLabel* lblDriver = nullptr;
  QLabel* lblPort = nullptr;
  QLabel* lblComment = nullptr;
  // " Opzioni "
  QComboBox* cmbBin = nullptr;
  QComboBox* cmbPrintQuality = nullptr;
  QCheckBox* cbColor = nullptr;
  QCheckBox* cbDuplex = nullptr;
  QCheckBox* cbDuplexHorizontal = nullptr;
  QCheckBox* cbPersistent = nullptr;
  // " Copie "
  TSSpinEdit* txtCopies = nullptr;
  QCheckBox* cbCollate = nullptr;
  QLabel* imgCollateOn = nullptr;
  QLabel* imgCollateOff = nullptr;
  // " Intervallo "; the page boxes are a linked pair: the first never passes the last.
  QRadioButton* rbPrintAll = nullptr;
  QRadioButton* rbPrintPages = nullptr;
  TSSpinEdit* txtPrintPageFrom = nullptr;
  TSSpinEdit* txtPrintPageTo = nullptr;
  QCheckBox* cbPrintFolder = nullptr;

  // Shows the prefs (not owned) and edits them from now on.
  void Link(TSPrintPrefs* APrintPrefs);
  TSPrintPrefs* PrintPrefs() const { return FPrintPrefs; }
  // The printer device's printer, its driver's lists and the option boxes.
  void UpdatePrinter();
  void UpdateOptions();
  void UpdatePrintInterval();

 private:
  void BuildPrinterGroup();
  void BuildOptionsGroup();
  void BuildCopiesGroup();
  void BuildIntervalGroup();
  QCheckBox* AddOptionCheckBox(QWidget* AParent, const QString& AName, const QString& ACaption);
  void OptionCheckBoxClick(QCheckBox* ACheckBox);
  void rbPrintAllClick();
  void cmbPrinterNameChange();
  void cmbBinChange();
  void cmbPrintQualityChange();

  TSPrintPrefs* FPrintPrefs = nullptr;
};
