// The print preview on a response sheet's report of a real request on the demo (sales by
// region, province and customer in 2011): the page shown at 100 % is the page the PDF
// holds, compared by pixels with poppler's rendering of the exported file.
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "export/reportpdfexport.h"
#include "formats/exportprefs.h"
#include "formats/printerdevice.h"
#include "formats/userprefs.h"
#include "foundation/datetime.h"
#include "gui/smalldialogs.h"
#include "printing/gridreport.h"
#include "printing/printout.h"
#include "printing/sheetreportservices.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/sheetservices.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "shell/customform.h"
#include "shell/printcommands.h"
#include "shell/printpreview.h"
#include "shell/printpreviewview.h"
#include "support/demohome.h"
#include "support/demosalesreport.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// No printer: the preview lays out on the virtual device, as the PDF export does.
class TSNoPrinters : public TSPrinterQuery {
 public:
  QStringList PrinterNames() const override { return {}; }
  QString DefaultPrinterName() const override { return {}; }
  std::optional<TSPrinterDescription> Describe(const QString&) const override { return std::nullopt; }
  QMarginsF MinimumMargins(const QString&, int, bool) const override { return {}; }
};

// Mean darkness of each 8 × 8 block of a grey image.
std::vector<int> BlockDarkness(const QImage& AImage, int AWidth, int AHeight) {
  const QImage grey = AImage.convertToFormat(QImage::Format_Grayscale8);
  std::vector<int> blocks;
  for (int by = 0; by + 8 <= AHeight; by += 8)
    for (int bx = 0; bx + 8 <= AWidth; bx += 8) {
      int sum = 0;
      for (int y = by; y < by + 8; ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = bx; x < bx + 8; ++x) sum += 255 - line[x];
      }
      blocks.push_back(sum / 64);
    }
  return blocks;
}

struct TSImageDifference {
  double Mean = 0;
  int Max = 0;
  int InkedBlocks = 0;
};

TSImageDifference CompareImages(const QImage& AOne, const QImage& AOther) {
  const int width = std::min(AOne.width(), AOther.width());
  const int height = std::min(AOne.height(), AOther.height());
  const std::vector<int> one = BlockDarkness(AOne, width, height);
  const std::vector<int> other = BlockDarkness(AOther, width, height);
  TSImageDifference result;
  long total = 0;
  for (std::size_t i = 0; i < one.size(); ++i) {
    const int difference = std::abs(one[i] - other[i]);
    total += difference;
    result.Max = std::max(result.Max, difference);
    if (one[i] > 8) ++result.InkedBlocks;
  }
  result.Mean = one.empty() ? 0 : double(total) / double(one.size());
  return result;
}

class PrintPreviewDemo : public TSDemoSalesReportTest {
 protected:
  void SetUp() override {
    SetPrinterQuery(&Printers);
    ResetGlobalPrintoutDevices();
    TSDemoSalesReportTest::SetUp();
  }
  void TearDown() override {
    SetDialogFormScript(nullptr);
    TSDemoSalesReportTest::TearDown();
    SetPrinterQuery(nullptr);
    ResetGlobalPrintoutDevices();
  }

  TSNoPrinters Printers;
};

TEST_F(PrintPreviewDemo, PageAtFullSizeIsThePdfPage) {
  if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "poppler-utils is missing";
    GTEST_SKIP() << "pdftoppm is not installed";
  }
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  TSExportPrefs exportPrefs;
  ASSERT_TRUE(ExportReportToPDF(*File, *report, Folder.path(), u"vendite"_s, exportPrefs));

  QList<QImage> shown;
  int pageCount = 0;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto& preview = dynamic_cast<TfrmPrintPreview&>(AForm);
    pageCount = preview.ppPrintPreview->TotalPages();
    preview.ppPrintPreview->SetZoom(100);
    for (int page : {1, 2}) {
      preview.GotoPage(page);
      shown << preview.ppPrintPreview->PageImage().copy();
    }
  });
  QWidget opener;
  TfrmPrintPreview preview;
  preview.Open(&opener, File.get(), report);
  ASSERT_GT(pageCount, 1);
  ASSERT_EQ(shown.size(), 2);

  // Poppler's rendering of the PDF's first page at the window's resolution, in grey.
  const int ppi = preview.logicalDpiX();
  QProcess process;
  process.start(u"pdftoppm"_s, {u"-gray"_s, u"-r"_s, QString::number(ppi), u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-png"_s,
                                Folder.filePath(u"vendite.pdf"_s), Folder.filePath(u"pagina"_s)});
  ASSERT_TRUE(process.waitForFinished(60000));
  QImage printed(Folder.filePath(u"pagina-1.png"_s));
  if (printed.isNull()) printed.load(Folder.filePath(u"pagina-01.png"_s));
  ASSERT_FALSE(printed.isNull());
  EXPECT_NEAR(printed.width(), shown[0].width(), 2);
  EXPECT_NEAR(printed.height(), shown[0].height(), 2);

  const TSImageDifference same = CompareImages(shown[0], printed);
  EXPECT_GT(same.InkedBlocks, 100);
  // The two rasterisers smooth glyph edges differently: a page full of amounts differs
  // by about two levels a block on average, while another page differs by far more.
  EXPECT_LT(same.Mean, 3.0);
  EXPECT_LT(same.Max, 64);
  // The measure tells pages apart: the second page is not the first.
  const TSImageDifference other = CompareImages(shown[1], printed);
  EXPECT_GT(other.Max, same.Max);
  EXPECT_GT(other.Mean, same.Mean);
}


TEST_F(PrintPreviewDemo, WithoutAPrinterThePrintCommandSavesAPdfThatQpdfAccepts) {
  if (QStandardPaths::findExecutable(u"qpdf"_s).isEmpty()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "qpdf is missing";
    GTEST_SKIP() << "qpdf is not installed";
  }
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  // The sheet shown is the document's current one, whose report the command prints.
  TSResponse& response = *File->GetQuery()->Response;
  response.CurrentResponseSheet = static_cast<TSResponseSheet*>(response.ResponseSheets[0]);
  ASSERT_EQ(File->GetCurrentReport(TSReportKind::rkResponseSheet), report);
  QString proposed;
  SetSaveDialogHandler([&](QString& AName, const QString&, const QString&, const QString&) {
    proposed = AName;
    AName = Folder.filePath(u"stampa.pdf"_s);
    return true;
  });
  SetReportPDFExporter([](TSCustomFormFile& AFile, TSReport& AReport, const QString& AFolder, const QString& AName) {
    TSExportPrefs prefs;
    return ExportReportToPDF(AFile, AReport, AFolder, AName, prefs);
  });
  PrintPrintoutWithDialog(*File, TSReportKind::rkResponseSheet);
  SetReportPDFExporter(nullptr);
  SetSaveDialogHandler(nullptr);
  EXPECT_EQ(proposed, report->Title());
  QProcess check;
  check.start(u"qpdf"_s, {u"--check"_s, Folder.filePath(u"stampa.pdf"_s)});
  ASSERT_TRUE(check.waitForFinished(60000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

}  // namespace
}  // namespace ulmaro::test
