// Response sheets as the response keeps them.
#include "query/responsesheet.h"

#include "foundation/tagfile.h"
#include "query/response.h"
#include "query/sheetservices.h"
#include "repository/tagfilerecords.h"

TS_REGISTER_TAGFILE_CLASS(TSResponseSheet);

namespace {
// Files of earlier builds stored the sheet's code under the repository objects' code tag.
constexpr int LegacyResponseSheetCodeFileTag = 767;
}  // namespace

TSResponseSheet::TSResponseSheet(TSResponse* AResponse) : TSSheet(AResponse), Response(AResponse) {
  SheetCustomization->IsResponseSheet = true;
  if (AResponse) AResponse->ResponseSheets.Add(this);
}

TSResponseSheet::~TSResponseSheet() {
  ReleaseChart();
  if (Response && Response->CurrentResponseSheet == this) Response->CurrentResponseSheet = nullptr;
}

void TSResponseSheet::Clear() {
  inherited::Clear();
  LevelEntities.Clear();
  RequestLevelEntities.Clear();
  FKeptChartRecords.clear();
}

TSProtectedObject* TSResponseSheet::AcquireChart() {
  if (!Chart)
    if (TSSheetChartServices* services = SheetChartServices()) Chart = services->CreateChart(*this);
  return Chart.get();
}

void TSResponseSheet::ReleaseChart() {
  if (!Chart) return;
  Chart->Close();
  Chart.reset();
}

bool TSResponseSheet::ReadChartRecord(TSTagFile& ATagFile, int AFileTag) {
  if (TSProtectedObject* chart = AcquireChart()) {
    if (AFileTag == ResponseSheetChartFileTag) ATagFile.NextTagFileObject(*chart);
    else SheetChartServices()->ReadLegacyChartRecord(*chart, ATagFile, AFileTag);
    return true;
  }
  auto records = std::make_unique<TSTagFileRecords>();
  if (records->ReadFromTagFile(ATagFile)) FKeptChartRecords.emplace_back(AFileTag, std::move(records));
  else if (ATagFile.IsEOF()) throw TSReadError("the chart is not closed");
  else ATagFile.SetInvalid(this);
  return true;
}

bool TSResponseSheet::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case LegacyResponseSheetCodeFileTag: SetCode(ATagFile.NextString()); return true;
    case ResponseSheetChartFileTag:
    case ResponseSheetChartLayoutFileTag:
    case ResponseSheetChartReportFileTag: return ReadChartRecord(ATagFile, AFileTag);
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSResponseSheet::WriteTags(TSTagFile& ATagFile) const {
  if (Chart && SheetModes.Contains(TSSheetMode::smChart)) ATagFile.AppendTagFileObject(ResponseSheetChartFileTag, Chart.get());
  for (const auto& [fileTag, records] : FKeptChartRecords) records->WriteToTagFile(ATagFile, fileTag);
  inherited::WriteTags(ATagFile);
}
