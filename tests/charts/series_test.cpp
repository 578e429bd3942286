// The series of a chart: options found or made (models, defaults, stacked axes), shown
// again at their place or at the end, their colours, texts and legends, and the option
// record read and written byte for byte.
#include <gtest/gtest.h>

#include "chartsheetfixture.h"
#include "charts/legend.h"
#include "charts/series.h"
#include "formats/datamartprefs.h"
#include "formats/userprefs.h"
#include "foundation/tagfile.h"
#include "query/section.h"
#include "query/slice.h"
#include "repository/datamart.h"
#include "repository/script.h"
#include "support/scriptedscripter.h"

namespace ulmaro::test {
namespace {

using CSS = TSChartSeriesStyle;

std::vector<TSChartQuantity> PrimaryAndCompare() {
  return {{0, TSSectionKind::sckPrimary, 0, 0}, {0, TSSectionKind::sckCompare, 1, 0}};
}

class ChartSeriesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Loaded);
    ASSERT_TRUE(f.Open());
    ASSERT_EQ(f.Sheet->DataBand->Sections.size(), 2u);
  }
  TSChartSheetFixture f{PrimaryAndCompare(), {nullptr}};
};

// A new option for a moving average on a stacked axis takes the style of the first
// series on that axis, and the kind's period.
TEST_F(ChartSeriesTest, ANewOptionOnAStackedAxisTakesTheStyleOfItsFirstSeries) {
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  chart.AcquireValueAxis(nullptr)->AxisGroup.Kind = TSAxisGroupKind::agkStack;
  f.ShowSeries(f.Series(0, 0), 0, CSS::cssArea);
  chart.UpdateChartSerieses(f.TeeChart);
  TSSeries& average = f.Series(0, 0, TSSeriesKind::skMovingAverage);
  ASSERT_EQ(average.SeriesOption, nullptr);
  const TSSeriesOption* option = AcquireSeriesOption(average);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->ChartSeriesStyle, CSS::cssArea);
  EXPECT_EQ(option->FunctionPeriod, 2);
  EXPECT_EQ(option->Position, -1);
  EXPECT_EQ(option->SeriesKind, TSSeriesKind::skMovingAverage);
  EXPECT_EQ(option->SeriesStyle.AutomaticColor, clNone);
  EXPECT_EQ(option->Series, &average);
  EXPECT_TRUE(option->States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(AcquireSeriesOption(average), option) << "acquired once";
}

// Defaults of a new option without model, by series kind.
TEST_F(ChartSeriesTest, NewOptionsTakeTheDefaultsOfTheirKind) {
  struct TSCase {
    TSSeriesKind Kind;
    TSChartKind Chart;
    CSS Style;
    int Period;
  };
  const TSCase cases[] = {
      {TSSeriesKind::skData, TSChartKind::ckVertical, CSS::cssBar, 0},
      {TSSeriesKind::skData, TSChartKind::ckPies, CSS::cssPie, 0},
      {TSSeriesKind::skCumulative, TSChartKind::ckVertical, CSS::cssLine, 1},
      {TSSeriesKind::skMomentum, TSChartKind::ckVertical, CSS::cssLine, 1},
      {TSSeriesKind::skMovingAverage, TSChartKind::ckVertical, CSS::cssLine, 2},
      {TSSeriesKind::skTrend, TSChartKind::ckVertical, CSS::cssLine, 0},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(Ord(c.Kind));
    f.Chart(c.Chart);
    TSSeries& series = f.Series(0, 0, c.Kind);
    series.SetSeriesOption(nullptr);
    const TSSeriesOption* option = AcquireSeriesOption(series);
    EXPECT_EQ(option->ChartSeriesStyle, c.Style);
    EXPECT_EQ(option->FunctionPeriod, c.Period);
    EXPECT_EQ(option->Value, series.Slice->Value);
    // Next round makes another option for the same key (the first is left unlinked).
    const_cast<TSSeriesOption*>(option)->SeriesKind = TSSeriesKind::skData;
    const_cast<TSSeriesOption*>(option)->SectionKind = TSSectionKind::sckItem;
  }
}

// A compare section's new option copies the primary section's of the same key, hidden.
TEST_F(ChartSeriesTest, ACompareSectionCopiesThePrimaryOptionHidden) {
  f.Chart(TSChartKind::ckVertical);
  TSSeriesOption& primary = f.ShowSeries(f.Series(0, 0), 3, CSS::cssLineStairs);
  primary.FunctionPeriod = 5;
  primary.SeriesColorKind = TSSeriesColorKind::sckCustom;
  primary.SeriesStyle.CustomColor = 0x123456;
  TSSeries& compare = f.Series(1, 0);
  ASSERT_EQ(compare.Slice->Section->Kind, TSSectionKind::sckCompare);
  const TSSeriesOption* option = AcquireSeriesOption(compare);
  ASSERT_NE(option, &primary);
  EXPECT_FALSE(option->GetVisible());
  EXPECT_EQ(option->ChartSeriesStyle, CSS::cssLineStairs);
  EXPECT_EQ(option->FunctionPeriod, 5);
  EXPECT_EQ(option->SeriesColorKind, TSSeriesColorKind::sckCustom);
  EXPECT_EQ(option->SeriesStyle.CustomColor, clNone) << "colours start afresh";
  EXPECT_EQ(option->SectionKind, TSSectionKind::sckCompare);
  EXPECT_EQ(option->Position, -1);
}

// When the user works with the datamart's customization, a new option copies the
// datamart's option of the same value, series kind and section (season and interval 0),
// hidden; it wins over the primary section's model. Without the user's choice the
// datamart's option is not looked at.
TEST_F(ChartSeriesTest, ANewOptionCopiesTheDatamartsOptionWhenTheUserWantsIt) {
  for (const bool useDefaults : {true, false}) {
    SCOPED_TRACE(useDefaults);
    TSDatamart datamart;
    auto prefs = std::make_unique<TSDatamartPrefs>(&datamart);
    TSSheetCustomization& defaults = prefs->GetSheetCustomization(TSSheetKind::shkResponse);
    datamart.DatamartPrefs = std::move(prefs);
    TSUserPrefs user;
    if (useDefaults) user.SheetPrefs.Options.Include(TSSheetPrefsOption::spoUseSheetCustomization);
    InstallUserPrefs(&user);
    f.Sheet->TestDatamart = &datamart;
    f.Chart(TSChartKind::ckVertical);
    TSSeries& primary = f.Series(0, 0);
    TSSeries& compare = f.Series(1, 0);
    // The datamart's models, one per section kind.
    for (const TSSeries* series : {&primary, &compare}) {
      auto* model = new TSSeriesOption(&defaults);
      model->Value = series->Slice->Value;
      model->SeriesKind = TSSeriesKind::skData;
      model->SectionKind = series->Slice->Section->Kind;
      model->ChartSeriesStyle = series == &primary ? CSS::cssArea : CSS::cssPoint;
      model->FunctionPeriod = 7;
      model->Position = 4;
      model->SeriesStyle.AutomaticColor = 0x00FF00;
    }
    primary.SetSeriesOption(nullptr);
    const TSSeriesOption* option = AcquireSeriesOption(primary);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->Owner, f.Sheet->SheetCustomization.get()) << "made in the sheet's own customization";
    EXPECT_EQ(option->ChartSeriesStyle, useDefaults ? CSS::cssArea : CSS::cssBar);
    EXPECT_EQ(option->FunctionPeriod, useDefaults ? 7 : 0);
    EXPECT_EQ(option->Position, -1);
    EXPECT_EQ(option->SeriesStyle.AutomaticColor, clNone);
    EXPECT_EQ(option->SectionKind, TSSectionKind::sckPrimary);
    if (useDefaults) {
      EXPECT_FALSE(option->GetVisible());
    }
    // A compare section: the datamart's option first, else the primary section's.
    const TSSeriesOption* second = AcquireSeriesOption(compare);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ChartSeriesStyle, useDefaults ? CSS::cssPoint : option->ChartSeriesStyle);
    EXPECT_EQ(second->SectionKind, TSSectionKind::sckCompare);
    EXPECT_FALSE(second->GetVisible());
    f.Sheet->TestDatamart = nullptr;
    InstallUserPrefs(nullptr);
    // The next round makes its own options: these leave the key.
    for (TSSeries* series : {&primary, &compare}) {
      series->SeriesOption->SectionKind = TSSectionKind::sckItem;
      series->SetSeriesOption(nullptr);
    }
  }
}

// Colours by colour kind, with the two faults of linked colours: a hidden master gives
// black, a data series has no master and is coloured as an automatic one.
TEST_F(ChartSeriesTest, ColoursByColourKind) {
  f.Chart(TSChartKind::ckVertical);
  TSSeries& master = f.Series(0, 0);
  TSSeries& trend = f.Series(0, 0, TSSeriesKind::skTrend);
  TSSeriesOption& masterOption = f.ShowSeries(master, 0);
  TSSeriesOption& trendOption = f.ShowSeries(trend, 1, CSS::cssLine);
  masterOption.SeriesStyle.AutomaticColor = 0x0000AA;
  masterOption.SeriesStyle.CustomColor = 0x00BB00;
  trendOption.SeriesStyle.AutomaticColor = 0xCC0000;
  trendOption.SeriesStyle.CustomColor = 0xDD0000;
  struct TSCase {
    TSSeriesColorKind Master, Trend;
    bool MasterVisible;
    TColor MasterColor, TrendColor;
  };
  using K = TSSeriesColorKind;
  const TSCase cases[] = {
      {K::sckAutomatic, K::sckAutomatic, true, 0x0000AA, 0xCC0000},
      {K::sckCustom, K::sckCustom, true, 0x00BB00, 0xDD0000},
      {K::sckCustom, K::sckLinked, true, 0x00BB00, 0x00BB00},
      {K::sckAutomatic, K::sckLinked, false, 0x0000AA, clBlack},
      {K::sckLinked, K::sckAutomatic, true, 0x0000AA, 0xCC0000},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Ord(c.Master) << " " << Ord(c.Trend) << " " << c.MasterVisible);
    masterOption.SeriesColorKind = c.Master;
    trendOption.SeriesColorKind = c.Trend;
    masterOption.SetVisible(c.MasterVisible);
    EXPECT_EQ(GetChartSeriesColor(master, nullptr, nullptr), c.MasterColor);
    EXPECT_EQ(GetChartSeriesColor(trend, nullptr, nullptr), c.TrendColor);
  }
}

// Shown again, an option keeps its place unless a Control key is held; without a place it
// goes after every other option.
TEST_F(ChartSeriesTest, ShowingAnOptionKeepsItsPlaceUnlessCtrlIsHeld) {
  TSCtrlKeyUI keys;
  TSSeriesOption& other = f.ShowSeries(f.Series(0, 0), 5);
  TSSeriesOption& option = f.ShowSeries(f.Series(1, 0), 3);
  struct TSCase {
    qint32 Position;
    bool Ctrl;
    qint32 Expected;
  };
  for (const TSCase c : {TSCase{3, false, 3}, TSCase{3, true, 6}, TSCase{-1, false, 6}}) {
    SCOPED_TRACE(testing::Message() << c.Position << " " << c.Ctrl);
    option.SetVisible(false);
    option.Position = c.Position;
    keys.Ctrl = c.Ctrl;
    option.SetVisible(true);
    EXPECT_EQ(option.Position, c.Expected);
    keys.Ctrl = true;
    option.SetVisible(true);
    EXPECT_EQ(option.Position, c.Expected) << "no change, no move";
  }
  EXPECT_EQ(other.Position, 5);
}

// An option's record is read back as written: a shown option without a place stays
// without one, whatever keys are held while the file is read.
TEST_F(ChartSeriesTest, TheOptionRecordRoundTripsByteForByte) {
  TSCtrlKeyUI keys;
  keys.Ctrl = true;
  TSSeriesOption& placed = f.ShowSeries(f.Series(0, 0), 2, CSS::cssAreaInvertedStairs);
  placed.AcquireScript(placed.LegendScript)->SetSourceCode(QStringLiteral("Result := Text"), 1040);
  placed.FunctionPeriodAlign = TSFunctionPeriodAlign::fpaFirst;
  placed.SeriesMarkFormat.Options.Include(TSSeriesMarkFormatOption::smfoShowCallout);
  TSSeriesOption& unplaced = f.ShowSeries(f.Series(1, 0), 0);
  unplaced.Position = -1;
  // The fixture's values belong to no datamart, so no reference to them can be read back;
  // the value reference's own round trip is the customization's.
  placed.Value = unplaced.Value = nullptr;
  for (const TSSeriesOption* option : {&placed, &unplaced}) {
    const auto image = option->CopyToClipboardFile();
    auto* copy = new TSSeriesOption(f.Sheet->SheetCustomization.get());
    image->BeginOfFile();
    ASSERT_TRUE(copy->ReadFromTagFile(*image));
    const QByteArray written = copy->CopyToClipboardFile()->Image();
    const QByteArray expected = image->Image();
    int at = 0;
    while (at < written.size() && at < expected.size() && written[at] == expected[at]) ++at;
    EXPECT_EQ(written, expected) << "first difference at " << at << " of " << expected.size() << ": "
                                 << written.mid(std::max(0, at - 8), 24).toHex().toStdString() << " / "
                                 << expected.mid(std::max(0, at - 8), 24).toHex().toStdString();
    EXPECT_EQ(copy->Position, option->Position);
    EXPECT_TRUE(copy->GetVisible());
  }
}

// Which data items each legend can show, and the alignments it allows.
TEST_F(ChartSeriesTest, LegendsAnswerTheirDataKindsAndAlignments) {
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  const TSLegend& chartLegend = chart.Legends[Ord(TSLegendKind::lkChart)];
  const TSLegend& seriesLegend = chart.Legends[Ord(TSLegendKind::lkSerieses)];
  using D = TSLegendItemDataKind;
  struct TSCase {
    TSChartKind Kind;
    int Shown;
    bool Pivot;
    TSLegendItemDataKinds ChartKinds, SeriesKinds;
  };
  const TSCase cases[] = {
      {TSChartKind::ckVertical, 1, false, {D::lidkOnRows}, {}},
      {TSChartKind::ckVertical, 2, false, {}, {}},
      {TSChartKind::ckPies, 2, false, {D::lidkOnRows}, {}},
      {TSChartKind::ckVertical, 1, true, {D::lidkOnRows, D::lidkOnColumns}, {D::lidkOnColumns}},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Ord(c.Kind) << " " << c.Shown << " " << c.Pivot);
    chart.ChartFormat->ChartKind = c.Kind;
    f.Sheet->PivotMode = c.Pivot;
    chart.VisibleSeriesOptions.Clear();
    for (int i = 0; i < c.Shown; ++i)
      chart.VisibleSeriesOptions.Add(&f.ShowSeries(f.Series(std::size_t(i), 0), i));
    EXPECT_EQ(chartLegend.GetLegendItemDataKinds(), c.ChartKinds);
    EXPECT_EQ(seriesLegend.GetLegendItemDataKinds(), c.SeriesKinds);
    EXPECT_EQ(chartLegend.CanShowLegendItems(TSLegendItemKind::likData), !c.ChartKinds.IsEmpty());
    EXPECT_TRUE(seriesLegend.CanShowLegendItems(TSLegendItemKind::likSlice));
  }
  f.Sheet->PivotMode = false;
  chart.VisibleSeriesOptions.Clear();
  EXPECT_EQ(chartLegend.GetLegendAlignments().Count(), 4);
  EXPECT_EQ(seriesLegend.GetLegendAlignments(),
            (TSLegendAlignments{TSLegendAlignment::lgaTop, TSLegendAlignment::lgaBottom}));
}

// Texts: the caption is the kind's name; a derived series' description joins it to the
// slice's; the header runs the legend script on the slice's header.
TEST_F(ChartSeriesTest, TextsOfTheSeries) {
  f.Chart(TSChartKind::ckVertical);
  TSSeries& data = f.Series(0, 0);
  TSSeries& trend = f.Series(0, 0, TSSeriesKind::skTrend);
  EXPECT_FALSE(data.GetCaption().isEmpty());
  EXPECT_NE(data.GetCaption(), trend.GetCaption());
  EXPECT_EQ(data.GetDescription(), data.Slice->GetDescription());
  EXPECT_TRUE(trend.GetDescription().contains(trend.GetCaption()));
  TSSeriesOption& option = f.ShowSeries(trend, 0, CSS::cssLine);
  EXPECT_EQ(GetSeriesHeader(trend, TSLegendKind::lkChart), data.Slice->GetHeader());
  TSScriptedScripter scripter;
  option.AcquireScript(option.LegendScript)->SetSourceCode(QStringLiteral("=Tendenza"), 1040);
  EXPECT_EQ(GetSeriesHeader(trend, TSLegendKind::lkChart), QStringLiteral("=Tendenza:"));
  EXPECT_EQ(scripter.Runs, 1);
}

// The option's formats and styles on its control series: marks from the mark format, the
// look by chart series kind, taken from the option itself when the look says so.
TEST_F(ChartSeriesTest, FormatsAndStylesGoToTheControlSeries) {
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  TSSeries& series = f.Series(0, 0);
  TSSeriesOption& option = f.ShowSeries(series, 0, CSS::cssBar);
  option.SeriesMarkFormat.SeriesMarkKind = TSSeriesMarkKind::smkItemPerc;
  option.SeriesMarkFormat.Options = {TSSeriesMarkFormatOption::smfoMultiLine, TSSeriesMarkFormatOption::smfoShowCallout};
  option.SeriesFormat.Options.Include(TSSeriesFormatOption::sfoShowMarks);
  chart.UpdateChartSerieses(f.TeeChart);
  option.SeriesStyle.BarWidthPercent = 40;
  option.SeriesStyle.BarSeriesStyle = TSBarSeriesStyle::bssCylinder;
  option.SeriesColorKind = TSSeriesColorKind::sckCustom;
  option.SeriesStyle.CustomColor = 0x445566;
  struct TSCase {
    bool OwnStyles;
    int BarWidth;
    TSBarSeriesStyle Shape;
  };
  const TSSeriesStyle& lookStyle = chart.ChartLook->ChartStyle.SeriesStyles[Ord(TSChartSeriesKind::cskBar)];
  for (const TSCase c : {TSCase{true, 40, TSBarSeriesStyle::bssCylinder},
                         TSCase{false, lookStyle.BarWidthPercent, lookStyle.BarSeriesStyle}}) {
    SCOPED_TRACE(c.OwnStyles);
    chart.ChartLook->ApplyChartPartStyles = c.OwnStyles;
    ApplySeriesFormat(series, f.TeeChart);
    ApplySeriesStyle(series, f.TeeChart);
    const TSDrawSeries& chartSeries = *GetChartSeries(series, f.TeeChart, 0);
    EXPECT_EQ(chartSeries.Marks.Style, TSMarksStyle::smsLabelPercent);
    EXPECT_TRUE(chartSeries.Marks.MultiLine);
    EXPECT_TRUE(chartSeries.Marks.ArrowVisible);
    EXPECT_FALSE(chartSeries.Marks.SymbolVisible);
    EXPECT_TRUE(chartSeries.Marks.Visible);
    EXPECT_EQ(chartSeries.Color, 0x445566) << "the colour is the option's in both cases";
    EXPECT_EQ(chartSeries.BarWidthPercent, c.BarWidth);
    EXPECT_EQ(chartSeries.BarStyle, c.Shape);
    EXPECT_FALSE(chartSeries.ColorEachPoint) << "a custom colour colours the whole series";
  }
  // Another style replaces the control series and applies the style again.
  ChangeChartSeriesStyle(series, f.TeeChart, CSS::cssPoint, true, false);
  EXPECT_EQ(option.ChartSeriesStyle, CSS::cssPoint);
  const TSDrawSeries& point = *GetChartSeries(series, f.TeeChart, 0);
  EXPECT_EQ(point.Kind, TSChartSeriesKind::cskPoint);
  EXPECT_TRUE(point.Pointer.Visible);
  EXPECT_EQ(point.Pointer.Color, 0x445566);
}

}  // namespace
}  // namespace ulmaro::test
