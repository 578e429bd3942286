// The printer device over the system's printer description, and the two global devices.
#include "formats/printerdevice.h"

#include "foundation/papers.h"
#include "foundation/textmeasure.h"

#include <optional>

namespace {

// Used where a printer reports no resolution (or none is selected), so that conversions
// never divide by zero.
constexpr int FallbackResolution = 300;

// Plain pointers on purpose: the devices live to the end of the process and are never
// destroyed while preferences held by other globals may still unlink from them.
TSVirtualDevice* VirtualDevice = nullptr;
TSPrinterDevice* PrinterDevice = nullptr;

}  // namespace

// ---- TSPrinter

namespace {

// The Windows number of a paper of the user's own size, which stored prefs cannot name.
constexpr int UserDefinedPaper = 256;
constexpr int PaperSizeLetter = 1;

// The device mode a printer's driver starts jobs with.
TSDeviceMode DriverDeviceModeOf(const TSPrinterDescription& ADescription) {
  TSDeviceMode mode;
  mode.dmColor = ADescription.Color ? 2 : 1;
  mode.dmDefaultSource = qint16(ADescription.DefaultBin);
  mode.dmPaperSize = qint16(ADescription.DefaultPaperId);
  if (ADescription.DefaultPrintQuality != 0) {
    mode.dmPrintQuality = ADescription.DefaultPrintQuality;
    mode.dmYResolution = ADescription.DefaultYResolution;
  } else {
    const auto resolution = qint16(ADescription.Resolution > 0 ? ADescription.Resolution : FallbackResolution);
    mode.dmPrintQuality = resolution;
    mode.dmYResolution = resolution;
  }
  return mode;
}

int IndexOfPrinterValue(const TSStringList& AList, qint64 AValue) {
  for (int i = 0; i < AList.Count(); ++i)
    if (AList.Values(i) == AValue) return i;
  return -1;
}

}  // namespace

TSPrinter::TSPrinter() { Select(QString()); }

bool TSPrinter::Select(const QString& APrinterName) {
  QString name = APrinterName.isEmpty() ? PrinterQuery().DefaultPrinterName() : APrinterName;
  // A print server often has queues but no default destination: the first queue serves,
  // so that printing offers the printers rather than falling back to a PDF file.
  if (name.isEmpty()) name = PrinterQuery().PrinterNames().value(0);
  std::optional<TSPrinterDescription> description;
  if (!name.isEmpty()) {
    description = PrinterQuery().Describe(name);
    if (!description) return false;
  }
  FDescription = description.value_or(TSPrinterDescription{});
  FBin = -1;
  FPrintQuality = -1;
  LinkDriver(nullptr);
  return true;
}

int TSPrinter::PrinterIndex() const {
  if (FDescription.Name.isEmpty()) return -1;
  return int(PrinterQuery().PrinterNames().indexOf(FDescription.Name));
}

void TSPrinter::LinkDriver(TSPrintPrefs* APrintPrefs) {
  FBins.Clear();
  FPapers.Clear();
  FPrintQualities.Clear();
  FComment.clear();
  FDriverName.clear();
  FPortName.clear();
  FPrinterCapabilities.Clear();
  DeviceMode = {};
  if (FDescription.Name.isEmpty()) return;
  // Every link starts from the driver's defaults, as the queue answers now.
  if (auto fresh = PrinterQuery().Describe(FDescription.Name)) FDescription = *fresh;
  DeviceMode = DriverDeviceModeOf(FDescription);
  FPrinterCapabilities.Set(TSPrinterCapability::pcCollation, FDescription.Collation);
  FPrinterCapabilities.Set(TSPrinterCapability::pcColor, FDescription.Color);
  FPrinterCapabilities.Set(TSPrinterCapability::pcCopies, FDescription.Copies);
  FPrinterCapabilities.Set(TSPrinterCapability::pcDuplex, FDescription.Duplex);
  FPrinterCapabilities.Set(TSPrinterCapability::pcOrientation, FDescription.Orientation);
  FDefaultBin = DeviceMode.dmDefaultSource;
  for (const TSPrinterBin& bin : FDescription.Bins) FBins.AddObject(bin.Name, nullptr, bin.Id);
  for (const TSPrinterPaper& paper : FDescription.Papers)
    if (paper.Id != UserDefinedPaper) FPapers.AddObject(paper.Name, nullptr, paper.Id);
  // The driver's paper when it lists it, else A4, else Letter, else its first paper.
  for (const int paper : {int(DeviceMode.dmPaperSize), PaperSizeA4, PaperSizeLetter}) {
    if (IndexOfPrinterValue(FPapers, paper) >= 0) {
      FDefaultPaperSize = paper;
      break;
    }
    if (paper == PaperSizeLetter && !FPapers.IsEmpty()) FDefaultPaperSize = int(FPapers.Values(0));
  }
  FDefaultPrintQuality = PrintQualityOf(DeviceMode);
  if (FDescription.Resolutions.isEmpty()) {
    static const char* const levelNames[] = {"Bozza", "Media", "Buona", "Ottima"};
    for (int level = 1; level <= 4; ++level) FPrintQualities.AddObject(QString::fromLatin1(levelNames[level - 1]), nullptr, level);
  } else {
    for (const TSPrinterQuality& quality : FDescription.Resolutions)
      FPrintQualities.AddObject(QStringLiteral("%1 x %2 dpi").arg(quality.resx).arg(quality.resY), nullptr,
                                (qint64(quality.resY) << 16) | (quality.resx & 0xFFFF));
  }
  FComment = FDescription.Comment;
  FDriverName = FDescription.DriverName;
  FPortName = FDescription.PortName;
  if (APrintPrefs) APrintPrefs->LinkPrinterDevice(DeviceMode);
}

void TSPrinter::SetPaperSize(qint32 AValue) {
  FPaperSize = AValue;
  DeviceMode.dmPaperSize = qint16(PaperSize());
}

void TSPrinter::GetPhysicalPaperSizes(float& APhysicalWidth, float& APhysicalHeight) const {
  const int id = PaperSize() > 0 ? PaperSize() : PaperSizeA4;
  for (const TSPrinterPaper& paper : FDescription.Papers)
    if (paper.Id == id) {
      APhysicalWidth = float(paper.Width);
      APhysicalHeight = float(paper.Height);
      return;
    }
  APhysicalWidth = ::PaperWidth(id);
  APhysicalHeight = ::PaperHeight(id);
}

qint32 TSPrinter::PrintQualityOf(const TSDeviceMode& ADeviceMode) {
  if (ADeviceMode.dmPrintQuality <= 0) return -ADeviceMode.dmPrintQuality;
  const qint32 y = ADeviceMode.dmYResolution != 0 ? ADeviceMode.dmYResolution : ADeviceMode.dmPrintQuality;
  return (y << 16) | ADeviceMode.dmPrintQuality;
}

void TSPrinter::SetDeviceModeQuality(TSDeviceMode& ADeviceMode, qint32 AQuality) {
  // A negative code names nothing: the device mode keeps its quality.
  if (AQuality < 0) return;
  if (AQuality < 5) {
    ADeviceMode.dmPrintQuality = qint16(-AQuality);
    return;
  }
  ADeviceMode.dmPrintQuality = qint16(AQuality & 0xFFFF);
  ADeviceMode.dmYResolution = qint16(AQuality >> 16);
}

// ---- TSPrinterDevice

int TSPrinterDevice::GetPixelsPerInchX() const {
  const int resolution = Printer.Description().Resolution;
  return resolution > 0 ? resolution : FallbackResolution;
}

QPaintDevice* TSPrinterDevice::GetHandle() const {
  const int ppi = GetPixelsPerInchX();
  if (FCanvasImage.isNull() || FCanvasImage.logicalDpiX() != ppi) FCanvasImage = MakeMeasuringImage(ppi, ppi);
  return &FCanvasImage;
}

const TSStringList& TSPrinterDevice::GetPapers() const { return Printer.Papers(); }

int TSPrinterDevice::GetPaperSize() const {
  const int paper = Printer.PaperSize();
  return paper > 0 ? paper : PaperSizeA4;
}

void TSPrinterDevice::GetPortraitPaperSizes(float& AWidth, float& AHeight) const {
  Printer.GetPhysicalPaperSizes(AWidth, AHeight);
}

QMarginsF TSPrinterDevice::MinimumMargins() const {
  if (Printer.PrinterName().isEmpty()) return {};
  return PrinterQuery().MinimumMargins(Printer.PrinterName(), GetPaperSize(),
                                       FOrientation == TPrinterOrientation::poLandscape);
}

int TSPrinterDevice::GetHorizontalMargin() const { return MillimetersToPixels(MinimumMargins().left(), GetPixelsPerInchX()); }

int TSPrinterDevice::GetVerticalMargin() const { return MillimetersToPixels(MinimumMargins().top(), GetPixelsPerInchY()); }

void TSPrinterDevice::LinkPrintPrefs(TSPrintPrefs* APrintPrefs, bool AUpdatePrintPrefs) {
  const bool linkedBefore = FPrintPrefs != nullptr;
  TSPrintoutDevice::LinkPrintPrefs(APrintPrefs, AUpdatePrintPrefs);
  if (!APrintPrefs) return;
  const QStringList names = PrinterQuery().PrinterNames();
  const int index = int(names.indexOf(APrintPrefs->CustomPrinterName()));
  const bool otherPrinter = index != Printer.PrinterIndex() || Printer.PrinterName().isEmpty();
  // Selecting reads the new printer's driver; the same printer is read again only on the
  // first link or when the prefs are to take the driver's defaults.
  if (otherPrinter)
    Printer.Select(index >= 0 ? names.at(index) : QString());
  else if (!linkedBefore || AUpdatePrintPrefs)
    Printer.LinkDriver(nullptr);
  if (AUpdatePrintPrefs) APrintPrefs->LinkPrinterDevice(Printer.DeviceMode);
  APrintPrefs->SetPrinterName(Printer.PrinterName());
  // A bin or quality the driver does not list gives way to the driver's default.
  Printer.SetBin(IndexOfPrinterValue(Printer.Bins(), APrintPrefs->CustomBin()) >= 0 ? APrintPrefs->CustomBin() : -1);
  APrintPrefs->SetBin(Printer.Bin());
  Printer.SetPrintQuality(IndexOfPrinterValue(Printer.PrintQualities(), APrintPrefs->CustomPrintQuality()) >= 0
                              ? APrintPrefs->GetPrintQuality()
                              : -1);
  APrintPrefs->SetPrintQuality(Printer.PrintQuality());
}

qint16 TSPrinterDevice::DuplexOf(const TSPrintPrefsOptions& AOptions, TPrinterOrientation AOrientation) {
  if (!AOptions.Contains(TSPrintPrefsOption::ppoDuplex)) return 1;
  const bool horizontal = AOptions.Contains(TSPrintPrefsOption::ppoDuplexHorizontal);
  // Turning the sheet on its long edge reads as the short edge once the page is landscape.
  return horizontal != (AOrientation == TPrinterOrientation::poLandscape) ? 3 : 2;
}

void TSPrinterDevice::UpdateDevice() {
  if (FPrintAreaPrefs) FOrientation = FPrintAreaPrefs->PrinterOrientation;
  if (!FPrintPrefs) return;
  const TSPrintPrefs& prefs = *FPrintPrefs;
  const TSPrinterCapabilities capabilities = Printer.PrinterCapabilities();
  const TPrinterOrientation orientation =
      FPrintAreaPrefs ? FPrintAreaPrefs->PrinterOrientation : TPrinterOrientation::poPortrait;
  TSDeviceMode& mode = Printer.DeviceMode;
  if (capabilities.Contains(TSPrinterCapability::pcCollation))
    mode.dmCollate = prefs.Options.Contains(TSPrintPrefsOption::ppoCollate) ? 1 : 0;
  if (capabilities.Contains(TSPrinterCapability::pcColor))
    mode.dmColor = prefs.Options.Contains(TSPrintPrefsOption::ppoColor) ? 2 : 1;
  if (capabilities.Contains(TSPrinterCapability::pcCopies)) mode.dmCopies = qint16(prefs.GetCopies());
  if (prefs.GetBin() >= 0) mode.dmDefaultSource = qint16(prefs.GetBin());
  if (capabilities.Contains(TSPrinterCapability::pcDuplex)) mode.dmDuplex = DuplexOf(prefs.Options, orientation);
  mode.dmOrientation = orientation == TPrinterOrientation::poLandscape ? 2 : 1;
  mode.dmPaperSize = qint16(Printer.PaperSize());
  TSPrinter::SetDeviceModeQuality(mode, prefs.GetPrintQuality());
}

// ---- the global devices

TSVirtualDevice& GlobalVirtualDevice() {
  if (!VirtualDevice) VirtualDevice = new TSVirtualDevice;
  return *VirtualDevice;
}

TSPrinterDevice& GlobalPrinterDevice() {
  if (!PrinterDevice) PrinterDevice = new TSPrinterDevice;
  return *PrinterDevice;
}

void ResetGlobalPrintoutDevices() {
  delete VirtualDevice;
  VirtualDevice = nullptr;
  delete PrinterDevice;
  PrinterDevice = nullptr;
}

void UnlinkGlobalPrintoutDevices(const TSTagFileObject* APrefs) {
  if (VirtualDevice) VirtualDevice->Unlink(APrefs);
  if (PrinterDevice) PrinterDevice->Unlink(APrefs);
}
