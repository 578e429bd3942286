// The chart on its widget, driven with QTest: clicks on each laid-out part give the part,
// series, point and axis expected, and what the selector may do with them; the wheel
// turns into Up and Down and the chart keeps Tab.
#include <QApplication>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "chartsamples.h"
#include "charts/teechart.h"
#include "gui/chartview.h"

namespace ulmaro::test {
namespace {

using enum TSChartClickedPartStyle;

// The owner's part: the chart painted on the widget and the selector fed by its clicks.
class ChartViewTest : public testing::Test {
 protected:
  // Lays out a sample with each clickable part present and connects chart, view and selector. A
  // test may call it again on the same chart after clearing it; the selector is then replaced by a
  // new one.
  void Show(samples::ChartSample ASample) {
    View.resize(480, 320);
    samples::BuildSampleChart(Chart, ASample, QStringLiteral("DEFAULT"), View.rect());
    Chart.Selector = std::make_unique<TSSelectorTool>(Chart);
    Chart.SubTitle().Text = {QStringLiteral("Sottotitolo")};
    Chart.SubTitle().Visible = true;
    Chart.SubFoot().Text = {QStringLiteral("Nota")};
    Chart.SubFoot().Visible = true;
    Chart.Legend.Visible = true;
    Chart.Legend.Size = QSize(60, 40);
    if (Chart.HasAxes()) {
      Chart.LeftAxis.TitleCaption = QStringLiteral("Euro");
      Chart.LeftAxis.TitleVisible = true;
    }
    // The titles, the legend's size and the axis title were set after the sample was built, so the
    // layout is made again; otherwise the rectangles the tests click on wouldn't match what is
    // shown.
    Chart.CalculateBounds(View.rect());
    Chart.UpdateLabels(true);
    // A change of the chart only asks for a repaint; the drawing itself comes later, from the
    // event loop, through OnPaint.
    Chart.OnInvalidate = [this] { View.update(); };
    View.OnPaint = [this](QPainter& APainter, const QRect& ARect) { Chart.Draw(APainter, ARect); };
    View.OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
      Chart.Selector->SelectPoint(QPoint(X, Y));
    };
    View.OnKeyDown = [this](int AKey, Qt::KeyboardModifiers AModifiers) {
      // QTest presses Shift itself before a shifted key.
      if (AKey != Qt::Key_Shift) Keys.push_back({AKey, AModifiers});
      return true;
    };
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
  }
  // Sends a real mouse click through the view's handler to SelectPoint. The reference returned is
  // the chart's one selector, so the next click overwrites what an earlier result shows: check
  // each before clicking again.
  const TSSelectorTool& Click(QPoint APoint) {
    QTest::mouseClick(&View, Qt::LeftButton, Qt::NoModifier, APoint);
    return *Chart.Selector;
  }

  // Members are destroyed in reverse order, so the view, whose handlers use the chart, goes before
  // it.
  TSTeeChart Chart;
  TSChartView View;
  std::vector<std::pair<int, Qt::KeyboardModifiers>> Keys;
};

TEST_F(ChartViewTest, ClicksOnTheLaidOutPartsOfABarChart) {
  Show(samples::ChartSample::SideBars);
  struct Case {
    QPoint Point;
    TSChartClickedPartStyle Part;
    bool Format, Hide, Rename;
  };
  const QRect c = Chart.ChartRect();
  // The order matters at the end: the last case clicks just inside the top right corner of the
  // chart rectangle, clear of bars and marks, and the wall check after the loop reads what that
  // click left.
  for (const Case& k : {Case{Chart.Title().ShapeBounds.center(), cpTitle, true, true, true},
                        Case{Chart.SubTitle().ShapeBounds.center(), cpSubTitle, true, true, true},
                        Case{Chart.Foot().ShapeBounds.center(), cpFoot, true, true, true},
                        Case{Chart.SubFoot().ShapeBounds.center(), cpSubFoot, true, true, true},
                        Case{Chart.Legend.Rect.center(), cpLegend, true, true, false},
                        Case{Chart.LeftAxis.TitleRect.center(), cpAxisTitle, false, true, true},
                        Case{QPoint(Chart.LeftAxis.LabelsRect.center().x(), c.center().y()), cpAxis, true, false, false},
                        Case{QPoint(c.right() - 2, c.top() + 2), cpChartRect, false, false, false}}) {
    const TSSelectorTool& tool = Click(k.Point);
    EXPECT_EQ(tool.Part.Part, k.Part) << EnumName(k.Part).toStdString() << " at " << k.Point.x() << "," << k.Point.y();
    EXPECT_EQ(tool.CanEditFormat(), k.Format) << EnumName(k.Part).toStdString();
    EXPECT_EQ(tool.CanHide(), k.Hide) << EnumName(k.Part).toStdString();
    EXPECT_EQ(tool.CanRename(), k.Rename) << EnumName(k.Part).toStdString();
  }
  EXPECT_EQ(Chart.Selector->Wall, &Chart.BackWall);
  EXPECT_EQ(ChartClickedPartToTitleKind(Click(Chart.Foot().ShapeBounds.center()).Part.Part), TSChartTitleKind::ctkFooter);

  // The x comes from the labels and the y from the chart rectangle, which gives a point beside the
  // middle of the axis.
  const TSSelectorTool& axis = Click(QPoint(Chart.LeftAxis.LabelsRect.center().x(), c.center().y()));
  EXPECT_EQ(axis.Part.AAxis, &Chart.LeftAxis);

  // A bar of series 1 at item 2, well below its mark.
  const QRectF bar = Chart.Series(1).BarRects[2];
  const TSSelectorTool& series = Click(QPoint(RoundLength(bar.center().x()), RoundLength(bar.bottom() - 5)));
  EXPECT_EQ(series.Part.Part, cpSeries);
  EXPECT_EQ(series.Part.ASeries, &Chart.Series(1));
  EXPECT_EQ(series.Part.PointIndex, 2);

  // The mark of a shown point.
  const TSDrawSeries& s0 = Chart.Series(0);
  // A point whose bit is off shows no mark, and there would be nothing to click.
  ASSERT_TRUE(s0.Tag->VisibleMarks.GetBit(3));
  // A mark is outlined by four handles, and the tool's own PointIndex names its point.
  const TSSelectorTool& mark = Click(Chart.GetMarkRect(s0, 3, true, false, false).center());
  EXPECT_EQ(mark.Part.Part, cpSeriesMarks);
  EXPECT_EQ(mark.Part.ASeries, &s0);
  EXPECT_EQ(mark.PointIndex, 3);
  EXPECT_EQ(mark.HandleRects().size(), 4);
  // Runs the event loop briefly, so that a repaint still waiting is drawn with the mark picked.
  QTest::qWait(1);
}

TEST_F(ChartViewTest, ClicksOnLinePointsAndPieSlices) {
  Show(samples::ChartSample::LineStairs);
  const QPointF p = Chart.Series(2).LinePoints[1];
  const TSSelectorTool& pointer = Click(p.toPoint());
  EXPECT_EQ(pointer.Part.Part, cpSeriesPointer);
  EXPECT_EQ(pointer.Part.ASeries, &Chart.Series(2));
  EXPECT_EQ(pointer.Part.PointIndex, 1);
  EXPECT_TRUE(pointer.CanEditFormat());

  // Chart and view are used again for the pies, so the series of the lines must go first.
  Chart.Clear();
  Keys.clear();
  Show(samples::ChartSample::Pies);
  const TSDrawSeries& pie = Chart.Series(2);
  // Slice 0 starts at the top and turns left: a point up and to the left of the centre.
  const QPoint centre = QRectF(pie.CircleRect).center().toPoint();
  // On a circle 160 pixels wide and high this is 20 left and 40 up, about 45 from the centre with
  // a radius of 80: well inside the slice and just left of its starting edge.
  const TSSelectorTool& slice = Click(centre + QPoint(-pie.CircleRect.width() / 8, -pie.CircleRect.height() / 4));
  EXPECT_EQ(slice.Part.Part, cpSeries);
  EXPECT_EQ(slice.Part.ASeries, &pie);
  EXPECT_EQ(slice.Part.PointIndex, 0);
  EXPECT_EQ(slice.HandleRects().size(), 8);
  EXPECT_FALSE(Chart.Selector->ChartEvent(TSChartToolEvent::cteAfterDraw));
}

TEST_F(ChartViewTest, WheelIsUpAndDownAndTabStaysInTheChart) {
  Show(samples::ChartSample::SideBars);
  View.setFocus();
  // One notch of a wheel is 120 in Qt; a negative y turns towards the user and must arrive as
  // Down, with the Shift held during the turn passed on.
  QWheelEvent down(QPointF(50, 50), View.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&View, &down);
  QWheelEvent up(QPointF(50, 50), View.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&View, &up);
  QTest::keyClick(&View, Qt::Key_Tab);
  // Qt reports Shift+Tab as Backtab, but the chart's handler must get it as Tab with Shift.
  QTest::keyClick(&View, Qt::Key_Backtab, Qt::ShiftModifier);
  // Two wheel turns and two keys. The Shift that QTest presses for the Backtab would be a fifth
  // entry if Show's handler didn't drop it.
  ASSERT_EQ(Keys.size(), 4u);
  EXPECT_EQ(Keys[0], std::make_pair(int(Qt::Key_Down), Qt::KeyboardModifiers(Qt::ShiftModifier)));
  EXPECT_EQ(Keys[1], std::make_pair(int(Qt::Key_Up), Qt::KeyboardModifiers(Qt::NoModifier)));
  EXPECT_EQ(Keys[2].first, int(Qt::Key_Tab));
  EXPECT_EQ(Keys[3], std::make_pair(int(Qt::Key_Tab), Qt::KeyboardModifiers(Qt::ShiftModifier)));
  // Tab normally moves the focus to another widget; here it must stay after both directions.
  EXPECT_TRUE(View.hasFocus());
}

}  // namespace
}  // namespace ulmaro::test
