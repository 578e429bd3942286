// The demo's databases around the machine's sleep: closed before it, reopened after it and
// usable again, announced by logind on a private bus; a database closed before the sleep
// stays closed; while the demo is open the program holds logind's delay lock on the sleep,
// let go once the databases are closed. On the embedded database and the PostgreSQL twin.
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include "maindemofixture.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "shell/powerevents.h"
#include "support/demosalessums.h"
#include "support/privatebus.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class PowerEventsOnTheDemo : public TSMainWindowOnTheDemoTarget {};

// The scripted logins, with the main window told of each data warehouse that opens or
// closes, as the program's own shell tells it.
class TSPowerEventsShell : public TSScriptedShell {
 public:
  explicit TSPowerEventsShell(TfrmPellam& AMain) : FMain(AMain) {}
  void UpdateDatawarehouseStatus(TSDatawarehouse* ADatawarehouse) override {
    TSScriptedShell::UpdateDatawarehouseStatus(ADatawarehouse);
    FMain.UpdateDatawarehouseStatus(ADatawarehouse);
  }

 private:
  TfrmPellam& FMain;
};

// The sales of each region, grouped by the database through its engine.
std::map<QString, double> RegionSales(TSDatabase& ADatabase) {
  TSDatabaseEngine* engine = ADatabase.DatabaseEngine();
  if (!engine) {
    ADD_FAILURE() << "no engine";
    return {};
  }
  return DemoSalesSums(*engine, u"P.\"COD_REGIONE\""_s);
}

// The same sums to the cent (a server may add in another order each time).
void ExpectSameSales(const std::map<QString, double>& AActual, const std::map<QString, double>& AExpected) {
  ASSERT_EQ(AActual.size(), AExpected.size());
  for (const auto& [region, sum] : AExpected) {
    const auto found = AActual.find(region);
    ASSERT_NE(found, AActual.end()) << region.toStdString();
    EXPECT_NEAR(found->second, sum, 0.005) << region.toStdString();
  }
}

TEST_P(PowerEventsOnTheDemo, TheDatabasesSleepAndWakeWithTheMachine) {
  Login(QString::fromUtf16(DemoAdminUser));
  ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {}));
  ASSERT_TRUE(DocumentHost().OpenDatamart(Sales()));
  TSDatabase& database = *Sales()->Database;
  ASSERT_TRUE(database.Opened());
  const std::map<QString, double> sales = RegionSales(database);
  ASSERT_GT(sales.size(), 10u);

  TSPrivateBus bus;
  ASSERT_TRUE(bus.Error.isEmpty()) << bus.Error.toStdString();
  WatchMachineSleep(Form.get(), [this] { return Form->Datawarehouses(); }, bus.Address);
  QDBusConnection logind = bus.Connect(u"logind"_s, u"org.freedesktop.login1"_s);
  ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !database.Opened(); }, 30000)) << "closed before the sleep";
  EXPECT_TRUE(Sales()->States.Contains(TSObjectState::osOpened)) << "the datamart stays open";
  ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return database.Opened(); }, 30000)) << "reopened after the wake";
  ExpectSameSales(RegionSales(database), sales);  // the woken database answers as before the sleep
}

TEST_P(PowerEventsOnTheDemo, OnlyTheDatabasesOpenBeforeTheSleepAreReopened) {
  Login(QString::fromUtf16(DemoAdminUser));
  ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {}));
  ASSERT_TRUE(DocumentHost().OpenDatamart(Sales()));
  TSDatabase& database = *Sales()->Database;
  const std::map<QString, double> sales = RegionSales(database);
  ASSERT_GT(sales.size(), 10u);
  TSPowerEvents events;
  database.Close();
  events.Suspend(Form->Datawarehouses());
  events.Resume(Form->Datawarehouses());
  EXPECT_FALSE(database.Opened());
  // A second round with the database open: closed, then open again.
  ASSERT_TRUE(database.Open());
  events.Suspend(Form->Datawarehouses());
  EXPECT_FALSE(database.Opened());
  events.Resume(Form->Datawarehouses());
  ASSERT_TRUE(database.Opened());
  ExpectSameSales(RegionSales(database), sales);
  // A wake without a sleep before it opens nothing that was closed.
  database.Close();
  events.Resume(Form->Datawarehouses());
  EXPECT_FALSE(database.Opened());
}

// The lock is taken when the demo opens, let go once the sleep closed its database (never
// before), taken again after the wake and let go when the demo closes; nothing is held while
// no data warehouse is open.
TEST_P(PowerEventsOnTheDemo, TheSleepWaitsForTheDatabasesToClose) {
  // The fixture's shell goes first: it uninstalls whichever shell is installed.
  Shell.reset();
  Shell = std::make_unique<TSPowerEventsShell>(*Form);
  TSPrivateBus bus;
  ASSERT_TRUE(bus.Error.isEmpty()) << bus.Error.toStdString();
  QDBusConnection logind = bus.Connect(u"logind"_s, u"org.freedesktop.login1"_s);
  TSLogindLocks locks;
  ASSERT_TRUE(locks.Serve(logind));
  TSMachineSleep* sleep = WatchMachineSleep(Form.get(), [this] { return Form->Datawarehouses(); }, bus.Address);
  ASSERT_TRUE(sleep->Listening());
  Login(QString::fromUtf16(DemoAdminUser));
  ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {}));
  ASSERT_TRUE(DocumentHost().OpenDatamart(Sales()));
  TSDatabase& database = *Sales()->Database;
  ASSERT_TRUE(database.Opened());
  ASSERT_TRUE(QTest::qWaitFor([&] { return locks.Held() == 1; }, 30000)) << "held while the demo is open";
  EXPECT_EQ(locks.Asked(), QStringList{u"sleep delay"_s});

  ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return locks.Held() == 0; }, 30000)) << "let go for the sleep";
  EXPECT_FALSE(database.Opened()) << "the lock went before the database closed";
  ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return locks.Held() == 1; }, 30000)) << "taken again after the wake";
  EXPECT_TRUE(database.Opened());

  Demo->Close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return locks.Held() == 0; }, 30000)) << "let go with the demo";
  EXPECT_EQ(locks.Asked(), (QStringList{u"sleep delay"_s, u"sleep delay"_s}));
}

INSTANTIATE_TEST_SUITE_P(Targets, PowerEventsOnTheDemo, testing::Values(0, 1), DemoTargetName);

}  // namespace
