// TSSizingManager: which column options change, and how, when the edge of a column,
// section, slice or band is dragged or best-fitted: the columns stacked under the edge, the
// columns after it that move, and increments spread over a band's columns in proportion
// to their widths. It changes column options only and lets the sectors lay out again.
#pragma once

#include <vector>

#include "foundation/enumeration.h"
#include "gui/gridcell.h"
#include "query/sector.h"

class TSBandObject;
class TSColumn;
class TSColumnOption;
class TSGridCell;
class TSSection;
class TSSector;
class TSSheetFrame;
class TSSlice;

TS_ENUM(TSSizingManagerState, smsCtrl, smsModified)
using TSSizingManagerStates = TSSet<TSSizingManagerState>;

using TSColumnTabList = std::vector<TSColumnTab>;

// Orders tabs by share, largest first, then from the left; tabs alike keep their order.
void SortColumnTabsByShare(TSColumnTabList& ATabs);

class TSSizingManager {
 public:
  explicit TSSizingManager(TSSheetFrame* AOwner) : SheetFrame(AOwner) {}

  TSSheetFrame* SheetFrame;
  TSBandObject* SizingBandObject = nullptr;
  TSColumn* SizingColumn = nullptr;
  TAnchorKind SizingAnchorKind = TAnchorKind::akLeft;
  int AnchorX = 0;
  int StartSizingX = 0;
  std::vector<TSColumn*> SizingColumns;
  std::vector<TSColumnOption*> MovingColumnOptions;
  std::vector<TSSector*> SizingSectors;
  std::vector<TSSlice*> SizingSlices;
  TSColumnTabList BandColumnTabs;
  TSColumnTabList SliceColumnTabs;
  TSSizingManagerStates States;

  // Empties the lists and forgets the objects (states and positions stay).
  void Clear();
  // Prepares the manager for one object; false when a column's edge sizes no column (its
  // left edge with no column of its sector ending there): nothing may then be sized.
  bool Link(TSBandObject* ABandObject, TAnchorKind AAnchorKind, bool ACheckCtrlDown);
  bool CheckCtrl();
  // Changes the sizing columns by the increment; false when nothing changed.
  bool ApplyIncrement(int& AIncrement, bool DoResizeDataBand);
  // Spreads an increment over the columns of a tab list in proportion to their widths,
  // carrying the fractions over in the tabs; false when no column changed.
  bool ResizeColumnTabs(TSColumnTabList& AColumnTabList, int AIncrement);
  // One pixel at a time over the band's tabs and then the slices' tabs.
  bool ResizeBandColumns(int ADelta);
  bool ApplyBestFit(TSGridCell* AGridCell, TAnchorKind AAnchorKind);
  bool BestFitColumn(TSColumn* AColumn, TAnchorKind AAnchorKind, bool DoResizeDataBand);
  bool BestFitBandObject(TSBandObject* AObject, bool DoResizeDataBand);
  // The nearest edge within 8 pixels of ASectorX to snap to, in edit mode; -1 for none.
  int FindSnapPosition(TSSector* ASector, int ASectorX) const;
  bool IsRefused() const { return FRefused; }

 private:
  void AddSectionSlices(TSSection* ASection);
  void AddSlice(TSSlice* ASlice);
  void CollectMovingColumns(TSSector* ASector, int AX, int ARow, bool ASort);
  bool ApplyToSizingColumns(int& AIncrement);
  bool FRefused = false;
};

// The edge of a column on the screen.
int ColumnGridRight(TSColumn* AColumn);
