// Papers and covers of a presentation: their styles, defaults and property records.
#include "formats/paper.h"

#include "repository/datamart.h"
#include "repository/presentation.h"
#include "repository/repositorykind.h"

TS_REGISTER_TAGFILE_CLASS(TSPaper);
TS_REGISTER_TAGFILE_CLASS(TSCover);

namespace {

TSPresentation* PresentationOf(TSObject* AOwner) { return dynamic_cast<TSPresentation*>(AOwner); }

void RegisterPaperKinds() {
  using K = TSRepositoryObjectKind;
  RegisterRepositoryObjectKind(K::rokPaper, [](TSRepositoryObject* AOwner) -> TSRepositoryObject* {
    return PresentationOf(AOwner) ? new TSPaper(AOwner) : nullptr;
  });
  RegisterRepositoryObjectKind(K::rokCover, [](TSRepositoryObject* AOwner) -> TSRepositoryObject* {
    return PresentationOf(AOwner) ? new TSCover(AOwner) : nullptr;
  });
}

const bool PaperKindsRegistered = (RegisterPaperKinds(), true);

}  // namespace

// ---- TSPaper

TSPaper::TSPaper(TSObject* AOwner) : TSLocalizedObject(AOwner) {
  Q_UNUSED(PaperKindsRegistered);
  PaperStyle.LocalizedObject = this;
  if (TSPresentation* presentation = PresentationOf(AOwner)) presentation->Papers.Add(this);
}

bool TSPaper::GetIsDefault() const {
  const TSPresentation* presentation = PresentationOf(Owner);
  return presentation && presentation->GetDefaultPaper() == this;
}

void TSPaper::SetIsDefault(bool AValue) {
  TSPresentation* presentation = PresentationOf(Owner);
  if (!presentation || AValue == GetIsDefault()) return;
  presentation->SetDefaultPaper(AValue ? this : nullptr);
}

void TSPaper::Clear() {
  inherited::Clear();
  PaperStyle.Clear();
}

void TSPaper::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendBoolean(658, GetIsDefault());
  ATagFile.AppendStyle(659, PaperStyle);
}

bool TSPaper::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 658: SetIsDefault(ATagFile.NextBoolean()); return true;
    case 659: ATagFile.NextStyle(PaperStyle); return true;
    default: return inherited::ReadPropertyFromFile(ATagFile, AFileTag);
  }
}

// ---- TSCover

TSCover::TSCover(TSObject* AOwner) : TSLocalizedObject(AOwner) {
  Q_UNUSED(PaperKindsRegistered);
  CoverStyle.LocalizedObject = this;
  if (TSPresentation* presentation = PresentationOf(AOwner)) presentation->Covers.Add(this);
}

bool TSCover::GetIsDefault() const {
  const TSPresentation* presentation = PresentationOf(Owner);
  return presentation && presentation->GetDefaultCover() == this;
}

void TSCover::SetIsDefault(bool AValue) {
  TSPresentation* presentation = PresentationOf(Owner);
  if (!presentation || AValue == GetIsDefault()) return;
  presentation->SetDefaultCover(AValue ? this : nullptr);
}

void TSCover::Clear() {
  inherited::Clear();
  CoverStyle.Clear();
}

void TSCover::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendStyle(290, CoverStyle);
  ATagFile.AppendBoolean(291, GetIsDefault());
}

bool TSCover::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 290: ATagFile.NextStyle(CoverStyle); return true;
    case 291: SetIsDefault(ATagFile.NextBoolean()); return true;
    default: return inherited::ReadPropertyFromFile(ATagFile, AFileTag);
  }
}

// ---- lookups in the presentation

namespace {

template <class T>
T* FindInPresentation(const TSPlayGroundObject& AObject, const QString& ACode, TSRepositoryList TSPresentation::*AList) {
  if (ACode.isEmpty()) return nullptr;
  const TSDatamart* datamart = AObject.GetDatamart();
  if (!datamart || !datamart->Presentation) return nullptr;
  return dynamic_cast<T*>(((*datamart->Presentation).*AList).FindByCode(ACode));
}

}  // namespace

TSPaper* FindPresentationPaper(const TSPlayGroundObject& AObject, const QString& ACode) {
  return FindInPresentation<TSPaper>(AObject, ACode, &TSPresentation::Papers);
}

TSCover* FindPresentationCover(const TSPlayGroundObject& AObject, const QString& ACode) {
  return FindInPresentation<TSCover>(AObject, ACode, &TSPresentation::Covers);
}
