// Frames, the panels windows are built from: TSFrame (font, scaling, two hooks),
// TSCustomFrame (the content of a document window, bound to its document file, reached by
// preference changes through a process-wide registry), TSPageFrame with TSDesignFrame and
// TSViewFrame (the pages of a document window) and TSPagedFrame (the document frame that
// switches between them), and TSPrefsFrame (a settings frame that fills its controls
// silently, reports edits and asks its owner to apply).
#pragma once

#include <QPointer>
#include <QRect>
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
  // Whether the document's permissions let its author lock parts of it.
  virtual bool CanProtect() const = 0;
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

class TSPageFrame;

// What the pages ask of the program above the GUI foundation: the user's options, the main
// window's work area, the SQL trace window's switch and the protection dialog. The designer
// library installs it at start-up; without one there is no veil, a view page never opens
// in edit mode and the protection dialog answers Cancel.
class TSPageFrameHost {
 public:
  virtual ~TSPageFrameHost() = default;
  // The GUI options gpoShowVisualEffects and gpoOpenInEditMode.
  virtual bool ShowVisualEffects() const = 0;
  virtual bool OpenInEditMode() const = 0;
  // The main window's work area in global coordinates; empty without a main window.
  virtual QRect GlobalWorkAreaRect() const = 0;
  // While false, preparing a query never opens the SQL trace window.
  virtual void SetTraceWindowAllowed(bool AValue) = 0;
  // The page's protection dialog; its modal result (1: a change was applied).
  virtual int OpenPageFrameProtectionForm(TSPageFrame& APageFrame) = 0;
};
// Not owned; nullptr for none.
void SetPageFrameHost(TSPageFrameHost* AHost);
TSPageFrameHost* PageFrameHost();

// One page of a document frame: it remembers its focused control across page switches,
// shows a veil over itself while a long operation runs, and declares the hooks of showing,
// layout, protection, preferences and view updates. A page is no document frame of its
// own: it never joins CustomFrames().
class TSPageFrame : public TSFrame {
  Q_OBJECT

 public:
  // ACustomFrame is the document frame the page is made for; it stays the page's, also
  // while full screen puts the page elsewhere. The page starts hidden, as a child of
  // AParent (else of ACustomFrame).
  explicit TSPageFrame(TSCustomFrame* ACustomFrame, QWidget* AParent = nullptr);
  ~TSPageFrame() override;

  // The control inside the page that had the focus when the page last released it.
  QPointer<QWidget> FrameActiveControl;
  TSCustomFrame* CustomFrame() const { return FCustomFrame; }
  // The veil now shown over the page, or nullptr.
  QWidget* BlendedForm() const { return FBlendedForm; }

  // BeforeShow, the page becomes visible, AfterShow.
  void Show();
  // Removes the veil, and with AValue shows a new one over the part of the page inside
  // the main window's work area, when the window is visible and the user wants effects.
  void ShowBlendedForm(bool AValue);
  // The page's protection dialog; an applied change marks the document modified.
  void OpenPageFrameProtectionForm();

  virtual void AfterShow() {}
  virtual void BeforeShow() {}
  // Recomputes the sizes of the page's panels.
  virtual void UpdateContent() = 0;
  // Focuses the remembered control, else the first control in tab order.
  virtual void AcquireFocus();
  virtual void ApplyUserPrefs() {}
  virtual QWidget* GetFirstControl();
  virtual bool IsProtected() const { return false; }
  virtual TSPageMode PageMode() const = 0;
  // Remembers the window's focused control when it lies inside the page, else none.
  virtual void ReleaseFocus();
  virtual void UpdateProtection() {}
  virtual void UpdateView() {}
  // A change by the user marks the document of the custom frame modified.
  void FrameChanged() override;

 private:
  QPointer<TSCustomFrame> FCustomFrame;
  QPointer<QWidget> FBlendedForm;
};

// The design page's base.
class TSDesignFrame : public TSPageFrame {
  Q_OBJECT

 public:
  using TSPageFrame::TSPageFrame;
  TSPageMode PageMode() const override { return TSPageMode::pmDesign; }
};

// A page that views results: the edit mode, the refresh with its failure message, and
// what the main window's commands ask of it.
class TSViewFrame : public TSPageFrame {
  Q_OBJECT

 public:
  using TSPageFrame::TSPageFrame;

  bool EditMode() const { return FEditMode; }
  // Stores the mode and runs EditModeChanged, also when the mode stays.
  virtual void SetEditMode(bool AValue);
  virtual void EditModeChanged() {}
  virtual bool CanEdit() const { return true; }
  virtual bool CanPrint() const { return true; }
  virtual bool CanRefresh() const { return true; }
  // Asked before a refresh; false leaves the view as it is.
  virtual bool PrepareRefresh() { return true; }
  // Refreshes the view without ever opening the SQL trace window; a failure that the
  // user did not cause by breaking the run shows 9471. An exception goes on to the
  // caller after the same message.
  bool Refresh();

  // The first show turns edit mode on when the user's option asks for it and the view
  // can be edited; later shows never ask again.
  void BeforeShow() override;
  TSPageMode PageMode() const override { return TSPageMode::pmView; }

 protected:
  // The view's own refresh; the response frame runs its query again.
  virtual bool InternalRefresh() { return true; }
  // Set by InternalRefresh when the user broke the run; cleared before every refresh.
  bool RefreshBroken = false;

 private:
  bool FCheckOpenInEditMode = true;
  bool FEditMode = false;
};

// A document frame with one page per page mode, which it switches between.
class TSPagedFrame : public TSCustomFrame {
  Q_OBJECT

 public:
  using TSCustomFrame::TSCustomFrame;

  // The page of a mode; nullptr in the base.
  virtual TSPageFrame* GetPageFrame(TSPageMode APageMode) const {
    Q_UNUSED(APageMode);
    return nullptr;
  }
  TSPageFrame* PageFrame(TSPageMode APageMode) const { return GetPageFrame(APageMode); }
  TSPageFrame* CurrentPageFrame() const { return GetPageFrame(FPageMode); }

  bool CanShowPage(TSPageMode APageMode) const override {
    Q_UNUSED(APageMode);
    return true;
  }
  // The page switch: the old page remembers its focus, the new one shows (when the window
  // is visible) and takes the focus, the old one hides and loses its veil. A missing page
  // or a refusal of CanShowPage changes nothing else; the mode changes only when the new
  // page was shown.
  void SetPageMode(TSPageMode APageMode) override;
  QWidget* GetFirstControl() override;
  void UpdateView() override;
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
