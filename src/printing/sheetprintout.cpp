// TSSheetPrintout: what its rows and cells read of it.
#include "printing/sheetprintout.h"

#include "printing/sheetprintoutcells.h"
#include "printing/sheetprintoutstyleprovider.h"

TSSheetPrintout::TSSheetPrintout(TSReport* AReport, TSSheet* ASheet)
    : TSPrintout(AReport), Sheet(ASheet), SheetPrintoutStyleProvider(std::make_unique<TSSheetPrintoutStyleProvider>(*this)) {}

TSSheetPrintout::~TSSheetPrintout() = default;

int TSSheetPrintout::GetPageContentWidth(int AIndex) const {
  return TSPrintout::GetPageContentWidth(AIndex) + (AIndex > 0 ? ItemsOffset : 0);
}

void TSSheetPrintout::Clear() {
  TSPrintout::Clear();
  SheetPrintoutRows.clear();
}

TSLayerSheetPrintoutFormatOptions TSSheetPrintout::LayerFlags(int ALayerId) const {
  return ALayerId >= 0 && std::size_t(ALayerId) < LayersFlags.size() ? LayersFlags[std::size_t(ALayerId)]
                                                                       : TSLayerSheetPrintoutFormatOptions();
}
