// Fitting a grid report to its paper: the font step, orientation and head layer chosen for
// pages of several widths, and the totals flags the fitting sets.
#include <gtest/gtest.h>

#include "data/dataengine.h"
#include "data/datastack.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/printprefs.h"
#include "foundation/textmeasure.h"
#include "query/column.h"
#include "query/fetcher.h"
#include "query/section.h"
#include "repository/script.h"
#include "sheetfixture.h"
#include "sheetreportfixture.h"

namespace ulmaro::test {
namespace {

using FitOpt = TSSheetPrintoutFormatOption;

// What one preparation chose.
struct TSFitOutcome {
  int FontStep;
  TPrinterOrientation Orientation;
  int HeadLayerId;
  int Width;
  int PageWidth;
  // The details' code column: its printed width and its measures on one line and wrapped.
  int DetailWidth = 0;
  int DetailExtent = 0;
  int DetailMultiLineExtent = 0;
  // The section without slice groups: its printed width and its header's measure.
  int SectionWidth = 0;
  int SectionExtent = 0;
};

struct TSFitSettings {
  int LookFontStep = -1;  // -1: automatic
  bool MinimizePageCount = false;
  bool AutoOrientation = true;
  bool CustomLayout = false;
  int CustomHeadLayerId = -1;
  // The paper in millimetres, portrait; margins of 5 mm all round.
  float PaperWidth = 210;
  float PaperHeight = 297;
  bool MultiLineCells = false;
  std::vector<TSLevelRow> Rows = FourMasters();
  // When given, a data band right of the items holds a section without slice groups
  // printing this header alone.
  QString SectionHeader;
};

// A 600-dpi device of a chosen paper.
class TSFitPaperDevice : public TestDevice {
 public:
  TSFitPaperDevice(float AWidth, float AHeight) : TestDevice(600), FWidth(AWidth), FHeight(AHeight) {}
  void GetPortraitPaperSizes(float& AWidth, float& AHeight) const override {
    AWidth = FWidth;
    AHeight = FHeight;
  }

 private:
  float FWidth, FHeight;
};

TSFitOutcome FitPrepare(const TSFitSettings& ASettings) {
  TSSheetReportOnSheet s(ASettings.Rows);
  EXPECT_TRUE(s.Opened);
  s.Report.SheetPrintoutLook->FontSizeAdjustment = qint8(ASettings.LookFontStep);
  s.Report.SheetPrintoutFormat->Options = {FitOpt::spfoPrintHeads, FitOpt::spfoPrintColumnHeaders,
                                           FitOpt::spfoPrintItemSliceHeaders, FitOpt::spfoPrintSliceHeaders};
  if (TSSheetFormat* format = s.Sheet.Sheet->SheetFormat.get()) {
    format->Options.Include(TSSheetFormatOption::sfoShowColumnHeaders);
    format->Options.Include(TSSheetFormatOption::sfoShowSliceHeaders);
  }
  if (ASettings.MinimizePageCount) s.Report.SheetPrintoutFormat->Options.Include(FitOpt::spfoMinimizePageCount);
  if (ASettings.MultiLineCells) s.Report.SheetPrintoutFormat->Options.Include(FitOpt::spfoMultiLineCells);
  TSSection* sliceless = nullptr;
  if (!ASettings.SectionHeader.isEmpty()) {
    TSSheet& sheet = *s.Sheet.Sheet;
    TSBand* band = sheet.CreateBand(TSBandKind::bkData);
    band->AcquireBandObjectOption(true, false)->SetVisible(true);
    sliceless = sheet.CreateSection(band, TSSectionKind::sckSecondary, 0, TSIntervalKind::ikRequest, 0);
    TSBandObjectOption* option = sliceless->AcquireBandObjectOption(true, false);
    option->HeaderScript = std::make_unique<TSScript>();
    option->HeaderScript->SetDefaultString(ASettings.SectionHeader);
    option->OptionFlags.Include(TSOptionFlag::ofHeaderVisible);
    sliceless->ForceVisibility();
    s.Report.SheetPrintoutFormat->Options.Include(FitOpt::spfoPrintSectionHeaders);
    sheet.AcquireSheetFormat(false).Options.Include(TSSheetFormatOption::sfoShowSectionHeaders);
  }
  s.Report.InitLayersFlags(false);
  if (ASettings.CustomLayout) {
    s.Report.Options.Include(TSReportOption::roCustomLayout);
    s.Report.HeadLayerId = ASettings.CustomHeadLayerId;
  } else {
    s.Report.HeadLayerId = 1;  // forgotten without a custom layout
  }
  TSPrintAreaPrefs& prefs = s.Report.AcquirePrintAreaPrefs(true);
  if (!ASettings.AutoOrientation) prefs.Options.Exclude(TSPrintAreaPrefsOption::ppoAutoOrientation);
  TSFitPaperDevice device(ASettings.PaperWidth, ASettings.PaperHeight);
  device.LinkPrintAreaPrefs(&prefs);
  TSSheetPrintout& printout = s.Prepare(device);
  float paperWidth = 0, paperHeight = 0;
  device.GetPhysicalPaperSizes(prefs.PrinterOrientation, paperWidth, paperHeight);
  const int pageWidth = MillimetersToPixels(paperWidth - prefs.LeftMargin - prefs.RightMargin, 600);
  TSColumn& detail = *s.Sheet.Level(2)->ItemColumn;
  const int width = s.Report.ArrangePrintout(printout);
  TSFitOutcome outcome{printout.FontSizeAdjustment, prefs.PrinterOrientation, s.Report.HeadLayerId, width, pageWidth,
                       detail.GetPrintoutWidth(), detail.ColumnOption->PrinterExtent,
                       detail.ColumnOption->PrinterMultiLineExtent};
  if (sliceless) {
    outcome.SectionWidth = sliceless->GetPrintoutWidth();
    outcome.SectionExtent = sliceless->SectionOption ? sliceless->SectionOption->PrinterExtent : 0;
  }
  return outcome;
}

// The open sheet is 816 device pixels wide (34.5 mm at 600 dpi) with no heads and 410
// (17.4 mm) with layer 1 as head, at every font step. Papers of A4, 40 × 60 and 18 × 22 mm
// leave 200, 30 and 12 mm in portrait, and 287, 50 and 16 mm in landscape (the smallest
// paper narrows its margins to 3 mm).
TEST(GridReportFit, FontStepOrientationAndHeadLayerChosenForThePage) {
  struct Case {
    const char* Name;
    TSFitSettings Settings;
    int FontStep;
    TPrinterOrientation Orientation;
    int HeadLayerId;
    bool Fits;
  };
  constexpr auto portrait = TPrinterOrientation::poPortrait;
  constexpr auto landscape = TPrinterOrientation::poLandscape;
  const auto with = [](auto AChange) {
    TSFitSettings settings;
    AChange(settings);
    return settings;
  };
  const Case cases[] = {
      {"wide page, automatic font", with([](TSFitSettings&) {}), 3, portrait, -1, true},
      {"wide page, fewest pages", with([](TSFitSettings& A) { A.MinimizePageCount = true; }), 0, portrait, -1, true},
      {"wide page, fixed font", with([](TSFitSettings& A) { A.LookFontStep = 2; }), 2, portrait, -1, true},
      {"narrow page: smaller fonts first, then landscape", with([](TSFitSettings& A) { A.PaperWidth = 40, A.PaperHeight = 60; }), 0,
       landscape, -1, true},
      {"narrow page, fixed font: landscape", with([](TSFitSettings& A) { A.PaperWidth = 40, A.PaperHeight = 60, A.LookFontStep = 2; }), 2,
       landscape, -1, true},
      {"narrow page, fixed orientation: a deeper head layer",
       with([](TSFitSettings& A) { A.PaperWidth = 40, A.PaperHeight = 60, A.AutoOrientation = false; }), 0, portrait, 1, true},
      {"narrow page, custom layout: its head layer stays",
       with([](TSFitSettings& A) { A.PaperWidth = 40, A.PaperHeight = 60, A.AutoOrientation = false, A.CustomLayout = true; }), 0,
       portrait, -1, false},
      {"nothing fits: deepest head layer, landscape", with([](TSFitSettings& A) { A.PaperWidth = 18, A.PaperHeight = 22; }), 0, landscape,
       1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSFitOutcome outcome = FitPrepare(c.Settings);
    EXPECT_EQ(outcome.FontStep, c.FontStep);
    EXPECT_EQ(outcome.Orientation, c.Orientation);
    EXPECT_EQ(outcome.HeadLayerId, c.HeadLayerId);
    EXPECT_EQ(outcome.Width <= outcome.PageWidth, c.Fits) << outcome.Width << " on " << outcome.PageWidth;
  }
}

// A section without slice groups prints its header alone, as wide as the header measures:
// the fit counts that width when it chooses the font step and the orientation. Papers are
// chosen around the sheet's widths with the section at font steps 3 and 0: between them a
// smaller font makes it fit; below the step-0 width only landscape does. The sheet less the
// section's width fits the middle paper at step 3, so a section left out of the count would
// keep the largest font and overflow the page.
TEST(GridReportFit, ASectionWithoutSliceGroupsCountsAtItsHeadersWidth) {
  TSFitSettings settings;
  settings.SectionHeader = QStringLiteral("Una sezione senza colonne, con la sua sola intestazione lunga");
  settings.PaperWidth = 1000;  // wide enough for any step
  settings.LookFontStep = 3;
  const TSFitOutcome step3 = FitPrepare(settings);
  settings.LookFontStep = 0;
  const TSFitOutcome step0 = FitPrepare(settings);
  for (const TSFitOutcome* outcome : {&step3, &step0}) {
    EXPECT_GT(outcome->SectionExtent, 0);
    EXPECT_EQ(outcome->SectionWidth, outcome->SectionExtent);
  }
  ASSERT_GT(step3.SectionExtent, step0.SectionExtent);
  // The paper leaving a page of APageWidth device pixels at 600 dpi between margins of 5 mm.
  const auto paperFor = [](int APageWidth) { return float(APageWidth * 25.4 / 600 + 10); };
  const int between = (step0.Width + step3.Width) / 2;
  // The sheet less its section would fit there at step 3.
  ASSERT_GT(between, step3.Width - step3.SectionExtent);
  struct Case {
    const char* Name;
    int PageWidth;
    TPrinterOrientation Orientation;
  };
  for (const Case& c : {Case{"between the step-0 and step-3 widths: a smaller font", between, TPrinterOrientation::poPortrait},
                        Case{"narrower than the step-0 width: landscape too", step0.Width - 50,
                             TPrinterOrientation::poLandscape}}) {
    SCOPED_TRACE(c.Name);
    settings.LookFontStep = -1;
    settings.PaperWidth = paperFor(c.PageWidth);
    const TSFitOutcome outcome = FitPrepare(settings);
    EXPECT_LT(outcome.FontStep, 3);
    EXPECT_EQ(outcome.Orientation, c.Orientation);
    EXPECT_EQ(outcome.SectionWidth, outcome.SectionExtent);
    EXPECT_LE(outcome.Width, outcome.PageWidth);
  }
}

// Long detail texts wrap only as far as the page needs: on a page as wide as the sheet with
// one-line texts nothing wraps; on a page narrower by half of what wrapping saves the texts
// wrap part of the way and the sheet fills the page closely; on a page narrower than the
// fully wrapped sheet they wrap as far as their words allow, and the sheet still does not
// fit.
TEST(GridReportFit, LongTextsWrapOnlyAsFarAsThePageNeeds) {
  TSFitSettings settings;
  settings.Rows = {{1, QStringLiteral("aaaa bbbb cccc dddd"), 5},
                   {1, QStringLiteral("eeee ffff"), 2},
                   {2, QStringLiteral("gggg hhhh iiii jjjj"), 3}};
  settings.MultiLineCells = true;
  settings.LookFontStep = 3;
  settings.AutoOrientation = false;
  settings.CustomLayout = true;
  const TSFitOutcome wide = FitPrepare(settings);
  ASSERT_LE(wide.Width, wide.PageWidth);
  EXPECT_EQ(wide.DetailWidth, wide.DetailExtent);
  const int saved = wide.DetailExtent - wide.DetailMultiLineExtent;
  ASSERT_GT(saved, 100) << wide.DetailExtent << " wraps to " << wide.DetailMultiLineExtent;

  enum class TSWrap { None, PartWay, Full };
  struct Case {
    const char* Name;
    int PageWidth;  // device pixels at 600 dpi
    TSWrap Wrap;
  };
  for (const Case& c : {Case{"as wide as the one-line sheet", wide.Width + 2, TSWrap::None},
                        Case{"narrower by half of what wrapping saves", wide.Width - saved / 2, TSWrap::PartWay},
                        Case{"narrower than the wrapped sheet", wide.Width - saved - 50, TSWrap::Full}}) {
    SCOPED_TRACE(c.Name);
    // The paper leaving that width between margins of 5 mm.
    settings.PaperWidth = float(c.PageWidth * 25.4 / 600 + 10);
    const TSFitOutcome outcome = FitPrepare(settings);
    ASSERT_NEAR(outcome.PageWidth, c.PageWidth, 1);
    EXPECT_EQ(outcome.DetailExtent, wide.DetailExtent);
    EXPECT_EQ(outcome.DetailMultiLineExtent, wide.DetailMultiLineExtent);
    switch (c.Wrap) {
      case TSWrap::None:
        EXPECT_EQ(outcome.DetailWidth, outcome.DetailExtent);
        EXPECT_LE(outcome.Width, outcome.PageWidth);
        break;
      case TSWrap::PartWay:
        EXPECT_LT(outcome.DetailWidth, outcome.DetailExtent);
        EXPECT_GT(outcome.DetailWidth, outcome.DetailMultiLineExtent);
        EXPECT_LE(outcome.Width, outcome.PageWidth);
        EXPECT_GT(outcome.Width, outcome.PageWidth - saved / 10) << "wrapped further than the page needs";
        break;
      case TSWrap::Full:
        EXPECT_EQ(outcome.DetailWidth, outcome.DetailMultiLineExtent);
        EXPECT_GT(outcome.Width, outcome.PageWidth);
        break;
    }
  }
}

// Items on totals rows: the report's own bits when set layer by layer; else the format's
// option, or a head layer that prints no heads; in extended mode every layer but a head
// layer printing heads. Redundant totals are skipped by the report's bits or the format.
TEST(GridReportFit, TotalsFlagsFollowTheFormatTheHeadsAndTheExtendedMode) {
  using L = TSLayerSheetPrintoutFormatOption;
  struct Case {
    const char* Name;
    TSSheetPrintoutFormatOptions Options;
    bool Extended;
    bool CustomBits;
    std::vector<bool> ItemsOnTotals;
    std::vector<bool> SkipRedundantTotals;
  };
  const Case cases[] = {
      {"heads printed", {FitOpt::spfoPrintHeads}, false, false, {false, false, false}, {false, false, false}},
      {"heads printed, extended mode", {FitOpt::spfoPrintHeads}, true, false, {false, false, true}, {false, false, false}},
      {"no heads printed", {}, false, false, {true, true, false}, {false, false, false}},
      {"items on totals and redundant totals skipped",
       {FitOpt::spfoPrintHeads, FitOpt::spfoPrintItemsOnTotals, FitOpt::spfoSkipRedundantTotals}, false, false,
       {true, true, true}, {true, true, true}},
      {"the report's own bits", {FitOpt::spfoPrintItemsOnTotals, FitOpt::spfoSkipRedundantTotals}, false, true,
       {false, true, false}, {true, false, false}},
      {"the report's own bits, extended mode", {FitOpt::spfoPrintHeads}, true, true, {false, true, true},
       {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSSheetReportOnSheet s;
    ASSERT_TRUE(s.Opened);
    s.Report.Options.Include(TSReportOption::roCustomLayout);
    s.Report.HeadLayerId = 1;
    s.Report.SheetPrintoutFormat->Options = c.Options;
    s.Report.InitLayersFlags(false);
    if (c.CustomBits) {
      s.Report.CustomLayerSheetPrintoutFormatOptions = {L::lhspfoPrintItemsOnTotals, L::lhspfoSkipRedundantTotals};
      s.Report.LayersFlags[std::size_t(Ord(L::lhspfoPrintItemsOnTotals))] = SheetReportBits({false, true, false});
      s.Report.LayersFlags[std::size_t(Ord(L::lhspfoSkipRedundantTotals))] = SheetReportBits({true, false, false});
    }
    s.Sheet.DataEngine.ExtendedMode = c.Extended;
    TestDevice device(300);
    const TSSheetPrintout& printout = s.Prepare(device);
    ASSERT_EQ(printout.LayersFlags.size(), c.ItemsOnTotals.size());
    for (int layer = 0; layer < int(c.ItemsOnTotals.size()); ++layer) {
      SCOPED_TRACE(layer);
      EXPECT_EQ(printout.LayerHas(layer, L::lhspfoPrintItemsOnTotals), c.ItemsOnTotals[std::size_t(layer)]);
      EXPECT_EQ(printout.LayerHas(layer, L::lhspfoSkipRedundantTotals), c.SkipRedundantTotals[std::size_t(layer)]);
    }
  }
}

// Formats as "tag" + number; the formatting after the first AGoodCalls fails.
class TSFitCountdownFormatter : public TSDataFormatter {
 public:
  TSFitCountdownFormatter(const QString& ATag, int AGoodCalls)
      : TSDataFormatter(ATag, &TestFormatSettings()), GoodCalls(AGoodCalls) {}
  TSDataFormatterKind DataFormatterKind() const override { return TSDataFormatterKind::dfkNumber; }
  QString FormatNumber(double ADouble) const override {
    if (GoodCalls >= 0 && Calls++ >= GoodCalls) throw std::runtime_error("formato");
    return Format + QString::number(ADouble);
  }
  int GoodCalls;
  mutable int Calls = 0;
};

// A wider alarm format measures the quantity column while it is fitted; the column's own
// formatter is back afterwards, also when measuring fails half-way.
TEST(GridReportFit, AlarmFormattersMeasureTheColumnAndAreGivenBack) {
  struct Case {
    const char* Name;
    bool Alarm;
    int AlarmGoodCalls;  // -1: never fails
  };
  int plainExtent = 0;
  for (const Case c : {Case{"no alarm", false, -1}, Case{"wide alarm format", true, -1},
                       Case{"alarm format failing while measuring", true, 1}}) {
    SCOPED_TRACE(c.Name);
    TSSheetReportOnSheet s;
    ASSERT_TRUE(s.Opened);
    TSTestSheet& sheet = *s.Sheet.Sheet;
    auto* column = static_cast<TSQuantityColumn*>(sheet.QuantityColumns[1]);
    TSFetcher& fetcher = *sheet.Quantities[1]->Fetcher;
    TSFitCountdownFormatter own(QStringLiteral("#"), -1);
    TSFitCountdownFormatter wide(QStringLiteral("################"), c.AlarmGoodCalls);
    fetcher.DataFormatter = &own;
    sheet.SheetModes.Include(TSSheetMode::smAlarm);
    s.Report.SheetPrintoutFormat->Options = {FitOpt::spfoPrintAlarms};
    s.Report.InitLayersFlags(false);
    if (c.Alarm) {
      TSAlarmThreshold& threshold = column->AcquireAlarmOption()->Threshold(TSAlarmKind::akHigh);
      threshold.Active = true;
      threshold.Limit = 0;
      threshold.DataFormatter = &wide;
    }
    TestDevice device(600);
    if (c.AlarmGoodCalls >= 0) {
      EXPECT_THROW(s.Prepare(device), std::runtime_error);
      EXPECT_EQ(fetcher.DataFormatter, &own);
      continue;
    }
    s.Prepare(device);
    EXPECT_EQ(fetcher.DataFormatter, &own);
    const int extent = column->ColumnOption->PrinterExtent;
    if (!c.Alarm)
      plainExtent = extent;
    else
      EXPECT_GT(extent, plainExtent);
  }
}

}  // namespace
}  // namespace ulmaro::test
