// The frames of the axis dialogs: which parts of an axis show (format), the look of its
// line, labels, grids and bands (style), and the font of its header.
#pragma once

#include "dialogs/chartelementframe.h"
#include "formats/formattypes.h"

class QGroupBox;
class QLabel;
class QTabWidget;
class TSAxisFormat;
class TSAxisHeaderStyle;
class TSAxisStyle;
class TSChartFontFrame;
class TSChartGridBandFrame;
class TSChartGridFrame;
class TSChartPenFrame;
class TSSpinEdit;

class TSAxisFormatFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSAxisFormatFrame(QWidget* AParent = nullptr);
  void Link(TSAxisFormat* AAxisFormat);
  void Apply(TSAxisFormat& AAxisFormat) const;
  void UpdateControlsState() override;
  // The item axis has no minor grid, no label at the origin and no bands: those boxes
  // hide and keep what they were linked with.
  void SetItemAxis();

  QCheckBox* cbShowAxis;
  QCheckBox* cbShowTitle;
  QCheckBox* cbShowLabels;
  QCheckBox* cbShowGrid;
  QCheckBox* cbShowMinorGrid;
  QCheckBox* cbHideLabelOnAxis;
  QCheckBox* cbShowGridBand;
  QLabel* lblMinorGridInterval;
  TSSpinEdit* txtMinorGridInterval;

 protected:
  void LinkControls() override;

 private:
  TSAxisFormat* fAxisFormat = nullptr;
};

class TSAxisStyleFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSAxisStyleFrame(QWidget* AParent = nullptr);
  // The bands and the minor grid belong to value axes only.
  void Link(TSAxisStyle* AAxisStyle, TSAxisKind AAxisKind);
  void Apply(TSAxisStyle& AAxisStyle) const;

  QTabWidget* pcAxisStyle;
  QWidget* tsAxis;
  QWidget* tsGrid;
  QWidget* tsMinorGrid;
  QWidget* tsGridBand;
  TSChartFontFrame* frameLabelsFont;
  TSSpinEdit* txtLabelsMargin;
  TSChartPenFrame* frameAxisPen;
  TSChartGridFrame* frameGrid;
  TSChartGridFrame* frameMinorGrid;
  TSChartGridBandFrame* frameGridBand;

 protected:
  void LinkControls() override;

 private:
  bool IsValueAxis() const { return FAxisKind != TSAxisKind::akItem; }
  TSAxisStyle* fAxisStyle = nullptr;
  TSAxisKind FAxisKind = TSAxisKind::akItem;
};

class TSAxisHeaderStyleFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSAxisHeaderStyleFrame(QWidget* AParent = nullptr);
  void Link(TSAxisHeaderStyle* AAxisHeaderStyle);
  // The header font into the TitleFont of the style passed.
  void Apply(TSAxisHeaderStyle& AAxisHeaderStyle) const;

  QGroupBox* gbFont;
  TSChartFontFrame* frameHeaderFont;
};
