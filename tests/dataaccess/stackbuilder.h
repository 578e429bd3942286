// A scripted in-memory database engine (a table of rows) and a small builder that lays
// out data stacks, blocks, cells and piles as the data engine does for plain measures.
#pragma once

#include <QString>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "data/datacell.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "data/pile.h"
#include "repository/databaseengine.h"
#include "repository/dimension.h"
#include "repository/entity.h"

namespace ulmaro::test {

// A level of a test stack: a dimension of a key type and length.
class TSTestLevel : public TSDimension {
 public:
  explicit TSTestLevel(TSDataType ADataType = TSDataType::dtInteger, int ADataLength = 0) {
    SetDataType(ADataType);
    SetSize(quint16(ADataLength));
    States.Include(TSObjectState::osDataTyped);
  }
};

// Rows held column by column; every getter reads the current row.
class TSMemoryEngine : public TSDatabaseEngine {
 public:
  struct Column {
    TSDataType Type = TSDataType::dtDouble;
    std::vector<double> Numbers;
    std::vector<QString> Texts;
    std::vector<char> Nulls;
    std::vector<char> Undefined;
  };

  TSMemoryEngine() : TSDatabaseEngine(nullptr) {}

  int AddColumn(TSDataType AType) {
    Columns.push_back({});
    Columns.back().Type = AType;
    return int(Columns.size()) - 1;
  }
  void Reserve(std::size_t ARows) {
    for (Column& c : Columns) {
      c.Numbers.reserve(ARows);
      c.Nulls.reserve(ARows);
    }
  }
  // Appends one value to a column (numbers or texts by the column's type).
  void Add(int AColumn, double AValue, bool AIsNull = false) {
    Column& c = Columns[std::size_t(AColumn)];
    c.Numbers.push_back(AIsNull ? 0 : AValue);
    c.Nulls.push_back(AIsNull);
  }
  void AddText(int AColumn, const QString& AValue, bool AIsNull = false) {
    Column& c = Columns[std::size_t(AColumn)];
    c.Texts.push_back(AIsNull ? QString() : AValue);
    c.Numbers.push_back(0);
    c.Nulls.push_back(AIsNull);
  }
  int RowCount() const { return Columns.empty() ? 0 : int(Columns[0].Nulls.size()); }
  // Stands on the first row, as an engine does after its select.
  void Start() {
    FRow = 0;
    Eof = RowCount() == 0;
  }

  bool Connect() override { return true; }
  QString GetAnsiString(int AIndex, bool& AIsNull) override { return Text(AIndex, AIsNull); }
  bool GetBoolean(int AIndex, bool& AIsNull) override { return Number(AIndex, AIsNull) != 0; }
  quint8 GetByte(int AIndex, bool& AIsNull) override { return quint8(Number(AIndex, AIsNull)); }
  TDateTime GetDate(int AIndex, bool& AIsNull) override { return Number(AIndex, AIsNull); }
  TDateTime GetDateTime(int AIndex, bool& AIsNull) override {
    const double v = Number(AIndex, AIsNull);
    return AIsNull ? NullDateTime : v;
  }
  double GetDouble(int AIndex, bool& AIsNull, bool AZeroAsNull) override {
    const double v = Number(AIndex, AIsNull);
    if (AZeroAsNull && v == 0) AIsNull = true;
    return v;
  }
  qint32 GetInteger(int AIndex, bool& AIsNull) override { return qint32(Number(AIndex, AIsNull)); }
  QString GetShortString(int AIndex, bool& AIsNull) override { return Text(AIndex, AIsNull); }
  qint16 GetSmallint(int AIndex, bool& AIsNull) override { return qint16(Number(AIndex, AIsNull)); }
  QString GetString(int AIndex, bool& AIsNull) override { return Text(AIndex, AIsNull); }
  bool IsNull(int AIndex) override { return Columns[std::size_t(AIndex)].Nulls[std::size_t(FRow)]; }
  bool IsUndefined(int AIndex) override {
    const Column& c = Columns[std::size_t(AIndex)];
    return !c.Undefined.empty() && c.Undefined[std::size_t(FRow)];
  }
  TSDatabaseEngineKind Kind() const override { return TSDatabaseEngineKind::dekStream; }
  void NextRecord() override {
    ++FRow;
    Eof = FRow >= RowCount();
  }

  std::vector<Column> Columns;

 private:
  double Number(int AIndex, bool& AIsNull) const {
    const Column& c = Columns[std::size_t(AIndex)];
    AIsNull = c.Nulls[std::size_t(FRow)];
    return c.Numbers[std::size_t(FRow)];
  }
  QString Text(int AIndex, bool& AIsNull) const {
    const Column& c = Columns[std::size_t(AIndex)];
    AIsNull = c.Nulls[std::size_t(FRow)];
    return c.Texts[std::size_t(FRow)];
  }
  int FRow = 0;
};

// One measure of a built stack: its cells per block (nullptr where none) and, for an
// average, its frequency cells.
struct TSBuiltMeasure {
  TSFunctionKind Function = TSFunctionKind::fkSum;
  std::vector<TSDataCell*> Cells;
  std::vector<TSDataCell*> FrequencyCells;
};

// Lays out a stack as the data engine does: an optional total block, one block per
// level (the key cell first), then the measures' cells in every block, chained parent
// to child. Fields are numbered as in a select: the keys first, then the measures'
// columns (for a stack fed by the data sorter: -1, -2, … for the measure columns).
class TSStackBuilder {
 public:
  TSStackBuilder(TSDataEngine& AEngine, const std::vector<TSLevelEntity*>& AEntities, bool ATotals,
                 bool AFromSorter = false)
      : FEngine(AEngine), FFromSorter(AFromSorter) {
    Stack = std::make_unique<TSDataStack>(&AEngine);
    if (ATotals) Stack->AddDataBlock(nullptr, TSLevelKind::lvTotal);
    for (std::size_t i = 0; i < AEntities.size(); ++i) {
      TSDataBlock* block = Stack->AddDataBlock(
          AEntities[i], i + 1 == AEntities.size() ? TSLevelKind::lvDetail : TSLevelKind::lvMaster);
      TSDataColumn* column = NewColumn(int(i), false);
      TSDataCell* key = CreateDataCell(block, AEntities[i]->GetDataType(), AEntities[i]->GetDataLength());
      key->DataColumn = column;
      block->KeyDataBlocks = {block};
    }
  }

  TSBuiltMeasure& AddMeasure(TSFunctionKind AFunction, TSDataBlock* AScalarBlock = nullptr) {
    Measures.push_back({});
    TSBuiltMeasure& m = Measures.back();
    m.Function = AFunction;
    if (AFunction == TSFunctionKind::fkAvg) m.FrequencyCells = AddCells(TSAggregationKind::dakSum, false);
    TSAggregationKind kind = TSAggregationKind::dakSum;
    switch (AFunction) {
      case TSFunctionKind::fkAvg: kind = TSAggregationKind::dakAvg; break;
      case TSFunctionKind::fkMax: kind = TSAggregationKind::dakMax; break;
      case TSFunctionKind::fkMin: kind = TSAggregationKind::dakMin; break;
      case TSFunctionKind::fkCountDistinct: kind = TSAggregationKind::dakCountDistinct; break;
      default: break;
    }
    m.Cells = AddCells(kind, AFunction == TSFunctionKind::fkCountDistinct);
    for (std::size_t b = 0; b < m.Cells.size(); ++b)
      if (!m.FrequencyCells.empty()) m.Cells[b]->FrequencyDataCell = m.FrequencyCells[b];
    if (AFunction == TSFunctionKind::fkCountDistinct && AScalarBlock) {
      for (TSDataCell* cell : m.Cells) {
        if (cell->DataBlock == Stack->DetailDataBlock) cell->AggregationKind = TSAggregationKind::dakCopy;
        TSPile* pile = cell->AcquirePile(AScalarBlock, TSAggregationKind::dakCountDistinct, TSAggregationKind::dakSum,
                                         nullptr);
        cell->SetModelPile(pile, cell->DataBlock->ChildDataBlock != nullptr);
      }
    }
    return m;
  }

  std::unique_ptr<TSDataStack> Stack;
  std::vector<TSBuiltMeasure> Measures;

 private:
  TSDataColumn* NewColumn(int AKeySeqNo, bool AIsMeasure, bool AZeroAsNull = false) {
    auto column = std::make_unique<TSDataColumn>();
    column->SeqNo = !AIsMeasure ? AKeySeqNo : FFromSorter ? -(++FMeasureColumns) : int(Stack->LevelEntities.size()) + FMeasureColumns++;
    column->ZeroAsNull = AZeroAsNull;
    return Stack->AddDataColumn(std::move(column));
  }
  std::vector<TSDataCell*> AddCells(TSAggregationKind AKind, bool AZeroAsNull) {
    TSDataColumn* column = NewColumn(0, true, AZeroAsNull);
    std::vector<TSDataCell*> cells;
    TSDataCell* parent = nullptr;
    for (const auto& block : Stack->DataBlocks) {
      TSDataCell* cell = CreateDataCell(block.get(), TSDataType::dtDouble);
      cell->DataColumn = column;
      cell->AggregationKind = AKind;
      cell->ParentDataCell = parent;
      if (parent) parent->ChildDataCell = cell;
      parent = cell;
      cells.push_back(cell);
    }
    return cells;
  }

  TSDataEngine& FEngine;
  bool FFromSorter;
  int FMeasureColumns = 0;
};

// The value of a cell in a record: NaN for null.
inline double CellValue(const TSDataCell* ACell, int ARecordIndex) {
  const TSDataBlock* block = ACell->DataBlock;
  const quint8* record = block->GetRecordAddress(ARecordIndex);
  return block->IsNull(record, ACell->Id) ? std::nan("") : ACell->GetDouble(record);
}

// The pile in a record's pile slot.
inline TSPile* RecordPile(const TSDataCell* ACell, int ARecordIndex) {
  TSPile* pile = nullptr;
  std::memcpy(&pile, ACell->DataBlock->GetRecordAddress(ARecordIndex) + ACell->PileOffset, sizeof(pile));
  return pile;
}

}  // namespace ulmaro::test
