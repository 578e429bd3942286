// The series colour frame: automatic, custom or linked colour of one series, and whether
// its family draws each point in a colour of its own (unless the chart legend decides).
#pragma once

#include "dialogs/chartelementframe.h"

class QRadioButton;
class TSColorPicker;
class TSSeries;

class TSSeriesColorFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSSeriesColorFrame(QWidget* AParent = nullptr);
  void Link(TSSeries* ASeries);
  // Writes the colour kind into the series' option and the colours into its style.
  void Apply(TSSeries& ASeries) const;
  void UpdateControlsState() override;

  QRadioButton* rbAutomatic;
  QRadioButton* rbCustom;
  TSColorPicker* cpCustom;
  QRadioButton* rbLinked;
  QCheckBox* cbColorEachPoint;

 protected:
  void LinkControls() override;

 private:
  // True when the chart legend shows data items and so decides one colour per point
  // (AColorEachPoint: its items stand on rows).
  static bool LegendForcesColorEachPoint(const TSSeries& ASeries, bool& AColorEachPoint);
  TSSeries* FSeries = nullptr;
};
