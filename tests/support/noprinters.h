// A machine without printers, for tests whose page sizes and margins must not depend on the
// queues of the print server the test run happens to have.
#pragma once

#include "platform/printers.h"

namespace ulmaro::test {

// No queue and no default: the program lays out on its virtual device, as the PDF export does.
class TSNoPrinters : public TSPrinterQuery {
 public:
  QStringList PrinterNames() const override { return {}; }
  QString DefaultPrinterName() const override { return {}; }
  std::optional<TSPrinterDescription> Describe(const QString&) const override { return std::nullopt; }
  QMarginsF MinimumMargins(const QString&, int, bool) const override { return {}; }
};

}  // namespace ulmaro::test
