// The title and wall dialogs: where one chart title sits (format), how it looks (style),
// and how one wall of a 3D chart looks; with their frames.
#pragma once

#include "dialogs/chartelementframe.h"
#include "dialogs/chartform.h"

// Edits a chart title's format, a chart title's style and a wall's style, each through a frame
// paired with a dialog. A frame shows an object given to Link and writes its controls to an object
// given to Apply, and these may be different objects. The dialog picks the chart's object in
// InternalOpen, backs it up and links the frame; InternalApply then writes to that object and
// UpdateChart carries it to the chart control. Favourites use the same frame with the preferred
// object instead.
class QComboBox;
class QGroupBox;
class TSChartBackgroundFrame;
class TSChartFontFrame;
class TSChartPenFrame;
class TSChartShapeFrame;
class TSChartTitle;
class TSChartTitleFormat;
class TSDrawWall;
class TSSpinEdit;
class TSWallStyle;

class TSChartTitleFormatFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartTitleFormatFrame(QWidget* AParent = nullptr);
  void Link(TSChartTitleFormat* AChartTitleFormat);
  void Apply(TSChartTitleFormat& AChartTitleFormat) const;

  QComboBox* cmbHorizontalAlignment;
  QCheckBox* cbFullWidth;

 protected:
  void LinkControls() override;

 private:
  // Borrowed, and null until Link is called; LinkControls reads from it and Apply does not use it.
  TSChartTitleFormat* fChartTitleFormat = nullptr;
};

class TSChartTitleStyleFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartTitleStyleFrame(QWidget* AParent = nullptr);
  void Link(TSChartTitle* AChartTitle);
  void Apply(TSChartTitle& AChartTitle) const;

  QGroupBox* gbFont;
  TSChartFontFrame* frameFont;
  TSChartShapeFrame* frameShape;

 protected:
  void LinkControls() override;

 private:
  TSChartTitle* FChartTitle = nullptr;
};

// Two child frames cover the background and the border; the transparency is edited here directly.
class TSWallStyleFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSWallStyleFrame(QWidget* AParent = nullptr);
  void Link(TSWallStyle* AWallStyle);
  void Apply(TSWallStyle& AWallStyle) const;

  QGroupBox* gbBackground;
  TSChartBackgroundFrame* frameBackground;
  QGroupBox* gbBorder;
  TSChartPenFrame* frameBorder;
  QGroupBox* gbEffects;
  TSSpinEdit* txtTransparency;

 protected:
  void LinkControls() override;

 private:
  // Borrowed from the caller of Link; LinkControls tests it for null before reading the
  // transparency.
  TSWallStyle* fWallStyle = nullptr;
};

class TfrmChartTitleFormat : public TfrmChartTitleForm {
  Q_OBJECT

 public:
  explicit TfrmChartTitleFormat(QWidget* AParent = nullptr);
  void InternalApply() override;

  TSChartTitleFormatFrame* frameChartTitleFormat;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  // Points into the chart's acquired format. It stays there when a favourite is loaded, so
  // InternalApply always targets the chart.
  TSChartTitleFormat* FChartTitleFormat = nullptr;
};

class TfrmChartTitleStyle : public TfrmChartTitleForm {
  Q_OBJECT

 public:
  explicit TfrmChartTitleStyle(QWidget* AParent = nullptr);
  void InternalApply() override;
  // Overridden only in the title style dialog, whose edits belong to the chart's look.
  void PrepareApplication() override { ReapplySheetLook(); }

  TSChartTitleStyleFrame* frameChartTitleStyle;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  // The title inside the backed-up style entry; null until InternalOpen has found a chart.
  TSChartTitle* FChartTitle = nullptr;
};

class TfrmWallStyle : public TfrmChartForm, public TSChartPartForm<TSDrawWall*> {
  Q_OBJECT

 public:
  explicit TfrmWallStyle(QWidget* AParent = nullptr);
  // Opened on the control's wall the user picked.
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSDrawWall* AWall) override;
  void InternalApply() override;

  TSWallStyleFrame* frameWallStyle;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  // The control's wall, borrowed from the caller of Open; the stored style lives separately in
  // FWallStyle.
  TSDrawWall* FWall = nullptr;
  // Derived from FWall in InternalOpen; it indexes the wall styles of both the chart and the
  // favourite.
  TSWallKind FWallKind = TSWallKind::wkBack;
  TSWallStyle* FWallStyle = nullptr;
};

// Registers the title and wall dialogs in the table of dialog makers.
void InstallTitleWallForms();
