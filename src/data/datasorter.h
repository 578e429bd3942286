// The data sorter: the level keys of the main stack's detail records as flat records,
// sorted in memory for another level order and replayed through a database engine of
// its own, so that the ordinary load builds the re-sorted stack.
#pragma once

#include <cstring>
#include <vector>

#include "data/datablock.h"
#include "repository/databaseengine.h"

class TSDataSorter : public TSDataContainer {
 public:
  // Builds the flat records of the main stack ADataStack.
  explicit TSDataSorter(TSDataStack* ADataStack);
  ~TSDataSorter() override;

  // Sorts the flat records by the level order of ADataStack, whose level entities are
  // all level entities of the main stack.
  void Prepare(TSDataStack* ADataStack);

  PByte Address = nullptr;
  TSDataBlock* DataBlock = nullptr;
  std::vector<int> Offsets;
  std::vector<TSDataType> SlotTypes;
  std::vector<PByte> RecordAddresses;
  int SortCount = 0;
  std::vector<TSLevelEntity*> SortEntities;
  std::vector<int> SortIds;

  // The key of level slot ASlot in a flat record (through the stored address for the
  // kinds kept by address); nullptr when the key is null.
  const quint8* SlotValue(const quint8* AFlatRecord, int ASlot) const;
  int CompareFlatRecords(const quint8* ARecord1, const quint8* ARecord2) const;

 private:
  void Fill(TSDataBlock* ABlock, int ADepth, int AFirst, int ALast, PByte& AWrite);
  void FillSlot(PByte AFlatRecord, int ASlot, const TSDataBlock* ABlock, const quint8* ARecord) const;
  void MergeSort(int ALo, int AHi, std::vector<PByte>& ABuffer);
};

// Replays the sorted flat records as rows: fields 0, 1, … are the level keys of the
// target order; field -n is the main detail block's data cell n.
class TSDataSorterEngine : public TSDatabaseEngine {
 public:
  TSDataSorterEngine() : TSDatabaseEngine(nullptr) {}

  void Prepare(TSDataSorter* ADataSorter, TSDataStack* ADataStack);

  bool Connect() override { return true; }
  QString GetAnsiString(int AIndex, bool& AIsNull) override;
  bool GetBoolean(int AIndex, bool& AIsNull) override;
  quint8 GetByte(int AIndex, bool& AIsNull) override;
  TDateTime GetDate(int AIndex, bool& AIsNull) override;
  TDateTime GetDateTime(int AIndex, bool& AIsNull) override;
  double GetDouble(int AIndex, bool& AIsNull, bool AZeroAsNull) override;
  qint32 GetInteger(int AIndex, bool& AIsNull) override;
  QString GetShortString(int AIndex, bool& AIsNull) override;
  qint16 GetSmallint(int AIndex, bool& AIsNull) override;
  QString GetString(int AIndex, bool& AIsNull) override;
  bool GetUtf16Text(int AIndex, const char16_t*& AData, qsizetype& ASize, bool& AIsNull) override;
  bool IsNull(int AIndex) override;
  bool IsUndefined(int AIndex) override;
  TSDatabaseEngineKind Kind() const override { return TSDatabaseEngineKind::dekSorter; }
  void NextRecord() override;

  PByte CurrentDataBlockRecordAddress = nullptr;
  int CurrentDataBlockRecordIndex = -1;
  PByte CurrentRecordAddress = nullptr;
  int CurrentRecordIndex = -1;
  const quint8* DataAddress = nullptr;
  TSDataSorter* DataSorter = nullptr;

 private:
  // The characters of the text at DataAddress: UTF-16 ended by a zero character, read
  // byte-wise, since the storage promises no alignment.
  qsizetype StoredLength() const {
    qsizetype n = 0;
    while (DataAddress[n * 2] != 0 || DataAddress[n * 2 + 1] != 0) ++n;
    return n;
  }
  // Points DataAddress at the field's value; answers whether it is null.
  bool Locate(int AIndex) {
    if (AIndex >= 0) {
      const TSKeyField& k = FKeys[std::size_t(AIndex)];
      if (TSDataContainer::TestBit(CurrentRecordAddress, FFlatNullOffset, k.Slot)) {
        DataAddress = nullptr;
        return true;
      }
      const quint8* slot = CurrentRecordAddress + k.Offset;
      if (k.Copied) {
        DataAddress = slot;
      } else {
        std::memcpy(&DataAddress, slot, sizeof(DataAddress));
      }
      return false;
    }
    const TSCellField& c = FCells[std::size_t(-AIndex)];
    if (TSDataContainer::TestBit(CurrentDataBlockRecordAddress, FNullOffset, c.Id)) {
      DataAddress = nullptr;
      return true;
    }
    const quint8* slot = CurrentDataBlockRecordAddress + c.Offset;
    if (c.Var) {
      std::memcpy(&DataAddress, slot, sizeof(DataAddress));
    } else {
      DataAddress = slot;
    }
    return false;
  }

  // Where each field lies, worked out once by Prepare.
  struct TSKeyField {
    int Slot = 0;
    int Offset = 0;
    bool Copied = false;
  };
  struct TSCellField {
    int Id = 0;
    int Offset = 0;
    bool Var = false;
  };
  std::vector<TSKeyField> FKeys;
  std::vector<TSCellField> FCells;
  int FFlatNullOffset = 0;
  int FNullOffset = 0;
};
