// Paper and cover preferences: linking, the effective style, records.
#include "formats/paperprefs.h"

#include "formats/paper.h"

TS_REGISTER_TAGFILE_CLASS(TSPaperPrefs);
TS_REGISTER_TAGFILE_CLASS(TSCoverPrefs);

// ---- TSPaperPrefs

TSPaperPrefs::TSPaperPrefs(TSObject* AOwner) : TSPlayGroundObject(AOwner), FPaperStyle(std::make_unique<TSPaperStyle>()) {}

TSPaperPrefs::~TSPaperPrefs() = default;

TSPaperStyle& TSPaperPrefs::GetPaperStyle() const { return FPaper ? FPaper->PaperStyle : *FPaperStyle; }

void TSPaperPrefs::Link(TSPaper* APaper, const TSPaperStyle* APaperStyle) {
  FPaper = APaper;
  if (APaper)
    FPaperStyle->Clear();
  else
    FPaperStyle->Assign(APaperStyle);
}

void TSPaperPrefs::Clear() {
  FPaper = nullptr;
  FPaperStyle->Clear();
}

void TSPaperPrefs::WriteTags(TSTagFile& ATagFile) const {
  if (FPaper) ATagFile.AppendObject(662, FPaper);
  ATagFile.AppendStyle(661, GetPaperStyle());
}

bool TSPaperPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 662: FPaper = FindPresentationPaper(*this, ATagFile.NextString()); return true;
    // Always into the own style: a copy of the last effective style travels with the
    // prefs and serves when the paper is gone.
    case 661: ATagFile.NextStyle(*FPaperStyle); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- TSCoverPrefs

TSCoverPrefs::TSCoverPrefs(TSObject* AOwner) : TSPlayGroundObject(AOwner), FCoverStyle(std::make_unique<TSCoverStyle>()) {}

TSCoverPrefs::~TSCoverPrefs() = default;

TSCoverStyle& TSCoverPrefs::GetCoverStyle() const { return FCover ? FCover->CoverStyle : *FCoverStyle; }

void TSCoverPrefs::Link(TSCover* ACover, const TSCoverStyle* ACoverStyle) {
  FCover = ACover;
  if (ACover)
    FCoverStyle->Clear();
  else
    FCoverStyle->Assign(ACoverStyle);
}

void TSCoverPrefs::Clear() {
  FCover = nullptr;
  FCoverStyle->Clear();
}

void TSCoverPrefs::WriteTags(TSTagFile& ATagFile) const {
  if (FCover) ATagFile.AppendObject(292, FCover);
  ATagFile.AppendStyle(293, GetCoverStyle());
}

bool TSCoverPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 292: FCover = FindPresentationCover(*this, ATagFile.NextString()); return true;
    case 293: ATagFile.NextStyle(*FCoverStyle); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
