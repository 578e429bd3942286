// The demo's databases around the machine's sleep: closed before it, reopened after it and
// usable again, announced by logind on a private bus; a database closed before the sleep
// stays closed.
#include <QTest>

#include <gtest/gtest.h>

#include "maindemofixture.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "shell/powerevents.h"
#include "support/privatebus.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class PowerEventsOnTheDemo : public TSMainWindowOnTheDemo {};

// The number of regions, read through the database's engine.
int RegionCount(TSDatabase& ADatabase) {
  TSDatabaseEngine* engine = ADatabase.DatabaseEngine();
  if (!engine || !engine->ExecSelect(u"select count(*) from \"REGIONI\""_s, false)) return -1;
  bool isNull = false;
  const int count = engine->Eof ? -1 : int(engine->GetDouble(0, isNull, false));
  engine->CloseSelect();
  return count;
}

TEST_F(PowerEventsOnTheDemo, TheDatabasesSleepAndWakeWithTheMachine) {
  Login(QString::fromUtf16(DemoAdminUser));
  ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {}));
  ASSERT_TRUE(DocumentHost().OpenDatamart(Sales()));
  TSDatabase& database = *Sales()->Database;
  ASSERT_TRUE(database.Opened());
  const int regions = RegionCount(database);
  ASSERT_GT(regions, 0);

  TSPrivateBus bus;
  ASSERT_TRUE(bus.Error.isEmpty()) << bus.Error.toStdString();
  WatchMachineSleep(Form.get(), [this] { return Form->Datawarehouses(); }, bus.Address);
  QDBusConnection logind = bus.Connect(u"logind"_s, u"org.freedesktop.login1"_s);
  ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !database.Opened(); }, 30000)) << "closed before the sleep";
  EXPECT_TRUE(Sales()->States.Contains(TSObjectState::osOpened)) << "the datamart stays open";
  ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return database.Opened(); }, 30000)) << "reopened after the wake";
  EXPECT_EQ(RegionCount(database), regions);
}

TEST_F(PowerEventsOnTheDemo, OnlyTheDatabasesOpenBeforeTheSleepAreReopened) {
  Login(QString::fromUtf16(DemoAdminUser));
  ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {}));
  ASSERT_TRUE(DocumentHost().OpenDatamart(Sales()));
  TSDatabase& database = *Sales()->Database;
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
  EXPECT_TRUE(database.Opened());
  // A wake without a sleep before it opens nothing that was closed.
  database.Close();
  events.Resume(Form->Datawarehouses());
  EXPECT_FALSE(database.Opened());
}

}  // namespace
