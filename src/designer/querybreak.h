// TSQueryRunBreak: stopping a query that runs from its window. A press of the break key
// at any moment of the run is kept, also a short one between two statements, and breaks
// the statement running then or the next one; the status bar says how to stop.
#pragma once

#include <atomic>
#include <thread>

#include "repository/dataaccessui.h"

class TSQueryRunBreak final : public TSDataAccessUI {
 public:
  // Stands in for the installed data-access UI for as long as it lives.
  TSQueryRunBreak();
  ~TSQueryRunBreak() override;
  TSQueryRunBreak(const TSQueryRunBreak&) = delete;
  TSQueryRunBreak& operator=(const TSQueryRunBreak&) = delete;

  // The break key was pressed since the run began.
  bool Requested() const { return FRequested.load(); }

  bool IsBreakKeyPressed() override;
  bool IsCtrlKeyPressed() override;
  bool InputConnectionMode(const TSDatawarehouse* ADatawarehouse, TSConnectionMode& AMode) override;
  void UpdateBars() override;
  void ShowProgressBar(qint64 AMax, int AMessageId) override;
  void SetProgressBarPosition(qint64 APosition) override;
  void HideProgressBar() override;

 private:
  TSDataAccessUI* FPrevious;
  std::atomic<bool> FRequested{false};
  // Asks the keyboard all along the run, not only while a statement runs under its watcher.
  std::jthread FPoller;
};
