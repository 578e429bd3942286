// The legend dialogs: which headings a legend's items show and where the legend sits
// (format), and its box and margins (style); with their frames.
#pragma once

#include "dialogs/chartelementframe.h"
#include "dialogs/chartform.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TSChartShapeFrame;
class TSGridCellStyleFrame;
class TSLegendFormat;
class TSLegendItem;
class TSLegendItemStyle;
class TSLegendItemsFormat;
class TSLegendStyle;
class TSSpinEdit;

class TSLegendItemsFormatFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSLegendItemsFormatFrame(QWidget* AParent = nullptr);
  // ALegendItemDataKinds: the data kinds the legend offers; none hides the data choice.
  void Link(TSLegendItemsFormat* ALegendItemsFormat, TSLegendItemDataKinds ALegendItemDataKinds);
  void Apply(TSLegendItemsFormat& ALegendItemsFormat) const;
  // The data kind list is usable while "Intestazioni item" is usable and checked.
  void EnableLegendItemDataControls();

  QCheckBox* cbSection;
  QCheckBox* cbSeries;
  QCheckBox* cbSlice;
  QCheckBox* cbData;
  QComboBox* cmbLegendItemDataKind;

 protected:
  void LinkControls() override;

 private:
  TSLegendItemsFormat* fLegendItemsFormat = nullptr;
  TSLegendItemDataKinds FLegendItemDataKinds;
};

class TSLegendFormatFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSLegendFormatFrame(QWidget* AParent = nullptr);
  void Link(TSLegendFormat* ALegendFormat, TSLegendAlignments ALegendAlignments,
            TSLegendItemDataKinds ALegendItemDataKinds);
  // The automatic items are the chart's: only custom ones are written.
  void Apply(TSLegendFormat& ALegendFormat) const;
  void UpdateControlsState() override;

  QGroupBox* gbItems;
  QRadioButton* rbAutomaticLegendItemsFormat;
  QRadioButton* rbCustomLegendItemsFormat;
  TSLegendItemsFormatFrame* frameLegendItemsFormat;
  QGroupBox* gbLayout;
  QComboBox* cmbAlignment;
  QLabel* lblAlignment;
  QComboBox* cmbHorizontalAlignment;
  QComboBox* cmbVerticalAlignment;
  QCheckBox* cbDrawOnChart;

 protected:
  void LinkControls() override;

 private:
  // Top and bottom legends align across, left and right ones along the side.
  void ShowAlignmentCombo();
  TSLegendFormat* fLegendFormat = nullptr;
  TSLegendAlignments FLegendAlignments;
};

class TSLegendStyleFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSLegendStyleFrame(QWidget* AParent = nullptr);
  void Link(TSLegendStyle* ALegendStyle);
  void Apply(TSLegendStyle& ALegendStyle) const;

  TSChartShapeFrame* frameShape;
  QGroupBox* gbMargins;
  TSSpinEdit* txtLeftMargin;
  TSSpinEdit* txtTopMargin;
  TSSpinEdit* txtRightMargin;
  TSSpinEdit* txtBottomMargin;

 protected:
  void LinkControls() override;

 private:
  TSLegendStyle* fLegendStyle = nullptr;
};

class TfrmLegendFormat : public TfrmLegendForm {
  Q_OBJECT

 public:
  explicit TfrmLegendFormat(QWidget* AParent = nullptr);
  void InternalApply() override;

  TSLegendFormatFrame* frameLegendFormat;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  TSLegendFormat* FLegendFormat = nullptr;
};

class TfrmLegendStyle : public TfrmLegendForm {
  Q_OBJECT

 public:
  explicit TfrmLegendStyle(QWidget* AParent = nullptr);
  void InternalApply() override;
  void PrepareApplication() override { ReapplySheetLook(); }

  TSLegendStyleFrame* frameLegendStyle;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  TSLegendStyle* FLegendStyle = nullptr;
};

// The look of one kind of legend item: automatic, or a cell style of its own.
class TfrmLegendItemStyle : public TfrmChartForm, public TSChartPartForm<const TSLegendItem&> {
  Q_OBJECT

 public:
  explicit TfrmLegendItemStyle(QWidget* AParent = nullptr);
  // Opened on the item the user picked on the chart: its legend, item kind and section kind.
  int Open(TSResponseSheetFrame* AResponseSheetFrame, const TSLegendItem& ALegendItem) override;
  void InternalApply() override;
  // The automatic flag is applied even when the cell style stays as it was.
  bool NeedsApplication() override;
  void PrepareApplication() override { ReapplySheetLook(); }

  QRadioButton* rbAutomatic;
  QRadioButton* rbCustom;
  TSGridCellStyleFrame* frameGridCellStyle;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  // Checks the radio button and greys the cell style out while automatic.
  void ShowAutomatic(bool AAutomatic);
  TSLegend* FLegend = nullptr;
  TSLegendItemKind FLegendItemKind = TSLegendItemKind::likData;
  TSSectionKind FSectionKind = TSSectionKind::sckItem;
  TSLegendItemStyle* FLegendItemStyle = nullptr;
  bool FCellStyleEdited = false;
};

// Registers the legend dialogs in the table of dialog makers.
void InstallLegendForms();
