// What data access asks of the shell beside its dialogs: the break key read while the GUI
// thread waits for a select, the Ctrl key, the command bars after a connection changed and
// the progress bar of a remote transfer.
#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <climits>
#include <memory>

#include "foundation/messages.h"
#include "gui/guihelpers.h"
#include "gui/statusbar.h"
#include "platform/keyboardstate.h"
#include "shell/antifreeze.h"
#include "shell/login.h"
#include "shell/pellam.h"

namespace {

// Ctrl+C or Esc held while one of the program's windows is in front, kept where the break
// watcher's thread can read it. A GUI thread blocked in a select delivers no key events,
// so on X11 the keyboard is read from the server on a display connection of its own;
// elsewhere the application's key events are all there is.
class TSBreakKeyReader : public QObject {
 public:
  TSBreakKeyReader() {
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
      auto keyboard = std::make_unique<TSKeyboardState>(qgetenv("DISPLAY"));
      if (keyboard->IsAvailable()) FKeyboard = std::move(keyboard);
    }
    if (FKeyboard) {
      FollowFocus(QGuiApplication::focusWindow());
      connect(qApp, &QGuiApplication::focusWindowChanged, this, &TSBreakKeyReader::FollowFocus);
    } else {
      qApp->installEventFilter(this);
    }
  }

  bool Pressed() const {
    if (!FKeyboard) return FPressed.load();
    const quint32 focus = FFocusWindow.load();
    return FKeyboard->IsCtrlKeyHeld('c', focus) || FKeyboard->IsEscapeKeyHeld(focus);
  }

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    // Esc that closes a window may leave its release to no window: the press ends with it.
    if (AEvent->type() == QEvent::Hide)
      if (auto* widget = qobject_cast<QWidget*>(AObject); widget && widget->isWindow()) FPressed = false;
    if (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(AEvent);
      const bool press = AEvent->type() == QEvent::KeyPress;
      if (key->key() == Qt::Key_C || key->key() == Qt::Key_Control)
        FPressed = press && key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier);
      else if (key->key() == Qt::Key_Escape)
        FPressed = press;
    }
    return QObject::eventFilter(AObject, AEvent);
  }

 private:
  // The X window of the program's window in front; 0 while another program's is.
  void FollowFocus(QWindow* AWindow) { FFocusWindow = AWindow ? quint32(AWindow->winId()) : 0; }

  std::unique_ptr<TSKeyboardState> FKeyboard;
  std::atomic<quint32> FFocusWindow{0};
  std::atomic<bool> FPressed{false};
};

std::atomic<TSBreakKeyReader*> GBreakKeyReader{nullptr};

bool OnGuiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

// The main window's progress bar, when the calling thread may touch it.
TfrmPellam* ProgressForm() {
  TfrmPellam* form = OnGuiThread() ? PellamForm() : nullptr;
  return form && form->pbProgress ? form : nullptr;
}

}  // namespace

void InstallBreakKeyReader() {
  if (GBreakKeyReader.load()) return;
  auto* reader = new TSBreakKeyReader;
  reader->setParent(qApp);
  // The application owns the reader: the break watcher stops asking once it is gone.
  QObject::connect(reader, &QObject::destroyed, [] { GBreakKeyReader = nullptr; });
  GBreakKeyReader = reader;
}

bool TSShellLoginUI::IsBreakKeyPressed() {
  // A close of the main window during the exchange may ask to stop it, as the key does.
  if (AntiFreeze().BreakRequested()) return true;
  const TSBreakKeyReader* reader = GBreakKeyReader.load();
  return reader && reader->Pressed();
}

bool TSShellLoginUI::IsCtrlKeyPressed() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

void TSShellLoginUI::UpdateBars() {
  if (!qApp) return;
  const auto refresh = [] {
    BeginUpdateBar();
    EndUpdateBar(true);
  };
  // The watchdog's thread finds a connection lost: the bars refresh on the GUI thread.
  if (OnGuiThread()) refresh();
  else QMetaObject::invokeMethod(qApp, refresh, Qt::QueuedConnection);
}

void TSShellLoginUI::ShowProgressBar(qint64 AMax, int AMessageId) {
  TfrmPellam* form = ProgressForm();
  if (!form) {
    if (OnGuiThread()) NotifyStatus(AMessageId);
    return;
  }
  FProgressScale = AMax / INT_MAX + 1;
  form->ShowProgressBar(0, int(AMax / FProgressScale), AMessageId);
}

void TSShellLoginUI::SetProgressBarPosition(qint64 APosition) {
  TfrmPellam* form = ProgressForm();
  // The GUI thread is busy with the transfer: the bar repaints itself when it moves.
  if (form && form->pbProgress->isVisible() &&
      ::SetProgressBarPosition(form->pbProgress, int(APosition / FProgressScale)))
    form->pbProgress->repaint();
}

void TSShellLoginUI::HideProgressBar() {
  if (TfrmPellam* form = ProgressForm(); form && form->pbProgress->isVisible()) form->HideProgressBar();
  FProgressScale = 1;
}
