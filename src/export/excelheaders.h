// The header rows of a worksheet, written from its column trees: the headers of layers,
// sections and slices over the columns they cover (merged or repeated), and the column
// headers, either each kind in its own row or all combined in one row.
#pragma once

#include <vector>

#include "export/excellimits.h"

class TSExcelCell;
class TSExcelSheetOutput;

struct TSExcelHeaderSettings {
  TSExcelHeaderRows Rows;
  // The rows above the headers (pivot headers).
  int FirstRow = 0;
  bool MultiRow = false;
  bool MergeCells = false;
  // Without it combined headers get a format that wraps their lines.
  bool MultiLineText = false;
  bool ShowSectionHeaders = false;
  bool ShowSliceHeaders = false;
  bool ShowColumnHeaders = false;
};

// A band's tree and how many times it repeats side by side (once per pivot value).
struct TSExcelBandTree {
  const TSExcelCell* Band = nullptr;
  int PivotCount = 1;
};

// Writes the header rows: the layer trees from column 0, then the band trees from the
// column after the items. Nothing when the headers are not shown.
void WriteExcelHeaders(TSExcelSheetOutput& AOutput, const TSExcelHeaderSettings& ASettings,
                       const std::vector<const TSExcelCell*>& ALayers, const std::vector<TSExcelBandTree>& ABands);
