// The page-start check of paginations on the GUI's event loop.
#include "shell/printoutabortui.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <utility>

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
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TSGuiPrintoutAbortUI::EscapePressed() { return std::exchange(FEscapePressed, false); }

bool TSGuiPrintoutAbortUI::eventFilter(QObject* AObject, QEvent* AEvent) {
  if (FProcessing && (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::ShortcutOverride)) {
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      if (AEvent->type() == QEvent::KeyPress) FEscapePressed = true;
      return true;
    }
  }
  return QObject::eventFilter(AObject, AEvent);
}
