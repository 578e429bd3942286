// Piles: keyed aggregates with a hash index over copied keys and a key order made on demand.
#include "data/pile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/datacell.h"
#include "foundation/datarecord.h"
#include "repository/dimension.h"
#include "repository/entity.h"

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double PileLowestDouble = -1.7976931348623157E308;
constexpr double PileHighestDouble = 1.7976931348623157E308;

bool IsReal(double AValue) { return std::isfinite(AValue); }

quint64 HashBytes(const quint8* AData, int ALength) {
  quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(ALength);
  int i = 0;
  for (; i + 8 <= ALength; i += 8) {
    quint64 w;
    std::memcpy(&w, AData + i, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  // The last bytes one by one: a copy of a variable length costs a call per key.
  quint64 w = 0;
  for (int k = ALength - 1; k >= i; --k) w = (w << 8) | AData[k];
  h = (h ^ w) * 0x94D049BB133111EBull;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

// Bytes of one value of a type at its address, as records lay it out.
int ValueSize(const quint8* AValue, TSDataType ADataType) {
  switch (ADataType) {
    case TSDataType::dtBoolean: return 1;
    case TSDataType::dtSmallint: return 2;
    case TSDataType::dtDate:
    case TSDataType::dtInteger: return 4;
    case TSDataType::dtDateTime:
    case TSDataType::dtDouble: return 8;
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: return 1 + AValue[0];
    case TSDataType::dtLongVarChar: return int(std::strlen(reinterpret_cast<const char*>(AValue))) + 1;
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: {
      int n = 0;
      for (;; n += 2)
        if (AValue[n] == 0 && AValue[n + 1] == 0) break;
      return n + 2;
    }
  }
  return 0;
}

std::vector<TSDataType> KeyTypesOf(const std::vector<TSDataBlock*>& ABlocks) {
  std::vector<TSDataType> types;
  types.reserve(ABlocks.size());
  for (const TSDataBlock* block : ABlocks) types.push_back(block->KeyDataType());
  return types;
}

// What a strict comparison of two keys answers when a NaN component leaves it undecided.
constexpr int UndecidedOrder = 2;

// Two encoded keys in key order: -1, 0 or 1. A NaN compares equal to every number, so
// the order decided after it is no order at all: AStrict answers UndecidedOrder then, and
// keys that a strict comparison orders have a total order (0 only for equal bytes).
int CompareEncodedKeys(const quint8* A, const quint8* B, const std::vector<TSDataType>& ATypes, bool AStrict) {
  for (TSDataType type : ATypes) {
    const quint8 presentA = *A++, presentB = *B++;
    if (!presentA || !presentB) {
      if (presentA != presentB) return presentA ? 1 : -1;
      continue;
    }
    if (AStrict && (type == TSDataType::dtDouble || type == TSDataType::dtDateTime)) {
      double a, b;
      std::memcpy(&a, A, 8);
      std::memcpy(&b, B, 8);
      if (std::isnan(a) || std::isnan(b)) return UndecidedOrder;
    }
    const int c = CompareKeyValues(A, B, type);
    if (c != 0) return c;
    A += ValueSize(A, type);
    B += ValueSize(B, type);
  }
  return 0;
}

}  // namespace

TSPile::TSPile(TSDataBlock* ADataBlock, const std::vector<TSDataBlock*>& ADataBlockList,
               TSAggregationKind AAggregationKind, TSAggregationKind AKeyAggregationKind,
               TSDataBlock* ASubDataBlock, TSAggregationKind ASubAggregationKind,
               TSAggregationKind ASubKeyAggregationKind)
    : AggregationKind(AAggregationKind),
      DataBlock(ADataBlock),
      KeyAggregationKind(AKeyAggregationKind),
      KeyDataBlocks(ADataBlockList),
      KeyKind(ADataBlockList.size() == 1 ? TSPileKeyKind::pkkDataVector : TSPileKeyKind::pkkDataTable),
      SubDataBlock(ASubDataBlock),
      SubAggregationKind(ASubAggregationKind),
      SubKeyAggregationKind(ASubKeyAggregationKind),
      FKeyTypes(KeyTypesOf(ADataBlockList)) {
  Clear();
}

TSPile::TSPile(const std::vector<TSDataType>& ADataTypes, TSAggregationKind AAggregationKind,
               TSAggregationKind AKeyAggregationKind, TSDataBlock* ASubDataBlock)
    : AggregationKind(AAggregationKind),
      KeyAggregationKind(AKeyAggregationKind),
      KeyKind(TSPileKeyKind::pkkDataTable),
      SubDataBlock(ASubDataBlock),
      FKeyTypes(ADataTypes) {
  Clear();
}

TSPile::~TSPile() = default;

void TSPile::Clear() {
  FetchFlags = {TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
  ClearKeys();
}

bool TSPile::HasShapeOf(const TSPile& AModel) const {
  return DataBlock == AModel.DataBlock && KeyDataBlocks == AModel.KeyDataBlocks && FKeyTypes == AModel.FKeyTypes &&
         AggregationKind == AModel.AggregationKind && KeyAggregationKind == AModel.KeyAggregationKind &&
         KeyKind == AModel.KeyKind && SubDataBlock == AModel.SubDataBlock &&
         SubAggregationKind == AModel.SubAggregationKind && SubKeyAggregationKind == AModel.SubKeyAggregationKind;
}

// Empties the keys but keeps the memory: piles of a load are cleared once per record.
void TSPile::ClearKeys() {
  FResultPile.reset();
  if (FValues.empty()) return;
  FKeyBytes.clear();
  FKeyEnds.clear();
  FValues.clear();
  FFrequencies.clear();
  FSubPiles.clear();
  // The index holds exactly the hashed slots: without any it is empty already.
  if (!FHashes.empty()) std::fill(FIndex.begin(), FIndex.end(), -1);
  FHashes.clear();
  FOrder.clear();
  FKeysInOrder = true;
}

void TSPile::SetUndefined() {
  FetchFlags.Include(TSFetchFlag::ffUndefined);
  FetchFlags.Exclude(TSFetchFlag::ffExtendedVirtual);
  FetchFlags.Exclude(TSFetchFlag::ffVirtual);
  FetchFlags.Include(TSFetchFlag::ffNull);
  ClearKeys();
}

// --- keys ---

void TSPile::EncodeValue(const void* AAddress, TSDataType ADataType) {
  if (!AAddress) {
    FProbe.push_back(0);
    return;
  }
  FProbe.push_back(1);
  const auto* value = static_cast<const quint8*>(AAddress);
  if (ADataType == TSDataType::dtDouble || ADataType == TSDataType::dtDateTime) {
    // Equal keys must have equal bytes: one zero and one NaN.
    double d;
    std::memcpy(&d, value, 8);
    if (d == 0) d = 0;
    if (std::isnan(d)) d = std::numeric_limits<double>::quiet_NaN();
    const auto* bytes = reinterpret_cast<const quint8*>(&d);
    FProbe.insert(FProbe.end(), bytes, bytes + 8);
    return;
  }
  FProbe.insert(FProbe.end(), value, value + ValueSize(value, ADataType));
}

void TSPile::EncodeCurrentKey() {
  FProbe.clear();
  for (std::size_t i = 0; i < KeyDataBlocks.size(); ++i) {
    TSDataBlock* block = KeyDataBlocks[i];
    const TSDataCell* key = block->KeyDataCell;
    const void* address = nullptr;
    if (key && block->CurrentRecordAddress && !key->FetchFlags.Contains(TSFetchFlag::ffNull))
      address = block->GetKeyAddress(block->CurrentRecordAddress);
    EncodeValue(address, FKeyTypes[i]);
  }
}

void TSPile::EncodeRecordKey(const TSDataRecord& ADataRecord) {
  FProbe.clear();
  for (std::size_t i = 0; i < FKeyTypes.size(); ++i) EncodeValue(ADataRecord.Buffer(int(i)), FKeyTypes[i]);
}

const quint8* TSPile::SlotKey(int ASlot, int& ALength) const {
  const quint32 begin = ASlot == 0 ? 0 : FKeyEnds[std::size_t(ASlot) - 1];
  ALength = int(FKeyEnds[std::size_t(ASlot)] - begin);
  return FKeyBytes.data() + begin;
}

int TSPile::FindProbe() {
  IndexPendingSlots();
  if (FIndex.empty()) return -1;
  const quint64 hash = HashBytes(FProbe.data(), int(FProbe.size()));
  const std::size_t mask = FIndex.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const int slot = FIndex[i];
    if (slot < 0) return -1;
    if (FHashes[std::size_t(slot)] != hash) continue;
    int length;
    const quint8* key = SlotKey(slot, length);
    if (length == int(FProbe.size()) && std::memcmp(key, FProbe.data(), std::size_t(length)) == 0) return slot;
  }
}

void TSPile::GrowIndex(std::size_t ASlots) {
  std::size_t size = std::max<std::size_t>(16, FIndex.size());
  while (ASlots * 2 > size) size *= 2;
  FIndex.assign(size, -1);
  const std::size_t mask = size - 1;
  for (int slot = 0; slot < int(FHashes.size()); ++slot) {
    std::size_t i = FHashes[std::size_t(slot)] & mask;
    while (FIndex[i] >= 0) i = (i + 1) & mask;
    FIndex[i] = slot;
  }
}

void TSPile::IndexPendingSlots() {
  const std::size_t count = FValues.size();
  if (FHashes.size() == count) return;
  if (count * 2 > FIndex.size()) GrowIndex(count);
  const std::size_t mask = FIndex.size() - 1;
  for (std::size_t slot = FHashes.size(); slot < count; ++slot) {
    int length;
    const quint8* key = SlotKey(int(slot), length);
    const quint64 hash = HashBytes(key, length);
    std::size_t i = hash & mask;
    while (FIndex[i] >= 0) i = (i + 1) & mask;
    FIndex[i] = int(slot);
    FHashes.push_back(hash);
  }
}

int TSPile::AppendSlot(const quint8* AKey, int ALength) {
  const int slot = int(FValues.size());
  FKeyBytes.insert(FKeyBytes.end(), AKey, AKey + ALength);
  FKeyEnds.push_back(quint32(FKeyBytes.size()));
  FValues.push_back(std::numeric_limits<double>::quiet_NaN());
  FFrequencies.push_back(0);
  if (SubDataBlock) FSubPiles.emplace_back();
  return slot;
}

int TSPile::AddEncoded(const quint8* AKey, int ALength, bool& AIsNew) {
  if (FKeysInOrder) {
    const int last = int(FValues.size()) - 1;
    int lastLength = 0;
    const quint8* lastKey = last < 0 ? nullptr : SlotKey(last, lastLength);
    const int c = lastKey ? CompareEncodedKeys(AKey, lastKey, FKeyTypes, true) : 1;
    if (c == 1) {
      AIsNew = true;
      return AppendSlot(AKey, ALength);
    }
    if (c == 0 && lastLength == ALength && std::memcmp(lastKey, AKey, std::size_t(ALength)) == 0) {
      AIsNew = false;
      return last;
    }
    FKeysInOrder = false;
  }
  IndexPendingSlots();
  if ((FValues.size() + 1) * 2 > FIndex.size()) GrowIndex(FValues.size() + 1);
  const quint64 hash = HashBytes(AKey, ALength);
  const std::size_t mask = FIndex.size() - 1;
  std::size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    const int slot = FIndex[i];
    if (slot < 0) break;
    if (FHashes[std::size_t(slot)] != hash) continue;
    int length;
    const quint8* key = SlotKey(slot, length);
    if (length == ALength && std::memcmp(key, AKey, std::size_t(ALength)) == 0) {
      AIsNew = false;
      return slot;
    }
  }
  AIsNew = true;
  FIndex[i] = int(FValues.size());
  FHashes.push_back(hash);
  return AppendSlot(AKey, ALength);
}

int TSPile::AddProbe(bool& AIsNew) {
  // The probe is storage of its own: the key storage may grow under it.
  return AddEncoded(FProbe.data(), int(FProbe.size()), AIsNew);
}

int TSPile::CompareSlots(int ASlot1, int ASlot2) const {
  if (ASlot1 == ASlot2) return 0;
  int length1, length2;
  return CompareEncodedKeys(SlotKey(ASlot1, length1), SlotKey(ASlot2, length2), FKeyTypes, false);
}

void TSPile::EnsureOrder() {
  const std::size_t sorted = FOrder.size();
  if (sorted == FValues.size()) return;
  for (std::size_t slot = sorted; slot < FValues.size(); ++slot) FOrder.push_back(int(slot));
  if (FKeysInOrder) return;
  const auto less = [this](int A, int B) { return CompareSlots(A, B) < 0; };
  // Keys mostly arrive in key order (a walk over a block's records): then one pass says so.
  const auto firstNew = FOrder.begin() + std::ptrdiff_t(sorted);
  if ((sorted == 0 || less(*(firstNew - 1), *firstNew)) && std::is_sorted(firstNew, FOrder.end(), less)) return;
  std::sort(FOrder.begin() + std::ptrdiff_t(sorted), FOrder.end(), less);
  std::inplace_merge(FOrder.begin(), FOrder.begin() + std::ptrdiff_t(sorted), FOrder.end(), less);
}

int TSPile::OrderOfSlot(int ASlot) {
  EnsureOrder();
  const auto it = std::lower_bound(FOrder.begin(), FOrder.end(), ASlot,
                                   [this](int A, int B) { return CompareSlots(A, B) < 0; });
  return int(it - FOrder.begin());
}

double TSPile::KeyBuffer(int AIndex) {
  EnsureOrder();
  return FValues[std::size_t(FOrder[std::size_t(AIndex)])];
}

void TSPile::SetKeyBuffer(int AIndex, double AValue) {
  EnsureOrder();
  FValues[std::size_t(FOrder[std::size_t(AIndex)])] = AValue;
}

int TSPile::KeyFrequency(int AIndex) {
  EnsureOrder();
  return FFrequencies[std::size_t(FOrder[std::size_t(AIndex)])];
}

TSPile* TSPile::SubPile(int AIndex) {
  if (FSubPiles.empty()) return nullptr;
  EnsureOrder();
  return FSubPiles[std::size_t(FOrder[std::size_t(AIndex)])].get();
}

const void* TSPile::KeyValue(int AIndex, int AComponent) {
  EnsureOrder();
  int length;
  const quint8* p = SlotKey(FOrder[std::size_t(AIndex)], length);
  for (int i = 0; i < AComponent; ++i) {
    if (*p++) p += ValueSize(p, FKeyTypes[std::size_t(i)]);
  }
  return *p ? p + 1 : nullptr;
}

// --- inputs ---

void TSPile::StoreKeyValue(double AValue, int AFrequency, TSFetchFlags AFetchFlags, int ASlot, bool AIsNew) {
  if (IsUndefined()) return;
  bool isNull = false;
  double x = AValue;
  if (AFetchFlags.Contains(TSFetchFlag::ffVirtual)) {
    x = Infinity;
    isNull = true;
  } else if (AFetchFlags.Contains(TSFetchFlag::ffNull)) {
    x = std::numeric_limits<double>::quiet_NaN();
    isNull = true;
  }
  const auto slot = std::size_t(ASlot);
  if (AIsNew) {
    if (AggregationKind != TSAggregationKind::dakSumUnique || isNull || IsNullPile()) {
      FValues[slot] = x;
      FFrequencies[slot] = AFrequency;
    } else {
      SetUndefined();
      return;
    }
  } else {
    if (!isNull && AggregationKind != TSAggregationKind::dakCalc) {
      double& c = FValues[slot];
      if (!IsReal(c)) {
        c = x;
      } else {
        switch (KeyAggregationKind) {
          case TSAggregationKind::dakSum:
          case TSAggregationKind::dakAvg:
          case TSAggregationKind::dakCountDistinct: c += x; break;
          case TSAggregationKind::dakMax: c = std::max(c, x); break;
          case TSAggregationKind::dakMin: c = std::min(c, x); break;
          case TSAggregationKind::dakSumUnique: SetUndefined(); return;
          default: break;
        }
      }
    }
    FFrequencies[slot] += AFrequency;
  }
  if (!AFetchFlags.Contains(TSFetchFlag::ffExtendedVirtual)) FetchFlags.Exclude(TSFetchFlag::ffExtendedVirtual);
  if (AFetchFlags.Contains(TSFetchFlag::ffVirtual)) return;
  FetchFlags.Exclude(TSFetchFlag::ffVirtual);
  if (!isNull) FetchFlags.Exclude(TSFetchFlag::ffNull);
}

void TSPile::SaveDouble(double ADouble, int AFrequency, TSFetchFlags AFetchFlags) {
  if (IsUndefined()) return;
  EncodeCurrentKey();
  bool isNew;
  const int slot = AddProbe(isNew);
  if (SubDataBlock) {
    if (TSPile* sub = AcquireSubPile(nullptr, slot, isNew)) sub->SaveDouble(ADouble, AFrequency, AFetchFlags);
    return;
  }
  StoreKeyValue(ADouble, AFrequency, AFetchFlags, slot, isNew);
}

void TSPile::SaveDouble(double ADouble, const TSDataRecord& ADataRecord) {
  if (IsUndefined()) return;
  EncodeRecordKey(ADataRecord);
  bool isNew;
  const int slot = AddProbe(isNew);
  StoreKeyValue(ADouble, 1, {}, slot, isNew);
}

TSPile* TSPile::AcquireSubPile(TSPile* APile, int ASlot, bool AIsNew) {
  if (IsUndefined()) return nullptr;
  FResultPile.reset();
  auto& sub = FSubPiles[std::size_t(ASlot)];
  if (AIsNew || !sub)
    sub = std::make_unique<TSPile>(SubDataBlock, SubDataBlock->KeyDataBlocks, SubAggregationKind,
                                   SubKeyAggregationKind);
  if (APile) sub->MergePile(APile);
  return sub.get();
}

void TSPile::SaveSubPile(TSPile* APile) {
  if (IsUndefined() || !SubDataBlock) return;
  EncodeCurrentKey();
  bool isNew;
  const int slot = AddProbe(isNew);
  AcquireSubPile(APile, slot, isNew);
}

void TSPile::SaveSubPile(TSPile* APile, const TSDataRecord& ADataRecord) {
  if (IsUndefined() || !SubDataBlock) return;
  EncodeRecordKey(ADataRecord);
  bool isNew;
  const int slot = AddProbe(isNew);
  AcquireSubPile(APile, slot, isNew);
}

void TSPile::MergePile(TSPile* APile) {
  if (!APile) return;
  if (APile->IsUndefined()) {
    SetUndefined();
    return;
  }
  if (IsUndefined()) return;
  APile->EnsureOrder();
  if (SubDataBlock) {
    if (!APile->SubDataBlock) {
      EncodeCurrentKey();
      bool isNew;
      const int slot = AddProbe(isNew);
      AcquireSubPile(APile, slot, isNew);
      return;
    }
    for (const int from : APile->FOrder) {
      int length;
      const quint8* key = APile->SlotKey(from, length);
      bool isNew;
      const int slot = AddEncoded(key, length, isNew);
      if (!AcquireSubPile(APile->FSubPiles[std::size_t(from)].get(), slot, isNew)) return;
    }
    return;
  }
  const bool extended = APile->FetchFlags.Contains(TSFetchFlag::ffExtendedVirtual);
  for (const int from : APile->FOrder) {
    int length;
    const quint8* key = APile->SlotKey(from, length);
    bool isNew;
    const int slot = AddEncoded(key, length, isNew);
    const double x = APile->FValues[std::size_t(from)];
    TSFetchFlags flags;
    if (std::isinf(x)) {
      flags = {TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
      if (extended) flags.Include(TSFetchFlag::ffExtendedVirtual);
    } else if (std::isnan(x)) {
      flags = {TSFetchFlag::ffNull};
    }
    StoreKeyValue(x, APile->FFrequencies[std::size_t(from)], flags, slot, isNew);
    if (IsUndefined()) return;
  }
}

// --- results ---

void TSPile::PrepareKeyDoubles() {
  if (!SubDataBlock) return;
  FetchFlags = {TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
  for (std::size_t slot = 0; slot < FSubPiles.size(); ++slot) {
    TSPile* sub = FSubPiles[slot].get();
    int frequency = 0;
    for (int f : sub->FFrequencies) frequency += f;
    FFrequencies[slot] = frequency;
    if (sub->FetchFlags.Contains(TSFetchFlag::ffVirtual)) {
      FValues[slot] = Infinity;
      if (!sub->FetchFlags.Contains(TSFetchFlag::ffExtendedVirtual)) FetchFlags.Exclude(TSFetchFlag::ffExtendedVirtual);
      continue;
    }
    if (sub->FetchFlags.Contains(TSFetchFlag::ffNull)) {
      FValues[slot] = std::numeric_limits<double>::quiet_NaN();
    } else {
      int n = 0;
      for (double v : sub->FValues) n += IsReal(v) ? 1 : 0;
      FValues[slot] = n;
      FetchFlags.Exclude(TSFetchFlag::ffNull);
    }
    FetchFlags.Exclude(TSFetchFlag::ffExtendedVirtual);
    FetchFlags.Exclude(TSFetchFlag::ffVirtual);
  }
}

TSPile* TSPile::ResultPile() {
  if (!FResultPile && SubDataBlock) {
    FResultPile = std::make_unique<TSPile>(SubDataBlock, SubDataBlock->KeyDataBlocks, TSAggregationKind::dakSum,
                                           TSAggregationKind::dakSum);
    EnsureOrder();
    for (const int slot : FOrder) FResultPile->MergePile(FSubPiles[std::size_t(slot)].get());
  }
  return FResultPile.get();
}

double TSPile::GetResult(TSAggregationKind AAggregationKind, TSFetchFlags& AFetchFlags) {
  const TSFetchFlags states = {TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
  const auto answer = [&](double AValue) {
    AFetchFlags -= states;
    AFetchFlags |= FetchFlags & states;
    return AValue;
  };
  if (IsUndefined()) return answer(0);
  if (AAggregationKind == TSAggregationKind::dakCountDistinct && SubDataBlock) {
    TSFetchFlags flags;
    const double result = ResultPile()->GetResult(TSAggregationKind::dakCountDistinct, flags);
    FetchFlags -= states;
    FetchFlags |= flags & states;
    return answer(result);
  }
  PrepareKeyDoubles();
  if (IsNullPile()) return answer(0);
  double acc = AAggregationKind == TSAggregationKind::dakMax   ? PileLowestDouble
               : AAggregationKind == TSAggregationKind::dakMin ? PileHighestDouble
                                                               : 0;
  double frequencySum = 0;
  int n = 0;
  EnsureOrder();
  for (const int slot : FOrder) {
    const double x = FValues[std::size_t(slot)];
    if (!IsReal(x)) continue;
    ++n;
    switch (AAggregationKind) {
      case TSAggregationKind::dakAvg:
        acc += x;
        frequencySum += FFrequencies[std::size_t(slot)];
        break;
      case TSAggregationKind::dakMax: acc = std::max(acc, x); break;
      case TSAggregationKind::dakMin: acc = std::min(acc, x); break;
      case TSAggregationKind::dakSum:
        acc += KeyAggregationKind == TSAggregationKind::dakAvg ? x / FFrequencies[std::size_t(slot)] : x;
        break;
      case TSAggregationKind::dakSumUnique: return answer(x);
      default: break;
    }
  }
  if (n == 0) {
    FetchFlags.Include(TSFetchFlag::ffNull);
    return answer(acc);
  }
  if (AAggregationKind == TSAggregationKind::dakAvg)
    return answer(KeyAggregationKind == TSAggregationKind::dakAvg ? acc / frequencySum : acc / n);
  if (AAggregationKind == TSAggregationKind::dakCountDistinct) return answer(n);
  return answer(acc);
}

int TSPile::Locate() {
  EncodeCurrentKey();
  const int slot = FindProbe();
  return slot < 0 ? -1 : OrderOfSlot(slot);
}

bool TSPile::GetIsShared(TSPile* APile, bool AIsExclusiveHigher) {
  if (!APile) {
    EncodeCurrentKey();
    const int slot = FindProbe();
    return slot >= 0 && FFrequencies[std::size_t(slot)] > 1;
  }
  if (SubDataBlock && !AIsExclusiveHigher)
    return ResultPile()->GetIsShared(APile->SubDataBlock ? APile->ResultPile() : APile, false);
  for (std::size_t from = 0; from < APile->FValues.size(); ++from) {
    int length;
    const quint8* key = APile->SlotKey(int(from), length);
    FProbe.assign(key, key + length);
    const int slot = FindProbe();
    if (slot >= 0 && APile->FFrequencies[from] < FFrequencies[std::size_t(slot)]) return true;
  }
  return false;
}

TSPile* AcquireEmptyPile(std::unique_ptr<TSPile>& ASlot, const TSPile& AModel) {
  if (ASlot && ASlot->HasShapeOf(AModel)) {
    ASlot->Clear();
  } else if (AModel.DataBlock || !AModel.KeyDataBlocks.empty()) {
    ASlot = std::make_unique<TSPile>(AModel.DataBlock, AModel.KeyDataBlocks, AModel.AggregationKind,
                                     AModel.KeyAggregationKind, AModel.SubDataBlock, AModel.SubAggregationKind,
                                     AModel.SubKeyAggregationKind);
  } else {
    ASlot = std::make_unique<TSPile>(AModel.FKeyTypes, AModel.AggregationKind, AModel.KeyAggregationKind,
                                     AModel.SubDataBlock);
  }
  return ASlot.get();
}

// --- piles per record ---

TSPile* TSPilesCache::Find(int ARecordIndex) const {
  if (ARecordIndex < 0 || std::size_t(ARecordIndex) >= FSlots.size()) return nullptr;
  const TSSlot& slot = FSlots[std::size_t(ARecordIndex)];
  return slot.Generation == FGeneration ? slot.Pile.get() : nullptr;
}

TSPile* TSPilesCache::Acquire(int ARecordIndex, const TSPile& AModel, bool& AIsNew) {
  // Slots grow in chunks of records as they are first written: a cache costs nothing
  // before its first fetch.
  constexpr std::size_t chunk = 1024;
  const auto index = std::size_t(ARecordIndex);
  if (index >= FSlots.size()) FSlots.resize((index / chunk + 1) * chunk);
  TSSlot& slot = FSlots[index];
  AIsNew = slot.Generation != FGeneration || !slot.Pile;
  if (AIsNew) {
    AcquireEmptyPile(slot.Pile, AModel);
    slot.Generation = FGeneration;
  }
  return slot.Pile.get();
}

void TSPilesCache::Clear() {
  // A wrapped counter could meet an old slot's generation: then the piles go.
  if (++FGeneration == 0) {
    FSlots.clear();
    FGeneration = 1;
  }
}
