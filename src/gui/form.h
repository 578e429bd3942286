// TfrmForm, the base of every window but the main window: bounds remembered per form
// class for the life of the process, default bounds on the calling form's monitor, the
// shared edit menu on edit fields, density changes, and the FormChanged/UpdateBar hooks.
#pragma once

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QRect>

#include "foundation/enumeration.h"

TS_ENUM(TSBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)

// Modal results, with the values callers test.
namespace TSModalResult {
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
}  // namespace TSModalResult

// The request to refresh command states that the helpers send (3031); every form answers
// it with UpdateBar.
inline constexpr QEvent::Type UpdateBarEventType = static_cast<QEvent::Type>(QEvent::User + 2007);

struct TSFormBounds {
  QRect BoundsRect;
  bool FollowCallingForm = true;
  int PixelsPerInch = 96;
};

class TfrmForm : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmForm(QWidget* AParent = nullptr);
  ~TfrmForm() override;

  QWidget* CallingForm() const { return FCallingForm; }
  TSBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TSBorderStyle AStyle);
  bool IsSizeable() const;

  virtual double DefaultHeightRatio() const { return 0.8; }
  virtual double DefaultWidthRatio() const { return 0.8; }
  virtual QRect GetDefaultBounds() const;
  virtual bool FormChanged() const { return FFormChanged; }
  virtual bool KeepsBounds() const { return true; }
  virtual void SetFormChanged(bool AValue);
  virtual void UpdateCaption() {}
  virtual void UpdateLayout() {}
  virtual void UpdateBar() {}

  // APixels at 96 pixels per inch, at the form's density.
  int ScaledPixels(int APixels) const;
  int PixelsPerInch() const;

  // Closes the form with a modal result (the result of exec()).
  void SetModalResult(int AResult) { done(AResult); }
  int ModalResult() const { return result(); }
  void done(int AResult) override;
  void reject() override;

  void FormBeforeMonitorDpiChanged(int AOldDPI, int ANewDPI);
  void FormAfterMonitorDpiChanged(int AOldDPI, int ANewDPI);

  // The remembered bounds of a form class: the entry for AForm's class, dropped and made
  // again from the defaults when it follows the calling form and no longer lies on its
  // monitor.
  static TSFormBounds& AcquireFormBounds(TfrmForm& AForm);
  static const TSFormBounds* FindFormBounds(const TfrmForm& AForm);
  static void ClearFormBounds();

 protected:
  // Runs when the form is shown and when it closes (AResult: the modal result).
  virtual void DoShow();
  virtual void DoClose(int AResult);
  // The shared edit menu for edit fields without their own menu; frames lose the tab stop.
  void InstallEditContextMenus(QWidget* AParent);
  bool event(QEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  void ScreenChanged();

  QPointer<QWidget> FCallingForm;
  bool FFormChanged = false;
  bool FLoaded = false;
  int FLastPixelsPerInch = 96;
  TSBorderStyle FBorderStyle = TSBorderStyle::bsSizeable;
};
