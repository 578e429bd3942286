// Papers and covers of a presentation: their styles and property records.
#include "formats/paper.h"

TS_REGISTER_TAGFILE_CLASS(TSPaper);
TS_REGISTER_TAGFILE_CLASS(TSCover);

// ---- TSPaper

TSPaper::TSPaper(TSObject* AOwner) : TSLocalizedObject(AOwner) { PaperStyle.LocalizedObject = this; }

void TSPaper::Clear() {
  inherited::Clear();
  PaperStyle.Clear();
}

void TSPaper::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendStyle(659, PaperStyle);
}

bool TSPaper::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 659) return inherited::ReadPropertyFromFile(ATagFile, AFileTag);
  ATagFile.NextStyle(PaperStyle);
  return true;
}

// ---- TSCover

TSCover::TSCover(TSObject* AOwner) : TSLocalizedObject(AOwner) { CoverStyle.LocalizedObject = this; }

void TSCover::Clear() {
  inherited::Clear();
  CoverStyle.Clear();
}

void TSCover::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendStyle(290, CoverStyle);
}

bool TSCover::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 290) return inherited::ReadPropertyFromFile(ATagFile, AFileTag);
  ATagFile.NextStyle(CoverStyle);
  return true;
}

// ---- lookups in the presentation

// Presentations do not list their papers and covers yet: until they do, no code resolves
// and preferences fall back on the style they carry.
TSPaper* FindPresentationPaper(const TSPlayGroundObject&, const QString&) { return nullptr; }
TSCover* FindPresentationCover(const TSPlayGroundObject&, const QString&) { return nullptr; }
