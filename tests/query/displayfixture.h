// Small stacks with displays: a total block, a master level and a detail level of integer
// keys, loaded from rows, with quantity displays on every block made by the installed
// display factory.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "data/datacell.h"
#include "data/datastack.h"
#include "data/displayfactory.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/installdisplays.h"
#include "query/pack.h"
#include "repository/value.h"
#include "stackbuilder.h"

namespace ulmaro::test {

// A quantity of the tests, with the states and function the case needs.
class TSTestQuantityValue : public TSQuantityValue {
  TS_TAGFILE_CLASS(TSTestQuantityValue, TSQuantityValue)

 public:
  TSTestQuantityValue() = default;
  explicit TSTestQuantityValue(TSValueStates AStates, TSFunctionKind AFunction = TSFunctionKind::fkSum)
      : FFunction(AFunction) {
    FValueStates = AStates;
  }
  TSFunctionKind GetFunctionKind() const override { return FFunction; }
  TSUnitOfMeasurement* GetUnitOfMeasurement() const override { return Unit; }
  TSLevelEntity* GetScalarLevelEntity() const override { return ScalarLevelEntity; }

  TSUnitOfMeasurement* Unit = nullptr;  // not owned
  // Not owned: the level whose members a distinct count counts.
  TSLevelEntity* ScalarLevelEntity = nullptr;

 private:
  TSFunctionKind FFunction = TSFunctionKind::fkSum;
};

inline constexpr double Null = std::numeric_limits<double>::quiet_NaN();

// Rows of (master key, detail key, one value per measure); NaN is null.
struct TSDisplayStack {
  TSDisplayStack(const std::vector<std::vector<double>>& ARows, const std::vector<TSFunctionKind>& AFunctions)
      : Master(TSDataType::dtInteger), Detail(TSDataType::dtInteger) {
    InstallDisplays();
    TSStackBuilder builder(DataEngine, {&Master, &Detail}, true);
    for (TSFunctionKind f : AFunctions) Measures.push_back(builder.AddMeasure(f));
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    for (int c = 0; c < 2; ++c) Engine.AddColumn(TSDataType::dtInteger);
    for (TSFunctionKind f : AFunctions) {
      if (f == TSFunctionKind::fkAvg) Engine.AddColumn(TSDataType::dtDouble);
      Engine.AddColumn(TSDataType::dtDouble);
    }
    for (const auto& row : ARows) {
      int c = 0;
      for (; c < 2; ++c) Engine.Add(c, row[std::size_t(c)], std::isnan(row[std::size_t(c)]));
      for (std::size_t m = 0; m < AFunctions.size(); ++m) {
        const double v = row[2 + m];
        if (AFunctions[m] == TSFunctionKind::fkAvg) Engine.Add(c++, std::isnan(v) ? 0 : 1);
        Engine.Add(c++, v, std::isnan(v));
      }
    }
    Engine.Start();
    Loaded = Stack->Load(&Engine);
    for (std::size_t m = 0; m < AFunctions.size(); ++m) {
      Values.push_back(std::make_unique<TSTestQuantityValue>(TSValueStates{TSValueState::vsSummable,
                                                                           TSValueState::vsCompareAbs,
                                                                           TSValueState::vsComparePerc},
                                                             AFunctions[m]));
      std::vector<TSQuantityDisplay*> displays;
      TSQuantityDisplay* parent = nullptr;
      for (int b = 0; b < Stack->DataBlockCount(); ++b) {
        TSDataBlock* block = Stack->DataBlock(b);
        auto* d = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(Measures[m].Cells[std::size_t(b)]));
        d->SetValue(Values.back().get());
        d->SetAggregationKind(Measures[m].Cells[std::size_t(b)]->AggregationKind);
        d->SetParentDisplay(parent);
        parent = d;
        displays.push_back(d);
      }
      Displays.push_back(displays);
    }
  }
  ~TSDisplayStack() { SetDataBlockDisplayFactory(nullptr); }

  TSDataBlock* Block(int AId) const { return Stack->DataBlock(AId); }
  // Positions the blocks down to ABlock on the records of the keys path (record indexes).
  void Goto(const std::vector<int>& ARecords) {
    for (std::size_t b = 0; b < ARecords.size(); ++b) {
      TSDataBlock* block = Block(int(b));
      block->Synchronize();
      block->GotoRecord(ARecords[b], true);
    }
  }
  // The display's value, NaN when not readable.
  static double Read(TSDisplay* ADisplay) {
    ADisplay->Fetch(false, false, false);
    return ADisplay->CanRead() ? ADisplay->AsDouble() : Null;
  }

  TSTestLevel Master, Detail;
  TSDataEngine DataEngine;
  TSMemoryEngine Engine;
  std::vector<TSBuiltMeasure> Measures;
  std::unique_ptr<TSDataStack> Stack;
  std::vector<std::unique_ptr<TSTestQuantityValue>> Values;
  // Per measure, per block.
  std::vector<std::vector<TSQuantityDisplay*>> Displays;
  bool Loaded = false;
};

}  // namespace ulmaro::test
