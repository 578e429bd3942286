// Response sheets as the response keeps them.
#include "query/responsesheet.h"

#include "foundation/tagfile.h"
#include "query/response.h"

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
  if (Response && Response->CurrentResponseSheet == this) Response->CurrentResponseSheet = nullptr;
}

void TSResponseSheet::Clear() {
  inherited::Clear();
  LevelEntities.Clear();
  RequestLevelEntities.Clear();
}

bool TSResponseSheet::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != LegacyResponseSheetCodeFileTag) return inherited::ReadTag(ATagFile, AFileTag);
  SetCode(ATagFile.NextString());
  return true;
}
