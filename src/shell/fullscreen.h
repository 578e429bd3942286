// TfrmFullScreen, the window that shows a document's view on the whole screen until Esc
// is pressed outside an edit control; the first time in a run a fading hint says how to
// leave.
#pragma once

#include <QDialog>
#include <QPointer>

class TSViewFrame;
class TfrmFadeMessage;

class TfrmFullScreen : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmFullScreen(QWidget* AParent = nullptr);
  ~TfrmFullScreen() override;

  // The view shown; the caller sets it (nullptr: the first view frame placed inside).
  TSViewFrame* ViewFrame = nullptr;
  // The hint, owned by the window; nullptr when this window showed none.
  TfrmFadeMessage* FadeMessage() const { return FFadeMessage; }

  void FormShow();
  void FormHide();
  void FormActivate();
  // Esc, unless an edit control has the focus: the hint goes and the window closes with Ok.
  bool FormKeyDown(int AKey);

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  TfrmFadeMessage* FFadeMessage = nullptr;
  bool FShown = false;
};

// Whether the next full-screen window shows the hint: true until one did in this run.
bool FullScreenHintPending();
// Tests start a run afresh.
void SetFullScreenHintPending(bool APending);
