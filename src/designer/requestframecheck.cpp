// The request frame's check before a run, with the data-update check that moves the period
// sliders of every frame on the same facts to new data, and what a change of the request
// leads to on the design page and on the view page.
#include "designer/requestframe.h"

#include "formats/userprefs.h"
#include "gui/periodslide.h"
#include "query/kernel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "repository/datamart.h"
#include "repository/datarange.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/playground.h"
#include "shell/application.h"

namespace {

bool CheckDataUpdatesWanted() {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoCheckDataUpdates);
}

bool KernelFactsIntersect(const TSKernel& A, const TSKernel& B) {
  for (TSObject* fact : A.Facts)
    if (B.Facts.Contains(fact)) return true;
  return false;
}

}  // namespace

bool TSRequestFrame::HasNewData() const {
  TSKernelObject* kernelObject = Request->GetQuery() ? Request->GetQuery()->KernelObject : nullptr;
  if (!kernelObject) return false;
  if (kernelObject->GetDataUpdateKind() == TSDataUpdateKind::dukLive) return true;
  const TSDatamart* datamart = Request->GetKernel()->GetDatamart();
  TSPlayGround* playGround = datamart ? datamart->PlayGround.get() : nullptr;
  if (!playGround || !playGround->UpdateDataUpdates(Request->GetKernel()->Families)) return false;
  playGround->UpdateSpannings();
  return true;
}

bool TSRequestFrame::CheckRequest() {
  if (!Request || !Request->GetKernel()) return false;
  if (CheckDataUpdatesWanted()) {
    if (Flags.Contains(TSRequestFrameFlag::rffUpdateDataRange)) {
      RefreshDataRange();
    } else if (HasNewData()) {
      const TSKernel& kernel = *Request->GetKernel();
      for (TSObject* item : kernel.Facts)
        if (TSDataRange* range = static_cast<TSFact*>(item)->GetDataRange())
          range->Flags.Exclude(TSDataRangeFlag::drfUpdated);
      if (Request->GetQuery()->KernelObject->UpdateDataRange()) {
        RefreshDataRange();
        // Another document on the same facts follows now when its design page shows, else
        // at its own next check, so that a view being read is not disturbed.
        for (TSRequestFrame* frame : RequestFrames()) {
          if (frame == this || !frame->Request || !frame->Request->GetKernel()) continue;
          TSKernel& other = *frame->Request->GetKernel();
          if (!other.Open() || !KernelFactsIntersect(kernel, other)) continue;
          if (frame->IsDesigning)
            frame->RefreshDataRange();
          else
            frame->Flags.Include(TSRequestFrameFlag::rffUpdateDataRange);
        }
      }
    }
  }
  const bool result = Request->Check(false);
  if (OnUpdateWarningsVisibility) OnUpdateWarningsVisibility();
  return result;
}

void TSRequestFrame::RefreshDataRange() {
  if (!Request) return;
  Request->ApplyHooks(true);
  UpdatePeriodSlideDataRange();
  UpdatePeriodSlideSelections();
  UpdateSceneryRadioButtons();
  Flags.Exclude(TSRequestFrameFlag::rffUpdateDataRange);
}

void TSRequestFrame::FrameChanged() {
  TSDesignFrame::FrameChanged();
  if (Request) {
    if (IsDesigning) {
      // The next switch to the view page runs the query again.
      if (Request->GetResponse()) Request->GetResponse()->Close();
      Request->Check(true);
    } else if (Request->Check(false)) {
      if (auto* paged = qobject_cast<TSPagedFrame*>(CustomFrame()))
        if (auto* view = qobject_cast<TSViewFrame*>(paged->PageFrame(TSPageMode::pmView)); view && MainForm())
          MainForm()->RefreshViewFrame(view);
    } else if (Request->GetKernel() && Request->GetKernel()->IsHistorical()) {
      // A change the view cannot show is taken back: the time selections return.
      for (TSScenery* scenery : {Request->PrimaryScenery(), Request->SecondaryScenery()})
        if (scenery) scenery->TimeSet->UndoSelection();
      Request->UpdateSecondaryTime();
      UpdatePeriodSlideSelections();
      Request->Check(false);
    }
  }
  if (OnRequestChanged) OnRequestChanged();
}
