// What a response sheet frame's grid shows of the amounts of its regions.
#pragma once

#include <QStringList>

#include "designer/responsesheetframe.h"
#include "query/responsesheet.h"
#include "support/gridreader.h"

namespace ulmaro::test {

// The amounts the grid shows in the rows of the sheet's second level (the regions), sorted;
// empty while the frame shows no open sheet of two levels.
inline QStringList ShownRegionAmounts(TSResponseSheetFrame* AFrame) {
  QStringList amounts;
  TSResponseSheet* sheet = AFrame ? AFrame->ResponseSheet() : nullptr;
  if (!sheet || !sheet->Opened() || sheet->Levels.size() < 2) return amounts;
  const TSGridReader reader(*AFrame->grGrid, *sheet);
  for (const TSGridShownRow& row : reader.LevelRows(sheet->Levels[1].get()))
    amounts << row.Texts([](const TSColumn& AColumn) { return AColumn.GetKind() == TSColumnKind::ckQuantity; });
  amounts.sort();
  return amounts;
}

}  // namespace ulmaro::test
