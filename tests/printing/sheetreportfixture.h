// A list-sheet report over the small open sheet of the sheet tests, prepared on a device.
#pragma once

#include "paginationfixture.h"
#include "printing/gridreport.h"

namespace ulmaro::test {

// Bits of a per-layer flag set, layer 0 first.
inline TSBits SheetReportBits(std::initializer_list<bool> AValues) {
  TSBits bits;
  bits.SetSize(int(AValues.size()));
  int i = 0;
  for (bool value : AValues) bits.SetBit(i++, value);
  return bits;
}

// A sheet report over the open sheet (layers 0 to 2) of the rows given, prepared on a device.
struct TSSheetReportOnSheet {
  explicit TSSheetReportOnSheet(const std::vector<TSLevelRow>& ARows = FourMasters())
      : Sheet(ARows), Report(Sheet.Sheet.get()) {
    Opened = Sheet.Loaded && Sheet.Open();
    Report.AcquireObjects();
    Report.InitLayersFlags(true);
  }
  TSSheetPrintout& Prepare(TSPrintoutDevice& ADevice) {
    TSSheetPrintout& printout = static_cast<TSSheetPrintout&>(Report.Printout());
    printout.PrintoutDevice = &ADevice;
    Report.PrepareForDevice();
    return printout;
  }
  TSOpenSheet Sheet;
  bool Opened = false;
  TSListSheetReport Report;
};

}  // namespace ulmaro::test
