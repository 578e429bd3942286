// TSPack: how one display is re-aggregated over the rows a top mode packs (the pack row)
// and over the pivot columns beyond the pivot level's cut (the pack pivot), with the
// values computed last, which the fetchers read on a pack row or pivot.
#pragma once

#include <memory>

#include "data/datastack.h"
#include "foundation/enumeration.h"
#include "foundation/nativeintlist.h"
#include "query/displayfinders.h"

class TSDisplay;

// How a pack combines its rows: by the aggregation kind, as the sum of distinct rows,
// merged from the lower records' keys, or as a count of periods.
TS_ENUM(TSPackAggregationKind, pakAggregation, pakDistinct, pakMerged, pakPeriod)

class TSPack : public TSObject {
 public:
  TSPack() : RowFetchCache(std::make_unique<TSFetchCache>(true)), PivotFetchCache(std::make_unique<TSFetchCache>(false)) {}

  TSAggregationDepthKind AggregationDepthKind = TSAggregationDepthKind::adkNone;
  TSDisplay* Display = nullptr;           // not owned
  TSDisplay* FrequencyDisplay = nullptr;  // not owned: the weight of an average
  TSLowerLevelKind LowerLevelKind = TSLowerLevelKind::llkNone;
  TSAggregationKind PivotAggregationKind = TSAggregationKind::dakNone;
  double PivotCounterDouble = 0;
  TSPackAggregationKind PivotPackAggregationKind = TSPackAggregationKind::pakAggregation;
  TSNativeIntList PivotPeriodKeyList;
  TSAggregationKind RowAggregationKind = TSAggregationKind::dakNone;
  TSPackAggregationKind RowPackAggregationKind = TSPackAggregationKind::pakAggregation;
  TSNativeIntList RowPeriodKeyList;
  // The pack row's value (owning its pile) and the pack pivot's (its pile belongs to the
  // level buffer's cache of the row).
  std::unique_ptr<TSFetchCache> RowFetchCache;
  std::unique_ptr<TSFetchCache> PivotFetchCache;
};
