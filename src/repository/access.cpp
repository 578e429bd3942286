// Access rules: profiles and the lists they draw from, and their file records.
#include "repository/access.h"

#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/repositoryhelpers.h"
#include "repository/repositorykind.h"
#include "repository/user.h"

TS_REGISTER_TAGFILE_CLASS(TSAccess);
TS_REGISTER_TAGFILE_CLASS(TSProfile);
TS_REGISTER_TAGFILE_CLASS(TSRestriction);

// ---- TSAccess

TSAccess::TSAccess(TSObject* AOwner) : TSDatamartObject(AOwner) { States.Include(TSObjectState::osStructural); }

TSAccess::~TSAccess() {
  // Restrictions and profiles refer to nothing of each other; either order is safe.
  Restrictions.Clear();
  Profiles.Clear();
}

TSRepositoryObject* TSAccess::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  switch (ARepositoryObjectKind) {
    case TSRepositoryObjectKind::rokProfile:
      return new TSProfile(this);
    case TSRepositoryObjectKind::rokRestriction:
      return new TSRestriction(this);
    default:
      return nullptr;
  }
}

void TSAccess::Clear() {
  inherited::Clear();
  Restrictions.Clear();
  Profiles.Clear();
}

bool TSAccess::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (AFileTag == RepositoryObjectKindToFileTag(TSRepositoryObjectKind::rokProfile)) {
    ATagFile.NextTagFileObject(*new TSProfile(this));
    return true;
  }
  if (AFileTag == RepositoryObjectKindToFileTag(TSRepositoryObjectKind::rokRestriction)) {
    ATagFile.NextTagFileObject(*new TSRestriction(this));
    return true;
  }
  return false;
}

void TSAccess::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  AppendChildObjects(ATagFile, {&Profiles, &Restrictions});
}

// ---- TSAccessObject

TSAccessObject::TSAccessObject(TSObject* AOwner) : TSDatamartNameObject(AOwner) {}

void TSAccessObject::BindList(TSRepositoryList& AList, TSRepositoryList* ASource) {
  AList.OwningList = ASource;
  AList.AssigningList = ASource;
}

void TSAccessObject::BindLists() {
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  BindList(Users, datawarehouse ? &datawarehouse->UserManager->Users : nullptr);
}

void TSAccessObject::Clear() {
  inherited::Clear();
  Users.Clear();
  Users.States().Exclude(TSListState::lsAllAssigned);
  FName.clear();
}

bool TSAccessObject::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case AccessObjectLegacyDescriptionFileTag: {
      const qint32 localeId = ATagFile.NextInteger();
      const QString text = ATagFile.NextString();
      if (localeId == 1040) SetDescription(text);
      return true;
    }
    case AccessObjectUsersFileTag:
      BindLists();
      Users.ReadObjectLinks(ATagFile, this);
      return true;
    default:
      return false;
  }
}

void TSAccessObject::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (ATagFile.IsClipboard()) AppendObjectLinks(ATagFile, {&Users});
}

// ---- TSProfile

TSProfile::TSProfile(TSObject* AOwner) : TSAccessObject(AOwner) {
  if (auto* access = dynamic_cast<TSAccess*>(AOwner)) access->Profiles.Add(this);
  BindLists();
}

TSProfile::~TSProfile() = default;

TSRepositoryList* TSProfile::ListOfKind(TSRepositoryObjectKind AKind) {
  return ProfileListOfKind(*this, AKind);
}

void TSProfile::BindLists() {
  inherited::BindLists();
  TSDatamart* datamart = GetDatamart();
  for (const TSRepositoryObjectKind kind : ProfileObjectKinds)
    BindList(*ListOfKind(kind), datamart ? datamart->GetDatamartObjectList(kind) : nullptr);
}

void TSProfile::Clear() {
  inherited::Clear();
  for (const TSRepositoryObjectKind kind : ProfileObjectKinds) {
    TSRepositoryList* list = ListOfKind(kind);
    list->Clear();
    list->States().Exclude(TSListState::lsAllAssigned);
  }
}

bool TSProfile::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (!IsRepositoryObjectFileTag(AFileTag)) return false;
  TSRepositoryList* list = ListOfKind(FileTagToRepositoryObjectKind(AFileTag));
  if (!list) return false;
  BindLists();
  list->ReadObjectLinks(ATagFile, this);
  return true;
}

void TSProfile::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  AppendObjectLinks(ATagFile, {&Attributes, &Dimensions, &Measures, &Templates, &Themes});
}

// ---- TSRestriction

TSRestriction::TSRestriction(TSObject* AOwner) : TSAccessObject(AOwner), Filter(std::make_unique<TSFilter>(this)) {
  if (auto* access = dynamic_cast<TSAccess*>(AOwner)) access->Restrictions.Add(this);
  BindLists();
}

TSRestriction::~TSRestriction() = default;

void TSRestriction::UpdateFilter() { Filter->SetValue(Dimension ? Dimension->GetValue() : nullptr); }

void TSRestriction::Clear() {
  inherited::Clear();
  Dimension = nullptr;
  Filter->Clear();
  Filter->SetValue(nullptr);
  RestrictionOperator = TSRestrictionOperator::roInclude;
}

bool TSRestriction::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case RestrictionDimensionFileTag: {
      TSDatamart* datamart = GetDatamart();
      TSRepositoryList* dimensions = datamart ? datamart->GetDatamartObjectList(TSRepositoryObjectKind::rokDimension) : nullptr;
      if (dimensions) Dimension = dynamic_cast<TSDimension*>(dimensions->ReadObjectRef(ATagFile, this, false));
      else ATagFile.NextString();
      UpdateFilter();
      return true;
    }
    case RestrictionFilterFileTag:
      // The dimension may have typed the empty table already; the record brings its own.
      Filter->Clear();
      ATagFile.NextTagFileObject(*Filter);
      return true;
    case RestrictionOperatorFileTag:
      if (const auto restrictionOperator = ATagFile.NextEnum<TSRestrictionOperator>())
        RestrictionOperator = *restrictionOperator;
      return true;
    default:
      return false;
  }
}

void TSRestriction::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (Dimension) ATagFile.AppendObject(RestrictionDimensionFileTag, Dimension);
  ATagFile.AppendTagFileObject(RestrictionFilterFileTag, Filter.get());
  ATagFile.AppendEnum(RestrictionOperatorFileTag, RestrictionOperator);
}
