// The header rows of a worksheet written from hand-made column trees through the xlsx
// back-end and read back by openpyxl: combined and multi-row headers, merged or repeated
// captions over the columns they cover, the band repeated per pivot value, and the column
// widths fitted to the widest text.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include "export/excelcell.h"
#include "export/excelheaders.h"
#include "export/excelsheetoutput.h"
#include "export/workbookwriter.h"
#include "support/testenv.h"

namespace {

using Opt = TSExportFormatOption;

// Layer "Area" over two item columns (code, description); a data band with section "A"
// (slice "B" with columns "C1".."C3") and section "S2" (slice "T" with column "U").
struct TSHeaderFixture {
  TSExcelCell Layer, Band;
  TSHeaderFixture(bool AShowSection, bool AShowSlice, bool AShowColumn) {
    Layer.Header = AShowSlice ? QStringLiteral("Area") : QString();
    TSExcelCell& items = TSExcelCell::Create(Layer);
    for (const char* name : {"Codice", "Descrizione"}) Leaf(items, name, AShowColumn);
    const auto section = [&](const char* ASection, const char* ASlice, QStringList AColumns) {
      TSExcelCell& s = TSExcelCell::Create(Band);
      s.Header = AShowSection ? QString::fromUtf8(ASection) : QString();
      TSExcelCell& slice = TSExcelCell::Create(s);
      slice.Header = AShowSlice ? QString::fromUtf8(ASlice) : QString();
      for (const QString& column : AColumns) Leaf(slice, column, AShowColumn);
    };
    section("A", "B", {"C1", "C2", "C3"});
    section("S2", "T", {"U"});
  }
  static void Leaf(TSExcelCell& ASlice, const QString& AName, bool AShown) {
    TSExcelCell& leaf = TSExcelCell::Create(ASlice);
    leaf.Header = AShown ? AName : QString();
    leaf.IncColumnCount();
  }
};

struct TSHeaderDump {
  std::map<std::pair<int, int>, QString> Texts;
  QJsonArray Merges;
  QJsonObject Widths;
};

class ExcelHeaders : public testing::Test {
 protected:
  // Writes the fixture's headers with the options and reads the worksheet back.
  TSHeaderDump Write(TSExportFormatOptions AOptions, bool AShowSection, bool AShowSlice, bool AShowColumn,
                     int AFirstRow = 0, int APivots = 1) {
    TSHeaderFixture trees(AShowSection, AShowSlice, AShowColumn);
    TSExcelHeaderSettings settings;
    settings.Rows = GetExcelHeaderRows(AOptions, AShowSection, AShowSlice, AShowColumn);
    settings.FirstRow = AFirstRow;
    settings.MultiRow = AOptions.Contains(Opt::efoMultiRowHeaders);
    settings.MergeCells = AOptions.Contains(Opt::efoMergeCells);
    settings.MultiLineText = AOptions.Contains(Opt::efoMultiLineText);
    settings.ShowSectionHeaders = AShowSection;
    settings.ShowSliceHeaders = AShowSlice;
    settings.ShowColumnHeaders = AShowColumn;
    const QString path = FDir.filePath(QStringLiteral("headers.xlsx"));
    auto writer = CreateWorkbookWriter(TSXLSVersion::xls2007);
    EXPECT_TRUE(writer->Open(path, QStringLiteral("Intestazioni"), false));
    TSExcelSheetOutput output(*writer);
    WriteExcelHeaders(output, settings, {&trees.Layer}, {{&trees.Band, APivots}});
    // One data row below the headers, so that an empty header area still gives a file.
    output.Number(AFirstRow + settings.Rows.Count(), 0, 1);
    output.Flush();
    output.FitColumns(2 + 4 * APivots, 1.1);
    EXPECT_TRUE(writer->Commit()) << writer->ErrorText().toStdString();

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {ulmaro::test::TestDataPath(QStringLiteral("export/dumpworkbook.py")), path});
    EXPECT_TRUE(python.waitForFinished(60000));
    const QJsonObject dump = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    TSHeaderDump result;
    for (const QJsonValue& value : dump[u"cells"].toArray()) {
      const QJsonArray cell = value.toArray();
      if (cell[2].toString() == u"s") result.Texts[{cell[0].toInt(), cell[1].toInt()}] = cell[3].toString();
    }
    result.Merges = dump[u"merges"].toArray();
    result.Widths = dump[u"widths"].toObject();
    return result;
  }

  QTemporaryDir FDir;
};

using Cells = std::map<std::pair<int, int>, QString>;

TEST_F(ExcelHeaders, CombinedRowJoinsTheShownPartsWithLineBreaks) {
  EXPECT_EQ(Write({}, true, true, true).Texts,
            (Cells{{{0, 0}, "Area\nCodice"},
                   {{0, 1}, "Area\nDescrizione"},
                   {{0, 2}, "A\nB\nC1"},
                   {{0, 3}, "A\nB\nC2"},
                   {{0, 4}, "A\nB\nC3"},
                   {{0, 5}, "S2\nT\nU"}}));
  // Slice headers off: their parts and breaks are left out.
  const Cells noSlices = Write({}, true, false, true).Texts;
  EXPECT_EQ(noSlices.at({0, 0}), "Codice");
  EXPECT_EQ(noSlices.at({0, 2}), "A\nC1");
}

TEST_F(ExcelHeaders, MultiRowHeadersMergeOrRepeatOverTheCoveredColumns) {
  const TSHeaderDump merged = Write({Opt::efoMultiRowHeaders, Opt::efoMergeCells}, true, true, true);
  EXPECT_EQ(merged.Texts, (Cells{{{1, 0}, "Area"},
                                 {{2, 0}, "Codice"},
                                 {{2, 1}, "Descrizione"},
                                 {{0, 2}, "A"},
                                 {{1, 2}, "B"},
                                 {{2, 2}, "C1"},
                                 {{2, 3}, "C2"},
                                 {{2, 4}, "C3"},
                                 {{0, 5}, "S2"},
                                 {{1, 5}, "T"},
                                 {{2, 5}, "U"}}));
  // A cell over a single column is never merged.
  EXPECT_EQ(merged.Merges, (QJsonArray{QJsonArray{0, 2, 0, 4}, QJsonArray{1, 0, 1, 1}, QJsonArray{1, 2, 1, 4}}));

  const TSHeaderDump repeated = Write({Opt::efoMultiRowHeaders}, true, true, true);
  EXPECT_TRUE(repeated.Merges.isEmpty());
  for (int c = 2; c <= 4; ++c) {
    EXPECT_EQ(repeated.Texts.at({0, c}), "A");
    EXPECT_EQ(repeated.Texts.at({1, c}), "B");
  }
  EXPECT_EQ(repeated.Texts.at({1, 1}), "Area");
}

TEST_F(ExcelHeaders, RowsFollowTheShownKindsBelowThePivotRowsAndTheBandRepeatsPerPivot) {
  // Sections and columns only: section row 0, column row 1, both under two pivot rows.
  const Cells texts = Write({Opt::efoMultiRowHeaders}, true, false, true, 2, 2).Texts;
  EXPECT_EQ(texts.count({2, 0}), 0u);
  EXPECT_EQ(texts.at({3, 0}), "Codice");
  EXPECT_EQ(texts.at({2, 2}), "A");
  EXPECT_EQ(texts.at({3, 5}), "U");
  // The second pivot block starts after the first one's four columns.
  EXPECT_EQ(texts.at({2, 6}), "A");
  EXPECT_EQ(texts.at({3, 9}), "U");
  // Without merging, each section caption stands over each of its columns.
  EXPECT_EQ(texts.at({2, 3}), "A");
  EXPECT_EQ(texts.size(), 2u + 2 * (4 + 4));
}

TEST_F(ExcelHeaders, ExcludedHeadersWriteNothing) {
  EXPECT_TRUE(Write({Opt::efoExcludeHeaders}, true, true, true).Texts.empty());
  EXPECT_TRUE(Write({}, false, false, false).Texts.empty());
}

TEST_F(ExcelHeaders, WidthsFitTheWidestLineButNotMergedCaptions) {
  // "Descrizione" (11 characters) times 1.1; the back-end adds its own cell padding.
  const TSHeaderDump combined = Write({}, true, true, true);
  EXPECT_NEAR(combined.Widths[u"1"].toDouble(), 11 * 1.1, 1.0);
  EXPECT_NEAR(combined.Widths[u"0"].toDouble(), 6 * 1.1, 1.0);  // "Codice", the longest line of "Area\nCodice"
}

TEST(ExcelSheetOutput, AMergedCaptionWidensNoColumnAndNumbersCountAsShown) {
  QTemporaryDir dir;
  auto writer = CreateWorkbookWriter(TSXLSVersion::xls2007);
  ASSERT_TRUE(writer->Open(dir.filePath(QStringLiteral("w.xlsx")), QStringLiteral("W"), false));
  TSExcelSheetOutput output(*writer);
  output.Merge(0, 0, 2);
  output.Text(0, 0, QStringLiteral("A caption much wider than its columns"));
  output.Text(1, 0, QStringLiteral("abc"));
  output.Text(0, 3, QStringLiteral("single"));  // a single-column range does not count as merged
  output.Number(1, 1, 1234567.5, output.Format(QStringLiteral("#,##0.00"), false));
  output.Number(1, 2, 0.25, output.Format(QStringLiteral("0.0%"), false));
  EXPECT_EQ(output.TextWidth(0), 3);
  EXPECT_EQ(output.TextWidth(1), int(QStringLiteral("1.234.567,50").size()));
  EXPECT_EQ(output.TextWidth(2), 4);  // "0,3%" or "0.3%": the figure as the format shows it
  EXPECT_EQ(output.TextWidth(3), 6);
  // A date is as wide as its format; a number without a format as its shortest form.
  output.Number(1, 4, 45000, output.Format(QStringLiteral("dd/mm/yyyy"), false));
  output.Number(1, 5, -12.5);
  EXPECT_EQ(output.TextWidth(4), 10);
  EXPECT_EQ(output.TextWidth(5), 5);
  // Equal formats are made once.
  EXPECT_EQ(output.Format(QStringLiteral("#,##0.00"), false), output.Format(QStringLiteral("#,##0.00"), false));
  EXPECT_EQ(output.Format(QStringLiteral("DD/MM/YYYY"), false), output.Format(QStringLiteral("dd/mm/yyyy"), false));
  EXPECT_NE(output.Format(QStringLiteral("dd/mm/yyyy"), true), output.Format(QStringLiteral("dd/mm/yyyy"), false));
  EXPECT_EQ(output.Format(QString(), false), 0);
  output.Flush();
  EXPECT_TRUE(writer->Commit());
}

// An export that fits no widths measures nothing, yet writes every cell.
TEST(ExcelSheetOutput, WithoutMeasuringNothingWidensAndEveryCellIsWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("w.xlsx"));
  auto writer = CreateWorkbookWriter(TSXLSVersion::xls2007);
  ASSERT_TRUE(writer->Open(path, QStringLiteral("W"), false));
  TSExcelSheetOutput output(*writer);
  output.SetMeasureWidths(false);
  // The second row first, as header rows come; a blank never covers a text.
  output.Text(1, 2, QStringLiteral("sotto"));
  output.Blank(1, 2, 0);
  output.Number(0, 1, 1234567.5, output.Format(QStringLiteral("#,##0.00"), false));
  output.Text(0, 0, QStringLiteral("una riga\nlarga"));
  for (int col = 0; col < 3; ++col) EXPECT_EQ(output.TextWidth(col), 0);
  output.Flush();
  ASSERT_TRUE(writer->Commit()) << writer->ErrorText().toStdString();
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {ulmaro::test::TestDataPath(QStringLiteral("export/dumpworkbook.py")), path});
  ASSERT_TRUE(python.waitForFinished(60000));
  const QJsonArray cells = QJsonDocument::fromJson(python.readAllStandardOutput()).object()[u"cells"].toArray();
  std::map<std::pair<int, int>, QString> read;
  for (const QJsonValue& value : cells) {
    const QJsonArray cell = value.toArray();
    read[{cell[0].toInt(), cell[1].toInt()}] = cell[3].toVariant().toString();
  }
  EXPECT_EQ(read, (std::map<std::pair<int, int>, QString>{{{0, 0}, QStringLiteral("una riga\nlarga")},
                                                           {{0, 1}, QStringLiteral("1234567.5")},
                                                           {{1, 2}, QStringLiteral("sotto")}}));
}

}  // namespace
