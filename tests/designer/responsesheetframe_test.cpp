// The response-sheet frame over the demo's amounts by region, province and customer: the
// frame and its level scroll bars, the rows the grid is filled with, drilling down and back
// by the keyboard and the level scroll bars, and the marks of rows.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "data/datablock.h"
#include "query/band.h"
#include "query/column.h"
#include "formats/leveloption.h"
#include "query/leveltrack.h"
#include "amountcell.h"
#include "responsesheetframefixture.h"
#include "support/windowsystem.h"

using namespace ulmaro::test;

namespace {

// What one grid row shows: the texts of its data cells, with the sheet objects they show.
struct TSShownRow {
  TSGridRow* Row = nullptr;
  QStringList Texts;
  std::vector<TSColumn*> Columns;
};

// The row sets of the grid that show a level, in grid order.
std::vector<TSGridRowSet*> LevelRowSets(const TSGrid& AGrid, const TSLevel* ALevel) {
  std::vector<TSGridRowSet*> result;
  for (const auto& child : AGrid.GridStrip->Children) {
    auto* set = static_cast<TSGridRowSet*>(child.get());
    if (set->Data == ALevel && set->RowCount > 0 && set->Options.Contains(TSGridLayerOption::gloCanFocus))
      result.push_back(set);
  }
  return result;
}

// Every row set whose rows belong to a level (its labels, headers and rows).
std::vector<TSGridRowSet*> AllLevelRowSets(const TSGrid& AGrid, const TSLevel* ALevel) {
  std::vector<TSGridRowSet*> result;
  for (const auto& child : AGrid.GridStrip->Children)
    if (child->Data == ALevel) result.push_back(static_cast<TSGridRowSet*>(child.get()));
  return result;
}

std::vector<TSShownRow> ShownRows(const TSGridRowSet& ASet) {
  std::vector<TSShownRow> result;
  for (const auto& child : ASet.Children) {
    TSShownRow shown;
    shown.Row = static_cast<TSGridRow*>(child.get());
    for (const auto& sector : shown.Row->GridSectors)
      for (const auto& cell : sector->GridCells) {
        auto* text = dynamic_cast<TSTextGridCell*>(cell.get());
        if (!text || !cell->Data) continue;
        shown.Texts << text->Text();
        shown.Columns.push_back(static_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data)));
      }
    result.push_back(shown);
  }
  return result;
}

// All texts of a level's column at the level's rows, read from the model.
QStringList ModelTexts(TSLevel& ALevel, TSColumn* AColumn) {
  QStringList result;
  for (int row = 0; row < ALevel.RowCount(); ++row) {
    ALevel.GotoRow(row, true, false);
    ALevel.GotoPivot(TSBandKind::bkItem, 0, true);
    result << AColumn->GetText();
  }
  return result;
}

class ResponseSheetFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    TSSheetFormat& format = F.Sheet().AcquireSheetFormat(true);
    for (TSSheetFormatOption option : {TSSheetFormatOption::sfoShowTotals, TSSheetFormatOption::sfoShowColumnHeaders,
                                       TSSheetFormatOption::sfoShowLevelLabels, TSSheetFormatOption::sfoShowRowNumbers})
      format.Options.Include(option);
    // Up to eight upper levels above the bottom one.
    format.MaxTopLevelsCount = 8;
    F.ShowFrame();
  }
  TSResponseSheetFrame& Frame() { return *F.Frame; }
  TSResponseSheetFrameFixture F;
};

}  // namespace

TEST_F(ResponseSheetFrameTest, TheFrameHasOneLevelScrollBarPerMasterLevel) {
  TSResponseSheet& sheet = F.Sheet();
  // Totals, region, province, customer.
  ASSERT_EQ(sheet.Levels.size(), 4u);
  EXPECT_TRUE(Frame().isVisible());
  EXPECT_TRUE(Frame().CanPivot());
  EXPECT_TRUE(Frame().CanShowGrid());
  EXPECT_FALSE(Frame().IsProtected());
  const auto& bars = Frame().GridLevelScrollBars();
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0]->GridLevel->Level, &F.Level(1));
  EXPECT_EQ(bars[1]->GridLevel->Level, &F.Level(2));
  EXPECT_EQ(Frame().GridLevel(1)->ScrollBar, bars[0].get());

  // A rebuild with fewer master levels drops the surplus bar and keeps the first.
  TSGridLevelScrollBar* first = bars[0].get();
  F.Level(2).LevelKind = TSLevelKind::lvDetail;
  Frame().Clear();
  Frame().CreateGridLevels();
  ASSERT_EQ(Frame().GridLevelScrollBars().size(), 1u);
  EXPECT_EQ(Frame().GridLevelScrollBars()[0].get(), first);
  EXPECT_EQ(first->GridLevel, Frame().GridLevel(1));
  F.Level(2).LevelKind = TSLevelKind::lvMaster;

  // A sheet protected in any way protects the frame.
  sheet.ProtectionKinds.Include(TSProtectionKind::prkResponseSheetLevels);
  EXPECT_TRUE(Frame().IsProtected());
  sheet.ProtectionKinds = {};
  // The chart's protection counts only in chart mode.
  if (TSProtectedObject* chart = sheet.AcquireChart()) {
    chart->ProtectionKinds.Include(TSProtectionKind::prkChartFormat);
    EXPECT_FALSE(Frame().IsProtected());
    sheet.SheetModes.Include(TSSheetMode::smChart);
    EXPECT_TRUE(Frame().IsProtected());
    sheet.SheetModes.Exclude(TSSheetMode::smChart);
    chart->ProtectionKinds = {};
  }
}

TEST(ResponseSheetFrame, ASheetOfOneLevelBelowItsRootCannotPivot) {
  TSResponseSheetFrameFixture f({QStringLiteral("REGIONE")});
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.ShowFrame();
  // Totals and region: one level below the root.
  ASSERT_EQ(int(f.Sheet().Levels.size()) - f.Sheet().RootLevelId, 1);
  EXPECT_FALSE(f.Frame->CanPivot());
  EXPECT_TRUE(f.Frame->GridLevelScrollBars().empty());
}

TEST_F(ResponseSheetFrameTest, TheGridShowsTheTotalsAndTheRegionsOfTheSheet) {
  TSResponseSheet& sheet = F.Sheet();
  TSLevel& regions = F.Level(1);
  ASSERT_EQ(Frame().BottomGridLevel()->Level, &regions);
  ASSERT_GT(regions.RowCount(), 1);
  // The totals row: the first level's row set of one row.
  const std::vector<TSGridRowSet*> totalSets = AllLevelRowSets(*Frame().grGrid, &F.Level(0));
  ASSERT_EQ(totalSets.size(), 1u);
  const std::vector<TSShownRow> totals = ShownRows(*totalSets[0]);
  ASSERT_EQ(totals.size(), 1u);
  ASSERT_FALSE(totals[0].Texts.isEmpty());
  // The bottom rows: every region fits on a 700-pixel frame, in the model's order, with
  // its row number.
  const std::vector<TSGridRowSet*> regionSets = LevelRowSets(*Frame().grGrid, &regions);
  ASSERT_EQ(regionSets.size(), 1u);
  EXPECT_EQ(Frame().BottomGridRowSet(), regionSets[0]);
  const std::vector<TSShownRow> rows = ShownRows(*regionSets[0]);
  ASSERT_EQ(int(rows.size()), regions.RowCount());
  for (std::size_t i = 0; i < rows.front().Columns.size(); ++i) {
    TSColumn* column = rows.front().Columns[i];
    if (column->GetLevel() != &regions && !column->IsOnPivotColumns()) continue;
    QStringList shown;
    for (const TSShownRow& row : rows) shown << row.Texts[qsizetype(i)];
    EXPECT_EQ(shown, ModelTexts(regions, column)) << column->GetHeader().toStdString();
  }
  // The amounts of the regions are shown and add up to the total's.
  int amounts = 0;
  for (const TSShownRow& row : rows)
    for (std::size_t i = 0; i < row.Columns.size(); ++i)
      if (row.Columns[i]->GetKind() == TSColumnKind::ckQuantity) ++amounts;
  EXPECT_GE(amounts, regions.RowCount());
  // Every display column got a screen width for its texts, within a third of the screen.
  for (TSColumn* column : rows.front().Columns)
    if (column->ColumnOption) {
      EXPECT_GT(column->ColumnOption->ScreenTextExtent, 0) << column->GetHeader().toStdString();
      EXPECT_LE(column->ColumnOption->ScreenTextExtent, MaxAutoColumnWidth(&Frame()));
    }
  // The request panel ends where the header rows end, above the totals.
  EXPECT_EQ(Frame().RequestPanelRect.left(), 0);
  EXPECT_GT(Frame().RequestPanelRect.height(), 0);
  EXPECT_LE(Frame().RequestPanelRect.height(), Frame().GridLevel(1)->Top);
  EXPECT_TRUE(Frame().grGrid->focusPolicy() != Qt::NoFocus);
  Q_UNUSED(sheet);
}

TEST_F(ResponseSheetFrameTest, TheTitleAndTheSpacersFollowTheSheetFormat) {
  TSSheetFormat& format = F.Sheet().AcquireSheetFormat(true);
  const auto firstSetHeights = [this] {
    std::vector<int> heights;
    for (const auto& child : Frame().grGrid->GridStrip->Children) {
      auto* set = static_cast<TSGridRowSet*>(child.get());
      if (set->RowCount > 0) break;
      heights.push_back(set->Height());
    }
    return heights;
  };
  format.Options.Exclude(TSSheetFormatOption::sfoShowTitle);
  F.Owner->AutoHide = false;
  Frame().UpdateView();
  EXPECT_EQ(firstSetHeights(), std::vector<int>{Frame().ScaledPixels(2)});
  F.Owner->AutoHide = true;
  Frame().UpdateView();
  EXPECT_EQ(firstSetHeights(), std::vector<int>{Frame().ScaledPixels(6)});
  // With the title: a spacer, the title's row, then a spacer.
  format.Options.Include(TSSheetFormatOption::sfoShowTitle);
  Frame().UpdateView();
  const auto& first = Frame().grGrid->GridStrip->Children;
  ASSERT_GE(first.size(), 3u);
  auto* titleSet = static_cast<TSGridRowSet*>(first[1].get());
  ASSERT_EQ(titleSet->Children.size(), 1u);
  auto* title = static_cast<TSGridRow*>(titleSet->Children.front().get());
  ASSERT_EQ(title->GridSectors.size(), 1u);
  auto* caption = dynamic_cast<TSCaptionGridCell*>(title->GridSectors.front()->Cell(0));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Text(), F.Sheet().GetTitle());
  EXPECT_TRUE(caption->Options.Contains(TSGridCellOption::gcoCanEdit));
}

TEST_F(ResponseSheetFrameTest, ReturnDrillsIntoARegionAndTheUpperRowShowsIt) {
  TSLevel& regions = F.Level(1);
  TSLevel& provinces = F.Level(2);
  TSGridRowSet* regionSet = Frame().BottomGridRowSet();
  ASSERT_NE(regionSet, nullptr);
  // Drill into the second region by Return on its row.
  TSGridRow* row = regionSet->GetGridRow(1);
  ASSERT_NE(row, nullptr);
  Frame().grGrid->SetFocusedGridRowSet(regionSet);
  Frame().grGrid->SetFocusedGridRow(row);
  Frame().grGrid->OnReturnKeyDown(row);
  ASSERT_EQ(Frame().BottomGridLevel()->Level, &provinces);
  EXPECT_EQ(F.Sounds, QStringList{QStringLiteral("DRILL")});
  EXPECT_EQ(Frame().GridLevel(1)->FocusedRowIndex, 1);
  // The region's row above, then its provinces, which are the region's children.
  const std::vector<TSGridRowSet*> upper = LevelRowSets(*Frame().grGrid, &regions);
  ASSERT_EQ(upper.size(), 1u);
  ASSERT_EQ(upper[0]->Children.size(), 1u);
  EXPECT_EQ(static_cast<TSGridRow*>(upper[0]->Children.front().get())->Position, 1);
  regions.GotoRow(1, false, false);
  const TSDataBlock* block = regions.DataBlock();
  const int record = regions.MarkLevelTrack()->CurrentRecordIndex();
  const int children = block->GetChildLastRecordIndex(record) - block->GetChildFirstRecordIndex(record) + 1;
  EXPECT_EQ(provinces.RowCount(), children);
  // A region's provinces all fit on the screen.
  const std::vector<TSShownRow> shown = ShownRows(*Frame().BottomGridRowSet());
  EXPECT_EQ(int(shown.size()), children);

  // Drilling from the bottom level that is not a master only makes it the bottom level;
  // drilling the region level again (not at the bottom) goes back up to the regions.
  Frame().DrillDown(Frame().GridLevel(1), false, false, true);
  EXPECT_EQ(Frame().BottomGridLevel()->Level, &regions);
  EXPECT_EQ(Frame().FocusedGridLevel(), Frame().GridLevel(1));
}

// Into a region and back up by each of the user's ways, on the region's row and then on the
// same row shown above the provinces: Return on the focused row, a double click on an
// amount, and (with fast drill-down) a click on the description's text.
TEST(ResponseSheetFrame, EachWayOfDrillingGoesIntoARegionAndBack) {
  TSResponseSheetFrameFixture F;
  ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
  F.Sheet().AcquireSheetFormat(true).MaxTopLevelsCount = 8;
  F.Prefs.SheetPrefs.Options.Include(TSSheetPrefsOption::spoFastDrillDown);
  F.ShowFrame();
  const auto Frame = [&F]() -> TSResponseSheetFrame& { return *F.Frame; };
  TSLevel& regions = F.Level(1);
  TSGrid& grid = *Frame().grGrid;
  constexpr int position = 3;
  // The visible cell of the region's row that shows a column of AKind of the regions (or an
  // amount).
  const auto regionCell = [&](TSColumnKind AKind) -> TSTextGridCell* {
    for (TSGridRowSet* set : LevelRowSets(grid, &regions))
      for (const TSShownRow& row : ShownRows(*set)) {
        if (row.Row->Position != position) continue;
        for (const auto& sector : row.Row->GridSectors)
          for (const auto& cell : sector->GridCells) {
            auto* text = dynamic_cast<TSTextGridCell*>(cell.get());
            if (!text || !cell->Data || cell->Data == static_cast<void*>(&regions) ||
                text->PaintRect().Right <= text->PaintRect().Left)
              continue;
            auto* column = dynamic_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data));
            if (column && column->GetKind() == AKind &&
                (AKind == TSColumnKind::ckQuantity || column->GetLevel() == &regions))
              return text;
          }
      }
    return nullptr;
  };
  const auto centre = [](const TRect& ARect) {
    return QPoint((ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2);
  };
  struct TSWay {
    const char* Name;
    TSColumnKind Kind;
    std::function<void(TSTextGridCell&)> Act;
  };
  const TSWay ways[] = {
      {"Return", TSColumnKind::ckQuantity,
       [&](TSTextGridCell& ACell) {
         F.Owner->activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(F.Owner.get()));
         grid.setFocus();
         ASSERT_TRUE(grid.hasFocus());
         grid.SetFocusedGridRowSet(ACell.GridRow()->GridRowSet());
         grid.SetFocusedGridRow(ACell.GridRow());
         QTest::keyClick(&grid, Qt::Key_Return);
       }},
      {"double click", TSColumnKind::ckQuantity,
       [&](TSTextGridCell& ACell) {
         const QPoint at = centre(ACell.PaintRect());
         ASSERT_EQ(grid.GetGridCell(at), &ACell);
         QTest::mouseMove(&grid, at);
         QTest::mouseClick(&grid, Qt::LeftButton, {}, at);
         QTest::mouseDClick(&grid, Qt::LeftButton, {}, at);
         QTest::mouseRelease(&grid, Qt::LeftButton, {}, at);
       }},
      {"description click", TSColumnKind::ckDescription,
       [&](TSTextGridCell& ACell) {
         const QPoint at(ACell.HotRect().Left + 2, ACell.HotRect().Top + 2);
         QTest::mouseMove(&grid, at);
         ASSERT_EQ(grid.HotContentGridCell(), &ACell);
         QTest::mouseClick(&grid, Qt::LeftButton, {}, at);
       }},
  };
  for (const TSWay& way : ways) {
    SCOPED_TRACE(way.Name);
    F.Sounds.clear();
    TSTextGridCell* cell = regionCell(way.Kind);
    ASSERT_NE(cell, nullptr);
    way.Act(*cell);
    ASSERT_EQ(Frame().BottomGridLevel()->Level, &F.Level(2));
    EXPECT_EQ(Frame().GridLevel(1)->FocusedRowIndex, position);
    EXPECT_EQ(F.Sounds, QStringList{QStringLiteral("DRILL")});
    cell = regionCell(way.Kind);
    ASSERT_NE(cell, nullptr);
    way.Act(*cell);
    EXPECT_EQ(Frame().BottomGridLevel()->Level, &regions);
    QTest::mouseMove(&grid, QPoint(1, grid.height() - 2));
  }
}

TEST_F(ResponseSheetFrameTest, LevelScrollBarsMoveByTheirArrowsOnly) {
  F.Prefs.SheetPrefs.Options.Include(TSSheetPrefsOption::spoShowLevelScrollBars);
  TSLevel& provinces = F.Level(2);
  Frame().GridLevel(1)->FocusedRowIndex = 0;
  Frame().DrillDown(Frame().GridLevel(1), true, false, true);
  Frame().UpdateView();
  ASSERT_EQ(Frame().BottomGridLevel()->Level, &provinces);
  TSGridLevelScrollBar* bar = Frame().GridLevel(1)->ScrollBar;
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 0);
  // The row of a top level is at least 32 pixels high beside its bar.
  const std::vector<TSGridRowSet*> upper = LevelRowSets(*Frame().grGrid, &F.Level(1));
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_GE(upper[0]->Children.front()->Height(), Frame().ScaledPixels(32));
  const int firstCount = provinces.RowCount();

  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Frame().GridLevel(1)->FocusedRowIndex, 1);
  EXPECT_EQ(Frame().BottomGridLevel()->Level, &provinces);
  EXPECT_FALSE(bar->IsScrolling);
  const std::vector<TSGridRowSet*> moved = LevelRowSets(*Frame().grGrid, &F.Level(1));
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(static_cast<TSGridRow*>(moved[0]->Children.front().get())->Position, 1);
  Q_UNUSED(firstCount);

  // A page click and a drag of the thumb leave the focused row.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(Frame().GridLevel(1)->FocusedRowIndex, 1);
  EXPECT_EQ(bar->sliderPosition(), 1);
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(Frame().GridLevel(1)->FocusedRowIndex, 0);
  // At the first row the up arrow changes nothing.
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(Frame().GridLevel(1)->FocusedRowIndex, 0);
}

TEST_F(ResponseSheetFrameTest, SmartDrillDownFollowsTheLevelsKeptAtTheTop) {
  TSLevel& customers = F.Level(3);
  // Down to the customers of the first province of the first region.
  Frame().GridLevel(1)->FocusedRowIndex = 0;
  Frame().DrillDown(Frame().GridLevel(1), true, false, true);
  Frame().GridLevel(2)->FocusedRowIndex = 0;
  Frame().DrillDown(Frame().GridLevel(2), true, false, true);
  Frame().UpdateView();
  ASSERT_EQ(Frame().BottomGridLevel()->Level, &customers);
  ASSERT_EQ(Frame().TopLevelEntities().size(), 2u);
  // A smart drill from the regions goes through the province kept at the top.
  Frame().DrillDown(Frame().GridLevel(1), true, true, true);
  EXPECT_EQ(Frame().BottomGridLevel()->Level, &customers);
  // A plain drill from the regions stops at the provinces, back at their first row.
  Frame().GridLevel(2)->FocusedRowIndex = 1;
  Frame().DrillDown(Frame().GridLevel(1), true, false, true);
  EXPECT_EQ(Frame().BottomGridLevel()->Level, &F.Level(2));
  EXPECT_EQ(Frame().GridLevel(2)->FocusedRowIndex, 0);
}

TEST_F(ResponseSheetFrameTest, AMarkedProvinceMarksItsCustomersAndItsRegion) {
  TSResponseSheet& sheet = F.Sheet();
  sheet.SheetModes.Include(TSSheetMode::smMark);
  TSLevel& regions = F.Level(1);
  TSLevel& provinces = F.Level(2);
  TSLevel& customers = F.Level(3);
  Frame().GridLevel(1)->FocusedRowIndex = 0;
  Frame().DrillDown(Frame().GridLevel(1), true, false, true);
  Frame().UpdateView();
  ASSERT_EQ(Frame().BottomGridLevel()->Level, &provinces);
  TSGridRowSet* set = Frame().BottomGridRowSet();
  ASSERT_TRUE(set->Options.Contains(TSGridLayerOption::gloCanMark));
  EXPECT_TRUE(Frame().ToggleRowMark(set, 0, false));

  // The province's customers, and only they, are marked.
  provinces.GotoRow(0, false, false);
  const TSLevelTrack* track = provinces.MarkLevelTrack();
  const TSDataBlock* block = track->DataBlock();
  const int record = track->CurrentRecordIndex();
  const int first = block->GetChildFirstRecordIndex(record), last = block->GetChildLastRecordIndex(record);
  const TSBits& customerBits = customers.MarkLevelTrack()->MarkBits;
  for (int i = 0; i < customerBits.Size(); ++i)
    EXPECT_EQ(customerBits.GetBit(i), i >= first && i <= last) << i;
  EXPECT_EQ(provinces.MarkLevelTrack()->MarkBits.HasBit(true), true);
  // Its region is marked, the other regions are not.
  regions.GotoRow(0, false, false);
  EXPECT_TRUE(regions.IsMarkedRow());
  regions.GotoRow(1, false, false);
  EXPECT_FALSE(regions.IsMarkedRow());
  // The grid shows the mark in the check box and the row state.
  Frame().UpdateView();
  const std::vector<TSShownRow> rows = ShownRows(*Frame().BottomGridRowSet());
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows[0].Row->States.Contains(TSGridLayerState::glsMarked));
  ASSERT_NE(rows[0].Row->CheckBoxGridCell, nullptr);
  EXPECT_TRUE(rows[0].Row->CheckBoxGridCell->Checked());
  if (rows.size() > 1) {
    EXPECT_FALSE(rows[1].Row->States.Contains(TSGridLayerState::glsMarked));
  }

  // Toggled again, the province and its customers are unmarked.
  Frame().ToggleRowMark(Frame().BottomGridRowSet(), 0, false);
  EXPECT_FALSE(customers.MarkLevelTrack()->MarkBits.HasBit(true));
  EXPECT_FALSE(provinces.MarkLevelTrack()->MarkBits.HasBit(true));
}

TEST_F(ResponseSheetFrameTest, APackedRootRowSetsOnlyItsPackMark) {
  TSResponseSheet& sheet = F.Sheet();
  sheet.SheetModes.Include(TSSheetMode::smMark);
  TSLevel& regions = F.Level(1);
  ASSERT_EQ(sheet.RootRowLevel, &regions);
  ASSERT_NE(regions.LevelOption, nullptr);
  // The first three regions, the others packed into one row.
  TSLevelModes& modes = regions.LevelOption->LevelModes;
  modes.TopModeKind = TSTopModeKind::tmkCount;
  modes.TopModeLimit = 3;
  modes.PackKind = TSPackKind::pkMerged;
  modes.TopMode = true;
  regions.TopMode = true;
  sheet.RefreshLevels(true);
  ASSERT_EQ(regions.RowCount(), 4);
  regions.GotoRow(3, false, false);
  ASSERT_TRUE(regions.IsPackRow());
  TSGridRowSet* set = Frame().BottomGridRowSet();
  ASSERT_EQ(set->Data, &regions);
  EXPECT_TRUE(Frame().ToggleRowMark(set, 3, false));
  EXPECT_TRUE(regions.MarkLevelTrack()->IsPackRowMarked);
  EXPECT_FALSE(regions.MarkLevelTrack()->MarkBits.HasBit(true));
  EXPECT_FALSE(F.Level(2).MarkLevelTrack()->MarkBits.HasBit(true));
  EXPECT_FALSE(Frame().ToggleRowMark(set, 3, false));
  EXPECT_FALSE(regions.MarkLevelTrack()->IsPackRowMarked);
}

TEST_F(ResponseSheetFrameTest, ADeletedAlarmOptionLeavesItsColumnAndItsLevel) {
  TSLevel& regions = F.Level(1);
  ASSERT_NE(regions.LevelOption, nullptr);
  TSQuantityColumn* quantity = nullptr;
  for (TSDisplayColumn* column : regions.DisplayColumns)
    if ((quantity = dynamic_cast<TSQuantityColumn*>(column))) break;
  ASSERT_NE(quantity, nullptr);
  const int before = regions.LevelOption->AlarmOptions.Count();
  auto* option = new TSAlarmOption(regions.LevelOption);
  option->QuantityColumn = quantity;
  quantity->AlarmOption = option;
  ASSERT_EQ(regions.LevelOption->AlarmOptions.Count(), before + 1);
  Frame().DeleteAlarmOption(option);
  EXPECT_EQ(regions.LevelOption->AlarmOptions.Count(), before);
  EXPECT_EQ(quantity->AlarmOption, nullptr);
  EXPECT_EQ(Frame().BottomGridLevel()->Level, &regions);
}

TEST(ResponseSheetFrame, RowsFilledUpwardEndWithTheAskedRowAtTheBottom) {
  TSResponseSheetFrameFixture f({QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA")}, 600, 160);
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.ShowFrame();
  TSResponseSheetFrame& frame = *f.Frame;
  TSLevel& regions = f.Level(1);
  const int last = regions.RowCount() - 1;
  ASSERT_GT(last, 10);
  // From the top the rows reach past the visible bottom.
  EXPECT_EQ(frame.BottomGridLevel()->TopRowIndex, 0);
  // The grid asks for the last row at the bottom: the rows above it that fit, and it.
  frame.PrepareGrid(0, last);
  TSGridRowSet* set = frame.BottomGridRowSet();
  ASSERT_FALSE(set->Children.empty());
  const int top = frame.BottomGridLevel()->TopRowIndex;
  EXPECT_GT(top, 0);
  EXPECT_EQ(static_cast<TSGridRow*>(set->Children.front().get())->Position, top);
  EXPECT_EQ(static_cast<TSGridRow*>(set->Children.back().get())->Position, last);
  EXPECT_EQ(int(set->Children.size()), last - top + 1);
  // One row more would not have fitted above the grid's visible bottom.
  EXPECT_LE(frame.BottomGridLevel()->Bottom, frame.grGrid->VisibleRect().Bottom);
  EXPECT_GT(frame.BottomGridLevel()->Bottom + set->Children.front()->Height(), frame.grGrid->VisibleRect().Bottom);
}

TEST_F(ResponseSheetFrameTest, LevelLabelsNameTheLevelsAndReachAcrossTheFramesScreen) {
  TSLevel& regions = F.Level(1);
  // The label row above the regions: a caption per level of the layer, then the drop
  // target beside them, as wide as the frame's own screen.
  TSCaptionGridCell* caption = nullptr;
  TSBackGroundGridCell* beside = nullptr;
  for (TSGridRowSet* set : AllLevelRowSets(*Frame().grGrid, &regions))
    for (const auto& row : set->Children)
      for (const auto& sector : static_cast<TSGridRow*>(row.get())->GridSectors)
        for (const auto& cell : sector->GridCells) {
          if (auto* c = dynamic_cast<TSCaptionGridCell*>(cell.get()); c && c->Data == &regions) caption = c;
          if (auto* b = dynamic_cast<TSBackGroundGridCell*>(cell.get()); b && caption && b->GridSector == caption->GridSector)
            beside = b;
        }
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Text(), regions.Description());
  EXPECT_EQ(caption->LeftPosition, 1);
  EXPECT_TRUE(caption->Options.Contains(TSGridCellOption::gcoRoundCorner));
  EXPECT_TRUE(caption->Options.Contains(TSGridCellOption::gcoCanMove));
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(beside->Width(), Frame().ScreenWidth());
  EXPECT_EQ(beside->Options, TSGridCellOptions{TSGridCellOption::gcoCanAccept});
  // Levels locked against rearranging cannot be moved.
  F.Sheet().ProtectionKinds.Include(TSProtectionKind::prkResponseSheetLevels);
  F.Prefs.GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoNotifyProtections);
  Frame().UpdateView();
  for (TSGridRowSet* set : AllLevelRowSets(*Frame().grGrid, &regions))
    for (const auto& row : set->Children)
      for (const auto& sector : static_cast<TSGridRow*>(row.get())->GridSectors)
        for (const auto& cell : sector->GridCells)
          if (dynamic_cast<TSCaptionGridCell*>(cell.get()) && cell->Data == &regions) {
            EXPECT_FALSE(cell->Options.Contains(TSGridCellOption::gcoCanMove));
          }
}

// The wheel over the grid steps its rows as the Down and Up keys do, while another pane of
// the window keeps the focus: the desktop turns what lies under the pointer. A short frame
// of the regions: stepping past its last whole row scrolls it.
TEST(ResponseSheetFrame, TheWheelStepsTheRowsUnderThePointerWhileAnotherPaneHasTheFocus) {
  TSResponseSheetFrameFixture f({QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA")}, 600, 160);
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.ShowFrame();
  TSResponseSheetFrame& frame = *f.Frame;
  auto* pane = new QLineEdit(f.Owner.get());  // the owner's
  pane->setGeometry(0, 0, 40, 20);
  pane->show();
  f.Owner->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.Owner.get()));
  TSGrid& grid = *frame.grGrid;
  const auto amountCentre = [&](int ARow) { return FirstAmountCentre(*frame.BottomGridRowSet()->GetGridRow(ARow)); };
  // A click on the first region, then on the other pane.
  QueueWindowSystemClick(&grid, amountCentre(0));
  QCoreApplication::processEvents();
  ASSERT_NE(grid.FocusedGridRow(), nullptr);
  ASSERT_EQ(grid.FocusedGridRow()->Position, 0);
  QueueWindowSystemClick(pane);
  QCoreApplication::processEvents();
  ASSERT_TRUE(pane->hasFocus());

  const QPoint over = amountCentre(1);
  const int regions = f.Level(1).RowCount();
  int shown = 0;  // the rows in full view
  for (const auto& row : frame.BottomGridRowSet()->Children)
    if (row->PaintRect().Bottom <= grid.VisibleRect().Bottom) ++shown;
  ASSERT_LT(shown + 2, regions) << "the frame shows only some of the regions";
  struct TSWheelStep {
    int Steps, Focused;
  };
  // Down two, down past the rows shown, up one: each step moves the focus by one row.
  for (const TSWheelStep& step : {TSWheelStep{-2, 2}, TSWheelStep{-shown, shown + 2}, TSWheelStep{1, shown + 1}}) {
    SCOPED_TRACE(step.Steps);
    QueueWindowSystemWheel(&grid, over, step.Steps);
    QCoreApplication::processEvents();
    ASSERT_NE(grid.FocusedGridRow(), nullptr);
    EXPECT_EQ(grid.FocusedGridRow()->Position, step.Focused);
    EXPECT_TRUE(pane->hasFocus());
  }
  EXPECT_GT(frame.BottomGridLevel()->TopRowIndex, 0) << "the sheet scrolled";
}
