// The system's printers through Qt's printer information (CUPS underneath).
#include "platform/printers.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class TSSystemPrinterQuery : public TSPrinterQuery {
 public:
  QStringList PrinterNames() const override { return QPrinterInfo::availablePrinterNames(); }
  QString DefaultPrinterName() const override { return QPrinterInfo::defaultPrinterName(); }

  std::optional<TSPrinterDescription> Describe(const QString& APrinterName) const override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(APrinterName);
    if (info.isNull()) return std::nullopt;
    TSPrinterDescription result;
    result.Name = info.printerName();
    result.CanPrint = info.state() == QPrinter::Idle || info.state() == QPrinter::Active;
    result.Collation = true;  // CUPS collates copies for every queue
    result.Copies = true;
    result.Color = info.supportedColorModes().contains(QPrinter::Color);
    result.Duplex = info.supportedDuplexModes().size() > 1;
    result.Orientation = true;
    for (const QPageSize& size : info.supportedPageSizes()) {
      if (size.windowsId() == 0) continue;  // the paper numbers are how preferences name papers
      const QSizeF mm = size.definitionUnits() == QPageSize::Millimeter ? size.definitionSize()
                                                                        : size.size(QPageSize::Millimeter);
      result.Papers.append({size.windowsId(), size.name(), mm.width(), mm.height()});
    }
    result.DefaultPaperId = info.defaultPageSize().windowsId();
    const QList<int> resolutions = info.supportedResolutions();
    result.Resolution = resolutions.isEmpty() ? 300 : resolutions.constLast();
    return result;
  }

  QMarginsF MinimumMargins(const QString& APrinterName, int APaperId, bool ALandscape) const override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(APrinterName);
    if (info.isNull()) return {};
    QPrinter printer(info, QPrinter::HighResolution);
    const QPageSize size(QPageSize::id(APaperId));
    if (!size.isValid()) return {};
    printer.setPageSize(size);
    printer.setPageOrientation(ALandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF points = layout.minimumMargins();
    // Points are 1/72 inch.
    constexpr double mmPerPoint = 25.4 / 72.0;
    return {points.left() * mmPerPoint, points.top() * mmPerPoint, points.right() * mmPerPoint,
            points.bottom() * mmPerPoint};
  }
};

const TSPrinterQuery* InstalledQuery = nullptr;

}  // namespace

const TSPrinterQuery& PrinterQuery() {
  static const TSSystemPrinterQuery systemQuery;
  return InstalledQuery ? *InstalledQuery : systemQuery;
}

void SetPrinterQuery(const TSPrinterQuery* AQuery) { InstalledQuery = AQuery; }
