// The printer device: TSPrinter, the printer it drives as the system describes it, and
// TSPrinterDevice, the output device of that printer, with the settings a job is sent with.
// The program keeps one of each for its run, on the system's default printer.
#pragma once

#include <QString>

#include "formats/printoutdevice.h"
#include "platform/printers.h"

TS_ENUM(TSPrinterCapability, pcCollation, pcColor, pcCopies, pcDuplex, pcOrientation)
using TSPrinterCapabilities = TSSet<TSPrinterCapability>;

class TSPrinter {
 public:
  // Selects the printer of that name; false (and nothing changed) for one the system
  // does not know. An empty name selects nothing.
  bool Select(const QString& APrinterName);
  const QString& PrinterName() const { return FDescription.Name; }
  // False without a printer, or for one that cannot take jobs now.
  bool CanPrint() const { return !FDescription.Name.isEmpty() && FDescription.CanPrint; }
  TSPrinterCapabilities PrinterCapabilities() const;
  const TSPrinterDescription& Description() const { return FDescription; }
  // The settings jobs go with; a newly selected printer starts with its own defaults.
  TSDeviceMode DeviceMode;
  qint32 Bin() const { return DeviceMode.dmDefaultSource; }
  // In the stored form of print preferences: below 5 a driver quality level, else the
  // vertical resolution * 65536 + the horizontal one.
  qint32 PrintQuality() const;
  void SetPrintQuality(qint32 AValue);

 private:
  TSPrinterDescription FDescription;
};

class TSPrinterDevice : public TSPrintoutDevice {
 public:
  TSPrinterDevice();

  TSPrinter Printer;

  QPaintDevice* GetHandle() const override;
  int GetHorizontalMargin() const override;
  int GetVerticalMargin() const override;
  TPrinterOrientation GetOrientation() const override { return FOrientation; }
  void SetOrientation(TPrinterOrientation AValue) override { FOrientation = AValue; }
  const TSStringList& GetPapers() const override;
  int GetPaperSize() const override;
  void SetPaperSize(int AValue) override { FPaperSize = AValue; }
  int GetPixelsPerInchX() const override;
  int GetPixelsPerInchY() const override { return GetPixelsPerInchX(); }
  void GetPortraitPaperSizes(float& AWidth, float& AHeight) const override;
  // Selects the printer the prefs name and writes the printer's name, bin and quality
  // back into their custom fields; with AUpdate the prefs are then applied.
  void LinkPrintPrefs(TSPrintPrefs* APrintPrefs, bool AUpdate) override;
  // Copies the linked prefs into the printer's job settings, and the orientation of the
  // linked print-area prefs.
  void UpdateDevice() override;
  // Duplex of the job settings: horizontal when the horizontal option differs from a
  // landscape orientation, else vertical; simplex without duplex.
  static qint16 DuplexOf(const TSPrintPrefsOptions& AOptions, TPrinterOrientation AOrientation);

 private:
  const TSPrinterPaper* CurrentPaper() const;
  QMarginsF MinimumMargins() const;

  TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
  int FPaperSize = -1;
  mutable TSStringList FPapers;
  mutable QString FPapersPrinter;
  mutable QImage FCanvasImage;
};

// The program's printer device, made on first use on the system's default printer.
TSPrinterDevice& GlobalPrinterDevice();
// Makes both global devices again (after a test installed another printer query); the
// old ones are freed, so nothing may hold them.
void ResetGlobalPrintoutDevices();
