// Derived series: each function over a small source with nulls, period and alignment,
// the fits against exact polynomials, and the control computing them at layout, sources
// before the series fed from them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <optional>
#include <vector>

#include "chartsamples.h"
#include "charts/chartfunctions.h"
#include "charts/teechart.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

using Points = std::vector<std::optional<double>>;

// A null is added as a point of its own, not dropped, so each value keeps its index. The trend and
// curve cases depend on that, since they expect a result at a gap's position.
void FillFunctionSource(TSDrawSeries& ASeries, const Points& APoints) {
  ASeries.Clear();
  for (const auto& p : APoints)
    if (p)
      ASeries.Add(*p);
    else
      ASeries.AddNull();
}

// Nullness is asked before the value is read, so whatever a null point has stored in Values never
// reaches a comparison.
Points FunctionPoints(const TSDrawSeries& ASeries) {
  Points points;
  for (int i = 0; i < ASeries.Count(); ++i)
    points.push_back(ASeries.IsNull(i) ? std::nullopt : std::optional<double>(ASeries.Values[i]));
  return points;
}

// One row of the table. Expected holds one entry per source point, null where the function yields
// nothing.
struct FunctionCase {
  const char* Name;
  TSSeriesKind Kind;
  // Zero depends on the function: the average then spans the whole series, while the moving
  // average hands back each point unchanged, nulls included.
  int Period;
  // Tells which point of a window receives its result. With period 3 over 3, 6, 9, 12 the first
  // window averages 6, placed at index 2 for last, 0 for first and 1 for centre.
  TSFunctionPeriodAlign Align;
  Points Source;
  Points Expected;
};

TEST(ChartFunctions, WindowsNullsAndAlignment) {
  const auto none = std::nullopt;
  using A = TSFunctionPeriodAlign;
  using K = TSSeriesKind;
  // Averages leave nulls out of the divisor: groups of 2 over 1, 3, 10, null, 7 give 2, 10 and 7,
  // each repeated over its group. Momentum subtracts the value Period - 1 points back, so period 3
  // gives 9 - 1 = 8 at index 2, and a null on either side gives null. The trend through 1, 3,
  // null, 7 is 1 + 2x, which fills index 2 with 5.
  const FunctionCase cases[] = {
      {"cumulative skips nulls", K::skCumulative, 0, A::fpaCenter, {1, 2, none, 4}, {1, 3, none, 7}},
      {"average of all", K::skAverage, 0, A::fpaCenter, {1, none, 5}, {3, 3, 3}},
      {"average per group of 2", K::skAverage, 2, A::fpaCenter, {1, 3, 10, none, 7}, {2, 2, 10, 10, 7}},
      {"average of nulls only", K::skAverage, 0, A::fpaCenter, {none, none}, {none, none}},
      {"moving average, last", K::skMovingAverage, 3, A::fpaLast, {3, 6, 9, 12}, {none, none, 6, 9}},
      {"moving average, first", K::skMovingAverage, 3, A::fpaFirst, {3, 6, 9, 12}, {6, 9, none, none}},
      {"moving average, centre", K::skMovingAverage, 3, A::fpaCenter, {3, 6, 9, 12}, {none, 6, 9, none}},
      {"moving average over a null", K::skMovingAverage, 2, A::fpaLast, {2, none, 4, 6}, {none, 2, 4, 5}},
      {"moving average of period 0", K::skMovingAverage, 0, A::fpaLast, {2, none, 4}, {2, none, 4}},
      {"momentum 2 back (period 3)", K::skMomentum, 3, A::fpaLast, {1, 4, 9, 16, 25}, {none, none, 8, 12, 16}},
      {"momentum with a null operand", K::skMomentum, 2, A::fpaFirst, {1, none, 9, 16}, {none, none, 7, none}},
      {"trend through a line", K::skTrend, 0, A::fpaCenter, {1, 3, none, 7}, {1, 3, 5, 7}},
      {"trend of one value", K::skTrend, 0, A::fpaCenter, {none, 4, none}, {4, 4, 4}},
      {"trend of nothing", K::skTrend, 0, A::fpaCenter, {none, none}, {none, none}},
  };
  for (const FunctionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSLineSeriesPrimary source, target;
    FillFunctionSource(source, c.Source);
    TSChartFunction function(c.Kind);
    function.Period = c.Period;
    function.PeriodAlign = c.Align;
    function.Calculate(source, target);
    const Points got = FunctionPoints(target);
    // Stops the case on a length mismatch, because the loop below indexes Expected by the
    // positions of the result.
    ASSERT_EQ(got.size(), c.Expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Once both sides agree on having a value, testing one of them is enough to dereference
      // both.
      ASSERT_EQ(got[i].has_value(), c.Expected[i].has_value()) << "point " << i;
      if (got[i]) {
        EXPECT_NEAR(*got[i], *c.Expected[i], 1e-9) << "point " << i;
      }
    }
  }
}

// Reads points parted by spaces, with "n" for a null: "1 n 4" becomes 1, null, 4.
Points OraclePoints(const QString& AText) {
  Points points;
  for (const QString& value : AText.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    points.push_back(value == QLatin1String("n") ? std::nullopt : std::optional<double>(value.toDouble()));
  return points;
}

// Every function, period and alignment over short sources with nulls against numpy's
// reading of the same definitions (tools/chartfunctions_oracle.py). The file holds the
// option's period: a momentum's function looks one point further, as the series format
// sets it.
TEST(ChartFunctions, EveryFunctionMatchesTheOracle) {
  QFile file(TestDataPath(QStringLiteral("chartfunctions.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  int checked = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    SCOPED_TRACE(line.toStdString());
    const QStringList parts = line.split(QLatin1Char('|'));
    // A line reads "kind period align|source|expected". Empty parts are kept by this split, so the
    // count holds even when a list of points is empty.
    ASSERT_EQ(parts.size(), 3);
    const QStringList head = parts[0].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(head.size(), 3);
    const std::optional<TSSeriesKind> kind = EnumFromName<TSSeriesKind>(head[0]);
    const std::optional<TSFunctionPeriodAlign> align = EnumFromName<TSFunctionPeriodAlign>(head[2]);
    // An enum name that isn't recognised stops the test here, before the optionals are
    // dereferenced.
    ASSERT_TRUE(kind && align);
    TSLineSeriesPrimary source, target;
    FillFunctionSource(source, OraclePoints(parts[1]));
    TSChartFunction function(*kind);
    function.Period = head[1].toInt() + (*kind == TSSeriesKind::skMomentum ? 1 : 0);
    function.PeriodAlign = *align;
    function.Calculate(source, target);
    const Points got = FunctionPoints(target);
    const Points expected = OraclePoints(parts[2]);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].has_value(), expected[i].has_value()) << "point " << i;
      if (got[i]) {
        // The tolerance grows with the expected value: 1e-9 up to 1, but 5e-6 for 5000.
        EXPECT_NEAR(*got[i], *expected[i], 1e-9 * std::max(1.0, std::abs(*expected[i]))) << "point " << i;
      }
    }
    ++checked;
  }
  // Keeps the test from passing when the data file is empty or holds little but comments.
  EXPECT_GT(checked, 200);
}

TEST(ChartFunctions, CurveFittingFindsTheCubicOverTenThousandPoints) {
  TSLineSeriesPrimary source, target;
  const auto cubic = [](double x) { return 2 - 0.5 * x + 3e-4 * x * x - 2e-8 * x * x * x; };
  // Every seventh point from index 3 on is null, yet still takes its place, so x stays equal to
  // the index.
  for (int i = 0; i < 10000; ++i) i % 7 == 3 ? source.AddNull() : source.Add(cubic(i));
  TSChartFunction function(TSSeriesKind::skCurveFitting);
  function.Calculate(source, target);
  ASSERT_EQ(target.Count(), 10000);
  // Indexes 3 and 9999 are nulls in the source (both leave 3 when divided by 7), so the fit must
  // supply them, the last one at the very end of the range.
  for (int i : {0, 3, 5000, 9999}) {
    ASSERT_FALSE(target.IsNull(i));
    EXPECT_NEAR(target.Values[i], cubic(i), 1e-6 * std::max(1.0, std::abs(cubic(i)))) << i;
  }
  // Two points fit a line, whatever the degree asked.
  TSLineSeriesPrimary two;
  FillFunctionSource(two, {1.0, std::nullopt, 5.0});
  function.Calculate(two, target);
  EXPECT_NEAR(target.Values[1], 3, 1e-9);
}

TEST(ChartFunctions, TheLayoutComputesSourcesFirstAndKeepsTheFunctionOnAStyleChange) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckVertical);
  TSDrawSeries& data = chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
  TSDrawSeries& average = chart.CreateChartSeries(TSChartSeriesStyle::cssLine, true);
  TSDrawSeries& cumulative = chart.CreateChartSeries(TSChartSeriesStyle::cssLine, true);
  for (double v : {2.0, 4.0, 6.0}) data.Add(v);
  samples::FillItemLabels(chart, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  // The cumulative series is fed from the average, listed before it is computed.
  cumulative.DataSource = &average;
  cumulative.Function = std::make_unique<TSChartFunction>(TSSeriesKind::skCumulative);
  average.DataSource = &data;
  average.Function = std::make_unique<TSChartFunction>(TSSeriesKind::skAverage);
  // Nothing has called Calculate so far; the layout fills both derived series. The average of 2,
  // 4, 6 is 4 at each point, and its running sum is 4, 8, 12.
  chart.CalculateBounds(QRect(0, 0, 400, 300));
  EXPECT_EQ(average.Values, (std::vector<double>{4, 4, 4}));
  EXPECT_EQ(cumulative.Values, (std::vector<double>{4, 8, 12}));
  // The automatic value axis reaches the derived series' highest value.
  EXPECT_GE(chart.LeftAxis.Maximum, 12);

  // The change of style returns the series to use from here on. Its function must have moved
  // along, and the series fed from it must now point to it.
  TSDrawSeries& bars = chart.ChangeChartSeriesStyle(average, TSChartSeriesStyle::cssBar, true);
  ASSERT_NE(bars.Function, nullptr);
  EXPECT_EQ(cumulative.DataSource, &bars);
  // Written straight into the values, so the new results show that a layout computes again: 8, 4,
  // 6 average 6, which accumulates to 6, 12, 18.
  data.Values[0] = 8;
  chart.CalculateBounds(QRect(0, 0, 400, 300));
  EXPECT_EQ(bars.Values, (std::vector<double>{6, 6, 6}));
  EXPECT_EQ(cumulative.Values, (std::vector<double>{6, 12, 18}));

  // A loop of sources is cut: no endless recursion.
  data.DataSource = &cumulative;
  // This closes the ring: data is fed from cumulative, cumulative from bars, and bars from data.
  // Only the return of the layout and the count of points are checked, not the values.
  data.Function = std::make_unique<TSChartFunction>(TSSeriesKind::skTrend);
  chart.CalculateBounds(QRect(0, 0, 400, 300));
  EXPECT_EQ(data.Count(), 3);
}

}  // namespace
}  // namespace ulmaro::test
