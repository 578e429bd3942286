// The access rules of a datamart: TSAccess with its profiles (the objects their holders may
// use) and restrictions (the members of a dimension they may see).
#pragma once

#include <QByteArray>
#include <QStringList>

#include <array>
#include <iterator>
#include <memory>

#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

class TSDimension;
class TSFilter;
class TSRestrictionMembers;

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

// The five kinds of objects that profiles and grants give rights on, in the order of their lists.
inline constexpr TSRepositoryObjectKind ProfileObjectKinds[] = {
    TSRepositoryObjectKind::rokAttribute, TSRepositoryObjectKind::rokDimension, TSRepositoryObjectKind::rokMeasure,
    TSRepositoryObjectKind::rokTemplate, TSRepositoryObjectKind::rokTheme};
inline constexpr int ProfileObjectKindCount = int(std::size(ProfileObjectKinds));

class TSAccess : public TSDatamartObject {
  TS_TAGFILE_CLASS(TSAccess, TSDatamartObject)

 public:
  explicit TSAccess(TSObject* AOwner = nullptr);
  ~TSAccess() override;

  // Sorted by code when the play ground opens.
  TSRepositoryList Profiles{true, TSRepositoryObjectKind::rokProfile};
  TSRepositoryList Restrictions{true, TSRepositoryObjectKind::rokRestriction};

  // The profiles and restrictions find the datamart's objects they name. The configuration,
  // which holds them, is read before the datamart's dictionary: until the dictionary is there
  // they keep the codes, and the datamart resolves them once it has read its dictionary.
  void ResolveReferences();
  // Before the dictionary's objects are freed: the objects are forgotten, their codes kept.
  void ReleaseReferences();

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

  // The lists take the objects their codes name (see TSAccess::ResolveReferences); codes that
  // name no object are kept for the file, never widened into a right.
  void ResolveReferences();
  void ReleaseReferences();
  bool GetReferencesResolved() const { return FReferencesResolved; }

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokProfile; }
  void Clear() override;
  // Read from anything but a configuration, the lists are resolved at once.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 protected:
  void BindLists() override;

 private:
  // The codes a list stands for in files: its objects' while resolved, with the codes read
  // that named nothing; the codes read while not.
  QStringList StoredCodes(int AIndex) const;

  // Per kind of ProfileObjectKinds: the codes read (while resolved: those that found nothing too).
  std::array<QStringList, ProfileObjectKindCount> FCodes;
  // A profile made in memory holds objects; one read from a configuration only codes.
  bool FReferencesResolved = true;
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

  // The dimension found by its code and the filter made of the members read (see
  // TSAccess::ResolveReferences); the members' columns take the dimension's key types.
  void ResolveReferences();
  // The dimension's code and the members are kept, the dimension and the filter emptied.
  void ReleaseReferences();
  bool GetReferencesResolved() const { return FReferencesResolved; }
  // Whether the restriction had members but none fits its dimension's keys any more: a rule
  // that lost its members bars every member of the dimension, never restricts nothing.
  bool GetBarsDimension() const;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokRestriction; }
  void Clear() override;
  // Read from anything but a configuration, the references are resolved at once.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 private:
  // The code of the dimension read.
  QString FDimensionCode;
  // The filter's record as read: its switches and member rows, whatever the types of their
  // columns (a filter needs its value to keep rows; the value exists only with the dictionary).
  std::unique_ptr<TSRestrictionMembers> FMembers;
  bool FReferencesResolved = true;
  // Set at resolution when members were read but none fitted the dimension.
  bool FMembersLost = false;
  // The filter as resolution left it when members were lost; empty otherwise.
  QByteArray FResolvedImage;

  QByteArray FilterImage() const;
  // Whether the members read stand for the filter: some were lost and the filter is unchanged.
  bool KeepsStoredMembers() const;
};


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
