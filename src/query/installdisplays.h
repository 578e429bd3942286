// The display factory of data blocks, installed once at start-up (the program, the test
// environment and the benchmarks call InstallDisplays as they install data access).
#pragma once

class TSDataBlock;
class TSDataCell;
class TSDisplay;

void InstallDisplays();
// Prepares a value display for a cell of its block (without a cell: not applicable).
void LinkDataCellDisplay(TSDataBlock* ABlock, TSDisplay* ADisplay, TSDataCell* ADataCell);
