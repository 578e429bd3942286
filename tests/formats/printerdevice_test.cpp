// The printer and its device over scripted printers: the driver's lists and defaults,
// the relink rule, bins and qualities the driver lacks, and the device mode a job gets.
#include "formats/printerdevice.h"
#include "printtest.h"

using namespace ulmaro::test;

namespace {

using PrinterDevice = PrinterFixture;

// A printer with colour, copies and orientation but with neither collation nor duplex set, and
// with no resolutions listed. Tests change single fields of the returned value to get the printer
// they need.
TSPrinterDescription PlotterDescription() {
  TSPrinterDescription plotter;
  plotter.Name = QStringLiteral("Plotter");
  plotter.CanPrint = true;
  plotter.Color = plotter.Copies = plotter.Orientation = true;
  plotter.Papers = {{8, QStringLiteral("A3"), 297, 420, {}},
                    {256, QStringLiteral("Personalizzato"), 100, 100, {}},
                    {9, QStringLiteral("A4"), 210, 297, {}}};
  // The driver's default is the user-defined size, so a test that keeps this value also needs the
  // fallback to another paper.
  plotter.DefaultPaperId = 256;
  plotter.Bins = {{7, QStringLiteral("Automatico"), QStringLiteral("auto")},
                  {4, QStringLiteral("Manuale"), QStringLiteral("manual")},
                  {256, QStringLiteral("Rullo"), QStringLiteral("roll")}};
  plotter.DefaultBin = 7;
  plotter.DefaultPrintQuality = -4;
  return plotter;
}

// With papers 1, 9 and 5, a driver default of 5 is kept, while 11 is not listed and gives 9.
// Without 9 the choice is 1, and with only 5 and 8 it is 5, the first in the list.
TEST_F(PrinterDevice, DefaultPaperFallsBackFromTheDriversPaperToA4LetterAndTheFirst) {
  struct {
    QList<int> Papers;
    int DriverPaper;
    int Expected;
  } cases[] = {
      {{1, 9, 5}, 5, 5},  // the driver's own paper
      {{1, 9, 5}, 11, 9}, {{5, 1}, 11, 1}, {{5, 8}, 11, 5},
      {{5, 256}, 256, 5},  // the user-defined size is never a paper
  };
  for (const auto& c : cases) {
    TSPrinterDescription plotter = PlotterDescription();
    plotter.Papers.clear();
    for (const int id : c.Papers) plotter.Papers.append({id, QString::number(id), 200, 300, {}});
    plotter.DefaultPaperId = c.DriverPaper;
    // The description must be in place before Select looks the printer up by name.
    Query.Others = {plotter};
    TSPrinter printer;
    ASSERT_TRUE(printer.Select("Plotter"));
    EXPECT_EQ(printer.DefaultPaperSize(), c.Expected) << c.DriverPaper;
    EXPECT_EQ(printer.PaperSize(), c.Expected);
    // The list offered to the user leaves 256 out even when the driver reports it, so no choice
    // from the list can select it.
    for (int i = 0; i < printer.Papers().Count(); ++i) EXPECT_NE(printer.Papers().Values(i), 256);
  }
}

TEST_F(PrinterDevice, QualitiesAreTheDriversResolutionsOrFourNamedLevels) {
  Query.Others = {PlotterDescription()};
  TSPrinter printer;
  ASSERT_TRUE(printer.Select("Plotter"));
  // With no resolutions from the driver, the list holds the four levels numbered 1 to 4. The
  // device mode stores them negated, so its -4 is code 4, the last entry.
  EXPECT_EQ(printer.PrintQualities().ToStringList(), (QStringList{"Bozza", "Media", "Buona", "Ottima"}));
  EXPECT_EQ(printer.PrintQualities().Values(3), 4);
  EXPECT_EQ(printer.PrintQuality(), 4);  // device mode -4
  // The printer already holds lists from the earlier description; they follow these changes only
  // after LinkDriver below.
  Query.Others[0].Resolutions = {{300, 300}, {1200, 600}};
  Query.Others[0].DefaultPrintQuality = 600;
  Query.Others[0].DefaultYResolution = 0;  // the vertical resolution is the horizontal one
  printer.LinkDriver(nullptr);
  EXPECT_EQ(printer.PrintQualities().ToStringList(), (QStringList{"300 x 300 dpi", "1200 x 600 dpi"}));
  // A resolution code holds the vertical value in the high half and the horizontal in the low
  // half: 1200 x 600 dpi is 600 * 65536 + 1200 = 39322800.
  EXPECT_EQ(printer.PrintQualities().Values(1), 600 * 65536 + 1200);
  EXPECT_EQ(printer.PrintQuality(), 600 * 65536 + 600);
  EXPECT_EQ(printer.Bins().ToStringList(), (QStringList{"Automatico", "Manuale", "Rullo"}));
  EXPECT_EQ(printer.Bins().Values(2), 256);
}

// Negative device mode qualities turn into positive levels; positive ones are dots per inch, and a
// vertical value of 0 takes the horizontal one. So 600 with 0 gives the same code as 600 with 600.
TEST_F(PrinterDevice, QualityCodesAndDeviceModesConvertBothWays) {
  struct {
    qint16 PrintQuality, YResolution;
    qint32 Code;
  } cases[] = {{-4, 0, 4}, {-1, 0, 1}, {600, 0, 600 * 65536 + 600}, {1200, 600, 600 * 65536 + 1200}};
  for (const auto& c : cases) {
    TSDeviceMode mode;
    mode.dmPrintQuality = c.PrintQuality;
    mode.dmYResolution = c.YResolution;
    EXPECT_EQ(TSPrinter::PrintQualityOf(mode), c.Code);
    // The codes are compared and not the fields, since 600 with 0 and 600 with 600 are two device
    // modes for one code.
    TSDeviceMode back;
    TSPrinter::SetDeviceModeQuality(back, c.Code);
    EXPECT_EQ(TSPrinter::PrintQualityOf(back), c.Code);
  }
}

TEST_F(PrinterDevice, RelinkingRereadsTheDriverOnlyForAnotherPrinterOrWhenAsked) {
  Query.Others = {PlotterDescription()};
  TSPrinterDevice& device = GlobalPrinterDevice();
  TSPrintPrefs prefs;
  // Persistent prefs answer their own values; otherwise their getters would return the printer's
  // and the settings below would have no effect.
  prefs.Options.Include(TSPrintPrefsOption::ppoPersistent);
  device.LinkPrintPrefs(&prefs, false);  // the first link reads the driver
  // Only growth from this baseline is checked, so the number of queries one link makes may change
  // freely.
  int reads = Query.DescribeCount;
  device.LinkPrintPrefs(&prefs, false);
  EXPECT_EQ(Query.DescribeCount, reads);
  prefs.SetCopies(5);
  // Passing true asks for an update: the driver is read again though the printer is the same, and
  // the 5 copies are lost.
  device.LinkPrintPrefs(&prefs, true);
  EXPECT_GT(Query.DescribeCount, reads);
  EXPECT_EQ(prefs.GetCopies(), 1);  // the driver's default
  reads = Query.DescribeCount;
  // Another printer name forces a new read even with false, and bin 4 and quality 3 survive it
  // because the plotter lists both.
  prefs.SetPrinterName("Plotter");
  prefs.SetBin(4);
  prefs.SetPrintQuality(3);
  device.LinkPrintPrefs(&prefs, false);
  EXPECT_GT(Query.DescribeCount, reads);
  EXPECT_EQ(device.Printer.PrinterName(), "Plotter");
  EXPECT_EQ(device.Printer.Bin(), 4);
  EXPECT_EQ(device.Printer.PrintQuality(), 3);
  // A bin and a quality the driver lacks give way to its defaults, written back.
  prefs.SetBin(2);
  // The plotter lists bins 7, 4 and 256 and the levels 1 to 4, so both bin 2 and the 600 dpi code
  // are replaced.
  prefs.SetPrintQuality(600 * 65536 + 600);
  device.LinkPrintPrefs(&prefs, false);
  EXPECT_EQ(prefs.CustomBin(), 7);
  EXPECT_EQ(prefs.CustomPrintQuality(), 4);
}

TEST_F(PrinterDevice, UpdateDeviceWritesWhatThePrinterCanTake) {
  Query.Others = {PlotterDescription()};  // no duplex, no collation
  TSPrinterDevice& device = GlobalPrinterDevice();
  TSPrintPrefs prefs;
  prefs.SetPrinterName("Plotter");
  // Collation and duplex are asked for although the plotter has neither; the mode below must show
  // both as off.
  prefs.Options = {TSPrintPrefsOption::ppoPersistent, TSPrintPrefsOption::ppoCollate, TSPrintPrefsOption::ppoDuplex};
  prefs.SetCopies(3);
  prefs.SetBin(4);
  prefs.SetPrintQuality(2);
  TSPrintAreaPrefs area;
  // Without this the automatic orientation could override the landscape set next.
  area.Options.Clear();
  area.PrinterOrientation = TPrinterOrientation::poLandscape;
  area.PaperSize = 8;
  device.LinkPrintPrefs(&prefs, false);
  device.LinkPrintAreaPrefs(&area);
  device.CalculatePrintArea();
  const TSDeviceMode& mode = device.Printer.DeviceMode;
  EXPECT_EQ(mode.dmCollate, 0);
  // These are the Windows device mode values: duplex 1 is single-sided, colour 1 monochrome,
  // orientation 2 landscape. The quality is level 2 written negated.
  EXPECT_EQ(mode.dmDuplex, 1);
  EXPECT_EQ(mode.dmColor, 1);  // colour not asked for
  EXPECT_EQ(mode.dmCopies, 3);
  EXPECT_EQ(mode.dmDefaultSource, 4);
  EXPECT_EQ(mode.dmOrientation, 2);
  EXPECT_EQ(mode.dmPaperSize, 8);
  EXPECT_EQ(mode.dmPrintQuality, -2);
  float w = 0, h = 0;
  device.Printer.GetPhysicalPaperSizes(w, h);
  // The physical sizes stay those of the upright sheet, 297 x 420, though the mode asks for
  // landscape.
  EXPECT_EQ(QSizeF(w, h), QSizeF(297, 420));
}

// The expected options are compared as a sequence, so their order counts as well as their content.
TEST_F(PrinterDevice, CupsOptionsCarryOnlyWhatTheQueueOffers) {
  TSPrinterDescription queue = PlotterDescription();
  queue.Papers[0].Media = QStringLiteral("iso_a3_297x420mm");
  queue.Collation = queue.Duplex = true;
  // These are IPP levels, where 5 is high. The mode's best level, -4, is sent as 5 only because
  // the queue lists it.
  queue.QualityLevels = {4, 5};
  TSDeviceMode mode;
  mode.dmCopies = 2;
  mode.dmCollate = 1;
  mode.dmColor = 1;
  mode.dmDuplex = 3;
  // Bin 256 is sent as "roll", the queue's own name for it, found through the bin list of the
  // description.
  mode.dmDefaultSource = 256;
  mode.dmPaperSize = 8;
  mode.dmPrintQuality = -4;
  const TSCupsOptions expected{{"copies", "2"},
                               {"multiple-document-handling", "separate-documents-collated-copies"},
                               {"print-color-mode", "monochrome"},
                               {"sides", "two-sided-short-edge"},
                               {"media-source", "roll"},
                               {"media", "iso_a3_297x420mm"},
                               {"print-quality", "5"}};
  EXPECT_EQ(CupsOptionsOf(queue, mode), expected);
  // A bin, paper or quality the queue lacks is left to the queue's default.
  mode.dmDefaultSource = 2;
  mode.dmPaperSize = 9;  // listed, but without the queue's name for it
  // The queue offers only levels 4 and 5, and the draft quality matches neither, so no
  // print-quality option is sent.
  mode.dmPrintQuality = -1;
  mode.dmDuplex = 2;
  // The mode still holds 2 copies and monochrome. Turning the abilities off is what removes those
  // options, leaving only the duplex one.
  queue.Color = queue.Copies = queue.Collation = false;
  EXPECT_EQ(CupsOptionsOf(queue, mode), (TSCupsOptions{{"sides", "two-sided-long-edge"}}));
  // Once the queue lists resolutions, a positive quality is sent as horizontal by vertical dpi
  // instead of as a level.
  queue.Resolutions = {{1200, 600}};
  mode.dmPrintQuality = 1200;
  mode.dmYResolution = 600;
  EXPECT_EQ(CupsOptionsOf(queue, mode).constLast(), (QPair<QByteArray, QByteArray>("printer-resolution", "1200x600dpi")));
}

}  // namespace
