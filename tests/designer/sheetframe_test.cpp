// The sheet frame's structure on a real open sheet: grid levels and the bottom level, the
// row-number and check-box columns, the grid bands of the sheet's bands, a hidden grid, the
// live frames and the routines the sheet views share.
#include <QScreen>

#include <gtest/gtest.h>

#include "designer/sheetframe.h"
#include "formats/formats.h"
#include "query/marksbuffer.h"
#include "sheetframefixture.h"

namespace ulmaro::test {
namespace {

TEST(SheetFrame, GridLevelsAndTheBottomLevel) {
  TSSheetFrameFixture f;
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSSheet& sheet = *f.Open.Sheet;
  ASSERT_EQ(frame.GridLevelCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame.GridLevel(i)->Level, sheet.Levels[std::size_t(i)].get());
  // The first bottom level is the right level of the root row level.
  EXPECT_EQ(frame.BottomLevelId(), 1);
  EXPECT_EQ(sheet.BottomLevel, f.Open.Level(1));
  EXPECT_TRUE(frame.GridLevel(1)->IsAtBottom);
  EXPECT_TRUE(frame.IsAtBottom(frame.GridLevel(1)));
  EXPECT_FALSE(frame.IsAtBottom(frame.GridLevel(2)));
  // Without a pivot the first top layer is the root level's layer or, with no top levels
  // allowed, the bottom level's own.
  EXPECT_EQ(frame.FirstTopLayerId(), 1);
  frame.SetBottomLevelId(2);
  EXPECT_FALSE(frame.GridLevel(1)->IsAtBottom);
  EXPECT_TRUE(frame.GridLevel(2)->IsAtBottom);
  EXPECT_EQ(sheet.BottomLevel, f.Open.Level(2));
  EXPECT_EQ(frame.FirstTopLayerId(), 2);
  sheet.AcquireSheetFormat(true).MaxTopLevelsCount = 5;
  frame.SetFirstTopLayerId(7);
  frame.SetBottomLevelId(2);  // the same value changes nothing
  EXPECT_EQ(frame.FirstTopLayerId(), 7);
  frame.SetBottomLevelId(1);
  frame.SetBottomLevelId(2);
  EXPECT_EQ(frame.FirstTopLayerId(), 1);
}

TEST(SheetFrame, FocusFollowsTheGridLevelAndItsEntity) {
  TSSheetFrameFixture f;
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  frame.SetFocusedGridLevel(frame.GridLevel(2));
  EXPECT_EQ(frame.FocusedLevelEntity(), f.Open.Level(2)->LevelEntity());
  frame.SetFocusedGridLevel(nullptr);
  EXPECT_EQ(frame.FocusedLevelEntity(), nullptr);
}

TEST(SheetFrame, RowNumberAndCheckBoxColumns) {
  TSSheetFrameFixture f(5);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSSheet& sheet = *f.Open.Sheet;
  TSSheetFormat& format = sheet.AcquireSheetFormat(true);
  format.Options.Include(TSSheetFormatOption::sfoShowRowNumbers);
  frame.UpdateView();
  const int fiveRows = frame.IndicatorWidth();
  EXPECT_GT(fiveRows, 0);
  EXPECT_EQ(frame.CheckBoxWidth(), frame.grGrid->CheckBoxSize + 9);
  // Five rows are numbered as wide as ten.
  TSSheetFrameFixture ten(10);
  ten.Open.Sheet->AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowRowNumbers);
  ten.Frame->UpdateView();
  EXPECT_EQ(ten.Frame->IndicatorWidth(), fiveRows);
  TSSheetFrameFixture many(200);
  many.Open.Sheet->AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowRowNumbers);
  many.Frame->UpdateView();
  EXPECT_GT(many.Frame->IndicatorWidth(), fiveRows);

  // A width the user chose survives rebuilds and Clear; a hidden grid measures again.
  frame.States.Exclude(TSSheetFrameState::sfsAutoIndicatorWidth);
  frame.SetIndicatorWidth(77);
  frame.UpdateView();
  frame.Clear();
  frame.CreateGridLevels();
  frame.UpdateView();
  EXPECT_EQ(frame.IndicatorWidth(), 77);
  frame.ShowGrid = false;
  frame.UpdateView();
  EXPECT_EQ(frame.IndicatorWidth(), 0);
  EXPECT_EQ(frame.TotalGridWidth(), 0);
  EXPECT_EQ(frame.CheckBoxWidth(), 0);
  EXPECT_TRUE(frame.grGrid->isHidden());
  frame.ShowGrid = true;
  frame.UpdateView();
  EXPECT_EQ(frame.IndicatorWidth(), fiveRows);
}

TEST(SheetFrame, WithoutExtraColumnsTheTotalWidthIsTheBands) {
  TSSheetFrameFixture f;
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  frame.UpdateView();
  const int withCheckBoxes = frame.TotalGridWidth();
  int bands = 0;
  for (const auto& band : f.Open.Sheet->Bands) bands += band->GetGridWidth() + frame.FirstSheetStyle()->BandSeparatorWidth;
  EXPECT_EQ(withCheckBoxes, bands + frame.CheckBoxWidth() + frame.GetExtraGridWidth());
  // The grid holds a band per sheet band, with a child per visible section and slice.
  ASSERT_EQ(f.Open.Sheet->ItemBand->GridBandCount(), 1);
  TSGridBand* itemBand = f.Open.Sheet->ItemBand->GetGridBand(0);
  EXPECT_EQ(itemBand->Width(), f.Open.Sheet->ItemBand->GetGridWidth());
  EXPECT_FALSE(itemBand->Children.empty());
  EXPECT_TRUE(f.Open.Sheet->ItemBand->Fixed);
}

TEST(SheetFrame, LiveFramesAndTheScreenWidth) {
  const int before = TSSheetFrame::LiveFrames().size();
  {
    TSSheetFrameFixture f;
    ASSERT_TRUE(f.OpenOk);
    EXPECT_EQ(TSSheetFrame::LiveFrames().size(), before + 1);
    EXPECT_TRUE(TSSheetFrame::LiveFrames().contains(f.Frame.get()));
    // The frame's own screen, not the first one at start-up.
    EXPECT_EQ(f.Frame->ScreenWidth(), f.Frame->screen()->geometry().width());
    EXPECT_EQ(MaxAutoColumnWidth(f.Frame.get()), f.Frame->screen()->geometry().width() / 3);
    // The grid control grows to the frame and never shrinks.
    f.Frame->resize(900, 500);
    EXPECT_GE(f.Frame->grGrid->width(), 900);
    f.Frame->resize(300, 100);
    EXPECT_GE(f.Frame->grGrid->width(), 900);
    // Moved to another screen, the frame lays itself out for it again.
    const int fills = f.Frame->Fills;
    QEvent moved(QEvent::ScreenChangeInternal);
    QCoreApplication::sendEvent(f.Frame.get(), &moved);
    EXPECT_GT(f.Frame->Fills, fills);
    EXPECT_GE(f.Frame->grGrid->width(), f.Frame->screen()->geometry().width());
  }
  EXPECT_EQ(TSSheetFrame::LiveFrames().size(), before);
}

// A new density rescales the stored column widths, rounded to the nearest pixel.
TEST(SheetFrame, ANewDensityRescalesTheStoredWidths) {
  TSSheetFrameFixture f;
  ASSERT_TRUE(f.OpenOk);
  TSColumn* code = f.Open.Sheet->CodeSlice->Sector(1)->VisibleColumns.front();
  code->ColumnOption->SetGridWidth(61);
  f.Frame->UpdatePixelsPerInch(96, 144);
  EXPECT_EQ(code->ColumnOption->GridWidth, 92);  // 91.5 rounded
  EXPECT_EQ(code->GetGridWidth(), 92);
  f.Frame->UpdatePixelsPerInch(144, 96);
  EXPECT_EQ(code->ColumnOption->GridWidth, 61);  // 61.33 rounded
}

TEST(SheetFrame, ItemCellsAndTheirSheet) {
  TSSheetFrameFixture f;
  ASSERT_TRUE(f.OpenOk);
  f.Frame->UpdateView();
  TSGridRowSet* body = f.Frame->BottomGridRowSet();
  ASSERT_NE(body, nullptr);
  TSGridCell* dataCell = nullptr;
  TSGridCell* headerCell = nullptr;
  for (const auto& sector : body->Row(0)->GridSectors)
    for (const auto& cell : sector->GridCells)
      if (!dataCell && cell->Data) dataCell = cell.get();
  auto* header = static_cast<TSGridRowSet*>(f.Frame->grGrid->GridStrip->Children[0].get());
  for (const auto& sector : header->Row(2)->GridSectors)
    for (const auto& cell : sector->GridCells)
      if (!headerCell && cell->Data) headerCell = cell.get();
  ASSERT_NE(dataCell, nullptr);
  ASSERT_NE(headerCell, nullptr);
  // Outside a pivot the item is the data cell of a display column, not its header.
  EXPECT_TRUE(IsItemGridCell(dataCell));
  EXPECT_FALSE(IsItemGridCell(headerCell));
  EXPECT_EQ(GetGridCellSheet(dataCell), f.Open.Sheet.get());
  TSGridCell* noObject = nullptr;
  EXPECT_FALSE(IsItemGridCell(noObject));
  EXPECT_EQ(GetGridCellSheet(noObject), nullptr);
}

}  // namespace
}  // namespace ulmaro::test
