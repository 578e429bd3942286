// A list-sheet report over the small open sheet of the sheet tests, prepared on a device.
#pragma once

#include "paginationfixture.h"
#include "printing/gridreport.h"

namespace ulmaro::test {

// A sheet report over the open sheet (layers 0 to 2), prepared on a device.
struct TSSheetReportOnSheet {
  TSSheetReportOnSheet() : Sheet(FourMasters()), Report(Sheet.Sheet.get()) {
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
