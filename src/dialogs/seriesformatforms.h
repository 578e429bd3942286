// The series format dialogs: the drawing style of one series, whether its value marks
// show, and, on an axis, how the series of the axis stand together and over how many items
// a derived series is computed; on pies, how many pies a page holds. The chart's default
// for the series' family follows every change.
#pragma once

#include "dialogs/chartform.h"
#include "formats/formattypes.h"
#include "gui/frame.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QCheckBox;
class TSAxisGroup;
class TSChartPiePaging;
class TSSeriesFormat;
class TSSeriesOption;
class TSSpinEdit;

class TSSeriesFormatFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSSeriesFormatFrame(QWidget* AParent = nullptr);
  void Link(TSSeries* ASeries);
  // The options the frame shows, alone: every other option of the format is cleared.
  virtual void ApplyOptions(TSSeriesFormat& ASeriesFormat) const;
  virtual void LinkOptions(const TSSeriesFormat& ASeriesFormat);
  // The options into the series option's format (subclasses add their own fields).
  virtual void Apply(TSSeries& ASeries) const;
  // "Pre&ferenze...": the options saved as, or restored from, the family's default.
  void pbAsFavoriteClick();
  // The style chosen in the combo, which the dialog switches the series to.
  TSChartSeriesStyle ChartSeriesStyle() const { return FChartSeriesStyle; }
  TSSeries* Series() const { return FSeries; }

  QLabel* lblChartSeriesStyle;
  QComboBox* cmbChartSeriesStyle;
  QGroupBox* gbOptions;
  QPushButton* pbAsFavorite;
  QCheckBox* cbShowMarks;

 protected:
  virtual void LinkSeries() = 0;
  // The style combo holds the styles the chart's kind allows.
  void LinkControls() override;
  // A style was chosen: subclasses re-enable what depends on it.
  virtual void ChartSeriesStyleChanged() {}

  TSSeries* FSeries = nullptr;
  TSSeriesOption* FSeriesOption = nullptr;
  TSSeriesFormat* fSeriesFormat = nullptr;
  TSChartSeriesStyle FChartSeriesStyle = TSChartSeriesStyle::cssBar;
};

class TSAxisSeriesFormatFrame : public TSSeriesFormatFrame {
  Q_OBJECT

 public:
  explicit TSAxisSeriesFormatFrame(QWidget* AParent = nullptr);
  // The base part, then, for a derived series, the period and where its value is drawn.
  void Apply(TSSeries& ASeries) const override;
  TSAxisGroup* AxisGroup() const { return FAxisGroup; }

  QGroupBox* gbStack;
  QRadioButton* rbNone;
  QRadioButton* rbStack;
  QRadioButton* rbStack100;
  QCheckBox* cbSide;
  QGroupBox* gbFunction;
  QRadioButton* rbFunctionAll;
  QRadioButton* rbFunctionPeriod;
  TSSpinEdit* txtFunctionPeriod;
  QGroupBox* gbFunctionPeriodAlign;
  QRadioButton* rbFunctionPeriodFirst;
  QRadioButton* rbFunctionPeriodCenter;
  QRadioButton* rbFunctionPeriodLast;

 protected:
  void LinkSeries() override;
  void LinkControls() override;
  void ChartSeriesStyleChanged() override { UpdateStackControls(); }

 private:
  // Stacking is for areas, bars and lines; "&Affiancate" for separate bars only.
  void UpdateStackControls();
  // The period follows "&Ogni"; the drawing place is for cumulative and average series.
  void UpdateFunctionControls();
  // A stacking click goes into the axis group at once.
  void StackClick();
  TSAxisGroup* FAxisGroup = nullptr;
};

class TSPieSeriesFormatFrame : public TSSeriesFormatFrame {
  Q_OBJECT

 public:
  explicit TSPieSeriesFormatFrame(QWidget* AParent = nullptr);
  // The base part, then the pies page into the chart's layout.
  void Apply(TSSeries& ASeries) const override;

  QGroupBox* gbLayout;
  TSChartPiePaging* frameChartPiePaging;

 protected:
  void LinkSeries() override;
};

class TfrmSeriesFormat : public TfrmSeriesForm {
  Q_OBJECT

 public:
  using TfrmSeriesForm::TfrmSeriesForm;
  void InternalApply() override;
  TSSeriesFormatFrame* SeriesFormatFrame() const { return FSeriesFormatFrame; }

 protected:
  // The dialog's own frame, made by the subclass.
  void SetSeriesFormatFrame(TSSeriesFormatFrame* AFrame);
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;

 private:
  TSSeriesFormatFrame* FSeriesFormatFrame = nullptr;
  // Not owning: the other series on the edited series' axis.
  std::vector<TSSeries*> FAxisGroupSerieses;
  TSSeriesFormat* FFamilySeriesFormat = nullptr;
  bool FIsPrimaryAxis = false;
};

class TfrmAxisSeriesFormat : public TfrmSeriesFormat {
  Q_OBJECT

 public:
  explicit TfrmAxisSeriesFormat(QWidget* AParent = nullptr);
  TSAxisSeriesFormatFrame* frameSeriesFormat;
};

class TfrmPieSeriesFormat : public TfrmSeriesFormat {
  Q_OBJECT

 public:
  explicit TfrmPieSeriesFormat(QWidget* AParent = nullptr);
  TSPieSeriesFormatFrame* frameSeriesFormat;
};

// Registers the series format dialogs in the table of dialog makers.
void InstallSeriesFormatForms();
