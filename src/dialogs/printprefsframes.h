// The settings frames of a report's printout that need no style picker: what is printed
// besides the body (TSPrintoutPrefsFrame and its chart and sheet forms), the layout
// options of a printed sheet (TSSheetPrintoutFormatFrame) and which rows are read
// (TSReadPrefsFrame). Each fills its controls from its object and writes them back only on
// Apply. An option box named "cb" + X stands for its frame's enumeration value prefix + X;
// a hidden box is neither written nor read, so its option keeps its stored value.
#pragma once

#include <QList>

#include "formats/formattypes.h"
#include "formats/printoutprefs.h"
#include "gui/frame.h"

class QCheckBox;
class QRadioButton;
class TSButtonEdit;
class TSReadPrefs;
class TSSheet;
class TSSheetPrintoutFormat;
class TSSpinEdit;

class TSPrintoutPrefsFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSPrintoutPrefsFrame(QWidget* AParent = nullptr);

  QCheckBox* cbPrintCover = nullptr;
  QCheckBox* cbPrintBanner = nullptr;
  QCheckBox* cbPrintPaper = nullptr;
  QCheckBox* cbPrintHigherLevels = nullptr;

  void Link(TSPrintoutPrefs* APrintoutPrefs);
  bool Apply(TSPrintoutPrefs& APrintoutPrefs) const;
  QList<QCheckBox*> CheckBoxes() const { return FCheckBoxes; }

 protected:
  void LinkControls() override;

 private:
  TSPrintoutPrefs* fPrintoutPrefs = nullptr;
  QList<QCheckBox*> FCheckBoxes;
};

// The chart report's: the higher levels print as the legend of the upper levels.
class TSChartPrintoutPrefsFrame : public TSPrintoutPrefsFrame {
  Q_OBJECT

 public:
  explicit TSChartPrintoutPrefsFrame(QWidget* AParent = nullptr);
};

// The sheet report's: no higher levels.
class TSSheetPrintoutPrefsFrame : public TSPrintoutPrefsFrame {
  Q_OBJECT

 public:
  explicit TSSheetPrintoutPrefsFrame(QWidget* AParent = nullptr);
};

class TSSheetPrintoutFormatFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSSheetPrintoutFormatFrame(QWidget* AParent = nullptr);

  QCheckBox* cbSkipRedundantTotals = nullptr;
  QCheckBox* cbMultiLineHeaders = nullptr;
  QCheckBox* cbMultiLineCells = nullptr;
  QCheckBox* cbPrintRowNumbers = nullptr;
  QCheckBox* cbKeepBodyOnPage = nullptr;
  QCheckBox* cbSkipRedundantNulls = nullptr;
  QCheckBox* cbRepeatItemBand = nullptr;
  QCheckBox* cbPrintTitle = nullptr;
  QCheckBox* cbMinimizePageCount = nullptr;
  QCheckBox* cbPrintSectionHeaders = nullptr;
  QCheckBox* cbPrintSliceHeaders = nullptr;
  QCheckBox* cbPrintColumnHeaders = nullptr;
  QCheckBox* cbPrintAlarms = nullptr;
  QCheckBox* cbKeepPivotItemOnPage = nullptr;
  QCheckBox* cbPrintItemSliceHeaders = nullptr;
  QCheckBox* cbPrintItemColumnHeaders = nullptr;
  QCheckBox* cbSkipRedundantSectionHeaders = nullptr;
  QCheckBox* cbSkipRedundantSliceHeaders = nullptr;
  QCheckBox* cbSkipRedundantColumnHeaders = nullptr;
  QCheckBox* cbPrintItemsOnTotals = nullptr;
  QCheckBox* cbPrintTotalsOnHeads = nullptr;
  QCheckBox* cbPrintTotals = nullptr;
  QCheckBox* cbPrintHeads = nullptr;
  QCheckBox* cbSkipRedundantPivotHeaders = nullptr;
  QCheckBox* cbRepeatHeads = nullptr;
  QCheckBox* cbSkipNullItemsOnHeads = nullptr;
  QCheckBox* cbMinimizeColumnsWidth = nullptr;
  QRadioButton* rbAutoLevelHeaderIndent = nullptr;
  QRadioButton* rbCustomLevelHeaderIndent = nullptr;
  TSSpinEdit* txtLevelHeaderIndent = nullptr;
  TSButtonEdit* txtOmissisText = nullptr;

  void Link(TSSheetPrintoutFormat* ASheetPrintoutFormat, TSSheet* ASheet);
  // Checks the omissis text as a script, when it shows; false after a message at it.
  bool ValidateInput();
  bool Apply(TSSheetPrintoutFormat& ASheetPrintoutFormat) const;
  QList<QCheckBox*> CheckBoxes() const { return FCheckBoxes; }

  void rbLevelHeaderIndentClick();
  void txtOmissisTextButtonClick();

 protected:
  void LinkControls() override;

 private:
  TSSheetPrintoutFormat* fSheetPrintoutFormat = nullptr;
  TSSheet* FSheet = nullptr;
  QList<QCheckBox*> FCheckBoxes;
};

class TSReadPrefsFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSReadPrefsFrame(QWidget* AParent = nullptr);

  QRadioButton* rbAllLevels = nullptr;
  QRadioButton* rbCurrentBottomLevel = nullptr;
  QRadioButton* rbCurrentPage = nullptr;
  QCheckBox* cbMarkedOnly = nullptr;

  void Link(const TSReadPrefs& AReadPrefs);
  void Apply(TSReadPrefs& AReadPrefs) const;
};
