// Data cells: one value column of a data block, with its fixed slot in every record,
// its typed fetch from a database engine, its aggregation into the parent cell and the
// piles it fills; var cells keep their texts in bags of their own.
#pragma once

#include <memory>
#include <vector>

#include "data/datablock.h"

class TSDataStream;
class TSPile;

class TSDataCell : public TSObject {
 public:
  using TSDataCellFetch = void (*)(TSDataCell& ACell);
  using TSDataCellWrite = void (*)(const TSDataCell& ACell, const quint8* AAddress, TSDataStream& ADataStream);

  // Takes the next cell number of the block; the block owns the cell once AddDataCell
  // has taken it (CreateDataCell does both).
  explicit TSDataCell(TSDataBlock* ADataBlock);
  ~TSDataCell() override;

  // Binds the fetch and write of a data type and the slot width (the width of a dtChar
  // or dtWideChar slot follows ADataLength, in characters).
  void Bind(TSDataType ADataType, int ADataLength = 0);
  void BindCluster();
  // A cell whose value a data parser computes when its record is closed.
  void BindNull();
  TSDataType DataType() const { return FDataType; }
  // Bytes of the slot in the record.
  int Width() const { return FWidth; }
  bool IsVarCell() const { return FIsVarCell; }
  // A plain double slot: the load's fast path reads and writes it in place.
  bool IsDoubleSlot() const { return FDataType == TSDataType::dtDouble && !FIsVarCell && Fetch != nullptr; }

  virtual void DeleteRecord(int ARecordIndex);
  virtual PByte GetDataAddress(PByte ARecordAddress) const { return ARecordAddress + Offset; }
  // The value of a record read as a double (numbers, dates and Booleans).
  double GetDouble(const quint8* ARecordAddress) const;
  void SetDouble(quint8* ARecordAddress, double AValue) const;

  TSPile* ModelPile() const { return FModelPile; }
  void SetModelPile(TSPile* APile, bool ASetPileOffset);
  TSPile* AcquirePile(TSDataBlock* ADataBlock, TSAggregationKind AAggregationKind,
                      TSAggregationKind AKeyAggregationKind, TSDataBlock* ASubDataBlock);
  // The first load pile (or any pile after the load) keyed by ADataBlock with that sub-block.
  TSPile* FindPile(const TSDataBlock* ADataBlock, const TSDataBlock* ASubDataBlock) const;

  TSAggregationKind AggregationKind = TSAggregationKind::dakNone;
  TSDataCell* FrequencyDataCell = nullptr;
  TSDataCell* ChildDataCell = nullptr;
  TSDataCell* ParentDataCell = nullptr;
  TSDataCell* ClusterDataCell = nullptr;
  TSPile* CurrentPile = nullptr;
  TSDataBlock* DataBlock;
  TSDataColumn* DataColumn = nullptr;
  TSDisplayStates DisplayStates;
  TSDataCellFetch Fetch;
  TSFetchFlags FetchFlags;
  int Id = 0;
  // Piles that receive values while the block loads; empty after the load.
  std::vector<TSPile*> LoadPiles;
  bool HasLoadPiles() const { return FHasLoadPiles; }
  double MaxDouble = 0;
  double MinDouble = 0;
  int Offset = 0;
  int PileOffset = -1;
  // Every pile made for the cell (owned).
  std::vector<std::unique_ptr<TSPile>> Piles;
  TSDataCellWrite Write;

  // The load ends: the load piles are dropped, the piles stay.
  void EndLoad();
  // Creates and records a pile of the cell (owned by Piles).
  TSPile* AddPile(std::unique_ptr<TSPile> APile, bool AIsLoadPile);

 protected:
  TSDataType FDataType = TSDataType::dtDouble;
  int FWidth = 8;
  int FDataLength = 0;
  bool FIsVarCell = false;
  bool FHasLoadPiles = false;

 private:
  TSPile* FModelPile = nullptr;
  friend struct TSDataCellAccess;
};

// A cell whose texts live in bags of its own (64 KiB, then LargeDataBagSize), filled front
// to back; the record holds a pointer to the value.
class TSVarDataCell : public TSDataCell {
 public:
  explicit TSVarDataCell(TSDataBlock* ADataBlock);
  ~TSVarDataCell() override;

  void DeleteRecord(int ARecordIndex) override;
  PByte GetDataAddress(PByte ARecordAddress) const override;

  // Room for n more bytes at CurrentRecordAddress; a value longer than a bag gets a
  // bag of its own size.
  PByte EnsureRoom(qsizetype ASize);
  // Stores the pointer of the current record and moves past the value.
  void CommitValue(qsizetype ASize);
  qsizetype StorageSize() const;

  PByte CurrentRecordAddress = nullptr;

 protected:
  std::vector<std::unique_ptr<TSDataBag>> FDataBags;
  TSDataBag* FCurrentDataBag = nullptr;
  qsizetype FUsed = 0;  // bytes used in the current bag
};

class TSVarCharDataCell : public TSVarDataCell {
 public:
  explicit TSVarCharDataCell(TSDataBlock* ADataBlock);
};

class TSLongVarCharDataCell : public TSVarDataCell {
 public:
  explicit TSLongVarCharDataCell(TSDataBlock* ADataBlock);
};

class TSWideVarCharDataCell : public TSVarDataCell {
 public:
  explicit TSWideVarCharDataCell(TSDataBlock* ADataBlock);
};

// Creates the cell of a data type in a block (var cells for the variable-length texts,
// plain cells otherwise), binds it and lays out its slot at the end of the record.
TSDataCell* CreateDataCell(TSDataBlock* ADataBlock, TSDataType ADataType, int ADataLength = 0);
