// The system asks the program to end while a modal dialog is open: the dialogs are
// cancelled first, also one that opens afterwards, then the main window closes; the
// program itself ends from its start-up login.
#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

#include "foundation/messages.h"
#include "gui/messagebox.h"
#include "gui/virtualtree.h"
#include "platform/registry.h"
#include "shell/login.h"
#include "shell/shellapplication.h"
#include "shellfixture.h"
#include "support/testonx.h"

namespace {

using namespace ulmaro::test;

TEST(Termination, ModalDialogsAreCancelledBeforeTheMainWindowCloses) {
  TSScriptedMessageUI ui;
  QStringList log;
  TfrmTestPellam form(&log);
  ASSERT_TRUE(form.Init());
  form.show();
  TSTerminationWatcher watcher;
  // The signal arrives while the login dialog waits for the user.
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  TfrmLogin login;
  EXPECT_NE(login.Open(QStringLiteral("Vendite"), QStringLiteral("Mario"), {}), TSModalResult::mrOk);
  EXPECT_TRUE(watcher.Requested());
  // A dialog that opens now is cancelled as well; the main window closes once they are gone.
  TfrmConnectionModeInput mode;
  EXPECT_NE(mode.Open(QStringLiteral("VENDITE")), TSModalResult::mrOk);
  QTRY_VERIFY(form.Closing());
  EXPECT_FALSE(form.isVisible());
}

// The system asks the program to end while the user drags a tree's node: the drag is
// cancelled as Esc cancels it, and the main window closes without waiting for a drop that
// may never come.
// On the window system, where a drag waits for the pointer's release.
TEST(TerminationOnX, ADragUnderWayIsCancelledAndTheMainWindowCloses) {
  ExpectTestPassesOnX(QStringLiteral("Termination.ADragUnderWayIsCancelledAndTheMainWindowCloses"), false, true);
}

TEST(Termination, ADragUnderWayIsCancelledAndTheMainWindowCloses) {
  TSScriptedMessageUI ui;
  QStringList log;
  TfrmTestPellam form(&log);
  ASSERT_TRUE(form.Init());
  form.show();
  TSTerminationWatcher watcher;
  TSVirtualTree tree;
  tree.SetSelected(tree.AddChild(nullptr, {QStringLiteral("Regione")}), true);
  tree.OnStartDrag = [](TSVirtualTree*, bool& AAllowed) { AAllowed = true; };
  tree.show();
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  // Stands for the user's drop, for a drag still under way long after the signal.
  bool dropWaitedFor = false;
  QTimer drop;
  drop.setSingleShot(true);
  QObject::connect(&drop, &QTimer::timeout, [&dropWaitedFor] {
    dropWaitedFor = true;
    QDrag::cancel();
  });
  drop.start(5000);
  ASSERT_TRUE(tree.StartNodeDrag());
  drop.stop();
  EXPECT_FALSE(dropWaitedFor) << "the drag waited for the user's drop";
  QTRY_VERIFY(form.Closing());
}

// File → Esci with a changed document, from the program's main loop; while the save
// question shows in its own loop, the system asks the program to end: the question counts
// as "No", and the program ends (its main loop returns) as it would without the question,
// leaving the changes unsaved.
TEST(Termination, ASaveQuestionShowingCountsAsNoAndTheProgramEnds) {
  DocumentLog().clear();
  QTemporaryDir dir;
  QStringList log;
  TfrmTestPellam form(&log);
  ASSERT_TRUE(form.Init());
  form.show();
  auto* window = new TfrmTestCustom(
      std::make_unique<TSTestDocument>(QStringLiteral("Vendite"), dir.filePath(QStringLiteral("vendite.sqry")), true));
  form.ShowCustomForm(window, false, {}, Qt::WindowNoState);
  TSTerminationWatcher watcher;
  // The question as the program shows it, with its own event loop.
  TSMessageBoxUI ui;
  SetMessageUI(&ui);
  QStringList questions;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !questions.isEmpty()) return;
    questions << box->text();
    std::raise(SIGTERM);
  });
  poll.start(10);
  bool timedOut = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&] {
    timedOut = true;
    QCoreApplication::quit();
  });
  limit.start(20000);
  QTimer::singleShot(0, &form, [&form] { form.mniExit->trigger(); });
  QApplication::exec();
  limit.stop();
  poll.stop();
  SetMessageUI(nullptr);
  EXPECT_FALSE(timedOut) << "the program's main loop did not end";
  EXPECT_EQ(questions, QStringList({SplitMessageMarkup(GetEventMessage(7902, {QStringLiteral("vendite.sqry")})).Text}));
  // Esci went on as if the user had answered: the main window closed.
  EXPECT_TRUE(form.Closing());
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(DocumentLog().contains(QStringLiteral("save Vendite")));
  EXPECT_TRUE(DocumentLog().contains(QStringLiteral("close Vendite")));
}

// A dialog that a document's command opened shows when the system asks the program to end,
// all in an event loop as the program's main loop runs them: the dialog is cancelled, its
// caller finds the document as it left it, and the documents close once it has returned.
TEST(Termination, ADialogsCallerKeepsItsDocumentUntilItReturns) {
  TSScriptedMessageUI ui;
  DocumentLog().clear();
  QStringList log;
  TfrmTestPellam form(&log);
  ASSERT_TRUE(form.Init());
  form.show();
  auto* window = new TfrmTestCustom(std::make_unique<TSTestDocument>(QStringLiteral("Vendite")));
  form.ShowCustomForm(window, false, {}, Qt::WindowNoState);
  const QPointer<TfrmCustom> guard(window);
  TSTerminationWatcher watcher;
  int result = -1;
  QStringList seenByCaller;
  bool callerReturned = false;
  QEventLoop mainLoop;
  QTimer::singleShot(0, &form, [&] {
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QDialog dialog(&form);
    result = dialog.exec();
    // Back in the caller: what it may still read.
    if (form.Closing()) seenByCaller << QStringLiteral("main window closed");
    if (guard.isNull() || !guard->CustomFormFile()) seenByCaller << QStringLiteral("window gone");
    seenByCaller << DocumentLog();
    callerReturned = true;
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (form.Closing()) mainLoop.quit();
  });
  poll.start(10);
  QTimer::singleShot(20000, &mainLoop, &QEventLoop::quit);
  mainLoop.exec();
  ASSERT_TRUE(callerReturned);
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_TRUE(watcher.Requested());
  EXPECT_EQ(seenByCaller, QStringList());
  EXPECT_TRUE(form.Closing());
  EXPECT_TRUE(DocumentLog().contains(QStringLiteral("close Vendite")));
  EXPECT_TRUE(ui.Dialogs.isEmpty());
}

TEST(Termination, TheProgramEndsFromTheLoginItsStartUpShows) {
  // A home that is a data warehouse (the demo's configuration and users), and nothing the
  // user saved: the only data warehouse opens at start-up and asks for a login.
  QTemporaryDir home, config, runtime;
  ASSERT_TRUE(CopyFolderTree(QStringLiteral(ULMARO_DEMO_FOLDER) + QStringLiteral("/System"),
                         home.filePath(QStringLiteral("System"))));
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ULMARO_HOME"), home.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(ULMARO_PROGRAM_PATH), {});
  ASSERT_TRUE(program.waitForStarted());

  // Once the program listens on its channel, a second start is answered only by a running
  // event loop: before the main loop, that is the login dialog's.
  const QString channel = runtime.filePath(QStringLiteral("Tolvar/Tolvar.Velkor"));
  bool listening = false;
  QElapsedTimer timer;
  timer.start();
  while (!listening && timer.elapsed() < 30000 && program.state() == QProcess::Running) {
    QLocalSocket socket;
    socket.connectToServer(channel);
    listening = socket.waitForConnected(100);
    if (!listening) QThread::msleep(50);
  }
  ASSERT_TRUE(listening);
  QProcess second;
  second.setProcessEnvironment(environment);
  second.start(QStringLiteral(ULMARO_PROGRAM_PATH), {});
  const bool answered = second.waitForFinished(30000) && second.exitCode() == 0;
  ASSERT_TRUE(answered);
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(20000)) << "the login dialog kept the program alive";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
  // Nobody logged in: no user was remembered.
  QFile settings(config.filePath(QStringLiteral("Tolvar/software.ini")));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const QByteArray text = settings.readAll();
  EXPECT_TRUE(text.contains("Release=int:7001004")) << text.constData();
  EXPECT_FALSE(text.contains("\\Logins]"));
}

}  // namespace
