// TfrmDisplayFormat ("Formato di visualizzazione"): the number or date format of one value
// column or one section, optionally of every value with the same unit, every section of the
// same period and the same column or section in every sheet of the response; for a value
// column also the percentage delta of its compare columns. The format text is only stored:
// the program's own formatters read it, and show their fallback for one they cannot use.
#pragma once

#include "designer/responsesheetforms.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TSColumnOption;
class TSSectionOption;
class TSSheetCustomization;
class TSUnitOfMeasurement;
class TSValueOption;

class TfrmDisplayFormat : public TfrmSheetObjectForm {
  Q_OBJECT

 public:
  explicit TfrmDisplayFormat(QWidget* AParent = nullptr);
  ~TfrmDisplayFormat() override;

  QRadioButton* rbDefaultDisplayFormat = nullptr;
  QRadioButton* rbCustomDisplayFormat = nullptr;
  QLineEdit* txtDisplayFormat = nullptr;
  QCheckBox* cbUpdateSameUnitOfMeasurements = nullptr;
  QCheckBox* cbUpdateSameGroupKinds = nullptr;
  QCheckBox* cbCompareDelta = nullptr;
  QCheckBox* cbUpdateAllSheets = nullptr;

  // The edit is usable only with "Personalizzato".
  void UpdateControls();
  bool CanCloseWith(int AModalResult) override;

 protected:
  void InternalOpenSheetObject(TSResponseSheetFrame* AResponseSheetFrame, TSSheetObject* ASheetObject) override;
  void InternalApply() override;

 private:
  void SetColumnFormat(TSSheetCustomization& ACustomization, TSColumnOption* AOption, const QString& AFormat);
  void SetSectionFormat(TSSheetCustomization& ACustomization, TSSectionOption* AOption, const QString& AFormat);
  void SetCompareDelta(TSSheetCustomization& ACustomization, TSValueOption* AOption, bool ADelta);

  bool FCanCompareDelta = false;
  TSColumnOption* FColumnOption = nullptr;
  bool FHasGroupKind = false;
  TSUnitOfMeasurement* FUnitOfMeasurement = nullptr;
  TSSectionOption* FSectionOption = nullptr;
  TSValueOption* FValueOption = nullptr;
};

// Registers the dialog in the table of the response-sheet dialogs.
void InstallDisplayFormatForm();
