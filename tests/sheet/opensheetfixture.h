// A concrete sheet opened over a loaded stack-builder stack: a totals block, a master level
// of integer keys and a detail level of short-string keys with one summed quantity (the
// rows of the level tests). The sheet makes the key and quantity displays of every block
// and lays an item band over them: a code slice of the keys and the quantity's slice.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "data/datablock.h"
#include "displayfixture.h"
#include "levelfixture.h"
#include "formats/leveloption.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"

namespace ulmaro::test {

// An engine whose stacks begin with a totals block.
class TSTotalsDataEngine : public TSDataEngine {
 public:
  bool HasTotals() const override { return true; }
};

class TSTestSheet : public TSSheet {
 public:
  TSTestSheet(TSBuiltMeasure& ASum, TSValue* AValue, std::vector<TSLevelEntity*> AEntities)
      : Sum(ASum), Value(AValue) {
    for (TSLevelEntity* entity : AEntities) LevelEntities.Add(entity);
  }

  // The displays stay with the stack's blocks; a reopened sheet finds them there.
  void CreateDisplays(TSDataStack* ADataStack) override {
    if (!ADataStack) return;  // opened without data: no levels
    TSQuantityDisplay* parent = nullptr;
    for (int b = 0; b < ADataStack->DataBlockCount(); ++b) {
      TSDataBlock* block = ADataStack->DataBlock(b);
      if (Quantities.size() <= std::size_t(b)) {
        auto* q = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(Sum.Cells[std::size_t(b)]));
        q->SetValue(Value);
        q->SetAggregationKind(Sum.Cells[std::size_t(b)]->AggregationKind);
        q->SetParentDisplay(parent);
        q->DisplayStates.Include(TSDisplayState::dsDefaultVisible);
        Quantities.push_back(q);
        if (block->LevelEntity) {
          auto* key = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
          key->SetColumnKind(TSColumnKind::ckCode);
          key->SetValue(block->LevelEntity->GetValue());
          block->KeyDisplay = key;
        }
      }
      parent = Quantities[std::size_t(b)];
    }
  }
  void CreateSheetObjects() override {
    TSSection* section =
        CreateSection(CreateBand(TSBandKind::bkItem), TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0);
    CodeSlice = CreateSlice(section, TSSliceKind::slkCode, nullptr);
    QuantitySlice = CreateSlice(section, TSSliceKind::slkQuantity, Value);
    QuantityColumns.clear();
    for (const auto& level : Levels) {
      TSDataBlock* block = level->DataBlock();
      if (block->KeyDisplay) {
        TSDisplayColumn* code =
            CreateDisplayColumn(CodeSlice, CodeSlice->Sector(level->Id), block->KeyDisplay, true);
        if (!level->ItemColumn) level->ItemColumn = code;
      }
      QuantityColumns.push_back(CreateDisplayColumn(QuantitySlice, QuantitySlice->Sector(level->Id),
                                                    Quantities[std::size_t(level->Id)], true));
    }
  }

  TSBuiltMeasure& Sum;
  TSValue* Value;
  std::vector<TSQuantityDisplay*> Quantities;
  std::vector<TSDisplayColumn*> QuantityColumns;
  TSSlice* CodeSlice = nullptr;
  TSSlice* QuantitySlice = nullptr;
};

struct TSOpenSheet {
  explicit TSOpenSheet(const std::vector<TSLevelRow>& ARows)
      : Master(TSDataType::dtInteger), Detail(TSDataType::dtVarChar, 20) {
    Master.SetCode(QStringLiteral("MASTER"));
    Detail.SetCode(QStringLiteral("DETAIL"));
    InstallDisplays();
    TSStackBuilder builder(DataEngine, {&Master, &Detail}, true);
    TSBuiltMeasure& sum = builder.AddMeasure(TSFunctionKind::fkSum);
    Sum = sum;
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    FillLevelRows(Engine, ARows);
    Loaded = Stack->Load(&Engine);
    Value = std::make_unique<TSTestQuantityValue>(TSValueStates{TSValueState::vsSummable});
    Sheet = std::make_unique<TSTestSheet>(Sum, Value.get(), std::vector<TSLevelEntity*>{&Master, &Detail});
  }
  ~TSOpenSheet() {
    Sheet.reset();
    SetDataBlockDisplayFactory(nullptr);
  }

  bool Open() {
    Sheet->DataStack = Stack.get();
    return Sheet->Open();
  }
  TSLevel* Level(int AId) const { return Sheet->Levels[std::size_t(AId)].get(); }
  // The current key of a level as text ("#" for a null key).
  QString KeyText(int ALevel) const {
    TSDataBlock* block = Stack->DataBlock(ALevel);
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

  TSTestLevel Master, Detail;
  TSTotalsDataEngine DataEngine;
  TSMemoryEngine Engine;
  TSBuiltMeasure Sum;
  std::unique_ptr<TSDataStack> Stack;
  std::unique_ptr<TSTestQuantityValue> Value;
  std::unique_ptr<TSTestSheet> Sheet;
  bool Loaded = false;
};

}  // namespace ulmaro::test
