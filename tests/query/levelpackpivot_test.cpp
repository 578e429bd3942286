// The pack pivot column: a sheet in pivot mode whose pivot level (the masters, in top
// mode with a merged pack) shows its first two columns and packs the rest; the row level
// (the details) reads its cells through a pivot auxiliary level, and its data band's
// pack sums each row over the packed columns, once per row.
#include <gtest/gtest.h>

#include <map>

#include "packfixture.h"

using namespace ulmaro::test;

namespace {

struct TSPivotFact {
  int Column;  // the pivot level's key
  int Row;     // the row level's key
  double Value;
};

// Main stack: total > column > row; auxiliary stack: total > row.
struct TSPivotSheet {
  explicit TSPivotSheet(const std::vector<TSPivotFact>& AFacts)
      : ColumnEntity(TSDataType::dtInteger), RowEntity(TSDataType::dtInteger), Value(TSValueStates{TSValueState::vsSummable}) {
    InstallDisplays();
    Main = Build({&ColumnEntity, &RowEntity}, MainEngine, MainEngineData, AFacts, true);
    Aux = Build({&RowEntity}, AuxEngine, AuxEngineData, AFacts, false);
    // Sheet levels: the total, the pivot level, the row level.
    for (int b = 0; b < 3; ++b) {
      TSLevel* level = Sheet.AddLevel();
      Link(level, Main.Stack->DataBlock(b));
      TSLayer* layer = Sheet.AddLayer();
      layer->Levels = {level};
      level->Layer = layer;
    }
    AuxLevel = std::make_unique<TSLevel>(&Sheet);
    Link(AuxLevel.get(), Aux.Stack->DataBlock(1));
    AuxLevel->IsPivotAuxLevel = true;
    AuxLevel->SheetLevel = Level(2);
    AuxLevel->Layer = Level(2)->Layer;
    Level(2)->PivotAuxMode = true;
    Level(2)->PivotAuxLevel = AuxLevel.get();
    Level(1)->IsPivotLevel = true;
    Sheet.PivotLevel = Level(1);
    Sheet.RootRowLevel = Level(2);
    Sheet.SheetModes.Include(TSSheetMode::smPivot);
    TSSection* section = Sheet.CreateSection(Sheet.CreateBand(TSBandKind::bkItem), TSSectionKind::sckItem, 0,
                                             TSIntervalKind::ikRequest, 0);
    TSSlice* sums = Sheet.CreateSlice(section, TSSliceKind::slkQuantity, &Value);
    TSDisplayColumn* columnSums = Sheet.CreateDisplayColumn(sums, sums->Sector(1), Main.Sums[1], false);
    CellSums = Sheet.CreateDisplayColumn(sums, sums->Sector(2), Main.Sums[2], false);
    Sheet.CreateSortOption(Level(1)->LevelOption, 0, columnSums, TSSortOrder::soDescending);
    // The pivot level's first two columns, the rest packed.
    TSLevelModes& modes = Level(1)->LevelOption->LevelModes;
    modes.TopMode = true;
    modes.TopModeKind = TSTopModeKind::tmkCount;
    modes.TopModeLimit = 2;
    modes.PackKind = TSPackKind::pkMerged;
    Level(1)->TopMode = true;
    // The response sheet's pack of the cells' sum in the row level's data band.
    TSLevelBuffer* buffer = Level(2)->GetLevelBuffer(TSBandKind::bkData);
    buffer->Packs.push_back(std::make_unique<TSPack>());
    Pack = buffer->Packs.back().get();
    Pack->Display = Main.Sums[2];
    Pack->RowAggregationKind = Pack->PivotAggregationKind = TSAggregationKind::dakSum;
    Main.Sums[2]->Fetcher->SetPack(Pack);
  }
  ~TSPivotSheet() { SetDataBlockDisplayFactory(nullptr); }

  struct TSBuilt {
    std::unique_ptr<TSDataStack> Stack;
    std::vector<TSQuantityDisplay*> Sums;
    bool Loaded = false;
  };
  TSBuilt Build(const std::vector<TSLevelEntity*>& AEntities, TSMemoryEngine& AEngine, TSDataEngine& ADataEngine,
                const std::vector<TSPivotFact>& AFacts, bool AWithColumns) {
    TSStackBuilder builder(ADataEngine, AEntities, true);
    TSBuiltMeasure sum = builder.AddMeasure(TSFunctionKind::fkSum);
    TSBuilt built;
    built.Stack = std::move(builder.Stack);
    ADataEngine.DataStack = built.Stack.get();
    std::map<std::pair<int, int>, double> groups;
    for (const TSPivotFact& f : AFacts) groups[{AWithColumns ? f.Column : 0, f.Row}] += f.Value;
    for (std::size_t k = 0; k < AEntities.size(); ++k) AEngine.AddColumn(TSDataType::dtInteger);
    AEngine.AddColumn(TSDataType::dtDouble);
    for (const auto& [key, value] : groups) {
      int c = 0;
      if (AWithColumns) AEngine.Add(c++, key.first);
      AEngine.Add(c++, key.second);
      AEngine.Add(c, value);
    }
    AEngine.Start();
    built.Loaded = built.Stack->Load(&AEngine);
    for (int b = 0; b < built.Stack->DataBlockCount(); ++b) {
      TSDataBlock* block = built.Stack->DataBlock(b);
      auto* d = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(sum.Cells[std::size_t(b)]));
      d->SetValue(&Value);
      d->SetAggregationKind(sum.Cells[std::size_t(b)]->AggregationKind);
      built.Sums.push_back(d);
      if (b > 0) {
        auto* key = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
        key->SetColumnKind(TSColumnKind::ckCode);
        block->KeyDisplay = key;
      }
    }
    return built;
  }
  void Link(TSLevel* ALevel, TSDataBlock* ABlock) {
    ALevel->LevelTrack->SetDataBlock(ABlock);
    ABlock->Level = ALevel;
    ALevel->LevelKind = ABlock->LevelKind;
    ALevel->LeftLevel = ALevel->RightLevel = ALevel;
    Options.push_back(std::make_unique<TSLevelOption>());
    Options.back()->LevelEntity = ABlock->LevelEntity;
    ALevel->LevelOption = Options.back().get();
  }
  TSLevel* Level(int AId) const { return Sheet.Levels[std::size_t(AId)].get(); }
  void Refresh() {
    Aux.Stack->DataBlock(0)->GotoRecord(0, true);
    Sheet.RefreshLevels(true);
  }
  TSTestLevel ColumnEntity, RowEntity;
  TSTestQuantityValue Value;
  TSDataEngine MainEngineData, AuxEngineData;
  TSMemoryEngine MainEngine, AuxEngine;
  TSBuilt Main, Aux;
  std::unique_ptr<TSLevel> AuxLevel;
  std::vector<std::unique_ptr<TSLevelOption>> Options;
  TSSheet Sheet;
  TSPack* Pack = nullptr;
  TSDisplayColumn* CellSums = nullptr;
};

}  // namespace

TEST(LevelPackPivotTest, PackPivotSumsThePackedColumnsOncePerRow) {
  // Column sums: 1 → 60, 2 → 45, 3 → 20, 4 → 12, 5 → 3; columns 3 to 5 are packed.
  const std::vector<TSPivotFact> facts = {{1, 1, 10}, {1, 2, 20}, {1, 3, 30}, {2, 1, 40}, {2, 3, 5},
                                          {3, 1, 7},  {3, 2, 13}, {4, 2, 12}, {5, 1, 1},  {5, 3, 2}};
  TSPivotSheet s(facts);
  ASSERT_TRUE(s.Main.Loaded && s.Aux.Loaded);
  s.Refresh();
  TSLevel* pivot = s.Level(1);
  TSLevel* rows = s.Level(2);
  ASSERT_EQ(pivot->TopModeRowCount(), 2);
  ASSERT_EQ(pivot->RowCount(), 3) << "two columns and the pack";
  ASSERT_EQ(rows->RowCount(), 3);
  std::map<int, double> packed;  // by row key, over columns 3 to 5
  for (const TSPivotFact& f : facts)
    if (f.Column >= 3) packed[f.Row] += f.Value;
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 0; r < rows->RowCount(); ++r) {
      rows->GotoRow(r, false, false);
      const int rowKey = TSPackSheet::IntegerKeyOf(s.Aux.Stack->DataBlock(1));
      rows->GotoPivot(TSBandKind::bkData, 2, false);
      EXPECT_TRUE(rows->IsPackPivot());
      TSDisplay* cell = s.Main.Sums[2];
      cell->Fetch(false, true, true);
      ASSERT_TRUE(cell->CanRead()) << "row " << rowKey;
      EXPECT_EQ(cell->AsDouble(), packed[rowKey]) << "row " << rowKey;
      // An ordinary column shows the row's own cell again.
      rows->GotoPivot(TSBandKind::bkData, 0, false);
      EXPECT_FALSE(rows->IsPackPivot());
    }
    // The second pass reads every row's pack pivot from the cache.
    EXPECT_EQ(rows->GetLevelBuffer(TSBandKind::bkData)->PivotPackRowCount(), 3) << "pass " << pass;
  }
}

// Rows sorted by the pack pivot column: its keys are the packed columns' sums per row.
TEST(LevelPackPivotTest, RowsSortByThePackPivot) {
  const std::vector<TSPivotFact> facts = {{1, 1, 100}, {1, 2, 90}, {1, 3, 80}, {2, 1, 70}, {2, 2, 60},
                                          {3, 1, 1},   {3, 2, 30}, {4, 3, 12}, {5, 1, 3},  {5, 2, 2}};
  TSPivotSheet s(facts);
  TSSortOption* option =
      s.Sheet.CreateSortOption(s.Level(2)->LevelOption, -1, s.CellSums, TSSortOrder::soDescending);
  ASSERT_NE(option, nullptr);
  option->BandKind = TSBandKind::bkData;  // a value of a pivot column, with no stored key
  s.Refresh();
  ASSERT_TRUE(option->IsPackPivot);
  EXPECT_EQ(option->PivotIndex, 2);
  TSLevel* rows = s.Level(2);
  // Packed columns 3 to 5: row 1 → 4, row 2 → 32, row 3 → 12.
  std::vector<int> order;
  for (int r = 0; r < rows->RowCount(); ++r) {
    rows->GotoRow(r, false, false);
    order.push_back(TSPackSheet::IntegerKeyOf(s.Aux.Stack->DataBlock(1)));
  }
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
}
