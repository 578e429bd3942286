// The dialogs on a chart as a whole: its format (kind, 3D view, titles and legends
// shown) and its kind alone.
#pragma once

#include <memory>
#include <optional>

#include "dialogs/chartelementframe.h"
#include "dialogs/chartform.h"

class QComboBox;
class QGroupBox;
class QRadioButton;
class QPushButton;
class QTabWidget;
class TSChartFormat;
class TSDragObjectEx;
class TSMoveDragObject;
class TSSpinEdit;
struct TSVirtualNode;
class TSVirtualTree;
enum class TSDropMode : int;

class TSChartFormatFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartFormatFrame(QWidget* AParent = nullptr);
  void Link(TSChartFormat* AChartFormat);
  // With 3D off the angle, depth and elevation keep their stored values.
  void Apply(TSChartFormat& AChartFormat) const;
  void UpdateControlsState() override;
  TSChartKind SelectedChartKind() const;

  QGroupBox* gbTitles;
  QCheckBox* cbShowTitle;
  QCheckBox* cbShowSubTitle;
  QCheckBox* cbShowSubFooter;
  QCheckBox* cbShowFooter;
  QGroupBox* gbLegends;
  QRadioButton* rbAutomaticLegends;
  QRadioButton* rbCustomLegends;
  QCheckBox* cbShowChartLegend;
  QCheckBox* cbShowSeriesesLegend;
  QGroupBox* gbFormat;
  QComboBox* cmbChartKind;
  TSSpinEdit* txtDepth;
  TSSpinEdit* txtAngle;
  TSSpinEdit* txtElevation;
  QCheckBox* cbShow3D;

 protected:
  void LinkControls() override;

 private:
  // Angle and depth for axes, elevation for pies, each only in 3D.
  void Update3DControls();
  // The two legend boxes follow the custom choice; the series legend is for pies only.
  void UpdateLegendControls();
  TSChartFormat* fChartFormat = nullptr;
};

class TfrmChartFormat : public TfrmChartForm {
  Q_OBJECT

 public:
  explicit TfrmChartFormat(QWidget* AParent = nullptr);
  ~TfrmChartFormat() override;
  void InternalApply() override;

  // ---- the series page: the series in the chart's order
  void FillSeriesList();
  // The series of the selected nodes, in list order.
  QList<TSSeries*> SelectedSerieses() const;
  // "Aspetto..." and "Formato..." for exactly one selected series the chart lets change.
  void UpdateSeriesButtons();
  void pbSeriesStyleClick();
  void pbSeriesFormatClick();
  // A drop is taken only from this list's own move, and never onto a selected node.
  bool SeriesDragOver(const TSDragObjectEx* ASource, const TSVirtualNode* ATarget) const;
  // Moves the selected nodes, gives the chart the new order and applies.
  void SeriesDragDrop(TSMoveDragObject& ASource, TSVirtualNode* ATarget, TSDropMode ADropMode);

  QTabWidget* pcChartFormat;
  TSChartFormatFrame* frameChartFormat;
  TSVirtualTree* vtvSerieses;
  QPushButton* pbSeriesStyle;
  QPushButton* pbSeriesFormat;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  TSChart* FChart = nullptr;
  std::unique_ptr<TSMoveDragObject> FSeriesDrag;
};

// Switches the chart's kind on OK; nothing is applied before.
class TfrmChartKind : public TfrmResponseSheetFrameForm {
  Q_OBJECT

 public:
  explicit TfrmChartKind(QWidget* AParent = nullptr);
  // AChartKind: the kind checked at opening. Opened by class name, the dialog checks the
  // kind of the user's preferred chart format.
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSChartKind AChartKind);
  void InternalApply() override;
  void UpdateApplication() override;

  QRadioButton* rbVertical;
  QRadioButton* rbHorizontal;
  QRadioButton* rbPies;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;

 private:
  std::optional<TSChartKind> FChartKind;
};

// Registers the chart format and chart kind dialogs in the table of dialog makers.
void InstallChartFormatForms();
