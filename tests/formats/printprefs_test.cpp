// Print preferences and devices: print areas on the virtual and the printer device,
// margin limits, linking prefs to devices and to a print dialog's settings, records.
#include <QPageSize>

#include "formats/printerdevice.h"
#include "foundation/papers.h"
#include "foundation/textmeasure.h"
#include "platform/registry.h"
#include "formatstest.h"
#include "printtest.h"

using namespace ulmaro::test;

namespace {

using PrintPrefs = PrinterFixture;

// The fields of the print area follow the order bottom, height, left, right, top, width. Right and
// bottom are left plus width and top plus height, so they lie just past the last pixel.
TSPrintArea Area(int ALeft, int ATop, int AWidth, int AHeight) {
  return {ATop + AHeight, AHeight, ALeft, ALeft + AWidth, ATop, AWidth};
}

}  // namespace

// Linking returns true only if the prefs could be used unchanged. A false result means they were
// corrected in place, so linking them again succeeds.
TEST_F(PrintPrefs, VirtualDeviceTakesA4ForNewPrefsAndComputesItsPrintArea) {
  TSVirtualDevice& device = GlobalVirtualDevice();
  TSPrintAreaPrefs prefs;
  // Paper 0 is no paper of the list: the device falls back to A4 and the prefs follow.
  EXPECT_FALSE(device.LinkPrintAreaPrefs(&prefs));
  EXPECT_EQ(prefs.PaperSize, 9);
  EXPECT_EQ(device.GetPaperSize(), 9);
  EXPECT_EQ(device.GetOrientation(), TPrinterOrientation::poPortrait);
  device.CalculatePrintArea();
  // At 1200 dpi the 5 mm margins are 236 pixels. The width is 210 - 10 = 200 mm, or 9449 pixels,
  // and the height 297 - 10 = 287 mm, or 13559. Right is then 236 + 9449 = 9685 and bottom 236 +
  // 13559 = 13795.
  EXPECT_EQ(device.PrintArea(), (TSPrintArea{13795, 13559, 236, 9685, 236, 9449}));
  EXPECT_EQ(device.PaperWidth(), 9921);
  EXPECT_EQ(device.PaperHeight(), 14031);
  // Now the prefs fit the device as they are.
  EXPECT_TRUE(device.LinkPrintAreaPrefs(&prefs));

  // Landscape without automatic orientation swaps the physical sizes.
  prefs.Options.Clear();
  prefs.PrinterOrientation = TPrinterOrientation::poLandscape;
  EXPECT_TRUE(device.LinkPrintAreaPrefs(&prefs));
  EXPECT_EQ(device.GetOrientation(), TPrinterOrientation::poLandscape);
  float w = 0, h = 0;
  device.GetPhysicalPaperSizes(device.GetOrientation(), w, h);
  EXPECT_FLOAT_EQ(w, 297);
  device.CalculatePrintArea();
  // The long side is now the width: 297 mm less the two margins of 5 leaves 287.
  EXPECT_EQ(device.PrintArea().Width, MillimetersToPixels(287, 1200));
  // The virtual device measures text at its own resolution, not the screen's.
  EXPECT_EQ(device.GetHandle()->logicalDpiX(), 1200);
  EXPECT_EQ(device.GetHandle()->logicalDpiY(), 1200);
}

TEST_F(PrintPrefs, PaperSizesOfTheVirtualDeviceMatchTheSystemPaperTable) {
  // Paper number, orientation: the device's paper in pixels against QPageSize's millimetres.
  const struct {
    int Paper;
    TPrinterOrientation Orientation;
  } cases[] = {{9, TPrinterOrientation::poPortrait},  {9, TPrinterOrientation::poLandscape},
               {8, TPrinterOrientation::poPortrait},  {11, TPrinterOrientation::poLandscape},
               {1, TPrinterOrientation::poPortrait},  {5, TPrinterOrientation::poLandscape},
               {13, TPrinterOrientation::poPortrait}, {27, TPrinterOrientation::poPortrait}};
  TSVirtualDevice& device = GlobalVirtualDevice();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Paper);
    TSPrintAreaPrefs prefs;
    // The orientation of each case stands only with the automatic one switched off.
    prefs.Options.Clear();
    prefs.PaperSize = c.Paper;
    prefs.PrinterOrientation = c.Orientation;
    // Left and right take 20 mm from the width, header and footer 24 mm from the height. The top
    // and bottom margins play no part in the print area.
    prefs.LeftMargin = prefs.RightMargin = 10;
    prefs.HeaderMargin = prefs.FooterMargin = 12;
    EXPECT_TRUE(device.LinkPrintAreaPrefs(&prefs));
    device.CalculatePrintArea();
    QSizeF mm = QPageSize(QPageSize::id(c.Paper)).size(QPageSize::Millimeter);
    // QPageSize gives these papers upright, so its sides are swapped to match a landscape device.
    if (c.Orientation == TPrinterOrientation::poLandscape) mm.transpose();
    // QPageSize keeps whole points for some papers: allow a tenth of a millimetre.
    const int tolerance = MillimetersToPixels(0.1, 1200);
    // A tenth of a millimetre is 5 pixels at 1200 dpi. The left and top edges depend on the
    // margins alone, so they are compared exactly.
    EXPECT_NEAR(device.PaperWidth(), MillimetersToPixels(mm.width(), 1200), tolerance);
    EXPECT_NEAR(device.PaperHeight(), MillimetersToPixels(mm.height(), 1200), tolerance);
    EXPECT_NEAR(device.PrintArea().Width, MillimetersToPixels(mm.width() - 20, 1200), tolerance);
    EXPECT_NEAR(device.PrintArea().Height, MillimetersToPixels(mm.height() - 24, 1200), tolerance);
    EXPECT_EQ(device.PrintArea().Left, MillimetersToPixels(10, 1200));
    EXPECT_EQ(device.PrintArea().Top, MillimetersToPixels(12, 1200));
  }
}

TEST_F(PrintPrefs, MarginsAreClampedToWhatTheDeviceAllows) {
  TSVirtualDevice& device = GlobalVirtualDevice();
  TSPrintAreaPrefs prefs;
  prefs.PaperSize = 9;
  ASSERT_TRUE(device.LinkPrintAreaPrefs(&prefs));
  // Starting from -1 shows that the call fills in all four limits, the minimum of 0 included.
  int minH = -1, maxH = -1, minV = -1, maxV = -1;
  prefs.LeftMargin = 100;
  // The check corrects the prefs it is given and returns false when it had to. The limits 35 and
  // 49 equal a sixth of the A4 sides: 210 / 6 = 35 and 297 / 6 = 49.5, with the fraction dropped.
  EXPECT_FALSE(device.CheckPrintAreaPrefsMargins(prefs, minH, maxH, minV, maxV));
  EXPECT_EQ(prefs.LeftMargin, 35);
  EXPECT_EQ(minH, 0);
  EXPECT_EQ(maxH, 35);
  EXPECT_EQ(maxV, 49);
  prefs.HeaderMargin = 10;
  // The header and the top margin share the vertical limit: with 10 taken by the header, 49 - 10 =
  // 39 is left, so 60 becomes 39.
  prefs.TopMargin = 60;
  EXPECT_FALSE(device.CheckPrintAreaPrefsMargins(prefs, minH, maxH, minV, maxV));
  EXPECT_EQ(prefs.TopMargin, 39);
  // A second check finds nothing to correct, so limiting the margins settles in one pass.
  EXPECT_TRUE(device.CheckPrintAreaPrefsMargins(prefs, minH, maxH, minV, maxV));
  // Linking reports adjusted margins too.
  prefs.BottomMargin = -3;
  EXPECT_FALSE(device.LinkPrintAreaPrefs(&prefs));
  EXPECT_EQ(prefs.BottomMargin, 0);
}

TEST_F(PrintPrefs, PrinterDeviceUsesThePrintersPapersResolutionAndUnprintableEdges) {
  TSPrinterDevice& device = GlobalPrinterDevice();
  // The figures below hold only for this printer, so the test stops if another one is linked.
  ASSERT_EQ(device.Printer.PrinterName(), "Laser");
  EXPECT_EQ(device.GetPixelsPerInchX(), 600);
  EXPECT_EQ(device.GetHandle()->logicalDpiX(), 600);
  TSPrintAreaPrefs prefs;
  prefs.PaperSize = 8;  // A3: not offered by this printer
  // A paper the printer lacks is replaced in the prefs by its A4, and the false result tells the
  // caller.
  EXPECT_FALSE(device.LinkPrintAreaPrefs(&prefs));
  EXPECT_EQ(prefs.PaperSize, 9);
  // The unprintable edge (4 mm left, 3 mm top) raises the minimum margins.
  prefs.LeftMargin = 2;
  int minH = 0, maxH = 0, minV = 0, maxV = 0;
  // The left margin of 2 lies inside the unprintable edge and is raised to 4.
  EXPECT_FALSE(device.CheckPrintAreaPrefsMargins(prefs, minH, maxH, minV, maxV));
  EXPECT_EQ(minH, 4);
  // 3 mm are 71 pixels at 600 dpi, which are 3.006 mm: the limit rounds up to 4.
  EXPECT_EQ(minV, 4);
  EXPECT_EQ(prefs.LeftMargin, 4);
  prefs.HeaderMargin = 5;
  // The print area is not updated by setting a margin and has to be calculated again. In pixels at
  // 600 dpi the left is 94 - 94 = 0 and the top 118 - 71 = 47, with 4748 for the 201 mm width and
  // 6780 for the 287 mm height.
  device.CalculatePrintArea();
  // Pixels count from the printable origin.
  EXPECT_EQ(device.PrintArea(), Area(MillimetersToPixels(4, 600) - MillimetersToPixels(4, 600),
                                     MillimetersToPixels(5, 600) - MillimetersToPixels(3, 600),
                                     MillimetersToPixels(210 - 4 - 5, 600), MillimetersToPixels(297 - 10, 600)));
  // This printer offers paper 1, so the prefs link without any correction.
  prefs.PaperSize = 1;
  EXPECT_TRUE(device.LinkPrintAreaPrefs(&prefs));
  EXPECT_EQ(device.GetPaperSize(), 1);
}

TEST_F(PrintPrefs, PreviewDeviceIsThePrinterOnlyWhenItCanPrintAndIsNotRefused) {
  TSPrintAreaPrefs prefs;
  EXPECT_EQ(&prefs.PreviewDevice(), &GlobalPrinterDevice());
  // The option refuses the printer even though it can print.
  prefs.Options.Include(TSPrintAreaPrefsOption::ppoUseVirtualDevice);
  EXPECT_EQ(&prefs.PreviewDevice(), &GlobalVirtualDevice());
  prefs.Options.Clear();
  Query.Laser.CanPrint = false;
  // The global devices keep what they read from the query, so they are reset for the change to be
  // seen.
  ResetGlobalPrintoutDevices();
  EXPECT_EQ(&prefs.PreviewDevice(), &GlobalVirtualDevice());
  // Without any printer too.
  SetPrinterQuery(nullptr);
  // An empty name stands for a system without printers: the new printer device ends up with no
  // name either.
  Query.Laser.Name.clear();
  SetPrinterQuery(&Query);
  ResetGlobalPrintoutDevices();
  EXPECT_TRUE(GlobalPrinterDevice().Printer.PrinterName().isEmpty());
  EXPECT_EQ(&prefs.PreviewDevice(), &GlobalVirtualDevice());
}

// The setters store their values at once, but the plain getters answer the printer's values until
// the prefs count as custom. The Custom getters reach the stored values either way, and with no
// name stored they give the printer's.
TEST_F(PrintPrefs, PrintPrefsAnswerThePrintersValuesUntilTheyAreCustom) {
  TSPrintPrefs prefs;
  EXPECT_EQ(prefs.CustomPrinterName(), "Laser");
  prefs.SetPrinterName("Other");
  prefs.SetBin(4);
  prefs.SetPrintQuality(2);
  prefs.SetPrintPageFrom(3);
  prefs.SetPrintPageTo(9);
  EXPECT_FALSE(prefs.IsCustom());
  EXPECT_EQ(prefs.GetPrinterName(), "Laser");
  EXPECT_EQ(prefs.GetBin(), 7);
  EXPECT_EQ(prefs.GetPrintQuality(), 600 * 65536 + 600);
  // The page range has no value from a printer, so it is 1 to 1 for prefs that are not custom.
  EXPECT_EQ(prefs.GetPrintPageFrom(), 1);
  EXPECT_EQ(prefs.GetPrintPageTo(), 1);
  // Being modified is enough to bring out the values set earlier; none of them was lost in the
  // meantime.
  prefs.SetState(TSObjectState::osModified, true);
  EXPECT_EQ(prefs.GetPrinterName(), "Other");
  EXPECT_EQ(prefs.GetBin(), 4);
  EXPECT_EQ(prefs.GetPrintQuality(), 2);
  EXPECT_EQ(prefs.GetPrintPageTo(), 9);
  prefs.SetState(TSObjectState::osModified, false);
  // The persistent option does the same without the modified state, which was just taken away.
  prefs.Options.Include(TSPrintPrefsOption::ppoPersistent);
  EXPECT_EQ(prefs.GetPrintPageFrom(), 3);
}

// Level qualities come in negated, so -3 is stored as 3. Duplex 3 sets both duplex options, 2 sets
// only ppoDuplex and 1 sets neither.
TEST_F(PrintPrefs, PrintDialogSettingsEnterThePrefsAsThePrinterAllows) {
  TSPrintPrefs prefs;
  TSDeviceMode mode;
  mode.dmDefaultSource = 15;
  mode.dmCollate = 1;
  mode.dmColor = 2;  // the laser prints monochrome only: ignored
  mode.dmCopies = 3;
  mode.dmDuplex = 3;
  mode.dmPrintQuality = -3;
  prefs.LinkPrinterDevice(mode);
  EXPECT_EQ(prefs.CustomBin(), 15);
  EXPECT_EQ(prefs.GetCopies(), 3);
  EXPECT_EQ(prefs.CustomPrintQuality(), 3);
  EXPECT_EQ(prefs.Options, (TSPrintPrefsOptions{TSPrintPrefsOption::ppoCollate, TSPrintPrefsOption::ppoDuplex,
                                                TSPrintPrefsOption::ppoDuplexHorizontal}));
  mode.dmDuplex = 2;
  // Collation was switched on by the first call; turning it off here shows that each call also
  // removes options.
  mode.dmCollate = 0;
  // A positive quality is a resolution: 600 across and 1200 down become 1200 * 65536 + 600 =
  // 78643800.
  mode.dmPrintQuality = 600;
  mode.dmYResolution = 1200;
  prefs.LinkPrinterDevice(mode);
  EXPECT_EQ(prefs.CustomPrintQuality(), 1200 * 65536 + 600);
  EXPECT_EQ(prefs.Options, TSPrintPrefsOptions{TSPrintPrefsOption::ppoDuplex});
  mode.dmDuplex = 1;
  prefs.LinkPrinterDevice(mode);
  EXPECT_TRUE(prefs.Options.IsEmpty());
}

TEST_F(PrintPrefs, PrinterDeviceTakesThePrefsPrinterAndAppliesThem) {
  TSPrinterDevice& device = GlobalPrinterDevice();
  TSPrintPrefs prefs;
  prefs.SetPrinterName("Missing");  // the default printer takes its place
  // These prefs are not persistent, so the first link fills in the printer's name, bin and
  // quality, while the 2 copies stay stored for the later checks.
  prefs.Options = {TSPrintPrefsOption::ppoCollate, TSPrintPrefsOption::ppoDuplex};
  prefs.SetCopies(2);
  device.LinkPrintPrefs(&prefs, false);
  EXPECT_EQ(prefs.CustomPrinterName(), "Laser");
  EXPECT_EQ(prefs.CustomBin(), 7);
  EXPECT_EQ(prefs.CustomPrintQuality(), 600 * 65536 + 600);
  // From here on the prefs answer their own values, so their copies, collation and duplex reach
  // the device mode.
  prefs.Options.Include(TSPrintPrefsOption::ppoPersistent);
  prefs.SetPrintQuality(2);  // not a quality this printer lists
  device.LinkPrintPrefs(&prefs, false);
  device.CalculatePrintArea();
  EXPECT_EQ(device.Printer.DeviceMode.dmCollate, 1);
  EXPECT_EQ(device.Printer.DeviceMode.dmCopies, 2);
  EXPECT_EQ(device.Printer.DeviceMode.dmDuplex, 2);
  // The quality the prefs brought back is the printer's own.
  EXPECT_EQ(device.Printer.PrintQuality(), 600 * 65536 + 600);
  // The code is split again for the device mode, whose quality field takes the low half, the
  // horizontal 600.
  EXPECT_EQ(device.Printer.DeviceMode.dmPrintQuality, 600);
  // Updating the prefs gives them the driver's defaults.
  device.LinkPrintPrefs(&prefs, true);
  // An update drops the copies, collation and duplex of the prefs, but the persistent option
  // itself stays.
  EXPECT_EQ(prefs.GetCopies(), 1);
  EXPECT_EQ(prefs.Options, TSPrintPrefsOptions{TSPrintPrefsOption::ppoPersistent});
  // Duplex by option and orientation.
  using O = TSPrintPrefsOption;
  // Without ppoDuplex the result is 1. Otherwise 2 binds on the long edge and 3 on the short one,
  // and both landscape and the horizontal option swap the two, so together they cancel out.
  const auto P = TPrinterOrientation::poPortrait, L = TPrinterOrientation::poLandscape;
  EXPECT_EQ(TSPrinterDevice::DuplexOf({}, P), 1);
  EXPECT_EQ(TSPrinterDevice::DuplexOf({O::ppoDuplex}, P), 2);
  EXPECT_EQ(TSPrinterDevice::DuplexOf({O::ppoDuplex}, L), 3);
  EXPECT_EQ(TSPrinterDevice::DuplexOf({O::ppoDuplex, O::ppoDuplexHorizontal}, P), 3);
  EXPECT_EQ(TSPrinterDevice::DuplexOf({O::ppoDuplex, O::ppoDuplexHorizontal}, L), 2);
  // Prefs that go away leave no link behind.
  {
    // The prefs are destroyed at the end of this block while the device still points to them; the
    // device must drop the pointer or it would be left dangling.
    TSPrintAreaPrefs area;
    device.LinkPrintAreaPrefs(&area);
  }
  EXPECT_EQ(device.PrintAreaPrefs(), nullptr);
}

TEST_F(PrintPrefs, PrefsRoundTripThroughImagesAndTheRegistryWithTheirDefaults) {
  TSPrintAreaPrefs area;
  // Prefs as constructed, without any paper chosen, must survive the trip too.
  ExpectRoundTrip(area);
  area.SetProgramDefaults();
  // Six different margins, so that two fields swapped between writing and reading cannot go
  // unnoticed.
  area.HeaderMargin = 11;
  area.LeftMargin = 12;
  area.TopMargin = 13;
  area.RightMargin = 14;
  area.BottomMargin = 15;
  area.FooterMargin = 16;
  area.Options = {TSPrintAreaPrefsOption::ppoCenterVertically, TSPrintAreaPrefsOption::ppoUseVirtualDevice};
  area.PrinterOrientation = TPrinterOrientation::poLandscape;
  const auto readArea = RoundTrip(area);
  EXPECT_EQ(readArea->HeaderMargin, 11);
  EXPECT_EQ(readArea->LeftMargin, 12);
  EXPECT_EQ(readArea->TopMargin, 13);
  EXPECT_EQ(readArea->RightMargin, 14);
  EXPECT_EQ(readArea->BottomMargin, 15);
  EXPECT_EQ(readArea->FooterMargin, 16);
  EXPECT_EQ(readArea->PaperSize, 9);
  EXPECT_EQ(readArea->Options, area.Options);
  EXPECT_EQ(readArea->PrinterOrientation, TPrinterOrientation::poLandscape);
  // The margins travel in one record, header first.
  const auto image = area.CopyToClipboardFile();
  // The two integers after tag 691 are the header's 11 and the left margin's 12. This order
  // belongs to the stored form, so changing it would misread existing records.
  image->BeginOfFile();
  EXPECT_EQ(image->NextFileTag(), 691);
  EXPECT_EQ(image->NextInteger(), 11);
  EXPECT_EQ(image->NextInteger(), 12);

  TSPrintPrefs print;
  ExpectRoundTrip(print);
  // Persistent also matters after reading: it lets the getters below answer the stored name and
  // page instead of the printer's.
  print.Options = {TSPrintPrefsOption::ppoPersistent, TSPrintPrefsOption::ppoPrintPages};
  print.SetPrinterName("Ufficio");
  print.SetPrintPageFrom(2);
  print.SetPrintPageTo(5);
  print.SetPrintQuality(3);
  // No device is linked here, so a bin number is stored and read back without being checked
  // against a printer.
  print.SetBin(260);
  print.SetCopies(4);
  ExpectRoundTrip(print);

  TSRegistry registry;
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Tolvar\\Velkor7\\Test", true));
  ASSERT_TRUE(print.WriteToRegistry(registry));
  // Both objects go under the same key before either is read, so a shared value name would make
  // the first one unreadable.
  ASSERT_TRUE(area.WriteToRegistry(registry));
  TSPrintPrefs readPrint;
  ASSERT_TRUE(readPrint.ReadFromRegistry(registry, CurrentFileFormatVersion));
  EXPECT_TRUE(readPrint.IsEqual(&print));
  EXPECT_EQ(readPrint.GetPrinterName(), "Ufficio");
  EXPECT_EQ(readPrint.GetPrintPageTo(), 5);
  TSPrintAreaPrefs readRegistryArea;
  ASSERT_TRUE(readRegistryArea.ReadFromRegistry(registry, CurrentFileFormatVersion));
  EXPECT_TRUE(readRegistryArea.IsEqual(&area));
  EXPECT_TRUE(registry.ValueExists("PrintAreaPrefs"));
}

// Names a reader does not know are passed over and the read still succeeds, so a file with newer
// options can be opened.
TEST_F(PrintPrefs, UnknownOptionNamesAreSkipped) {
  TSTagFile701 writer;
  writer.AppendFileTag(692);
  writer.AddAnsiString(u"ppoCenterVertically");
  writer.AddAnsiString(u"ppoSomethingNew");
  writer.AppendFileTag(694);
  writer.AddAnsiString(u"poSideways");
  writer.AppendFileTag(EndFileTag);
  auto reader = ReaderOf(writer);
  TSPrintAreaPrefs prefs;
  // Landscape is set beforehand so that keeping the old value can be told from a reset to
  // portrait: an unknown orientation name leaves the field as it was.
  prefs.PrinterOrientation = TPrinterOrientation::poLandscape;
  ASSERT_TRUE(prefs.ReadFromTagFile(*reader));
  EXPECT_EQ(prefs.Options, TSPrintAreaPrefsOptions{TSPrintAreaPrefsOption::ppoCenterVertically});
  EXPECT_EQ(prefs.PrinterOrientation, TPrinterOrientation::poLandscape);
}
