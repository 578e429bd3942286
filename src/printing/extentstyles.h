// The entries of a printer extent style by grid place: the cell style that needs the most
// room there, or none outside the places the entry holds.
#pragma once

#include "formats/formattypes.h"
#include "formats/sheetstyle.h"

inline const TSGridCellStyle* ExtentDisplayStyle(const TSPrinterExtentSheetStyle& AStyle, TSGridBandKind ABand,
                                                 TSGridRowKind ARow) {
  const int row = Ord(ARow) - Ord(TSGridRowKind::grkPivot);
  return row >= 0 ? AStyle.DisplayGridCellStyles[std::size_t(Ord(ABand))][std::size_t(row)] : nullptr;
}

inline const TSGridCellStyle* ExtentLabelStyle(const TSPrinterExtentSheetStyle& AStyle, TSGridBandKind ABand,
                                               TSGridRowKind ARow) {
  return AStyle.LabelGridCellStyles[std::size_t(Ord(ABand))][std::size_t(Ord(ARow))];
}

// Head styles exist for the indicator and item bands, in slice-header, column-header and
// top rows.
inline const TSGridCellStyle* ExtentHeadStyle(const TSPrinterExtentSheetStyle& AStyle, TSGridBandKind ABand,
                                              TSGridRowKind ARow) {
  const int band = Ord(ABand);
  int row = -1;
  switch (ARow) {
    case TSGridRowKind::grkSliceHeader: row = 0; break;
    case TSGridRowKind::grkColumnHeader: row = 1; break;
    case TSGridRowKind::grkTop: row = 2; break;
    default: break;
  }
  if (band > 1 || row < 0) return nullptr;
  return AStyle.HeadGridCellStyles[std::size_t(band)][std::size_t(row)];
}

// Alarm styles exist for the totals, top and bottom rows.
inline const TSGridCellStyle* ExtentAlarmStyle(const TSPrinterExtentSheetStyle& AStyle, TSAlarmKind AKind,
                                               TSGridRowKind ARow) {
  const int kind = Ord(AKind) - 1;
  const int row = Ord(ARow) - Ord(TSGridRowKind::grkTotals);
  if (kind < 0 || row < 0 || row > 2) return nullptr;
  return AStyle.AlarmGridCellStyles[std::size_t(kind)][std::size_t(row)];
}
