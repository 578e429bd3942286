// Data blocks: the fixed-length records of one level of a data stack, kept in bags of
// 2^n records, with their flag bitmaps, child ranges and key search; and result columns.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/bits.h"
#include "foundation/object.h"
#include "foundation/track.h"
#include "foundation/types.h"
#include "repository/entityparser.h"
#include "repository/measure.h"

class TSDataStack;
class TSDataCell;
class TSDataParser;
class TSDatabaseEngine;
class TSLevelEntity;
class TSValue;
class TSPlot;
class TSItemDisplay;
class TSLevel;
class TSLookup;

using PByte = quint8*;

// The common base of data blocks and of the data sorter: records of RecordLength bytes
// with flag bitmaps at fixed offsets (bit n = bit n mod 8 of byte n div 8).
class TSDataContainer : public TSObject {
 public:
  explicit TSDataContainer(TSDataStack* ADataStack) : DataStack(ADataStack) {}

  static bool TestBit(const quint8* ARecord, int AOffset, int ABit) {
    return (ARecord[AOffset + (ABit >> 3)] >> (ABit & 7)) & 1;
  }
  static void PutBit(quint8* ARecord, int AOffset, int ABit) {
    ARecord[AOffset + (ABit >> 3)] |= quint8(1u << (ABit & 7));
  }
  bool IsNull(const quint8* ARecord, int ABit) const { return TestBit(ARecord, IsNullOffset, ABit); }
  bool IsUndefined(const quint8* ARecord, int ABit) const { return TestBit(ARecord, IsUndefinedOffset, ABit); }
  bool IsVirtual(const quint8* ARecord, int ABit) const {
    return IsVirtualOffset != 0 && TestBit(ARecord, IsVirtualOffset, ABit);
  }
  bool IsExtendedVirtual(const quint8* ARecord, int ABit) const {
    return IsExtendedVirtualOffset != 0 && TestBit(ARecord, IsExtendedVirtualOffset, ABit);
  }

  TSDataStack* DataStack;
  int IsExtendedVirtualOffset = 0;
  int IsNullOffset = 0;
  int IsUndefinedOffset = 0;
  int IsVirtualOffset = 0;
  int RecordCount = 0;
  int RecordLength = 0;
};

// One block of memory that never moves while it lives: zero-filled, unless asked without
// (storage written before it is read), when a large bag may be one an earlier stack freed.
class TSDataBag {
 public:
  explicit TSDataBag(qsizetype ASize, bool AZeroFilled = true);
  ~TSDataBag();
  TSDataBag(const TSDataBag&) = delete;
  TSDataBag& operator=(const TSDataBag&) = delete;

  PByte Address;
  qsizetype Size;

 private:
  bool FReusable = false;
};

// The size of a var cell's bags after its first. Freed, they are kept for the next stacks:
// a million texts loaded again then land in memory already mapped, instead of memory the
// kernel must map and clear anew.
constexpr qsizetype LargeDataBagSize = qsizetype(2) << 20;

// Where a block stands: saved and restored around walks that move it.
struct TSDataBlockBookmark {
  PByte CurrentRecordAddress = nullptr;
  int CurrentRecordIndex = -1;
  int FirstRecordIndex = 0;
  bool IsVirtualRecord = false;
  int LastRecordIndex = -1;
  int NullKeyRecordIndex = -1;
  int ParentRecordIndex = -1;
};

TS_ENUM(TSDraftKind, drfkCluster, drfkData, drfkFrequency)

// One column of a data engine's result.
class TSDataColumn : public TSObject {
 public:
  qint16 ClusterId = -1;
  TSDraftKind DraftKind = TSDraftKind::drfkData;
  std::vector<class TSDataBlock*> ExclusiveDataBlocks;
  quint64 FactsMask = 0;
  TSPlot* Plot = nullptr;
  TSDataBlock* ScalarDataBlock = nullptr;
  TSLevelEntity* ScalarLevelEntity = nullptr;
  // The field of the engine's row; negative numbers address the cells of the main
  // detail block when the data sorter feeds the stack.
  int SeqNo = 0;
  bool ZeroAsNull = false;
};

class TSDataBlock : public TSDataContainer {
 public:
  explicit TSDataBlock(TSDataStack* ADataStack);
  ~TSDataBlock() override;

  // --- records and navigation ---
  PByte GetRecordAddress(int ARecordIndex) const {
    if (RecordLength <= 0) return const_cast<PByte>(&FPlaceholder);
    const int bag = ARecordIndex >> FDataBagExponent;
    return FDataBagAddresses[std::size_t(bag)] +
           std::size_t(ARecordIndex - (bag << FDataBagExponent)) * std::size_t(RecordLength);
  }
  // Inline: a fetch loop moves once per value. The key cell's null flag follows the move
  // here; blocks that move along (and a new key cell) take the call.
  void GotoRecord(int ARecordIndex, bool AUnfetchDisplays) {
    CurrentRecordIndex = ARecordIndex;
    CurrentRecordAddress = GetRecordAddress(ARecordIndex);
    IsVirtualRecord = false;
    if (AUnfetchDisplays) UnfetchDisplays();
    if (KeyDataCell != FFollowedKeyDataCell || !CountDistinctDataBlocks.empty())
      GotoRecordFollowers(ARecordIndex, AUnfetchDisplays);
    else if (FKeyFetchFlags)
      FKeyFetchFlags->Set(TSFetchFlag::ffNull, IsNullKey(CurrentRecordAddress));
  }
  bool IsNullKey(const quint8* ARecordAddress) const { return IsNull(ARecordAddress, 0); }
  int GetChildFirstRecordIndex(int ARecordIndex) const;
  int GetChildLastRecordIndex(int ARecordIndex) const;
  int GetChildNullKeyRecordIndex(int ARecordIndex) const;
  void Synchronize();
  // Seeks a key laid out as in a record (for pointer keys: the value itself); nullptr
  // seeks the null key.
  bool Seek(const void* AAddress, int& ARecordIndex);
  // The address of the key value of a record (through the pointer of a pointer key).
  const quint8* GetKeyAddress(const quint8* ARecordAddress) const;
  void SaveDataBlockBookMark(TSDataBlockBookmark& ABookmark) const;
  void RestoreDataBlockBookMark(const TSDataBlockBookmark& ABookmark);
  void UnfetchDisplays() { ++FetchGeneration; }
  void Prepare();

  // --- aggregation rules ---
  bool GetAggregationParams(const TSValue* AQuantityValue, TSFunctionKind& AFunctionKind,
                            TSAggregationKind& AAggregationKind, TSAggregationLevelKind& AAggregationLevelKind,
                            bool& AIsExclusiveHigher) const;
  bool IsCompatible(const TSValue* AValue) const;
  bool IsCompatibleValue(const TSValue* AValue) const;

  // --- display factory (through the installed TSDataBlockDisplayFactory) ---
  TSObject* CreateItemDisplay(TSDataCell* ADataCell);
  TSObject* CreateQuantityDisplay(TSDataCell* ADataCell);
  TSObject* CreateQuantityDisplay(TSDisplayKind ADisplayKind);
  TSObject* CreateSeekDisplay(TSObject* ALookup, TSObject* ALookupDisplay);
  TSObject* CreateSheetDisplay(TSObject* ASheet, TSDisplayKind ADisplayKind);
  void CreateCompareDisplays(TSObject* AMainDisplay, TSObject* ASecondaryDisplay, TSSectionKind ASectionKind,
                             int ASectionId, int ASliceId);
  void CreateStatDisplays(TSObject* AMainDisplay);

  // The key type of the block's level entity (dtInteger without one).
  TSDataType KeyDataType() const;
  int DataCellCount() const { return int(DataCells.size()); }
  TSDataCell* DataCell(int AIndex) const { return DataCells[std::size_t(AIndex)].get(); }
  // Appends a cell the block is to own.
  TSDataCell* AddDataCell(std::unique_ptr<TSDataCell> ADataCell);

  // --- fields ---
  TSDatabaseEngine* DatabaseEngine = nullptr;
  bool Eof = false;
  TSDataBlock* ChildDataBlock = nullptr;
  int ChildRecordIndexOffset = 0;
  int ChildNullKeyRecordIndexOffset = 0;
  std::vector<TSDataBlock*> CountDistinctDataBlocks;
  TSDataStack* CountDistinctDataStack = nullptr;
  int CurrentRecordIndex = -1;
  PByte CurrentRecordAddress = nullptr;
  std::vector<std::unique_ptr<TSDataCell>> DataCells;
  // Displays of the block, made through the display factory (owned).
  std::vector<std::unique_ptr<TSObject>> Displays;
  std::vector<TSDataParser*> ExclusiveDataParsers;
  quint64 FactsMask = 0;
  // List 0: every evaluated parser must pass; list 1: at least one must (not owned:
  // the data engine owns its parsers).
  std::vector<TSDataParser*> FilterDataParsers[2];
  int FirstRecordIndex = 0;
  int LastRecordIndex = -1;
  int Id = 0;
  std::vector<TSDataBlock*> KeyDataBlocks;
  TSDataCell* KeyDataCell = nullptr;
  bool HasCountDistinct = false;
  bool HasExtendedDataCells = false;
  bool IsPileKey = false;
  bool IsVirtualRecord = false;
  TSLevelEntity* LevelEntity = nullptr;
  TSLevelKind LevelKind = TSLevelKind::lvDetail;
  int LoadedRecordCount = 0;
  TSTrack LookupTrack;
  int MaxChildRecordCount = 0;
  int NullKeyRecordIndex = -1;
  TSDataBlock* ParentDataBlock = nullptr;
  int ParentRecordIndex = -1;
  TSBits RecordHits;
  // Set by the data engine when the key cell keeps its value in its own storage.
  bool FHasPointerKey = false;
  // Hides the extended null row of a range (the level's sheet decides; set by the sheet).
  bool HideExtendedRow = false;
  // Not owned: the display of the key (set when the displays are made) and the level
  // that shows the block (set by the sheet).
  TSItemDisplay* KeyDisplay = nullptr;
  TSLevel* Level = nullptr;
  TSLookup* Lookup = nullptr;
  // The key of the virtual record a level track stands on.
  const quint8* VirtualRecordKeyAddress = nullptr;
  TSFetchFlags VirtualRecordKeyFetchFlags;
  // Counts the moves of the current record: a display whose own count differs has not
  // fetched the current record yet, so a move costs the same however many displays.
  quint64 FetchGeneration = 1;
  // An index of Displays by identity that the displays library keeps (rebuilt when the
  // number of displays changes).
  std::unique_ptr<TSObject> DisplayIndex;

  // --- load state (the data stack fills it) ---
  void SetDataBagExponent(int AExponent);
  // The exponent for records of RecordLength bytes in bags of at most 64 KiB; a record
  // longer than that gets a bag of its own.
  int DataBagExponentFor() const;
  PByte AppendRawRecord();
  // Makes record AIndex the last one (AIndex < 0: no record); frees the bags after it.
  void Truncate(int AIndex);
  void ZeroFrom(int ARecordIndex);
  int DataBagExponent() const { return FDataBagExponent; }
  int DataBagCount() const { return int(FDataBags.size()); }
  qsizetype MemorySize() const;

  // Key buffers of the load: the key of the record being loaded, one buffer per type.
  bool ReplaceKey();
  QByteArray FAnsiStringKeyBuffer;
  bool FBooleanKeyBuffer = false;
  double FDoubleKeyBuffer = 0;
  qint32 FIntegerKeyBuffer = 0;
  bool FIsNullKeyBuffer = false;
  quint8 FShortStringKeyBuffer[256] = {};
  qint16 FSmallintKeyBuffer = 0;
  QString FStringKeyBuffer;

 private:
  // The key cell's null flag and the blocks that move with this one.
  void GotoRecordFollowers(int ARecordIndex, bool AUnfetchDisplays);
  int CompareKey(const quint8* AKey1, const quint8* AKey2) const;
  bool SeekBinary(const void* AAddress, int& ARecordIndex) const;
  bool SeekSortedTrack(const void* AAddress, int& ARecordIndex);
  void SortTrackRange(int ALo, int AHi);

  std::vector<std::unique_ptr<TSDataBag>> FDataBags;
  // The bags' addresses, in order: a record's address is one read away.
  std::vector<PByte> FDataBagAddresses;
  // The key cell whose flags a move sets, and those flags.
  const TSDataCell* FFollowedKeyDataCell = nullptr;
  TSFetchFlags* FKeyFetchFlags = nullptr;
  TSDataBag* FCurrentDataBag = nullptr;
  int FDataBagCapacity = 1;
  int FDataBagExponent = 0;
  int FDataBagRecordCount = 1;
  qsizetype FDataBagSize = 1;
  bool FUseSortTrack = false;
  bool FPrepared = false;
  std::unique_ptr<TSTrack> FStringSortTrack;
  quint8 FPlaceholder = 0;
};

// Order of two string keys as the blocks, piles and sorter compare them: short strings
// by bytes then length, 8-bit and UTF-16 texts by code unit; never by collation.
int CompareShortStrings(const quint8* AKey1, const quint8* AKey2);
int CompareAnsiStrings(const quint8* AKey1, const quint8* AKey2);
int CompareWideStrings(const quint8* AKey1, const quint8* AKey2);
// Order of two key values of a type, laid out as in a record; nullptr is a null key,
// before every value.
int CompareKeyValues(const void* AKey1, const void* AKey2, TSDataType ADataType);
