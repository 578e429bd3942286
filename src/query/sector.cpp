// Sectors: their visible columns, side mode and widths.
#include "query/sector.h"

#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sheet.h"

QString TSSector::GetDescription() const {
  const TSLevel* level = GetLevel();
  return level ? level->Description() : QString();
}

void TSSector::CalcGridWidth() {
  FGridWidth = 0;
  for (TSColumn* column : VisibleColumns) FGridWidth += column->GetGridWidth();
}

void TSSector::CalcPrintoutWidth() {
  FPrintoutWidth = 0;
  for (TSColumn* column : VisibleColumns) FPrintoutWidth += column->GetPrintoutWidth();
}

void TSSector::AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) {
  if (!VisibleColumns.empty()) VisibleColumns.back()->AdjustPrintoutWidth(AIncrement, AMultiLineWeight, ADoClear, ALevelId);
  InvalidatePrintoutWidth();
}

void TSSector::UpdateVisibleColumns() {
  VisibleColumns.clear();
  for (TSColumn* column : Columns)
    if (column->GetVisible()) VisibleColumns.push_back(column);
  InvalidateGridWidth();
}

void TSSector::UpdateSideMode() {
  bool side = false;
  if (!Columns.empty()) {
    const TSColumn* first = Columns.front();
    for (const TSColumn* column : Columns)
      if (column->GetLevelEntity() != first->GetLevelEntity() || column->Slice != first->Slice) side = true;
  }
  SectorFlags.Set(TSSectorFlag::sfSideMode, side);
}

void TSSector::AddColumn(TSColumn* AColumn) {
  Columns.push_back(AColumn);
  UpdateSideMode();
}

void TSSector::RemoveColumn(TSColumn* AColumn) {
  std::erase(Columns, AColumn);
  std::erase(VisibleColumns, AColumn);
  UpdateSideMode();
}

TSSheet* TSBandSector::GetSheet() const { return FBand->GetSheet(); }

TSLevel* TSBandSector::GetLevel() const {
  const TSSheet* sheet = GetSheet();
  return sheet ? sheet->PivotLevel : nullptr;
}

void TSBandSector::InvalidateGridWidth() {
  TSSector::InvalidateGridWidth();
  FBand->InvalidateGridWidth();
}

TSBand* TSSliceSector::GetBand() const { return FSlice->GetBand(); }
TSSection* TSSliceSector::GetSection() const { return FSlice->Section; }
TSSheet* TSSliceSector::GetSheet() const { return FSlice->GetSheet(); }

void TSSliceSector::InvalidateGridWidth() {
  TSSector::InvalidateGridWidth();
  FSlice->InvalidateGridWidth();
}
