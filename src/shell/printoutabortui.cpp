// The page-start check of paginations on the GUI's event loop.
#include "shell/printoutabortui.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QtGui/private/qwindow_p.h>
#include <qpa/qwindowsysteminterface.h>

TSGuiPrintoutAbortUI::TSGuiPrintoutAbortUI() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TSGuiPrintoutAbortUI::~TSGuiPrintoutAbortUI() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TSGuiPrintoutAbortUI::ProcessPendingEvents() {
  // A check inside a check (an event handler that paginates) keeps the outer one's state.
  const bool outer = FProcessing;
  FProcessing = true;
  struct TSProcessingEnd {
    bool& Flag;
    bool Value;
    ~TSProcessingEnd() { Flag = Value; }
  } end{FProcessing, outer};
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

bool TSGuiPrintoutAbortUI::EscapePressed() { return std::exchange(FEscapePressed, false); }

void TSGuiPrintoutAbortUI::PaginationBegun() { ++FPaginations; }

void TSGuiPrintoutAbortUI::PaginationEnded() {
  if (--FPaginations > 0) return;
  // The closes go back the way the window system sends them: a window that a modal one
  // blocks by now ignores its close, as it would have had it come now.
  for (const QPointer<QWindow>& window : std::exchange(FHeldCloses, {}))
    if (window) QWindowSystemInterface::handleCloseEvent(window);
  for (auto& [context, action] : std::exchange(FAfterPagination, {}))
    if (context) QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

void TSGuiPrintoutAbortUI::AfterPagination(QObject* AContext, std::function<void()> AAction) {
  FAfterPagination.append({AContext, std::move(AAction)});
}

bool TSGuiPrintoutAbortUI::eventFilter(QObject* AObject, QEvent* AEvent) {
  if (!FProcessing) return QObject::eventFilter(AObject, AEvent);
  const QEvent::Type type = AEvent->type();
  if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && type == QEvent::KeyPress)
      FEscapePressed = true;
  }
  // A timer that is not served fires again after its interval: it is put off, not lost.
  if (type == QEvent::Timer) return true;
  // The window system's close, not the program's own (a dialog that closes itself reaches
  // its window the same way, from within its close()).
  if (type == QEvent::Close && AEvent->spontaneous() && AObject->isWindowType() &&
      !QWindowPrivate::get(static_cast<QWindow*>(AObject))->inClose) {
    auto* window = static_cast<QWindow*>(AObject);
    if (!FHeldCloses.contains(window)) FHeldCloses << window;
    AEvent->ignore();
    return true;
  }
  const bool input = dynamic_cast<QInputEvent*>(AEvent) || type == QEvent::Shortcut || type == QEvent::InputMethod ||
                     type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
  return input || QObject::eventFilter(AObject, AEvent);
}
