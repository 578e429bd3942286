// The rich-text actions of the pattern editor on a live editor (character and paragraph
// formats, lists, tables and their cells, pictures on the allow-list), the table-size
// picker of the insert-table drop-down, and the ruler's handle texts.
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include "gui/richview.h"
#include "gui/richviewactions.h"
#include "gui/tablesizeframe.h"

namespace ulmaro::test {
namespace {

using K = TSRichViewActionKind;

// Points the shared action collection at an editor of its own for each test. Commands are
// triggered through their actions and the result is then read from the editor's cursor and
// document, so a test covers both the command and the state its action shows.
class RichViewActionsTest : public testing::Test {
 protected:
  void SetUp() override {
    Editor.resize(500, 300);
    Editor.show();
    RichViewActions().SetControl(&Editor);
  }
  // The collection outlives the fixture, so it must let go of the editor before the editor is
  // destroyed.
  void TearDown() override { RichViewActions().SetControl(nullptr); }
  // Goes through the action itself, as a menu or toolbar would.
  void Trigger(K AKind) { RichViewActions().Action(AKind)->trigger(); }
  // A table of three rows and two columns with the caret in the given cell.
  QTextTable* TableWithCaretAt(int ARow, int AColumn) {
    // The document owns the table, so the pointer returned is good until the table is deleted or
    // the editor cleared.
    QTextTable* table = RichViewActions().InsertTable(3, 2);
    Editor.setTextCursor(table->cellAt(ARow, AColumn).firstCursorPosition());
    return table;
  }
  TSRichView Editor;
};

TEST_F(RichViewActionsTest, ActionsFollowTheirControl) {
  EXPECT_TRUE(RichViewActions().Action(K::Bold)->isEnabled());
  // Table commands only inside a table.
  EXPECT_FALSE(RichViewActions().Action(K::TableMergeCells)->isEnabled());
  // Putting the caret in a cell is enough: the action's state is checked at once, without running
  // the event loop.
  TableWithCaretAt(0, 0);
  EXPECT_TRUE(RichViewActions().Action(K::TableMergeCells)->isEnabled());
  // Without an editor the actions are disabled, but they keep their texts and hints.
  RichViewActions().SetControl(nullptr);
  EXPECT_FALSE(RichViewActions().Action(K::Bold)->isEnabled());
  EXPECT_EQ(RichViewActions().Action(K::Background)->text(), QStringLiteral("&Colore di sfondo..."));
  EXPECT_EQ(RichViewActions().Action(K::Background)->toolTip(), QStringLiteral("Sfondo"));
  EXPECT_EQ(RichViewActions().Action(K::Background)->statusTip(),
            QStringLiteral("Cambia il colore di sfondo del documento"));
}

TEST_F(RichViewActionsTest, CharacterAndParagraphFormats) {
  Editor.insertPlainText(QStringLiteral("Intestazione di prova"));
  // The selection stays through the commands that follow, so each one works on the whole
  // paragraph.
  Editor.selectAll();
  Trigger(K::Bold);
  EXPECT_EQ(Editor.textCursor().charFormat().fontWeight(), QFont::Bold);
  EXPECT_TRUE(RichViewActions().Action(K::Bold)->isChecked());
  // The second trigger takes the bold off again.
  Trigger(K::Bold);
  EXPECT_EQ(Editor.textCursor().charFormat().fontWeight(), QFont::Normal);
  // The default size depends on the system, so the test compares with the size found here and not
  // with a fixed number.
  const qreal size = Editor.textCursor().charFormat().font().pointSizeF();
  Trigger(K::GrowFontOnePoint);
  EXPECT_DOUBLE_EQ(Editor.textCursor().charFormat().font().pointSizeF(), size + 1);
  Trigger(K::AlignCenter);
  // The mask leaves out vertical flags that the alignment value may also carry.
  EXPECT_EQ(Editor.textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_TRUE(RichViewActions().Action(K::AlignCenter)->isChecked());
  EXPECT_FALSE(RichViewActions().Action(K::AlignLeft)->isChecked());
  Trigger(K::LineSpacing150);
  EXPECT_EQ(Editor.textCursor().blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
  EXPECT_DOUBLE_EQ(Editor.textCursor().blockFormat().lineHeight(), 150);
  // The indent never goes below zero.
  Trigger(K::IndentIncrease);
  EXPECT_EQ(Editor.textCursor().blockFormat().indent(), 1);
  Trigger(K::IndentDecrease);
  // The first decrease takes the indent from 1 to 0, and the second has to leave it there.
  Trigger(K::IndentDecrease);
  EXPECT_EQ(Editor.textCursor().blockFormat().indent(), 0);
  // Bullets on, numbering instead, then off again.
  Trigger(K::Bullets);
  ASSERT_NE(Editor.textCursor().currentList(), nullptr);
  EXPECT_EQ(Editor.textCursor().currentList()->format().style(), QTextListFormat::ListDisc);
  // Numbering on a bulleted paragraph swaps the list's style. Triggered again while it is on, it
  // takes the paragraph out of the list.
  Trigger(K::Numbering);
  ASSERT_NE(Editor.textCursor().currentList(), nullptr);
  EXPECT_EQ(Editor.textCursor().currentList()->format().style(), QTextListFormat::ListDecimal);
  EXPECT_FALSE(RichViewActions().Action(K::Bullets)->isChecked());
  Trigger(K::Numbering);
  EXPECT_EQ(Editor.textCursor().currentList(), nullptr);
}

TEST_F(RichViewActionsTest, FontWithoutItsDialogChangesOnlyWhatIsGiven) {
  Editor.insertPlainText(QStringLiteral("Titolo"));
  Editor.selectAll();
  // The size is given in half points, so 28 makes 14 points. The empty family name leaves the
  // family as it was.
  RichViewActions().ApplyFont(QString(), 28);
  EXPECT_DOUBLE_EQ(Editor.textCursor().charFormat().font().pointSizeF(), 14);
  const QString family = Editor.textCursor().charFormat().font().family();
  // Here the size of 0 means no change, so the 14 points stay.
  RichViewActions().ApplyFont(QStringLiteral("DejaVu Serif"), 0);
  EXPECT_EQ(Editor.textCursor().charFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
  EXPECT_DOUBLE_EQ(Editor.textCursor().charFormat().font().pointSizeF(), 14);
  // Guards the test itself: had the family been this one from the start, the change above would
  // prove nothing.
  EXPECT_NE(family, QStringLiteral("DejaVu Serif"));
}

TEST_F(RichViewActionsTest, InsertedTablesHaveBorderedCells) {
  QTextTable* table = RichViewActions().InsertTable(3, 2);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 3);
  EXPECT_EQ(table->columns(), 2);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 2; ++column) {
      const QTextTableCellFormat cell = table->cellAt(row, column).format().toTableCellFormat();
      EXPECT_EQ(cell.leftBorder(), 1);
      EXPECT_EQ(cell.bottomBorder(), 1);
    }
  // A table without rows cannot be made, and the caller gets a null pointer.
  EXPECT_EQ(RichViewActions().InsertTable(0, 2), nullptr);
}

TEST_F(RichViewActionsTest, RowAndColumnCommands) {
  // Rows and Columns are the size expected after the command, starting from three rows and two
  // columns.
  struct Case {
    K Kind;
    int Rows;
    int Columns;
  };
  // The caret stands in the second row's first cell.
  const Case cases[] = {
      {K::TableInsertColumnLeft, 3, 3}, {K::TableInsertColumnRight, 3, 3}, {K::TableInsertRowAbove, 4, 2},
      {K::TableInsertRowBelow, 4, 2},   {K::TableDeleteColumns, 3, 1},     {K::TableDeleteRows, 2, 2},
  };
  for (const Case& c : cases) {
    // Clearing removes the table of the case before, so each command meets a new one.
    Editor.clear();
    TableWithCaretAt(1, 0);
    Trigger(c.Kind);
    // The table is looked up again in the document, which shows what the command left there. If
    // there is none, the cast gives null and the assertion below stops the test.
    auto* table = qobject_cast<QTextTable*>(Editor.document()->rootFrame()->childFrames().value(0));
    ASSERT_NE(table, nullptr) << int(c.Kind);
    EXPECT_EQ(table->rows(), c.Rows) << int(c.Kind);
    EXPECT_EQ(table->columns(), c.Columns) << int(c.Kind);
  }
  // The caret's column lands to the right of a column inserted on its left.
  Editor.clear();
  QTextTable* table = TableWithCaretAt(1, 0);
  // The letter marks the caret's cell, so its move from column 0 to column 1 can be seen.
  table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("x"));
  Editor.setTextCursor(table->cellAt(1, 0).firstCursorPosition());
  Trigger(K::TableInsertColumnLeft);
  EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("x"));
  // Deleting the last column deletes the table.
  Editor.clear();
  // The old pointer went with the cleared document and is replaced before it is used again.
  table = RichViewActions().InsertTable(2, 1);
  Editor.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
  Trigger(K::TableDeleteColumns);
  EXPECT_EQ(Editor.textCursor().currentTable(), nullptr);
  // The table must be gone from the document too, not just from around the caret.
  EXPECT_TRUE(Editor.document()->rootFrame()->childFrames().isEmpty());
}

TEST_F(RichViewActionsTest, MergeSplitSelectAndCellFormats) {
  QTextTable* table = TableWithCaretAt(0, 0);
  Trigger(K::TableSelectRows);
  int row = -1, rows = 0, column = -1, columns = 0;
  Editor.textCursor().selectedTableCells(&row, &rows, &column, &columns);
  // The first row is selected across both columns: row 0, one row, starting at column 0, two
  // columns.
  EXPECT_EQ(std::tuple(row, rows, column, columns), std::tuple(0, 1, 0, 2));
  Trigger(K::TableMergeCells);
  EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
  // Merging was done on a selection; the split needs just the caret in the merged cell.
  Editor.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
  Trigger(K::TableSplitCells);
  EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 1);
  Editor.setTextCursor(table->cellAt(2, 1).firstCursorPosition());
  Trigger(K::TableSelectColumns);
  Editor.textCursor().selectedTableCells(&row, &rows, &column, &columns);
  // Starting from the last row, the column command still takes all three rows of column 1.
  EXPECT_EQ(std::tuple(row, rows, column, columns), std::tuple(0, 3, 1, 1));

  struct BorderCase {
    K Kind;
    std::array<int, 4> Borders;  // left, top, right, bottom
  };
  const BorderCase borders[] = {
      {K::CellBorderNone, {0, 0, 0, 0}},  {K::CellBorderLeft, {1, 0, 0, 0}},  {K::CellBorderTop, {0, 1, 0, 0}},
      {K::CellBorderRight, {0, 0, 1, 0}}, {K::CellBorderBottom, {0, 0, 0, 1}}, {K::CellBorderAll, {1, 1, 1, 1}},
  };
  for (const BorderCase& c : borders) {
    // Setting the caret drops the earlier selection, so the border command applies to this one
    // cell.
    Editor.setTextCursor(table->cellAt(1, 1).firstCursorPosition());
    // The cases run one after another on the same cell, so each must replace the borders left by
    // the one before: after Left comes Top, and the left border has to be 0 again.
    Trigger(c.Kind);
    const QTextTableCellFormat cell = table->cellAt(1, 1).format().toTableCellFormat();
    EXPECT_EQ((std::array<int, 4>{int(cell.leftBorder()), int(cell.topBorder()), int(cell.rightBorder()),
                                  int(cell.bottomBorder())}),
              c.Borders)
        << int(c.Kind);
    // Cells outside the selection keep theirs.
    EXPECT_EQ(table->cellAt(1, 0).format().toTableCellFormat().leftBorder(), 1);
  }
  Editor.setTextCursor(table->cellAt(2, 0).firstCursorPosition());
  Trigger(K::CellAlignMiddle);
  EXPECT_EQ(table->cellAt(2, 0).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
  EXPECT_TRUE(RichViewActions().Action(K::CellAlignMiddle)->isChecked());
  // The bottom alignment takes the place of the middle one.
  Trigger(K::CellAlignBottom);
  EXPECT_EQ(table->cellAt(2, 0).format().verticalAlignment(), QTextCharFormat::AlignBottom);
}

// A BMP header declaring a picture far beyond the allocation limit.
QByteArray HugeBitmapHeader() {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  // Written raw, because the stream's own operator for strings would put a length in front.
  out.writeRawData("BM", 2);
  // The pixels start at byte 54: 14 bytes of file header and 40 of picture header.
  out << quint32(0) << quint32(0) << quint32(54);
  // 60000 × 60000 pixels of 4 bytes would need 14.4 billion bytes, so the refusal has to come from
  // the declared size.
  out << quint32(40) << qint32(60000) << qint32(60000) << quint16(1) << quint16(32) << quint32(0) << quint32(0)
      << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
  // A few bytes of pixels follow, so the file itself stays tiny at 118 bytes.
  bytes.append(64, '\0');
  return bytes;
}

TEST_F(RichViewActionsTest, PicturesOnlyFromTheAllowList) {
  QTemporaryDir folder;
  // The file object is closed when the lambda returns, so the bytes are on disk before the path is
  // read.
  auto write = [&](const QString& AName, const QByteArray& ABytes) {
    QFile file(folder.filePath(AName));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
    return file.fileName();
  };
  QImage square(8, 6, QImage::Format_RGB32);
  square.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  // The image is saved into memory, and the buffer must be open for writing first.
  buffer.open(QIODevice::WriteOnly);
  square.save(&buffer, "PNG");
  const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='6'/>";
  struct Case {
    QString Name;
    QByteArray Bytes;
    bool Read;
  };
  const Case cases[] = {
      {QStringLiteral("a.png"), png, true},
      // The content decides, not the name.
      {QStringLiteral("b.bmp"), png, true},
      {QStringLiteral("c.svg"), svg, false},
      {QStringLiteral("d.bmp"), HugeBitmapHeader(), false},
      {QStringLiteral("e.png"), QByteArray("not a picture"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!TSRichViewActions::ReadAllowedPicture(write(c.Name, c.Bytes)).isNull(), c.Read) << c.Name.toStdString();
  EXPECT_TRUE(TSRichViewActions::PictureFileFilter.startsWith(QStringLiteral("Tutti i file (*.*)|*.*|")));
  EXPECT_FALSE(TSRichViewActions::PictureFileFilter.contains(QStringLiteral("emf")));

  // The inserted picture lives in the document, whatever happens to the file.
  const QString path = write(QStringLiteral("f.png"), png);
  // The file dialog is a hook on the shared collection. It is put back right after use, since the
  // replacement refers to a local variable.
  auto keep = RichViewActions().PictureFileDialog;
  RichViewActions().PictureFileDialog = [&](QWidget*, const QString&) { return path; };
  Trigger(K::InsertPicture);
  RichViewActions().PictureFileDialog = keep;
  // The file is deleted before the check, so the picture can come from nowhere but the document.
  QFile::remove(path);
  // The editor held nothing else, so the picture is the first fragment of the first block.
  const QTextCharFormat format = Editor.document()->begin().begin().fragment().charFormat();
  ASSERT_TRUE(format.isImageFormat());
  // The name in the image format is the key under which the document stores the picture.
  const QVariant stored =
      Editor.document()->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
  EXPECT_EQ(stored.value<QImage>().size(), QSize(8, 6));
}

TEST(TableSizePickerTest, GrowsAndTellsRowsThenColumns) {
  TSTableSizeFrame frame;
  frame.Init();
  EXPECT_EQ(frame.pnlTableSize->text(), QStringLiteral("1 x 1"));
  // Each cell is followed by one pixel of grid line, so cell n starts at n × step.
  const int step = frame.grTableSize->CellSize() + 1;
  // Third row, second column.
  frame.grTableSizeMouseMove(step + step / 2, 2 * step + step / 2);
  EXPECT_EQ(frame.SelectedRow(), 2);
  EXPECT_EQ(frame.SelectedCol(), 1);
  EXPECT_EQ(frame.pnlTableSize->text(), QStringLiteral("3 x 2"));
  // Onto the panel: cancelled.
  frame.pnlTableSizeMouseMove();
  EXPECT_TRUE(frame.Cancelled());
  EXPECT_EQ(frame.pnlTableSize->text(), QStringLiteral("Annulla"));
  // Back on the same cell: selected again.
  frame.grTableSizeMouseMove(step + step / 2, 2 * step + step / 2);
  EXPECT_FALSE(frame.Cancelled());
  EXPECT_EQ(frame.pnlTableSize->text(), QStringLiteral("3 x 2"));
  // Above or left of the grid: nothing selected, but not cancelled.
  frame.grTableSizeMouseMove(-3, 10);
  // The panel shows the same word as for a cancel, so the two flags are what tells the cases
  // apart.
  EXPECT_TRUE(frame.NoSelection());
  EXPECT_FALSE(frame.Cancelled());
  EXPECT_EQ(frame.pnlTableSize->text(), QStringLiteral("Annulla"));
  // Past the right edge: a sixth column, the panel as wide as the grid.
  EXPECT_EQ(frame.ColCount(), 5);
  // One pixel beyond the grid's width makes it grow from 5 columns to 6, and the new column, index
  // 5, is selected.
  frame.grTableSizeMouseMove(frame.grTableSize->width() + 1, step / 2);
  EXPECT_EQ(frame.ColCount(), 6);
  EXPECT_EQ(frame.SelectedCol(), 5);
  EXPECT_EQ(frame.pnlTableSize->width(), frame.grTableSize->width());
  EXPECT_EQ(frame.pnlTableSize->y(), frame.grTableSize->height());
  // The grid's height is the first y below its last row, so the grid gains a row here and the
  // panel moves down with it.
  frame.grTableSizeMouseMove(step / 2, frame.grTableSize->height());
  EXPECT_EQ(frame.RowCount(), 5);
  EXPECT_EQ(frame.pnlTableSize->text(), QStringLiteral("5 x 1"));
  EXPECT_EQ(frame.pnlTableSize->y(), frame.grTableSize->height());
  // Init puts the selection back on the first cell and forgets any click.
  frame.Init();
  EXPECT_EQ(std::pair(frame.SelectedRow(), frame.SelectedCol()), std::pair(0, 0));
  EXPECT_FALSE(frame.Clicked());
}

TEST(TableSizePickerTest, MouseOverTheGridHighlightsTheChosenBlock) {
  TSTableSizeFrame frame;
  frame.show();
  frame.Init();
  const int step = frame.grTableSize->CellSize() + 1;
  // The point is 4 pixels into column 2 and row 1, which reads as 2 rows by 3 columns.
  QTest::mouseMove(frame.grTableSize, QPoint(2 * step + 4, step + 4));
  EXPECT_EQ(frame.pnlTableSize->text(), QStringLiteral("2 x 3"));
  const QImage shot = frame.grTableSize->grab().toImage();
  const QColor highlight = frame.grTableSize->palette().color(QPalette::Highlight);
  const QColor base = frame.grTableSize->palette().color(QPalette::Base);
  // Samples the middle of a cell, away from the grid lines. The column comes first here, unlike in
  // the panel's text.
  auto centre = [&](int AColumn, int ARow) { return shot.pixelColor(AColumn * step + step / 2, ARow * step + step / 2); };
  EXPECT_EQ(centre(0, 0), highlight);
  // Column 2 of row 1 is the far corner of the chosen block. The next two checks look just outside
  // it, to the right and below.
  EXPECT_EQ(centre(2, 1), highlight);
  EXPECT_EQ(centre(3, 1), base);
  EXPECT_EQ(centre(2, 2), base);
  // The click on the same cell settles the choice without changing it.
  QTest::mouseClick(frame.grTableSize, Qt::LeftButton, {}, QPoint(2 * step + 4, step + 4));
  EXPECT_TRUE(frame.Clicked());
  EXPECT_FALSE(frame.Cancelled());
}

TEST(RulerTextsTest, EntriesTakeTheirTexts) {
  TSRichViewRuler ruler;
  SetRulerTexts(ruler);
  // These four entries carry a dash in place of a text.
  for (int entry : {13, 16, 18, 21}) EXPECT_EQ(ruler.Texts[std::size_t(entry)], QStringLiteral("-")) << entry;
  // The same text serves both tables' handles.
  EXPECT_EQ(ruler.Texts[14], ruler.Texts[19]);
  EXPECT_EQ(ruler.Texts[12], ruler.Texts[17]);
  EXPECT_EQ(ruler.Texts[15], ruler.Texts[20]);
  QStringList distinct;
  // One entry from each group of shared texts, so all 15 must differ. A text given to the wrong
  // entry as a copy of another would lower the count.
  for (int entry : {0, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 12}) distinct << ruler.Texts[std::size_t(entry)];
  distinct.removeDuplicates();
  EXPECT_EQ(distinct.size(), 15);
  EXPECT_EQ(ruler.Texts[0], QStringLiteral("Rientro prima riga"));
  EXPECT_EQ(ruler.Texts[11], QStringLiteral("Rientro sinistro"));
}

}  // namespace
}  // namespace ulmaro::test
