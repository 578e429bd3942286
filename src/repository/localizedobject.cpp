// Localized descriptions and guides of datamart objects.
#include "repository/localizedobject.h"

#include "foundation/tagfile.h"

void ReadLegacyLocaleString(TSTagFile& ATagFile, TSLocaleString& AString) {
  if (ATagFile.FileFormatVersion() >= 6000000) {
    AString.ReadFromTagFile6XX(ATagFile);
    return;
  }
  AString.Clear();
  // Each turn takes two fields. A record of 1040, "Vendite", 1033, "" adds only the Italian text,
  // since the empty one is skipped.
  while (ATagFile.NextIndex() < ATagFile.FieldCount()) {
    const auto localeId = static_cast<quint32>(ATagFile.NextInteger());
    const QString text = ATagFile.NextAnsiString();
    if (!text.isEmpty()) AString.Add(localeId, text);
  }
}

// ---- TSLocalizedObject -----------------------------------------------------------------

QString TSLocalizedObject::GetDescription() const {
  // The string does not exist until first use, so the pointer passed here may be null.
  const QString text = GetPlayGroundStringText(DescriptionPlayGroundString.get());
  return text.isEmpty() ? GetCode() : text;
}

QString TSLocalizedObject::GetTreeDescription() const {
  return GetPlayGroundStringText(DescriptionPlayGroundString.get());
}

// Locale 0 stands for the active locale.
void TSLocalizedObject::SetDescription(const QString& ADescription) { SetDescriptionText(ADescription, 0); }

void TSLocalizedObject::SetDescriptionText(const QString& ADescription, quint32 ALocaleId) {
  SetPlayGroundText(DescriptionPlayGroundString, ADescription, ALocaleId);
}

void TSLocalizedObject::Clear() {
  inherited::Clear();
  ReleasePlayGroundString(DescriptionPlayGroundString, false);
}

// The base class is offered the tag first, and false passes an unknown one back to the caller.
// Both the present and the older tag fill the same string.
bool TSLocalizedObject::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case DescriptionFileTag:
      AcquirePlayGroundString(DescriptionPlayGroundString)->ReadFromTagFile(ATagFile);
      break;
    case LegacyDescriptionFileTag6:
      ReadLegacyLocaleString(ATagFile, *AcquirePlayGroundString(DescriptionPlayGroundString));
      break;
    default:
      return false;
  }
  // Reached after either layout, so both reads end with the same release step; an unknown tag has
  // already returned.
  ReleasePlayGroundString(DescriptionPlayGroundString, true);
  return true;
}

void TSLocalizedObject::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // Only the present tag is written, so a description read from the older layout is saved in the
  // new one.
  ATagFile.AppendLocaleString(DescriptionFileTag, DescriptionPlayGroundString.get());
}

// ---- TSGuideObject ---------------------------------------------------------------------

QString TSGuideObject::GetGuide() const { return GetPlayGroundStringText(GuidePlayGroundString.get()); }

void TSGuideObject::SetGuide(const QString& AText) { SetPlayGroundText(GuidePlayGroundString, AText, 0); }

// The base call releases the description; the guide is released here.
void TSGuideObject::Clear() {
  inherited::Clear();
  ReleasePlayGroundString(GuidePlayGroundString, false);
}

bool TSGuideObject::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  // Tags pass down the chain of base classes, so the description's tags are handled there and only
  // the guide's two remain.
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case GuideFileTag:
      AcquirePlayGroundString(GuidePlayGroundString)->ReadFromTagFile(ATagFile);
      break;
    case LegacyGuideFileTag:
      ReadLegacyLocaleString(ATagFile, *AcquirePlayGroundString(GuidePlayGroundString));
      break;
    default:
      return false;
  }
  ReleasePlayGroundString(GuidePlayGroundString, true);
  return true;
}

void TSGuideObject::WritePropertiesToFile(TSTagFile& ATagFile) const {
  // The base call comes first, so the description's record precedes the guide's.
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendLocaleString(GuideFileTag, GuidePlayGroundString.get());
}
