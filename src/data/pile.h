// Piles: keyed aggregates (distinct counts, exclusive and unique sums, weighted averages)
// over the key values of data blocks' current records or over explicit data records.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "data/datablock.h"

class TSDataRecord;

// Encoded keys one after the other. Keys are encoded in place at the end, so growing by a
// few bytes must cost a compare and an add, not a call.
class TSKeyBytes {
 public:
  std::size_t size() const { return FSize; }
  const quint8* data() const { return FData.get(); }
  quint8* data() { return FData.get(); }
  void clear() { FSize = 0; }
  // Drops the bytes from ASize on.
  void Truncate(std::size_t ASize) { FSize = ASize; }
  // Room for ALength more bytes at the end, left unset.
  quint8* Extend(std::size_t ALength) {
    if (FSize + ALength > FCapacity) Grow(FSize + ALength);
    quint8* at = FData.get() + FSize;
    FSize += ALength;
    return at;
  }
  // ABytes may lie in these very bytes (a pile taking keys that its follower reads here).
  void Append(const quint8* ABytes, std::size_t ALength) {
    if (FSize + ALength > FCapacity)
      Grow(FSize + ALength, ABytes, ALength);
    else if (ALength)
      std::memcpy(FData.get() + FSize, ABytes, ALength);
    FSize += ALength;
  }

 private:
  // Room for ASize bytes, and AAppend's ALength bytes copied after the present ones.
  void Grow(std::size_t ASize, const quint8* AAppend = nullptr, std::size_t ALength = 0);
  std::unique_ptr<quint8[]> FData;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
};

TS_ENUM(TSPileKeyKind, pkkDataTable, pkkDataVector)

// A set of keys in key order, each with one double (the key value) and one frequency,
// and, for a pile with a sub-block, one sub-pile per key. Inside a pile a null value is
// NaN and a virtual one +infinity.
//
// Keys are copied into the pile (a record slot that a load rolls back and reuses must
// not change a key already counted; a pile that takes every key of another reads them
// from that pile's copy, see SaveDoubleAtKeyOf) and found through a hash index, so that
// adding a key costs the same however many keys the pile holds; the key order that readers need
// (key i of one pile is key i of another pile with the same keys) is made when a reader
// asks for it, by sorting only the keys added since the last reader. Keys mostly arrive
// in key order (a walk over a block's records): while they do, a key is encoded straight
// after the keys and compared with the last one only, the arrival order is the key order,
// and the hash index is built when the first key out of order (or a search) needs it.
class TSPile : public TSObject {
 public:
  // A pile keyed by the current records of ADataBlockList.
  TSPile(TSDataBlock* ADataBlock, const std::vector<TSDataBlock*>& ADataBlockList,
         TSAggregationKind AAggregationKind, TSAggregationKind AKeyAggregationKind,
         TSDataBlock* ASubDataBlock = nullptr,
         TSAggregationKind ASubAggregationKind = TSAggregationKind::dakNone,
         TSAggregationKind ASubKeyAggregationKind = TSAggregationKind::dakNone);
  // A pile keyed by explicit data records of these types.
  TSPile(const std::vector<TSDataType>& ADataTypes, TSAggregationKind AAggregationKind,
         TSAggregationKind AKeyAggregationKind, TSDataBlock* ASubDataBlock = nullptr);
  ~TSPile() override;

  void Clear();
  // Whether the pile is keyed and aggregated as AModel.
  bool HasShapeOf(const TSPile& AModel) const;
  friend TSPile* AcquireEmptyPile(std::unique_ptr<TSPile>& ASlot, const TSPile& AModel);
  void SaveDouble(double ADouble, int AFrequency, TSFetchFlags AFetchFlags);
  // SaveDouble at the key that ASource, a pile of the same key blocks, has just taken from
  // the same current records by its SaveDouble. While this pile has taken every key of
  // ASource this way since both were empty, its slots are ASource's: the key is neither
  // encoded, compared nor copied, but read from ASource's copy until one of the two is
  // cleared or this pile takes a key of its own.
  void SaveDoubleAtKeyOf(const TSPile& ASource, double ADouble, int AFrequency, TSFetchFlags AFetchFlags);
  void SaveDouble(double ADouble, const TSDataRecord& ADataRecord);
  void SaveSubPile(TSPile* APile);
  void SaveSubPile(TSPile* APile, const TSDataRecord& ADataRecord);
  void MergePile(TSPile* APile);
  void PrepareKeyDoubles();
  double GetResult(TSAggregationKind AAggregationKind, TSFetchFlags& AFetchFlags);
  double GetResult(TSFetchFlags& AFetchFlags) { return GetResult(AggregationKind, AFetchFlags); }
  TSPile* ResultPile();
  // The index (in key order) of the current records' key; -1 when absent.
  int Locate();
  bool GetIsShared(TSPile* APile, bool AIsExclusiveHigher);
  // Makes the pile undefined (no defined aggregate; further input is ignored).
  void SetUndefined();
  bool IsUndefined() const { return FetchFlags.Contains(TSFetchFlag::ffUndefined); }

  // Keys in key order.
  int KeyCount() const { return int(FValues.size()); }
  double KeyBuffer(int AIndex) { return FValues[std::size_t(SlotInOrder(AIndex))]; }
  void SetKeyBuffer(int AIndex, double AValue) { FValues[std::size_t(SlotInOrder(AIndex))] = AValue; }
  int KeyFrequency(int AIndex) { return FFrequencies[std::size_t(SlotInOrder(AIndex))]; }
  TSPile* SubPile(int AIndex);
  // The key's value of key block AComponent (laid out as in a record); nullptr for null.
  const void* KeyValue(int AIndex, int AComponent);

  TSAggregationKind AggregationKind;
  TSDataBlock* DataBlock = nullptr;
  TSFetchFlags FetchFlags;
  TSAggregationKind KeyAggregationKind;
  std::vector<TSDataBlock*> KeyDataBlocks;
  TSPileKeyKind KeyKind = TSPileKeyKind::pkkDataTable;
  TSDataBlock* SubDataBlock = nullptr;
  TSAggregationKind SubAggregationKind = TSAggregationKind::dakNone;
  TSAggregationKind SubKeyAggregationKind = TSAggregationKind::dakNone;

 private:
  void ClearKeys();
  // Appends the encoded key of the current records (of a data record) to ATo.
  void EncodeCurrentKey(TSKeyBytes& ATo) const;
  void EncodeRecordKey(const TSDataRecord& ADataRecord, TSKeyBytes& ATo) const;
  int FindProbe();
  // The slot of the current records' key (of a data record's, of an encoded key), added
  // when new.
  int AddCurrentKey(bool& AIsNew);
  int AddRecordKey(const TSDataRecord& ADataRecord, bool& AIsNew);
  int AddEncoded(const quint8* AKey, int ALength, bool& AIsNew);
  // The slot of the key encoded at the end of the key bytes from ABegin on: a new slot
  // keeps the bytes, a known key drops them.
  int AddTailKey(std::size_t ABegin, bool& AIsNew);
  // A new slot for the key at the end of the key bytes, not yet in the hash index.
  int AppendSlot();
  // The slot of ASource's slot AFrom when this pile follows ASource's keys (see
  // SaveDoubleAtKeyOf); -1 when it does not.
  int FollowKeyOf(const TSPile& ASource, int AFrom, bool& AIsNew);
  // Whether an input with these flags at a key after the last one is stored as the slot
  // is made (AppendNumber).
  bool TakesPlainNewKeys(TSFetchFlags AFetchFlags) const;
  // A new slot for the key at the end of the key bytes, holding a number.
  void AppendNumber(double ADouble, int AFrequency);
  // SaveDouble's input at the slot of its key.
  void SaveAtSlot(double ADouble, int AFrequency, TSFetchFlags AFetchFlags, int ASlot, bool AIsNew);
  // The slot of key AIndex in key order: while keys came in key order, the slot itself.
  int SlotInOrder(int AIndex) {
    if (FKeysInOrder) return AIndex;
    EnsureOrder();
    return FOrder[std::size_t(AIndex)];
  }
  // Calls AVisit with every slot in key order while it answers true.
  template <typename F>
  void ForEachSlotInOrder(F AVisit) {
    if (FKeysInOrder) {
      for (int slot = 0, n = KeyCount(); slot < n; ++slot)
        if (!AVisit(slot)) return;
      return;
    }
    EnsureOrder();
    for (const int slot : FOrder)
      if (!AVisit(slot)) return;
  }
  // Enters the slots added in key order into the hash index.
  void IndexPendingSlots();
  // Makes the hash index room for ASlots slots and enters the indexed ones again.
  void GrowIndex(std::size_t ASlots);
  void StoreKeyValue(double AValue, int AFrequency, TSFetchFlags AFetchFlags, int ASlot, bool AIsNew);
  TSPile* AcquireSubPile(TSPile* APile, int ASlot, bool AIsNew);
  void MergePileAt(TSPile* APile, int ASlot);
  const quint8* SlotKey(int ASlot, int& ALength) const {
    const TSPile& keys = KeysHolder();
    const quint32 begin = ASlot == 0 ? 0 : keys.FKeyEnds[std::size_t(ASlot) - 1];
    ALength = int(keys.FKeyEnds[std::size_t(ASlot)] - begin);
    return keys.FKeyBytes.data() + begin;
  }
  // The pile whose key bytes hold this pile's slots: the first slots of the pile followed.
  const TSPile& KeysHolder() const {
    const TSPile* holder = this;
    while (holder->FKeysOf) holder = holder->FKeysOf;
    return *holder;
  }
  // Copies the keys read from the pile followed, which this pile then stops following.
  void OwnKeys();
  // Stops following without the keys (they are being dropped).
  void StopFollowing();
  int CompareSlots(int ASlot1, int ASlot2) const;
  int OrderOfSlot(int ASlot);
  void EnsureOrder();
  bool IsNullPile() const { return FetchFlags.Contains(TSFetchFlag::ffNull); }

  std::vector<TSDataType> FKeyTypes;
  // Slot data, in the order keys were added.
  TSKeyBytes FKeyBytes;
  std::vector<quint32> FKeyEnds;
  std::vector<double> FValues;
  std::vector<int> FFrequencies;
  std::vector<std::unique_ptr<TSPile>> FSubPiles;
  // Open-addressing index of slots by key hash (-1 = empty), of the first FHashes.size()
  // slots; the others were added in key order and wait for a search.
  std::vector<int> FIndex;
  std::vector<quint64> FHashes;
  // Every key so far came after the one before in key order: the slots are the key order
  // and FOrder is not kept.
  bool FKeysInOrder = true;
  // Once a key came out of order: slots in key order; the slots from FOrder.size() on are
  // not ordered yet.
  std::vector<int> FOrder;
  // A key searched for (never added from here).
  TSKeyBytes FProbe;
  // The slot the last SaveDouble put its key in; -1 after any other input.
  int FLastSlot = -1;
  // The pile whose slots these are while the keys came from it alone; its key bytes hold
  // them, this pile's own are empty.
  const TSPile* FKeysOf = nullptr;
  // The piles whose FKeysOf is this one: they are given their keys before these go.
  mutable std::vector<TSPile*> FFollowers;
  std::unique_ptr<TSPile> FResultPile;
};

// An empty pile shaped as AModel in ASlot: the pile already there, emptied, when it has
// that shape (its memory serves again), else a new one.
TSPile* AcquireEmptyPile(std::unique_ptr<TSPile>& ASlot, const TSPile& AModel);

// The piles a fetcher keeps over a block, one per record. Clearing keeps the piles for the
// next pass: a record's pile counts only while its generation is the cache's.
class TSPilesCache : public TSObject {
 public:
  TSDataBlock* DataBlock = nullptr;

  // The pile filled for a record since the last clearing; nullptr when none.
  TSPile* Find(int ARecordIndex) const;
  // The record's pile; when it was not filled since the last clearing it is emptied (or
  // made) with AModel's shape and AIsNew is true.
  TSPile* Acquire(int ARecordIndex, const TSPile& AModel, bool& AIsNew);
  void Clear();

 private:
  struct TSSlot {
    std::unique_ptr<TSPile> Pile;
    quint32 Generation = 0;
  };
  std::vector<TSSlot> FSlots;
  quint32 FGeneration = 1;
};
