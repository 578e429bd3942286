// Data blocks: record bags, navigation, key search and aggregation rules.
#include "data/datablock.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "data/datacell.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "data/displayfactory.h"
#include "foundation/ansi.h"
#include "repository/databaseengine.h"
#include "repository/dimension.h"
#include "repository/entity.h"
#include "repository/value.h"

// --- compare functions ---

int CompareShortStrings(const quint8* AKey1, const quint8* AKey2) {
  // Byte 0 is the length and the characters follow it. Only the common prefix is compared first;
  // on a tie the shorter key sorts first, so "AB" comes before "ABC".
  const int n1 = AKey1[0], n2 = AKey2[0];
  const int c = std::memcmp(AKey1 + 1, AKey2 + 1, std::size_t(std::min(n1, n2)));
  if (c != 0) return c < 0 ? -1 : 1;
  return n1 < n2 ? -1 : n1 > n2 ? 1 : 0;
}

int CompareAnsiStrings(const quint8* AKey1, const quint8* AKey2) {
  // strcmp compares unsigned bytes up to the terminating zero, so this is byte order, not a
  // language's collation. The result is reduced to -1, 0 or 1 because strcmp promises just the
  // sign.
  const int c = std::strcmp(reinterpret_cast<const char*>(AKey1), reinterpret_cast<const char*>(AKey2));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareWideStrings(const quint8* AKey1, const quint8* AKey2) {
  for (;; AKey1 += 2, AKey2 += 2) {
    char16_t a, b;
    // Copying the units avoids reading a char16_t from an address that may be odd. Both keys must
    // end in a zero unit, which also makes a shorter string sort before its extensions.
    std::memcpy(&a, AKey1, 2);
    std::memcpy(&b, AKey2, 2);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

namespace {
// The values are copied out because a key inside a packed record need not be aligned for its type.
template <class T>
int CompareScalar(const void* A, const void* B) {
  T a, b;
  std::memcpy(&a, A, sizeof(T));
  std::memcpy(&b, B, sizeof(T));
  return a < b ? -1 : b < a ? 1 : 0;
}
}  // namespace

int CompareKeyValues(const void* AKey1, const void* AKey2, TSDataType ADataType) {
  // A missing key sorts before any value, and two missing keys are equal. The type-specific
  // compares below can therefore count on two real addresses.
  if (!AKey1 || !AKey2) return AKey1 == AKey2 ? 0 : AKey1 ? 1 : -1;
  const auto* a = static_cast<const quint8*>(AKey1);
  const auto* b = static_cast<const quint8*>(AKey2);
  switch (ADataType) {
    case TSDataType::dtBoolean: return CompareScalar<quint8>(a, b);
    case TSDataType::dtSmallint: return CompareScalar<qint16>(a, b);
    case TSDataType::dtDate:
    case TSDataType::dtInteger: return CompareScalar<qint32>(a, b);
    case TSDataType::dtDateTime:
    case TSDataType::dtDouble: return CompareScalar<double>(a, b);
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: return CompareShortStrings(a, b);
    case TSDataType::dtLongVarChar: return CompareAnsiStrings(a, b);
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: return CompareWideStrings(a, b);
  }
  return 0;
}

// --- bags ---

TSDataBag::TSDataBag(qsizetype ASize) : Address(static_cast<PByte>(std::calloc(std::size_t(ASize), 1))), Size(ASize) {
  // calloc hands out zeroed bytes, so the records of a new bag start as all zeros. A failed
  // allocation becomes an exception, so no bag exists without its memory.
  if (!Address) throw std::bad_alloc();
}

TSDataBag::~TSDataBag() { std::free(Address); }

// --- block ---

TSDataBlock::TSDataBlock(TSDataStack* ADataStack) : TSDataContainer(ADataStack) {}

TSDataBlock::~TSDataBlock() = default;

// The block takes ownership. The returned pointer stays good while further cells are added,
// because the container moves the unique_ptr and not the cell.
TSDataCell* TSDataBlock::AddDataCell(std::unique_ptr<TSDataCell> ADataCell) {
  DataCells.push_back(std::move(ADataCell));
  return DataCells.back().get();
}

// The key cell's own type goes before the level entity's; a block that has neither is treated as
// having an integer key.
TSDataType TSDataBlock::KeyDataType() const {
  if (KeyDataCell) return KeyDataCell->DataType();
  return LevelEntity ? LevelEntity->GetDataType() : TSDataType::dtInteger;
}

int TSDataBlock::DataBagExponentFor() const {
  // A record longer than 64 KB gets exponent 0, which means one record per bag.
  if (RecordLength <= 0 || RecordLength > 65536) return 0;
  // Finds the largest power of two of records that fits in 64 KB. With 100-byte records, 65536 /
  // 100 is 655.36 and its log2 about 9.36, so the exponent is 9: 512 records in 51200 bytes.
  return int(std::floor(std::log2(65536.0 / RecordLength)));
}

void TSDataBlock::SetDataBagExponent(int AExponent) {
  FDataBagExponent = AExponent;
  // A power of two lets a record index be split by a shift (the bag) and a mask (the place in the
  // bag), as Truncate does.
  FDataBagCapacity = 1 << AExponent;
  // A count equal to the capacity stands for a full bag, so the first append allocates one.
  FDataBagRecordCount = FDataBagCapacity;
  // At least one byte is asked for, since calloc may answer a zero size with null, which TSDataBag
  // takes for a failure.
  FDataBagSize = std::max<qsizetype>(1, qsizetype(FDataBagCapacity) * RecordLength);
}

// Makes room for one record and moves the current position onto it. RecordCount is not changed
// here.
PByte TSDataBlock::AppendRawRecord() {
  if (FDataBagRecordCount == FDataBagCapacity) {
    FDataBags.push_back(std::make_unique<TSDataBag>(FDataBagSize));
    FCurrentDataBag = FDataBags.back().get();
    FDataBagAddresses.push_back(FCurrentDataBag->Address);
    CurrentRecordAddress = FCurrentDataBag->Address;
    FDataBagRecordCount = 0;
  } else {
    // The step is relative to the current record, so the block must stand on its last record when
    // an append begins. Truncate leaves it in that position.
    CurrentRecordAddress += RecordLength;
  }
  ++CurrentRecordIndex;
  ++FDataBagRecordCount;
  return CurrentRecordAddress;
}

// Keeps records 0 to AIndex and makes AIndex the current one; a negative index empties the block.
// Bytes after AIndex in its own bag stay as they were, and ZeroFrom can clear them. RecordCount
// and the cells' own storage are not touched.
void TSDataBlock::Truncate(int AIndex) {
  if (AIndex < 0) {
    FDataBags.clear();
    FDataBagAddresses.clear();
    FCurrentDataBag = nullptr;
    CurrentRecordAddress = nullptr;
    FDataBagRecordCount = FDataBagCapacity;  // the next append allocates a bag
    CurrentRecordIndex = -1;
    return;
  }
  const std::size_t bag = std::size_t(AIndex >> FDataBagExponent);
  // AIndex must lie in an existing bag. A larger index would make resize add null bags, and the
  // next lines use the last one.
  FDataBags.resize(bag + 1);
  FDataBagAddresses.resize(bag + 1);
  FCurrentDataBag = FDataBags[bag].get();
  CurrentRecordAddress = GetRecordAddress(AIndex);
  // With exponent 9, record 1030 lies in bag 2 (1030 >> 9) at place 6 (1030 & 511), so 7 records
  // of that bag are in use.
  FDataBagRecordCount = (AIndex & (FDataBagCapacity - 1)) + 1;
  CurrentRecordIndex = AIndex;
}

void TSDataBlock::ZeroFrom(int ARecordIndex) {
  if (RecordLength <= 0) return;
  const std::size_t bag = std::size_t(ARecordIndex >> FDataBagExponent);
  // A bag not allocated yet needs no clearing, because it will come zeroed from calloc.
  if (bag >= FDataBags.size()) return;
  PByte from = GetRecordAddress(ARecordIndex);
  const PByte end = FDataBags[bag]->Address + FDataBags[bag]->Size;
  // Clears up to the end of this one bag; any later bags keep their contents.
  std::memset(from, 0, std::size_t(end - from));
}

qsizetype TSDataBlock::MemorySize() const {
  // Bags count at their full size, however few records they hold. Variable-length cells keep data
  // outside the records and are added separately.
  qsizetype size = qsizetype(FDataBags.size()) * FDataBagSize;
  for (const auto& cell : DataCells)
    if (cell->IsVarCell()) size += static_cast<const TSVarDataCell*>(cell.get())->StorageSize();
  return size;
}

// --- navigation ---

void TSDataBlock::GotoRecordFollowers(int ARecordIndex, bool AUnfetchDisplays) {
  FFollowedKeyDataCell = KeyDataCell;
  FKeyFetchFlags = KeyDataCell ? &KeyDataCell->FetchFlags : nullptr;
  // The null flag is read from the current record's address, so the block must already have moved
  // before its followers are told.
  if (KeyDataCell) KeyDataCell->FetchFlags.Set(TSFetchFlag::ffNull, IsNullKey(CurrentRecordAddress));
  for (TSDataBlock* block : CountDistinctDataBlocks) block->GotoRecord(ARecordIndex, AUnfetchDisplays);
}

int TSDataBlock::GetChildFirstRecordIndex(int ARecordIndex) const {
  // The index is copied out because its offset in the record need not be aligned for an integer.
  qint32 index;
  std::memcpy(&index, GetRecordAddress(ARecordIndex) + ChildRecordIndexOffset, 4);
  return index;
}

// Children lie in the order of their parents, so a range ends just before the next parent's
// begins. With first indexes 0, 3, 7 and 9 child records, parent 1 covers 3 to 6 and parent 2
// covers 7 to 8. Equal neighbouring starts give an empty range.
int TSDataBlock::GetChildLastRecordIndex(int ARecordIndex) const {
  if (ARecordIndex >= RecordCount - 1) return ChildDataBlock->RecordCount - 1;
  return GetChildFirstRecordIndex(ARecordIndex + 1) - 1;
}

int TSDataBlock::GetChildNullKeyRecordIndex(int ARecordIndex) const {
  qint32 index;
  std::memcpy(&index, GetRecordAddress(ARecordIndex) + ChildNullKeyRecordIndexOffset, 4);
  return index;
}

void TSDataBlock::Synchronize() {
  // A block without a parent spans all its records; its NullKeyRecordIndex is left as it is.
  if (!ParentDataBlock) {
    FirstRecordIndex = 0;
    LastRecordIndex = RecordCount - 1;
    return;
  }
  // ParentRecordIndex remembers the parent record the range was made for. While the parent stays
  // on it, the range is still right and nothing is read again.
  if (ParentDataBlock->CurrentRecordIndex == ParentRecordIndex) return;
  ParentRecordIndex = ParentDataBlock->CurrentRecordIndex;
  if (ParentRecordIndex == -3 || ParentRecordIndex < 0) {
    // The range 0 to -1 is empty, so a search over it ends before it looks at a record.
    FirstRecordIndex = 0;
    LastRecordIndex = -1;
    NullKeyRecordIndex = -1;
    return;
  }
  FirstRecordIndex = ParentDataBlock->GetChildFirstRecordIndex(ParentRecordIndex);
  LastRecordIndex = ParentDataBlock->GetChildLastRecordIndex(ParentRecordIndex);
  NullKeyRecordIndex = ParentDataBlock->GetChildNullKeyRecordIndex(ParentRecordIndex);
  // The extended null row of a range is cut off where the sheet hides it.
  if (HideExtendedRow && HasExtendedDataCells && NullKeyRecordIndex >= 0 &&
      IsExtendedVirtual(GetRecordAddress(NullKeyRecordIndex), 0)) {
    // A range can be shortened only at its ends, so the row is dropped just when it stands first
    // or last. A range holding this row alone, say 4 to 4, becomes 5 to 4 and is empty.
    if (NullKeyRecordIndex == FirstRecordIndex)
      ++FirstRecordIndex;
    else if (NullKeyRecordIndex == LastRecordIndex)
      --LastRecordIndex;
  }
}

// The key stands at the very start of a record, either as the value itself or as a pointer to it.
// In the pointer case the result may be null, which CompareKeyValues accepts.
const quint8* TSDataBlock::GetKeyAddress(const quint8* ARecordAddress) const {
  if (!FHasPointerKey) return ARecordAddress;
  const quint8* value;
  std::memcpy(&value, ARecordAddress, sizeof(value));
  return value;
}

// The bookmark keeps a raw record address, so it holds only while that record's bag exists; a
// Truncate that frees the bag ends its use. The values are given by position and must follow the
// order of the bookmark's fields.
void TSDataBlock::SaveDataBlockBookMark(TSDataBlockBookmark& ABookmark) const {
  ABookmark = {CurrentRecordAddress, CurrentRecordIndex, FirstRecordIndex, IsVirtualRecord,
               LastRecordIndex,      NullKeyRecordIndex, ParentRecordIndex};
}

void TSDataBlock::RestoreDataBlockBookMark(const TSDataBlockBookmark& ABookmark) {
  CurrentRecordAddress = ABookmark.CurrentRecordAddress;
  CurrentRecordIndex = ABookmark.CurrentRecordIndex;
  FirstRecordIndex = ABookmark.FirstRecordIndex;
  IsVirtualRecord = ABookmark.IsVirtualRecord;
  LastRecordIndex = ABookmark.LastRecordIndex;
  NullKeyRecordIndex = ABookmark.NullKeyRecordIndex;
  ParentRecordIndex = ABookmark.ParentRecordIndex;
  // The position was set directly, so displays could still hold values of the record just left.
  UnfetchDisplays();
}

// --- key search ---

int TSDataBlock::CompareKey(const quint8* AKey1, const quint8* AKey2) const {
  return CompareKeyValues(AKey1, AKey2, KeyDataType());
}

// Has to run once the records are loaded, because the tracks are sized by RecordCount. A block
// without a level entity is left unprepared.
void TSDataBlock::Prepare() {
  if (!LevelEntity) return;
  FPrepared = true;
  switch (KeyDataType()) {
    case TSDataType::dtChar:
    case TSDataType::dtVarChar:
    case TSDataType::dtLongVarChar:
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: {
      // The main stack's rows follow the DBMS's collation, not byte order: its ranges are
      // sorted by bytes on their first search.
      const TSDataEngine* engine = DataStack ? DataStack->DataEngine : nullptr;
      FUseSortTrack = engine && engine->DataStack == DataStack;
      if (FUseSortTrack) {
        FStringSortTrack = std::make_unique<TSTrack>();
        FStringSortTrack->SetCount(RecordCount);
      }
      break;
    }
    // Keys of the other types are searched in record order, with no track between position and
    // record.
    default: FUseSortTrack = false; break;
  }
  if (LevelEntity->EntityKind() == TSEntityKind::ekDimension && LevelEntity->HasLookup()) {
    LookupTrack.SetCount(RecordCount);
    LookupTrack.Invalidate();
  }
}

// Searches just the range of the parent's current record, so Synchronize must have set it. When a
// search fails, ARecordIndex may still have changed and is no insert position.
bool TSDataBlock::Seek(const void* AAddress, int& ARecordIndex) {
  if (RecordCount < 1) return false;
  // The null key is found by its stored index and not by comparing; -1 means that the range has
  // none.
  if (!AAddress) {
    ARecordIndex = NullKeyRecordIndex;
    return NullKeyRecordIndex != -1;
  }
  return FUseSortTrack ? SeekSortedTrack(AAddress, ARecordIndex) : SeekBinary(AAddress, ARecordIndex);
}

namespace {

// Binary search over the positions ALo..AHi in key order: AAt maps a position to its
// record, ACompare compares that record's key with the one sought. The null-key record
// is never a match. ARecordIndex is left on the last record looked at.
template <typename TAt, typename TCompare>
bool SeekOrdered(int ALo, int AHi, int ANullKeyRecord, int& ARecordIndex, TAt AAt, TCompare ACompare) {
  while (ALo <= AHi) {
    // Adding as unsigned keeps the sum of two large positions from overflowing int.
    const int mid = int((unsigned(ALo) + unsigned(AHi)) >> 1);
    ARecordIndex = AAt(mid);
    if (ARecordIndex == ANullKeyRecord) {
      // Going right loses nothing when the null key stands at either end of the range: if it is
      // first, all other keys lie to its right; if it is last, mid reaches it only when ALo equals
      // AHi.
      ALo = mid + 1;
      continue;
    }
    // The record's key is the left operand, so a positive result means the record lies too far
    // right.
    const int c = ACompare(ARecordIndex);
    if (c > 0)
      AHi = mid - 1;
    else if (c < 0)
      ALo = mid + 1;
    else
      return true;
  }
  return false;
}

}  // namespace

// Positions are record indexes here, so the keys of the range must already ascend in CompareKey's
// order, the null key aside.
bool TSDataBlock::SeekBinary(const void* AAddress, int& ARecordIndex) const {
  const auto* key = static_cast<const quint8*>(AAddress);
  return SeekOrdered(
      FirstRecordIndex, LastRecordIndex, NullKeyRecordIndex, ARecordIndex, [](int APosition) { return APosition; },
      [&](int ARecord) { return CompareKey(GetKeyAddress(GetRecordAddress(ARecord)), key); });
}

// Sorts record indexes and leaves the records where they are. If records 4, 5 and 6 have the keys
// "b", "a" and "c", track places 4 to 6 end up holding 5, 4 and 6.
void TSDataBlock::SortTrackRange(int ALo, int AHi) {
  std::vector<int>& track = FStringSortTrack->Indexes;
  // A range uses the track places that match its own record indexes, so the ranges of different
  // parents do not overlap and can be sorted independently.
  for (int i = ALo; i <= AHi; ++i) track[std::size_t(i)] = i;
  std::vector<int> buffer(std::size_t(AHi - ALo + 1));
  // A top-down merge sort: stable, so equal keys keep their DBMS order.
  const auto sort = [&](auto& self, int lo, int hi) -> void {
    if (lo >= hi) return;
    const int mid = (lo + hi) / 2;
    // Both halves are finished before this level merges, which is why one buffer can serve the
    // whole recursion.
    self(self, lo, mid);
    self(self, mid + 1, hi);
    int i = lo, j = mid + 1, k = 0;
    while (i <= mid && j <= hi) {
      const int a = track[std::size_t(i)], b = track[std::size_t(j)];
      const bool left =
          a != b && CompareKey(GetKeyAddress(GetRecordAddress(a)), GetKeyAddress(GetRecordAddress(b))) < 0;
      // Equal keys: the right one is taken, as the merge of the original did.
      buffer[std::size_t(k++)] = left ? track[std::size_t(i++)] : track[std::size_t(j++)];
    }
    while (i <= mid) buffer[std::size_t(k++)] = track[std::size_t(i++)];
    while (j <= hi) buffer[std::size_t(k++)] = track[std::size_t(j++)];
    // Each merge fills the buffer from 0, so its first k entries go back to the places starting at
    // lo.
    std::copy(buffer.begin(), buffer.begin() + k, track.begin() + lo);
  };
  sort(sort, ALo, AHi);
}

bool TSDataBlock::SeekSortedTrack(const void* AAddress, int& ARecordIndex) {
  // This test has to come first: the start of an empty range may lie just past the track's end,
  // for instance when the last parent has no children.
  if (FirstRecordIndex > LastRecordIndex) return false;
  std::vector<int>& track = FStringSortTrack->Indexes;
  // A -1 in the range's first place means it has not been sorted. Sorting replaces it with a
  // record index, so later searches of the range skip this step.
  if (track[std::size_t(FirstRecordIndex)] == -1) SortTrackRange(FirstRecordIndex, LastRecordIndex);
  const auto* key = static_cast<const quint8*>(AAddress);
  return SeekOrdered(
      FirstRecordIndex, LastRecordIndex, NullKeyRecordIndex, ARecordIndex,
      [&](int APosition) { return track[std::size_t(APosition)]; },
      [&](int ARecord) { return CompareKey(GetKeyAddress(GetRecordAddress(ARecord)), key); });
}

// --- aggregation rules ---

namespace {
// Maps the four kinds that have a function of the same meaning. The rest give fkNone, which makes
// GetAggregationParams answer false.
TSFunctionKind FunctionKindOf(TSAggregationKind AKind) {
  switch (AKind) {
    case TSAggregationKind::dakAvg: return TSFunctionKind::fkAvg;
    case TSAggregationKind::dakMax: return TSFunctionKind::fkMax;
    case TSAggregationKind::dakMin: return TSFunctionKind::fkMin;
    case TSAggregationKind::dakSum: return TSFunctionKind::fkSum;
    default: return TSFunctionKind::fkNone;
  }
}
}  // namespace

// Works in two steps: first the function that applies on this block's level, which exclusive
// parameters may withhold or replace, then the way to build the result from the records below.
// False means that the value has no function on this level.
bool TSDataBlock::GetAggregationParams(const TSValue* AQuantityValue, TSFunctionKind& AFunctionKind,
                                       TSAggregationKind& AAggregationKind,
                                       TSAggregationLevelKind& AAggregationLevelKind,
                                       bool& AIsExclusiveHigher) const {
  // The outputs get their defaults first, because several paths below leave some of them unset.
  AFunctionKind = TSFunctionKind::fkNone;
  AAggregationKind = TSAggregationKind::dakNone;
  AAggregationLevelKind = TSAggregationLevelKind::alkLower;
  AIsExclusiveHigher = false;
  // Finds the block that shows a level; null means the level is not in this stack.
  const auto blockOf = [this](const TSLevelEntity* AEntity) -> const TSDataBlock* {
    if (!DataStack || !AEntity) return nullptr;
    for (const auto& block : DataStack->DataBlocks)
      if (block->LevelEntity == AEntity) return block.get();
    return nullptr;
  };
  if (const TSExclusiveParams* exclusive = AQuantityValue->GetExclusiveParams()) {
    const TSExclusiveParams& p = *exclusive;
    const TSDataBlock* b = blockOf(p.LevelEntity);
    // Higher Ids are treated as lower levels. With the exclusive level in block 2, block 2 uses
    // the value's own function, block 3 does so only with AllowLowers, and block 1 depends on
    // AggregateHighers. A level missing from the stack takes that last path too.
    if (p.LevelEntity == LevelEntity) {
      AFunctionKind = AQuantityValue->GetFunctionKind();
    } else if (b && b->Id < Id) {
      if (p.AllowLowers) AFunctionKind = AQuantityValue->GetFunctionKind();
    } else if (p.AggregateHighers) {
      AAggregationLevelKind = p.AggregationLevelKind;
      // If the exclusive level is not in the stack, only alkExclusive still yields a function.
      // Otherwise the function stays fkNone, though AIsExclusiveHigher is set all the same.
      if (b || p.AggregationLevelKind == TSAggregationLevelKind::alkExclusive)
        AFunctionKind = FunctionKindOf(p.AggregationKind);
      AIsExclusiveHigher = true;
    }
  } else {
    AFunctionKind = AQuantityValue->GetFunctionKind();
  }
  switch (AFunctionKind) {
    case TSFunctionKind::fkCountDistinct: {
      // At the counted level, below it or without a child block there is nothing to combine, so
      // the count is copied. Higher up, adding could count a member twice: a customer found under
      // two shops would make 2 instead of 1, which is the case left to dakSumUnique.
      const TSDataBlock* scalar = blockOf(AQuantityValue->GetScalarLevelEntity());
      if (!ChildDataBlock || (scalar && scalar->Id <= Id))
        AAggregationKind = TSAggregationKind::dakCopy;
      // The children's counts add up only when each counted member lies under one child:
      // the child's level is the counted level or one that groups it.
      else if (DataStack && DataStack->DataEngine &&
               DataStack->DataEngine->IsHigherEntity(AQuantityValue->GetScalarLevelEntity(),
                                                     ChildDataBlock->LevelEntity, true))
        AAggregationKind = TSAggregationKind::dakSum;
      else
        AAggregationKind = TSAggregationKind::dakSumUnique;
      break;
    }
    case TSFunctionKind::fkAvg: AAggregationKind = TSAggregationKind::dakAvg; break;
    case TSFunctionKind::fkCalc: AAggregationKind = TSAggregationKind::dakCalc; break;
    // Counts of separate child records add up, so a count is carried upwards as a sum: 3 and 4
    // give 7.
    case TSFunctionKind::fkCount:
    case TSFunctionKind::fkSum: AAggregationKind = TSAggregationKind::dakSum; break;
    case TSFunctionKind::fkMax: AAggregationKind = TSAggregationKind::dakMax; break;
    case TSFunctionKind::fkMin: AAggregationKind = TSAggregationKind::dakMin; break;
    case TSFunctionKind::fkNone: AAggregationKind = TSAggregationKind::dakNone; break;
  }
  return AFunctionKind != TSFunctionKind::fkNone;
}

// An item fits any block; other values fit where GetAggregationParams finds a function. Its
// detailed answers are not needed here and are dropped.
bool TSDataBlock::IsCompatible(const TSValue* AValue) const {
  if (AValue->Kind() == TSValueKind::vkItem) return true;
  TSFunctionKind f;
  TSAggregationKind a;
  TSAggregationLevelKind l;
  bool h;
  return GetAggregationParams(AValue, f, a, l, h);
}

bool TSDataBlock::IsCompatibleValue(const TSValue* AValue) const {
  // Where there is a parent, its level alone decides; this block's own level is not asked.
  return ParentDataBlock ? ParentDataBlock->IsCompatible(AValue) : IsCompatible(AValue);
}

// --- key change of the load ---

bool TSDataBlock::ReplaceKey() {
  // Compares the engine's current row with the key kept by the previous call, and with no earlier
  // one. After a 5, the rows 5, 7, 5 answer false, true, true, so a returning key counts as a
  // change again.
  TSDatabaseEngine& engine = *DatabaseEngine;
  const int field = KeyDataCell->DataColumn->SeqNo;
  bool isNull = false;
  bool changed = false;
  switch (KeyDataType()) {
    case TSDataType::dtBoolean: {
      const bool v = engine.GetBoolean(field, isNull);
      changed = v != FBooleanKeyBuffer;
      if (changed || isNull != FIsNullKeyBuffer) FBooleanKeyBuffer = v;
      break;
    }
    case TSDataType::dtDate: {
      // floor drops the time of day: 45000.25 and 45000.75 are both day 45000 and so the same key.
      const auto v = qint32(std::floor(engine.GetDate(field, isNull)));
      changed = v != FIntegerKeyBuffer;
      if (changed || isNull != FIsNullKeyBuffer) FIntegerKeyBuffer = v;
      break;
    }
    case TSDataType::dtInteger: {
      const qint32 v = engine.GetInteger(field, isNull);
      changed = v != FIntegerKeyBuffer;
      if (changed || isNull != FIsNullKeyBuffer) FIntegerKeyBuffer = v;
      break;
    }
    case TSDataType::dtSmallint: {
      const qint16 v = engine.GetSmallint(field, isNull);
      changed = v != FSmallintKeyBuffer;
      if (changed || isNull != FIsNullKeyBuffer) FSmallintKeyBuffer = v;
      break;
    }
    case TSDataType::dtDateTime:
    case TSDataType::dtDouble: {
      // Both types share the double buffer; only the engine's read method differs.
      const double v = KeyDataType() == TSDataType::dtDouble ? engine.GetDouble(field, isNull, false)
                                                             : engine.GetDateTime(field, isNull);
      changed = !(v == FDoubleKeyBuffer);
      if (changed || isNull != FIsNullKeyBuffer) FDoubleKeyBuffer = v;
      break;
    }
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: {
      const QString v = engine.GetShortString(field, isNull);
      quint8 key[256];
      // The length must fit in byte 0, so a key is cut at 255 characters. Longer keys that differ
      // only after that point count as equal.
      const auto n = std::min<qsizetype>(v.size(), 255);
      key[0] = quint8(n);
      WriteAnsi(reinterpret_cast<char*>(key + 1), QStringView(v).first(n));
      // The lengths are compared first, so memcmp runs only when both keys have the same number of
      // bytes. Byte 0 plus characters is the layout CompareShortStrings reads.
      changed = key[0] != FShortStringKeyBuffer[0] || std::memcmp(key + 1, FShortStringKeyBuffer + 1, key[0]) != 0;
      if (changed || isNull != FIsNullKeyBuffer) std::memcpy(FShortStringKeyBuffer, key, std::size_t(n) + 1);
      break;
    }
    case TSDataType::dtLongVarChar: {
      // The text is encoded before the test, so the comparison sees the same bytes that the buffer
      // keeps.
      const QByteArray v = EncodeAnsi(engine.GetAnsiString(field, isNull));
      changed = v != FAnsiStringKeyBuffer;
      if (changed || isNull != FIsNullKeyBuffer) FAnsiStringKeyBuffer = v;
      break;
    }
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: {
      // Compared where the engine keeps it when it can: a key changes far less often than
      // the rows come, and only a change needs a string of its own.
      const char16_t* data;
      qsizetype size;
      if (engine.GetUtf16Text(field, data, size, isNull)) {
        // The view does not own its characters. toString copies them, so the buffered key does not
        // depend on the engine's memory when the next row is read.
        const QStringView v(data, size);
        changed = v != FStringKeyBuffer;
        if (changed || isNull != FIsNullKeyBuffer) FStringKeyBuffer = v.toString();
        break;
      }
      // Reached when the engine cannot show its text in place; the comparison is the same, at the
      // cost of a string for each row.
      const QString v = engine.GetString(field, isNull);
      changed = v != FStringKeyBuffer;
      if (changed || isNull != FIsNullKeyBuffer) FStringKeyBuffer = v;
      break;
    }
  }
  // Null is part of the key. Should the engine return 0 for a null, a step from key 0 to null
  // would show equal values, and only the flag tells them apart.
  changed = changed || isNull != FIsNullKeyBuffer;
  // Stored last, because the tests above need the flag of the previous key.
  FIsNullKeyBuffer = isNull;
  return changed;
}

// --- display factory ---

TSObject* TSDataBlock::CreateItemDisplay(TSDataCell* ADataCell) {
  // The factory is looked up on each call and not kept. While none is installed the result is
  // null, here and in the other methods that return a display, so callers must allow for it.
  TSDataBlockDisplayFactory* f = DataBlockDisplayFactory();
  return f ? f->CreateItemDisplay(this, ADataCell) : nullptr;
}

TSObject* TSDataBlock::CreateQuantityDisplay(TSDataCell* ADataCell) {
  TSDataBlockDisplayFactory* f = DataBlockDisplayFactory();
  return f ? f->CreateQuantityDisplay(this, ADataCell) : nullptr;
}

TSObject* TSDataBlock::CreateQuantityDisplay(TSDisplayKind ADisplayKind) {
  TSDataBlockDisplayFactory* f = DataBlockDisplayFactory();
  return f ? f->CreateQuantityDisplay(this, ADisplayKind) : nullptr;
}

TSObject* TSDataBlock::CreateSeekDisplay(TSObject* ALookup, TSObject* ALookupDisplay) {
  TSDataBlockDisplayFactory* f = DataBlockDisplayFactory();
  return f ? f->CreateSeekDisplay(this, ALookup, ALookupDisplay) : nullptr;
}

TSObject* TSDataBlock::CreateSheetDisplay(TSObject* ASheet, TSDisplayKind ADisplayKind) {
  TSDataBlockDisplayFactory* f = DataBlockDisplayFactory();
  return f ? f->CreateSheetDisplay(this, ASheet, ADisplayKind) : nullptr;
}

void TSDataBlock::CreateCompareDisplays(TSObject* AMainDisplay, TSObject* ASecondaryDisplay,
                                        TSSectionKind ASectionKind, int ASectionId, int ASliceId) {
  // A comparison needs both displays; if either is missing, nothing is created.
  if (!AMainDisplay || !ASecondaryDisplay) return;
  if (TSDataBlockDisplayFactory* f = DataBlockDisplayFactory())
    f->CreateCompareDisplays(this, AMainDisplay, ASecondaryDisplay, ASectionKind, ASectionId, ASliceId);
}

void TSDataBlock::CreateStatDisplays(TSObject* AMainDisplay) {
  // Without a factory the call does nothing, and the caller gets no sign of it.
  if (TSDataBlockDisplayFactory* f = DataBlockDisplayFactory()) f->CreateStatDisplays(this, AMainDisplay);
}
