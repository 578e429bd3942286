// Every chart's geometry against its values: for a table of chart settings (each kind in 2D
// and 3D, stacked and 100 %, horizontal, a second value axis, set limits, also inside the
// data, logarithmic and inverted axes, legends on each side with border and shadow, titles
// of several lines, sorted items), the demo's amounts by region laid out at the chart's
// least size and two larger ones, and checked from the control's own geometry: each value
// drawn where its axis puts it and inside the plot, the items in their order each under its
// own label, a plot with room, no text over another or outside the chart, a label for every
// slice of a pie of a twentieth or more, and no callout through a mark's text.
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "chartdemofixture.h"
#include "charts/axis.h"
#include "charts/series.h"
#include "query/column.h"
#include "query/level.h"
#include "support/piemarks.h"
#include "support/textrecorder.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

struct TSGeometryCase {
  const char* Name;
  TSChartKind Kind = TSChartKind::ckVertical;
  bool Show3D = false;
  TSChartSeriesStyle Style = TSChartSeriesStyle::cssBar;
  // The measures charted: the amounts, with the budget on the same axis or the quantities
  // on the second.
  QStringList Measures{u"IMPORTO"_s};
  TSAxisGroupKind Stack = TSAxisGroupKind::agkNone;
  std::optional<double> Minimum, Maximum;  // of the amounts' axis
  bool Logarithmic = false, Inverted = false;
  std::optional<TSLegendAlignment> Legend;  // the chart legend there, with a border and a shadow
  int TitleLines = 0;                       // the title's lines; none without a title
  bool Sorted = false;                      // the regions by their amounts, largest first
};

const QStringList SalesAndBudget{u"IMPORTO"_s, u"IMPORTO_BUDGET"_s};
const QStringList SalesAndPieces{u"IMPORTO"_s, u"QUANTITA"_s};

const TSGeometryCase GeometryCases[] = {
    {.Name = "bars"},
    {.Name = "bars3D", .Show3D = true},
    {.Name = "lines", .Style = TSChartSeriesStyle::cssLine},
    {.Name = "lines3D", .Show3D = true, .Style = TSChartSeriesStyle::cssLine},
    {.Name = "areas", .Style = TSChartSeriesStyle::cssArea},
    {.Name = "areas3D", .Show3D = true, .Style = TSChartSeriesStyle::cssArea},
    {.Name = "points", .Style = TSChartSeriesStyle::cssPoint},
    {.Name = "points3D", .Show3D = true, .Style = TSChartSeriesStyle::cssPoint},
    {.Name = "stacked", .Measures = SalesAndBudget, .Stack = TSAxisGroupKind::agkStack},
    {.Name = "stacked3D", .Show3D = true, .Measures = SalesAndBudget, .Stack = TSAxisGroupKind::agkStack},
    {.Name = "stacked100", .Measures = SalesAndBudget, .Stack = TSAxisGroupKind::agkStack100},
    {.Name = "stackedLines", .Style = TSChartSeriesStyle::cssLine, .Measures = SalesAndBudget,
     .Stack = TSAxisGroupKind::agkStack},
    {.Name = "sideBySide", .Measures = SalesAndBudget},
    {.Name = "horizontal", .Kind = TSChartKind::ckHorizontal},
    {.Name = "horizontal3D", .Kind = TSChartKind::ckHorizontal, .Show3D = true},
    {.Name = "horizontalStacked", .Kind = TSChartKind::ckHorizontal, .Measures = SalesAndBudget,
     .Stack = TSAxisGroupKind::agkStack},
    {.Name = "horizontalSecondAxis", .Kind = TSChartKind::ckHorizontal, .Measures = SalesAndPieces},
    {.Name = "secondAxis", .Measures = SalesAndPieces},
    {.Name = "secondAxisLines", .Style = TSChartSeriesStyle::cssLine, .Measures = SalesAndPieces},
    {.Name = "secondAxis3D", .Show3D = true, .Style = TSChartSeriesStyle::cssLine, .Measures = SalesAndPieces},
    {.Name = "limitsAround", .Minimum = -500000, .Maximum = 5000000},
    {.Name = "maximumInside", .Maximum = 2000000},
    {.Name = "maximumInside3D", .Show3D = true, .Maximum = 2000000},
    {.Name = "maximumInsideLines", .Style = TSChartSeriesStyle::cssLine, .Maximum = 2000000},
    {.Name = "minimumInside", .Style = TSChartSeriesStyle::cssLine, .Minimum = 1000000},
    {.Name = "logarithmic", .Style = TSChartSeriesStyle::cssLine, .Logarithmic = true},
    {.Name = "inverted", .Inverted = true},
    {.Name = "invertedLines", .Style = TSChartSeriesStyle::cssLine, .Inverted = true},
    {.Name = "legendLeft", .Measures = SalesAndBudget, .Legend = TSLegendAlignment::lgaLeft},
    {.Name = "legendTop", .Measures = SalesAndBudget, .Legend = TSLegendAlignment::lgaTop},
    {.Name = "legendRight", .Measures = SalesAndBudget, .Legend = TSLegendAlignment::lgaRight},
    {.Name = "legendBottom", .Measures = SalesAndBudget, .Legend = TSLegendAlignment::lgaBottom},
    {.Name = "titleLines", .TitleLines = 3},
    {.Name = "titleLinesHorizontal", .Kind = TSChartKind::ckHorizontal, .TitleLines = 2},
    {.Name = "sorted", .Sorted = true},
    {.Name = "sortedHorizontal", .Kind = TSChartKind::ckHorizontal, .Sorted = true},
    {.Name = "pie", .Kind = TSChartKind::ckPies, .Style = TSChartSeriesStyle::cssPie},
    {.Name = "pie3D", .Kind = TSChartKind::ckPies, .Show3D = true, .Style = TSChartSeriesStyle::cssPie},
    {.Name = "pies", .Kind = TSChartKind::ckPies, .Style = TSChartSeriesStyle::cssPie, .Measures = SalesAndPieces},
    {.Name = "piesLegendBottom", .Kind = TSChartKind::ckPies, .Style = TSChartSeriesStyle::cssPie,
     .Measures = SalesAndPieces, .Legend = TSLegendAlignment::lgaBottom, .TitleLines = 2},
};

// ---- faults not mended yet ---------------------------------------------------------------
// The cases (by name, and size where only one fails: 0 the least, 1 and 2 the larger) that
// fail through a fault still open; each is skipped with the fault's name, so that the check
// keeps guarding the rest. Remove an entry once its fault is mended.
struct TSKnownFault {
  const char* Case;
  int Size;  // -1: at every size
  const char* Fault;
};
// None is open now; a vector, as a built-in array cannot be empty.
const std::vector<TSKnownFault> OpenFaults = {};

const char* KnownFault(const char* ACase, int ASize) {
  for (const TSKnownFault& f : OpenFaults)
    if (QLatin1String(f.Case) == QLatin1String(ACase) && (f.Size < 0 || f.Size == ASize)) return f.Fault;
  return nullptr;
}

void PrintTo(const TSGeometryCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class ChartGeometry : public TSChartDemoTest, public testing::WithParamInterface<TSGeometryCase> {
 protected:
  // The chart set up for the case and built on the demo's sheet of the amounts, the budget
  // and the quantities by region in 2011.
  TSChart& ChartOfTheCase(TSResponseSheet& ASheet, const TSGeometryCase& ACase) {
    TSChart& chart = ShowAsChart(ASheet, ACase.Kind, [&](TSChart& AChart) {
      TSChartFormat& format = *AChart.ChartFormat;
      format.SetProgramDefaults();
      format.ChartKind = ACase.Kind;
      format.Options.Set(TSChartFormatOption::cfoShow3D, ACase.Show3D);
      format.Options.Set(TSChartFormatOption::cfoShowTitle, ACase.TitleLines > 0);
      if (ACase.TitleLines > 0) {
        QStringList lines;
        for (int i = 1; i <= ACase.TitleLines; ++i) lines << u"Vendite per regione, riga %1"_s.arg(i);
        AChart.AcquireScript(AChart.TitleScripts[Ord(TSChartTitleKind::ctkTitle)])
            ->SetSourceCode(lines.join(u'\n'), 1040);
      }
      if (ACase.Legend) {
        format.Options.Include(TSChartFormatOption::cfoAutomaticLegends);
        format.LegendFormats[Ord(TSLegendKind::lkChart)].Alignment = *ACase.Legend;
        // With the axes' titles, which the legend's frame must leave clear.
        for (TSAxisFormat& axis : format.AxisFormats) axis.Options.Include(TSAxisFormatOption::afoShowTitle);
        TSChartShape& shape = AChart.AcquireChartLook(true)->ChartStyle.LegendStyles[Ord(TSLegendKind::lkChart)].Shape;
        shape.Border.Visible = true;
        shape.Border.Width = 3;
        shape.Shadow.Visible = true;
        shape.Shadow.Size = 8;
      }
    });
    // The measures of the case shown, each in the case's style.
    for (const auto& section : ASheet.DataBand->Sections)
      for (const auto& slice : section->Slices)
        for (const auto& series : slice->Serieses) {
          if (series->Kind != TSSeriesKind::skData) continue;
          TSSeriesOption& option = *AcquireSeriesOption(*series);
          option.SetVisible(option.Value && ACase.Measures.contains(option.Value->GetCode()));
          option.ChartSeriesStyle = ACase.Style;
        }
    Rebuild(ASheet, chart);
    for (TSObject* object : chart.Axes) {
      auto& axis = *static_cast<TSAxis*>(object);
      if (axis.Kind() != TSAxisKind::akPrimary) continue;
      axis.AxisGroup.Kind = ACase.Stack;
      if (ACase.Stack != TSAxisGroupKind::agkNone) axis.AxisGroup.Options.Exclude(TSAxisGroupOption::agoSide);
      TSAxisScale& scale = axis.AxisScale;
      if (ACase.Minimum) {
        scale.Minimum = *ACase.Minimum;
        scale.Options.Include(TSAxisScaleOption::asoCustomMinimum);
      }
      if (ACase.Maximum) {
        scale.Maximum = *ACase.Maximum;
        scale.Options.Include(TSAxisScaleOption::asoCustomMaximum);
      }
      scale.Options.Set(TSAxisScaleOption::asoLogarithmic, ACase.Logarithmic);
      scale.Options.Set(TSAxisScaleOption::asoInverted, ACase.Inverted);
    }
    if (ACase.Sorted) SortRegionsByAmount(ASheet);
    Rebuild(ASheet, chart);
    return chart;
  }

  // The regions' rows by the amounts, largest first, as a click on the column's header sorts.
  static void SortRegionsByAmount(TSResponseSheet& ASheet) {
    TSLevel& level = *ASheet.BottomLevel;
    ASSERT_NE(level.LevelOption, nullptr);
    TSDisplayColumn* amounts = nullptr;
    for (const auto& section : ASheet.DataBand->Sections)
      for (const auto& slice : section->Slices)
        for (const auto& series : slice->Serieses)
          if (series->Kind == TSSeriesKind::skData && series->SeriesOption && series->SeriesOption->Value &&
              series->SeriesOption->Value->GetCode() == u"IMPORTO"_s && !amounts)
            amounts = series->DisplayColumn;
    ASSERT_NE(amounts, nullptr);
    ASSERT_TRUE(amounts->CanSort());
    ASheet.UpdateSort(&level, 0, amounts, TSSortOrder::soDescending, false);
    ASheet.SortLevel(&level, level.Id);
  }

  // The chart laid out on a canvas of ASize, as a view whose chart changes size.
  void LayOut(TSResponseSheet& ASheet, TSChart& AChart, QSize ASize) {
    AChart.ChartLayout->InitAxesLabels();
    AChart.ChartLayout->InitUniformPiesRadius();
    Control.CanvasRect = QRect(QPoint(), ASize);
    Control.ChartUpdateActions = {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                                  TSChartUpdateAction::cuaLegendRect, TSChartUpdateAction::cuaScale};
    Control.BeginUpdate();
    AChart.PrepareTeeChart(Control, ASheet.BottomLevel);
    Control.EndUpdate();
  }
};

// Where a point's value ends and starts on its axis: stacked on the earlier series of its kind
// on the same axis with values of the same sign, in percent of the stack for 100 %.
std::pair<double, double> StackedEnds(const TSTeeChart& C, const TSDrawSeries& ASeries, int AIndex) {
  const double own = ASeries.Values[std::size_t(AIndex)];
  if (ASeries.MultiBar != TSMultiBar::mbStacked && ASeries.MultiBar != TSMultiBar::mbStacked100) return {own, 0};
  double base = 0, total = 0;
  bool before = true;
  for (int i = 0; i < C.SeriesCount(); ++i) {
    const TSDrawSeries& s = C.Series(i);
    if (&s == &ASeries) before = false;
    if (!s.Active || s.Kind != ASeries.Kind || s.IsPrimary != ASeries.IsPrimary || AIndex >= s.Count() ||
        s.IsNull(AIndex))
      continue;
    const double v = s.Values[std::size_t(AIndex)];
    total += std::abs(v);
    if (before && &s != &ASeries && (v >= 0) == (own >= 0)) base += v;
  }
  if (ASeries.MultiBar == TSMultiBar::mbStacked100) {
    if (total <= 0) return {0, 0};
    return {(base + own) / total * 100, base / total * 100};
  }
  return {base + own, base};
}

// Every value drawn where its axis puts it, inside the plot; a bar past its axis' limit ends
// at the plot's edge.
void ExpectValuesWhereTheirAxesPutThem(const TSTeeChart& C) {
  const QRectF plot = QRectF(C.ChartRect()).adjusted(-1, -1, 1, 1);
  for (int i = 0; i < C.SeriesCount(); ++i) {
    const TSDrawSeries& s = C.Series(i);
    if (!s.Active) continue;
    SCOPED_TRACE(s.Title.toStdString());
    const TSDrawAxis& axis = *C.ChartAxes[Ord(s.IsPrimary ? TSAxisKind::akPrimary : TSAxisKind::akSecondary)];
    const TSDrawAxis& items = *C.ChartAxes[Ord(TSAxisKind::akItem)];
    const bool across = s.HorizontalSeries;  // the values run along x
    const double low = std::min(axis.Minimum, axis.Maximum), high = std::max(axis.Minimum, axis.Maximum);
    const auto clamped = [&](double AValue) { return axis.CalcPosValue(std::clamp(AValue, low, high)); };
    int checked = 0;
    for (int k = 0; k < s.Count(); ++k) {
      if (s.IsNull(k) || k >= int(s.PointShown.size()) || !s.PointShown[std::size_t(k)]) continue;
      if (k < items.Minimum || k > items.Maximum) continue;  // on another page
      SCOPED_TRACE(s.Labels[k].toStdString());
      const auto [end, start] = StackedEnds(C, s, k);
      const bool inside = end >= low && end <= high;
      if (s.Kind == TSChartSeriesKind::cskBar) {
        const QRectF r = s.BarRects[std::size_t(k)];
        // The bar's two ends along the value axis.
        const double a = across ? r.left() : r.top(), b = across ? r.right() : r.bottom();
        const double want = clamped(end), from = clamped(start);
        const double near = std::abs(a - want) < std::abs(b - want) ? a : b;
        const double far = near == a ? b : a;
        EXPECT_NEAR(near, want, 1.01) << "the bar of " << end << " ends at " << near;
        EXPECT_NEAR(far, from, 1.01) << "the bar from " << start << " starts at " << far;
        EXPECT_TRUE(plot.contains(r)) << "the bar leaves the plot";
        ++checked;
        continue;
      }
      if (s.Kind == TSChartSeriesKind::cskPie || k >= int(s.LinePoints.size())) continue;
      const QPointF p = s.LinePoints[std::size_t(k)];
      if (!inside) continue;  // drawn clipped to the plot
      EXPECT_NEAR(across ? p.x() : p.y(), axis.CalcPosValue(end), 1.01) << "the point of " << end;
      EXPECT_TRUE(plot.contains(p)) << "the point leaves the plot";
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
}

// The items along their axis in their order, each at its own place, each label drawn over it.
void ExpectItemsInOrderUnderTheirLabels(const TSTeeChart& C, const std::vector<TSRecordedText>& ATexts,
                                        const std::map<QString, TSDemoSums>& ASums, bool ASorted) {
  const TSDrawAxis& items = *C.ChartAxes[Ord(TSAxisKind::akItem)];
  ASSERT_GT(C.SeriesCount(), 0);
  const TSDrawSeries& amounts = C.Series(0);
  ASSERT_EQ(amounts.Count(), int(ASums.size())) << "a point for each region";
  const bool across = !amounts.HorizontalSeries;  // items along x
  const double slot = std::abs(items.CalcPosValue(1) - items.CalcPosValue(0));
  ASSERT_GT(slot, 1);
  for (int k = 0; k < amounts.Count(); ++k) {
    SCOPED_TRACE(amounts.Labels[k].toStdString());
    // The label names the region whose sums the point holds.
    const auto found = ASums.find(amounts.Labels[k]);
    ASSERT_NE(found, ASums.end()) << "the label is a region's name";
    if (!amounts.IsNull(k)) EXPECT_EQ(qRound64(amounts.Values[std::size_t(k)] * 100), found->second.Amount);
    if (k > 0) {
      // Each item one slot on from the one before, from the left or from the top.
      EXPECT_NEAR(items.CalcPosValue(k) - items.CalcPosValue(k - 1), slot, 0.01);
      if (ASorted && !amounts.IsNull(k - 1) && !amounts.IsNull(k)) {
        EXPECT_LE(amounts.Values[std::size_t(k)], amounts.Values[std::size_t(k - 1)]) << "largest first";
      }
    }
    if (k < items.Minimum || k > items.Maximum || k >= items.Items.size() || !items.Items[k].Visible) continue;
    // Its label, where drawn, stands over its slot.
    if (k % std::max(1, C.LabelsStep) != 0) continue;
    const QString text = items.Items[k].Text;
    ASSERT_EQ(text, amounts.Labels[k]);
    const auto drawn = std::find_if(ATexts.begin(), ATexts.end(), [&](const TSRecordedText& AText) {
      const double middle = across ? AText.Rect.center().x() : AText.Rect.center().y();
      return text.startsWith(AText.Text) && std::abs(middle - items.CalcPosValue(k)) < slot / 2 + 1;
    });
    EXPECT_NE(drawn, ATexts.end()) << "no label over the item";
  }
}

// The texts drawn, each inside the canvas and clear of every other.
void ExpectTextsApartInsideTheChart(const TSTeeChart& C, const std::vector<TSRecordedText>& ATexts) {
  ASSERT_FALSE(ATexts.empty());
  const QRectF canvas = QRectF(C.CanvasRect).adjusted(-0.5, -0.5, 0.5, 0.5);
  for (std::size_t i = 0; i < ATexts.size(); ++i) {
    const TSRecordedText& a = ATexts[i];
    EXPECT_TRUE(canvas.contains(a.Rect)) << "\"" << a.Text.toStdString() << "\" leaves the chart";
    for (std::size_t j = i + 1; j < ATexts.size(); ++j) {
      const TSRecordedText& b = ATexts[j];
      // A pixel of the line boxes' spare room may touch.
      const QRectF common = a.Rect.intersected(b.Rect);
      EXPECT_FALSE(common.width() > 1 && common.height() > 1)
          << "\"" << a.Text.toStdString() << "\" covers \"" << b.Text.toStdString() << "\"";
    }
  }
}

// Each value axis' labels drawn where the axis puts their values: beside the axis where it is
// drawn, at the back of a 3D chart for the axes on the right and at the top.
void ExpectValueLabelsAtTheirValues(const TSTeeChart& C, const std::vector<TSRecordedText>& ATexts) {
  for (const TSAxisKind kind : {TSAxisKind::akPrimary, TSAxisKind::akSecondary}) {
    const TSDrawAxis& axis = *C.ChartAxes[Ord(kind)];
    if (!axis.Shown || !axis.LabelsVisible) continue;
    SCOPED_TRACE(EnumName(kind).toStdString());
    const bool back = axis.Side == TSAxisSide::asRight || axis.Side == TSAxisSide::asTop;
    const double shift = !back ? 0 : axis.Horizontal() ? C.Width3D() : -C.Height3D();
    // The labels' box is laid out where the labels stand, at the back wall for a back axis.
    const QRectF beside = QRectF(axis.LabelsRect).adjusted(-2, -20, 2, 20);
    for (const double value : axis.TickValues) {
      const QString text = C.AxisValueText(axis, value);
      const double want = axis.CalcPosValue(value) + shift;
      const auto drawn = std::find_if(ATexts.begin(), ATexts.end(), [&](const TSRecordedText& AText) {
        const double middle = axis.Horizontal() ? AText.Rect.center().x() : AText.Rect.center().y();
        return AText.Text == text && std::abs(middle - want) <= 1.5 && beside.intersects(AText.Rect);
      });
      EXPECT_NE(drawn, ATexts.end()) << "the label " << text.toStdString() << " is not beside its value at " << want;
    }
  }
}

// The chart legend's frame, its border and shadow with it, covers no text but its own items.
void ExpectTheLegendFrameCoversNoText(const TSTeeChart& C, const std::vector<TSRecordedText>& ATexts) {
  if (!C.Legend.Visible || C.Legend.Rect.isEmpty()) return;
  const double pen = C.Legend.Pen.Draws() ? C.Legend.Pen.Width / 2.0 : 0;
  const QRectF frame = QRectF(C.Legend.Rect).adjusted(-pen, -pen, pen + C.Legend.Shadow.Size, pen + C.Legend.Shadow.Size);
  for (const TSRecordedText& text : ATexts) {
    if (QRectF(C.Legend.Rect).contains(text.Rect.center())) continue;  // an item of the legend
    const QRectF common = frame.intersected(text.Rect);
    EXPECT_FALSE(common.width() > 1 && common.height() > 1) << "the legend's frame covers \"" << text.Text.toStdString() << "\"";
  }
}

TEST_P(ChartGeometry, EveryValueLabelAndTextStandsWhereItsChartSays) {
  const TSGeometryCase& c = GetParam();
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s, u"IMPORTO_BUDGET"_s, u"QUANTITA"_s}});
  ASSERT_NE(sheet, nullptr);
  const std::map<QString, TSDemoSums> sums = DatabaseSums(false);
  TSChart& chart = ChartOfTheCase(*sheet, c);
  ASSERT_EQ(Control.SeriesCount(), c.Measures.size());
  // The least size the chart keeps, then a window's and a large one.
  LayOut(*sheet, chart, QSize(640, 400));
  const QSize least(std::max(1, Control.MinWidth()), std::max(1, Control.MinHeight()));
  const QSize sizes[] = {least, QSize(640, 400), QSize(1000, 700)};
  // The least size last: a case skipped there for a fault mended elsewhere is checked at the others.
  for (const int n : {1, 2, 0}) {
    SCOPED_TRACE(testing::Message() << "canvas " << sizes[n].width() << "x" << sizes[n].height());
    if (const char* fault = KnownFault(c.Name, n)) GTEST_SKIP() << fault;
    LayOut(*sheet, chart, sizes[n]);
    TSTextRecorder texts(sizes[n]);
    {
      QPainter painter(&texts);
      Control.Draw(painter, Control.CanvasRect);
    }
    ExpectTextsApartInsideTheChart(Control, texts.Texts);
    ExpectTheLegendFrameCoversNoText(Control, texts.Texts);
    if (c.Kind == TSChartKind::ckPies) {
      ExpectPieMarksInTheirCells(Control, u"Veneto"_s);
      ExpectNoLineThroughAText(texts.Lines, texts.Texts);
      continue;
    }
    // The plot has room: 40 pixels each way at least.
    const QRect plot = Control.ChartRect();
    EXPECT_GE(plot.width(), 40) << "a plot " << plot.width() << " wide";
    EXPECT_GE(plot.height(), 40) << "a plot " << plot.height() << " high";
    ExpectValueLabelsAtTheirValues(Control, texts.Texts);
    ExpectValuesWhereTheirAxesPutThem(Control);
    ExpectItemsInOrderUnderTheirLabels(Control, texts.Texts, sums, c.Sorted);
  }
  sheet->SheetModes.Exclude(TSSheetMode::smChart);
}

// A horizontal chart's value labels, on both value axes, stand flat where flat they have
// their room, as the labels across a vertical chart do: at a window's size and at a large
// one, each label at its value is drawn wider than high.
class HorizontalValueLabels : public ChartGeometry {};

TEST_F(HorizontalValueLabels, StandFlatWhereFlatTheyHaveTheirRoom) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s, u"IMPORTO_BUDGET"_s, u"QUANTITA"_s}});
  ASSERT_NE(sheet, nullptr);
  const TSGeometryCase c{.Name = "horizontalSecondAxis", .Kind = TSChartKind::ckHorizontal, .Measures = SalesAndPieces};
  TSChart& chart = ChartOfTheCase(*sheet, c);
  for (const QSize size : {QSize(640, 400), QSize(1000, 700)}) {
    SCOPED_TRACE(testing::Message() << "canvas " << size.width() << "x" << size.height());
    LayOut(*sheet, chart, size);
    TSTextRecorder texts(size);
    {
      QPainter painter(&texts);
      Control.Draw(painter, Control.CanvasRect);
    }
    int flat = 0;
    for (const TSAxisKind kind : {TSAxisKind::akPrimary, TSAxisKind::akSecondary}) {
      const TSDrawAxis& axis = *Control.ChartAxes[Ord(kind)];
      ASSERT_TRUE(axis.Shown && axis.LabelsVisible && axis.Horizontal()) << EnumName(kind).toStdString();
      EXPECT_EQ(axis.LabelsAngle, 0) << EnumName(kind).toStdString();
      ASSERT_GE(axis.TickValues.size(), 2u);
      for (const double value : axis.TickValues) {
        const QString text = Control.AxisValueText(axis, value);
        const auto drawn = std::find_if(texts.Texts.begin(), texts.Texts.end(), [&](const TSRecordedText& AText) {
          return AText.Text == text && std::abs(AText.Rect.center().x() - axis.DrawnPosValue(value)) <= 1.5;
        });
        ASSERT_NE(drawn, texts.Texts.end()) << text.toStdString();
        // "0" is about as high as wide either way.
        if (text.size() < 3) continue;
        EXPECT_GT(drawn->Rect.width(), drawn->Rect.height()) << text.toStdString() << " stands upright";
        ++flat;
      }
    }
    EXPECT_GT(flat, 0);
    ExpectTextsApartInsideTheChart(Control, texts.Texts);
    ExpectValueLabelsAtTheirValues(Control, texts.Texts);
  }
  sheet->SheetModes.Exclude(TSSheetMode::smChart);
}

INSTANTIATE_TEST_SUITE_P(Settings, ChartGeometry, testing::ValuesIn(GeometryCases),
                         [](const testing::TestParamInfo<TSGeometryCase>& AInfo) {
                           return std::string(AInfo.param.Name);
                         });

}  // namespace
}  // namespace ulmaro::test
