// The shape of a worksheet before anything is written: the column tree's counts and order,
// the header rows each option set gives, the combined header texts, and the column and row
// limits with their question, switch and refusal.
#include <gtest/gtest.h>

#include "export/excelcell.h"
#include "export/excellimits.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "support/scriptedui.h"

namespace {

using namespace ulmaro::test;
using Opt = TSExportFormatOption;

TEST(ExcelColumnTree, LeavesCountUpToEveryAncestorAndSortByRowThenPosition) {
  TSExcelCell band;
  TSExcelCell& section = TSExcelCell::Create(band);
  TSExcelCell& sliceB = TSExcelCell::Create(section);
  sliceB.LeftPosition = 20;
  TSExcelCell& sliceA = TSExcelCell::Create(section);
  sliceA.LeftPosition = 10;
  // Leaves of slice B: two column rows; the lower row comes after the whole upper one.
  const struct {
    int Top, Left;
    QString Name;
  } leaves[] = {{1, 5, "lower-left"}, {0, 30, "upper-right"}, {0, 7, "upper-left"}, {1, 5, "lower-left-2"}};
  for (const auto& leaf : leaves) {
    TSExcelCell& cell = TSExcelCell::Create(sliceB);
    cell.TopPosition = leaf.Top;
    cell.LeftPosition = leaf.Left;
    cell.Header = leaf.Name;
    cell.IncColumnCount();
  }
  TSExcelCell& onlyA = TSExcelCell::Create(sliceA);
  onlyA.Header = "a";
  onlyA.IncColumnCount();

  EXPECT_EQ(band.ColCount, 5);
  EXPECT_EQ(section.ColCount, 5);
  EXPECT_EQ(sliceB.ColCount, 4);
  EXPECT_EQ(sliceA.ColCount, 1);
  EXPECT_EQ(onlyA.ColCount, 1);
  EXPECT_EQ(onlyA.Parent, &sliceA);
  EXPECT_EQ(onlyA.IsSharedFlxFormat, -1);
  EXPECT_EQ(onlyA.NumberScale, 1.0);

  sliceB.SortChildren();
  section.SortChildren();
  std::vector<TSExcelCell*> order;
  band.CollectLeaves(order);
  QStringList names;
  for (TSExcelCell* cell : order) names << cell->Header;
  // Equal positions keep the order they were built in.
  EXPECT_EQ(names, QStringList({"a", "upper-left", "upper-right", "lower-left", "lower-left-2"}));
  // A root without children (a layer with no item columns) has no leaves.
  std::vector<TSExcelCell*> none;
  TSExcelCell().CollectLeaves(none);
  EXPECT_TRUE(none.empty());
}

TEST(ExcelHeaderRows, EachOptionSetGivesItsRows) {
  const struct {
    TSExportFormatOptions Options;
    bool Section, Slice, Column;
    bool Shown;
    int SectionRow, SliceRow, ColumnRow, Count;
  } cases[] = {
      // one combined row whatever is shown
      {{}, true, true, true, true, -1, -1, 0, 1},
      {{}, false, false, true, true, -1, -1, 0, 1},
      // no kind shown, or excluded: no header rows, the data start at once
      {{}, false, false, false, false, -1, -1, 0, 0},
      {{Opt::efoExcludeHeaders}, true, true, true, false, -1, -1, 0, 0},
      {{Opt::efoMultiRowHeaders, Opt::efoExcludeHeaders}, true, true, true, false, 0, 1, 2, 0},
      // a row per shown kind, top down
      {{Opt::efoMultiRowHeaders}, true, true, true, true, 0, 1, 2, 3},
      {{Opt::efoMultiRowHeaders}, true, false, true, true, 0, 0, 1, 2},
      {{Opt::efoMultiRowHeaders}, false, true, true, true, -1, 0, 1, 2},
      {{Opt::efoMultiRowHeaders}, false, false, true, true, -1, -1, 0, 1},
      {{Opt::efoMultiRowHeaders}, true, false, false, true, 0, 0, 0, 1},
      {{Opt::efoMultiRowHeaders}, false, true, false, true, -1, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Section << c.Slice << c.Column << " multi "
                                    << c.Options.Contains(Opt::efoMultiRowHeaders));
    const TSExcelHeaderRows rows = GetExcelHeaderRows(c.Options, c.Section, c.Slice, c.Column);
    EXPECT_EQ(rows.Shown, c.Shown);
    if (c.Options.Contains(Opt::efoMultiRowHeaders)) {
      EXPECT_EQ(rows.SectionRow, c.SectionRow);
      EXPECT_EQ(rows.SliceRow, c.SliceRow);
    }
    EXPECT_EQ(rows.ColumnRow, c.ColumnRow);
    EXPECT_EQ(rows.Count(), c.Count);
  }
}

TEST(ExcelHeaderRows, CombinedTextsLeaveOutEmptyPartsAndTheirBreaks) {
  EXPECT_EQ(JoinExcelHeaders({"A", "B", "C"}), "A\nB\nC");
  EXPECT_EQ(JoinExcelHeaders({"A", "", "C"}), "A\nC");
  EXPECT_EQ(JoinExcelHeaders({"", "", "C"}), "C");
  EXPECT_EQ(JoinExcelHeaders({"", ""}), "");
}

QString Thousands(const QString& ADigits) {
  QString text = ADigits;
  for (int i = text.size() - 3; i > 0; i -= 3) text.insert(i, UserFormatSettings().ThousandSeparator);
  return text;
}

TEST(ExcelLimits, TooManyColumnsFor97AskAndYesSwitchesTo2007) {
  TSScriptedMessageUI ui;
  ui.QueueAnswer(TSMsgAnswer::Yes);
  TSXLSVersion version = TSXLSVersion::xls97;
  EXPECT_TRUE(CheckXLSLimits(version, 300, 10));
  EXPECT_EQ(version, TSXLSVersion::xls2007);
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Text, GetEventMessage(7355, {"Excel 97/2000/XP/2003", "Excel 2007 e superiori"}));
}

TEST(ExcelLimits, NoOrAVersionAlreadyAtItsMaximumRefusesWithTheCounts) {
  {
    TSScriptedMessageUI ui;
    ui.QueueAnswer(TSMsgAnswer::No);
    TSXLSVersion version = TSXLSVersion::xls97;
    EXPECT_FALSE(CheckXLSLimits(version, 300, 10));
    EXPECT_EQ(version, TSXLSVersion::xls97);
    EXPECT_EQ(ui.DialogTexts(), QStringList({GetEventMessage(7355, {"Excel 97/2000/XP/2003", "Excel 2007 e superiori"}),
                                             GetEventMessage(9865, {"300", "256"})}));
  }
  {
    TSScriptedMessageUI ui;
    TSXLSVersion version = TSXLSVersion::xls2007;
    EXPECT_FALSE(CheckXLSLimits(version, 5, 1048577));
    EXPECT_EQ(ui.DialogTexts(), QStringList({GetEventMessage(9867, {Thousands("1048577"), Thousands("1048576")})}));
  }
}

TEST(ExcelLimits, ExactlyAtTheLimitsPassesWithoutAQuestion) {
  TSScriptedMessageUI ui;
  TSXLSVersion version = TSXLSVersion::xls97;
  EXPECT_TRUE(CheckXLSLimits(version, 256, 65536));
  EXPECT_EQ(version, TSXLSVersion::xls97);
  EXPECT_TRUE(ui.Dialogs.isEmpty());
}

TEST(ExcelLimits, RowsAskAfterTheColumnsAndASwitchTooSmallStillRefuses) {
  {
    // Rows beyond the 97 workbook: question 7356, Yes switches.
    TSScriptedMessageUI ui;
    ui.QueueAnswer(TSMsgAnswer::Yes);
    TSXLSVersion version = TSXLSVersion::xls97;
    EXPECT_TRUE(CheckXLSLimits(version, 10, 70000));
    EXPECT_EQ(version, TSXLSVersion::xls2007);
    EXPECT_EQ(ui.DialogTexts(), QStringList({GetEventMessage(7356, {"Excel 97/2000/XP/2003", "Excel 2007 e superiori"})}));
  }
  {
    // Columns beyond even the 2007 workbook: the switch does not make them fit.
    TSScriptedMessageUI ui;
    ui.QueueAnswer(TSMsgAnswer::Yes);
    TSXLSVersion version = TSXLSVersion::xls97;
    EXPECT_FALSE(CheckXLSLimits(version, 20000, 10));
    EXPECT_EQ(ui.DialogTexts().size(), 2);
    EXPECT_EQ(ui.DialogTexts().value(1), GetEventMessage(9865, {Thousands("20000"), Thousands("16384")}));
  }
}

}  // namespace
