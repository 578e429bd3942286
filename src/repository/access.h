// The access rules of a datamart: TSAccess with its profiles (the objects their holders may
// use) and restrictions (the members of a dimension they may see).
#pragma once

#include <memory>

#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

class TSDimension;
class TSFilter;

// Whether a restriction's members are the only ones allowed or the ones barred.
TS_ENUM(TSRestrictionOperator,
        roExclude, roInclude)

inline constexpr int AccessObjectUsersFileTag = 962;
inline constexpr int AccessObjectLegacyDescriptionFileTag = 61;
inline constexpr int ProfileAttributesFileTag = 115;
inline constexpr int ProfileDimensionsFileTag = 386;
inline constexpr int ProfileMeasuresFileTag = 615;
inline constexpr int ProfileTemplatesFileTag = 943;
inline constexpr int ProfileThemesFileTag = 947;
inline constexpr int RestrictionDimensionFileTag = 801;
inline constexpr int RestrictionFilterFileTag = 802;
inline constexpr int RestrictionOperatorFileTag = 803;

class TSAccess : public TSDatamartObject {
  TS_TAGFILE_CLASS(TSAccess, TSDatamartObject)

 public:
  explicit TSAccess(TSObject* AOwner = nullptr);
  ~TSAccess() override;

  // Sorted by code when the play ground opens.
  TSRepositoryList Profiles{true, TSRepositoryObjectKind::rokProfile};
  TSRepositoryList Restrictions{true, TSRepositoryObjectKind::rokRestriction};

  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokAccess; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
};

// A profile or a restriction: named, and listing the users it applies to.
class TSAccessObject : public TSDatamartNameObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSAccessObject, TSDatamartNameObject)

 public:
  explicit TSAccessObject(TSObject* AOwner = nullptr);

  // Not owning: drawn from the data warehouse's users; may stand for all of them.
  TSRepositoryList Users{false, TSRepositoryObjectKind::rokUser, nullptr, nullptr, {TSListState::lsCanAssignAll}};

  QString GetName() const override { return FName; }
  void SetName(const QString& AName) override { FName = AName; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  // The users only into in-memory copies: in the configuration file the users list their
  // grants instead, and they are read after the datamarts.
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  // Points a list at the objects it is drawn from.
  static void BindList(TSRepositoryList& AList, TSRepositoryList* ASource);
  // Binds the users to the data warehouse's users.
  virtual void BindLists();

 private:
  QString FName;
};

// The objects of five kinds that the profile's holders may use, or all of a kind.
class TSProfile : public TSAccessObject {
  TS_TAGFILE_CLASS(TSProfile, TSAccessObject)

 public:
  // With an access as owner the profile joins (and belongs to) its Profiles.
  explicit TSProfile(TSObject* AOwner = nullptr);
  ~TSProfile() override;

  // Not owning, each drawn from the datamart's list of its kind; each may stand for all.
  TSRepositoryList Attributes{false, TSRepositoryObjectKind::rokAttribute, nullptr, nullptr, {TSListState::lsCanAssignAll}};
  TSRepositoryList Dimensions{false, TSRepositoryObjectKind::rokDimension, nullptr, nullptr, {TSListState::lsCanAssignAll}};
  TSRepositoryList Measures{false, TSRepositoryObjectKind::rokMeasure, nullptr, nullptr, {TSListState::lsCanAssignAll}};
  TSRepositoryList Templates{false, TSRepositoryObjectKind::rokTemplate, nullptr, nullptr, {TSListState::lsCanAssignAll}};
  TSRepositoryList Themes{false, TSRepositoryObjectKind::rokTheme, nullptr, nullptr, {TSListState::lsCanAssignAll}};

  // The profile's list of one of the five kinds; nullptr for any other kind.
  TSRepositoryList* ListOfKind(TSRepositoryObjectKind AKind);

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokProfile; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  void BindLists() override;
};

// The members of one dimension that the restriction's holders may see, or may not.
class TSRestriction : public TSAccessObject {
  TS_TAGFILE_CLASS(TSRestriction, TSAccessObject)

 public:
  // With an access as owner the restriction joins (and belongs to) its Restrictions.
  explicit TSRestriction(TSObject* AOwner = nullptr);
  ~TSRestriction() override;

  // Not owned.
  TSDimension* Dimension = nullptr;
  // The member list, made with the restriction.
  std::unique_ptr<TSFilter> Filter;
  TSRestrictionOperator RestrictionOperator = TSRestrictionOperator::roInclude;

  // The filter's value becomes the dimension's value (none without a dimension).
  void UpdateFilter();

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokRestriction; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

// The five kinds of objects that profiles and grants give rights on, in the order of their lists.
inline constexpr TSRepositoryObjectKind ProfileObjectKinds[] = {
    TSRepositoryObjectKind::rokAttribute, TSRepositoryObjectKind::rokDimension, TSRepositoryObjectKind::rokMeasure,
    TSRepositoryObjectKind::rokTemplate, TSRepositoryObjectKind::rokTheme};

// The list of one of the five kinds in a profile or in a grant's merged rights; nullptr for
// any other kind.
template <class TOwner>
auto ProfileListOfKind(TOwner& AOwner, TSRepositoryObjectKind AKind) -> decltype(&AOwner.Attributes) {
  switch (AKind) {
    case TSRepositoryObjectKind::rokAttribute: return &AOwner.Attributes;
    case TSRepositoryObjectKind::rokDimension: return &AOwner.Dimensions;
    case TSRepositoryObjectKind::rokMeasure: return &AOwner.Measures;
    case TSRepositoryObjectKind::rokTemplate: return &AOwner.Templates;
    case TSRepositoryObjectKind::rokTheme: return &AOwner.Themes;
    default: return nullptr;
  }
}
