// RunScript and CheckScriptText over the scripter pool of repository/script.h.
#include "shell/scriptrun.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <memory>
#include <vector>

#include "foundation/messages.h"
#include "gui/guihelpers.h"
#include "repository/script.h"

namespace {

constexpr int EmptyScriptTextEventId = 9210;

// Puts the source, the check mode and the objects' flags back when the run ends, also
// when it ends by an exception.
class TSScriptRunScope {
 public:
  // The source and the check mode are read before anything is changed. Null objects are skipped,
  // and the flags are touched only when AFlagObjects asks for it.
  TSScriptRunScope(TSScript* AScript, TSScriptObjects AObjects, bool AFlagObjects)
      : FScript(AScript), FPreviousSource(AScript->GetSourceCode()), FPreviousCheckMode(ScriptCheckMode()) {
    if (AFlagObjects) {
      for (TSCustomScriptObject* object : AObjects) {
        if (!object) continue;
        FObjects.push_back({object, object->SkipNotifyContextError});
        object->SkipNotifyContextError = true;
      }
    }
    SetScriptCheckMode(true);
  }
  ~TSScriptRunScope() {
    SetScriptCheckMode(FPreviousCheckMode);
    // Restoring in reverse order keeps an object listed twice correct: it was saved first as false
    // and then as true, and the first saved value is put back last.
    for (auto it = FObjects.rbegin(); it != FObjects.rend(); ++it) it->first->SkipNotifyContextError = it->second;
    FScript->SetSourceCode(FPreviousSource);
  }
  // A copy would put everything back a second time when it is destroyed.
  TSScriptRunScope(const TSScriptRunScope&) = delete;
  TSScriptRunScope& operator=(const TSScriptRunScope&) = delete;

 private:
  TSScript* FScript;
  QString FPreviousSource;
  bool FPreviousCheckMode;
  std::vector<std::pair<TSCustomScriptObject*, bool>> FObjects;
};

// Clears a stack's cached results when the run starts and when it ends.
struct TSScriptCacheScope {
  explicit TSScriptCacheScope(TSScriptStack* AStack) : Stack(AStack) { Stack->ClearCachedScripts(); }
  ~TSScriptCacheScope() { Stack->ClearCachedScripts(); }
  TSScriptStack* Stack;
};

// Clears what an earlier run left behind, so that an error found afterwards belongs to the present
// run.
void ClearScripterError(TSCustomScripter* AScripter) {
  if (!AScripter) return;
  AScripter->ErrorEventId = 0;
  AScripter->ErrorMsg.clear();
  AScripter->ErrorElement.clear();
}

// Selects ALength characters from AStart. Line edits and editable combos do it directly; the text
// editors need a cursor that is placed at the start and then moved to the end with its anchor
// kept.
void SelectScriptControlText(QWidget* AControl, qsizetype AStart, qsizetype ALength) {
  if (auto* edit = qobject_cast<QLineEdit*>(AControl)) {
    edit->setSelection(int(AStart), int(ALength));
  } else if (auto* combo = qobject_cast<QComboBox*>(AControl); combo && combo->lineEdit()) {
    combo->lineEdit()->setSelection(int(AStart), int(ALength));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(AControl)) {
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(int(AStart));
    cursor.setPosition(int(AStart + ALength), QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
  } else if (auto* rich = qobject_cast<QTextEdit*>(AControl)) {
    QTextCursor cursor = rich->textCursor();
    cursor.setPosition(int(AStart));
    cursor.setPosition(int(AStart + ALength), QTextCursor::KeepAnchor);
    rich->setTextCursor(cursor);
  }
}

}  // namespace

bool RunScript(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
               TSScriptObjects AScriptObjects, const std::optional<QString>& ASourceCode, QString& AResult,
               bool AShowErrors) {
  AResult.clear();
  // Text without a leading equals sign is plain text and not a script: "Total" succeeds at once
  // with an empty result, while "=Total" is run.
  if (ASourceCode && !ASourceCode->startsWith(u'=')) return true;
  // A temporary script and stack replace the ones the caller did not give. They are declared
  // outside the block below because the scopes still use them when it ends.
  std::unique_ptr<TSScript> ownScript;
  if (!AScript) {
    ownScript = std::make_unique<TSScript>();
    AScript = ownScript.get();
  }
  std::unique_ptr<TSScriptStack> ownStack;
  if (!AScriptStack) {
    ownStack = std::make_unique<TSScriptStack>();
    AScriptStack = ownStack.get();
  }
  TSCustomScripter* scripter = ScripterPool().Main();
  ClearScripterError(scripter);
  bool result = false;
  {
    // The scopes end in reverse order: first the source, check mode and flags go back, then the
    // stack's cached results are cleared.
    TSScriptCacheScope cache(AScriptStack);
    // The objects' context errors are silenced only when there is no caption object to run
    // against.
    TSScriptRunScope scope(AScript, AScriptObjects, ACaptionObject == nullptr);
    AScript->SetSourceCode(ASourceCode.value_or(QString()));
    try {
      // The scripter fills the stack from the caption object and empties it afterwards.
      result = AScript->Execute(AScriptStack, ACaptionObject, AResult);
    } catch (...) {
      // An exception counts as a failed run and does not reach the caller.
      result = false;
    }
  }
  if (!result) AResult.clear();
  // The message comes after the block, when the check mode and the source are already restored, so
  // nothing that runs while it is shown sees the temporary state.
  if (AShowErrors && scripter && scripter->ErrorEventId != 0)
    ShowEventMessage(scripter->ErrorEventId, {scripter->ErrorMsg}, false);
  return result;
}

// Answers whether the control's text can be accepted. Empty text is refused with a notice of its
// own, and text that is not a script passes. After a failure the control is revealed and the
// faulty element selected.
bool CheckScriptText(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
                     TSScriptObjects AScriptObjects, QWidget* AControl) {
  const QString text = ScriptControlText(AControl);
  if (text.isEmpty()) {
    NotifyControlMessage(AControl, EmptyScriptTextEventId);
    return false;
  }
  QString result;
  if (RunScript(AScript, AScriptStack, ACaptionObject, AScriptObjects, text, result, true)) return true;
  RevealControl(AControl);
  const TSCustomScripter* scripter = ScripterPool().Main();
  if (scripter && !scripter->ErrorElement.isEmpty()) {
    // The element is looked up in the text and its first occurrence is selected: for "Foo" in
    // "=Bar + Foo" that is position 7, length 3. If it does not occur, the selection stays as it
    // was.
    const qsizetype at = text.indexOf(scripter->ErrorElement);
    if (at >= 0) SelectScriptControlText(AControl, at, scripter->ErrorElement.size());
  }
  return false;
}

// A control of any other type yields an empty text, which CheckScriptText() then refuses as empty.
QString ScriptControlText(const QWidget* AControl) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(AControl)) return edit->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(AControl)) return combo->currentText();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(AControl)) return memo->toPlainText();
  if (const auto* rich = qobject_cast<const QTextEdit*>(AControl)) return rich->toPlainText();
  return {};
}

// The counterpart of ScriptControlText() for the same four types; other controls are left alone. A
// combo that is not editable changes only if one of its items has this text.
void SetScriptControlText(QWidget* AControl, const QString& AText) {
  if (auto* edit = qobject_cast<QLineEdit*>(AControl)) {
    edit->setText(AText);
  } else if (auto* combo = qobject_cast<QComboBox*>(AControl)) {
    combo->setCurrentText(AText);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(AControl)) {
    memo->setPlainText(AText);
  } else if (auto* rich = qobject_cast<QTextEdit*>(AControl)) {
    rich->setPlainText(AText);
  }
}
