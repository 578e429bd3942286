// The styles of parts of a sheet: the sheet style of one sheet object (for the object as a
// whole or only for the selected pivot item), one cell style of such an object's style, and
// the alternate-item and totals styles of a grid look. The objects' styles are shared
// through the sheet customization, which counts their clients.
#pragma once

#include <array>
#include <memory>

#include "designer/responsesheetforms.h"
#include "dialogs/stylepickerframe.h"

class QCheckBox;
class QRadioButton;
class TSGridCellStyle;
class TSGridCellStyleFrame;
class TSGridLook;
class TSSheetStyleFrame;
class TSSheetStyleObjectOption;

class TSSheetStyleObjectOptionFrame : public TSStyleFrame {
  Q_OBJECT

 public:
  explicit TSSheetStyleObjectOptionFrame(QWidget* AParent = nullptr);
  // AIsItemCheckBox: the owner's box that limits the choice to the selected item.
  void Link(TSSheetStyleObjectOption* AOption, TSSheetStyleObjectOption* AItemOption, TSSheetStyle* AAutomaticSheetStyle,
            TSSheetStyle* AAutomaticItemSheetStyle, bool AForceItem, QCheckBox* AIsItemCheckBox,
            int AFontSizeAdjustment);
  void Apply();
  void UpdateStyle() override;

  TSSheetStyleFrame* frameSheetStyle;

 protected:
  void LinkControls() override;

 private:
  // 1 while the choice is limited to the item, else 0.
  int Index() const;
  std::array<TSSheetStyle*, 2> FAutomaticSheetStyles{};
  std::array<TSSheetStyleObjectOption*, 2> FSheetStyleObjectOptions{};
  TSSheetStyle* FSheetSheetStyle = nullptr;
  int FFontSizeAdjustment = 3;
  QCheckBox* FIsItemCheckBox = nullptr;
};

class TfrmSheetStyleObjectOption : public TfrmSheetStyleObjectOptionForm {
  Q_OBJECT

 public:
  explicit TfrmSheetStyleObjectOption(QWidget* AParent = nullptr);
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSSheetStyleObjectOption* AOption,
           TSSheetStyleObjectOption* AItemOption, TSSheetStyle* AAutomaticSheetStyle,
           TSSheetStyle* AAutomaticItemSheetStyle, bool AForceItem) override;
  void InternalApply() override;
  void PrepareApplication() override;
  void RestoreBackup() override;

  TSSheetStyleObjectOptionFrame* frameSheetStyleObjectOption;
  QCheckBox* cbIsItem;

 private:
  std::array<TSSheetStyleObjectOption*, 2> FOptions{};
  std::array<TSSheetStyle*, 2> FOpeningStyles{};
};

class TfrmSheetStyleObjectOptionGridCellStyle : public TfrmSheetStyleObjectOptionGridCellStyleForm {
  Q_OBJECT

 public:
  explicit TfrmSheetStyleObjectOptionGridCellStyle(QWidget* AParent = nullptr);
  ~TfrmSheetStyleObjectOptionGridCellStyle() override;
  int Open(TSResponseSheetFrame* AResponseSheetFrame, int AGridCellStyleId, TSSheetStyleObjectOption* AOption,
           TSSheetStyleObjectOption* AItemOption, TSSheetStyle* AAutomaticSheetStyle,
           TSSheetStyle* AAutomaticItemSheetStyle, bool AAutomatic, bool AForceItem) override;
  void InternalApply() override;
  void PrepareApplication() override;
  void UpdateApplication() override;
  void RestoreBackup() override;
  bool NeedsApplication() override {
    TfrmSheetStyleObjectOptionGridCellStyleForm::NeedsApplication();
    return true;
  }

  TSGridCellStyleFrame* frameGridCellStyle;
  QCheckBox* cbIsItem;
  QRadioButton* rbAutomatic;
  QRadioButton* rbCustom;

 private:
  void UpdateEnabling();
  std::array<TSSheetStyle*, 2> FAutomaticSheetStyles{};
  std::array<TSSheetStyleObjectOption*, 2> FSheetStyleObjectOptions{};
  TSSheetStyle* FSheetStyleObjectOptionSheetStyle = nullptr;
  std::array<TSSheetStyle*, 2> FOpeningStyles{};
  int FGridCellStyleId = 0;
  std::unique_ptr<TSGridCellStyle> FCustomGridCellStyle;
};

class TfrmPivotGridStyles : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmPivotGridStyles(QWidget* AParent = nullptr);
  int Open(TfrmDesignForm* ADesignForm, TSGridLook* AGridLook);
  void InternalApply() override;
  void PrepareApplication() override;
  void UpdateApplication() override;
  bool NeedsApplication() override {
    TfrmDesignForm::NeedsApplication();
    return true;
  }

  TSStyleFrame* frameDataGridStyle;
  TSStyleFrame* frameTotalGridStyle;

 private:
  bool OwnerIsReport() const;
  TfrmDesignForm* FDesignForm = nullptr;
  TSGridLook* FGridLook = nullptr;
};

// Gives the options back the styles they had when a dialog opened: an option's stored image
// names its style only when it has one, so restoring the image of an option without a style
// would leave it the style a live apply gave it.
void RestoreOptionStyles(const std::array<TSSheetStyleObjectOption*, 2>& AOptions,
                         const std::array<TSSheetStyle*, 2>& AStyles);

// The pivot styles dialog on a look, owned by the dialog that opens it; its modal result.
int OpenPivotGridStylesForm(TfrmDesignForm* ADesignForm, TSGridLook* AGridLook);

void InstallSheetStyleOptionForms();
