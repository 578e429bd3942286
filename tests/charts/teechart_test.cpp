// The chart control: update brackets, item pages, resolution, series classes per style
// and axis, chart kinds and their axes, automatic scales, minimum bounds, text sizes,
// titles and the off-screen layout pass.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chartsamples.h"
#include "charts/teechart.h"
#include "foundation/formatsettings.h"
#include "support/piemarks.h"

namespace ulmaro::test {
namespace {

// The chart drawn on a white image of the size.
QImage DrawOnWhite(TSTeeChart& AChart, QSize ASize = {400, 300}) {
  QImage image(ASize, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  AChart.Draw(painter, image.rect());
  painter.end();
  return image;
}

TEST(TeeChart, UpdateBracketsNest) {
  TSTeeChart chart;
  chart.EndUpdate();
  EXPECT_EQ(chart.LockCount(), 0);
  EXPECT_TRUE(chart.AutoRepaint());
  int repaints = 0;
  chart.OnInvalidate = [&] { ++repaints; };
  chart.BeginUpdate();
  chart.BeginUpdate();
  chart.Invalidate();
  chart.EndUpdate();
  chart.Invalidate();
  EXPECT_EQ(repaints, 0);
  chart.EndUpdate();
  EXPECT_TRUE(chart.AutoRepaint());
  chart.Invalidate();
  EXPECT_EQ(repaints, 1);
}

// A new control has the axes of its default kind, vertical: it lays out and draws before
// its kind is ever set.
TEST(TeeChart, ANewControlHasTheAxesOfItsDefaultKind) {
  TSTeeChart chart;
  EXPECT_EQ(chart.ChartKind(), TSChartKind::ckVertical);
  EXPECT_EQ(chart.ChartAxes[Ord(TSAxisKind::akItem)], &chart.BottomAxis);
  EXPECT_EQ(chart.ChartAxes[Ord(TSAxisKind::akPrimary)], &chart.LeftAxis);
  EXPECT_EQ(chart.ChartAxes[Ord(TSAxisKind::akSecondary)], &chart.RightAxis);
  EXPECT_EQ(chart.GridBandTools[Ord(TSAxisKind::akItem)].Axis, &chart.BottomAxis);
  chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true).Add(3);
  DrawOnWhite(chart);
  EXPECT_FALSE(chart.ChartRect().isEmpty());
}

TEST(TeeChart, ItemPageOfOneItem) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckVertical);
  chart.CanvasRect = QRect(0, 0, 400, 300);
  chart.SetItemChartAxisMinMax(3, 3);
  EXPECT_EQ(chart.Page, 4);
  EXPECT_DOUBLE_EQ(chart.BottomAxis.Minimum, 2.5);
  EXPECT_DOUBLE_EQ(chart.BottomAxis.Maximum, 3.5);
  chart.SetChartKind(TSChartKind::ckPies);
  chart.SetItemChartAxisMinMax(1, 5);  // nothing without an item axis
  EXPECT_EQ(chart.Page, 4);
}

TEST(TeeChart, ResolutionFollowsTheTargetDensity) {
  TSTeeChart chart;
  EXPECT_DOUBLE_EQ(chart.Resolution(), 1.0);
  EXPECT_EQ(chart.PixelsPerInch(), 96);
  chart.SetPixelsPerInch(600);
  EXPECT_DOUBLE_EQ(chart.Resolution(), 6.25);
  EXPECT_EQ(chart.PixelsPerInch(), 600);
}

TEST(TeeChart, MultiPageOfPiesAndItems) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckPies);
  chart.PiesPageSize = QSize(3, 2);
  for (int i = 0; i < 6; ++i) chart.CreateChartSeries(TSChartSeriesStyle::cssPie, true);
  EXPECT_FALSE(chart.MultiPage());
  chart.CreateChartSeries(TSChartSeriesStyle::cssPie, true);
  EXPECT_TRUE(chart.MultiPage());

  chart.Clear();
  chart.SetChartKind(TSChartKind::ckVertical);
  samples::FillItemLabels(chart, samples::SampleRegions());
  chart.ChartPageSize = 5;
  EXPECT_FALSE(chart.MultiPage());
  chart.ChartPageSize = 4;
  EXPECT_TRUE(chart.MultiPage());
}

TEST(TeeChart, SeriesClassesPerStyleKindAndAxis) {
  struct Case {
    TSChartKind Kind;
    TSChartSeriesStyle Style;
    bool Primary;
    const char* Class;
    bool Stairs;
    bool Inverted;
  };
  using enum TSChartSeriesStyle;
  using enum TSChartKind;
  for (const Case& c : {Case{ckVertical, cssLineInvertedStairs, false, "TSLineSeriesSecondary", true, true},
                        Case{ckHorizontal, cssLineInvertedStairs, false, "TSHorizLineSeriesSecondary", true, true},
                        Case{ckVertical, cssAreaStairs, true, "TSAreaSeriesPrimary", true, false},
                        Case{ckHorizontal, cssArea, true, "TSHorizAreaSeriesPrimary", false, false},
                        Case{ckVertical, cssBar, false, "TSBarSeriesSecondary", false, false},
                        Case{ckHorizontal, cssBar, true, "TSHorizBarSeriesPrimary", false, false},
                        Case{ckVertical, cssPoint, false, "TSPointSeries", false, false},
                        Case{ckPies, cssPie, true, "TSPieSeries", false, false}}) {
    TSTeeChart chart;
    chart.SetChartKind(c.Kind);
    TSDrawSeries& s = chart.CreateChartSeries(c.Style, c.Primary);
    EXPECT_STREQ(s.ClassName(), c.Class);
    EXPECT_EQ(s.Stairs, c.Stairs) << c.Class;
    EXPECT_EQ(s.InvertedStairs, c.Inverted) << c.Class;
    EXPECT_EQ(s.IsPrimary, c.Primary) << c.Class;
    EXPECT_EQ(s.Color, clNone);
    EXPECT_TRUE(s.ShowInLegend);
  }
  TSTeeChart pies;
  pies.SetChartKind(ckPies);
  pies.SetPixelsPerInch(192);
  TSDrawSeries& pie = pies.CreateChartSeries(cssPie, true);
  EXPECT_TRUE(pie.Circled);
  EXPECT_TRUE(pie.MultiPie);
  EXPECT_EQ(pie.RotationAngle, 90);
  EXPECT_EQ(pie.PieDepth, 30);
  EXPECT_FALSE(pie.XValuesOrdered);
}

TEST(TeeChart, ChangingTheStyleKeepsDataPlaceAndHelper) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckVertical);
  chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
  TSDrawSeries& old = chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
  TSChartSeriesHelper& helper = TSChartSeriesHelper::Create(chart);
  old.Tag = &helper;
  old.Add(5, QStringLiteral("a"));
  old.Title = QStringLiteral("Vendite");
  TSDrawSeries& replaced = chart.ChangeChartSeriesStyle(old, TSChartSeriesStyle::cssLineStairs, false);
  EXPECT_STREQ(replaced.ClassName(), "TSLineSeriesSecondary");
  EXPECT_EQ(chart.IndexOfSeries(&replaced), 1);
  EXPECT_EQ(chart.SeriesCount(), 2);
  EXPECT_EQ(replaced.Count(), 1);
  EXPECT_EQ(replaced.Title, QStringLiteral("Vendite"));
  EXPECT_EQ(replaced.Tag, &helper);
  EXPECT_TRUE(replaced.Stairs);
}

TEST(TeeChart, KindSwitchMovesAxesAndGridBandTools) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckVertical);
  EXPECT_EQ(chart.ChartAxes[Ord(TSAxisKind::akItem)], &chart.BottomAxis);
  EXPECT_EQ(chart.ChartAxes[Ord(TSAxisKind::akPrimary)], &chart.LeftAxis);
  EXPECT_EQ(chart.ChartAxes[Ord(TSAxisKind::akSecondary)], &chart.RightAxis);
  chart.SetChartKind(TSChartKind::ckPies);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(chart.ChartAxes[i], nullptr);
    EXPECT_EQ(chart.GridBandTools[i].Axis, nullptr);
  }
  EXPECT_FALSE(chart.HasAxes());
  chart.SetChartKind(TSChartKind::ckHorizontal);
  EXPECT_EQ(chart.GridBandTools[Ord(TSAxisKind::akItem)].Axis, &chart.LeftAxis);
  EXPECT_EQ(chart.GridBandTools[Ord(TSAxisKind::akPrimary)].Axis, &chart.BottomAxis);
  EXPECT_EQ(chart.GridBandTools[Ord(TSAxisKind::akSecondary)].Axis, &chart.TopAxis);
  EXPECT_TRUE(chart.LeftAxis.Inverted);
  EXPECT_EQ(chart.BottomAxis.LabelsAngle, 90);
  EXPECT_EQ(chart.LeftAxis.LabelStyle, TSAxisLabelStyle::talNone);
  EXPECT_EQ(chart.BottomAxis.LabelsSeparation, 80);
  chart.SetChartKind(TSChartKind::ckVertical);
  EXPECT_FALSE(chart.LeftAxis.Inverted);
  EXPECT_EQ(chart.GridBandTools[Ord(TSAxisKind::akItem)].Axis, &chart.BottomAxis);
}

// The automatic limits are the lowest and highest value of the series on the axis (the
// sums of stacked groups), bars and areas including 0.
TEST(TeeChart, AutomaticValueLimits) {
  struct Case {
    TSChartSeriesStyle Style;
    TSMultiBar MultiBar;
    std::vector<double> First, Second;
    double Minimum, Maximum;
  };
  using enum TSChartSeriesStyle;
  for (const Case& c : {Case{cssLine, TSMultiBar::mbSide, {20, 40}, {30, 35}, 20, 40},
                        Case{cssBar, TSMultiBar::mbSide, {20, 40}, {30, 35}, 0, 40},
                        Case{cssArea, TSMultiBar::mbSide, {-5, 10}, {3, 4}, -5, 10},
                        Case{cssBar, TSMultiBar::mbStacked, {20, 40}, {30, 35}, 0, 75},
                        Case{cssBar, TSMultiBar::mbStacked, {20, -10}, {30, -15}, -25, 50},
                        Case{cssBar, TSMultiBar::mbStacked100, {20, 40}, {30, 35}, 0, 100},
                        // Lines and areas stack like bars on a stacking axis.
                        Case{cssLine, TSMultiBar::mbStacked, {20, 40}, {30, 35}, 20, 75},
                        Case{cssArea, TSMultiBar::mbStacked, {20, 40}, {30, 35}, 0, 75},
                        Case{cssArea, TSMultiBar::mbStacked100, {20, 40}, {30, 60}, 0, 100}}) {
    TSTeeChart chart;
    chart.SetChartKind(TSChartKind::ckVertical);
    for (const auto* values : {&c.First, &c.Second}) {
      TSDrawSeries& s = chart.CreateChartSeries(c.Style, true);
      s.MultiBar = c.MultiBar;
      for (double v : *values) s.Add(v);
    }
    samples::FillItemLabels(chart, {QStringLiteral("a"), QStringLiteral("b")});
    chart.CalculateBounds(QRect(0, 0, 400, 300));
    EXPECT_DOUBLE_EQ(chart.LeftAxis.Minimum, c.Minimum) << EnumName(c.Style).toStdString();
    EXPECT_DOUBLE_EQ(chart.LeftAxis.Maximum, c.Maximum) << EnumName(c.Style).toStdString();
  }
}

// An unstacked line's limits are its lowest and highest value with a point, at any place
// in the series; a null point's value counts for nothing, whatever it holds; a series
// without points (emptied) leaves the range of no data.
TEST(TeeChart, UnstackedLimitsOfEveryLengthSkipTheNullPoints) {
  struct Case {
    const char* Name;
    std::vector<double> Values;
    std::vector<int> Nulls;  // places of null points
    double Minimum, Maximum;
  };
  const Case cases[] = {
      {"one value", {5}, {}, 5, 6},
      {"three, the least last", {3, 8, -2}, {}, -2, 8},
      {"four, the greatest first", {9, 1, 2, 3}, {}, 1, 9},
      {"five, the greatest last", {1, 2, 3, 4, 9}, {}, 1, 9},
      {"seven, the least last", {1, 2, 3, 4, 5, 6, -7}, {}, -7, 6},
      {"nine, the least last", {4, 4, 4, 4, 4, 4, 4, 4, 0}, {}, 0, 4},
      {"eight, both in the second four", {3, 3, 3, 3, 3, -1, 3, 12}, {}, -1, 12},
      {"a null greatest", {2, 100, 3, 4, 5}, {1}, 2, 5},
      {"a null least at the end", {2, 3, 4, 5, -50}, {4}, 2, 5},
      {"a null zero", {5, 0, 6}, {1}, 5, 6},
      {"only nulls", {7, 8}, {0, 1}, 0, 1},
      {"no point (an emptied series)", {}, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSTeeChart chart;
    chart.SetChartKind(TSChartKind::ckVertical);
    TSDrawSeries& s = chart.CreateChartSeries(TSChartSeriesStyle::cssLine, true);
    for (double v : c.Values) s.Add(v);
    for (int i : c.Nulls) s.Nulls[std::size_t(i)] = 1;
    chart.LeftAxis.Automatic = true;
    chart.AdjustAxisLimits(chart.LeftAxis);
    EXPECT_DOUBLE_EQ(chart.LeftAxis.Minimum, c.Minimum);
    EXPECT_DOUBLE_EQ(chart.LeftAxis.Maximum, c.Maximum);
  }
}

// Points sized in place take the series' colour; points added after them keep their own
// colours at their own places.
TEST(TeeChart, PointsSizedInPlaceTakeTheSeriesColour) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckVertical);
  TSDrawSeries& s = chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
  s.Color = 0x00FF00;
  s.Add(1, {}, 0x0000FF);
  s.ResizePoints(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.ValueColor(i), 0x00FF00) << i;
  s.Add(4, {}, 0xFF0000);
  s.AddNull();
  ASSERT_EQ(s.Count(), 5);
  EXPECT_EQ(s.ValueColor(2), 0x00FF00);
  EXPECT_EQ(s.ValueColor(3), 0xFF0000);
  EXPECT_EQ(s.ValueColor(4), 0x00FF00);
  EXPECT_TRUE(s.IsNull(4));
  EXPECT_FALSE(s.IsNull(3));
}

TEST(TeeChart, MinimumBoundsOfPiesAreMarginsPlus120) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckPies);
  chart.Panel.MarginLeft = 8;
  chart.Panel.MarginTop = 9;
  chart.Panel.MarginRight = 12;
  chart.Panel.MarginBottom = 13;
  chart.UpdateMinBounds();
  EXPECT_EQ(chart.MinWidth(), 140);
  EXPECT_EQ(chart.MinHeight(), 142);
  chart.Title().Visible = true;
  chart.Title().Text = {QStringLiteral("Titolo")};
  chart.UpdateMinBounds();
  EXPECT_GT(chart.MinHeight(), 142);
  EXPECT_EQ(chart.MinWidth(), 140);
}

TEST(TeeChart, MultiLineTextSizeTurnsWithTheAngle) {
  samples::LoadChartFont();
  TSTeeChart chart;
  TSDrawFont font;
  const QSize one = chart.GetMultiLineTextSize(font, QStringLiteral("Nord"), 0);
  const QSize two = chart.GetMultiLineTextSize(font, QStringLiteral("Nord\nSud"), 90);
  EXPECT_EQ(two.width(), 2 * one.height());
  EXPECT_EQ(two.height(), one.width());
}

TEST(TeeChart, FooterKindsPairWithFootAndSubFoot) {
  TSTeeChart chart;
  struct Case {
    TSChartTitleKind Kind;
    TSDrawTitle* Title;
    TSChartClickedPartStyle Part;
  };
  for (const Case& c : {Case{TSChartTitleKind::ctkTitle, &chart.Title(), TSChartClickedPartStyle::cpTitle},
                        Case{TSChartTitleKind::ctkSubTitle, &chart.SubTitle(), TSChartClickedPartStyle::cpSubTitle},
                        Case{TSChartTitleKind::ctkFooter, &chart.Foot(), TSChartClickedPartStyle::cpFoot},
                        Case{TSChartTitleKind::ctkSubFooter, &chart.SubFoot(), TSChartClickedPartStyle::cpSubFoot}}) {
    EXPECT_EQ(&chart.GetChartTitle(c.Kind), c.Title);
    EXPECT_EQ(ChartClickedPartToTitleKind(c.Part), c.Kind);
  }
}

TEST(TeeChart, LayoutPassPlacesTitlesAxesAndWalls) {
  TSTeeChart chart;
  const QRect canvas(10, 20, 480, 320);
  samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("DEFAULT"), canvas);
  EXPECT_TRUE(canvas.contains(chart.Title().ShapeBounds));
  EXPECT_TRUE(canvas.contains(chart.Foot().ShapeBounds));
  EXPECT_LT(chart.Title().ShapeBounds.bottom(), chart.ChartRect().top());
  EXPECT_GT(chart.Foot().ShapeBounds.top(), chart.BottomAxis.LabelsRect.bottom());
  EXPECT_EQ(chart.GetBackWallRect(), chart.ChartRect());
  EXPECT_FALSE(chart.States.Contains(TSTeeChartState::tcsCalculating));
  // In 3D the back wall stands up and to the right by the depth.
  chart.View3DOptions.View3D = true;
  chart.CalculateBounds(canvas);
  EXPECT_GT(chart.Width3D(), 0);
  EXPECT_EQ(chart.GetBackWallRect(), chart.ChartRect().translated(chart.Width3D(), -chart.Height3D()));
  EXPECT_TRUE(canvas.contains(chart.GetBackWallRect()));
}

TEST(TeeChart, VerticalItemLabelShape) {
  TSTeeChart chart;
  samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("DEFAULT"), QRect(0, 0, 480, 320));
  const int x = RoundLength(chart.BottomAxis.CalcPosValue(2));
  QRect shape(0, 0, 40, 12);
  Qt::Alignment alignment;
  ASSERT_TRUE(chart.DrawVerticalAxisLabel(x, shape, alignment));
  EXPECT_EQ(alignment, Qt::AlignHCenter);
  chart.BottomAxis.LabelsAngle = 90;
  ASSERT_TRUE(chart.DrawVerticalAxisLabel(x, shape, alignment));
  EXPECT_EQ(alignment, Qt::AlignRight);
  EXPECT_EQ(shape.top(), chart.BottomAxis.PosLabels + 20 - 6 + 2);
  EXPECT_EQ(shape.height(), 12);
  EXPECT_EQ(shape.width(), 40);
  EXPECT_FALSE(chart.DrawVerticalAxisLabel(chart.ChartRect().right() + 50, shape, alignment));
}

TEST(TeeChart, PaletteRowsAndSeriesLegendSymbol) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckVertical);
  chart.ColorPalette = {0x0000FF, 0x00FF00, 0xFF0000};
  chart.FreeColors.SetSize(3);
  chart.FreeColors.SetBit(1, true);
  TSDrawSeries& s = chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
  TSChartSeriesHelper& helper = TSChartSeriesHelper::Create(chart);
  helper.ColorIndex = 5;
  s.Tag = &helper;
  EXPECT_EQ(chart.GetFreePaletteColor(s), 0x00FF00);
  EXPECT_EQ(chart.GetFreePaletteColor(s), 0xFF0000);  // none free: the helper's, 5 mod 3

  chart.IsMarked = true;
  chart.MarkedRowIndexes = {4, 9};
  EXPECT_EQ(chart.GetRowIndex(1), 9);
  chart.IsMarked = false;
  EXPECT_EQ(chart.GetRowIndex(1), 1);

  s.Color = 0x0000FF;
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  chart.DrawChartSeriesLegend(s, painter, QRect(2, 2, 16, 16));
  painter.end();
  EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::red));
}

// A stacked line's point stands on the earlier line's; the top of a 100 % stack at 100.
TEST(TeeChart, StackedLinesStandOnEachOther) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckVertical);
  TSDrawSeries& first = chart.CreateChartSeries(TSChartSeriesStyle::cssLine, true);
  TSDrawSeries& second = chart.CreateChartSeries(TSChartSeriesStyle::cssLine, true);
  for (TSDrawSeries* s : {&first, &second}) s->MultiBar = TSMultiBar::mbStacked;
  first.Add(10);
  second.Add(30);
  samples::FillItemLabels(chart, {QStringLiteral("a")});
  chart.CalculateBounds(QRect(0, 0, 400, 300));
  EXPECT_DOUBLE_EQ(chart.LeftAxis.Maximum, 40);
  EXPECT_NEAR(second.LinePoints[0].y(), chart.LeftAxis.CalcPosValue(40), 0.5);
  EXPECT_NEAR(first.LinePoints[0].y(), chart.LeftAxis.CalcPosValue(10), 0.5);
}

// Upright item labels of two lines that the chart places stand flush with the axis: the
// short first line ends next to the axis, where the axis' own centred drawing leaves it
// in the middle of the label's room.
TEST(TeeChart, UprightLabelsPlacedByTheChartEndAtTheAxis) {
  int shortLineTop[2] = {};
  int longLine = 0;
  for (const bool custom : {false, true}) {
    TSTeeChart chart;
    samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("DEFAULT"), QRect(0, 0, 480, 320));
    for (int i = 0; i < chart.SeriesCount(); ++i) chart.Series(i).Marks.Visible = false;
    TSDrawAxis& items = chart.BottomAxis;
    for (TSAxisItem& item : items.Items) item.Text = QStringLiteral("I\nIIIIIIIIIIIIIIIIIIII");
    items.LabelsAngle = 90;
    items.CustomDrawLabels = custom;
    items.LabelsFont.Color = clBlack;
    chart.CalculateBounds(QRect(0, 0, 480, 320));
    const QImage image = DrawOnWhite(chart, {480, 320});
    // The first line turned is the left half of the label around its item.
    const int x = RoundLength(items.CalcPosValue(2));
    const QSize text = chart.GetMultiLineTextSize(items.LabelsFont, items.Items[2].Text, 0);
    int top = -1;
    for (int y = items.PosLabels; y < image.height() && top < 0; ++y)
      for (int dx = x - text.height() / 2; dx < x - 2; ++dx)  // clear of the item's tick
        if (qGray(image.pixel(dx, y)) < 128) {
          top = y;
          break;
        }
    ASSERT_GE(top, 0) << custom;
    shortLineTop[custom] = top - items.PosLabels;
    longLine = text.width();
  }
  EXPECT_LT(shortLineTop[1], 8);
  EXPECT_GT(shortLineTop[0], longLine / 3);
}

// A stacked area is filled from the top of the area below it, not down to the axis: the
// lower area stays visible under the upper one, also across a step of stairs.
TEST(TeeChart, StackedAreasFillDownToTheAreaBelow) {
  for (const TSChartSeriesStyle style : {TSChartSeriesStyle::cssArea, TSChartSeriesStyle::cssAreaStairs}) {
    SCOPED_TRACE(static_cast<int>(style));
    TSTeeChart chart;
    chart.SetChartKind(TSChartKind::ckVertical);
    chart.LeftAxis.GridVisible = chart.BottomAxis.GridVisible = false;
    TSDrawSeries& lower = chart.CreateChartSeries(style, true);
    TSDrawSeries& upper = chart.CreateChartSeries(style, true);
    lower.Color = 0x0000FF;  // red
    upper.Color = 0xFF0000;  // blue
    for (TSDrawSeries* s : {&lower, &upper}) {
      s->MultiBar = TSMultiBar::mbStacked;
      s->LinePen.Visible = false;
      for (int i = 0; i < 3; ++i) s->Add(10);
    }
    samples::FillItemLabels(chart, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const QImage image = DrawOnWhite(chart);
    const TSDrawAxis& value = chart.LeftAxis;
    const int x = qRound(chart.BottomAxis.CalcPosValue(1));
    ASSERT_EQ(upper.BasePoints.size(), 3);
    EXPECT_NEAR(upper.BasePoints[1].y(), value.CalcPosValue(10), 0.5);
    EXPECT_NEAR(lower.BasePoints[1].y(), value.CalcPosValue(0), 0.5);
    EXPECT_EQ(QColor(image.pixel(x, qRound(value.CalcPosValue(5)))), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(x, qRound(value.CalcPosValue(15)))), QColor(Qt::blue));
  }
}

// A legend beside the plot or drawn over it shows its background: over the plot, the walls
// and the bars painted under it do not cover it.
TEST(TeeChart, ALegendOverThePlotShowsItsBackgroundAboveWallsAndBars) {
  for (const bool overPlot : {false, true}) {
    SCOPED_TRACE(overPlot);
    TSTeeChart chart;
    chart.SetChartKind(TSChartKind::ckVertical);
    TSDrawSeries& bars = chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
    bars.Color = 0x0000FF;  // red
    for (int i = 0; i < 3; ++i) bars.Add(10);
    samples::FillItemLabels(chart, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    chart.BackWall.Color = 0x00FFFF;  // yellow
    chart.Legend.Visible = true;
    chart.Legend.Alignment = TSLegendAlignmentSide::laRight;
    chart.Legend.ResizeChart = !overPlot;
    chart.Legend.Size = QSize(60, 260);
    chart.Legend.Color = 0x00FF00;  // green
    const QImage image = DrawOnWhite(chart);
    const QRect legend = chart.Legend.Rect;
    ASSERT_FALSE(legend.isEmpty());
    // Over the plot, the legend stands inside it, where the back wall is painted.
    EXPECT_EQ(chart.ChartRect().intersects(legend), overPlot);
    EXPECT_EQ(QColor(image.pixel(legend.center())), QColor(Qt::green));
    EXPECT_EQ(QColor(image.pixel(legend.left() + 2, legend.bottom() - 2)), QColor(Qt::green));
  }
}

// The item axis' grid runs through its items, or between them when centred; the value
// axis' grid is left out here so that only the item grid is green.
TEST(TeeChart, ItemGridThroughOrBetweenTheItems) {
  for (const bool centred : {false, true}) {
    SCOPED_TRACE(centred);
    TSTeeChart chart;
    chart.SetChartKind(TSChartKind::ckVertical);
    chart.LeftAxis.GridVisible = false;
    chart.BottomAxis.GridCentered = centred;
    chart.BottomAxis.GridPen.Color = 0x00FF00;
    TSDrawSeries& s = chart.CreateChartSeries(TSChartSeriesStyle::cssLine, true);
    s.LinePen.Visible = false;
    for (int i = 0; i < 3; ++i) s.Add(1);
    samples::FillItemLabels(chart, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const QImage image = DrawOnWhite(chart);
    const int y = chart.ChartRect().center().y();
    // A line at a fraction of a pixel is smoothed over two: any green one next to the place.
    auto green = [&](double AValue) {
      const int x = qRound(chart.BottomAxis.CalcPosValue(AValue));
      for (int dx = x - 1; dx <= x + 1; ++dx) {
        const QColor c(image.pixel(dx, y));
        if (c.green() - std::max(c.red(), c.blue()) > 60) return true;
      }
      return false;
    };
    EXPECT_EQ(green(1), !centred);
    EXPECT_EQ(green(0.5), centred);
    EXPECT_EQ(green(1.5), centred);
  }
}

// A logarithmic value axis over zero or negative values, automatic or with limits set on
// the control, lays out a few finite ticks and draws; nothing grows with the values.
TEST(TeeChart, LogarithmicAxisOverZeroOrNegativeValues) {
  struct TSCase {
    const char* Name;
    std::vector<double> Values;
    bool Automatic;
    double Minimum, Maximum;
  };
  const TSCase cases[] = {
      {"automatic with zero and negatives", {-5, 0, 10}, true, 0, 0},
      {"automatic, all negative", {-5, -1}, true, 0, 0},
      {"automatic, all zero", {0, 0}, true, 0, 0},
      {"set limits at zero", {0, 3}, false, 0, 0},
      {"set negative limits", {2, 3}, false, -100, -1},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSTeeChart chart;
    chart.SetChartKind(TSChartKind::ckVertical);
    TSDrawSeries& s = chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
    for (double v : c.Values) s.Add(v);
    QStringList labels;
    for (std::size_t i = 0; i < c.Values.size(); ++i) labels << QString::number(i);
    samples::FillItemLabels(chart, labels);
    TSDrawAxis& axis = chart.LeftAxis;
    axis.Logarithmic = true;
    axis.Automatic = c.Automatic;
    if (!c.Automatic) axis.SetMinMax(c.Minimum, c.Maximum);
    DrawOnWhite(chart);
    if (c.Automatic) {
      EXPECT_GT(axis.Minimum, 0);
      EXPECT_GT(axis.Maximum, axis.Minimum);
    }
    EXPECT_LE(axis.TickValues.size(), 12u);
    for (double tick : axis.TickValues) EXPECT_TRUE(std::isfinite(axis.CalcPosValue(tick))) << tick;
  }
}

// Whatever limits a stored chart or its values give the axes, the layout ends with a
// bounded number of ascending finite ticks and the chart draws: a step below the precision
// of the limits never reaches the maximum when added up.
TEST(TeeChart, AxisLimitsOfAnyKindEndWithBoundedTicks) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct TSCase {
    const char* Name;
    std::vector<double> Values;
    bool Automatic;
    double Minimum, Maximum;
    bool Logarithmic = false;
  };
  const TSCase cases[] = {
      {"automatic over 0.3 and 0.1 + 0.2", {0.3, 0.1 + 0.2}, true, 0, 0},
      {"1e16 to 1e16 + 10", {1e16, 1e16 + 4}, false, 1e16, 1e16 + 10},
      {"equal", {5, 5}, false, 5, 5},
      {"one ulp apart", {1, 1}, false, 1, std::nextafter(1.0, 2.0)},
      {"reversed", {1, 9}, false, 10, 0},
      {"no number below", {1, 9}, false, nan, 10},
      {"no number above", {1, 9}, false, 0, nan},
      {"infinite below", {1, 9}, false, -inf, 10},
      {"infinite above", {1, 9}, false, 0, inf},
      {"infinite both", {1, 9}, false, -inf, inf},
      {"denormal", {0, 1}, false, 0, std::numeric_limits<double>::denorm_min()},
      {"widest finite", {1, 9}, false, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
      {"values far off the limits", {1e300, -1e300}, false, 0, 1},
      {"logarithmic from a denormal", {1, 9}, false, std::numeric_limits<double>::denorm_min(), 10, true},
      {"logarithmic to infinity", {1, 9}, false, 1, inf, true},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSTeeChart chart;
    chart.SetChartKind(TSChartKind::ckVertical);
    TSDrawSeries& s = chart.CreateChartSeries(TSChartSeriesStyle::cssLine, true);
    for (double v : c.Values) s.Add(v);
    samples::FillItemLabels(chart, {QStringLiteral("a"), QStringLiteral("b")});
    TSDrawAxis& axis = chart.LeftAxis;
    axis.Logarithmic = c.Logarithmic;
    axis.Automatic = c.Automatic;
    if (!c.Automatic) axis.SetMinMax(c.Minimum, c.Maximum);
    // Minor lines between the ticks as many as a stored axis may ask for.
    axis.MinorTickCount = std::numeric_limits<int>::max();
    axis.MinorTicksVisible = axis.MinorGridVisible = true;
    DrawOnWhite(chart);
    EXPECT_LE(axis.TickValues.size(), ChartMaxAxisTicks);
    for (std::size_t i = 0; i < axis.TickValues.size(); ++i) {
      EXPECT_TRUE(std::isfinite(axis.TickValues[i]));
      if (i > 0) {
        EXPECT_LT(axis.TickValues[i - 1], axis.TickValues[i]);
      }
    }
  }
}

// An item axis whose stored limits span far more items than pixels draws its item lines
// and bands a bounded number of times.
TEST(TeeChart, ItemAxisOfHugeLimitsDraws) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckVertical);
  TSDrawSeries& s = chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
  s.Add(1);
  samples::FillItemLabels(chart, {QStringLiteral("a")});
  TSDrawAxis& item = chart.BottomAxis;
  item.Automatic = false;
  item.GridCentered = true;
  item.SetMinMax(-0.5, 1e16);
  chart.GridBandTools[Ord(TSAxisKind::akItem)].Active = true;
  chart.GridBandTools[Ord(TSAxisKind::akItem)].Axis = &item;
  DrawOnWhite(chart);
  item.GridCentered = false;
  item.SetMinMax(-1e16, 1e16);
  DrawOnWhite(chart);
  SUCCEED();
}

// Marks and value labels take the series' and the axis' formats with the control's
// settings: the Italian decimal comma and grouping dot.
TEST(TeeChart, MarksAndLabelsUseTheirFormats) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckVertical);
  const TFormatSettings italian = GetLocaleFormatSettings(1040);
  chart.FormatSettings = &italian;
  TSDrawSeries& s = chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
  s.Add(1234.5, QStringLiteral("a"));
  s.Add(3765.5, QStringLiteral("b"));
  s.ValueFormat = QStringLiteral("#,##0.00");
  s.PercentFormat = QStringLiteral("0.0 %");
  s.Marks.Style = TSMarksStyle::smsValue;
  EXPECT_EQ(s.MarkText(0, chart.FormatSettings), QStringLiteral("1.234,50"));
  s.Marks.Style = TSMarksStyle::smsPercent;
  EXPECT_EQ(s.MarkText(0, chart.FormatSettings), QStringLiteral("24,7 %"));
  chart.LeftAxis.ValueFormat = QStringLiteral("#,##0");
  EXPECT_EQ(chart.AxisValueText(chart.LeftAxis, 2500), QStringLiteral("2.500"));
  // Without a format of their own the labels are general numbers written as the settings
  // write them.
  chart.LeftAxis.ValueFormat.clear();
  const std::pair<double, const char*> general[] = {
      {2500, "2.500"}, {3000000, "3.000.000"}, {12.5, "12,5"}, {-1234.25, "-1.234,25"}, {0.1 + 0.2, "0,3"}, {0, "0"}};
  for (const auto& [value, text] : general) EXPECT_EQ(chart.AxisValueText(chart.LeftAxis, value), QString::fromUtf8(text));
}

// Pies in cells too small for their marks: a mark taller or wider than the room beside its
// pie gets no place, and one that fits stays within the room; no bound of the placement
// turns over.
TEST(TeeChart, PieMarksLargerThanTheirRoomHaveNoPlace) {
  struct Case {
    const char* Name;
    QSize Canvas;
    int FontSize;
    // Every label at this size is wider than the control: no mark has a place.
    bool NoneFits;
  };
  for (const Case& c : {Case{"shorter than a mark", {400, 40}, 14, false}, Case{"narrower than a mark", {60, 300}, 14, true},
                        Case{"smaller both ways", {30, 20}, 24, true}, Case{"room for the marks", {600, 400}, 8, false}}) {
    SCOPED_TRACE(c.Name);
    TSTeeChart chart;
    chart.SetChartKind(TSChartKind::ckPies);
    TSDrawSeries& pie = chart.CreateChartSeries(TSChartSeriesStyle::cssPie, true);
    pie.Marks.Visible = true;
    pie.Marks.Style = TSMarksStyle::smsLabel;
    pie.Marks.Font.Size = c.FontSize;
    // Slices pointing up, down and to both sides, so that marks slide as well as step.
    pie.Add(40, QStringLiteral("Lombardia e Piemonte"));
    pie.Add(30, QStringLiteral("Emilia-Romagna"));
    pie.Add(20, QStringLiteral("Trentino-Alto Adige"));
    pie.Add(10, QStringLiteral("Valle d'Aosta"));
    const QRect canvas(QPoint(), c.Canvas);
    chart.CalculateBounds(canvas);
    int placed = 0;
    for (int i = 0; i < pie.Count(); ++i) {
      const QRect mark = pie.Marks.Position(i);
      if (mark.isEmpty()) continue;
      ++placed;
      EXPECT_TRUE(canvas.contains(mark)) << pie.Labels[i].toStdString();
    }
    if (c.Canvas.width() >= 600) {
      EXPECT_EQ(placed, pie.Count());
    }
    if (c.NoneFits) {
      EXPECT_EQ(placed, 0);
      for (int i = 0; i < pie.Count(); ++i)
        EXPECT_TRUE(chart.GetMarkRect(pie, i, true, false, true).isEmpty()) << pie.Labels[i].toStdString();
    }
  }
}

// A pie of many thin slices in a small control, flat and in 3D: its marks still go round it
// in the slices' order, no two callouts crossing, within the control and clear of each
// other, and thinning them out leaves a fair share of them.
TEST(TeeChart, ManyThinSlicesKeepTheirMarksInOrder) {
  for (const bool view3D : {false, true})
    for (const QSize size : {QSize(320, 240), QSize(640, 400)}) {
      SCOPED_TRACE(testing::Message() << (view3D ? "3D " : "2D ") << size.width());
      TSTeeChart chart;
      chart.SetChartKind(TSChartKind::ckPies);
      chart.View3DOptions.View3D = view3D;
      TSDrawSeries& pie = chart.CreateChartSeries(TSChartSeriesStyle::cssPie, true);
      if (view3D) pie.PieDepth = 15;
      pie.Marks.Visible = true;
      pie.Marks.Style = TSMarksStyle::smsLabel;
      pie.Marks.Font.Size = 8;
      for (int i = 0; i < 400; ++i) pie.Add(1 + (i * 37) % 11, QStringLiteral("Comune %1").arg(i + 1));
      const QRect canvas(QPoint(), size);
      chart.CalculateBounds(canvas);
      ExpectNoCalloutsCross(chart);
      std::vector<QRect> shown;
      for (int i = 0; i < pie.Count(); ++i) {
        const QRect mark = pie.Marks.Position(i);
        if (mark.isEmpty()) continue;
        EXPECT_TRUE(canvas.contains(mark)) << pie.Labels[i].toStdString();
        for (const QRect& other : shown) EXPECT_FALSE(other.intersects(mark)) << pie.Labels[i].toStdString();
        shown.push_back(mark);
      }
      // A mark's line of text a row: at least a row of them down each side of the pie.
      EXPECT_GE(int(shown.size()), size.height() / 20);
    }
}

}  // namespace
}  // namespace ulmaro::test
