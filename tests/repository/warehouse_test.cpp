// A data warehouse on a real database, written by the program's writers: the repository
// lists it, a user logs in, the datamart opens and is prepared (generated families and
// facts, hook days, load times, data ranges, spannings), closes and opens again; the
// configuration and the dictionary round trip through their product files.
#include <QFile>

#include "repository/login.h"
#include "repository/playground.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/spanning.h"
#include "support/scriptedshell.h"
#include "warehousefixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Preferences that record what the datamart asks of them.
class TSRecordingPrefs : public TSDatamartPrefsObject {
  TS_TAGFILE_CLASS(TSRecordingPrefs, TSDatamartPrefsObject)

 public:
  using TSDatamartPrefsObject::TSDatamartPrefsObject;
  static inline QStringList Log;
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void RemoveDatamartObject(TSRepositoryObject* AObject) override { Log << u"remove "_s + AObject->GetCode(); }

 protected:
  bool InternalOpen() override {
    // The last step of the datamart's open: the play ground is prepared by now.
    const TSDatamart* datamart = GetDatamart();
    Log << (datamart && datamart->PlayGround->States.Contains(TSObjectState::osPrepared) ? u"open prepared"_s
                                                                                         : u"open"_s);
    return true;
  }
  void InternalClose() override { Log << u"close"_s; }
};

class Warehouse : public RepositoryTest, public ::testing::WithParamInterface<TSWarehouseTarget> {
 protected:
  void SetUp() override {
    const QString missing = GetParam().Missing();
    if (!missing.isEmpty()) {
      if (qEnvironmentVariable("CI") == u"true") FAIL() << missing.toStdString();
      GTEST_SKIP() << missing.toStdString();
    }
    fixture = std::make_unique<TSWarehouseFixture>(GetParam());
    ASSERT_TRUE(fixture->Write()) << fixture->Error.toStdString();
    datawarehouse.Connection->HomePath = fixture->Home;
  }

  // Opens the data warehouse with typed credentials.
  bool Login(const QString& ACode, const QString& APassword) {
    datawarehouse.Connection->Credentials.UserCode = ACode;
    datawarehouse.Connection->Credentials.Password = APassword;
    return datawarehouse.Open();
  }
  TSDatamart* Sales() { return static_cast<TSDatamart*>(datawarehouse.Datamarts.FindByCode(u"SALES"_s)); }
  static QStringList Codes(const TSRepositoryList& AList, bool AInternalOnly) {
    QStringList codes;
    for (int i = 0; i < AList.Count(); ++i)
      if (!AInternalOnly || AList.Item(i)->States.Contains(TSObjectState::osInternal)) codes << AList.Item(i)->GetCode();
    return codes;
  }

  // The records of a product file, each as its tag and its fields' bytes.
  static QStringList Records(const QString& AFilePath) {
    QStringList records;
    const auto file = TSTagFile::CreateTagFileFromFile(AFilePath, {}, true);
    if (!file) return records;
    file->BeginOfFile();
    while (!file->IsEOF()) {
      QString record = QString::number(file->GetFileTag(0));
      // Every field as its bytes: a number's bytes need not form wide text.
      for (int i = 1; i < file->FieldCount(); ++i)
        record += u'|' + QString::fromLatin1(file->DataStream().FieldBytes(i).toByteArray().toHex());
      records << record;
      file->Next();
    }
    return records;
  }

  static void ExpectSameRecords(const QString& AFilePath1, const QString& AFilePath2) {
    const QStringList records1 = Records(AFilePath1), records2 = Records(AFilePath2);
    EXPECT_EQ(records1.size(), records2.size());
    for (int i = 0; i < std::min(records1.size(), records2.size()); ++i)
      if (records1[i] != records2[i]) {
        ADD_FAILURE() << "record " << i << ": " << records1[i].toStdString() << " <> " << records2[i].toStdString();
        return;
      }
  }

  std::unique_ptr<TSWarehouseFixture> fixture;
  TSScriptedShell shell;
  TSDatawarehouse datawarehouse;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Targets, Warehouse, ::testing::ValuesIn(WarehouseTargets));

TEST_P(Warehouse, LoginDecidesWhoEnters) {
  // A wrong password, then a user of the lowest kind, are refused with their messages.
  EXPECT_FALSE(Login(u"Mario"_s, u"wrong"_s));
  EXPECT_TRUE(Shown(9716));
  EXPECT_TRUE(datawarehouse.States.Contains(TSObjectState::osOpenFailed));
  EXPECT_EQ(datawarehouse.Datamarts.Count(), 0);
  EXPECT_FALSE(Login(u"Guest"_s, MarioPassword));
  EXPECT_TRUE(Shown(9727));

  // Without credentials the account's login finds nobody: the dialog asks.
  shell.Logins = {{u"mario"_s, u"wrong"_s}, {u"mario"_s, MarioPassword}};
  ASSERT_TRUE(Login({}, {}));
  EXPECT_EQ(shell.LoginForms, 2);
  ASSERT_NE(datawarehouse.GetLoginUser(), nullptr);
  EXPECT_EQ(datawarehouse.GetLoginUser()->GetCode(), u"Mario"_s);
  EXPECT_EQ(datawarehouse.GetPlaygroundUser(), datawarehouse.GetLoginUser());
  EXPECT_EQ(datawarehouse.GetLoginUserKind(), TSUserKind::ukUser);
  EXPECT_EQ(datawarehouse.PlaygroundDatamarts.Count(), 1);
  // The credentials keep what was typed.
  EXPECT_EQ(datawarehouse.Connection->Credentials.Password, MarioPassword);
  EXPECT_GE(shell.Updates, 1);
  EXPECT_EQ(datawarehouse.UserManager->AdminUser->GetCode(), u"Admin"_s);
  EXPECT_TRUE(Sales()->States.Contains(TSObjectState::osPrepared));

  // Closing forgets everything the configuration brought; opening reads it again.
  datawarehouse.Close();
  EXPECT_EQ(datawarehouse.Datamarts.Count(), 0);
  EXPECT_TRUE(datawarehouse.Connection->Credentials.Password.isEmpty());
  shell.Shift = true;
  shell.Logins = {{u"Admin"_s, AdminPassword}};
  ASSERT_TRUE(Login(u"Admin"_s, {}));
  EXPECT_EQ(shell.LoginForms, 3);
  EXPECT_EQ(datawarehouse.Datamarts.Count(), 1);
}

TEST_P(Warehouse, DatamartOpensPreparedForQueries) {
  ASSERT_TRUE(Login(u"Admin"_s, AdminPassword));
  TSDatamart* datamart = Sales();
  ASSERT_NE(datamart, nullptr);
  ASSERT_TRUE(datamart->Open()) << DialogCount();
  const TSLibrary& library = *datamart->Library;
  EXPECT_TRUE(datamart->PlayGround->States.Contains(TSObjectState::osPrepared));
  EXPECT_TRUE(datamart->States.Contains(TSObjectState::osExpanded));

  // The customers' table carries a measure and two time dimensions.
  EXPECT_EQ(Codes(library.Families, true), QStringList{u"@CUSTOMERS"_s});
  EXPECT_EQ(Codes(library.Facts, true), (QStringList{u"@CUSTOMERS_BY_DAYDIM"_s, u"@CUSTOMERS_BY_SHIPDAY"_s}));
  EXPECT_EQ(Codes(library.Facts, false).size(), 3);
  for (int i = 0; i < library.Families.Count(); ++i)
    EXPECT_EQ(static_cast<TSFamily*>(library.Families.Item(i))->FamilyId, i);
  const auto* credit = static_cast<TSMeasure*>(const_cast<TSRepositoryList&>(library.Measures).FindByCode(u"CREDIT"_s));
  ASSERT_NE(credit->Family, nullptr);
  EXPECT_EQ(credit->Family->GetCode(), u"@CUSTOMERS"_s);

  // Hook days: from the system table (exact code), from a select, from a function.
  const auto hookDay = [&](const QString& ACode) {
    return static_cast<TSHookDay*>(const_cast<TSRepositoryList&>(library.HookDays).FindByCode(ACode));
  };
  EXPECT_TRUE(hookDay(u"LOADED"_s)->States.Contains(TSObjectState::osUpdated));
  EXPECT_EQ(hookDay(u"LOADED"_s)->HookDate, EncodeDate(2011, 12, 30));
  EXPECT_EQ(hookDay(u"LASTDAY"_s)->HookDate, EncodeDate(2011, 12, 31));
  EXPECT_TRUE(hookDay(u"@HOOKDAY_TODAY"_s)->States.Contains(TSObjectState::osUpdated));

  // Load times: a code with trailing blanks in the system table, a family's own select.
  const auto family = [&](const QString& ACode) {
    return static_cast<TSFamily*>(const_cast<TSRepositoryList&>(library.Families).FindByCode(ACode));
  };
  EXPECT_EQ(family(u"SALES"_s)->DataUpdate.DateTime, EncodeDate(2011, 12, 31));
  EXPECT_FALSE(family(u"SALES"_s)->DataUpdate.Flags.Contains(TSDataRangeFlag::drfUndefined));
  EXPECT_EQ(family(u"BUDGET"_s)->DataUpdate.DateTime, EncodeDate(2011, 12, 31));

  // The period table's range, its last day at the end of its period.
  const auto* days = static_cast<TSPeriodTable*>(datamart->Catalog->PeriodTables.Item(0));
  EXPECT_EQ(days->DataRange.BeginDate, EncodeDate(2010, 1, 15));
  EXPECT_EQ(days->DataRange.EndDate, EncodeDate(2011, 12, 31));

  // One spanning: the rows without a name, backwards, of a missing table or of a name that
  // leaves its quotes are passed over.
  const auto* sales = static_cast<TSMeasureTable*>(datamart->Catalog->MeasureTables.Item(0));
  ASSERT_NE(sales->SpanningParams, nullptr);
  ASSERT_EQ(sales->SpanningParams->Spannings.Count(), 1);
  EXPECT_EQ(sales->SpanningParams->Spannings.GetObject(0)->DBMSTableName, fixture->Table(u"SALES_2011"_s));

  // Closing removes what the open generated; opening again makes it once.
  datamart->Close();
  EXPECT_EQ(datamart->Library->Facts.Count(), 0);
  ASSERT_TRUE(datamart->Open());
  EXPECT_EQ(Codes(datamart->Library->Facts, true).size(), 2);
  EXPECT_EQ(Codes(datamart->Library->Families, true), QStringList{u"@CUSTOMERS"_s});
}

TEST_P(Warehouse, PreferencesOpenLastAndCloseFirst) {
  SetDatamartPrefsCreate([](TSDatamart& ADatamart) -> std::unique_ptr<TSDatamartPrefsObject> {
    return std::make_unique<TSRecordingPrefs>(&ADatamart);
  });
  TSRecordingPrefs::Log.clear();
  ASSERT_TRUE(Login(u"Admin"_s, AdminPassword));
  TSDatamart* datamart = Sales();
  ASSERT_NE(datamart->DatamartPrefs, nullptr);
  ASSERT_TRUE(datamart->Open());
  datamart->RemoveDatamartObject(datamart->Library->Measures.Item(0));
  datamart->Close();
  SetDatamartPrefsCreate(nullptr);
  EXPECT_EQ(TSRecordingPrefs::Log, (QStringList{u"open prepared"_s, u"remove CREDIT"_s, u"close"_s}));
}

TEST_P(Warehouse, SavingAQueryDoesNotPrepare) {
  ASSERT_TRUE(Login(u"Admin"_s, AdminPassword));
  TSDatamart* datamart = Sales();
  ASSERT_TRUE(datamart->Open());
  datamart->PlayGround->Unprepare();
  SetStructuralOpen(true);
  EXPECT_TRUE(datamart->PlayGround->Prepare());
  SetStructuralOpen(false);
  EXPECT_FALSE(datamart->PlayGround->States.Contains(TSObjectState::osPrepared));
  EXPECT_TRUE(datamart->PlayGround->Prepare());
  EXPECT_TRUE(datamart->PlayGround->States.Contains(TSObjectState::osPrepared));
}

TEST_P(Warehouse, ConfigurationAndDictionaryRoundTrip) {
  // The configuration and dictionary the fixture wrote, read by the program's readers and
  // written back by its writers, twice: the second writing repeats the first.
  const auto readAndWrite = [&](const QString& AConfiguration, const QString& ADictionary, const QString& ANewConfiguration,
                                const QString& ANewDictionary) {
    TSDatawarehouse reader;
    reader.Connection->HomePath = fixture->Home;
    int version = 0;
    ASSERT_TRUE(reader.LoadFromProductFile(TSProductFileKind::pfkConfiguration, version, AConfiguration));
    ASSERT_EQ(reader.Datamarts.Count(), 1);
    ASSERT_EQ(reader.UserManager->Users.Count(), 4);
    auto* datamart = static_cast<TSDatamart*>(reader.Datamarts.Item(0));
    EXPECT_EQ(datamart->State, TSDatamartState::dsProduction);
    EXPECT_EQ(datamart->Database->DBMSKind, GetParam().Name == std::string("SQLite") ? TSDBMSKind::dbSQLite
                                                                                      : TSDBMSKind::dbPostgreSQL);
    ASSERT_TRUE(datamart->LoadDictionaryFromFile(ADictionary, version));
    EXPECT_EQ(datamart->Library->Measures.Count(), 2);
    EXPECT_EQ(datamart->Library->Facts.Count(), 1);
    EXPECT_EQ(datamart->Catalog->SystemTables.Count(), 4);
    ASSERT_TRUE(reader.SaveToProductFile(TSProductFileKind::pfkConfiguration, ANewConfiguration));
    ASSERT_TRUE(datamart->SaveToProductFile(TSProductFileKind::pfkDictionary, ANewDictionary));
  };
  TSDatawarehouse original;
  original.Connection->HomePath = fixture->Home;
  const QString configuration = original.GetProductFilePath(TSProductFileKind::pfkConfiguration);
  const QString dictionary = fixture->Home + u"/System/Datamarts/SALES.dict"_s;
  readAndWrite(configuration, dictionary, Path(u"copy.conf"_s), Path(u"copy.dict"_s));
  readAndWrite(Path(u"copy.conf"_s), Path(u"copy.dict"_s), Path(u"again.conf"_s), Path(u"again.dict"_s));
  ExpectSameRecords(Path(u"again.conf"_s), Path(u"copy.conf"_s));
  ExpectSameRecords(Path(u"again.dict"_s), Path(u"copy.dict"_s));
}

TEST_P(Warehouse, RepositoryListsTheWarehouseOfAConnectionFile) {
  const QString savedAppPath = Product().AppPath;
  Product().AppPath = Path(u"program"_s);
  QDir().mkpath(Product().AppPath);
  ASSERT_TRUE(fixture->WriteConnectionFile(Product().AppPath, u"sales.conn"_s));
  TSRepository repository;
  ASSERT_TRUE(repository.Open());
  TSDatawarehouse* listed = nullptr;
  for (TSObject* item : repository.Datawarehouses)
    if (static_cast<TSDatawarehouse*>(item)->Connection->FileName() == u"sales.conn"_s)
      listed = static_cast<TSDatawarehouse*>(item);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->GetCaption(), u"Magazzino dati"_s);
  listed->Connection->Credentials.UserCode = u"Admin"_s;
  listed->Connection->Credentials.Password = AdminPassword;
  EXPECT_TRUE(listed->Open());
  EXPECT_EQ(listed->PlaygroundDatamarts.Count(), 1);
  repository.Close();
  Product().AppPath = savedAppPath;
}

// The profiles and restrictions come with the configuration, before the dictionary brings the
// objects they name: they find them when the datamart opens, drop them when it closes and
// find them again at the next open.
TEST_P(Warehouse, ARestrictedUserSeesWhatItsProfileAndRestrictionAllow) {
  ASSERT_TRUE(Login(u"Luca"_s, LucaPassword));
  TSDatamart* datamart = Sales();
  ASSERT_NE(datamart, nullptr);
  auto* profile = static_cast<TSProfile*>(datamart->Access->Profiles.FindByCode(u"SELLERS"_s));
  ASSERT_NE(profile, nullptr);
  EXPECT_FALSE(profile->GetReferencesResolved());
  EXPECT_TRUE(profile->Measures.IsEmpty());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(datamart->Open());
    TSGrant* grant = datamart->PlayGroundGrant;
    ASSERT_NE(grant, nullptr);
    ASSERT_NE(grant->GrantParams, nullptr);
    TSLibrary& library = *datamart->Library;
    const struct {
      TSRepositoryList& List;
      QString Code;
      bool Allowed;
    } cases[] = {
        {library.Measures, u"AMOUNT"_s, true},     {library.Measures, u"CREDIT"_s, false},
        {library.Dimensions, u"CUSTOMER"_s, true}, {library.Dimensions, u"DAYDIM"_s, false},
        {library.Attributes, u"NAME"_s, true},
    };
    for (const auto& check : cases) {
      TSRepositoryObject* object = check.List.FindByCode(check.Code);
      ASSERT_NE(object, nullptr) << check.Code.toStdString();
      EXPECT_EQ(grant->HasRightOn(object), check.Allowed) << check.Code.toStdString();
    }
    // The restriction: one filter on the customer, holding customer 1.
    const TSList& filters = grant->GrantParams->RestrictionFilters;
    ASSERT_EQ(filters.Count(), 1);
    const auto* filter = static_cast<const TSFilter*>(filters[0]);
    EXPECT_EQ(filter->GetValue(), static_cast<TSDimension*>(library.Dimensions.FindByCode(u"CUSTOMER"_s))->GetValue());
    ASSERT_EQ(filter->GetItemCount(), 1);
    bool isNull = true;
    EXPECT_EQ(filter->AsNumber(0, 0, isNull), 1.0);
    EXPECT_FALSE(isNull);
    EXPECT_FALSE(filter->ExcludeItems);
    datamart->Close();
    EXPECT_TRUE(profile->Measures.IsEmpty());
    auto* restriction = static_cast<TSRestriction*>(datamart->Access->Restrictions.FindByCode(u"ROSSI"_s));
    EXPECT_EQ(restriction->Dimension, nullptr);
  }
}

// A configuration read without the dictionary writes back the access rules it read; with
// the dictionary it writes the same records.
TEST_P(Warehouse, AccessRulesKeepTheirCodesUntilTheDictionaryIsRead) {
  TSDatawarehouse original;
  original.Connection->HomePath = fixture->Home;
  const QString configuration = original.GetProductFilePath(TSProductFileKind::pfkConfiguration);
  const QString dictionary = fixture->Home + u"/System/Datamarts/SALES.dict"_s;
  for (const bool withDictionary : {false, true}) {
    TSDatawarehouse reader;
    reader.Connection->HomePath = fixture->Home;
    int version = 0;
    ASSERT_TRUE(reader.LoadFromProductFile(TSProductFileKind::pfkConfiguration, version, configuration));
    auto* datamart = static_cast<TSDatamart*>(reader.Datamarts.Item(0));
    auto* profile = static_cast<TSProfile*>(datamart->Access->Profiles.FindByCode(u"SELLERS"_s));
    ASSERT_NE(profile, nullptr);
    if (withDictionary) {
      ASSERT_TRUE(datamart->LoadDictionaryFromFile(dictionary, version));
      ASSERT_EQ(profile->Measures.Count(), 1);
      EXPECT_EQ(profile->Measures.Item(0)->GetCode(), u"AMOUNT"_s);
      EXPECT_TRUE(profile->Attributes.States().Contains(TSListState::lsAllAssigned));
      const auto* restriction = static_cast<TSRestriction*>(datamart->Access->Restrictions.FindByCode(u"ROSSI"_s));
      ASSERT_NE(restriction->Dimension, nullptr);
      EXPECT_EQ(restriction->Filter->GetItemCount(), 1);
    } else {
      EXPECT_TRUE(profile->Measures.IsEmpty());
    }
    ASSERT_TRUE(reader.SaveToProductFile(TSProductFileKind::pfkConfiguration,
                                         Path(withDictionary ? u"resolved.conf"_s : u"codes.conf"_s)));
  }
  ExpectSameRecords(Path(u"codes.conf"_s), Path(u"resolved.conf"_s));
}

// A user store that cannot be read is a damaged data warehouse file: code 1, naming the store.
TEST_P(Warehouse, ADamagedUserStoreNamesItsFile) {
  const QString store = GetUserStorePath(fixture->Home + u"/System"_s);
  QFile file(store);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("not a user store\n");
  file.close();
  EXPECT_FALSE(Login(u"Admin"_s, AdminPassword));
  EXPECT_TRUE(Shown(9701, {store})) << DialogCount();
  EXPECT_FALSE(Shown(9716));
  EXPECT_EQ(datawarehouse.GetLoginUser(), nullptr);
  EXPECT_EQ(datawarehouse.Datamarts.Count(), 0);
}

// Without a remote access service socket mode fails cleanly where the client would serve:
// the data warehouse's connection, and a datamart of a data warehouse in socket mode.
TEST_P(Warehouse, SocketModeFailsCleanlyWithoutTheService) {
  datawarehouse.Connection->ConnectionModes = TSConnectionModes{TSConnectionMode::cmSocket};
  EXPECT_FALSE(Login(u"Admin"_s, AdminPassword));
  EXPECT_TRUE(Shown(9091, {datawarehouse.GetDescription(), {}}));
  EXPECT_TRUE(datawarehouse.States.Contains(TSObjectState::osOpenFailed));
  EXPECT_EQ(datawarehouse.Datamarts.Count(), 0);
  EXPECT_EQ(shell.LoginForms, 0);

  ui.Dialogs.clear();
  TSDatawarehouse remote;
  remote.SetName(u"Remoto"_s);
  remote.Connection->HomePath = Path(u"missing"_s);
  remote.Connection->ConnectionModes = TSConnectionModes{TSConnectionMode::cmLan, TSConnectionMode::cmSocket};
  EXPECT_FALSE(remote.Open());
  ASSERT_EQ(remote.Connection->ConnectionMode(), TSConnectionMode::cmSocket);
  auto* datamart = new TSDatamart(&remote);
  datamart->SetCode(u"SALES"_s);
  EXPECT_FALSE(datamart->Open());
  EXPECT_TRUE(datamart->States.Contains(TSObjectState::osOpenFailed));
  EXPECT_TRUE(Shown(9091, {u"Remoto"_s, {}}));
  EXPECT_FALSE(QFileInfo::exists(Path(u"missing"_s)));
}
