// What the program asks of the system's printers: their names, papers, resolution,
// capabilities and unprintable margins. The model sees only this interface; the CUPS
// answer (through Qt's printer information) is the default, and tests install their own.
#pragma once

#include <QList>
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
};

struct TSPrinterDescription {
  QString Name;
  // False when the printer exists but cannot take jobs now (stopped, or an error).
  bool CanPrint = false;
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
};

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
