// The chart reports of the demo's sales by region and province in 2011 printed to PDF on the
// virtual device and read back with qpdf and poppler, by chart kind: the pages, their paper
// and orientation, the graph cells each page holds, a graph continuing in the next cells
// with the next items, the regions' head blocks above their graphs, labels kept as text in
// vector graphs, and bitmap graphs as images within the bitmap budget and the page's
// resolution.
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "chartsamples.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/series.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/printoutdevice.h"
#include "formats/printoutprefs.h"
#include "formats/printprefs.h"
#include "formats/seriesoption.h"
#include "formats/userprefs.h"
#include "printing/chartprintout.h"
#include "printing/chartreport.h"
#include "printing/sheetreportservices.h"
#include "query/band.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
#include "printingfixture.h"
#include "support/demosalesreport.h"
#include "support/pdftools.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The database's regions with sales in 2011, each with its provinces, as the sheet orders them.
struct TSDemoRegion {
  QString Name;
  QStringList Provinces;
};

QList<TSDemoRegion> ReadDemoRegions(const QString& ADatabase) {
  const QString script = uR"py(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for row in db.execute("select R.DES_REGIONE, P.DES_PROVINCIA from VENDITE V"
                      " join CLIENTI C on C.COD_CLIENTE = V.COD_CLIENTE"
                      " join PROVINCE P on P.COD_PROVINCIA = C.COD_PROVINCIA"
                      " join REGIONI R on R.COD_REGIONE = P.COD_REGIONE"
                      " where V.GIORNO >= '2011-01-01' and V.GIORNO < '2012-01-01'"
                      " group by R.DES_REGIONE, P.DES_PROVINCIA order by R.DES_REGIONE, P.DES_PROVINCIA"):
    print(row[0] + "\t" + row[1])
)py"_s;
  QList<TSDemoRegion> regions;
  int exitCode = -1;
  const QString output = PdfToolOutput(u"/usr/bin/python3"_s, {u"-c"_s, script, ADatabase}, &exitCode);
  if (exitCode != 0) return regions;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split(u'\t');
    if (regions.isEmpty() || regions.last().Name != f[0]) regions.append({f[0], {}});
    regions.last().Provinces << f.value(1);
  }
  return regions;
}

// One image of pdfimages -list: its page, its size in pixels and its resolution.
struct TSChartPdfImage {
  int Page = 0;
  QSize Pixels;
  int PixelsPerInch = 0;
};

QList<TSChartPdfImage> ChartPdfImages(const QString& APath) {
  QList<TSChartPdfImage> images;
  const QString list = PdfToolOutput(u"pdfimages"_s, {u"-list"_s, APath});
  for (const QString& line : list.split(u'\n', Qt::SkipEmptyParts).mid(2)) {
    const QStringList f = line.simplified().split(u' ');
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    if (f.size() < 14 || f[2] != u"image"_s) continue;
    images.append({f[0].toInt(), QSize(f[3].toInt(), f[4].toInt()), f[12].toInt()});
  }
  return images;
}

// Whether a word of the PDF starts a name: its first word, which a label may break after a
// hyphen ("Emilia-" of "Emilia-Romagna").
bool ChartDemoStartsName(const QString& AWord, const QString& AName) {
  static const QRegularExpression separator(u"[ -]"_s);
  const QString first = AName.split(separator, Qt::SkipEmptyParts).value(0);
  return AWord == first || AWord.startsWith(first + u'-');
}

struct TSChartReportDemoCase {
  const char* Name;
  TSChartKind Kind;
  TSChartSeriesStyle Style;
  bool Monthly;          // twelve monthly series instead of the year's
  bool Bitmap;           // drawn as bitmaps
  QSize GraphPageSize;
  bool Landscape;
  int PixelsPerInch;     // of the device printed on; 0 for the virtual device
};

class ChartReportDemo : public TSDemoSalesReportTest {
 protected:
  void PreparePrefs(TSUserPrefs& APrefs) override {
    APrefs.SheetPrefs.SetProgramDefaults();
    APrefs.ChartReportPrefs.AssignDefaults();
  }
  void SetUp() override {
    TSDemoSalesReportTest::SetUp();
    InstallChartServices();
    samples::LoadChartFont();
  }
  void TearDown() override {
    TSDemoSalesReportTest::TearDown();
    UninstallChartServices();
  }

  // The sales of 2011 by region and province, for the year or month by month, shown as a
  // chart of AKind with every data series in AStyle, as a sheet view first shows it; the
  // chart's report.
  TSChartReport* ChartReport(const TSChartReportDemoCase& ACase) {
    // Each case runs on a document of its own.
    File.reset();
    Demo.Close();
    TSResponseSheet* sheet = SalesSheet([&](TSRequest& ARequest, TSLibrary& ALibrary) {
      ARequest.LevelEntities.Clear();
      for (const char16_t* code : {u"REGIONE", u"PROVINCIA"})
        ARequest.LevelEntities.Add(ALibrary.Dimensions.FindByCode(QString::fromUtf16(code)));
      if (!ACase.Monthly)
        ARequest.IntervalPeriod = static_cast<TSPeriod*>(ALibrary.Periods.FindByCode(u"ANNO"_s));
    });
    if (!sheet) return nullptr;
    sheet->AcquireSheetLook(true);
    sheet->LinkDisplays();
    sheet->RefreshLevels(true);
    auto& chart = *static_cast<TSChart*>(sheet->AcquireChart());
    chart.AcquireChartFormat(true)->ChartKind = ACase.Kind;
    chart.AcquireChartLayout(true);
    TSChartLook& look = *chart.AcquireChartLook(true);
    if (look.ChartStyle.ColorPalette.Colors.isEmpty())
      look.ChartStyle.ColorPalette.Colors = {0xC47244, 0x317DED, 0xA5A5A5, 0x00C0FF, 0xD69B5B, 0x47AD70};
    // Translucent walls cannot be a vector drawing.
    if (ACase.Bitmap)
      for (TSWallStyle& wall : look.ChartStyle.WallStyles) wall.Transparency = 50;
    chart.ChartLayout->InitChartLayoutBuffers(int(sheet->Layers.size()));
    sheet->SheetModes.Include(TSSheetMode::smChart);
    for (const auto& section : sheet->DataBand->Sections)
      for (const auto& slice : section->Slices)
        for (const auto& series : slice->Serieses)
          if (series->Kind == TSSeriesKind::skData) {
            TSSeriesOption* option = AcquireSeriesOption(*series);
            option->ChartSeriesStyle = ACase.Style;
            option->SetVisible(true);
          }
    // Built afresh, as a view does once the series shown change.
    chart.Close();
    chart.Open();
    auto* report = static_cast<TSChartReport*>(SheetReportServices()->AcquireChartReport(*sheet));
    if (!report) return nullptr;
    report->AcquireObjects();
    report->AcquirePrintoutPrefs(true).Options.Include(TSPrintoutPrefsOption::ppoPrintHigherLevels);
    // Without a title every page's cells start at the print area's top.
    report->SheetPrintoutFormat->Options.Exclude(TSSheetPrintoutFormatOption::spfoPrintTitle);
    TSChartReportFormat& format = *report->ChartReportFormat;
    format.GraphPageSize = ACase.GraphPageSize;
    format.BitmapPrintQuality = 4;
    format.ChartLayout.Options.Include(TSChartLayoutOption::cloCustomChartPageSize);
    format.ChartLayout.ChartPageSize = ItemsPerGraph;
    format.ChartLayout.PiesPageSize = QSize(2, 2);
    return report;
  }

  // The report laid out on the device and every page drawn on a PDF at the device's
  // resolution, as the print job draws it.
  QString PrintToPdf(TSChartReport& AReport, TSPrintoutDevice& ADevice) {
    LinkReportToDocument(AReport, *File);
    AReport.PreparePrintArea(ADevice);
    AReport.Prepare(ADevice);
    TSChartPrintout& printout = AReport.ChartPrintout();
    PageCount = printout.Prepare() ? printout.PageCount() : -1;
    PrintedAsBitmap = printout.FPrintAsBitmap;
    CellsPerPage.clear();
    for (const auto& seed : printout.PrintoutSeeds)
      CellsPerPage << static_cast<const TSChartPrintoutSeed&>(*seed).GraphCount;
    PrintArea = QRect(printout.PrintArea.Left, printout.PrintArea.Top, printout.PrintArea.Width,
                      printout.PrintArea.Height);
    PixelsPerInch = ADevice.GetPixelsPerInchX();
    const QString path = Folder.filePath(u"grafici.pdf"_s);
    {
      QPdfWriter writer(path);
      writer.setResolution(PixelsPerInch);
      writer.setPageSize(QPageSize(QSizeF(ADevice.PaperWidth() * 72.0 / PixelsPerInch,
                                          ADevice.PaperHeight() * 72.0 / PixelsPerInch),
                                   QPageSize::Point, QString(), QPageSize::ExactMatch));
      writer.setPageMargins(QMarginsF());
      QPainter painter(&writer);
      printout.BeginDoc();
      for (int page = 0; page < PageCount; ++page) {
        if (page > 0) writer.newPage();
        printout.DrawPage(page, painter, nullptr, 1, 1);
      }
      printout.EndDoc();
    }
    AReport.Unprepare();
    return path;
  }

  // The graph cell of a page, in points: the print area split as GraphPageSize says.
  QRectF CellRect(const TSChartReportDemoCase& ACase, int ACell) const {
    const double points = 72.0 / PixelsPerInch;
    const double width = PrintArea.width() * points / ACase.GraphPageSize.width();
    const double height = PrintArea.height() * points / ACase.GraphPageSize.height();
    const int column = ACell % ACase.GraphPageSize.width();
    const int row = ACell / ACase.GraphPageSize.width();
    return QRectF(PrintArea.left() * points + column * width, PrintArea.top() * points + row * height, width, height);
  }

  static constexpr int ItemsPerGraph = 8;
  int PageCount = 0;
  bool PrintedAsBitmap = false;
  QList<int> CellsPerPage;
  QRect PrintArea;
  int PixelsPerInch = 0;
};

const TSChartReportDemoCase ChartReportDemoCases[] = {
    {"vertical bars", TSChartKind::ckVertical, TSChartSeriesStyle::cssBar, false, false, {2, 2}, true, 0},
    {"horizontal bars", TSChartKind::ckHorizontal, TSChartSeriesStyle::cssBar, false, false, {1, 2}, false, 0},
    // At the best bitmap quality a 300-dpi page still gets no finer images than its own.
    {"lines as bitmaps", TSChartKind::ckVertical, TSChartSeriesStyle::cssLine, false, true, {3, 1}, true, 300},
    {"monthly pies", TSChartKind::ckPies, TSChartSeriesStyle::cssPie, true, false, {2, 2}, true, 0},
};

// The cells a graph of AItems items takes: one per chart page of items (for pies, per two
// rows of two pies).
int ChartDemoGraphCells(const TSChartReportDemoCase& ACase, int AItems, int AItemsPerGraph) {
  if (ACase.Kind == TSChartKind::ckPies) return (12 + 3) / 4;
  return (AItems + AItemsPerGraph - 1) / AItemsPerGraph;
}

TEST_F(ChartReportDemo, EachChartKindPrintsItsGraphsCellByCell) {
  SKIP_WITHOUT_PDF_TOOLS();
  const QList<TSDemoRegion> regions = ReadDemoRegions(DemoDatabasePath(SQLiteHome().Demo()));
  ASSERT_EQ(regions.size(), 20);
  for (const TSChartReportDemoCase& c : ChartReportDemoCases) {
    SCOPED_TRACE(c.Name);
    TSChartReport* report = ChartReport(c);
    ASSERT_NE(report, nullptr) << FailureText();
    TestDevice printer(c.PixelsPerInch > 0 ? c.PixelsPerInch : TSVirtualDevice::PixelsPerInch);
    const QString path = PrintToPdf(*report, c.PixelsPerInch > 0 ? printer : static_cast<TSPrintoutDevice&>(GlobalVirtualDevice()));
    ASSERT_GT(PageCount, 0) << UI.DialogTexts().join(u'|').toStdString();
    EXPECT_EQ(PrintedAsBitmap, c.Bitmap);

    // The graph of the regions, then one of each region's provinces, each in as many cells
    // as its chart pages, every page but the last full.
    QList<int> cells{ChartDemoGraphCells(c, int(regions.size()), ItemsPerGraph)};
    for (const TSDemoRegion& region : regions) cells << ChartDemoGraphCells(c, int(region.Provinces.size()), ItemsPerGraph);
    const int perPage = c.GraphPageSize.width() * c.GraphPageSize.height();
    const int total = std::accumulate(cells.begin(), cells.end(), 0);
    EXPECT_EQ(PageCount, (total + perPage - 1) / perPage);
    for (int p = 0; p < CellsPerPage.size(); ++p)
      EXPECT_EQ(CellsPerPage[p], p + 1 < CellsPerPage.size() ? perPage : total - perPage * p) << "page " << p + 1;

    int exitCode = -1;
    PdfToolOutput(u"qpdf"_s, {u"--check"_s, path}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    const QList<TSPdfTextPage> pages = PdfTextPages(path);
    ASSERT_EQ(pages.size(), PageCount);
    const QSizeF a4 = c.Landscape ? QSizeF(841.9, 595.3) : QSizeF(595.3, 841.9);
    for (const TSPdfTextPage& page : pages) {
      EXPECT_NEAR(page.Size.width(), a4.width(), 1);
      EXPECT_NEAR(page.Size.height(), a4.height(), 1);
    }

    const QList<TSChartPdfImage> images = ChartPdfImages(path);
    if (c.Bitmap) {
      // One image a cell, no larger than the budget nor finer than the page.
      QMap<int, int> perPageImages;
      for (const TSChartPdfImage& image : images) {
        ++perPageImages[image.Page];
        EXPECT_LE(image.Pixels.width(), MaxBitmapRect.width());
        EXPECT_LE(image.Pixels.height(), MaxBitmapRect.height());
        EXPECT_LE(image.PixelsPerInch, PixelsPerInch + 1);  // pdfimages rounds
      }
      for (int p = 0; p < CellsPerPage.size(); ++p) EXPECT_EQ(perPageImages.value(p + 1), CellsPerPage[p]);
      continue;
    }
    EXPECT_TRUE(images.isEmpty());
    if (c.Kind == TSChartKind::ckPies) continue;

    // The regions' graph continues with the next items in the next cells: each cell shows
    // its own eight regions' labels as text, and none of the others.
    for (int cell = 0; cell < cells[0]; ++cell) {
      SCOPED_TRACE(cell);
      const QStringList words = pages[cell / perPage].WordsIn(CellRect(c, cell % perPage));
      for (int r = 0; r < regions.size(); ++r) {
        const bool own = r / ItemsPerGraph == cell;
        const bool shown = std::any_of(words.begin(), words.end(),
                                       [&](const QString& AWord) { return ChartDemoStartsName(AWord, regions[r].Name); });
        EXPECT_EQ(shown, own) << regions[r].Name.toStdString();
      }
    }
    // Each region's graph of provinces has the region's name above it.
    int cell = cells[0];
    for (int r = 0; r < regions.size(); ++r) {
      SCOPED_TRACE(regions[r].Name.toStdString());
      for (int k = 0; k < cells[r + 1]; ++k, ++cell) {
        const TSPdfTextPage& page = pages[cell / perPage];
        const QRectF box = CellRect(c, cell % perPage);
        double head = -1, labels = 1e9;
        for (const TSPdfTextWord& word : page.Words) {
          if (!box.contains(word.Box.center())) continue;
          if (ChartDemoStartsName(word.Text, regions[r].Name) && head < 0) head = word.Box.bottom();
          for (int i = k * ItemsPerGraph; i < qMin((k + 1) * ItemsPerGraph, int(regions[r].Provinces.size())); ++i)
            if (ChartDemoStartsName(word.Text, regions[r].Provinces[i])) labels = qMin(labels, word.Box.top());
        }
        EXPECT_GE(head, 0) << "no head block in cell " << cell;
        EXPECT_LT(head, labels) << "cell " << cell;
      }
    }
  }
}

}  // namespace
}  // namespace ulmaro::test
