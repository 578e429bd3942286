// Piles: keyed aggregates (distinct counts, exclusive and unique sums, weighted averages)
// over the key values of data blocks' current records or over explicit data records.
#pragma once

#include <memory>
#include <vector>

#include "data/datablock.h"

class TSDataRecord;

TS_ENUM(TSPileKeyKind, pkkDataTable, pkkDataVector)

// A set of keys in key order, each with one double (the key value) and one frequency,
// and, for a pile with a sub-block, one sub-pile per key. Inside a pile a null value is
// NaN and a virtual one +infinity.
//
// Keys are copied into the pile (a record slot that a load rolls back and reuses must
// not change a key already counted) and found through a hash index, so that adding a
// key costs the same however many keys the pile holds; the key order that readers need
// (key i of one pile is key i of another pile with the same keys) is made when a reader
// asks for it, by sorting only the keys added since the last reader. Keys mostly arrive
// in key order (a walk over a block's records): while they do, a key is compared with
// the last one only, and the hash index is built when the first key out of order (or a
// search) needs it.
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
  double KeyBuffer(int AIndex);
  void SetKeyBuffer(int AIndex, double AValue);
  int KeyFrequency(int AIndex);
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
  // Encodes the current records' key into FProbe.
  void EncodeCurrentKey();
  void EncodeRecordKey(const TSDataRecord& ADataRecord);
  void EncodeValue(const void* AAddress, TSDataType ADataType);
  // The slot of the key in FProbe, added when new.
  int AddProbe(bool& AIsNew);
  int FindProbe();
  int AddEncoded(const quint8* AKey, int ALength, bool& AIsNew);
  // A new slot for the key, not yet in the hash index.
  int AppendSlot(const quint8* AKey, int ALength);
  // Enters the slots added in key order into the hash index.
  void IndexPendingSlots();
  // Makes the hash index room for ASlots slots and enters the indexed ones again.
  void GrowIndex(std::size_t ASlots);
  void StoreKeyValue(double AValue, int AFrequency, TSFetchFlags AFetchFlags, int ASlot, bool AIsNew);
  TSPile* AcquireSubPile(TSPile* APile, int ASlot, bool AIsNew);
  void MergePileAt(TSPile* APile, int ASlot);
  const quint8* SlotKey(int ASlot, int& ALength) const;
  int CompareSlots(int ASlot1, int ASlot2) const;
  int OrderOfSlot(int ASlot);
  void EnsureOrder();
  bool IsNullPile() const { return FetchFlags.Contains(TSFetchFlag::ffNull); }

  std::vector<TSDataType> FKeyTypes;
  // Slot data, in the order keys were added.
  std::vector<quint8> FKeyBytes;
  std::vector<quint32> FKeyEnds;
  std::vector<double> FValues;
  std::vector<int> FFrequencies;
  std::vector<std::unique_ptr<TSPile>> FSubPiles;
  // Open-addressing index of slots by key hash (-1 = empty), of the first FHashes.size()
  // slots; the others were added in key order and wait for a search.
  std::vector<int> FIndex;
  std::vector<quint64> FHashes;
  // Every key so far came after the one before in key order: the slots are the key order.
  bool FKeysInOrder = true;
  // Slots in key order; the slots from FOrder.size() on are not ordered yet.
  std::vector<int> FOrder;
  std::vector<quint8> FProbe;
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
