// The chart element frames for lines and text: font, pen, shadow, tick, grid, callout and
// the pie page layout.
#pragma once

#include "dialogs/chartelementframe.h"
#include "foundation/color.h"

class QGroupBox;
class QLabel;
class TSChartCallout;
class TSChartFont;
class TSChartGrid;
class TSChartLayout;
class TSChartPen;
class TSChartShadow;
class TSChartTick;
class TSColorPicker;
class TSFontNameComboBox;
class TSFontStyleComboBox;
class TSOwnerDrawComboBox;
class TSSpinEdit;

// A spin edit named AName with the range, inside AParent.
TSSpinEdit* NewChartSpinEdit(QWidget* AParent, const char* AName, int AMinimum, int AMaximum);

class TSChartFontFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartFontFrame(QWidget* AParent = nullptr);
  void Link(TSChartFont* AChartFont);
  // Strike-out is not kept: the style is bold and italic from the list plus underline.
  void Apply(TSChartFont& AChartFont) const;

  TSFontNameComboBox* cmbName;
  TSSpinEdit* txtSize;
  TSFontStyleComboBox* cmbStyle;
  QCheckBox* cbUnderline;
  TSColorPicker* cpColor;

 protected:
  void LinkControls() override;

 private:
  TSChartFont* fChartFont = nullptr;
};

class TSChartPenFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartPenFrame(QWidget* AParent = nullptr);
  void Link(TSChartPen* AChartPen);
  // Visible is written only while the check box is shown.
  void Apply(TSChartPen& AChartPen) const;
  TColor Color() const;
  // Sets the picker and repaints the style list.
  void SetColor(TColor AColor);
  // Takes the small-dots entry out of the style list.
  void RemoveSmallDots();

  QCheckBox* cbVisible;
  TSOwnerDrawComboBox* cmbStyle;
  TSColorPicker* cpColor;
  QLabel* lblColor;
  TSSpinEdit* txtWidth;

  // The style list's entries: the five pen styles, then small dots.
  static constexpr int SmallDotsIndex = 5;

 protected:
  void LinkControls() override;

 private:
  void DrawStyleItem(QPainter& APainter, int AIndex, const QRect& ARect);
  TSChartPen* fChartPen = nullptr;
};

class TSChartShadowFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartShadowFrame(QWidget* AParent = nullptr);
  void Link(TSChartShadow* AChartShadow);
  void Apply(TSChartShadow& AChartShadow) const;

  QCheckBox* cbVisible;
  TSSpinEdit* txtSize;
  TSColorPicker* cpColor;
  TSSpinEdit* txtTransparency;
  QCheckBox* cbSmooth;

 protected:
  void LinkControls() override;

 private:
  TSChartShadow* fChartShadow = nullptr;
};

class TSChartTickFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartTickFrame(QWidget* AParent = nullptr);
  void Link(TSChartTick* AChartTick);
  void Apply(TSChartTick& AChartTick) const;
  // The pen's check box, kept hidden, governs the tick.
  QCheckBox* GetVisibleCheckBox() const override;

  TSChartPenFrame* framePen;
  TSSpinEdit* txtLength;

 protected:
  void LinkControls() override;

 private:
  TSChartTick* fChartTick = nullptr;
};

class TSChartGridFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartGridFrame(QWidget* AParent = nullptr);
  void Link(TSChartGrid* AChartGrid);
  void Apply(TSChartGrid& AChartGrid) const;

  QGroupBox* gbLine;
  TSChartPenFrame* framePen;
  QGroupBox* gbTicks;
  TSChartTickFrame* frameTicks;
};

class TSChartCalloutFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartCalloutFrame(QWidget* AParent = nullptr);
  void Link(TSChartCallout* AChartCallout);
  void Apply(TSChartCallout& AChartCallout) const;
  // The pen's check box, hidden here and shown where a mark style frame embeds the frame.
  QCheckBox* GetVisibleCheckBox() const override;

  TSChartPenFrame* framePen;
  TSSpinEdit* txtLength;
  QLabel* lblDistance;
  TSSpinEdit* txtDistance;

 protected:
  void LinkControls() override;

 private:
  TSChartCallout* fChartCallout = nullptr;
};

class TSChartPiePaging : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartPiePaging(QWidget* AParent = nullptr);
  void Link(TSChartLayout* AChartLayout);
  void Apply(TSChartLayout& AChartLayout) const;

  TSSpinEdit* txtChartPiePagingSizeX;
  TSSpinEdit* txtChartPiePagingSizeY;

 protected:
  void LinkControls() override;

 private:
  TSChartLayout* fChartLayout = nullptr;
};
