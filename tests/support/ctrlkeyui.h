// The Ctrl key as a test holds it: installed as the data-access UI while alive, the one
// before it put back at the end.
#pragma once

#include "repository/dataaccessui.h"

namespace ulmaro::test {

class TSCtrlKeyUI : public TSDataAccessUI {
 public:
  TSCtrlKeyUI() : FPrevious(DataAccessUI()) { SetDataAccessUI(this); }
  ~TSCtrlKeyUI() override { SetDataAccessUI(FPrevious); }
  bool IsBreakKeyPressed() override { return false; }
  bool IsCtrlKeyPressed() override { return Ctrl; }
  bool InputConnectionMode(const TSDatawarehouse*, TSConnectionMode&) override { return false; }
  bool Ctrl = false;

 private:
  TSDataAccessUI* FPrevious;
};

}  // namespace ulmaro::test
