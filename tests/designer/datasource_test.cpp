// Data sources: value texts per column format, the order of values (null first, texts
// without case), rows of a linked tree checked by Qt's model tester, hidden rows of nil
// objects, invisible columns, and fitting the columns only at the first non-empty fill.
#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "designer/datasource.h"
#include "foundation/list.h"
#include "foundation/product.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

using enum TSDataSourceColumnFormat;

// One row of test data, with one value per column in column order. A row may be shorter than the
// number of columns.
struct TSSampleRow : TSObject {
  explicit TSSampleRow(std::vector<QVariant> AValues) : Values(std::move(AValues)) {}
  std::vector<QVariant> Values;
};

// A source with two visible columns and a hidden third. It reads its cells from TSSampleRow
// objects, so only such rows, or null, may be in a list linked to it.
class TSSampleDataSource : public TSDataSource {
 public:
  void Init() override {
    CreateDataSourceColumn(u"Nome"_s, dscfString, 80);
    CreateDataSourceColumn(u"Importo"_s, dscfFloat, 60);
    CreateDataSourceColumn(u"Quantità"_s, dscfInteger, 60)->Visible = false;
  }
  QVariant GetValue(const TSVirtualNode* ANode, int AColumn) override {
    auto* row = static_cast<TSSampleRow*>(GetObject(ANode));
    // A null object and a row shorter than the column index both give a null value, so the
    // two-value rows used below leave the third column empty.
    return row && AColumn < static_cast<int>(row->Values.size()) ? row->Values[AColumn] : QVariant();
  }
  // An arbitrary index that the test on hidden rows looks for in the node; -1 stands for no image.
  int GetImageIndex(const TSVirtualNode* ANode) override { return GetObject(ANode) ? 7 : -1; }
};

// Reads a column from top to bottom in the order shown. Hidden rows are skipped, although rowCount
// still counts them.
QStringList ColumnTexts(TSVirtualTree& ATree, int AColumn) {
  QStringList texts;
  for (int r = 0; r < ATree.Model().rowCount(); ++r) {
    const QModelIndex index = ATree.Model().index(r, AColumn);
    if (!ATree.isRowHidden(r, {})) texts << ATree.Model().data(index).toString();
  }
  return texts;
}

TEST(DataSourceColumnTest, TextsPerFormat) {
  const TFormatSettings& settings = UserFormatSettings();
  struct Case {
    TSDataSourceColumnFormat Format;
    QVariant Value;
    QString Text;
  };
  // Texts lose their outer blanks, and each line break becomes one space. Days run from 1, Monday,
  // to 7, Sunday; a number out of range, or a value that does not convert, gives an empty text
  // instead of an error. A date without a time shows no time part.
  const Case cases[] = {
      {dscfString, QVariant(), u""_s},
      {dscfString, u"  riga uno\r\nriga due  "_s, u"riga uno riga due"_s},
      {dscfString, u"a\r\nb\r\nc"_s, u"a b c"_s},
      {dscfDayDescription, 1, u"Lunedì"_s},
      {dscfDayDescription, 7, u"Domenica"_s},
      {dscfDayDescription, 9, u""_s},
      {dscfDayDescription, u"x"_s, u""_s},
      {dscfMonthDescription, 4, u"Aprile"_s},
      {dscfMonthDescription, 0, u""_s},
      {dscfInteger, 1234567, u"1.234.567"_s},
      {dscfInteger, -42, u"-42"_s},
      {dscfInteger, u"non un numero"_s, u""_s},
      {dscfFloat, 12.5, u"12,5"_s},
      {dscfFloat, 3, u"3"_s},
      {dscfDateTime, QDateTime(QDate(2011, 12, 31), QTime(13, 5, 0)), u"31/12/2011 13:05:00"_s},
      {dscfDateTime, QDate(2011, 12, 31), u"31/12/2011"_s},
      {dscfDateTime, QDate(), u""_s},
  };
  // The expected texts hold Italian names, a decimal comma and dots between thousands, so under
  // another locale every such case would fail for the wrong reason.
  ASSERT_EQ(settings.LocaleID, LocaleItalian) << "the cases are written for the program's default locale";
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.Format).toStdString() + " " + c.Value.toString().toStdString());
    TSDataSourceColumn column;
    column.DataSourceColumnFormat = c.Format;
    EXPECT_EQ(column.GetText(c.Value), c.Text);
  }
}

TEST(DataSourceColumnTest, ValuesHaveATotalOrder) {
  // Null, then Booleans, numbers, date-times and texts; texts without regard to case.
  const std::vector<QVariant> ordered = {QVariant(),
                                         false,
                                         true,
                                         -5,
                                         2.5,
                                         3,
                                         QDate(2010, 1, 1),
                                         QDateTime(QDate(2010, 1, 1), QTime(12, 0)),
                                         u"alfa"_s,
                                         u"Beta"_s,
                                         u"gamma"_s};
  // Every pair is compared in both directions, and each value with itself. That covers mixed
  // types: 2.5 comes before the integer 3, and a plain date before noon of the same day.
  for (size_t i = 0; i < ordered.size(); ++i)
    for (size_t j = 0; j < ordered.size(); ++j) {
      SCOPED_TRACE(testing::Message() << i << " vs " << j);
      const int expected = i < j ? -1 : i > j ? 1 : 0;
      EXPECT_EQ(CompareDataSourceValues(ordered[i], ordered[j]), expected);
    }
  EXPECT_EQ(CompareDataSourceValues(u"ALFA"_s, u"alfa"_s), 0);
  // Any shuffle sorts back to the same order.
  std::vector<QVariant> shuffled = ordered;
  // A fixed seed, so that a failure can be repeated with the same shuffle.
  std::mt19937 random(7);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::stable_sort(shuffled.begin(), shuffled.end(),
                   [](const QVariant& A, const QVariant& B) { return CompareDataSourceValues(A, B) < 0; });
  for (size_t i = 0; i < ordered.size(); ++i) EXPECT_EQ(CompareDataSourceValues(shuffled[i], ordered[i]), 0);
}

// Members are destroyed in reverse order, so the source goes before the tree it is linked to and
// can still clear it.
class DataSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The columns must exist before a test links the source to the tree.
    Source.Init();
    Tree.resize(400, 200);
  }
  // Replaces the rows of a list that owns its items: Clear deletes the old rows, so it runs
  // between BeginUpdate and EndUpdate, and the tree is filled again at the end. AList should be
  // the list currently linked.
  void Fill(std::initializer_list<std::vector<QVariant>> ARows, TSList& AList) {
    Source.BeginUpdate();
    AList.Clear();
    for (const auto& row : ARows) AList.Add(new TSSampleRow(row));
    Source.EndUpdate();
  }

  TSVirtualTree Tree;
  TSSampleDataSource Source;
  TSList Rows{true};
};

TEST_F(DataSourceTest, LinkedRowsPassTheModelTesterAndSortNullFirst) {
  // Attached before the link, so that it watches the first fill, both sorts and the refill.
  QAbstractItemModelTester tester(&Tree.Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
  Source.SortColumn = 1;
  Source.Link(&Rows, &Tree);
  // By amount the order is null, -1, 3.5, 10, which puts the names as C, a, b, D.
  Fill({{u"b"_s, 3.5}, {u"C"_s, QVariant()}, {u"a"_s, -1}, {u"D"_s, 10}}, Rows);
  EXPECT_EQ(Tree.Model().rowCount(), 4);
  EXPECT_EQ(Tree.header()->sortIndicatorSection(), 1);
  EXPECT_EQ(ColumnTexts(Tree, 0), (QStringList{u"C"_s, u"a"_s, u"b"_s, u"D"_s}));
  EXPECT_EQ(ColumnTexts(Tree, 1), (QStringList{u""_s, u"-1"_s, u"3,5"_s, u"10"_s}));
  // A click on the first header sorts by name without regard to case; another reverses.
  Tree.DefaultHeaderClick(0);
  EXPECT_EQ(ColumnTexts(Tree, 0), (QStringList{u"a"_s, u"b"_s, u"C"_s, u"D"_s}));
  // A second click on the column that already sorts turns the direction round; a click on a
  // different one starts ascending.
  Tree.DefaultHeaderClick(0);
  EXPECT_EQ(ColumnTexts(Tree, 0), (QStringList{u"D"_s, u"C"_s, u"b"_s, u"a"_s}));
  // The sort holds over a new fill.
  Fill({{u"x"_s, 1}, {u"Y"_s, 2}, {u"w"_s, 3}}, Rows);
  // Still by name and descending. With case respected, "Y" would come last instead of first.
  EXPECT_EQ(ColumnTexts(Tree, 0), (QStringList{u"Y"_s, u"x"_s, u"w"_s}));
  EXPECT_EQ(Tree.Model().data(Tree.Model().index(0, 1), Qt::DisplayRole).toString(), u"2"_s);
}

TEST_F(DataSourceTest, NilObjectsAreHiddenAndInvisibleColumnsShowOnlyWhenAllAreAsked) {
  // The rows live on the stack, so the list must not own them.
  TSList list(false);
  TSSampleRow first({u"uno"_s, 1, 1000});
  TSSampleRow third({u"tre"_s, 3, 3000});
  list.Add(&first);
  list.Add(nullptr);
  list.Add(&third);
  Source.Link(&list, &Tree);
  // The null entry keeps its place as a row and is only hidden, so row numbers still match
  // positions in the list.
  EXPECT_EQ(Tree.Model().rowCount(), 3);
  EXPECT_TRUE(Tree.isRowHidden(1, {}));
  EXPECT_EQ(ColumnTexts(Tree, 0), (QStringList{u"uno"_s, u"tre"_s}));
  EXPECT_EQ(Tree.RootNode()->Child(0)->ImageIndex, 7);
  EXPECT_TRUE(Tree.isColumnHidden(2));
  EXPECT_EQ(Tree.selectionMode(), QAbstractItemView::ExtendedSelection);
  // The last argument asks for all columns, including those whose Visible is false.
  Source.Link(&list, &Tree, true);
  EXPECT_FALSE(Tree.isColumnHidden(2));
  EXPECT_EQ(Tree.Model().data(Tree.Model().index(2, 2)).toString(), u"3.000"_s);
  EXPECT_EQ(Tree.header()->sortIndicatorSection(), -1) << "no sort column: the rows keep the list's order";
}

TEST_F(DataSourceTest, ColumnsAreFittedOnlyAtTheFirstNonEmptyFill) {
  Source.Link(&Rows, &Tree);
  EXPECT_FALSE(Source.Flags().Contains(TSDataSourceFlag::dsfBestFitApplied)) << "an empty list fits nothing";
  Fill({{u"un nome piuttosto lungo per la colonna"_s, 1.25}}, Rows);
  EXPECT_TRUE(Source.Flags().Contains(TSDataSourceFlag::dsfBestFitApplied));
  const int fitted = Tree.columnWidth(0);
  // 80 is the width Init gave the column; the long name must have widened it.
  EXPECT_GT(fitted, 80);
  Tree.setColumnWidth(0, 50);  // the user's width
  // This name is longer still, so a second fit would show as a width other than 50.
  Fill({{u"un nome ancora più lungo di quello di prima, molto di più"_s, 2}}, Rows);
  EXPECT_EQ(Tree.columnWidth(0), 50);
  // Another list fits again.
  TSList other(true);
  // Linking another list lets the fit happen once more. That list is empty here, so the fit waits
  // for the fill that follows.
  Source.Link(&other, &Tree);
  Fill({{u"corto"_s, 1}}, other);
  EXPECT_NE(Tree.columnWidth(0), 50);
}

TEST_F(DataSourceTest, SingleSelectAndDestructionLeaveTheTreeEmpty) {
  TSVirtualTree tree;
  {
    TSSingleSelectDataSource single;
    single.CreateDataSourceColumn(u"Testo"_s, dscfString, 100);
    single.Link(&Rows, &tree);
    EXPECT_EQ(tree.selectionMode(), QAbstractItemView::SingleSelection);
    // Adding to the list does not refresh the tree by itself; the pair of update calls after it
    // does.
    Rows.Add(new TSSampleRow({u"x"_s}));
    single.BeginUpdate();
    single.EndUpdate();
    EXPECT_EQ(tree.Model().rowCount(), 1);
  }
  // The list still holds its row. The tree is empty because the source unlinked itself when it was
  // destroyed at the end of the block.
  EXPECT_EQ(tree.Model().rowCount(), 0);
  // The tree keeps one blank column of its own.
  EXPECT_EQ(tree.Model().headerData(0, Qt::Horizontal).toString(), u""_s);
}

}  // namespace
}  // namespace ulmaro::test
