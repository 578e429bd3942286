// The grid cell styles a report's fit lends the displays whose texts it measures on its
// device, the measuring of every stack they live in, and their return.
#pragma once

#include <vector>

#include "query/textextents.h"

class TSDisplay;
class TSFetcher;
class TSGridCellStyle;
class TSSheet;

// A fit marks a display to be measured in a style of its printout
// (TSFetcher::TextExtentGridCellStyle). The displays live in the sheet's stacks (the sheet's
// own, its levels' lookups', the pivot's auxiliary one) and outlive the printout's styles:
// every loan is given back when the fit ends, also when a step throws, so that no view
// measures a display later in a style gone with its printout.
class TSExtentStyleLoans {
 public:
  TSExtentStyleLoans() = default;
  TSExtentStyleLoans(const TSExtentStyleLoans&) = delete;
  TSExtentStyleLoans& operator=(const TSExtentStyleLoans&) = delete;
  ~TSExtentStyleLoans() { TakeBack(); }

  // ADisplay measures its texts in AStyle at the next Measure.
  void Lend(TSDisplay& ADisplay, const TSGridCellStyle* AStyle);
  // Measures the marked displays of every stack a display may have been lent to: the sheet's,
  // the lookups of its levels (all of them AWithData, else the pivot level's), and the
  // pivot's auxiliary stack.
  static void Measure(TSSheet& ASheet, const TSTextMeasurerOf& AMeasurerOf, bool ACanWrapText, bool AWithData);
  // Gives every display the style and the mark it had before its first loan.
  void TakeBack();

 private:
  struct TSLoan {
    TSDisplay* Display;
    const TSGridCellStyle* Previous;
    bool WasMarked;
  };
  std::vector<TSLoan> FLoans;
};
