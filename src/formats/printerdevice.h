// The printer device: TSPrinter, the printer it drives as the system describes it, and
// TSPrinterDevice, the output device of that printer, with the settings a job is sent with.
// The program keeps one of each for its run, on the system's default printer (its first
// queue when it names no default).
#pragma once

#include <QString>

#include "formats/printoutdevice.h"
#include "platform/printers.h"

TS_ENUM(TSPrinterCapability, pcCollation, pcColor, pcCopies, pcDuplex, pcOrientation)
using TSPrinterCapabilities = TSSet<TSPrinterCapability>;

class TSPrintPrefs;

class TSPrinter {
 public:
  // On the system's default printer, or its first queue when it names no default (none
  // when the system has no printer).
  TSPrinter();

  // Selects the printer of that name, an empty name the default printer (the first queue
  // without a default), and reads its driver; false (and nothing changed) for a name the
  // system does not know.
  bool Select(const QString& APrinterName);
  const QString& PrinterName() const { return FDescription.Name; }
  // The selected printer's position in the system's printer list; -1 without one.
  int PrinterIndex() const;
  // False without a printer, or for one that cannot take jobs now.
  bool CanPrint() const { return !FDescription.Name.isEmpty() && FDescription.CanPrint; }
  // Reads the selected printer's lists and defaults again, from a device mode of the
  // driver's defaults; the prefs given take that device mode.
  void LinkDriver(TSPrintPrefs* APrintPrefs);

  TSPrinterCapabilities PrinterCapabilities() const { return FPrinterCapabilities; }
  const TSPrinterDescription& Description() const { return FDescription; }
  // Texts with their bin numbers, paper numbers and print quality codes as values.
  const TSStringList& Bins() const { return FBins; }
  const TSStringList& Papers() const { return FPapers; }
  const TSStringList& PrintQualities() const { return FPrintQualities; }
  const QString& Comment() const { return FComment; }
  const QString& DriverName() const { return FDriverName; }
  const QString& PortName() const { return FPortName; }

  // The chosen bin, paper and quality, or the driver's defaults while none is chosen (-1).
  qint32 Bin() const { return FBin != -1 ? FBin : FDefaultBin; }
  void SetBin(qint32 AValue) { FBin = AValue; }
  qint32 DefaultPaperSize() const { return FDefaultPaperSize; }
  qint32 PaperSize() const { return FPaperSize != -1 ? FPaperSize : FDefaultPaperSize; }
  void SetPaperSize(qint32 AValue);
  // A print quality code: below 5 a driver quality level (1 draft .. 4 high), else the
  // vertical resolution * 65536 + the horizontal one.
  qint32 PrintQuality() const { return FPrintQuality != -1 ? FPrintQuality : FDefaultPrintQuality; }
  void SetPrintQuality(qint32 AValue) { FPrintQuality = AValue; }
  // The portrait size of the selected paper in millimetres as the driver gives it; the
  // paper table's size for a paper the driver does not list.
  void GetPhysicalPaperSizes(float& APhysicalWidth, float& APhysicalHeight) const;

  // The settings jobs go with (the device mode of the selected printer).
  TSDeviceMode DeviceMode;

  // The print quality code of a device mode's quality fields.
  static qint32 PrintQualityOf(const TSDeviceMode& ADeviceMode);
  // Writes a print quality code into a device mode.
  static void SetDeviceModeQuality(TSDeviceMode& ADeviceMode, qint32 AQuality);

 private:
  TSPrinterDescription FDescription;
  qint32 FBin = -1;
  TSStringList FBins;
  QString FComment;
  qint32 FDefaultBin = 7;
  qint32 FDefaultPrintQuality = 0;
  qint32 FDefaultPaperSize = 0;
  QString FDriverName;
  TSStringList FPapers;
  qint32 FPaperSize = -1;
  QString FPortName;
  TSPrinterCapabilities FPrinterCapabilities;
  TSStringList FPrintQualities;
  qint32 FPrintQuality = -1;
};

class TSPrinterDevice : public TSPrintoutDevice {
 public:
  TSPrinter Printer;

  QPaintDevice* GetHandle() const override;
  int GetHorizontalMargin() const override;
  int GetVerticalMargin() const override;
  TPrinterOrientation GetOrientation() const override { return FOrientation; }
  void SetOrientation(TPrinterOrientation AValue) override { FOrientation = AValue; }
  const TSStringList& GetPapers() const override;
  int GetPaperSize() const override;
  void SetPaperSize(int AValue) override { Printer.SetPaperSize(AValue); }
  int GetPixelsPerInchX() const override;
  int GetPixelsPerInchY() const override { return GetPixelsPerInchX(); }
  void GetPortraitPaperSizes(float& AWidth, float& AHeight) const override;
  // Selects the printer the prefs name (the default printer for one the system lacks)
  // and writes the printer's name, bin and quality back into their custom fields. The
  // driver is read again for another printer, on the first link, or with
  // AUpdatePrintPrefs, which also gives the driver's defaults to the prefs.
  void LinkPrintPrefs(TSPrintPrefs* APrintPrefs, bool AUpdatePrintPrefs) override;
  // Writes the linked prefs, as far as the printer can take them, and the orientation of
  // the linked print-area prefs into the printer's device mode.
  void UpdateDevice() override;
  // Duplex of the job settings: horizontal when the horizontal option differs from a
  // landscape orientation, else vertical; simplex without duplex.
  static qint16 DuplexOf(const TSPrintPrefsOptions& AOptions, TPrinterOrientation AOrientation);

 private:
  QMarginsF MinimumMargins() const;

  TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
  mutable QImage FCanvasImage;
};

// The program's printer device, made on first use on the system's default printer.
TSPrinterDevice& GlobalPrinterDevice();
// Makes both global devices again (after a test installed another printer query); the
// old ones are freed, so nothing may hold them.
void ResetGlobalPrintoutDevices();
