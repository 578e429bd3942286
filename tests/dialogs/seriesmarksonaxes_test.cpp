// Series on a chart with axes, set up as a user sets them: the quantities turned into a line
// with its marks from the chart format's series page, the amounts' bars with their marks
// under a maximum set below the data in "Scala...", and two series of one axis stacked from
// a bar's own menu. In 2D and 3D the value axes still span the plot, the bars stand on its
// floor and reach no further than its edge, each mark stands within the plot, clear of the
// chart's title, and the chart after Ok is the one the sheet's settings build. A bar ends at
// its axis' maximum, also in 3D and under a uniform scale; in 3D the right axis stands at the
// back wall, level with its grid, and a stack stands in one depth slot.
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "chartdialogfixture.h"
#include "charts/chartseries.h"
#include "charts/series.h"
#include "dialogs/axisforms.h"
#include "dialogs/chartformatforms.h"
#include "designer/querypopupmenus.h"
#include "dialogs/seriesformatforms.h"
#include "formats/seriesoption.h"
#include "foundation/color.h"
#include "gui/frame.h"
#include "gui/menus.h"
#include "gui/numberedit.h"
#include "gui/virtualtree.h"
#include "query/band.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

class SeriesMarksOnAxes : public TSChartDialogFixture {
 protected:
  SeriesMarksOnAxes() = default;
  explicit SeriesMarksOnAxes(const QStringList& AQuantities) : TSChartDialogFixture(AQuantities) {}
  // The data series of a measure, shown.
  TSSeries& DataSeries(const QString& ACode) {
    for (const auto& band : F.Sheet().Bands)
      for (const auto& section : band->Sections)
        for (const auto& slice : section->Slices)
          if (slice->Value && slice->Value->GetCode() == ACode)
            for (const auto& series : slice->Serieses)
              if (series->Kind == TSSeriesKind::skData) {
                if (!series->GetVisible()) F.Frame->ToggleSeriesVisibility(series.get());
                return *series;
              }
    throw std::logic_error("no series of " + ACode.toStdString());
  }
  // Grafico → Formato..., Serie: the series selected, "Formato...", its dialog scripted.
  void FormatFromTheChartFormat(TSSeries& ASeries, std::function<void(TfrmAxisSeriesFormat&)> AScript,
                                bool AShow3D = false) {
    Scripts.On<TfrmAxisSeriesFormat>(std::move(AScript));
    Scripts.On<TfrmChartFormat>([&](TfrmChartFormat& AForm) {
      TSVirtualTree& list = *AForm.vtvSerieses;
      for (int i = 0; i < list.RootNode()->ChildCount(); ++i)
        if (list.RootNode()->Child(i)->DataObject<TSSeries>() == &ASeries)
          list.SetSelected(list.RootNode()->Child(i), true);
      ASSERT_TRUE(AForm.pbSeriesFormat->isEnabled());
      AForm.pbSeriesFormat->click();
      if (AShow3D != AForm.frameChartFormat->cbShow3D->isChecked()) AForm.frameChartFormat->cbShow3D->click();
      AForm.pbOk->click();
    });
    F.Frame->OpenChartFormatForm();
    ASSERT_TRUE(Scripts.Opened.contains(u"TfrmAxisSeriesFormat"_s));
  }
  // "Scala..." of the amounts' axis: minimum 0 (automatic without AMinimum) and the maximum
  // given, closed with Ok; with AApplied, "Applica" first, and the maximum drawn then.
  void SetScale(double AMaximum, bool AMinimum = true, double* AApplied = nullptr) {
    Scripts.On<TfrmAxisScale>([=, this](TfrmAxisScale& AForm) {
      if (AMinimum) {
        AForm.rbCustomMinimum->click();
        AForm.txtMinimum->SetValue(0);
      }
      AForm.rbCustomMaximum->click();
      AForm.txtMaximum->SetValue(AMaximum);
      if (AApplied) {
        AForm.pbApply->click();
        Painted();
        *AApplied = Control().LeftAxis.Maximum;
      }
      AForm.pbOk->click();
    });
    F.Frame->OpenAxisForm(AxisOfKind(TSAxisKind::akPrimary), u"TfrmAxisScale"_s);
    ASSERT_TRUE(Scripts.Opened.contains(u"TfrmAxisScale"_s));
  }
  // The chart as the window paints it.
  QImage Painted() {
    QCoreApplication::processEvents();
    return F.Frame->TeeChart->grab().toImage();
  }
  static std::string Text(const QRect& ARect) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(ARect.left()).arg(ARect.top()).arg(ARect.width()).arg(ARect.height()).toStdString();
  }
  // The plot: the chart rectangle with its 3D depth.
  QRect Plot() { return Control().ChartRect().united(Control().GetBackWallRect()); }

  // What the user must see on the painted chart AImage.
  void ExpectAxesMarksAndBarsInThePlot(const QImage& AImage) {
    const TSTeeChart& C = Control();
    const QRect chartRect = C.ChartRect(), plot = Plot();
    const int floor = chartRect.bottom() + 1;
    for (const TSDrawAxis* axis : {&C.LeftAxis, &C.RightAxis}) {
      if (!axis->Shown) continue;
      SCOPED_TRACE(axis == &C.LeftAxis ? "left axis" : "right axis");
      // Upright, the minimum on the floor, the maximum within the plot.
      EXPECT_NEAR(axis->CalcPosValue(axis->Minimum), floor - (axis->Minimum < 0 ? axis->MinimumOffset : 0), 0.5);
      EXPECT_LT(axis->CalcPosValue(axis->Maximum), axis->CalcPosValue(axis->Minimum));
      EXPECT_GE(axis->CalcPosValue(axis->Maximum), chartRect.top());
      EXPECT_GE(axis->TickValues.size(), 3u);
      for (double v : axis->TickValues) {
        EXPECT_GE(axis->CalcPosValue(v), chartRect.top() - 0.5) << v;
        EXPECT_LE(axis->CalcPosValue(v), floor + 0.5) << v;
      }
    }
    for (int k = 0; k < C.SeriesCount(); ++k) {
      const TSDrawSeries& s = C.Series(k);
      if (!s.Active) continue;
      SCOPED_TRACE(s.Title.toStdString());
      int peak = -1;
      for (int i = 0; i < s.Count(); ++i) {
        if (s.IsNull(i) || !s.PointShown[std::size_t(i)]) continue;
        if (peak < 0 || s.Values[std::size_t(i)] > s.Values[std::size_t(peak)]) peak = i;
        // Bars of a stack stand on each other, the first of them on the floor.
        const bool stacked = s.MultiBar == TSMultiBar::mbStacked || s.MultiBar == TSMultiBar::mbStacked100;
        const TSDrawAxis& axis = s.IsPrimary ? C.LeftAxis : C.RightAxis;
        if (s.Kind == TSChartSeriesKind::cskBar && axis.Minimum >= 0 && !stacked) {
          EXPECT_NEAR(s.BarRects[std::size_t(i)].bottom(), floor, 0.5) << "bar " << i << " stands on the floor";
        }
        if (!s.Marks.Visible) continue;
        const QRect mark = s.Marks.Position(i);
        ASSERT_FALSE(mark.isEmpty()) << s.Labels[i].toStdString();
        EXPECT_TRUE(plot.contains(mark)) << s.Labels[i].toStdString() << " " << Text(mark) << " not in " << Text(plot);
        for (const TSDrawTitle& title : C.Titles) EXPECT_FALSE(title.ShapeBounds.intersects(mark));
      }
      // The highest point's mark is drawn.
      if (s.Marks.Visible && peak >= 0 && s.Tag) {
        EXPECT_TRUE(s.Tag->VisibleMarks.GetBit(peak)) << s.Labels[peak].toStdString();
      }
      // No bar is painted beyond the plot: over the title and the band above it, or over
      // the item labels below it; nor beyond its axis' maximum, in 3D neither on the back
      // wall over the series behind.
      if (s.Kind != TSChartSeriesKind::cskBar) continue;
      const TSDrawAxis& axis = s.IsPrimary ? C.LeftAxis : C.RightAxis;
      const double top = axis.CalcPosValue(axis.Maximum);
      for (int i = 0; i < s.Count(); ++i)
        if (s.PointShown[std::size_t(i)]) {
          EXPECT_GE(s.BarRects[std::size_t(i)].top(), top - 0.5) << "bar " << s.Labels[i].toStdString();
        }
      const QRgb bar = ColorToQColor(ColorToRGB(s.ValueColor(0))).rgb();
      // A bar's fill: a block of three by three pixels of its colour (a text's stroke in a
      // like colour is thinner).
      const auto filled = [&](int AX, int AY) {
        for (int y = AY; y < AY + 3; ++y)
          for (int x = AX; x < AX + 3; ++x)
            if (x >= AImage.width() || y >= AImage.height() || AImage.pixel(x, y) != bar) return false;
        return true;
      };
      int outside = 0;
      QPoint first;
      for (int y = 0; y < AImage.height(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
          if ((y + 2 < plot.top() || y + 2 < top - 0.5 || y > floor) && !C.Legend.Rect.intersects(QRect(x, y, 3, 3)) &&
              filled(x, y))
            if (outside++ == 0) first = QPoint(x, y);
      EXPECT_EQ(outside, 0) << "bars filled beyond the plot, first at " << first.x() << "," << first.y();
    }
  }
};

// The quantities as a line with marks beside the amounts' bars, in 2D and in 3D.
TEST_F(SeriesMarksOnAxes, ALineWithMarksKeepsTheAxesOnThePlot) {
  TSSeries& amounts = DataSeries(u"IMPORTO"_s);
  TSSeries& quantities = DataSeries(u"QUANTITA"_s);
  Chart().UpdateChartSerieses(Control());
  PrepareWholeChart();
  ASSERT_NE(amounts.SeriesOption, nullptr);
  for (const bool show3D : {false, true}) {
    SCOPED_TRACE(show3D ? "3D" : "2D");
    FormatFromTheChartFormat(
        quantities,
        [](TfrmAxisSeriesFormat& AForm) {
          TSAxisSeriesFormatFrame& frame = *AForm.frameSeriesFormat;
          const int line = frame.cmbChartSeriesStyle->findData(Ord(TSChartSeriesStyle::cssLine));
          ASSERT_GE(line, 0);
          frame.cmbChartSeriesStyle->setCurrentIndex(line);
          Q_EMIT frame.cmbChartSeriesStyle->activated(line);
          if (!frame.cbShowMarks->isChecked()) frame.cbShowMarks->click();
          AForm.pbOk->click();
        },
        show3D);
    if (HasFatalFailure()) return;
    const QImage image = Painted();
    ASSERT_EQ(Control().View3DOptions.View3D, show3D);
    ASSERT_TRUE(Control().RightAxis.Shown);
    ExpectAxesMarksAndBarsInThePlot(image);
  }
}

// The amounts' bars with marks under a maximum set below the data, then one above most of
// it: the axis stays upright on the plot and the bars end at the plot's edge.
TEST_F(SeriesMarksOnAxes, BarsWithMarksUnderASetMaximumStayInThePlot) {
  TSSeries& amounts = DataSeries(u"IMPORTO"_s);
  Chart().UpdateChartSerieses(Control());
  PrepareWholeChart();
  for (const bool show3D : {false, true}) {
    FormatFromTheChartFormat(
        amounts,
        [](TfrmAxisSeriesFormat& AForm) {
          if (!AForm.frameSeriesFormat->cbShowMarks->isChecked()) AForm.frameSeriesFormat->cbShowMarks->click();
          AForm.pbOk->click();
        },
        show3D);
    if (HasFatalFailure()) return;
    double highest = 0;
    for (int k = 0; k < Control().SeriesCount(); ++k)
      if (Control().Series(k).IsPrimary)
        for (double v : Control().Series(k).Values) highest = std::max(highest, v);
    ASSERT_GT(highest, 1000);
    for (const double maximum : {70.0, highest * 0.6}) {
      SCOPED_TRACE(testing::Message() << (show3D ? "3D" : "2D") << ", maximum " << maximum);
      SetScale(maximum);
      const QImage image = Painted();
      ASSERT_DOUBLE_EQ(Control().LeftAxis.Maximum, maximum);
      ExpectAxesMarksAndBarsInThePlot(image);
    }
  }
}

// With "Scala uniforme" on, a maximum set alone in "Scala..." is the one drawn, after Ok
// and after "Applica" alike, and the amounts' bars end at it.
TEST_F(SeriesMarksOnAxes, AMaximumSetUnderAUniformScaleIsTheOneDrawn) {
  DataSeries(u"IMPORTO"_s);
  Chart().UpdateChartSerieses(Control());
  PrepareWholeChart();
  ASSERT_TRUE(Chart().ChartLayout->Options.Contains(TSChartLayoutOption::cloUniformAxisScale));
  ASSERT_FALSE(Chart().ChartLayout->ChartLayoutBuffers.empty()) << "the uniform scale has its buffers";
  double highest = 0;
  for (int k = 0; k < Control().SeriesCount(); ++k)
    if (Control().Series(k).IsPrimary)
      for (double v : Control().Series(k).Values) highest = std::max(highest, v);
  ASSERT_GT(highest, 1000);
  Painted();
  ASSERT_GE(Control().LeftAxis.Maximum, highest) << "the automatic maximum reaches the data";
  for (const bool apply : {false, true}) {
    const double maximum = std::round(highest * (apply ? 0.5 : 0.6));
    SCOPED_TRACE(testing::Message() << (apply ? "Applica" : "Ok") << ", maximum " << maximum);
    double applied = 0;
    SetScale(maximum, false, apply ? &applied : nullptr);
    if (apply) {
      EXPECT_DOUBLE_EQ(applied, maximum) << "drawn after Applica";
    }
    const QImage image = Painted();
    EXPECT_DOUBLE_EQ(Control().LeftAxis.Maximum, maximum);
    ExpectAxesMarksAndBarsInThePlot(image);
  }
}

// "Visualizza 3D" with the quantities on the right axis: the axis stands at the back wall,
// its line from the back wall's top down to the floor's back corner and each of its ticks
// where the back wall's grid line of its value runs, not at the front's heights.
TEST_F(SeriesMarksOnAxes, TheRightAxisStandsAtTheBackWallIn3D) {
  DataSeries(u"IMPORTO"_s);
  DataSeries(u"QUANTITA"_s);
  Chart().UpdateChartSerieses(Control());
  PrepareWholeChart();
  F.Frame->ToggleChartFormatOption(TSChartFormatOption::cfoShow3D);
  Painted();
  TSTeeChart& C = Control();
  ASSERT_TRUE(C.View3DOptions.View3D);
  ASSERT_TRUE(C.RightAxis.Shown);
  ASSERT_GT(C.Height3D(), 3);
  // The right axis in a colour nothing else has.
  const TColor red = 0x0000FF;
  C.RightAxis.AxisPen.Color = C.RightAxis.TicksPen.Color = red;
  const QImage image = Render();
  const auto isRed = [&](int AX, int AY) {
    const QColor c = image.pixelColor(AX, AY);
    return c.red() - std::max(c.green(), c.blue()) > 60;
  };
  const QRect back = C.GetBackWallRect();
  const TSDrawAxis& axis = C.RightAxis;
  int lineTop = -1, lineBottom = -1;
  for (int y = 0; y < image.height(); ++y)
    if (isRed(axis.PosAxis, y)) {
      if (lineTop < 0) lineTop = y;
      lineBottom = y;
    }
  ASSERT_GE(lineTop, 0) << "the axis line is drawn";
  EXPECT_NEAR(lineTop, back.top(), 1);
  EXPECT_NEAR(lineBottom, back.bottom() + 1, 1) << "the line ends at the floor's back corner";
  // The ticks: red rows beside the line, outwards.
  std::vector<int> ticks;
  const int x = axis.PosAxis + axis.AxisPen.Width + 1;
  for (int y = 0; y < image.height(); ++y)
    if (isRed(x, y) && (ticks.empty() || y > ticks.back() + 2)) ticks.push_back(y);
  ASSERT_FALSE(axis.TickValues.empty());
  ASSERT_EQ(ticks.size(), axis.TickValues.size());
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    // The value's grid line on the back wall: its front height raised by the depth.
    const double v = axis.TickValues[axis.TickValues.size() - 1 - i];
    EXPECT_NEAR(ticks[i], axis.CalcPosValue(v) - C.Height3D(), 1.5) << v;
  }
  EXPECT_EQ(axis.LabelsRect.top(), back.top());
  EXPECT_EQ(axis.LabelsRect.bottom(), back.bottom());
}

// The view around the frame, in edit mode, where a chart part's menu offers its dialogs.
class TSStackingViewFrame : public TSViewFrame {
 public:
  TSStackingViewFrame() : TSViewFrame(nullptr) {}
  void UpdateContent() override {}
};

// The amounts sold and budgeted in euro on the left axis, the gap from the budget on the
// right; their stacking chosen from a bar's own menu.
class StackingFromASeriesFormat : public SeriesMarksOnAxes {
 protected:
  StackingFromASeriesFormat() : SeriesMarksOnAxes({u"IMPORTO"_s, u"IMPORTO_BUDGET"_s, u"SCOSTAMENTO"_s}) {}
  void SetUp() override {
    SeriesMarksOnAxes::SetUp();
    if (HasFatalFailure()) return;
    F.Frame->ViewFrame = &View;
    View.SetEditMode(true);
  }
  void TearDown() override {
    Menus().ShowMenu = nullptr;
    FreeQueryPopupMenus();
    if (F.Frame) F.Frame->ViewFrame = nullptr;
    SeriesMarksOnAxes::TearDown();
  }
  TSStackingViewFrame View;
  // A right click on the series' tallest bar, "Formato...", AChoice clicked, Ok.
  void StackFromTheBarsMenu(TSSeries& ASeries, QRadioButton* TSAxisSeriesFormatFrame::*AChoice) {
    Painted();
    const TSDrawSeries* bars = GetChartSeries(ASeries, Control(), 0);
    ASSERT_NE(bars, nullptr);
    int tallest = -1;
    for (int i = 0; i < bars->Count(); ++i)
      if (bars->PointShown[std::size_t(i)] &&
          (tallest < 0 || bars->BarRects[std::size_t(i)].height() > bars->BarRects[std::size_t(tallest)].height()))
        tallest = i;
    ASSERT_GE(tallest, 0);
    const QPoint at = bars->BarRects[std::size_t(tallest)].center().toPoint();
    QMenu* shown = nullptr;
    Menus().ShowMenu = [&shown](QMenu* AMenu, const QPoint&) { shown = AMenu; };
    F.Frame->TeeChartMouseDown(Qt::RightButton, {}, false, at.x(), at.y());
    TfrmQueryPopupMenus& menus = QueryPopupMenus();
    ASSERT_EQ(shown, menus.pmSeries);
    Scripts.On<TfrmAxisSeriesFormat>([AChoice](TfrmAxisSeriesFormat& AForm) {
      (AForm.frameSeriesFormat->*AChoice)->click();
      AForm.pbOk->click();
    });
    menus.mniChartPartFormat->trigger();
    ASSERT_TRUE(Scripts.Opened.contains(u"TfrmAxisSeriesFormat"_s));
  }
  // Every bar of the chart as laid out.
  std::vector<std::vector<QRectF>> Bars() {
    std::vector<std::vector<QRectF>> bars;
    for (int k = 0; k < Control().SeriesCount(); ++k) bars.push_back(Control().Series(k).BarRects);
    return bars;
  }
  // The two euro series stack in one place of each item, beside the gap's bar; the chart
  // built again from what the sheet holds, as a reopened query builds it, is the same.
  void ExpectStackedBesideTheGap(TSSeries& ASold, TSSeries& ABudget, TSSeries& AGap, bool APercent) {
    const QImage image = Painted();
    const TSDrawSeries& sold = *GetChartSeries(ASold, Control(), 0);
    const TSDrawSeries& budget = *GetChartSeries(ABudget, Control(), 0);
    const TSDrawSeries& gap = *GetChartSeries(AGap, Control(), 0);
    const TSMultiBar kind = APercent ? TSMultiBar::mbStacked100 : TSMultiBar::mbStacked;
    EXPECT_EQ(sold.MultiBar, kind);
    EXPECT_EQ(budget.MultiBar, kind);
    const TSDrawAxis& left = Control().LeftAxis;
    for (int i = 0; i < sold.Count(); ++i) {
      if (!sold.PointShown[std::size_t(i)] || !budget.PointShown[std::size_t(i)]) continue;
      SCOPED_TRACE(sold.Labels[i].toStdString());
      const QRectF s = sold.BarRects[std::size_t(i)], b = budget.BarRects[std::size_t(i)];
      EXPECT_NEAR(s.left(), b.left(), 0.5);
      EXPECT_NEAR(s.width(), b.width(), 0.5);
      EXPECT_NEAR(b.bottom(), s.top(), 0.5) << "the budget stands on the sales";
      if (APercent) {
        EXPECT_NEAR(b.top(), left.CalcPosValue(100), 0.5);
      }
      if (gap.PointShown[std::size_t(i)]) {
        const QRectF g = gap.BarRects[std::size_t(i)];
        EXPECT_TRUE(g.left() >= s.right() - 0.5 || g.right() <= s.left() + 0.5)
            << "the gap's bar beside the stack: " << Text(g.toRect()) << " " << Text(s.toRect());
      }
    }
    ExpectAxesMarksAndBarsInThePlot(image);
    const auto shown = Bars();
    Chart().UpdateChartSerieses(Control());
    PrepareWholeChart();
    Painted();
    const auto rebuilt = Bars();
    ASSERT_EQ(shown.size(), rebuilt.size());
    for (std::size_t k = 0; k < shown.size(); ++k) {
      ASSERT_EQ(shown[k].size(), rebuilt[k].size());
      for (std::size_t i = 0; i < shown[k].size(); ++i) {
        EXPECT_NEAR(shown[k][i].left(), rebuilt[k][i].left(), 0.5) << k << " " << i;
        EXPECT_NEAR(shown[k][i].top(), rebuilt[k][i].top(), 0.5) << k << " " << i;
        EXPECT_NEAR(shown[k][i].width(), rebuilt[k][i].width(), 0.5) << k << " " << i;
        EXPECT_NEAR(shown[k][i].height(), rebuilt[k][i].height(), 0.5) << k << " " << i;
      }
    }
  }
};

TEST_F(StackingFromASeriesFormat, EverySeriesOfTheAxisStacksAtOnce) {
  TSSeries& sold = DataSeries(u"IMPORTO"_s);
  TSSeries& budget = DataSeries(u"IMPORTO_BUDGET"_s);
  TSSeries& gap = DataSeries(u"SCOSTAMENTO"_s);
  Chart().UpdateChartSerieses(Control());
  PrepareWholeChart();
  ASSERT_EQ(SeriesAxis(sold), SeriesAxis(budget));
  ASSERT_NE(SeriesAxis(sold), SeriesAxis(gap));
  {
    SCOPED_TRACE("In pila, from the budget's bar");
    StackFromTheBarsMenu(budget, &TSAxisSeriesFormatFrame::rbStack);
    if (HasFatalFailure()) return;
    ExpectStackedBesideTheGap(sold, budget, gap, false);
  }
  {
    SCOPED_TRACE("In pila 100%, from the sales' bar");
    StackFromTheBarsMenu(sold, &TSAxisSeriesFormatFrame::rbStack100);
    if (HasFatalFailure()) return;
    ExpectStackedBesideTheGap(sold, budget, gap, true);
  }
}

// "In pila" in 3D: the sales and the budget stand in one depth slot, the budget's segment on
// the sales' one.
TEST_F(StackingFromASeriesFormat, AStackStandsInOneDepthSlotIn3D) {
  TSSeries& sold = DataSeries(u"IMPORTO"_s);
  TSSeries& budget = DataSeries(u"IMPORTO_BUDGET"_s);
  DataSeries(u"SCOSTAMENTO"_s);
  Chart().UpdateChartSerieses(Control());
  PrepareWholeChart();
  StackFromTheBarsMenu(budget, &TSAxisSeriesFormatFrame::rbStack);
  if (HasFatalFailure()) return;
  F.Frame->ToggleChartFormatOption(TSChartFormatOption::cfoShow3D);
  Painted();
  ASSERT_TRUE(Control().View3DOptions.View3D);
  const TSDrawSeries& s = *GetChartSeries(sold, Control(), 0);
  const TSDrawSeries& b = *GetChartSeries(budget, Control(), 0);
  ASSERT_EQ(b.MultiBar, TSMultiBar::mbStacked);
  EXPECT_EQ(Control().SeriesDepthSlot(s), Control().SeriesDepthSlot(b));
  ASSERT_NE(Control().SeriesDepthSlot(s).first, Control().SeriesDepthSlot(s).second);
  for (int i = 0; i < s.Count(); ++i)
    if (s.PointShown[std::size_t(i)] && b.PointShown[std::size_t(i)] && s.Values[std::size_t(i)] > 0 &&
        b.Values[std::size_t(i)] > 0) {
      EXPECT_NEAR(b.BarRects[std::size_t(i)].bottom(), s.BarRects[std::size_t(i)].top(), 0.5) << s.Labels[i].toStdString();
    }
  ExpectAxesMarksAndBarsInThePlot(Painted());
}

}  // namespace
}  // namespace ulmaro::test
