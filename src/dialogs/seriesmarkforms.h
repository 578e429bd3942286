// The series mark format dialog: what text the value marks of one series show; the
// chart's default for the series' family follows every change.
#pragma once

#include "dialogs/chartelementframe.h"
#include "dialogs/chartform.h"

class QComboBox;
class QGroupBox;
class QRadioButton;
class QTabWidget;
class TSChartCalloutFrame;
class TSChartFontFrame;
class TSChartShapeFrame;
class TSColorPicker;
class TSSeriesMarkFormat;
class TSSeriesMarkStyle;

class TSSeriesMarkFormatFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSSeriesMarkFormatFrame(QWidget* AParent = nullptr);
  void Link(TSSeriesMarkFormat* ASeriesMarkFormat);
  // The options come from the three boxes alone.
  void Apply(TSSeriesMarkFormat& ASeriesMarkFormat) const;

  QComboBox* cmbSeriesMarkKind;
  QCheckBox* cbMultiLine;
  QCheckBox* cbShowSymbol;
  QCheckBox* cbShowCallout;

 protected:
  void LinkControls() override;

 private:
  TSSeriesMarkFormat* fSeriesMarkFormat = nullptr;
};

class TfrmSeriesMarkFormat : public TfrmSeriesForm {
  Q_OBJECT

 public:
  explicit TfrmSeriesMarkFormat(QWidget* AParent = nullptr);
  void InternalApply() override;

  TSSeriesMarkFormatFrame* frameSeriesMarkFormat;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  TSSeriesMarkFormat* FSeriesMarkFormat = nullptr;
  TSSeriesMarkFormat* FFamilySeriesMarkFormat = nullptr;  // the chart format's, for the family
  TSChartSeriesFamily FFamily = TSChartSeriesFamily::csfAxis;
};

// How the value marks of a series look: their colour (automatic or custom), box, font and
// callout line.
class TSSeriesMarkStyleFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSSeriesMarkStyleFrame(QWidget* AParent = nullptr);
  void Link(TSSeriesMarkStyle* ASeriesMarkStyle);
  void Apply(TSSeriesMarkStyle& ASeriesMarkStyle) const;
  void UpdateControlsState() override;

  QTabWidget* pcSeriesMarkStyle;
  QGroupBox* gbColor;
  QRadioButton* rbAutomaticColor;
  QRadioButton* rbCustomColor;
  TSColorPicker* cpCustomColor;
  TSChartShapeFrame* frameShape;
  QGroupBox* gbFont;
  TSChartFontFrame* frameChartFont;
  QGroupBox* gbCallout;
  TSChartCalloutFrame* frameCallout;

 protected:
  void LinkControls() override;

 private:
  // The custom colour is the fill behind the box's pattern and its gradient's end.
  void ShowCustomColor();
  TSSeriesMarkStyle* fSeriesMarkStyle = nullptr;
};

class TfrmSeriesMarkStyle : public TfrmSeriesForm {
  Q_OBJECT

 public:
  explicit TfrmSeriesMarkStyle(QWidget* AParent = nullptr);
  void InternalApply() override;

  TSSeriesMarkStyleFrame* frameSeriesMarkStyle;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  TSSeriesMarkStyle* FSeriesMarkStyle = nullptr;
  TSSeriesMarkStyle* FFamilySeriesMarkStyle = nullptr;  // the chart style's, for the family
  TSChartSeriesFamily FFamily = TSChartSeriesFamily::csfAxis;
};

// Registers the series mark dialogs in the table of dialog makers.
void InstallSeriesMarkForms();
