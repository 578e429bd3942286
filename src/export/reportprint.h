// Printing a prepared report on the printer: how copies and collation are shared between
// the program and the driver, the order in which sheets go out, and the task that sends
// them as one job with progress and cancel.
#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "formats/printerdevice.h"

class QPainter;
struct TSTaskInputs;

// How the copies of a page range are made.
struct TSPrintCopies {
  // How many times the whole range is sent, and how many times each page in a row.
  int Passes = 1;
  int CopiesPerPage = 1;
  // What the driver is asked for: its own copies of the job, and whether it collates them.
  int DriverCopies = 1;
  bool DriverCollate = false;
  // The sheets the program sends; none for a range that ends before it starts.
  int TotalSheets = 0;
};

// Collation by loop (the copies collated by sending the range again) when collation is
// asked and the printer cannot collate; otherwise a printer that makes copies makes them,
// and the program sends each page once.
TSPrintCopies PlanPrintCopies(int ACopies, bool ACollate, TSPrinterCapabilities ACapabilities, int AFirstPageIndex,
                              int ALastPageIndex);
// The page indexes in the order the sheets go out.
QList<int> PrintSheetOrder(const TSPrintCopies& ACopies, int AFirstPageIndex, int ALastPageIndex);

// One printer job: pages drawn one after another, then sent as a whole or thrown away.
class TSPrintJob {
 public:
  virtual ~TSPrintJob() = default;
  // Starts the job; false when it cannot start.
  virtual bool Begin(const QString& ATitle, const TSPrintCopies& ACopies) = 0;
  // The painter of the next sheet, in the printout's device pixels.
  virtual QPainter& NextPage() = 0;
  // Ends the job and sends it; false with a message shown when it could not be sent.
  virtual bool End() = 0;
  // Throws the job away: nothing is sent.
  virtual void Abort() = 0;
};

// The job of a system queue: the pages drawn into a PDF at the device's resolution, sent
// with the device mode's bin, quality and duplex and the driver's copies and collation.
std::unique_ptr<TSPrintJob> CreateQueuePrintJob(const TSPrinterDevice& ADevice);

// Sends the sheets of the inputs' prepared report (Report, Copies, FirstPageIndex,
// LastPageIndex) through AJob; true when every sheet was sent and the job ended. A confirmed
// cancel throws the job away and raises the silent abort.
bool PrintReportPages(TSTaskInputs& AInputs, TSPrintJob& AJob, TSPrinterCapabilities ACapabilities);
// The task of tkPrintReport on the global printer.
bool PrintReportTask(TSTaskInputs& AInputs);
