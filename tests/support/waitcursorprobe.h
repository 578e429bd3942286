// A wait-cursor interface for tests: installs itself, and tells whether the wait cursor
// is on and how often it was turned on; readable from another thread (a test's server).
#pragma once

#include <atomic>

#include "foundation/hourglass.h"

namespace ulmaro::test {

class TSWaitCursorProbe : public TSCursorUI {
 public:
  TSWaitCursorProbe() { SetCursorUI(this); }
  ~TSWaitCursorProbe() override { SetCursorUI(nullptr); }
  TSWaitCursorProbe(const TSWaitCursorProbe&) = delete;
  TSWaitCursorProbe& operator=(const TSWaitCursorProbe&) = delete;

  void SetWaitCursor(bool AWait) override {
    Waiting = AWait;
    if (AWait) ++TimesShown;
  }

  std::atomic<bool> Waiting{false};
  std::atomic<int> TimesShown{0};
};

}  // namespace ulmaro::test
