// Grants: the merge of a user's profiles into the rights of an open grant, what the grant
// allows, and the profiles' records.
#include <QtCore/qstringliteral.h>

#include <algorithm>
#include <map>

#include "repository/access.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/presentation.h"
#include "repository/user.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;

namespace {

// A data warehouse with one user and one datamart of four measures, two dimensions, an
// attribute and a template.
struct GrantFixture {
  // Members are initialized in the order of their declaration, and those below depend on those
  // above: the datamart needs the data warehouse, Library and Access refer into the datamart, and
  // NewObject uses Library. Moving one up would use something not yet built.
  TSDatawarehouse Datawarehouse;
  TSDatamart* Datamart = new TSDatamart(&Datawarehouse);
  TSLibrary& Library = *Datamart->Library;
  TSAccess& Access = *Datamart->Access;
  TSUser* User = new TSUser(Datawarehouse.UserManager.get());
  TSMeasure* M1 = NewObject<TSMeasure>(u"M1"_s);
  TSMeasure* M2 = NewObject<TSMeasure>(u"M2"_s);
  TSMeasure* M3 = NewObject<TSMeasure>(u"M3"_s);
  TSMeasure* M4 = NewObject<TSMeasure>(u"M4"_s);
  TSDimension* City = NewObject<TSDimension>(u"CITY"_s);
  TSDimension* Region = NewObject<TSDimension>(u"REGION"_s);
  TSAttribute* Name = NewObject<TSAttribute>(u"NAME"_s);
  // The function is called on the spot, so the template is made, coded and listed within the
  // initializer. It is added to Templates by hand, unlike the library objects, which are just
  // built on their library.
  ulmaro::test::TSTestTemplate* Report = [this] {
    auto* result = new ulmaro::test::TSTestTemplate(Datamart->Presentation.get());
    result->SetCode(u"REPORT"_s);
    Datamart->Presentation->Templates.Add(result);
    return result;
  }();
  // The grant belongs to the user and learns its datamart in the constructor body. It stays
  // closed, so that a test can first set up profiles, restrictions and their codes.
  TSGrant* Grant = new TSGrant(User);

  GrantFixture() {
    Datamart->SetCode(u"SALES"_s);
    User->SetCode(u"MARIO"_s);
    Grant->SetDatamart(Datamart);
  }

  template <class T>
  T* NewObject(const QString& ACode) {
    // Works for any type that can be built from a library pointer and has a code.
    auto* object = new T(&Library);
    object->SetCode(ACode);
    return object;
  }
  // The profile is built on Access, where an opening grant looks it up by its code. Making it
  // gives no rights until the code is added to the grant's ProfileCodes.
  TSProfile* NewProfile(const QString& ACode) {
    auto* profile = new TSProfile(&Access);
    profile->SetCode(ACode);
    return profile;
  }
  // A restriction of the members (numbers) of a dimension; 0 stands for a null member.
  TSRestriction* NewRestriction(const QString& ACode, TSDimension* ADimension, TSRestrictionOperator AOperator,
                                std::initializer_list<int> AMembers, bool AAllowNulls = false) {
    auto* restriction = new TSRestriction(&Access);
    restriction->SetCode(ACode);
    restriction->Dimension = ADimension;
    restriction->RestrictionOperator = AOperator;
    // Needs the dimension, from which the filter takes its value, and has to come before the
    // members, since a filter that changes its value drops its items.
    restriction->UpdateFilter();
    restriction->Filter->AllowNulls = AAllowNulls;
    for (const int member : AMembers) {
      // The record is a local that ends with each turn of the loop, so it is imported into the
      // table and not added by its address.
      TSDataRecord record;
      record.AddInteger(member);
      restriction->Filter->ValueTable->DataTable->ImportDataRecord(record);
    }
    return restriction;
  }
  // A restriction of members given as texts, on a dimension whose keys are texts now.
  TSRestriction* NewTextRestriction(const QString& ACode, TSDimension* ADimension, TSRestrictionOperator AOperator,
                                    const QStringList& AMembers, bool AAllowNulls) {
    // Makes the restriction without members first, then imports the texts. The dimension must
    // already have its text type, because the filter is laid out inside this call.
    TSRestriction* restriction = NewRestriction(ACode, ADimension, AOperator, {}, AAllowNulls);
    for (const QString& member : AMembers) {
      TSDataRecord record;
      record.AddString(member, TSDataType::dtWideVarChar);
      restriction->Filter->ValueTable->DataTable->ImportDataRecord(record);
    }
    return restriction;
  }
};

// The members of a merged restriction filter, in order.
QList<int> Members(const TSFilter* AFilter) {
  QList<int> result;
  // Reads the first cell as an integer, so this helper suits filters whose dimension has integer
  // keys at the time of the call.
  for (const TSDataRecord* record : AFilter->ValueTable->DataTable->DataRecords()) result << record->GetInteger(0);
  return result;
}

TEST(Grant, AProfileWithAllObjectsOfAKindGivesFullRightsWhateverTheOrder) {
  // "A_TWO" merges before "Z_ALL", "0_ALL" after: both end with full rights on measures.
  for (const QString& allCode : {u"Z_ALL"_s, u"0_ALL"_s}) {
    SCOPED_TRACE(allCode.toStdString());
    GrantFixture f;
    TSProfile* all = f.NewProfile(allCode);
    // The flag alone stands for all measures; the profile's own list stays empty.
    all->Measures.States().Include(TSListState::lsAllAssigned);
    TSProfile* two = f.NewProfile(u"A_TWO"_s);
    two->Measures.Add(f.M1);
    two->Measures.Add(f.M2);
    two->Dimensions.Add(f.City);
    f.Grant->ProfileCodes.Add(allCode);
    // The codes are added in the same order in both turns; what changes is how the first one sorts
    // against A_TWO.
    f.Grant->ProfileCodes.Add(u"A_TWO"_s);
    ASSERT_TRUE(f.Grant->Open());
    const TSGrantParams& params = *f.Grant->GrantParams;
    EXPECT_TRUE(params.FullRightsRepositoryObjectKinds.Contains(TSRepositoryObjectKind::rokMeasure));
    // Full rights on a kind replace its list, so M1 and M2 do not remain in it even when A_TWO was
    // merged first.
    EXPECT_TRUE(params.Measures.IsEmpty());
    // M3 and M4 are named in no profile, so their rights can come only from the full rights on the
    // kind.
    for (TSMeasure* measure : {f.M1, f.M2, f.M3, f.M4}) EXPECT_TRUE(f.Grant->HasRightOn(measure));
    // Full rights on measures do not reach other kinds: of the two dimensions, only the listed one
    // is allowed.
    EXPECT_TRUE(f.Grant->HasRightOn(f.City));
    EXPECT_FALSE(f.Grant->HasRightOn(f.Region));
    EXPECT_FALSE(f.Grant->HasRightOn(f.Name));
    EXPECT_FALSE(f.Grant->HasRightOn(f.Report));
    EXPECT_EQ(params.VisibleRepositoryObjectKinds,
              (TSRepositoryObjectKinds{TSRepositoryObjectKind::rokMeasure, TSRepositoryObjectKind::rokDimension}));
  }
}

TEST(Grant, ProfilesAddUpAndHiddenObjectsAreNotSeen) {
  GrantFixture f;
  TSProfile* reports = f.NewProfile(u"REPORTS"_s);
  reports->Templates.Add(f.Report);
  reports->Attributes.Add(f.Name);
  TSProfile* regions = f.NewProfile(u"REGIONS"_s);
  regions->Dimensions.Add(f.Region);
  // The attribute is in both profiles on purpose; the merged list must hold it once.
  regions->Attributes.Add(f.Name);
  f.Region->States.Include(TSObjectState::osHidden);
  f.Grant->ProfileCodes.Add(u"REPORTS"_s);
  f.Grant->ProfileCodes.Add(u"REGIONS"_s);
  // A code without a profile is passed over: the grant still opens and the other profiles still
  // count.
  f.Grant->ProfileCodes.Add(u"NO_SUCH_PROFILE"_s);
  ASSERT_TRUE(f.Grant->Open());
  const TSGrantParams& params = *f.Grant->GrantParams;
  EXPECT_TRUE(params.FullRightsRepositoryObjectKinds.IsEmpty());
  EXPECT_EQ(params.Attributes.Count(), 1);
  EXPECT_TRUE(f.Grant->HasRightOn(f.Region));
  EXPECT_TRUE(f.Grant->HasRightOn(f.Report));
  EXPECT_TRUE(f.Grant->HasRightOn(f.Name));
  EXPECT_FALSE(f.Grant->HasRightOn(f.M1));
  // The hidden dimension gives a right on it, but no visible dimension.
  EXPECT_EQ(params.VisibleRepositoryObjectKinds,
            (TSRepositoryObjectKinds{TSRepositoryObjectKind::rokAttribute, TSRepositoryObjectKind::rokTemplate}));
}

// Follows HasRightOn through its special cases: a closed grant, a null object, kinds that profiles
// do not list, and an attribute reached through a dimension.
TEST(Grant, RightsOfOtherKindsNilAndClosedGrants) {
  GrantFixture f;
  TSProfile* names = f.NewProfile(u"NAMES"_s);
  names->Attributes.Add(f.Name);
  f.Grant->ProfileCodes.Add(u"NAMES"_s);
  auto* attributeOfCity = new TSDimensionAttribute(f.City);
  attributeOfCity->Attribute = f.Name;
  // Has no attribute to be judged by, so it is refused although it belongs to the same dimension.
  auto* unattached = new TSDimensionAttribute(f.City);
  auto* time = new TSMeasurement(&f.Library);
  auto* hours = new TSUnitOfMeasurement(time);

  // Asked before Open on purpose: the same unit is allowed once the grant is open, so the refusal
  // comes from the closed state alone.
  EXPECT_FALSE(f.Grant->HasRightOn(hours)) << "a grant that is not open refuses everything";
  ASSERT_TRUE(f.Grant->Open());
  EXPECT_FALSE(f.Grant->HasRightOn(nullptr));
  // Profiles have no list for units of measurement, so an open grant lets them pass.
  EXPECT_TRUE(f.Grant->HasRightOn(hours));
  EXPECT_TRUE(f.Grant->HasRightOn(attributeOfCity)) << "judged by its attribute";
  EXPECT_FALSE(f.Grant->HasRightOn(unattached));
  // The right on the attribute of a dimension does not carry over to the dimension itself.
  EXPECT_FALSE(f.Grant->HasRightOn(f.City));
  f.Grant->Close();
  EXPECT_EQ(f.Grant->GrantParams, nullptr);
  // The profile still names this attribute, but Close drops the merged rights, and without them
  // the answer is no.
  EXPECT_FALSE(f.Grant->HasRightOn(f.Name));
}

TEST(Grant, AGrantWithoutProfilesOrAccessGivesNoRights) {
  GrantFixture f;
  ASSERT_TRUE(f.Grant->Open());
  EXPECT_FALSE(f.Grant->HasRightOn(f.M1));
  // Has no user and no datamart, so there is nowhere to look up the code. Open succeeds all the
  // same and the grant simply allows nothing.
  TSGrant orphan;
  orphan.ProfileCodes.Add(u"ANY"_s);
  ASSERT_TRUE(orphan.Open());
  EXPECT_FALSE(orphan.HasRightOn(f.M1));
  EXPECT_EQ(orphan.GetUser(), nullptr);
}

TEST(Grant, ProfilesCopyTheirListsAndNameTheirUsersOnlyInCopies) {
  GrantFixture f;
  TSProfile* profile = f.NewProfile(u"SELLERS"_s);
  profile->SetDescription(u"Venditori"_s);
  // M3 goes in before M1 so that the checks below can tell a kept order from a sorted one.
  profile->Measures.Add(f.M3);
  profile->Measures.Add(f.M1);
  // Set on an empty list, so the copy has to carry the flag by itself and not work it out from the
  // members.
  profile->Dimensions.States().Include(TSListState::lsAllAssigned);
  profile->Users.Add(f.User);

  const std::unique_ptr<TSClipboardFile> copy = profile->CopyToClipboardFile();
  // Starts with an empty code and takes the original's from the copy, though both profiles are in
  // the same Access.
  TSProfile* pasted = f.NewProfile({});
  ASSERT_TRUE(pasted->PasteFromClipboardFile(*copy));
  EXPECT_EQ(pasted->GetCode(), u"SELLERS"_s);
  EXPECT_EQ(pasted->GetDescription(), u"Venditori"_s);
  ASSERT_EQ(pasted->Measures.Count(), 2);
  EXPECT_EQ(pasted->Measures.Item(0), f.M3);
  EXPECT_EQ(pasted->Measures.Item(1), f.M1);
  EXPECT_TRUE(pasted->Dimensions.States().Contains(TSListState::lsAllAssigned));
  EXPECT_TRUE(pasted->Dimensions.IsEmpty());
  EXPECT_EQ(pasted->Users.Count(), 1);
  EXPECT_EQ(pasted->Users.Item(0), f.User);

  // In a product file the users name their grants instead.
  const std::unique_ptr<TSTagFile> file = TSTagFile::CreateTagFile({});
  // This is the other way of writing a profile: the copy above carries the user list, while this
  // record must not have its tag at all.
  profile->WriteToTagFile(*file);
  EXPECT_FALSE(ulmaro::test::RecordTags(*file).contains(AccessObjectUsersFileTag));
}

TEST(Grant, AccessReadsProfilesAndTheDescriptionOfOlderFiles) {
  GrantFixture f;
  // Built by hand, tag by tag, because the old form of the description has to be laid out as older
  // files had it. The order of the calls is the order in which the reader meets the values.
  TSClipboardFile file;
  file.AppendFileTag(706);
  file.AppendString(CodeFileTag, u"OLD"_s);
  file.AppendFileTag(AccessObjectLegacyDescriptionFileTag);
  // In the older form the description is an integer followed by the text, both under one tag.
  file.AddInteger(1040);
  file.AddString(u"Vecchio profilo"_s);
  file.AppendFileTag(ProfileMeasuresFileTag);
  // Two flags come before the names of the listed measures. The measure is stored by its code, and
  // reading must find the library's own object, as the last check shows.
  file.AddBoolean(false);
  file.AddBoolean(true);
  file.AddString(u"M2"_s);
  file.AppendFileTag(EndFileTag);
  // The first end tag closes the profile's record and this one the record of Access around it.
  file.AppendFileTag(EndFileTag);
  // Turns the file just written into one that can be read from its start.
  auto image = ulmaro::test::Reread(file);
  ASSERT_TRUE(f.Access.ReadFromTagFile(*image));
  ASSERT_EQ(f.Access.Profiles.Count(), 1);
  auto* profile = static_cast<TSProfile*>(f.Access.Profiles.Item(0));
  EXPECT_EQ(profile->GetDescription(), u"Vecchio profilo"_s);
  ASSERT_EQ(profile->Measures.Count(), 1);
  EXPECT_EQ(profile->Measures.Item(0), f.M2);
}

// Inclusions and exclusions of one dimension merge so that access is never wider than any
// of them allows, whatever the order of their codes.
TEST(Grant, RestrictionsOfADimensionMergeWithoutWideningAccess) {
  using O = TSRestrictionOperator;
  // Holds what the merged filter must look like; the restrictions themselves are built in the loop
  // below, chosen by Name.
  struct TSCase {
    const char* Name;
    QList<int> Expected;
    bool ExcludeItems;
    bool AllowNulls;
  };
  // Inclusions join, exclusions join, and an exclusion then takes its members from the inclusions:
  // {1, 2} less {2} leaves {1}, while {3} and {4, 3} make {3, 4}. Nulls pass between two
  // inclusions if one allows them; once an exclusion takes part, both sides must allow them.
  const TSCase cases[] = {
      // The exclusion allows nulls, the inclusion does not: the merge does not either.
      {"A, B included, C excluded", {1, 2}, false, false},
      {"A, B included, B excluded", {1}, false, false},
      {"only exclusions", {3, 4}, true, false},
      {"two inclusions", {1, 2, 5}, false, true},
  };
  for (const TSCase& c : cases)
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (reversed ? " (codes reversed)" : ""));
      GrantFixture f;
      f.City->SetDataType(TSDataType::dtInteger);
      // Swaps the codes of the two restrictions and nothing else. They merge in the order of their
      // codes, so both turns must give the same filter.
      const QString first = reversed ? u"Z"_s : u"A"_s;
      const QString second = reversed ? u"A"_s : u"Z"_s;
      const QString name = QString::fromLatin1(c.Name);
      // The case is picked by its exact text. Changing a name in the table without changing it
      // here would send the case to the last branch, which builds two inclusions.
      if (name == u"A, B included, C excluded"_s) {
        f.NewRestriction(first, f.City, O::roInclude, {1, 2}, false);
        f.NewRestriction(second, f.City, O::roExclude, {3}, true);
      } else if (name == u"A, B included, B excluded"_s) {
        f.NewRestriction(first, f.City, O::roInclude, {2, 1}, true);
        f.NewRestriction(second, f.City, O::roExclude, {2}, false);
      } else if (name == u"only exclusions"_s) {
        f.NewRestriction(first, f.City, O::roExclude, {3}, true);
        // Member 3 is excluded twice and the list is unsorted, so the expected {3, 4} also shows
        // that duplicates fall away and the result is in order.
        f.NewRestriction(second, f.City, O::roExclude, {4, 3}, false);
      } else {
        f.NewRestriction(first, f.City, O::roInclude, {5, 1}, false);
        f.NewRestriction(second, f.City, O::roInclude, {2}, true);
      }
      f.Grant->RestrictionCodes.Add(u"A"_s);
      f.Grant->RestrictionCodes.Add(u"Z"_s);
      ASSERT_TRUE(f.Grant->Open());
      const TSList& filters = f.Grant->GrantParams->RestrictionFilters;
      // However many restrictions a dimension has, they end in one filter. The test stops here
      // otherwise, as the next line reads the first one.
      ASSERT_EQ(filters.Count(), 1);
      const auto* filter = static_cast<const TSFilter*>(filters[0]);
      EXPECT_EQ(filter->GetValue(), f.City->GetValue());
      EXPECT_EQ(filter->FilterOperator, TSFilterOperator::foEqual);
      EXPECT_EQ(Members(filter), c.Expected);
      // True just for the case with nothing but exclusions: as soon as an inclusion takes part,
      // the result is a list of admitted members.
      EXPECT_EQ(filter->ExcludeItems, c.ExcludeItems);
      EXPECT_EQ(filter->AllowNulls, c.AllowNulls);
    }
}

TEST(Grant, RestrictionsWithoutMembersOrOfOtherUsersRestrictNothing) {
  GrantFixture f;
  f.City->SetDataType(TSDataType::dtInteger);
  f.Region->SetDataType(TSDataType::dtInteger);
  // An inclusion made without members does not bar the dimension. Taken literally it would admit
  // no city, but here it drops out and CITIES alone decides.
  f.NewRestriction(u"EMPTY"_s, f.City, TSRestrictionOperator::roInclude, {});
  // Exists in Access, but its code is not given to the grant, so member 9 must not turn up in the
  // result.
  f.NewRestriction(u"NOT_MINE"_s, f.City, TSRestrictionOperator::roInclude, {9});
  f.NewRestriction(u"NORTH"_s, f.Region, TSRestrictionOperator::roInclude, {7});
  f.NewRestriction(u"CITIES"_s, f.City, TSRestrictionOperator::roExclude, {8});
  f.Grant->RestrictionCodes.Add(u"EMPTY"_s);
  f.Grant->RestrictionCodes.Add(u"NORTH"_s);
  f.Grant->RestrictionCodes.Add(u"CITIES"_s);
  // A code without a restriction is ignored in the same way as an unknown profile code.
  f.Grant->RestrictionCodes.Add(u"MISSING"_s);
  ASSERT_TRUE(f.Grant->Open());
  const TSList& filters = f.Grant->GrantParams->RestrictionFilters;
  // NORTH was added before CITIES, yet the city filter comes first below, because the codes are
  // sorted before merging.
  ASSERT_EQ(filters.Count(), 2);
  // One filter per restricted dimension, in the order of the codes.
  EXPECT_EQ(static_cast<const TSFilter*>(filters[0])->GetValue(), f.City->GetValue());
  EXPECT_EQ(Members(static_cast<const TSFilter*>(filters[0])), QList<int>{8});
  EXPECT_EQ(static_cast<const TSFilter*>(filters[1])->GetValue(), f.Region->GetValue());
  EXPECT_EQ(Members(static_cast<const TSFilter*>(filters[1])), QList<int>{7});
  f.Grant->Close();
  EXPECT_EQ(f.Grant->GrantParams, nullptr);
}

// Members stored while a dimension's keys were texts, read once its keys are numbers: those
// that no longer convert can equal no member; a restriction that keeps none bars the whole
// dimension instead of restricting nothing, and its record is written back as it was read,
// also across a close and reopen of the dictionary.
TEST(Grant, RestrictionsWhoseMembersNoLongerFitTheirDimensionNeverWidenAccess) {
  using O = TSRestrictionOperator;
  // One restriction as it is first stored, with its members as texts. Those that read as numbers
  // survive the change of type; the others are lost.
  struct TSRule {
    O Operator;
    QStringList Members;
    bool AllowNulls;
  };
  struct TSCase {
    const char* Name;
    std::vector<TSRule> Rules;  // coded "A" and "Z"
    QList<int> Expected;
    bool ExcludeItems;
    bool AllowNulls;
  };
  // Once the keys are integers, "12" and "3" become 12 and 3 while "north" is lost, so {"12",
  // "north", "3"} gives {3, 12}. Where an exclusion keeps no member, the result is an empty
  // inclusion, no members with ExcludeItems false, which admits nothing or, if nulls are allowed,
  // just nulls. Read as an empty exclusion it would admit everything.
  const TSCase cases[] = {
      {"an inclusion left with no member admits none", {{O::roInclude, {u"north"_s, u"south"_s}, false}}, {}, false, false},
      {"an exclusion left with no member bars every member", {{O::roExclude, {u"north"_s}, false}}, {}, false, false},
      {"a barring exclusion that allows nulls admits only nulls", {{O::roExclude, {u"north"_s}, true}}, {}, false, true},
      {"a barring exclusion takes away an inclusion's members",
       {{O::roInclude, {u"1"_s, u"2"_s}, true}, {O::roExclude, {u"north"_s}, true}}, {}, false, true},
      {"a barring inclusion adds nothing to another inclusion",
       {{O::roInclude, {u"north"_s}, false}, {O::roInclude, {u"2"_s}, false}}, {2}, false, false},
      {"an inclusion keeps the members that still fit", {{O::roInclude, {u"12"_s, u"north"_s, u"3"_s}, false}},
       {3, 12}, false, false},
      {"an exclusion keeps the members that still fit", {{O::roExclude, {u"12"_s, u"north"_s}, false}}, {12}, true,
       false},
      {"an inclusion less an exclusion that kept part of its members",
       {{O::roInclude, {u"1"_s, u"2"_s}, false}, {O::roExclude, {u"2"_s, u"north"_s}, false}}, {1}, false, false},
  };
  for (const TSCase& c : cases)
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (reversed ? " (codes reversed)" : ""));
      GrantFixture f;
      // The members are stored while the keys are texts; the change to integers comes after the
      // copy has been taken.
      f.City->SetDataType(TSDataType::dtWideVarChar);
      QStringList codes{u"A"_s, u"Z"_s};
      // With the codes turned round, the first rule is coded "Z" and the second "A", so the merge
      // meets them the other way about.
      if (reversed) std::reverse(codes.begin(), codes.end());
      for (std::size_t i = 0; i < c.Rules.size(); ++i) {
        const TSRule& rule = c.Rules[i];
        f.NewTextRestriction(codes[int(i)], f.City, rule.Operator, rule.Members, rule.AllowNulls);
        f.Grant->RestrictionCodes.Add(codes[int(i)]);
      }
      // Taken before the type changes, so it holds the members as texts, including those that will
      // not convert.
      const std::unique_ptr<TSClipboardFile> copy = f.Access.CopyToClipboardFile();
      std::map<QString, QByteArray> written;
      // Keeps the image of each restriction by its code, to be compared after the members have
      // been read under the new type.
      for (TSObject* item : f.Access.Restrictions)
        written[static_cast<TSRestriction*>(item)->GetCode()] = static_cast<TSRestriction*>(item)->CopyToClipboardFile()->Image();

      // The type is changed first, then the restrictions are dropped and read again, so that their
      // members are converted on reading.
      f.City->SetDataType(TSDataType::dtInteger);
      f.Access.Clear();
      ASSERT_TRUE(f.Access.PasteFromClipboardFile(*copy));
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "read" : "after the dictionary was dropped and found again");
        // The second round lets go of the dictionary objects and finds them again. The lost
        // members must not be forgotten on the way, or a barred dimension would open up.
        if (round == 1) {
          f.Access.ReleaseReferences();
          f.Access.ResolveReferences();
        }
        ASSERT_TRUE(f.Grant->Open());
        const TSList& filters = f.Grant->GrantParams->RestrictionFilters;
        ASSERT_EQ(filters.Count(), 1);
        const auto* filter = static_cast<const TSFilter*>(filters[0]);
        EXPECT_EQ(filter->GetValue(), f.City->GetValue());
        EXPECT_EQ(Members(filter), c.Expected);
        EXPECT_EQ(filter->ExcludeItems, c.ExcludeItems);
        EXPECT_EQ(filter->AllowNulls, c.AllowNulls);
        // Closed so that the next round merges again from the restrictions instead of finding the
        // grant already open.
        f.Grant->Close();
        // A restriction that lost members writes the record it read; one that lost none
        // writes its members in the dimension's key type.
        for (TSObject* item : f.Access.Restrictions) {
          auto* restriction = static_cast<TSRestriction*>(item);
          const QList<int> members = Members(restriction->Filter.get());
          // The position of the code in the list is the index of the rule, also when the codes are
          // reversed.
          const TSRule& rule = c.Rules[std::size_t(codes.indexOf(restriction->GetCode()))];
          // Fewer members than the rule had means that some did not convert: {"12", "north"} keeps
          // one of two.
          const bool lost = members.size() < rule.Members.size();
          // Every rule starts with at least one member, so an empty list here can only mean that
          // all were lost. An inclusion that was empty from the start is a different case and does
          // not bar.
          EXPECT_EQ(restriction->GetBarsDimension(), members.isEmpty());
          // Checks both directions: with lost members the image must equal the old one, so that
          // nothing is thrown away for good; without losses it must differ, because the members
          // are now written as integers.
          EXPECT_EQ(restriction->CopyToClipboardFile()->Image() == written[restriction->GetCode()], lost)
              << restriction->GetCode().toStdString();
        }
      }
    }
}

// A restriction that lost its members and then gets new ones from its designer keeps them.
TEST(Grant, ARestrictionThatLostItsMembersTakesNewOnes) {
  GrantFixture f;
  f.City->SetDataType(TSDataType::dtWideVarChar);
  // "north" does not read as a number, so this exclusion will keep no member after the change of
  // type.
  f.NewTextRestriction(u"NORTH"_s, f.City, TSRestrictionOperator::roExclude, {u"north"_s}, false);
  const std::unique_ptr<TSClipboardFile> copy = f.Access.CopyToClipboardFile();
  f.City->SetDataType(TSDataType::dtInteger);
  f.Access.Clear();
  ASSERT_TRUE(f.Access.PasteFromClipboardFile(*copy));
  auto* restriction = static_cast<TSRestriction*>(f.Access.Restrictions.Item(0));
  // The starting point of the test: if the dimension were not barred here, the later checks would
  // prove nothing.
  ASSERT_TRUE(restriction->GetBarsDimension());
  TSDataRecord record;
  record.AddInteger(7);
  restriction->Filter->ValueTable->DataTable->ImportDataRecord(record);
  // The bar is lifted by the new member alone; no other call is needed to reset it.
  EXPECT_FALSE(restriction->GetBarsDimension());

  // What is written now must be the edited members and no longer the record kept from the first
  // reading; otherwise the new member would be lost on saving.
  const std::unique_ptr<TSClipboardFile> edited = f.Access.CopyToClipboardFile();
  f.Access.Clear();
  ASSERT_TRUE(f.Access.PasteFromClipboardFile(*edited));
  // Clear has dropped the earlier restriction, so the pointer is fetched again and the old one
  // must not be used.
  restriction = static_cast<TSRestriction*>(f.Access.Restrictions.Item(0));
  EXPECT_EQ(Members(restriction->Filter.get()), QList<int>{7});
  EXPECT_FALSE(restriction->GetBarsDimension());
  f.Grant->RestrictionCodes.Add(u"NORTH"_s);
  ASSERT_TRUE(f.Grant->Open());
  const auto* filter = static_cast<const TSFilter*>(f.Grant->GrantParams->RestrictionFilters[0]);
  EXPECT_EQ(Members(filter), QList<int>{7});
  // The operator is still the exclusion set at the start: member 7 is shut out, and the other
  // cities are admitted again.
  EXPECT_TRUE(filter->ExcludeItems);
}

TEST(Grant, RestrictionsRoundTripWithTheirMembers) {
  GrantFixture f;
  f.City->SetDataType(TSDataType::dtInteger);
  TSRestriction* restriction = f.NewRestriction(u"NORTH"_s, f.City, TSRestrictionOperator::roExclude, {4, 2}, true);
  restriction->SetDescription(u"Nord"_s);
  const std::unique_ptr<TSClipboardFile> copy = f.Access.CopyToClipboardFile();
  // Empties Access before pasting, so the count of 1 below proves that the restriction came from
  // the copy.
  f.Access.Clear();
  ASSERT_TRUE(f.Access.PasteFromClipboardFile(*copy));
  ASSERT_EQ(f.Access.Restrictions.Count(), 1);
  const auto* read = static_cast<TSRestriction*>(f.Access.Restrictions.Item(0));
  EXPECT_EQ(read->GetCode(), u"NORTH"_s);
  EXPECT_EQ(read->GetDescription(), u"Nord"_s);
  EXPECT_EQ(read->Dimension, f.City);
  EXPECT_EQ(read->RestrictionOperator, TSRestrictionOperator::roExclude);
  EXPECT_EQ(read->Filter->GetValue(), f.City->GetValue());
  EXPECT_TRUE(read->Filter->AllowNulls);
  // A restriction's own filter keeps its members in the order given, here 4 before 2; sorting
  // belongs to the merge in the grant.
  EXPECT_EQ(Members(read->Filter.get()), (QList<int>{4, 2}));
}

}  // namespace
