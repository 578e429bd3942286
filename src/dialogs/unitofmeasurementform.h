// The unit of measurement of one value, applied on OK to the sheet (and the chart axis
// that shows it), optionally to the values of the same measurement, to every sheet of the
// response and as the datamart's preferred unit. Thresholds of top modes follow the unit.
#pragma once

#include <vector>

#include "designer/responsesheetforms.h"

class QCheckBox;
class QComboBox;
class TSResponseSheet;
class TSUnitOfMeasurement;
class TSValueOption;

// A threshold given in a unit of factor AOldFactor, in a unit of factor ANewFactor, to three
// decimals; unchanged for a factor of 0.
double ConvertTopModeLimit(double ALimit, double AOldFactor, double ANewFactor);

class TfrmUnitOfMeasurement : public TfrmSheetObjectForm {
  Q_OBJECT

 public:
  explicit TfrmUnitOfMeasurement(QWidget* AParent = nullptr);
  void InternalApply() override;
  bool CanCloseWith(int AModalResult) override;
  TSValueOption* ValueOption() const { return FValueOption; }

  QComboBox* cmbUnitOfMeasurement;
  QCheckBox* cbUpdateSameMeasurements;
  QCheckBox* cbUpdateAllSheets;
  QCheckBox* cbSetAsFavorite;

 protected:
  void InternalOpenSheetObject(TSResponseSheetFrame* AResponseSheetFrame, TSSheetObject* ASheetObject) override;
  void UpdateSheet() override;
  // A unit that changed only other values or other sheets is a change too.
  bool IsChangedFromBackup() override;

 private:
  TSUnitOfMeasurement* SelectedUnit() const;
  // Answers whether the sheet changed.
  bool ApplyToSheet(TSResponseSheet& ASheet, TSValueOption& AOption, TSUnitOfMeasurement* AUnit);
  TSValueOption* FValueOption = nullptr;
  // The other sheets' frames the last apply changed.
  std::vector<TSResponseSheetFrame*> FUpdatedFrames;
  // The last apply changed a value option or a threshold of some sheet.
  bool FChangedSheets = false;
};

void InstallUnitOfMeasurementForm();
