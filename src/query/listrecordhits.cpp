// The record hits of the list data engines: which members a table of keys, or another
// stack's data, refers to.
#include <QByteArray>

#include <cstring>
#include <functional>

#include "data/datacell.h"
#include "data/datastack.h"
#include "foundation/ansi.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/kernelroutines.h"
#include "query/listdataengine.h"

namespace {

// One field of a table record laid out as the block keeps its key, so that Seek compares it
// as the stack stores it: texts cut to the key slot (a key longer than the slot was cut so
// when it was loaded), never read past their own end. False for a null field.
bool ListHitKeyBytes(const TSDataBlock& ABlock, const TSDataRecord& ARecord, int AField, QByteArray& AKey) {
  const auto stored = ARecord.StoredType(AField);
  if (ARecord.IsNull(AField) || !stored) return false;
  const TSDataType from = *stored;
  const TSDataCell* cell = ABlock.KeyDataCell;
  const bool var = cell && cell->IsVarCell();
  const int width = cell ? cell->Width() : 0;
  bool isNull = false;
  const auto number = [&] { return ARecord.AsNumber(from, AField, isNull); };
  const auto text = [&] { return ARecord.AsString(from, AField, isNull, GetDatamartFormatSettings(nullptr)); };
  const auto put = [&](const auto& AValue) { AKey = QByteArray(reinterpret_cast<const char*>(&AValue), sizeof AValue); };
  switch (ABlock.KeyDataType()) {
    case TSDataType::dtBoolean: put(quint8(ARecord.AsBoolean(from, AField, isNull) ? 1 : 0)); break;
    case TSDataType::dtDate: put(qint32(ARecord.AsDateTime(from, AField, isNull))); break;
    case TSDataType::dtDateTime: put(double(ARecord.AsDateTime(from, AField, isNull))); break;
    case TSDataType::dtDouble: put(double(number())); break;
    case TSDataType::dtInteger: put(qint32(number())); break;
    case TSDataType::dtSmallint: put(qint16(number())); break;
    case TSDataType::dtChar: {
      QByteArray bytes = EncodeAnsi(text());
      const qsizetype room = var ? 255 : std::max(width - 1, 0);
      bytes.truncate(std::min<qsizetype>(room, 255));
      AKey = QByteArray(1, char(quint8(bytes.size()))) + bytes;
      break;
    }
    case TSDataType::dtVarChar:
    case TSDataType::dtLongVarChar:
      AKey = EncodeAnsi(text());
      AKey.append('\0');
      break;
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: {
      QString value = text();
      if (!var && width >= 2) value.truncate((width - 2) / 2);
      AKey = QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
      AKey.append(2, '\0');
      break;
    }
  }
  return !isNull;
}

}  // namespace

void TSListDataEngine::ResetRecordHits() {
  RecordHitsCounter = 0;
  if (!DataStack) return;
  for (const auto& block : DataStack->DataBlocks) {
    block->RecordHits.SetSize(block->RecordCount);
    block->RecordHits.SetBits(false);
  }
  RecordHitsCounter = quint32(DataStack->RecordCount());
  DataStack->UseRecordHits = false;
}

bool TSListDataEngine::LocateRecord(const TSDataRecord& ARecord) {
  if (!DataStack) return false;
  TSDataStack& stack = *DataStack;
  const int levels = stack.DataBlockCount() - stack.RootDataBlockId;
  // A record of another shape names no member of this list.
  if (levels <= 0 || ARecord.BufferCount() != levels) return false;
  std::vector<QByteArray> bytes(static_cast<std::size_t>(levels));
  std::vector<const void*> keys(bytes.size());
  for (int i = 0; i < levels; ++i) {
    QByteArray& key = bytes[std::size_t(i)];
    keys[std::size_t(i)] =
        ListHitKeyBytes(*stack.DataBlock(stack.RootDataBlockId + i), ARecord, i, key) ? key.constData() : nullptr;
  }
  return stack.Locate(keys, false);
}

bool TSListDataEngine::SetRecordHits(const TSDataTable& ADataTable) {
  ResetRecordHits();
  if (!Opened() || !DataStack) return false;
  bool found = false;
  try {
    const auto& records = ADataTable.DataRecords();
    for (int r = records.Count() - 1; r >= 0; --r) {
      if (!LocateRecord(*records[r])) continue;
      const TSDataBlock* detail = DataStack->DetailDataBlock;
      const int current = detail ? detail->CurrentRecordIndex : -1;
      if (current >= 0 && current < detail->RecordHits.Size() && !detail->RecordHits.GetBit(current) &&
          RecordHitsCounter > 0)
        --RecordHitsCounter;
      DataStack->SetRecordHit();
      DataStack->UseRecordHits = true;
      found = true;
    }
  } catch (const std::exception&) {
  }
  return found;
}

void SetLookupsRecordHits(TSDataStack& ADataStack) {
  if (ADataStack.RecordCount() == 0) return;
  std::function<void(TSDataBlock*, int, int)> walk = [&](TSDataBlock* ABlock, int AFirst, int ALast) {
    struct TSUnfetch {
      TSDataBlock* Block;
      ~TSUnfetch() { Block->UnfetchDisplays(); }
    } unfetch{ABlock};
    TSLookup* lookup = ABlock->Lookup;
    std::vector<const void*> keys(ABlock->KeyDataBlocks.size());
    for (int r = AFirst; r <= ALast; ++r) {
      ABlock->GotoRecord(r, false);
      if (ABlock->KeyDisplay) ABlock->KeyDisplay->Fetch(false, false, true);
      if (lookup && lookup->RecordHitsCounter > 0 && lookup->DataStack) {
        for (std::size_t j = 0; j < keys.size(); ++j) {
          const TSDisplay* key = ABlock->KeyDataBlocks[j]->KeyDisplay;
          const TSFetcher* fetcher = key ? key->Fetcher.get() : nullptr;
          if (key) const_cast<TSDisplay*>(key)->Fetch(false, false, true);
          keys[j] = fetcher && !fetcher->FetchFlags.Contains(TSFetchFlag::ffNull) ? fetcher->Address : nullptr;
        }
        TSDataStack& stack = *lookup->DataStack;
        const TSDataBlock* detail = stack.DetailDataBlock;
        if (stack.Locate(keys, false) && detail && detail->CurrentRecordIndex >= 0 &&
            !(detail->CurrentRecordIndex < detail->RecordHits.Size() &&
              detail->RecordHits.GetBit(detail->CurrentRecordIndex))) {
          stack.SetRecordHit();
          --lookup->RecordHitsCounter;
          stack.UseRecordHits = true;
        }
      }
      if (ABlock->ChildDataBlock)
        walk(ABlock->ChildDataBlock, ABlock->GetChildFirstRecordIndex(r), ABlock->GetChildLastRecordIndex(r));
    }
  };
  TSDataBlock* root = ADataStack.RootDataBlock();
  walk(root, 0, root->RecordCount - 1);
}
