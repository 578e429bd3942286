// TfrmScriptEditor ("Impostazione script"), the dialog that edits a text that may be a
// script, on TSScriptMemo: a plain-text editor with the script language's colouring, a list
// of the names the context offers after "=" or "." and hints for the arguments of a call.
// Completion and hints come only from the sandboxed engine of the scripting library.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

#include "gui/designform.h"
#include "scripting/scriptinsight.h"
#include "shell/scriptrun.h"

class QListWidget;
class TSCaptionObject;
class TSScript;
class TSScriptStack;

// The memo's text as stored: every line break one blank, trailing blanks removed, and in a
// literal text (no "=" first) each doubled single quote made one.
QString ScriptEditorSourceCode(const QString& AMemoText);

// One line of the completion list: the text shown and the picture of its kind.
struct TSScriptEditorCompletion {
  QString Text;
  QString Name;
  int ImageIndex = 0;
};
// The name lists of the context: the bound script objects, and each variable name with the
// object that binds it (empty when none does).
struct TSScriptEditorContext {
  QStringList ScriptObjectNames;
  std::vector<std::pair<QString, QString>> VariableNames;
  bool IsBoundVariable(const QString& AName) const;
  bool IsVariableName(const QString& AName) const;
};
// The engine's entries as the editor offers them: upper-case names only, each kind kept by
// its rule and given its picture, decorated and sorted.
std::vector<TSScriptEditorCompletion> ScriptEditorCompletionList(const std::vector<TSScriptCompletionEntry>& AEntries,
                                                                 const TSScriptEditorContext& AContext);

class TSScriptMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TSScriptMemo(QWidget* AParent = nullptr);

  // Asks for the list at the caret; an empty answer shows nothing.
  std::function<std::vector<TSScriptEditorCompletion>()> OnGetAutoCompletionList;
  // Asks for the hint of the call the caret lies in; empty for none.
  std::function<QString()> OnGetParameterHint;

  // The caret's place in the whole text.
  int CaretPosition() const { return textCursor().position(); }
  QListWidget* CompletionList() const { return FCompletionList; }
  const QString& ParameterHint() const { return FParameterHint; }
  // Sizes the list by the font's line height (the list keeps its first size).
  void UpdateAutoCompletionForm(const QFont& AFont);
  // Opens the list at the caret (also on Ctrl+Space); false when nothing fits.
  bool StartAutoCompletion();
  // Puts the chosen name in place of the word being typed and closes the list.
  void AcceptCompletion();
  void ShowParameterHint();

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;

 private:
  void FilterCompletion();
  QString WordBeforeCaret() const;
  QListWidget* FCompletionList = nullptr;
  bool FCompletionSized = false;
  QString FParameterHint;
};

class TfrmScriptEditor : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmScriptEditor(QWidget* AParent = nullptr);

  TSScriptMemo* mmScript = nullptr;
  // The text as applied, which the caller takes back after Ok.
  QString SourceCode;

  int Open(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
           TSScriptObjects AScriptObjectArray, const QString& ASourceCode);
  QString GetSourceCode() const { return ScriptEditorSourceCode(mmScript->toPlainText()); }
  bool IsExpressionScript() const;
  const TSScriptEditorContext& Context() const { return FContext; }

  bool CheckData() override;
  void InternalApply() override { SourceCode = GetSourceCode(); }
  bool IsChangedFromBackup() override { return SourceCode != FBackupSourceCode; }

  std::vector<TSScriptEditorCompletion> mmScriptGetAutoCompletionList() const;
  QString mmScriptGetParameterHint() const;

 private:
  void FillContext(TSScriptObjects AScriptObjectArray);
  TSScript* fScript = nullptr;
  TSScriptStack* FScriptStack = nullptr;
  TSCaptionObject* FCaptionObject = nullptr;
  TSScriptObjects FScriptObjectArray;
  QString FBackupSourceCode;
  TSScriptEditorContext FContext;
};

// Installs the dialog behind the shell's OpenScriptEditorForm.
void InstallScriptEditor();
void UninstallScriptEditor();
