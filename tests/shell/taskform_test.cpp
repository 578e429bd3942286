// The task window: the task runs inside its modal loop and sets its result; Escape and the
// window manager's close do not end it; "Annulla" asks and Yes aborts silently; the page
// and percentage labels; requests on sockets and a termination during a task.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include "foundation/messages.h"
#include "gui/guihelpers.h"
#include "support/scriptedui.h"
#include "shell/shellapplication.h"
#include "shell/taskform.h"

namespace {

using namespace ulmaro::test;

// What the test's task does, set per test.
std::function<bool(TSTaskInputs&)> TestTaskBody;
// The registered task is a plain function, which cannot hold captures, so it forwards to whatever
// lambda the test stored. The lambda must be set before a task opens: calling an empty
// std::function throws.
bool TestTask(TSTaskInputs& AInputs) { return TestTaskBody(AInputs); }

// Registers the test's task for each test and undoes it afterwards. The destructor's body runs
// before FUI is destroyed, so the task window is freed while the scripted answers still exist.
class TaskWindow : public ::testing::Test {
 protected:
  TaskWindow() { SetTaskFunction(TSTaskKind::tkSendToExcel, &TestTask); }
  ~TaskWindow() override {
    SetTaskFunction(TSTaskKind::tkSendToExcel, nullptr);
    // The lambdas capture the test's locals by reference, and those are gone by now.
    TestTaskBody = nullptr;
    FreeTaskForm();
  }
  // The cast is unchecked: call this only from within a running task, when the active modal widget
  // is the task window.
  TfrmTask* Window() { return static_cast<TfrmTask*>(QApplication::activeModalWidget()); }
  TSScriptedMessageUI FUI;
};

TEST_F(TaskWindow, TheTaskRunsInsideTheShownWindowWhichOnlyItsResultCloses) {
  bool ran = false;
  TestTaskBody = [&](TSTaskInputs& AInputs) {
    TfrmTask* window = qobject_cast<TfrmTask*>(QApplication::activeModalWidget());
    EXPECT_NE(window, nullptr);
    if (!window) return false;
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Avanzamento"));
    EXPECT_EQ(TaskSink() != nullptr, true);
    EXPECT_EQ(AInputs.ExportFileName, QStringLiteral("Vendite"));  // the caller's inputs
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &escape);
    window->close();
    window->reject();
    // Lets a close that was merely posted take effect before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    ran = true;
    // The returned value decides the result: with Copies left at its default the task succeeds and
    // OpenTask gives 1; with 3 it returns false and gives 2.
    return AInputs.Copies == 1;
  };
  TSTaskInputs inputs;
  inputs.ExportFileName = QStringLiteral("Vendite");
  EXPECT_EQ(OpenTask(TSTaskKind::tkSendToExcel, inputs), 1);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(TaskRunning());
  // OpenTask leaves no task window behind, not even a hidden one.
  for (QWidget* widget : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TfrmTask*>(widget), nullptr);

  inputs.Copies = 3;  // the task fails
  EXPECT_EQ(OpenTask(TSTaskKind::tkSendToExcel, inputs), 2);
  DrainDeferredMessages();
  EXPECT_TRUE(FUI.Dialogs.isEmpty());
}

TEST_F(TaskWindow, CancelAsksEachTimeAndYesEndsTheTaskSilentlyWithResult2) {
  int reached = -1;
  TestTaskBody = [&](TSTaskInputs&) {
    TfrmTask* window = Window();
    window->BeginProgress(0, 100, 0, 0);
    for (int i = 1; i <= 100; ++i) {
      if (i == 10 || i == 50) window->pbAbort->click();
      window->SetProgress(i);
      // Set only after SetProgress returns. The loop has no abort check of its own, so a count
      // stuck at 49 shows that the call for 50 never came back.
      reached = i;
    }
    return true;
  };
  FUI.QueueAnswer(TSMsgAnswer::No);
  FUI.QueueAnswer(TSMsgAnswer::Yes);
  TfrmTask* form = AcquireTaskForm();
  EXPECT_EQ(form->Open(TSTaskKind::tkSendToExcel), 2);
  EXPECT_EQ(reached, 49);  // No went on at 10; Yes stopped it before 50 showed
  DrainDeferredMessages();
  EXPECT_EQ(FUI.DialogTexts(), (QStringList{GetEventMessage(7402), GetEventMessage(7402)}));
  // Without this the next acquire could return the window that still carries the abort request.
  FreeTaskForm();
  // A new window starts without the old request.
  EXPECT_FALSE(AcquireTaskForm()->TaskAborted);
}

TEST_F(TaskWindow, PageAndPercentageLabels) {
  TestTaskBody = [&](TSTaskInputs&) {
    TfrmTask* window = Window();
    const QRect bar = window->pbProgress->geometry();
    window->BeginProgress(0, 999, 0, 0);
    EXPECT_TRUE(window->lblPage->isHidden());
    EXPECT_EQ(window->lblPercentage->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    window->SetProgress(19);  // below the first step of 20: nothing moves
    EXPECT_EQ(window->pbProgress->value(), 0);
    EXPECT_EQ(window->lblPercentage->text(), QStringLiteral("0%"));
    // 20 of 999 is 2.002%, shown as 2%; the 480 added next make 500, or 50.05%, shown as 50%.
    window->SetProgress(20);
    EXPECT_EQ(window->lblPercentage->text(), QStringLiteral("2%"));
    window->IncProgress(480);
    EXPECT_EQ(window->lblPercentage->text(), QStringLiteral("50%"));

    // From here the maximum is 10 pages, so the page label appears and the percentage moves from
    // the centre to the bar's right end.
    window->UpdateProgressMax(10, 10);
    EXPECT_FALSE(window->lblPage->isHidden());
    EXPECT_EQ(window->lblPercentage->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(window->lblPercentage->geometry().right(), bar.right());
    EXPECT_EQ(window->lblPercentage->width(), bar.width() / 4);
    EXPECT_EQ(window->lblPage->geometry().left(), bar.left());
    // The division comes first and drops the remainder: a bar 401 wide gives 133 * 2 = 266, not
    // 267.
    EXPECT_EQ(window->lblPage->width(), bar.width() / 3 * 2);
    window->SetProgress(3);
    EXPECT_EQ(window->lblPage->text(), GetPageCaption(3, 10));
    EXPECT_EQ(window->lblPercentage->text(), QStringLiteral("30%"));
    window->EndProgress();
    EXPECT_EQ(window->pbProgress->value(), window->pbProgress->maximum());
    return true;
  };
  EXPECT_EQ(AcquireTaskForm()->Open(TSTaskKind::tkSendToExcel), 1);
  DrainDeferredMessages();
  EXPECT_TRUE(FUI.Dialogs.isEmpty());
}

TEST_F(TaskWindow, RequestsOnSocketsWaitForTheTasksEnd) {
  QTemporaryDir folder;
  QLocalServer server;
  // A one-letter name keeps the path short, as Unix limits the length of a socket's path.
  ASSERT_TRUE(server.listen(folder.filePath(QStringLiteral("s"))));
  int connections = 0;
  QObject::connect(&server, &QLocalServer::newConnection, [&] { ++connections; });
  QLocalSocket client;
  // Starts at -1 so that a task that never ran cannot pass for one that saw no connections.
  int duringTask = -1;
  TestTaskBody = [&](TSTaskInputs&) {
    TfrmTask* window = Window();
    window->BeginProgress(0, 40, 0, 0);
    client.connectToServer(server.fullServerName());
    // Long enough for several polls to let events through.
    for (int i = 1; i <= 40; ++i) {
      QThread::msleep(10);
      window->SetProgress(i);
    }
    // Taken inside the task, because the count may rise as soon as the window's loop ends.
    duringTask = connections;
    return true;
  };
  EXPECT_EQ(AcquireTaskForm()->Open(TSTaskKind::tkSendToExcel), 1);
  EXPECT_EQ(duringTask, 0);
  // Runs the event loop until the waiting connection is reported: the request was postponed, not
  // lost.
  QTRY_COMPARE(connections, 1);
}

TEST_F(TaskWindow, ATerminationSignalStopsTheTaskWithoutAQuestion) {
  // Must exist before the signal is raised, since SIGTERM by default ends the process.
  TSTerminationWatcher watcher;
  int reached = 0;
  TestTaskBody = [&](TSTaskInputs&) {
    TfrmTask* window = Window();
    window->BeginProgress(0, 100, 0, 0);
    for (int i = 1; i <= 100; ++i) {
      // The signal is raised before step 5 is reported, so SetProgress(5) is the first call that
      // can stop the task and reached stays at 4.
      if (i == 5) std::raise(SIGTERM);
      window->SetProgress(i);
      reached = i;
    }
    return true;
  };
  EXPECT_EQ(AcquireTaskForm()->Open(TSTaskKind::tkSendToExcel), 2);
  EXPECT_EQ(reached, 4);
  DrainDeferredMessages();
  // No answer was queued, and none was needed: the signal stops the task without the question that
  // the abort button asks.
  EXPECT_TRUE(FUI.Dialogs.isEmpty());
  QTRY_VERIFY(watcher.Requested());  // the program's end goes on once the task is over
}

}  // namespace
