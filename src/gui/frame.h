// Frames, the panels windows are built from: TSFrame (font, scaling, two hooks),
// TSCustomFrame (the content of a document window, bound to its document file, reached by
// preference changes through a process-wide registry), TSPageFrame and TSDesignFrame (the
// pages of a document window), and TSPrefsFrame (a settings frame that fills its controls
// silently, reports edits and asks its owner to apply).
#pragma once

#include <QWidget>

#include <functional>

#include "foundation/types.h"

class TSFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TSFrame(QWidget* AParent = nullptr);

  int ScaledPixels(int APixels) const;
  // The content shown by the frame was changed by the user.
  virtual void FrameChanged() {}
  // The frame moved to a monitor of another density; descendants re-size what they draw.
  virtual void UpdatePixelsPerInch(int AOldPixelsPerInch, int ANewPixelsPerInch) {
    Q_UNUSED(AOldPixelsPerInch);
    Q_UNUSED(ANewPixelsPerInch);
  }
};

// What a document window's frame needs of its document file; the document file classes
// implement it.
class TSFrameDocument {
 public:
  virtual ~TSFrameDocument() = default;
  // Whether documents of this kind can be designed (the class-level answer of the file).
  virtual bool CanDesign() const = 0;
  virtual void SetModified(bool AValue) = 0;
};

class TSCustomFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSCustomFrame(QWidget* AParent = nullptr);
  ~TSCustomFrame() override;

  TSFrameDocument* CustomFormFile = nullptr;  // set by the window that creates the frame

  TSPageMode PageMode() const { return FPageMode; }
  virtual bool CanShowPage(TSPageMode APageMode) const {
    Q_UNUSED(APageMode);
    return false;
  }
  virtual void SetPageMode(TSPageMode APageMode) { Q_UNUSED(APageMode); }
  virtual void AcquireFocus() {}
  virtual void ApplyUserPrefs() {}
  virtual bool CanDesign() const { return CustomFormFile && CustomFormFile->CanDesign(); }
  virtual QWidget* GetFirstControl();
  virtual void ShowPageFrame() {}
  virtual void UpdateView() {}
  // A change by the user marks the document modified.
  void FrameChanged() override;

 protected:
  TSPageMode FPageMode = TSPageMode::pmDesign;
};

// The live custom frames, in order of creation.
const QList<TSCustomFrame*>& CustomFrames();
void ApplyUserPrefsToCustomFrames();

// A page of a document window; the class tells which page it is.
class TSPageFrame : public TSCustomFrame {
  Q_OBJECT

 public:
  using TSCustomFrame::TSCustomFrame;
  virtual TSPageMode ClassPageMode() const { return TSPageMode::pmView; }
};

class TSDesignFrame : public TSPageFrame {
  Q_OBJECT

 public:
  using TSPageFrame::TSPageFrame;
  TSPageMode ClassPageMode() const override { return TSPageMode::pmDesign; }
};

class TSPrefsFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSPrefsFrame(QWidget* AParent = nullptr);

  std::function<void(TSPrefsFrame* ASender)> OnApply;
  std::function<void(TSPrefsFrame* ASender)> OnChange;
  bool UpdatingControls() const { return FUpdatingControls; }

  // Fills the controls from the linked settings without raising OnChange or OnApply.
  void UpdateControls();
  void NotifyChange() { DoChange(); }
  // Makes a child settings frame pass its events on through this one.
  void LinkChildFrame(TSPrefsFrame* AChild);

 protected:
  virtual void DoApply();
  virtual void DoChange();
  virtual void LinkControls() {}

 private:
  bool FUpdatingControls = false;
};
