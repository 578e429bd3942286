// Print-area and print preferences: defaults, the printer's values behind them, the
// settings of a print dialog, and their records.
#include "formats/printprefs.h"

#include "formats/printerdevice.h"
#include "foundation/storednumber.h"
#include "formats/storedranges.h"

// Holds the margins, paper and printer settings of a print job, stores them as numbered records,
// and decides whether stored values or the global printer's own settings answer. The getters for
// bin, printer name and quality test IsCustom on each call, so the same object can answer from its
// fields now and from the printer later. The settings of a print dialog enter through
// LinkPrinterDevice, which translates them into custom fields and options. Both destructors have
// the global devices drop their links, and constructing a TSPrintPrefs already uses the global
// printer device.
TS_REGISTER_TAGFILE_CLASS(TSPrintAreaPrefs);
TS_REGISTER_TAGFILE_CLASS(TSPrintPrefs);

// Devices keep plain links to the prefs they were given: a prefs object that goes away
// first must not leave one behind.
void UnlinkGlobalPrintoutDevices(const TSTagFileObject* APrefs);

// ---- TSPrintAreaPrefs

TSPrintAreaPrefs::~TSPrintAreaPrefs() { UnlinkGlobalPrintoutDevices(this); }

void TSPrintAreaPrefs::Clear() {
  // These values repeat the member initialisers of the class; change both together, or a cleared
  // object will differ from a new one.
  BottomMargin = FooterMargin = HeaderMargin = LeftMargin = RightMargin = TopMargin = 5;
  Options = {TSPrintAreaPrefsOption::ppoAutoOrientation};
  PaperSize = 0;
  PrinterOrientation = TPrinterOrientation::poPortrait;
}

TSPrintoutDevice& TSPrintAreaPrefs::PreviewDevice() const {
  TSPrinterDevice& printer = GlobalPrinterDevice();
  // Tested anew on each call, so the answer can change when another printer is selected or the
  // option is switched.
  if (!Options.Contains(TSPrintAreaPrefsOption::ppoUseVirtualDevice) && printer.Printer.CanPrint()) return printer;
  return GlobalVirtualDevice();
}

void TSPrintAreaPrefs::WriteTags(TSTagFile& ATagFile) const {
  // One record holds all six margins without names, so ReadTag must take them in this same order:
  // header, left, top, right, bottom, footer.
  ATagFile.AppendInteger(691, HeaderMargin);
  ATagFile.AddInteger(LeftMargin);
  ATagFile.AddInteger(TopMargin);
  ATagFile.AddInteger(RightMargin);
  ATagFile.AddInteger(BottomMargin);
  ATagFile.AddInteger(FooterMargin);
  ATagFile.AppendSet(692, Options);
  ATagFile.AppendInteger(693, PaperSize);
  ATagFile.AppendEnum(694, PrinterOrientation);
}

bool TSPrintAreaPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 691:
      HeaderMargin = NextIntegerIn(ATagFile, 0, MaxPrintMargin);
      LeftMargin = NextIntegerIn(ATagFile, 0, MaxPrintMargin);
      TopMargin = NextIntegerIn(ATagFile, 0, MaxPrintMargin);
      RightMargin = NextIntegerIn(ATagFile, 0, MaxPrintMargin);
      BottomMargin = NextIntegerIn(ATagFile, 0, MaxPrintMargin);
      FooterMargin = NextIntegerIn(ATagFile, 0, MaxPrintMargin);
      return true;
    case 692: Options = ATagFile.NextSet<TSPrintAreaPrefsOption>(); return true;
    // Any number is accepted here; LinkPrintAreaPrefs later replaces one that the device does not
    // list.
    case 693: PaperSize = ATagFile.NextInteger(); return true;
    case 694: NextEnumInto(ATagFile, PrinterOrientation); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- TSPrintPrefs

TSPrintPrefs::TSPrintPrefs() : FCustomPrinterName(GlobalPrinterDevice().Printer.PrinterName()) {}

TSPrintPrefs::~TSPrintPrefs() { UnlinkGlobalPrintoutDevices(this); }

void TSPrintPrefs::Clear() {
  FCustomBin = -1;
  FCopies = 1;
  // Takes the name of the printer selected now, which may differ from the one at construction.
  FCustomPrinterName = GlobalPrinterDevice().Printer.PrinterName();
  FCustomPrintPageFrom = FCustomPrintPageTo = 1;
  FCustomPrintQuality = -1;
  Options.Clear();
}

// A custom bin of -1 is returned as it is. TSPrinter reads -1 as no choice and then gives the
// driver's default.
qint32 TSPrintPrefs::GetBin() const { return IsCustom() ? FCustomBin : GlobalPrinterDevice().Printer.Bin(); }

QString TSPrintPrefs::GetPrinterName() const {
  return IsCustom() ? FCustomPrinterName : GlobalPrinterDevice().Printer.PrinterName();
}

qint32 TSPrintPrefs::GetPrintQuality() const {
  return IsCustom() ? FCustomPrintQuality : GlobalPrinterDevice().Printer.PrintQuality();
}

// The printer name and page range are not touched. Nor are the prefs marked as modified here, so
// the getters keep answering from the printer until IsCustom holds.
void TSPrintPrefs::LinkPrinterDevice(const TSDeviceMode& ADeviceMode) {
  const TSPrinterCapabilities capabilities = GlobalPrinterDevice().Printer.PrinterCapabilities();
  FCustomBin = ADeviceMode.dmDefaultSource;
  if (capabilities.Contains(TSPrinterCapability::pcCollation)) {
    // Values other than 0 and 1 leave the option alone.
    if (ADeviceMode.dmCollate == 0) Options.Exclude(TSPrintPrefsOption::ppoCollate);
    else if (ADeviceMode.dmCollate == 1) Options.Include(TSPrintPrefsOption::ppoCollate);
  }
  if (capabilities.Contains(TSPrinterCapability::pcColor)) {
    if (ADeviceMode.dmColor == 1) Options.Exclude(TSPrintPrefsOption::ppoColor);
    else if (ADeviceMode.dmColor == 2) Options.Include(TSPrintPrefsOption::ppoColor);
  }
  FCopies = ADeviceMode.dmCopies;
  if (capabilities.Contains(TSPrinterCapability::pcDuplex)) {
    switch (ADeviceMode.dmDuplex) {
      // The horizontal option stays as it was, so that choice survives while duplex is off.
      case 1: Options.Exclude(TSPrintPrefsOption::ppoDuplex); break;
      case 2:
        Options.Include(TSPrintPrefsOption::ppoDuplex);
        Options.Exclude(TSPrintPrefsOption::ppoDuplexHorizontal);
        break;
      case 3:
        Options.Include(TSPrintPrefsOption::ppoDuplex);
        Options.Include(TSPrintPrefsOption::ppoDuplexHorizontal);
        break;
      default: break;
    }
  }
  // A resolution is packed into one number: 600 by 600 gives 600 * 65536 + 600 = 39322200.
  FCustomPrintQuality = TSPrinter::PrintQualityOf(ADeviceMode);
}

void TSPrintPrefs::WriteTags(TSTagFile& ATagFile) const {
  // Writes the custom fields rather than the getters' answers, so a record does not depend on the
  // printer selected while saving.
  ATagFile.AppendInteger(696, FCustomBin);
  ATagFile.AppendInteger(697, FCopies);
  ATagFile.AppendSet(698, Options);
  ATagFile.AppendString(699, FCustomPrinterName);
  ATagFile.AppendInteger(700, FCustomPrintPageFrom);
  ATagFile.AddInteger(FCustomPrintPageTo);
  ATagFile.AppendInteger(701, FCustomPrintQuality);
}

bool TSPrintPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // Read without a range, since -1 for no choice must come back unchanged; the same goes for the
    // quality under 701. Copies and pages start at 1.
    case 696: FCustomBin = ATagFile.NextInteger(); return true;
    case 697: FCopies = NextIntegerIn(ATagFile, 1, MaxPrintCopies); return true;
    case 698: Options = ATagFile.NextSet<TSPrintPrefsOption>(); return true;
    case 699: FCustomPrinterName = ATagFile.NextString(); return true;
    case 700:
      FCustomPrintPageFrom = NextIntegerIn(ATagFile, 1, MaxPrintPage);
      FCustomPrintPageTo = NextIntegerIn(ATagFile, 1, MaxPrintPage);
      return true;
    case 701: FCustomPrintQuality = ATagFile.NextInteger(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
