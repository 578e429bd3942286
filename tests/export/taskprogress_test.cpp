// The progress relays and the cancel poll as the libraries below the task window see them:
// nothing without a running task, a question on a cancel, the silent abort on Yes, the
// task functions by kind and the opening of a task without a window.
#include <gtest/gtest.h>

#include "export/spreadsheetsend.h"
#include "foundation/messages.h"
#include "query/task.h"
#include "support/scriptedtasksink.h"
#include "support/scriptedui.h"

namespace {

using namespace ulmaro::test;

TEST(TaskProgress, WithoutARunningTaskRelaysDoNothingAndThePollAnswersNo) {
  TSScriptedMessageUI ui;
  ASSERT_EQ(TaskSink(), nullptr);
  EXPECT_FALSE(TaskRunning());
  BeginTaskProgress(0, 10, 0, 0);
  SetTaskProgress(5);
  IncTaskProgress(1);
  UpdateTaskProgressMax(20, 0);
  EndTaskProgress();
  EXPECT_FALSE(PollTaskAbort());
  EXPECT_TRUE(ui.Dialogs.isEmpty());
}

TEST(TaskProgress, RelaysReachTheSinkAndIncrementsStartFromTheExactPosition) {
  TSScriptedMessageUI ui;
  TSScriptedTaskSink sink;
  EXPECT_TRUE(TaskRunning());
  BeginTaskProgress(3, 40, 6510, 4);
  IncTaskProgress(2);
  IncTaskProgress(5);
  SetTaskProgress(30);
  UpdateTaskProgressMax(60, 0);
  EndTaskProgress();
  ASSERT_EQ(sink.Begins.size(), 1);
  EXPECT_EQ(sink.Begins[0].Min, 3);
  EXPECT_EQ(sink.Begins[0].EventId, 6510);
  EXPECT_EQ(sink.Begins[0].PageCount, 4);
  EXPECT_EQ(sink.Positions, (QList<int>{5, 10, 30}));
  EXPECT_EQ(sink.MaxUpdates, (QList<std::pair<int, int>>{{60, 0}}));
  EXPECT_EQ(sink.Ends, 1);
  EXPECT_EQ(sink.Polls, 3);  // every position set polls first
  EXPECT_TRUE(ui.Dialogs.isEmpty());
}

TEST(TaskProgress, ACancelAsksAndNoContinuesWhileYesAbortsSilentlyBeforeThePositionShows) {
  TSScriptedMessageUI ui;
  TSScriptedTaskSink sink;
  BeginTaskProgress(0, 100, 0, 0);
  sink.AbortAt(0);
  ui.QueueAnswer(TSMsgAnswer::No);
  SetTaskProgress(10);  // asked, answered No: the task goes on
  ASSERT_EQ(ui.DialogTexts(), QStringList{GetEventMessage(7402)});
  EXPECT_EQ(sink.Positions, QList<int>{10});
  SetTaskProgress(20);  // no new press, no new question
  EXPECT_EQ(ui.Dialogs.size(), 1);

  sink.AbortAt(20);  // pressed again: asked again
  ui.QueueAnswer(TSMsgAnswer::Yes);
  EXPECT_THROW(IncTaskProgress(1), EAbort);
  EXPECT_EQ(ui.Dialogs.size(), 2);
  EXPECT_EQ(sink.Positions, (QList<int>{10, 20}));
}

TEST(TaskProgress, AnEndOfTheProgramStopsTheTaskWithoutAQuestion) {
  TSScriptedMessageUI ui;
  TSScriptedTaskSink sink;
  sink.Terminating = true;
  EXPECT_TRUE(PollTaskAbort());
  EXPECT_THROW(SetTaskProgress(1), EAbort);
  EXPECT_TRUE(ui.Dialogs.isEmpty());
}

TSTaskInputs* SeenInputs = nullptr;
bool RecordingTask(TSTaskInputs& AInputs) {
  SeenInputs = &AInputs;
  return AInputs.Copies == 2;
}
bool ThrowingTask(TSTaskInputs&) { throw std::runtime_error("guasto"); }
bool AbortingTask(TSTaskInputs&) { throw EAbort(); }

TEST(TaskFunctions, OpenWithoutAWindowRunsTheKindsFunctionAndReportsWhatEscapes) {
  TSScriptedMessageUI ui;
  TSTaskInputs inputs;
  // The send's own task is put back at the end, whatever the test installs in between.
  struct TSSendTaskBack {
    ~TSSendTaskBack() { SetTaskFunction(TSTaskKind::tkSendToExcel, &SendSheetToExcel); }
  } sendTaskBack;
  SetTaskFunction(TSTaskKind::tkSendToExcel, nullptr);
  EXPECT_EQ(OpenTask(TSTaskKind::tkSendToExcel, inputs), 2);  // nothing installed for it

  SetTaskFunction(TSTaskKind::tkSendToExcel, &RecordingTask);
  inputs.Copies = 2;
  EXPECT_EQ(OpenTask(TSTaskKind::tkSendToExcel, inputs), 1);
  EXPECT_EQ(SeenInputs, &inputs);
  inputs.Copies = 1;
  EXPECT_EQ(OpenTask(TSTaskKind::tkSendToExcel, inputs), 2);

  SetTaskFunction(TSTaskKind::tkSendToExcel, &AbortingTask);
  EXPECT_FALSE(RunTaskFunction(TSTaskKind::tkSendToExcel, inputs));
  DrainDeferredMessages();
  EXPECT_TRUE(ui.Dialogs.isEmpty());  // the abort is silent

  SetTaskFunction(TSTaskKind::tkSendToExcel, &ThrowingTask);
  EXPECT_FALSE(RunTaskFunction(TSTaskKind::tkSendToExcel, inputs));
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_TRUE(ui.Dialogs[0].Text.contains(u"guasto"));
}

}  // namespace
