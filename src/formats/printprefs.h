// The print preferences: TSPrintAreaPrefs (margins, paper, orientation, centring) and
// TSPrintPrefs (printer, bin, copies, pages, quality, colour, collation, duplex). The
// printer settings a print dialog hands over (TSDeviceMode) are the platform's.
#pragma once

#include "formats/formatobject.h"
#include "platform/printers.h"

TS_ENUM(TSPrintAreaPrefsOption,
        ppoAutoOrientation, ppoCenterHorizontally, ppoCenterPageHorizontally, ppoCenterVertically,
        ppoCenterPageVertically, ppoUseVirtualDevice)
using TSPrintAreaPrefsOptions = TSSet<TSPrintAreaPrefsOption>;
TS_ENUM(TSPrintPrefsOption, ppoCollate, ppoColor, ppoDuplex, ppoDuplexHorizontal, ppoPersistent, ppoPrintFolder,
        ppoPrintPages)
using TSPrintPrefsOptions = TSSet<TSPrintPrefsOption>;
TS_ENUM(TPrinterOrientation, poPortrait, poLandscape)

class TSPrintoutDevice;

// The paper number of A4, the paper every device falls back to.
inline constexpr int PaperSizeA4 = 9;


class TSPrintAreaPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSPrintAreaPrefs, TSFormatObject)

 public:
  // Millimetres. The header and footer margins run from the paper's edges to the header
  // and the footer; the top and bottom margins separate them from the content.
  qint32 BottomMargin = 5;
  qint32 FooterMargin = 5;
  qint32 HeaderMargin = 5;
  qint32 LeftMargin = 5;
  TSPrintAreaPrefsOptions Options{TSPrintAreaPrefsOption::ppoAutoOrientation};
  // A paper number; 0 while none is chosen (a device then gives its own).
  qint32 PaperSize = 0;
  TPrinterOrientation PrinterOrientation = TPrinterOrientation::poPortrait;
  qint32 RightMargin = 5;
  qint32 TopMargin = 5;

  ~TSPrintAreaPrefs() override;
  // The construction values.
  void Clear() override;
  // The default copy the user preferences keep differs only in its paper.
  void SetProgramDefaults() { PaperSize = PaperSizeA4; }
  // The global printer device when it can print and the virtual device is not asked for;
  // else the global virtual device.
  TSPrintoutDevice& PreviewDevice() const;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSPrintPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSPrintPrefs, TSFormatObject)

 public:
  // The printer name is that of the global printer device's printer at construction.
  TSPrintPrefs();
  ~TSPrintPrefs() override;

  TSPrintPrefsOptions Options;

  bool IsPersistent() const { return Options.Contains(TSPrintPrefsOption::ppoPersistent); }
  // The custom fields hold only while the prefs are persistent or changed; else the
  // printer's own settings and the first page serve.
  bool IsCustom() const { return IsPersistent() || States.Contains(TSObjectState::osModified); }
  qint32 GetBin() const;
  void SetBin(qint32 AValue) { FCustomBin = AValue; }
  qint32 GetCopies() const { return FCopies; }
  void SetCopies(qint32 AValue) { FCopies = AValue; }
  QString GetPrinterName() const;
  void SetPrinterName(const QString& AValue) { FCustomPrinterName = AValue; }
  qint32 GetPrintPageFrom() const { return IsCustom() ? FCustomPrintPageFrom : 1; }
  void SetPrintPageFrom(qint32 AValue) { FCustomPrintPageFrom = AValue; }
  qint32 GetPrintPageTo() const { return IsCustom() ? FCustomPrintPageTo : 1; }
  void SetPrintPageTo(qint32 AValue) { FCustomPrintPageTo = AValue; }
  // Below 5 a quality level of the driver; else vertical resolution * 65536 + horizontal.
  qint32 GetPrintQuality() const;
  void SetPrintQuality(qint32 AValue) { FCustomPrintQuality = AValue; }
  qint32 CustomBin() const { return FCustomBin; }
  const QString& CustomPrinterName() const { return FCustomPrinterName; }
  qint32 CustomPrintPageFrom() const { return FCustomPrintPageFrom; }
  qint32 CustomPrintPageTo() const { return FCustomPrintPageTo; }
  qint32 CustomPrintQuality() const { return FCustomPrintQuality; }

  // Takes the settings of a print dialog; the options the global printer cannot honour
  // are left as they were.
  void LinkPrinterDevice(const TSDeviceMode& ADeviceMode);
  // The construction values.
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  qint32 FCustomBin = -1;
  qint32 FCopies = 1;
  QString FCustomPrinterName;
  qint32 FCustomPrintPageFrom = 1;
  qint32 FCustomPrintPageTo = 1;
  qint32 FCustomPrintQuality = -1;
};
