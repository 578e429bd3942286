// Focus, selection, keys, pointer, editing and sizing of the grid, sent as the user
// would with QTest, with the events the owner receives.
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "gridfixture.h"

namespace ulmaro::test {
namespace {

using enum TSGridLayerState;

// Sends mouse, key and wheel events to a built sample page and compares the grid's state and the
// order of its callbacks with what is expected. The fixture acts as the owner: when the grid asks
// for rows outside the page, its fetch handlers rebuild the page and restore the focus. A rebuild
// replaces the rows and cells in S, so they must be looked up again after it. Focus and row set
// changes go to Events, while tests that watch other callbacks keep a local list. The last test
// places an empty grid on a form to check that Tab leaves it.
QString InputCellName(TSGridCell* ACell) {
  auto* text = dynamic_cast<TSTextGridCell*>(ACell);
  return text ? text->Text() : QStringLiteral("cell");
}

// The middle of a cell is clear of the edge zones where a press would start sizing.
QPoint Center(const TRect& ARect) { return {(ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2}; }

class GridInputTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // The size is set before Build because Build takes the visible rectangle from the grid's width
    // and height.
    Grid->resize(400, 170);  // 7 body rows fully visible, the 8th cut
    Grid->show();
    S = Build();
    TSGrid& g = *Grid;
    // Row sets are logged by position: 0 is the header and 1 the body, so "enter 1" means the body
    // gained the focus.
    g.OnRowSetEnter = [this](TSGridRowSet* s) { Events << QStringLiteral("enter %1").arg(s->Position); };
    g.OnRowSetExit = [this](TSGridRowSet* s) { Events << QStringLiteral("exit %1").arg(s->Position); };
    // The row is null when the focus is cleared, which is logged as -1.
    g.OnFocusedRowChanged = [this](TSGridRow* r) {
      Events << QStringLiteral("focus %1").arg(r ? r->Position : -1);
    };
    // The owner pages: it rebuilds from the row asked for and focuses the grid's row index.
    g.OnFetchFromTop = [this](TSGridRowSet*, int i) {
      Events << QStringLiteral("fetch top %1").arg(i);
      Rebuild(std::max(0, i));
    };
    g.OnFetchFromBottom = [this](TSGridRowSet*, int i) {
      Events << QStringLiteral("fetch bottom %1").arg(i);
      // Seven rows fit completely, so the page starts six above the row asked for: 99 gives 93,
      // showing 93 to 99.
      Rebuild(std::max(0, i - 6));
    };
  }
  // The focused index is read first because Build clears the grid. If that row is not on the new
  // page, GetGridRow returns null and no focus is set.
  void Rebuild(int APageStart) {
    const int focused = Grid->FocusedRowIndex();
    S = Build(100, APageStart);
    if (TSGridRow* row = S.Body->GetGridRow(focused)) Grid->SetFocusedGridRow(row);
  }
  // The index counts rows of the source, not of the page: on a page starting at 93, row 95 is the
  // third. ItemCell uses the result unchecked, so its row must be on the page.
  TSGridRow* BodyRow(int AIndex) { return S.Body->GetGridRow(AIndex); }
  TSGridCell* ItemCell(int ARowIndex) { return BodyRow(ARowIndex)->GridSectors[1]->Cell(0); }
  TSGridCell* HeaderCell(int AColumn) { return S.Header->Row(0)->GridSectors[2 + AColumn]->Cell(0); }
  // Rows come out in ascending order however they were clicked, so the expected lists are sorted.
  std::vector<int> Selected() {
    std::vector<int> rows;
    for (int i = 0; i < Grid->SelectedRows().Size(); ++i)
      if (Grid->SelectedRows().GetBit(i)) rows.push_back(i);
    return rows;
  }
  void Press(TSGridCell* ACell, Qt::KeyboardModifiers AShift = {}, Qt::MouseButton AButton = Qt::LeftButton) {
    QTest::mouseClick(Grid.get(), AButton, AShift, Center(ACell->PaintRect()));
  }
  // A double click as the user makes it: a click, then the second press as a double click.
  void DoubleClick(const QPoint& APoint) {
    // The first click is complete, and the closing release ends the second press, so no gesture is
    // left open for the next step of a test.
    QTest::mouseClick(Grid.get(), Qt::LeftButton, {}, APoint);
    QTest::mouseDClick(Grid.get(), Qt::LeftButton, {}, APoint);
    QTest::mouseRelease(Grid.get(), Qt::LeftButton, {}, APoint);
  }
  void Hover(const QPoint& APoint) { QTest::mouseMove(Grid.get(), APoint); }
  // Builds the event by hand so that it reports the left button as held, as a move between press
  // and release must.
  void LeftMove(const QPoint& APoint) {
    QMouseEvent move(QEvent::MouseMove, APoint, Grid->mapToGlobal(APoint), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Grid.get(), &move);
  }

  TSSampleGrid S;
};

TEST_F(GridInputTest, ClicksFocusRowsAndShiftOrCtrlSelect) {
  Press(ItemCell(2));
  // The row set is entered before the focused row is reported.
  EXPECT_EQ(Events, (QStringList{"enter 1", "focus 2"}));
  EXPECT_EQ(Grid->FocusedGridRow(), BodyRow(2));
  EXPECT_EQ(Grid->FocusedRowIndex(), 2);
  // The hook row is the anchor of a range: it is 2 here, and the Shift click on row 5 then selects
  // 2 to 5.
  EXPECT_EQ(Grid->HookRowIndex(), 2);
  EXPECT_TRUE(BodyRow(2)->States.Contains(glsFocused));
  EXPECT_EQ(Grid->ContextGridCell(), ItemCell(2));
  EXPECT_TRUE(Selected().empty());
  Press(ItemCell(5), Qt::ShiftModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_TRUE(BodyRow(3)->States.Contains(glsSelected));
  EXPECT_TRUE(BodyRow(3)->IsPaintedSelected());
  // Ctrl toggles one row. Row 4 was in the range, so it drops out and leaves a gap.
  Press(ItemCell(4), Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 5}));
  // Ctrl held: the context cell stays where it was.
  EXPECT_EQ(Grid->ContextGridCell(), ItemCell(5));
  // A plain click drops the selection.
  Press(ItemCell(0));
  EXPECT_TRUE(Selected().empty());
  EXPECT_FALSE(BodyRow(3)->States.Contains(glsSelected));
  // Ctrl with nothing selected: the previously focused row and the new one.
  Press(ItemCell(6), Qt::ControlModifier);
  // The plain click had focused row 0 without selecting it; the first Ctrl click takes it in
  // together with row 6.
  EXPECT_EQ(Selected(), (std::vector<int>{0, 6}));
  // The header row set cannot focus: clicking it changes nothing.
  Events.clear();
  Press(HeaderCell(0));
  EXPECT_TRUE(Events.isEmpty());
  EXPECT_EQ(Grid->FocusedGridRow(), BodyRow(6));
}

TEST_F(GridInputTest, RowsOfAnEmptySetOrWithoutFocusAreRefused) {
  // The set may take the focus but counts no rows, so the row object created in it must still be
  // refused.
  TSGridRowSet* empty = TSGridRowSet::Create(Grid->GridStrip.get(), -1, 0,
                                             {TSGridLayerOption::gloCanFocus}, -1);
  TSGridRow* ghost = TSGridRow::Create(empty, 0);
  Grid->SetFocusedGridRow(ghost);
  EXPECT_EQ(Grid->FocusedGridRow(), nullptr);
  // This refusal has the opposite cause: the header has a row, but its options lack gloCanFocus.
  Grid->SetFocusedGridRow(S.Header->Row(0));
  EXPECT_EQ(Grid->FocusedGridRowSet(), nullptr);
  EXPECT_TRUE(Events.isEmpty());
}

TEST_F(GridInputTest, LeavingASearchResultRowEndsItsSearchState) {
  BodyRow(1)->States.Include(glsSearchResult);
  // A search result is painted like a selected row although it was not put into the selection.
  EXPECT_TRUE(BodyRow(1)->IsPaintedSelected());
  Grid->SetFocusedGridRow(BodyRow(1));
  Grid->SetFocusedGridRow(BodyRow(2));
  EXPECT_FALSE(BodyRow(1)->States.Contains(glsSearchResult));
  // A null row is allowed and clears the focus: the set is exited, the index becomes -1 and the
  // last event carries no row.
  Grid->SetFocusedGridRow(nullptr);
  EXPECT_EQ(Grid->FocusedGridRowSet(), nullptr);
  EXPECT_EQ(Grid->FocusedRowIndex(), -1);
  EXPECT_EQ(Events.last(), "focus -1");
  EXPECT_TRUE(Events.contains("exit 1"));
}

TEST_F(GridInputTest, ArrowsMoveInsideThePageAndFetchBeyondIt) {
  // Keys reach the grid's handling while it has the keyboard focus; the end of this test checks
  // the opposite.
  Focus();
  Grid->SetFocusedGridRow(BodyRow(5));
  Events.clear();
  QTest::keyClick(Grid.get(), Qt::Key_Down);
  EXPECT_EQ(Grid->FocusedRowIndex(), 6);
  EXPECT_EQ(S.Body->PageSize(), 7);
  // Row 7 is only partly visible: the page moves one row down.
  QTest::keyClick(Grid.get(), Qt::Key_Down);
  // Row 7 must become the last full row of seven, so the page is asked for from 7 - 7 + 1 = 1. The
  // rebuild dropped the focused set, which is why the body is entered again before row 7 is
  // reported.
  EXPECT_EQ(Events, (QStringList{"focus 6", "fetch top 1", "enter 1", "focus 7"}));
  EXPECT_EQ(S.Body->TopRowIndex(), 1);
  EXPECT_EQ(Grid->FocusedGridRow(), BodyRow(7));
  // Up on the first shown row fetches one row higher and drops the selection.
  Grid->SetFocusedGridRow(BodyRow(1));
  QTest::keyClick(Grid.get(), Qt::Key_Down, Qt::ShiftModifier);
  // Shift with an arrow extends from the focused row: Down from 1 selects 1 and 2.
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  Grid->SetFocusedGridRow(BodyRow(1));
  Events.clear();
  QTest::keyClick(Grid.get(), Qt::Key_Up);
  // Row 1 is at the top of this page, so the step up needs a fetch although the source still has
  // row 0.
  EXPECT_EQ(Events.first(), "fetch top 0");
  EXPECT_EQ(Grid->FocusedRowIndex(), 0);
  EXPECT_TRUE(Selected().empty());
  // Up at row 0 of the source does nothing.
  Events.clear();
  QTest::keyClick(Grid.get(), Qt::Key_Up);
  EXPECT_TRUE(Events.isEmpty());
  // Without the keyboard focus keys do nothing.
  Grid->clearFocus();
  QTest::keyClick(Grid.get(), Qt::Key_Down);
  EXPECT_EQ(Grid->FocusedRowIndex(), 0);
}

TEST_F(GridInputTest, PagingKeysAndTheWheel) {
  Focus();
  Grid->SetFocusedGridRow(BodyRow(3));
  Events.clear();
  // Page Up on a page that starts at row 0 only moves the focus there.
  QTest::keyClick(Grid.get(), Qt::Key_PageUp);
  EXPECT_EQ(Events, (QStringList{"focus 0"}));
  QTest::keyClick(Grid.get(), Qt::Key_PageDown);
  // Entry 0 is still the "focus 0" of the Page Up. The page held rows 0 to 6 in full, so the next
  // one starts at 7.
  EXPECT_EQ(Events.mid(1, 1), (QStringList{"fetch top 7"}));
  EXPECT_EQ(Grid->FocusedRowIndex(), 7);
  EXPECT_EQ(S.Body->TopRowIndex(), 7);
  Events.clear();
  QTest::keyClick(Grid.get(), Qt::Key_End);
  // End asks for the page by its last row, index 99 of 100, and the owner works out the first one,
  // 93.
  EXPECT_EQ(Events.first(), "fetch bottom 99");
  EXPECT_EQ(Grid->FocusedRowIndex(), 99);
  EXPECT_EQ(S.Body->TopRowIndex(), 93);
  // Page Down on the last page moves the focus to the last row.
  Grid->SetFocusedGridRow(BodyRow(95));
  Events.clear();
  Grid->resize(400, 200);
  // A resize alone does not renew the visible rectangle that Build sets. Calling Rebuild directly
  // logs no fetch, so one found below would have come from the key.
  Rebuild(93);
  QTest::keyClick(Grid.get(), Qt::Key_PageDown);
  EXPECT_EQ(Grid->FocusedRowIndex(), 99);
  EXPECT_FALSE(Events.join(' ').contains("fetch"));
  Events.clear();
  QTest::keyClick(Grid.get(), Qt::Key_Home);
  EXPECT_EQ(Events.first(), "fetch top 0");
  EXPECT_EQ(Grid->FocusedRowIndex(), 0);
  // A wheel step down is the Down key.
  QWheelEvent wheel(QPointF(50, 50), Grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Grid.get(), &wheel);
  EXPECT_EQ(Grid->FocusedRowIndex(), 1);
}

TEST_F(GridInputTest, SpaceEnterTabAndArrowsRaiseTheirEvents) {
  // A second body set that marks rows, with check boxes.
  TSGridRowSet* marks = TSGridRowSet::Create(
      Grid->GridStrip.get(), -1, 2, {TSGridLayerOption::gloCanFocus, TSGridLayerOption::gloCanMark}, -1);
  TSGridRow* markRow = TSGridRow::Create(marks, 0);
  auto* box = TSGridCell::Create<TSCheckBoxGridCell>(TSGridSector::Create(markRow, S.Indicator, &Style), -1, -1, 0, 0);
  // Rows added outside Build need the strip and the paint rectangles brought up to date before
  // events are sent.
  Grid->GridStripUpdated();
  Grid->CalculatePaintRects();
  QStringList keys;
  Grid->OnReturnKeyDown = [&](TSGridRow* r) { keys << QStringLiteral("return %1").arg(r->Position); };
  Grid->OnScrollLeft = [&](TSGrid*) { keys << "left"; };
  Grid->OnScrollRight = [&](TSGrid*) { keys << "right"; };
  Grid->OnSpaceKeyDown = [&](TSGridRowSet* s) { keys << QStringLiteral("space %1").arg(s->Position); };
  Focus();
  Grid->SetFocusedGridRow(BodyRow(2));
  QTest::keyClick(Grid.get(), Qt::Key_Return);
  // Left from the row's first cell scrolls; Right goes to the next cell of the row and
  // scrolls only from its last.
  QTest::keyClick(Grid.get(), Qt::Key_Left);
  QTest::keyClick(Grid.get(), Qt::Key_Right);
  // Ctrl+Space toggles the focused row, so the second stroke empties the selection again.
  QTest::keyClick(Grid.get(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  QTest::keyClick(Grid.get(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_TRUE(Selected().empty());
  // Space in a set that cannot mark raises nothing.
  QTest::keyClick(Grid.get(), Qt::Key_Space);
  // Tab moves to the next set that can focus; Shift+Tab back to the row it had.
  QTest::keyClick(Grid.get(), Qt::Key_Tab);
  EXPECT_EQ(Grid->FocusedGridRow(), markRow);
  // Press and release are sent apart so that the pressed look of the check box can be seen between
  // them.
  QTest::keyPress(Grid.get(), Qt::Key_Space);
  EXPECT_TRUE(box->States.Contains(TSGridCellState::gcsContentPressed));
  QTest::keyRelease(Grid.get(), Qt::Key_Space);
  EXPECT_FALSE(box->States.Contains(TSGridCellState::gcsContentPressed));
  QTest::keyClick(Grid.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  // The body set remembers its focused row while another set has the focus.
  EXPECT_EQ(Grid->FocusedGridRow(), BodyRow(2));
  // The two numbers differ in meaning: "return 2" is a row index, "space 2" the position of the
  // marking set. There is no "right", since Right still had a cell to go to.
  EXPECT_EQ(keys, (QStringList{"return 2", "left", "space 2"}));
  EXPECT_TRUE(Grid->States.IsEmpty());
}

TEST_F(GridInputTest, PopupsShowTheirCellOrSectorWhileTheyRun) {
  QStringList popups;
  // The popup cell and the pending state exist while the handler runs, so they are checked inside
  // it; after the click both must be gone.
  Grid->OnCellPopup = [&](TSGridCell* c, const QPoint&) {
    popups << "cell " + InputCellName(c);
    EXPECT_EQ(Grid->PopupGridCell(), c);
    EXPECT_TRUE(Grid->States.Contains(TSGridState::gsPopupPending));
  };
  Grid->OnSectorPopup = [&](TSGridSector* s, const QPoint&) {
    popups << QStringLiteral("sector %1").arg(s->GridRow()->Position);
    EXPECT_EQ(Grid->PopupGridSector(), s);
    EXPECT_TRUE(s->States.Contains(TSGridSectorState::gssSelected));
  };
  Grid->OnSelectedRowPopup = [&](TSGrid*) { popups << "selected"; };
  ItemCell(1)->Options.Include(TSGridCellOption::gcoCanSelect);
  Press(ItemCell(1), {}, Qt::RightButton);
  EXPECT_EQ(Grid->PopupGridCell(), nullptr);
  EXPECT_FALSE(ItemCell(1)->States.Contains(TSGridCellState::gcsSelected));
  // The indicator sector of a body row holds no cell, so the popup is raised for the sector.
  QTest::mouseClick(Grid.get(), Qt::RightButton, {}, Center(BodyRow(3)->GridSectors[0]->PaintRect()));
  EXPECT_EQ(Grid->PopupGridSector(), nullptr);
  // A right click on a selected row keeps the selection.
  Press(ItemCell(4));
  Press(ItemCell(5), Qt::ShiftModifier);
  // Row 5 belongs to the selection, so the popup is raised for the selected rows and not for the
  // cell under the pointer.
  Press(ItemCell(5), {}, Qt::RightButton);
  EXPECT_EQ(Selected(), (std::vector<int>{4, 5}));
  EXPECT_EQ(popups, (QStringList{"cell Row 1", "sector 3", "selected"}));
  EXPECT_TRUE(Grid->States.IsEmpty());
}

TEST_F(GridInputTest, BackgroundAndDoubleClicks) {
  QStringList got;
  Grid->OnBackgroundMouseDown = [&](TSGrid*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { got << "bg down"; };
  Grid->OnBackgroundMouseUp = [&](TSGrid*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { got << "bg up"; };
  Grid->OnBackGroundDblClick = [&](TSGrid*) { got << "bg dbl"; };
  Grid->OnRowDblClick = [&](TSGridRow* r) { got << QStringLiteral("row dbl %1").arg(r->Position); };
  Grid->OnCellMouseUp = [&](TSGridCell* c, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    got << "up " + InputCellName(c);
  };
  Grid->OnDblClick = [&](TSGrid*) { got << "dbl"; };
  // The bands end at 20 + 100 + 240 = 360, so x = 390 is background in a grid 400 wide.
  QTest::mouseClick(Grid.get(), Qt::LeftButton, {}, QPoint(390, 5));
  DoubleClick(QPoint(390, 5));
  // The list also holds the double click that followed; its first two entries belong to the single
  // click.
  EXPECT_EQ(got.mid(0, 2), (QStringList{"bg down", "bg up"})) << got.join(", ").toStdString();
  EXPECT_TRUE(got.contains("bg dbl"));
  got.clear();
  DoubleClick(Center(ItemCell(2)->PaintRect()));
  EXPECT_TRUE(got.contains("up Row 2"));
  EXPECT_TRUE(got.contains("row dbl 2"));
  EXPECT_GT(got.indexOf("dbl"), got.indexOf("row dbl 2"));  // the platform handler runs last
  got.clear();
  // Once a cell handler is set it takes the double click over, and the row event is no longer
  // raised for cells.
  Grid->OnCellDblClick = [&](TSGridCell* c) { got << "cell dbl " + InputCellName(c); };
  DoubleClick(Center(ItemCell(2)->PaintRect()));
  EXPECT_TRUE(got.contains("cell dbl Row 2"));
  EXPECT_FALSE(got.contains("row dbl 2"));
  got.clear();
  // With no cell under the pointer the row event is raised again, even though the cell handler is
  // still set.
  DoubleClick(Center(BodyRow(2)->GridSectors[0]->PaintRect()));
  EXPECT_TRUE(got.contains("row dbl 2"));
}

TEST_F(GridInputTest, EditingEndsWithAPostBeforeTheNextPress) {
  QStringList got;
  auto* cell = static_cast<TSTextGridCell*>(ItemCell(3));
  cell->Options.Include(TSGridCellOption::gcoCanEdit);
  Grid->OnCellCanEdit = [&](TSGridCell* c, bool& can) { got << "can edit " + InputCellName(c); can = true; };
  Grid->OnCellEdit = [&](TSGridCell* c, const QString& text) { got << "edit " + InputCellName(c) + "[" + text + "]"; };
  Grid->OnCellMouseUp = [&](TSGridCell* c, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    got << "up " + InputCellName(c);
  };
  DoubleClick(Center(cell->PaintRect()));
  EXPECT_TRUE(Grid->States.Contains(TSGridState::gsEditing));
  EXPECT_EQ(Grid->EditGridCell(), cell);
  // The editor gets the content area cut to the part of the cell that is visible.
  EXPECT_EQ(cell->EditRect(), cell->ContentRect().Intersected(cell->VisibleRect()));
  got.clear();
  Press(ItemCell(5));
  // The press on row 5 first ends the edit and posts its text, shown between the brackets, and row
  // 5 gets its own click after that. Posting later would let the owner act on the new row before
  // the old value arrived.
  EXPECT_EQ(got, (QStringList{"edit Row 3[]", "up Row 5"}));
  EXPECT_FALSE(Grid->States.Contains(TSGridState::gsEditing));
  EXPECT_EQ(Grid->EditGridCell(), nullptr);
  // A refused edit does not begin.
  Grid->OnCellCanEdit = [&](TSGridCell*, bool& can) { can = false; };
  DoubleClick(Center(cell->PaintRect()));
  EXPECT_FALSE(Grid->States.Contains(TSGridState::gsEditing));
}

TEST_F(GridInputTest, SizingRightEdgesAndTheEdgeBeforeACell) {
  QStringList got;
  Grid->OnCellStartSize = [&](TSGridCell* c, TAnchorKind k) { got << "start " + InputCellName(c) + " " + EnumName(k); };
  Grid->OnCellSize = [&](TAnchorKind k, int x, int sx, int size) {
    got << QStringLiteral("size %1 %2 %3 %4").arg(EnumName(k)).arg(x).arg(sx).arg(size);
  };
  Grid->OnCellEndSize = [&](TSGrid*) { got << "end"; };
  Grid->OnCellBestFit = [&](TSGridCell* c, TAnchorKind k) { got << "fit " + InputCellName(c) + " " + EnumName(k); };
  TSGridCell* col1 = HeaderCell(0);
  const TRect r = col1->PaintRect();
  // Column 1 starts after the indicator and item bands, at 20 + 100 = 120, and is 80 wide.
  EXPECT_EQ(r, TRect(120, 0, 200, LineHeight()));
  const QPoint edge(r.Right - 1, 5);
  QTest::mouseMove(Grid.get(), edge);
  EXPECT_EQ(Grid->SizingGridCell(), col1);
  // The kind names the side that stays in place: pulling the right edge holds the left one, and
  // the left edge further down gives akRight.
  EXPECT_EQ(Grid->SizingAnchorKind(), TAnchorKind::akLeft);
  EXPECT_TRUE(col1->States.Contains(TSGridCellState::gcsSizing));
  QTest::mousePress(Grid.get(), Qt::LeftButton, {}, edge);
  LeftMove(QPoint(230, 5));
  LeftMove(QPoint(100, 5));
  QTest::mouseRelease(Grid.get(), Qt::LeftButton, {}, QPoint(100, 5));
  // The numbers are the pointer's x, its distance from the fixed side at 120, and the new size. At
  // 230 both are 110; at 100 the distance is -20 and the size stops at 0.
  EXPECT_EQ(got, (QStringList{"start Col 1 akLeft", "size akLeft 230 110 110", "size akLeft 100 -20 0", "end"}));
  // The left edge of column 2 sizes column 1 (it can size); of column 1, whose
  // neighbour cannot, the left edge of column 1 itself.
  got.clear();
  QTest::mouseMove(Grid.get(), QPoint(201, 5));
  EXPECT_EQ(Grid->SizingGridCell(), col1);
  QTest::mouseMove(Grid.get(), QPoint(121, 5));
  EXPECT_EQ(Grid->SizingGridCell(), col1);
  EXPECT_EQ(Grid->SizingAnchorKind(), TAnchorKind::akRight);
  DoubleClick(QPoint(121, 5));
  // Best fit belongs to the right edge: a double click on the left one reports nothing.
  EXPECT_FALSE(got.join(' ').contains("fit"));
  got.clear();
  QTest::mouseMove(Grid.get(), edge);
  DoubleClick(edge);
  EXPECT_TRUE(got.contains("fit Col 1 akLeft"));
  // An owner that refuses sizing, and the middle of a cell, offer nothing.
  Grid->OnCellCanSize = [](TSGridCell*, TAnchorKind, bool& can) { can = false; };
  // Two pixels from the right edge still lies in the sizing zone, so it is the owner's refusal
  // that leaves no sizing cell.
  QTest::mouseMove(Grid.get(), QPoint(r.Right - 2, 5));
  EXPECT_EQ(Grid->SizingGridCell(), nullptr);
  Grid->OnCellCanSize = nullptr;
  QTest::mouseMove(Grid.get(), Center(r));
  EXPECT_EQ(Grid->SizingGridCell(), nullptr);
}

TEST_F(GridInputTest, HotContentClicksAndCheckBoxes) {
  QStringList got;
  auto* link = static_cast<TSTextGridCell*>(ItemCell(1));
  link->Options.Include(TSGridCellOption::gcoTrackContent);
  Grid->OnCellContentClick = [&](TSGridCell* c) { got << "content " + InputCellName(c); };
  Grid->OnCellEnter = [&](TSGridCell* c) { got << "enter " + InputCellName(c); };
  Grid->OnCellExit = [&](TSGridCell* c) { got << "exit " + InputCellName(c); };
  // A point just inside the hot rectangle, since tracking concerns the text and not the whole
  // cell.
  const QPoint onText(link->HotRect().Left + 2, link->HotRect().Top + 2);
  QTest::mouseMove(Grid.get(), onText);
  EXPECT_EQ(Grid->HotContentGridCell(), link);
  EXPECT_EQ(Grid->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(Grid->SizingGridCell(), nullptr);
  EXPECT_EQ(TSGrid::HintGridCell(), link);
  QTest::mouseClick(Grid.get(), Qt::LeftButton, {}, onText);
  // Over hot content the press does not move the focus.
  EXPECT_EQ(Grid->FocusedGridRow(), nullptr);
  QTest::mouseMove(Grid.get(), Center(ItemCell(3)->PaintRect()));
  EXPECT_EQ(Grid->HotContentGridCell(), nullptr);
  // The content click falls between enter and exit of its cell, and moving on enters row 3.
  EXPECT_EQ(got, (QStringList{"enter Row 1", "content Row 1", "exit Row 1", "enter Row 3"}));
  // A check box reports OnCheck when released while still hot.
  TSGridRow* row = BodyRow(2);
  auto* box = TSGridCell::Create<TSCheckBoxGridCell>(row->GridSectors[0].get(), -1, -1, 0, 0);
  // The box was added to a finished page. Its content rectangle, read below for the pointer
  // position, is valid after this new layout.
  row->SetHeight(-1);
  Grid->GridStripUpdated();
  Grid->CalculatePaintRects();
  QStringList checks;
  Grid->OnCheck = [&](TSGridCell* c) { checks << (c == box ? "box" : "other"); };
  const QPoint onBox = Center(box->ContentRect());
  QTest::mouseMove(Grid.get(), onBox);
  // A hot check box keeps the arrow; the hand belongs to links.
  EXPECT_EQ(Grid->cursor().shape(), Qt::ArrowCursor);
  QTest::mousePress(Grid.get(), Qt::LeftButton, {}, onBox);
  // The press marks the box, while OnCheck waits for the release, so a user can still change their
  // mind by moving away.
  EXPECT_TRUE(box->States.Contains(TSGridCellState::gcsContentPressed));
  QTest::mouseRelease(Grid.get(), Qt::LeftButton, {}, onBox);
  EXPECT_EQ(checks, (QStringList{"box"}));
  EXPECT_FALSE(box->States.Contains(TSGridCellState::gcsContentPressed));
  // Leaving the control forgets the active and hot cells.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Grid.get(), &leave);
  EXPECT_EQ(Grid->ActiveGridCell(), nullptr);
  EXPECT_EQ(Grid->HotContentGridCell(), nullptr);
}

TEST_F(GridInputTest, HintsShowCutTextsOnly) {
  auto* cell = static_cast<TSTextGridCell*>(ItemCell(2));
  // The item column is 100 pixels wide, so this text is cut and earns a hint.
  cell->SetText(QStringLiteral("A description far too long for its column"));
  Grid->show();
  QTest::mouseMove(Grid.get(), Center(cell->PaintRect()));
  ASSERT_EQ(TSGrid::HintGridCell(), cell);
  // Calling the timer's handler directly spares the test the wait and makes the result independent
  // of timing. Hint cell and window are static members of TSGrid, shared between grids.
  TSGrid::HintTimerElapsed();
  ASSERT_NE(TSGrid::HintWindow(), nullptr);
  EXPECT_TRUE(TSGrid::HintWindow()->isVisible());
  EXPECT_EQ(TSGrid::HintWindow()->text(), cell->Text());
  EXPECT_EQ(TSGrid::HintWindow()->textFormat(), Qt::PlainText);  // data is never markup
  // Moving to another cell stops the hint; a text that fits shows none.
  QTest::mouseMove(Grid.get(), Center(ItemCell(3)->PaintRect()));
  EXPECT_FALSE(TSGrid::HintWindow()->isVisible());
  // The handler runs for row 3 too, but its text fits, so the window stays hidden.
  TSGrid::HintTimerElapsed();
  EXPECT_FALSE(TSGrid::HintWindow()->isVisible());
  // A rebuild forgets the pending hint.
  Build();
  // The pending cell belonged to the old page; keeping it would leave the timer with a cell that
  // was cleared away.
  EXPECT_EQ(TSGrid::HintGridCell(), nullptr);
}

}  // namespace
}  // namespace ulmaro::test

namespace ulmaro::test {
namespace {

TEST_F(GridInputTest, ImageClicksAndTheOwnersOwnPressHandler) {
  TSImageList images(16);
  Grid->SetVirtualImageList(&images);
  QStringList got;
  // An image-text cell with a clickable image, built the way the owner builds a page.
  Grid->BeginUpdate();
  TSGridRow* row = BodyRow(3);
  TSGridSector* sector = row->GridSectors[1].get();
  // The text cell from Build is removed first, so that the new cell is the one ItemCell(3) finds
  // at index 0.
  sector->GridCells.clear();
  auto* cell = TSGridCell::Create<TSImageTextGridCell>(sector, -1, -1, 0, 0);
  cell->AddImage(0, false, TSImageTextGridCell::ExternalLinkImageTag, QStringLiteral("https://example.org"));
  cell->SetText(QStringLiteral("Linked"));
  row->SetHeight(-1);
  Grid->GridStripUpdated();
  Grid->CalculatePaintRects();
  Grid->EndUpdate();
  Grid->OnCellImageClick = [&](TSGridCell* c, int tag) {
    got << QStringLiteral("image %1 %2").arg(InputCellName(c)).arg(tag);
  };
  // The image rectangle comes from CalculatePaintRects, so the point can be taken once the page
  // has been laid out.
  const QPoint onImage = Center(cell->GridCellImages()[0].PaintRect);
  Hover(onImage);
  EXPECT_EQ(Grid->HotImageGridCell(), cell);
  EXPECT_EQ(Grid->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(Grid.get(), Qt::LeftButton, {}, onImage);
  // The owner tells images apart by tag; 3 is the number behind ExternalLinkImageTag. As with
  // other hot content, the click does not move the focus.
  EXPECT_EQ(got, (QStringList{"image Linked 3"}));
  EXPECT_EQ(Grid->FocusedGridRow(), nullptr);
  // An owner's press handler replaces the grid's own handling of cell presses.
  Grid->OnCellMouseDown = [&](TSGridCell* c, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    got << "down " + InputCellName(c);
  };
  Press(ItemCell(5));
  EXPECT_EQ(got.last(), "down Row 5");
  EXPECT_EQ(Grid->FocusedGridRow(), nullptr);
}

}  // namespace
}  // namespace ulmaro::test


namespace ulmaro::test {
namespace {

TEST(GridKeyboard, TabLeavesAGridWithoutFocusedRows) {
  LoadFixedFont();
  // The form is the parent of the grid and the edit and deletes them when it goes out of scope.
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* grid = new TSGrid(&form);
  auto* edit = new QLineEdit(&form);
  layout->addWidget(grid);
  layout->addWidget(edit);
  form.show();
  // A widget has the keyboard focus in Qt while its window is active, so the form is activated
  // before setFocus is checked.
  QApplication::setActiveWindow(&form);
  grid->setFocus();
  ASSERT_TRUE(grid->hasFocus());
  // This grid has no row sets for Tab to move between, so the key must pass on to the form's tab
  // order, where the edit was created next.
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_TRUE(edit->hasFocus());
}

}  // namespace
}  // namespace ulmaro::test
