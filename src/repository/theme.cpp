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

// Builds, reads, writes and clears themes and templates, and works out how current their data is.
// A new object joins its owner's list and points its link lists at the library's lists, so the
// owner has to be known at construction. A theme finds its update kind and date in one pass over
// the families of its facts; a template puts the same questions to its theme and has fixed answers
// when it has none. Reading tries the inherited reader, then the shared records, then the class's
// own tags, and the first that knows a tag consumes the record.
TS_REGISTER_TAGFILE_CLASS(TSTheme);
TS_REGISTER_TAGFILE_CLASS(TSTemplate);

namespace {

// Points a list of references at the library list it refers to and may stand for.
void LinkList(TSRepositoryList& AList, TSRepositoryList* ALibraryList) {
  AList.OwningList = ALibraryList;
  AList.AssigningList = ALibraryList;
}

// The comma expression runs the registration while static objects are initialised and then yields
// true, so the factories are registered without an explicit call.
const bool KernelObjectKindsRegistered = (RegisterKernelObjectKinds(), true);

// What the facts' families say of their data updates, merged in one pass.
struct TSFamilyUpdates {
  // Every fact has a family and every family is live (no fact counts as live).
  bool Live = true;
  // The latest defined load of the batch families; NullDateTime when there is none.
  TDateTime Latest = NullDateTime;
};

// Example: a live family, a batch family loaded on 3 March and one loaded on 5 March give Live
// false and Latest 5 March. An empty list leaves the defaults, Live true and no date.
TSFamilyUpdates MergeFamilyUpdates(const TSRepositoryList& AFacts) {
  TSFamilyUpdates result;
  for (TSObject* item : AFacts) {
    const TSFamily* family = static_cast<TSFact*>(item)->Family;
    if (!family || family->DataUpdateKind != TSDataUpdateKind::dukLive) result.Live = false;
    // A missing family has already cleared Live above but has no date to give; live families and
    // undefined loads are left out of the date as well.
    if (!family || family->DataUpdateKind == TSDataUpdateKind::dukLive ||
        family->DataUpdate.Flags.Contains(TSDataRangeFlag::drfUndefined))
      continue;
    // NullDateTime marks that no date has been taken yet, so the first defined load is accepted
    // whatever its value.
    if (result.Latest == NullDateTime || family->DataUpdate.DateTime > result.Latest)
      result.Latest = family->DataUpdate.DateTime;
  }
  return result;
}

// The records themes and templates share: the links of their measures and the hidden flag
// of older files.
bool ReadSharedProperty(TSTagFile& ATagFile, int AFileTag, TSTagFileObject& AObject, TSRepositoryList& AMeasures) {
  // An unknown tag answers false with nothing read from the file, so the caller can still try its
  // own tags on the same record.
  switch (AFileTag) {
    case KernelObjectMeasuresFileTag:
      AMeasures.ReadObjectLinks(ATagFile, &AObject);
      return true;
    case KernelObjectLegacyHiddenFileTag:
      AObject.States.Set(TSObjectState::osHidden, ATagFile.NextBoolean());
      return true;
    default:
      return false;
  }
}

}  // namespace

void RegisterKernelObjectKinds() {
  using K = TSRepositoryObjectKind;
  // Each factory checks the kind of owner first and answers nullptr for a wrong one, so no object
  // is made outside the container it belongs in.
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
  return MergeFamilyUpdates(Facts).Live ? TSDataUpdateKind::dukLive : TSDataUpdateKind::dukBatch;
}

TDateTime TSTheme::GetDataUpdateDateTime() const {
  // Package data brings its own date, which takes precedence over whatever the facts say.
  if (const TSPackageData* package = GetPackageData(this)) return package->GetPackageDataUpdateDateTime();
  const TSFamilyUpdates updates = MergeFamilyUpdates(Facts);
  // For live data the answer moves with the clock, so two calls can differ. When not live and
  // without a defined batch load, the answer is NullDateTime.
  return updates.Live ? FromQDateTime(QDateTime::currentDateTime()) : updates.Latest;
}

void TSTheme::Clear() {
  inherited::Clear();
  FDataRangeKind = TSDataRangeKind::drkMaximumRange;
  Facts.Clear();
  Measures.Clear();
}

bool TSTheme::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  // The order matters: each reader takes only tags it knows, and the short circuit keeps a
  // consumed record from being read twice.
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag) || ReadSharedProperty(ATagFile, AFileTag, *this, Measures))
    return true;
  switch (AFileTag) {
    case ThemeFactsFileTag:
      Facts.ReadObjectLinks(ATagFile, this);
      return true;
    case ThemeDataRangeKindFileTag:
      // When the stored value yields no kind, the present one stays, and the record still counts
      // as handled.
      if (const auto kind = ATagFile.NextEnum<TSDataRangeKind>()) FDataRangeKind = *kind;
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
  // Without a presentation the template stays outside every list and its dimensions and measures
  // are not linked to a library.
  if (!presentation) return;
  presentation->Templates.Add(this);
  if (TSLibrary* library = GetLibrary()) {
    LinkList(Dimensions, &library->Dimensions);
    LinkList(Measures, &library->Measures);
  }
}

TSTemplate::~TSTemplate() = default;

TSDataRange* TSTemplate::AcquireDataRange() {
  // The pointer is borrowed from the theme, and nullptr replaces an earlier one when there is no
  // theme.
  FDataRange = Theme ? Theme->AcquireDataRange() : nullptr;
  return FDataRange;
}

// Only the pointer is dropped; deleting the range here would free what the theme still uses.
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
  // Sets the same states as the initialisers in the class, so a cleared template again stands for
  // all dimensions and, below, all measures.
  Dimensions.States() = {TSListState::lsAllAssigned, TSListState::lsCanAssignAll};
  Measures.Clear();
  Measures.States() = {TSListState::lsAllAssigned, TSListState::lsCanAssignAll};
  Theme = nullptr;
  UseInHTTPService = false;
  // Records kept from an earlier read must go, or the next write could store the old query with
  // the new content.
  QueryRecords.reset();
  ReleaseQuery();
}

bool TSTemplate::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag) || ReadSharedProperty(ATagFile, AFileTag, *this, Measures))
    return true;
  switch (AFileTag) {
    case TemplateDimensionsFileTag:
      Dimensions.ReadObjectLinks(ATagFile, this);
      return true;
    case TemplateThemeFileTag: {
      TSLibrary* library = GetLibrary();
      // Without a library the reference cannot be resolved, but its string is still read so that
      // the reader stands at the next record.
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
      // Only records read whole replace the kept ones. A file that ends inside the query raises an
      // error, while any other failure marks the file invalid and lets reading go on.
      if (records->ReadFromTagFile(ATagFile)) QueryRecords = std::move(records);
      else if (ATagFile.IsEOF()) throw TSReadError("the stored query is not closed");
      else ATagFile.SetInvalid(this);
      return true;
    }
    default:
      return false;
  }
}

void TSTemplate::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (Theme) ATagFile.AppendObject(TemplateThemeFileTag, Theme);
  ATagFile.AppendBoolean(TemplateUseInHTTPServiceFileTag, UseInHTTPService);
  AppendObjectLinks(ATagFile, {&Dimensions, &Measures});
  // A query object takes precedence over the kept records. Both use the same tag, so at most one
  // query is stored.
  if (FQueryObject) ATagFile.AppendTagFileObject(TemplateQueryFileTag, FQueryObject.get());
  else if (QueryRecords) QueryRecords->WriteToTagFile(ATagFile, TemplateQueryFileTag);
}
