// The request-frame dialog base: opening for a frame and the refresh after an apply.
#include "designer/requestframeform.h"

#include <QPushButton>

#include "gui/periodslide.h"

// Each action is tested on its own, so one set can start several refreshes and one action can
// serve several tests: ruaRequestMode updates the mode first, then the label and the tree views. A
// set holding just ruaRequestOptions starts none of them.
void ApplyRequestUpdateActions(TSRequestFrameLink& ARequestFrame, TSRequestUpdateActions AActions) {
  using enum TSRequestUpdateAction;
  const TSWaitScope wait(true);
  TSPeriodSlide* slide = ARequestFrame.GetPeriodSlide();
  if (slide) slide->BeginUpdate();
  // The destructor releases the slider on every way out, also when a refresh throws, so
  // BeginUpdate stays paired with EndUpdate.
  struct TSSlideUnlock {
    TSPeriodSlide* Slide;
    ~TSSlideUnlock() {
      if (Slide) Slide->EndUpdate();
    }
  } unlock{slide};
  const auto any = [&](std::initializer_list<TSRequestUpdateAction> AOf) {
    for (TSRequestUpdateAction action : AOf)
      if (AActions.Contains(action)) return true;
    return false;
  };
  if (AActions.Contains(ruaRequestMode)) ARequestFrame.UpdateRequestMode();
  if (AActions.Contains(ruaSceneryRadioButtons)) ARequestFrame.UpdateSceneryRadioButtons();
  if (AActions.Contains(ruaPeriodSlideImage)) ARequestFrame.UpdatePeriodSlideImage();
  if (AActions.Contains(ruaPeriodSlideScale)) ARequestFrame.UpdatePeriodSlideScale();
  if (AActions.Contains(ruaPeriodSlideSelections)) ARequestFrame.UpdatePeriodSlideSelections();
  if (AActions.Contains(ruaPeriodSlideReadOnly)) ARequestFrame.UpdatePeriodSlideReadOnly();
  // A comparison with the previous period names the scale in force.
  if (any({ruaIntervalMode, ruaPeriodSlideScale, ruaRequestMode, ruaSeasonMode})) ARequestFrame.UpdateSceneryLabel();
  if (any({ruaIntervalMode, ruaPeriodSlideScale, ruaRequestMode, ruaSeasonMode, ruaTreeViews}))
    ARequestFrame.UpdateTreeViews();
}

TfrmRequestFrameForm::TfrmRequestFrameForm(QWidget* AParent) : TfrmDesignForm(AParent) {
  // Ok applies; there is nothing to try out before.
  if (pbApply) pbApply->hide();
}

int TfrmRequestFrameForm::Open(TSRequestFrameLink* ARequestFrame) {
  // Stored before InternalOpen, because Request() reaches the request through it. This is a bare
  // pointer, so the frame must live as long as the dialog uses it.
  FRequestFrame = ARequestFrame;
  InternalOpen();
  return ShowModal();
}

TSRequest* TfrmRequestFrameForm::Request() const { return FRequestFrame ? FRequestFrame->GetRequest() : nullptr; }

void TfrmRequestFrameForm::UpdateApplication() {
  // The set is read at this moment: a derived dialog must have filled FRequestUpdateActions before
  // this runs.
  if (FRequestFrame) ApplyRequestUpdateActions(*FRequestFrame, FRequestUpdateActions);
}
