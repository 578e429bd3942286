// The installed task sink, task functions and task opener, and the cancel poll.
#include "query/task.h"

#include <array>
#include <exception>

#include "foundation/messages.h"

namespace {

// Keeps the installed sink, task functions and opener in globals, so a caller reaches whatever was
// installed last. OpenTask hands the task to the opener or, without one, runs the function for the
// kind itself. While it runs, progress calls are relayed to the sink, and each new position polls
// for a cancel first; a confirmed one unwinds the task as EAbort.
TSTaskSink* InstalledTaskSink = nullptr;
std::array<TSTaskFunction, EnumCount<TSTaskKind>()> InstalledTaskFunctions{};
TSTaskOpener InstalledTaskOpener = nullptr;

}  // namespace

void SetTaskSink(TSTaskSink* ASink) { InstalledTaskSink = ASink; }
TSTaskSink* TaskSink() { return InstalledTaskSink; }

bool PollTaskAbort() {
  TSTaskSink* sink = InstalledTaskSink;
  if (!sink) return false;
  // This comes before the termination check because it may pump events, and an end of the program
  // requested during them must be seen right away.
  const bool requested = sink->TakeAbortRequest();
  if (sink->TerminationRequested()) return true;
  if (!requested) return false;
  return NotifyEvent(7402) == TSMsgAnswer::Yes;
}

void SetTaskFunction(TSTaskKind AKind, TSTaskFunction AFunction) { InstalledTaskFunctions[Ord(AKind)] = AFunction; }

bool RunTaskFunction(TSTaskKind AKind, TSTaskInputs& AInputs) {
  // A kind without a function answers false just as a failed task does, so OpenTask gives 2 for
  // both.
  const TSTaskFunction function = InstalledTaskFunctions[Ord(AKind)];
  if (!function) return false;
  try {
    return function(AInputs);
  } catch (const std::exception& e) {
    NotifyException(e);
    return false;
  }
}

void SetTaskOpener(TSTaskOpener AOpener) { InstalledTaskOpener = AOpener; }

int OpenTask(TSTaskKind AKind, TSTaskInputs& AInputs) {
  if (InstalledTaskOpener) return InstalledTaskOpener(AKind, AInputs);
  return RunTaskFunction(AKind, AInputs) ? 1 : 2;  // the modal results Ok and Cancel
}

void BeginTaskProgress(int AMin, int AMax, int AEventId, int APageCount) {
  if (InstalledTaskSink) InstalledTaskSink->BeginProgress(AMin, AMax, AEventId, APageCount);
}

void SetTaskProgress(int APosition) {
  if (!InstalledTaskSink) return;
  if (PollTaskAbort()) throw EAbort();
  InstalledTaskSink->ShowProgress(APosition);
}

void IncTaskProgress(int AIncrement) {
  // From position 40, an increment of 5 polls for a cancel and then shows 45.
  if (InstalledTaskSink) SetTaskProgress(InstalledTaskSink->ProgressPosition() + AIncrement);
}

void UpdateTaskProgressMax(int AMax, int APageCount) {
  if (InstalledTaskSink) InstalledTaskSink->UpdateProgressMax(AMax, APageCount);
}

void EndTaskProgress() {
  if (InstalledTaskSink) InstalledTaskSink->EndProgress();
}
