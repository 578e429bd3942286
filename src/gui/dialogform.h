// TfrmDialogForm, the base of modal dialogs (never shown under a busy cursor, the caller's
// busy state back afterwards), and TfrmInputForm, the editing dialog with Ok and Cancel and
// the Apply protocol: check, write, then prepare and refresh what shows the objects.
#pragma once

#include "gui/form.h"

class QPushButton;
class QVBoxLayout;
class QWidget;

class TfrmDialogForm : public TfrmForm {
  Q_OBJECT

 public:
  explicit TfrmDialogForm(QWidget* AParent = nullptr);
  // Shows the dialog modally with the normal cursor and the hourglass hook removed; both
  // come back afterwards, also when the modal loop ends by an error.
  virtual int ShowModal();
  // The width at which the title bar shows the whole caption (at most 90 % of the screen).
  int CaptionWidth() const;

 protected:
  // Room for the window's icon and close button beside the caption, at 96 pixels per inch.
  static constexpr int CaptionButtonsRoom = 96;
  void DoShow() override;
  bool FDisableMouseCursorChange = false;
  int FScreenHourglassCount = 0;
  // The modal loop; tests replace it to act while the dialog is "open".
  virtual int RunModalLoop();
};

class TfrmInputForm : public TfrmDialogForm {
  Q_OBJECT

 public:
  explicit TfrmInputForm(QWidget* AParent = nullptr);

  // The area above the buttons where descendants place their controls.
  QWidget* ClientArea() const { return FClientArea; }
  QWidget* pnlButtons = nullptr;
  QPushButton* pbOk = nullptr;
  QPushButton* pbCancel = nullptr;

  // Runs the Apply protocol once: false only when the check failed.
  bool Apply();
  void pbOkClick();

  virtual bool CanCloseWith(int AModalResult) {
    Q_UNUSED(AModalResult);
    return true;
  }
  virtual int GetOkModalResult() { return TSModalResult::mrOk; }
  virtual void InternalApply() {}
  virtual bool NeedsApplication() { return true; }
  virtual void OkClick();
  virtual bool UsesWaitCursor() const { return false; }
  virtual void UpdateApplication() {}
  virtual bool CheckData() { return true; }
  virtual void PrepareApplication() {}

 protected:
  QVBoxLayout* FMainLayout = nullptr;

 private:
  QWidget* FClientArea = nullptr;
};

// Begins a wait when AActive, and ends it when the scope ends, also by an exception.
class TSWaitScope {
 public:
  explicit TSWaitScope(bool AActive);
  ~TSWaitScope();
  TSWaitScope(const TSWaitScope&) = delete;
  TSWaitScope& operator=(const TSWaitScope&) = delete;

 private:
  bool FActive;
};
