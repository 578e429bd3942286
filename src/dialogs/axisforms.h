// The axis dialogs: scale, format (item and value axes), style and header style of one axis.
#pragma once

#include "dialogs/chartform.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TSAxisFormat;
class TSAxisFormatFrame;
class TSAxisHeaderStyleFrame;
class TSAxisScale;
class TSAxisStyleFrame;
class TSNumberEdit;

class TfrmAxisScale : public TfrmAxisForm {
  Q_OBJECT

 public:
  explicit TfrmAxisScale(QWidget* AParent = nullptr);

  bool CheckData() override;
  void InternalApply() override;
  // "In&vertita" and "&Logaritmica" show at once, without "Applica".
  void ApplyOptionAtOnce();

  QGroupBox* gbMinimum;
  QRadioButton* rbAutomaticMinimum;
  QRadioButton* rbCustomMinimum;
  TSNumberEdit* txtMinimum;
  QGroupBox* gbMaximum;
  QRadioButton* rbAutomaticMaximum;
  QRadioButton* rbCustomMaximum;
  TSNumberEdit* txtMaximum;
  QGroupBox* gbLabels;
  QRadioButton* rbAutomaticLabels;
  QRadioButton* rbCustomLabels;
  QLineEdit* txtLabelsDisplayFormat;
  TSNumberEdit* txtLabelsIncrement;
  QGroupBox* gbOptions;
  QCheckBox* cbInverted;
  QCheckBox* cbLogarithmic;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;

 private:
  void UpdateEditStates(QWidget* AFocusEdit);
  TSAxisScale* FAxisScale = nullptr;
};

// The two format dialogs differ in what the item axis offers and in how the chart shows
// the change; both edit the chart format's axis format of the axis kind.
class TfrmAxisFormatBase : public TfrmAxisForm {
  Q_OBJECT

 public:
  explicit TfrmAxisFormatBase(QWidget* AParent = nullptr);
  void InternalApply() override;

  TSAxisFormatFrame* frameAxisFormat;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;
  TSAxisFormat* FAxisFormat = nullptr;

 private:
  TSAxisFormat* PreferredAxisFormat() const;
};

class TfrmItemAxisFormat : public TfrmAxisFormatBase {
  Q_OBJECT

 public:
  explicit TfrmItemAxisFormat(QWidget* AParent = nullptr);

 protected:
  void UpdateChart(TSTeeChart& ATeeChart) override;
};

class TfrmScaleAxisFormat : public TfrmAxisFormatBase {
  Q_OBJECT

 public:
  explicit TfrmScaleAxisFormat(QWidget* AParent = nullptr);

 protected:
  void UpdateChart(TSTeeChart& ATeeChart) override;
};

class TfrmAxisStyle : public TfrmAxisForm {
  Q_OBJECT

 public:
  explicit TfrmAxisStyle(QWidget* AParent = nullptr);
  void InternalApply() override;
  void PrepareApplication() override { ReapplySheetLook(); }

  TSAxisStyleFrame* frameAxisStyle;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;
};

class TfrmAxisHeaderStyle : public TfrmAxisForm {
  Q_OBJECT

 public:
  explicit TfrmAxisHeaderStyle(QWidget* AParent = nullptr);
  void InternalApply() override;
  void PrepareApplication() override { ReapplySheetLook(); }

  TSAxisHeaderStyleFrame* frameAxisHeaderStyle;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;
};

// Registers the axis dialogs in the table of dialog makers.
void InstallAxisForms();
