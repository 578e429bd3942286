// Preparing a chart control from a response sheet opened without a window: points from the
// level's rows, marked rows, value scales (automatic, stacked to 100 %, custom, uniform over
// layers), item pages and label angles, the pie grid and the pending actions.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chartsheetfixture.h"
#include "charts/series.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/section.h"
#include "query/slice.h"

namespace ulmaro::test {
namespace {

std::vector<TSChartQuantity> PrepareSlices(int ACount) {
  std::vector<TSChartQuantity> result;
  for (int i = 0; i < ACount; ++i) result.push_back({i, TSSectionKind::sckPrimary, 0, i});
  return result;
}

TSLevel* MasterLevel(const TSResponseSheet& ASheet) {
  for (const auto& level : ASheet.Levels)
    if (level->LevelKind == TSLevelKind::lvMaster) return level.get();
  return nullptr;
}

// The sums of the fixture's master rows (1: 5 + 2, 2: 20, 3: 1 + 3, 4: nothing).
const std::vector<double> MasterSums{7, 20, 4, NAN};

void ExpectPoints(const TSDrawSeries& ASeries, const std::vector<double>& AExpected) {
  ASSERT_EQ(ASeries.Count(), int(AExpected.size()));
  for (int i = 0; i < ASeries.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ASeries.IsNull(i), std::isnan(AExpected[std::size_t(i)]));
    if (!std::isnan(AExpected[std::size_t(i)])) {
      EXPECT_DOUBLE_EQ(ASeries.Values[std::size_t(i)], AExpected[std::size_t(i)]);
    }
  }
}

// The fixture's first two slices charted on a vertical chart, a bar and a line.
TSChart& BarAndLineChart(TSChartSheetFixture& f) {
  f.Refresh();
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  f.ShowSeries(f.Series(0, 0), 0);
  f.ShowSeries(f.Series(0, 1), 1, TSChartSeriesStyle::cssLine);
  chart.UpdateChartSerieses(f.TeeChart);
  f.TeeChart.CanvasRect = QRect(0, 0, 600, 400);
  return chart;
}

// Every counted row is a point of every master series with the sum the sheet shows; a
// row without value is a null point; labels number the rows without label columns; the
// actions end empty and the control takes the focus only with points.
TEST(ChartPrepare, TheLevelsRowsBecomePoints) {
  TSChartSheetFixture f(PrepareSlices(2), {nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSChart& chart = BarAndLineChart(f);
  TSLevel* level = MasterLevel(*f.Sheet);
  ASSERT_NE(level, nullptr);
  chart.PrepareTeeChart(f.TeeChart, level);

  EXPECT_EQ(chart.CurrentLevel, level);
  EXPECT_TRUE(f.TeeChart.ChartUpdateActions.IsEmpty());
  ASSERT_EQ(f.TeeChart.SeriesCount(), 2);
  for (int i = 0; i < 2; ++i) ExpectPoints(f.TeeChart.Series(i), MasterSums);
  EXPECT_EQ(f.TeeChart.Series(0).Labels, (QStringList{"1", "2", "3", "4"}));
  EXPECT_EQ(f.TeeChart.PointCount, 4);
  EXPECT_TRUE(f.TeeChart.TabStop);
  const TSDrawAxis& items = *f.TeeChart.ChartAxes[Ord(TSAxisKind::akItem)];
  ASSERT_EQ(items.Items.size(), 4);
  EXPECT_EQ(items.Items[3].Text, "4");
  // Automatic limits contain every value shown.
  const TSDrawAxis& primary = *f.TeeChart.ChartAxes[Ord(TSAxisKind::akPrimary)];
  EXPECT_LE(primary.Minimum, 0);
  EXPECT_GE(primary.Maximum, 20);
  EXPECT_FALSE(primary.Automatic);
}

// A marked sheet charts its marked rows only, and remembers which row each point is.
TEST(ChartPrepare, AMarkedSheetLoadsOnlyItsMarkedRows) {
  TSChartSheetFixture f(PrepareSlices(1), {nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  f.Refresh();
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  f.ShowSeries(f.Series(0, 0), 0);
  chart.UpdateChartSerieses(f.TeeChart);
  f.TeeChart.CanvasRect = QRect(0, 0, 600, 400);
  TSLevel* level = MasterLevel(*f.Sheet);
  ASSERT_NE(level, nullptr);
  f.Sheet->IsMarked = true;
  TSLevelTrack* marks = level->MarkLevelTrack();
  ASSERT_NE(marks, nullptr);
  const auto mark = [&](int ARow, bool AValue) {
    level->GotoRow(ARow, true, false);
    marks->SetMarkBit(marks->MarkBits, AValue);
  };
  mark(1, true);
  mark(2, true);
  chart.PrepareTeeChart(f.TeeChart, level);
  EXPECT_TRUE(f.TeeChart.IsMarked);
  ExpectPoints(f.TeeChart.Series(0), {20, 4});
  EXPECT_EQ(f.TeeChart.MarkedRowIndexes, (std::vector<int>{1, 2}));

  // A level without marks on a marked sheet is not a marked level: every row is charted.
  mark(1, false);
  mark(2, false);
  f.TeeChart.ChartUpdateActions = {TSChartUpdateAction::cuaData};
  chart.PrepareTeeChart(f.TeeChart, level);
  EXPECT_FALSE(f.TeeChart.IsMarked);
  ExpectPoints(f.TeeChart.Series(0), MasterSums);
  EXPECT_TRUE(f.TeeChart.MarkedRowIndexes.empty());
  EXPECT_TRUE(f.TeeChart.ChartUpdateActions.IsEmpty());
}

// One control loaded again and again from other rows: each load gives every point its own
// value or null, whatever the point at its place held before (a null point becomes a value
// and back), every series the same labels as the axis items (numbers, then a label
// column, then numbers again), and limits from the values shown.
TEST(ChartPrepare, EachLoadGivesItsOwnPointsLabelsAndLimits) {
  TSChartSheetFixture f(PrepareSlices(2), {nullptr, nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  TSChart& chart = BarAndLineChart(f);
  TSLevel* level = MasterLevel(*f.Sheet);
  ASSERT_NE(level, nullptr);
  TSLevelTrack* marks = level->MarkLevelTrack();
  ASSERT_NE(marks, nullptr);
  f.Sheet->IsMarked = true;
  TSDisplayColumn* column = f.Series(0, 0).DisplayColumn;
  ASSERT_NE(column, nullptr);
  struct TSCase {
    const char* Name;
    std::vector<int> Rows;  // the marked rows; none: every row
    bool LabelColumn;       // the series' own column labels the points
    std::vector<double> Points;
    double Maximum;  // of the value axis, from 0
  };
  const TSCase cases[] = {
      {"every row", {}, false, MasterSums, 20},
      {"the null row alone", {3}, false, {NAN}, 1},
      {"a value where the null was", {0}, false, {7}, 7},
      {"a label column", {2, 3}, true, {4, NAN}, 4},
      {"numbers again", {}, false, MasterSums, 20},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int j = 0; j < level->RowCount(); ++j) {
      level->GotoRow(j, true, false);
      marks->SetMarkBit(marks->MarkBits, std::find(c.Rows.begin(), c.Rows.end(), j) != c.Rows.end());
    }
    level->ChartLabelDisplayColumns.assign(c.LabelColumn ? 1 : 0, column);
    f.TeeChart.ChartUpdateActions = {TSChartUpdateAction::cuaData, TSChartUpdateAction::cuaScale};
    chart.PrepareTeeChart(f.TeeChart, level);

    QStringList labels;
    for (std::size_t i = 0; i < c.Points.size(); ++i) {
      const int row = c.Rows.empty() ? int(i) : c.Rows[i];
      level->GotoRow(row, true, false);
      const QString text = column->GetText();
      labels.append(!c.LabelColumn ? QString::number(i + 1) : text.isEmpty() ? QString(8, QLatin1Char(' ')) : text);
    }
    for (int s = 0; s < 2; ++s) {
      SCOPED_TRACE(s);
      ExpectPoints(f.TeeChart.Series(s), c.Points);
      EXPECT_EQ(f.TeeChart.Series(s).Labels, labels);
    }
    const TSDrawAxis& items = *f.TeeChart.ChartAxes[Ord(TSAxisKind::akItem)];
    ASSERT_EQ(items.Items.size(), labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) EXPECT_EQ(items.Items[i].Text, labels[i]) << i;
    const TSDrawAxis& primary = *f.TeeChart.ChartAxes[Ord(TSAxisKind::akPrimary)];
    EXPECT_DOUBLE_EQ(primary.Minimum, 0);
    EXPECT_DOUBLE_EQ(primary.Maximum, c.Maximum);
  }
  level->ChartLabelDisplayColumns.clear();
}

// A derived series counts in the automatic limits as the data it is computed from: the
// cumulative sum rises above the data, the momentum falls below zero. Each case shows the
// derived series outside the data's own range, so that a limit taken from the data alone
// cuts it, on the first load and on a load after the rows changed.
TEST(ChartPrepare, DerivedSeriesCountInTheAutomaticLimits) {
  for (const TSSeriesKind kind : {TSSeriesKind::skCumulative, TSSeriesKind::skMomentum}) {
    SCOPED_TRACE(Ord(kind));
    TSChartSheetFixture f(PrepareSlices(1), {nullptr});
    ASSERT_TRUE(f.Loaded);
    ASSERT_TRUE(f.Open());
    f.Refresh();
    TSChart& chart = f.Chart(TSChartKind::ckVertical);
    f.ShowSeries(f.Series(0, 0), 0);
    // The momentum of each point over the one before.
    f.ShowSeries(f.Series(0, 0, kind), 1, TSChartSeriesStyle::cssLine).FunctionPeriod = 1;
    chart.UpdateChartSerieses(f.TeeChart);
    ASSERT_EQ(f.TeeChart.SeriesCount(), 2);
    f.TeeChart.CanvasRect = QRect(0, 0, 600, 400);
    TSLevel* level = MasterLevel(*f.Sheet);
    ASSERT_NE(level, nullptr);
    TSLevelTrack* marks = level->MarkLevelTrack();
    ASSERT_NE(marks, nullptr);
    // Every row, then the second and third alone (a marked sheet): the derived values
    // change with the rows.
    for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{1, 2}}) {
      SCOPED_TRACE(rows.size());
      f.Sheet->IsMarked = !rows.empty();
      for (int j = 0; j < level->RowCount(); ++j) {
        level->GotoRow(j, true, false);
        marks->SetMarkBit(marks->MarkBits, std::find(rows.begin(), rows.end(), j) != rows.end());
      }
      f.TeeChart.ChartUpdateActions = {TSChartUpdateAction::cuaData, TSChartUpdateAction::cuaScale};
      chart.PrepareTeeChart(f.TeeChart, level);
      const TSDrawSeries& data = f.TeeChart.Series(0);
      const TSDrawSeries& derived = f.TeeChart.Series(1);
      ASSERT_TRUE(derived.Function != nullptr);
      // The range of a series' values with a value, from zero where the bars stand.
      const auto range = [](const TSDrawSeries& ASeries) {
        std::pair<double, double> result{0, 0};
        for (int i = 0; i < ASeries.Count(); ++i)
          if (!ASeries.IsNull(i)) {
            result.first = std::min(result.first, ASeries.Values[std::size_t(i)]);
            result.second = std::max(result.second, ASeries.Values[std::size_t(i)]);
          }
        return result;
      };
      const auto [dataLow, dataHigh] = range(data);
      const auto [low, high] = range(derived);
      if (kind == TSSeriesKind::skCumulative)
        EXPECT_GT(high, dataHigh) << "the sum rises above the data";
      else
        EXPECT_LT(low, dataLow) << "the momentum falls below zero";
      const TSDrawAxis& primary = *f.TeeChart.ChartAxes[Ord(TSAxisKind::akPrimary)];
      EXPECT_LE(primary.Minimum, std::min(low, dataLow));
      EXPECT_GE(primary.Maximum, std::max(high, dataHigh));
    }
  }
}

// The first series on a vertical chart whose value axis has the group and the stored scale,
// prepared on the master level with every update action; the control's value axis.
const TSDrawAxis& PrepareValueAxis(TSChartSheetFixture& f, TSAxisGroupKind AGroup, TSAxisScaleOptions AOptions,
                                   double AMinimum, double AMaximum) {
  f.Refresh();
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  TSAxis* axis = chart.AcquireValueAxis(nullptr);
  axis->AxisGroup.Kind = AGroup;
  axis->AxisScale.Options = AOptions;
  axis->AxisScale.Minimum = AMinimum;
  axis->AxisScale.Maximum = AMaximum;
  f.ShowSeries(f.Series(0, 0), 0);
  chart.UpdateChartSerieses(f.TeeChart);
  f.TeeChart.CanvasRect = QRect(0, 0, 600, 400);
  for (std::size_t i = 0; i < EnumCount<TSChartUpdateAction>(); ++i)
    f.TeeChart.ChartUpdateActions.Include(static_cast<TSChartUpdateAction>(i));
  chart.PrepareTeeChart(f.TeeChart, MasterLevel(*f.Sheet));
  return *f.TeeChart.ChartAxes[Ord(TSAxisKind::akPrimary)];
}

// Value axis limits: stacked to 100 % runs 0 to 100, custom limits hold, a custom end
// replaces one automatic end, and a uniform scale spans the values of every layer.
TEST(ChartPrepare, ValueAxisLimits) {
  struct TSCase {
    const char* Name;
    TSAxisGroupKind Group;
    TSAxisScaleOptions Options;
    double Minimum, Maximum;  // stored in the scale
    double ExpectedMinimum, ExpectedMaximum;
  };
  using enum TSAxisScaleOption;
  const TSCase cases[] = {
      {"stack to 100", TSAxisGroupKind::agkStack100, {}, 0, 0, 0, 100},
      {"custom limits", TSAxisGroupKind::agkNone, {asoCustomMinimum, asoCustomMaximum}, -5, 50, -5, 50},
      {"custom maximum", TSAxisGroupKind::agkNone, {asoCustomMaximum}, 0, 30, 0, 30},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSChartSheetFixture f(PrepareSlices(1), {nullptr});
    ASSERT_TRUE(f.Loaded);
    ASSERT_TRUE(f.Open());
    const TSDrawAxis& primary = PrepareValueAxis(f, c.Group, c.Options, c.Minimum, c.Maximum);
    EXPECT_DOUBLE_EQ(primary.Minimum, c.ExpectedMinimum);
    EXPECT_DOUBLE_EQ(primary.Maximum, c.ExpectedMaximum);
  }
}

// A logarithmic axis spans positive values only, whatever limits it is given: custom
// limits at or below zero, a stack to 100 % from zero. It lays out a few decades at finite
// places and the chart draws (zero limits used to tick forever at 0).
TEST(ChartPrepare, LogarithmicAxisLimitsStayPositive) {
  struct TSCase {
    const char* Name;
    TSAxisGroupKind Group;
    TSAxisScaleOptions Options;
    double Minimum, Maximum;  // stored in the scale
    double ExpectedMinimum, ExpectedMaximum;
  };
  using enum TSAxisScaleOption;
  const TSCase cases[] = {
      {"custom minimum zero", TSAxisGroupKind::agkNone, {asoLogarithmic, asoCustomMinimum, asoCustomMaximum}, 0, 50, 1, 50},
      {"negative minimum", TSAxisGroupKind::agkNone, {asoLogarithmic, asoCustomMinimum, asoCustomMaximum}, -20, 0.5, 0.05, 0.5},
      {"negative limits", TSAxisGroupKind::agkNone, {asoLogarithmic, asoCustomMinimum, asoCustomMaximum}, -50, -5, 0.1, 1},
      {"stack to 100", TSAxisGroupKind::agkStack100, {asoLogarithmic}, 0, 0, 1, 100},
      {"automatic maximum", TSAxisGroupKind::agkNone, {asoLogarithmic, asoCustomMinimum}, -3, 0, 1, 20},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSChartSheetFixture f(PrepareSlices(1), {nullptr});
    ASSERT_TRUE(f.Loaded);
    ASSERT_TRUE(f.Open());
    const TSDrawAxis& primary = PrepareValueAxis(f, c.Group, c.Options, c.Minimum, c.Maximum);
    ASSERT_TRUE(primary.Logarithmic);
    EXPECT_DOUBLE_EQ(primary.Minimum, c.ExpectedMinimum);
    EXPECT_DOUBLE_EQ(primary.Maximum, c.ExpectedMaximum);
    QImage image(600, 400, QImage::Format_ARGB32);
    QPainter painter(&image);
    f.TeeChart.Draw(painter, image.rect());
    painter.end();
    EXPECT_FALSE(primary.TickValues.empty());
    EXPECT_LE(primary.TickValues.size(), 4u);
    for (double tick : primary.TickValues) {
      EXPECT_GE(tick, primary.Minimum * (1 - 1e-9));
      EXPECT_TRUE(std::isfinite(primary.CalcPosValue(tick))) << tick;
    }
    for (int i = 0; i < f.TeeChart.Series(0).Count(); ++i)
      EXPECT_TRUE(std::isfinite(primary.CalcPosValue(f.TeeChart.Series(0).Values[std::size_t(i)])));
  }
}

// With a uniform axis scale the master level's chart reaches down to the detail values'
// range too once the buffers hold them, and the buffers keep the widest range.
TEST(ChartPrepare, AUniformAxisScaleSpansTheLayers) {
  TSChartSheetFixture f(PrepareSlices(1), {nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  f.Refresh();
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  chart.ChartLayout->Options.Include(TSChartLayoutOption::cloUniformAxisScale);
  chart.ChartLayout->InitChartLayoutBuffers(int(f.Sheet->Layers.size()));
  f.ShowSeries(f.Series(0, 0), 0);
  chart.UpdateChartSerieses(f.TeeChart);
  f.TeeChart.CanvasRect = QRect(0, 0, 600, 400);
  TSLevel* master = MasterLevel(*f.Sheet);
  TSLevel* detail = master->ChildLevel;
  ASSERT_NE(detail, nullptr);
  ASSERT_NE(detail->Layer, master->Layer);
  // The detail layer first; the master layer shares one buffer only with itself, so the
  // buffers are made one per layer and the master's starts from the detail's range.
  chart.PrepareTeeChart(f.TeeChart, detail);
  const TSDrawAxis& primary = *f.TeeChart.ChartAxes[Ord(TSAxisKind::akPrimary)];
  const double detailMaximum = primary.Maximum;
  EXPECT_GE(detailMaximum, 5) << "the first master's details: 5, none and 2";
  TSChartLayoutBuffer& masterBuffer = *chart.ChartLayout->ChartLayoutBuffers[std::size_t(master->Layer->Id)];
  masterBuffer.AxisMaximums[Ord(TSAxisKind::akPrimary)] = 500;
  f.TeeChart.ChartUpdateActions = {TSChartUpdateAction::cuaData};
  chart.PrepareTeeChart(f.TeeChart, master);
  EXPECT_DOUBLE_EQ(primary.Maximum, 500) << "the buffer's maximum over the layers";
  EXPECT_LE(primary.Minimum, 0);
  EXPECT_DOUBLE_EQ(masterBuffer.AxisMaximums[Ord(TSAxisKind::akPrimary)], 500);
}

// Item pages: a page holds what the extent fits at the item size; labels that do not fit
// across stand at 90 degrees in a vertical chart, with a step, or a smaller page when the
// best page size is asked for.
TEST(ChartPrepare, ItemPagesAndLabelAngles) {
  struct TSCase {
    const char* Name;
    int ToFit, Extent, ItemSize, Widest, Tallest;
    bool Vertical, Best;
    int Page, Step, Angle;
  };
  const TSCase cases[] = {
      {"labels too wide turn", 1000, 500, 10, 12, 12, true, false, 50, 2, 90},
      {"labels fit across", 1000, 500, 10, 9, 12, true, false, 50, 1, 0},
      {"few items", 5, 500, 10, 30, 12, true, false, 5, 1, 0},
      {"best page size", 1000, 500, 10, 40, 20, true, true, 25, 1, 90},
      {"horizontal chart", 1000, 500, 10, 40, 25, false, false, 50, 3, 0},
      {"no room", 10, 5, 10, 40, 25, true, false, 1, 5, 90},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSChart::TSItemPage page =
        TSChart::ComputeItemPage(c.ToFit, c.Extent, c.ItemSize, c.Widest, c.Tallest, c.Vertical, c.Best);
    EXPECT_EQ(page.PageSize, c.Page);
    EXPECT_EQ(page.Step, c.Step);
    EXPECT_EQ(page.Angle, c.Angle);
  }
}

// On the control: 1000 rows of room for 20 items a page give pages of the item axis, and
// UpdateTeeChartPage shows another one.
TEST(ChartPrepare, TheItemAxisShowsOnePage) {
  TSChartSheetFixture f(PrepareSlices(1), {nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  f.Refresh();
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  chart.ChartLayout->Options.Include(TSChartLayoutOption::cloCustomChartPageSize);
  chart.ChartLayout->ChartPageSize = 2;
  f.ShowSeries(f.Series(0, 0), 0);
  chart.UpdateChartSerieses(f.TeeChart);
  f.TeeChart.CanvasRect = QRect(0, 0, 600, 400);
  TSLevel* detail = MasterLevel(*f.Sheet)->ChildLevel;
  chart.PrepareTeeChart(f.TeeChart, detail);
  EXPECT_EQ(f.TeeChart.ChartPageSize, 2);
  const TSDrawAxis& items = *f.TeeChart.ChartAxes[Ord(TSAxisKind::akItem)];
  EXPECT_DOUBLE_EQ(items.Minimum, -0.5);
  EXPECT_DOUBLE_EQ(items.Maximum, 1.5);
  chart.UpdateTeeChartPage(f.TeeChart, 4, 5);
  EXPECT_DOUBLE_EQ(items.Minimum, 3.5);
  EXPECT_DOUBLE_EQ(items.Maximum, 5.5);
  EXPECT_TRUE(f.TeeChart.AutoRepaint());
}

// Labels standing upright: the item axis takes the room of its widest label (a label of
// several lines measured as one run) with its distance and margin, and the chart ends laid
// out as its page shows, at the labels' angle and size.
TEST(ChartPrepare, UprightLabelsTakeTheRoomOfTheWidestAndTheLayoutIsThePages) {
  std::vector<TSLevelRow> rows;
  for (int m = 1; m <= 120; ++m) rows.push_back({double(m), QStringLiteral("a"), double(m)});
  for (const int columns : {0, 1, 2}) {
    SCOPED_TRACE(columns);
    TSChartSheetFixture f(PrepareSlices(1), {nullptr}, rows);
    ASSERT_TRUE(f.Loaded);
    ASSERT_TRUE(f.Open());
    f.Refresh();
    TSChart& chart = f.Chart(TSChartKind::ckVertical);
    f.ShowSeries(f.Series(0, 0), 0);
    chart.UpdateChartSerieses(f.TeeChart);
    f.TeeChart.CanvasRect = QRect(0, 0, 500, 400);
    TSLevel* level = MasterLevel(*f.Sheet);
    ASSERT_NE(level, nullptr);
    level->ChartLabelDisplayColumns.assign(std::size_t(columns), f.Series(0, 0).DisplayColumn);
    for (std::size_t i = 0; i < EnumCount<TSChartUpdateAction>(); ++i)
      f.TeeChart.ChartUpdateActions.Include(static_cast<TSChartUpdateAction>(i));
    chart.PrepareTeeChart(f.TeeChart, level);
    level->ChartLabelDisplayColumns.clear();

    TSDrawAxis& items = *f.TeeChart.ChartAxes[Ord(TSAxisKind::akItem)];
    ASSERT_EQ(items.Items.size(), 120);
    ASSERT_EQ(items.LabelsAngle, 90);
    const int margin = chart.ChartLook->ChartStyle.AxisStyles[Ord(TSAxisKind::akItem)].LabelsMargin;
    EXPECT_EQ(items.LabelsSize, f.TeeChart.MaxLabelsWidth(items) + 16 + margin);
    const QRect chartRect = f.TeeChart.ChartRect(), labelsRect = items.LabelsRect;
    f.TeeChart.CalculateBounds(f.TeeChart.CanvasRect);
    EXPECT_EQ(f.TeeChart.ChartRect(), chartRect);
    EXPECT_EQ(items.LabelsRect, labelsRect);
  }
}

// Labels of several chart label columns make lines joined by CR; under a vertical chart
// the control then places them itself (a horizontal chart and one column leave the axis
// to draw its labels).
TEST(ChartPrepare, SeveralLabelColumnsLetTheChartPlaceItemLabels) {
  struct TSCase {
    TSChartKind Kind;
    int Columns;
    bool CustomDraw;
  };
  const TSCase cases[] = {{TSChartKind::ckVertical, 1, false},
                          {TSChartKind::ckVertical, 2, true},
                          {TSChartKind::ckHorizontal, 2, false}};
  for (const TSCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Ord(c.Kind) << " " << c.Columns);
    TSChartSheetFixture f(PrepareSlices(1), {nullptr});
    ASSERT_TRUE(f.Loaded);
    ASSERT_TRUE(f.Open());
    f.Refresh();
    TSChart& chart = f.Chart(c.Kind);
    f.ShowSeries(f.Series(0, 0), 0);
    chart.UpdateChartSerieses(f.TeeChart);
    f.TeeChart.CanvasRect = QRect(0, 0, 600, 400);
    TSLevel* level = MasterLevel(*f.Sheet);
    // The series' own column stands in for the label columns: its text is the row's sum.
    TSDisplayColumn* column = f.Series(0, 0).DisplayColumn;
    ASSERT_NE(column, nullptr);
    level->ChartLabelDisplayColumns.assign(std::size_t(c.Columns), column);
    chart.PrepareTeeChart(f.TeeChart, level);
    const TSDrawAxis& items = *f.TeeChart.ChartAxes[Ord(TSAxisKind::akItem)];
    ASSERT_EQ(items.Items.size(), 4);
    // The point's label joins the columns by CR; the axis item shows them as lines.
    EXPECT_EQ(f.TeeChart.Series(0).Labels[1].count(QLatin1Char('\r')), c.Columns - 1);
    EXPECT_EQ(items.Items[1].Text.count(QLatin1Char('\n')), c.Columns - 1);
    EXPECT_EQ(items.CustomDrawLabels, c.CustomDraw);
    level->ChartLabelDisplayColumns.clear();
  }
}

// Seven pies on pages of 3 x 2: three columns, three rows in all, two shown; the top row
// stays within the rows; pies off the page are hidden.
TEST(ChartPrepare, ThePieGrid) {
  TSChartSheetFixture f(PrepareSlices(7), std::vector<TSUnitOfMeasurement*>(7, nullptr));
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  f.Refresh();
  TSChart& chart = f.Chart(TSChartKind::ckPies);
  chart.ChartLayout->PiesPageSize = QSize(3, 2);
  for (int i = 0; i < 7; ++i) f.ShowSeries(f.Series(0, std::size_t(i)), i, TSChartSeriesStyle::cssPie);
  chart.UpdateChartSerieses(f.TeeChart);
  ASSERT_EQ(f.TeeChart.SeriesCount(), 7);
  f.TeeChart.CanvasRect = QRect(0, 0, 900, 600);
  f.TeeChart.PiesPageTopRowIndex = 5;
  chart.PrepareTeeChart(f.TeeChart, MasterLevel(*f.Sheet));
  EXPECT_EQ(f.TeeChart.PiesTotalRowCount, 3);
  EXPECT_EQ(f.TeeChart.PiesPageRowCount, 2);
  EXPECT_EQ(f.TeeChart.PiesPageTopRowIndex, 1);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const TSChartSeriesHelper& helper = *f.TeeChart.Series(i).Tag;
    EXPECT_EQ(helper.Hidden, i < 3);
    EXPECT_EQ(helper.ChartRect.isEmpty(), i < 3);
  }
  // The first shown pie stands in the top-left cell of the page.
  const QRect pies = f.TeeChart.GetPiesRect(f.TeeChart.CanvasRect);
  EXPECT_TRUE(QRect(pies.topLeft(), QSize(pies.width() / 3, pies.height() / 2))
                  .contains(f.TeeChart.Series(3).Tag->ChartRect));
  // The last page from row 0.
  chart.UpdateTeeChartPage(f.TeeChart, 0, 0);
  EXPECT_EQ(f.TeeChart.PiesPageTopRowIndex, 0);
  EXPECT_FALSE(f.TeeChart.Series(0).Tag->Hidden);
  EXPECT_TRUE(f.TeeChart.Series(6).Tag->Hidden);
}

// Bitmaps for what a recorded picture cannot hold: a transparent series, a textured wall,
// a picture behind the panel; none on the defaults.
TEST(ChartPrepare, PrintAsBitmap) {
  TSChartSheetFixture f(PrepareSlices(1), {nullptr});
  ASSERT_TRUE(f.Loaded);
  ASSERT_TRUE(f.Open());
  f.Refresh();
  TSChart& chart = f.Chart(TSChartKind::ckVertical);
  TSSeriesOption& option = f.ShowSeries(f.Series(0, 0), 0);
  chart.UpdateChartSerieses(f.TeeChart);
  EXPECT_FALSE(chart.PrintAsBitmap());
  option.SeriesStyle.Transparency = 30;
  EXPECT_TRUE(chart.PrintAsBitmap());
  option.SeriesStyle.Transparency = 0;
  TSChartStyle& style = chart.ChartLook->ChartStyle;
  style.WallStyles[Ord(TSWallKind::wkBack)].Background.Kind = TSChartBackgroundKind::cbkTexture;
  EXPECT_TRUE(chart.PrintAsBitmap());
  style.WallStyles[Ord(TSWallKind::wkBack)].Background.Kind = TSChartBackgroundKind::cbkColor;
  style.ChartPanelStyle.WallPaper.Kind = TSWallPaperKind::wpkPicture;
  EXPECT_TRUE(chart.PrintAsBitmap());
}

}  // namespace
}  // namespace ulmaro::test
