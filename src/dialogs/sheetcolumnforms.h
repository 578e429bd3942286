// Three small dialogs over the columns of a response sheet, each applied to the sheet on
// screen at every change: the displayed columns of one value, the time groupings of the
// sheet, and the band kind of one section.
#pragma once

#include <array>

#include "designer/responsesheetforms.h"
#include "foundation/gridcellstyle.h"
#include "foundation/types.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QTreeWidget;
class TSDisplayColumn;
class TSOptionDisplayKindsFrame;

class TfrmOptionDisplayKinds : public TfrmOptionDisplayKindsForm {
  Q_OBJECT

 public:
  explicit TfrmOptionDisplayKinds(QWidget* AParent = nullptr);
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSSector* ASector, TSValue* AValue) override;
  void InternalApply() override;
  void RestoreBackup() override;
  bool IsChangedFromBackup() override { return FBackupDisplayKinds != FVisibleDisplayKinds; }
  bool IsChangedSinceApplied() override;

  QGroupBox* gbOptionDisplayKinds;
  TSOptionDisplayKindsFrame* frameOptionDisplayKinds;

 protected:
  void UpdateSheet() override;

 private:
  std::array<TSDisplayColumn*, EnumCount<TSDisplayKind>()> FDisplayColumns{};
  TSDisplayKinds FVisibleDisplayKinds;
  TSDisplayKinds FBackupDisplayKinds;
  TSDisplayKinds FAppliedDisplayKinds;
};

class TfrmIntervalKinds : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  explicit TfrmIntervalKinds(QWidget* AParent = nullptr);
  void InternalApply() override;
  void RestoreBackup() override;
  bool IsChangedFromBackup() override;
  bool IsChangedSinceApplied() override;

  QTreeWidget* vtvIntervalKinds;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;

 private:
  TSSet<TSIntervalKind> SheetIntervalKinds() const;
  TSSet<TSIntervalKind> FBackupIntervalKinds;
  TSSet<TSIntervalKind> FAppliedIntervalKinds;
};

class TfrmSectionGridBandKind : public TfrmSectionGridBandKindForm {
  Q_OBJECT

 public:
  explicit TfrmSectionGridBandKind(QWidget* AParent = nullptr);
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSSectionOption* ASectionOption) override;
  void InternalApply() override;

  QComboBox* cmbGridBandKind;
  QCheckBox* cbApplyLightAdjustment;

 private:
  TSSectionOption* FSectionOption = nullptr;
};

// The caption of a grid band kind ("Scenario primario", ...).
QString GridBandKindCaption(TSGridBandKind AKind);

void InstallSheetColumnForms();
