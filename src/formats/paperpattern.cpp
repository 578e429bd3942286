// Paper patterns: records, preparation for a device, drawing.
#include "formats/paperpattern.h"

TS_REGISTER_TAGFILE_CLASS(TSBodyPattern);
TS_REGISTER_TAGFILE_CLASS(TSFooterPattern);
TS_REGISTER_TAGFILE_CLASS(TSHeaderPattern);

void TSPaperPattern::WriteTags(TSTagFile& ATagFile) const { ATagFile.AppendStream(660, &DataStream); }

bool TSPaperPattern::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 660) return inherited::ReadTag(ATagFile, AFileTag);
  ATagFile.NextStream(DataStream);
  return true;
}
