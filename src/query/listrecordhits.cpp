// The record hits of the list data engines: which members a table of keys, or another
// stack's data, refers to.
#include <QByteArray>

#include <cstring>
#include <functional>
#include <string_view>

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
  const auto put = [&](const auto& AValue) {
    AKey.resize(sizeof AValue);
    std::memcpy(AKey.data(), &AValue, sizeof AValue);
  };
  switch (ABlock.KeyDataType()) {
    case TSDataType::dtBoolean: put(quint8(ARecord.AsBoolean(from, AField, isNull) ? 1 : 0)); break;
    case TSDataType::dtDate: put(qint32(ARecord.AsDateTime(from, AField, isNull))); break;
    case TSDataType::dtDateTime: put(double(ARecord.AsDateTime(from, AField, isNull))); break;
    case TSDataType::dtDouble: put(double(number())); break;
    case TSDataType::dtInteger: put(qint32(number())); break;
    case TSDataType::dtSmallint: put(qint16(number())); break;
    // Both are kept, and compared, with their length in front.
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: {
      const QByteArray bytes = EncodeAnsi(text());
      const qsizetype room = var ? 255 : std::max(width - 1, 0);
      const qsizetype length = std::min<qsizetype>(bytes.size(), std::min<qsizetype>(room, 255));
      AKey.resize(length + 1);
      AKey[0] = char(quint8(length));
      std::memcpy(AKey.data() + 1, bytes.constData(), std::size_t(length));
      break;
    }
    case TSDataType::dtLongVarChar: {
      const QByteArray bytes = EncodeAnsi(text());
      AKey.resize(bytes.size() + 1);
      std::memcpy(AKey.data(), bytes.constData(), std::size_t(bytes.size()));
      AKey[bytes.size()] = '\0';
      break;
    }
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: {
      const QString value = text();
      const qsizetype length = !var && width >= 2 ? std::min<qsizetype>(value.size(), (width - 2) / 2) : value.size();
      // Resized in place: the buffer of the previous key serves again.
      AKey.resize(length * 2 + 2);
      std::memcpy(AKey.data(), value.utf16(), std::size_t(length) * 2);
      AKey[length * 2] = AKey[length * 2 + 1] = '\0';
      break;
    }
  }
  return !isNull;
}

// The hash of a key as the block stores it, equal for keys that compare equal.
std::size_t ListKeyHash(const quint8* AKey, TSDataType AType) {
  std::size_t length = 0;
  switch (AType) {
    case TSDataType::dtBoolean: length = 1; break;
    case TSDataType::dtSmallint: length = 2; break;
    case TSDataType::dtDate:
    case TSDataType::dtInteger: length = 4; break;
    case TSDataType::dtDateTime:
    case TSDataType::dtDouble: {
      double value;
      std::memcpy(&value, AKey, sizeof value);
      return std::hash<double>{}(value == 0 ? 0.0 : value);  // -0 equals 0
    }
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: length = std::size_t(AKey[0]) + 1; break;
    case TSDataType::dtLongVarChar: length = std::strlen(reinterpret_cast<const char*>(AKey)); break;
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar:
      while (AKey[length] != 0 || AKey[length + 1] != 0) length += 2;
      break;
  }
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(AKey), length));
}

std::size_t ListSlotHash(std::size_t AKeyHash, int AParent) {
  return (AKeyHash ^ (std::size_t(quint32(AParent)) * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
}

}  // namespace

// Per level, an open-addressing table of the records that have a key, probed by the hash of
// the parent record and the key and confirmed by the block's own comparison.
struct TSListKeyIndex {
  // The slot keeps the upper half of its hash: most records that are not the key are passed
  // over without reading them. The parent is no part of the slot (eight bytes stay eight):
  // a candidate is checked to lie in its parent's range of children.
  struct TSSlot {
    int Record = -1;
    quint32 Tag = 0;
  };
  struct TSLevel {
    std::vector<TSSlot> Slots;
    std::size_t Mask = 0;
  };
  std::vector<TSLevel> Levels;
  QByteArray Key;
  std::vector<int> Found;

  explicit TSListKeyIndex(TSDataStack& AStack) {
    const int levels = AStack.DataBlockCount() - AStack.RootDataBlockId;
    Levels.resize(std::size_t(std::max(levels, 0)));
    for (int i = 0; i < levels; ++i) {
      TSDataBlock& block = *AStack.DataBlock(AStack.RootDataBlockId + i);
      std::size_t size = 16;
      while (size < std::size_t(block.RecordCount) * 2) size *= 2;
      TSLevel& level = Levels[std::size_t(i)];
      level.Slots.resize(size);
      level.Mask = size - 1;
      const auto add = [&](int ARecord, int AParent) {
        const PByte address = block.GetRecordAddress(ARecord);
        if (block.IsNullKey(address)) return;
        const std::size_t hash = ListSlotHash(ListKeyHash(block.GetKeyAddress(address), block.KeyDataType()), AParent);
        std::size_t slot = hash & level.Mask;
        for (; level.Slots[slot].Record >= 0; slot = (slot + 1) & level.Mask) {
        }
        level.Slots[slot] = {ARecord, quint32(hash >> 32)};
      };
      const TSDataBlock* parent = i > 0 ? AStack.DataBlock(AStack.RootDataBlockId + i - 1) : nullptr;
      if (!parent) {
        for (int r = 0; r < block.RecordCount; ++r) add(r, -1);
        continue;
      }
      for (int p = 0; p < parent->RecordCount; ++p)
        for (int r = parent->GetChildFirstRecordIndex(p), last = parent->GetChildLastRecordIndex(p); r <= last; ++r)
          add(r, p);
    }
  }

  static bool IsChildOf(const TSDataBlock& ABlock, int ARecord, int AParent) {
    const TSDataBlock* parent = ABlock.ParentDataBlock;
    if (AParent < 0 || !parent) return AParent < 0;
    return ARecord >= parent->GetChildFirstRecordIndex(AParent) && ARecord <= parent->GetChildLastRecordIndex(AParent);
  }

  // The record of a level whose parent record and key are these; -1 when none.
  int Find(const TSDataBlock& ABlock, int ALevel, int AParent, const void* AKey) const {
    const TSLevel& level = Levels[std::size_t(ALevel)];
    const auto* key = static_cast<const quint8*>(AKey);
    const TSDataType type = ABlock.KeyDataType();
    const std::size_t hash = ListSlotHash(ListKeyHash(key, type), AParent);
    const auto tag = quint32(hash >> 32);
    for (std::size_t slot = hash & level.Mask; level.Slots[slot].Record >= 0; slot = (slot + 1) & level.Mask) {
      const TSSlot& entry = level.Slots[slot];
      if (entry.Tag == tag && IsChildOf(ABlock, entry.Record, AParent) &&
          CompareKeyValues(ABlock.GetKeyAddress(ABlock.GetRecordAddress(entry.Record)), key, type) == 0)
        return entry.Record;
    }
    return -1;
  }
};

void TSListKeyIndexDeleter::operator()(TSListKeyIndex* AIndex) const { delete AIndex; }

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

bool TSListDataEngine::LocateIndexedRecord(const TSDataRecord& ARecord) {
  TSDataStack& stack = *DataStack;
  const int levels = stack.DataBlockCount() - stack.RootDataBlockId;
  if (levels <= 0 || ARecord.BufferCount() != levels || stack.RecordCount() == 0) return false;
  if (!FKeyIndex) FKeyIndex.reset(new TSListKeyIndex(stack));
  // The buffers serve every key of a table.
  QByteArray& key = FKeyIndex->Key;
  std::vector<int>& found = FKeyIndex->Found;
  found.assign(std::size_t(levels), -1);
  int parent = -1;
  for (int i = 0; i < levels; ++i) {
    const TSDataBlock& block = *stack.DataBlock(stack.RootDataBlockId + i);
    // A null key names the null member of its range: the stack's own search finds it.
    if (!ListHitKeyBytes(block, ARecord, i, key)) return LocateRecord(ARecord);
    parent = FKeyIndex->Find(block, i, parent, key.constData());
    if (parent < 0) return false;
    found[std::size_t(i)] = parent;
  }
  for (int i = 0; i < levels; ++i) {
    TSDataBlock& block = *stack.DataBlock(stack.RootDataBlockId + i);
    block.Synchronize();
    block.GotoRecord(found[std::size_t(i)], false);
  }
  return true;
}

bool TSListDataEngine::SetRecordHits(const TSDataTable& ADataTable) {
  ResetRecordHits();
  if (!Opened() || !DataStack) return false;
  bool found = false;
  try {
    const auto& records = ADataTable.DataRecords();
    for (int r = records.Count() - 1; r >= 0; --r) {
      if (!LocateIndexedRecord(*records[r])) continue;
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
