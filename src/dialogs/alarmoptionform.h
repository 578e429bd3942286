// TfrmAlarmOption, the "Impostazione allarme" dialog: the four alarm thresholds of a
// quantity column of a response sheet (operator, limit, display format), the unit the
// limits are entered in, and samples of the sheet style's alarm cell styles, each of which
// opens the cell style dialog.
#pragma once

#include <QWidget>

#include <array>

#include "designer/responsesheetforms.h"
#include "formats/formattypes.h"
#include "foundation/gridcellstyle.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TSAlarmOption;
class TfrmAlarmOption;

// A sample of one alarm cell style: its background, and a left click in edit mode opens
// the cell style dialog on it.
class TSAlarmSampleBox : public QWidget {
  Q_OBJECT

 public:
  TSAlarmSampleBox(TfrmAlarmOption* AForm, TSAlarmKind AAlarmKind, QWidget* AParent);
  TSAlarmKind AlarmKind() const { return FAlarmKind; }

 protected:
  void mousePressEvent(QMouseEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  TfrmAlarmOption* FForm;
  TSAlarmKind FAlarmKind;
};

class TfrmAlarmOption : public TfrmAlarmOptionForm {
  Q_OBJECT

 public:
  explicit TfrmAlarmOption(QWidget* AParent = nullptr);

  // One row per threshold, from the top: akHighHigh, akHigh, akLow, akLowLow.
  struct TSThresholdRow {
    TSAlarmKind AlarmKind;
    QCheckBox* CheckBox;
    QComboBox* Operator;
    QLineEdit* Limit;
    QLineEdit* DisplayFormat;
    TSAlarmSampleBox* Sample;
  };
  std::array<TSThresholdRow, 4> Rows;
  QCheckBox *cbHighHigh, *cbHigh, *cbLow, *cbLowLow;
  QComboBox *cmbHighHigh, *cmbHigh, *cmbLow, *cmbLowLow;
  QLineEdit *txtHighHighLimit, *txtHighLimit, *txtLowLimit, *txtLowLowLimit;
  QLineEdit *txtHighHighDisplayFormat, *txtHighDisplayFormat, *txtLowDisplayFormat, *txtLowLowDisplayFormat;
  TSAlarmSampleBox *pbHighHigh, *pbHigh, *pbLow, *pbLowLow;
  QComboBox* cmbUnitOfMeasurements;

  TSGridRowKind GridRowKind() const { return FGridRowKind; }
  bool IsPercentage() const { return FIsPercentage; }
  // The alarm cell style of a kind for the column's rows; nullptr without a sheet style.
  TSGridCellStyle* AlarmGridCellStyle(TSAlarmKind AAlarmKind) const;
  // Whether the sheet's view is in edit mode, where the samples open the cell style dialog.
  bool SamplesEditable() const;
  // The cell style dialog on a sample's style, repainting the sample and the sheet.
  void OpenSample(TSAlarmSampleBox* ASample);

  bool CheckData() override;
  void InternalApply() override;
  void PrepareApplication() override;

 protected:
  void InternalOpenAlarmOption(TSResponseSheetFrame* AResponseSheetFrame, TSQuantityColumn* AQuantityColumn,
                               TSSheetStyle* ASheetStyle) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void EnableRows();
  // The limit typed in a row, in the stored scale; false when it is not a finite number.
  bool ReadLimit(const TSThresholdRow& ARow, double& AValue) const;

  TSAlarmOption* FAlarmOption = nullptr;  // the column's
  TSQuantityColumn* FQuantityColumn = nullptr;
  TSSheetStyle* FSheetStyle = nullptr;  // not owned
  TSGridRowKind FGridRowKind = TSGridRowKind::grkBottom;
  bool FIsPercentage = false;
};

void InstallAlarmOptionForm();
