// The machine's sleep as logind announces it, on a private bus: before the sleep and after
// the wake the watcher calls its owner; the same signal from anyone but logind is ignored,
// and without a bus nothing is announced.
#include <QTest>

#include <gtest/gtest.h>

#include "platform/sleepwatcher.h"
#include "support/privatebus.h"

namespace {

using ulmaro::test::TSPrivateBus;

TEST(SleepWatcher, AnnouncesTheSleepAndTheWakeLogindSends) {
  TSPrivateBus bus;
  ASSERT_TRUE(bus.Error.isEmpty()) << bus.Error.toStdString();
  TSSleepWatcher watcher(nullptr, bus.Address);
  ASSERT_TRUE(watcher.Listening());
  QList<bool> announced;
  watcher.OnPrepareForSleep = [&](bool ASleeping) { announced << ASleeping; };

  // Someone else's signal of the same name counts for nothing.
  QDBusConnection stranger = bus.Connect(QStringLiteral("stranger"));
  ASSERT_TRUE(TSPrivateBus::AnnounceSleep(stranger, true));
  QDBusConnection logind = bus.Connect(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"));
  ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.isEmpty(); }, 30000));
  ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return announced.size() >= 2; }, 30000));
  EXPECT_EQ(announced, (QList<bool>{true, false}));
}

TEST(SleepWatcher, WithoutABusNothingIsAnnounced) {
  TSSleepWatcher watcher(nullptr, QStringLiteral("unix:path=/nonexistent/bus"));
  EXPECT_FALSE(watcher.Listening());
}

}  // namespace
