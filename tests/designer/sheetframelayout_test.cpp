// The sheet frame's layout editing on the small open sheet: hiding and showing band
// objects, header visibility, and the screen text extents measured for the columns that
// lack one.
#include <gtest/gtest.h>

#include "formats/sheetoptions.h"
#include "sheetframefixture.h"

namespace ulmaro::test {
namespace {

std::vector<TSColumnOption*> VisibleColumnOptions(TSSheet& ASheet) {
  std::vector<TSColumnOption*> options;
  for (TSSheetObjectOption* object : ASheet.SheetCustomization->ColumnOptions)
    if (auto* option = dynamic_cast<TSColumnOption*>(object); option && option->IsColumnVisible()) options.push_back(option);
  return options;
}

TEST(SheetFrameLayout, HidingAndShowingAColumnUpdatesItsSectors) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheet& sheet = *f.Open.Sheet;
  TSDisplayColumn* quantity = sheet.QuantityColumns.back();
  TSSector* sector = quantity->GetSector();
  ASSERT_NE(std::find(sector->VisibleColumns.begin(), sector->VisibleColumns.end(), quantity), sector->VisibleColumns.end());
  f.Frame->ToggleBandObjectVisibility(quantity);
  EXPECT_FALSE(quantity->ColumnOption->GetVisible());
  EXPECT_EQ(std::find(sector->VisibleColumns.begin(), sector->VisibleColumns.end(), quantity), sector->VisibleColumns.end());
  f.Frame->ToggleBandObjectVisibility(quantity);
  EXPECT_TRUE(quantity->ColumnOption->GetVisible());
  EXPECT_NE(std::find(sector->VisibleColumns.begin(), sector->VisibleColumns.end(), quantity), sector->VisibleColumns.end());

  // The header flag flips and nothing else.
  TSBandObjectOption* option = quantity->GetBandObjectOption();
  const bool header = option->OptionFlags.Contains(TSOptionFlag::ofHeaderVisible);
  f.Frame->ToggleBandObjectHeaderVisibility(quantity);
  EXPECT_NE(option->OptionFlags.Contains(TSOptionFlag::ofHeaderVisible), header);
  EXPECT_TRUE(option->GetVisible());
  f.Frame->ToggleBandObjectHeaderVisibility(quantity);
  EXPECT_EQ(option->OptionFlags.Contains(TSOptionFlag::ofHeaderVisible), header);
}

TEST(SheetFrameLayout, ScreenTextExtentsAreMeasuredOnlyWhereMissing) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheet& sheet = *f.Open.Sheet;
  const std::vector<TSColumnOption*> options = VisibleColumnOptions(sheet);
  ASSERT_FALSE(options.empty());
  // Every visible column has an extent: nothing is measured.
  for (TSColumnOption* option : options) option->ScreenTextExtent = 7;
  f.Frame->UpdateScreenTextExtents();
  for (TSColumnOption* option : options) EXPECT_EQ(option->ScreenTextExtent, 7);

  // Without extents the texts and headers are measured, never past 200 pixels; a narrow
  // automatic width grows to its extent.
  for (TSColumnOption* option : options) {
    option->ScreenTextExtent = 0;
    option->GridWidth = 5;
    option->OptionFlags.Include(TSOptionFlag::ofAutoWidth);
  }
  sheet.BeginRead(TSReadMode::rmAllLevels, nullptr);
  f.Frame->UpdateScreenTextExtents();
  sheet.EndRead();
  for (TSColumnOption* option : options) {
    EXPECT_GT(option->ScreenTextExtent, 5);
    EXPECT_LE(option->ScreenTextExtent, 200);
    EXPECT_EQ(option->GridWidth, option->ScreenTextExtent);
  }
}

// The first built cell that shows the object.
TSGridCell* CellShowing(TSGrid& AGrid, const TSSheetObject* AObject) {
  for (const auto& rowSet : AGrid.GridStrip->Children)
    for (const auto& row : rowSet->Children)
      for (const auto& sector : static_cast<TSGridRow*>(row.get())->GridSectors)
        for (const auto& cell : sector->GridCells)
          if (cell->Data == AObject) return cell.get();
  return nullptr;
}

// The code slice dropped right of the quantity slice changes places with it; dropped above
// it, the two share one group with the code slice first and its columns below the
// quantity's.
TEST(SheetFrameLayout, ASliceDropReordersAndGroupsTheSectionsSlices) {
  TSSheetFrameFixture f(5, 600, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheet& sheet = *f.Open.Sheet;
  TSSection* section = sheet.CodeSlice->Section;
  f.Frame->UpdateView();
  TSGridCell* code = CellShowing(*f.Frame->grGrid, sheet.CodeSlice);
  TSGridCell* quantity = CellShowing(*f.Frame->grGrid, sheet.QuantitySlice);
  ASSERT_TRUE(code && quantity);
  f.Frame->grGridCellDragDrop(code, quantity, TSDropPosition::dpOnRight);
  EXPECT_EQ(f.Frame->Changes, 1);
  ASSERT_EQ(section->Slices.size(), 2u);
  EXPECT_EQ(section->Slices[0].get(), sheet.QuantitySlice);
  EXPECT_EQ(section->Slices[1].get(), sheet.CodeSlice);
  EXPECT_EQ(section->SliceGroups.size(), 2u);

  code = CellShowing(*f.Frame->grGrid, sheet.CodeSlice);
  quantity = CellShowing(*f.Frame->grGrid, sheet.QuantitySlice);
  ASSERT_TRUE(code && quantity);
  f.Frame->grGridCellDragDrop(code, quantity, TSDropPosition::dpAbove);
  EXPECT_EQ(section->Slices[0].get(), sheet.CodeSlice);
  ASSERT_EQ(section->SliceGroups.size(), 1u);
  EXPECT_EQ(section->SliceGroups[0]->RightSlice, sheet.CodeSlice);
  EXPECT_FALSE(sheet.CodeSlice->SliceOption->SideMode);
  EXPECT_TRUE(sheet.QuantitySlice->SliceOption->SideMode);
  const TSLevel* bottom = f.Frame->BottomGridLevel()->Level;
  const TSColumnOption* codeColumn = sheet.CodeSlice->Sector(bottom->Id)->VisibleColumns.empty()
                                         ? nullptr
                                         : bottom->ItemColumn->ColumnOption;
  ASSERT_NE(codeColumn, nullptr);
  EXPECT_GT(codeColumn->TopPosition, sheet.QuantityColumns[std::size_t(bottom->Id)]->ColumnOption->TopPosition);
  EXPECT_LE(codeColumn->TopPosition, 4);
}

}  // namespace
}  // namespace ulmaro::test
