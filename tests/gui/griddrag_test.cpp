// Dragging cells inside the grid: start, refusal, drop positions and marker, cursors,
// drop and end of the drag, driven through a scripted platform drag.
#include <QTest>

#include <gtest/gtest.h>

#include "gridfixture.h"
#include "gui/gridcursors.h"

namespace ulmaro::test {
namespace {

using enum TSDropPosition;

// Each grid test installs a DragRunner, the callback the grid calls to run a drag, and plays the
// pointer's part inside it by calling DragOver and DragDrop directly. DragFrom makes the press and
// move that lead the grid to start, and the runner hands target, position and acceptance back
// through its reference parameters. Owner callbacks append lines to Got, with Name turning cells
// into text, so the order of events is compared as one list. The last test needs no grid: it ends
// a plain drag object against a recording source.
QString Name(TSGridCell* ACell) {
  auto* text = dynamic_cast<TSTextGridCell*>(ACell);
  return ACell ? (text ? text->Text() : QStringLiteral("cell")) : QStringLiteral("nil");
}

// The handlers set here log without deciding anything; a test that needs a veto, a redirect or a
// failure replaces the one concerned.
class GridDragTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    Grid->show();
    S = Build();
    // The flag is left as the grid passed it, and the drag then starts, so a handler that does
    // nothing means consent.
    Grid->OnCellCanDrag = [this](TSGridCell* c, bool&) { Got << "can drag " + Name(c); };
    Grid->OnCellDragAbort = [this](TSGridCell* c) { Got << "abort " + Name(c); };
    Grid->OnCellStartDrag = [this](TSGridDragObject* o) { Got << "start " + Name(o->SourceGridCell); };
    Grid->OnCellEndDrag = [this](TSGridDragObject* o) { Got << "end " + Name(o->SourceGridCell); };
    Grid->OnCellDragDrop = [this](TSGridCell* s, TSGridCell* t, TSDropPosition p) {
      Got << "drop " + Name(s) + " on " + Name(t) + " " + EnumName(p);
    };
  }
  // Sectors 0 and 1 of the header row belong to the indicator and item bands, so Header(0) is
  // sector 2, with the text "Col 1".
  TSGridCell* Header(int AColumn) { return S.Header->Row(0)->GridSectors[2 + AColumn]->Cell(0); }
  // Presses on a cell and moves far enough to start dragging it.
  void DragFrom(TSGridCell* ACell) {
    const TRect& r = ACell->PaintRect();
    // Header cells can also be sized by their edges; the centre keeps the press a drag.
    const QPoint start((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    QTest::mousePress(Grid.get(), Qt::LeftButton, {}, start);
    // One pixel beyond the platform's start distance, so the threshold is passed whether it is
    // compared with > or >=.
    const QPoint to = start + QPoint(QApplication::startDragDistance() + 1, 0);
    // A move changes no button, hence NoButton, but it must report the left one as held to count
    // as part of the press.
    QMouseEvent move(QEvent::MouseMove, to, Grid->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Grid.get(), &move);
    QTest::mouseRelease(Grid.get(), Qt::LeftButton, {}, to);
  }
  // Three pixels in from the left edge is near enough to count as the left zone. Column 3 starts
  // at 20 + 100 + 2 * 80 = 280, so its point has x = 283.
  QPoint LeftZone(TSGridCell* ACell) { return {ACell->PaintRect().Left + 3, ACell->PaintRect().Top + 5}; }

  TSSampleGrid S;
  QStringList Got;
};

TEST_F(GridDragTest, ACellDroppedOnAnotherReachesTheOwner) {
  std::vector<int> cursors;
  Grid->DragRunner = [&](TSGridDragObject* AObject, QObject*& ATarget, QPoint& APos, bool& AAccepted) {
    // While the runner is active the same object is both the grid's drag object and the
    // process-wide current one.
    EXPECT_EQ(Grid->GridDragObject(), AObject);
    EXPECT_EQ(TSDragObjectEx::Current(), AObject);
    EXPECT_TRUE(Header(0)->States.Contains(TSGridCellState::gcsDragging));
    bool accept = false;
    // Over itself: refused.
    const QPoint self = LeftZone(Header(0));
    Grid->DragOver(AObject, self.x(), self.y(), accept);
    EXPECT_FALSE(accept);
    cursors.push_back(AObject->GetDragCursor(accept, Grid.get(), self.x(), self.y()));
    EXPECT_FALSE(Grid->DropImage()->isVisible());
    // Over the left zone of column 3: accepted, with a marker on its left edge.
    const QPoint there = LeftZone(Header(2));
    Grid->DragOver(AObject, there.x(), there.y(), accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(Grid->DroppingGridCell(), Header(2));
    EXPECT_EQ(Grid->DropPosition(), dpOnLeft);
    const TRect& c = Header(2)->PaintRect();
    // The marker is 8 pixels wide and centred on the edge: for a left edge at 280 it runs from 276
    // to 284, one pixel short of the cell at top and bottom.
    EXPECT_EQ(Grid->DropImageRect(), TRect(c.Left - 4, c.Top + 1, c.Left + 4, c.Bottom - 1));
    EXPECT_TRUE(Grid->DropImage()->isVisible());
    cursors.push_back(AObject->GetDragCursor(accept, Grid.get(), there.x(), there.y()));
    // Outside the grid the system cursors apply and the marker hides.
    cursors.push_back(AObject->GetDragCursor(true, nullptr, 0, 0));
    EXPECT_FALSE(Grid->DropImage()->isVisible());
    cursors.push_back(AObject->GetDragCursor(false, nullptr, 0, 0));
    // The drop position comes from these coordinates, so it still lands on column 3 although the
    // cursor queries just before had hidden the marker.
    Grid->DragDrop(AObject, there.x(), there.y());
    ATarget = Grid.get();
    APos = there;
    AAccepted = true;
  };
  DragFrom(Header(0));
  // A drop the grid has taken is reported as a drop alone; no "end" line follows it.
  EXPECT_EQ(Got, (QStringList{"can drag Col 1", "start Col 1", "drop Col 1 on Col 3 dpOnLeft"}));
  EXPECT_EQ(cursors, (std::vector<int>{crGridNoDrop, crGridMoveW, crOleDrag4, crOleDrag1}));
  // The drag is over: the object is gone, the marker hidden, nothing left pending.
  EXPECT_EQ(Grid->GridDragObject(), nullptr);
  EXPECT_EQ(TSDragObjectEx::Current(), nullptr);
  EXPECT_EQ(Grid->DraggingGridCell(), nullptr);
  EXPECT_EQ(Grid->DroppingGridCell(), nullptr);
  EXPECT_EQ(Grid->DropPosition(), dpNoWhere);
  EXPECT_FALSE(Grid->DropImage()->isVisible());
  EXPECT_FALSE(Grid->States.Contains(TSGridState::gsDragPending));
}

TEST_F(GridDragTest, TheOwnerMayRefuseOrRedirectADrag) {
  // A refusal is followed by OnCellDragAbort, and neither the start event nor the runner is
  // reached.
  Grid->OnCellCanDrag = [this](TSGridCell* c, bool& can) { Got << "refuse " + Name(c); can = false; };
  bool ran = false;
  Grid->DragRunner = [&](TSGridDragObject*, QObject*&, QPoint&, bool&) { ran = true; };
  DragFrom(Header(1));
  EXPECT_FALSE(ran);
  EXPECT_EQ(Got, (QStringList{"refuse Col 2", "abort Col 2"}));
  EXPECT_EQ(Grid->DraggingGridCell(), nullptr);
  // The owner moves every drop below the target.
  Got.clear();
  // Without a handler the drag is allowed, and Got begins with "start" because nothing logs the
  // question.
  Grid->OnCellCanDrag = nullptr;
  // The position is passed by reference: the pointer is in the left zone, yet the cursor, marker
  // and drop below all follow dpBelow.
  Grid->OnCellDragOver = [](TSGrid*, TSDragObjectEx*, TSGridCell*, TSDropPosition& p, bool&) { p = dpBelow; };
  Grid->DragRunner = [&](TSGridDragObject* AObject, QObject*& ATarget, QPoint&, bool& AAccepted) {
    bool accept = false;
    const QPoint there = LeftZone(Header(2));
    Grid->DragOver(AObject, there.x(), there.y(), accept);
    EXPECT_EQ(AObject->GetDragCursor(accept, Grid.get(), there.x(), there.y()), crGridMoveS);
    // The marker below the header row stays inside the control.
    EXPECT_EQ(Grid->DropImageRect().Bottom, Header(2)->PaintRect().Bottom + 3);
    Grid->DragDrop(AObject, there.x(), there.y());
    // The target is the marker widget instead of the grid. The drop must still count as the grid's
    // own, so no "end" line is expected.
    ATarget = Grid->DropImage();
    AAccepted = true;
  };
  DragFrom(Header(1));
  EXPECT_EQ(Got, (QStringList{"start Col 2", "drop Col 2 on Col 3 dpBelow"}));
}

TEST_F(GridDragTest, ADragEndingElsewhereOrRefusedIsReportedAsEnded) {
  Grid->DragRunner = [&](TSGridDragObject*, QObject*& ATarget, QPoint&, bool& AAccepted) {
    ATarget = Grid.get();
    AAccepted = false;  // dropped where nobody takes it
  };
  DragFrom(Header(0));
  // The drag had started, so its failure is told by OnCellEndDrag and not by OnCellDragAbort.
  EXPECT_EQ(Got, (QStringList{"can drag Col 1", "start Col 1", "end Col 1"}));
  EXPECT_EQ(Grid->DraggingGridCell(), nullptr);
  EXPECT_FALSE(Header(0)->States.Contains(TSGridCellState::gcsDragging));
}

TEST_F(GridDragTest, AFailingDropHandlerOnlyEndsTheDrag) {
  // The exception has to be stopped inside the grid; if it left DragFrom, the test would fail
  // before reaching the checks on the cleared state.
  Grid->OnCellDragDrop = [](TSGridCell*, TSGridCell*, TSDropPosition) { throw std::runtime_error("move failed"); };
  Grid->DragRunner = [&](TSGridDragObject* AObject, QObject*& ATarget, QPoint&, bool& AAccepted) {
    bool accept = false;
    const QPoint there = LeftZone(Header(2));
    Grid->DragOver(AObject, there.x(), there.y(), accept);
    Grid->DragDrop(AObject, there.x(), there.y());
    ATarget = Grid.get();
    AAccepted = true;
  };
  DragFrom(Header(0));
  EXPECT_EQ(Grid->DraggingGridCell(), nullptr);
  EXPECT_FALSE(Header(0)->States.Contains(TSGridCellState::gcsDragging));
}

TEST_F(GridDragTest, NoDragWhileRowsAreSelectedOrForCellsThatCannotMove) {
  bool ran = false;
  Grid->DragRunner = [&](TSGridDragObject*, QObject*&, QPoint&, bool&) { ran = true; };
  // Sector 1 is the item band. Build gives gcoCanMove to the column headers and not to this cell.
  TSGridCell* item = S.Body->Row(0)->GridSectors[1]->Cell(0);
  DragFrom(item);  // body cells cannot move
  EXPECT_FALSE(ran);
  Grid->SetFocusedGridRow(S.Body->Row(1));
  QTest::mouseClick(Grid.get(), Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(30, S.Body->Row(3)->PaintRect().Top + 3));
  // Header(0) can normally be dragged, so without a selection the next check would prove nothing.
  ASSERT_FALSE(Grid->SelectedRows().IsOff());
  DragFrom(Header(0));
  EXPECT_FALSE(ran);
  // Both refusals come before the owner is asked: not even "can drag" is logged.
  EXPECT_TRUE(Got.isEmpty());
}

// A source control that records how its drags end.
class RecordingSource : public QWidget, public TSDragSource {
 public:
  void DragCanceled() override { Log << "canceled"; }
  void DoEndDrag(QObject* ATarget, int AX, int AY) override {
    Log << QStringLiteral("end %1 %2,%3").arg(ATarget ? "target" : "nil").arg(AX).arg(AY);
  }
  QStringList Log;
};

TEST(DragObjectEx, ARefusedDropCancelsAndReachesTheSourceWithoutTarget) {
  RecordingSource source;
  QWidget target;
  TSDragObjectEx object(&source);
  EXPECT_EQ(object.Control(), &source);
  object.EndDrag(&target, 5, 6, false);
  object.EndDrag(&target, 7, 8, true);
  // With acceptance false, DragCanceled comes first and DoEndDrag then gets a null target but the
  // original coordinates. An accepted end passes the target on without a cancel.
  EXPECT_EQ(source.Log, (QStringList{"canceled", "end nil 5,6", "end target 7,8"}));
  // The plain object answers crOleDrag2 for an accepted drop, where the grid's own drag object
  // gives crOleDrag4 outside the grid.
  EXPECT_EQ(object.GetDragCursor(true, &target, 0, 0), crOleDrag2);
  EXPECT_EQ(object.GetDragCursor(false, &target, 0, 0), crOleDrag1);
}

}  // namespace
}  // namespace ulmaro::test
