// A list data engine over a loaded stack-builder stack of three levels (two integer masters
// above a detail of short-string keys) whose detail block also holds a name and a note, as
// a lookup's attributes: the engine lists item displays of the keys, the name and the note
// and makes its list sheet of the class it is given.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/datablock.h"
#include "displayfixture.h"
#include "query/display.h"
#include "query/level.h"
#include "query/listdataengine.h"
#include "query/listsheet.h"
#include "stackbuilder.h"

namespace ulmaro::test {

class TSTestListEngine : public TSListDataEngine {
 public:
  explicit TSTestListEngine(TSListSheetClass AClass) : TSListDataEngine(nullptr), Class(AClass) {}
  ~TSTestListEngine() override {
    // The sheet goes before the stack it was opened on.
    if (ListSheet) ListSheet->Close();
    ListSheet.reset();
    DataStack = nullptr;
  }

  TSDataEngineKind Kind() const override {
    return Class == TSListSheetClass::lscScanSheet ? TSDataEngineKind::dekScan : TSDataEngineKind::dekLookup;
  }
  QString GetDescription() const override { return QStringLiteral("Elenco item prova"); }
  bool NeedsRefresh() override { return false; }
  TSListSheetClass GetListSheetClass() const override { return Class; }

  TSListSheetClass Class;

 protected:
  void CreateListDisplays(TSDataStack&) override {}
};

// A row of the list: the masters' keys, the detail key, the name and the note.
struct TSListRow {
  int First;
  int Second;
  QString Key;
  QString Name;
  QString Note;
};

struct TSListStack {
  explicit TSListStack(TSListSheetClass AClass, const std::vector<TSListRow>& ARows)
      : First(TSDataType::dtInteger), Second(TSDataType::dtInteger), Key(TSDataType::dtVarChar, 20),
        Attribute(TSDataType::dtVarChar, 40), Engine(AClass) {
    First.SetCode(QStringLiteral("PRIMO"));
    Second.SetCode(QStringLiteral("SECONDO"));
    Key.SetCode(QStringLiteral("CHIAVE"));
    Attribute.SetCode(QStringLiteral("NOTA"));
    InstallDisplays();
    TSStackBuilder builder(Engine, {&First, &Second, &Key}, false);
    Stack = std::move(builder.Stack);
    TSDataBlock* detail = Stack->DetailDataBlock;
    for (int seqNo : {3, 4}) {
      auto column = std::make_unique<TSDataColumn>();
      column->SeqNo = seqNo;
      TSDataCell* cell = CreateDataCell(detail, TSDataType::dtVarChar, 40);
      cell->DataColumn = Stack->AddDataColumn(std::move(column));
      cell->AggregationKind = TSAggregationKind::dakNone;
    }
    Rows.AddColumn(TSDataType::dtInteger);
    Rows.AddColumn(TSDataType::dtInteger);
    for (int c = 0; c < 3; ++c) Rows.AddColumn(TSDataType::dtVarChar);
    for (const TSListRow& row : ARows) {
      Rows.Add(0, row.First);
      Rows.Add(1, row.Second);
      Rows.AddText(2, row.Key);
      Rows.AddText(3, row.Name);
      Rows.AddText(4, row.Note);
    }
    Rows.Start();
    Loaded = Stack->Load(&Rows);
    Engine.DataStack = Stack.get();
    Engine.SetLevelEntity(&Key);
    // The keys, the name (a description) and the note (an optional column), in the order
    // the test gives them.
    for (int b = 0; b < 3; ++b) {
      TSDataBlock* block = Stack->DataBlock(b);
      block->KeyDisplay = Item(block, block->KeyDataCell, TSColumnKind::ckCode, block->LevelEntity->GetValue());
    }
    Name = Item(detail, detail->DataCell(1), TSColumnKind::ckDescription, Key.GetValue());
    Note = Item(detail, detail->DataCell(2), TSColumnKind::ckOptional, Attribute.GetValue());
  }
  ~TSListStack() {
    if (Engine.ListSheet) Engine.ListSheet->Close();
    Engine.ListSheet.reset();
    SetDataBlockDisplayFactory(nullptr);
  }

  TSItemDisplay* Item(TSDataBlock* ABlock, TSDataCell* ACell, TSColumnKind AKind, TSValue* AValue) {
    auto* display = static_cast<TSItemDisplay*>(ABlock->CreateItemDisplay(ACell));
    display->SetColumnKind(AKind);
    display->SetValue(AValue);
    return display;
  }
  TSItemDisplay* KeyDisplay(int ABlock) const {
    return static_cast<TSItemDisplay*>(Stack->DataBlock(ABlock)->KeyDisplay);
  }
  TSListSheet* Sheet() { return Engine.AcquireListSheet(); }
  TSLevel* Level(int AId) { return Sheet()->Levels[std::size_t(AId)].get(); }

  TSTestLevel First, Second, Key, Attribute;
  TSTestListEngine Engine;
  TSMemoryEngine Rows;
  std::unique_ptr<TSDataStack> Stack;
  TSItemDisplay* Name = nullptr;
  TSItemDisplay* Note = nullptr;
  bool Loaded = false;
};

inline std::vector<TSListRow> ThreeMembers() {
  return {{1, 10, QStringLiteral("A1"), QStringLiteral("Alfa"), QStringLiteral("prima")},
          {1, 10, QStringLiteral("B2"), QStringLiteral("Beta"), QStringLiteral("seconda")},
          {2, 20, QStringLiteral("C3"), QStringLiteral("Gamma"), QStringLiteral("terza")}};
}

}  // namespace ulmaro::test
