// The response-sheet tool windows' common part: linking, opening, hiding and the toolbar
// button's state.
#include "designer/responsesheettool.h"

#include <QEvent>

#include "designer/responsesheetframe.h"
#include "gui/barmanager.h"
#include "gui/guihelpers.h"

// Keeps a floating tool window in step with the response sheet of the linked frame. Linking stores
// the frame, then hands its sheet to LinkResponseSheet, which stores the pointer, runs the
// subclass hook and loads the controls when there is a sheet. FOpened holds what the user chose
// and FHidden what the program does meanwhile, so UpdateVisibility can hide an open window and
// bring it back later without losing the user's choice.
TfrmResponseSheetTool::TfrmResponseSheetTool(QWidget* AParent) : TfrmForm(AParent) {
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  SetBorderStyle(TSBorderStyle::bsToolWindow);
  setWindowTitle(QStringLiteral("frmResponseSheetTool"));
}

TfrmResponseSheetTool::~TfrmResponseSheetTool() = default;

TSResponseSheet* TfrmResponseSheetTool::ResponseSheet() const {
  // A sheet linked through a frame goes with it.
  return FFrameLinked && !FResponseSheetFrame ? nullptr : fResponseSheet;
}

TSFrameDocument* TfrmResponseSheetTool::CustomFormFile() const {
  return FResponseSheetFrame ? FResponseSheetFrame->CustomFormFile() : nullptr;
}

void TfrmResponseSheetTool::LinkResponseSheetFrame(TSResponseSheetFrame* AFrame, bool AForce) {
  // The last test matters once the linked frame was destroyed: the QPointer is then null while
  // FFrameLinked is still true, so linking nullptr goes on and drops the old sheet pointer instead
  // of returning here.
  if (!AForce && AFrame == FResponseSheetFrame.data() && FFrameLinked == (AFrame != nullptr)) return;
  FResponseSheetFrame = AFrame;
  FFrameLinked = AFrame != nullptr;
  LinkResponseSheet(AFrame ? AFrame->ResponseSheet() : nullptr, AForce);
}

void TfrmResponseSheetTool::LinkResponseSheet(TSResponseSheet* ASheet, bool AForce) {
  if (!AForce && ASheet == ResponseSheet()) return;
  FLinking = true;
  // The destructor clears FLinking on every way out, so an exception in the hook or in UpdateData
  // can't leave Linking() at true.
  struct TSToolLinking {
    bool& Flag;
    ~TSToolLinking() { Flag = false; }
  } linking{FLinking};
  fResponseSheet = ASheet;
  InternalLinkResponseSheet(ASheet, AForce);
  if (ASheet) UpdateData();
}

void TfrmResponseSheetTool::UnlinkResponseSheetFrame(TSResponseSheetFrame* AFrame) {
  if (!AFrame || AFrame != FResponseSheetFrame.data()) return;
  LinkResponseSheetFrame(nullptr, true);
  LinkResponseSheet(nullptr, true);
}

void TfrmResponseSheetTool::InternalLinkResponseSheet(TSResponseSheet* ASheet, bool AForce) {
  Q_UNUSED(ASheet);
  Q_UNUSED(AForce);
}

void TfrmResponseSheetTool::UpdateData() {
  InternalUpdateData();
  UpdateBar();
}

void TfrmResponseSheetTool::Open() {
  BeginUpdateBar();
  struct TSToolBarLock {
    ~TSToolBarLock() { EndUpdateBar(false); }
  } lock;
  FOpened = true;
  UpdateData();
  if (isVisible()) {
    SetToolHidden(false);
  } else {
    show();
    FHidden = false;
  }
  InternalOpened();
}

void TfrmResponseSheetTool::ToggleVisibility() {
  // Goes by FOpened and not by isVisible(): a window that is open but hidden for want of a sheet
  // gets closed, not opened a second time.
  if (FOpened)
    close();
  else
    Open();
}

void TfrmResponseSheetTool::UpdateVisibility(bool AEnabled, TSBarButton* AButton) {
  if (!AEnabled || !FOpened) {
    if (isVisible()) SetToolHidden(true);
  } else if (FHidden || !isVisible()) {
    SetToolHidden(false);
  }
  if (!AButton) return;
  AButton->setEnabled(AEnabled);
  AButton->SetChecked(isVisible());
}

void TfrmResponseSheetTool::SetToolHidden(bool AHidden) {
  FHidden = AHidden;
  // Shown without activation (the window's attribute): the sheet keeps the focus.
  setVisible(!AHidden);
}

void TfrmResponseSheetTool::DoClose(int AResult) {
  FOpened = false;
  TfrmForm::DoClose(AResult);
}

bool TfrmResponseSheetTool::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::WindowActivate || AEvent->type() == QEvent::WindowDeactivate) UpdateBar();
  return TfrmForm::event(AEvent);
}
