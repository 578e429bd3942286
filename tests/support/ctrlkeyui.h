// The Ctrl key and Ctrl+C as a test holds them: installed as the data-access UI while alive,
// the one before it put back at the end.
#pragma once

#include <atomic>

#include "repository/dataaccessui.h"

namespace ulmaro::test {

class TSCtrlKeyUI : public TSDataAccessUI {
 public:
  TSCtrlKeyUI() : FPrevious(DataAccessUI()) { SetDataAccessUI(this); }
  ~TSCtrlKeyUI() override { SetDataAccessUI(FPrevious); }
  // Asked by the break watcher's thread while a select runs.
  bool IsBreakKeyPressed() override { return Break; }
  bool IsCtrlKeyPressed() override { return Ctrl; }
  bool InputConnectionMode(const TSDatawarehouse*, TSConnectionMode&) override { return false; }
  bool Ctrl = false;
  std::atomic<bool> Break{false};

 private:
  TSDataAccessUI* FPrevious;
};

}  // namespace ulmaro::test
