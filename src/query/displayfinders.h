// Finding a block's displays by identity (first match in the block's order, through an
// index built once per set of displays), the display sort order and the mappings of
// display kinds to lower levels and aggregation depths.
#pragma once

#include "foundation/types.h"
#include "repository/entityparser.h"

class TSDataBlock;
class TSDisplay;
class TSSheet;
class TSValue;

TS_ENUM(TSAggregationDepthKind, adkDetail, adkDown, adkNone)
TS_ENUM(TSLowerLevelKind, llkDetail, llkDown, llkLower, llkNone)

TSDisplay* FindDisplay(const TSDataBlock* ABlock, const TSSheet* ASheet, const TSValue* AValue,
                       TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind, int AIntervalId,
                       TSDisplayKind AOptionDisplayKind);
class TSQuantityDisplay* FindQuantityDisplay(const TSDataBlock* ABlock, const TSSheet* ASheet, const TSValue* AValue,
                                             TSSectionKind ASectionKind, int ASeasonId,
                                             TSIntervalKind AIntervalKind, int AIntervalId);
// With an interval kind (AHasIntervalKind): a dkGroupPeriod display of that interval kind;
// without: a dkPeriod display (whose interval kind is not compared).
TSDisplay* FindPeriodDisplay(const TSDataBlock* ABlock, const TSSheet* ASheet, TSPeriodDisplayKind APeriodDisplayKind,
                             TSSectionKind ASectionKind, int ASeasonId, bool AHasIntervalKind,
                             TSIntervalKind AIntervalKind, int AIntervalId);
TSDisplay* FindSystemDisplay(const TSDataBlock* ABlock, TSSystemDisplayKind ASystemDisplayKind);

// Band, season, interval id, interval kind, section id, slice id, then Id, ascending.
int CompareDisplays(const TSDisplay* A, const TSDisplay* B);
// The order of a list sheet's columns: slice id, then code (or none), description, optional,
// counter and quantity, then Id.
int CompareListSheetDisplays(const TSDisplay* A, const TSDisplay* B);
// Sorts a block's displays by CompareDisplays (stable; Id stays) and indexes them by
// identity: the finders then look up instead of walking, until a display is added.
void SortDisplays(TSDataBlock* ABlock);

TSAggregationDepthKind DisplayKindToAggregationDepthKind(TSDisplayKind AKind);
TSLowerLevelKind DisplayKindToLowerLevelKind(TSDisplayKind AKind);
