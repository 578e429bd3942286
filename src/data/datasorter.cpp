// The data sorter and its replay engine.
#include "data/datasorter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "data/datacell.h"
#include "data/datastack.h"
#include "foundation/ansi.h"

namespace {

// Level keys of these types are copied into the flat record; the others are kept by address.
int CopiedWidth(TSDataType AType) {
  // A width of 0 means "kept by address". A type listed here must have its key value at the very
  // start of its block record, because FillSlot copies from there.
  switch (AType) {
    case TSDataType::dtBoolean: return 1;
    case TSDataType::dtSmallint: return 2;
    case TSDataType::dtDate:
    case TSDataType::dtInteger: return 4;
    default: return 0;
  }
}

template <class T>
T Read(const quint8* AAddress) {
  T value;
  std::memcpy(&value, AAddress, sizeof(T));
  return value;
}

}  // namespace

// Lays out the flat record first and fills it afterwards: one slot per level, then one null bit
// per level. For an integer, a smallint and a key kept by address on a 64-bit build, the offsets
// are 0, 4 and 6, the null bits start at 14 and RecordLength is 15. The flat records follow the
// detail records one to one in the same order, which NextRecord relies on to get from an address
// back to a detail index.
TSDataSorter::TSDataSorter(TSDataStack* ADataStack) : TSDataContainer(ADataStack) {
  DataBlock = ADataStack->DetailDataBlock;
  RecordCount = DataBlock ? DataBlock->RecordCount : 0;
  const std::size_t levels = ADataStack->LevelEntities.size();
  Offsets.resize(levels);
  SlotTypes.resize(levels);
  RecordAddresses.resize(std::size_t(RecordCount));
  RecordLength = 0;
  for (std::size_t i = 0; i < levels; ++i) {
    Offsets[i] = RecordLength;
    SlotTypes[i] = ADataStack->DataBlock(ADataStack->RootDataBlockId + int(i))->KeyDataType();
    const int width = CopiedWidth(SlotTypes[i]);
    RecordLength += width ? width : int(sizeof(PByte));
  }
  IsNullOffset = RecordLength;
  RecordLength += int(levels + 7) / 8;
  if (RecordCount == 0) return;
  // The zeroed memory matters: Fill and FillSlot set null bits but do not clear them.
  Address = static_cast<PByte>(std::calloc(std::size_t(RecordCount), std::size_t(RecordLength)));
  if (!Address) throw std::bad_alloc();
  TSDataBlock* root = ADataStack->RootDataBlock();
  PByte write = Address;
  Fill(root, 0, 0, root->RecordCount - 1, write);
}

TSDataSorter::~TSDataSorter() { std::free(Address); }

// For kinds kept by address the slot receives a pointer into the main stack's storage, so that
// storage must stay in place as long as the flat records are read. A null key still fills its
// slot, but its bit tells the readers to ignore it.
void TSDataSorter::FillSlot(PByte AFlatRecord, int ASlot, const TSDataBlock* ABlock, const quint8* ARecord) const {
  const int width = CopiedWidth(SlotTypes[std::size_t(ASlot)]);
  if (width) {
    std::memcpy(AFlatRecord + Offsets[std::size_t(ASlot)], ARecord, std::size_t(width));
  } else {
    const quint8* address = ABlock->GetKeyAddress(ARecord);
    std::memcpy(AFlatRecord + Offsets[std::size_t(ASlot)], &address, sizeof(address));
  }
  if (ABlock->IsNullKey(ARecord)) PutBit(AFlatRecord, IsNullOffset, ASlot);
}

// Walks the blocks depth first and moves AWrite on by one record per detail record. A parent
// writes its slot at AWrite before descending, so the first child finds the upper slots in place;
// later children start on a fresh record and copy them from the one before. AWrite is a reference
// so that the position carries over between the recursive calls.
void TSDataSorter::Fill(TSDataBlock* ABlock, int ADepth, int AFirst, int ALast, PByte& AWrite) {
  for (int r = AFirst; r <= ALast; ++r) {
    if (r != AFirst && ADepth > 0) {
      // The slots of the levels above come from the previous flat record.
      const PByte previous = AWrite - RecordLength;
      // Offsets[ADepth] is also the byte length of the slots above this depth: at depth 2 with
      // offsets 0, 4 and 6, the first 6 bytes are copied. The null bits lie outside that range and
      // follow one by one.
      std::memcpy(AWrite, previous, std::size_t(Offsets[std::size_t(ADepth)]));
      for (int s = 0; s < ADepth; ++s)
        if (TestBit(previous, IsNullOffset, s)) PutBit(AWrite, IsNullOffset, s);
    }
    const quint8* record = ABlock->GetRecordAddress(r);
    FillSlot(AWrite, ADepth, ABlock, record);
    if (ABlock == DataBlock)
      AWrite += RecordLength;
    else
      Fill(ABlock->ChildDataBlock, ADepth + 1, ABlock->GetChildFirstRecordIndex(r), ABlock->GetChildLastRecordIndex(r),
           AWrite);
  }
}

const quint8* TSDataSorter::SlotValue(const quint8* AFlatRecord, int ASlot) const {
  if (TestBit(AFlatRecord, IsNullOffset, ASlot)) return nullptr;
  const quint8* slot = AFlatRecord + Offsets[std::size_t(ASlot)];
  if (CopiedWidth(SlotTypes[std::size_t(ASlot)])) return slot;
  return Read<const quint8*>(slot);
}

// Visits the slots in the order of SortIds, so the first differing key of the target order
// decides. A null sorts before a value, and two nulls count as equal, which leaves the decision to
// the next key.
int TSDataSorter::CompareFlatRecords(const quint8* ARecord1, const quint8* ARecord2) const {
  for (int i = 0; i < SortCount; ++i) {
    const int s = SortIds[std::size_t(i)];
    const bool null1 = TestBit(ARecord1, IsNullOffset, s), null2 = TestBit(ARecord2, IsNullOffset, s);
    if (null1 || null2) {
      if (null1 != null2) return null1 ? -1 : 1;
      continue;
    }
    const quint8* a = ARecord1 + Offsets[std::size_t(s)];
    const quint8* b = ARecord2 + Offsets[std::size_t(s)];
    int c;
    switch (SlotTypes[std::size_t(s)]) {
      case TSDataType::dtBoolean: c = int(a[0]) - int(b[0]); break;
      case TSDataType::dtSmallint: {
        const auto x = Read<qint16>(a), y = Read<qint16>(b);
        c = x < y ? -1 : x > y ? 1 : 0;
        break;
      }
      case TSDataType::dtDate:
      case TSDataType::dtInteger: {
        const auto x = Read<qint32>(a), y = Read<qint32>(b);
        c = x < y ? -1 : x > y ? 1 : 0;
        break;
      }
      default: c = CompareKeyValues(Read<const quint8*>(a), Read<const quint8*>(b), SlotTypes[std::size_t(s)]); break;
    }
    if (c != 0) return c;
  }
  return 0;
}

// Sorts the addresses in the inclusive range ALo to AHi; the flat records themselves stay where
// they are. With no records the range is 0 to -1 and the call returns at once.
void TSDataSorter::MergeSort(int ALo, int AHi, std::vector<PByte>& ABuffer) {
  if (ALo >= AHi) return;
  const int mid = (ALo + AHi) / 2;
  MergeSort(ALo, mid, ABuffer);
  MergeSort(mid + 1, AHi, ABuffer);
  PByte* items = RecordAddresses.data();
  // Already in order: nothing to merge (the merge would copy the same sequence).
  if (CompareFlatRecords(items[mid], items[mid + 1]) < 0) return;
  int i = ALo, j = mid + 1, k = ALo;
  // On a tie the right-hand record is taken first, which is why the shortcut above asks for
  // strictly less: equal neighbours still go through the merge.
  while (i <= mid && j <= AHi)
    ABuffer[std::size_t(k++)] = CompareFlatRecords(items[i], items[j]) < 0 ? items[i++] : items[j++];
  while (i <= mid) ABuffer[std::size_t(k++)] = items[i++];
  while (j <= AHi) ABuffer[std::size_t(k++)] = items[j++];
  std::copy(ABuffer.begin() + ALo, ABuffer.begin() + AHi + 1, RecordAddresses.begin() + ALo);
}

void TSDataSorter::Prepare(TSDataStack* ADataStack) {
  SortEntities = ADataStack->LevelEntities;
  SortCount = int(SortEntities.size());
  SortIds.assign(std::size_t(SortCount), -1);
  const auto& main = DataStack->LevelEntities;
  // Maps the target order to slots of the main order: main levels A, B, C sorted as C, A, B give
  // 2, 0, 1. An entity absent from the main stack would yield an index past the last slot, so it
  // must not occur.
  for (int i = 0; i < SortCount; ++i)
    SortIds[std::size_t(i)] =
        int(std::find(main.begin(), main.end(), SortEntities[std::size_t(i)]) - main.begin());
  for (int k = 0; k < RecordCount; ++k) RecordAddresses[std::size_t(k)] = Address + std::size_t(k) * RecordLength;
  std::vector<PByte> buffer(static_cast<std::size_t>(RecordCount));
  MergeSort(0, RecordCount - 1, buffer);
}

// --- replay engine ---

void TSDataSorterEngine::Prepare(TSDataSorter* ADataSorter, TSDataStack* /*ADataStack*/) {
  // Starts one before the first row, as NextRecord increments before it looks. With no records
  // that call sets Eof at once, and TSDataStack::Load then returns false.
  CurrentRecordIndex = -1;
  DataSorter = ADataSorter;
  FFlatNullOffset = ADataSorter->IsNullOffset;
  FKeys.clear();
  for (int s : ADataSorter->SortIds)
    FKeys.push_back({s, ADataSorter->Offsets[std::size_t(s)], CopiedWidth(ADataSorter->SlotTypes[std::size_t(s)]) != 0});
  FCells.clear();
  if (const TSDataBlock* block = ADataSorter->DataBlock) {
    FNullOffset = block->IsNullOffset;
    for (const auto& cell : block->DataCells) FCells.push_back({cell->Id, cell->Offset, cell->IsVarCell()});
  }
  Eof = false;
  NextRecord();
}

void TSDataSorterEngine::NextRecord() {
  ++CurrentRecordIndex;
  if (CurrentRecordIndex >= DataSorter->RecordCount) {
    Eof = true;
    return;
  }
  const auto& addresses = DataSorter->RecordAddresses;
  CurrentRecordAddress = addresses[std::size_t(CurrentRecordIndex)];
  // The distance from Address gives the detail index: with a RecordLength of 15, an address 45
  // bytes in belongs to detail record 3.
  CurrentDataBlockRecordIndex = int((CurrentRecordAddress - DataSorter->Address) / DataSorter->RecordLength);
  CurrentDataBlockRecordAddress = DataSorter->DataBlock->GetRecordAddress(CurrentDataBlockRecordIndex);
  // The rows visit the detail records out of their order: fetch a few rows ahead.
  constexpr int ahead = 8;
  if (CurrentRecordIndex + ahead < DataSorter->RecordCount) {
    const PByte next = addresses[std::size_t(CurrentRecordIndex + ahead)];
    const PByte record = DataSorter->DataBlock->GetRecordAddress(int((next - DataSorter->Address) / DataSorter->RecordLength));
    __builtin_prefetch(record);
    __builtin_prefetch(record + 64);
    __builtin_prefetch(next);
  }
}

bool TSDataSorterEngine::IsNull(int AIndex) { return Locate(AIndex); }

bool TSDataSorterEngine::IsUndefined(int AIndex) {
  // Level keys have no undefined state here; the question goes to the detail block for cells,
  // which have negative indexes.
  if (AIndex >= 0) return false;
  const TSDataBlock* block = DataSorter->DataBlock;
  return block->IsUndefined(CurrentDataBlockRecordAddress, block->DataCell(-AIndex)->Id);
}

bool TSDataSorterEngine::GetBoolean(int AIndex, bool& AIsNull) {
  AIsNull = Locate(AIndex);
  return AIsNull ? false : DataAddress[0] != 0;
}

quint8 TSDataSorterEngine::GetByte(int AIndex, bool& AIsNull) {
  AIsNull = Locate(AIndex);
  return AIsNull ? 0 : DataAddress[0];
}

TDateTime TSDataSorterEngine::GetDate(int AIndex, bool& AIsNull) {
  AIsNull = Locate(AIndex);
  return AIsNull ? 0 : Read<qint32>(DataAddress);
}

qint32 TSDataSorterEngine::GetInteger(int AIndex, bool& AIsNull) {
  AIsNull = Locate(AIndex);
  return AIsNull ? 0 : Read<qint32>(DataAddress);
}

qint16 TSDataSorterEngine::GetSmallint(int AIndex, bool& AIsNull) {
  AIsNull = Locate(AIndex);
  return AIsNull ? 0 : Read<qint16>(DataAddress);
}

TDateTime TSDataSorterEngine::GetDateTime(int AIndex, bool& AIsNull) {
  AIsNull = Locate(AIndex);
  return AIsNull ? NullDateTime : Read<double>(DataAddress);
}

double TSDataSorterEngine::GetDouble(int AIndex, bool& AIsNull, bool /*AZeroAsNull*/) {
  AIsNull = Locate(AIndex);
  return AIsNull ? 0 : Read<double>(DataAddress);
}

QString TSDataSorterEngine::GetShortString(int AIndex, bool& AIsNull) {
  AIsNull = Locate(AIndex);
  if (AIsNull) return {};
  // The first byte holds the length, the characters follow.
  return DecodeAnsi(QByteArrayView(reinterpret_cast<const char*>(DataAddress + 1), DataAddress[0]));
}

QString TSDataSorterEngine::GetAnsiString(int AIndex, bool& AIsNull) {
  AIsNull = Locate(AIndex);
  if (AIsNull) return {};
  return DecodeAnsi(QByteArrayView(reinterpret_cast<const char*>(DataAddress)));
}

QString TSDataSorterEngine::GetString(int AIndex, bool& AIsNull) {
  AIsNull = Locate(AIndex);
  if (AIsNull) return {};
  const qsizetype n = StoredLength();
  QString text(n, Qt::Uninitialized);
  std::memcpy(text.data(), DataAddress, std::size_t(n) * 2);
  return text;
}

// The stored text where it lies in the block, when its characters are aligned as such.
bool TSDataSorterEngine::GetUtf16Text(int AIndex, const char16_t*& AData, qsizetype& ASize, bool& AIsNull) {
  // A null answers true with an empty text. False means that the text exists but is misaligned, so
  // the caller has to copy it through GetString. The pointer handed out refers to the stored data
  // and is good as long as that storage stands.
  AIsNull = Locate(AIndex);
  AData = u"";
  ASize = 0;
  if (AIsNull) return true;
  if (reinterpret_cast<quintptr>(DataAddress) % alignof(char16_t) != 0) return false;
  AData = reinterpret_cast<const char16_t*>(DataAddress);
  ASize = qsizetype(std::char_traits<char16_t>::length(AData));
  return true;
}
