// Page seeds: where a page set of a printout begins, so that drawing it can start there
// without walking the pages before it.
#pragma once

#include <QtGlobal>

#include <limits>
#include <vector>

#include "foundation/enumeration.h"

TS_ENUM(TSSheetPrintoutStep, spsBody, spsGrandTotal, spsNoData, spsTitle, spsTotal)
TS_ENUM(TSGridPrintoutState, gpsHasOmissis, gpsHasTotal, gpsPrintHead)
using TSGridPrintoutStates = TSSet<TSGridPrintoutState>;

class TSSheetPrintoutSeed {
 public:
  // ALength row indexes, all 0; no layer yet.
  explicit TSSheetPrintoutSeed(int ALength) : RowIndexes(std::size_t(qMax(0, ALength)), 0) {}
  virtual ~TSSheetPrintoutSeed() = default;

  // The layer of the first piece on the page; -1 until one is placed.
  qint32 LayerId = -1;
  // For each layer from 0 to the body layer, the row the page starts at.
  std::vector<qint32> RowIndexes;
  TSSheetPrintoutStep SheetPrintoutStep = TSSheetPrintoutStep::spsBody;
};

class TSGridPrintoutSeed : public TSSheetPrintoutSeed {
 public:
  explicit TSGridPrintoutSeed(int ALength)
      : TSSheetPrintoutSeed(ALength), GridPrintoutStates(std::size_t(qMax(0, ALength))) {}

  // The height the page's content uses; the largest value until the page is closed.
  qint32 ContentHeight = std::numeric_limits<qint32>::max();
  std::vector<TSGridPrintoutStates> GridPrintoutStates;
};
