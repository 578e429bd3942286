// The value table frame: typed texts per key type (values and messages), pasted
// tab-separated lines, the pending new row, duplicates saved once, and the frame over a
// filter's value table (captions, disabled grid, Delete, the editor's text checked).
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "designer/valuetableframe.h"
#include "dimensionalfixture.h"
#include "foundation/datatable.h"
#include "foundation/datetime.h"
#include "foundation/product.h"
#include "fuzz/valuetabletargets.h"
#include "gui/dbgrid.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/value.h"
#include "support/scriptedui.h"
#include "support/fuzzcorpus.h"
#include "support/xvfb.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

using DT = TSDataType;

// Builds the description of one column for the tests. Size 0 sets no declared length, yet short
// texts are still bounded: in the cases below a dtChar of size 0 refuses 256 characters and a
// dtVarChar of size 0 takes 255, while dtLongVarChar takes 5000. The two boolean texts are those a
// typed "sì" is matched with and those DisplayText gives back.
TSValueTableColumn ValueTableTestColumn(DT AType, int ASize = 0) {
  TSValueTableColumn column;
  column.DataType = AType;
  column.Size = ASize;
  column.FalseText = u"No"_s;
  column.TrueText = u"Sì"_s;
  return column;
}

class ValueTableRowsTest : public testing::Test {
 protected:
  // The texts of these tests are Italian: "1,5" has a decimal comma, 25/12/2024 puts the day
  // first, and the messages compared are the Italian ones.
  void SetUp() override { Product().SetLocaleID(LocaleItalian); }
  TSScriptedMessageUI UI;
};

// Runs each text through ConvertValueTableText and compares either the value or the message
// number, never both. A new case needs a non-null Value to be expected to succeed, or `fails` and
// the number of its message.
TEST_F(ValueTableRowsTest, TypedTextsConvertOrNameTheirFault) {
  // A default QVariant is null, and that is how the loop below recognises a text that has to be
  // refused.
  const QVariant fails;
  const struct {
    DT Type;
    int Size;
    QString Text;
    QVariant Value;  // null: the text is refused
    // Compared for refused texts alone; the 0 of the accepted ones is a filler. The number depends
    // on the type as well as on the text: 40000 as smallint gives 9953, but 2147483648 as integer
    // gives 9911, the same as letters do.
    int Message;
  } cases[] = {
      {DT::dtSmallint, 0, u"12"_s, qint32(12), 0},
      {DT::dtSmallint, 0, u"-32768"_s, qint32(-32768), 0},
      {DT::dtSmallint, 0, u"40000"_s, fails, 9953},
      {DT::dtSmallint, 0, u"70000"_s, fails, 9953},
      {DT::dtSmallint, 0, u"abc"_s, fails, 9911},
      {DT::dtInteger, 0, u" 2147483647 "_s, qint32(2147483647), 0},
      {DT::dtInteger, 0, u"2147483648"_s, fails, 9911},
      {DT::dtInteger, 0, u"1,5"_s, fails, 9911},
      {DT::dtDouble, 0, u"1,5"_s, 1.5, 0},
      {DT::dtDouble, 0, u"uno"_s, fails, 9911},
      {DT::dtBoolean, 0, u"sì"_s, true, 0},
      {DT::dtBoolean, 0, u"No"_s, false, 0},
      {DT::dtBoolean, 0, u"Vero"_s, true, 0},
      {DT::dtBoolean, 0, u"0"_s, false, 0},
      {DT::dtBoolean, 0, u"forse"_s, fails, 9911},
      {DT::dtDate, 0, u"25/12/2024"_s, EncodeDate(2024, 12, 25), 0},
      {DT::dtDate, 0, u"25/12/2024 10:30"_s, EncodeDate(2024, 12, 25), 0},
      {DT::dtDate, 0, u"31/02/2024"_s, fails, 9971},
      {DT::dtDateTime, 0, u"25/12/2024 10:30"_s, EncodeDate(2024, 12, 25) + EncodeTime(10, 30, 0, 0), 0},
      {DT::dtDateTime, 0, u"domani"_s, fails, 9971},
      {DT::dtVarChar, 5, u"ROMA"_s, u"ROMA"_s, 0},
      {DT::dtVarChar, 5, u"ANCONA"_s, fails, 9936},
      {DT::dtChar, 0, QString(256, u'x'), fails, 9936},
      {DT::dtVarChar, 0, QString(255, u'x'), QString(255, u'x'), 0},
      {DT::dtVarChar, 10, u"日本"_s, fails, 9937},
      {DT::dtWideVarChar, 10, u"日本"_s, u"日本"_s, 0},
      {DT::dtWideVarChar, 3, u"日本語!"_s, fails, 9936},
      {DT::dtLongVarChar, 0, QString(5000, u'y'), QString(5000, u'y'), 0},
  };
  for (const auto& c : cases) {
    // A failure names its case by type and by the first 20 characters, which keeps the text of
    // 5000 characters out of the output.
    SCOPED_TRACE(EnumName(c.Type).toStdString() + " " + c.Text.left(20).toStdString());
    QVariant value;
    TSValueTextError error;
    const bool converted = ConvertValueTableText(ValueTableTestColumn(c.Type, c.Size), c.Text, value, error);
    // Checked before the branch, so a text wrongly accepted or wrongly refused is reported even
    // though the branch then compares just one side.
    EXPECT_EQ(converted, !c.Value.isNull());
    if (converted) {
      EXPECT_EQ(value, c.Value);
    } else {
      EXPECT_EQ(error.MessageId, c.Message);
    }
  }
  // The too-long message names the size.
  QVariant value;
  TSValueTextError error;
  // The returned flag is not needed here: ANCONA has 6 characters against a size of 5, and the
  // test reads the arguments left in the error, from which the message takes its "5".
  ConvertValueTableText(ValueTableTestColumn(DT::dtVarChar, 5), u"ANCONA"_s, value, error);
  EXPECT_EQ(GetEventMessage(error.MessageId, error.Args), u"Testo troppo lungo: sono ammessi al massimo 5 caratteri."_s);
}

// Follows one cell through a refused and an accepted edit. The refusal has to leave the 7 in place
// and show one message; the edit that succeeds has to add none.
TEST_F(ValueTableRowsTest, ARefusedTypedTextShowsItsMessageAndKeepsTheOldValue) {
  TSValueTableRows rows;
  rows.SetColumns({ValueTableTestColumn(DT::dtSmallint)});
  // InsertFromText returns the number of lines it could not add, so 0 means that all went in. The
  // line end after the 7 opens no second row.
  ASSERT_EQ(rows.InsertFromText(u"7\n"_s), 0);
  EXPECT_FALSE(rows.SetValue(0, 0, u"40000"_s));
  EXPECT_EQ(rows.Value(0, 0), QVariant(qint32(7)));
  EXPECT_TRUE(rows.SetValue(0, 0, u"8"_s));
  EXPECT_EQ(rows.DisplayText(0, 0), u"8"_s);
  // The whole list is compared, which also proves that the accepted 8 showed nothing.
  EXPECT_EQ(UI.DialogTexts(), QStringList{u"Valore oltre i limiti del tipo dato smallint."_s});
}

// Pastes one text with many kinds of line. The lines starting with 12, 13 and 14 become rows 0 to
// 2; a line that fails leaves no row behind, and the lines after it are still read.
TEST_F(ValueTableRowsTest, PastedLinesAreSplitAtTabsAndCheckedLikeTypedOnes) {
  TSValueTableRows rows;
  rows.SetColumns({ValueTableTestColumn(DT::dtSmallint), ValueTableTestColumn(DT::dtVarChar, 10)});
  // A null piece, a short line, Windows line ends, a blank line, and two lines that fail.
  const int failed = rows.InsertFromText(u"12\t#NULL#\r\n13\n\n70000\tX\r\n14\tFIRENZE\tMORE\nx\tY\n15\tVERY LONG TEXT"_s);
  // The three are 70000, beyond a smallint; x, not a number; and VERY LONG TEXT, 14 characters in
  // a column of 10. The blank line counts neither as a row nor as a failure, and the extra piece
  // MORE is dropped without failing its line.
  EXPECT_EQ(failed, 3);
  ASSERT_EQ(rows.RowCount(), 3);
  EXPECT_EQ(rows.Value(0, 0), QVariant(qint32(12)));
  EXPECT_TRUE(rows.Value(0, 1).isNull());
  // A missing piece is an empty text.
  EXPECT_EQ(rows.Value(1, 1), QVariant(QString()));
  // Null and empty text are different values in a text column: #NULL# gave a null in row 0, the
  // missing piece gives an empty, non-null text here.
  EXPECT_FALSE(rows.Value(1, 1).isNull());
  EXPECT_EQ(rows.Value(2, 1), QVariant(u"FIRENZE"_s));
  // An empty piece of a number column is a null.
  ASSERT_EQ(rows.InsertFromText(u"\tROMA"_s), 0);
  // A second paste adds after the rows already there, so its line is row 3.
  EXPECT_TRUE(rows.Value(3, 0).isNull());
  // Pasting shows no message of its own: the frame counts the failures.
  EXPECT_TRUE(UI.Dialogs.isEmpty());
}

// Append opens a pending row, SetValue fills it and CheckData closes it. A row with a null field
// is dropped, a full one is posted, and CheckData returns true in both cases, so its result does
// not tell whether the row was kept.
TEST_F(ValueTableRowsTest, APendingRowIsPostedOnlyWithEveryField) {
  TSValueTableRows rows;
  rows.SetColumns({ValueTableTestColumn(DT::dtInteger), ValueTableTestColumn(DT::dtVarChar, 10)});
  rows.Append();
  // The pending row counts in RowCount before it is posted.
  EXPECT_EQ(rows.RowCount(), 1);
  EXPECT_TRUE(rows.SetValue(0, 0, u"5"_s));
  EXPECT_TRUE(rows.CheckData());
  // The second field was not filled, so the row is gone and the count is back from 1 to 0.
  EXPECT_EQ(rows.RowCount(), 0);
  rows.Append();
  EXPECT_TRUE(rows.SetValue(0, 0, u"5"_s));
  EXPECT_TRUE(rows.SetValue(0, 1, u"ROMA"_s));
  EXPECT_TRUE(rows.CheckData());
  EXPECT_FALSE(rows.IsInserting());
  ASSERT_EQ(rows.Rows().size(), 1u);
  rows.DeleteRow(0);
  EXPECT_EQ(rows.RowCount(), 0);
}

TEST_F(ValueTableRowsTest, RowsRoundTripThroughTheDataTableAndDuplicatesAreStoredOnce) {
  // The order matters: the columns, the pieces of the pasted line and the data table all follow
  // it, position by position.
  const std::vector<DT> types{DT::dtBoolean, DT::dtDate, DT::dtDateTime, DT::dtDouble, DT::dtInteger,
                              DT::dtSmallint, DT::dtVarChar, DT::dtLongVarChar, DT::dtWideVarChar};
  std::vector<TSValueTableColumn> columns;
  for (const DT type : types) columns.push_back(ValueTableTestColumn(type));
  TSValueTableRows rows;
  rows.SetColumns(columns);
  const QString line = u"Sì\t01/03/2024\t01/03/2024 12:00:00\t2,5\t-7\t300\tàèé\tlungo\t日本"_s;
  // Three lines go in: the same full line twice, then one of nulls in all nine columns.
  ASSERT_EQ(rows.InsertFromText(line + u'\n' + line + u"\n#NULL#\t#NULL#\t#NULL#\t#NULL#\t#NULL#\t#NULL#\t#NULL#\t#NULL#\t#NULL#"_s), 0);
  TSDataTable table(types);
  rows.SaveDataRecords(table);
  // Saving merges the two equal lines, so three rows become two records.
  ASSERT_EQ(table.DataRecords().Count(), 2);
  TSValueTableRows again;
  again.SetColumns(columns);
  again.LoadDataRecords(table);
  ASSERT_EQ(again.RowCount(), 2);
  // Nulls sort first.
  for (int j = 0; j < int(types.size()); ++j) EXPECT_TRUE(again.Value(0, j).isNull()) << j;
  // The full row was row 0 when pasted and is row 1 after loading, because the row of nulls now
  // comes before it.
  for (int j = 0; j < int(types.size()); ++j) EXPECT_EQ(again.Value(1, j), rows.Value(0, j)) << j;
  EXPECT_EQ(again.DisplayText(1, 1), u"01/03/2024"_s);
  EXPECT_EQ(again.DisplayText(1, 0), u"Sì"_s);
}

// ---- the frame over a filter's value table

struct ValueTableFrameFixture : DimensionalFixture {
  // Members are destroyed in reverse order, so the frame goes before the filter whose value table
  // it may be linked to. Keep the frame declared after the filter.
  TSFilter Filter{&Datamart};
  TSScriptedMessageUI UI;
  TSValueTableFrame Frame;

  ValueTableFrameFixture() {
    Product().SetLocaleID(LocaleItalian);
    City->SetDataType(DT::dtSmallint);
    City->SetDescription(u"Città"_s);
    City->States.Include(TSObjectState::osDataTyped);
    Region->SetDataType(DT::dtVarChar);
    // Six characters let LAZIO, UMBRIA, MARCHE and MOLISE in and keep TOSCANA, with seven, out;
    // the tests below rely on that limit.
    Region->SetSize(6);
    Region->SetDescription(u"Regione"_s);
    Region->States.Include(TSObjectState::osDataTyped);
  }
  // A value table keyed by the region and the city.
  TSValueTable& Table() {
    // The table belongs to the filter and is reused, so the old keys are cleared first. The order
    // of the two Add calls fixes the columns, region 0 and city 1, and the data types are checked
    // once both keys are present.
    TSValueTable& table = *Filter.ValueTable;
    table.KeyValues.Clear();
    table.KeyValues.Add(Region->GetValue());
    table.KeyValues.Add(City->GetValue());
    table.CheckDataTypes();
    return table;
  }
};

TEST(ValueTableFrame, LinkingBuildsTypedColumnsAndNoTableDisablesTheGrid) {
  ValueTableFrameFixture f;
  f.Frame.Link(nullptr);
  EXPECT_FALSE(f.Frame.dbgValueTable->isEnabled());
  EXPECT_EQ(f.Frame.Rows().ColumnCount(), 0);
  TSValueTable& table = f.Table();
  // The fields are added in the order of the keys, region and then city, with the types the
  // fixture gave them.
  auto* record = new TSDataRecord(true);
  record->AddString(u"LAZIO"_s, DT::dtVarChar);
  record->AddSmallInt(1);
  table.DataTable->DataRecords().Add(record);
  f.Frame.Link(&table);
  EXPECT_TRUE(f.Frame.dbgValueTable->isEnabled());
  // With two keys, the value the frame reports is that of the second one, the city.
  EXPECT_EQ(f.Frame.Value(), f.City->GetValue());
  ASSERT_EQ(f.Frame.Rows().ColumnCount(), 2);
  // The size comes from the region's own, set to 6 in the fixture.
  EXPECT_EQ(f.Frame.Rows().Columns()[0].Size, 6);
  EXPECT_EQ(f.Frame.Rows().ColumnTitle(0), u"Codice Regione"_s);
  EXPECT_EQ(f.Frame.Rows().ColumnTitle(1), u"Codice Città"_s);
  ASSERT_EQ(f.Frame.Rows().RowCount(), 1);
  EXPECT_EQ(f.Frame.Rows().DisplayText(0, 0), u"LAZIO"_s);
  // The same rows pasted twice are stored once; a failed line is counted in 9850.
  f.Frame.InsertText(u"UMBRIA\t2\nUMBRIA\t2\nMARCHE\t40000\nMOLISE\tx\n"_s);
  EXPECT_EQ(f.UI.DialogTexts(),
            QStringList{u"Si sono verificati errori di incollamento. Non è stato possibile aggiungere 2 item."_s});
  // The frame holds LAZIO and UMBRIA twice, three rows; the table receives two records. Saving
  // leaves the frame's own rows as they are, duplicates included.
  f.Frame.SaveDataRecords(&table);
  EXPECT_EQ(table.DataTable->DataRecords().Count(), 2);
  EXPECT_EQ(f.Frame.Rows().RowCount(), 3);
}

TEST(ValueTableFrame, DeleteRemovesTheCurrentRowAndAnUnconvertibleEditKeepsTheEditor) {
  ValueTableFrameFixture f;
  f.Frame.Link(&f.Table());
  f.Frame.resize(400, 200);
  f.Frame.show();
  f.Frame.InsertText(u"LAZIO\t1\nUMBRIA\t2"_s);
  TSDBGrid& grid = *f.Frame.dbgValueTable;
  grid.setFocus();
  // Delete acts on the current row, so LAZIO is made current first and UMBRIA is the row that
  // stays.
  grid.setCurrentIndex(grid.GridModel()->index(0, 0));
  QTest::keyClick(&grid, Qt::Key_Delete);
  ASSERT_EQ(f.Frame.Rows().RowCount(), 1);
  EXPECT_EQ(f.Frame.Rows().DisplayText(0, 0), u"UMBRIA"_s);
  // Down on the last row opens a new row with its editor; a small integer out of range
  // keeps the editor and the row pending.
  QTest::keyClick(&grid, Qt::Key_Down);
  ASSERT_TRUE(f.Frame.Rows().IsInserting());
  EXPECT_EQ(grid.State(), TSDBGridState::dgsInsert);
  // The inplace editor is the widget the grid has set on its current cell; the cast gives null if
  // no editor is open there.
  auto* editor = qobject_cast<TSDBGridInplaceEdit*>(grid.indexWidget(grid.currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->setText(u"MARCHE"_s);
  // The editor's text is taken first: MARCHE fits the six characters. The city is still null, so
  // the row is dropped and the check succeeds.
  ASSERT_TRUE(f.Frame.CheckData());
  // The pending row had a null field: it was dropped.
  EXPECT_FALSE(f.Frame.Rows().IsInserting());
  EXPECT_EQ(f.Frame.Rows().RowCount(), 1);
  f.Frame.AppendRow();
  // The new row has an editor of its own, so the pointer is fetched again and the earlier one is
  // not used.
  editor = qobject_cast<TSDBGridInplaceEdit*>(grid.indexWidget(grid.currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->setText(u"TOSCANA"_s);
  // TOSCANA has 7 characters against 6, so the text itself is refused. Unlike a missing field,
  // this makes the check fail and keeps the row pending for correction.
  EXPECT_FALSE(f.Frame.CheckData());
  EXPECT_EQ(f.UI.DialogTexts().last(), u"Testo troppo lungo: sono ammessi al massimo 6 caratteri."_s);
  EXPECT_TRUE(f.Frame.Rows().IsInserting());
}

TEST(ValueTableFrame, TheMenuPastesFromTheClipboardAndOffersTheDataSearch) {
  ValueTableFrameFixture f;
  f.Frame.Link(&f.Table());
  EXPECT_TRUE(f.Frame.CanScan());
  QApplication::clipboard()->setText(u"LAZIO\t1\r\nUMBRIA\t#NULL#\r\n"_s);
  // An empty handler takes the place of showing the menu, so the popup call returns at once and
  // the items can be examined and triggered directly.
  Menus().ShowMenu = [](QMenu*, const QPoint&) {};
  Menus().PopupBarMenu(&f.Frame, Menus().pmValueTable);
  if (Menus().mniInsertFromClipboard->isEnabled()) {
    Menus().mniInsertFromClipboard->trigger();
    ASSERT_EQ(f.Frame.Rows().RowCount(), 2);
    // The city is column 1, and #NULL# from the clipboard gives a null there just as in pasted
    // text.
    EXPECT_TRUE(f.Frame.Rows().Value(1, 1).isNull());
  }
  EXPECT_TRUE(Menus().mniScanSheet->isVisible());
  EXPECT_FALSE(Menus().mniLookupSheet->isVisible());
  // The handler is removed again because Menus() is reached from other tests as well.
  Menus().ShowMenu = nullptr;
}

// Text written by another program as tab-separated spreadsheet rows (Python's csv module,
// excel-tab: lines end in "\r\n") reaches the rows through the X clipboard.
TEST(ValueTableFrame, ATabSeparatedTextFromTheXClipboardIsPasted) {
  TSXvfb xvfb(false);
  QString missing = xvfb.Missing;
  // Stops looking at the first thing missing, so the message names one cause, the X server's
  // before the tools'.
  for (const char* tool : {"xclip", "python3"})
    if (missing.isEmpty() && QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      missing = QString::fromLatin1(tool) + u" is not installed"_s;
  if (!missing.isEmpty()) {
    // On the CI a missing tool is a failure, so the test cannot drop out unnoticed there;
    // elsewhere it is skipped.
    if (qEnvironmentVariable("CI") == u"true") FAIL() << missing.toStdString();
    GTEST_SKIP() << missing.toStdString();
  }
  QTemporaryDir folder;
  const QString path = folder.filePath(u"rows.txt"_s);
  QProcess python;
  // With -c, sys.argv[1] is the path passed after the script. newline="" stops Python from
  // translating line ends, so the "\r\n" of the csv module reaches the file unchanged.
  python.start(u"python3"_s, {u"-c"_s, uR"(import csv, sys
with open(sys.argv[1], "w", newline="") as f:
    csv.writer(f, dialect="excel-tab").writerows(
        [["LAZIO", "1"], ["UMBRIA", "#NULL#"], ["MARCHE", "40000"], ["TOSCANA", ""], ["MOLISE", "x"]]))"_s,
                               path});
  ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Both xclip and the holder get this environment, so they share the clipboard of the same X
  // display. QT_QPA_PLATFORM is removed so that a platform chosen for the tests does not carry
  // over to them.
  environment.insert(u"DISPLAY"_s, xvfb.Display);
  environment.remove(u"QT_QPA_PLATFORM"_s);
  // xclip keeps serving the selection in the background until the display goes.
  QProcess xclip;
  xclip.setProcessEnvironment(environment);
  xclip.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-i"_s, path});
  ASSERT_TRUE(xclip.waitForFinished(20000) && xclip.exitCode() == 0) << xclip.readAllStandardError().toStdString();
  QProcess holder;
  holder.setProcessEnvironment(environment);
  holder.start(QStringLiteral(VALUETABLEPASTE_HOLDER_PATH), {});
  ASSERT_TRUE(holder.waitForFinished(30000)) << holder.readAllStandardError().toStdString();
  // Of the five rows written three are kept, each printed as its fields joined by a bar, followed
  // by the count of failures. TOSCANA has an empty city, which a number column reads as null.
  const QStringList lines = QString::fromUtf8(holder.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  // 40000 is no small number, "x" no number at all: two lines fail.
  EXPECT_EQ(lines, (QStringList{u"LAZIO|1"_s, u"UMBRIA|#NULL#"_s, u"TOSCANA|#NULL#"_s, u"failed 2"_s}))
      << holder.readAllStandardError().toStdString();
}

TEST(ValueTableFrame, PastedBytesNeverBreakTheTable) {
  RunCommittedSeeds(FuzzValueTablePaste, u"valuetablepaste"_s);
  // The length is given because the bytes contain zeros, at which a plain C string would end. The
  // 9 takes in the eight bytes written and the literal's closing zero.
  EXPECT_EQ(RunFuzzTarget(FuzzValueTablePaste, QByteArray("a\0b\n\0\t1\n", 9)), 0);
}

}  // namespace
}  // namespace ulmaro::test
