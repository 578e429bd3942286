// The expression editor frame on the demo sheet by region and province with IMPORTO and
// COSTO: the stored and shown forms and the check from a table of cases, variables behind
// undo and redo, items pasted from another editor, the parser's messages on the editor and
// circular references, also stored ones.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <stdexcept>

#include "designer/expressioneditorframe.h"
#include "designer/expressiontext.h"
#include "formats/sheetcustomization.h"
#include "foundation/mergetagitem.h"
#include "foundation/messages.h"
#include "gui/sectioncolors.h"
#include "query/band.h"
#include "query/section.h"
#include "repository/customvalue.h"
#include "repository/measure.h"
#include "responsesheetframefixture.h"
#include "support/testenv.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The sheet frame fixture with COSTO beside IMPORTO, its frame shown.
struct TSExpressionSheetFixture : TSResponseSheetFrameFixture {
  explicit TSExpressionSheetFixture(bool ACompare = false)
      : TSResponseSheetFrameFixture({u"REGIONE"_s, u"PROVINCIA"_s}, 1000, 700, {u"IMPORTO"_s, u"COSTO"_s}, u"Admin"_s,
                                    ACompare) {
    if (Failure.isEmpty()) ShowFrame();
  }

  TSSheetCustomization& Customization() const { return *Sheet().SheetCustomization; }
  TSSection& PrimarySection() const { return FirstSection(TSSectionKind::sckPrimary); }
  TSSection& FirstSection(TSSectionKind AKind) const {
    Sheet().DataBand->UpdateSectionsExpressionTags();
    for (const auto& section : Sheet().DataBand->Sections)
      if (section->Kind == AKind) return *section;
    throw std::runtime_error("no section of the kind");
  }
  TSValue* MeasureValue(const QString& ACode) const {
    auto* measure = static_cast<TSMeasure*>(Sheet().GetDatamart()->Library->Measures.FindByCode(ACode));
    return measure ? measure->GetValue() : nullptr;
  }

  // A field of the sheet reading the variables given as in the table: measure codes read
  // in the primary section ("B:CODE" in the secondary), "!NAME" an operand whose value is
  // gone, "@CODE" another field.
  TSCustomValue* AddField(const QString& AExpression, const QStringList& AVariables, const QString& ADescription = {}) {
    auto* field = new TSCustomValue(&Customization());
    field->SetCode(Customization().AcquireCustomValueCode());
    field->SetDescription(ADescription.isEmpty() ? field->GetCode() : ADescription);
    field->Expression = AExpression;
    for (QString name : AVariables) {
      const bool secondary = name.startsWith(u"B:"_s);
      if (secondary) name = name.mid(2);
      const TSSection& section = FirstSection(secondary ? TSSectionKind::sckSecondary : TSSectionKind::sckPrimary);
      auto* variable = new TSSheetValueVariable;
      variable->SectionKind = section.Kind;
      variable->SeasonId = section.SeasonId;
      variable->IntervalKind = section.IntervalKind;
      variable->IntervalId = section.IntervalId;
      if (name.startsWith(u'!')) {
        variable->SetExpressionTag(name.mid(1));
        variable->Flags.Include(TSExpressionVariableFlag::evfInvalid);
      } else if (name.startsWith(u'@')) {
        variable->Value = static_cast<TSCustomValue*>(FindObjectByCode(&Customization().CustomValues, name));
        variable->SetExpressionTag(section.ExpressionTag + u'.' + name);
      } else {
        variable->Value = MeasureValue(name);
        variable->SetExpressionTag(section.ExpressionTag + u'.' + name);
      }
      field->SheetValueVariables.Add(variable);
    }
    return field;
  }
};

// The editor's text with every item marked «…».
QString MarkedText(const TSExpressionEditorFrame& AFrame) {
  const QTextDocument& document = *AFrame.rvExpression->document();
  QString text;
  for (int p = 0; p < document.characterCount() - 1; ++p) {
    const QChar c = document.characterAt(p);
    text += c == QChar::ObjectReplacementCharacter ? u'«' + MergeTagAt(document, p).Text + u'»' : QString(c);
  }
  return text;
}

QString FlagNames(TSExpressionFlags AFlags) {
  QStringList names;
  for (const TSExpressionFlag flag : EnumValues<TSExpressionFlag>())
    if (AFlags.Contains(flag)) names << EnumName(flag);
  return names.isEmpty() ? u"-"_s : names.join(u',');
}

// The number of the last message shown, 0 for none.
int LastMessageId(const TSScriptedMessageUI& AUi, int AFrom) {
  for (int i = int(AUi.Dialogs.size()) - 1; i >= AFrom; --i)
    for (const int id : {7331, 9200, 9203, 9204, 9205, 9206, 9838})
      if (AUi.Dialogs[i].Text == GetEventMessage(id) || AUi.Dialogs[i].Text.startsWith(GetEventMessage(id).section(u'%', 0, 0)))
        return id;
  return 0;
}

TEST(ExpressionEditor, TableOfStoredShownAndCheckedForms) {
  TSExpressionSheetFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  ASSERT_EQ(f.PrimarySection().ExpressionTag, u"A"_s);
  QFile file(TestDataPath(u"designer/expressions.txt"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  int cases = 0;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    const QStringList cells = line.split(u" | "_s);
    ASSERT_EQ(cells.size(), 6) << line.toStdString();
    SCOPED_TRACE(line.toStdString());
    const QStringList variables = cells[1] == u"-"_s ? QStringList() : cells[1].split(u',');
    TSCustomValue* field = f.AddField(cells[0], variables);
    TSExpressionEditorFrame frame;
    frame.Link(&f.Sheet(), field);
    EXPECT_EQ(MarkedText(frame), cells[2]);
    const int shown = int(f.Ui.Dialogs.size());
    TSExpressionFlags flags;
    const bool checked = frame.CheckExpression(flags);
    EXPECT_EQ(checked ? u"ok"_s : QString::number(LastMessageId(f.Ui, shown)), cells[3]);
    EXPECT_EQ(FlagNames(flags), cells[4]);
    frame.Apply();
    EXPECT_EQ(field->Expression, cells[5]);
    // The stored variables are those the text still names, in the order of their numbers.
    for (const TSSheetValueVariable* variable : field->SheetValueVariables)
      EXPECT_EQ(variable->Flags.Contains(TSExpressionVariableFlag::evfInvalid), variable->Value == nullptr ||
                                                                                    variables.join(u',').contains(u'!' + variable->GetExpressionTag()));
    ++cases;
  }
  EXPECT_GT(cases, 0);
}

TEST(ExpressionEditor, EmptyExpressionAsksWhetherToGoOn) {
  TSExpressionSheetFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSExpressionEditorFrame frame;
  frame.Link(&f.Sheet(), f.AddField({}, {}));
  TSExpressionFlags flags;
  f.Ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_FALSE(frame.CheckExpression(flags));
  EXPECT_EQ(f.Ui.DialogTexts().last(), GetEventMessage(7331));
  f.Ui.QueueAnswer(TSMsgAnswer::Yes);
  EXPECT_TRUE(frame.CheckExpression(flags));
}

TEST(ExpressionEditor, UndoAndRedoBringBackTheSameVariable) {
  TSExpressionSheetFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSExpressionEditorFrame frame;
  frame.show();
  frame.Link(&f.Sheet(), f.AddField(u"[V0]+[V0@Perc]+[V1]"_s, {u"IMPORTO"_s, u"COSTO"_s}));
  ASSERT_EQ(frame.ExpressionVariables().size(), 2);
  TSSheetValueVariable* importo = frame.ExpressionVariables()[0];
  QTextEdit& editor = *frame.rvExpression;
  const auto selectItem = [&editor](int AIndex) {
    int seen = 0;
    for (int p = 0; p < editor.document()->characterCount(); ++p)
      if (editor.document()->characterAt(p) == QChar::ObjectReplacementCharacter && seen++ == AIndex) {
        QTextCursor cursor(editor.document());
        cursor.setPosition(p);
        cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        return;
      }
  };
  // Two items share IMPORTO: deleting one leaves it in use.
  selectItem(0);
  EXPECT_EQ(frame.CurrentExpressionVariable(), importo);
  QTest::keyClick(&editor, Qt::Key_Delete);
  EXPECT_TRUE(frame.ExpressionVariables().contains(importo));
  // Deleting the other moves it to the undo list, the same object.
  selectItem(0);
  EXPECT_EQ(frame.CurrentExpressionVariable(), importo);
  EXPECT_EQ(frame.CurrentDisplayKind(), TSDisplayKind::dkPerc);
  QTest::keyClick(&editor, Qt::Key_Delete);
  EXPECT_FALSE(frame.ExpressionVariables().contains(importo));
  EXPECT_TRUE(frame.UndoExpressionVariables().contains(importo));
  EXPECT_EQ(frame.GetExpressionText(), u"++[A.COSTO]"_s);
  editor.undo();
  editor.undo();
  EXPECT_EQ(frame.GetExpressionText(), u"[A.IMPORTO]+[A.IMPORTO@Perc]+[A.COSTO]"_s);
  EXPECT_TRUE(frame.ExpressionVariables().contains(importo));
  EXPECT_TRUE(frame.UndoExpressionVariables().isEmpty());
  editor.redo();
  editor.redo();
  EXPECT_TRUE(frame.UndoExpressionVariables().contains(importo));
  editor.undo();
  EXPECT_EQ(frame.VariableAt(1), importo);
  // Typing never extends an item: the character after it is plain text.
  QTextCursor end(editor.document());
  end.movePosition(QTextCursor::End);
  editor.setTextCursor(end);
  QTest::keyClicks(&editor, u"*2"_s);
  EXPECT_TRUE(frame.GetExpressionText().endsWith(u"[A.COSTO]*2"_s));
  // Enter adds no line.
  QTest::keyClick(&editor, Qt::Key_Return);
  EXPECT_EQ(editor.document()->blockCount(), 1);
}

TEST(ExpressionEditor, AnItemFromAnotherEditorBecomesText) {
  TSExpressionSheetFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSExpressionEditorFrame source, target;
  source.Link(&f.Sheet(), f.AddField(u"[V0]*2"_s, {u"IMPORTO"_s}));
  target.Link(&f.Sheet(), f.AddField(u"[V0]"_s, {u"COSTO"_s}));
  const auto moveToEnd = [](QTextEdit& AEditor) {
    QTextCursor end(AEditor.document());
    end.movePosition(QTextCursor::End);
    AEditor.setTextCursor(end);
  };
  // An item of this very editor copied and pasted stays an item of its variable.
  target.rvExpression->selectAll();
  target.rvExpression->copy();
  moveToEnd(*target.rvExpression);
  target.rvExpression->paste();
  EXPECT_EQ(MarkedText(target), u"«[A.COSTO]»«[A.COSTO]»"_s);
  EXPECT_EQ(target.ExpressionVariables().size(), 1);
  // The other editor's item names no variable here: it arrives as its text.
  source.rvExpression->selectAll();
  source.rvExpression->copy();
  moveToEnd(*target.rvExpression);
  target.rvExpression->paste();
  EXPECT_EQ(MarkedText(target), u"«[A.COSTO]»«[A.COSTO]»[A.IMPORTO]*2"_s);
  EXPECT_EQ(target.ExpressionVariables().size(), 1);
  // So does a merge tag of the paper patterns, and plain text comes on one line.
  TSRichView patternEditor;
  patternEditor.InsertMergeTag(u"[&Data]"_s, u"mtkDate"_s);
  patternEditor.selectAll();
  patternEditor.copy();
  target.rvExpression->clear();
  target.rvExpression->paste();
  QApplication::clipboard()->setText(u"+1\n+2"_s);
  moveToEnd(*target.rvExpression);
  target.rvExpression->paste();
  EXPECT_EQ(MarkedText(target), u"[&Data]+1 +2"_s);
  EXPECT_EQ(target.rvExpression->document()->blockCount(), 1);
  EXPECT_TRUE(target.ExpressionVariables().isEmpty());
}

TEST(ExpressionEditor, ParserMessagesAppearOnTheEditor) {
  TSExpressionSheetFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  const struct {
    const char16_t* Text;
    int Message;
  } cases[] = {
      {u"([V0]", 9200}, {u"[V0]+*", 9204}, {u"[V0]/[#dNESSUNO#A.IMPORTO]", 9203}, {u"Max([V0])", 9204}, {u"[V0]+PIPPO", 9205}, {u"[V0]()", 9206},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Text).toStdString());
    TSExpressionEditorFrame frame;
    frame.Link(&f.Sheet(), f.AddField(QString::fromUtf16(c.Text), {u"IMPORTO"_s}));
    const int shown = int(f.Ui.Dialogs.size());
    TSExpressionFlags flags;
    EXPECT_FALSE(frame.CheckExpression(flags));
    ASSERT_GT(f.Ui.Dialogs.size(), shown);
    EXPECT_EQ(f.Ui.Dialogs.last().Text, GetEventMessage(c.Message));
  }
  // Names in any script reach the parser whole: a non-Latin name is a wrong name, not a
  // syntax error of a mangled text.
  TSExpressionEditorFrame frame;
  frame.Link(&f.Sheet(), f.AddField(u"[V0]*Ωμέγα"_s, {u"IMPORTO"_s}));
  TSExpressionFlags flags;
  EXPECT_FALSE(frame.CheckExpression(flags));
  EXPECT_EQ(f.Ui.Dialogs.last().Text, GetEventMessage(9205));
  EXPECT_EQ(frame.GetExpressionText(), u"[A.IMPORTO]*Ωμέγα"_s);
}

TEST(ExpressionEditor, ACycleThroughAnotherFieldIsRefused) {
  TSExpressionSheetFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSCustomValue* margin = f.AddField(u"[V0]-[V1]"_s, {u"IMPORTO"_s, u"COSTO"_s}, u"Margine"_s);
  TSCustomValue* share = f.AddField(u"[V0]*2"_s, {margin->GetCode()}, u"Doppio"_s);
  // The user makes the margin read the double, which reads the margin: the frame holds
  // the new variables, the stored field is still the old one.
  TSExpressionEditorFrame frame;
  const QString stored = margin->Expression;
  margin->Expression = u"[V0]-[V1]+[V2]"_s;
  auto* variable = new TSSheetValueVariable;
  variable->Value = share;
  margin->SheetValueVariables.Add(variable);
  frame.Link(&f.Sheet(), margin);
  margin->SheetValueVariables.Delete(2);
  margin->Expression = stored;
  ASSERT_EQ(frame.ExpressionVariables().size(), 3);
  EXPECT_FALSE(frame.CheckCircularReferences());
  EXPECT_EQ(f.Ui.Dialogs.last().Text, GetEventMessage(9838, {u"Doppio"_s}));
  // The same text without the other field passes.
  TSExpressionEditorFrame other;
  other.Link(&f.Sheet(), share);
  EXPECT_TRUE(other.CheckCircularReferences());
}

TEST(ExpressionEditor, AStoredCycleEndsWithTheMessage) {
  TSExpressionSheetFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  // A document whose fields read each other in a ring (which no editor lets through) and a
  // long chain: the check ends, and says where.
  TSCustomValue* first = f.AddField(u"[V0]"_s, {u"IMPORTO"_s}, u"Primo"_s);
  TSCustomValue* second = f.AddField(u"[V0]"_s, {first->GetCode()}, u"Secondo"_s);
  first->SheetValueVariables[0]->Value = second;
  TSCustomValue* previous = second;
  for (int i = 0; i < 200; ++i) previous = f.AddField(u"[V0]"_s, {previous->GetCode()}, u"Catena"_s + QString::number(i));
  TSCustomValue* edited = f.AddField(u"[V0]"_s, {u"COSTO"_s}, u"Nuovo"_s);
  TSExpressionEditorFrame frame;
  frame.Link(&f.Sheet(), edited);
  EXPECT_FALSE(frame.CheckCircularReferences());
  EXPECT_TRUE(f.Ui.Dialogs.last().Text.startsWith(GetEventMessage(9838, {u""_s}).left(30)));
  EXPECT_TRUE(f.Ui.Dialogs.last().Text.contains(u"Secondo"_s));
}

// Items take the colour of their section kind; an invalid one is underlined in red. With
// ULMARO_SCREENSHOT_DIR set (under Xvfb) the editor is saved there as a picture.
TEST(ExpressionEditor, ItemsShowTheirSectionKind) {
  TSExpressionSheetFixture f(true);
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSExpressionEditorFrame frame;
  frame.resize(760, 360);
  frame.Link(&f.Sheet(), f.AddField(u"([V0]-[V1])/[V1]*100+[V2]"_s, {u"IMPORTO"_s, u"B:IMPORTO"_s, u"!A.MARGINE"_s}));
  EXPECT_EQ(frame.GetExpressionText(), u"([A.IMPORTO]-[B.IMPORTO])/[B.IMPORTO]*100+[A.MARGINE]"_s);
  QTextDocument& document = *frame.rvExpression->document();
  QList<QTextCharFormat> items;
  for (int p = 0; p < document.characterCount(); ++p)
    if (document.characterAt(p) == QChar::ObjectReplacementCharacter) {
      QTextCursor cursor(&document);
      cursor.setPosition(p);
      cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
      items << cursor.charFormat();
    }
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0].foreground().color(), SectionKindColor(TSSectionKind::sckPrimary));
  EXPECT_EQ(items[1].foreground().color(), SectionKindColor(TSSectionKind::sckSecondary));
  EXPECT_EQ(items[3].underlineColor(), QColor(Qt::red));
  EXPECT_EQ(items[0].underlineStyle(), QTextCharFormat::NoUnderline);
  frame.show();
  const QString folder = qEnvironmentVariable("ULMARO_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_TRUE(frame.grab().save(folder + u"/expressioneditor.png"_s));
  }
}

}  // namespace
}  // namespace ulmaro::test
