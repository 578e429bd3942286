// The printer device over the system's printer description, and the two global devices.
#include "formats/printerdevice.h"

#include "foundation/papers.h"
#include "foundation/textmeasure.h"

namespace {

// Used where a printer reports no resolution (or none is selected), so that conversions
// never divide by zero.
constexpr int FallbackResolution = 300;
// The Windows number of automatic bin selection.
constexpr qint16 AutomaticBin = 7;

// Plain pointers on purpose: the devices live to the end of the process and are never
// destroyed while preferences held by other globals may still unlink from them.
TSVirtualDevice* VirtualDevice = nullptr;
TSPrinterDevice* PrinterDevice = nullptr;

}  // namespace

// ---- TSPrinter

bool TSPrinter::Select(const QString& APrinterName) {
  if (APrinterName.isEmpty()) {
    FDescription = {};
    DeviceMode = {};
    return true;
  }
  const auto description = PrinterQuery().Describe(APrinterName);
  if (!description) return false;
  FDescription = *description;
  const auto resolution = qint16(FDescription.Resolution > 0 ? FDescription.Resolution : FallbackResolution);
  DeviceMode = {};
  DeviceMode.dmColor = FDescription.Color ? 2 : 1;
  DeviceMode.dmDefaultSource = AutomaticBin;
  DeviceMode.dmPrintQuality = resolution;
  DeviceMode.dmYResolution = resolution;
  return true;
}

TSPrinterCapabilities TSPrinter::PrinterCapabilities() const {
  TSPrinterCapabilities result;
  result.Set(TSPrinterCapability::pcCollation, FDescription.Collation);
  result.Set(TSPrinterCapability::pcColor, FDescription.Color);
  result.Set(TSPrinterCapability::pcCopies, FDescription.Copies);
  result.Set(TSPrinterCapability::pcDuplex, FDescription.Duplex);
  result.Set(TSPrinterCapability::pcOrientation, FDescription.Orientation);
  return result;
}

qint32 TSPrinter::PrintQuality() const {
  if (DeviceMode.dmPrintQuality < 0) return -DeviceMode.dmPrintQuality;
  return qint32(DeviceMode.dmYResolution) * 65536 + DeviceMode.dmPrintQuality;
}

void TSPrinter::SetPrintQuality(qint32 AValue) {
  // Below 5 a quality level (stored without its sign); above, the resolution pair.
  if (AValue < 0) return;
  if (AValue < 5) {
    DeviceMode.dmPrintQuality = qint16(-AValue);
    return;
  }
  DeviceMode.dmPrintQuality = qint16(AValue & 0xFFFF);
  DeviceMode.dmYResolution = qint16(AValue >> 16);
}

// ---- TSPrinterDevice

TSPrinterDevice::TSPrinterDevice() { Printer.Select(PrinterQuery().DefaultPrinterName()); }

int TSPrinterDevice::GetPixelsPerInchX() const {
  const int resolution = Printer.Description().Resolution;
  return resolution > 0 ? resolution : FallbackResolution;
}

QPaintDevice* TSPrinterDevice::GetHandle() const {
  const int ppi = GetPixelsPerInchX();
  if (FCanvasImage.isNull() || FCanvasImage.logicalDpiX() != ppi) FCanvasImage = MakeMeasuringImage(ppi, ppi);
  return &FCanvasImage;
}

const TSStringList& TSPrinterDevice::GetPapers() const {
  if (FPapersPrinter != Printer.PrinterName() || (FPapers.IsEmpty() && !Printer.Description().Papers.isEmpty())) {
    FPapers.Clear();
    for (const TSPrinterPaper& paper : Printer.Description().Papers) FPapers.AddObject(paper.Name, nullptr, paper.Id);
    FPapersPrinter = Printer.PrinterName();
  }
  return FPapers;
}

int TSPrinterDevice::GetPaperSize() const {
  if (FPaperSize != -1) return FPaperSize;
  const int paper = Printer.Description().DefaultPaperId;
  return paper > 0 ? paper : PaperSizeA4;
}

const TSPrinterPaper* TSPrinterDevice::CurrentPaper() const {
  const int id = GetPaperSize();
  for (const TSPrinterPaper& paper : Printer.Description().Papers)
    if (paper.Id == id) return &paper;
  return nullptr;
}

void TSPrinterDevice::GetPortraitPaperSizes(float& AWidth, float& AHeight) const {
  if (const TSPrinterPaper* paper = CurrentPaper()) {
    AWidth = float(paper->Width);
    AHeight = float(paper->Height);
    return;
  }
  AWidth = ::PaperWidth(GetPaperSize());
  AHeight = ::PaperHeight(GetPaperSize());
}

QMarginsF TSPrinterDevice::MinimumMargins() const {
  if (Printer.PrinterName().isEmpty()) return {};
  return PrinterQuery().MinimumMargins(Printer.PrinterName(), GetPaperSize(),
                                       FOrientation == TPrinterOrientation::poLandscape);
}

int TSPrinterDevice::GetHorizontalMargin() const { return MillimetersToPixels(MinimumMargins().left(), GetPixelsPerInchX()); }

int TSPrinterDevice::GetVerticalMargin() const { return MillimetersToPixels(MinimumMargins().top(), GetPixelsPerInchY()); }

void TSPrinterDevice::LinkPrintPrefs(TSPrintPrefs* APrintPrefs, bool AUpdate) {
  TSPrintoutDevice::LinkPrintPrefs(APrintPrefs, AUpdate);
  if (!APrintPrefs) return;
  if (APrintPrefs->CustomPrinterName() != Printer.PrinterName()) Printer.Select(APrintPrefs->CustomPrinterName());
  APrintPrefs->SetPrinterName(Printer.PrinterName());
  APrintPrefs->SetBin(Printer.Bin());
  APrintPrefs->SetPrintQuality(Printer.PrintQuality());
  if (AUpdate) UpdateDevice();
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
  TSDeviceMode& mode = Printer.DeviceMode;
  mode.dmCollate = prefs.Options.Contains(TSPrintPrefsOption::ppoCollate) ? 1 : 0;
  mode.dmColor = prefs.Options.Contains(TSPrintPrefsOption::ppoColor) ? 2 : 1;
  mode.dmCopies = qint16(prefs.GetCopies());
  if (prefs.GetBin() >= 0) mode.dmDefaultSource = qint16(prefs.GetBin());
  mode.dmDuplex = DuplexOf(prefs.Options, FOrientation);
  Printer.SetPrintQuality(prefs.GetPrintQuality());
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
