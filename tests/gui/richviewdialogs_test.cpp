// The rich-text actions that work through a dialog: find and replace, character case,
// paragraph, bullets and numbering, table and object properties, symbols, the grid lines of
// borderless tables and the colour drop-down; each edit on a live editor, each dialog giving
// back what it was opened on, and a cancelled dialog changing nothing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QToolButton>

#include <gtest/gtest.h>

#include "foundation/mergetagitem.h"
#include "gui/richview.h"
#include "gui/richviewactions.h"
#include "gui/richviewdialogs.h"

namespace ulmaro::test {
namespace {

using namespace Qt::StringLiterals;
using K = TSRichViewActionKind;

// Drives the rich-text actions and their dialogs against a live editor and reads the outcome back
// from the document. The fixture shows the editor and hooks it to the one shared actions object; a
// test then places the caret or selection, calls an editing function or triggers an action, and
// checks text, formats or selection. Where an action would open a dialog, the test puts a lambda
// in its place that fills in the settings and returns true to accept or false to cancel. Those
// lambdas capture locals of the test, so TearDown detaches the editor and puts the saved runners
// back before the next test.
class RichViewDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    Editor.resize(500, 300);
    Editor.show();
    RichViewActions().SetControl(&Editor);
    Saved = RichViewActions();
  }
  void TearDown() override {
    RichViewActions().SetControl(nullptr);
    Saved.RestoreTo(RichViewActions());
  }
  // Goes through the action itself, so the dialog runner installed by the test takes part just as
  // it would from a menu.
  void Trigger(K AKind) { RichViewActions().Action(AKind)->trigger(); }
  // The anchor goes to AFrom and the caret to ATo; with equal values the result is a bare caret,
  // which the tests use to place it.
  void Select(int AFrom, int ATo) {
    QTextCursor cursor = Editor.textCursor();
    cursor.setPosition(AFrom);
    cursor.setPosition(ATo, QTextCursor::KeepAnchor);
    Editor.setTextCursor(cursor);
  }
  // Start and end come in document order, whichever side the caret is on.
  QPair<int, int> Selection() const { return {Editor.textCursor().selectionStart(), Editor.textCursor().selectionEnd()}; }

  // The dialog runners the tests replace, put back after each test.
  struct TSSavedDialogs {
    // Takes only the runners and the last search out of the actions object, so SetUp can write a
    // plain assignment. A test that replaces another runner needs it added here, in RestoreTo and
    // in the fields below.
    TSSavedDialogs& operator=(const TSRichViewActions& A) {
      Case = A.CaseDialog, Paragraph = A.ParagraphDialog, List = A.ListDialog, Table = A.TableDialog;
      Object = A.ObjectDialog, Symbol = A.SymbolDialog, Find = A.FindDialog, LastFind = A.LastFind;
      return *this;
    }
    // Mirrors the assignment above, field for field; a field left out here would carry one test's
    // lambda into the next.
    void RestoreTo(TSRichViewActions& A) const {
      A.CaseDialog = Case, A.ParagraphDialog = Paragraph, A.ListDialog = List, A.TableDialog = Table;
      A.ObjectDialog = Object, A.SymbolDialog = Symbol, A.FindDialog = Find, A.LastFind = LastFind;
    }
    // Taking the types from the members themselves keeps these copies matching when a runner's
    // signature changes.
    decltype(TSRichViewActions::CaseDialog) Case;
    decltype(TSRichViewActions::ParagraphDialog) Paragraph;
    decltype(TSRichViewActions::ListDialog) List;
    decltype(TSRichViewActions::TableDialog) Table;
    decltype(TSRichViewActions::ObjectDialog) Object;
    decltype(TSRichViewActions::SymbolDialog) Symbol;
    decltype(TSRichViewActions::FindDialog) Find;
    TSRichViewFindOptions LastFind;
  } Saved;
  TSRichView Editor;
};

// The options are the text, then match case, whole words and backward. "pagina" stands at 0, 12
// and 39 as a word and at 26 inside "impaginazione"; the one at 0 has a capital and the one at 39
// is in capitals, so each option drops a different set of matches.
TEST_F(RichViewDialogsTest, FindGoesRoundTheDocumentWithItsOptions) {
  Editor.setPlainText(u"Pagina uno, pagina due; impaginazione. PAGINA tre"_s);
  struct Case {
    const char* Name;
    TSRichViewFindOptions Options;
    int Caret;
    QList<int> Starts;  // where the successive finds select
  };
  const QString word = u"pagina"_s;
  const Case cases[] = {
      {"any case", {word, false, false, false}, 0, {0, 12, 26, 39, 0}},
      {"case", {word, true, false, false}, 0, {12, 26, 12}},
      {"whole words", {word, false, true, false}, 0, {0, 12, 39, 0}},
      {"backward", {word, false, true, true}, 20, {12, 0, 39, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the starting caret is set; from there each find continues from the selection the one
    // before it left. Backward from 20 gives 12, then 0, then wraps round to 39 and reaches 12
    // again.
    Select(c.Caret, c.Caret);
    for (int start : c.Starts) {
      ASSERT_TRUE(RichViewFind(Editor, c.Options));
      // The 6 is the length of "pagina", so the match must be selected whole and not just reached.
      EXPECT_EQ(Selection(), qMakePair(start, start + 6));
    }
  }
  // A text that is nowhere leaves the selection where it was.
  Select(3, 5);
  EXPECT_FALSE(RichViewFind(Editor, {u"quattro"_s}));
  // An empty search text counts as not found, rather than matching at the caret.
  EXPECT_FALSE(RichViewFind(Editor, {}));
  EXPECT_EQ(Selection(), qMakePair(3, 5));
}

// Covers the two modes chosen by the last argument: true replaces throughout and returns the
// count, false works on the current selection only and returns 1 or 0.
TEST_F(RichViewDialogsTest, ReplaceOneByOneOrAllInOneStep) {
  const QString text = u"Pagina uno, pagina due; impaginazione."_s;
  struct Case {
    const char* Name;
    TSRichViewFindOptions Options;
    QString Replacement;
    int Count;
    QString Result;
  };
  const Case cases[] = {
      {"any case", {u"pagina"_s}, u"foglio"_s, 3, u"foglio uno, foglio due; imfogliozione."_s},
      {"case", {u"pagina"_s, true}, u"foglio"_s, 2, u"Pagina uno, foglio due; imfogliozione."_s},
      {"whole words", {u"pagina"_s, false, true}, u"p."_s, 2, u"p. uno, p. due; impaginazione."_s},
      // The text put in holds the text searched: it is not replaced again.
      {"holding itself", {u"uno"_s}, u"uno e uno"_s, 1, u"Pagina uno e uno, pagina due; impaginazione."_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Editor.setPlainText(text);
    EXPECT_EQ(RichViewReplace(Editor, c.Options, c.Replacement, true), c.Count);
    EXPECT_EQ(Editor.toPlainText(), c.Result);
    // A single undo must bring back the whole text, so the replacements, three in the first case,
    // have to form one edit step.
    Editor.undo();
    EXPECT_EQ(Editor.toPlainText(), text);
  }
  // One by one: a selection that is not a match is only moved to the next one.
  Editor.setPlainText(text);
  Select(0, 0);
  const TSRichViewFindOptions options{u"pagina"_s, false, true};
  // With a bare caret there is nothing to replace: the call returns 0 but selects the first match,
  // and the next call replaces it. After "Pagina" shrinks to "P" the following match starts at 12
  // - 5 = 7, which is where the selection ends up.
  EXPECT_EQ(RichViewReplace(Editor, options, u"P"_s, false), 0);
  EXPECT_EQ(Selection(), qMakePair(0, 6));
  EXPECT_EQ(RichViewReplace(Editor, options, u"P"_s, false), 1);
  EXPECT_EQ(Editor.toPlainText(), u"P uno, pagina due; impaginazione."_s);
  EXPECT_EQ(Selection(), qMakePair(7, 13));
}

TEST_F(RichViewDialogsTest, TheFindDialogActsWhileOpenAndFindNextRepeatsIt) {
  Editor.setPlainText(u"alfa beta alfa gamma alfa"_s);
  Select(0, 0);
  // The dialog is never run modally here: its buttons are clicked directly and work on the editor
  // at once.
  TfrmRichViewFind dialog(Editor, true, {u"alfa"_s});
  EXPECT_EQ(dialog.windowTitle(), u"Sostituisci"_s);
  dialog.edReplace->setText(u"omega"_s);
  dialog.pbFindNext->click();
  EXPECT_EQ(Selection(), qMakePair(0, 4));
  dialog.pbReplace->click();
  EXPECT_EQ(Editor.toPlainText(), u"omega beta alfa gamma alfa"_s);
  // The single replace already turned the first "alfa" into "omega", so two are left to count.
  dialog.pbReplaceAll->click();
  EXPECT_EQ(Editor.toPlainText(), u"omega beta omega gamma omega"_s);
  EXPECT_EQ(dialog.lblStatus->text(), u"Sostituzioni: 2"_s);
  dialog.pbFindNext->click();
  EXPECT_EQ(dialog.lblStatus->text(), u"Testo non trovato: alfa"_s);
  // Opened for finding only, the dialog has no replacement field at all, so code using edReplace
  // must allow for null.
  EXPECT_EQ(TfrmRichViewFind(Editor, false, {}).edReplace, nullptr);

  // The action's dialog leaves its options for "find next", which opens it when there are none.
  int opened = 0;
  RichViewActions().LastFind = {};
  RichViewActions().FindDialog = [&](QWidget*, bool AReplace) {
    ++opened;
    EXPECT_FALSE(AReplace);
    RichViewActions().LastFind = {u"omega"_s};
  };
  Select(0, 0);
  Trigger(K::FindNext);
  EXPECT_EQ(opened, 1);
  Trigger(K::FindNext);
  Trigger(K::FindNext);
  EXPECT_EQ(opened, 1);
  // The first trigger only opened the dialog and the next two searched: "omega" at 0, then at 11.
  // Had the first one searched as well, the selection would be on the third match at 23.
  EXPECT_EQ(Selection(), qMakePair(11, 16));
}

// The rows fix the boundaries: a sentence starts after a full stop, an exclamation mark or a
// question mark; a title word starts after a space or a hyphen but not after an apostrophe. Upper
// case may lengthen the text, as one "ß" becomes "SS".
TEST(CharacterCaseTest, TextInEachCase) {
  struct Case {
    QString Text;
    TSCharacterCase To;
    QString Result;
  };
  const Case cases[] = {
      {u"ciao MONDO. bello! vero? sì"_s, TSCharacterCase::ccSentence, u"Ciao mondo. Bello! Vero? Sì"_s},
      {u"l'isola d'ELBA e-mail"_s, TSCharacterCase::ccTitle, u"L'isola D'elba E-Mail"_s},
      {u"AbC 1x"_s, TSCharacterCase::ccToggle, u"aBc 1X"_s},
      {u"Straße"_s, TSCharacterCase::ccUpper, u"STRASSE"_s},
      {u"ÀÉ Ü"_s, TSCharacterCase::ccLower, u"àé ü"_s},
  };
  for (const Case& c : cases) EXPECT_EQ(TextInCase(c.Text, c.To), c.Result) << c.Text.toStdString();
  // The last argument says whether the text opens a sentence. With false its first letter is
  // lowered too, which a piece from the middle of a sentence needs.
  EXPECT_EQ(TextInCase(u"ANCORA"_s, TSCharacterCase::ccSentence, false), u"ancora"_s);
}

TEST_F(RichViewDialogsTest, CaseChangesKeepFormatsAndMergeTags) {
  QTextCursor cursor(Editor.document());
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.insertText(u"pagina "_s);
  cursor.insertText(u"strasse straße "_s, bold);
  Editor.setTextCursor(cursor);
  Editor.InsertMergeTag(u"[&Data]"_s, u"mtkDate"_s);
  // The document's character count includes the closing paragraph separator, which is no valid
  // caret position, hence the minus one.
  Select(0, Editor.document()->characterCount() - 1);
  ChangeCharacterCase(Editor, TSCharacterCase::ccUpper);
  const QString text = Editor.toPlainText();
  EXPECT_TRUE(text.startsWith(u"PAGINA STRASSE STRASSE "_s)) << text.toStdString();
  // The longer letters moved the tag, which is whole and still a tag; the selection covers
  // the changed text.
  EXPECT_EQ(Selection(), qMakePair(0, int(text.size())));
  QTextCursor probe(Editor.document());
  // A cursor reports the format of the character before it, so position 8 reads the one at 7, the
  // first bold letter after "PAGINA ".
  probe.setPosition(8);
  EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
  probe.setPosition(3);
  EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);
  const QList<TSMergeTagItem> tags = MergeTagItems(*Editor.document());
  ASSERT_EQ(tags.size(), 1);
  EXPECT_EQ(tags.front().Tag, u"mtkDate"_s);
  EXPECT_EQ(tags.front().Text, u"[&Data]"_s);
  // The tag takes one character. It stood at 22 and "ß" turning into "SS" pushed it to 23, the
  // last place in a text of 24.
  EXPECT_EQ(tags.front().Position, int(text.size()) - 1);
  Editor.undo();
  EXPECT_TRUE(Editor.toPlainText().startsWith(u"pagina strasse straße "_s));

  // Through the action: the dialog chooses; cancelled, or without a selection, nothing.
  TSCharacterCase shown = TSCharacterCase::ccLower;
  bool accept = false;
  // The choice is written before returning, even when accept is false, so the test shows that a
  // cancelled choice is ignored. The value passed in is LastCase, which lets the dialog open on
  // the previous choice.
  RichViewActions().CaseDialog = [&](QWidget*, TSCharacterCase& ACase) {
    shown = ACase;
    ACase = TSCharacterCase::ccTitle;
    return accept;
  };
  RichViewActions().LastCase = TSCharacterCase::ccToggle;
  // Fourteen characters cover "pagina strasse" exactly; the selection stays through the cancelled
  // run and serves the accepted one as well.
  Select(0, 14);
  Trigger(K::CharacterCase);
  EXPECT_EQ(shown, TSCharacterCase::ccToggle);
  EXPECT_TRUE(Editor.toPlainText().startsWith(u"pagina strasse"_s));
  accept = true;
  Trigger(K::CharacterCase);
  EXPECT_TRUE(Editor.toPlainText().startsWith(u"Pagina Strasse"_s));
  TfrmRichViewCase dialog(TSCharacterCase::ccSentence);
  EXPECT_EQ(dialog.Case(), TSCharacterCase::ccSentence);
  // The buttons follow a fixed order in which index 4 stands for toggling; reordering them changes
  // what Case() returns.
  dialog.rbCases[4]->setChecked(true);
  EXPECT_EQ(dialog.Case(), TSCharacterCase::ccToggle);
}

TEST_F(RichViewDialogsTest, ParagraphSettingsOnEverySelectedParagraph) {
  Editor.setPlainText(u"uno\ndue\ntre"_s);
  struct Case {
    const char* Name;
    TSParagraphSettings Settings;
  };
  const Case cases[] = {
      {"centred, spaced", {Qt::AlignHCenter, 10, 5, 15, 4, 6, 150}},
      {"hanging, odd spacing", {Qt::AlignJustify, 30, 0, -20, 0, 12, 130}},
      {"plain", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Through the dialog, which gives back what it was opened on.
    const TSParagraphSettings shown = TfrmRichViewParagraph(c.Settings).Settings();
    // Position 5 is inside "due", the second paragraph, so a partly selected paragraph must take
    // the settings whole while "tre" keeps the defaults.
    Select(0, 5);
    ApplyParagraphSettings(Editor.textCursor(), shown);
    // The cases run on the same text, so the last, plain one also proves that default settings
    // clear what the earlier ones set.
    for (int block = 0; block < 3; ++block) {
      const TSParagraphSettings read = ParagraphSettingsAt(QTextCursor(Editor.document()->findBlockByNumber(block)));
      const TSParagraphSettings expected = block < 2 ? c.Settings : TSParagraphSettings{};
      EXPECT_EQ(read.Alignment, expected.Alignment) << block;
      EXPECT_EQ(read.LeftIndent, expected.LeftIndent) << block;
      EXPECT_EQ(read.RightIndent, expected.RightIndent) << block;
      EXPECT_EQ(read.FirstLineIndent, expected.FirstLineIndent) << block;
      EXPECT_EQ(read.SpaceBefore, expected.SpaceBefore) << block;
      EXPECT_EQ(read.SpaceAfter, expected.SpaceAfter) << block;
      EXPECT_EQ(read.LineSpacing, expected.LineSpacing) << block;
    }
  }
  // The action opens on the caret's paragraph; a cancel changes nothing.
  Select(0, 0);
  const QString before = Editor.toHtml();
  TSParagraphSettings opened;
  // The settings are changed and then refused, so the unchanged HTML shows that the action applies
  // them on true only.
  RichViewActions().ParagraphDialog = [&](QWidget*, TSParagraphSettings& ASettings) {
    opened = ASettings;
    ASettings.Alignment = Qt::AlignRight;
    return false;
  };
  Trigger(K::Paragraph);
  EXPECT_EQ(Editor.toHtml(), before);
  // The plain case ran last, so the first paragraph is back at the default spacing of 100.
  EXPECT_EQ(opened.LineSpacing, 100);
}

TEST_F(RichViewDialogsTest, BulletsAndNumberingMakeOneListOrNone) {
  Editor.setPlainText(u"uno\ndue\ntre"_s);
  const TSListSettings numbered{QTextListFormat::ListUpperRoman, 2, u"("_s, u")"_s};
  Select(0, Editor.document()->characterCount() - 1);
  // The settings pass through the dialog first, so a value lost between its fields and Settings()
  // shows up in the list too.
  ApplyListSettings(Editor.textCursor(), TfrmRichViewBullets(numbered).Settings());
  QTextList* list = Editor.document()->findBlockByNumber(0).textList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 3);
  // The third item in upper Roman with the prefix "(" and the suffix ")" reads "(III)"; reaching
  // III also needs the three paragraphs to share one list.
  EXPECT_EQ(list->itemText(Editor.document()->findBlockByNumber(2)), u"(III)"_s);
  const TSListSettings read = ListSettingsAt(Editor.textCursor());
  EXPECT_EQ(read.Style, numbered.Style);
  EXPECT_EQ(read.Indent, 2);
  // Another style changes the same list, the third paragraph only leaves it.
  TSListSettings disc;
  disc.Style = QTextListFormat::ListDisc;
  ApplyListSettings(Editor.textCursor(), disc);
  EXPECT_EQ(Editor.document()->findBlockByNumber(1).textList()->format().style(), QTextListFormat::ListDisc);
  Select(9, 9);
  // Default settings mean no list. Position 9 is inside "tre", so only that paragraph leaves and
  // the other two remain listed.
  ApplyListSettings(Editor.textCursor(), {});
  EXPECT_EQ(Editor.document()->findBlockByNumber(2).textList(), nullptr);
  EXPECT_EQ(Editor.document()->findBlockByNumber(0).textList()->count(), 2);
  TfrmRichViewBullets dialog({});
  EXPECT_EQ(dialog.cbStyle->currentText(), u"Nessuno"_s);
  // The count includes the "Nessuno" entry, so adding or removing a style changes it.
  EXPECT_EQ(dialog.cbStyle->count(), 9);
}

TEST_F(RichViewDialogsTest, TablePropertiesAndTheirDialog) {
  QTextTable* table = RichViewActions().InsertTable(2, 3);
  ASSERT_NE(table, nullptr);
  // The second row goes over the first on the same table: the zeros and the invalid colour must
  // remove the earlier width and background, not leave them standing.
  const TSTableSettings cases[] = {
      {1.5, 4, 2, 60, Qt::AlignHCenter, QColor(255, 255, 0)},
      {0, 0, 0, 0, Qt::AlignRight, QColor()},
  };
  for (const TSTableSettings& settings : cases) {
    const TSTableSettings shown = TfrmRichViewTable(settings).Settings();
    ApplyTableSettings(*table, shown);
    const TSTableSettings read = TableSettingsOf(*table);
    EXPECT_EQ(read.Border, settings.Border);
    EXPECT_EQ(read.CellPadding, settings.CellPadding);
    EXPECT_EQ(read.CellSpacing, settings.CellSpacing);
    EXPECT_EQ(read.WidthPercent, settings.WidthPercent);
    EXPECT_EQ(read.Alignment, settings.Alignment);
    EXPECT_EQ(read.Background, settings.Background);
  }
  // Enabled in a table only; the action opens on the caret's table.
  EXPECT_TRUE(RichViewActions().Action(K::TableProperties)->isEnabled());
  // The border was left at 0 by the second row above, so reading 3 afterwards can only come from
  // this runner.
  RichViewActions().TableDialog = [](QWidget*, TSTableSettings& ASettings) {
    ASettings.Border = 3;
    return true;
  };
  Trigger(K::TableProperties);
  EXPECT_EQ(table->format().border(), 3);
  // The document goes on with a paragraph after the table, so its end is outside and the action
  // must turn itself off.
  Editor.moveCursor(QTextCursor::End);
  EXPECT_FALSE(RichViewActions().Action(K::TableProperties)->isEnabled());
}

TEST_F(RichViewDialogsTest, ObjectPropertiesOfAPictureAndALine) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  Editor.document()->addResource(QTextDocument::ImageResource, QUrl(u"picture:1"_s), image);
  QTextImageFormat format;
  format.setName(u"picture:1"_s);
  format.setWidth(40);
  format.setHeight(20);
  QTextCursor cursor(Editor.document());
  cursor.insertText(u"a"_s);
  cursor.insertImage(format);
  cursor.insertText(u"b"_s);
  // The caret stands between "a" and the picture, so the picture is recognised from the character
  // after the caret.
  Select(1, 1);
  TSObjectSettings picture = ObjectSettingsAt(Editor.textCursor());
  EXPECT_EQ(picture.ObjectKind, TSObjectSettings::okPicture);
  EXPECT_EQ(picture.Width, 40);
  EXPECT_EQ(picture.Height, 20);
  EXPECT_TRUE(RichViewActions().Action(K::ObjectProperties)->isEnabled());
  // The dialog keeps the picture's ratio while asked to.
  TfrmRichViewObject dialog(picture);
  // The picture is 40 by 20, so doubling the width to 80 must move the height to 40. With the box
  // unticked, the height of 10 leaves the width alone.
  dialog.seWidth->setValue(80);
  EXPECT_EQ(dialog.seHeight->value(), 40);
  dialog.cbKeepRatio->setChecked(false);
  dialog.seHeight->setValue(10);
  EXPECT_EQ(dialog.seWidth->value(), 80);
  ASSERT_TRUE(ApplyObjectSettings(Editor, dialog.Settings()));
  picture = ObjectSettingsAt(Editor.textCursor());
  EXPECT_EQ(picture.Width, 80);
  EXPECT_EQ(picture.Height, 10);
  // Still "a", the picture and "b": the new size changes the picture in place and adds no second
  // one.
  EXPECT_EQ(Editor.toPlainText().size(), 3);

  // A horizontal line: the caret in its paragraph.
  Editor.moveCursor(QTextCursor::End);
  Trigger(K::InsertHorizontalLine);
  // The line takes a paragraph of its own after the one with the picture, hence block 1.
  QTextCursor line(Editor.document()->findBlockByNumber(1));
  Editor.setTextCursor(line);
  TSObjectSettings rule = ObjectSettingsAt(line);
  ASSERT_EQ(rule.ObjectKind, TSObjectSettings::okHorizontalLine);
  EXPECT_EQ(rule.LinePercent, 100);
  RichViewActions().ObjectDialog = [](QWidget*, TSObjectSettings& ASettings) {
    ASettings.LinePercent = 50;
    return true;
  };
  Trigger(K::ObjectProperties);
  EXPECT_EQ(ObjectSettingsAt(Editor.textCursor()).LinePercent, 50);
  // Plain text has no object properties.
  Editor.moveCursor(QTextCursor::End);
  Editor.insertPlainText(u"testo"_s);
  EXPECT_EQ(ObjectSettingsAt(Editor.textCursor()).ObjectKind, TSObjectSettings::okNone);
  EXPECT_FALSE(RichViewActions().Action(K::ObjectProperties)->isEnabled());
  // The settings still describe a horizontal line, but the caret is in plain text: what counts is
  // the object at the caret, and without one the call refuses.
  EXPECT_FALSE(ApplyObjectSettings(Editor, rule));
}

TEST_F(RichViewDialogsTest, SymbolsGoInInTheirFont) {
  const QList<QChar>& symbols = TfrmRichViewSymbol::Symbols();
  EXPECT_TRUE(symbols.contains(QChar(0x20AC)));
  // A blank or unprintable entry would give an empty cell that nobody could recognise in the
  // dialog.
  for (QChar symbol : symbols) EXPECT_TRUE(symbol.isPrint() && !symbol.isSpace()) << int(symbol.unicode());
  TfrmRichViewSymbol dialog(u"DejaVu Sans"_s);
  dialog.SelectSymbol(QChar(0xA9));
  EXPECT_EQ(dialog.Symbol(), QChar(0xA9));

  Editor.setPlainText(u"ab"_s);
  Select(1, 1);
  RichViewActions().SymbolDialog = [&](QWidget*, QChar& ASymbol, QString& AFamily) {
    ASymbol = QChar(0x2022);
    AFamily = u"DejaVu Serif"_s;
    return true;
  };
  Trigger(K::InsertSymbol);
  EXPECT_EQ(Editor.toPlainText(), u"a\u2022b"_s);
  QTextCursor probe(Editor.document());
  // Position 2 is just after the symbol, so the probe reads the format of the symbol and not that
  // of "b".
  probe.setPosition(2);
  EXPECT_EQ(probe.charFormat().fontFamilies().toStringList(), QStringList{u"DejaVu Serif"_s});
  // A control character is never put in.
  InsertSymbol(Editor, QChar(0x07), QString());
  EXPECT_EQ(Editor.toPlainText(), u"a\u2022b"_s);
}

TEST_F(RichViewDialogsTest, GridLinesShowBorderlessCellsOnScreenOnly) {
  QTextTable* table = RichViewActions().InsertTable(2, 3);
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) table->cellAt(row, column).firstCursorPosition().insertText(u"cella"_s);
  // The border action works on the caret's cell, so the caret visits the six cells one by one.
  for (int column = 0; column < 3; ++column) {
    Editor.setTextCursor(table->cellAt(0, column).firstCursorPosition());
    Trigger(K::CellBorderNone);
    Editor.setTextCursor(table->cellAt(1, column).firstCursorPosition());
    Trigger(K::CellBorderNone);
  }
  Editor.moveCursor(QTextCursor::End);
  // Lets pending layout and paint events run before positions are read and the viewport is
  // grabbed.
  QApplication::processEvents();
  // The edges are available even before the grid is switched on. Three columns give four x values
  // and two rows give three y values.
  const auto lines = Editor.GridLines();
  ASSERT_EQ(lines.size(), 1);
  const auto& [xs, ys] = lines.front();
  ASSERT_EQ(xs.size(), 4);
  ASSERT_EQ(ys.size(), 3);
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
  EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end()));
  // A sorted list may still hold equal values, so these two checks make sure the first column and
  // row have a real size.
  EXPECT_LT(xs[0], xs[1]);
  EXPECT_LT(ys[0], ys[1]);

  const QImage plain = Editor.viewport()->grab().toImage();
  Trigger(K::TableShowGridLines);
  EXPECT_TRUE(Editor.ShowGridLines());
  EXPECT_TRUE(RichViewActions().Action(K::TableShowGridLines)->isChecked());
  const QImage grid = Editor.viewport()->grab().toImage();
  EXPECT_NE(plain, grid);
  // A dotted line down the edge between the first two columns.
  const int x = qRound(xs[1]);
  // Counts the pixels that differ from the picture without grid rather than looking for one
  // colour. The line is dotted, so only some of them change and a few are enough.
  int grey = 0;
  for (int y = qRound(ys[0]) + 1; y < qRound(ys[2]); ++y)
    if (grid.pixelColor(x, y) != plain.pixelColor(x, y)) ++grey;
  EXPECT_GT(grey, 3);
  // What prints is the document, which holds no grid.
  EXPECT_FALSE(Editor.toHtml().contains(u"dotted"_s));
  Trigger(K::TableShowGridLines);
  // Switching the grid off must give back the very same picture, with no dots left behind.
  EXPECT_EQ(Editor.viewport()->grab().toImage(), plain);
}

TEST_F(RichViewDialogsTest, ColourDropDownSetsOrClearsTheTextBackground) {
  Editor.setPlainText(u"sfondo"_s);
  Select(0, 3);
  // Starts on a valid colour, so the invalid one seen at the end proves that the callback ran
  // again.
  QColor picked = Qt::black;
  // The menu has no parent, so the unique_ptr is what deletes it.
  std::unique_ptr<QMenu> menu(CreateColorDropDown(nullptr, [&](const QColor& AColor) {
    picked = AColor;
    RichViewActions().SetTextBackground(AColor);
  }));
  auto* yellow = menu->findChild<QToolButton*>(u"swatch11"_s);
  ASSERT_NE(yellow, nullptr);
  yellow->click();
  EXPECT_EQ(picked, QColor(255, 255, 0));
  QTextCursor probe(Editor.document());
  probe.setPosition(2);
  EXPECT_EQ(probe.charFormat().background().color(), QColor(255, 255, 0));
  probe.setPosition(5);
  // Position 5 reads the fifth letter, outside the three selected ones, which must not have
  // received any background.
  EXPECT_FALSE(probe.charFormat().hasProperty(QTextFormat::BackgroundBrush));
  // "Nessun colore" takes the background away again.
  for (QAction* action : menu->actions())
    if (action->text() == u"&Nessun colore"_s) action->trigger();
  EXPECT_FALSE(picked.isValid());
  probe.setPosition(2);
  // Clearing removes the property itself; a transparent brush in its place would fail here.
  EXPECT_FALSE(probe.charFormat().hasProperty(QTextFormat::BackgroundBrush));
}

}  // namespace
}  // namespace ulmaro::test
