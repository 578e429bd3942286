// TfrmCustomValue ("Impostazione campo calcolato"): one calculated field of a response
// sheet, with its description, section, levels, options, unit of measurement and, on its
// second page, its expression.
#pragma once

#include "designer/responsesheetforms.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class TSCustomValue;
class TSExpressionEditorFrame;

class TfrmCustomValue : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  explicit TfrmCustomValue(QWidget* AParent = nullptr);

  QTabWidget* pcCustomValue = nullptr;
  QLineEdit* txtDescription = nullptr;
  QRadioButton* rbAllLevelEntities = nullptr;
  QRadioButton* rbExclusiveLevelEntity = nullptr;
  QComboBox* cmbExclusiveLevelEntity = nullptr;
  QCheckBox* cbExclusiveAggregateHighers = nullptr;
  QComboBox* cmbExclusiveAggregationKind = nullptr;
  QComboBox* cmbExclusiveAggregationLevelKind = nullptr;
  QCheckBox* cbExclusiveAllowLowers = nullptr;
  QComboBox* cmbSection = nullptr;
  QCheckBox* cbMultiSection = nullptr;
  QCheckBox* cbCompareAbs = nullptr;
  QCheckBox* cbComparePerc = nullptr;
  QCheckBox* cbCompareDelta = nullptr;
  QCheckBox* cbNullAsZero = nullptr;
  QCheckBox* cbShowSign = nullptr;
  QCheckBox* cbHidden = nullptr;
  QCheckBox* cbSummable = nullptr;
  QRadioButton* rbMeasurement = nullptr;
  QComboBox* cmbMeasurement = nullptr;
  QComboBox* cmbUnitOfMeasurement = nullptr;
  QRadioButton* rbCustomMeasurement = nullptr;
  QComboBox* cmbDescription = nullptr;
  QComboBox* cmbSymbol = nullptr;
  QComboBox* cmbDisplayFormat = nullptr;
  QCheckBox* cbShowSymbolAsPrefix = nullptr;
  TSExpressionEditorFrame* frameExpressionEditor = nullptr;

  // Fills the dialog from the field (Fill) and shows it modally.
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSCustomValue* ACustomValue);
  void Fill(TSResponseSheetFrame* AResponseSheetFrame, TSCustomValue* ACustomValue);
  TSCustomValue* CustomValue() const { return FCustomValue; }

  bool CheckData() override;
  void InternalApply() override;

 private:
  void rbAllLevelEntitiesClick();
  void cbExclusiveAggregateHighersClick();
  void rbMeasurementClick();
  void cbMultiSectionClick();
  void cbComparePercClick();
  void cmbMeasurementChange();
  void UpdateHelpContext();

  TSCustomValue* FCustomValue = nullptr;
};

// Registers the dialog with the frame's launchers.
void InstallCustomValueForm();
