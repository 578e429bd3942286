// Piles: keyed aggregates with a hash index over copied keys and a key order made on demand.
#include "data/pile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "data/datacell.h"
#include "foundation/datarecord.h"
#include "repository/dimension.h"
#include "repository/entity.h"

namespace {

// Collects numbers under composite keys and reduces them to one sum, average, extreme or distinct
// count. Each key is encoded as bytes and owns a slot in parallel arrays of values and
// frequencies, or a nested pile when there is a sub data block. While keys arrive in rising order
// a new one is only compared with the last; the first that does not brings in the hash index and a
// separate order list. A pile may also borrow the key bytes of another that receives the same
// keys, so it must copy them before the other changes or goes. Within the values NaN marks a null
// and infinity a virtual input, and an undefined pile ignores inputs until it is cleared.
constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double PileLowestDouble = -1.7976931348623157E308;
constexpr double PileHighestDouble = 1.7976931348623157E308;

// Tells numbers from the NaN and infinity that slots use as markers.
bool IsReal(double AValue) { return std::isfinite(AValue); }

// What a pile's inputs tell of its values: a number clears all three.
const TSFetchFlags PileStates{TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};

quint64 HashBytes(const quint8* AData, int ALength) {
  // The length is part of the seed, so keys that differ only in trailing zero bytes start from
  // different states.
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
  // Runs backwards so that the first leftover byte ends up lowest. A key of 11 bytes has one full
  // word above and three bytes here; with none left, a zero word is mixed in.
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
    // The first byte holds the length: a text of 3 characters takes 4 bytes.
    case TSDataType::dtVarChar: return 1 + AValue[0];
    case TSDataType::dtLongVarChar: return int(std::strlen(reinterpret_cast<const char*>(AValue))) + 1;
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: {
      int n = 0;
      // Steps by two so that the terminator is found only at a character boundary, not across two
      // neighbouring characters.
      for (;; n += 2)
        if (AValue[n] == 0 && AValue[n + 1] == 0) break;
      return n + 2;
    }
  }
  return 0;
}

// Appends one part of a key: a presence byte and, when present, the value's bytes.
void AppendKeyPart(TSKeyBytes& ATo, const void* AAddress, TSDataType ADataType) {
  // An absent part is a single zero byte, which keeps it apart from an integer 0, encoded as a 1
  // and four zero bytes.
  if (!AAddress) {
    *ATo.Extend(1) = 0;
    return;
  }
  const auto* value = static_cast<const quint8*>(AAddress);
  switch (ADataType) {
    case TSDataType::dtDouble:
    case TSDataType::dtDateTime: {
      // Equal keys must have equal bytes: one zero and one NaN.
      double d;
      std::memcpy(&d, value, 8);
      // Looks idle but turns negative zero into positive zero: the two compare equal yet differ in
      // their bytes, and lookups compare bytes.
      if (d == 0) d = 0;
      if (std::isnan(d)) d = std::numeric_limits<double>::quiet_NaN();
      quint8* to = ATo.Extend(9);
      *to = 1;
      std::memcpy(to + 1, &d, 8);
      return;
    }
    case TSDataType::dtDate:
    case TSDataType::dtInteger: {
      // The common keys: a copy of known length, without a call.
      quint8* to = ATo.Extend(5);
      *to = 1;
      std::memcpy(to + 1, value, 4);
      return;
    }
    default: {
      const int size = ValueSize(value, ADataType);
      quint8* to = ATo.Extend(1 + std::size_t(size));
      *to = 1;
      std::memcpy(to + 1, value, std::size_t(size));
    }
  }
}

// Two present key values of a type: whole numbers here (the common keys, without a call),
// the others as data blocks order them.
int CompareKeyPart(const quint8* A, const quint8* B, TSDataType AType) {
  if (AType == TSDataType::dtInteger || AType == TSDataType::dtDate) {
    qint32 a, b;
    std::memcpy(&a, A, sizeof a);
    std::memcpy(&b, B, sizeof b);
    // Comparing twice avoids the overflow that a subtraction would meet with 2147483647 and -1.
    return int(a > b) - int(a < b);
  }
  return CompareKeyValues(A, B, AType);
}

// The types follow the order of the blocks, which is also the order of the parts in an encoded
// key.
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
    // An absent part sorts before a present one. Two absent parts are equal and have no value
    // bytes to step over.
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
    const int c = CompareKeyPart(A, B, type);
    // Callers test for exactly 1, and 2 already means undecided, so the part comparison must
    // answer -1, 0 or 1 and not just some positive number.
    if (c != 0) return c;
    A += ValueSize(A, type);
    B += ValueSize(B, type);
  }
  return 0;
}

}  // namespace

// A pile over data blocks takes its keys from their current records. Exactly one block makes it a
// vector; any other count makes it a table.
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

// A pile without data blocks has nothing to encode a current key from, so its keys have to come
// from records or already encoded.
TSPile::TSPile(const std::vector<TSDataType>& ADataTypes, TSAggregationKind AAggregationKind,
               TSAggregationKind AKeyAggregationKind, TSDataBlock* ASubDataBlock)
    : AggregationKind(AAggregationKind),
      KeyAggregationKind(AKeyAggregationKind),
      KeyKind(TSPileKeyKind::pkkDataTable),
      SubDataBlock(ASubDataBlock),
      FKeyTypes(ADataTypes) {
  Clear();
}

// Each OwnKeys call takes the follower off the list, which is what ends the loop. Then this pile
// leaves its own source, which would otherwise keep a dangling pointer.
TSPile::~TSPile() {
  // The piles following this one's keys keep them.
  while (!FFollowers.empty()) FFollowers.back()->OwnKeys();
  StopFollowing();
}

void TSPile::Clear() {
  // The state of a pile that has had no input. Assigning the whole set also drops ffUndefined, so
  // a cleared pile takes inputs again.
  FetchFlags = {TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
  ClearKeys();
}

// Compares what the constructors fix, leaving out contents, so that AcquireEmptyPile can reuse a
// pile instead of building one.
bool TSPile::HasShapeOf(const TSPile& AModel) const {
  return DataBlock == AModel.DataBlock && KeyDataBlocks == AModel.KeyDataBlocks && FKeyTypes == AModel.FKeyTypes &&
         AggregationKind == AModel.AggregationKind && KeyAggregationKind == AModel.KeyAggregationKind &&
         KeyKind == AModel.KeyKind && SubDataBlock == AModel.SubDataBlock &&
         SubAggregationKind == AModel.SubAggregationKind && SubKeyAggregationKind == AModel.SubKeyAggregationKind;
}

// Empties the keys but keeps the memory: piles of a load are cleared once per record.
void TSPile::ClearKeys() {
  // The cached union of the sub piles and the last slot both describe the keys that are about to
  // go. The followers below copy their keys before the bytes are cleared.
  FResultPile.reset();
  FLastSlot = -1;
  while (!FFollowers.empty()) FFollowers.back()->OwnKeys();
  StopFollowing();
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

// Keeps only the undefined and null states of the four and throws the keys away, since the save
// methods refuse further inputs from here on.
void TSPile::SetUndefined() {
  FetchFlags.Include(TSFetchFlag::ffUndefined);
  FetchFlags.Exclude(TSFetchFlag::ffExtendedVirtual);
  FetchFlags.Exclude(TSFetchFlag::ffVirtual);
  FetchFlags.Include(TSFetchFlag::ffNull);
  ClearKeys();
}

// --- keys ---

void TSPile::EncodeCurrentKey(TSKeyBytes& ATo) const {
  for (std::size_t i = 0; i < KeyDataBlocks.size(); ++i) {
    const TSDataBlock* block = KeyDataBlocks[i];
    const TSDataCell* key = block->KeyDataCell;
    const void* address = nullptr;
    // A missing key cell, a missing current record and a null key all leave the address null and
    // are encoded as an absent part.
    if (key && block->CurrentRecordAddress && !key->FetchFlags.Contains(TSFetchFlag::ffNull))
      address = block->GetKeyAddress(block->CurrentRecordAddress);
    AppendKeyPart(ATo, address, FKeyTypes[i]);
  }
}

void TSPile::EncodeRecordKey(const TSDataRecord& ADataRecord, TSKeyBytes& ATo) const {
  for (std::size_t i = 0; i < FKeyTypes.size(); ++i) AppendKeyPart(ATo, ADataRecord.Buffer(int(i)), FKeyTypes[i]);
}

int TSPile::FindProbe() {
  // Keys that came in order were never hashed, so the index has to catch up before it can answer.
  IndexPendingSlots();
  if (FIndex.empty()) return -1;
  const quint64 hash = HashBytes(FProbe.data(), int(FProbe.size()));
  // The index size is always a power of two, so the mask does the work of a remainder.
  const std::size_t mask = FIndex.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const int slot = FIndex[i];
    // A free place ends the search, because a key would have been put there at the latest. At most
    // half the places are taken, so one is always met.
    if (slot < 0) return -1;
    // The stored hash rules out most other keys without touching their bytes.
    if (FHashes[std::size_t(slot)] != hash) continue;
    int length;
    const quint8* key = SlotKey(slot, length);
    if (length == int(FProbe.size()) && std::memcmp(key, FProbe.data(), std::size_t(length)) == 0) return slot;
  }
}

void TSPile::GrowIndex(std::size_t ASlots) {
  // Starts at 16 and doubles until at most half is used: 9 slots need 18 places and get 32.
  std::size_t size = std::max<std::size_t>(16, FIndex.size());
  while (ASlots * 2 > size) size *= 2;
  FIndex.assign(size, -1);
  const std::size_t mask = size - 1;
  // Refills from the stored hashes without reading the keys. Slots not hashed yet are left to
  // IndexPendingSlots.
  for (int slot = 0; slot < int(FHashes.size()); ++slot) {
    std::size_t i = FHashes[std::size_t(slot)] & mask;
    while (FIndex[i] >= 0) i = (i + 1) & mask;
    FIndex[i] = slot;
  }
}

void TSPile::IndexPendingSlots() {
  const std::size_t count = FValues.size();
  // The number of stored hashes is also the number of slots already indexed, so the slots from
  // there on are the pending ones.
  if (FHashes.size() == count) return;
  if (count * 2 > FIndex.size()) GrowIndex(count);
  const std::size_t mask = FIndex.size() - 1;
  // No key is compared here: the slots are already known to differ, so each just takes the next
  // free place.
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

void TSPile::OwnKeys() {
  if (const std::size_t count = FValues.size()) {
    const TSPile& holder = KeysHolder();
    // The holder may already have more keys than this pile, so only the shared beginning is
    // copied. With ends 5, 10 and 15 there and two slots here, the ends 5 and 10 and the first 10
    // bytes come over.
    FKeyEnds.assign(holder.FKeyEnds.begin(), holder.FKeyEnds.begin() + std::ptrdiff_t(count));
    FKeyBytes.clear();
    FKeyBytes.Append(holder.FKeyBytes.data(), FKeyEnds.back());
  }
  StopFollowing();
}

void TSPile::StopFollowing() {
  if (!FKeysOf) return;
  auto& followers = FKeysOf->FFollowers;
  // The link is kept on both sides, so the search is expected to succeed; erasing at the end of
  // the vector would be undefined behaviour.
  followers.erase(std::find(followers.begin(), followers.end(), this));
  FKeysOf = nullptr;
}

int TSPile::AppendSlot() {
  const int slot = KeyCount();
  // The key bytes must already be in place, since the end is taken from the current size. A
  // follower records none because its source keeps the keys.
  if (!FKeysOf) FKeyEnds.push_back(quint32(FKeyBytes.size()));
  // The slot starts as null with frequency 0 until an input is stored. All arrays grow together so
  // that one slot number serves for each of them.
  FValues.push_back(std::numeric_limits<double>::quiet_NaN());
  FFrequencies.push_back(0);
  if (SubDataBlock) FSubPiles.emplace_back();
  return slot;
}

int TSPile::AddTailKey(std::size_t ABegin, bool& AIsNew) {
  // A key of its own (encoded after keys of its own, see OwnKeys).
  FLastSlot = -1;
  // The bytes from ABegin on are a candidate: they become the new slot's key or are cut off again
  // when the key is known.
  const quint8* key = FKeyBytes.data() + ABegin;
  const int length = int(FKeyBytes.size() - ABegin);
  const int count = KeyCount();
  // With keys 3 and 7 held, 9 is appended and 7 again finds slot 1, both without hashing. A 5, or
  // a key left undecided by a NaN, ends this mode and continues below.
  if (FKeysInOrder) {
    int c = 1;
    if (count > 0) {
      int lastLength;
      c = CompareEncodedKeys(key, SlotKey(count - 1, lastLength), FKeyTypes, true);
    }
    if (c == 1) {
      AIsNew = true;
      return AppendSlot();
    }
    // A strict comparison finds keys equal only when their bytes are.
    if (c == 0) {
      FKeyBytes.Truncate(ABegin);
      AIsNew = false;
      return count - 1;
    }
    // The slots so far are the key order; from here on it is made when a reader asks.
    FKeysInOrder = false;
    FOrder.resize(std::size_t(count));
    std::iota(FOrder.begin(), FOrder.end(), 0);
  }
  // The earlier slots must all be in the index, or a repeated key would be taken for a new one.
  IndexPendingSlots();
  // Room is made before the search, so that the free place it ends at is still valid when the new
  // slot is written there.
  if (std::size_t(count + 1) * 2 > FIndex.size()) GrowIndex(std::size_t(count) + 1);
  const quint64 hash = HashBytes(key, length);
  const std::size_t mask = FIndex.size() - 1;
  std::size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    const int slot = FIndex[i];
    if (slot < 0) break;
    if (FHashes[std::size_t(slot)] != hash) continue;
    int slotLength;
    const quint8* slotKey = SlotKey(slot, slotLength);
    if (slotLength == length && std::memcmp(slotKey, key, std::size_t(length)) == 0) {
      FKeyBytes.Truncate(ABegin);
      AIsNew = false;
      return slot;
    }
  }
  AIsNew = true;
  FIndex[i] = count;
  FHashes.push_back(hash);
  return AppendSlot();
}

// Borrowed keys are copied first, because a key can only be added behind bytes this pile owns. The
// byte buffer allows AKey to point into itself.
int TSPile::AddEncoded(const quint8* AKey, int ALength, bool& AIsNew) {
  if (FKeysOf) OwnKeys();
  const std::size_t begin = FKeyBytes.size();
  FKeyBytes.Append(AKey, std::size_t(ALength));
  return AddTailKey(begin, AIsNew);
}

int TSPile::AddCurrentKey(bool& AIsNew) {
  // Encoded straight after the keys: a new key is not copied again.
  if (FKeysOf) OwnKeys();
  const std::size_t begin = FKeyBytes.size();
  EncodeCurrentKey(FKeyBytes);
  return AddTailKey(begin, AIsNew);
}

int TSPile::AddRecordKey(const TSDataRecord& ADataRecord, bool& AIsNew) {
  if (FKeysOf) OwnKeys();
  const std::size_t begin = FKeyBytes.size();
  EncodeRecordKey(ADataRecord, FKeyBytes);
  return AddTailKey(begin, AIsNew);
}

int TSPile::CompareSlots(int ASlot1, int ASlot2) const {
  if (ASlot1 == ASlot2) return 0;
  int length1, length2;
  return CompareEncodedKeys(SlotKey(ASlot1, length1), SlotKey(ASlot2, length2), FKeyTypes, false);
}

void TSPile::EnsureOrder() {
  if (FKeysInOrder) return;
  // The first part of FOrder is already sorted, and only slots added since the last call are
  // missing from it.
  const std::size_t sorted = FOrder.size();
  if (sorted == FValues.size()) return;
  for (std::size_t slot = sorted; slot < FValues.size(); ++slot) FOrder.push_back(int(slot));
  const auto less = [this](int A, int B) { return CompareSlots(A, B) < 0; };
  // Keys mostly arrive in key order (a walk over a block's records): then one pass says so.
  const auto firstNew = FOrder.begin() + std::ptrdiff_t(sorted);
  if ((sorted == 0 || less(*(firstNew - 1), *firstNew)) && std::is_sorted(firstNew, FOrder.end(), less)) return;
  // Sorts the new part alone and merges it. With keys 3, 7, 5 in slots 0, 1, 2 and FOrder at 0, 1,
  // the tail is 2 and the result 0, 2, 1.
  std::sort(FOrder.begin() + std::ptrdiff_t(sorted), FOrder.end(), less);
  std::inplace_merge(FOrder.begin(), FOrder.begin() + std::ptrdiff_t(sorted), FOrder.end(), less);
}

int TSPile::OrderOfSlot(int ASlot) {
  if (FKeysInOrder) return ASlot;
  EnsureOrder();
  // Searches by key, not by slot number: with the order 0, 2, 1, slot 2 is at position 1.
  const auto it = std::lower_bound(FOrder.begin(), FOrder.end(), ASlot,
                                   [this](int A, int B) { return CompareSlots(A, B) < 0; });
  return int(it - FOrder.begin());
}

TSPile* TSPile::SubPile(int AIndex) {
  if (FSubPiles.empty()) return nullptr;
  // AIndex is a position in key order and has to be turned into a slot first.
  return FSubPiles[std::size_t(SlotInOrder(AIndex))].get();
}

const void* TSPile::KeyValue(int AIndex, int AComponent) {
  int length;
  const quint8* p = SlotKey(SlotInOrder(AIndex), length);
  for (int i = 0; i < AComponent; ++i) {
    // Steps over the earlier parts; an absent one is only its presence byte. After one integer
    // part the second starts at offset 5 and its value at offset 6. The result points into the key
    // bytes, so it holds only until the keys change.
    if (*p++) p += ValueSize(p, FKeyTypes[std::size_t(i)]);
  }
  return *p ? p + 1 : nullptr;
}

// --- inputs ---

void TSPile::StoreKeyValue(double AValue, int AFrequency, TSFetchFlags AFetchFlags, int ASlot, bool AIsNew) {
  if (IsUndefined()) return;
  // The common input first: a number at a new key.
  if (AIsNew && AFetchFlags.IsEmpty() && AggregationKind != TSAggregationKind::dakSumUnique) {
    FValues[std::size_t(ASlot)] = AValue;
    FFrequencies[std::size_t(ASlot)] = AFrequency;
    FetchFlags -= PileStates;
    return;
  }
  bool isNull = false;
  double x = AValue;
  // Virtual is tested before null, so an input with both flags is stored as infinity.
  if (AFetchFlags.Contains(TSFetchFlag::ffVirtual)) {
    x = Infinity;
    isNull = true;
  } else if (AFetchFlags.Contains(TSFetchFlag::ffNull)) {
    x = std::numeric_limits<double>::quiet_NaN();
    isNull = true;
  }
  const auto slot = std::size_t(ASlot);
  if (AIsNew) {
    // For dakSumUnique one number is all the pile can hold: after a 5 at one key, a number at
    // another new key makes the pile undefined.
    if (AggregationKind != TSAggregationKind::dakSumUnique || isNull || IsNullPile()) {
      FValues[slot] = x;
      FFrequencies[slot] = AFrequency;
    } else {
      SetUndefined();
      return;
    }
  } else {
    // A null input, and any input of a dakCalc pile, leaves the stored value alone but still
    // raises the frequency below.
    if (!isNull && AggregationKind != TSAggregationKind::dakCalc) {
      double& c = FValues[slot];
      // A slot that so far holds only a null or virtual marker takes the number as it is; adding
      // to the marker would keep it unreal.
      if (!IsReal(c)) {
        c = x;
      } else {
        switch (KeyAggregationKind) {
          case TSAggregationKind::dakSum:
          // An average is kept as a running sum here and divided by the frequency in GetResult.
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
  // Each state survives only while every input has it: an input that is not virtual clears
  // ffVirtual, and only a number clears ffNull as well.
  if (!AFetchFlags.Contains(TSFetchFlag::ffExtendedVirtual)) FetchFlags.Exclude(TSFetchFlag::ffExtendedVirtual);
  if (AFetchFlags.Contains(TSFetchFlag::ffVirtual)) return;
  FetchFlags.Exclude(TSFetchFlag::ffVirtual);
  if (!isNull) FetchFlags.Exclude(TSFetchFlag::ffNull);
}

void TSPile::SaveAtSlot(double ADouble, int AFrequency, TSFetchFlags AFetchFlags, int ASlot, bool AIsNew) {
  if (SubDataBlock) {
    // The number goes one level down, where the sub pile encodes a key of its own from its blocks'
    // current records.
    if (TSPile* sub = AcquireSubPile(nullptr, ASlot, AIsNew)) sub->SaveDouble(ADouble, AFrequency, AFetchFlags);
  } else {
    StoreKeyValue(ADouble, AFrequency, AFetchFlags, ASlot, AIsNew);
  }
  // A pile that became undefined holds no keys to follow.
  if (!IsUndefined()) FLastSlot = ASlot;
}

[[gnu::always_inline]] inline bool TSPile::TakesPlainNewKeys(TSFetchFlags AFetchFlags) const {
  // The conditions under which a key past the last needs no more than an append. dakSumUnique is
  // left out because a second key may make the pile undefined.
  return FKeysInOrder && !SubDataBlock && AFetchFlags.IsEmpty() && AggregationKind != TSAggregationKind::dakSumUnique &&
         !IsUndefined();
}

inline void TSPile::AppendNumber(double ADouble, int AFrequency) {
  // The count before the append is the new slot's number. The key's end is not recorded here: the
  // caller has done so, or the key stays with the source.
  FLastSlot = KeyCount();
  FValues.push_back(ADouble);
  FFrequencies.push_back(AFrequency);
  FetchFlags -= PileStates;
}

void TSPile::SaveDouble(double ADouble, int AFrequency, TSFetchFlags AFetchFlags) {
  if (IsUndefined()) return;
  // The common input of a walk in key order: a number at a key after the last one, stored
  // as its slot is made (what StoreKeyValue does for it).
  if (TakesPlainNewKeys(AFetchFlags)) {
    if (FKeysOf) OwnKeys();
    // The key is encoded once. If it is not past the last one, the same bytes are passed to
    // AddTailKey below.
    const std::size_t begin = FKeyBytes.size();
    EncodeCurrentKey(FKeyBytes);
    const int count = KeyCount();
    int length;
    if (count == 0 ||
        CompareEncodedKeys(FKeyBytes.data() + begin, SlotKey(count - 1, length), FKeyTypes, true) == 1) {
      FKeyEnds.push_back(quint32(FKeyBytes.size()));
      AppendNumber(ADouble, AFrequency);
      return;
    }
    bool isNew;
    const int slot = AddTailKey(begin, isNew);
    SaveAtSlot(ADouble, AFrequency, AFetchFlags, slot, isNew);
    return;
  }
  bool isNew;
  const int slot = AddCurrentKey(isNew);
  SaveAtSlot(ADouble, AFrequency, AFetchFlags, slot, isNew);
}

int TSPile::FollowKeyOf(const TSPile& ASource, int AFrom, bool& AIsNew) {
  const int count = KeyCount();
  if (FKeysOf != &ASource) {
    // Following starts with the first key of both.
    if (count != 0 || AFrom != 0 || ASource.KeyCount() != 1 || KeyDataBlocks != ASource.KeyDataBlocks ||
        FKeyTypes != ASource.FKeyTypes)
      return -1;
    StopFollowing();
    FKeyBytes.clear();
    FKeyEnds.clear();
    FKeysOf = &ASource;
    ASource.FFollowers.push_back(this);
  }
  // AFrom is the source's slot. With two slots here, 0 or 1 is a key already held, 2 is the next
  // new one, and 3 means that a key was missed; on -1 the caller adds the key itself, which ends
  // the following.
  if (AFrom < count) {
    AIsNew = false;
    return AFrom;
  }
  // A key this pile missed: its slots are no longer the source's.
  if (AFrom > count) return -1;
  // Once the source has left key order, its next key may be smaller than the last, so this pile
  // has to switch to an order list too.
  if (FKeysInOrder && !ASource.FKeysInOrder) {
    FKeysInOrder = false;
    FOrder.resize(std::size_t(count));
    std::iota(FOrder.begin(), FOrder.end(), 0);
  }
  // Out of order, the slot waits for the hash index and the key order as one added in
  // order would.
  AIsNew = true;
  return AppendSlot();
}

void TSPile::SaveDoubleAtKeyOf(const TSPile& ASource, double ADouble, int AFrequency, TSFetchFlags AFetchFlags) {
  // The source must have just saved at the same current key, as its last slot stands for that key.
  // If it has none, the key is encoded here.
  const int from = ASource.FLastSlot;
  // The common step: a number at a key new to both, both in key order.
  // The key is read where ASource keeps it.
  if (from == KeyCount() && FKeysOf == &ASource && ASource.FKeysInOrder && TakesPlainNewKeys(AFetchFlags)) {
    AppendNumber(ADouble, AFrequency);
    return;
  }
  if (IsUndefined()) return;
  bool isNew = false;
  int slot = from >= 0 ? FollowKeyOf(ASource, from, isNew) : -1;
  if (slot < 0) slot = AddCurrentKey(isNew);
  SaveAtSlot(ADouble, AFrequency, AFetchFlags, slot, isNew);
}

void TSPile::SaveDouble(double ADouble, const TSDataRecord& ADataRecord) {
  if (IsUndefined()) return;
  bool isNew;
  const int slot = AddRecordKey(ADataRecord, isNew);
  // Counts as one plain number and bypasses the sub piles. The last slot stays -1, so no other
  // pile takes this key over from here.
  StoreKeyValue(ADouble, 1, {}, slot, isNew);
}

TSPile* TSPile::AcquireSubPile(TSPile* APile, int ASlot, bool AIsNew) {
  if (IsUndefined()) return nullptr;
  // The union of the sub piles is out of date once one of them may change.
  FResultPile.reset();
  auto& sub = FSubPiles[std::size_t(ASlot)];
  // A slot already known may still lack its sub pile, hence the second test. The returned pile
  // stays owned by this one.
  if (AIsNew || !sub)
    sub = std::make_unique<TSPile>(SubDataBlock, SubDataBlock->KeyDataBlocks, SubAggregationKind,
                                   SubKeyAggregationKind);
  if (APile) sub->MergePile(APile);
  return sub.get();
}

void TSPile::SaveSubPile(TSPile* APile) {
  // Without a sub data block the call does nothing; the key is not added either.
  if (IsUndefined() || !SubDataBlock) return;
  bool isNew;
  const int slot = AddCurrentKey(isNew);
  AcquireSubPile(APile, slot, isNew);
}

void TSPile::SaveSubPile(TSPile* APile, const TSDataRecord& ADataRecord) {
  if (IsUndefined() || !SubDataBlock) return;
  bool isNew;
  const int slot = AddRecordKey(ADataRecord, isNew);
  AcquireSubPile(APile, slot, isNew);
}

void TSPile::MergePile(TSPile* APile) {
  if (!APile) return;
  // Being undefined passes on to the pile merged into.
  if (APile->IsUndefined()) {
    SetUndefined();
    return;
  }
  if (IsUndefined()) return;
  if (SubDataBlock) {
    // A source without sub piles goes whole into the sub pile at the current key. Otherwise the
    // sub piles are merged key by key.
    if (!APile->SubDataBlock) {
      bool isNew;
      const int slot = AddCurrentKey(isNew);
      AcquireSubPile(APile, slot, isNew);
      return;
    }
    APile->ForEachSlotInOrder([&](int AFrom) {
      int length;
      const quint8* key = APile->SlotKey(AFrom, length);
      bool isNew;
      const int slot = AddEncoded(key, length, isNew);
      return AcquireSubPile(APile->FSubPiles[std::size_t(AFrom)].get(), slot, isNew) != nullptr;
    });
    return;
  }
  const bool extended = APile->FetchFlags.Contains(TSFetchFlag::ffExtendedVirtual);
  APile->ForEachSlotInOrder([&](int AFrom) {
    int length;
    // Encoded keys are taken over as they are, so both piles must have the same key types.
    const quint8* key = APile->SlotKey(AFrom, length);
    bool isNew;
    const int slot = AddEncoded(key, length, isNew);
    const double x = APile->FValues[std::size_t(AFrom)];
    TSFetchFlags flags;
    // Turns the stored markers back into the flags StoreKeyValue expects: infinity is virtual and
    // NaN null. Slots do not record the extended state, so the source's flag is applied to each
    // virtual one.
    if (std::isinf(x)) {
      flags = {TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
      if (extended) flags.Include(TSFetchFlag::ffExtendedVirtual);
    } else if (std::isnan(x)) {
      flags = {TSFetchFlag::ffNull};
    }
    StoreKeyValue(x, APile->FFrequencies[std::size_t(AFrom)], flags, slot, isNew);
    return !IsUndefined();
  });
}

// --- results ---

void TSPile::PrepareKeyDoubles() {
  // With sub piles, values and frequencies are derived afresh on each call. GetResult rules out an
  // undefined pile first, as the assignment below would erase that state.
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
      // The value of a key is how many numbers its sub pile holds: 4, NaN and 9 give 2.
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
  // Built on first use and kept until AcquireSubPile or ClearKeys drops it. Without a sub data
  // block the result is null.
  if (!FResultPile && SubDataBlock) {
    FResultPile = std::make_unique<TSPile>(SubDataBlock, SubDataBlock->KeyDataBlocks, TSAggregationKind::dakSum,
                                           TSAggregationKind::dakSum);
    ForEachSlotInOrder([&](int ASlot) {
      FResultPile->MergePile(FSubPiles[std::size_t(ASlot)].get());
      return true;
    });
  }
  return FResultPile.get();
}

double TSPile::GetResult(TSAggregationKind AAggregationKind, TSFetchFlags& AFetchFlags) {
  const TSFetchFlags& states = PileStates;
  // Replaces only the three pile states in the caller's flags and leaves its others as they are.
  const auto answer = [&](double AValue) {
    AFetchFlags -= states;
    AFetchFlags |= FetchFlags & states;
    return AValue;
  };
  if (IsUndefined()) return answer(0);
  if (AAggregationKind == TSAggregationKind::dakCountDistinct && SubDataBlock) {
    TSFetchFlags flags;
    // Counts the sub keys over all keys together. Sub keys 1, 2 under one key and 2, 3 under
    // another give 3, where adding the counts per key would give 4.
    const double result = ResultPile()->GetResult(TSAggregationKind::dakCountDistinct, flags);
    FetchFlags -= states;
    FetchFlags |= flags & states;
    return answer(result);
  }
  PrepareKeyDoubles();
  if (IsNullPile()) return answer(0);
  // The extremes start from the opposite end of the range, so the first number met replaces them.
  double acc = AAggregationKind == TSAggregationKind::dakMax   ? PileLowestDouble
               : AAggregationKind == TSAggregationKind::dakMin ? PileHighestDouble
                                                               : 0;
  double frequencySum = 0;
  int n = 0;
  bool unique = false;
  ForEachSlotInOrder([&](int ASlot) {
    const double x = FValues[std::size_t(ASlot)];
    if (!IsReal(x)) return true;
    ++n;
    switch (AAggregationKind) {
      case TSAggregationKind::dakAvg:
        acc += x;
        frequencySum += FFrequencies[std::size_t(ASlot)];
        break;
      case TSAggregationKind::dakMax: acc = std::max(acc, x); break;
      case TSAggregationKind::dakMin: acc = std::min(acc, x); break;
      case TSAggregationKind::dakSum:
        // Averaged keys hold sums, so each is divided by its own frequency first: 10 from 4 inputs
        // adds 2.5.
        acc += KeyAggregationKind == TSAggregationKind::dakAvg ? x / FFrequencies[std::size_t(ASlot)] : x;
        break;
      case TSAggregationKind::dakSumUnique:
        // The first number in key order is the answer, and returning false stops the walk.
        acc = x;
        unique = true;
        return false;
      default: break;
    }
    return true;
  });
  if (unique) return answer(acc);
  if (n == 0) {
    // Only markers were found, so the value is still the starting one and the null state tells the
    // caller to disregard it.
    FetchFlags.Include(TSFetchFlag::ffNull);
    return answer(acc);
  }
  if (AAggregationKind == TSAggregationKind::dakAvg)
    return answer(KeyAggregationKind == TSAggregationKind::dakAvg ? acc / frequencySum : acc / n);
  if (AAggregationKind == TSAggregationKind::dakCountDistinct) return answer(n);
  return answer(acc);
}

int TSPile::Locate() {
  FProbe.clear();
  EncodeCurrentKey(FProbe);
  const int slot = FindProbe();
  // The answer is the position in key order, not the slot. An unknown key gives -1 and is not
  // added.
  return slot < 0 ? -1 : OrderOfSlot(slot);
}

bool TSPile::GetIsShared(TSPile* APile, bool AIsExclusiveHigher) {
  // Without a pile to compare, the question is whether the current key has had more than one
  // input.
  if (!APile) {
    FProbe.clear();
    EncodeCurrentKey(FProbe);
    const int slot = FindProbe();
    return slot >= 0 && FFrequencies[std::size_t(slot)] > 1;
  }
  if (SubDataBlock && !AIsExclusiveHigher)
    return ResultPile()->GetIsShared(APile->SubDataBlock ? APile->ResultPile() : APile, false);
  for (std::size_t from = 0; from < APile->FValues.size(); ++from) {
    int length;
    const quint8* key = APile->SlotKey(int(from), length);
    FProbe.clear();
    FProbe.Append(key, std::size_t(length));
    const int slot = FindProbe();
    // A key counted more often here than in APile also had inputs from elsewhere: 2 there and 3
    // here means shared, while equal counts do not.
    if (slot >= 0 && APile->FFrequencies[from] < FFrequencies[std::size_t(slot)]) return true;
  }
  return false;
}

TSPile* AcquireEmptyPile(std::unique_ptr<TSPile>& ASlot, const TSPile& AModel) {
  if (ASlot && ASlot->HasShapeOf(AModel)) {
    // A pile of the same shape keeps its buffers. In the other cases the old pile is destroyed,
    // and those following it copy their keys first.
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

void TSKeyBytes::Grow(std::size_t ASize, const quint8* AAppend, std::size_t ALength) {
  // At least doubles, so repeated appends rarely copy: 64 bytes in use and 65 needed give 128.
  // FSize is left unchanged here.
  const std::size_t capacity = std::max<std::size_t>({64, ASize, FCapacity * 2});
  auto data = std::make_unique_for_overwrite<quint8[]>(capacity);
  if (FSize) std::memcpy(data.get(), FData.get(), FSize);
  // Before the old bytes go: the appended ones may be among them.
  if (ALength) std::memcpy(data.get() + FSize, AAppend, ALength);
  FData = std::move(data);
  FCapacity = capacity;
}

// --- piles per record ---

TSPile* TSPilesCache::Find(int ARecordIndex) const {
  if (ARecordIndex < 0 || std::size_t(ARecordIndex) >= FSlots.size()) return nullptr;
  const TSSlot& slot = FSlots[std::size_t(ARecordIndex)];
  // A pile from before the last Clear is still in its slot but counts as absent.
  return slot.Generation == FGeneration ? slot.Pile.get() : nullptr;
}

TSPile* TSPilesCache::Acquire(int ARecordIndex, const TSPile& AModel, bool& AIsNew) {
  // Slots grow in chunks of records as they are first written: a cache costs nothing
  // before its first fetch.
  constexpr std::size_t chunk = 1024;
  const auto index = std::size_t(ARecordIndex);
  // Record 1500 makes the vector 2048 slots long. The index must not be negative, since the cast
  // would make it huge.
  if (index >= FSlots.size()) FSlots.resize((index / chunk + 1) * chunk);
  TSSlot& slot = FSlots[index];
  AIsNew = slot.Generation != FGeneration || !slot.Pile;
  if (AIsNew) {
    // A pile left from an earlier generation is cleared and reused when its shape still fits.
    AcquireEmptyPile(slot.Pile, AModel);
    slot.Generation = FGeneration;
  }
  return slot.Pile.get();
}

// Raising the counter makes the slots stale without visiting them; their piles stay for Acquire to
// reuse.
void TSPilesCache::Clear() {
  // A wrapped counter could meet an old slot's generation: then the piles go.
  if (++FGeneration == 0) {
    FSlots.clear();
    FGeneration = 1;
  }
}
