// Response sheets as the response keeps them.
#include "query/responsesheet.h"

#include "foundation/tagfile.h"
#include "query/response.h"

TS_REGISTER_TAGFILE_CLASS(TSResponseSheet);

namespace {
// The sheet's code; files of earlier builds stored it under the repository objects' code tag.
constexpr int SheetCodeFileTag = 845;
constexpr int LegacySheetCodeFileTag = 767;
}  // namespace

TSResponseSheet::TSResponseSheet(TSResponse* AResponse) : Response(AResponse) {
  if (AResponse) AResponse->ResponseSheets.Add(this);
}

TSResponseSheet::~TSResponseSheet() {
  if (Response && Response->CurrentResponseSheet == this) Response->CurrentResponseSheet = nullptr;
}

bool TSResponseSheet::Open() {
  States.Include(TSObjectState::osOpened);
  return true;
}

void TSResponseSheet::Close() {
  States.Exclude(TSObjectState::osOpened);
  DataStack = nullptr;
  PivotAuxDataStack = nullptr;
}

void TSResponseSheet::Clear() {
  inherited::Clear();
  LevelEntities.Clear();
  RequestLevelEntities.Clear();
}

void TSResponseSheet::WriteTags(TSTagFile& ATagFile) const {
  if (!FCode.isEmpty()) ATagFile.AppendString(SheetCodeFileTag, FCode);
  inherited::WriteTags(ATagFile);
}

bool TSResponseSheet::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != SheetCodeFileTag && AFileTag != LegacySheetCodeFileTag) return inherited::ReadTag(ATagFile, AFileTag);
  FCode = ATagFile.NextString();
  return true;
}
