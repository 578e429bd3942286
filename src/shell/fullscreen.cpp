// The full-screen window and its one-time hint.
#include "shell/fullscreen.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "foundation/messages.h"
#include "gui/frame.h"
#include "gui/form.h"
#include "shell/fademessage.h"

namespace {

bool& HintPending() {
  static bool pending = true;
  return pending;
}

// Controls where Esc belongs to the text being edited.
bool IsEditControl(const QWidget* AControl) {
  // With no focused widget nothing is being edited, so Esc may close the window.
  if (!AControl) return false;
  // Line edits and spin boxes keep Esc even when read-only; the text editors below keep it only
  // while they can be edited.
  if (qobject_cast<const QLineEdit*>(AControl) || qobject_cast<const QAbstractSpinBox*>(AControl)) return true;
  if (const auto* edit = qobject_cast<const QTextEdit*>(AControl)) return !edit->isReadOnly();
  if (const auto* edit = qobject_cast<const QPlainTextEdit*>(AControl)) return !edit->isReadOnly();
  if (const auto* combo = qobject_cast<const QComboBox*>(AControl)) return combo->isEditable();
  return false;
}

}  // namespace

bool FullScreenHintPending() { return HintPending(); }
void SetFullScreenHintPending(bool APending) { HintPending() = APending; }

TfrmFullScreen::TfrmFullScreen(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("frmFullScreen"));
  // Qt::Window keeps this a top-level window although it has a parent.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

// A window destroyed while visible never reaches this class's hideEvent, because QDialog hides it
// after this part is gone. Removing a filter that is not installed does nothing.
TfrmFullScreen::~TfrmFullScreen() { qApp->removeEventFilter(this); }

void TfrmFullScreen::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  // Show events can repeat without a hide between them; the flag keeps the filter and the EndWait
  // of FormShow to one per showing, matched by one BeginWait on hiding.
  if (FShown) return;
  FShown = true;
  // Key preview: the window sees Esc before the control that has the focus.
  qApp->installEventFilter(this);
  FormShow();
}

void TfrmFullScreen::hideEvent(QHideEvent* AEvent) {
  QDialog::hideEvent(AEvent);
  if (!FShown) return;
  FShown = false;
  qApp->removeEventFilter(this);
  FormHide();
}

void TfrmFullScreen::changeEvent(QEvent* AEvent) {
  QDialog::changeEvent(AEvent);
  if (AEvent->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TfrmFullScreen::FormShow() {
  if (HintPending()) {
    FFadeMessage = new TfrmFadeMessage(this);
    HintPending() = false;
  }
  // The pointer is tested, not the pending flag: the window that made the hint shows it again when
  // reopened, while later windows have none.
  if (FFadeMessage) FFadeMessage->Open(QStringLiteral("Premere ESC per uscire dalla modalità a schermo intero"));
  // The wait level is given up while the user looks at the view; FormHide takes it again, so the
  // count ends as it began.
  EndWait();
}

void TfrmFullScreen::FormHide() { BeginWait(); }

void TfrmFullScreen::FormActivate() {
  // The search covers nested children and its result is kept, so it runs again only while no frame
  // has been found.
  if (!ViewFrame) ViewFrame = findChild<TSViewFrame*>();
  if (ViewFrame) ViewFrame->AcquireFocus();
}

bool TfrmFullScreen::FormKeyDown(int AKey) {
  // The widget with the application's focus decides, not the one the key event was sent to.
  if (AKey != Qt::Key_Escape || IsEditControl(QApplication::focusWidget())) return false;
  if (FFadeMessage) FFadeMessage->hide();
  done(TSModalResult::mrOk);
  return true;
}

bool TfrmFullScreen::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == QEvent::KeyPress && isVisible()) {
    auto* widget = qobject_cast<QWidget*>(AWatched);
    // An application filter sees the keys of every window, so only widgets inside this one count.
    // True consumes Esc; false, as for a line edit with the focus, lets the key go on to its
    // control.
    if (widget && widget->window() == this && FormKeyDown(static_cast<QKeyEvent*>(AEvent)->key())) return true;
  }
  return QDialog::eventFilter(AWatched, AEvent);
}

void TfrmFullScreen::keyPressEvent(QKeyEvent* AEvent) {
  // Esc that an edit control let through never closes the window as a dialog's would.
  if (AEvent->key() == Qt::Key_Escape) {
    AEvent->accept();
    return;
  }
  QDialog::keyPressEvent(AEvent);
}
