// The cell style frame: background, font, borders, margins and alignment of one grid cell
// style, filled from a cell style and written into one when asked. Linked to a grid style
// sample, it writes each change at once into every cell style selected in the sample.
#pragma once

#include <array>
#include <functional>

#include "gui/frame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class TSColorPicker;
class TSFontNameComboBox;
class TSFontStyleComboBox;
class TSGridCellStyle;
class TSGridStyleFrame;
class TSOwnerDrawComboBox;
class TSSpinEdit;

class TSGridCellStyleFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSGridCellStyleFrame(QWidget* AParent = nullptr);
  // Fills the controls from the cell style; writes nothing back.
  void Link(TSGridCellStyle* AGridCellStyle);
  // Writes every control into the cell style; its options come from the controls alone.
  // The painter is released; the caller prepares it again.
  void Apply(TSGridCellStyle& AGridCellStyle) const;
  // The background and border colour controls usable as their choices say.
  void EnableControls();

  QGroupBox* gbBackGround;
  QRadioButton* rbBackGroundColor;
  TSColorPicker* cpBackGroundColor;
  QRadioButton* rbGradient;
  TSColorPicker* cpGradientFromColor;
  TSColorPicker* cpGradientToColor;
  TSOwnerDrawComboBox* cmbGradientKind;
  QRadioButton* rbTransparent;
  QGroupBox* gbFont;
  TSFontNameComboBox* cmbFontName;
  TSSpinEdit* txtFontSize;
  TSFontStyleComboBox* cmbFontStyle;
  QCheckBox* cbFontUnderline;
  TSColorPicker* cpFontColor;
  QGroupBox* gbBorders;
  QCheckBox* cbLeftBorder;
  QCheckBox* cbTopBorder;
  QCheckBox* cbRightBorder;
  QCheckBox* cbBottomBorder;
  TSColorPicker* cpLeftBorderColor;
  TSColorPicker* cpTopBorderColor;
  TSColorPicker* cpRightBorderColor;
  TSColorPicker* cpBottomBorderColor;
  QGroupBox* gbMargins;
  TSSpinEdit* txtHorizontalMargin;
  TSSpinEdit* txtVerticalMargin;
  QGroupBox* gbAlignment;
  QComboBox* cmbHorizontalAlignment;
  QComboBox* cmbVerticalAlignment;
  // The sample whose selected cell styles take every change; none when working alone.
  TSGridStyleFrame* GridStyleFrame = nullptr;

 protected:
  void LinkControls() override;

 private:
  // Border check boxes and their colour pickers, in the order left, top, right, bottom.
  std::array<QCheckBox*, 4> BorderCheckBoxes() const;
  std::array<TSColorPicker*, 4> BorderColorPickers() const;
  // Writes into every selected cell style of the sample (nothing while the controls are
  // being filled or without a sample); with APainters each painter is made again after.
  void WriteSelected(const std::function<void(TSGridCellStyle&)>& AWrite, bool APainters = true);
  // After a background choice: the colour controls' states, then transparency and, unless
  // only the gradient kind changed, the gradient option of the selected cell styles.
  void BackgroundChanged(bool AKindOnly);
  void ColorChanged(TSColorPicker* APicker);
  TSGridCellStyle* fGridCellStyle = nullptr;
};
