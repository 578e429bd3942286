// The data parsers of a shot's stack: calculated exclusive values computed per member of
// their level while the stack loads, and the request filters that are applied in memory.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class TSDataBlock;
class TSDataCell;
class TSDataEngine;
class TSDataParser;
class TSDataStack;
class TSLevelEntity;
class TSPlot;
class TSScenery;
class TSValue;

// Orders a block's parsers so that a value comes after the values it reads.
using TSDataParserSorter = std::function<void(std::vector<TSDataParser*>&)>;

// The plot of a value in a slot; nullptr when none.
TSPlot* FindPlot(const std::vector<std::unique_ptr<TSPlot>>& APlots, int ASeasonId, int AIntervalId,
                 const TSScenery* AScenery, const TSValue* AValue);
// The cell of a block whose column shows the plot; nullptr when none.
TSDataCell* FindPlotDataCell(const TSDataBlock& ABlock, const TSPlot* APlot);
TSDataParser* FindDataParser(const std::vector<TSDataParser*>& ADataParsers, const TSValue* AValue,
                             const TSDataBlock* AExclusiveDataBlock, int ASeasonId, int AIntervalId,
                             const TSScenery* AScenery);

// Builds the exclusive parsers of every block of a prepared stack and, with AApplyFilters,
// the filter parsers of the engine's plots whose filters are applied in memory (placed at
// the filter's level, or at ALastLevelEntity, the request's last level) and the not-null
// tests that keep only the records where some master quantity has a value. False after
// message 9525.
bool PrepareShotDataParsers(TSDataEngine& AEngine, TSDataStack& AStack, bool AApplyFilters,
                            const TSLevelEntity* ALastLevelEntity, const TSDataParserSorter& ASort);
