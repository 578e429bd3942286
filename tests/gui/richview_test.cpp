// Merge tags in the rich-text editor: how they are inserted, that no selection can cut
// one, that a click into a tag selects it, and that they survive copying and tables.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <gtest/gtest.h>

#include "foundation/mergetagitem.h"
#include "gui/richview.h"

namespace ulmaro::test {
namespace {

// Each test starts from "Stampato il [&Data] alle ore" in a shown editor. The tag takes a single
// position in the document, however long its visible text, so it spans TagPosition to TagPosition
// + 1 and the plain text goes on right after it.
class RichViewTest : public testing::Test {
 protected:
  void SetUp() override {
    Editor.resize(400, 200);
    Editor.show();
    Editor.insertPlainText(QStringLiteral("Stampato il "));
    InsertMergeTagKind(Editor, QStringLiteral("mtkDate"), QStringLiteral("Data"));
    Editor.insertPlainText(QStringLiteral(" alle ore"));
    // value(0) yields a default item if no tag was found, so a failed insertion shows up in the
    // tests' own checks instead of an invalid index here.
    TagPosition = MergeTagItems(*Editor.document()).value(0).Position;
  }
  // Turns a fraction of the tag's width into a point in the viewport: 0 is its left edge, 0.5 its
  // middle, 1 its right edge. The caret rectangles on either side of the tag give the edges, which
  // works as long as both are on one line.
  QPoint TagPoint(double AFraction) {
    QTextCursor at(Editor.document());
    at.setPosition(TagPosition);
    const QRect left = Editor.cursorRect(at);
    at.setPosition(TagPosition + 1);
    const QRect right = Editor.cursorRect(at);
    return QPoint(left.left() + int((right.left() - left.left()) * AFraction), left.center().y());
  }
  TSRichView Editor;
  int TagPosition = -1;
};

TEST_F(RichViewTest, TagsCarryTheirKindAndVisibleForm) {
  const QList<TSMergeTagItem> items = MergeTagItems(*Editor.document());
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0].Tag, QStringLiteral("mtkDate"));
  EXPECT_EQ(items[0].Text, QStringLiteral("[&Data]"));
  // 12 is the length of "Stampato il " with its trailing space.
  EXPECT_EQ(items[0].Position, 12);
  // Without a caption the brackets stay empty, and the ampersand is left out too.
  InsertMergeTagKind(Editor, QStringLiteral("mtkScript"), QString());
  const TSMergeTagItem script = MergeTagItems(*Editor.document()).value(1);
  EXPECT_EQ(script.Tag, QStringLiteral("mtkScript"));
  EXPECT_EQ(script.Text, QStringLiteral("[]"));
  // The merge-tag model fills tags by position.
  EXPECT_TRUE(SetMergeTagText(*Editor.document(), TagPosition, QStringLiteral("13/12/2026")));
  // Filling a tag replaces its visible text and leaves it a tag at the same position.
  EXPECT_EQ(MergeTagAt(*Editor.document(), TagPosition).Text, QStringLiteral("13/12/2026"));
  // Position 0 holds plain text, so there is no tag to fill and the call says so.
  EXPECT_FALSE(SetMergeTagText(*Editor.document(), 0, QStringLiteral("x")));
}

TEST_F(RichViewTest, OneProtectedStyleForTagsFromTheSamePlainStyle) {
  // The fixture has already inserted a tag, so the protected style exists when the styles are
  // counted. The two tags below must reuse it and leave the count as it is.
  const int before = int(Editor.Style().TextStyles.size());
  InsertMergeTagKind(Editor, QStringLiteral("mtkTitle"), QStringLiteral("Titolo"));
  const int first = Editor.CurrentTextStyle();
  // Asking for the default style while in the protected one gives the protected style's index
  // back, so the tag inserted next does not need another style.
  EXPECT_EQ(Editor.SetTextStyle(TSRichViewTextStyleKind::rvtskDefault), first);
  InsertMergeTagKind(Editor, QStringLiteral("mtkUserCode"), QStringLiteral("Utente"));
  EXPECT_EQ(Editor.CurrentTextStyle(), first);
  EXPECT_EQ(int(Editor.Style().TextStyles.size()), before);
  EXPECT_TRUE(Editor.Style().TextStyles[first].MergeTagProtect);
  EXPECT_FALSE(Editor.Style().TextStyles[0].MergeTagProtect);
}

TEST_F(RichViewTest, KeyboardSelectionTakesTheWholeTag) {
  QTextCursor cursor = Editor.textCursor();
  // The caret stands before the space that precedes the tag. The first step right takes the space,
  // from 11 to 12, and the second the tag, from 12 to 13.
  cursor.setPosition(TagPosition - 1);
  Editor.setTextCursor(cursor);
  QTest::keyClick(&Editor, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&Editor, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Editor.textCursor().selectionEnd(), TagPosition + 1);
  Editor.copy();
  // The clipboard gets the tag's visible text, although the tag is a single position in the
  // document.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(" [&Data]"));
  // Backwards from the plain text after it, too.
  cursor.setPosition(TagPosition + 2);
  // Position 14 lies after the space that follows the tag, so two steps left take that space and
  // then the tag.
  Editor.setTextCursor(cursor);
  QTest::keyClick(&Editor, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&Editor, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(Editor.textCursor().selectionStart(), TagPosition);
  // Typing over a selection that holds a tag replaces the tag whole.
  QTest::keyClicks(&Editor, QStringLiteral("x"));
  EXPECT_TRUE(MergeTagItems(*Editor.document()).isEmpty());
  // The selection held the tag and the space after it, so the one typed letter replaces both and
  // "alle" follows it directly.
  EXPECT_EQ(Editor.toPlainText(), QStringLiteral("Stampato il xalle ore"));
}

TEST_F(RichViewTest, ClickIntoATagSelectsIt) {
  // The click lands in the middle of the tag, and a plain click without dragging is enough to
  // select it.
  QTest::mouseClick(Editor.viewport(), Qt::LeftButton, {}, TagPoint(0.5));
  EXPECT_EQ(Editor.textCursor().selectionStart(), TagPosition);
  EXPECT_EQ(Editor.textCursor().selectionEnd(), TagPosition + 1);
  // The state must be cleared again once the click has been handled.
  EXPECT_FALSE(Editor.States.Contains(TSRichViewState::rvsSelectingMergeTags));
  // Right after the tag: a caret, no selection; typing there is plain text.
  QTest::mouseClick(Editor.viewport(), Qt::LeftButton, {}, TagPoint(1.0) + QPoint(2, 0));
  EXPECT_FALSE(Editor.textCursor().hasSelection());
  QTextCursor cursor = Editor.textCursor();
  // The caret is set by position, so the typing below does not depend on where the click happened
  // to put it.
  cursor.setPosition(TagPosition + 1);
  Editor.setTextCursor(cursor);
  QTest::keyClicks(&Editor, QStringLiteral("!"));
  EXPECT_EQ(MergeTagItems(*Editor.document()).size(), 1);
  EXPECT_EQ(Editor.document()->characterAt(TagPosition + 1), QChar(u'!'));
  // A cursor's character format is that of the character before it, so position 14 asks about the
  // "!" typed at 13.
  cursor.setPosition(TagPosition + 2);
  EXPECT_FALSE(IsMergeTagFormat(cursor.charFormat()));
}

TEST_F(RichViewTest, CopiedTagsStayTags) {
  Editor.selectAll();
  Editor.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Stampato il [&Data] alle ore"));
  // Moving the caret drops the selection. Otherwise the paste would replace the original text and
  // one tag would be left, not two.
  Editor.moveCursor(QTextCursor::End);
  Editor.paste();
  const QList<TSMergeTagItem> items = MergeTagItems(*Editor.document());
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[1].Tag, QStringLiteral("mtkDate"));
}

TEST_F(RichViewTest, TagsInTableCellsAreFound) {
  Editor.moveCursor(QTextCursor::End);
  QTextTable* table = Editor.textCursor().insertTable(1, 2);
  // The second cell is used, so the search has to go into the table's cells and not stop at the
  // main text.
  Editor.setTextCursor(table->cellAt(0, 1).firstCursorPosition());
  InsertMergeTagKind(Editor, QStringLiteral("mtkPageNumber"), QStringLiteral("Numero di pagina"));
  const QList<TSMergeTagItem> items = MergeTagItems(*Editor.document());
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[1].Tag, QStringLiteral("mtkPageNumber"));
  EXPECT_EQ(items[1].Text, QStringLiteral("[&Numero di pagina]"));
}

TEST_F(RichViewTest, DoubleClickSelectsBetweenDelimiters) {
  Editor.clear();
  Editor.insertPlainText(QStringLiteral("alfa-beta gamma"));
  // In "alfa-beta gamma" the hyphen is at 4 and the space at 9, so position 7 falls in "beta",
  // which spans 5 to 9.
  Editor.SelectWordAt(7);
  EXPECT_EQ(Editor.textCursor().selectedText(), QStringLiteral("beta"));
  // At the start of the text there is no delimiter on the left, and the word begins at the text's
  // own start.
  Editor.SelectWordAt(0);
  EXPECT_EQ(Editor.textCursor().selectedText(), QStringLiteral("alfa"));
}

TEST(RichViewRulerTest, PreparedLook) {
  TSRichViewRuler horizontal, vertical(Qt::Vertical);
  PrepareRuler(horizontal);
  PrepareRuler(vertical);
  // Both rulers are measured against the font of the horizontal one, so the check expects them to
  // have the same font.
  const int text = QFontMetrics(horizontal.font()).height();
  EXPECT_EQ(horizontal.height(), text + 12);
  EXPECT_EQ(vertical.width(), text + 4);
  EXPECT_TRUE(horizontal.Flat);
  EXPECT_EQ(horizontal.MarginColor, 0xD9C8C1);
  EXPECT_EQ(horizontal.GripColor, 0xF9D8C4);
  EXPECT_EQ(horizontal.PageEndColor, horizontal.MarginColor);
  EXPECT_EQ(horizontal.RulerColor, 0xFFFFFF);
}

// Margin handles dragged on a ruler drawn at half size: page 800, margins 100 and 60.
TEST(RichViewRulerTest, MarginHandlesDragged) {
  // Press, MoveTo and the positions in Signals are pixels on the ruler; Start and End are the
  // margins expected afterwards, in page units.
  struct Case {
    const char* Name;
    bool Draggable;
    int Press;
    int MoveTo;
    int Start;
    int End;
    QStringList Signals;
  };
  const Case cases[] = {
      {"start margin", true, 50, 150, 300, 60, {"select 50", "move 150", "release"}},
      {"end margin", true, 370, 300, 100, 200, {"select 370", "move 300", "release"}},
      // A margin never passes the other one, nor the page's ends.
      {"start past end", true, 51, 390, 740, 60, {"select 51", "move 370", "release"}},
      {"end past page", true, 369, 500, 100, 0, {"select 369", "move 400", "release"}},
      {"away from handles", true, 200, 300, 100, 60, {}},
      {"not draggable", false, 50, 150, 100, 60, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new ruler for each case, so that no drag starts from margins moved by the one before.
    TSRichViewRuler ruler;
    ruler.resize(420, 20);
    ruler.show();
    ruler.MarginsDraggable = c.Draggable;
    ruler.Zoom = 0.5;
    ruler.PageLength = 800;
    ruler.MarginStart = 100;
    ruler.MarginEnd = 60;
    // At half size the start margin is drawn at 100 × 0.5 = 50, and the end margin at (800 - 60) ×
    // 0.5 = 370.
    EXPECT_EQ(ruler.MarginStartPosition(), 50);
    EXPECT_EQ(ruler.MarginEndPosition(), 370);
    QStringList seen;
    QObject::connect(&ruler, &TSRichViewRuler::MarginSelected, [&](int APos) { seen << QStringLiteral("select %1").arg(APos); });
    QObject::connect(&ruler, &TSRichViewRuler::MarginMoved, [&](int APos) { seen << QStringLiteral("move %1").arg(APos); });
    QObject::connect(&ruler, &TSRichViewRuler::MarginReleased, [&] { seen << QStringLiteral("release"); });
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(c.Press, 10));
    // Dropping the start handle at 150 makes the margin 150 / 0.5 = 300. The end handle at 300
    // makes it 800 - 600 = 200. The limited position is what gets reported: 390 is held at 370,
    // giving 740, and 500 at the page's end, 400, giving 0.
    QTest::mouseMove(&ruler, QPoint(c.MoveTo, 10));
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(c.MoveTo, 10));
    EXPECT_EQ(ruler.MarginStart, c.Start);
    EXPECT_EQ(ruler.MarginEnd, c.End);
    // The order counts as well as the content, and a press that misses the handles, or a ruler
    // that is not draggable, sends nothing.
    EXPECT_EQ(seen, c.Signals);
  }
}


// Collects Qt's warnings about cursor positions while it lives.
struct TSCursorWarnings {
  // While the object lives, its handler stands in for the previous one, and the destructor puts
  // that one back.
  TSCursorWarnings() { Previous = qInstallMessageHandler(&TSCursorWarnings::Handle); }
  ~TSCursorWarnings() { qInstallMessageHandler(Previous); }
  // Qt takes a plain function pointer, so the handler is static and has no object to store into.
  // Messages that do not match are dropped, not passed on to the previous handler.
  static void Handle(QtMsgType AType, const QMessageLogContext&, const QString& AText) {
    if (AType == QtWarningMsg && AText.contains(QStringLiteral("QTextCursor"))) Texts() << AText;
  }
  // The list is shared by all instances and outlives them, so a test has to clear it before
  // relying on it.
  static QStringList& Texts() {
    static QStringList texts;
    return texts;
  }
  QtMessageHandler Previous = nullptr;
};

// A whole new content, as a pattern preview loads it, keeps its text out of tags without
// reaching past the document's end: no cursor warning, and the text stays plain.
TEST(RichViewContentTest, ANewContentStaysPlainWithoutCursorWarnings) {
  // Declared before the view, so it also catches warnings from the view's construction and
  // destruction.
  TSCursorWarnings warnings;
  TSCursorWarnings::Texts().clear();
  TSRichView view;
  view.setHtml(QStringLiteral("<p>1</p>"));
  view.setPlainText(QStringLiteral("Pagina"));
  // The content is changed through the document, not through the view, and the view must still
  // cope with it.
  view.document()->setHtml(QStringLiteral("<p>Intestazione</p><p>seconda riga</p>"));
  auto* document = new QTextDocument;
  document->setPlainText(QStringLiteral("2"));
  view.SetDocument(document);
  // Changing the document after it was swapped in checks that the view now follows the new
  // document and not the old one.
  document->setPlainText(QStringLiteral("Copertina"));
  EXPECT_EQ(TSCursorWarnings::Texts(), QStringList()) << TSCursorWarnings::Texts().join(u'\n').toStdString();
  EXPECT_EQ(view.toPlainText(), QStringLiteral("Copertina"));
  EXPECT_TRUE(MergeTagItems(*view.document()).isEmpty());
}

}  // namespace
}  // namespace ulmaro::test
