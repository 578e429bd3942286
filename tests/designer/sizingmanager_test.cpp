// Column sizing on a real open sheet: increments spread over tab lists in proportion to
// the widths (with the minimal width and the fractions carried over), mouse drags on
// column and row-number edges in a frame, Ctrl sizing in edit mode, best fit, and the pivot
// widths that stop when nothing changes.
#include <QTest>

#include <gtest/gtest.h>

#include "designer/sizingmanager.h"
#include "formats/formats.h"
#include "foundation/guiservices.h"
#include "sheetframefixture.h"
#include "support/windowsystem.h"

namespace ulmaro::test {
namespace {

// Sets the width of every column option of a slice.
void SetSliceWidth(TSSlice& ASlice, int AWidth) {
  for (const auto& column : ASlice.Columns)
    if (column->ColumnOption) column->ColumnOption->SetGridWidth(AWidth);
}

// The code and quantity columns of the master level, each the tab of its slice.
TSColumnTabList MasterTabs(TSTestSheet& ASheet) {
  TSColumnTabList tabs, quantity;
  ASheet.CodeSlice->Sector(1)->UpdateColumnTabs(tabs);
  ASheet.QuantitySlice->Sector(1)->UpdateColumnTabs(quantity);
  tabs.insert(tabs.end(), quantity.begin(), quantity.end());
  return tabs;
}

int Width(TSSlice* ASlice, int ALevel) { return ASlice->Sector(ALevel)->VisibleColumns.front()->GetGridWidth(); }

struct TSSpreadCase {
  const char* Name;
  int Code, Quantity, Increment;
  int NewCode, NewQuantity;
  bool Changed;
};

TSSpreadCase SpreadCases[] = {
    {"ShrinkInProportion", 100, 300, -20, 95, 285, true},
    {"GrowInProportion", 100, 300, 20, 105, 315, true},
    // The narrow column stops at the minimal width; the rest goes to the other.
    {"MinimalWidthDropsOut", 18, 100, -20, 16, 82, true},
    {"AtTheMinimalWidthAlready", 16, 100, -10, 16, 90, true},
    {"NothingCanShrink", 16, 16, -10, 16, 16, false},
    {"NoIncrement", 100, 300, 0, 100, 300, false},
};

class SpreadCasesTest : public ::testing::TestWithParam<TSSpreadCase> {};

TEST_P(SpreadCasesTest, SpreadsOverTheTabs) {
  const TSSpreadCase& c = GetParam();
  TSSheetFrameFixture f(5);
  ASSERT_TRUE(f.OpenOk);
  ASSERT_EQ(MinColumnWidth(), 16);
  TSTestSheet& sheet = *f.Open.Sheet;
  SetSliceWidth(*sheet.CodeSlice, c.Code);
  SetSliceWidth(*sheet.QuantitySlice, c.Quantity);
  f.Frame->ApplySheetFormat();
  ASSERT_EQ(Width(sheet.CodeSlice, 1), c.Code);
  ASSERT_EQ(Width(sheet.QuantitySlice, 1), c.Quantity);
  TSColumnTabList tabs = MasterTabs(sheet);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(f.Frame->SizingManager().ResizeColumnTabs(tabs, c.Increment), c.Changed);
  EXPECT_EQ(Width(sheet.CodeSlice, 1), c.NewCode);
  EXPECT_EQ(Width(sheet.QuantitySlice, 1), c.NewQuantity);
  // The detail level's columns end at the same edges and follow.
  EXPECT_EQ(Width(sheet.CodeSlice, 2), c.NewCode);
}

INSTANTIATE_TEST_SUITE_P(Table, SpreadCasesTest, ::testing::ValuesIn(SpreadCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// Tabs by share, largest first, then from the left; tabs of one share and one edge (two
// slices' columns ending at one place) keep their order. A tab is named by its place in
// the list given.
struct TSTabOrderCase {
  const char* Name;
  std::vector<std::pair<double, int>> Tabs;  // share and edge
  std::vector<int> Order;
};

std::vector<TSTabOrderCase> TabOrderCases() {
  std::vector<TSTabOrderCase> cases{
      // One tab gave up its pixel and drops behind the others.
      {"OneTabDropsBack", {{0.2, 10}, {1.1, 20}, {1.05, 30}, {0.9, 40}}, {1, 2, 3, 0}},
      {"EqualSharesFromTheLeft", {{0.5, 30}, {0.5, 10}, {0.5, 20}}, {1, 2, 0}},
      {"OneShareAndEdgeKeepTheirOrder", {{0.5, 10}, {0.7, 20}, {0.5, 10}, {0.5, 10}}, {1, 0, 2, 3}},
  };
  // Far from order: the shares rising from the left, and the stable order kept beyond the
  // insertion pass's budget.
  TSTabOrderCase reversed{"ReversedAndTies", {}, {}};
  for (int i = 0; i < 60; ++i) reversed.Tabs.push_back({double(i / 2), 100});
  for (int i = 29; i >= 0; --i) {
    reversed.Order.push_back(2 * i);
    reversed.Order.push_back(2 * i + 1);
  }
  cases.push_back(reversed);
  return cases;
}

class TabOrderTest : public ::testing::TestWithParam<TSTabOrderCase> {};

TEST_P(TabOrderTest, OrdersTabsByShareThenEdgeStably) {
  const TSTabOrderCase& c = GetParam();
  // The column pointers only name the tabs; nothing reads through them.
  std::vector<char> names(c.Tabs.size());
  TSColumnTabList tabs;
  for (std::size_t i = 0; i < c.Tabs.size(); ++i)
    tabs.push_back({reinterpret_cast<TSColumn*>(&names[i]), false, c.Tabs[i].first, c.Tabs[i].second});
  SortColumnTabsByShare(tabs);
  std::vector<int> order;
  for (const TSColumnTab& tab : tabs) order.push_back(int(reinterpret_cast<char*>(tab.Column) - names.data()));
  EXPECT_EQ(order, c.Order);
}

INSTANTIATE_TEST_SUITE_P(Table, TabOrderTest, ::testing::ValuesIn(TabOrderCases()),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// The fractions carry over in the tabs: a hundred one-pixel calls add exactly a hundred
// pixels, shared in proportion.
TEST(SizingManager, SuccessiveOnePixelStepsAddUpExactly) {
  TSSheetFrameFixture f(5);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheet& sheet = *f.Open.Sheet;
  SetSliceWidth(*sheet.CodeSlice, 100);
  SetSliceWidth(*sheet.QuantitySlice, 300);
  f.Frame->ApplySheetFormat();
  TSColumnTabList tabs = MasterTabs(sheet);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(f.Frame->SizingManager().ResizeColumnTabs(tabs, 1)) << i;
  EXPECT_EQ(Width(sheet.CodeSlice, 1) + Width(sheet.QuantitySlice, 1), 500);
  EXPECT_NEAR(Width(sheet.CodeSlice, 1), 125, 1);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(f.Frame->SizingManager().ResizeColumnTabs(tabs, -1)) << i;
  EXPECT_EQ(Width(sheet.CodeSlice, 1) + Width(sheet.QuantitySlice, 1), 400);
}

TEST(SizingManager, ApplyingAnIncrementKeepsTheMinimalWidth) {
  TSSheetFrameFixture f(5);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheet& sheet = *f.Open.Sheet;
  TSSizingManager& m = f.Frame->SizingManager();
  TSColumn* code = sheet.CodeSlice->Sector(1)->VisibleColumns.front();
  ASSERT_TRUE(m.Link(code, TAnchorKind::akLeft, false));
  EXPECT_EQ(m.SizingColumn, code);
  EXPECT_EQ(m.AnchorX, 0);
  EXPECT_EQ(m.StartSizingX, TSSheetFrameFixture::ColumnWidth);
  // Both levels' code columns end at the dragged edge.
  EXPECT_EQ(m.SizingColumns.size(), 2u);
  int increment = -100;
  EXPECT_TRUE(m.ApplyIncrement(increment, true));
  EXPECT_EQ(increment, 16 - TSSheetFrameFixture::ColumnWidth);
  EXPECT_EQ(Width(sheet.CodeSlice, 1), 16);
  increment = -5;
  EXPECT_FALSE(m.ApplyIncrement(increment, true));
  // The left edge of a sector's first column sizes that column from its left, alone.
  ASSERT_TRUE(m.Link(code, TAnchorKind::akRight, false));
  EXPECT_TRUE(m.States.Contains(TSSizingManagerState::smsCtrl));
  EXPECT_EQ(m.SizingAnchorKind, TAnchorKind::akRight);
  EXPECT_EQ(m.SizingColumns.size(), 1u);
}

struct TSHeaderCells {
  TSGridCell* Indicator = nullptr;
  TSGridCell* Code = nullptr;
};

TSHeaderCells HeaderCells(TSTestSheetFrame& AFrame, TSTestSheet& ASheet) {
  TSHeaderCells cells;
  auto* header = static_cast<TSGridRowSet*>(AFrame.grGrid->GridStrip->Children[0].get());
  for (const auto& sector : header->Row(2)->GridSectors)
    for (const auto& cell : sector->GridCells) {
      if (!cell->Data) cells.Indicator = cell.get();
      else if (static_cast<TSSheetObject*>(cell->Data) == ASheet.CodeSlice->Sector(1)->VisibleColumns.front())
        cells.Code = cell.get();
    }
  return cells;
}

// The header cell of a section or slice.
TSGridCell* ObjectHeaderCell(TSTestSheetFrame& AFrame, TSSheetObject* AObject) {
  auto* header = static_cast<TSGridRowSet*>(AFrame.grGrid->GridStrip->Children[0].get());
  for (int r = 0; r < 2; ++r)
    for (const auto& sector : header->Row(r)->GridSectors)
      for (const auto& cell : sector->GridCells)
        if (static_cast<TSSheetObject*>(cell->Data) == AObject) return cell.get();
  return nullptr;
}

void LeftMove(QWidget* AWidget, const QPoint& APoint) {
  QMouseEvent move(QEvent::MouseMove, APoint, AWidget->mapToGlobal(APoint), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(AWidget, &move);
}

// Drags the right edge of a header cell by ADistance pixels.
void DragRightEdge(TSGrid& AGrid, TSGridCell* ACell, int ADistance) {
  const TRect r = ACell->PaintRect();
  const QPoint edge(r.Right - 1, (r.Top + r.Bottom) / 2);
  QTest::mouseMove(&AGrid, edge);
  ASSERT_EQ(AGrid.SizingGridCell(), ACell);
  QTest::mousePress(&AGrid, Qt::LeftButton, {}, edge);
  // The pointer stands where the edge goes.
  const QPoint to(r.Right + ADistance, edge.y());
  LeftMove(&AGrid, (edge + to) / 2);
  LeftMove(&AGrid, to);
  QTest::mouseRelease(&AGrid, Qt::LeftButton, {}, to);
}

TEST(SheetFrameSizing, DraggingAColumnEdgeSizesTheColumnsEndingThere) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSTestSheet& sheet = *f.Open.Sheet;
  frame.UpdateView();
  const int bandBefore = sheet.ItemBand->GetGridWidth();
  DragRightEdge(*frame.grGrid, HeaderCells(frame, sheet).Code, 40);
  EXPECT_EQ(Width(sheet.CodeSlice, 1), TSSheetFrameFixture::ColumnWidth + 40);
  EXPECT_EQ(Width(sheet.CodeSlice, 2), TSSheetFrameFixture::ColumnWidth + 40);
  EXPECT_EQ(Width(sheet.QuantitySlice, 1), TSSheetFrameFixture::ColumnWidth);
  EXPECT_EQ(sheet.ItemBand->GetGridWidth(), bandBefore + 40);
  EXPECT_EQ(frame.Changes, 1);
  EXPECT_FALSE(frame.States.Contains(TSSheetFrameState::sfsGridSizing));
  // Narrower than the minimal width is not possible.
  DragRightEdge(*frame.grGrid, HeaderCells(frame, sheet).Code, -200);
  EXPECT_EQ(Width(sheet.CodeSlice, 1), MinColumnWidth());
}

// A slice's edge sizes its columns; a section's spreads over its slices in proportion.
TEST(SheetFrameSizing, DraggingSliceAndSectionEdgesSpreadsOverTheirColumns) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSTestSheet& sheet = *f.Open.Sheet;
  frame.UpdateView();
  const int w = TSSheetFrameFixture::ColumnWidth;
  TSGridCell* slice = ObjectHeaderCell(frame, sheet.CodeSlice);
  ASSERT_NE(slice, nullptr);
  DragRightEdge(*frame.grGrid, slice, 30);
  EXPECT_EQ(Width(sheet.CodeSlice, 1), w + 30);
  EXPECT_EQ(Width(sheet.CodeSlice, 2), w + 30);
  EXPECT_EQ(Width(sheet.QuantitySlice, 1), w);
  EXPECT_EQ(frame.Changes, 0);  // only a column's sizing reports at its end
  TSSection* section = sheet.CodeSlice->Section;
  TSGridCell* sectionCell = ObjectHeaderCell(frame, section);
  ASSERT_NE(sectionCell, nullptr);
  ASSERT_EQ(section->GetGridWidth(), 2 * w + 30);
  // 40 pixels over 90 and 60: 24 and 16.
  DragRightEdge(*frame.grGrid, sectionCell, 40);
  EXPECT_EQ(Width(sheet.CodeSlice, 1) + Width(sheet.QuantitySlice, 1), 2 * w + 70);
  EXPECT_EQ(Width(sheet.CodeSlice, 1), w + 30 + 24);
  EXPECT_EQ(Width(sheet.QuantitySlice, 1), w + 16);
  EXPECT_EQ(section->GetGridWidth(), 2 * w + 70);
}

// Slices whose columns end at the same place within their slices are still different
// columns: a section's drag gives each its share (the whole drag once went to the first).
TEST(SheetFrameSizing, SlicesOfEqualWidthShareASectionsDrag) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSTestSheet& sheet = *f.Open.Sheet;
  frame.UpdateView();
  const int w = TSSheetFrameFixture::ColumnWidth;
  ASSERT_EQ(Width(sheet.CodeSlice, 1), Width(sheet.QuantitySlice, 1));
  TSGridCell* sectionCell = ObjectHeaderCell(frame, sheet.CodeSlice->Section);
  ASSERT_NE(sectionCell, nullptr);
  DragRightEdge(*frame.grGrid, sectionCell, 40);
  EXPECT_EQ(Width(sheet.CodeSlice, 1), w + 20);
  EXPECT_EQ(Width(sheet.QuantitySlice, 1), w + 20);
}

TEST(SheetFrameSizing, RowNumbersSizeBetween16And120AndBestFitMakesThemAutomatic) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSTestSheet& sheet = *f.Open.Sheet;
  sheet.AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowRowNumbers);
  frame.UpdateView();
  const int automatic = frame.IndicatorWidth();
  DragRightEdge(*frame.grGrid, HeaderCells(frame, sheet).Indicator, 300);
  EXPECT_EQ(frame.IndicatorWidth(), 120);
  EXPECT_FALSE(frame.States.Contains(TSSheetFrameState::sfsAutoIndicatorWidth));
  DragRightEdge(*frame.grGrid, HeaderCells(frame, sheet).Indicator, -300);
  EXPECT_EQ(frame.IndicatorWidth(), 16);
  frame.Clear();
  frame.CreateGridLevels();
  frame.UpdateView();
  EXPECT_EQ(frame.IndicatorWidth(), 16);
  frame.ApplyBestFit(HeaderCells(frame, sheet).Indicator, TAnchorKind::akLeft);
  EXPECT_TRUE(frame.States.Contains(TSSheetFrameState::sfsAutoIndicatorWidth));
  EXPECT_EQ(frame.IndicatorWidth(), automatic);
}

TEST(SheetFrameSizing, BestFitTakesTheWidestTextMeasured) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSTestSheet& sheet = *f.Open.Sheet;
  frame.UpdateView();
  TSColumn* code = sheet.CodeSlice->Sector(1)->VisibleColumns.front();
  code->ColumnOption->ScreenTextExtent = 93;
  frame.ApplyBestFit(HeaderCells(frame, sheet).Code, TAnchorKind::akLeft);
  EXPECT_EQ(Width(sheet.CodeSlice, 1), 93);
  EXPECT_EQ(frame.Changes, 1);
  // Already fitted: nothing changes, nothing is reported.
  frame.ApplyBestFit(HeaderCells(frame, sheet).Code, TAnchorKind::akLeft);
  EXPECT_EQ(frame.Changes, 1);
}

// A double click on a column header's right edge as the window system delivers it (the
// pointer there, press, release, press, release) fits the column as "Adatta larghezza"
// does, though the first click's end of sizing builds the grid anew under the pointer.
TEST(SheetFrameSizing, ADoubleClickOnAColumnEdgeFitsTheColumn) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSTestSheet& sheet = *f.Open.Sheet;
  frame.UpdateView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  TSColumn* code = sheet.CodeSlice->Sector(1)->VisibleColumns.front();
  code->ColumnOption->ScreenTextExtent = 93;
  const TRect r = HeaderCells(frame, sheet).Code->PaintRect();
  const QPoint edge(r.Right - 1, (r.Top + r.Bottom) / 2);
  QueueWindowSystemMove(frame.grGrid, edge);
  QueueWindowSystemClick(frame.grGrid, edge);
  QueueWindowSystemClick(frame.grGrid, edge);
  QCoreApplication::processEvents();
  EXPECT_EQ(Width(sheet.CodeSlice, 1), 93);
  EXPECT_EQ(Width(sheet.CodeSlice, 2), 93);  // the detail level's column ends at the same edge
  EXPECT_EQ(Width(sheet.QuantitySlice, 1), TSSheetFrameFixture::ColumnWidth);
  EXPECT_EQ(frame.Changes, 1);
}

class TSEditViewFrame : public TSViewFrame {
 public:
  explicit TSEditViewFrame(TSCustomFrame* AFrame) : TSViewFrame(AFrame) {}
  void UpdateContent() override {}
};

// With Ctrl held in edit mode the dragged column is sized provisionally while the mouse
// moves and for good when it is released; outside edit mode Ctrl changes nothing.
TEST(SheetFrameSizing, CtrlInEditModeSizesProvisionallyUntilRelease) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSTestSheet& sheet = *f.Open.Sheet;
  TSCustomFrame custom;
  TSEditViewFrame view(&custom);
  frame.ViewFrame = &view;
  frame.UpdateView();
  TSColumn* master = sheet.CodeSlice->Sector(1)->VisibleColumns.front();
  f.Modifiers = Qt::ControlModifier;
  const auto drag = [&](int ADistance, bool& ASizingDuringMove) {
    const TRect r = HeaderCells(frame, sheet).Code->PaintRect();
    const int y = (r.Top + r.Bottom) / 2;
    const QPoint edge(r.Right - 1, y);
    QTest::mouseMove(frame.grGrid, edge);
    QTest::mousePress(frame.grGrid, Qt::LeftButton, {}, edge);
    LeftMove(frame.grGrid, QPoint(r.Right + ADistance, y));
    ASizingDuringMove = master->ColumnOption->OptionFlags.Contains(TSOptionFlag::ofSizing);
    QTest::mouseRelease(frame.grGrid, Qt::LeftButton, {}, QPoint(r.Right + ADistance, y));
  };
  bool provisional = true;
  drag(10, provisional);
  EXPECT_FALSE(provisional);
  EXPECT_EQ(master->ColumnOption->GridWidth, TSSheetFrameFixture::ColumnWidth + 10);
  view.SetEditMode(true);
  drag(20, provisional);
  EXPECT_TRUE(provisional);
  EXPECT_FALSE(master->ColumnOption->OptionFlags.Contains(TSOptionFlag::ofSizing));
  EXPECT_EQ(master->ColumnOption->GridWidth, TSSheetFrameFixture::ColumnWidth + 30);
  EXPECT_EQ(master->ColumnOption->ColumnGridWidth, TSSheetFrameFixture::ColumnWidth + 30);
  EXPECT_EQ(frame.Changes, 2);
}

// Pivot slices and the band's own sector are brought together in passes that stop once a
// pass changes nothing, also where they can never meet.
TEST(SheetFrameSizing, PivotWidthsStopWhenNothingChanges) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSTestSheet& sheet = *f.Open.Sheet;
  // The item band stands in for a data band whose own sector holds no column at all.
  sheet.PivotMode = true;
  sheet.DataBand = sheet.ItemBand;
  frame.CheckPivotGridWidths();
  EXPECT_GE(Width(sheet.CodeSlice, 1), MinColumnWidth());
  EXPECT_GE(Width(sheet.QuantitySlice, 1), MinColumnWidth());
  sheet.DataBand = nullptr;
  sheet.PivotMode = false;
}

}  // namespace
}  // namespace ulmaro::test
