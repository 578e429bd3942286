// A sheet over a loaded stack for packs and progressive values: a total block, a master
// level and a detail level of integer keys, and three measures (a sum, a weighted
// average and a distinct count of the detail keys), each shown at every level. The
// master level is sorted by its sum; tests give it a top mode and the packs that the
// response sheet would give its level buffer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "data/pile.h"
#include "displayfixture.h"
#include "levelfixture.h"
#include "query/band.h"
#include "query/column.h"
#include "query/level.h"
#include "query/levelbuffer.h"
#include "query/pack.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"

namespace ulmaro::test {

// One fact row: the keys, the summed value and the averaged value (NaN: null).
struct TSPackFact {
  int Master;
  int Detail;
  double Sum;
  double Avg;
};

struct TSPackSheet {
  enum Measure { mSum, mAvg, mDistinct };

  explicit TSPackSheet(const std::vector<TSPackFact>& AFacts) : Master(TSDataType::dtInteger), Detail(TSDataType::dtInteger) {
    InstallDisplays();
    TSStackBuilder builder(DataEngine, {&Master, &Detail}, true);
    builder.AddMeasure(TSFunctionKind::fkSum);
    builder.AddMeasure(TSFunctionKind::fkAvg);
    TSDataBlock* scalar = builder.Stack->DataBlock(2);
    // Above the detail the distinct count is its pile's result, written when a record closes.
    for (TSDataCell* cell : builder.AddMeasure(TSFunctionKind::fkCountDistinct, scalar).Cells)
      if (cell->DataBlock != scalar) cell->AggregationKind = TSAggregationKind::dakNone;
    Measures = builder.Measures;
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    // The grouped select: one row per (master, detail) with SUM, COUNT and AVG, and 1
    // for the distinct count of the detail key inside its own group.
    std::map<std::pair<int, int>, std::vector<const TSPackFact*>> groups;
    for (const TSPackFact& fact : AFacts) groups[{fact.Master, fact.Detail}].push_back(&fact);
    Engine.AddColumn(TSDataType::dtInteger);
    Engine.AddColumn(TSDataType::dtInteger);
    for (int c = 0; c < 4; ++c) Engine.AddColumn(TSDataType::dtDouble);
    Engine.Reserve(groups.size());
    for (const auto& [key, facts] : groups) {
      double sum = 0, avgSum = 0;
      int count = 0;
      bool sumNull = true;
      for (const TSPackFact* fact : facts) {
        if (!std::isnan(fact->Sum)) sum += fact->Sum, sumNull = false;
        if (!std::isnan(fact->Avg)) avgSum += fact->Avg, ++count;
      }
      Engine.Add(0, key.first);
      Engine.Add(1, key.second);
      Engine.Add(2, sum, sumNull);
      Engine.Add(3, count);
      Engine.Add(4, count ? avgSum / count : 0, count == 0);
      Engine.Add(5, 1);
    }
    Engine.Start();
    Loaded = Stack->Load(&Engine);
    for (int m = 0; m < 3; ++m)
      Values.push_back(std::make_unique<TSTestQuantityValue>(
          TSValueStates{TSValueState::vsSummable, TSValueState::vsCompareAbs, TSValueState::vsComparePerc},
          m == mSum ? TSFunctionKind::fkSum
                                                   : m == mAvg ? TSFunctionKind::fkAvg
                                                               : TSFunctionKind::fkCountDistinct));
    for (int b = 0; b < 3; ++b) {
      TSDataBlock* block = Stack->DataBlock(b);
      for (int m = 0; m < 3; ++m) {
        TSDataCell* cell = Measures[std::size_t(m)].Cells[std::size_t(b)];
        auto* d = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(cell));
        d->SetValue(Values[std::size_t(m)].get());
        d->SetAggregationKind(cell->AggregationKind);
        if (b > 0) d->SetParentDisplay(Displays[std::size_t(m)][std::size_t(b - 1)]);
        Displays[std::size_t(m)][std::size_t(b)] = d;
        if (m == mAvg) {
          auto* f = static_cast<TSQuantityDisplay*>(
              block->CreateQuantityDisplay(Measures[std::size_t(m)].FrequencyCells[std::size_t(b)]));
          f->SetAggregationKind(TSAggregationKind::dakSum);
          d->Fetcher->SetFrequencyDisplay(f);
          Frequencies[std::size_t(b)] = f;
        }
      }
      TSItemDisplay* key = nullptr;
      if (b > 0) {
        key = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
        key->SetColumnKind(TSColumnKind::ckCode);
        key->SetValue(b == 1 ? Master.GetValue() : Detail.GetValue());
        block->KeyDisplay = key;
      }
      Keys[std::size_t(b)] = key;
      AddFlatLevel(Sheet, block, Options, b == 0 ? nullptr : b == 1 ? static_cast<TSRepositoryObject*>(&Master) : &Detail);
    }
    TSSection* section = Sheet.CreateSection(Sheet.CreateBand(TSBandKind::bkItem), TSSectionKind::sckItem, 0,
                                             TSIntervalKind::ikRequest, 0);
    TSSlice* codes = Sheet.CreateSlice(section, TSSliceKind::slkCode, nullptr);
    TSSlice* sums = Sheet.CreateSlice(section, TSSliceKind::slkQuantity, Values[mSum].get());
    for (int b = 0; b < 3; ++b) {
      if (Keys[std::size_t(b)])
        Level(b)->ItemColumn = Sheet.CreateDisplayColumn(codes, codes->Sector(b), Keys[std::size_t(b)], false);
      SumColumns[std::size_t(b)] = Sheet.CreateDisplayColumn(sums, sums->Sector(b), Displays[mSum][std::size_t(b)], false);
    }
    for (const auto& level : Sheet.Levels) {
      level->UpLevel = level->ParentLevel;
      level->DownLevel = level->ChildLevel;
    }
    Sheet.RootRowLevel = Level(1);
    Sheet.RootLevelId = 0;
    Sheet.CreateSortOption(Level(1)->LevelOption, 0, SumColumns[1], TSSortOrder::soDescending);
  }
  ~TSPackSheet() { SetDataBlockDisplayFactory(nullptr); }

  TSLevel* Level(int AId) const { return Sheet.Levels[std::size_t(AId)].get(); }
  TSQuantityDisplay* Display(Measure AMeasure, int ALevel) const {
    return Displays[std::size_t(AMeasure)][std::size_t(ALevel)];
  }

  // The first N rows of the master level and a pack of the given kind.
  void SetTop(int ACount, TSPackKind APackKind) {
    TSLevelModes& modes = Level(1)->LevelOption->LevelModes;
    modes.TopMode = true;
    modes.TopModeKind = TSTopModeKind::tmkCount;
    modes.TopModeLimit = ACount;
    modes.PackKind = APackKind;
    Level(1)->TopMode = true;
  }
  // Gives the master level's item buffer a pack of ADisplay, as the response sheet does.
  TSPack* AddPack(TSDisplay* ADisplay, TSAggregationKind ARowKind) {
    TSLevelBuffer* buffer = Level(1)->GetLevelBuffer(TSBandKind::bkItem);
    buffer->Packs.push_back(std::make_unique<TSPack>());
    TSPack* pack = buffer->Packs.back().get();
    pack->Display = ADisplay;
    pack->RowAggregationKind = ARowKind;
    ADisplay->Fetcher->SetPack(pack);
    if (TSPile* model = ADisplay->Fetcher->GetModelPile())
      pack->RowFetchCache->Pile = new TSPile(model->DataBlock, model->KeyDataBlocks, model->AggregationKind,
                                             model->KeyAggregationKind, model->SubDataBlock, model->SubAggregationKind,
                                             model->SubKeyAggregationKind);
    return pack;
  }
  // The packs of the three measures (the average weighted by its frequency).
  void PackAll() {
    AddPack(Display(mSum, 1), TSAggregationKind::dakSum);
    AddPack(Frequencies[1], TSAggregationKind::dakSum);
    AddPack(Display(mAvg, 1), TSAggregationKind::dakAvg)->FrequencyDisplay = Frequencies[1];
    AddPack(Display(mDistinct, 1), TSAggregationKind::dakSum);
  }
  void Refresh() { Sheet.RefreshLevels(true); }
  // A display's value at master row ARow, read as the views do: NaN when not readable.
  double Read(Measure AMeasure, int ARow) {
    TSLevel* level = Level(1);
    level->GotoRow(ARow, false, false);
    level->GotoPivot(TSBandKind::bkItem, 0, false);
    TSDisplay* d = Display(AMeasure, 1);
    d->Fetch(level->IsPackRow(), level->IsPackPivot(), level->IsPackRow());
    return d->CanRead() ? d->AsDouble() : Null;
  }
  // The master key of the current row.
  int MasterKey() const { return IntegerKeyOf(Stack->DataBlock(1)); }
  // The current integer key of a block.
  static int IntegerKeyOf(TSDataBlock* ABlock) {
    auto* key = static_cast<TSDisplay*>(ABlock->KeyDisplay);
    key->Fetch(false, false, true);
    qint32 v = 0;
    std::memcpy(&v, key->Fetcher->Address, 4);
    return v;
  }

  TSTestLevel Master, Detail;
  TSDataEngine DataEngine;
  TSMemoryEngine Engine;
  std::vector<TSBuiltMeasure> Measures;
  std::unique_ptr<TSDataStack> Stack;
  std::vector<std::unique_ptr<TSTestQuantityValue>> Values;
  std::array<std::array<TSQuantityDisplay*, 3>, 3> Displays{};
  std::array<TSQuantityDisplay*, 3> Frequencies{};
  std::array<TSItemDisplay*, 3> Keys{};
  std::array<TSDisplayColumn*, 3> SumColumns{};
  std::vector<std::unique_ptr<TSLevelOption>> Options;
  // A response sheet, whose level buffers it can fill itself; the tests that fill them by
  // hand never ask it to.
  TSResponseSheet Sheet;
  bool Loaded = false;
};

// What the packed masters hold, counted over the raw facts: the sum, the average and
// the distinct detail keys of the facts of the masters not in ATop (NaN: null).
struct TSPackOracle {
  double Sum = 0;
  double Avg = Null;
  int Distinct = 0;
};

inline TSPackOracle PackOracle(const std::vector<TSPackFact>& AFacts, const std::set<int>& ATop) {
  TSPackOracle oracle;
  double avgSum = 0;
  int count = 0;
  bool sumNull = true;
  std::set<int> details;
  for (const TSPackFact& fact : AFacts) {
    if (ATop.count(fact.Master)) continue;
    if (!std::isnan(fact.Sum)) oracle.Sum += fact.Sum, sumNull = false;
    if (!std::isnan(fact.Avg)) avgSum += fact.Avg, ++count;
    details.insert(fact.Detail);
  }
  // As SQL sums: no value gives null.
  if (sumNull) oracle.Sum = Null;
  if (count) oracle.Avg = avgSum / count;
  oracle.Distinct = int(details.size());
  return oracle;
}

// Eight masters; details 1 to 5 repeat across masters, so that the distinct count of a
// pack is smaller than the sum of its rows' counts.
inline std::vector<TSPackFact> EightMasters() {
  return {{1, 1, 50, 10}, {1, 2, 30, 20}, {2, 1, 70, 5},    {2, 3, 5, Null}, {3, 4, 40, 8},  {3, 1, 1, 2},
          {4, 5, 20, 30}, {4, 5, 4, 6},   {5, 2, 60, Null}, {6, 3, 10, 12},  {6, 4, 12, 1},  {7, 5, Null, 9},
          {8, 1, 3, 3},   {8, 6, 2, 4}};
}

// The first ACount masters of the master level in its order.
inline std::set<int> TopMasters(TSPackSheet& ASheet, int ACount) {
  std::set<int> keys;
  for (int r = 0; r < ACount; ++r) {
    ASheet.Level(1)->GotoRow(r, false, false);
    keys.insert(ASheet.MasterKey());
  }
  return keys;
}

inline void ExpectValue(double AGot, double AExpected, const char* AWhat) {
  if (std::isnan(AExpected))
    EXPECT_TRUE(std::isnan(AGot)) << AWhat << " " << AGot;
  else
    EXPECT_NEAR(AGot, AExpected, 1e-9 * std::max(1.0, std::abs(AExpected))) << AWhat;
}

inline TSStatDisplay* StatOf(TSDataBlock* ABlock, TSDisplayKind AKind, const TSDisplay* AMain) {
  for (std::size_t i = 0; i < ABlock->Displays.size(); ++i)
    if (auto* s = dynamic_cast<TSStatDisplay*>(BlockDisplay(ABlock, i)); s && s->Kind == AKind && s->MainDisplay == AMain)
      return s;
  return nullptr;
}

}  // namespace ulmaro::test
