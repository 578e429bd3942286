// Slices with one sector each, and columns placed in them by options the test sets, for
// the layout tests of sectors, slices and sections.
#pragma once

#include <memory>

#include "formats/sheetoptions.h"
#include "query/column.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"

namespace ulmaro::test {

// A slice of ASection with one sector (of no level), which drives its layout.
inline TSSlice* AddSliceWithSector(TSSection* ASection, TSSliceKind AKind) {
  auto* slice = new TSSlice(ASection, AKind);
  slice->Sectors.push_back(std::make_unique<TSSliceSector>(slice, nullptr));
  slice->IndipendentSectors.push_back(slice->Sectors.back().get());
  return slice;
}

// A column in the slice's first sector with a new option of the sheet's customization.
inline TSColumnOption* AddOptionColumn(TSSlice* ASlice, int ATop, int ALeft, int AGridLeft, int AGridWidth,
                                       bool AVisible) {
  auto* column = new TSQuantityColumn(ASlice, nullptr);
  auto* option = new TSColumnOption(ASlice->GetSheet()->SheetCustomization.get());
  option->TopPosition = ATop;
  option->LeftPosition = ALeft;
  option->GridLeft = AGridLeft;
  option->GridWidth = AGridWidth;
  option->SetVisible(AVisible);
  option->Columns.push_back(column);
  column->ColumnOption = option;
  column->SetSector(ASlice->Sectors.front().get());
  return option;
}

// Lays the slice's sector out on the screen and on paper.
inline void LayOutSlice(TSSlice* ASlice, double AMultiLineWeight = 1.0) {
  TSSliceSector* sector = ASlice->Sectors.front().get();
  sector->UpdateVisibleColumns();
  sector->UpdateColumnsSheetBounds();
  sector->UpdateColumnsReportBounds(AMultiLineWeight);
}

// A value slice in a visible group of its own, with one laid-out column of the given
// grid width and printed extent.
inline TSSlice* AddGroupedSlice(TSSection* ASection, int AGridWidth, int APrinterExtent) {
  TSSlice* slice = AddSliceWithSector(ASection, TSSliceKind::slkQuantity);
  AddOptionColumn(slice, 0, 0, 0, AGridWidth, true)->PrinterExtent = APrinterExtent;
  LayOutSlice(slice);
  auto* group = new TSSliceGroup(ASection);
  group->Slices = {slice};
  group->RightSlice = slice;
  group->Visible = true;
  slice->SliceGroup = group;
  ASection->SliceGroups.emplace_back(group);
  return slice;
}

}  // namespace ulmaro::test
