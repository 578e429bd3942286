// Where a click on a sheet's row lands on an amount: a click there neither drills nor sorts.
#pragma once

#include <QPoint>

#include "gui/gridcell.h"
#include "gui/gridlayer.h"

namespace ulmaro::test {

// The centre of the row's first amount (a numeric cell showing a sheet object); (-1, -1)
// when the row shows none.
inline QPoint FirstAmountCentre(const TSGridRow& ARow) {
  for (const auto& sector : ARow.GridSectors)
    for (const auto& cell : sector->GridCells)
      if (cell->Data && dynamic_cast<const TSNumericTextGridCell*>(cell.get()))
        return {(cell->PaintRect().Left + cell->PaintRect().Right) / 2,
                (cell->PaintRect().Top + cell->PaintRect().Bottom) / 2};
  return {-1, -1};
}

}  // namespace ulmaro::test
