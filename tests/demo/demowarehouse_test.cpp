// The demo data warehouse as a user meets it: the repository lists it, "Admin" logs in with
// the demo password, the salesman sees less, and the datamart opens prepared, on the
// embedded file and on its PostgreSQL twin.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "demochecks.h"
#include "demodata.h"
#include "demodatabase.h"
#include "demomodel.h"
#include "demonames.h"
#include "enginetargets.h"
#include "foundation/product.h"
#include "repository/access.h"
#include "repository/catalog.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/grant.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/login.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/periodtable.h"
#include "repository/playground.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/repositoryhelpers.h"
#include "repository/spanning.h"
#include "repository/user.h"
#include "support/dataaccessenvironment.h"
#include "support/databaseturn.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

class DemoWarehouse : public ::testing::Test {
 protected:
  void TearDown() override { Demo.Close(); }

  // The demo of the repository whose home folder is AHome, opened by the user.
  TSDatawarehouse* OpenDemo(const TSDemoHome& AHome, const QString& AUser, const QString& APassword) {
    return Demo.OpenWarehouse(AHome.Folder.path(), AUser, APassword);
  }

  static TSDatamart* Sales(TSDatawarehouse* AWarehouse) {
    return static_cast<TSDatamart*>(AWarehouse->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
  }

  // What the prepared demo datamart must hold, whatever its database.
  static void ExpectPreparedDemo(TSDatamart& ADatamart) {
    ASSERT_TRUE(ADatamart.Open());
    EXPECT_TRUE(ADatamart.IsDemo);
    EXPECT_TRUE(ADatamart.PlayGround->States.Contains(TSObjectState::osPrepared));
    TSLibrary& library = *ADatamart.Library;
    for (const char16_t* fact : {demo::SalesFact, demo::BudgetFact})
      EXPECT_NE(library.Facts.FindByCode(QString::fromUtf16(fact)), nullptr) << QString::fromUtf16(fact).toStdString();
    EXPECT_NE(library.Themes.FindByCode(u"VENDITE_BUDGET"_s), nullptr);
    EXPECT_NE(ADatamart.Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s), nullptr);
    // The count of a level is shown under these captions and as a whole number.
    const auto systemObject = [&](TSSystemObjectKind AKind) { return ADatamart.SystemObjects[std::size_t(Ord(AKind))]; };
    const auto* count = dynamic_cast<TSMeasurement*>(systemObject(TSSystemObjectKind::sokCountMeasurement));
    const auto* unit = dynamic_cast<TSUnitOfMeasurement*>(systemObject(TSSystemObjectKind::sokCountUnitOfMeasurement));
    ASSERT_TRUE(count && unit);
    EXPECT_EQ(count->GetDescription().toStdString(), "Contatore");
    EXPECT_EQ(unit->GetDescription().toStdString(), "Quantità");
    EXPECT_EQ(unit->GetDisplayFormat().toStdString(), "#,##0");

    const auto hookDay = [&](const char16_t* ACode) {
      return static_cast<TSHookDay*>(library.HookDays.FindByCode(QString::fromUtf16(ACode)));
    };
    ASSERT_NE(hookDay(demo::ClosingHookDay), nullptr);
    EXPECT_EQ(hookDay(demo::ClosingHookDay)->HookDate, EncodeDate(2011, 11, 30));
    EXPECT_EQ(hookDay(demo::LastLoadHookDay)->HookDate, EncodeDate(2011, 12, 31));
    const auto* sales = static_cast<TSFamily*>(library.Families.FindByCode(QString::fromUtf16(demo::SalesFamily)));
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(int(sales->DataUpdate.DateTime), int(EncodeDate(2011, 12, 31)));

    // The calendar covers 2008 to 2012; the last year's copy serves the sales of 2011.
    const auto* days = static_cast<TSPeriodTable*>(ADatamart.Catalog->PeriodTables.FindByCode(u"CALENDARIO"_s));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->DataRange.BeginDate, EncodeDate(2008, 1, 1));
    EXPECT_EQ(days->DataRange.EndDate, EncodeDate(2012, 12, 31));
    const auto* salesTable = static_cast<TSMeasureTable*>(ADatamart.Catalog->MeasureTables.FindByCode(u"VENDITE"_s));
    ASSERT_NE(salesTable, nullptr);
    ASSERT_NE(salesTable->SpanningParams, nullptr);
    ASSERT_EQ(salesTable->SpanningParams->Spannings.Count(), 1);
    EXPECT_EQ(salesTable->SpanningParams->Spannings.GetObject(0)->DBMSTableName, u"VENDITE_2011"_s);
  }

  TSScriptedMessageUI ui;
  TSScriptedShell shell;
  TSDemoSession Demo;
};

}  // namespace

TEST_F(DemoWarehouse, AdminOpensTheDemoDatamartPrepared) {
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  TSDatawarehouse* warehouse = OpenDemo(home, QString::fromUtf16(DemoAdminUser), TSProduct::DefaultDemoAdminPassword());
  ASSERT_NE(warehouse, nullptr);
  EXPECT_EQ(warehouse->GetLoginUserKind(), TSUserKind::ukAdministrator);
  TSDatamart* datamart = Sales(warehouse);
  ASSERT_NE(datamart, nullptr);
  ExpectPreparedDemo(*datamart);
}

TEST_F(DemoWarehouse, TheSalesmanLogsInAsAUserUnderHisProfile) {
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  TSDatawarehouse* warehouse =
      OpenDemo(home, QString::fromUtf16(DemoRestrictedUser), TSProduct::DefaultDemoAdminPassword());
  ASSERT_NE(warehouse, nullptr);
  EXPECT_EQ(warehouse->GetLoginUserKind(), TSUserKind::ukUser);
  TSDatamart* datamart = Sales(warehouse);
  ASSERT_NE(datamart, nullptr);
  ASSERT_TRUE(datamart->Open());
  const TSGrant* grant = FindGrantByDatamart(warehouse->GetLoginUser()->Grants, datamart);
  ASSERT_NE(grant, nullptr);
  EXPECT_EQ(grant->ProfileCodes.Count(), 1);
  EXPECT_EQ(grant->ProfileCodes[0], u"COMMERCIALE"_s);
  EXPECT_NE(datamart->Access->Profiles.FindByCode(u"COMMERCIALE"_s), nullptr);
}

TEST_F(DemoWarehouse, AWrongPasswordDoesNotOpenTheDemo) {
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  EXPECT_EQ(OpenDemo(home, QString::fromUtf16(DemoAdminUser), u"wrong"_s), nullptr);
}

// The salesman's profile, read with the configuration before the datamart's library exists,
// finds its measures and dimensions when the datamart opens.
TEST_F(DemoWarehouse, TheSalesmanSeesNeitherCostsNorAgents) {
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  TSDatawarehouse* warehouse =
      OpenDemo(home, QString::fromUtf16(DemoRestrictedUser), TSProduct::DefaultDemoAdminPassword());
  ASSERT_NE(warehouse, nullptr);
  TSDatamart* datamart = Sales(warehouse);
  ASSERT_NE(datamart, nullptr);
  ASSERT_TRUE(datamart->Open());
  TSUser* user = warehouse->GetLoginUser();
  ASSERT_NE(user, nullptr);
  TSGrant* grant = FindGrantByDatamart(user->Grants, datamart);
  ASSERT_NE(grant, nullptr);
  ASSERT_TRUE(grant->Open());
  TSLibrary& library = *datamart->Library;
  const struct {
    TSRepositoryList& List;
    QString Code;
    bool Allowed;
  } cases[] = {
      {library.Measures, u"IMPORTO"_s, true},      {library.Measures, u"QUANTITA"_s, true},
      {library.Measures, u"COSTO"_s, false},       {library.Measures, u"MARGINE"_s, false},
      {library.Dimensions, u"CLIENTE"_s, true},    {library.Dimensions, u"AGENTE"_s, false},
  };
  for (const auto& check : cases) {
    TSRepositoryObject* object = check.List.FindByCode(check.Code);
    ASSERT_NE(object, nullptr) << check.Code.toStdString();
    EXPECT_EQ(grant->HasRightOn(object), check.Allowed) << check.Code.toStdString();
  }
}

// The twin writes the same demo into the PostgreSQL test database, holds the same rows (the
// same seed) and opens as the demo.
TEST_F(DemoWarehouse, PostgreSQLTwinHoldsTheSameRowsAndOpensAsTheDemo) {
  const TSEngineTarget& target = EngineTargets()[1];
  ASSERT_EQ(target.Name, u"PostgreSQL"_s);
  ULMARO_REQUIRE_TARGET(target);
  TSDemoHome& embedded = SQLiteHome();
  ASSERT_TRUE(embedded.Written) << embedded.Error.toStdString();
  TSDemoHome home(target.Configure);
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  TSDatabase database;
  target.Configure(database);
  const auto engine = target.Make(&database);
  ASSERT_TRUE(engine->Open()) << engine->ErrorMessage.toStdString();
  TSDatabaseTurn turn(database);
  // This test is the writer's own: it writes the rows again whatever the stamp says.
  DropDemoData(*engine);
  TSDemoTotals totals;
  ASSERT_TRUE(WriteDemoData(*engine, totals)) << engine->ErrorMessage.toStdString();
  CheckDemoData(*engine, totals);
  // The embedded database holds what the twin's writer counted.
  {
    TSDatabase file;
    ConfigureDemoSQLite(file);
    file.DatabaseName = DemoDatabasePath(embedded.Demo());
    const auto embeddedEngine = EngineTargets().first().Make(&file);
    ASSERT_TRUE(embeddedEngine->Open()) << embeddedEngine->ErrorMessage.toStdString();
    CheckDemoData(*embeddedEngine, totals);
  }

  TSDatawarehouse* warehouse = OpenDemo(home, QString::fromUtf16(DemoAdminUser), TSProduct::DefaultDemoAdminPassword());
  ASSERT_NE(warehouse, nullptr);
  TSDatamart* datamart = Sales(warehouse);
  ASSERT_NE(datamart, nullptr);
  ExpectPreparedDemo(*datamart);
  Demo.Close();
  // The rows stay for the next program, stamped as the demo's.
  EXPECT_TRUE(StampDemoData(*engine)) << engine->ErrorMessage.toStdString();
}
