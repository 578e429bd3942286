// Tools and geometry of the chart: the step of shown labels, the item under a position,
// walls, keyboard stepping through pies and series, the selector's capabilities and
// handles, the grid bands during the layout pass and legend item rectangles.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "chartsamples.h"
#include "charts/teechart.h"

namespace ulmaro::test {
namespace {

// The expected values fit rounding what the index leaves over the last full step, not the whole
// quotient. With a step of 4, index 6 leaves 2, and 2 / 4 = 0.5 goes to the even 0, so the answer
// stays at 4; rounding 6 / 4 = 1.5 to even would give 8. Index 7 leaves 3, 0.75 rounds to 1, and
// the answer is 8.
TEST(ChartTools, StepPointIndex) {
  TSTeeChart chart;
  struct Case {
    int Step, Index, Expected;
  };
  // Half a step rounds down (to the even neighbour 0); a step of 0 shows every label.
  for (const Case& c : {Case{4, 5, 4}, Case{4, 6, 4}, Case{4, 7, 8}, Case{4, 8, 8}, Case{3, 4, 3}, Case{3, 5, 6},
                        Case{0, 5, 5}, Case{1, 7, 7}}) {
    chart.LabelsStep = c.Step;
    EXPECT_EQ(chart.GetStepPointIndex(c.Index), c.Expected) << c.Step << " " << c.Index;
  }
}

// Pixel positions come from the axis itself through CalcPosValue, so the checks hold for whatever
// rectangle the layout gives the chart.
TEST(ChartTools, PointIndexByPosition) {
  TSTeeChart chart;
  samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("DEFAULT"), QRect(0, 0, 480, 320));
  const TSDrawAxis& item = chart.BottomAxis;
  // The positions below rest on this range: item i reaches from i - 0.5 to i + 0.5, so 3.2 belongs
  // to item 3, while 4.8 rounds to an item 5 that isn't there and gives -1.
  ASSERT_DOUBLE_EQ(item.Minimum, -0.5);
  EXPECT_EQ(chart.GetPointIndexByPos(RoundLength(item.CalcPosValue(0)), false), 0);
  EXPECT_EQ(chart.GetPointIndexByPos(RoundLength(item.CalcPosValue(3.2)), false), 3);
  EXPECT_EQ(chart.GetPointIndexByPos(RoundLength(item.CalcPosValue(4.8)), false), -1);
  // Passing true sends the found item through the label step: item 3 with a step of 2 leaves 1,
  // half a step, which rounds down to 2. Passing false ignores the step, so the next line still
  // finds the odd item 1.
  chart.LabelsStep = 2;
  EXPECT_EQ(chart.GetPointIndexByPos(RoundLength(item.CalcPosValue(3)), true), 2);
  EXPECT_EQ(chart.GetPointIndexByPoint(QPoint(RoundLength(item.CalcPosValue(1)), 100), false), 1);
  // In a pie chart the two lookups part: a position along the axis finds no item and gives -1,
  // while a point gives index 0.
  chart.SetChartKind(TSChartKind::ckPies);
  EXPECT_EQ(chart.GetPointIndexByPos(10, false), -1);
  EXPECT_EQ(chart.GetPointIndexByPoint(QPoint(10, 10), false), 0);
}

// A click inside a bar picks that bar, also where bars side by side are so thin that the next
// series' bar, painted after it, lies within a pixel of the point.
TEST(ChartTools, AClickInsideAThinBarPicksThatBar) {
  // The narrower the canvas, the thinner the bars, down to where a neighbour lies within a pixel
  // of the clicked point.
  for (const int width : {480, 160, 120}) {
    SCOPED_TRACE(width);
    TSTeeChart chart;
    samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("DEFAULT"), QRect(0, 0, width, 320));
    int checked = 0;
    for (int k = 0; k < chart.SeriesCount(); ++k) {
      TSDrawSeries& s = chart.Series(k);
      if (!s.Active || s.Kind != TSChartSeriesKind::cskBar) continue;
      for (int i = 0; i < s.Count(); ++i) {
        const QRectF bar = s.BarRects[std::size_t(i)];
        // Clicks come in whole pixels, so the centre is floored. A bar from 10.6 to 11.2 has its
        // centre at 10.9, which floors to 10, outside the bar; no whole pixel stands for it there,
        // and the next line skips it.
        const QPoint p(int(std::floor(bar.center().x())), int(std::floor(bar.center().y())));
        if (bar.isEmpty() || !bar.contains(QPointF(p))) continue;
        const TSChartClickedPart hit = chart.CalcClickedPart(p);
        // A mark drawn over the bar takes the click first, so such a point says nothing about
        // which bar is picked.
        if (hit.Part == TSChartClickedPartStyle::cpSeriesMarks) continue;
        EXPECT_EQ(hit.ASeries, &s) << "bar " << i << " of series " << k;
        EXPECT_EQ(hit.PointIndex, i) << "bar " << i << " of series " << k;
        ++checked;
      }
    }
    // The two skips above could pass over the whole chart; this makes sure at least one bar was
    // really clicked at each width.
    EXPECT_GT(checked, 0);
  }
}

// In 2D the back wall fills the chart rectangle up to its corners. In 3D it shrinks, and the
// strips this leaves at the left and the bottom belong to the other two walls.
TEST(ChartTools, WallsUnderAPoint) {
  TSTeeChart chart;
  const QRect canvas(0, 0, 480, 320);
  samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("DEFAULT"), canvas);
  const QRect c = chart.ChartRect();
  for (QPoint p : {c.topLeft(), c.center(), c.bottomRight() - QPoint(1, 1)}) EXPECT_EQ(chart.GetChartWallByPoint(p), &chart.BackWall);
  EXPECT_EQ(chart.GetChartWallByPoint(c.topLeft() - QPoint(5, 5)), nullptr);

  chart.View3DOptions.View3D = true;
  // The walls' places come from the layout, so turning 3D on needs a new layout before the
  // rectangles are read.
  chart.CalculateBounds(canvas);
  const QRect b = chart.GetBackWallRect();
  const QRect c3 = chart.ChartRect();
  EXPECT_EQ(chart.GetChartWallByPoint(b.center()), &chart.BackWall);
  // Between the chart rectangle's left edge and the back wall, level with the back wall.
  const QPoint left((c3.left() + b.left()) / 2, (b.top() + b.bottom()) / 2);
  EXPECT_EQ(chart.GetChartWallByPoint(left), &chart.LeftWall);
  // The halved sum can land on the back wall's own last row: bottoms of 100 and 101 give 201 / 2 =
  // 100. The added pixel moves the point to 101, below the back wall.
  const QPoint bottom((b.left() + b.right()) / 2, (c3.bottom() + b.bottom()) / 2 + 1);
  EXPECT_EQ(chart.GetChartWallByPoint(bottom), &chart.BottomWall);
  EXPECT_EQ(chart.GetWallKindByChartWall(&chart.LeftWall), TSWallKind::wkLeft);
  EXPECT_EQ(chart.GetWallKindByChartWall(&chart.BottomWall), TSWallKind::wkBottom);
  EXPECT_EQ(chart.GetWallKindByChartWall(&chart.BackWall), TSWallKind::wkBack);
  // The kind alone decides here: no new layout runs, yet the point that was on the back wall a
  // moment ago now finds no wall.
  chart.SetChartKind(TSChartKind::ckPies);
  EXPECT_TRUE(chart.GetBackWallRect().isEmpty());
  EXPECT_EQ(chart.GetChartWallByPoint(b.center()), nullptr);
}

// Fills a chart with one pie for each inner list. A NaN becomes a null point instead of being left
// out, so the values after it keep their index.
TSTeeChart& PieChartWith(TSTeeChart& AChart, const std::vector<std::vector<double>>& ASeries) {
  AChart.SetChartKind(TSChartKind::ckPies);
  for (const auto& values : ASeries) {
    TSDrawSeries& s = AChart.CreateChartSeries(TSChartSeriesStyle::cssPie, true);
    for (double v : values)
      if (std::isnan(v))
        s.AddNull();
      else
        s.Add(v);
  }
  return AChart;
}

TEST(ChartTools, KeyboardSteppingThroughPies) {
  const double null = std::nan("");
  TSTeeChart chart;
  // Series 0 has values at points 1 and 3 only, series 1 has nothing but nulls, series 2 has no
  // points, and series 3 is full.
  PieChartWith(chart, {{null, 2, null, 4, null}, {null, null}, {}, {7, 8}});
  struct Case {
    int Series, Point, Increment, Expected;
  };
  // Stepping skips nulls and wraps: from point 3 forward, 4 and 0 are null, so it stops at 1. A
  // point of -1 means none yet, so going forward starts at the front (1) and going back starts at
  // the end (3). Where the series has no value, or the series index is -1, the point comes back
  // unchanged.
  for (const Case& c : {Case{0, 3, 1, 1}, Case{0, 1, 1, 3}, Case{0, 1, -1, 3}, Case{0, -1, 1, 1}, Case{0, -1, -1, 3},
                        Case{1, -1, 1, -1}, Case{1, 0, 1, 0}, Case{2, 0, 1, 0}, Case{-1, 2, 1, 2}}) {
    EXPECT_EQ(chart.GetNextFocusedPointIndex(c.Series, c.Point, c.Increment), c.Expected)
        << c.Series << " " << c.Point << " " << c.Increment;
  }
  // The point is passed by reference and written when the focus moves. The 5 fits no series here,
  // so it shows whether the call wrote to it.
  int point = 5;
  EXPECT_EQ(chart.GetNextFocusedChartSeriesIndex(0, 1, point), 3);  // series 1 and 2 have no value
  EXPECT_EQ(point, 0);
  point = 5;
  EXPECT_EQ(chart.GetNextFocusedChartSeriesIndex(3, 1, point), 3);  // past the end: unchanged
  EXPECT_EQ(point, 5);
  // The increment may be more than one: 3 - 3 = 0. The point becomes 1, since point 0 of series 0
  // is null.
  EXPECT_EQ(chart.GetNextFocusedChartSeriesIndex(3, -3, point), 0);
  EXPECT_EQ(point, 1);
}

TEST(ChartTools, KeyboardSteppingInAxesCharts) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckVertical);
  // With axes the point moves by the increment alone, 4 - 1 = 3; the chart has no series yet, so
  // no values are looked at.
  EXPECT_EQ(chart.GetNextFocusedPointIndex(0, 4, -1), 3);
  int point = 2;
  // Without an active series nothing takes the focus.
  EXPECT_EQ(chart.GetNextFocusedChartSeriesIndex(0, 1, point), -1);
  EXPECT_EQ(point, 2);
  // Series 0 is inactive and can't take the focus, which leaves series 1 as the only choice even
  // when stepping back from 0. Here the point moves as well, from 2 to 3.
  chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true).Active = false;
  chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
  EXPECT_EQ(chart.GetNextFocusedChartSeriesIndex(0, -1, point), 1);
  EXPECT_EQ(point, 3);
}

// What can be done with a pick depends on two fields: with a Part of cpNone the chart part kind
// decides, and for a legend item also the kind of that item; with cpkNone the clicked Part decides
// alone.
TEST(ChartTools, SelectorCapabilities) {
  using enum TSChartClickedPartStyle;
  struct Case {
    TSChartClickedPartStyle Part;
    TSChartPartKind Kind;
    TSLegendItemKind ItemKind;
    bool Format, Hide, Rename;
  };
  const TSChartPartKind none = TSChartPartKind::cpkNone, item = TSChartPartKind::cpkLegendItem;
  const TSLegendItemKind data = TSLegendItemKind::likData;
  TSTeeChart chart;
  TSSelectorTool tool(chart);
  for (const Case& c : {Case{cpNone, item, data, false, false, false},
                        Case{cpNone, item, TSLegendItemKind::likSection, false, true, true},
                        Case{cpNone, item, TSLegendItemKind::likSeries, false, true, true},
                        Case{cpNone, item, TSLegendItemKind::likSlice, false, true, true},
                        Case{cpNone, TSChartPartKind::cpkSeriesesLegend, data, true, true, false},
                        Case{cpNone, none, data, false, false, false}, Case{cpLegend, none, data, true, true, false},
                        Case{cpAxis, none, data, true, false, false}, Case{cpSeries, none, data, true, false, false},
                        Case{cpTitle, none, data, true, true, true}, Case{cpFoot, none, data, true, true, true},
                        Case{cpChartRect, none, data, false, false, false}, Case{cpSeriesMarks, none, data, true, false, false},
                        Case{cpSeriesPointer, none, data, true, false, false}, Case{cpSubTitle, none, data, true, true, true},
                        Case{cpSubFoot, none, data, true, true, true}, Case{cpAxisTitle, none, data, false, true, true}}) {
    TSLegendItem legendItem;
    legendItem.Kind = c.ItemKind;
    // One tool serves all the cases, so the pick of the case before must go before the new one is
    // set.
    tool.Clear();
    tool.Part.Part = c.Part;
    tool.ChartPartKind = c.Kind;
    tool.LegendItem = c.Kind == item ? &legendItem : nullptr;
    EXPECT_EQ(tool.CanEditFormat(), c.Format) << EnumName(c.Part).toStdString() << " " << EnumName(c.Kind).toStdString();
    EXPECT_TRUE(tool.CanEditLook());
    EXPECT_EQ(tool.CanHide(), c.Hide) << EnumName(c.Part).toStdString() << " " << EnumName(c.ItemKind).toStdString();
    EXPECT_EQ(tool.CanRename(), c.Rename) << EnumName(c.Part).toStdString() << " " << EnumName(c.ItemKind).toStdString();
  }
}

TEST(ChartTools, SelectorHandlesAndClear) {
  TSTeeChart chart;
  const QRect canvas(0, 0, 480, 320);
  samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("DEFAULT"), canvas);
  TSSelectorTool tool(chart);
  EXPECT_EQ(tool.HandleSize, 3);
  EXPECT_EQ(tool.Brush.BackColor, clSkyBlue);

  // A legend item: the four corners of its text on the control.
  TSLegendItem legendItem;
  legendItem.LegendKind = TSLegendKind::lkChart;
  legendItem.TextRect = QRect(4, 5, 30, 10);
  chart.Legend.Rect = QRect(100, 50, 80, 60);
  // The item's text rectangle is relative to the legend: 100 + 4 = 104 and 50 + 5 = 55 on the
  // control.
  EXPECT_EQ(chart.GetLegendItemTextRect(legendItem), QRect(104, 55, 30, 10));
  tool.ChartPartKind = TSChartPartKind::cpkLegendItem;
  tool.LegendItem = &legendItem;
  tool.DrawHandles = true;
  const QList<QRect> corners = tool.HandleRects();
  ASSERT_EQ(corners.size(), 4);
  // Handles are centred on the corners, starting at the top left; index 2 is the opposite corner,
  // left plus width and top plus height: 104 + 30 = 134, 55 + 10 = 65. QRect::right() would be one
  // less, 133.
  EXPECT_EQ(corners[0].center(), QPoint(104, 55));
  EXPECT_EQ(corners[2].center(), QPoint(134, 65));
  // HandleSize counts the pixels on each side of the centre: 3 + 1 + 3 = 7.
  EXPECT_EQ(corners[0].width(), 7);

  // Clear drops the pick and its handles but keeps PointIndex, so code that calls it can't count
  // on the index being reset.
  tool.PointIndex = 3;
  tool.Clear();
  EXPECT_EQ(tool.PointIndex, 3);
  EXPECT_FALSE(tool.DrawHandles);
  EXPECT_TRUE(tool.HandleRects().isEmpty());

  // A wall of the 3D chart: its corners as the walls meet the chart rectangle.
  chart.View3DOptions.View3D = true;
  chart.CalculateBounds(canvas);
  const QRect b = chart.GetBackWallRect(), c = chart.ChartRect();
  // Six pixels in from the left edge at half height, which must fall on the strip of the left
  // wall; a walls' strip narrower than that would pick the back wall instead.
  tool.SelectPoint(QPoint(c.left() + 6, (c.top() + c.bottom()) / 2));
  // A click on a wall is reported as the chart rectangle; only Wall tells which of the walls it
  // was.
  ASSERT_EQ(tool.Part.Part, TSChartClickedPartStyle::cpChartRect);
  ASSERT_EQ(tool.Wall, &chart.LeftWall);
  const QList<QRect> wall = tool.HandleRects();
  ASSERT_EQ(wall.size(), 4);
  // The outline joins the back wall's edge (handle 0) to the chart rectangle's edge (handle 2), as
  // the left wall slants between them.
  EXPECT_EQ(wall[0].center(), b.topLeft());
  EXPECT_EQ(wall[2].center(), c.topLeft());
  EXPECT_FALSE(tool.ChartEvent(TSChartToolEvent::cteAfterDraw));  // the tool's own handles serve walls
  EXPECT_EQ(tool.Brush.Color, chart.SelectionColor);
}

TEST(ChartTools, PieHandlesAroundTheCircle) {
  TSTeeChart chart;
  const QRect canvas(0, 0, 480, 320);
  samples::BuildSampleChart(chart, samples::ChartSample::Pies, QStringLiteral("DEFAULT"), canvas);
  TSDrawSeries& s = chart.Series(1);
  TSSelectorTool tool(chart);
  // Five pixels off the centre, so that the point lies inside the pie but not on the spot where
  // all slices meet.
  tool.SelectPoint(QRectF(s.CircleRect).center().toPoint() + QPoint(5, 5));
  ASSERT_EQ(tool.Part.Part, TSChartClickedPartStyle::cpSeries);
  ASSERT_EQ(tool.Part.ASeries, &s);
  const QList<QRect> handles = tool.HandleRects();
  ASSERT_EQ(handles.size(), 8);
  const QRect c = s.CircleRect;
  // The expected points go out from the centre in integer halves, and the rounding must match: a
  // width of 101 gives left + 50 + 50, a width of 100 gives left + 100, one pixel past
  // QRect::right().
  EXPECT_EQ(handles[0].center(), QPoint(c.left() + c.width() / 2, c.top() + c.height() / 2 - c.height() / 2));
  EXPECT_EQ(handles[3].center(), QPoint(c.left() + c.width() / 2 + c.width() / 2, c.top() + c.height() / 2));
  EXPECT_FALSE(tool.ChartEvent(TSChartToolEvent::cteAfterDraw));
}

TEST(ChartTools, GridBandsRestAfterTheLayoutPass) {
  TSTeeChart chart;
  samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("DEFAULT"), QRect(0, 0, 300, 200));
  bool drewDuringLayout = true;
  chart.GridBandTools[1].DrawsGrids = true;
  // Setting the state by hand allows a look between the two events: the before-draw event turns
  // DrawsGrids off while the chart calculates, and the after-draw event turns it on again.
  chart.States.Include(TSTeeChartState::tcsCalculating);
  chart.GridBandTools[1].ChartEvent(chart, TSChartToolEvent::cteBeforeDraw);
  drewDuringLayout = chart.GridBandTools[1].DrawsGrids;
  chart.GridBandTools[1].ChartEvent(chart, TSChartToolEvent::cteAfterDraw);
  chart.States.Exclude(TSTeeChartState::tcsCalculating);
  EXPECT_FALSE(drewDuringLayout);
  EXPECT_TRUE(chart.GridBandTools[1].DrawsGrids);
  // The same through a real layout pass, which must leave no band tool switched off.
  chart.CalculateBounds(QRect(0, 0, 300, 200));
  for (const TSGridBandTool& tool : chart.GridBandTools) EXPECT_TRUE(tool.DrawsGrids);
}

// The selector's pick of a bar (and its handles painted after each drawing) holds no pointer
// into what the chart frees: a clear, a new style, a reload with fewer points, freed
// legend items; the chart's own parts stay picked when only the series go.
TEST(ChartTools, TheSelectorHoldsNothingTheChartFrees) {
  TSTeeChart chart;
  const QRect canvas(0, 0, 480, 320);
  // The chart owns this selector, unlike the local tools in the tests above, and so can reach it
  // when it frees what the selector points to.
  chart.Selector = std::make_unique<TSSelectorTool>(chart);
  TSSelectorTool& tool = *chart.Selector;
  QImage image(canvas.size(), QImage::Format_ARGB32);
  // Handles are painted after the chart from whatever the tool still holds, so a pointer left
  // behind would be followed here. The pixels themselves aren't compared.
  const auto draw = [&] {
    QPainter painter(&image);
    chart.Draw(painter, canvas);
    tool.PaintHandles(painter);
  };
  // The last bar is picked because its index is the first to fall out of range when points go. The
  // drawing before it lays the bars out, which SelectPoint and BarRects need.
  const auto pickLastBar = [&] {
    samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("DEFAULT"), canvas);
    draw();
    TSDrawSeries& s = chart.Series(0);
    const int last = s.Count() - 1;
    tool.SelectPoint(s.BarRects[std::size_t(last)].center().toPoint());
    ASSERT_EQ(tool.Part.ASeries, &s);
    ASSERT_EQ(tool.Part.PointIndex, last);
    ASSERT_EQ(tool.PartHandleRects().size(), 4);
  };

  pickLastBar();
  chart.Clear();
  EXPECT_EQ(tool.Part.ASeries, nullptr);
  EXPECT_FALSE(tool.DrawHandles);
  draw();

  // A new style replaces the series: the pick follows it.
  pickLastBar();
  TSDrawSeries& replaced = chart.ChangeChartSeriesStyle(chart.Series(0), TSChartSeriesStyle::cssLine, true);
  EXPECT_EQ(tool.Part.ASeries, &replaced);
  draw();

  // Reloaded with fewer points: the picked index lies past them.
  pickLastBar();
  TSDrawSeries& s = chart.Series(0);
  s.Clear();
  s.Add(10, QStringLiteral("a"));
  // The points changed behind the layout, so it must be made again before the drawing. The series
  // is still the same object; only the picked index is too high, and the handles must come out
  // empty for it.
  chart.InvalidateLayout();
  draw();
  EXPECT_TRUE(tool.PartHandleRects().isEmpty());

  // A legend item picked goes with the series and their legends.
  auto item = std::make_shared<TSLegendItem>();
  item->ChartSeries = &chart.Series(0);
  chart.LegendLayouts[0].LegendItems.append(item);
  tool.Clear();
  tool.ChartPartKind = TSChartPartKind::cpkLegendItem;
  tool.LegendItem = item.get();
  tool.DrawHandles = true;
  // Gives up the test's own share, so the legend layout holds the last one and the chart's Clear
  // really frees the item the tool points to.
  item.reset();
  chart.Clear();
  EXPECT_EQ(tool.LegendItem, nullptr);
  EXPECT_EQ(tool.ChartPartKind, TSChartPartKind::cpkNone);
  draw();

  // A title stays picked while only the series go.
  tool.Clear();
  tool.Part.Part = TSChartClickedPartStyle::cpTitle;
  tool.DrawHandles = true;
  // FreeAllSeries takes the series alone, and a picked title refers to none of them, so both the
  // pick and its handles stay.
  chart.FreeAllSeries();
  EXPECT_EQ(tool.Part.Part, TSChartClickedPartStyle::cpTitle);
  EXPECT_TRUE(tool.DrawHandles);
}

// The text is a list of lines, and one empty line doesn't count as text; a title with text must
// also be visible.
TEST(ChartTools, TitleText) {
  TSDrawTitle title;
  title.Text = {QString()};
  title.Visible = true;
  EXPECT_FALSE(ChartTitleHasText(title));
  title.Text = {QStringLiteral("Vendite")};
  EXPECT_TRUE(ChartTitleHasText(title));
  title.Visible = false;
  EXPECT_FALSE(ChartTitleHasText(title));
}

}  // namespace
}  // namespace ulmaro::test
