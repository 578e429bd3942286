// The database grid over a small in-memory table: null markers, Ctrl+0, the editor's
// null text, text fitting, the first click and the indicator column.
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "gui/dbgrid.h"

namespace ulmaro::test {
namespace {

// Drives the grid with real key and mouse events over three rows held in memory, then looks at the
// cell texts, the open editor, the drawn pixels and the rows themselves. The grid reads its cells
// through TableSource and writes edits back through SetValue, so a test can follow a typed
// character from the editor into Rows. The fixture puts a line edit beside the grid, so that focus
// can start outside it. Each test gets a fresh table and begins in row 0, the current record that
// the editing states apply to.
class TableSource : public TSDBRowSource {
 public:
  // The nulls at (0, 2) and (1, 1) are the cells that the marker tests look at; moving them breaks
  // those tests.
  QList<QList<QVariant>> Rows{{1, QStringLiteral("Roma"), QVariant()},
                              {2, QVariant(), 12.5},
                              {3, QStringLiteral("Milano"), 7.25}};
  int RowCount() const override { return int(Rows.size()); }
  int ColumnCount() const override { return 3; }
  QString ColumnTitle(int AColumn) const override {
    return QStringList{QStringLiteral("Codice"), QStringLiteral("Città"), QStringLiteral("Importo")}[AColumn];
  }
  QVariant Value(int ARow, int AColumn) const override { return Rows[ARow][AColumn]; }
  Qt::Alignment ColumnAlignment(int AColumn) const override { return AColumn == 1 ? Qt::AlignLeft : Qt::AlignRight; }
  bool ReadOnly() const override { return false; }
  // Stores the value exactly as it comes, with no conversion to the column's type, so text typed
  // into Importo stays a string.
  bool SetValue(int ARow, int AColumn, const QVariant& AValue) override {
    Rows[ARow][AColumn] = AValue;
    return true;
  }
  // Only Importo restricts its characters, and it takes digits alone: even a decimal point is
  // refused.
  bool IsValidChar(int AColumn, QChar AChar) const override { return AColumn != 2 || AChar.isDigit(); }
};

class DBGridTest : public testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&Window);
    Other = new QLineEdit;
    layout->addWidget(Other);
    Grid = new TSDBGrid;
    layout->addWidget(Grid);
    Grid->SetSource(&Source);
    Window.resize(400, 300);
    Window.show();
    // Focus and key handling need an active window, and this does not wait for the window system
    // to make it so.
    QApplication::setActiveWindow(&Window);
    Grid->setCurrentIndex(Grid->GridModel()->index(0, 0));
  }
  QModelIndex Index(int ARow, int AColumn) { return Grid->GridModel()->index(ARow, AColumn); }
  // The editor open on the current cell, if any.
  TSDBGridInplaceEdit* Editor() {
    // A cell without an editor has no index widget, so the result is then null; tests use that to
    // check that no editing started.
    return qobject_cast<TSDBGridInplaceEdit*>(Grid->indexWidget(Grid->currentIndex()));
  }

  // Declared before Window and so destroyed after it: the grid, a child of Window, never outlives
  // the rows it reads.
  TableSource Source;
  QWidget Window;
  QLineEdit* Other = nullptr;
  TSDBGrid* Grid = nullptr;
};

TEST_F(DBGridTest, NullsShowTheMarkerExceptWhileTheirRecordIsEdited) {
  bool isNull = false;
  EXPECT_EQ(Grid->CellText(0, 2, &isNull), DBGridNullText);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(Grid->CellText(1, 1, &isNull), DBGridNullText);
  EXPECT_EQ(Grid->CellText(0, 1, &isNull), QStringLiteral("Roma"));
  EXPECT_FALSE(isNull);
  // The state belongs to the current record, row 0. Its null now reads as empty text and is no
  // longer reported as null, while row 1 keeps its marker.
  Grid->SetState(TSDBGridState::dgsEdit);
  EXPECT_EQ(Grid->CellText(0, 2, &isNull), QString());
  EXPECT_FALSE(isNull);
  EXPECT_EQ(Grid->CellText(1, 1), DBGridNullText);  // another record
  Grid->SetState(TSDBGridState::dgsBrowse);
  // The editor of a null field starts with the marker while browsing.
  EXPECT_EQ(Grid->EditText(0, 2), DBGridNullText);
  EXPECT_EQ(Grid->EditText(0, 1), QStringLiteral("Roma"));
}

TEST_F(DBGridTest, NullMarkerIsDrawnInGrey) {
  // Moves the current cell away from row 0, so that the grabbed cell is not drawn as part of the
  // current record.
  Grid->setCurrentIndex(Index(2, 0));
  // Wide enough for the marker, which must not be cut.
  Grid->setColumnWidth(2, 120);
  QApplication::processEvents();
  const QRect cell = Grid->visualRect(Index(0, 2));
  const QImage image = Grid->viewport()->grab(cell).toImage();
  const QColor grey = Grid->palette().color(QPalette::Disabled, QPalette::Text);
  const QColor text = Grid->palette().color(QPalette::Active, QPalette::Text);
  bool sawGrey = false, sawText = false;
  // The colours are compared exactly. Smoothed glyph edges blend with the background, so a single
  // pure grey pixel is enough, but no pixel may have the normal text colour.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      sawGrey |= c == grey;
      sawText |= c == text;
    }
  EXPECT_TRUE(sawGrey);
  EXPECT_FALSE(sawText);
}

TEST_F(DBGridTest, CtrlZeroSetsNullAndTypingReplacesTheMarker) {
  Grid->setFocus();
  Grid->setCurrentIndex(Index(2, 2));
  // Without an editor open, Ctrl+0 writes the null straight to the source: 7.25 in row 2 is gone
  // at once and the record is in edit state.
  QTest::keyClick(Grid, Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(Source.Rows[2][2].isNull());
  EXPECT_TRUE(Grid->IsNullEntered());
  EXPECT_EQ(Grid->State(), TSDBGridState::dgsEdit);

  // In the editor: the marker, replaced by the first valid character typed.
  Grid->setCurrentIndex(Index(1, 1));
  // The key above left the grid in edit state; back in browse state, the null cell starts its
  // editor with the marker.
  Grid->SetState(TSDBGridState::dgsBrowse);
  // The key goes to the grid, which opens the editor and passes the character on; the text is then
  // "T" alone, without the marker in front.
  QTest::keyClicks(Grid, QStringLiteral("T"));
  TSDBGridInplaceEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QStringLiteral("T"));
  QTest::keyClicks(editor, QStringLiteral("orino"));
  QTest::keyClick(editor, Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), DBGridNullText);
  EXPECT_TRUE(editor->IsNull());
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the delegate closes its editor from the event loop
  EXPECT_TRUE(Source.Rows[1][1].isNull());
  EXPECT_EQ(Grid->State(), TSDBGridState::dgsBrowse);

  // A character that cannot belong to the field leaves the marker.
  Grid->setCurrentIndex(Index(0, 2));
  // F2 opens the editor without typing anything, so the marker is still there.
  QTest::keyClick(Grid, Qt::Key_F2);
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), DBGridNullText);
  // Puts the caret after the marker and drops any selection, so the refused "x" cannot replace
  // text.
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, QStringLiteral("x"));
  EXPECT_TRUE(editor->IsNull());
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("9"));
  EXPECT_FALSE(editor->IsNull());
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the delegate closes its editor from the event loop
  // The value is a string, not a number, because TableSource keeps what the editor hands over.
  EXPECT_EQ(Source.Rows[0][2], QVariant(QStringLiteral("9")));
}

TEST_F(DBGridTest, TextsCutToTheirColumn) {
  const QFontMetrics metrics(Grid->font());
  const int dot = metrics.horizontalAdvance(u'.');
  const QString number = QStringLiteral("123456789012345");
  const int room = metrics.horizontalAdvance(number) / 2;
  // A number that does not fit is never shown in part, since its first digits would read as
  // another number. It becomes dots, one more than fit: a room of 60 with dots 4 wide gives 60 / 4
  // + 1 = 16.
  EXPECT_EQ(TSDBGrid::FitCellText(number, room, metrics, Qt::AlignRight, false), QString(room / dot + 1, u'.'));
  const QString title = QStringLiteral("Importo complessivo dell'ordine");
  // The last argument marks a title, which is cut and ended with three dots even when it is
  // right-aligned.
  const QString cut = TSDBGrid::FitCellText(title, room, metrics, Qt::AlignRight, true);
  EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
  EXPECT_TRUE(title.startsWith(cut.chopped(3)));
  // The kept part and the three dots are measured separately, and together they must fit the room.
  EXPECT_LE(metrics.horizontalAdvance(cut.chopped(3)) + 3 * dot, room);
  EXPECT_EQ(TSDBGrid::FitCellText(QStringLiteral("Roma"), 200, metrics, Qt::AlignLeft, false), QStringLiteral("Roma"));
}

TEST_F(DBGridTest, FirstClickOnlyMovesToTheRecord) {
  // The rule concerns only a click that brings the focus into the grid, so the focus must first be
  // elsewhere.
  Other->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(Other->hasFocus());
  const QPoint target = Grid->visualRect(Index(2, 1)).center();
  QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, target);
  EXPECT_EQ(Grid->currentIndex(), Index(2, 1));
  EXPECT_TRUE(Grid->hasFocus());
  EXPECT_EQ(Editor(), nullptr);
  // The next click is the ordinary one: a click on the current cell edits it.
  QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, target);
  // An item view holds back the edit that a click starts until the click can no longer become a
  // double click; the wait is 50 ms longer than that.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QApplication::processEvents();
  EXPECT_NE(Editor(), nullptr);
}

TEST_F(DBGridTest, FixedColumnsAndIndicator) {
  EXPECT_FALSE(Grid->horizontalHeader()->sectionsMovable());
  const int standard = Grid->verticalHeader()->width();
  Grid->SetIndicatorWidth(30);
  EXPECT_EQ(Grid->verticalHeader()->width(), 30);
  // Width 0 means the standard width again, not a hidden column.
  Grid->SetIndicatorWidth(0);
  EXPECT_EQ(Grid->verticalHeader()->width(), standard);
  auto* indicator = static_cast<TSDBGridIndicator*>(Grid->verticalHeader());
  EXPECT_EQ(indicator->IndicatorOf(0), QStringLiteral("DBGARROW"));
  // The picture is drawn in the current record's section only.
  auto inked = [&](int ARow) {
    const QImage image = indicator->grab().toImage();
    const int top = indicator->sectionViewportPosition(ARow), height = indicator->sectionSize(ARow);
    int dark = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 80;
    return dark;
  };
  EXPECT_GT(inked(0), 4);
  EXPECT_EQ(inked(1), 0);
  EXPECT_TRUE(indicator->IndicatorOf(1).isEmpty());
  Grid->SetState(TSDBGridState::dgsEdit);
  EXPECT_EQ(indicator->IndicatorOf(0), QStringLiteral("DBEDIT"));
  Grid->SetState(TSDBGridState::dgsInsert);
  EXPECT_EQ(indicator->IndicatorOf(0), QStringLiteral("DBINSERT"));
  Grid->SetState(TSDBGridState::dgsBrowse);
  Grid->SetMultiSelect(true);
  // Selecting row 1 also makes it current; row 2 is then added to the selection without moving the
  // current cell. So row 1 gets the arrow and row 2 the dot.
  Grid->selectRow(1);
  Grid->selectionModel()->select(Index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(indicator->IndicatorOf(1), QStringLiteral("DBMULTIARROW"));
  EXPECT_EQ(indicator->IndicatorOf(2), QStringLiteral("DBMULTIDOT"));
}

}  // namespace
}  // namespace ulmaro::test
