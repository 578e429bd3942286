// What the sheet frames read of the machine at the moment they act: a millisecond clock
// (how long a rebuild took decides live thumb tracking) and the keyboard modifiers held
// (Ctrl decides how a column is sized, Shift and Ctrl how far the grid scrolls), and the
// script editor that header texts open in. Tests set their own.
#pragma once

#include <QString>
#include <Qt>

#include <functional>

// Milliseconds of a monotonic clock; nullptr: the steady clock.
using TSSheetFrameClock = std::function<qint64()>;
void SetSheetFrameClock(TSSheetFrameClock AClock);
qint64 SheetFrameTickCount();

// The modifiers held now; nullptr: what the window system says.
using TSSheetFrameModifiers = std::function<Qt::KeyboardModifiers()>;
void SetSheetFrameModifiers(TSSheetFrameModifiers AModifiers);
Qt::KeyboardModifiers SheetFrameKeyboardModifiers();

class TSCaptionObject;
class TSScript;
class TSScriptStack;

// Opens the script editor on a header script with the caption given; true with OK, the
// edited text in ASourceCode. The script-editing window installs itself; without one no
// header is edited.
using TSSheetScriptEditor = std::function<bool(TSScript* AScript, TSScriptStack* AScriptStack,
                                               TSCaptionObject* ACaptionObject, const QString& ACaption,
                                               QString& ASourceCode)>;
void SetSheetScriptEditor(TSSheetScriptEditor AEditor);
const TSSheetScriptEditor& SheetScriptEditor();
