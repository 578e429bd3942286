// Cells of a scratch grid that carry what the response-sheet frame's cells carry, for
// driving the frame's cell-drag handlers as the grid drives them.
#pragma once

#include "designer/responsesheetframe.h"
#include "gui/dragobject.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"

class TSLevel;
class TSSheetObject;

namespace ulmaro::test {

// Cells of a scratch grid that carry what the response-sheet frame's cells carry: a
// level caption, a level row's background, a band's header, any other sheet object.
class TSPivotCells {
 public:
  TSPivotCells() {
    TSGridRowSet* set = TSGridRowSet::Create(Grid.GridStrip.get(), 0, 1, {}, -1);
    FSector = TSGridSector::Create(TSGridRow::Create(set, 0), Grid.GridBand.get(), &Style);
  }
  TSGridCell* Caption(TSLevel* ALevel) { return Add<TSCaptionGridCell>(ALevel); }
  TSGridCell* Background(TSLevel* ALevel) { return Add<TSBackGroundGridCell>(ALevel); }
  TSGridCell* Header(TSSheetObject* AObject) { return Add<TSBackGroundGridCell>(AObject); }
  TSGridCell* Object(TSSheetObject* AObject) { return Add<TSHeaderGridCell>(AObject); }

  TSGrid Grid;
  TSGridCellStyle Style;

 private:
  template <class T>
  TSGridCell* Add(void* AData) {
    T* cell = TSGridCell::Create<T>(FSector, -1, 40, int(FSector->GridCells.size()), 0);
    cell->Data = AData;
    return cell;
  }
  TSGridSector* FSector = nullptr;
};

// A drag of ASource onto ATarget as the grid runs it: refused drags end without a drop.
// Answers whether the target accepted it, with the drop position the frame chose.
inline bool DragGridCell(TSResponseSheetFrame& AFrame, TSGridCell* ASource, TSGridCell* ATarget,
                         TSDropPosition& APosition, bool ADrop) {
  bool canDrag = false;
  AFrame.grGridCellCanDrag(ASource, canDrag);
  if (!canDrag) {
    AFrame.grGridCellDragAbort(ASource);
    return false;
  }
  TSGridDragObject drag(AFrame.grGrid, ASource);
  AFrame.grGridCellStartDrag(&drag);
  bool accept = true;
  AFrame.grGridCellDragOver(AFrame.grGrid, &drag, ATarget, APosition, accept);
  if (accept && ADrop)
    AFrame.grGridCellDragDrop(ASource, ATarget, APosition);
  else
    AFrame.grGridCellEndDrag(&drag);
  return accept;
}

}  // namespace ulmaro::test
