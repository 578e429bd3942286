// Sheet reports: their records, and the settings they hand the sheet printout for a device
// (layout, flags, separators per axis, the custom title).
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats/printoutprefs.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "query/column.h"
#include "query/sector.h"
#include "query/slice.h"
#include "paginationfixture.h"
#include "printingfixture.h"
#include "sheetreportfixture.h"
#include "printing/gridreport.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "repository/script.h"
#include "support/pdftools.h"
#include "support/scriptedscripter.h"

namespace ulmaro::test {
namespace {

using Opt = TSLayerSheetPrintoutFormatOption;

TEST(SheetReport, RecordsReadBackAsWrittenAndTheLayoutOnlyWhenCustom) {
  for (const bool customLayout : {true, false}) {
    SCOPED_TRACE(customLayout ? "custom layout" : "automatic layout");
    TSResponseSheetReport written;
    written.AcquireObjects();
    if (customLayout) written.Options.Include(TSReportOption::roCustomLayout);
    written.BreakLayerId = 1;
    written.HeadLayerId = 2;
    written.CustomLayerSheetPrintoutFormatOptions = {Opt::lhspfoPrintTotals, Opt::lhspfoRepeatHeads};
    written.LayersFlags[std::size_t(Ord(Opt::lhspfoPrintTotals))] = SheetReportBits({true, false, true});
    written.LayersFlags[std::size_t(Ord(Opt::lhspfoRepeatHeads))] = SheetReportBits({false, true});
    written.ReadPrefs->Mode = TSReadMode::rmCurrentPage;
    written.ReadPrefs->Options = {TSReadOption::roMarkedOnly};
    written.SheetPrintoutFormat->LevelHeaderIndent = 7;
    written.SheetPrintoutFormat->Options = {TSSheetPrintoutFormatOption::spfoKeepBodyOnPage};
    written.SheetPrintoutLook->FontSizeAdjustment = 2;

    TSResponseSheetReport read;
    ASSERT_TRUE(read.PasteFromClipboardFile(*written.CopyToClipboardFile()));
    EXPECT_TRUE(read.IsEqual(&written));
    EXPECT_EQ(read.BreakLayerId, customLayout ? 1 : -1);
    EXPECT_EQ(read.HeadLayerId, customLayout ? 2 : -1);
    EXPECT_EQ(read.CustomLayerSheetPrintoutFormatOptions, written.CustomLayerSheetPrintoutFormatOptions);
    for (const Opt option : {Opt::lhspfoPrintTotals, Opt::lhspfoRepeatHeads})
      EXPECT_TRUE(read.LayersFlags[std::size_t(Ord(option))].IsEqual(written.LayersFlags[std::size_t(Ord(option))]))
          << EnumName(option).toStdString();
    EXPECT_EQ(read.ReadPrefs->Mode, TSReadMode::rmCurrentPage);
    EXPECT_TRUE(read.ReadPrefs->Options.Contains(TSReadOption::roMarkedOnly));
    ASSERT_TRUE(read.SheetPrintoutFormat && read.SheetPrintoutLook);
    EXPECT_EQ(read.SheetPrintoutFormat->LevelHeaderIndent, 7);
    EXPECT_EQ(read.SheetPrintoutFormat->Options, written.SheetPrintoutFormat->Options);
    EXPECT_EQ(read.SheetPrintoutLook->FontSizeAdjustment, 2);
  }
}

TEST(SheetReport, ThePrintoutTakesTheLayoutAndTheFlagsCustomOrFromTheFormat) {
  TSSheetReportOnSheet s;
  ASSERT_TRUE(s.Opened);
  // A layout of the user's own: the fitting leaves its head layer alone.
  s.Report.Options.Include(TSReportOption::roCustomLayout);
  s.Report.HeadLayerId = 1;
  s.Report.BreakLayerId = 1;
  s.Report.SheetPrintoutFormat->Options = {TSSheetPrintoutFormatOption::spfoPrintHeads,
                                           TSSheetPrintoutFormatOption::spfoPrintTotals,
                                           TSSheetPrintoutFormatOption::spfoKeepBodyOnPage};
  s.Report.InitLayersFlags(false);
  // Totals set layer by layer: only the middle layer's.
  s.Report.CustomLayerSheetPrintoutFormatOptions = {Opt::lhspfoPrintTotals};
  s.Report.LayersFlags[std::size_t(Ord(Opt::lhspfoPrintTotals))] = SheetReportBits({false, true, false});
  TestDevice device(300);
  const TSSheetPrintout& printout = s.Prepare(device);
  EXPECT_EQ(printout.HeadLayerId, 1);
  EXPECT_EQ(printout.BreakLayerId, 1);
  EXPECT_EQ(printout.BodyLayerId, int(s.Sheet.Sheet->Layers.size()) - 1);
  EXPECT_EQ(printout.RootRowLayerId, s.Sheet.Sheet->RootRowLevel->Layer->Id);
  EXPECT_TRUE(printout.KeepBodyOnPage);
  ASSERT_EQ(printout.LayersFlags.size(), std::size_t(printout.BodyLayerId + 1));
  for (int layer = 0; layer <= printout.BodyLayerId; ++layer) {
    SCOPED_TRACE(layer);
    EXPECT_TRUE(printout.LayerHas(layer, Opt::lhspfoPrintHeads));
    EXPECT_EQ(printout.LayerHas(layer, Opt::lhspfoPrintTotals), layer == 1);
    EXPECT_FALSE(printout.LayerHas(layer, Opt::lhspfoRepeatHeads));
  }
  // A list printed with column headers prints its item column headers too.
  EXPECT_FALSE(s.Report.SheetPrintoutFormat->Options.Contains(TSSheetPrintoutFormatOption::spfoPrintItemColumnHeaders));
  s.Report.SheetPrintoutFormat->Options.Include(TSSheetPrintoutFormatOption::spfoPrintColumnHeaders);
  s.Prepare(device);
  EXPECT_TRUE(s.Report.SheetPrintoutFormat->Options.Contains(TSSheetPrintoutFormatOption::spfoPrintItemColumnHeaders));
}

// The recorded pages of a report laid out and drawn as print and preview do.
QList<QByteArray> SheetReportPages(TSSheetReportOnSheet& AReport, TSPrintoutDevice& ADevice) {
  ADevice.LinkPrintAreaPrefs(&AReport.Report.AcquirePrintAreaPrefs(true));
  // No paper: its date and time would tell two runs apart.
  AReport.Report.AcquirePrintoutPrefs(true).Options.Exclude(TSPrintoutPrefsOption::ppoPrintPaper);
  AReport.Report.Prepare(ADevice);
  TSPrintout& printout = AReport.Report.Printout();
  QList<QByteArray> pages;
  if (!printout.Prepare()) return pages;
  printout.BeginDoc();
  for (int i = 0; i < printout.PageCount(); ++i) {
    QPicture page;
    {
      QPainter painter(&page);
      printout.DrawPage(i, painter, nullptr, 1, 1);
    }
    pages << QByteArray(page.data(), int(page.size()));
  }
  printout.EndDoc();
  return pages;
}

// Stored head and break layers that name no layer above the body (a damaged file, or a
// sheet that has since lost a level: the open sheet has layers 0 to 2) are taken as none:
// the printout lays out and draws exactly the pages of a report without them.
TEST(SheetReport, StoredLayersOutOfRangeAreTakenAsNone) {
  TestDevice device(96);
  TSSheetReportOnSheet none;
  ASSERT_TRUE(none.Opened);
  none.Report.Options.Include(TSReportOption::roCustomLayout);
  const QList<QByteArray> expected = SheetReportPages(none, device);
  ASSERT_FALSE(expected.isEmpty());
  struct Case {
    const char* Name;
    int Id;
  };
  for (const Case c : {Case{"negative", -5}, Case{"the layer count", 3}, Case{"far beyond", 40},
                       Case{"the body layer of a sheet that lost a level", 2}}) {
    SCOPED_TRACE(c.Name);
    TSSheetReportOnSheet s;
    ASSERT_TRUE(s.Opened);
    s.Report.Options.Include(TSReportOption::roCustomLayout);
    s.Report.HeadLayerId = c.Id;
    s.Report.BreakLayerId = c.Id;
    TestDevice own(96);
    const QList<QByteArray> pages = SheetReportPages(s, own);
    const TSSheetPrintout& printout = static_cast<const TSSheetPrintout&>(s.Report.Printout());
    EXPECT_EQ(printout.HeadLayerId, -1);
    EXPECT_EQ(printout.BreakLayerId, -1);
    EXPECT_EQ(pages.size(), expected.size());
    EXPECT_TRUE(pages == expected);
    // The stored values stay as they were read.
    EXPECT_EQ(s.Report.HeadLayerId, c.Id);
  }
}

// An automatic layout breaks and heads nowhere, whatever ids a custom layout left in the
// report: the printout takes none of them.
TEST(SheetReport, AnAutomaticLayoutIgnoresStaleLayerIds) {
  TSSheetReportOnSheet s;
  ASSERT_TRUE(s.Opened);
  s.Report.Options.Exclude(TSReportOption::roCustomLayout);
  s.Report.HeadLayerId = 1;
  s.Report.BreakLayerId = 1;
  TestDevice device(96);
  const TSSheetPrintout& printout = s.Prepare(device);
  EXPECT_EQ(printout.BreakLayerId, -1);
  EXPECT_EQ(printout.HeadLayerId, -1);
}

// Gaps across the page convert with the horizontal resolution, gaps down it with the
// vertical one.
TEST(SheetReport, SeparatorsConvertWithTheResolutionOfTheirOwnAxis) {
  struct Case {
    int X, Y;
  };
  for (const Case c : {Case{1200, 600}, Case{600, 1200}, Case{300, 300}}) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.X).arg(c.Y).toStdString());
    TSSheetReportOnSheet s;
    ASSERT_TRUE(s.Opened);
    TestDevice device(c.X, c.Y);
    const TSSheetPrintout& printout = s.Prepare(device);
    const TSSheetPrintoutStyle& item = *printout.SheetPrintoutStyleProvider->SheetPrintoutStyles[0];
    const auto scaled = [](int AValue, int APixelsPerInch) { return int(std::lround(AValue * APixelsPerInch / 96.0)); };
    EXPECT_EQ(printout.BandSeparatorWidth, scaled(item.BandSeparatorWidth, c.X));
    EXPECT_EQ(printout.HeadSeparatorHeight, scaled(item.HeadSeparatorHeight, c.Y));
    EXPECT_EQ(printout.BlockSeparatorHeight, scaled(item.BlockSeparatorHeight, c.Y));
    EXPECT_EQ(printout.RowSeparatorHeight, scaled(item.RowSeparatorHeight, c.Y));
    EXPECT_GT(printout.HeadSeparatorHeight, 0);
  }
}

// Body-side layers sit side by side, parted by the band separator; under a head layer the
// body-side layers start at the level header indent.
TEST(GridReport, LayersLevelsAndBandsArePlacedFromTheLeft) {
  for (const int headLayer : {-1, 1}) {
    SCOPED_TRACE(headLayer);
    TSSheetReportOnSheet s;
    ASSERT_TRUE(s.Opened);
    s.Report.Options.Include(TSReportOption::roCustomLayout);
    s.Report.HeadLayerId = headLayer;
    s.Report.SheetPrintoutFormat->Options = {TSSheetPrintoutFormatOption::spfoPrintHeads};
    s.Report.SheetPrintoutFormat->LevelHeaderIndent = 5;
    s.Report.InitLayersFlags(false);
    TestDevice device(254);  // 10 pixels per millimetre
    const TSSheetPrintout& printout = s.Prepare(device);
    const TSSheet& sheet = *s.Sheet.Sheet;
    const auto level = [&](int AId) -> const TSLevel& { return *sheet.Layers[std::size_t(AId)]->RightLevel(); };
    const int first = printout.RootRowLayerId;
    const int body = printout.BodyLayerId;
    ASSERT_LT(first, body);
    if (headLayer < 0) {
      EXPECT_EQ(level(first).PrintoutLeft, 0);
      EXPECT_EQ(level(body).PrintoutLeft,
                level(first).PrintoutLeft + level(first).PrintoutWidth + printout.BandSeparatorWidth);
    } else {
      // The head's level starts the page; the body's is indented under it.
      EXPECT_EQ(level(first).PrintoutLeft, 0);
      EXPECT_EQ(level(body).PrintoutLeft, 50);
    }
    // The open sheet has an item band only.
    ASSERT_TRUE(sheet.ItemBand);
    EXPECT_EQ(sheet.ItemBand->GetPrintoutLeft(), headLayer < 0 ? 0 : 50);
    EXPECT_GT(printout.BandSeparatorWidth, 0);
  }
}

QString SheetReportRun(const QString& AProgram, const QStringList& AArguments, int* AExitCode = nullptr) {
  QProcess process;
  process.start(AProgram, AArguments);
  process.waitForFinished(60000);
  if (AExitCode) *AExitCode = process.exitCode();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The open sheet laid out by its report and drawn page set by page set onto a PDF at the
// device's resolution: every detail's code shows exactly once over several pages, and the
// file is sound.
TEST(GridReport, PageSetsDrawnOntoAPdfShowEveryItemOnce) {
  for (const char* tool : {"pdftotext", "qpdf"}) {
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
      if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << tool << " is missing";
      GTEST_SKIP() << tool << " is not installed";
    }
  }
  TSSheetReportOnSheet s;
  ASSERT_TRUE(s.Opened);
  TSTestSheet& sheet = *s.Sheet.Sheet;
  for (const auto& level : sheet.Levels)
    if (TSSliceSector* sector = sheet.CodeSlice->Sector(level->Id))
      for (TSColumn* column : sector->VisibleColumns)
        if (column->ColumnOption) column->ColumnOption->ColumnPrintoutWidth = 150;
  TestDevice device(96);
  TSSheetPrintout& printout = s.Prepare(device);
  printout.PrintArea.Width = 700;
  printout.PrintArea.Height = 90;  // a few rows a page
  ASSERT_TRUE(printout.Paginate());
  ASSERT_GT(printout.PrintoutSeeds.size(), 1u);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pagesets.pdf"));
  DrawPageSetsOnPdf(printout, device, path);
  const QStringList words = SheetReportRun(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                                .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  for (const char* item : {"B", "a", "b", "x", "A", "c", "d", "z"})
    EXPECT_EQ(words.count(QLatin1String(item)), 1) << item << " in " << words.join(u' ').toStdString();
  int exitCode = -1;
  SheetReportRun(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &exitCode);
  EXPECT_EQ(exitCode, 0);
}

// Item texts with "ff", "ffi" and "fl" printed on a PDF keep their letters, as a search of
// the file looks for them: no ligature glyph replaces them in the text layer.
TEST(GridReport, ItemTextsReachAPdfWithoutLigatures) {
  SKIP_WITHOUT_PDF_TOOLS();
  const QStringList items{QString::fromUtf8("Caffè"), QStringLiteral("efficace"), QStringLiteral("fluffy")};
  TSSheetReportOnSheet s({{1, items[0], 5}, {1, items[1], 2}, {2, items[2], 20}});
  ASSERT_TRUE(s.Opened);
  TestDevice device(96);
  TSSheetPrintout& printout = s.Prepare(device);
  printout.PrintArea.Width = 700;
  printout.PrintArea.Height = 400;
  ASSERT_TRUE(printout.Paginate());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("items.pdf"));
  DrawPageSetsOnPdf(printout, device, path);
  const QStringList words = PdfToolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                                .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  for (const QString& item : items) EXPECT_EQ(words.count(item), 1) << item.toStdString() << " in " << words.join(u' ').toStdString();
}

// A sheet opened without data has no levels, so no layer to lay out (a damaged package opens
// so): its report prints as one without rows, one page saying there is nothing to show.
TEST(SheetReport, ASheetWithoutLevelsPrintsOnePageSayingItHasNoData) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSSheetReportOnSheet s;
  ASSERT_TRUE(s.Opened);
  TSTestSheet& sheet = *s.Sheet.Sheet;
  sheet.Close();
  sheet.DataStack = nullptr;
  ASSERT_TRUE(sheet.Open());
  ASSERT_TRUE(sheet.Layers.empty());
  TestDevice device(96);
  TSSheetPrintout& printout = s.Prepare(device);
  printout.PrintArea.Width = 700;
  printout.PrintArea.Height = 400;
  ASSERT_TRUE(printout.Paginate());
  ASSERT_EQ(printout.PrintoutSeeds.size(), 1u);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("nodata.pdf"));
  DrawPageSetsOnPdf(printout, device, path);
  const QString text = PdfToolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).simplified();
  EXPECT_EQ(text, QStringLiteral("Nessun dato da rappresentare nel report."));
}

TEST(SheetReport, ACustomTitleIsTheTitleScriptsResult) {
  TSScriptedScripter scripter;
  TSSheetReportOnSheet s;
  ASSERT_TRUE(s.Opened);
  s.Report.SetScriptSourceCode(s.Report.TitleScript, QStringLiteral("='Vendite'"));
  // Without the option the script stays unused.
  EXPECT_EQ(s.Report.Title(), s.Report.AutomaticTitle());
  EXPECT_EQ(scripter.Runs, 0);
  s.Report.Options.Include(TSReportOption::roCustomTitle);
  // The scripted scripter answers the source and the subject's code (a report has none).
  EXPECT_EQ(s.Report.Title(), QStringLiteral("='Vendite':"));
  EXPECT_EQ(scripter.Runs, 1);
  // The report is the script's subject only while it runs.
  EXPECT_EQ(s.Sheet.Sheet->ScriptStack.Report, nullptr);
}

}  // namespace
}  // namespace ulmaro::test
