// Ctrl+C held in a program window on a real X display reaches the break watcher's thread
// while the GUI thread is busy: the shell reads the keyboard from the X server, not from
// key events that a blocked GUI thread never delivers. Pressed briefly in the program itself
// while a query runs its select, Ctrl+C or Esc breaks the select, the run says so, and the
// window comes back.
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/datetime.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/scenery.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "shellfixture.h"
#include "support/demohome.h"
#include "support/scriptedui.h"
#include "support/templatequery.h"
#include "support/xvfb.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

QString NextHolderLine(QProcess& AProcess, int ATimeoutMSecs) {
  while (!AProcess.canReadLine())
    if (!AProcess.waitForReadyRead(ATimeoutMSecs)) return {};
  return QString::fromUtf8(AProcess.readLine()).trimmed();
}

TEST(BreakKey, CtrlCHeldInTheProgramsWindowWhileItsGuiThreadIsBusy) {
  TSXvfb xvfb;
  if (!xvfb.Missing.isEmpty()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << xvfb.Missing.toStdString();
    GTEST_SKIP() << xvfb.Missing.toStdString();
  }
  struct TSCase {
    const char* Keys;
    bool Pressed;
  };
  // Held for half a second: a tap could fall between two polls.
  for (const TSCase c : {TSCase{"ctrl+c", true}, TSCase{"Escape", true}, TSCase{"c", false}}) {
    SCOPED_TRACE(c.Keys);
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, xvfb.Display);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    holder.setProcessEnvironment(environment);
    holder.start(QStringLiteral(BREAKKEY_HOLDER_PATH), {u"1500"_s});
    ASSERT_EQ(NextHolderLine(holder, 20000), u"ready"_s) << holder.readAllStandardError().toStdString();
    ASSERT_TRUE(xvfb.XDoTool({u"keydown"_s, QString::fromLatin1(c.Keys), u"sleep"_s, u"0.5"_s, u"keyup"_s,
                              QString::fromLatin1(c.Keys)}));
    EXPECT_EQ(NextHolderLine(holder, 20000), c.Pressed ? u"pressed"_s : u"not pressed"_s);
    holder.waitForFinished(10000);
  }
}

}  // namespace

namespace {

// A query document of the demo in AHome: sales by region in 2011, written by Admin.
bool WriteSalesByRegionQuery(const QString& AHome, const QString& APath) {
  InstallKernelObjectModel();
  InstallDisplays();
  TSDemoSession demo;
  TSDatamart* datamart = demo.OpenDatamart(AHome);
  if (!datamart) return false;
  TSQueryFile author;
  auto* tpl =
      static_cast<TSKernelObject*>(datamart->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE")));
  ForgetStoredQuery(tpl);
  if (!author.LoadFromKernelObject(tpl)) return false;
  TSRequest& request = *author.GetQuery()->Request;
  request.LevelEntities.Add(datamart->Library->Dimensions.FindByCode(QStringLiteral("REGIONE")));
  request.QuantityEntities.Add(datamart->Library->Measures.FindByCode(QStringLiteral("IMPORTO")));
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
  const bool saved = author.SaveToFile(APath);
  author.Close();
  return saved;
}

// Every sales table of the demo's embedded database becomes a view that repeats each row a
// thousand times, so that a select over it runs for minutes unless it is broken.
bool SlowDownSales(const QString& ADatabase) {
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for table in ('VENDITE', 'VENDITE_2011'):
    db.execute(f'ALTER TABLE {table} RENAME TO {table}_DATI')
    db.execute(f'CREATE VIEW {table} AS SELECT d.* FROM {table}_DATI d, '
               '(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) SELECT i FROM n)')
db.commit()
)"), ADatabase});
  return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// The program's windows on the display, by X window id and title.
QStringList VisibleWindows(const TSXvfb& AXvfb) {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"DISPLAY"_s, AXvfb.Display);
  tool.setProcessEnvironment(environment);
  tool.start(u"sh"_s, {u"-c"_s, u"for w in $(xdotool search --onlyvisible --name .); do "
                                 "echo \"$w $(xdotool getwindowname $w)\"; done | sort"_s});
  tool.waitForFinished(10000);
  return QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Waits until a window whose title holds ATitle is shown; its id, or empty.
QString WaitForWindow(const TSXvfb& AXvfb, const QString& ATitle, int ATimeoutMSecs) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < ATimeoutMSecs) {
    for (const QString& line : VisibleWindows(AXvfb))
      if (line.contains(ATitle)) return line.section(u' ', 0, 0);
    QThread::msleep(200);
  }
  return {};
}

// How long the program's GUI thread takes to answer a request on its single-instance
// channel (to come to the front), in milliseconds; -1 when it does not within AWaitMSecs.
// The channel is served by the event loop, so a GUI thread held by a select answers nothing.
class TSResponsivenessProbe {
 public:
  explicit TSResponsivenessProbe(const QString& ASocketPath) {
    FSocket.connectToServer(ASocketPath);
    if (FSocket.waitForConnected(5000)) {
      FSocket.write("3024\n");
      FSocket.flush();
    }
    FSent.start();
  }
  qint64 Answered(int AWaitMSecs) {
    while (!FSocket.canReadLine() && FSent.elapsed() < AWaitMSecs)
      if (!FSocket.waitForReadyRead(50) && FSocket.state() != QLocalSocket::ConnectedState) return -1;
    return FSocket.canReadLine() && FSocket.readLine() == "ok\n" ? FSent.elapsed() : -1;
  }

 private:
  QLocalSocket FSocket;
  QElapsedTimer FSent;
};

// The program runs its query's select, and AKeys pressed briefly in its window break it.
void ExpectAShortPressToBreakTheSelect(const QString& AKeys) {
  TSXvfb xvfb;
  if (!xvfb.Missing.isEmpty()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << xvfb.Missing.toStdString();
    GTEST_SKIP() << xvfb.Missing.toStdString();
  }
  TSScriptedMessageUI ui;
  // The program's folder as the build leaves it, with the demo beside it, and a query on it.
  QTemporaryDir home, config, runtime;
  ASSERT_TRUE(CopyFolderTree(QStringLiteral(ULMARO_DEMO_FOLDER), home.filePath(u"Demo"_s)));
  const QString query = home.filePath(u"regioni.sqry"_s);
  ASSERT_TRUE(WriteSalesByRegionQuery(home.path(), query));
  ASSERT_TRUE(SlowDownSales(home.filePath(u"Demo/Data/Demo.db"_s)));
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"DISPLAY"_s, xvfb.Display);
  environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
  environment.insert(u"ULMARO_HOME"_s, home.path());
  environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
  environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
  // The display libraries keep buffers to the end; they are not ours to free.
  environment.insert(u"ASAN_OPTIONS"_s, environment.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QStringLiteral(ULMARO_PROGRAM_PATH), {query});
  ASSERT_TRUE(program.waitForStarted());
  const auto stop = qScopeGuard([&] {
    if (program.state() == QProcess::NotRunning) return;
    program.kill();
    program.waitForFinished(10000);
  });

  // The document opens its data warehouse through the demo's proposed login.
  const QString login = WaitForWindow(xvfb, u"Login a Demo"_s, 60000);
  ASSERT_FALSE(login.isEmpty()) << VisibleWindows(xvfb).join(u" | "_s).toStdString();
  ASSERT_TRUE(xvfb.XDoTool({u"windowfocus"_s, u"--sync"_s, login, u"key"_s, u"Return"_s}));
  const QString main = WaitForWindow(xvfb, u"regioni"_s, 60000);
  ASSERT_FALSE(main.isEmpty()) << VisibleWindows(xvfb).join(u" | "_s).toStdString();
  const QString channel = runtime.filePath(u"Tolvar/Tolvar.Velkor"_s);
  ASSERT_GE(TSResponsivenessProbe(channel).Answered(30000), 0);
  const QStringList before = VisibleWindows(xvfb);

  // "Esegui": the query runs its select, which holds the GUI thread.
  ASSERT_TRUE(xvfb.XDoTool({u"windowfocus"_s, u"--sync"_s, main, u"key"_s, u"F12"_s}));
  QThread::msleep(1000);
  TSResponsivenessProbe running(channel);
  ASSERT_EQ(running.Answered(3000), -1) << "no select holds the program";
  // A short press: the run keeps it until its select breaks.
  QElapsedTimer pressed;
  pressed.start();
  ASSERT_TRUE(xvfb.XDoTool({u"keydown"_s, AKeys, u"sleep"_s, u"0.1"_s, u"keyup"_s, AKeys}));
  TSResponsivenessProbe broken(channel);
  ASSERT_GE(broken.Answered(20000), 0) << "the select was not broken";
  // From the key going down to the GUI thread serving again: the select ended about a second
  // after the key went down (the key is held half of it), where it would have run for minutes.
  const qint64 freed = pressed.elapsed();
  EXPECT_LT(freed, 2000);
  std::printf("The program served again %lld ms after %s went down.\n", static_cast<long long>(freed),
              qPrintable(AKeys));
  // The run says it was stopped, in one message over the windows there were before it.
  QStringList after = VisibleWindows(xvfb);
  for (int waited = 0; after.size() == before.size() && waited < 50; ++waited) {
    QThread::msleep(200);
    after = VisibleWindows(xvfb);
  }
  QStringList added = after;
  for (const QString& window : before) added.removeOne(window);
  ASSERT_EQ(added.size(), 1) << after.join(u" | "_s).toStdString();
  EXPECT_EQ(after.size(), before.size() + 1);
  ASSERT_TRUE(xvfb.XDoTool({u"windowfocus"_s, u"--sync"_s, added[0].section(u' ', 0, 0), u"key"_s, u"Return"_s}));
  for (int waited = 0; VisibleWindows(xvfb) != before && waited < 50; ++waited) QThread::msleep(200);
  EXPECT_EQ(VisibleWindows(xvfb), before);
  // The window is usable: it answers at once, and ends normally when asked to.
  EXPECT_GE(TSResponsivenessProbe(channel).Answered(5000), 0);
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

TEST(BreakKey, CtrlCHeldInTheProgramBreaksTheSelectItsQueryRuns) { ExpectAShortPressToBreakTheSelect(u"ctrl+c"_s); }

TEST(BreakKey, EscInTheProgramBreaksTheSelectItsQueryRuns) { ExpectAShortPressToBreakTheSelect(u"Escape"_s); }

}  // namespace
