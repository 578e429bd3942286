// A task sink for tests: installs itself as the running task's sink, records the progress
// it is shown and asks for a cancel at a chosen position, as a user pressing "Annulla"
// would. The question that follows goes to the message interface, which the test scripts.
#pragma once

#include <QList>

#include "query/task.h"

namespace ulmaro::test {

class TSScriptedTaskSink : public TSTaskSink {
 public:
  TSScriptedTaskSink() : FPrevious(TaskSink()) { SetTaskSink(this); }
  ~TSScriptedTaskSink() override { SetTaskSink(FPrevious); }
  TSScriptedTaskSink(const TSScriptedTaskSink&) = delete;
  TSScriptedTaskSink& operator=(const TSScriptedTaskSink&) = delete;

  // Cancel is pressed at the first poll after a position at least this one was shown
  // (-1: never); a second press comes only after another AbortAt.
  void AbortAt(int APosition) { FAbortAt = APosition; }
  // Every poll asks for a cancel once the program was asked to end.
  bool Terminating = false;

  void BeginProgress(int AMin, int AMax, int AEventId, int APageCount) override {
    Begins.append({AMin, AMax, AEventId, APageCount});
    FPosition = AMin;
  }
  void ShowProgress(int APosition) override {
    FPosition = APosition;
    Positions.append(APosition);
  }
  int ProgressPosition() const override { return FPosition; }
  void UpdateProgressMax(int AMax, int APageCount) override { MaxUpdates.append({AMax, APageCount}); }
  void EndProgress() override { ++Ends; }
  bool TakeAbortRequest() override {
    ++Polls;
    if (FAbortAt < 0 || FPosition < FAbortAt) return false;
    FAbortAt = -1;
    return true;
  }
  bool TerminationRequested() const override { return Terminating; }

  struct Begin {
    int Min, Max, EventId, PageCount;
  };
  QList<Begin> Begins;
  QList<int> Positions;
  QList<std::pair<int, int>> MaxUpdates;
  int Ends = 0;
  int Polls = 0;

 private:
  TSTaskSink* FPrevious;
  int FAbortAt = -1;
  int FPosition = 0;
};

}  // namespace ulmaro::test
