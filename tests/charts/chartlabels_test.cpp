// Labels and marks layout: the step of labels, thinning of overlapping labels and marks,
// precedence of the focused, hot and searched points, hot colours, automatic mark
// colours with their text colour, printing without precedence, focus and hot moves.
#include <gtest/gtest.h>

#include "chartsamples.h"
#include "charts/teechart.h"
#include "formats/seriesoption.h"

namespace ulmaro::test {
namespace {

// A bar chart of many narrow items whose labels and marks overlap their neighbours.
class ChartLabelsTest : public testing::Test {
 protected:
  // Fills one bar series with the values 100, 101 and so on, one label an item, and lays the chart
  // out once. Tests that change a setting afterwards call UpdateLabels, or move the focus, to have
  // the visibility worked out again.
  void Build(int AItems, int AWidth = 400, bool AMarks = false) {
    samples::LoadChartFont();
    Chart.SetChartKind(TSChartKind::ckVertical);
    TSDrawSeries& s = Chart.CreateChartSeries(TSChartSeriesStyle::cssBar, true);
    TSChartSeriesHelper& helper = TSChartSeriesHelper::Create(Chart);
    helper.SeriesOption = &Option;
    // Marks() reads the visible marks through this tag, so the series needs its helper before any
    // layout.
    s.Tag = &helper;
    s.Color = 0x00FFFF;  // yellow
    QStringList labels;
    for (int i = 0; i < AItems; ++i) {
      labels << QStringLiteral("Articolo %1").arg(i);
      s.Add(100 + i);
    }
    s.Marks.Visible = AMarks;
    samples::FillItemLabels(Chart, labels);
    // The layout comes last because it needs the series, labels and marks. The width sets the
    // crowding: 40 items in 400 pixels get at most 10 pixels each, 9 items in 900 at most 100.
    Chart.CalculateBounds(QRect(0, 0, AWidth, 300));
  }
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (const TSAxisItem& item : Chart.BottomAxis.Items) shown.push_back(item.Visible);
    return shown;
  }
  // Copies the bits into a vector, one entry a point, so that a result can be kept while a later
  // layout changes the helper's own bits.
  std::vector<bool> Marks() const {
    std::vector<bool> marks;
    const TSBits& bits = Chart.Series(0).Tag->VisibleMarks;
    for (int i = 0; i < bits.Size(); ++i) marks.push_back(bits.GetBit(i));
    return marks;
  }
  TSTeeChart Chart;
  TSSeriesOption Option;
};

TEST_F(ChartLabelsTest, StepShowsEveryNthLabelThatFits) {
  Build(9, 900);
  // With nine items a step of 3 keeps the labels 0, 3 and 6; the width leaves room for all nine,
  // so the step alone hides the others.
  Chart.LabelsStep = 3;
  Chart.UpdateLabels(false);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, true, false, false, true, false, false}));
  Chart.LabelsStep = 0;  // every label
  Chart.UpdateLabels(false);
  EXPECT_EQ(Shown(), std::vector<bool>(9, true));
}

TEST_F(ChartLabelsTest, OverlappingLabelsAreThinnedButTheFocusedComesFirst) {
  Build(40);
  Chart.UpdateLabels(false);
  const std::vector<bool> shown = Shown();
  EXPECT_TRUE(shown[0]);
  EXPECT_FALSE(shown[1]);  // overlaps label 0
  int count = 0;
  for (bool b : shown) count += b;
  // The two limits rule out both failures of thinning: hiding nearly everything and hiding
  // nothing.
  EXPECT_GT(count, 2);
  EXPECT_LT(count, 40);
  // Every shown label is clear of every other shown one.
  std::vector<QRect> rects;
  for (int i = 0; i < 40; ++i)
    if (shown[i]) rects.push_back(Chart.GetLabelRect(0, i, true, false, true));
  for (size_t a = 0; a < rects.size(); ++a)
    for (size_t b = a + 1; b < rects.size(); ++b) EXPECT_FALSE(rects[a].intersects(rects[b]));

  // Build does not set the point count, and a focus move limits its index to that count, so it is
  // set before the focus moves.
  Chart.PointCount = 40;
  // The focus move works the labels out again by itself. Label 1 now takes its place first, and
  // label 0, which overlaps it, has to give way.
  Chart.UpdateFocusedPoint(0, 1);
  EXPECT_TRUE(Shown()[1]);
  EXPECT_FALSE(Shown()[0]);
}

TEST_F(ChartLabelsTest, HotLabelColourOnlyWhenTheChartCanDrillDown) {
  Build(9, 900);
  Chart.BottomAxis.LabelsFont.Color = 0x111111;
  Chart.HotTextColor = 0x0000FF;
  // The point becomes the current one even without drill-down; only the colour of its label
  // depends on CanDrillDown.
  Chart.UpdateHotPoint(0, 4);
  EXPECT_EQ(Chart.BottomAxis.Items[4].FontColor, 0x111111);
  EXPECT_EQ(Chart.CurrentPointIndex, 4);
  Chart.CanDrillDown = true;
  Chart.UpdateHotPoint(0, 5);
  EXPECT_EQ(Chart.BottomAxis.Items[5].FontColor, 0x0000FF);
  EXPECT_EQ(Chart.BottomAxis.Items[4].FontColor, 0x111111);
  // Minus one for both indexes means no hot point, and the current point falls back to the focused
  // one.
  Chart.UpdateHotPoint(-1, -1);
  EXPECT_EQ(Chart.CurrentPointIndex, Chart.FocusedPointIndex);
}

TEST_F(ChartLabelsTest, MarksThinnedWithPrecedenceExceptWhenPrinting) {
  Build(40, 400, true);
  Chart.UpdateLabels(false);
  std::vector<bool> marks = Marks();
  // The size is asserted first because the lines below index the vector.
  ASSERT_EQ(marks.size(), 40u);
  EXPECT_TRUE(marks[0]);
  EXPECT_FALSE(marks[1]);
  EXPECT_FALSE(Chart.MarksRect().isEmpty());
  Chart.PointCount = 40;
  Chart.UpdateFocusedPoint(0, 1);
  marks = Marks();
  EXPECT_TRUE(marks[1]);
  EXPECT_FALSE(marks[0]);  // gave way to the focused mark
  // Point 1 is still focused here, so the return of mark 0 shows that printing disregards the
  // focus instead of clearing it.
  Chart.States.Include(TSTeeChartState::tcsPrinting);
  Chart.UpdateLabels(false);
  marks = Marks();
  EXPECT_TRUE(marks[0]);  // in series order only
  EXPECT_FALSE(marks[1]);
}

TEST_F(ChartLabelsTest, FocusMovesRepaintOnlyOnChange) {
  Build(5, 900);
  Chart.PointCount = 5;
  int repaints = 0;
  Chart.OnInvalidate = [&] { ++repaints; };
  // Index 7 is past the five points and is cut to 4, the last one. A pie wraps round instead, as
  // the pie tests show.
  Chart.UpdateFocusedPoint(0, 7);
  EXPECT_EQ(Chart.FocusedPointIndex, 4);  // limited to the points
  EXPECT_EQ(repaints, 1);
  // Point 4 already has the focus after the limiting, so nothing changes and no repaint is asked
  // for.
  Chart.UpdateFocusedPoint(0, 4);
  EXPECT_EQ(repaints, 1);
  Chart.UpdateHotPoint(0, 2);
  // The repeated hot point adds no repaint: one from the focus and one from the first hot move
  // make 2.
  Chart.UpdateHotPoint(0, 2);
  EXPECT_EQ(repaints, 2);
}

// Label sizes are kept between layouts: a new text, a new font or a turned axis is
// measured again.
TEST_F(ChartLabelsTest, LabelRectsFollowTextFontAndAngle) {
  Build(3, 600);
  // Asks for the rectangle afresh at every call, so a size kept from before a change would show up
  // as a wrong width.
  const auto width = [&] { return Chart.GetLabelRect(0, 1, false, true, false).width(); };
  const int first = width();
  ASSERT_GT(first, 0);
  Chart.BottomAxis.Items[1].Text = QStringLiteral("Articolo con un nome molto lungo");
  const int longer = width();
  EXPECT_GT(longer, first);
  Chart.BottomAxis.LabelsFont.Height *= 2;
  EXPECT_GT(width(), longer);
  // Going back to the former font height must give the former width, not the one measured for the
  // doubled font.
  Chart.BottomAxis.LabelsFont.Height /= 2;
  EXPECT_EQ(width(), longer);
  const int height = Chart.GetLabelRect(0, 1, false, true, false).height();
  // At 90 degrees the sides of the text's box change places, so the new width equals the height
  // taken just before.
  Chart.BottomAxis.LabelsAngle = 90;
  EXPECT_EQ(width(), height);
}

TEST(ChartMarksColors, TextColourFollowsTheLightnessOfTheMark) {
  struct Case {
    TColor Color;
    TColor Text;
  };
  // Yellow has lightness 227, blue 28; 196 is the first grey with black text.
  for (const Case& c : {Case{0x00FFFF, clBlack}, Case{0xFF0000, 0xFFFFFF}, Case{RGBToColor(196, 196, 196), clBlack},
                        Case{RGBToColor(195, 195, 195), 0xFFFFFF}}) {
    TSDrawMarksItem item;
    TSTeeChart::UpdateMarksItemColors(item, c.Color, 0x123456, true, false, true);
    EXPECT_EQ(item.Color, c.Color);
    // The gradient's end gets the same colour as the mark, so a gradient would not change the
    // lightness the text colour was chosen for.
    EXPECT_EQ(item.GradientEndColor, c.Color);
    EXPECT_EQ(item.FontColor, c.Text) << std::hex << c.Color;
  }
  TSDrawMarksItem item;
  // Without a mark colour there is no lightness to judge, so the text takes the font colour passed
  // in, 0x123456.
  TSTeeChart::UpdateMarksItemColors(item, clNone, 0x123456, true, true, false);
  EXPECT_EQ(item.Color, clNone);
  EXPECT_EQ(item.FontColor, 0x123456);
}

TEST_F(ChartLabelsTest, AutomaticMarkColoursFromTheirPoints) {
  // Build hands this option to the series through its helper, and the mark then takes the yellow
  // of its series, with black text.
  Option.SeriesMarkStyle.Options.Include(TSSeriesMarkStyleOption::smsoAutomaticColor);
  Build(3, 900, true);
  Chart.UpdateLabels(true);
  const TSDrawMarksItem& item = Chart.Series(0).Marks.Items[1];
  EXPECT_EQ(item.Color, 0x00FFFF);
  EXPECT_EQ(item.FontColor, clBlack);
}

class PieSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    samples::BuildSampleChart(Chart, samples::ChartSample::Pies, QStringLiteral("DEFAULT"), QRect(0, 0, 480, 320));
    // Set after the sample is built, so that these colours hold whatever the style brought, and
    // the highlight can be told by exact values.
    Chart.SelectionColor = 0x0000FF;
    Chart.SelectionTextColor = 0xFFFFFF;
  }
  TSTeeChart Chart;
};

TEST_F(PieSearchTest, SearchHighlightsThePointOfEverySeriesAndUndoes) {
  // One index is searched in all series at once, and the marks are recoloured by this call without
  // a new layout.
  Chart.SetSearchPointIndex(2);
  for (int k = 0; k < Chart.SeriesCount(); ++k) {
    const TSDrawMarksItem& item = Chart.Series(k).Marks.Items[2];
    EXPECT_EQ(item.Color, 0x0000FF);
    EXPECT_EQ(item.FontColor, 0xFFFFFF);
    EXPECT_TRUE(item.ClearBrushImage);
    EXPECT_FALSE(item.GradientVisible);
  }
  // After a new layout the searched mark is still visible in each series, as it takes its place
  // before its neighbours.
  Chart.UpdateLabels(false);
  for (int k = 0; k < Chart.SeriesCount(); ++k) EXPECT_TRUE(Chart.Series(k).Tag->VisibleMarks.GetBit(2));
  // Minus one ends the search. The marks return to clNone, which means no colour of their own, not
  // to a colour saved from before.
  Chart.SetSearchPointIndex(-1);
  for (int k = 0; k < Chart.SeriesCount(); ++k) {
    const TSDrawMarksItem& item = Chart.Series(k).Marks.Items[2];
    EXPECT_EQ(item.Color, clNone);
    EXPECT_EQ(item.FontColor, clNone);
    EXPECT_FALSE(item.ClearBrushImage);
  }
}

TEST_F(PieSearchTest, FocusWrapsRoundThePie) {
  // The pie has five points, so one step before the first gives 4 and one past the last gives 0.
  Chart.UpdateFocusedPoint(0, -1);
  EXPECT_EQ(Chart.FocusedPointIndex, 4);
  Chart.UpdateFocusedPoint(0, 5);
  EXPECT_EQ(Chart.FocusedPointIndex, 0);
  Chart.SetSearchPointIndex(3);
  Chart.UpdateFocusedPoint(1, 2);
  EXPECT_EQ(Chart.SearchPointIndex(), -1);  // a focus move ends the search
  EXPECT_EQ(Chart.CurrentChartSeriesIndex, 1);
  // A pie chart without series has nothing to focus.
  TSTeeChart empty;
  empty.SetChartKind(TSChartKind::ckPies);
  // With no series there is no point count to wrap by, so both indexes stay at -1 whatever is
  // asked for.
  empty.UpdateFocusedPoint(0, 3);
  EXPECT_EQ(empty.FocusedChartSeriesIndex, -1);
  EXPECT_EQ(empty.FocusedPointIndex, -1);
}

}  // namespace
}  // namespace ulmaro::test
