// The data stack: the in-memory result of one data engine, its blocks from the total
// down to the detail level, loaded in one pass from a database engine; and the fetch
// caches that fetchers keep over piles.
#pragma once

#include <memory>
#include <vector>

#include "data/datablock.h"

class TSDataEngine;
class TSDataParser;
class TSFilterDataParser;
class TSPile;

class TSDataStack : public TSObject {
 public:
  explicit TSDataStack(TSDataEngine* ADataEngine = nullptr);
  ~TSDataStack() override;

  // Creates a block at the end of DataBlocks, chained under the last one.
  TSDataBlock* AddDataBlock(TSLevelEntity* ALevelEntity, TSLevelKind ALevelKind);
  TSDataColumn* AddDataColumn(std::unique_ptr<TSDataColumn> AColumn);

  // Reads every row of an engine that stands on the first row of its select; false for
  // an empty result.
  bool Load(TSDatabaseEngine* ADatabaseEngine);
  // Positions the levels from the root down on the keys (nullptr: a null key).
  bool Locate(const std::vector<const void*>& AKeys, bool DoClearDisplays);
  // Marks the current record of every block as hit.
  void SetRecordHit();

  int RecordCount() const { return DetailDataBlock ? DetailDataBlock->RecordCount : 0; }
  TSDataBlock* RootDataBlock() const { return DataBlocks[std::size_t(RootDataBlockId)].get(); }
  int DataBlockCount() const { return int(DataBlocks.size()); }
  TSDataBlock* DataBlock(int AIndex) const { return DataBlocks[std::size_t(AIndex)].get(); }
  // Bytes held by the blocks' bags and the var cells' storage.
  qsizetype MemorySize() const;

  // The filter outcome of the record being closed.
  bool CheckFilterDataParsers(TSDataBlock* ABlock);
  double EvaluateDataParser(TSDataParser* ADataParser, TSFetchFlags& AFetchFlags);

  std::vector<std::unique_ptr<TSDataBlock>> DataBlocks;
  std::vector<std::unique_ptr<TSDataColumn>> DataColumns;
  TSDataEngine* DataEngine;
  TSDataBlock* DetailDataBlock = nullptr;
  bool IsPivotAuxDataStack = false;
  std::vector<TSLevelEntity*> LevelEntities;
  int RootDataBlockId = 0;
  TSDataBlock* TotalDataBlock = nullptr;
  bool UseRecordHits = false;
  // The data parsers of the blocks' lists and their sub-parsers (the blocks only list them).
  std::vector<std::unique_ptr<TSDataParser>> DataParsers;

 private:
  struct TSLoadState;
  void AppendRecord(TSDataBlock* ABlock);
  void InitRecord(TSDataBlock* ABlock);
  void AppendDetailRecord(TSDataBlock* ABlock);
  void FetchKey(TSDataBlock* ABlock);
  void CloseRecord(TSDataBlock* ABlock);
  void CloseCalc(TSDataBlock* ABlock);
  void CloseExclusive(TSDataBlock* ABlock);
  void WriteBitmaps(TSDataBlock* ABlock);
  void CarryUp(TSDataBlock* ABlock);
  void RollbackRecord(TSDataBlock* ABlock, int ARecordIndex, bool ARecursive);
  bool FilterOutcome(TSFilterDataParser* AParser, TSDataBlock* ABlock, bool& AEvaluated);

  TSDatabaseEngine* FEngine = nullptr;
  bool FAtEnd = false;
  std::vector<char> FKeyChanged, FHasCloseCalc, FHasFilter;
};

// A cached fetch result over a pile.
class TSFetchCache : public TSObject {
 public:
  explicit TSFetchCache(bool AOwnsPile) : FOwnsPile(AOwnsPile) {}
  ~TSFetchCache() override;

  double Buffer = 0;
  TSFetchFlags FetchFlags{TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
  TSPile* Pile = nullptr;

 private:
  bool FOwnsPile;
};

// The caches of a progressive (cumulative) display.
class TSProgressiveFetchCache : public TSObject {
 public:
  TSProgressiveFetchCache();
  ~TSProgressiveFetchCache() override;

  std::unique_ptr<TSFetchCache> CumulativeFetchCache;
  std::unique_ptr<TSFetchCache> IncrementFetchCache;
  std::unique_ptr<TSFetchCache> MainFetchCache;
  TSProgressiveFetchCache* NextProgressiveFetchCache = nullptr;
};
