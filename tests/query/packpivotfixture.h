// A sheet in pivot mode whose pivot level (the masters, in top mode with a merged pack)
// shows its first columns and packs the rest; the row level (the details) reads its cells
// through a pivot auxiliary level, and its data band's pack sums each row over the packed
// columns.
#pragma once

#include <map>

#include "packfixture.h"

namespace ulmaro::test {

struct TSPivotFact {
  int Column;  // the pivot level's key
  int Row;     // the row level's key
  double Value;
};

// Main stack: total > column > row; auxiliary stack: total > row.
struct TSPivotSheet {
  explicit TSPivotSheet(const std::vector<TSPivotFact>& AFacts, int AShownColumns = 2)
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
    // The pivot level's first columns, the rest packed.
    TSLevelModes& modes = Level(1)->LevelOption->LevelModes;
    modes.TopMode = true;
    modes.TopModeKind = TSTopModeKind::tmkCount;
    modes.TopModeLimit = AShownColumns;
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

}  // namespace ulmaro::test
