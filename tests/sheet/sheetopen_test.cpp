// Opening a sheet over a stack: its levels, layers and options in their order, closing and
// reopening, the read protocol, the layers' largest row counts, filters made from cells
// and marks that survive a reopen.
#include <gtest/gtest.h>

#include "foundation/datatable.h"
#include "query/marksbuffer.h"
#include "opensheetfixture.h"
#include "query/fetcher.h"
#include "sheetfixture.h"
#include "repository/filter.h"
#include "repositoryfixture.h"

namespace ulmaro::test {
namespace {

TEST(SheetOpen, LevelsLayersAndOptionsOfANewSheet) {
  TSOpenSheet s(FourMasters());
  ASSERT_TRUE(s.Loaded);
  ASSERT_TRUE(s.Open());
  TSSheet& sheet = *s.Sheet;
  ASSERT_EQ(sheet.Levels.size(), 3u);
  EXPECT_EQ(s.Level(0)->LevelKind, TSLevelKind::lvTotal);
  EXPECT_EQ(s.Level(1)->LevelKind, TSLevelKind::lvMaster);
  EXPECT_EQ(s.Level(2)->LevelKind, TSLevelKind::lvDetail);
  // With totals the root is level 1 and the totals level is its parent.
  EXPECT_EQ(sheet.RootLevelId, 1);
  EXPECT_EQ(sheet.TotalsLevel(), s.Level(0));
  EXPECT_EQ(sheet.RootRowLevel, s.Level(1));
  EXPECT_EQ(sheet.BottomLevel, s.Level(1));
  ASSERT_EQ(sheet.Layers.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.Level(i)->Layer, sheet.Layers[std::size_t(i)].get());
    EXPECT_EQ(s.Level(i)->LeftLevel, s.Level(i));
    EXPECT_EQ(s.Level(i)->RightLevel, s.Level(i));
  }
  EXPECT_EQ(s.Level(1)->UpLevel, s.Level(0));
  EXPECT_EQ(s.Level(1)->DownLevel, s.Level(2));
  EXPECT_EQ(s.Level(2)->DownLevel, nullptr);
  // Every level got a new option, and each level below the totals one ascending sort on
  // its item column.
  EXPECT_EQ(sheet.SheetCustomization->LevelOptions.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.Level(i)->LevelOption->OptionFlags.Contains(TSOptionFlag::ofNew));
  EXPECT_EQ(s.Level(0)->LevelOption->SortOptions.Count(), 0);
  for (int i = 1; i < 3; ++i) {
    TSLevelOption* option = s.Level(i)->LevelOption;
    ASSERT_EQ(option->SortOptions.Count(), 1);
    auto* sort = static_cast<TSSortOption*>(option->SortOptions[0]);
    EXPECT_EQ(sort->DisplayColumn, s.Level(i)->ItemColumn);
    EXPECT_EQ(sort->SortOrder, TSSortOrder::soAscending);
  }
  EXPECT_FALSE(sheet.States.Contains(TSObjectState::osModified));
}

TEST(SheetOpen, ClosingAndReopeningKeepsTheOptionsAndPrunesTheUnused) {
  TSOpenSheet s(FourMasters());
  ASSERT_TRUE(s.Open());
  TSSheet& sheet = *s.Sheet;
  // An option of a level the stack does not show, and a sort whose column is gone.
  TSTestLevel other;
  sheet.AcquireLevelOption(&other);
  TSLevelOption* master = s.Level(1)->LevelOption;
  master->LevelModes.TopModeKind = TSTopModeKind::tmkCount;
  auto* orphan = new TSSortOption(master);
  orphan->BandKind = TSBandKind::bkData;
  orphan->SortOrder = TSSortOrder::soDescending;
  sheet.Close();
  EXPECT_TRUE(sheet.Levels.empty());
  EXPECT_TRUE(sheet.Bands.empty());
  EXPECT_EQ(sheet.DataStack, nullptr);

  ASSERT_TRUE(s.Open());
  EXPECT_EQ(sheet.SheetCustomization->LevelOptions.Count(), 3);
  EXPECT_EQ(s.Level(1)->LevelOption, master);
  EXPECT_FALSE(master->OptionFlags.Contains(TSOptionFlag::ofNew));
  // The orphan sort went, with the top mode; the item sort stayed, on the new column.
  ASSERT_EQ(master->SortOptions.Count(), 1);
  EXPECT_EQ(static_cast<TSSortOption*>(master->SortOptions[0])->DisplayColumn, s.Level(1)->ItemColumn);
  EXPECT_EQ(master->LevelModes.TopModeKind, TSTopModeKind::tmkAll);
  EXPECT_FALSE(s.Level(1)->TopMode);
}

TEST(SheetOpen, SideModeLevelsShareALayerWithTheLevelAfterThem) {
  TSOpenSheet s(FourMasters());
  ASSERT_TRUE(s.Open());
  s.Level(1)->LevelOption->LevelModes.SideMode = true;
  s.Sheet->Close();
  ASSERT_TRUE(s.Open());
  TSSheet& sheet = *s.Sheet;
  ASSERT_EQ(sheet.Layers.size(), 2u);
  EXPECT_EQ(sheet.Layers[1]->Levels, (std::vector<TSLevel*>{s.Level(1), s.Level(2)}));
  EXPECT_TRUE(s.Level(1)->IsSideLeftLevel);
  EXPECT_FALSE(s.Level(2)->IsSideLeftLevel);
  EXPECT_TRUE(s.Level(2)->IsSideRightLevel);
  EXPECT_EQ(s.Level(1)->RightLevel, s.Level(2));
  EXPECT_EQ(s.Level(2)->LeftLevel, s.Level(1));
  EXPECT_EQ(s.Level(2)->UpLevel, s.Level(0));
  EXPECT_EQ(s.Level(0)->DownLevel, s.Level(2));
  EXPECT_EQ(sheet.BottomLevel, s.Level(2));
}

TEST(SheetOpen, ReadingRestoresEachLayersRowAndCountsTheLargestLayer) {
  TSOpenSheet s(FourMasters());
  ASSERT_TRUE(s.Open());
  TSSheet& sheet = *s.Sheet;
  sheet.LinkDisplays();
  TSLevel* master = s.Level(1);
  EXPECT_EQ(master->RowCount(), 4);
  master->GotoRow(2, false, false);
  master->SynchronizeChildLevel(true);
  EXPECT_EQ(s.KeyText(1), QStringLiteral("3"));
  sheet.BottomLevel = s.Level(2);
  sheet.BeginRead(TSReadMode::rmAllLevels, nullptr);
  master->GotoRow(0, false, false);
  sheet.EndRead();
  EXPECT_EQ(master->CurrentRowIndex(), 2);
  EXPECT_EQ(s.KeyText(1), QStringLiteral("3"));
  // Masters hold 3, 1, 3 and 1 details: the detail layer's largest count is 3.
  EXPECT_EQ(sheet.GetMaxRowCount(sheet.Layers[2].get()), 3);
  EXPECT_EQ(master->CurrentRowIndex(), 2);
  EXPECT_EQ(sheet.GetMaxRowCount(sheet.Layers[1].get()), 4);

  TSLayer* root = nullptr;
  TSLayer* body = nullptr;
  bool markedOnly = true;
  sheet.GetReadParams(TSReadMode::rmAllLevels, {TSReadOption::roMarkedOnly}, root, body, markedOnly);
  EXPECT_EQ(root, sheet.Layers[1].get());
  EXPECT_EQ(body, sheet.Layers[2].get());
  EXPECT_FALSE(markedOnly);  // the sheet is not marked
}

TEST(SheetOpen, AFilterFromACellHoldsTheKeysOfItsRows) {
  TSOpenSheet s(FourMasters());
  ASSERT_TRUE(s.Open());
  TSSheet& sheet = *s.Sheet;
  sheet.LinkDisplays();
  // A level cell: every master, the null key among them.
  TSSheetFilterCell levelCell;
  levelCell.Level = s.Level(1);
  auto all = sheet.CreateFilter(levelCell);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->FilterOperator, TSFilterOperator::foEqual);
  EXPECT_FALSE(all->AllowNulls);
  EXPECT_EQ(all->GetValue(), s.Master.GetValue());
  EXPECT_EQ(all->GetItemCount(), 4);
  // A code cell that stands for one item: the focused row's key only.
  TSSheetFilterCell codeCell;
  codeCell.SheetObject = s.Level(1)->ItemColumn;
  codeCell.IsItem = true;
  codeCell.FocusedRow = 1;
  auto one = sheet.CreateFilter(codeCell);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->GetItemCount(), 1);
  bool isNull = true;
  EXPECT_EQ(one->AsNumber(0, 0, isNull), 2);
  EXPECT_FALSE(isNull);
}

TEST(SheetOpen, MarksSavedOnCloseComeBackAfterTheLevelsAreRebuilt) {
  TSOpenSheet s(FourMasters());
  ASSERT_TRUE(s.Open());
  TSSheet& sheet = *s.Sheet;
  sheet.LinkDisplays();
  // Masters 1 and 3 marked.
  s.Level(1)->LevelTrack->MarkBits.SetBit(0, true);
  s.Level(1)->LevelTrack->MarkBits.SetBit(2, true);
  sheet.SetIsMarked(true);
  sheet.MarksBuffer->SetState(TSObjectState::osModified, true);
  sheet.Close();
  ASSERT_NE(sheet.MarksBuffer->RootMark(), nullptr);
  ASSERT_TRUE(s.Open());
  EXPECT_FALSE(s.Level(1)->LevelTrack->MarkBits.GetBit(0));
  sheet.LinkDisplays();
  EXPECT_TRUE(sheet.IsMarked);
  EXPECT_TRUE(s.Level(1)->LevelTrack->MarkBits.GetBit(0));
  EXPECT_FALSE(s.Level(1)->LevelTrack->MarkBits.GetBit(1));
  EXPECT_TRUE(s.Level(1)->LevelTrack->MarkBits.GetBit(2));
  // Unmarking the sheet erases every mark.
  sheet.SetIsMarked(false);
  EXPECT_FALSE(s.Level(1)->LevelTrack->MarkBits.GetBit(0));
  EXPECT_FALSE(s.Level(1)->LevelTrack->MarkBits.GetBit(2));
}


// Many masters with one detail each, so that a partial scan stops before the end.
std::vector<TSLevelRow> ManyMasters(int ACount) {
  std::vector<TSLevelRow> rows;
  for (int m = 1; m <= ACount; ++m) rows.push_back({double(m), QStringLiteral("d"), double(m % 2 ? m : -m)});
  return rows;
}

TEST(SheetOpen, DisplayMinMaxScansFortyOneRowsOrAll) {
  TSOpenSheet s(ManyMasters(60));
  ASSERT_TRUE(s.Open());
  TSSheet& sheet = *s.Sheet;
  sheet.LinkDisplays();
  TSTaggedFormatter formatter(QStringLiteral("#"));
  for (TSQuantityDisplay* q : s.Sheet->Quantities) {
    q->AcquireFetcher();
    q->Fetcher->DataFormatter = &formatter;
  }
  const auto range = [&](int ALevel) {
    auto* fetcher = static_cast<TSTextExtentFetcher*>(s.Sheet->Quantities[std::size_t(ALevel)]->Fetcher.get());
    return std::pair{fetcher->MinDouble, fetcher->MaxDouble};
  };
  // Masters in key order: 1, -2, 3, … ; a partial scan reads masters 1 to 41 only, and
  // never the detail level below the root row level.
  sheet.CalcDisplayMinMaxDoubles(TSDisplayFlag::dfPartialScan);
  EXPECT_EQ(range(1), (std::pair{-40.0, 41.0}));
  EXPECT_EQ(range(2), (std::pair{0.0, 0.0}));
  EXPECT_TRUE(s.Sheet->Quantities[1]->DisplayFlags.Contains(TSDisplayFlag::dfPartialScan));
  // The totals level holds the sum over all masters: -30.
  EXPECT_EQ(range(0), (std::pair{-30.0, 0.0}));
  sheet.CalcDisplayMinMaxDoubles(TSDisplayFlag::dfFullScan);
  EXPECT_EQ(range(1), (std::pair{-60.0, 59.0}));
  EXPECT_EQ(range(2), (std::pair{-60.0, 59.0}));
  // Scanned in full once, never again.
  s.Sheet->Quantities[1]->Fetcher->DataFormatter = &formatter;
  static_cast<TSTextExtentFetcher*>(s.Sheet->Quantities[1]->Fetcher.get())->MaxDouble = 1000;
  sheet.CalcDisplayMinMaxDoubles(TSDisplayFlag::dfFullScan);
  EXPECT_EQ(range(1).second, 1000.0);
}


TEST(SheetOpen, SortCommandsReplaceOrJoinTheLevelsSorts) {
  TSOpenSheet s(FourMasters());
  ASSERT_TRUE(s.Open());
  TSSheet& sheet = *s.Sheet;
  sheet.LinkDisplays();
  TSLevel* master = s.Level(1);
  TSListOf<TSSortOption>& sorts = master->LevelOption->SortOptions;
  TSDisplayColumn* amount = s.Sheet->QuantityColumns[1];
  const auto orders = [&] {
    QStringList list;
    for (TSSortOption* sort : sorts)
      list << (sort->DisplayColumn == amount ? QStringLiteral("amount ") : QStringLiteral("item "))
                  + EnumName(sort->SortOrder);
    return list.join(u", ");
  };
  // Without Shift a new sort replaces the level's.
  sheet.UpdateSort(master, 0, amount, TSSortOrder::soDescending, false);
  EXPECT_EQ(orders(), QStringLiteral("amount soDescending"));
  // With Shift it joins them; on a sorted column it changes only that sort.
  sheet.UpdateSort(master, 0, master->ItemColumn, TSSortOrder::soAscending, true);
  EXPECT_EQ(orders(), QStringLiteral("amount soDescending, item soAscending"));
  sheet.UpdateSort(master, 0, amount, TSSortOrder::soAscending, true);
  EXPECT_EQ(orders(), QStringLiteral("amount soAscending, item soAscending"));
  // No order removes the column's sort.
  sheet.UpdateSort(master, 0, amount, TSSortOrder::soNone, false);
  EXPECT_EQ(orders(), QStringLiteral("item soAscending"));
  // Sorting again shows the masters by their sums: 2 (20), 1 (7), 3 (4), null.
  sheet.UpdateSort(master, 0, amount, TSSortOrder::soDescending, false);
  sheet.SortLevel(master, 2);
  QStringList keys;
  for (int r = 0; r < master->RowCount(); ++r) {
    master->GotoRow(r, false, false);
    keys << s.KeyText(1);
  }
  EXPECT_EQ(keys.join(u' '), QStringLiteral("2 1 3 4"));
}

TEST(SheetOpen, MarksTravelWithTheSheetsRecords) {
  TSOpenSheet s(FourMasters());
  ASSERT_TRUE(s.Open());
  s.Sheet->LinkDisplays();
  s.Level(1)->LevelTrack->MarkBits.SetBit(1, true);
  s.Sheet->SetIsMarked(true);
  s.Sheet->MarksBuffer->SetState(TSObjectState::osModified, true);
  s.Sheet->Close();
  const auto image = s.Sheet->CopyToClipboardFile();

  TSOpenSheet again(FourMasters());
  auto reread = Reread(*image);
  ASSERT_TRUE(again.Sheet->ReadFromTagFile(*reread));
  EXPECT_TRUE(again.Sheet->IsMarked);
  ASSERT_TRUE(again.Open());
  again.Sheet->LinkDisplays();
  EXPECT_TRUE(again.Sheet->IsMarked);
  EXPECT_FALSE(again.Level(1)->LevelTrack->MarkBits.GetBit(0));
  EXPECT_TRUE(again.Level(1)->LevelTrack->MarkBits.GetBit(1));
}


// The percentage display of a block's quantity, made with its statistics.
TSStatDisplay* PercDisplayOf(TSDataBlock* ABlock, TSQuantityDisplay* AMain) {
  ABlock->CreateStatDisplays(AMain);
  for (const auto& item : ABlock->Displays)
    if (auto* stat = dynamic_cast<TSStatDisplay*>(static_cast<TSDisplay*>(item.get()));
        stat && stat->Kind == TSDisplayKind::dkPerc && stat->MainDisplay == AMain)
      return stat;
  return nullptr;
}

TEST(SheetOpen, APercentageDividesByTheTotalOfItsUpLevel) {
  for (const bool side : {false, true}) {
    SCOPED_TRACE(side ? "side mode" : "one level per layer");
    TSOpenSheet s(FourMasters());
    ASSERT_TRUE(s.Open());
    if (side) {
      s.Level(1)->LevelOption->LevelModes.SideMode = true;
      s.Sheet->Close();
      ASSERT_TRUE(s.Open());
    }
    const auto& q = s.Sheet->Quantities;
    TSStatDisplay* master = PercDisplayOf(s.Stack->DataBlock(1), q[1]);
    TSStatDisplay* detail = PercDisplayOf(s.Stack->DataBlock(2), q[2]);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(detail, nullptr);
    s.Sheet->LinkDisplays();
    EXPECT_EQ(master->SumDisplay, q[0]);
    // Beside its master the detail's up level is the totals level.
    EXPECT_EQ(detail->SumDisplay, side ? q[0] : q[1]);
  }
}

}  // namespace
}  // namespace ulmaro::test
