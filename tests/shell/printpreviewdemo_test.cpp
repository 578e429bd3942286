// The print preview on a response sheet's report of a real request on the demo (sales by
// region, province and customer in 2011): the page shown at 100 % is the page the PDF
// holds, compared by pixels with poppler's rendering of the exported file; printed from
// the preview on a queue of the private print server, the job holds the options chosen in
// the print dialog and a PDF of the report laid out on the printer.
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/series.h"
#include "export/reportpdfexport.h"
#include "export/reporttasks.h"
#include "formats/exportprefs.h"
#include "formats/look.h"
#include "formats/mergetags.h"
#include "formats/paperprefs.h"
#include "formats/paperstyle.h"
#include "formats/patterndocument.h"
#include "formats/printerdevice.h"
#include "formats/printoutprefs.h"
#include "formats/printprefs.h"
#include "formats/seriesoption.h"
#include "formats/userprefs.h"
#include "foundation/datetime.h"
#include "foundation/mergetagitem.h"
#include "gui/smalldialogs.h"
#include "printing/chartreport.h"
#include "printing/gridreport.h"
#include "printing/printout.h"
#include "printing/sheetreportservices.h"
#include "query/band.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/section.h"
#include "query/series.h"
#include "query/sheetservices.h"
#include "query/slice.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "shell/customform.h"
#include "shell/printcommands.h"
#include "shell/printpreview.h"
#include "shell/printpreviewview.h"
#include "shell/printpropertiesform.h"
#include "shell/printpropertiesframe.h"
#include "shell/taskform.h"
#include "support/demohome.h"
#include "support/demosalesreport.h"
#include "support/noprinters.h"
#include "support/pdftools.h"
#include "support/printqueues.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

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

// The page's header and footer with their fields (title; date, page number, page count)
// between plain texts ("Pagina", "di"): the preview shows them as the PDF has them, every
// field in the size and on the baseline of the text around it. The preview's page is drawn
// as the preview draws it onto a PDF at the window's resolution, so that both are read
// alike, word by word, by pdftotext.
TEST_F(PrintPreviewDemo, HeaderAndFooterFieldsHaveTheSizeAndBaselineOfTheirTextInPreviewAndPdf) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  report->AcquirePrintoutPrefs(true).Options.Include(TSPrintoutPrefsOption::ppoPrintPaper);
  for (const TSPrintoutPrefsOption option : {TSPrintoutPrefsOption::ppoPrintCover, TSPrintoutPrefsOption::ppoPrintBanner})
    report->AcquirePrintoutPrefs(true).Options.Exclude(option);
  TSExportPrefs exportPrefs;
  ASSERT_TRUE(ExportReportToPDF(*File, *report, Folder.path(), u"vendite"_s, exportPrefs));

  const QString shown = Folder.filePath(u"anteprima.pdf"_s);
  int pageCount = 0;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto& preview = dynamic_cast<TfrmPrintPreview&>(AForm);
    TSPrintPreview& view = *preview.ppPrintPreview;
    pageCount = view.TotalPages();
    if (pageCount < 1) return;
    const int ppi = preview.logicalDpiX();
    QPdfWriter pdf(shown);
    pdf.setResolution(ppi);
    pdf.setPageSize(QPageSize(QSizeF(view.PaperWidth() * 72.0 / ppi, view.PaperHeight() * 72.0 / ppi), QPageSize::Point,
                              QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter(&pdf);
    view.OnDrawPage(1, painter);
  });
  {
    QWidget opener;
    TfrmPrintPreview preview;
    preview.Open(&opener, File.get(), report);
  }
  ASSERT_GT(pageCount, 1);
  const QList<TSPdfTextPage> exported = PdfTextPages(Folder.filePath(u"vendite.pdf"_s));
  const QList<TSPdfTextPage> previewed = PdfTextPages(shown);
  ASSERT_FALSE(exported.isEmpty());
  ASSERT_EQ(previewed.size(), 1);

  // The footer's words: "<date> Pagina 1 di <count>", the last line of the page.
  const QString count = QString::number(pageCount);
  const auto footerOf = [&](const TSPdfTextPage& APage) {
    QList<TSPdfTextWord> words;
    for (qsizetype i = 0; i + 3 < APage.Words.size(); ++i)
      if (APage.Words[i].Text == u"Pagina" && APage.Words[i + 1].Text == u"1" && APage.Words[i + 2].Text == u"di" &&
          APage.Words[i + 3].Text == count && i > 0)
        words = APage.Words.mid(i - 1, 5);
    return words;
  };
  const QList<TSPdfTextWord> printedFooter = footerOf(exported.first());
  const QList<TSPdfTextWord> shownFooter = footerOf(previewed.first());
  ASSERT_EQ(printedFooter.size(), 5) << "no footer in the PDF";
  ASSERT_EQ(shownFooter.size(), 5) << "no footer in the preview";
  const auto expectOneLine = [](const QList<TSPdfTextWord>& AWords, const char* AWhere) {
    // Words of one font and size on one baseline have the same box top and bottom.
    for (const TSPdfTextWord& word : AWords) {
      EXPECT_NEAR(word.Box.top(), AWords[1].Box.top(), 0.3) << AWhere << ": " << word.Text.toStdString();
      EXPECT_NEAR(word.Box.bottom(), AWords[1].Box.bottom(), 0.3) << AWhere << ": " << word.Text.toStdString();
    }
  };
  expectOneLine(printedFooter, "PDF");
  expectOneLine(shownFooter, "preview");
  // The preview shows each footer word where the PDF has it, in the same size; the header's
  // title too (the first words of the page).
  for (qsizetype i = 0; i < printedFooter.size(); ++i) {
    EXPECT_EQ(shownFooter[i].Text, printedFooter[i].Text);
    EXPECT_NEAR(shownFooter[i].Box.left(), printedFooter[i].Box.left(), 1) << printedFooter[i].Text.toStdString();
    EXPECT_NEAR(shownFooter[i].Box.top(), printedFooter[i].Box.top(), 1) << printedFooter[i].Text.toStdString();
    EXPECT_NEAR(shownFooter[i].Box.height(), printedFooter[i].Box.height(), 0.5) << printedFooter[i].Text.toStdString();
  }
  const TSPdfTextWord& printedTitle = exported.first().Words.first();
  const TSPdfTextWord& shownTitle = previewed.first().Words.first();
  EXPECT_EQ(shownTitle.Text, printedTitle.Text);
  EXPECT_NEAR(shownTitle.Box.left(), printedTitle.Box.left(), 1);
  EXPECT_NEAR(shownTitle.Box.top(), printedTitle.Box.top(), 1);
  EXPECT_NEAR(shownTitle.Box.height(), printedTitle.Box.height(), 0.5);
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


// The window that opened the preview: prints the report kind it is asked for, as the main
// window does.
class TSPrintingOpener : public QWidget {
 public:
  explicit TSPrintingOpener(TSCustomFormFile& AFile) : File(AFile) {}
  int Requests = 0;

 protected:
  void customEvent(QEvent* AEvent) override {
    if (AEvent->type() != PrintPrintoutEventType) return;
    ++Requests;
    PrintPrintout(File, static_cast<TSPrintPrintoutEvent*>(AEvent)->ReportKind);
  }

 private:
  TSCustomFormFile& File;
};

// The item of a print dialog list that carries AValue (a bin or quality code).
bool ChooseItemValue(QComboBox* ACombo, qint64 AValue) {
  for (int i = 0; i < ACombo->count(); ++i)
    if (ACombo->itemData(i).toLongLong() == AValue) {
      ACombo->setCurrentIndex(i);
      Q_EMIT ACombo->activated(i);
      return true;
    }
  return false;
}

class PrintPreviewOnAQueue : public TSDemoSalesReportTest {
 protected:
  void SetUp() override {
    ResetGlobalPrintoutDevices();
    InstallReportTasks();
    TSDemoSalesReportTest::SetUp();
  }
  void TearDown() override {
    SetDialogFormScript(nullptr);
    TSDemoSalesReportTest::TearDown();
    UninstallReportTasks();
    ResetGlobalPrintoutDevices();
  }
};

// Printed from the preview, the sheet goes to the queue as one held job with the paper,
// sides, resolution and tray chosen in the print dialog, and its document is a PDF of the
// report laid out on the printer: as many pages, of the printer's paper in the report's
// orientation, every word within its page, the first province first. A preview on the
// virtual device (1200 dpi, against the queue's 600) has its pages laid out again on the
// printer before they go.
TEST_F(PrintPreviewOnAQueue, TheJobHoldsTheDialogsOptionsAndThePrintersPages) {
  const QStringList queues = PrintServerQueues();
  if (!queues.contains(u"Ufficio"_s)) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "no print server (tests/servers/start)";
    GTEST_SKIP() << "no print server (tests/servers/start)";
  }
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  TSResponse& response = *File->GetQuery()->Response;
  response.CurrentResponseSheet = static_cast<TSResponseSheet*>(response.ResponseSheets[0]);
  // The document prints on the office queue (the server has no default printer).
  File->GetPrintPrefs(TSReportKind::rkResponseSheet).SetPrinterName(u"Ufficio"_s);
  TSPrinterDevice& printer = GlobalPrinterDevice();
  ASSERT_TRUE(printer.Printer.Select(u"Ufficio"_s));

  struct TSCase {
    const char* Name;
    bool VirtualPreview;
    TPrinterOrientation Orientation;
    int Bin;              // the Windows bin chosen
    const char* Source;   // the tray the job names
    qint64 Quality;       // the resolution chosen, (y << 16) | x
    const char* Resolution;
    const char* Sides;    // two-sided on the long edge of the sheet
  };
  const TSCase cases[] = {
      {"preview on the printer, portrait", false, TPrinterOrientation::poPortrait, 1, "top", (600 << 16) | 1200,
       "1200x600dpi", "two-sided-long-edge"},
      // The same printer and quality as the last print: only the preview's device differs.
      {"preview on the virtual device, landscape", true, TPrinterOrientation::poLandscape, 4, "manual",
       (600 << 16) | 1200, "1200x600dpi", "two-sided-short-edge"},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSPrintAreaPrefs& area = report->AcquirePrintAreaPrefs(true);
    area.Options.Exclude(TSPrintAreaPrefsOption::ppoAutoOrientation);
    area.Options.Set(TSPrintAreaPrefsOption::ppoUseVirtualDevice, c.VirtualPreview);
    area.PrinterOrientation = c.Orientation;

    int previewPages = 0;
    QStringList opened;
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      opened << QString::fromLatin1(AForm.metaObject()->className());
      if (auto* preview = dynamic_cast<TfrmPrintPreview*>(&AForm)) {
        previewPages = preview->ppPrintPreview->TotalPages();
        preview->mniReportPrint->trigger();
      } else if (auto* print = qobject_cast<TfrmPrintProperties*>(&AForm)) {
        TSPrintPropertiesFrame& frame = *print->framePrintProperties;
        frame.cmbPrinterName->setCurrentIndex(frame.cmbPrinterName->findText(u"Ufficio"_s));
        Q_EMIT frame.cmbPrinterName->activated(frame.cmbPrinterName->currentIndex());
        EXPECT_TRUE(ChooseItemValue(frame.cmbBin, c.Bin));
        EXPECT_TRUE(ChooseItemValue(frame.cmbPrintQuality, c.Quality));
        if (!frame.cbDuplex->isChecked()) frame.cbDuplex->click();
        if (frame.cbDuplexHorizontal->isChecked()) frame.cbDuplexHorizontal->click();
        print->pbOk->click();
      } else if (qobject_cast<TfrmTask*>(&AForm)) {
        // The progress window starts its task from its own event loop, which a script replaces.
        QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall);
      }
    });
    TSPrintingOpener opener(*File);
    const int before = NewestPrintJob(u"Ufficio"_s);
    TfrmPrintPreview preview;
    preview.Open(&opener, File.get(), report);
    ASSERT_GT(previewPages, 0);
    QCoreApplication::sendPostedEvents(&opener, PrintPrintoutEventType);
    SetDialogFormScript(nullptr);
    EXPECT_EQ(opener.Requests, 1);
    EXPECT_EQ(opened, (QStringList{u"TfrmPrintPreview"_s, u"TfrmPrintProperties"_s, u"TfrmTask"_s}));
    const int job = NewestPrintJob(u"Ufficio"_s);
    ASSERT_GT(job, before) << UI.DialogTexts().join(u'|').toStdString();

    const QMap<QString, QString> attributes = PrintJobAttributes(job);
    EXPECT_EQ(attributes.value(u"document-format"_s), u"application/pdf"_s);
    EXPECT_EQ(attributes.value(u"media"_s), u"iso_a4_210x297mm"_s);
    EXPECT_EQ(attributes.value(u"sides"_s), QString::fromLatin1(c.Sides));
    EXPECT_EQ(attributes.value(u"printer-resolution"_s), QString::fromLatin1(c.Resolution));
    const QString source = attributes.value(u"media-source"_s, attributes.value(u"media-col"_s));
    EXPECT_TRUE(source.contains(QString::fromLatin1(c.Source))) << source.toStdString();

    // The report laid out on the printer, as the print lays it out.
    LinkReportToDocument(*report, *File);
    report->PreparePrintArea(printer);
    report->Prepare(printer);
    ASSERT_TRUE(report->Printout().Prepare());
    const int printerPages = report->Printout().PageCount();
    report->Unprepare();
    if (!c.VirtualPreview) EXPECT_EQ(previewPages, printerPages);

    // The server keeps the job's document in its spool folder.
    const QString document =
        qEnvironmentVariable("ULMARO_SERVERS") + u"/cups/spool/d%1-001"_s.arg(job, 5, 10, QChar(u'0'));
    ASSERT_TRUE(QFile::exists(document)) << document.toStdString();
    int exitCode = -1;
    PdfToolOutput(u"qpdf"_s, {u"--check"_s, document}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    const QList<TSPdfTextPage> pages = PdfTextPages(document);
    ASSERT_EQ(pages.size(), printerPages);
    const QSizeF a4 = c.Orientation == TPrinterOrientation::poLandscape ? QSizeF(842, 595) : QSizeF(595, 842);
    QStringList firstPage;
    for (const TSPdfTextPage& page : pages) {
      EXPECT_NEAR(page.Size.width(), a4.width(), 1);
      EXPECT_NEAR(page.Size.height(), a4.height(), 1);
      EXPECT_FALSE(page.Words.isEmpty());
      for (const TSPdfTextWord& word : page.Words)
        EXPECT_TRUE(QRectF(QPointF(-1, -1), page.Size + QSizeF(2, 2)).contains(word.Box))
            << word.Text.toStdString() << " off its page";
      if (firstPage.isEmpty())
        for (const TSPdfTextWord& word : page.Words) firstPage << word.Text;
    }
    // The first region's first province (by name) opens the first page.
    EXPECT_TRUE(firstPage.contains(u"Chieti"_s)) << firstPage.join(u' ').left(300).toStdString();
  }
}

// What the preview shows at a place is printed at that place on the paper: the words of
// the first page that the queue receives stand where the preview's first page has them
// (that page drawn as the preview draws it onto a PDF of the paper's size), with margins
// of 0, 5 and 20 mm. The queue's paper has unprintable margins, from whose corner the
// printout places everything.
TEST_F(PrintPreviewOnAQueue, ThePrintedPageHasThePreviewsWordsWhereThePreviewShowsThem) {
  const QStringList queues = PrintServerQueues();
  if (!queues.contains(u"Ufficio"_s)) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "no print server (tests/servers/start)";
    GTEST_SKIP() << "no print server (tests/servers/start)";
  }
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  TSResponse& response = *File->GetQuery()->Response;
  response.CurrentResponseSheet = static_cast<TSResponseSheet*>(response.ResponseSheets[0]);
  File->GetPrintPrefs(TSReportKind::rkResponseSheet).SetPrinterName(u"Ufficio"_s);
  TSPrinterDevice& printer = GlobalPrinterDevice();
  ASSERT_TRUE(printer.Printer.Select(u"Ufficio"_s));
  // Only a queue with unprintable margins tells a shifted page from a right one.
  printer.LinkPrintAreaPrefs(&report->AcquirePrintAreaPrefs(true));
  ASSERT_GT(printer.GetHorizontalMargin() + printer.GetVerticalMargin(), 0);
  // The sheet's own pages only: the paper's date and time could differ between the two.
  for (const TSPrintoutPrefsOption option :
       {TSPrintoutPrefsOption::ppoPrintPaper, TSPrintoutPrefsOption::ppoPrintCover, TSPrintoutPrefsOption::ppoPrintBanner})
    report->AcquirePrintoutPrefs(true).Options.Exclude(option);

  for (const int margin : {0, 5, 20}) {
    SCOPED_TRACE(margin);
    TSPrintAreaPrefs& area = report->AcquirePrintAreaPrefs(true);
    area.Options.Exclude(TSPrintAreaPrefsOption::ppoAutoOrientation);
    area.Options.Exclude(TSPrintAreaPrefsOption::ppoUseVirtualDevice);
    area.PrinterOrientation = TPrinterOrientation::poPortrait;
    for (qint32* value : {&area.LeftMargin, &area.RightMargin, &area.HeaderMargin, &area.FooterMargin}) *value = margin;
    area.TopMargin = area.BottomMargin = 0;

    // The preview's first page, drawn onto a PDF of the paper at the window's resolution.
    const QString shown = Folder.filePath(u"anteprima%1.pdf"_s.arg(margin));
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      auto& preview = dynamic_cast<TfrmPrintPreview&>(AForm);
      TSPrintPreview& view = *preview.ppPrintPreview;
      if (view.TotalPages() < 1) return;
      const int ppi = preview.logicalDpiX();
      QPdfWriter pdf(shown);
      pdf.setResolution(ppi);
      pdf.setPageSize(QPageSize(QSizeF(view.PaperWidth() * 72.0 / ppi, view.PaperHeight() * 72.0 / ppi), QPageSize::Point,
                                QString(), QPageSize::ExactMatch));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
      QPainter painter(&pdf);
      view.OnDrawPage(1, painter);
    });
    {
      QWidget opener;
      TfrmPrintPreview preview;
      preview.Open(&opener, File.get(), report);
    }
    ASSERT_TRUE(QFile::exists(shown));

    // The same report printed on the queue.
    SetDialogFormScript([](TfrmDialogForm& AForm) {
      if (qobject_cast<TfrmTask*>(&AForm)) QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall);
    });
    const int before = NewestPrintJob(u"Ufficio"_s);
    EXPECT_TRUE(PrintPrintout(*File, TSReportKind::rkResponseSheet)) << UI.DialogTexts().join(u'|').toStdString();
    SetDialogFormScript(nullptr);
    const int job = NewestPrintJob(u"Ufficio"_s);
    ASSERT_GT(job, before) << UI.DialogTexts().join(u'|').toStdString();
    const QString document =
        qEnvironmentVariable("ULMARO_SERVERS") + u"/cups/spool/d%1-001"_s.arg(job, 5, 10, QChar(u'0'));
    ASSERT_TRUE(QFile::exists(document)) << document.toStdString();

    const QList<TSPdfTextPage> printed = PdfTextPages(document);
    const QList<TSPdfTextPage> previewed = PdfTextPages(shown);
    ASSERT_FALSE(printed.isEmpty());
    ASSERT_EQ(previewed.size(), 1);
    const TSPdfTextPage& paper = printed.first();
    const TSPdfTextPage& page = previewed.first();
    EXPECT_NEAR(paper.Size.width(), page.Size.width(), 1);
    EXPECT_NEAR(paper.Size.height(), page.Size.height(), 1);
    ASSERT_GT(page.Words.size(), 10);
    ASSERT_EQ(paper.Words.size(), page.Words.size());
    // The first word stands no nearer to the paper's edges than the margin asked.
    EXPECT_GE(paper.Words.first().Box.left(), margin * 72 / 25.4 - 1);
    EXPECT_GE(paper.Words.first().Box.top(), margin * 72 / 25.4 - 1);
    for (qsizetype i = 0; i < page.Words.size(); ++i) {
      const TSPdfTextWord& word = paper.Words[i];
      const TSPdfTextWord& expected = page.Words[i];
      ASSERT_EQ(word.Text, expected.Text) << i;
      EXPECT_NEAR(word.Box.left(), expected.Box.left(), 1) << word.Text.toStdString();
      EXPECT_NEAR(word.Box.top(), expected.Box.top(), 1) << word.Text.toStdString();
    }
  }
}

// A paper pattern of one line: a caption, then a field, in Arial as the pattern editor sets it.
QByteArray FieldPattern(const QString& ACaption, TSMergeTagKind AKind) {
  QTextCharFormat text;
  text.setFontFamilies({u"Arial"_s});
  text.setFontPointSize(9);
  TSPatternDocument document;
  QTextCursor cursor(&document);
  cursor.insertText(ACaption + u' ', text);
  cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                    MakeMergeTagFormat(text, MergeTagKindVisibleText(AKind), EnumName(AKind)));
  return WritePatternDocument(document);
}

// The report's paper: "Data <date>" as its header, "Ora <time>" as its footer, printed on
// every page; no cover and no banner.
void SetDateTimePaper(TSReport& AReport) {
  AReport.AcquireObjects();
  AReport.PaperPrefs->Clear();
  TSPaperStyle& style = AReport.PaperPrefs->OwnPaperStyle();
  style.HeaderPattern.DataStream = FieldPattern(u"Data"_s, TSMergeTagKind::mtkDate);
  style.FooterPattern.DataStream = FieldPattern(u"Ora"_s, TSMergeTagKind::mtkTime);
  TSPrintoutPrefsOptions& options = AReport.AcquirePrintoutPrefs(true).Options;
  options.Include(TSPrintoutPrefsOption::ppoPrintPaper);
  options.Exclude(TSPrintoutPrefsOption::ppoPrintCover);
  options.Exclude(TSPrintoutPrefsOption::ppoPrintBanner);
}

// The word that follows ACaption on a page; empty when there is none.
QString WordAfter(const TSPdfTextPage& APage, const QString& ACaption) {
  for (qsizetype i = 0; i + 1 < APage.Words.size(); ++i)
    if (APage.Words[i].Text == ACaption) return APage.Words[i + 1].Text;
  return {};
}

// The sheet shown as a bar chart of its data series, as the chart view first shows it; the
// chart's report.
TSReport* SheetChartReport(TSResponseSheet& ASheet) {
  ASheet.AcquireSheetLook(true);
  ASheet.LinkDisplays();
  ASheet.RefreshLevels(true);
  auto& chart = *static_cast<TSChart*>(ASheet.AcquireChart());
  chart.AcquireChartFormat(true);
  chart.AcquireChartLayout(true)->InitChartLayoutBuffers(int(ASheet.Layers.size()));
  chart.AcquireChartLook(true);
  ASheet.SheetModes.Include(TSSheetMode::smChart);
  for (const auto& section : ASheet.DataBand->Sections)
    for (const auto& slice : section->Slices)
      for (const auto& series : slice->Serieses)
        if (series->Kind == TSSeriesKind::skData) AcquireSeriesOption(*series)->SetVisible(true);
  chart.Close();
  chart.Open();
  return SheetReportServices()->AcquireChartReport(ASheet);
}

// Printed from the preview on a queue, the sheet's and the chart's pages hold the paper's
// date and time: every page the queue receives has, after the header's "Data" and the
// footer's "Ora", the date and time the preview's page shows.
TEST_F(PrintPreviewOnAQueue, ThePrintedPagesHaveThePreviewsDateAndTime) {
  const QStringList queues = PrintServerQueues();
  if (!queues.contains(u"Ufficio"_s)) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "no print server (tests/servers/start)";
    GTEST_SKIP() << "no print server (tests/servers/start)";
  }
  SKIP_WITHOUT_PDF_TOOLS();
  InstallChartServices();
  const auto uninstall = qScopeGuard([] { UninstallChartServices(); });
  TSResponseSheetReport* sheetReport = SalesReport();
  ASSERT_NE(sheetReport, nullptr) << FailureText();
  TSResponse& response = *File->GetQuery()->Response;
  response.CurrentResponseSheet = Sheet;
  TSReport* chartReport = SheetChartReport(*Sheet);
  ASSERT_NE(chartReport, nullptr);
  TSPrinterDevice& printer = GlobalPrinterDevice();
  ASSERT_TRUE(printer.Printer.Select(u"Ufficio"_s));

  struct TSCase {
    const char* Name;
    TSReport* Report;
  };
  const TSCase cases[] = {{"sheet", sheetReport}, {"chart", chartReport}};
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSReportKind kind = c.Report->Kind();
    File->GetPrintPrefs(kind).SetPrinterName(u"Ufficio"_s);
    SetDateTimePaper(*c.Report);
    // Previewed on the printer itself, as on a machine with queues.
    c.Report->AcquirePrintAreaPrefs(true).Options.Exclude(TSPrintAreaPrefsOption::ppoUseVirtualDevice);

    const QString shown = Folder.filePath(u"anteprima-%1.pdf"_s.arg(QLatin1String(c.Name)));
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      if (auto* preview = dynamic_cast<TfrmPrintPreview*>(&AForm)) {
        TSPrintPreview& view = *preview->ppPrintPreview;
        if (view.TotalPages() < 1) return;
        {
          const int ppi = preview->logicalDpiX();
          QPdfWriter pdf(shown);
          pdf.setResolution(ppi);
          pdf.setPageSize(QPageSize(QSizeF(view.PaperWidth() * 72.0 / ppi, view.PaperHeight() * 72.0 / ppi),
                                    QPageSize::Point, QString(), QPageSize::ExactMatch));
          pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
          QPainter painter(&pdf);
          view.OnDrawPage(1, painter);
        }
        (kind == TSReportKind::rkChart ? preview->mniChartReportPrint : preview->mniReportPrint)->trigger();
      } else if (auto* print = qobject_cast<TfrmPrintProperties*>(&AForm)) {
        print->pbOk->click();
      } else if (qobject_cast<TfrmTask*>(&AForm)) {
        QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall);
      }
    });
    TSPrintingOpener opener(*File);
    const int before = NewestPrintJob(u"Ufficio"_s);
    {
      TfrmPrintPreview preview;
      preview.Open(&opener, File.get(), c.Report);
    }
    QCoreApplication::sendPostedEvents(&opener, PrintPrintoutEventType);
    SetDialogFormScript(nullptr);
    ASSERT_EQ(opener.Requests, 1);
    const int job = NewestPrintJob(u"Ufficio"_s);
    ASSERT_GT(job, before) << UI.DialogTexts().join(u'|').toStdString();

    const QList<TSPdfTextPage> previewed = PdfTextPages(shown);
    ASSERT_EQ(previewed.size(), 1);
    const QString date = WordAfter(previewed.first(), u"Data"_s);
    const QString time = WordAfter(previewed.first(), u"Ora"_s);
    EXPECT_TRUE(QRegularExpression(u"^\\d{2}/\\d{2}/\\d{4}$"_s).match(date).hasMatch()) << date.toStdString();
    EXPECT_TRUE(QRegularExpression(u"^\\d{1,2}[:.]\\d{2}$"_s).match(time).hasMatch()) << time.toStdString();

    const QString document =
        qEnvironmentVariable("ULMARO_SERVERS") + u"/cups/spool/d%1-001"_s.arg(job, 5, 10, QChar(u'0'));
    const QList<TSPdfTextPage> printed = PdfTextPages(document);
    ASSERT_FALSE(printed.isEmpty()) << document.toStdString();
    for (qsizetype page = 0; page < printed.size(); ++page) {
      EXPECT_EQ(WordAfter(printed[page], u"Data"_s), date) << "page " << page + 1;
      EXPECT_EQ(WordAfter(printed[page], u"Ora"_s), time) << "page " << page + 1;
    }
  }
}

// Without a printer, Stampa in the preview saves the pages it shows as a PDF: with the
// paper's date and time that the preview's page shows.
TEST_F(PrintPreviewDemo, ThePdfSavedFromThePreviewHasItsDateAndTime) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  SetDateTimePaper(*report);
  TSApplicationPrintPreviewShell shell;
  SetPrintPreviewShell(&shell);
  SetSaveDialogHandler([&](QString& AName, const QString&, const QString&, const QString&) {
    AName = Folder.filePath(u"stampa.pdf"_s);
    return true;
  });
  SetReportPDFExporter([](TSCustomFormFile& AFile, TSReport& AReport, const QString& AFolder, const QString& AName) {
    TSExportPrefs prefs;
    return ExportReportToPDF(AFile, AReport, AFolder, AName, prefs);
  });
  const auto restore = qScopeGuard([] {
    SetReportPDFExporter(nullptr);
    SetSaveDialogHandler(nullptr);
    SetPrintPreviewShell(nullptr);
  });
  const QString shown = Folder.filePath(u"anteprima.pdf"_s);
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto& preview = dynamic_cast<TfrmPrintPreview&>(AForm);
    TSPrintPreview& view = *preview.ppPrintPreview;
    if (view.TotalPages() < 1) return;
    {
      const int ppi = preview.logicalDpiX();
      QPdfWriter pdf(shown);
      pdf.setResolution(ppi);
      pdf.setPageSize(QPageSize(QSizeF(view.PaperWidth() * 72.0 / ppi, view.PaperHeight() * 72.0 / ppi),
                                QPageSize::Point, QString(), QPageSize::ExactMatch));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
      QPainter painter(&pdf);
      view.OnDrawPage(1, painter);
    }
    preview.mniReportPrint->trigger();
  });
  {
    QWidget opener;
    TfrmPrintPreview preview;
    preview.Open(&opener, File.get(), report);
  }
  const QList<TSPdfTextPage> previewed = PdfTextPages(shown);
  ASSERT_EQ(previewed.size(), 1);
  const QString date = WordAfter(previewed.first(), u"Data"_s);
  const QString time = WordAfter(previewed.first(), u"Ora"_s);
  EXPECT_TRUE(QRegularExpression(u"^\\d{2}/\\d{2}/\\d{4}$"_s).match(date).hasMatch()) << date.toStdString();
  EXPECT_TRUE(QRegularExpression(u"^\\d{1,2}[:.]\\d{2}$"_s).match(time).hasMatch()) << time.toStdString();
  const QList<TSPdfTextPage> saved = PdfTextPages(Folder.filePath(u"stampa.pdf"_s));
  ASSERT_GT(saved.size(), 1) << UI.DialogTexts().join(u'|').toStdString();
  for (qsizetype page = 0; page < saved.size(); ++page) {
    EXPECT_EQ(WordAfter(saved[page], u"Data"_s), date) << "page " << page + 1;
    EXPECT_EQ(WordAfter(saved[page], u"Ora"_s), time) << "page " << page + 1;
  }
}

}  // namespace
}  // namespace ulmaro::test
