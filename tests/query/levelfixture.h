// A small sheet over a loaded stack: a total block, a master level of integer (or date)
// keys and a detail level of short-string keys, with one summed quantity, key displays,
// and one level per block, each in its own layer unless the test puts two side by side.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "displayfixture.h"
#include "foundation/datarecord.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"

namespace ulmaro::test {

struct TSLevelRow {
  double Master;  // NaN: a null key
  QString Detail;
  double Value;  // NaN: null
};

// The rows into AEngine's three columns (master key, detail key, value), ready to load.
inline void FillLevelRows(TSMemoryEngine& AEngine, const std::vector<TSLevelRow>& ARows) {
  AEngine.AddColumn(TSDataType::dtInteger);
  AEngine.AddColumn(TSDataType::dtVarChar);
  AEngine.AddColumn(TSDataType::dtDouble);
  for (const TSLevelRow& row : ARows) {
    AEngine.Add(0, row.Master, std::isnan(row.Master));
    AEngine.AddText(1, row.Detail, row.Detail.isNull());
    AEngine.Add(2, row.Value, std::isnan(row.Value));
  }
  AEngine.Start();
}

// A level of ASheet alone in a layer of its own on ABlock, its option (kept in AOptions)
// naming AEntity.
inline TSLevel* AddFlatLevel(TSSheet& ASheet, TSDataBlock* ABlock, std::vector<std::unique_ptr<TSLevelOption>>& AOptions,
                             TSRepositoryObject* AEntity) {
  TSLevel* level = ASheet.AddLevel();
  level->LevelTrack->SetDataBlock(ABlock);
  ABlock->Level = level;
  level->LevelKind = ABlock->LevelKind;
  level->LeftLevel = level->RightLevel = level;
  TSLayer* layer = ASheet.AddLayer();
  layer->Levels = {level};
  level->Layer = layer;
  AOptions.push_back(std::make_unique<TSLevelOption>());
  AOptions.back()->LevelEntity = AEntity;
  level->LevelOption = AOptions.back().get();
  return level;
}

struct TSLevelSheet {
  // AMasterType: the master keys' type (integers, or dates as day numbers).
  explicit TSLevelSheet(const std::vector<TSLevelRow>& ARows, TSDataType AMasterType = TSDataType::dtInteger)
      : Master(AMasterType), Detail(TSDataType::dtVarChar, 20) {
    InstallDisplays();
    TSStackBuilder builder(DataEngine, {&Master, &Detail}, true);
    Sum = builder.AddMeasure(TSFunctionKind::fkSum);
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    FillLevelRows(Engine, ARows);
    Loaded = Stack->Load(&Engine);
    Value = std::make_unique<TSTestQuantityValue>(TSValueStates{TSValueState::vsSummable});
    TSQuantityDisplay* parent = nullptr;
    for (int b = 0; b < 3; ++b) {
      TSDataBlock* block = Stack->DataBlock(b);
      auto* q = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(Sum.Cells[std::size_t(b)]));
      q->SetValue(Value.get());
      q->SetAggregationKind(Sum.Cells[std::size_t(b)]->AggregationKind);
      q->SetParentDisplay(parent);
      parent = q;
      Quantities.push_back(q);
      TSItemDisplay* key = nullptr;
      if (b > 0) {
        key = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
        key->SetColumnKind(TSColumnKind::ckCode);
        key->SetValue(b == 1 ? Master.GetValue() : Detail.GetValue());
        block->KeyDisplay = key;
      }
      Keys.push_back(key);
      AddFlatLevel(Sheet, block, Options, b == 0 ? nullptr : b == 1 ? static_cast<TSRepositoryObject*>(&Master) : &Detail);
    }
    // One item band: a code slice and the value's slice, a sector per level in each.
    TSSection* section = Sheet.CreateSection(Sheet.CreateBand(TSBandKind::bkItem), TSSectionKind::sckItem, 0,
                                             TSIntervalKind::ikRequest, 0);
    CodeSlice = Sheet.CreateSlice(section, TSSliceKind::slkCode, nullptr);
    QuantitySlice = Sheet.CreateSlice(section, TSSliceKind::slkQuantity, Value.get());
    for (int b = 0; b < 3; ++b) {
      if (Keys[std::size_t(b)])
        Level(b)->ItemColumn = Sheet.CreateDisplayColumn(CodeSlice, CodeSlice->Sector(b), Keys[std::size_t(b)], false);
      QuantityColumns.push_back(AddColumn(b, Quantities[std::size_t(b)]));
    }
    for (std::size_t i = 0; i < Sheet.Levels.size(); ++i) {
      TSLevel* level = Sheet.Levels[i].get();
      level->UpLevel = level->ParentLevel;
      level->DownLevel = level->ChildLevel;
    }
    Sheet.RootRowLevel = Sheet.Levels[1].get();
    Sheet.RootLevelId = 0;
  }
  ~TSLevelSheet() { SetDataBlockDisplayFactory(nullptr); }

  TSLevel* Level(int AId) const { return Sheet.Levels[std::size_t(AId)].get(); }
  // A column of ADisplay in the value's slice at the level.
  TSDisplayColumn* AddColumn(int ALevel, TSDisplay* ADisplay) {
    return Sheet.CreateDisplayColumn(QuantitySlice, QuantitySlice->Sector(ALevel), ADisplay, false);
  }
  // Puts the master and detail levels side by side in one layer.
  void MakeSideLayer() {
    TSLevel* master = Level(1);
    TSLevel* detail = Level(2);
    Sheet.Layers[1]->Levels = {master, detail};
    Sheet.Layers.pop_back();
    Sheet.Layers[1]->ChildLayer = nullptr;
    for (TSLevel* level : {master, detail}) {
      level->Layer = Sheet.Layers[1].get();
      level->LeftLevel = master;
      level->RightLevel = detail;
    }
    master->IsSideLeftLevel = true;
    detail->IsSideRightLevel = true;
    detail->UpLevel = Level(0);
    master->DownLevel = detail->DownLevel = nullptr;
    Level(0)->DownLevel = detail;
  }
  // Synchronises the levels from the total down, each on its first row.
  void Refresh() { Sheet.RefreshLevels(true); }
  // The current key of a level as text ("#" for a null key, "~" on the virtual record).
  QString KeyText(int ALevel) const {
    TSDataBlock* block = Stack->DataBlock(ALevel);
    if (block->CurrentRecordIndex == -3 && !block->VirtualRecordKeyAddress) return QStringLiteral("~");
    auto* key = static_cast<TSDisplay*>(block->KeyDisplay);
    key->Fetch(false, false, false);
    if (key->FetchFlags().Contains(TSFetchFlag::ffNull) || !key->Fetcher->Address) return QStringLiteral("#");
    const quint8* a = key->Fetcher->Address;
    if (ALevel == 1) {
      qint32 v;
      std::memcpy(&v, a, 4);
      return QString::number(v);
    }
    return QString::fromLatin1(reinterpret_cast<const char*>(a) + 1, a[0]);
  }
  // The keys of a level's rows in its sort order, joined by blanks.
  QString Rows(int ALevel) {
    TSLevel* level = Level(ALevel);
    QStringList keys;
    for (int r = 0; r < level->RowCount(); ++r) {
      level->GotoRow(r, false, false);
      keys << (level->IsPackRow() ? QStringLiteral("*") : KeyText(ALevel));
    }
    return keys.join(u' ');
  }
  // The side layer's flat rows in data order, as master/detail keys joined by blanks.
  QString FlatRows() {
    TSLevel* detail = Level(2);
    QStringList flat;
    for (int r = 0; r < detail->RowCount(); ++r) {
      detail->GotoRow(r, false, true);
      flat << KeyText(1) + u'/' + KeyText(2);
    }
    return flat.join(u' ');
  }
  TSSortOption* SortBy(int ALevel, TSDisplayColumn* AColumn, TSSortOrder AOrder) {
    return Sheet.CreateSortOption(Level(ALevel)->LevelOption, 0, AColumn, AOrder);
  }

  TSTestLevel Master, Detail;
  TSDataEngine DataEngine;
  TSMemoryEngine Engine;
  TSBuiltMeasure Sum;
  std::unique_ptr<TSDataStack> Stack;
  std::unique_ptr<TSTestQuantityValue> Value;
  std::vector<TSQuantityDisplay*> Quantities;
  std::vector<TSItemDisplay*> Keys;
  std::vector<std::unique_ptr<TSLevelOption>> Options;
  std::vector<TSDisplayColumn*> QuantityColumns;
  TSSheet Sheet;
  TSSlice* CodeSlice = nullptr;
  TSSlice* QuantitySlice = nullptr;
  bool Loaded = false;
};

inline const double NullKey = std::numeric_limits<double>::quiet_NaN();

// Masters 1 (7), 2 (20), 3 (4), 4 (null); details in byte order inside each master.
inline std::vector<TSLevelRow> FourMasters() {
  const double N = NullKey;
  return {{1, QStringLiteral("B"), 5}, {1, QStringLiteral("a"), N}, {1, QStringLiteral("b"), 2},
          {2, QStringLiteral("x"), 20}, {3, QStringLiteral("A"), 1}, {3, QStringLiteral("c"), N},
          {3, QStringLiteral("d"), 3},  {4, QStringLiteral("z"), N}};
}

}  // namespace ulmaro::test
