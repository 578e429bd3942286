// Themes and templates: their stored form and their answers about data updates.
#include "repository/theme.h"

#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/fact.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/repositoryhelpers.h"
#include "repository/repositorykind.h"
#include "repository/tagfilerecords.h"

TS_REGISTER_TAGFILE_CLASS(TSTheme);
TS_REGISTER_TAGFILE_CLASS(TSTemplate);

namespace {

// Points a list of references at the library list it refers to and may stand for.
void LinkList(TSRepositoryList& AList, TSRepositoryList* ALibraryList) {
  AList.OwningList = ALibraryList;
  AList.AssigningList = ALibraryList;
}

void ReadLegacyHidden(TSTagFile& ATagFile, TSObjectStates& AStates) {
  AStates.Set(TSObjectState::osHidden, ATagFile.NextBoolean());
}

const bool KernelObjectKindsRegistered = (RegisterKernelObjectKinds(), true);

}  // namespace

void RegisterKernelObjectKinds() {
  using K = TSRepositoryObjectKind;
  RegisterRepositoryObjectKind(K::rokFact, [](TSRepositoryObject* AOwner) -> TSRepositoryObject* {
    return dynamic_cast<TSLibrary*>(AOwner) ? new TSFact(AOwner) : nullptr;
  });
  RegisterRepositoryObjectKind(K::rokTheme, [](TSRepositoryObject* AOwner) -> TSRepositoryObject* {
    return dynamic_cast<TSLibrary*>(AOwner) ? new TSTheme(AOwner) : nullptr;
  });
  RegisterRepositoryObjectKind(K::rokTemplate, [](TSRepositoryObject* AOwner) -> TSRepositoryObject* {
    return dynamic_cast<TSPresentation*>(AOwner) ? new TSTemplate(AOwner) : nullptr;
  });
}

// ---- themes ----------------------------------------------------------------------------

TSTheme::TSTheme(TSObject* AOwner) : TSKernelObject(AOwner) {
  Q_UNUSED(KernelObjectKindsRegistered);
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) {
    library->Themes.Add(this);
    LinkList(Facts, &library->Facts);
    LinkList(Measures, &library->Measures);
  }
}

TSTheme::~TSTheme() = default;

TSDataUpdateKind TSTheme::GetDataUpdateKind() const {
  for (TSObject* item : Facts) {
    const TSFamily* family = static_cast<TSFact*>(item)->Family;
    if (!family || family->DataUpdateKind != TSDataUpdateKind::dukLive) return TSDataUpdateKind::dukBatch;
  }
  return TSDataUpdateKind::dukLive;
}

TDateTime TSTheme::GetDataUpdateDateTime() const {
  if (const TSPackageData* package = GetPackageData(this)) return package->GetPackageDataUpdateDateTime();
  if (GetDataUpdateKind() == TSDataUpdateKind::dukLive) return FromQDateTime(QDateTime::currentDateTime());
  TDateTime result = NullDateTime;
  for (TSObject* item : Facts) {
    const TSFamily* family = static_cast<TSFact*>(item)->Family;
    if (!family || family->DataUpdateKind == TSDataUpdateKind::dukLive ||
        family->DataUpdate.Flags.Contains(TSDataRangeFlag::drfUndefined))
      continue;
    if (result == NullDateTime || family->DataUpdate.DateTime > result) result = family->DataUpdate.DateTime;
  }
  return result;
}

void TSTheme::Clear() {
  inherited::Clear();
  FDataRangeKind = TSDataRangeKind::drkMaximumRange;
  Facts.Clear();
  Measures.Clear();
}

bool TSTheme::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case ThemeFactsFileTag:
      Facts.ReadObjectLinks(ATagFile, this);
      return true;
    case KernelObjectMeasuresFileTag:
      Measures.ReadObjectLinks(ATagFile, this);
      return true;
    case ThemeDataRangeKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSDataRangeKind>()) FDataRangeKind = *kind;
      return true;
    case KernelObjectLegacyHiddenFileTag:
      ReadLegacyHidden(ATagFile, States);
      return true;
    default:
      return false;
  }
}

void TSTheme::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendEnum(ThemeDataRangeKindFileTag, FDataRangeKind);
  AppendObjectLinks(ATagFile, {&Facts, &Measures});
}

// ---- templates -------------------------------------------------------------------------

TSTemplate::TSTemplate(TSObject* AOwner) : TSKernelObject(AOwner) {
  auto* presentation = dynamic_cast<TSPresentation*>(AOwner);
  if (!presentation) return;
  presentation->Templates.Add(this);
  if (TSLibrary* library = GetLibrary()) {
    LinkList(Dimensions, &library->Dimensions);
    LinkList(Measures, &library->Measures);
  }
}

TSTemplate::~TSTemplate() = default;

TSDataRange* TSTemplate::AcquireDataRange() {
  FDataRange = Theme ? Theme->AcquireDataRange() : nullptr;
  return FDataRange;
}

void TSTemplate::ReleaseDataRange() { FDataRange = nullptr; }

TSDataRangeKind TSTemplate::GetDataRangeKind() const {
  return Theme ? Theme->GetDataRangeKind() : TSDataRangeKind::drkNone;
}

TDateTime TSTemplate::GetDataUpdateDateTime() const { return Theme ? Theme->GetDataUpdateDateTime() : NullDateTime; }

TSDataUpdateKind TSTemplate::GetDataUpdateKind() const {
  return Theme ? Theme->GetDataUpdateKind() : TSDataUpdateKind::dukBatch;
}

bool TSTemplate::UpdateDataRange() { return Theme && Theme->UpdateDataRange(); }

void TSTemplate::Clear() {
  inherited::Clear();
  Dimensions.Clear();
  Dimensions.States() = {TSListState::lsAllAssigned, TSListState::lsCanAssignAll};
  Measures.Clear();
  Measures.States() = {TSListState::lsAllAssigned, TSListState::lsCanAssignAll};
  Theme = nullptr;
  UseInHTTPService = false;
  QueryRecords.reset();
  ReleaseQuery();
}

bool TSTemplate::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case TemplateDimensionsFileTag:
      Dimensions.ReadObjectLinks(ATagFile, this);
      return true;
    case KernelObjectMeasuresFileTag:
      Measures.ReadObjectLinks(ATagFile, this);
      return true;
    case TemplateThemeFileTag: {
      TSLibrary* library = GetLibrary();
      if (library) Theme = static_cast<TSTheme*>(library->Themes.ReadObjectRef(ATagFile, this, false));
      else ATagFile.NextString();
      return true;
    }
    case TemplateUseInHTTPServiceFileTag:
      UseInHTTPService = ATagFile.NextBoolean();
      return true;
    case TemplateQueryFileTag: {
      // The query's request and sheets are not readable here: its records are kept as read.
      auto records = std::make_unique<TSTagFileRecords>();
      if (records->ReadFromTagFile(ATagFile)) QueryRecords = std::move(records);
      else if (ATagFile.IsEOF()) throw TSReadError("the stored query is not closed");
      else ATagFile.SetInvalid(this);
      return true;
    }
    case KernelObjectLegacyHiddenFileTag:
      ReadLegacyHidden(ATagFile, States);
      return true;
    default:
      return false;
  }
}

void TSTemplate::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (Theme) ATagFile.AppendObject(TemplateThemeFileTag, Theme);
  ATagFile.AppendBoolean(TemplateUseInHTTPServiceFileTag, UseInHTTPService);
  AppendObjectLinks(ATagFile, {&Dimensions, &Measures});
  if (FQueryObject) ATagFile.AppendTagFileObject(TemplateQueryFileTag, FQueryObject.get());
  else if (QueryRecords) QueryRecords->WriteToTagFile(ATagFile, TemplateQueryFileTag);
}
