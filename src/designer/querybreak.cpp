// The break key kept for the length of a query run.
#include "designer/querybreak.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "foundation/messages.h"
#include "foundation/statushint.h"
#include "repository/databaseengine.h"

// Stands in front of the data-access UI installed before it while a query runs, and forwards calls
// to that UI when there is one. The polling thread and IsBreakKeyPressed set the same atomic flag;
// nothing here clears it, so a press seen once still counts at later checks. The destructor needs
// its order: thread first, previous UI last.
TSQueryRunBreak::TSQueryRunBreak() : FPrevious(DataAccessUI()) {
  SetDataAccessUI(this);
  SetStatusHint(GetEventMessage(9919));
  if (!FPrevious) return;
  FPoller = std::jthread([this](std::stop_token AStop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    while (!AStop.stop_requested() && !FRequested) {
      if (FPrevious->IsBreakKeyPressed()) FRequested = true;
      // The predicate is constantly false, so the wait ends only after the poll interval or, at
      // once, on a stop request.
      wake.wait_for(lock, AStop, std::chrono::milliseconds(BreakWatcherPollMSecs), [] { return false; });
    }
  });
}

TSQueryRunBreak::~TSQueryRunBreak() {
  // Assigning an empty jthread requests the stop and joins.
  FPoller = {};
  SetStatusHint({});
  SetDataAccessUI(FPrevious);
}

bool TSQueryRunBreak::IsBreakKeyPressed() {
  if (!FRequested && FPrevious && FPrevious->IsBreakKeyPressed()) FRequested = true;
  return FRequested;
}

bool TSQueryRunBreak::IsCtrlKeyPressed() { return FPrevious && FPrevious->IsCtrlKeyPressed(); }

bool TSQueryRunBreak::InputConnectionMode(const TSDatawarehouse* ADatawarehouse, TSConnectionMode& AMode) {
  return FPrevious && FPrevious->InputConnectionMode(ADatawarehouse, AMode);
}

void TSQueryRunBreak::UpdateBars() {
  if (FPrevious) FPrevious->UpdateBars();
}

void TSQueryRunBreak::ShowProgressBar(qint64 AMax, int AMessageId) {
  if (FPrevious) FPrevious->ShowProgressBar(AMax, AMessageId);
}

void TSQueryRunBreak::SetProgressBarPosition(qint64 APosition) {
  if (FPrevious) FPrevious->SetProgressBarPosition(APosition);
}

void TSQueryRunBreak::HideProgressBar() {
  if (FPrevious) FPrevious->HideProgressBar();
}
