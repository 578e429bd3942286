// TfrmHook ("Parametri barra del tempo"): how the time selection of each scenery is found,
// by hand or from reference dates (a hook), with TSHookFrame for one scenery's hook and
// TSHookReferenceFrame for one of its two reference dates.
#pragma once

#include "designer/requestframeform.h"
#include "gui/frame.h"
#include "query/hook.h"
#include "query/scenery.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TSRequest;

// The value of the reference list's "Giorno specifico" line: a fixed date.
inline constexpr int HookFixedDateItem = 0x7FFFFFFF;

// The offset, in periods of APeriod's scale, from reference date A to date B: 0 when they
// are the same date, else the periods between them less the one they start in.
int HookLinkedOffset(const TSPeriod& APeriod, TDateTime A, TDateTime B);

class TSHookReferenceFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSHookReferenceFrame(QWidget* AParent = nullptr);

  QRadioButton* rbDefault = nullptr;
  QComboBox* cmbHookDay = nullptr;
  QRadioButton* rbParametric = nullptr;
  QComboBox* cmbParametric = nullptr;
  QComboBox* cmbFunctionPeriodScale = nullptr;
  QDateTimeEdit* dtpFixedDate = nullptr;
  QCheckBox* cbOffset = nullptr;
  QLabel* lblOffset = nullptr;
  QSpinBox* txtOffset = nullptr;
  QLabel* lblPeriod = nullptr;
  QComboBox* cmbOffsetPeriodScale = nullptr;

  void Link(TSHookReference* AHookReference, bool ACanModify, bool AIsActive);
  void Apply();
  void UpdateReferenceControls();
  bool IsActive() const { return FIsActive; }
  void SetIsActive(bool AValue);
  // The calendar of the date picker starts its weeks on this day (1 Monday ... 7 Sunday).
  void SetFirstDayOfWeek(int ABeginOfWeek);

 private:
  TSHookReference* fHookReference = nullptr;
  bool FCanModify = true;
  bool FIsActive = true;
  // Whether the offset box shows a value (an empty box is the state without one).
  bool FOffsetShown = false;
};

class TSHookFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSHookFrame(QWidget* AParent = nullptr);

  QGroupBox* gbSelection = nullptr;
  QRadioButton* rbManual = nullptr;
  QLabel* lblSelectionBeginDateTime = nullptr;
  QDateTimeEdit* dtpSelectionBeginDateTime = nullptr;
  QLabel* lblSelectionEndDateTime = nullptr;
  QDateTimeEdit* dtpSelectionEndDateTime = nullptr;
  QCheckBox* cbProtectSelection = nullptr;
  QRadioButton* rbLinked = nullptr;
  QRadioButton* rbParametric = nullptr;
  QLabel* lblParametricPeriod0 = nullptr;
  QComboBox* cmbParametricPeriod0 = nullptr;
  QLabel* lblParametricPeriod1 = nullptr;
  QComboBox* cmbParametricPeriod1 = nullptr;
  QCheckBox* cbDistinctHookReferences = nullptr;
  QTabWidget* pcHookReferences = nullptr;
  TSHookReferenceFrame* frameBeginHookReference = nullptr;
  TSHookReferenceFrame* frameEndHookReference = nullptr;

  void Link(TSRequest* ARequest, TSSceneryKind ASceneryKind);
  // Checks the controls, writes them into the hook and checks the hook that results.
  bool CheckData();
  void UpdateHookControls();
  TSHook* Hook() const { return fHook; }
  bool CanModify() const { return FCanModify; }

 private:
  void cmbParametricPeriodChange(QComboBox* ASender);
  TSRequest* FRequest = nullptr;
  TSSceneryKind FSceneryKind = TSSceneryKind::scPrimary;
  TSHook* fHook = nullptr;
  bool FCanModify = true;
};

class TfrmHook : public TfrmRequestFrameForm {
  Q_OBJECT

 public:
  explicit TfrmHook(QWidget* AParent = nullptr);

  QTabWidget* pcHook = nullptr;
  QWidget* tabPrimaryHook = nullptr;
  QWidget* tabSecondaryHook = nullptr;
  TSHookFrame* framePrimaryHook = nullptr;
  TSHookFrame* frameSecondaryHook = nullptr;

  bool CheckData() override;
  void InternalApply() override;
  bool IsChangedFromBackup() override { return true; }
  bool IsProtected() override;
  void NotifyProtection() override;
  bool HasSecondaryHook() const { return FHasSecondaryHook; }

 protected:
  void InternalOpen() override;

 private:
  bool FHasSecondaryHook = false;
};
