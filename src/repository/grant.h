// The rights of a user on a datamart: TSGrant names the profiles and restrictions that
// apply and, while open, merges them into TSGrantParams, which every object working under
// the grant (TSGrantObject) asks before it shows or uses a repository object.
#pragma once

#include <memory>

#include "foundation/list.h"
#include "foundation/stringlist.h"
#include "repository/repositoryobject.h"

class TSUser;

inline constexpr int GrantDatamartFileTag = 496;
inline constexpr int GrantProfileCodesFileTag = 706;
inline constexpr int GrantRestrictionCodesFileTag = 800;

// The merged rights of an open grant.
class TSGrantParams {
 public:
  TSGrantParams();
  ~TSGrantParams();

  // Not owning: the objects of each kind the grant gives rights on, for kinds without full rights.
  TSList Attributes{false};
  TSList Dimensions{false};
  TSList Measures{false};
  TSList Templates{false};
  TSList Themes{false};
  TSRepositoryObjectKinds FullRightsRepositoryObjectKinds;
  // Kinds of which the grant sees at least one object that is not hidden.
  TSRepositoryObjectKinds VisibleRepositoryObjectKinds;
  // Owning: one filter per restricted dimension value.
  TSList RestrictionFilters{true};
  // Owning: what the query engine builds once per grant and shares among its queries.
  TSList RestrictionTrees{true};
  TSList Lookups{true};
  TSList Scans{true};
  TSList Shelves{true};

  // The grant's list of one of the five kinds of profiles; nullptr for any other kind.
  TSList* ListOfKind(TSRepositoryObjectKind AKind);
};

class TSGrant : public TSDatamartObject {
  TS_TAGFILE_CLASS(TSGrant, TSDatamartObject)

 public:
  // With a user as owner the grant joins (and belongs to) its Grants.
  explicit TSGrant(TSObject* AOwner = nullptr);
  ~TSGrant() override;

  // The codes of the profiles and restrictions that apply, each with a number kept beside
  // it (the administrator's grant marks with it what is public).
  TSSortedStringList ProfileCodes;
  TSSortedStringList RestrictionCodes;
  // Owned: built at open, freed at close.
  std::unique_ptr<TSGrantParams> GrantParams;

  // The datamart the grant is for (not the owner's, which a user's grant has none of).
  TSDatamart* GetDatamart() const override { return FDatamart; }
  void SetDatamart(TSDatamart* ADatamart) override;
  // The owner when it is a user.
  TSUser* GetUser() const;

  // Whether the grant allows the object.
  bool HasRightOn(const TSRepositoryObject* ALocalizedObject) const;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokGrant; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  // The profiles merged, then the restrictions.
  std::unique_ptr<TSGrantParams> BuildGrantParams() const;

  TSDatamart* FDatamart = nullptr;
};

// The base of objects that work under a grant (queries and data engines).
class TSGrantObject : public TSPlayGroundObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSGrantObject, TSPlayGroundObject)

 public:
  using TSPlayGroundObject::TSPlayGroundObject;

  // The owner when it is a grant; the owner's grant when the owner works under one.
  TSGrant* GetGrant() const;
};
