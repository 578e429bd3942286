// Documents handed over by other starts of the program: the open commands and their queue,
// the batch the main window opens when idle, and a second start of the program itself
// handing over the documents of its command line.
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QMimeData>
#include <QUrl>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "foundation/messages.h"
#include "formats/workareafile.h"
#include "gui/producthost.h"
#include "platform/singleinstance.h"
#include "shell/ddehandler.h"
#include "shell/recentfilelist.h"
#include "shell/requestlog.h"
#include "query/task.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;

TEST(DDEHandler, SplitsExecuteTextsAndTakesThePathsOfOpenCommands) {
  const struct {
    QString Text;
    QStringList Commands;
    QStringList Paths;
  } cases[] = {
      {R"([open("/a.sqry")][OPEN("/b.spkg")][Open("/c.swrk")])",
       {R"([open("/a.sqry")])", R"([OPEN("/b.spkg")])", R"([Open("/c.swrk")])"},
       {"/a.sqry", "/b.spkg", "/c.swrk"}},
      // Another verb, and an open command without a quote, open nothing.
      {R"([print("/a.sqry")][open(/b.sqry)])", {R"([print("/a.sqry")])", "[open(/b.sqry)]"}, {}},
      // Without its closing quote the rest of the command is the path.
      {R"([open("/a b.sqry)])", {R"([open("/a b.sqry)])"}, {"/a b.sqry)]"}},
      // Blanks around a command that is followed by another are trimmed.
      {R"(  [open("/x.sqry")]  ][open("/y.sqry")])", {R"([open("/x.sqry")]  ])", R"([open("/y.sqry")])"},
       {"/x.sqry", "/y.sqry"}},
  };
  for (const auto& c : cases) {
    TDDEHandler handler;
    int queued = 0;
    handler.OnQueued = [&] { ++queued; };
    handler.Execute(c.Text);
    EXPECT_EQ(handler.Queue(), c.Commands) << c.Text.toStdString();
    EXPECT_EQ(handler.OpenPaths(handler.Queue().size()), c.Paths) << c.Text.toStdString();
    EXPECT_EQ(queued, 1);
  }
  TDDEHandler handler;
  handler.Execute(R"([open("/1")][open("/2")][open("/3")])");
  EXPECT_EQ(handler.OpenPaths(2), QStringList({"/1", "/2"}));
  handler.Remove(2);
  EXPECT_EQ(handler.Queue(), QStringList({R"([open("/3")])"}));
}

// Open commands as another start hands them over.
QString OpenCommand(const QString& APath) { return QStringLiteral("[open(\"%1\")]").arg(APath); }

class HandOver : public testing::Test {
 protected:
  void SetUp() override {
    DDEHandler().Clear();
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Form->UserPrefs().FilePrefs.Options.Exclude(TSFilePrefsOption::fpoIgnoreCustomFileOpenMode);
  }
  void TearDown() override {
    Form.reset();
    FlushDeletes();
    EXPECT_TRUE(DDEHandler().IsEmpty());  // the window takes what was left with it
  }
  // An empty work area: it opens without a window and enters the recent files.
  QString WorkArea(const QString& AName) {
    const QString path = Dir.filePath(AName + QStringLiteral(".swrk"));
    TSWorkAreaFile area;
    EXPECT_TRUE(area.SaveToFile(path));
    return path;
  }
  QStringList RecentPaths() const {
    QStringList paths;
    for (int i = 0; i < Form->RecentFiles().Count(); ++i) paths << Form->RecentFiles().Path(i);
    return paths;
  }
  QStringList DialogTexts() {
    DrainDeferredMessages();
    return Ui.DialogTexts();
  }

  TSScriptedMessageUI Ui;
  QStringList Log;
  QTemporaryDir Dir;
  std::unique_ptr<TfrmTestPellam> Form;
};

TEST_F(HandOver, QueuedDocumentsOpenInOneBatchWhenIdleAndAFailureStopsTheRest) {
  const QString first = WorkArea("primo"), second = WorkArea("secondo"), after = WorkArea("dopo");
  const QString text = Dir.filePath("note.txt");
  DDEHandler().Execute(OpenCommand(first) + OpenCommand(second));
  DDEHandler().Execute(QStringLiteral("[close()]") + OpenCommand(text) + OpenCommand(after));
  // Accepted at once, opened later.
  EXPECT_TRUE(RecentPaths().isEmpty());
  QTRY_VERIFY(DDEHandler().IsEmpty());
  EXPECT_EQ(RecentPaths(), QStringList({second, first}));
  // The file of no document kind is named, and the batch stops there.
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9371, {text})}));
  QTest::qWait(20);
  EXPECT_FALSE(RecentPaths().contains(after));
}

TEST_F(HandOver, CommandsArrivingDuringABatchWaitForTheNextOne) {
  // An open and modified document: handing its path over again asks whether to reload it,
  // and while the question is open another start hands over one more document.
  const QString query = Dir.filePath("vendite.sqry");
  auto* window = new TfrmTestCustom(std::make_unique<TSTestDocument>("Vendite", query, true));
  ASSERT_TRUE(window->Open());
  Form->ShowCustomForm(window, false, {}, Qt::WindowNoState);
  const QString late = WorkArea("tardi");
  Ui.QueueAnswer(TSMsgAnswer::No);
  Ui.DuringDialog = [&] {
    Ui.DuringDialog = nullptr;
    DDEHandler().Execute(OpenCommand(late));
  };
  DDEHandler().Execute(OpenCommand(query));
  QTRY_VERIFY(RecentPaths().contains(late));
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(7111, {"vendite.sqry"})}));
  EXPECT_TRUE(DDEHandler().IsEmpty());
}

TEST_F(HandOver, NothingOpensWhileADatawarehouseIsBeingOpened) {
  TSDatawarehouse* warehouse = Form->TestRepository().AddDatawarehouse();
  Form->UpdateDatawarehouses();
  // Its login is showing.
  warehouse->States.Include(TSObjectState::osOpening);
  const QString area = WorkArea("attesa");
  DDEHandler().Execute(OpenCommand(area));
  QTest::qWait(300);
  EXPECT_TRUE(RecentPaths().isEmpty());
  EXPECT_FALSE(DDEHandler().IsEmpty());
  warehouse->States.Exclude(TSObjectState::osOpening);
  QTRY_COMPARE(RecentPaths(), QStringList({area}));
}

// XML open requests handed over as copy-data: one whose root is no query request, and one
// that is not XML at all.
const QString NotAQueryRequest = QStringLiteral(R"(<?xml version="1.0"?><request name="altro" password="segreta"/>)");
const QString NotXML = QStringLiteral("<request name=\"tolvar.query\" password=\"segreta\">");

TEST(RequestLog, EntriesAreNewestFirstMaskedAndKeptToTheLastHundred) {
  TSRequestLog log;
  const QDateTime when(QDate(2011, 12, 31), QTime(10, 20, 30));
  EXPECT_TRUE(log.Add(R"(<r name="tolvar.query"><u code="Admin" Password="x1"/><p password="x2">t</p></r>)", when));
  EXPECT_FALSE(log.Add(NotXML, when));
  ASSERT_EQ(log.Entries().size(), 2);
  // The malformed text is recorded without the text.
  EXPECT_TRUE(log.Entries()[0].endsWith(QStringLiteral("10:20:30\r\n")));
  const QString first = log.Entries()[1];
  EXPECT_TRUE(first.contains(QStringLiteral("10:20:30\r\n")));
  EXPECT_FALSE(first.contains(QStringLiteral("x1")));
  EXPECT_FALSE(first.contains(QStringLiteral("x2")));
  EXPECT_EQ(first.count(QStringLiteral("********")), 2);
  EXPECT_TRUE(first.contains(QStringLiteral("\n    <u code=\"Admin\""))) << first.toStdString();
  for (int i = 0; i < 150; ++i) log.Add(QStringLiteral("<n i=\"%1\"/>").arg(i), when);
  ASSERT_EQ(log.Entries().size(), TSRequestLog::MaxEntries);
  EXPECT_TRUE(log.Entries().first().contains(QStringLiteral("i=\"149\"")));
  EXPECT_TRUE(log.Entries().last().contains(QStringLiteral("i=\"50\"")));
}

TEST_F(HandOver, CopyDataRequestsAreLoggedQueuedOrOpenedAtOnce) {
  RequestLog().Clear();
  // Deferred: queued, answered 0, opened one per idle turn in arrival order.
  EXPECT_EQ(Form->CopyDataRequest(0, NotAQueryRequest), 0);
  EXPECT_EQ(Form->CopyDataRequest(0, NotAQueryRequest + QStringLiteral("<!-- 2 -->")), 0);
  EXPECT_EQ(Form->XMLOpenQueue().size(), 2);
  EXPECT_TRUE(DialogTexts().isEmpty());
  Form->IdleUpdate();
  EXPECT_EQ(Form->XMLOpenQueue().size(), 1);
  EXPECT_EQ(Form->XMLOpenQueue()[0], NotAQueryRequest + QStringLiteral("<!-- 2 -->"));
  Form->IdleUpdate();
  EXPECT_TRUE(Form->XMLOpenQueue().isEmpty());
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9180), GetEventMessage(9180)}));
  // Immediate: the failure answers -1.
  Ui.Dialogs.clear();
  EXPECT_EQ(Form->CopyDataRequest(1, NotAQueryRequest), -1);
  EXPECT_EQ(DialogTexts(), QStringList{GetEventMessage(9180)});
  // Not XML: 9180 for either kind, nothing queued; -1 for the immediate one.
  Ui.Dialogs.clear();
  EXPECT_EQ(Form->CopyDataRequest(0, NotXML), 0);
  EXPECT_EQ(Form->CopyDataRequest(1, NotXML), -1);
  EXPECT_TRUE(Form->XMLOpenQueue().isEmpty());
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9180), GetEventMessage(9180)}));
  // Every request is logged, and the log shows its command in the Tools menu.
  EXPECT_EQ(RequestLog().Entries().size(), 5);
  for (const QString& entry : RequestLog().Entries()) EXPECT_FALSE(entry.contains(QStringLiteral("segreta")));
  Form->UpdateBar();
  EXPECT_TRUE(Form->CommandStates().value(QStringLiteral("mniTLDriverLog")).ShownInMenus);
  RequestLog().Clear();
}

TEST_F(HandOver, QueuedRequestsWaitWhileADatawarehouseOpensOrATaskRuns) {
  RequestLog().Clear();
  TSDatawarehouse* warehouse = Form->TestRepository().AddDatawarehouse();
  Form->UpdateDatawarehouses();
  warehouse->States.Include(TSObjectState::osOpening);
  Form->CopyDataRequest(0, NotAQueryRequest);
  Form->IdleUpdate();
  EXPECT_EQ(Form->XMLOpenQueue().size(), 1);
  warehouse->States.Exclude(TSObjectState::osOpening);
  QTRY_VERIFY(Form->XMLOpenQueue().isEmpty());
  // A running task holds them back too, and they open once it ends.
  struct TSIdleSink : TSTaskSink {
    void BeginProgress(int, int, int, int) override {}
    void ShowProgress(int) override {}
    int ProgressPosition() const override { return 0; }
    void UpdateProgressMax(int, int) override {}
    void EndProgress() override {}
    bool TakeAbortRequest() override { return false; }
  } sink;
  SetTaskSink(&sink);
  Form->CopyDataRequest(0, NotAQueryRequest);
  QTest::qWait(300);
  EXPECT_EQ(Form->XMLOpenQueue().size(), 1);
  SetTaskSink(nullptr);
  QTRY_VERIFY(Form->XMLOpenQueue().isEmpty());
  RequestLog().Clear();
}

TEST_F(HandOver, DroppedFilesOpenOnlyDocumentKinds) {
  const QString area = WorkArea("trascinata");
  const QString text = Dir.filePath("note.txt");
  QFile(text).open(QIODevice::WriteOnly);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(area), QUrl(QStringLiteral("https://example.org/a.swrk"))});
  EXPECT_TRUE(Form->DropFiles(&data));
  EXPECT_EQ(RecentPaths(), QStringList({area}));
  EXPECT_TRUE(DialogTexts().isEmpty());
  // Nothing of a document kind: the drop is not taken.
  QMimeData other;
  other.setUrls({QUrl::fromLocalFile(text)});
  EXPECT_FALSE(Form->DropFiles(&other));
  EXPECT_EQ(RecentPaths(), QStringList({area}));
}

// A client of another program on the channel's socket, as the README tells outside senders
// to write one: each request a line, the immediate one answered on the same connection.
TEST(HandOverChannel, AnOutsideClientGetsTheAnswersOfItsRequests) {
  const QString channel = QStringLiteral("Tolvar.Velkor.Test.%1").arg(QCoreApplication::applicationPid());
  TSGuiProductHost host(channel);
  QList<QPair<int, QString>> seen;
  host.OnCopyData = [&](int AKind, const QString& AText) {
    seen.append({AKind, AText});
    return AKind == 1 ? -1 : 0;
  };
  ASSERT_FALSE(host.HandOverToRunningInstance());
  const QString socket = TSSingleInstance(channel).SocketPath();
  // A request longer than the other commands' lines.
  const QString big = QStringLiteral("<request name=\"tolvar.query\">") + QString(40000, u'x') + QStringLiteral("</request>");
  QProcess client;
  client.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import socket, sys, urllib.parse
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
f = s.makefile('rwb')
for kind, text in (('0', sys.argv[2]), ('1', '<altro/>')):
    f.write(b'copydata' + kind.encode() + b' ' + urllib.parse.quote(text, safe='').encode() + b'\n')
    f.flush()
    print(f.readline().decode().strip())
)"), socket, big});
  ASSERT_TRUE(client.waitForStarted());
  QElapsedTimer waited;
  waited.start();
  while (client.state() != QProcess::NotRunning && waited.elapsed() < 10000) QTest::qWait(20);
  EXPECT_EQ(QString::fromUtf8(client.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            QStringList({QStringLiteral("0"), QStringLiteral("-1")}))
      << client.readAllStandardError().toStdString();
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0], qMakePair(0, big));
  EXPECT_EQ(seen[1], qMakePair(1, QStringLiteral("<altro/>")));
}

// Sees the running instance's end of a connection being freed: its socket gets its
// deferred deletion, which the client's own socket never gets here.
class TSServedSocketWatch : public QObject {
 public:
  explicit TSServedSocketWatch(const QLocalSocket* AClient) : FClient(AClient) { qApp->installEventFilter(this); }
  bool Freed = false;

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::DeferredDelete && AObject != FClient && qobject_cast<QLocalSocket*>(AObject))
      Freed = true;
    return false;
  }

 private:
  const QLocalSocket* FClient;
};

// The main window answering the channel's copy-data requests, as the program wires it; a
// client of another program on the socket.
class HandOverAnswers : public testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Host.OnCopyData = [this](int AKind, const QString& AText) { return Form->CopyDataRequest(AKind, AText); };
    ASSERT_FALSE(Host.HandOverToRunningInstance());
  }
  void TearDown() override {
    Ui.DuringDialog = nullptr;
    Form.reset();
    FlushDeletes();
  }
  void Connect(QLocalSocket& AClient) const {
    AClient.connectToServer(TSSingleInstance(Channel).SocketPath());
    ASSERT_TRUE(AClient.waitForConnected(3000));
  }
  static void Send(QLocalSocket& AClient, const QString& ACommand, const QString& AText = {}) {
    AClient.write(TSSingleInstance::EncodeRequest({ACommand, AText}));
    AClient.flush();
  }

  const QString Channel = QStringLiteral("Tolvar.Velkor.Answers.%1").arg(QCoreApplication::applicationPid());
  TSScriptedMessageUI Ui;
  QStringList Log;
  std::unique_ptr<TfrmTestPellam> Form;
  TSGuiProductHost Host{Channel};
};

// A text that is no XML, handed over for the queue or to be opened at once: while its
// message (9180) is open the client goes away, and the running instance frees its end of
// the connection. Once the message is answered the answer is dropped, and the channel
// serves the next client.
TEST_F(HandOverAnswers, AnAnswerForAClientThatWentIsDropped) {
  for (const int kind : {0, 1}) {
    QLocalSocket client;
    Connect(client);
    TSServedSocketWatch watch(&client);
    int shown = 0;
    Ui.DuringDialog = [&] {
      ++shown;
      client.abort();
      QTRY_VERIFY(watch.Freed);
    };
    Send(client, QStringLiteral("copydata%1").arg(kind), QStringLiteral("non è XML"));
    QTRY_COMPARE(shown, 1);
    Ui.DuringDialog = nullptr;
    EXPECT_EQ(Ui.TakeShownTexts(), QStringList({SplitMessageMarkup(GetEventMessage(9180)).Text})) << kind;
    QLocalSocket next;
    Connect(next);
    Send(next, TSSingleInstance::BringToFrontCommand());
    QTRY_VERIFY(next.canReadLine());
    EXPECT_EQ(next.readLine(), "ok\n");
  }
}

// A request whose message the user answers only after the time a silent connection is
// given: its line came whole, so the answer still goes back on the connection, which then
// serves the client's next line.
TEST_F(HandOverAnswers, AnAnswerGivenAfterALongQuestionReachesTheClient) {
  QLocalSocket client;
  Connect(client);
  int shown = 0;
  Ui.DuringDialog = [&] {
    ++shown;
    QTest::qWait(TSSingleInstance::ConnectionTimeoutMs + 1000);
  };
  Send(client, QStringLiteral("copydata1"), QStringLiteral("non è XML"));
  QTRY_VERIFY_WITH_TIMEOUT(client.canReadLine() || client.state() != QLocalSocket::ConnectedState,
                           TSSingleInstance::ConnectionTimeoutMs + 10000);
  Ui.DuringDialog = nullptr;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Ui.TakeShownTexts(), QStringList({SplitMessageMarkup(GetEventMessage(9180)).Text}));
  ASSERT_TRUE(client.canReadLine()) << "the connection was cut before the answer";
  EXPECT_EQ(client.readLine(), "-1\n");
  Send(client, TSSingleInstance::BringToFrontCommand());
  QTRY_VERIFY(client.canReadLine());
  EXPECT_EQ(client.readLine(), "ok\n");
}

// A data warehouse that opens without files behind it.
class TSHandoverDatawarehouse : public TSDatawarehouse {
 protected:
  bool InternalOpen() override { return true; }
};

TEST(HandOverStartUp, DocumentsHandedOverAtTheStartKeepTheOnlyDatawarehouseClosed) {
  TSScriptedMessageUI ui;
  QStringList log;
  DDEHandler().Clear();
  // The command line of this start, queued before the main window exists.
  DDEHandler().Execute(OpenCommand(QStringLiteral("/non/esiste.sqry")));
  TfrmTestPellam form(&log);
  auto* warehouse = form.TestRepository().AddDatawarehouse<TSHandoverDatawarehouse>();
  ASSERT_TRUE(form.Init());
  ASSERT_TRUE(form.Open());
  EXPECT_FALSE(warehouse->States.Contains(TSObjectState::osOpened));
  QTRY_VERIFY(DDEHandler().IsEmpty());
}

TEST(HandOverProgram, ASecondStartHandsOverTheDocumentsOfItsCommandLine) {
  TSScriptedMessageUI ui;
  QStringList log;
  DDEHandler().Clear();
  TSGuiProductHost host;
  host.OnExecute = [](const QString& AText) { DDEHandler().Execute(AText); };
  TSProduct product(&host);
  product.Init();
  ASSERT_NE(product.LocaleID(), 0);  // the first start
  TfrmTestPellam form(&log);
  host.SetMainForm(&form);
  ASSERT_TRUE(form.Init());
  form.showMinimized();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("lavoro"));
  TSWorkAreaFile area;
  ASSERT_TRUE(area.SaveToFile(dir.filePath("lavoro/area.swrk")));

  // The second start is given a path relative to its own working folder.
  QProcess second;
  second.setWorkingDirectory(dir.filePath("lavoro"));
  second.start(QStringLiteral(ULMARO_PROGRAM_PATH), {QStringLiteral("area.swrk")});
  QElapsedTimer timer;
  timer.start();
  // This process must serve its channel while the other start hands over.
  while (second.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    second.waitForFinished(10);
  }
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  QTRY_VERIFY(!form.isMinimized());
  QTRY_COMPARE(form.RecentFiles().Count(), 1);
  EXPECT_EQ(form.RecentFiles().Path(0), QDir(dir.path()).canonicalPath() + QStringLiteral("/lavoro/area.swrk"));

  // What no start of the program sends is ignored and logged with its number.
  TSSingleInstance probe;
  QLocalSocket socket;
  socket.connectToServer(probe.SocketPath());
  ASSERT_TRUE(socket.waitForConnected(3000));
  socket.write("shutdown now\n");
  socket.flush();
  QTRY_COMPARE(host.Log().size(), 1);
  EXPECT_EQ(host.Log()[0], QStringLiteral("9185 ") + GetEventMessage(9185, {"shutdown"}));
  EXPECT_TRUE(DDEHandler().IsEmpty());
  host.SetMainForm(nullptr);
}

}  // namespace
