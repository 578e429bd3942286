// Paper and cover styles: their patterns, names and records.
#include "formats/paperstyle.h"

TS_REGISTER_TAGFILE_CLASS(TSPaperStyle);
TS_REGISTER_TAGFILE_CLASS(TSCoverStyle);

// ---- TSPaperStyle

QString TSPaperStyle::GetCode() const { return LocalizedObject ? LocalizedObject->GetCode() : inherited::GetCode(); }

// The caption of an owned style is the description of its paper or cover, not a text of its own.
QString TSPaperStyle::GetCaption() const {
  return LocalizedObject ? LocalizedObject->GetDescription() : inherited::GetCaption();
}

// LocalizedObject is not reset here, so the link to the owner outlasts the clearing of the
// patterns.
void TSPaperStyle::Clear() {
  inherited::Clear();
  FooterPattern.Clear();
  HeaderPattern.Clear();
}

void TSPaperStyle::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(663, &FooterPattern);
  ATagFile.AppendTagFileObject(664, &HeaderPattern);
  inherited::WriteTags(ATagFile);
}

bool TSPaperStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 663: ATagFile.NextTagFileObject(FooterPattern); return true;
    case 664: ATagFile.NextTagFileObject(HeaderPattern); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- TSCoverStyle

void TSCoverStyle::Clear() {
  inherited::Clear();
  BodyPattern.Clear();
}

// The body goes out first; the inherited call then adds the footer and header records.
void TSCoverStyle::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(294, &BodyPattern);
  inherited::WriteTags(ATagFile);
}

// Tags 663 and 664 reach TSPaperStyle through the inherited call, so a cover reads its header and
// footer there.
bool TSCoverStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 294) return inherited::ReadTag(ATagFile, AFileTag);
  ATagFile.NextTagFileObject(BodyPattern);
  return true;
}
