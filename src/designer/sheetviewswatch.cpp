// The designer's watcher of the sheet model: before a sheet frees what it built, the frames
// that show it, the control panel linked to it and the pop-up menus let go; once a read of
// it ends, the frames that put off a fill meanwhile fill.
#include "charts/teechart.h"
#include "designer/controlpanel.h"
#include "designer/querypopupmenus.h"
#include "designer/responsesheetframe.h"
#include "gui/grid.h"
#include "query/responsesheet.h"
#include "query/sheetviews.h"

namespace {

// The frame forgets its grid levels and the grid its rows and cells; the level scroll bars
// forget their grid levels and the chart on screen hides (its series stand on the sheet's).
// The owner builds the grid levels again once the sheet is open, and the next layout of the
// view shows the chart again.
void ReleaseSheetFrame(TSSheetFrame& AFrame) {
  if (auto* responseFrame = dynamic_cast<TSResponseSheetFrame*>(&AFrame)) {
    for (const auto& bar : responseFrame->GridLevelScrollBars()) {
      bar->GridLevel = nullptr;
      bar->hide();
    }
    if (TSTeeChart* chart = responseFrame->TeeChartControl()) chart->CurrentLevel = nullptr;
  }
  if (AFrame.TeeChart) AFrame.TeeChart->hide();
  AFrame.Clear();
  AFrame.grGrid->Clear();
}

class TSDesignerSheetViewsWatcher : public TSSheetViewsWatcher {
 public:
  void SheetClosing(TSSheet& ASheet) override {
    for (TSSheetFrame* frame : TSSheetFrame::LiveFrames())
      if (frame->Sheet == &ASheet) ReleaseSheetFrame(*frame);
    TfrmControlPanel* panel = ControlPanelIfMade();
    if (panel && panel->ResponseSheet() == &ASheet) panel->ReleaseSheetObjects();
    if (TfrmQueryPopupMenus* menus = QueryPopupMenusIfMade()) menus->SheetClosing(ASheet);
  }
  void SheetReadEnded(TSSheet& ASheet) override {
    // A copy: a view that fills may add or remove frames.
    const QList<TSSheetFrame*> frames = TSSheetFrame::LiveFrames();
    for (TSSheetFrame* frame : frames)
      if (TSSheetFrame::LiveFrames().contains(frame) && frame->Sheet == &ASheet) frame->SheetReadEnded();
  }
};

TSDesignerSheetViewsWatcher& DesignerSheetViewsWatcher() {
  static TSDesignerSheetViewsWatcher watcher;
  return watcher;
}

// Every program that shows sheets in these frames has the watcher from its start.
[[maybe_unused]] const bool DesignerSheetViewsWatcherInstalled = [] {
  SetSheetViewsWatcher(&DesignerSheetViewsWatcher());
  return true;
}();

}  // namespace
