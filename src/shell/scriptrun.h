// Running and checking the texts a user types where a caption, a title or a file name may
// be a script ("=" first): the run on the program's scripter with its errors, the check of
// an edit control's text, and the reading and writing of such a control's text.
#pragma once

#include <QString>

#include <optional>
#include <span>

class QWidget;
class TSCaptionObject;
class TSCustomScriptObject;
class TSScript;
class TSScriptStack;

using TSScriptObjects = std::span<TSCustomScriptObject* const>;

// Runs ASourceCode when it begins with "="; any other text is a plain value (true, AResult
// empty, nothing run) and an absent text runs as an empty script. The run uses AScript with
// its source replaced for the run (else a script of its own) and AScriptStack (else a stack
// of its own); with ACaptionObject the object fills the stack, without one the objects of
// AScriptObjects count as bound. True when the script gave a result; with AShowErrors, the
// error the scripter recorded is shown.
bool RunScript(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
               TSScriptObjects AScriptObjects, const std::optional<QString>& ASourceCode, QString& AResult,
               bool AShowErrors);

// Checks the text of an edit control as RunScript would run it: an empty text gives 9210;
// a failed run shows its error, reveals the control and selects the failing name in it.
bool CheckScriptText(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
                     TSScriptObjects AScriptObjects, QWidget* AControl);

// The text of a line, plain-text, rich-text or editable combo control; empty for others.
QString ScriptControlText(const QWidget* AControl);
void SetScriptControlText(QWidget* AControl, const QString& AText);
