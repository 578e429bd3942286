// Building the control's series from a response sheet opened without a window: which
// options are shown, on which axes, in which styles and colours, the fallback to the first
// chartable slice, derived series on their master's control series, stacking and the
// switch to a drill-down level's columns.
#include <gtest/gtest.h>

#include <limits>

#include "foundation/messages.h"
#include "formats/formats.h"
#include "formats/look.h"

#include "chartsheetfixture.h"
#include "charts/series.h"
#include "query/column.h"
#include "query/level.h"
#include "query/section.h"
#include "query/slice.h"
#include "repository/script.h"

namespace ulmaro::test {
namespace {

using CSS = TSChartSeriesStyle;

// Three values in three slices of the primary section.
std::vector<TSChartQuantity> ThreeSlices() {
  return {{0, TSSectionKind::sckPrimary, 0, 0}, {1, TSSectionKind::sckPrimary, 0, 1}, {2, TSSectionKind::sckPrimary, 0, 2}};
}

// A scripter whose every run is cancelled, as a user's Esc in a running script.
class TSCancellingScripter : public TSCustomScripter {
 public:
  QString ExecuteScript(TSScriptStack*, TSScript*, TSCaptionObject*, bool) override { throw EAbort(); }
};

// A build that fails half way (a legend script cancelled while the series take their
// titles) still applies the chart's format and look and leaves every action pending, so
// the next preparation starts afresh; the next build without the failure shows the series.
TEST(ChartSeriesBuild, AFailedBuildStillAppliesFormatAndLookAndAsksForAFullUpdate) {
  TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  chart.ChartFormat->Options.Include(TSChartFormatOption::cfoShowTitle);
  chart.ChartLook->ChartStyle.Colors[Ord(TSChartStyleColor::cscHotText)] = 0x123456;
  TSSeriesOption& option = f.ShowSeries(f.Series(0, 1), 0);
  option.AcquireScript(option.LegendScript)->SetSourceCode(QStringLiteral("=Text"), 1040);
  f.TeeChart.Title().Visible = false;
  f.TeeChart.HotTextColor = 0;
  {
    TSCancellingScripter scripter;
    EXPECT_THROW(chart.UpdateChartSerieses(f.TeeChart), EAbort);
  }
  EXPECT_TRUE(f.TeeChart.Title().Visible) << "the format was applied";
  EXPECT_EQ(f.TeeChart.HotTextColor, 0x123456) << "the look was applied";
  using enum TSChartUpdateAction;
  for (const TSChartUpdateAction action : {cuaChartRect, cuaData, cuaLegendItems, cuaLegendRect, cuaScale, cuaScripts})
    EXPECT_TRUE(f.TeeChart.ChartUpdateActions.Contains(action)) << Ord(action);
  EXPECT_FALSE(f.TeeChart.ChartUpdateActions.Contains(cuaSearch));
  option.LegendScript.reset();
  f.TeeChart.ChartUpdateActions = {};
  chart.UpdateChartSerieses(f.TeeChart);
  EXPECT_EQ(chart.VisibleSeriesCount(), 1);
  EXPECT_EQ(f.TeeChart.SeriesCount(), 1);
  EXPECT_TRUE(f.TeeChart.ChartUpdateActions.Contains(cuaData));
}

// Three units on an axis chart: the first two in position order go on the primary and
// secondary axes, the third is made invisible. A value without unit counts as a unit of
// its own and never goes on the item axis.
TEST(ChartSeriesBuild, AnAxisChartShowsTwoUnitsAtMost) {
  struct TSCase {
    const char* Name;
    bool SecondWithoutUnit;
  };
  for (const TSCase c : {TSCase{"three units", false}, TSCase{"no unit is a unit", true}}) {
    SCOPED_TRACE(c.Name);
    TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
    TSUnitOfMeasurement* euro = f.NewUnit("EUR");
    TSUnitOfMeasurement* kilo = f.NewUnit("KG");
    TSUnitOfMeasurement* piece = f.NewUnit("PZ");
    f.Values[0]->Unit = euro;
    f.Values[1]->Unit = c.SecondWithoutUnit ? nullptr : kilo;
    f.Values[2]->Unit = piece;
    ASSERT_TRUE(f.Loaded);
    ASSERT_TRUE(f.Open());
    TSChart& chart = f.Chart(TSChartKind::ckVertical);
    // Positions out of slice order: the build goes by position.
    TSSeriesOption& first = f.ShowSeries(f.Series(0, 1), 0);
    TSSeriesOption& second = f.ShowSeries(f.Series(0, 2), 4);
    TSSeriesOption& third = f.ShowSeries(f.Series(0, 0), 7);
    chart.UpdateChartSerieses(f.TeeChart);

    EXPECT_TRUE(first.GetVisible());
    EXPECT_TRUE(second.GetVisible());
    EXPECT_FALSE(third.GetVisible()) << "a third unit is never shown";
    EXPECT_EQ(first.Position, 0);
    EXPECT_EQ(second.Position, 1) << "placed options are numbered from 0";
    EXPECT_EQ(third.Position, 2);
    ASSERT_EQ(chart.VisibleSeriesCount(), 2);
    const TSAxis* primary = SeriesAxis(*first.Series);
    const TSAxis* secondary = SeriesAxis(*second.Series);
    ASSERT_TRUE(primary && secondary);
    EXPECT_EQ(primary->Kind(), TSAxisKind::akPrimary);
    EXPECT_EQ(secondary->Kind(), TSAxisKind::akSecondary);
    EXPECT_TRUE(secondary->IsValueAxis()) << "values without unit stand on a value axis";
    EXPECT_EQ(chart.PrimaryUnitOfMeasurement, c.SecondWithoutUnit ? nullptr : kilo);
    ASSERT_EQ(chart.Axes.Count(), 3) << "item axis and two value axes; the third unit's went";
    EXPECT_TRUE(GetChartSeries(*first.Series, f.TeeChart, 0)->IsPrimary);
    EXPECT_FALSE(GetChartSeries(*second.Series, f.TeeChart, 0)->IsPrimary);
    EXPECT_FALSE(third.Series->HasChartSerieses());
    EXPECT_TRUE(f.TeeChart.ChartUpdateActions.Contains(TSChartUpdateAction::cuaData));
    EXPECT_FALSE(f.TeeChart.ChartUpdateActions.Contains(TSChartUpdateAction::cuaSearch));
    // Cleared, the chart's axes go and no series keeps one.
    chart.Clear();
    EXPECT_EQ(first.Series->Axis, nullptr);
    EXPECT_FALSE(first.Series->HasChartSerieses());
  }
}

// Pivot mode shows one series: of two visible options only the first in position order
// stays; its series has a control series per pivot column, coloured by pivot index.
TEST(ChartSeriesBuild, PivotModeShowsOneSeriesWithAColourPerPivot) {
  TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  TSSeriesOption& shown = f.ShowSeries(f.Series(0, 2), 0);
  TSSeriesOption& hidden = f.ShowSeries(f.Series(0, 0), 1);
  // The build reads the sheet's pivot flag and the data band's pivot count.
  f.Sheet->PivotMode = true;
  f.Sheet->DataBand->PivotCount = 3;
  chart.UpdateChartSerieses(f.TeeChart);
  EXPECT_TRUE(shown.GetVisible());
  EXPECT_FALSE(hidden.GetVisible());
  ASSERT_EQ(chart.VisibleSeriesCount(), 1);
  const TSSeries& series = *shown.Series;
  ASSERT_EQ(series.ChartSeriesCount(), 3);
  ASSERT_GE(f.TeeChart.ColorPalette.size(), 3);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const TSDrawSeries& chartSeries = *GetChartSeries(series, f.TeeChart, p);
    ASSERT_NE(chartSeries.Tag, nullptr);
    EXPECT_EQ(chartSeries.Tag->ColorIndex, p);
    EXPECT_EQ(chartSeries.Tag->SeriesOption, &shown);
    EXPECT_EQ(chartSeries.Color, f.TeeChart.ColorPalette[p]);
    EXPECT_TRUE(chartSeries.Active);
  }
  f.Sheet->PivotMode = false;
  f.Sheet->DataBand->PivotCount = 1;
}

// Without a visible option the data series of the first chartable slice is shown alone.
TEST(ChartSeriesBuild, NoVisibleOptionShowsTheFirstChartableSlice) {
  TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  chart.UpdateChartSerieses(f.TeeChart);
  TSSeries& first = f.Series(0, 0);
  ASSERT_NE(first.SeriesOption, nullptr) << "its option is made";
  EXPECT_TRUE(first.SeriesOption->GetVisible());
  ASSERT_EQ(chart.MasterSerieses.Count(), 1);
  EXPECT_EQ(chart.MasterSerieses[0], &first);
  ASSERT_EQ(chart.VisibleSeriesCount(), 1);
  EXPECT_EQ(f.TeeChart.SeriesCount(), 1);
  EXPECT_EQ(first.SeriesOption->ChartSeriesStyle, CSS::cssBar);
  EXPECT_EQ(first.SeriesOption->SeriesStyle.AutomaticColor, f.TeeChart.ColorPalette[0]);
}

// A build styles its series by the legend items of that same build: with the item labels
// hidden the chart legend lists the points and every bar takes its own colour, and showing
// the labels again gives the bars back their series' colour, each at the first build.
TEST(ChartSeriesBuild, SeriesFollowTheLegendItemsOfTheirOwnBuild) {
  TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  chart.ChartFormat->Options.Include(TSChartFormatOption::cfoAutomaticLegends);
  f.ShowSeries(f.Series(0, 0), 0);
  TSAxisFormatOptions& labels = chart.ChartFormat->AxisFormats[Ord(TSAxisKind::akItem)].Options;
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    labels.Set(TSAxisFormatOption::afoShowLabels, shown);
    chart.UpdateChartSerieses(f.TeeChart);
    ASSERT_EQ(f.TeeChart.SeriesCount(), 1);
    EXPECT_EQ(chart.Legends[Ord(TSLegendKind::lkChart)].ShowLegendItems(TSLegendItemKind::likData), !shown);
    EXPECT_EQ(f.TeeChart.Series(0).ColorEachPoint, !shown);
  }
}

// The style a control series is made in, per chart kind, option style and series kind.
TEST(ChartSeriesBuild, StylesTheChartKindCannotDrawAreReplaced) {
  struct TSCase {
    TSChartKind Chart;
    CSS Style;
    TSSeriesKind Kind;
    TSChartSeriesKind Expected;
  };
  using K = TSChartSeriesKind;
  const TSCase cases[] = {
      {TSChartKind::ckVertical, CSS::cssPie, TSSeriesKind::skData, K::cskBar},
      {TSChartKind::ckVertical, CSS::cssPie, TSSeriesKind::skTrend, K::cskLine},
      {TSChartKind::ckHorizontal, CSS::cssPoint, TSSeriesKind::skData, K::cskLine},
      {TSChartKind::ckVertical, CSS::cssPoint, TSSeriesKind::skData, K::cskPoint},
      {TSChartKind::ckVertical, CSS::cssArea, TSSeriesKind::skData, K::cskArea},
      {TSChartKind::ckPies, CSS::cssBar, TSSeriesKind::skData, K::cskPie},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Ord(c.Chart) << " " << Ord(c.Style) << " " << Ord(c.Kind));
    TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
    ASSERT_TRUE(f.Loaded);
    ASSERT_TRUE(f.Open());
    TSChart& chart = f.Chart(c.Chart);
    TSSeries& series = f.Series(0, 0, c.Kind);
    TSSeriesOption& option = f.ShowSeries(series, 0, c.Style);
    chart.UpdateChartSerieses(f.TeeChart);
    ASSERT_TRUE(series.HasChartSerieses());
    EXPECT_EQ(GetChartSeries(series, f.TeeChart, 0)->Kind, c.Expected);
    EXPECT_EQ(option.ChartSeriesKind(), c.Expected) << "the option takes the style drawn";
  }
}

// A derived series whose master option is invisible: the master gets its control series,
// inactive, and the derived series computes from it.
TEST(ChartSeriesBuild, ADerivedSeriesFeedsOnItsHiddenMaster) {
  TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  TSSeries& master = f.Series(0, 1);
  TSSeries& average = f.Series(0, 1, TSSeriesKind::skMovingAverage);
  TSSeriesOption& averageOption = f.ShowSeries(average, 0, CSS::cssLine);
  averageOption.FunctionPeriod = 3;
  averageOption.FunctionPeriodAlign = TSFunctionPeriodAlign::fpaCenter;
  chart.UpdateChartSerieses(f.TeeChart);
  ASSERT_NE(master.SeriesOption, nullptr);
  EXPECT_FALSE(master.SeriesOption->GetVisible());
  ASSERT_TRUE(master.HasChartSerieses());
  ASSERT_TRUE(average.HasChartSerieses());
  const TSDrawSeries& masterSeries = *GetChartSeries(master, f.TeeChart, 0);
  const TSDrawSeries& averageSeries = *GetChartSeries(average, f.TeeChart, 0);
  EXPECT_FALSE(masterSeries.Active);
  EXPECT_TRUE(averageSeries.Active);
  EXPECT_EQ(averageSeries.DataSource, &masterSeries);
  ASSERT_NE(averageSeries.Function, nullptr);
  EXPECT_EQ(averageSeries.Function->Kind, TSSeriesKind::skMovingAverage);
  EXPECT_EQ(averageSeries.Function->Period, 3);
  EXPECT_EQ(averageSeries.Function->PeriodAlign, TSFunctionPeriodAlign::fpaCenter);
  ASSERT_EQ(chart.MasterSerieses.Count(), 1);
  EXPECT_EQ(chart.MasterSerieses[0], &master);
  EXPECT_EQ(GetChartSeriesIndex(master, f.TeeChart, &averageSeries), -1)
      << "a control series of another series is not the master's";
  EXPECT_EQ(GetChartSeriesIndex(average, f.TeeChart, &averageSeries), 0);
}

// A stored function period is read into what the series dialogs allow (0 to 1000), and the
// momentum's period (one more) stays in range even for a period set beyond it.
TEST(ChartSeriesBuild, AStoredMomentumPeriodStaysInRange) {
  TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  const struct {
    qint32 Stored, Read;
  } periods[] = {{std::numeric_limits<qint32>::max(), 1000}, {1001, 1000}, {1000, 1000}, {12, 12}, {-7, 0},
                 {std::numeric_limits<qint32>::min(), 0}};
  for (const auto& c : periods) {
    auto* stored = new TSSeriesOption(f.Sheet->SheetCustomization.get());
    stored->FunctionPeriod = c.Stored;
    const auto image = stored->CopyToClipboardFile();
    auto* read = new TSSeriesOption(f.Sheet->SheetCustomization.get());
    image->BeginOfFile();
    ASSERT_TRUE(read->ReadFromTagFile(*image));
    EXPECT_EQ(read->FunctionPeriod, c.Read) << c.Stored;
  }
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  TSSeries& momentum = f.Series(0, 1, TSSeriesKind::skMomentum);
  TSSeriesOption& option = f.ShowSeries(momentum, 0, CSS::cssLine);
  option.FunctionPeriod = std::numeric_limits<qint32>::max();
  chart.UpdateChartSerieses(f.TeeChart);
  const TSDrawSeries* series = GetChartSeries(momentum, f.TeeChart, 0);
  ASSERT_NE(series, nullptr);
  ASSERT_NE(series->Function, nullptr);
  EXPECT_EQ(series->Function->Period, 1001);
}

// A closed chart leaves no series with numbers of its control series; a number the control
// no longer holds, or none recorded, finds no control series.
TEST(ChartSeriesBuild, NumbersOfControlSeriesNeverOutliveTheirBuild) {
  TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  TSSeries& first = f.Series(0, 0);
  f.ShowSeries(first, 0);
  ASSERT_TRUE(chart.Open());
  chart.UpdateChartSerieses(f.TeeChart);
  ASSERT_TRUE(first.HasChartSerieses());
  EXPECT_EQ(GetChartSeries(first, f.TeeChart, 0), &f.TeeChart.Series(first.ChartSeriesIndexes[0]));
  EXPECT_EQ(GetChartSeries(first, f.TeeChart, first.ChartSeriesCount()), nullptr);
  EXPECT_EQ(GetChartSeries(first, f.TeeChart, -1), nullptr);
  f.TeeChart.Clear();
  EXPECT_EQ(GetChartSeries(first, f.TeeChart, 0), nullptr) << "the control holds no series now";
  chart.Close();
  for (const auto& section : f.Sheet->DataBand->Sections)
    for (const auto& slice : section->Slices)
      for (const auto& series : slice->Serieses) EXPECT_FALSE(series->HasChartSerieses());
}

// With every palette colour taken a series takes the palette entry at its place among the
// options of the build, round the palette.
TEST(ChartSeriesBuild, ColoursGoRoundThePaletteWhenAllAreTaken) {
  TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSChart& chart = f.Chart(TSChartKind::ckPies);
  chart.ChartLook->ChartStyle.ColorPalette.Colors = {0x0000FF, 0x00FF00};
  chart.ApplyChartLook(f.TeeChart);
  std::vector<TSSeriesOption*> options;
  for (std::size_t i = 0; i < 3; ++i) options.push_back(&f.ShowSeries(f.Series(0, i), qint32(i)));
  chart.UpdateChartSerieses(f.TeeChart);
  ASSERT_EQ(chart.VisibleSeriesCount(), 3) << "a pie chart shows any number of units";
  EXPECT_EQ(options[0]->SeriesStyle.AutomaticColor, 0x0000FF);
  EXPECT_EQ(options[1]->SeriesStyle.AutomaticColor, 0x00FF00);
  EXPECT_EQ(options[2]->SeriesStyle.AutomaticColor, 0x0000FF);
  // An automatic colour the option kept is taken before others are handed out.
  options[0]->SeriesStyle.AutomaticColor = 0x00FF00;
  options[1]->SeriesStyle.AutomaticColor = clNone;
  options[2]->SeriesStyle.AutomaticColor = clNone;
  chart.UpdateChartSerieses(f.TeeChart);
  EXPECT_EQ(options[1]->SeriesStyle.AutomaticColor, 0x0000FF);
  EXPECT_EQ(options[2]->SeriesStyle.AutomaticColor, 0x0000FF) << "third of three, palette of two";
}

// The axis group stacks the control series: bars by group kind and side option, lines
// and areas by group kind.
TEST(ChartSeriesBuild, TheAxisGroupStacksTheControlSeries) {
  struct TSCase {
    CSS Style;
    TSAxisGroupKind Group;
    bool Side;
    TSMultiBar Expected;
  };
  const TSCase cases[] = {
      {CSS::cssBar, TSAxisGroupKind::agkNone, true, TSMultiBar::mbSide},
      {CSS::cssBar, TSAxisGroupKind::agkNone, false, TSMultiBar::mbNone},
      {CSS::cssBar, TSAxisGroupKind::agkStack, true, TSMultiBar::mbStacked},
      {CSS::cssBar, TSAxisGroupKind::agkStack100, false, TSMultiBar::mbStacked100},
      {CSS::cssArea, TSAxisGroupKind::agkStack, false, TSMultiBar::mbStacked},
      {CSS::cssLine, TSAxisGroupKind::agkNone, true, TSMultiBar::mbNone},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Ord(c.Style) << " " << Ord(c.Group) << " " << c.Side);
    TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
    ASSERT_TRUE(f.Loaded);
    ASSERT_TRUE(f.Open());
    TSChart& chart = f.Chart(TSChartKind::ckVertical);
    TSAxis* axis = chart.AcquireValueAxis(nullptr);
    axis->AxisGroup.Kind = c.Group;
    axis->AxisGroup.Options.Set(TSAxisGroupOption::agoSide, c.Side);
    TSSeries& series = f.Series(0, 0);
    f.ShowSeries(series, 0, c.Style);
    chart.UpdateChartSerieses(f.TeeChart);
    ASSERT_EQ(SeriesAxis(series), axis);
    EXPECT_EQ(GetChartSeries(series, f.TeeChart, 0)->MultiBar, c.Expected);
  }
}

// Drilling down, the master series show the columns of the level's sector.
TEST(ChartSeriesBuild, ADrillDownLevelSwitchesTheDisplayColumns) {
  TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  TSSeries& series = f.Series(0, 0);
  f.ShowSeries(series, 0);
  chart.UpdateChartSerieses(f.TeeChart);
  ASSERT_GE(f.Sheet->Levels.size(), 3u);
  for (const auto& level : f.Sheet->Levels) {
    SCOPED_TRACE(level->Id);
    chart.SetCurrentLevel(f.TeeChart, level.get());
    EXPECT_EQ(f.TeeChart.CurrentLevel, level.get());
    EXPECT_EQ(f.TeeChart.CanDrillDown, level->LevelKind == TSLevelKind::lvMaster);
    ASSERT_NE(series.DisplayColumn, nullptr);
    EXPECT_EQ(series.DisplayColumn->GetSector(), series.Slice->Sector(level->Id));
  }
  chart.SetCurrentLevel(f.TeeChart, nullptr);
  EXPECT_FALSE(f.TeeChart.CanDrillDown);
}

// An option that goes unlinks its series: the series neither points at it nor unlinks it
// again when the sheet closes.
TEST(ChartSeriesBuild, AnOptionThatGoesUnlinksItsSeries) {
  TSChartSheetFixture f(ThreeSlices(), {nullptr, nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSSeries& series = f.Series(0, 0);
  TSSeriesOption* option = &f.ShowSeries(series, 0);
  ASSERT_EQ(series.SeriesOption, option);
  f.Sheet->SheetCustomization->SeriesOptions.Remove(option);  // frees it
  EXPECT_EQ(series.SeriesOption, nullptr);
}

}  // namespace
}  // namespace ulmaro::test
