// The system's printers through Qt's printer information and libcups, and the CUPS
// options of a device mode.
#include "platform/printers.h"

#include "platform/cupsqueue.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Holds no state, so one constant instance can serve all callers, and each call asks the system
// anew.
class TSSystemPrinterQuery : public TSPrinterQuery {
 public:
  QStringList PrinterNames() const override { return QPrinterInfo::availablePrinterNames(); }
  QString DefaultPrinterName() const override { return QPrinterInfo::defaultPrinterName(); }

  std::optional<TSPrinterDescription> Describe(const QString& APrinterName) const override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(APrinterName);
    if (info.isNull()) return std::nullopt;
    TSPrinterDescription result;
    result.Name = info.printerName();
    // Any other state, such as an error, counts as unable to print. DescribeCupsQueue can later
    // turn this to false for a queue that rejects jobs, but not back to true.
    result.CanPrint = info.state() == QPrinter::Idle || info.state() == QPrinter::Active;
    result.Collation = true;  // CUPS collates copies for every queue
    result.Copies = true;
    result.Color = info.supportedColorModes().contains(QPrinter::Color);
    // A single mode leaves nothing to choose, so two-sided printing needs at least two in the
    // list.
    result.Duplex = info.supportedDuplexModes().size() > 1;
    result.Orientation = true;
    for (const QPageSize& size : info.supportedPageSizes()) {
      if (size.windowsId() == 0) continue;  // the paper numbers are how preferences name papers
      // Sizes defined in other units are converted: Letter, 8.5 by 11 inches, becomes 215.9 by
      // 279.4 mm. The media name stays empty until the queue is asked for it by these measures.
      const QSizeF mm = size.definitionUnits() == QPageSize::Millimeter ? size.definitionSize()
                                                                        : size.size(QPageSize::Millimeter);
      result.Papers.append({size.windowsId(), size.name(), mm.width(), mm.height(), QString()});
    }
    result.DefaultPaperId = info.defaultPageSize().windowsId();
    const QList<int> resolutions = info.supportedResolutions();
    result.Resolution = resolutions.isEmpty() ? 300 : resolutions.constLast();
    // Comes last because it looks up a media name for each paper gathered above and overwrites
    // some of the fields. When the server does not answer, the values set so far and the defaults
    // stand.
    DescribeCupsQueue(result.Name, result);
    return result;
  }

  QMarginsF MinimumMargins(const QString& APrinterName, int APaperId, bool ALandscape) const override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(APrinterName);
    if (info.isNull()) return {};
    QPrinter printer(info, QPrinter::HighResolution);
    const QPageSize size(QPageSize::id(APaperId));
    // A number Qt does not know maps to the custom size id, which makes an invalid page size, and
    // so ends in zero margins.
    if (!size.isValid()) return {};
    printer.setPageSize(size);
    printer.setPageOrientation(ALandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Read after paper and orientation are set, since the minimum margins belong to that
    // combination.
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF points = layout.minimumMargins();
    // Points are 1/72 inch.
    constexpr double mmPerPoint = 25.4 / 72.0;
    // For example, 18 points become 18 * 25.4 / 72 = 6.35 mm.
    return {points.left() * mmPerPoint, points.top() * mmPerPoint, points.right() * mmPerPoint,
            points.bottom() * mmPerPoint};
  }
};

// Not owned: whoever installs a query keeps it alive until another one, or null, replaces it.
const TSPrinterQuery* InstalledQuery = nullptr;

// The Windows bin numbers of the paper sources IPP names.
constexpr struct {
  const char* Keyword;
  int Bin;
} WindowsBinTable[] = {
    {"top", 1},    {"bottom", 2},   {"middle", 3},          {"manual", 4}, {"envelope", 5},
    {"auto", 7},   {"tractor", 8},  {"large-capacity", 11}, {"main", 15},
};

// IPP "print-quality" for the driver's levels 1 (draft) to 4 (high).
constexpr int IppDraft = 3, IppNormal = 4, IppHigh = 5;

TSPrinterQuality ResolutionOfDeviceMode(const TSDeviceMode& AMode) {
  // A mode without a vertical figure means the same resolution both ways: 600 and 0 give 600 by
  // 600.
  return {AMode.dmPrintQuality, AMode.dmYResolution > 0 ? AMode.dmYResolution : AMode.dmPrintQuality};
}

// Equal figures are written once, as in "600dpi", unequal ones as "1200x600dpi".
QByteArray IppResolutionText(const TSPrinterQuality& AQuality) {
  if (AQuality.resx == AQuality.resY) return QByteArray::number(AQuality.resx) + "dpi";
  return QByteArray::number(AQuality.resx) + 'x' + QByteArray::number(AQuality.resY) + "dpi";
}

}  // namespace

// Four levels share three IPP values: 2 and 3 both become normal, and anything outside 1 to 4 goes
// to the nearer end.
int IppQualityOfLevel(int ALevel) {
  if (ALevel <= 1) return IppDraft;
  return ALevel >= 4 ? IppHigh : IppNormal;
}

// Not a full inverse: level 2 goes out as normal and comes back as 3. An unknown value also reads
// as 3.
int LevelOfIppQuality(int AIppQuality) {
  if (AIppQuality == IppDraft) return 1;
  return AIppQuality == IppHigh ? 4 : 3;
}

int WindowsBinOfMediaSource(const QString& AKeyword) {
  for (const auto& entry : WindowsBinTable)
    if (AKeyword == QLatin1String(entry.Keyword)) return entry.Bin;
  // No entry has bin 0, so it can stand for "not found"; ReadCupsBins then hands out a number from
  // 256 on.
  return 0;
}

TSCupsOptions CupsOptionsOf(const TSPrinterDescription& APrinter, const TSDeviceMode& ADeviceMode) {
  TSCupsOptions result;
  const auto add = [&result](const char* AName, const QByteArray& AValue) { result.append({QByteArray(AName), AValue}); };
  if (APrinter.Copies && ADeviceMode.dmCopies > 0) add("copies", QByteArray::number(ADeviceMode.dmCopies));
  // Sent for a single copy too; any dmCollate other than 1 means uncollated.
  if (APrinter.Collation)
    add("multiple-document-handling", ADeviceMode.dmCollate == 1 ? "separate-documents-collated-copies"
                                                                 : "separate-documents-uncollated-copies");
  if (APrinter.Color) add("print-color-mode", ADeviceMode.dmColor == 1 ? "monochrome" : "color");
  if (APrinter.Duplex) {
    // Values other than 2 and 3, including ones out of range, fall back to one-sided.
    const char* sides = ADeviceMode.dmDuplex == 2   ? "two-sided-long-edge"
                        : ADeviceMode.dmDuplex == 3 ? "two-sided-short-edge"
                                                    : "one-sided";
    add("sides", sides);
  }
  // ReadCupsBins gives each source its own number, so at most one matches. With no match the
  // option is left out.
  for (const TSPrinterBin& bin : APrinter.Bins)
    if (bin.Id == ADeviceMode.dmDefaultSource) add("media-source", bin.Keyword.toUtf8());
  for (const TSPrinterPaper& paper : APrinter.Papers)
    if (paper.Id == ADeviceMode.dmPaperSize && !paper.Media.isEmpty()) add("media", paper.Media.toUtf8());
  // The orientation travels in the PDF's page sizes; asking the queue to turn the pages
  // as well would turn them twice.
  if (ADeviceMode.dmPrintQuality < 0) {
    // The sign marks a level: -4 becomes level 4 and IPP value 5, sent only if the queue lists 5.
    // A quality of 0 enters neither branch and leaves the choice to the queue.
    const int ipp = IppQualityOfLevel(-ADeviceMode.dmPrintQuality);
    if (APrinter.QualityLevels.contains(ipp)) add("print-quality", QByteArray::number(ipp));
  } else if (ADeviceMode.dmPrintQuality > 0) {
    const TSPrinterQuality quality = ResolutionOfDeviceMode(ADeviceMode);
    // Both figures must match an offered pair; the first match ends the loop, so a pair listed
    // twice is still sent once.
    for (const TSPrinterQuality& offered : APrinter.Resolutions)
      if (offered.resx == quality.resx && offered.resY == quality.resY) {
        add("printer-resolution", IppResolutionText(quality));
        break;
      }
  }
  return result;
}

const TSPrinterQuery& PrinterQuery() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const TSSystemPrinterQuery systemQuery;
  return InstalledQuery ? *InstalledQuery : systemQuery;
}

// Null brings the system's own query back. References fetched earlier from PrinterQuery still
// point to the previous one.
void SetPrinterQuery(const TSPrinterQuery* AQuery) { InstalledQuery = AQuery; }
