// The main window during an exchange with the remote access service, which the project's
// test service holds for seconds: the window repaints, a command given meanwhile waits for
// the exchange to end, Ctrl+C breaks the select, and the window manager's close asks
// whether to stop it, and a document a second start hands over meanwhile waits for the
// exchange's end; a termination asks nothing and closes the window once the exchange is
// over; the machine's sleep and wake, announced by logind on a private bus, disconnect
// and reconnect the client, and during an exchange they wait for its end.
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>

#include "data/enginechoice.h"
#include "formats/workareafile.h"
#include "gui/producthost.h"
#include "platform/singleinstance.h"
#include "repository/remoteaccess.h"
#include "shell/antifreeze.h"
#include "shell/ddehandler.h"
#include "shell/login.h"
#include "shell/powerevents.h"
#include "shell/recentfilelist.h"
#include "shell/shellapplication.h"
#include "shellfixture.h"
#include "support/privatebus.h"
#include "support/warehouseservice.h"
#include "support/watchdog.h"
#include "support/windowsystem.h"
#include "warehousefixture.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

// Counts the paints that happen while the service holds its reply.
class TSHeldPaintCounter : public QWidget {
 public:
  explicit TSHeldPaintCounter(QWidget* AParent, const std::atomic<bool>& AHolding)
      : QWidget(AParent), FHolding(AHolding) {}
  int PaintedWhileHeld = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (FHolding) ++PaintedWhileHeld;
  }

 private:
  const std::atomic<bool>& FHolding;
};

class AntiFreezeTest : public testing::Test {
 protected:
  void SetUp() override {
    SetLoginUI(&ShellLoginUI());
    SetDataAccessUI(&ShellLoginUI());
    InstallDataAccess();
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(Fixture.Write()) << Fixture.Error.toStdString();
    auto database = std::make_unique<TSDatabase>();
    WarehouseTargets[0].Configure(*database, Fixture.Home);
    Served = std::make_unique<TSWarehouseService>(Fixture.Home, std::move(database));
    ASSERT_TRUE(Served->Error.isEmpty()) << Served->Error.toStdString();
    // Each select waits until the test releases it or the hold's time is over.
    const auto select = Served->Service.Select;
    Served->Service.Select = [this, select](const QString& ADatamart, const QString& ASelect) {
      std::unique_lock lock(HoldLock);
      Holding = true;
      Released.wait_for(lock, HoldFor, [this] { return Release; });
      Release = false;
      Holding = false;
      lock.unlock();
      return select(ADatamart, ASelect);
    };
    Served->Reach(*Datawarehouse.Connection);
    Datawarehouse.Connection->Credentials.UserCode = u"Admin"_s;
    Datawarehouse.Connection->Credentials.Password = AdminPassword;
    ASSERT_TRUE(Datawarehouse.Open()) << Ui.DialogTexts().join(u'|').toStdString();
    ASSERT_TRUE(AntiFreeze().Active());
    Sales = static_cast<TSDatamart*>(Datawarehouse.Datamarts.FindByCode(u"SALES"_s));
    ASSERT_NE(Sales, nullptr);
    ASSERT_TRUE(Sales->Open());
    Engine = Sales->Database->DatabaseEngine();
    DrainDeferredMessages();
    Ui.Dialogs.clear();
  }
  void TearDown() override {
    ReleaseHold();
    if (Sales) Sales->Close();
    Datawarehouse.Close();
    EXPECT_FALSE(AntiFreeze().Active());
    Form.reset();
    FlushDeletes();
    SetDataAccessUI(nullptr);
    SetLoginUI(nullptr);
  }

  // Runs AStep among the events the anti-freeze runs, once the service holds the reply.
  void WhenHeld(std::function<void()> AStep) {
    QMetaObject::invokeMethod(
        qApp, [this, AStep] { Holding ? AStep() : WhenHeld(AStep); }, Qt::QueuedConnection);
  }
  void ReleaseHold() {
    {
      std::lock_guard lock(HoldLock);
      Release = Holding.load();
    }
    Released.notify_all();
  }

  TSScriptedMessageUI Ui;
  QStringList Log;
  std::unique_ptr<TfrmTestPellam> Form;
  TSWarehouseFixture Fixture{WarehouseTargets[0]};
  std::unique_ptr<TSWarehouseService> Served;
  TSDatawarehouse Datawarehouse;
  TSDatamart* Sales = nullptr;
  TSDatabaseEngine* Engine = nullptr;
  std::mutex HoldLock;
  std::condition_variable Released;
  std::atomic<bool> Holding{false};
  bool Release = false;
  std::chrono::milliseconds HoldFor{2000};
};

// Held for two seconds: the window repaints meanwhile; a command on a timer (as the idle
// work and every command the window starts) runs only once the select is over, which
// returns its rows.
TEST_F(AntiFreezeTest, TheWindowRepaintsAndASecondCommandWaitsForTheExchange) {
  auto* counter = new TSHeldPaintCounter(Form.get(), Holding);
  counter->setGeometry(10, 10, 50, 50);
  counter->show();
  QCoreApplication::processEvents();
  WhenHeld([counter] { counter->update(); });
  QStringList order;
  QTimer second;
  second.setSingleShot(true);
  QObject::connect(&second, &QTimer::timeout, [&] {
    order << u"second command"_s;
    EXPECT_TRUE(Engine->ExecSelect(u"SELECT 2"_s, true));
    Engine->CloseSelect();
  });
  second.start(0);
  ASSERT_TRUE(Engine->ExecSelect(u"SELECT 1"_s, true)) << Ui.DialogTexts().join(u'|').toStdString();
  order << u"first select over"_s;
  Engine->CloseSelect();
  EXPECT_GE(counter->PaintedWhileHeld, 1);
  HoldFor = std::chrono::milliseconds(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 30000));
  EXPECT_EQ(order, (QStringList{u"first select over"_s, u"second command"_s}));
  EXPECT_TRUE(Served->Service.FrameErrors().isEmpty()) << Served->Service.FrameErrors().join(u'\n').toStdString();
}

// Ctrl+C pressed in the window while the service holds the reply ends the select at once,
// with no message, long before the reply.
TEST_F(AntiFreezeTest, CtrlCBreaksTheHeldSelect) {
  HoldFor = std::chrono::milliseconds(60000);
  QLineEdit edit(Form.get());
  edit.show();
  WhenHeld([&edit] { QTest::keyPress(&edit, Qt::Key_C, Qt::ControlModifier); });
  EXPECT_FALSE(Engine->ExecSelect(u"SELECT 1"_s, true));
  EXPECT_TRUE(Holding) << "the select ended before the service replied";
  QTest::keyRelease(&edit, Qt::Key_C, Qt::ControlModifier);
  ReleaseHold();
  DrainDeferredMessages();
  EXPECT_TRUE(Ui.Dialogs.isEmpty()) << Ui.DialogTexts().join(u'|').toStdString();
}

// Closing the window from the window manager while the reply is held asks whether to stop:
// No lets the select end with its rows and the window stays; Yes breaks it, and the window
// closes once the exchange is over.
TEST_F(AntiFreezeTest, ClosingDuringTheExchangeAsksWhetherToStopIt) {
  Ui.QueueAnswer(TSMsgAnswer::No);
  WhenHeld([this] { QueueWindowSystemClose(Form.get()); });
  EXPECT_TRUE(Engine->ExecSelect(u"SELECT 1"_s, true));
  Engine->CloseSelect();
  EXPECT_EQ(Ui.DialogTexts(), QStringList{GetEventMessage(7402)});
  EXPECT_TRUE(Form->isVisible());

  Ui.Dialogs.clear();
  HoldFor = std::chrono::milliseconds(60000);
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  WhenHeld([this] { QueueWindowSystemClose(Form.get()); });
  EXPECT_FALSE(Engine->ExecSelect(u"SELECT 1"_s, true));
  EXPECT_TRUE(Holding) << "the select ended before the service replied";
  ReleaseHold();
  EXPECT_EQ(Ui.DialogTexts(), QStringList{GetEventMessage(7402)});
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, 30000));
  EXPECT_FALSE(AntiFreeze().BreakRequested());
}

// A second start of the program hands a document over on the channel while the service
// holds the reply, and the window manager's close asks whether to stop the exchange; the
// question's own loop runs the timers, the idle turn's too. The document waits, through
// the question as well, and opens once the exchange is over.
TEST_F(AntiFreezeTest, ADocumentHandedOverDuringTheExchangeOpensAfterIt) {
  const TSWatchdog watchdog("a document handed over during an exchange");
  QTemporaryDir dir;
  const QString area = dir.filePath(u"attesa.swrk"_s);
  ASSERT_TRUE(TSWorkAreaFile().SaveToFile(area));
  DDEHandler().Clear();
  const QString channel = u"Tolvar.Velkor.AntiFreeze.%1"_s.arg(QCoreApplication::applicationPid());
  TSGuiProductHost host(channel);
  host.OnExecute = [](const QString& AText) { DDEHandler().Execute(AText); };
  ASSERT_FALSE(host.HandOverToRunningInstance());
  const auto opened = [this, &area] {
    return Form->RecentFiles().Count() > 0 && Form->RecentFiles().Path(0) == area;
  };
  // The second start writes its command line's open command, as that start's channel does.
  QProcess second;
  const auto startSecond = [&] {
    second.start(u"python3"_s, {u"-c"_s, uR"(
import socket, sys, urllib.parse
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
s.sendall(b'execute ' + urllib.parse.quote(sys.argv[2], safe='').encode() + b'\n')
s.close()
)"_s, TSSingleInstance(channel).SocketPath(), u"[open(\"%1\")]"_s.arg(area)});
  };
  std::function<void()> closeOnceHandedOver = [&] {
    if (DDEHandler().IsEmpty())
      QMetaObject::invokeMethod(qApp, closeOnceHandedOver, Qt::QueuedConnection);
    else
      QueueWindowSystemClose(Form.get());
  };
  HoldFor = std::chrono::milliseconds(60000);
  bool openedDuringExchange = false;
  Ui.QueueAnswer(TSMsgAnswer::No);
  Ui.DuringDialog = [&] {
    // The user reads the question for a while, then answers No: the select goes on.
    QTest::qWait(400);
    openedDuringExchange = opened();
    ReleaseHold();
  };
  WhenHeld([&] {
    startSecond();
    closeOnceHandedOver();
  });
  EXPECT_TRUE(Engine->ExecSelect(u"SELECT 1"_s, true)) << Ui.DialogTexts().join(u'|').toStdString();
  Engine->CloseSelect();
  Ui.DuringDialog = nullptr;
  EXPECT_EQ(Ui.DialogTexts(), QStringList{GetEventMessage(7402)});
  EXPECT_FALSE(openedDuringExchange);
  EXPECT_FALSE(opened());
  EXPECT_TRUE(QTest::qWaitFor(opened, 30000));
  EXPECT_TRUE(DDEHandler().IsEmpty());
  second.waitForFinished(10000);
}

// The system asks the program to end while the reply is held: nobody is asked anything, the
// select ends with its rows, and the window closes once the exchange is over.
TEST_F(AntiFreezeTest, ATerminationDuringTheExchangeAsksNothingAndClosesAfterIt) {
  const TSWatchdog watchdog("the termination during an exchange");
  TSTerminationWatcher watcher;
  WhenHeld([] { std::raise(SIGTERM); });
  EXPECT_TRUE(Engine->ExecSelect(u"SELECT 1"_s, true)) << Ui.DialogTexts().join(u'|').toStdString();
  Engine->CloseSelect();
  EXPECT_TRUE(watcher.Requested());
  EXPECT_TRUE(Form->isVisible()) << "closed during the exchange";
  EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, 30000));
  EXPECT_TRUE(Ui.Dialogs.isEmpty()) << Ui.DialogTexts().join(u'|').toStdString();
}

// The machine sleeps and wakes, announced by logind: the client says goodbye to the service
// before the sleep and logs in again after it, where a select answers as before. Announced
// while the service holds a reply, the sleep waits for the exchange, which ends with its
// rows.
TEST_F(AntiFreezeTest, TheClientDisconnectsForTheSleepAndReconnectsAfterIt) {
  const TSWatchdog watchdog("the sleep and the wake of a client in socket mode");
  TSPrivateBus bus;
  ASSERT_TRUE(bus.Error.isEmpty()) << bus.Error.toStdString();
  TSMachineSleep* sleep = WatchMachineSleep(Form.get(), [this] { return QList<TSDatawarehouse*>{&Datawarehouse}; }, bus.Address);
  ASSERT_TRUE(sleep->Listening());
  QDBusConnection logind = bus.Connect(u"logind"_s, u"org.freedesktop.login1"_s);
  TSAgentClient* client = Datawarehouse.Connection->RemoteAccessClient();
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->Connected());
  for (const bool duringExchange : {false, true}) {
    SCOPED_TRACE(duringExchange ? "during an exchange" : "between exchanges");
    if (duringExchange) {
      HoldFor = std::chrono::milliseconds(60000);
      // The reply is held until the announcement waits for the exchange's end.
      std::function<void()> releaseOnceDeferred = [&] {
        if (sleep->Deferred())
          ReleaseHold();
        else
          QMetaObject::invokeMethod(qApp, releaseOnceDeferred, Qt::QueuedConnection);
      };
      WhenHeld([&] {
        ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, true));
        releaseOnceDeferred();
      });
      ASSERT_TRUE(Engine->ExecSelect(u"SELECT 1"_s, true)) << Ui.DialogTexts().join(u'|').toStdString();
      Engine->CloseSelect();
      EXPECT_TRUE(client->Connected()) << "disconnected during the exchange";
    } else {
      ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, true));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->Connected(); }, 30000)) << "disconnected before the sleep";
    ASSERT_TRUE(TSPrivateBus::AnnounceSleep(logind, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->Connected(); }, 30000)) << "connected again after the wake";
    HoldFor = std::chrono::milliseconds(0);
    EXPECT_TRUE(Engine->ExecSelect(u"SELECT 1"_s, true)) << Ui.DialogTexts().join(u'|').toStdString();
    Engine->CloseSelect();
  }
  EXPECT_TRUE(Ui.Dialogs.isEmpty()) << Ui.DialogTexts().join(u'|').toStdString();
  EXPECT_TRUE(Served->Service.FrameErrors().isEmpty()) << Served->Service.FrameErrors().join(u'\n').toStdString();
}

}  // namespace
