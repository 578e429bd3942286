// The number of rows a sheet export writes, counted by walking the levels without fetching.
#pragma once

#include "formats/formattypes.h"

class TSSheet;

// The output rows of a read of the sheet (a parent row without children counts once; with
// marked-only reads only marked rows), and the pivot count of the data band. Polls for a
// cancel at every layer visited; a confirmed cancel raises the silent abort.
void CountExportRows(TSSheet& ASheet, TSReadMode AReadMode, TSReadOptions AReadOptions, bool AToBodyLevel,
                     int& ARowCount, int& APivotCount);
