// What the program asks of the system's printers: their names, papers, bins, qualities,
// resolution, capabilities, driver, port and unprintable margins. The model sees only this
// interface; the CUPS answer (Qt's printer information, with libcups for what Qt does not
// tell) is the default, and tests install their own. Jobs go to a queue as finished PDF
// files with the CUPS options of the job's device mode.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QMarginsF>
#include <QString>
#include <QStringList>

#include <optional>

// A paper a printer offers: its Windows paper number, its name and its portrait size in
// millimetres.
struct TSPrinterPaper {
  int Id = 0;
  QString Name;
  double Width = 0;
  double Height = 0;
  // The queue's own name of the paper (its "media" value); empty when the queue has none.
  QString Media;
};

// A paper source: its Windows bin number (sources without one are numbered from 256 in
// the queue's order), the name the queue shows and the queue's "media-source" keyword.
struct TSPrinterBin {
  int Id = 0;
  QString Name;
  QString Keyword;
};

// One resolution pair as the queue offers it, in dots per inch.
struct TSPrinterQuality {
  qint32 resx = 0;
  qint32 resY = 0;
};
using TPrinterQualities = QList<TSPrinterQuality>;

// The settings of a printer job as a print dialog reports them, with the meanings of the
// Windows device mode whose field names they keep (stored print preferences hold them).
struct TSDeviceMode {
  // 0: no collation, 1: collation.
  qint16 dmCollate = 0;
  // 1: monochrome, 2: colour.
  qint16 dmColor = 2;
  qint16 dmCopies = 1;
  qint16 dmDefaultSource = 7;
  // 1: simplex, 2: vertical (long edge), 3: horizontal (short edge).
  qint16 dmDuplex = 1;
  // 1: portrait, 2: landscape.
  qint16 dmOrientation = 1;
  // A Windows paper number; 0 for the queue's default paper.
  qint16 dmPaperSize = 0;
  // Negative: a quality level of the driver (-1 draft to -4 high); positive: the
  // horizontal resolution, with the vertical one in dmYResolution.
  qint16 dmPrintQuality = 0;
  qint16 dmYResolution = 0;
  bool operator==(const TSDeviceMode&) const = default;
};

struct TSPrinterDescription {
  QString Name;
  // False when the printer exists but cannot take jobs now (stopped, rejecting jobs, or an
  // error).
  bool CanPrint = false;
  // Why it cannot, as the print server says (its state message, else its state reasons
  // other than "none"); empty when it gives no reason.
  QString StateMessage;
  bool Collation = false;
  bool Color = false;
  bool Copies = false;
  bool Duplex = false;
  bool Orientation = false;
  // The papers that have a Windows paper number, in the printer's order.
  QList<TSPrinterPaper> Papers;
  // The Windows number of the printer's default paper; 0 when it has none.
  int DefaultPaperId = 0;
  // Dots per inch, the same both ways (the drivers here report one figure).
  int Resolution = 0;
  // The paper sources, in the queue's order, and the Windows number of the default one
  // (7, automatic, when the queue names none).
  QList<TSPrinterBin> Bins;
  int DefaultBin = 7;
  // The resolutions the queue offers ("printer-resolution"); the quality levels it offers
  // ("print-quality": 3 draft, 4 normal, 5 high) when it offers no resolution.
  TPrinterQualities Resolutions;
  QList<int> QualityLevels;
  // The device mode's dmPrintQuality and dmYResolution of the queue's default quality.
  qint16 DefaultPrintQuality = 0;
  qint16 DefaultYResolution = 0;
  // The make and model, the device URI and the queue's description.
  QString DriverName;
  QString PortName;
  QString Comment;
};

// The IPP "print-quality" value of a driver quality level (1 draft .. 4 high) and back.
int IppQualityOfLevel(int ALevel);
int LevelOfIppQuality(int AIppQuality);

// The Windows bin number of a "media-source" keyword; 0 for one the table lacks.
int WindowsBinOfMediaSource(const QString& AKeyword);

// A job's options as CUPS takes them: name and value.
using TSCupsOptions = QList<QPair<QByteArray, QByteArray>>;
// The options that carry a device mode to a queue: only settings the queue offers, each
// with one of its supported values (a bin, paper or quality it lacks is left out, so the
// queue's default serves).
TSCupsOptions CupsOptionsOf(const TSPrinterDescription& APrinter, const TSDeviceMode& ADeviceMode);
// Sends a finished PDF file to the queue with those options. False with the reason when
// the queue refuses it; AJobId receives the job's number.
bool SubmitPdfJob(const QString& APrinterName, const QString& APdfPath, const QString& ATitle,
                  const TSCupsOptions& AOptions, int* AJobId, QString* AError);

class TSPrinterQuery {
 public:
  virtual ~TSPrinterQuery() = default;
  virtual QStringList PrinterNames() const = 0;
  // Empty when the system has no default printer.
  virtual QString DefaultPrinterName() const = 0;
  // Nothing for a name the system does not know.
  virtual std::optional<TSPrinterDescription> Describe(const QString& APrinterName) const = 0;
  // The unprintable margins of a paper (a Windows paper number) in an orientation, in
  // millimetres; zero margins for an unknown printer or paper.
  virtual QMarginsF MinimumMargins(const QString& APrinterName, int APaperId, bool ALandscape) const = 0;
};

// The installed query (not owned), or the system's own when none is installed.
const TSPrinterQuery& PrinterQuery();
void SetPrinterQuery(const TSPrinterQuery* AQuery);
