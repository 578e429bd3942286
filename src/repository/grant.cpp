// Grants: their codes, their merge of profiles at open, and the rights they answer.
#include "repository/grant.h"

#include "foundation/tagfile.h"
#include "repository/access.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/user.h"

TS_REGISTER_TAGFILE_CLASS(TSGrant);

// ---- TSGrantParams

TSGrantParams::TSGrantParams() = default;
TSGrantParams::~TSGrantParams() = default;

TSList* TSGrantParams::ListOfKind(TSRepositoryObjectKind AKind) {
  switch (AKind) {
    case TSRepositoryObjectKind::rokAttribute:
      return &Attributes;
    case TSRepositoryObjectKind::rokDimension:
      return &Dimensions;
    case TSRepositoryObjectKind::rokMeasure:
      return &Measures;
    case TSRepositoryObjectKind::rokTemplate:
      return &Templates;
    case TSRepositoryObjectKind::rokTheme:
      return &Themes;
    default:
      return nullptr;
  }
}

// ---- TSGrant

TSGrant::TSGrant(TSObject* AOwner) : TSDatamartObject(AOwner) {
  if (auto* user = dynamic_cast<TSUser*>(AOwner)) user->Grants.Add(this);
}

TSGrant::~TSGrant() {
  GrantParams.reset();
  SetDatamart(nullptr);
}

TSUser* TSGrant::GetUser() const { return dynamic_cast<TSUser*>(Owner); }

void TSGrant::SetDatamart(TSDatamart* ADatamart) {
  if (ADatamart == FDatamart) return;
  // A user's grant is listed with its datamart, which closes it with the play ground.
  const bool userGrant = GetUser() != nullptr;
  if (FDatamart && userGrant) FDatamart->UserGrants.Remove(this);
  FDatamart = ADatamart;
  if (FDatamart && userGrant) FDatamart->UserGrants.Add(this);
}

void TSGrant::Clear() {
  inherited::Clear();
  ProfileCodes.Clear();
  RestrictionCodes.Clear();
}

namespace {

// The rest of the record as pairs of a code and its number, replacing the list's content.
void ReadCodes(TSTagFile& ATagFile, TSStringList& ACodes) {
  ACodes.Clear();
  while (ATagFile.NextIndex() < ATagFile.FieldCount()) {
    const QString code = ATagFile.NextString();
    const qint32 value = ATagFile.NextIndex() < ATagFile.FieldCount() ? ATagFile.NextInteger() : 0;
    ACodes.AddObject(code, nullptr, value);
  }
}

void AppendCodes(TSTagFile& ATagFile, int AFileTag, const TSStringList& ACodes) {
  ATagFile.AppendFileTag(AFileTag);
  for (int i = 0; i < ACodes.Count(); ++i) {
    ATagFile.AddString(ACodes[i]);
    ATagFile.AddInteger(static_cast<qint32>(ACodes.Values(i)));
  }
}

}  // namespace

bool TSGrant::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case GrantDatamartFileTag: {
      // The first reference holds: a second one in the same record list changes nothing.
      TSDatawarehouse* datawarehouse = GetDatawarehouse();
      if (FDatamart || !datawarehouse) {
        ATagFile.NextString();
        return true;
      }
      SetDatamart(static_cast<TSDatamart*>(datawarehouse->Datamarts.ReadObjectRef(ATagFile, this, false)));
      return true;
    }
    case GrantProfileCodesFileTag:
      ReadCodes(ATagFile, ProfileCodes);
      return true;
    case GrantRestrictionCodesFileTag:
      ReadCodes(ATagFile, RestrictionCodes);
      return true;
    default:
      return false;
  }
}

void TSGrant::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (FDatamart) ATagFile.AppendObject(GrantDatamartFileTag, FDatamart);
  AppendCodes(ATagFile, GrantProfileCodesFileTag, ProfileCodes);
  AppendCodes(ATagFile, GrantRestrictionCodesFileTag, RestrictionCodes);
}

bool TSGrant::InternalOpen() {
  auto params = std::make_unique<TSGrantParams>();
  auto* access = FDatamart ? dynamic_cast<TSAccess*>(FDatamart->GetSingletonChild(TSRepositoryObjectKind::rokAccess))
                           : nullptr;
  if (access) {
    for (int i = 0; i < ProfileCodes.Count(); ++i) {
      auto* profile = static_cast<TSProfile*>(access->Profiles.FindByCode(ProfileCodes[i]));
      if (!profile) continue;
      for (const TSRepositoryObjectKind kind : ProfileObjectKinds) {
        if (params->FullRightsRepositoryObjectKinds.Contains(kind)) continue;
        TSRepositoryList* profileList = profile->ListOfKind(kind);
        TSList* grantList = params->ListOfKind(kind);
        if (profileList->States().Contains(TSListState::lsAllAssigned)) {
          grantList->Assign(profileList->AssigningList);
          params->FullRightsRepositoryObjectKinds.Include(kind);
        } else {
          grantList->Assign(profileList, TListAssignOp::laOr);
        }
      }
    }
  }
  for (const TSRepositoryObjectKind kind : ProfileObjectKinds) {
    TSList* list = params->ListOfKind(kind);
    for (TSObject* item : *list)
      if (!static_cast<TSRepositoryObject*>(item)->States.Contains(TSObjectState::osHidden)) {
        params->VisibleRepositoryObjectKinds.Include(kind);
        break;
      }
    if (params->FullRightsRepositoryObjectKinds.Contains(kind)) list->Clear();
  }
  GrantParams = std::move(params);
  return true;
}

void TSGrant::InternalClose() { GrantParams.reset(); }

bool TSGrant::HasRightOn(const TSRepositoryObject* ALocalizedObject) const {
  const TSRepositoryObject* object = ALocalizedObject;
  if (const auto* dimensionAttribute = dynamic_cast<const TSDimensionAttribute*>(object))
    object = dimensionAttribute->Attribute;
  if (!object) return false;
  if (object->GetIsPackaged()) return true;
  if (!GrantParams) return false;
  const TSRepositoryObjectKind kind = object->RepositoryObjectKind();
  if (GrantParams->FullRightsRepositoryObjectKinds.Contains(kind)) return true;
  if (const TSList* list = GrantParams->ListOfKind(kind)) return list->Contains(object);
  return true;
}

// ---- TSGrantObject

TSGrant* TSGrantObject::GetGrant() const {
  if (auto* grant = dynamic_cast<TSGrant*>(Owner)) return grant;
  if (const auto* grantObject = dynamic_cast<const TSGrantObject*>(Owner)) return grantObject->GetGrant();
  return nullptr;
}
