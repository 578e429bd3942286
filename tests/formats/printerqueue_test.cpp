// The printer device on the queues of the tests' private print server
// (tests/servers/start): what the driver lists, and the job options of linked prefs.
// Skipped without the server.
#include <gtest/gtest.h>

#include "formats/printerdevice.h"
#include "foundation/textmeasure.h"

namespace {

class PrinterQueue : public testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("ULMARO_CUPS_QUEUES").isEmpty()) {
      const char* missing = "ULMARO_CUPS_QUEUES not set: no print server (tests/servers/start)";
      if (qEnvironmentVariable("CI") == u"true") FAIL() << missing;
      GTEST_SKIP() << missing;
    }
    ResetGlobalPrintoutDevices();
  }
  void TearDown() override { ResetGlobalPrintoutDevices(); }
};

TEST_F(PrinterQueue, DriverListsComeFromTheQueue) {
  TSPrinter printer;
  ASSERT_TRUE(printer.Select(QStringLiteral("Bozze")));
  EXPECT_TRUE(printer.CanPrint());
  EXPECT_EQ(printer.DriverName(), "Ulmaro Test Bozze");
  EXPECT_EQ(printer.PortName(), "file:///dev/null");
  EXPECT_EQ(printer.Comment(), "Coda di prova Bozze");
  // US papers only, Legal by default; one resolution; monochrome, simplex.
  EXPECT_EQ(printer.DefaultPaperSize(), 5);
  EXPECT_EQ(printer.Papers().Count(), 2);
  EXPECT_EQ(printer.PrintQualities().ToStringList(), QStringList{"300 x 300 dpi"});
  EXPECT_EQ(printer.PrintQuality(), 300 * 65536 + 300);
  EXPECT_FALSE(printer.PrinterCapabilities().Contains(TSPrinterCapability::pcColor));
  EXPECT_FALSE(printer.PrinterCapabilities().Contains(TSPrinterCapability::pcDuplex));

  ASSERT_TRUE(printer.Select(QStringLiteral("Ufficio")));
  EXPECT_EQ(printer.Bins().ToStringList().size(), 5);
  EXPECT_EQ(printer.Bins().Values(0), 7);    // auto
  EXPECT_EQ(printer.Bins().Values(4), 256);  // the fourth tray has no Windows number
  EXPECT_EQ(printer.Bin(), 7);
  EXPECT_EQ(printer.DefaultPaperSize(), 9);
  EXPECT_EQ(printer.PrintQualities().ToStringList(), (QStringList{"300 x 300 dpi", "600 x 600 dpi", "1200 x 600 dpi"}));
  EXPECT_EQ(printer.PrintQuality(), 600 * 65536 + 600);
  EXPECT_TRUE(printer.PrinterCapabilities().Contains(TSPrinterCapability::pcDuplex));
}

TEST_F(PrinterQueue, LinkedPrefsBecomeTheQueuesJobOptions) {
  TSPrinterDevice& device = GlobalPrinterDevice();
  TSPrintPrefs prefs;
  prefs.Options = {TSPrintPrefsOption::ppoPersistent, TSPrintPrefsOption::ppoDuplex,
                   TSPrintPrefsOption::ppoDuplexHorizontal};
  prefs.SetPrinterName(QStringLiteral("Ufficio"));
  prefs.SetCopies(3);
  prefs.SetBin(4);                           // manual feed
  prefs.SetPrintQuality(600 * 65536 + 1200);  // 1200 x 600 dpi
  TSPrintAreaPrefs area;
  area.Options.Clear();
  area.PaperSize = 8;  // A3
  area.PrinterOrientation = TPrinterOrientation::poLandscape;
  device.LinkPrintPrefs(&prefs, false);
  device.LinkPrintAreaPrefs(&area);
  device.CalculatePrintArea();
  EXPECT_EQ(device.Printer.PrinterName(), "Ufficio");
  const TSCupsOptions options = CupsOptionsOf(device.Printer.Description(), device.Printer.DeviceMode);
  QMap<QByteArray, QByteArray> sent;
  for (const auto& [name, value] : options) sent.insert(name, value);
  EXPECT_EQ(sent.value("copies"), "3");
  EXPECT_EQ(sent.value("media-source"), "manual");
  EXPECT_EQ(sent.value("media"), "iso_a3_297x420mm");
  EXPECT_EQ(sent.value("printer-resolution"), "1200x600dpi");
  EXPECT_EQ(sent.value("print-color-mode"), "monochrome");
  // Horizontal duplex asked in landscape binds on the long edge.
  EXPECT_EQ(sent.value("sides"), "two-sided-long-edge");
  // The unprintable edges of the queue's paper (12 points).
  EXPECT_EQ(device.GetHorizontalMargin(), MillimetersToPixels(12 * 25.4 / 72, device.GetPixelsPerInchX()));
}

}  // namespace
