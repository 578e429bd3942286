// The list-sheet frame over a lookup list of members: paging down and up shows every
// member once, an empty or partial active track, marks by Space, check box and selection,
// column moves by the grid's drags in edit mode, and widths grown from the texts shown.
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "designer/listsheetframe.h"
#include "designer/sheetframeseams.h"
#include "formats/look.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "gui/dragobject.h"
#include "gui/frame.h"
#include "gui/grid.h"
#include "listsheetframefixture.h"
#include "query/band.h"
#include "query/column.h"
#include "query/leveltrack.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/slice.h"

namespace ulmaro::test {
namespace {

QStringList AllKeys(int ACount) {
  QStringList keys;
  for (const TSListRow& row : Members(ACount)) keys << row.Key;
  return keys;
}

// The keys of a list, sorted, joined for comparison.
std::string SortedKeys(QStringList AKeys) {
  AKeys.sort();
  return AKeys.join(QLatin1Char(' ')).toStdString();
}

// The key the key column shows for a record of the bottom level.
QString KeyOfRecord(TSListFrameFixture& AFixture, int ARecord) {
  AFixture.Frame->BottomGridLevel()->Level->GotoRow(ARecord, true, false);
  return AFixture.ColumnOf(AFixture.Stack.KeyDisplay(2))->GetText();
}

// Paging down by top rows and back up by the grid's requests for the row above the first
// shown: each way every member shows exactly once, and a rebuild never makes more rows
// than fill a screen.
TEST(ListSheetFrame, PagingDownAndUpShowsEveryMemberOnce) {
  constexpr int count = 230;
  TSListFrameFixture f(count);
  TSGridLevel* bottom = f.Frame->BottomGridLevel();
  ASSERT_EQ(f.Frame->FullTrack()->Count(), count);
  // Down: each page starts at the row after the last one shown; the last page is filled
  // upward too, so only the rows from the requested top count.
  QStringList down;
  int top = 0;
  for (int guard = 0; guard < count; ++guard) {
    const std::map<int, QString> keys = f.VisibleKeys();
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.begin()->first, bottom->TopRowIndex);
    EXPECT_TRUE(keys.count(top)) << top;
    EXPECT_LT(int(f.Rows()->Children.size()), 60) << "rows beyond one screen height";
    for (const auto& [position, key] : keys)
      if (position >= top) down << key;
    top = keys.rbegin()->first + 1;
    if (top >= count) break;
    bottom->TopRowIndex = top;
    f.Frame->UpdateView();
  }
  EXPECT_EQ(down.size(), count);
  EXPECT_EQ(SortedKeys(down), SortedKeys(AllKeys(count)));

  // Up: the grid asks for the row above the first one shown, from the end; the row asked
  // for is shown, and only the rows up to it count.
  QStringList up;
  int asked = count - 1;
  for (int guard = 0; guard < count && asked >= 0; ++guard) {
    f.Frame->grGridFetchFromBottom(f.Rows(), asked);
    const std::map<int, QString> keys = f.VisibleKeys();
    ASSERT_FALSE(keys.empty());
    EXPECT_TRUE(keys.count(asked)) << asked;
    for (const auto& [position, key] : keys)
      if (position <= asked) up << key;
    asked = keys.begin()->first - 1;
  }
  EXPECT_EQ(asked, -1);
  EXPECT_EQ(up.size(), count);
  EXPECT_EQ(SortedKeys(up), SortedKeys(AllKeys(count)));
}

TEST(ListSheetFrame, AnEmptyOrPartialTrackShowsOnlyItsPositions) {
  TSListFrameFixture f(40);
  TSGridLevel* bottom = f.Frame->BottomGridLevel();
  bottom->TopRowIndex = 30;
  bottom->FocusedRowIndex = 35;
  TSTrack empty;
  f.Frame->SetActiveTrack(&empty);
  EXPECT_EQ(bottom->TopRowIndex, 0);
  EXPECT_EQ(bottom->FocusedRowIndex, 0);
  // The top line, the header row and an empty data row set.
  ASSERT_EQ(f.Frame->grGrid->GridStrip->Children.size(), 3u);
  EXPECT_TRUE(f.Rows()->Children.empty());
  EXPECT_EQ(f.Rows()->RowCount, 0);

  // Every third record; scrolled to its end the last found record shows at the bottom.
  TSTrack found;
  for (int i = 0; i < 40; i += 3) found.Indexes.push_back(i);
  f.Frame->SetActiveTrack(&found);
  f.Frame->grGridFetchFromBottom(f.Rows(), found.Count() - 1);
  const std::map<int, QString> keys = f.VisibleKeys();
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.rbegin()->first, found.Count() - 1);
  for (const auto& [position, key] : keys) EXPECT_EQ(key, KeyOfRecord(f, 3 * position)) << position;
}

TEST(ListSheetFrame, SpaceCheckBoxAndSelectionMarkTheRecordsShown) {
  TSListFrameFixture f(30);
  TSTrack odd;
  for (int i = 1; i < 30; i += 2) odd.Indexes.push_back(i);
  f.Frame->SetActiveTrack(&odd);
  // Space on the focused row (position 0, member 1).
  f.Frame->grGridSpaceKeyDown(f.Rows());
  EXPECT_TRUE(f.Frame->IsPositionMarked(0));
  EXPECT_TRUE(f.Rows()->Row(0)->States.Contains(TSGridLayerState::glsMarked));
  // The check box of position 2 (member 5).
  TSGridRow* row = f.Rows()->Row(2);
  ASSERT_NE(row->CheckBoxGridCell, nullptr);
  f.Frame->grGridCheck(row->CheckBoxGridCell);
  EXPECT_TRUE(f.Frame->IsPositionMarked(2));
  EXPECT_TRUE(f.Rows()->Row(2)->CheckBoxGridCell->Checked());
  // Positions 0, 1 and 3 selected: toggling by the selection gives them all the negation of
  // position 1's mark (unmarked), so position 0 stays marked.
  TSGrid& grid = *f.Frame->grGrid;
  grid.States.Include(TSGridState::gsCtrlDown);
  for (int p : {0, 1, 3}) grid.UpdateRowsSelection(p);
  grid.States.Exclude(TSGridState::gsCtrlDown);
  f.Frame->ToggleRowMark(f.Rows(), 1, true);
  for (int p : {0, 1, 2, 3}) EXPECT_TRUE(f.Frame->IsPositionMarked(p)) << p;
  EXPECT_FALSE(f.Frame->IsPositionMarked(4));
  // The marks are those of the records: the full track shows members 1, 3, 5 and 7 marked.
  f.Frame->SetActiveTrack(f.Frame->FullTrack());
  for (int p = 0; p < 10; ++p) EXPECT_EQ(f.Frame->IsPositionMarked(p), p == 1 || p == 3 || p == 5 || p == 7) << p;
}

// Columns move only in edit mode, by the grid's own drag; after 1,000 random moves the
// order of the header equals a plain list moved the same way, and no position exceeds the
// number of columns.
TEST(ListSheetFrame, RandomColumnMovesKeepThePlainListsOrder) {
  TSListFrameFixture f(12);
  TSGrid& grid = *f.Frame->grGrid;
  const auto headerCells = [&] {
    std::vector<TSGridCell*> cells = f.HeaderCells();
    std::erase_if(cells, [&](TSGridCell* ACell) {
      return ACell->GridSector->Data != static_cast<TSSheetObject*>(f.ColumnOf(f.Stack.KeyDisplay(0))->GetSector());
    });
    std::sort(cells.begin(), cells.end(), [](TSGridCell* A, TSGridCell* B) { return A->PaintRect().Left < B->PaintRect().Left; });
    return cells;
  };
  const auto order = [&] {
    std::vector<TSColumn*> columns;
    for (TSGridCell* cell : headerCells()) columns.push_back(static_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data)));
    return columns;
  };
  std::vector<TSColumn*> plain = order();
  ASSERT_EQ(plain.size(), 3u);

  // Outside edit mode the grid may not drag.
  bool canDrag = true;
  grid.OnCellCanDrag(headerCells()[0], canDrag);
  EXPECT_FALSE(canDrag);
  f.View.SetEditMode(true);
  canDrag = false;
  grid.OnCellCanDrag(headerCells()[0], canDrag);
  EXPECT_TRUE(canDrag);

  std::mt19937 random(1234);
  for (int move = 0; move < 1000; ++move) {
    const std::vector<TSGridCell*> cells = headerCells();
    const int s = int(random() % cells.size());
    int t = int(random() % (cells.size() - 1));
    if (t >= s) ++t;
    const bool right = random() % 2;
    const TRect& r = cells[std::size_t(t)]->PaintRect();
    const QPoint at(right ? r.Right - 3 : r.Left + 3, (r.Top + r.Bottom) / 2);
    grid.SetDraggingGridCell(cells[std::size_t(s)]);
    TSGridDragObject* drag = grid.StartCellDrag();
    bool accept = false;
    grid.DragOver(drag, at.x(), at.y(), accept);
    ASSERT_TRUE(accept) << move;
    ASSERT_EQ(grid.DropPosition(), right ? TSDropPosition::dpOnRight : TSDropPosition::dpOnLeft);
    grid.DragDrop(drag, at.x(), at.y());
    grid.FinishCellDrag(&grid, at.x(), at.y(), true);

    TSColumn* moved = plain[std::size_t(s)];
    TSColumn* target = plain[std::size_t(t)];
    plain.erase(plain.begin() + s);
    plain.insert(std::find(plain.begin(), plain.end(), target) + (right ? 1 : 0), moved);
    ASSERT_EQ(order(), plain) << "move " << move;
    for (const auto& slice : f.Sheet->ItemsSection()->Slices)
      for (const auto& column : slice->Columns)
        if (const TSColumnOption* option = column->ColumnOption) {
          ASSERT_LE(option->LeftPosition, 6);
          ASSERT_LE(option->TopPosition, 6);
        }
  }
  EXPECT_EQ(f.Frame->Changes, 1000);
}

TEST(ListSheetFrame, RefusedDropsChangeNothing) {
  TSListFrameFixture f(12);
  f.View.SetEditMode(true);
  TSGrid& grid = *f.Frame->grGrid;
  const std::vector<TSGridCell*> cells = f.HeaderCells();
  ASSERT_GE(cells.size(), 2u);
  TSGridCell* dataCell = f.Rows()->Row(0)->GridSectors.back()->Cell(0);
  // On itself, and a header onto a data cell of another grid sector: refused.
  for (TSGridCell* target : {cells[0], dataCell}) {
    grid.SetDraggingGridCell(cells[0]);
    TSGridDragObject* drag = grid.StartCellDrag();
    const TRect& r = target->PaintRect();
    bool accept = true;
    grid.DragOver(drag, r.Left + 3, (r.Top + r.Bottom) / 2, accept);
    EXPECT_FALSE(accept);
    grid.FinishCellDrag(nullptr, 0, 0, false);
  }
  EXPECT_EQ(f.Frame->Changes, 0);
}

// What a drag may be dropped on, by the kind of object two header cells of one grid
// sector show: the same kind only, never a counter slice, never a column of the same
// display column.
TEST(ListSheetFrame, DropsAreAcceptedOnlyBetweenObjectsOfOneKindAndPlace) {
  TSListFrameFixture f(6);
  TSGrid& grid = *f.Frame->grGrid;
  const std::vector<TSGridCell*> cells = f.HeaderCells();
  ASSERT_GE(cells.size(), 2u);
  TSSection* section = f.Sheet->ItemsSection();
  TSSlice* slice = section->Slices.front().get();
  TSDisplayColumn* key = f.ColumnOf(f.Stack.KeyDisplay(2));
  TSDisplayColumn* other = f.ColumnOf(f.Stack.KeyDisplay(1));
  ASSERT_NE(key->GetLabelColumn(), nullptr);
  void* const saved[2] = {cells[0]->Data, cells[1]->Data};
  const auto O = [](auto* AObject) { return static_cast<TSSheetObject*>(AObject); };
  struct Case {
    TSSheetObject* Source;
    TSSheetObject* Target;
    TSSliceKind Kind;
    bool Accept;
  };
  for (const Case& c : std::vector<Case>{
           {O(key), O(other), TSSliceKind::slkCode, true},
           {O(key), O(key->GetLabelColumn()), TSSliceKind::slkCode, false},
           {O(key), O(section), TSSliceKind::slkCode, false},
           {O(section), O(section), TSSliceKind::slkCode, true},
           {O(slice), O(slice), TSSliceKind::slkDescription, true},
           {O(slice), O(slice), TSSliceKind::slkCounter, false},
           {O(f.Sheet->ItemBand), O(f.Sheet->ItemBand), TSSliceKind::slkCode, false},
       }) {
    cells[0]->Data = c.Source;
    cells[1]->Data = c.Target;
    const TSSliceKind kind = slice->Kind;
    slice->Kind = c.Kind;
    TSGridDragObject drag(&grid, cells[0]);
    TSDropPosition position = TSDropPosition::dpOnLeft;
    bool accept = true;
    f.Frame->grGridCellDragOver(&grid, &drag, cells[1], position, accept);
    EXPECT_EQ(accept, c.Accept) << c.Source->GetCaption().toStdString() << " on " << c.Target->GetCaption().toStdString();
    slice->Kind = kind;
  }
  cells[0]->Data = saved[0];
  cells[1]->Data = saved[1];
}

TEST(ListSheetFrame, HeaderTextsAreEditedOnlyInEditModeThroughTheScriptEditor) {
  TSListFrameFixture f(5);
  int opened = 0;
  SetSheetScriptEditor([&](TSScript*, TSScriptStack*, TSCaptionObject* AObject, const QString& ACaption, QString& ASource) {
    ++opened;
    EXPECT_EQ(ACaption, QStringLiteral("Impostazione testo"));
    EXPECT_NE(AObject, nullptr);
    ASource = QStringLiteral("'Codice'");
    return opened == 2;
  });
  TSGrid& grid = *f.Frame->grGrid;
  ASSERT_FALSE(f.HeaderCells().empty());
  TSGridCell* cell = f.HeaderCells().front();
  auto* column = static_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data));
  bool canEdit = true;
  grid.OnCellCanEdit(cell, canEdit);
  EXPECT_FALSE(canEdit);
  EXPECT_EQ(opened, 0);
  f.View.SetEditMode(true);
  // Cancelled: no script is left behind.
  grid.OnCellCanEdit(cell, canEdit);
  EXPECT_FALSE(canEdit);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(column->GetBandObjectOption()->HeaderScript, nullptr);
  EXPECT_EQ(grid.PopupGridCell(), nullptr);
  // Confirmed: the header script keeps the text.
  grid.OnCellCanEdit(cell, canEdit);
  EXPECT_EQ(opened, 2);
  ASSERT_NE(column->GetBandObjectOption()->HeaderScript, nullptr);
  SetSheetScriptEditor(nullptr);
}

// A text wider than a third of the screen widens its column's extent only to that third.
TEST(ListSheetFrame, ColumnExtentsGrowFromTheTextsShownUpToAThirdOfTheScreen) {
  TSListFrameFixture f(12, 3);
  const TSColumnOption* name = f.ColumnOf(f.Stack.KeyDisplay(2))->ColumnOption;
  const TSColumnOption* key = f.ColumnOf(f.Stack.KeyDisplay(0))->ColumnOption;
  EXPECT_EQ(name->ScreenTextExtent, MaxAutoColumnWidth(f.Frame.get()));
  EXPECT_GT(key->ScreenTextExtent, 0);
  EXPECT_LT(key->ScreenTextExtent, MaxAutoColumnWidth(f.Frame.get()));
}

}  // namespace
}  // namespace ulmaro::test
