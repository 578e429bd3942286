// TfrmScenery ("Scenario"): how the request compares time (one interval, or two against
// the previous period, the previous year, a coarser period or freely), one filter or two,
// and for a historical datamart the calendar, the split of the data over periods and the
// repetition of the query over several periods.
#pragma once

#include "designer/requestframeform.h"
#include "query/request.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class TSSpinEdit;

class TfrmScenery : public TfrmRequestFrameForm {
  Q_OBJECT

 public:
  explicit TfrmScenery(QWidget* AParent = nullptr);
  ~TfrmScenery() override;

  bool CheckData() override;
  void InternalApply() override;
  bool IsChangedFromBackup() override { return !FRequestUpdateActions.IsEmpty(); }
  bool IsProtected() override;
  void NotifyProtection() override;

  // The user's clicks and choices (the handlers of the controls).
  void rbSimplePeriodClick();
  void cbIntervalModeClick();
  void cbSeasonModeClick();
  void cmbCalendarsChange();
  void cmbIntervalPeriodsChange();

  QTabWidget* pcScenery = nullptr;
  QWidget* tabProperties = nullptr;
  QWidget* tabAdvanced = nullptr;
  QGroupBox* gbPeriodMode = nullptr;
  QRadioButton* rbSimplePeriod = nullptr;
  QRadioButton* rbLastYearPeriod = nullptr;
  QRadioButton* rbToDatePeriod = nullptr;
  QRadioButton* rbCustomPeriod = nullptr;
  QRadioButton* rbPreviousPeriod = nullptr;
  QLabel* lblToDatePeriod = nullptr;
  QComboBox* cmbToDatePeriods = nullptr;
  QGroupBox* gbFilterMode = nullptr;
  QRadioButton* rbSimpleFilter = nullptr;
  QRadioButton* rbDoubleFilter = nullptr;
  QLabel* lblCalendar = nullptr;
  QComboBox* cmbCalendars = nullptr;
  QCheckBox* cbIntervalMode = nullptr;
  QWidget* pnlIntervalPeriod = nullptr;
  QComboBox* cmbIntervalPeriods = nullptr;
  QCheckBox* cbSeasonMode = nullptr;
  QWidget* pnlSeasonMode = nullptr;
  TSSpinEdit* txtSeasonCount = nullptr;
  QComboBox* cmbSeasonPeriods = nullptr;
  QCheckBox* cbShowSeasonCompareSections = nullptr;
  QCheckBox* cbPrimarySeasonOnly = nullptr;

  // The values CheckData collected and InternalApply writes.
  TSCalendar* FCalendar = nullptr;
  TSFilterMode FFilterMode = TSFilterMode::fmSimple;
  bool FIsHistorical = false;
  TSPeriod* FIntervalPeriod = nullptr;
  TSPeriodMode FPeriodMode = TSPeriodMode::pmSimple;
  TSPeriod* FSeasonPeriod = nullptr;
  TSPeriod* FToDatePeriod = nullptr;
  // Not owning: the kernel's scale periods of the chosen calendar, in kernel order.
  TSList FPeriods{false};
  TSRequestOptions FRequestOptions;
  qint8 FSeasonCount = 1;

 protected:
  void InternalOpen() override;

 private:
  static TSPeriod* GetSelectedPeriod(const QComboBox* AComboBox);
  static bool SelectPeriod(QComboBox* AComboBox, const TSPeriod* APeriod, bool AMatchScale);
  void RefreshPeriods(QObject* ASender);
  void RefreshSeasonPeriods(QObject* ASender);
  void UpdateToDatePeriods();
  void UpdateIntervalControls();
  void UpdateSeasonControls();
  QRadioButton* PeriodModeButton(TSPeriodMode AMode) const;

  bool FPeriodsListed = false;
};
