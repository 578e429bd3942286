// The datamart without a database: system objects, references in files, the prepared
// state's reading, visibility, locales, formatters, and what closing keeps.
#include <QtCore/qstringliteral.h>

#include "repository/access.h"
#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/grant.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/presentation.h"
#include "repository/sqlengine.h"
#include "repository/sqlview.h"
#include "repository/systemtable.h"
#include "repository/user.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A data warehouse with one datamart and a user of a chosen kind logged in.
struct TSLoggedIn {
  // Declared first because the datamart and the user are constructed from it. Both are handed to
  // owners inside it, so nothing here deletes them.
  TSDatawarehouse Datawarehouse;
  TSDatamart* Datamart = new TSDatamart(&Datawarehouse);
  TSUser* User = new TSUser(Datawarehouse.UserManager.get());

  // Prepares the objects without logging in, so that a test can still set the state and add
  // grants.
  explicit TSLoggedIn(TSUserKind AKind) {
    Datamart->SetCode(u"SALES"_s);
    User->SetCode(u"Mario"_s);
    User->Kind = AKind;
  }
  // May be called again after a change: the tests repeat it to have the grant and the visible
  // datamarts worked out anew for the same user.
  void Login() {
    Datawarehouse.SetLoginUser(User);
    Datawarehouse.SetPlaygroundUser(User);
  }
  // An empty profile code gives a grant that names no profile, which one test relies on.
  TSGrant* Grant(const QString& AProfileCode) {
    auto* grant = new TSGrant(User);
    grant->SetDatamart(Datamart);
    if (!AProfileCode.isEmpty()) grant->ProfileCodes.Add(AProfileCode);
    return grant;
  }
};

}  // namespace

TEST_F(RepositoryTest, SystemObjectsAreMadeOnceEach) {
  TSDatawarehouse datawarehouse;
  auto* datamart = new TSDatamart(&datawarehouse);
  datamart->AcquireSystemObjects();
  const TSLibrary& library = *datamart->Library;
  EXPECT_EQ(library.Measurements.Count(), 3);
  int units = 0;
  // Units hang under their measurements, so the total of 8 is added up over all three.
  for (TSObject* item : library.Measurements) units += static_cast<TSMeasurement*>(item)->UnitOfMeasurements.Count();
  EXPECT_EQ(units, 8);
  EXPECT_EQ(library.HookDays.Count(), 8);
  EXPECT_EQ(datamart->Catalog->SystemTables.Count(), 4);
  EXPECT_EQ(datamart->Access->Profiles.Count(), 1);
  // SystemObjects is indexed by the ordinal of the kind. Walking the whole enumeration catches a
  // kind that was added without an object being made for it.
  for (const TSSystemObjectKind kind : EnumValues<TSSystemObjectKind>()) {
    TSRepositoryObject* object = datamart->SystemObjects[std::size_t(Ord(kind))];
    // Has to stop the test here, as the next lines use the pointer; the kind's name tells which
    // one is missing.
    ASSERT_NE(object, nullptr) << EnumName(kind).toStdString();
    EXPECT_EQ(object->GetCode(), GetSystemObjectCode(kind));
    EXPECT_TRUE(object->States.Contains(TSObjectState::osReserved));
  }
  // The units of the count, percentage and time measurements' defaults.
  const auto unit = [&](TSSystemObjectKind AKind) {
    // The cast is unchecked, so this may be called only with kinds that stand for units.
    return static_cast<TSUnitOfMeasurement*>(datamart->SystemObjects[std::size_t(Ord(AKind))]);
  };
  EXPECT_TRUE(unit(TSSystemObjectKind::sokDaysUnitOfMeasurement)->GetIsDefault());
  EXPECT_FALSE(unit(TSSystemObjectKind::sokHoursUnitOfMeasurement)->GetIsDefault());
  EXPECT_EQ(unit(TSSystemObjectKind::sokMinutesUnitOfMeasurement)->GetKind(), TSUnitOfMeasurementKind::umkMinutes);
  const auto* today = static_cast<TSHookDay*>(datamart->SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokTodayHookDay))]);
  EXPECT_EQ(today->DateDetectionKind, TSDateDetectionKind::dtkFunction);
  EXPECT_EQ(today->DateFunctionKind, TSDateFunctionKind::dfkToday);
  // The full-rights profile covers every object.
  const auto* profile = static_cast<TSProfile*>(datamart->Access->Profiles.Item(0));
  // Coverage is the list's all-assigned state, not an entry for each measure.
  EXPECT_TRUE(profile->Measures.States().Contains(TSListState::lsAllAssigned));

  // A second call has to find the existing objects. If it made them again, the counts below would
  // grow.
  datamart->AcquireSystemObjects();
  EXPECT_EQ(library.Measurements.Count(), 3);
  EXPECT_EQ(library.HookDays.Count(), 8);
  EXPECT_EQ(datamart->Catalog->SystemTables.Count(), 4);
  EXPECT_EQ(datamart->Access->Profiles.Count(), 1);
}

TEST_F(RepositoryTest, DatamartObjectReferencesInFiles) {
  TSDatawarehouse datawarehouse;
  auto* datamart = new TSDatamart(&datawarehouse);
  auto* city = new TSAttribute(datamart->Library.get());
  city->SetCode(u"CITY"_s);
  auto* customer = new TSDimension(datamart->Library.get());
  customer->SetCode(u"CUSTOMER"_s);
  // Given no code of its own, it is still found again below, through its dimension and the
  // attribute it points to.
  auto* attribute = new TSDimensionAttribute(customer);
  attribute->Attribute = city;

  TSClipboardFile file;
  // One tag opens the record, and the three references follow it as plain values without tags of
  // their own.
  file.AppendFileTag(1);
  datamart->WriteDatamartObjectToFile(file, nullptr);
  datamart->WriteDatamartObjectToFile(file, attribute);
  datamart->WriteDatamartObjectToFile(file, customer);
  auto reread = Reread(file);
  ASSERT_EQ(reread->NextFileTag(), 1);
  // No object is the single number 22, followed here by the dimension attribute's tag.
  EXPECT_EQ(reread->NextInteger(), 22);
  // Proves that a missing object takes exactly one number. One more or one less would shift every
  // reference behind it.
  EXPECT_EQ(reread->NextInteger(), 390);
  // Back to the start, because the raw look above has used up part of the record.
  reread->BeginOfFile();
  ASSERT_EQ(reread->NextFileTag(), 1);
  EXPECT_EQ(datamart->ReadDatamartObjectFromFile(*reread, datamart), nullptr);
  // References are read in the order of writing and lead to the existing objects, not to copies.
  EXPECT_EQ(datamart->ReadDatamartObjectFromFile(*reread, datamart), attribute);
  EXPECT_EQ(datamart->ReadDatamartObjectFromFile(*reread, datamart), customer);
}

TEST_F(RepositoryTest, PreparedDatamartKeepsWhatTheConfigurationSet) {
  TSDatawarehouse datawarehouse;
  auto* source = new TSDatamart(&datawarehouse);
  // Code, state and database name all differ from those of the prepared datamart, so any value
  // taken over from the file would show.
  source->SetCode(u"OTHER"_s);
  source->State = TSDatamartState::dsDisabled;
  source->Database->DatabaseName = u"other.db"_s;
  TSClipboardFile file;
  source->WriteToTagFile(file);

  auto* prepared = new TSDatamart(&datawarehouse);
  prepared->SetCode(u"SALES"_s);
  prepared->State = TSDatamartState::dsProduction;
  prepared->Database->DatabaseName = u"sales.db"_s;
  // This state is what makes the reading keep the code, state and database; it has to be set
  // before ReadFromTagFile.
  prepared->States.Include(TSObjectState::osPrepared);
  auto reread = Reread(file);
  ASSERT_TRUE(prepared->ReadFromTagFile(*reread));
  EXPECT_EQ(prepared->GetCode(), u"SALES"_s);
  EXPECT_EQ(prepared->State, TSDatamartState::dsProduction);
  EXPECT_EQ(prepared->Database->DatabaseName, u"sales.db"_s);

  // The control case: a datamart that is not prepared takes code and state from the same file,
  // which shows that the file does contain them.
  auto* fresh = new TSDatamart(&datawarehouse);
  // A new reader is needed because the first one has already been read through.
  reread = Reread(file);
  ASSERT_TRUE(fresh->ReadFromTagFile(*reread));
  EXPECT_EQ(fresh->GetCode(), u"OTHER"_s);
  EXPECT_EQ(fresh->State, TSDatamartState::dsDisabled);
}

TEST_F(RepositoryTest, DatamartVisibilityByStateAndUserKind) {
  struct TSCase {
    TSDatamartState State;
    TSUserKind Kind;
    bool Shown;
  };
  // Production reaches even a plain user, test reaches the designer, manager and administrator,
  // and disabled is hidden from the administrator too.
  const TSCase cases[] = {
      {TSDatamartState::dsProduction, TSUserKind::ukUser, true},
      {TSDatamartState::dsTest, TSUserKind::ukUser, false},
      {TSDatamartState::dsTest, TSUserKind::ukDesigner, true},
      {TSDatamartState::dsTest, TSUserKind::ukManager, true},
      {TSDatamartState::dsTest, TSUserKind::ukAdministrator, true},
      {TSDatamartState::dsDisabled, TSUserKind::ukAdministrator, false},
  };
  // Every case gets the full-rights profile, so a missing grant cannot be the reason for a hidden
  // datamart.
  const QString fullRights = GetSystemObjectCode(TSSystemObjectKind::sokFullRightsProfile);
  for (const TSCase& test : cases) {
    // A new data warehouse per case keeps the login and grants of one from affecting the next.
    TSLoggedIn logged(test.Kind);
    logged.Datamart->State = test.State;
    logged.Grant(fullRights);
    logged.Login();
    SCOPED_TRACE(EnumName(test.State).toStdString() + " " + EnumName(test.Kind).toStdString());
    EXPECT_EQ(logged.Datamart->CanShow(), test.Shown);
    // CanShow and the list built for the logged-in user have to agree, so both are compared with
    // the same expectation.
    EXPECT_EQ(logged.Datawarehouse.PlaygroundDatamarts.Contains(logged.Datamart), test.Shown);
  }
}

TEST_F(RepositoryTest, PublicDatamartWithoutGrantUsesThePublicGrant) {
  TSLoggedIn logged(TSUserKind::ukUser);
  logged.Datamart->State = TSDatamartState::dsProduction;
  logged.Login();
  // Being in production is not enough: without a grant and without osPublic the user gets nothing.
  EXPECT_EQ(logged.Datamart->PlayGroundGrant, nullptr);
  EXPECT_FALSE(logged.Datawarehouse.PlaygroundDatamarts.Contains(logged.Datamart));

  logged.Datamart->States.Include(TSObjectState::osPublic);
  logged.Login();
  // PlayGroundGrant only points to the grant; the public one is owned by the datamart.
  EXPECT_EQ(logged.Datamart->PlayGroundGrant, logged.Datamart->PublicGrant.get());
  EXPECT_TRUE(logged.Datawarehouse.PlaygroundDatamarts.Contains(logged.Datamart));

  // A grant that names no profile counts as none.
  logged.Datamart->States.Exclude(TSObjectState::osPublic);
  // The empty code adds no profile. The datamart is no longer public by now, otherwise the public
  // grant could hide the result.
  logged.Grant({});
  logged.Login();
  EXPECT_EQ(logged.Datamart->PlayGroundGrant, nullptr);
}

TEST_F(RepositoryTest, ActiveLocalizationFallsBackToTheDefault) {
  TSDatawarehouse datawarehouse;
  auto* datamart = new TSDatamart(&datawarehouse);
  TSLocalization* italian = datamart->AcquireLocalization(1040);
  TSLocalization* english = datamart->AcquireLocalization(2057);
  // English is made the default although Italian was acquired first, so a fallback to the first
  // one would be noticed.
  datamart->SetDefaultLocalization(english);
  // GetLocalization only looks and returns null for a locale that is absent, whereas
  // AcquireLocalization further down creates it.
  EXPECT_EQ(datamart->Presentation->GetLocalization(1031), nullptr);
  // 1031 has no localization yet, so the default one becomes active.
  datamart->SetActiveLocaleIds(1031, 0);
  EXPECT_EQ(datamart->GetActiveLocalization(), english);
  datamart->SetActiveLocaleIds(1040, 0);
  EXPECT_EQ(datamart->GetActiveLocalization(), italian);
  EXPECT_NE(datamart->AcquireLocalization(1031), nullptr);
  // 1040, 2057 and 1031 make three.
  EXPECT_EQ(datamart->Presentation->Localizations.Count(), 3);
}

TEST_F(RepositoryTest, FormattersAreSharedPerFormat) {
  TSDatamart datamart;
  TSDataFormatter* number = datamart.AcquireDataFormatter(TSDataFormatterKind::dfkNumber, u"#,##0.00"_s);
  ASSERT_NE(number, nullptr);
  // The same kind and format return the same object, so a formatter must not be altered for one
  // user of it; the others would change too.
  EXPECT_EQ(datamart.AcquireDataFormatter(TSDataFormatterKind::dfkNumber, u"#,##0.00"_s), number);
  EXPECT_NE(datamart.AcquireDataFormatter(TSDataFormatterKind::dfkNumber, u"#,##0"_s), number);
  // An empty format gives no formatter, so callers have to be ready for null.
  EXPECT_EQ(datamart.AcquireDataFormatter(TSDataFormatterKind::dfkNumber, {}), nullptr);
  TSDataFormatter* month = datamart.AcquireDateTimeFormatter(u"mmmm yyyy"_s, TSPeriodScale::psMonth, 1, 1);
  EXPECT_EQ(datamart.AcquireDateTimeFormatter(u"mmmm yyyy"_s, TSPeriodScale::psMonth, 1, 1), month);
  // The format and scale are the same, but the 4 in place of 1 is part of the key, so a separate
  // formatter is made.
  EXPECT_NE(datamart.AcquireDateTimeFormatter(u"mmmm yyyy"_s, TSPeriodScale::psMonth, 4, 1), month);
  // A generic unit formats as a number; a time unit as a duration.
  TSMeasurement time;
  auto* hours = new TSUnitOfMeasurement(&time);
  hours->SetKind(TSUnitOfMeasurementKind::umkHours);
  // Left without a kind, which makes it the generic unit of the check below.
  auto* pieces = new TSUnitOfMeasurement(&time);
  // The generic unit is served from the same store as the plain number formatter, hence the same
  // pointer.
  EXPECT_EQ(datamart.AcquireQuantityFormatter(u"#,##0.00"_s, pieces, true), number);
  TSDataFormatter* duration = datamart.AcquireQuantityFormatter(u"#,##0"_s, hours, false);
  ASSERT_NE(duration, nullptr);
  EXPECT_EQ(duration->DataFormatterKind(), TSDataFormatterKind::dfkTime);
  // Asking for a quantity in hours and asking for a time directly lead to one shared formatter.
  EXPECT_EQ(datamart.AcquireTimeFormatter(u"#,##0"_s, hours, false), duration);
  // Clear empties the shared store, so the formatter pointers obtained above must not be used
  // after it.
  datamart.Clear();
  EXPECT_TRUE(datamart.DataFormatters[std::size_t(Ord(TSDataFormatterKind::dfkNumber))].empty());
}

TEST_F(RepositoryTest, ClosingAPreparedDatamartKeepsItsConfiguration) {
  TSDatawarehouse datawarehouse;
  auto* datamart = new TSDatamart(&datawarehouse);
  auto* profile = new TSProfile(datamart->Access.get());
  profile->SetCode(u"SALES_PROFILE"_s);
  auto* view = new TSSQLView(datamart->SQLEngine.get());
  view->SetCode(u"V1"_s);
  datamart->SetDescription(u"Vendite"_s);
  // The state decides what Clear spares, so it is set before the first call and removed before the
  // second.
  datamart->States.Include(TSObjectState::osPrepared);
  datamart->Clear();
  EXPECT_EQ(datamart->GetDescription(), u"Vendite"_s);
  // Profiles and SQL views come only with the configuration, which a reopening does not read.
  EXPECT_EQ(datamart->Access->Profiles.Count(), 1);
  EXPECT_EQ(datamart->SQLEngine->SQLViews.Count(), 1);
  datamart->States.Exclude(TSObjectState::osPrepared);
  // The same call without osPrepared drops the profile and the view, so it was the state that
  // protected them.
  datamart->Clear();
  EXPECT_EQ(datamart->Access->Profiles.Count(), 0);
  EXPECT_EQ(datamart->SQLEngine->SQLViews.Count(), 0);
}

TEST_F(RepositoryTest, DictionaryThatCannotBeRead) {
  TSDatawarehouse datawarehouse;
  auto* datamart = new TSDatamart(&datawarehouse);
  datamart->SetCode(u"SALES"_s);
  // Passed by reference to be filled in by the loading, which here never gets that far with a
  // missing file.
  int version = 0;
  EXPECT_FALSE(datamart->LoadDictionaryFromFile(Path(u"missing.dict"_s), version));
  // A failed load also tells the user; this message names the path that was tried.
  EXPECT_TRUE(Shown(9415, {Path(u"missing.dict"_s)}));
  // An empty stream fails like a missing file, but there is no path to name, so the message gives
  // the datamart's code.
  EXPECT_FALSE(datamart->LoadDictionaryFromDataStream({}));
  EXPECT_TRUE(Shown(9416, {u"SALES"_s}));
}
