// The chart report: its records (in their own form and kept by the chart), the defaults of
// older files, the orientation and layout chosen for the device, and a failing fit.
#include <gtest/gtest.h>

#include <stdexcept>

#include "chartprintoutfixture.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

// Tags 237 and 238 read back as written, by themselves and within the chart's record.
TEST(ChartReport, RecordsReadBackAsWritten) {
  TSChartReportOnSheet s;
  ASSERT_TRUE(s.Opened);
  TSChartReport& written = *s.Report;
  written.ChartReportFormat->GraphPageSize = QSize(3, 2);
  written.ChartReportFormat->InternalMargin = 7;
  written.ChartReportFormat->BitmapPrintQuality = 4;
  written.ChartPrintoutLook->FontSizeAdjustment = 1;
  const auto image = written.CopyToClipboardFile();
  TSChartReport read(s.Fixture.Sheet.get());
  ASSERT_TRUE(read.PasteFromClipboardFile(*image));
  ASSERT_TRUE(read.ChartReportFormat && read.ChartPrintoutLook);
  EXPECT_EQ(read.ChartReportFormat->GraphPageSize, QSize(3, 2));
  EXPECT_EQ(read.ChartReportFormat->InternalMargin, 7);
  EXPECT_EQ(read.ChartPrintoutLook->FontSizeAdjustment, 1);
  EXPECT_TRUE(read.CopyToClipboardFile()->IsEqual(*image));

  // The chart writes its report and reads it back as a report of its sheet.
  TSChart& chart = *GetChart(*s.Fixture.Sheet);
  const auto chartImage = chart.CopyToClipboardFile();
  TSChart copy(s.Fixture.Sheet.get());
  ASSERT_TRUE(copy.PasteFromClipboardFile(*chartImage));
  EXPECT_FALSE(copy.ChartReportRecords);
  TSChartReport* found = FindChartReport(copy);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetResponseSheet(), s.Fixture.Sheet.get());
  EXPECT_EQ(found->ChartReportFormat->GraphPageSize, QSize(3, 2));
  EXPECT_TRUE(found->CopyToClipboardFile()->IsEqual(*image));
  EXPECT_EQ(&AcquireChartReport(copy, true), found);
}

// Before 7001004 a stored format starts from the user's defaults, from then on blank.
TEST(ChartReport, OlderFilesStartTheLookAndFormatFromTheUsersDefaults) {
  TSUserPrefs prefs;
  prefs.ChartReportPrefs.ChartReportFormat.GraphPageSize = QSize(2, 3);
  prefs.ChartReportPrefs.ChartPrintoutLook.FontSizeAdjustment = 2;
  InstallUserPrefs(&prefs);
  for (const int version : {7001003, 7001004}) {
    SCOPED_TRACE(version);
    TSClipboardFile file(nullptr, version);
    for (const int tag : {ChartReportChartPrintoutLookFileTag, ChartReportChartReportFormatFileTag}) {
      file.AppendFileTag(tag);
      file.AppendFileTag(EndFileTag);
    }
    file.AppendFileTag(EndFileTag);
    TSChartReport read;
    ASSERT_TRUE(read.PasteFromClipboardFile(file));
    ASSERT_TRUE(read.ChartReportFormat && read.ChartPrintoutLook);
    const bool defaults = version < 7001004;
    EXPECT_EQ(read.ChartReportFormat->GraphPageSize, defaults ? QSize(2, 3) : QSize(0, 0));
    EXPECT_EQ(read.ChartPrintoutLook->FontSizeAdjustment, defaults ? 2 : 0);
  }
  InstallUserPrefs(nullptr);
}

// With automatic orientation vertical bars print landscape, horizontal ones portrait, and
// pies landscape when their page is at least as wide as high; without it the prefs' stays.
TEST(ChartReport, TheChartKindChoosesTheOrientation) {
  struct Case {
    TSChartKind Kind;
    QSize PiesPageSize;
    bool Automatic;
    TPrinterOrientation Expected;
  };
  const Case cases[] = {
      {TSChartKind::ckVertical, {1, 1}, true, TPrinterOrientation::poLandscape},
      {TSChartKind::ckHorizontal, {1, 1}, true, TPrinterOrientation::poPortrait},
      {TSChartKind::ckPies, {2, 1}, true, TPrinterOrientation::poLandscape},
      {TSChartKind::ckPies, {2, 2}, true, TPrinterOrientation::poLandscape},
      {TSChartKind::ckPies, {1, 2}, true, TPrinterOrientation::poPortrait},
      {TSChartKind::ckVertical, {1, 1}, false, TPrinterOrientation::poPortrait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(Ord(c.Kind)));
    TSChartReportOnSheet s(c.Kind);
    ASSERT_TRUE(s.Opened);
    s.Report->ChartReportFormat->ChartLayout.PiesPageSize = c.PiesPageSize;
    TSPrintAreaPrefs& prefs = s.Report->AcquirePrintAreaPrefs(true);
    prefs.PrinterOrientation = TPrinterOrientation::poPortrait;
    if (!c.Automatic) prefs.Options.Exclude(TSPrintAreaPrefsOption::ppoAutoOrientation);
    TSChartPaperDevice device(96, 210, 297);
    s.Prepare(device);
    EXPECT_EQ(prefs.PrinterOrientation, c.Expected);
  }
}

// A stored head layer naming no layer above the body (negative, the layer count, far
// beyond, or the body layer of a sheet that has since lost a level) is taken as none: the
// chart pages are laid out as without one.
TEST(ChartReport, StoredHeadLayersOutOfRangeAreTakenAsNone) {
  const auto seeds = [](int AHeadLayerId, int* APrintedHead) {
    TSChartReportOnSheet s;
    if (!s.Opened) return QStringList{QStringLiteral("not opened")};
    s.Report->Options.Include(TSReportOption::roCustomLayout);
    s.Report->HeadLayerId = AHeadLayerId;
    s.Report->BreakLayerId = AHeadLayerId;
    TSChartPaperDevice device(96, 210, 297);
    TSChartPrintout& printout = s.Prepare(device);
    if (!printout.Paginate()) return QStringList{QStringLiteral("not paginated")};
    if (APrintedHead) *APrintedHead = printout.HeadLayerId;
    return ChartSeedTexts(printout);
  };
  const QStringList expected = seeds(-1, nullptr);
  ASSERT_FALSE(expected.isEmpty());
  for (const int id : {-5, 3, 40, 2}) {
    SCOPED_TRACE(id);
    int printedHead = 0;
    EXPECT_EQ(seeds(id, &printedHead), expected);
    EXPECT_EQ(printedHead, -1);
  }
}

// An automatic font starts the chart report's fit at step 3, also when the sheet's
// printout format minimizes the page count (which starts the grid's at 0).
TEST(ChartReport, AnAutomaticFontStartsAtStepThreeWhenMinimizingPages) {
  for (const bool minimize : {false, true}) {
    SCOPED_TRACE(minimize);
    TSChartReportOnSheet s;
    ASSERT_TRUE(s.Opened);
    s.Report->SheetPrintoutLook->FontSizeAdjustment = -1;
    s.Report->AcquireSheetPrintoutFormat(true).Options.Set(TSSheetPrintoutFormatOption::spfoMinimizePageCount, minimize);
    TSChartPaperDevice device(600, 2000, 297);
    EXPECT_EQ(s.Prepare(device).FontSizeAdjustment, 3);
  }
}

// Without higher levels the layout always fits at the first font step and no head layer;
// with a custom layout the user's head layer stays.
TEST(ChartReport, HeaderColumnsAreFittedToTheGraphWidth) {
  struct Case {
    const char* Name;
    bool HigherLevels;
    bool CustomLayout;
    float PaperWidth;
    int FontStep;
    int HeadLayerId;
  };
  const Case cases[] = {
      {"no higher levels", false, false, 210, 3, -1},
      {"wide paper", true, false, 2000, 3, -1},
      {"custom layout", false, true, 210, 3, 1},
      {"custom layout, higher levels", true, true, 210, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSChartReportOnSheet s;
    ASSERT_TRUE(s.Opened);
    s.Report->SheetPrintoutLook->FontSizeAdjustment = -1;
    if (c.HigherLevels) s.Report->PrintoutPrefs->Options.Include(TSPrintoutPrefsOption::ppoPrintHigherLevels);
    s.Report->HeadLayerId = 1;
    if (c.CustomLayout) s.Report->Options.Include(TSReportOption::roCustomLayout);
    TSPrintAreaPrefs& prefs = s.Report->AcquirePrintAreaPrefs(true);
    prefs.LeftMargin = prefs.RightMargin = 1;
    TSChartPaperDevice device(600, c.PaperWidth, 297);
    TSChartPrintout& printout = s.Prepare(device);
    EXPECT_EQ(printout.FontSizeAdjustment, c.FontStep);
    EXPECT_EQ(s.Report->HeadLayerId, c.HeadLayerId);
    EXPECT_EQ(printout.PrintHigherLevels, c.HigherLevels);
  }
}

// A device whose paper cannot be read.
class TSFailingPaperDevice : public TestDevice {
 public:
  TSFailingPaperDevice() : TestDevice(96) {}
  void GetPortraitPaperSizes(float&, float&) const override { throw std::runtime_error("carta sconosciuta"); }
};

// A failure while fitting is no silent success: it is shown with its text, the report
// stays unprepared and the print stops.
TEST(ChartReport, AFailingFitIsShownAndStopsThePrint) {
  TSScriptedMessageUI messages;
  TSChartReportOnSheet s;
  ASSERT_TRUE(s.Opened);
  TSFailingPaperDevice device;
  EXPECT_THROW(s.Report->Prepare(device), EAbort);
  EXPECT_FALSE(s.Report->IsPrepared());
  EXPECT_EQ(messages.DialogTexts(), QStringList{SplitMessageMarkup(GetEventMessage(9543, {"carta sconosciuta"})).Text});
}

}  // namespace
}  // namespace ulmaro::test
