// The sheet format dialog (totals, headers, levels, the not-available and aggregate texts)
// and the sheet look dialog (main style and font size), both applied live to the sheet on
// screen and saved to or restored from the user's defaults.
#pragma once

#include <QList>

#include <vector>

#include "designer/responsesheetforms.h"
#include "dialogs/stylepickerframe.h"
#include "formats/formattypes.h"
#include "gui/frame.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class TSButtonEdit;
class TSResponseSheet;
class TSSectionOption;
class TSSheetFormat;
class TSSheetLook;
class TSSheetStyleFrame;
class TSSpinEdit;

class TSSheetFormatFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSSheetFormatFrame(QWidget* AParent = nullptr);
  // AResponseSheet: the sheet whose script stack checks the texts.
  void Link(TSSheetFormat* ASheetFormat, TSResponseSheet* AResponseSheet);
  // Checks both texts as the scripts of ASheetFormat would run them; a failing one has been
  // reported at its focused edit. Nothing is written.
  bool CheckTexts(TSSheetFormat& ASheetFormat);
  // Writes the controls into ASheetFormat after the texts pass; false leaves it untouched.
  bool Apply(TSSheetFormat& ASheetFormat);
  TSSheetFormat* SheetFormat() const { return fSheetFormat; }

  QTabWidget* pcSheetFormat;
  QWidget* tabData;
  QWidget* tabHeaders;
  QWidget* tabLevels;
  QCheckBox* cbShowTotals;
  QCheckBox* cbShowPivotTotals;
  QCheckBox* cbShowRowNumbers;
  QCheckBox* cbShowZeros;
  QCheckBox* cbShowUnitOfMeasurements;
  QCheckBox* cbShowSortArrows;
  QCheckBox* cbAutoSectionPosition;
  QCheckBox* cbShowSeasonsFromLast;
  QCheckBox* cbGroupSectionsBySectionKind;
  QCheckBox* cbHideNotAvailableGroups;
  QCheckBox* cbHideExtendedRow;
  QCheckBox* cbMultiLineCells;
  TSSpinEdit* txtMaxCellLinesCount;
  TSButtonEdit* txtNotAvailableText;
  TSButtonEdit* txtAggregateText;
  QComboBox* cmbDisplayColumnHeaderMode;
  QComboBox* cmbLabelColumnHeaderMode;
  QCheckBox* cbShowSectionHeaders;
  QCheckBox* cbShowSliceHeaders;
  QCheckBox* cbShowColumnHeaders;
  QCheckBox* cbShowTitle;
  QCheckBox* cbMultiLineHeaders;
  TSSpinEdit* txtMaxHeaderLinesCount;
  TSSpinEdit* txtMaxTopLevelsCount;
  QCheckBox* cbHideRedundantHeaders;
  QCheckBox* cbShowLevelLabels;
  QCheckBox* cbShowLevelHeaders;
  QCheckBox* cbShowLevelModesIcons;
  QCheckBox* cbShowTopModeCaptions;
  QCheckBox* cbShowVerboseColumnHeaders;

 protected:
  void LinkControls() override;

 private:
  // The option check boxes of the three pages.
  QList<QCheckBox*> OptionBoxes() const;
  void UpdateEnabling();
  void OpenScriptEditor(TSButtonEdit* AEdit, bool ANotAvailable);
  TSSheetFormat* fSheetFormat = nullptr;
  TSResponseSheet* FResponseSheet = nullptr;
};

class TfrmSheetFormat : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  explicit TfrmSheetFormat(QWidget* AParent = nullptr);
  // A text that fails its check keeps the dialog open and the format untouched.
  bool CheckData() override;
  void InternalApply() override;
  void PrepareApplication() override;
  void pbAsFavoriteClick();

  TSSheetFormatFrame* frameSheetFormat;
  QPushButton* pbAsFavorite;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateSheet() override;

 private:
  TSSheetFormat* EditedFormat() const;
  TSSheetFormatOptions FAppliedSheetFormatOptions;
  bool FAutoSectionPosition = false;
  std::vector<TSSectionOption*> FSectionOptions;
  std::vector<qint32> FSectionOptionLeftPositions;
};

class TSSheetLookFrame : public TSLookFrame {
  Q_OBJECT

 public:
  explicit TSSheetLookFrame(QWidget* AParent = nullptr);
  void Link(TSSheetLook* ASheetLook);
  void Apply(TSSheetLook& ASheetLook);
  void UpdateStyle() override;

  TSSheetStyleFrame* frameSheetStyle;

 protected:
  void LinkControls() override;

 private:
  TSSheetLook* fSheetLook = nullptr;
};

class TfrmSheetLook : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  explicit TfrmSheetLook(QWidget* AParent = nullptr);
  void InternalApply() override;
  void PrepareApplication() override;
  // The look is prepared and shown again at every apply.
  bool NeedsApplication() override {
    TfrmResponseSheetForm::NeedsApplication();
    return true;
  }
  void pbAsFavoriteClick();
  void pbPivotGridStylesClick();

  TSSheetLookFrame* frameSheetLook;
  QPushButton* pbAsFavorite;
  QPushButton* pbPivotGridStyles;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
};

// The five header modes in ordinal order with their captions.
QString ColumnHeaderModeCaption(TSColumnHeaderMode AMode);

void InstallSheetFormatForms();
