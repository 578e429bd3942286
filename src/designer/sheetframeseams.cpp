// The clock and the keyboard modifiers of the sheet frames.
#include "designer/sheetframeseams.h"

#include <QElapsedTimer>
#include <QGuiApplication>

namespace {

// Holds three replaceable callbacks in function-local statics, built on first use, so a setter
// called during another unit's static initialisation still finds a constructed object. With no
// clock or modifiers callback set, the readers fall back to Qt. The script editor has no fallback:
// it is handed out as stored and may be empty.
TSSheetFrameClock& SheetFrameClockSeam() {
  static TSSheetFrameClock clock;
  return clock;
}

TSSheetFrameModifiers& SheetFrameModifiersSeam() {
  static TSSheetFrameModifiers modifiers;
  return modifiers;
}

TSSheetScriptEditor& SheetScriptEditorSeam() {
  static TSSheetScriptEditor editor;
  return editor;
}

}  // namespace

void SetSheetScriptEditor(TSSheetScriptEditor AEditor) { SheetScriptEditorSeam() = std::move(AEditor); }

const TSSheetScriptEditor& SheetScriptEditor() { return SheetScriptEditorSeam(); }

void SetSheetFrameClock(TSSheetFrameClock AClock) { SheetFrameClockSeam() = std::move(AClock); }

qint64 SheetFrameTickCount() {
  if (SheetFrameClockSeam()) return SheetFrameClockSeam()();
  static QElapsedTimer timer;
  // The timer starts at the first call made without a clock set, so that call returns about 0 and
  // later ones count from it.
  if (!timer.isValid()) timer.start();
  return timer.elapsed();
}

void SetSheetFrameModifiers(TSSheetFrameModifiers AModifiers) { SheetFrameModifiersSeam() = std::move(AModifiers); }

Qt::KeyboardModifiers SheetFrameKeyboardModifiers() {
  if (SheetFrameModifiersSeam()) return SheetFrameModifiersSeam()();
  return QGuiApplication::queryKeyboardModifiers();
}
