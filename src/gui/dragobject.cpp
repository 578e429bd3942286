// End-of-drag protocol and drag cursors of the drag objects.
#include "gui/dragobject.h"

#include "gui/grid.h"
#include "gui/gridcursors.h"

namespace {
// Tells a drag's source control how the drag ended and picks the cursor shown on the way. The
// running drag is shared through this one pointer: SetCurrent stores it, Current hands it out, and
// a grid drag object clears it when destroyed. Choosing the grid's cursor also shows or hides its
// drop image.
TSDragObjectEx* CurrentDragObject = nullptr;
}

TSDragObjectEx* TSDragObjectEx::Current() { return CurrentDragObject; }
void TSDragObjectEx::SetCurrent(TSDragObjectEx* AObject) { CurrentDragObject = AObject; }

void TSDragObjectEx::EndDrag(QObject* ATarget, int AX, int AY, bool AAccepted) {
  auto* source = dynamic_cast<TSDragSource*>(FControl);
  if (!AAccepted) {
    // A refused drag calls DragCanceled first and then DoEndDrag with a null target, so DoEndDrag
    // runs for both outcomes.
    if (source) source->DragCanceled();
    ATarget = nullptr;
  }
  if (source) source->DoEndDrag(ATarget, AX, AY);
}

int TSDragObjectEx::GetDragCursor(bool AAccepted, QObject* ATarget, int AX, int AY) {
  Q_UNUSED(ATarget);
  Q_UNUSED(AX);
  Q_UNUSED(AY);
  return AAccepted ? crOleDrag2 : crOleDrag1;
}

TSGridDragObject::TSGridDragObject(TSGrid* AGrid, TSGridCell* ASourceGridCell)
    : TSDragObjectEx(AGrid), SourceGridCell(ASourceGridCell) {}

TSGridDragObject::~TSGridDragObject() {
  // Each reference is cleared only if it still names this object, so a newer drag's entry
  // survives.
  if (Grid()->GridDragObject() == this) Grid()->ForgetGridDragObject();
  if (Current() == this) SetCurrent(nullptr);
}

TSGrid* TSGridDragObject::Grid() const { return static_cast<TSGrid*>(Control()); }

int TSGridDragObject::GetDragCursor(bool AAccepted, QObject* ATarget, int AX, int AY) {
  Q_UNUSED(AX);
  Q_UNUSED(AY);
  TSGrid* grid = Grid();
  // The drop image can lie under the pointer, so it counts as the grid.
  if (ATarget == grid || ATarget == grid->DropImage()) {
    grid->SetDropImageVisible(AAccepted);
    if (!AAccepted) return crGridNoDrop;
    switch (grid->DropPosition()) {
      case TSDropPosition::dpAbove: return crGridMoveN;
      case TSDropPosition::dpBelow: return crGridMoveS;
      case TSDropPosition::dpOnLeft: return crGridMoveW;
      case TSDropPosition::dpOnRight: return crGridMoveE;
      // A drop on the cell itself or nowhere in particular: the plain accepting cursor.
      default: return crOleDrag2;
    }
  }
  grid->SetDropImageVisible(false);
  return AAccepted ? crOleDrag4 : crOleDrag1;
}
