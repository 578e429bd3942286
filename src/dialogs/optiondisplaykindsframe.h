// The displayed columns of one value: one check box per display kind, the available ones
// packed into the first places of two columns, and the last checked box kept checked.
#pragma once

#include <QRect>

#include <vector>

#include "foundation/types.h"
#include "gui/frame.h"

class QCheckBox;
class TSDatawarehouse;

// The system strings of the data warehouse's active language; without one, the default
// strings of the program's locale.
TSSystemStringArray ActiveSystemStrings(const TSDatawarehouse* ADatawarehouse);

// The place each box takes, in list order: the n-th shown box takes place n; a hidden box
// has none (-1).
std::vector<int> DisplayKindPlaces(const std::vector<bool>& AShown);

class TSOptionDisplayKindsFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  // How many boxes each of the two columns holds.
  static constexpr int RowCount = 12;

  explicit TSOptionDisplayKindsFrame(QWidget* AParent = nullptr);
  // Shows the boxes of AEnabled, checks those of AChecked; a checked kind that is not
  // offered turns the last-box rule off.
  void Link(const TSDisplayKinds& AChecked, const TSDisplayKinds& AEnabled);
  // The kinds whose boxes are checked.
  TSDisplayKinds Apply() const;
  QCheckBox* CheckBox(TSDisplayKind AKind) const;
  const std::vector<QCheckBox*>& CheckBoxes() const { return FCheckBoxList; }
  bool ProcessDisable() const { return FProcessDisable; }

 private:
  void CheckBoxClick(QCheckBox* ABox);
  // One box checked: it cannot be unchecked; otherwise every shown box is usable again.
  void ApplyLastBoxRule();
  void UpdateCaptions();
  // Two columns of places AWidth pixels wide, the boxes in them in tab order.
  void ArrangePlaces(int AWidth);
  std::vector<QCheckBox*> FCheckBoxList;
  std::vector<QRect> FCheckBoxBoundsRects;
  int FCheckedCount = 0;
  TSDisplayKinds FEnabledDisplayKinds;
  bool FProcessDisable = false;
};
