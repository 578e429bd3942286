// The chart look, paging and panel style dialogs with their frames: which chart style and
// font size a chart takes (with a sample chart), how many items a chart page shows, and
// the background, border, shadow and margins of the chart panel, with the wall paper frame.
#pragma once

#include <memory>
#include <vector>

#include "dialogs/chartelementframe.h"
#include "dialogs/chartform.h"
#include "dialogs/stylepickerframe.h"
#include "foundation/picture.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class TSChartGradientFrame;
class TSChartLayout;
class TSChartLook;
class TSChartPanelStyle;
class TSChartPenFrame;
class TSChartShadowFrame;
class TSChartTextureFrame;
class TSChartView;
class TSColorPicker;
class TSDrawSeries;
class TSSeriesOption;
class TSSpinEdit;
class TSTeeChart;
class TSWallPaper;

// The picture files a wall paper takes: the formats a stored picture decodes.
QString GetWallPaperFilesFilter();
// The preview rectangle of a picture in a panel of APanelSize: never enlarged, shrunk to
// leave a one-pixel border, sides truncated, centred.
QRect PicturePreviewRect(QSize APictureSize, QSize APanelSize);

class TSChartLookFrame : public TSLookFrame {
  Q_OBJECT

 public:
  explicit TSChartLookFrame(QWidget* AParent = nullptr);
  ~TSChartLookFrame() override;
  // AAutomaticChartStyle: the style "Automatico" stands for; none offers no such entry.
  void Link(TSChartLook* AChartLook, TSStyle* AAutomaticChartStyle);
  void Apply(TSChartLook& AChartLook) const;
  // The picker's step, then the working style on the sample chart.
  void UpdateStyle() override;

  QWidget* sbTemplate;
  TSChartView* chartTemplate;
  TSTeeChart& SampleChart() const { return *FSampleChart; }
  std::array<TSDrawSeries*, 2> SampleSerieses{};

 protected:
  void LinkControls() override;

 private:
  void UpdateTemplate();
  std::unique_ptr<TSTeeChart> FSampleChart;
  TSStyle* FAutomaticChartStyle = nullptr;
  TSChartLook* fChartLook = nullptr;
};

class TSChartPagingFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartPagingFrame(QWidget* AParent = nullptr);
  void Link(TSChartLayout* AChartLayout);
  void Apply(TSChartLayout& AChartLayout) const;
  void UpdateControlsState() override;

  QRadioButton* rbAutomatic;
  QRadioButton* rbCustom;
  QCheckBox* cbBestChartPageSize;
  QLabel* lblChartPageSize;
  TSSpinEdit* txtChartPageSize;

 protected:
  void LinkControls() override;

 private:
  TSChartLayout* FChartLayout = nullptr;
};

class TSWallPaperFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSWallPaperFrame(QWidget* AParent = nullptr);
  void Link(TSWallPaper* AWallPaper);
  void Apply(TSWallPaper& AWallPaper) const;
  void UpdateControlsState() override;
  // "Sfog&lia...": a picture file from the open dialog.
  void pbPictureClick();
  // Loads a picture file; false with message 9406 and the previous picture kept when the
  // file is not a picture this program decodes.
  bool LoadPictureFile(const QString& APath);
  const TSPicture& Picture() const { return FPicture; }

  QRadioButton* rbColor;
  TSColorPicker* cpColor;
  QRadioButton* rbGradient;
  TSChartGradientFrame* frameGradient;
  QRadioButton* rbPicture;
  QPushButton* pbPicture;
  QWidget* pnlPicture;
  QLabel* imgPicture;
  QRadioButton* rbCenter;
  QRadioButton* rbStretch;
  QRadioButton* rbTile;
  QRadioButton* rbTexture;
  TSChartTextureFrame* frameTexture;
  QString FImageFilePath;

 protected:
  void LinkControls() override;

 private:
  void UpdatePicture();
  TSWallPaper* fWallPaper = nullptr;
  TSPicture FPicture;
};

class TSChartPanelStyleFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartPanelStyleFrame(QWidget* AParent = nullptr);
  void Link(TSChartPanelStyle* AChartPanelStyle);
  void Apply(TSChartPanelStyle& AChartPanelStyle) const;

  QGroupBox* gbWallPaper;
  TSWallPaperFrame* frameWallPaper;
  QGroupBox* gbBorder;
  TSChartPenFrame* frameBorder;
  QGroupBox* gbShadow;
  TSChartShadowFrame* frameShadow;
  QGroupBox* gbMargins;
  TSSpinEdit* txtLeftMargin;
  TSSpinEdit* txtTopMargin;
  TSSpinEdit* txtRightMargin;
  TSSpinEdit* txtBottomMargin;

 protected:
  void LinkControls() override;

 private:
  TSChartPanelStyle* fChartPanelStyle = nullptr;
};

class TfrmChartLook : public TfrmChartForm {
  Q_OBJECT

 public:
  explicit TfrmChartLook(QWidget* AParent = nullptr);
  void InternalApply() override;
  void PrepareApplication() override;

  TSChartLookFrame* frameChartLook;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  // Not owned: the visible options with a chart series, whose styles the look resets.
  std::vector<TSSeriesOption*> FSeriesOptions;
};

class TfrmChartPaging : public TfrmChartForm {
  Q_OBJECT

 public:
  explicit TfrmChartPaging(QWidget* AParent = nullptr);
  void InternalApply() override;
  void PrepareApplication() override;

  TSChartPagingFrame* frameChartPaging;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;

 private:
  TSChartLayout* FChartLayout = nullptr;
};

class TfrmChartPanelStyle : public TfrmChartForm {
  Q_OBJECT

 public:
  explicit TfrmChartPanelStyle(QWidget* AParent = nullptr);
  void InternalApply() override;

  TSChartPanelStyleFrame* frameChartPanelStyle;

 protected:
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;

 private:
  TSChartPanelStyle* fChartPanelStyle = nullptr;
};

// Registers the look, paging and panel style dialogs in the table of dialog makers.
void InstallChartLookForms();
