// TfrmTopMode ("Limitazione item"): how many items a level shows (all, the first N, a
// percentage, those above a threshold of the level's sort value, or those of a filter) and
// whether the excluded items are gathered, apart or as one item. Opened from the sheet it
// edits the level's own modes and the sheet is reopened; opened from the control panel it
// edits the panel's working copy, which reaches the sheet with the panel's "Conferma".
#pragma once

#include "designer/responsesheetforms.h"
#include "gui/virtualtree.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TSFilter;
class TSLevel;
class TSLevelModes;
class TSNumberEdit;

class TfrmTopMode : public TfrmLevelForm {
  Q_OBJECT

 public:
  explicit TfrmTopMode(QWidget* AParent = nullptr);
  ~TfrmTopMode() override;

  QRadioButton* rbAll = nullptr;
  QRadioButton* rbCount = nullptr;
  QSpinBox* txtCount = nullptr;
  QRadioButton* rbPerc = nullptr;
  QSpinBox* txtPerc = nullptr;
  QRadioButton* rbThreshold = nullptr;
  TSNumberEdit* txtThreshold = nullptr;
  QRadioButton* rbFilter = nullptr;
  QPushButton* pbFilter = nullptr;
  QCheckBox* cbUsePacks = nullptr;
  QWidget* pnlPackKind = nullptr;
  QRadioButton* rbDistinctPacks = nullptr;
  QRadioButton* rbMergedPacks = nullptr;

  bool IsControlPanel() const { return FIsControlPanel; }
  TSLevelModes* LevelModes() const { return FLevelModes; }
  // Enables each control with its choice.
  void UpdateControls();
  // "Imposta...": the filter dialog on the level's top-mode filter.
  void pbFilterClick();
  // The modes' top-mode filter, made on the level entity's value when missing.
  TSFilter* AcquireTopModeFilter();

 protected:
  void InternalOpenLevel(TSResponseSheetFrame* AResponseSheetFrame, TSLevel* ALevel) override;
  void InternalApply() override;
  void UpdateSheet() override;

 private:
  bool FIsControlPanel = false;
  TSLevelModes* FLevelModes = nullptr;
  TSVirtualNode* FVirtualNode = nullptr;
  TSLevel* FLevel = nullptr;
};

// Registers the dialog in the table of the response-sheet dialogs.
void InstallTopModeForm();
