// Frames: the root frame, document frames with their registry, settings frames.
#include "gui/frame.h"

#include <QCoreApplication>
#include <QPainter>

#include "foundation/messages.h"
#include "gui/controlhelpers.h"
#include "gui/dialogform.h"
#include "gui/eventloops.h"
#include "gui/guihelpers.h"

TSFrame::TSFrame(QWidget* AParent) : QWidget(AParent) { ApplyDefaultFont(this); }

int TSFrame::ScaledPixels(int APixels) const { return ScaleControlPixels(this, APixels); }

namespace {
QList<TSCustomFrame*>& Registry() {
  static QList<TSCustomFrame*> frames;
  return frames;
}
}  // namespace

const QList<TSCustomFrame*>& CustomFrames() { return Registry(); }

void ApplyUserPrefsToCustomFrames() {
  // A copy: a frame may close another while it applies the preferences.
  const QList<TSCustomFrame*> frames = Registry();
  for (TSCustomFrame* frame : frames)
    if (Registry().contains(frame)) frame->ApplyUserPrefs();
}

TSCustomFrame::TSCustomFrame(QWidget* AParent) : TSFrame(AParent) { Registry().append(this); }

TSCustomFrame::~TSCustomFrame() { Registry().removeOne(this); }

QWidget* TSCustomFrame::GetFirstControl() { return FindFirstTabControl(this); }

void TSCustomFrame::FrameChanged() {
  if (CustomFormFile) CustomFormFile->SetModified(true);
}

// ---- pages

namespace {

TSPageFrameHost* InstalledPageFrameHost = nullptr;

constexpr int RefreshFailedEventId = 9471;

// The run's own message (a statement's error, a lost connection) was queued for the next idle
// turn: it is shown, and closed, before the refresh says that it failed. Left queued, it would
// come up over that message, from inside its dialog's loop, in the wrong order.
void ShowRefreshFailed() {
  DrainDeferredMessages();
  ShowEventMessage(RefreshFailedEventId, {}, false);
}

// The veil over a page during a long operation: a white pane at alpha 60 of 255, a child
// of the page (a translucent window shows nothing without a compositor) that never takes
// the focus, so the focus stays where it was.
class TSPageVeil : public QWidget {
 public:
  explicit TSPageVeil(QWidget* AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("BlendedForm"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 60));
  }
};

}  // namespace

void SetPageFrameHost(TSPageFrameHost* AHost) { InstalledPageFrameHost = AHost; }

TSPageFrameHost* PageFrameHost() { return InstalledPageFrameHost; }

TSPageFrame::TSPageFrame(TSCustomFrame* ACustomFrame, QWidget* AParent)
    : TSFrame(AParent ? AParent : ACustomFrame), FCustomFrame(ACustomFrame) {
  hide();
}

TSPageFrame::~TSPageFrame() = default;

void TSPageFrame::Show() {
  BeforeShow();
  setVisible(true);
  AfterShow();
}

void TSPageFrame::ShowBlendedForm(bool AValue) {
  if (FBlendedForm) {
    QWidget* veil = FBlendedForm;
    FBlendedForm = nullptr;
    delete veil;
  }
  const TSPageFrameHost* host = PageFrameHost();
  if (!AValue || !window()->isVisible() || !host || !host->ShowVisualEffects()) return;
  const QRect workArea = host->GlobalWorkAreaRect();
  // The veil covers the page only as far as the work area reaches.
  const QRect bounds = rect().intersected(QRect(mapFromGlobal(workArea.topLeft()), workArea.size()));
  if (bounds.isEmpty()) return;
  auto* veil = new TSPageVeil(this);
  veil->setGeometry(bounds);
  veil->raise();
  veil->show();
  FBlendedForm = veil;
}

void TSPageFrame::OpenPageFrameProtectionForm() {
  TSPageFrameHost* host = PageFrameHost();
  if (!host) return;
  int result = 0;
  {
    TSWaitScope wait(true);
    result = host->OpenPageFrameProtectionForm(*this);
  }
  if (result == 1) FrameChanged();
}

void TSPageFrame::AcquireFocus() {
  if (!FrameActiveControl) FrameActiveControl = GetFirstControl();
  if (FrameActiveControl) FrameActiveControl->setFocus();
}

QWidget* TSPageFrame::GetFirstControl() { return FindFirstTabControl(this); }

void TSPageFrame::ReleaseFocus() {
  QWidget* active = window()->focusWidget();
  FrameActiveControl = active && IsControlWithin(this, active) ? active : nullptr;
}

void TSPageFrame::FrameChanged() {
  if (FCustomFrame) FCustomFrame->FrameChanged();
}

void TSViewFrame::SetEditMode(bool AValue) {
  FEditMode = AValue;
  EditModeChanged();
}

bool TSViewFrame::Refresh() {
  RefreshBroken = false;
  TSPageFrameHost* host = PageFrameHost();
  if (host) host->SetTraceWindowAllowed(false);
  bool result = false;
  try {
    result = InternalRefresh();
  } catch (...) {
    if (host) host->SetTraceWindowAllowed(true);
    if (!RefreshBroken) ShowRefreshFailed();
    throw;
  }
  if (host) host->SetTraceWindowAllowed(true);
  if (!result && !RefreshBroken) ShowRefreshFailed();
  return result;
}

void TSViewFrame::BeforeShow() {
  TSPageFrame::BeforeShow();
  if (!FCheckOpenInEditMode) return;
  FCheckOpenInEditMode = false;
  const TSPageFrameHost* host = PageFrameHost();
  if (host && host->OpenInEditMode() && CanEdit()) SetEditMode(true);
}

void TSPagedFrame::SetPageMode(TSPageMode APageMode) {
  if (APageMode == FPageMode) return;
  // The menus and bars repaint once, after the switch, also when it fails.
  struct TSPageSwitchBarLock {
    TSPageSwitchBarLock() { BeginUpdateBar(); }
    ~TSPageSwitchBarLock() { EndUpdateBar(true); }
  } barLock;
  TSPageFrame* oldPage = CurrentPageFrame();
  if (oldPage) oldPage->ReleaseFocus();
  TSPageFrame* newPage = GetPageFrame(APageMode);
  if (!newPage || !CanShowPage(APageMode)) return;
  // The old page's veil goes also when showing the new page fails.
  struct TSOldPageVeil {
    TSPageFrame* Page;
    ~TSOldPageVeil() {
      if (Page) Page->ShowBlendedForm(false);
    }
  } oldVeil{oldPage};
  newPage->lower();
  const QWidget* host = parentWidget() ? parentWidget() : this;
  if (host->isVisible()) {
    newPage->Show();
    newPage->AcquireFocus();
  }
  if (oldPage && oldPage != newPage) oldPage->hide();
  // The new page paints at once; the user's input and the timers wait for the switch to end.
  ProcessEventsHoldingTimers(QEventLoop::ExcludeUserInputEvents);
  FPageMode = APageMode;
}

QWidget* TSPagedFrame::GetFirstControl() {
  TSPageFrame* page = CurrentPageFrame();
  return page ? page->GetFirstControl() : nullptr;
}

void TSPagedFrame::UpdateView() {
  if (TSPageFrame* page = CurrentPageFrame()) page->UpdateView();
}

// ---- settings frames

TSPrefsFrame::TSPrefsFrame(QWidget* AParent) : TSFrame(AParent) { setFocusPolicy(Qt::TabFocus); }

void TSPrefsFrame::UpdateControls() {
  FUpdatingControls = true;
  struct Clear {
    bool& Flag;
    ~Clear() { Flag = false; }
  } clear{FUpdatingControls};
  LinkControls();
}

void TSPrefsFrame::DoApply() {
  if (!FUpdatingControls && OnApply) OnApply(this);
}

void TSPrefsFrame::DoChange() {
  if (!FUpdatingControls && OnChange) OnChange(this);
}

void TSPrefsFrame::LinkChildFrame(TSPrefsFrame* AChild) {
  if (!AChild) return;
  AChild->OnChange = [this](TSPrefsFrame*) { DoChange(); };
  AChild->OnApply = [this](TSPrefsFrame*) { DoApply(); };
}
