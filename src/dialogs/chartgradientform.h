// The gradient dialog: start, middle and end colours, balance and direction of the
// gradient that a gradient frame shows; the frame, and so the dialog holding it, applies
// each change at once.
#pragma once

#include <array>

#include "charts/drawelements.h"
#include "gui/designform.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QToolButton;
class TSChartGradientFrame;
class TSColorPicker;
class TSSpinEdit;

class TfrmChartGradient : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmChartGradient(QWidget* AParent = nullptr);
  int Open(TSChartGradientFrame* AChartGradientFrame);

  void InternalApply() override;
  // The frame shows the gradient again and tells its owner, which applies.
  void UpdateApplication() override;
  void RestoreBackup() override;

  QGroupBox* gbColors;
  TSColorPicker* cpStartColor;
  TSColorPicker* cpEndColor;
  TSSpinEdit* txtBalance;
  QCheckBox* cbUseMiddleColor;
  TSColorPicker* cpMiddleColor;
  QGroupBox* gbDirection;
  QButtonGroup* DirectionButtons;
  // One checkable button per gradient direction, in the enumeration's order.
  std::array<QToolButton*, 10> btnDirections{};

 private:
  // The end and middle colours are the owner's while the end colour is automatic.
  void EnableColorControls();
  TSChartGradientFrame* FChartGradientFrame = nullptr;
  TSDrawGradient* FCustomTeeGradient = nullptr;  // the frame's, not owned
  TSDrawGradient FBackupCustomTeeGradient;
};
