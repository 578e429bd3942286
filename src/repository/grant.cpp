// Grants: their codes, their merge of profiles at open, and the rights they answer.
#include "repository/grant.h"

#include <algorithm>
#include <vector>

#include "foundation/tagfile.h"
#include "repository/access.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/user.h"

TS_REGISTER_TAGFILE_CLASS(TSGrant);

// ---- TSGrantParams

TSGrantParams::TSGrantParams() = default;
TSGrantParams::~TSGrantParams() = default;

TSList* TSGrantParams::ListOfKind(TSRepositoryObjectKind AKind) {
  return ProfileListOfKind(*this, AKind);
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

// The restrictions of one dimension value: the union of the inclusions and the union of
// the exclusions, until they become the value's one filter.
struct TSRestrictionMerge {
  TSValue* Value = nullptr;
  std::unique_ptr<TSFilter> Included;
  std::unique_ptr<TSFilter> Excluded;
  // An exclusion lost its members: what it barred is unknown, so it bars every member.
  bool Barred = false;
};

std::unique_ptr<TSFilter> NewRestrictionFilter(TSDatamart* ADatamart, TSValue* AValue, bool AExclude, bool AAllowNulls) {
  auto filter = std::make_unique<TSFilter>(ADatamart);
  filter->SetValue(AValue);
  filter->AllowNulls = AAllowNulls;
  filter->ExcludeItems = AExclude;
  filter->FilterOperator = TSFilterOperator::foEqual;
  return filter;
}

// One filter per restricted value that never allows more than each restriction does: the
// inclusions' members less the exclusions' (nulls only when an inclusion and every
// exclusion allow them), or, with exclusions only, all their members barred (nulls
// allowed when every exclusion allows them). The order of the codes changes nothing.
// A restriction whose members all stopped fitting its dimension bars the dimension: as an
// inclusion it adds no member, as an exclusion it leaves no member (nulls as above).
void MergeRestrictions(TSDatamart* ADatamart, TSAccess& AAccess, const TSStringList& ACodes, TSList& AFilters) {
  std::vector<TSRestrictionMerge> merges;
  for (int i = 0; i < ACodes.Count(); ++i) {
    auto* restriction = static_cast<TSRestriction*>(AAccess.Restrictions.FindByCode(ACodes[i]));
    if (!restriction || !restriction->Dimension) continue;
    // A restriction without members restricts nothing; one that lost them is no such restriction.
    const bool barring = restriction->GetBarsDimension();
    if (restriction->Filter->GetItemCount() == 0 && !barring) continue;
    TSValue* value = restriction->Dimension->GetValue();
    if (!value) continue;
    auto merge = std::find_if(merges.begin(), merges.end(), [value](const auto& AMerge) { return AMerge.Value == value; });
    if (merge == merges.end()) merge = merges.insert(merges.end(), TSRestrictionMerge{value, nullptr, nullptr});
    const bool exclude = restriction->RestrictionOperator == TSRestrictionOperator::roExclude;
    const bool allowNulls = restriction->Filter->AllowNulls;
    std::unique_ptr<TSFilter>& target = exclude ? merge->Excluded : merge->Included;
    if (!target) target = NewRestrictionFilter(ADatamart, value, exclude, allowNulls);
    else target->AllowNulls = exclude ? target->AllowNulls && allowNulls : target->AllowNulls || allowNulls;
    target->ValueTable->DataTable->ImportDataTable(*restriction->Filter->ValueTable->DataTable);
    if (barring && exclude) merge->Barred = true;
  }
  for (TSRestrictionMerge& merge : merges) {
    if (merge.Barred) {
      // Nothing is left to include; the inclusions' and exclusions' nulls still decide below.
      if (!merge.Included) merge.Included = NewRestrictionFilter(ADatamart, merge.Value, false, true);
      merge.Included->ValueTable->DataTable->DataRecords().Clear();
    }
    if (!merge.Included) {
      merge.Excluded->ValueTable->DataTable->RemoveDuplicates();
      AFilters.Add(merge.Excluded.release());
      continue;
    }
    TSDataTable& included = *merge.Included->ValueTable->DataTable;
    included.RemoveDuplicates();
    if (merge.Excluded) {
      TSDataTable& excluded = *merge.Excluded->ValueTable->DataTable;
      excluded.Sort();
      for (int row = included.DataRecords().Count() - 1; row >= 0; --row)
        if (int index = 0; excluded.LocateDataRecord(*included.DataRecords()[row], index)) included.DataRecords().Delete(row);
      merge.Included->AllowNulls = merge.Included->AllowNulls && merge.Excluded->AllowNulls;
    }
    // Even with no member left the filter stays: it then allows no member at all.
    AFilters.Add(merge.Included.release());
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
  try {
    GrantParams = BuildGrantParams();
    return true;
  } catch (const std::exception&) {
    // A failure while merging fails the open; nothing half-built is kept.
    GrantParams.reset();
    return false;
  }
}

std::unique_ptr<TSGrantParams> TSGrant::BuildGrantParams() const {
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
  if (access) MergeRestrictions(FDatamart, *access, RestrictionCodes, params->RestrictionFilters);
  for (const TSRepositoryObjectKind kind : ProfileObjectKinds) {
    TSList* list = params->ListOfKind(kind);
    for (TSObject* item : *list)
      if (!static_cast<TSRepositoryObject*>(item)->States.Contains(TSObjectState::osHidden)) {
        params->VisibleRepositoryObjectKinds.Include(kind);
        break;
      }
    if (params->FullRightsRepositoryObjectKinds.Contains(kind)) list->Clear();
  }
  return params;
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
