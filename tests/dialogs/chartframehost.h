// A dialog that holds one chart element frame, as the chart dialogs will, without a chart.
#pragma once

#include "dialogs/installdialogs.h"
#include "gui/dialogform.h"
#include "gui/frame.h"

namespace ulmaro::test {

template <class TFrame>
struct TSChartFrameHost {
  TSChartFrameHost() {
    InstallDialogs();
    Frame = new TFrame(&Form);
    Frame->resize(Frame->sizeHint());
    Frame->OnChange = [this](TSPrefsFrame*) { ++Changes; };
  }
  TfrmDialogForm Form;
  TFrame* Frame;
  int Changes = 0;
};

}  // namespace ulmaro::test
