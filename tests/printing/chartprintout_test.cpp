// The chart printout: graphs placed in cells page by page (continuations, titles, breaks,
// the current page only, a sheet without rows), the bitmap resolution, and pages drawn
// onto a PDF that the PDF tools accept.
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "chartprintoutfixture.h"
#include "printingfixture.h"
#include "charts/teechart.h"
#include "foundation/messages.h"
#include "query/level.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

struct TSChartPaginationCase {
  const char* Name;
  QSize GraphPageSize;
  int ChartPageSize;  // 0: as many items as fit
  bool PrintTitle;
  int BreakLayerId;
  QStringList Seeds;
};

// The chart sheet prints a graph of its four masters, then one of each master's details
// (3, 1, 3 and 1 items).
TEST(ChartPrintout, GraphsFillTheCellsOfEachPageAndContinueInTheNext) {
  const std::vector<TSChartPaginationCase> cases{
      {"2 x 2", {2, 2}, 0, false, -1, {"L1 spsBody [0,0,0] s0 g4", "L2 spsBody [0,3,0] s0 g1"}},
      {"1 x 1", {1, 1}, 0, false, -1,
       {"L1 spsBody [0,0,0] s0 g1", "L2 spsBody [0,0,0] s0 g1", "L2 spsBody [0,1,0] s0 g1",
        "L2 spsBody [0,2,0] s0 g1", "L2 spsBody [0,3,0] s0 g1"}},
      // Two items a chart page: the masters and the first and third details take two cells
      // each; a page opening with a continuation starts at its first item.
      {"continued", {3, 1}, 2, false, -1,
       {"L1 spsBody [0,0,0] s0 g3", "L2 spsBody [0,0,0] s2 g3", "L2 spsBody [0,2,0] s2 g2"}},
      {"title", {2, 2}, 0, true, -1, {"L1 spsTitle [0,0,0] s0 g4", "L2 spsBody [0,3,0] s0 g1"}},
      // The masters' graph, then every master's details on a page of their own.
      {"break", {2, 2}, 0, false, 1,
       {"L1 spsBody [0,0,0] s0 g1", "L2 spsBody [0,0,0] s0 g1", "L2 spsBody [0,1,0] s0 g1",
        "L2 spsBody [0,2,0] s0 g1", "L2 spsBody [0,3,0] s0 g1"}},
  };

  for (const TSChartPaginationCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSChartReportOnSheet s;
    ASSERT_TRUE(s.Opened);
    s.Report->ChartReportFormat->GraphPageSize = c.GraphPageSize;
    if (c.ChartPageSize > 0) s.SetChartPageSize(c.ChartPageSize);
    TSChartPaperDevice device(96, 210, 297);
    TSChartPrintout& printout = s.Prepare(device);
    printout.PrintTitle = c.PrintTitle;
    printout.BreakLayerId = c.BreakLayerId;
    ASSERT_TRUE(printout.Paginate());
    EXPECT_EQ(ChartSeedTexts(printout).join(u'|').toStdString(), c.Seeds.join(u'|').toStdString());
    ASSERT_TRUE(printout.TeeChart);
    EXPECT_TRUE(printout.TeeChart->States.Contains(TSTeeChartState::tcsKeepChartLayoutBuffers));
    EXPECT_EQ(printout.FPageSetSize, 1);
    printout.Clear();
    EXPECT_FALSE(printout.TeeChart);
  }
}

TEST(ChartPrintout, TheCurrentPagePrintsOnlyTheBodyGraphOfTheCurrentRows) {
  TSChartReportOnSheet s;
  ASSERT_TRUE(s.Opened);
  TSChartPaperDevice device(96, 210, 297);
  TSChartPrintout& printout = s.Prepare(device);
  s.Fixture.Sheet->Layers[1]->RightLevel()->GotoRow(2, true, false);
  printout.ReadMode = TSReadMode::rmCurrentPage;
  ASSERT_TRUE(printout.Paginate());
  EXPECT_EQ(ChartSeedTexts(printout).join(u'|').toStdString(), "L2 spsBody [0,2,0] s0 g1");
}

TEST(ChartPrintout, ASheetWithoutRowsPrintsOnePage) {
  for (const bool title : {false, true}) {
    SCOPED_TRACE(title ? "with title" : "without title");
    TSChartReportOnSheet s;
    ASSERT_TRUE(s.Opened);
    TSChartPaperDevice device(96, 210, 297);
    TSChartPrintout& printout = s.Prepare(device);
    printout.PrintTitle = title;
    s.Fixture.Sheet->RootRowLevel = nullptr;
    ASSERT_TRUE(printout.Paginate());
    EXPECT_EQ(ChartSeedTexts(printout).join(u'|').toStdString(),
              title ? "L1 spsTitle [0,0,0] s0 g0" : "L1 spsNoData [0,0,0] s0 g0");
  }
}

// The chart control's resolution for bitmaps: the screen's size at quality 1, the bitmap
// budget at quality 4, never above the page's own resolution.
TEST(ChartPrintout, BitmapResolutionGrowsWithQualityUpToThePrinters) {
  const QSize screen(1600, 900);    // geometric mean 1200
  const QSize page(4800, 6600);     // a 600-dpi A4 print area, mean 5628
  EXPECT_EQ(TSChartPrintout::BitmapPixelsPerInch(600, screen, page, 1), 600 * 1200 / 5628);
  EXPECT_EQ(TSChartPrintout::BitmapPixelsPerInch(600, screen, page, 4), 600 * 4096 / 5628);
  const int q2 = TSChartPrintout::BitmapPixelsPerInch(600, screen, page, 2);
  EXPECT_EQ(q2, int(600 * (1200 + (4096 - 1200) / 3) / 5628.0));
  // A page smaller than the screen is never drawn above its resolution.
  EXPECT_EQ(TSChartPrintout::BitmapPixelsPerInch(96, screen, QSize(700, 900), 4), 96);
}

QString ChartPrintoutRun(const QString& AProgram, const QStringList& AArguments, int* AExitCode = nullptr) {
  QProcess process;
  process.start(AProgram, AArguments);
  process.waitForFinished(60000);
  if (AExitCode) *AExitCode = process.exitCode();
  return QString::fromUtf8(process.readAllStandardOutput());
}

bool ChartPdfToolsMissing(std::initializer_list<const char*> ATools, QString& AMissing) {
  for (const char* tool : ATools)
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
      AMissing = QLatin1String(tool);
      return true;
    }
  return false;
}

// Vector graphs keep their labels as text: the detail graphs' item codes, each master's
// details once per page they print on; bitmap graphs are images no larger than their
// cells at the page's resolution.
TEST(ChartPrintout, PagesDrawnOntoAPdfCarryTheGraphs) {
  QString missing;
  if (ChartPdfToolsMissing({"qpdf", "pdftotext", "pdfinfo", "pdfimages"}, missing)) {
    if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << missing.toStdString() << " is missing";
    GTEST_SKIP() << missing.toStdString() << " is not installed";
  }
  for (const bool bitmap : {false, true}) {
    SCOPED_TRACE(bitmap ? "bitmap" : "vector");
    TSChartReportOnSheet s;
    ASSERT_TRUE(s.Opened);
    if (bitmap) {
      // A translucent series cannot be a vector drawing.
      s.Fixture.Series(0, 0).SeriesOption->SeriesStyle.Transparency = 50;
      s.Report->ChartReportFormat->BitmapPrintQuality = 1;
    }
    TSChartPaperDevice device(150, 210, 297);
    TSChartPrintout& printout = s.Prepare(device);
    printout.PrintTitle = true;
    ASSERT_TRUE(printout.Paginate());
    EXPECT_EQ(printout.FPrintAsBitmap, bitmap);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    DrawPageSetsOnPdf(printout, device, path);
    int exitCode = -1;
    ChartPrintoutRun(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    const QString info = ChartPrintoutRun(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    const QString text = ChartPrintoutRun(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(s.Report->Title())) << text.toStdString();
    const QString images = ChartPrintoutRun(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    const QStringList lines = images.split(u'\n', Qt::SkipEmptyParts).mid(2);
    if (!bitmap) {
      EXPECT_TRUE(lines.isEmpty()) << images.toStdString();
      continue;
    }
    // One image per graph: five graphs, each no wider than half the print area.
    EXPECT_EQ(lines.size(), 5) << images.toStdString();
    for (const QString& line : lines) {
      const QStringList fields = line.simplified().split(u' ');
      ASSERT_GT(fields.size(), 4);
      EXPECT_LE(fields[3].toInt(), printout.PrintArea.Width / 2 + 1) << line.toStdString();
    }
  }
}

}  // namespace
}  // namespace ulmaro::test
