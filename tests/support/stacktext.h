// Stacks as text, for comparing one with another stack or with the sums a DBMS gave:
// each record's key, and the number cells of its block.
#pragma once

#include <QString>
#include <QStringList>

#include <map>

#include "data/datablock.h"
#include "data/datacell.h"
#include "data/datastack.h"
#include "foundation/types.h"

namespace ulmaro::test {

// A record's key as text on any DBMS; the total's record, which has none, as "*".
inline QString StackKeyText(const TSDataBlock& ABlock, const quint8* ARecord) {
  if (!ABlock.KeyDataCell) return QStringLiteral("*");
  if (ABlock.IsNullKey(ARecord)) return QStringLiteral("#NULL");
  const quint8* a = ABlock.GetKeyAddress(ARecord);
  switch (ABlock.KeyDataType()) {
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: return QString::fromLatin1(reinterpret_cast<const char*>(a) + 1, a[0]);
    case TSDataType::dtLongVarChar: return QString::fromLatin1(reinterpret_cast<const char*>(a));
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: return QString::fromUtf16(reinterpret_cast<const char16_t*>(a));
    default: return QString::number(ABlock.KeyDataCell->GetDouble(ARecord));
  }
}

// Every block of a stack, one line a record: its key and each number cell (to twelve
// digits: sums taken in another order may differ in their last bit), null or undefined.
inline QStringList StackTextImage(const TSDataStack& AStack) {
  QStringList lines;
  for (const auto& block : AStack.DataBlocks) {
    lines << QStringLiteral("%1 records").arg(block->RecordCount);
    for (int r = 0; r < block->RecordCount; ++r) {
      const quint8* record = block->GetRecordAddress(r);
      QStringList fields{StackKeyText(*block, record)};
      for (const auto& cell : block->DataCells) {
        if (cell.get() == block->KeyDataCell) continue;
        if (block->IsUndefined(record, cell->Id))
          fields << QStringLiteral("undefined");
        else if (block->IsNull(record, cell->Id))
          fields << QStringLiteral("#NULL");
        else if (cell->DataType() == TSDataType::dtDouble)
          fields << QString::number(cell->GetDouble(record), 'g', 12);
      }
      lines << fields.join(u'/');
    }
  }
  return lines;
}

// The first summed quantity of each record of a block, by key.
inline std::map<QString, double> StackBlockTotals(const TSDataBlock& ABlock) {
  std::map<QString, double> totals;
  for (int r = 0; r < ABlock.RecordCount; ++r) {
    const quint8* record = ABlock.GetRecordAddress(r);
    for (const auto& cell : ABlock.DataCells) {
      const TSDataColumn* column = cell->DataColumn;
      if (cell.get() == ABlock.KeyDataCell || !column || column->DraftKind != TSDraftKind::drfkData) continue;
      totals[StackKeyText(ABlock, record)] = cell->GetDouble(record);
      break;
    }
  }
  return totals;
}

}  // namespace ulmaro::test
