// What the fetchers read of the sheet's levels and packs: the rows a level shows and the
// values a top-mode pack computed for its row and pivot column.
#pragma once

#include <memory>

#include "data/datastack.h"
#include "foundation/nativeintlist.h"

// The computed values of a pack (the rows a top mode leaves out, shown as one row).
class TSPack : public TSObject {
 public:
  TSPack() : RowFetchCache(std::make_unique<TSFetchCache>(true)), PivotFetchCache(std::make_unique<TSFetchCache>(true)) {}

  std::unique_ptr<TSFetchCache> RowFetchCache;
  TSNativeIntList RowPeriodKeyList;
  std::unique_ptr<TSFetchCache> PivotFetchCache;
  TSNativeIntList PivotPeriodKeyList;
};

// A level of a sheet: the rows it shows over one data block.
class TSLevel : public TSObject {
 public:
  TSDataBlock* DataBlock = nullptr;
  // Not owned: the next level down, the lowest level, and the level whose block is the up
  // level's (the left level of a side level; itself otherwise).
  TSLevel* DownLevel = nullptr;
  TSLevel* DetailLevel = nullptr;
  TSLevel* LeftLevel = nullptr;
  TSLevel* UpLevel = nullptr;
  int CurrentRowIndex = -1;
  int DistinctRowCount = 0;
  int RowCount = 0;
};
