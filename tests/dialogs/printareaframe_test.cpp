// The page-setup frame: the preview's geometry and its clicks as tables, the drawn sheet's
// proportions for the common papers, the margin ranges, the centring rule, the generic
// device without a printer and the paper list of a real queue.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPageSize>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "dialogs/printareaframe.h"
#include "dialogs/printarealayout.h"
#include "formats/printerdevice.h"
#include "formats/printoutdevice.h"
#include "formats/printprefs.h"
#include "gui/spinedit.h"
#include "support/noprinters.h"
#include "support/referenceimage.h"

namespace {

using Margin = TSPrintAreaMargin;
using ulmaro::test::TSNoPrinters;

// A4 portrait in the designed 161-pixel area, 16 pixels of border: scale 145 / 297.
TSPrintAreaLayoutInput A4Input() {
  TSPrintAreaLayoutInput input;
  input.PaperWidth = 210;
  input.PaperHeight = 297;
  input.HeaderMargin = 10;
  input.TopMargin = 20;
  input.LeftMargin = 15;
  input.RightMargin = 25;
  input.BottomMargin = 20;
  input.FooterMargin = 10;
  return input;
}

TEST(PrintAreaLayoutTest, TheSheetItsBandsAndThePrintAreaFollowTheMargins) {
  const TSPrintAreaLayout layout = LayoutPrintArea(A4Input());
  // w = round(210 * 145 / 297) = 103 (102.53), h = 145, bands 14 high.
  EXPECT_EQ(layout.Sheet, QRect(29, 8, 103, 145));
  EXPECT_EQ(layout.Shadow, QRect(33, 12, 103, 145));
  // l = round(15 s) = 7, r = 103 - round(25 s) = 103 - 12 = 91.
  EXPECT_EQ(layout.Header, QRect(7, 5, 84, 14));
  EXPECT_EQ(layout.Footer, QRect(7, 126, 84, 14));
  // Top 5 + 14 + round(20 s) = 29, bottom 126 - 10 = 116.
  EXPECT_EQ(layout.PrintArea, QRect(7, 29, 84, 87));
  // Two thirds of it at its top left corner: 56 by 58.
  EXPECT_EQ(layout.Body, QRect(7, 29, 56, 58));
  TSPrintAreaLayoutInput centred = A4Input();
  centred.CenterHorizontally = centred.CenterVertically = true;
  EXPECT_EQ(LayoutPrintArea(centred).Body, QRect(7 + 14, 29 + 14, 56, 58));
}

// A top margin that would pass the middle of the sheet draws the print area from the
// middle; a bottom margin likewise.
TEST(PrintAreaLayoutTest, ThePrintAreaNeverCrossesTheMiddleOfTheSheet) {
  TSPrintAreaLayoutInput input = A4Input();
  input.TopMargin = 250;
  TSPrintAreaLayout layout = LayoutPrintArea(input);
  EXPECT_EQ(layout.PrintArea.top(), 145 / 2);
  input = A4Input();
  input.BottomMargin = 250;
  layout = LayoutPrintArea(input);
  EXPECT_EQ(layout.PrintArea.y() + layout.PrintArea.height(), 145 / 2);
  EXPECT_EQ(layout.PrintArea.top(), 29);
}

TEST(PrintAreaLayoutTest, ClicksFocusTheNearestMargin) {
  // Print area 84 by 87 at (7, 29) of the sheet; upper half y <= 43, right half x > 42.
  struct Case {
    QPoint SheetPoint;
    Margin Expected;
  };
  const Case cases[] = {
      // In the print area, split along the diagonals.
      {{7 + 3, 29 + 5}, Margin::pamLeft},     // x 3 < y 5
      {{7 + 5, 29 + 3}, Margin::pamTop},      // x 5 >= y 3
      {{7 + 4, 29 + 4}, Margin::pamTop},      // a tie goes to the top
      {{7 + 80, 29 + 10}, Margin::pamRight},  // w - x = 4 < 10
      {{7 + 60, 29 + 10}, Margin::pamTop},
      {{7 + 3, 29 + 80}, Margin::pamLeft},    // x 3 < h - y 7
      {{7 + 20, 29 + 80}, Margin::pamBottom},
      {{7 + 82, 29 + 80}, Margin::pamRight},  // w - x = 2 < 7
      // The body block is inside the print area and passes its clicks on.
      {{7 + 30, 29 + 20}, Margin::pamTop},
      // The bands.
      {{50, 10}, Margin::pamHeader},
      {{50, 130}, Margin::pamFooter},
      // The sheet around them.
      {{3, 60}, Margin::pamLeft},
      {{7, 2}, Margin::pamLeft},
      {{95, 60}, Margin::pamRight},
      {{50, 2}, Margin::pamHeader},
      {{50, 22}, Margin::pamTop},
      {{50, 142}, Margin::pamFooter},
      {{50, 120}, Margin::pamBottom},
  };
  const TSPrintAreaLayout layout = LayoutPrintArea(A4Input());
  for (const Case& c : cases)
    EXPECT_EQ(SheetMarginAt(layout, c.SheetPoint), c.Expected) << c.SheetPoint.x() << "," << c.SheetPoint.y();
}

TEST(PrintAreaLayoutTest, GuideLinesReachBeyondTheSheet) {
  const TSPrintAreaLayout layout = LayoutPrintArea(A4Input());
  const int left = 29 - 16, right = 29 + 103 + 16, top = 8 - 16, bottom = 8 + 145 + 16;
  const std::pair<Margin, QLine> cases[] = {
      {Margin::pamTop, QLine(left, 8 + 29, right, 8 + 29)},
      {Margin::pamBottom, QLine(left, 8 + 116, right, 8 + 116)},
      {Margin::pamHeader, QLine(left, 8 + 5, right, 8 + 5)},
      {Margin::pamFooter, QLine(left, 8 + 140, right, 8 + 140)},
      {Margin::pamLeft, QLine(29 + 7, top, 29 + 7, bottom)},
      {Margin::pamRight, QLine(29 + 91, top, 29 + 91, bottom)},
  };
  for (const auto& [margin, line] : cases) EXPECT_EQ(MarginGuideLine(layout, margin, 16), line) << EnumName(margin).toStdString();
}

// The drawn sheet has the paper's proportions within a pixel, in both orientations.
TEST(PrintAreaLayoutTest, TheDrawnSheetHasThePapersProportions) {
  for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A3, QPageSize::Letter, QPageSize::Legal})
    for (bool landscape : {false, true}) {
      QSizeF size = QPageSize(id).size(QPageSize::Millimeter);
      if (landscape) size.transpose();
      TSPrintAreaLayoutInput input;
      input.PaperWidth = size.width();
      input.PaperHeight = size.height();
      input.DesktopWidth = input.DesktopHeight = 161;
      const QRect sheet = LayoutPrintArea(input).Sheet;
      const double expectedWidth = sheet.height() * size.width() / size.height();
      EXPECT_NEAR(sheet.width(), expectedWidth, 1.0) << QPageSize(id).name().toStdString() << landscape;
      EXPECT_LE(std::max(sheet.width(), sheet.height()), 161 - 16);
    }
}

// The frame on the generic device: no printer, whatever queues the machine has.
class PrintAreaFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    SetPrinterQuery(&Printers);
    ResetGlobalPrintoutDevices();
    Prefs.PaperSize = PaperSizeA4;
    Frame.resize(520, 420);
    Frame.pnlDesktop->setFixedSize(161, 161);
    Frame.Link(&PrintPrefs, &Prefs);
  }
  void TearDown() override {
    SetPrinterQuery(nullptr);
    ResetGlobalPrintoutDevices();
  }
  ulmaro::test::TSNoPrinters Printers;
  TSPrintPrefs PrintPrefs;
  TSPrintAreaPrefs Prefs;
  TSPrintAreaPrefsFrame Frame;
};

TEST_F(PrintAreaFrameTest, WithoutAPrinterTheGenericFormatsAreCheckedAndFixed) {
  if (GlobalPrinterDevice().Printer.CanPrint()) GTEST_SKIP() << "a printer is installed";
  EXPECT_TRUE(Frame.cbUseVirtualDevice->isChecked());
  EXPECT_FALSE(Frame.cbUseVirtualDevice->isEnabled());
  EXPECT_EQ(Frame.PreviewDevice(), &GlobalVirtualDevice());
  const TSStringList& papers = GlobalVirtualDevice().GetPapers();
  ASSERT_EQ(Frame.cmbPaperSize->count(), papers.Count());
  for (int i = 0; i < papers.Count(); ++i) EXPECT_EQ(Frame.cmbPaperSize->itemText(i), papers.Strings(i));
  EXPECT_EQ(Frame.cmbPaperSize->currentData().toLongLong(), PaperSizeA4);
}

TEST_F(PrintAreaFrameTest, OrientationAndMarginsWriteThroughAndTheRangesFollowEachOther) {
  EXPECT_TRUE(Frame.rbAutoOrientation->isChecked());
  Frame.rbLandscape->click();
  EXPECT_FALSE(Prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation));
  EXPECT_EQ(Prefs.PrinterOrientation, TPrinterOrientation::poLandscape);
  EXPECT_GT(Frame.Layout().Sheet.width(), Frame.Layout().Sheet.height());
  // Landscape A4 allows vertical margins up to a sixth of 210 mm.
  const int topMaximum = Frame.txtTopMargin->maximum();
  EXPECT_EQ(topMaximum, 35 - Prefs.HeaderMargin);
  Frame.txtHeaderMargin->setValue(Prefs.HeaderMargin + 10);
  EXPECT_EQ(Prefs.HeaderMargin, 15);
  EXPECT_EQ(Frame.txtTopMargin->maximum(), topMaximum - 10);
  const int headerMaximum = Frame.txtHeaderMargin->maximum();
  Frame.txtTopMargin->setValue(Prefs.TopMargin + 7);
  EXPECT_EQ(Prefs.TopMargin, 12);
  EXPECT_EQ(Frame.txtHeaderMargin->maximum(), headerMaximum - 7);
  Frame.rbAutoOrientation->click();
  EXPECT_TRUE(Prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation));
  EXPECT_EQ(Prefs.PrinterOrientation, TPrinterOrientation::poPortrait);
  TSPrintAreaPrefs target;
  Frame.Apply(&target);
  EXPECT_TRUE(target.IsEqual(&Prefs));
}

TEST_F(PrintAreaFrameTest, UncheckingTheCentringUnchecksAndGreysItsPagePartner) {
  Frame.cbCenterHorizontally->click();
  EXPECT_TRUE(Frame.cbCenterPageHorizontally->isEnabled());
  Frame.cbCenterPageHorizontally->click();
  EXPECT_TRUE(Prefs.Options.Contains(TSPrintAreaPrefsOption::ppoCenterPageHorizontally));
  EXPECT_FALSE(Frame.cbCenterPageVertically->isEnabled());
  Frame.cbCenterHorizontally->click();
  EXPECT_FALSE(Frame.cbCenterPageHorizontally->isChecked());
  EXPECT_FALSE(Frame.cbCenterPageHorizontally->isEnabled());
  EXPECT_FALSE(Prefs.Options.Contains(TSPrintAreaPrefsOption::ppoCenterHorizontally));
  EXPECT_FALSE(Prefs.Options.Contains(TSPrintAreaPrefsOption::ppoCenterPageHorizontally));
}

TEST_F(PrintAreaFrameTest, AClickOnThePageFocusesItsMarginAndDrawsItsGuide) {
  const TSPrintAreaLayout& layout = Frame.Layout();
  const QRect area = layout.PrintArea;
  Frame.ClickSheet(area.topLeft() + QPoint(2, 6));
  TSPrintAreaMargin margin;
  ASSERT_TRUE(Frame.GuideMargin(margin));
  EXPECT_EQ(margin, TSPrintAreaMargin::pamLeft);
  Frame.ClickSheet(area.topLeft() + QPoint(6, 2));
  ASSERT_TRUE(Frame.GuideMargin(margin));
  EXPECT_EQ(margin, TSPrintAreaMargin::pamTop);
  Frame.ClickSheet(layout.Header.center());
  ASSERT_TRUE(Frame.GuideMargin(margin));
  EXPECT_EQ(margin, TSPrintAreaMargin::pamHeader);
  // The preview as a person sees it, the header's guide line drawn.
  const QImage image = Frame.pnlDesktop->grab().toImage();
  ulmaro::test::ExpectLooksLike(image, QStringLiteral("dialogs/printarea-a4-header"));
}

// On a queue of the private print server the frame measures against the printer: the
// box is free, and switching it moves the paper list between the queue's and the
// generic one.
TEST(PrintAreaFrameQueueTest, TheGenericBoxSwitchesThePaperList) {
  if (qEnvironmentVariable("ULMARO_CUPS_QUEUES").isEmpty()) {
    const char* missing = "ULMARO_CUPS_QUEUES not set: no print server (tests/servers/start)";
    if (qEnvironmentVariable("CI") == u"true") FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  ResetGlobalPrintoutDevices();
  // The report's printer, as the report dialog has linked it.
  ASSERT_TRUE(GlobalPrinterDevice().Printer.Select(QStringLiteral("Bozze")));
  TSPrintPrefs printPrefs;
  printPrefs.SetPrinterName(QStringLiteral("Bozze"));
  TSPrintAreaPrefs prefs;
  TSPrintAreaPrefsFrame frame;
  frame.Link(&printPrefs, &prefs);
  ASSERT_TRUE(GlobalPrinterDevice().Printer.CanPrint());
  EXPECT_TRUE(frame.cbUseVirtualDevice->isEnabled());
  EXPECT_FALSE(frame.cbUseVirtualDevice->isChecked());
  EXPECT_EQ(frame.cmbPaperSize->count(), GlobalPrinterDevice().Printer.Papers().Count());
  frame.cbUseVirtualDevice->click();
  EXPECT_TRUE(prefs.Options.Contains(TSPrintAreaPrefsOption::ppoUseVirtualDevice));
  EXPECT_EQ(frame.PreviewDevice(), &GlobalVirtualDevice());
  EXPECT_EQ(frame.cmbPaperSize->count(), GlobalVirtualDevice().GetPapers().Count());
  frame.cbUseVirtualDevice->click();
  EXPECT_EQ(frame.PreviewDevice(), &GlobalPrinterDevice());
  ResetGlobalPrintoutDevices();
}

}  // namespace
