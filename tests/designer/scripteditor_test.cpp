// The script editor: the text it stores, the names it offers and their pictures, the hints,
// the check that runs the text on the engine (the failing name selected, an endless script
// stopped by the engine's budget) and the launcher behind the shell's routine.
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "designer/scripteditor.h"
#include "scriptfixture.h"
#include "shell/formlaunchers.h"
#include "support/scriptedui.h"

using namespace ulmaro::test;

namespace {

// A text that begins with "=" is a script and keeps its quotes; in any other text each doubled
// quote becomes one, so four quotes end as two. A line break of either kind turns into a single
// blank. White space at the end is dropped, while the indentation at the start stays, as in "
// rientro".
TEST(ScriptEditorSource, IsOneLineAndLiteralTextsLoseTheirDoubledQuotes) {
  const struct {
    const char16_t* Memo;
    const char16_t* Stored;
  } cases[] = {
      {u"Vendite", u"Vendite"},
      {u"L''anno ''24", u"L'anno '24"},
      {u"='L''anno ' + Query.Caption", u"='L''anno ' + Query.Caption"},
      {u"Riga uno\nRiga due", u"Riga uno Riga due"},
      {u"=UpperCase(\r\nDatamart.Code)  ", u"=UpperCase( Datamart.Code)"},
      {u"  rientro  \n\n", u"  rientro"},
      {u"''''", u"''"},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScriptEditorSourceCode(QString::fromUtf16(c.Memo)), QString::fromUtf16(c.Stored))
        << QString::fromUtf16(c.Memo).toStdString();
}

TEST(ScriptEditorCompletion, KeepsEachKindByItsRuleWithItsPicture) {
  TSScriptEditorContext context;
  // Sheet is not among the object names, so its entry goes. HookDate stays because it is listed
  // with Query, which is present, and Copy stays because it is not listed as a context function at
  // all.
  context.ScriptObjectNames = {QStringLiteral("Query")};
  context.VariableNames = {{QStringLiteral("HookDate"), QStringLiteral("Query")},
                           {QStringLiteral("TimeRange"), QString()}};
  using K = TSScriptEntryKind;
  // Twelve entries go in and eight come out: Sheet, TimeRange, lowerName and _Hidden are dropped.
  // The kinds here are spread so that each picture from 0 to 6 appears in the result.
  const std::vector<TSScriptCompletionEntry> entries = {
      {QStringLiteral("Query"), QStringLiteral("Query"), K::sekVariable},
      {QStringLiteral("Sheet"), QStringLiteral("Sheet"), K::sekVariable},
      {QStringLiteral("HookDate(Name: string)"), QStringLiteral("HookDate"), K::sekFunction},
      {QStringLiteral("TimeRange(Kind: integer)"), QStringLiteral("TimeRange"), K::sekFunction},
      {QStringLiteral("Copy(S: string; Index: integer; Count: integer)"), QStringLiteral("Copy"), K::sekFunction},
      {QStringLiteral("Caption"), QStringLiteral("Caption"), K::sekClassProperty},
      {QStringLiteral("Items[Index: integer]: string"), QStringLiteral("Items"), K::sekMethod},
      {QStringLiteral("OnChange"), QStringLiteral("OnChange"), K::sekEventProperty},
      {QStringLiteral("Refresh"), QStringLiteral("Refresh"), K::sekProcedure},
      {QStringLiteral("Pi"), QStringLiteral("Pi"), K::sekOther},
      {QStringLiteral("lowerName"), QStringLiteral("lowerName"), K::sekClassProperty},
      {QStringLiteral("_Hidden"), QStringLiteral("_Hidden"), K::sekOther},
  };
  QStringList shown;
  // Text and picture are joined into one string, so a single comparison checks the order, the
  // decoration and the picture index together.
  for (const TSScriptEditorCompletion& entry : ScriptEditorCompletionList(entries, context))
    shown << entry.Text + u'|' + QString::number(entry.ImageIndex);
  // Sorted, decorated, the unbound object and context function and the lower-case names gone.
  EXPECT_EQ(shown, QStringList({QStringLiteral(" Caption|2"),
                                QStringLiteral(" Copy (S : string; Index : integer; Count : integer)|5"),
                                QStringLiteral(" HookDate (Name : string)|5"),
                                QStringLiteral(" Items [Index : integer] : string|4"), QStringLiteral(" OnChange|3"),
                                QStringLiteral(" Pi|0"), QStringLiteral(" Query|1"), QStringLiteral(" Refresh|6")}));
}

// The editor whose modal loop runs the test's steps, then presses Ok (or Cancel).
class TfrmScriptedScriptEditor : public TfrmScriptEditor {
 public:
  std::function<void(TfrmScriptedScriptEditor&)> Steps;
  bool PressOk = true;
  // Tells a refused Ok from a pressed Cancel, since RunModalLoop returns mrCancel for both.
  bool CheckFailed = false;

 protected:
  // Takes the place of the event loop, so Open returns as soon as the steps are done instead of
  // waiting for a user.
  int RunModalLoop() override {
    if (Steps) Steps(*this);
    if (!PressOk) return TSModalResult::mrCancel;
    pbOkClick();
    // An Ok whose check fails does not set a result, which stays 0. There is no loop here to keep
    // the form open for a correction, so the failure is noted and the run ends as cancelled.
    CheckFailed = result() == 0;
    return CheckFailed ? TSModalResult::mrCancel : result();
  }
};

class ScriptEditorTest : public ScriptTest {
 protected:
  ScriptEditorTest() {
    // This constructor binds just these two objects. The tests on the offered names rely on it:
    // Datamart and Query must appear, Sheet must not.
    Stack.Datamart = &Datamart;
    Stack.Query = &Query;
  }
  // Types AText at the end of the memo, key by key.
  static void Type(TfrmScriptEditor& AForm, const QString& AText) {
    // The text goes in as key events because the memo opens its completion list in response to
    // typing; setting the text at once would bypass that.
    AForm.mmScript->moveCursor(QTextCursor::End);
    QTest::keyClicks(AForm.mmScript, AText);
  }
  static QStringList Offered(const TfrmScriptEditor& AForm) {
    QStringList names;
    // Asks the form for its list directly, so the result does not depend on whether the memo's own
    // list is open. It holds the plain names, without parameters or the leading blank.
    for (const TSScriptEditorCompletion& entry : AForm.mmScriptGetAutoCompletionList())
      names << entry.Name + u'|' + QString::number(entry.ImageIndex);
    return names;
  }
  TSScriptedMessageUI Ui;
};

TEST_F(ScriptEditorTest, OffersTheContextsNamesOnlyInAScript) {
  TfrmScriptedScriptEditor form;
  // The text is left unfinished by the steps, so Ok and its check are not wanted here.
  form.PressOk = false;
  QStringList atStart, literal, members, listShown;
  QString hint, literalHint;
  form.Steps = [&](TfrmScriptedScriptEditor& AForm) {
    // This first character makes the text a script, and from here on names are offered.
    Type(AForm, QStringLiteral("="));
    atStart = Offered(AForm);
    // Typing "=" opened the memo's own list.
    for (int i = 0; i < AForm.mmScript->CompletionList()->count(); ++i)
      listShown << AForm.mmScript->CompletionList()->item(i)->text();
    // After the dot the offer changes from the context's names to the members of Datamart.
    Type(AForm, QStringLiteral("Datamart."));
    members = Offered(AForm);
    Type(AForm, QStringLiteral("Code + Copy(Query.Caption, "));
    hint = AForm.mmScriptGetParameterHint();
    // The same call without the "=" is a literal text, for which neither names nor a parameter
    // hint may come.
    AForm.mmScript->setPlainText(QStringLiteral("Copy(Query.Caption, "));
    // Replacing the text puts the cursor back at the start. It is moved to the end so that the
    // empty answers come from the text being a literal, not from a cursor standing before the
    // call.
    AForm.mmScript->moveCursor(QTextCursor::End);
    literal = Offered(AForm);
    literalHint = AForm.mmScriptGetParameterHint();
  };
  form.Open(nullptr, &Stack, nullptr, {}, QString());
  // The bound objects and the context function of a bound object; no unbound object, no
  // function whose objects are all unbound, no lower-case name.
  EXPECT_TRUE(atStart.contains(QStringLiteral("Datamart|1")));
  EXPECT_TRUE(atStart.contains(QStringLiteral("Query|1")));
  EXPECT_TRUE(atStart.contains(QStringLiteral("HookDate|5")));
  EXPECT_TRUE(atStart.contains(QStringLiteral("UpperCase|5")));
  EXPECT_FALSE(atStart.contains(QStringLiteral("Sheet|1")));
  EXPECT_FALSE(atStart.contains(QStringLiteral("TimeRange|5")));
  for (const QString& name : atStart) EXPECT_TRUE(name[0].isUpper()) << name.toStdString();
  EXPECT_TRUE(listShown.contains(QStringLiteral(" Datamart")));
  EXPECT_TRUE(members.contains(QStringLiteral("Code|2"))) << members.join(u',').toStdString();
  EXPECT_TRUE(hint.startsWith(QStringLiteral("Copy("))) << hint.toStdString();
  EXPECT_TRUE(literal.isEmpty());
  EXPECT_TRUE(literalHint.isEmpty());
  // The context was bound only while the lists were filled.
  for (const auto& object : MainScripter()->ScriptObjects()) EXPECT_EQ(object->CaptionObject, nullptr);
}

TEST_F(ScriptEditorTest, ChoosingAnOfferedNameReplacesTheWordBeingTyped) {
  TfrmScriptedScriptEditor form;
  form.Steps = [&](TfrmScriptedScriptEditor& AForm) {
    Type(AForm, QStringLiteral("=Data"));
    // A failed ASSERT leaves only this lambda; the form still presses Ok afterwards, and the
    // comparison of SourceCode then fails as well.
    ASSERT_TRUE(AForm.mmScript->StartAutoCompletion());
    ASSERT_NE(AForm.mmScript->CompletionList()->currentItem(), nullptr);
    EXPECT_EQ(AForm.mmScript->CompletionList()->currentItem()->text(), QStringLiteral(" Datamart"));
    // Return takes the current entry instead of breaking the line, and it replaces the typed
    // "Data"; inserting the name after it would give "=DataDatamart".
    QTest::keyClick(AForm.mmScript, Qt::Key_Return);
    Type(AForm, QStringLiteral(".Co"));
    QTest::keyClick(AForm.mmScript, Qt::Key_Return);
  };
  ASSERT_EQ(form.Open(nullptr, &Stack, nullptr, {}, QString()), TSModalResult::mrOk);
  EXPECT_EQ(form.SourceCode, QStringLiteral("=Datamart.Code"));
}

TEST_F(ScriptEditorTest, TheCheckRunsTheTextAndSelectsTheFailingName) {
  // Message is a part of what the dialog shows and Selected is the text marked in the memo, empty
  // where no single name is to blame. The unknown name stands on the second line, so its position
  // has to be found across the line break. The nested case puts 300 pairs of parentheses around a
  // 1.
  const struct {
    const char* Name;
    QString Text;
    bool Passes;
    QString Message;
    QString Selected;
  } cases[] = {
      {"literal", QStringLiteral("Vendite d''Italia"), true, {}, {}},
      {"script", QStringLiteral("=UpperCase(Datamart.Code)"), true, {}, {}},
      {"empty", QStringLiteral("  \n "), false, QStringLiteral("E' necessario inserire una stringa o uno script."), {}},
      {"unknown name", QStringLiteral("=Datamart.Code +\nPippo"), false, QStringLiteral("Pippo"),
       QStringLiteral("Pippo")},
      // The engine's own failures read in Italian, like the message around them.
      {"nested too deeply", u'=' + QString(300, u'(') + u'1' + QString(300, u')'), false,
       QStringLiteral("Messaggio: 'Espressione annidata troppo profondamente'"), {}},
      {"division by zero", QStringLiteral("=Length(Datamart.Code) div 0"), false,
       QStringLiteral("Messaggio: 'Divisione per zero'"), {}},
      {"not a number", QStringLiteral("=Datamart.Code * 2"), false,
       QStringLiteral("Messaggio: 'Impossibile convertire un valore di tipo (String) nel tipo (Double)'"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Ui.Dialogs.clear();
    TfrmScriptedScriptEditor form;
    QString selected;
    form.Steps = [&](TfrmScriptedScriptEditor& AForm) {
      AForm.mmScript->setPlainText(c.Text);
      // The selection has to be read while the form is still running, so the steps make the check
      // themselves. Ok follows it, so a failing text may be reported more than once; for that
      // reason the assertions below read just the first dialog.
      if (!AForm.CheckData()) selected = AForm.mmScript->textCursor().selectedText();
    };
    form.Open(nullptr, &Stack, nullptr, {}, QStringLiteral("prima"));
    EXPECT_EQ(form.CheckFailed, !c.Passes);
    if (c.Passes) {
      EXPECT_TRUE(Ui.Dialogs.isEmpty());
      // The starting text "prima" must have been replaced by the stored form of the memo's text,
      // with the doubled quote reduced in the literal case.
      EXPECT_EQ(form.SourceCode, ScriptEditorSourceCode(c.Text));
      continue;
    }
    ASSERT_FALSE(Ui.Dialogs.isEmpty());
    const QString shown = Ui.Dialogs.front().Text + u'\n' + Ui.Dialogs.front().ExpandedText;
    // Main and expanded text are searched together, so the test does not depend on which of the
    // two carries the engine's message.
    EXPECT_TRUE(shown.contains(c.Message)) << shown.toStdString();
    EXPECT_EQ(selected, c.Selected);
  }
}

TEST_F(ScriptEditorTest, AnEndlessScriptIsStoppedByTheEnginesBudget) {
  // A caption that reads a caption ... that reads a long sum: more steps than a run may take.
  QString sum = QStringLiteral("=1");
  // The loop builds one expression with 40000 additions, and the text in the editor asks for the
  // column's caption three times.
  for (int i = 0; i < 40000; ++i) sum += QStringLiteral("+1");
  Column.Script.SetSourceCode(sum);
  Column.Stack = &Stack;
  Column.Next = &Column;
  Stack.DisplayColumn = &Column;
  TfrmScriptedScriptEditor form;
  form.Steps = [&](TfrmScriptedScriptEditor& AForm) {
    AForm.mmScript->setPlainText(QStringLiteral("=Column.Caption + Column.Caption + Column.Caption"));
  };
  // The value comes from RunModalLoop, which turns the refused Ok into a cancel; CheckFailed below
  // confirms that the check was the cause.
  EXPECT_EQ(form.Open(nullptr, &Stack, nullptr, {}, QString()), TSModalResult::mrCancel);
  EXPECT_TRUE(form.CheckFailed);
  ASSERT_EQ(Ui.Dialogs.size(), 1);
  const QString shown = Ui.Dialogs.front().Text + u'\n' + Ui.Dialogs.front().ExpandedText;
  EXPECT_TRUE(shown.contains(QStringLiteral("Script troppo lungo da eseguire"))) << shown.toStdString();
  // The run is broken off inside nested captions, so the level must have been brought back to 0 on
  // the way out.
  EXPECT_EQ(ScripterNestingLevel(), 0);
}

TEST_F(ScriptEditorTest, TheShellsRoutineOpensTheEditorAndTakesTheTextBackOnlyOnOk) {
  // Paired with the uninstall at the end, so that the routine does not stay in place for the tests
  // that follow.
  InstallScriptEditor();
  QLineEdit edit(QStringLiteral("=Datamart.Code"));
  // Ok without a change tells the caller that nothing changed.
  const auto closeWith = [&](bool AChange) {
    // Opening the form blocks, so the closing has to be queued beforehand; the timer fires once
    // the form's own event loop is running.
    QTimer::singleShot(0, [AChange] {
      // The form is created inside the routine and the test has no pointer to it, so it is looked
      // up as the active modal window.
      auto* form = qobject_cast<TfrmScriptEditor*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      if (AChange) form->mmScript->setPlainText(QStringLiteral("=Datamart.Description"));
      form->pbOkClick();
    });
    // The line edit is both source and target: the editor starts from its text and writes back to
    // it.
    return OpenScriptEditorForm(nullptr, &Stack, nullptr, {}, &edit);
  };
  EXPECT_NE(closeWith(false), TSModalResult::mrOk);
  EXPECT_EQ(edit.text(), QStringLiteral("=Datamart.Code"));
  // This starts from the text the first call left unchanged, so mrOk here comes from the replaced
  // memo text alone.
  EXPECT_EQ(closeWith(true), TSModalResult::mrOk);
  EXPECT_EQ(edit.text(), QStringLiteral("=Datamart.Description"));
  UninstallScriptEditor();
}

}  // namespace
