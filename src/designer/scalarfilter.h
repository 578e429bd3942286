// TfrmScalarFilter ("Impostazione filtro"): a comparison of a value with one or two typed
// bounds, or a list of values, with the unit the numbers are typed in and the level the
// filter applies at; and TfrmFilterItems ("Lista valori filtro"), the list of values.
#pragma once

#include "designer/filterform.h"
#include "designer/filterinput.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TSKernel;
class TSRequest;
class TSValueTableFrame;

class TfrmScalarFilter : public TfrmFilterForm {
  Q_OBJECT

 public:
  explicit TfrmScalarFilter(QWidget* AParent = nullptr);
  ~TfrmScalarFilter() override;

  QWidget* pnlFilterOperator = nullptr;
  QComboBox* cmbFilterOperator = nullptr;
  QWidget* pnlX = nullptr;
  QLabel* lblX = nullptr;
  QLineEdit* txtX = nullptr;
  QComboBox* cmbX = nullptr;
  QDateEdit* dtpDateX = nullptr;
  QTimeEdit* dtpTimeX = nullptr;
  QLineEdit* txtSeeItemList = nullptr;
  QPushButton* pbItemList = nullptr;
  QWidget* pnlY = nullptr;
  QLabel* lblY = nullptr;
  QLineEdit* txtY = nullptr;
  QDateEdit* dtpDateY = nullptr;
  QTimeEdit* dtpTimeY = nullptr;
  QWidget* pnlUnitOfMeasurement = nullptr;
  QComboBox* cmbUnitOfMeasurements = nullptr;
  QComboBox* cmbLevelEntity = nullptr;

  // Prepares the dialog for the filter and shows it modally (the modal result). AFromTopMode:
  // the top-mode dialog asks for the filter of a level's items.
  int Open(TSCustomFormFile* ACustomFormFile, TSFilter* AFilter, TSRequest* ARequest, bool AFromTopMode = false);
  // The preparation of Open without the modal loop.
  void Prepare(TSCustomFormFile* ACustomFormFile, TSFilter* AFilter, TSRequest* ARequest, bool AFromTopMode);

  bool ApplyToFilter(TSFilter& AFilter, bool ACheck) override;
  void UpdateFilterControls() override;
  void UpdateBar() override;
  void UpdateLayout() override;

  TSFilterOperator SelectedOperator() const;
  // Picks the operator's entry as the user would.
  void SelectOperator(TSFilterOperator AOperator);
  void OperatorChanged(bool AUserChange);
  void ShowFilterValues();
  void SetNullValue(bool AValue);
  bool IsNullValue() const { return FIsNullValue; }
  bool HasItemList() const { return FHasItemList; }
  bool HasTimePart() const { return FHasTimePart; }
  TSDataTypeKind DataTypeKind() const { return FDataTypeKind; }

  void mniFilterDeleteClick();
  void pbItemListClick();
  void mniScanClick();

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void CreateControls();
  void SetDefaultDates();
  void ShowDate(QDateEdit* ADate, QTimeEdit* ATime, TDateTime AValue);
  TDateTime ReadDate(QDateEdit* ADate, QTimeEdit* ATime) const;
  QWidget* XControl() const;
  TSScalarFilterInput ReadInput() const;
  void FillUnitAndLevel();
  void ValuesChangedByUser(bool AXChanged);

  bool FAllowItemList = false;
  bool FAllowNullValue = false;
  bool FBooleanX = false;
  TSDataTypeKind FDataTypeKind = TSDataTypeKind::dtkString;
  bool FHasItemList = false;
  bool FHasParentLevelEntities = false;
  bool FHasTimePart = false;
  bool FIsNullValue = false;
  TSRequest* FRequest = nullptr;
  // Set while the dialog fills its controls, so that their change handlers keep still.
  bool FUpdating = false;
};

class TfrmFilterItems : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmFilterItems(QWidget* AParent = nullptr);
  ~TfrmFilterItems() override;

  TSValueTableFrame* frameValueTable = nullptr;

  int Open(TSKernel* AKernel, TSFilter* AFilter);
  void Prepare(TSKernel* AKernel, TSFilter* AFilter);
  bool CheckData() override;
  void InternalApply() override;

 protected:
  bool event(QEvent* AEvent) override;

 private:
  TSFilter* FFilter = nullptr;
  TSKernel* FKernel = nullptr;
};
