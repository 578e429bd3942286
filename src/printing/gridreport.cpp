// The response-sheet and list-sheet reports and their printouts.
#include "printing/gridreport.h"

#include "formats/formats.h"
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"

TS_REGISTER_TAGFILE_CLASS(TSResponseSheetReport);
TS_REGISTER_TAGFILE_CLASS(TSListSheetReport);

void TSResponseSheetPrintout::DrawBannerPages() {
  // The request is null when the sheet is not a response sheet or has no response, and
  // DrawParameterPage is called with that null.
  auto* sheet = dynamic_cast<TSResponseSheet*>(Sheet);
  TSResponse* response = sheet ? sheet->Response : nullptr;
  DrawParameterPage(response ? response->GetRequest() : nullptr);
}

TSResponseSheet* TSResponseSheetReport::GetResponseSheet() const { return dynamic_cast<TSResponseSheet*>(GetSheet()); }

void TSResponseSheetReport::PrepareForDevice() {
  if (TSResponseSheet* sheet = GetResponseSheet()) {
    // Both steps come before the base call, because that call runs the whole fit, which measures
    // the displays' texts and lays out the grid.
    sheet->SetLookupsRecordHits();
    sheet->CalcDisplayMinMaxDoubles(TSDisplayFlag::dfFullScan);
  }
  TSGridReport::PrepareForDevice();
}

std::unique_ptr<TSPrintout> TSResponseSheetReport::AcquirePrintout() {
  AcquireSheetPrintoutFormat(true);
  return std::make_unique<TSResponseSheetPrintout>(this, GetSheet());
}

void TSListSheetReport::PrepareForDevice() {
  TSSheetPrintoutFormat& format = AcquireSheetPrintoutFormat(true);
  // The option is added before the base call because the fit copies the format's options when it
  // starts and works from that copy.
  if (format.Options.Contains(TSSheetPrintoutFormatOption::spfoPrintColumnHeaders))
    format.Options.Include(TSSheetPrintoutFormatOption::spfoPrintItemColumnHeaders);
  TSGridReport::PrepareForDevice();
}

std::unique_ptr<TSPrintout> TSListSheetReport::AcquirePrintout() {
  AcquireSheetPrintoutFormat(true);
  return std::make_unique<TSListSheetPrintout>(this, GetSheet());
}
