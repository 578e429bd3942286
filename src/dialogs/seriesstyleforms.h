// The series style dialogs: the look of one series (colour, fill, border, line, point
// symbol, bar shape, pie margins and shadow) in a dialog of its kind of drawing. What is set
// for one series becomes the chart style's default for that kind as well.
#pragma once

#include "dialogs/chartelementframe.h"
#include "dialogs/chartform.h"

class QComboBox;
class QGroupBox;
class QTabWidget;
class TSChartBackgroundFrame;
class TSChartPenFrame;
class TSChartPointerFrame;
class TSChartShadowFrame;
class TSSeriesColorFrame;
class TSSeriesStyle;
class TSSpinEdit;

class TSSeriesStyleFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSSeriesStyleFrame(QWidget* AParent = nullptr);
  // Remembers the series and its option's style, links the embedded frames to them.
  void Link(TSSeries* ASeries);
  // The style passed (the series' own or a preference copy), then the control panel's
  // series symbols repainted.
  void Apply(TSSeriesStyle& ASeriesStyle) const;

  QGroupBox* gbColor;
  TSSeriesColorFrame* frameSeriesColor;

 protected:
  virtual void ApplyStyle(TSSeriesStyle& ASeriesStyle) const = 0;
  virtual void LinkStyle() = 0;
  // Fills from the series: the colour frame, then the colour previews.
  void LinkControls() override;
  // The colour the fills and symbols take from the series (the current chart colour; the
  // bar frame shows the style's custom colour).
  virtual TColor PreviewColor() const;
  // Shows APreviewColor in the frame's pickers and previews.
  virtual void ShowPreviewColor(TColor APreviewColor) = 0;
  // The colour group over APages, which hold APage under ACaption and then the point
  // symbol's page; the symbol's frame.
  TSChartPointerFrame* PlacePages(QTabWidget* APages, QWidget* APage, const QString& ACaption);
  // The series colour frame into the series, only when AStyle is the series' own.
  void ApplySeriesColor(const TSSeriesStyle& ASeriesStyle) const;
  // The fill's previews in the series colour; the pattern drawn on it where the picker's
  // colour is the fill behind the pattern.
  static void ShowFillColor(TSChartBackgroundFrame& ABackground, TColor AColor, bool AInverted);

  TSSeries* FSeries = nullptr;
  TSSeriesStyle* fSeriesStyle = nullptr;
};

class TSAreaSeriesStyleFrame : public TSSeriesStyleFrame {
  Q_OBJECT

 public:
  explicit TSAreaSeriesStyleFrame(QWidget* AParent = nullptr);

  QTabWidget* pcSeriesStyle;
  QGroupBox* gbBorder;
  TSChartPenFrame* frameBorderPen;
  QGroupBox* gbBackground;
  TSChartBackgroundFrame* frameBackground;
  QGroupBox* gbEffects;
  TSSpinEdit* txtTransparency;
  QGroupBox* gbLine;
  TSChartPenFrame* frameLinePen;
  TSChartPointerFrame* framePointer;

 protected:
  void ApplyStyle(TSSeriesStyle& ASeriesStyle) const override;
  void LinkStyle() override;
  void LinkControls() override;
  void ShowPreviewColor(TColor APreviewColor) override;
};

class TSBarSeriesStyleFrame : public TSSeriesStyleFrame {
  Q_OBJECT

 public:
  explicit TSBarSeriesStyleFrame(QWidget* AParent = nullptr);
  void UpdateControlsState() override;

  QGroupBox* gbBackground;
  TSChartBackgroundFrame* frameBackground;
  QGroupBox* gbBorder;
  TSChartPenFrame* frameBorderPen;
  QGroupBox* gbStyle;
  QComboBox* cmbBarSeriesStyle;
  TSSpinEdit* txtBarWidthPercent;
  TSSpinEdit* txtBarDepthPercent;
  TSSpinEdit* txtBarOffsetPercent;
  QGroupBox* gbEffects;
  TSSpinEdit* txtTransparency;

 protected:
  void ApplyStyle(TSSeriesStyle& ASeriesStyle) const override;
  void LinkStyle() override;
  void LinkControls() override;
  TColor PreviewColor() const override;
  void ShowPreviewColor(TColor APreviewColor) override;

 private:
  // Only the plain bar shows a gradient.
  void UpdateGradientControls();
};

class TSLineSeriesStyleFrame : public TSSeriesStyleFrame {
  Q_OBJECT

 public:
  explicit TSLineSeriesStyleFrame(QWidget* AParent = nullptr);
  // A 3D line is a ribbon with a fill; a 2D line a line.
  bool Show3D() const { return FShow3D; }
  void SetShow3D(bool AValue);

  QTabWidget* pcSeriesStyle;
  QGroupBox* gbBackground;
  TSChartBackgroundFrame* frameBackground;
  QGroupBox* gbLine;
  TSChartPenFrame* frameLinePen;
  QGroupBox* gbBorder;
  TSChartPenFrame* frameBorderPen;
  TSChartPointerFrame* framePointer;

 protected:
  void ApplyStyle(TSSeriesStyle& ASeriesStyle) const override;
  void LinkStyle() override;
  void LinkControls() override;
  void ShowPreviewColor(TColor APreviewColor) override;

 private:
  bool FShow3D = false;
};

class TSPieSeriesStyleFrame : public TSSeriesStyleFrame {
  Q_OBJECT

 public:
  explicit TSPieSeriesStyleFrame(QWidget* AParent = nullptr);

  QGroupBox* gbBackground;
  TSChartBackgroundFrame* frameBackground;
  QGroupBox* gbBorder;
  TSChartPenFrame* frameBorderPen;
  QGroupBox* gbShadow;
  TSChartShadowFrame* frameShadow;
  QGroupBox* gbMargins;
  TSSpinEdit* txtLeftMargin;
  TSSpinEdit* txtTopMargin;
  TSSpinEdit* txtRightMargin;
  TSSpinEdit* txtBottomMargin;

 protected:
  void ApplyStyle(TSSeriesStyle& ASeriesStyle) const override;
  void LinkStyle() override;
  void LinkControls() override;
  void ShowPreviewColor(TColor APreviewColor) override;
};

class TSPointSeriesStyleFrame : public TSSeriesStyleFrame {
  Q_OBJECT

 public:
  explicit TSPointSeriesStyleFrame(QWidget* AParent = nullptr);

  TSChartPointerFrame* framePointer;

 protected:
  void ApplyStyle(TSSeriesStyle& ASeriesStyle) const override;
  void LinkStyle() override;
  void ShowPreviewColor(TColor APreviewColor) override;
};

class TfrmSeriesStyleForm : public TfrmSeriesForm {
  Q_OBJECT

 public:
  explicit TfrmSeriesStyleForm(QWidget* AParent = nullptr);
  void InternalApply() override;
  // The dialog's frame into the style passed.
  virtual void ApplySeriesStyle(TSSeriesStyle& ASeriesStyle);
  TSSeriesStyleFrame* SeriesStyleFrame() const { return FSeriesStyleFrame; }

 protected:
  // The dialog's own frame, made by the subclass; AHelpContext 0 for none.
  void SetSeriesStyleFrame(TSSeriesStyleFrame* AFrame, int AHelpContext);
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
  void UpdateChart(TSTeeChart& ATeeChart) override;
  void SaveFavorite() override;
  void RestoreFavorite() override;
  // The chart style's default for the series' kind in the user's preferences.
  TSSeriesStyle* PreferredSeriesStyle() const;

  TSSeriesStyle* FSeriesStyle = nullptr;
  TSSeriesStyle* FFamilySeriesStyle = nullptr;

 private:
  TSSeriesStyleFrame* FSeriesStyleFrame = nullptr;
};

// One dialog per kind of drawing, each on its frame.
template <class TFrame>
class TfrmSeriesStyleOf : public TfrmSeriesStyleForm {
 public:
  TfrmSeriesStyleOf(int AHelpContext, QWidget* AParent) : TfrmSeriesStyleForm(AParent) {
    frameSeriesStyle = new TFrame(ClientArea());
    SetSeriesStyleFrame(frameSeriesStyle, AHelpContext);
  }
  TFrame* frameSeriesStyle;
};

class TfrmAreaSeriesStyle : public TfrmSeriesStyleOf<TSAreaSeriesStyleFrame> {
  Q_OBJECT

 public:
  explicit TfrmAreaSeriesStyle(QWidget* AParent = nullptr) : TfrmSeriesStyleOf(6900, AParent) {}
};

class TfrmBarSeriesStyle : public TfrmSeriesStyleOf<TSBarSeriesStyleFrame> {
  Q_OBJECT

 public:
  explicit TfrmBarSeriesStyle(QWidget* AParent = nullptr) : TfrmSeriesStyleOf(0, AParent) {}
};

class TfrmLineSeriesStyle : public TfrmSeriesStyleOf<TSLineSeriesStyleFrame> {
  Q_OBJECT

 public:
  explicit TfrmLineSeriesStyle(QWidget* AParent = nullptr) : TfrmSeriesStyleOf(3400, AParent) {}

 protected:
  // The fill or the line, as the chart control shows the series in 3D or not.
  void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) override;
};

class TfrmPieSeriesStyle : public TfrmSeriesStyleOf<TSPieSeriesStyleFrame> {
  Q_OBJECT

 public:
  explicit TfrmPieSeriesStyle(QWidget* AParent = nullptr) : TfrmSeriesStyleOf(3600, AParent) {}
};

class TfrmPointSeriesStyle : public TfrmSeriesStyleOf<TSPointSeriesStyleFrame> {
  Q_OBJECT

 public:
  explicit TfrmPointSeriesStyle(QWidget* AParent = nullptr) : TfrmSeriesStyleOf(3500, AParent) {}
};

// Registers the series style dialogs in the table of dialog makers.
void InstallSeriesStyleForms();
