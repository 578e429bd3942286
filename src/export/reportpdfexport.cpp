// The PDF export of a report.
#include "export/reportpdfexport.h"

#include <QScopeGuard>

#include "export/exportfile.h"
#include "formats/exportprefs.h"
#include "formats/printoutdevice.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "printing/printout.h"
#include "printing/report.h"
#include "printing/sheetreportservices.h"
#include "query/task.h"

// Lays a report out on the virtual device, draws its pages into a PDF in memory and writes the
// finished bytes to a file. ExportReportToPDF drives it all: it prepares the report, draws each
// page between BeginDoc and EndDoc, and passes the result through FinishPdfDocument to
// WriteExportFile. The document information is built once, so the drawing and the finishing share
// one PDF/A choice.
TSPdfDocumentInfo CreatePDFDocumentInfo(const TSExportPrefs& APrefs) {
  const TSPDFExportFormat& format = APrefs.PDFExportFormat;
  TSPdfDocumentInfo info;
  info.Title = format.Title;
  info.Author = format.Author;
  info.Subject = format.Subject;
  info.Keywords = format.Keywords;
  info.Creator = Product().ProductName;
  info.Producer = Product().CompanyName;
  // Whole seconds: both the information dictionary and the packet hold no more.
  const QDateTime now = QDateTime::currentDateTime();
  info.Created = now.addMSecs(-now.time().msec());
  info.PdfA = format.PDFFormat == TSPDFFormat::pfPDFA;
  return info;
}

bool PrepareReportForExport(const TSCustomFormFile& AFile, TSReport& AReport) {
  try {
    LinkReportToDocument(AReport, AFile);
    TSVirtualDevice& device = GlobalVirtualDevice();
    AReport.PreparePrintArea(device);
    AReport.Prepare(device);
    return AReport.Printout().Prepare();
  } catch (const std::exception&) {
    return false;
  }
}

bool ExportReportToPDF(const TSCustomFormFile& AFile, TSReport& AReport, const QString& AFolder,
                       const QString& AFileName, TSExportPrefs& APrefs) {
  BeginTaskProgress(0, 0, 6549, 0);
  const auto endProgress = qScopeGuard([] { EndTaskProgress(); });
  try {
    // Set before the preparation, so a report that was only partly prepared is unprepared too.
    const auto unprepare = qScopeGuard([&AReport] { AReport.Unprepare(); });
    if (!PrepareReportForExport(AFile, AReport)) throw EAbort();
    NotifyStatus(6574);
    TSPrintout& printout = AReport.Printout();
    const TSVirtualDevice& device = GlobalVirtualDevice();
    const int pages = printout.PageCount();
    // A twentieth of the pages, rounded down, stands for finishing and writing: 100 pages give a
    // maximum of 105, and fewer than 20 add nothing.
    const int extra = pages / 20;
    UpdateTaskProgressMax(pages + extra, pages);
    const TSPdfDocumentInfo info = CreatePDFDocumentInfo(APrefs);
    // Every font mode gives embedded subsets: the only fonts the writer makes, and the only
    // ones a PDF/A document may hold.
    TSPdfPages document(device.GetPixelsPerInchX(), device.PaperWidth(), device.PaperHeight(), info.PdfA);
    {
      // The block ends the printout's document as soon as the last page is drawn, before Finish
      // takes the bytes.
      printout.BeginDoc();
      const auto endDoc = qScopeGuard([&printout] { printout.EndDoc(); });
      for (int page = 0; page < pages; ++page) {
        printout.DrawPage(page, document.NewPage(), nullptr, 1.0, 1.0);
        IncTaskProgress(1);
      }
    }
    QString error;
    // The page count goes along so that the blank page of an empty printout is removed.
    const QByteArray finished = FinishPdfDocument(document.Finish(), info, pages, &error);
    if (finished.isEmpty()) {
      NotifyEvent(9916, {error});
      return false;
    }
    IncTaskProgress(extra);
    return WriteExportFile(finished, AFolder, AFileName, APrefs.Password, TSExportKind::ekPDF, APrefs);
  } catch (const std::exception& exception) {
    NotifyException(exception);
    return false;
  }
}
