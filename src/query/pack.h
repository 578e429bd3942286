// The values a top-mode pack computed for its row and pivot column, which the fetchers
// read on a pack row.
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
