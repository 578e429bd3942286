// The report print task.
#include "export/reportprint.h"

#include <QFile>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTransform>

#include <limits>

#include "export/pdfdocument.h"
#include "formats/printprefs.h"
#include "foundation/messages.h"
#include "printing/printout.h"
#include "printing/report.h"
#include "query/task.h"

TSPrintCopies PlanPrintCopies(int ACopies, bool ACollate, TSPrinterCapabilities ACapabilities, int AFirstPageIndex,
                              int ALastPageIndex) {
  TSPrintCopies result;
  if (ACopies >= 2) {
    const bool collateByLoop = ACollate && !ACapabilities.Contains(TSPrinterCapability::pcCollation);
    result.CopiesPerPage = ACopies;
    if (ACapabilities.Contains(TSPrinterCapability::pcCopies)) {
      if (collateByLoop) {
        result.DriverCopies = 1;
      } else {
        // The driver makes the copies itself.
        result.CopiesPerPage = 1;
        result.DriverCopies = ACopies;
        result.DriverCollate = ACollate;
      }
    }
    if (collateByLoop) {
      result.Passes = result.CopiesPerPage;
      result.CopiesPerPage = 1;
    }
  }
  // A range that ends before it starts sends nothing.
  const qint64 pages = qMax<qint64>(0, qint64(ALastPageIndex) - AFirstPageIndex + 1);
  result.TotalSheets = int(qMin<qint64>(pages * result.Passes * result.CopiesPerPage, std::numeric_limits<int>::max()));
  return result;
}

QList<int> PrintSheetOrder(const TSPrintCopies& ACopies, int AFirstPageIndex, int ALastPageIndex) {
  QList<int> result;
  for (int pass = 0; pass < ACopies.Passes; ++pass)
    for (int page = AFirstPageIndex; page <= ALastPageIndex; ++page)
      for (int copy = 0; copy < ACopies.CopiesPerPage; ++copy) result.append(page);
  return result;
}

namespace {

// No printer chosen and the system has no default one.
constexpr int NoPrinterEventId = 9939;
// The chosen queue takes no jobs now (stopped or rejecting), with the server's reason, or
// without one when the server gives none.
constexpr int QueueRefusesEventId = 9940;
constexpr int QueueRefusesWithoutReasonEventId = 9920;

class TSQueuePrintJob : public TSPrintJob {
 public:
  explicit TSQueuePrintJob(const TSPrinterDevice& ADevice) : FDevice(ADevice) {}

  bool Begin(const QString& ATitle, const TSPrintCopies& ACopies) override {
    if (!FDevice.Printer.CanPrint()) {
      const QString name = FDevice.Printer.PrinterName();
      const QString reason = FDevice.Printer.Description().StateMessage;
      if (name.isEmpty())
        NotifyEvent(NoPrinterEventId);
      else if (reason.isEmpty())
        NotifyEvent(QueueRefusesWithoutReasonEventId, {name});
      else
        NotifyEvent(QueueRefusesEventId, {name, reason});
      return false;
    }
    FTitle = ATitle;
    FDeviceMode = FDevice.Printer.DeviceMode;
    FDeviceMode.dmCopies = qint16(qBound(1, ACopies.DriverCopies, int(std::numeric_limits<qint16>::max())));
    FDeviceMode.dmCollate = ACopies.DriverCollate ? 1 : 0;
    const int resolution = FDevice.GetPixelsPerInchX();
    FPages = std::make_unique<TSPdfPages>(resolution, FDevice.PaperWidth(), FDevice.PaperHeight(), false);
    return true;
  }

  // The job's page is the whole sheet, while the printout places everything from the
  // printable corner of the device (as the preview shows it): each page is shifted by the
  // device's unprintable margins, so that it lands on the paper where the preview shows it.
  QPainter& NextPage() override {
    QPainter& page = FPages->NewPage();
    page.setTransform(QTransform::fromTranslate(FDevice.GetHorizontalMargin(), FDevice.GetVerticalMargin()));
    return page;
  }

  bool End() override {
    if (!FPages) return false;
    const int pageCount = FPages->PageCount();
    const QByteArray document = FPages->Finish();
    FPages.reset();
    // A job without sheets is not sent: the queue would print a blank page.
    if (pageCount == 0) return true;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("job.pdf"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(document) != document.size()) {
      NotifyEvent(9917, {FDevice.Printer.PrinterName(), file.errorString()});
      return false;
    }
    file.close();
    const TSCupsOptions options = CupsOptionsOf(FDevice.Printer.Description(), FDeviceMode);
    int jobId = 0;
    QString error;
    if (!SubmitPdfJob(FDevice.Printer.PrinterName(), path, FTitle, options, &jobId, &error)) {
      NotifyEvent(9917, {FDevice.Printer.PrinterName(), error});
      return false;
    }
    return true;
  }

  void Abort() override { FPages.reset(); }

 private:
  const TSPrinterDevice& FDevice;
  QString FTitle;
  TSDeviceMode FDeviceMode;
  std::unique_ptr<TSPdfPages> FPages;
};

}  // namespace

std::unique_ptr<TSPrintJob> CreateQueuePrintJob(const TSPrinterDevice& ADevice) {
  return std::make_unique<TSQueuePrintJob>(ADevice);
}

bool PrintReportPages(TSTaskInputs& AInputs, TSPrintJob& AJob, TSPrinterCapabilities ACapabilities) {
  Q_ASSERT(AInputs.Report);  // the report's print fills the inputs before it opens the task
  TSReport& report = *AInputs.Report;
  TSPrintout& printout = report.Printout();
  const TSPrintPrefs* prefs = report.PrintPrefs();
  const bool collate = prefs && prefs->Options.Contains(TSPrintPrefsOption::ppoCollate);
  const TSPrintCopies copies =
      PlanPrintCopies(AInputs.Copies, collate, ACapabilities, AInputs.FirstPageIndex, AInputs.LastPageIndex);

  // A range that ends before it starts starts no job and prints nothing.
  if (copies.TotalSheets == 0) return false;
  BeginTaskProgress(0, copies.TotalSheets, 6550, copies.TotalSheets);
  const auto endProgress = qScopeGuard([] { EndTaskProgress(); });
  printout.BeginDoc();
  const auto endDoc = qScopeGuard([&printout] { printout.EndDoc(); });
  if (!AJob.Begin(report.Title(), copies)) throw EAbort();
  bool open = true;
  const auto closeJob = qScopeGuard([&] {
    if (open) AJob.Abort();
  });
  for (int page : PrintSheetOrder(copies, AInputs.FirstPageIndex, AInputs.LastPageIndex)) {
    printout.DrawPage(page, AJob.NextPage(), nullptr, 1.0, 1.0);
    if (PollTaskAbort()) throw EAbort();
    IncTaskProgress(1);
  }
  open = false;
  return AJob.End();
}

bool PrintReportTask(TSTaskInputs& AInputs) {
  if (!AInputs.Report) return false;
  TSPrinterDevice& device = GlobalPrinterDevice();
  device.UpdateDevice();
  const std::unique_ptr<TSPrintJob> job = CreateQueuePrintJob(device);
  return PrintReportPages(AInputs, *job, device.Printer.PrinterCapabilities());
}
