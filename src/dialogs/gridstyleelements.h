// The names of the cell styles of a grid style sample, as the element list of the grid
// style editors shows them: built from the band, row and alarm kinds of each place.
#pragma once

#include <QString>

#include <vector>

class TSGridCellStyle;
class TSSheetPrintoutStyle;
class TSSheetStyle;

struct TSGridStyleElement {
  QString Caption;
  TSGridCellStyle* GridCellStyle = nullptr;
};

// The elements of a sheet style whose places use one of AInSample; the alarm places,
// the level label and the title always.
std::vector<TSGridStyleElement> SheetStyleElements(const TSSheetStyle& ASheetStyle,
                                                   const std::vector<TSGridCellStyle*>& AInSample);
// The same for a sheet-printout style, with the break-level heads of the printout.
std::vector<TSGridStyleElement> SheetPrintoutStyleElements(const TSSheetPrintoutStyle& AStyle,
                                                           const std::vector<TSGridCellStyle*>& AInSample);
