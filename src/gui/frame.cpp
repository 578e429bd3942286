// Frames: the root frame, document frames with their registry, settings frames.
#include "gui/frame.h"

#include "gui/controlhelpers.h"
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
