// Sample charts in a built-in chart style, as the chart model would set them up: the
// style applied to panel, titles, axes, walls, series and marks, series with data, item
// labels and helpers. Shared by the tests, the gallery and the benchmark.
#pragma once

#include <QFontDatabase>

#include <cmath>

#include "charts/chartapply.h"
#include "charts/teechart.h"
#include "formats/builtinstyles.h"
#include "formats/chartstyle.h"

namespace ulmaro::samples {

// Fills a caller's chart control with one of several ready-made samples, drawn in a built-in style
// picked by its code. BuildSampleChart drives the rest: it clears the control, sets kind and 3D
// view, applies the style to the fixed parts, adds the series, then either lays out pie cells or
// labels the item axis. Bounds and labels are computed last, from the finished setup. Each series
// carries a helper in its Tag, which the pie layout later reads, so series must exist before the
// pies are arranged.
enum class ChartSample { SideBars, StackedBars, HorizontalBars100, LineStairs, Areas, Points, Pies, Bars3D, Pie3D };

// The ordinal indexes the table, so names must keep the order of the enumerators, and a new sample
// needs its name here too.
inline const char* ChartSampleName(ChartSample ASample) {
  static const char* names[] = {"side-bars", "stacked-bars", "horizontal-bars-100", "line-stairs", "areas",
                                "points",    "pies",         "bars-3d",             "pie-3d"};
  return names[static_cast<int>(ASample)];
}

// DejaVu Sans by path, so that every machine draws the same letters.
inline void LoadChartFont() {
  // A function-local static registers the font on the first call only; later calls cost nothing.
  static const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  (void)id;
}

// The style's looks applied to the chart's fixed parts, at the chart's resolution.
inline void ApplyChartStyle(TSTeeChart& AChart, TSChartStyle& AStyle) {
  const double res = AChart.Resolution();
  // AddSampleSeries passes the same number for the marks; change both together.
  const qint8 adjustment = 3;
  AChart.ColorPalette = AStyle.ColorPalette.Colors;
  Apply(AStyle.ChartPanelStyle, AChart.Panel, res);
  for (TSChartTitleKind kind : EnumValues<TSChartTitleKind>())
    Apply(AStyle.ChartTitleStyles[Ord(kind)], AChart.GetChartTitle(kind), res, adjustment);
  // Style entries, axes and grid band tools share one index, the ordinal of the axis kind. Charts
  // without axes skip the whole loop.
  if (AChart.HasAxes())
    for (TSAxisKind kind : EnumValues<TSAxisKind>()) {
      Apply(AStyle.AxisStyles[Ord(kind)], *AChart.ChartAxes[Ord(kind)], &AChart.GridBandTools[Ord(kind)], res, adjustment);
      Apply(AStyle.AxisHeaderStyles[Ord(kind)], *AChart.ChartAxes[Ord(kind)], res, adjustment);
    }
  Apply(AStyle.WallStyles[Ord(TSWallKind::wkBack)], AChart.BackWall, res);
  Apply(AStyle.WallStyles[Ord(TSWallKind::wkLeft)], AChart.LeftWall, res);
  Apply(AStyle.WallStyles[Ord(TSWallKind::wkBottom)], AChart.BottomWall, res);
  AChart.HotTextColor = AStyle.Colors[Ord(TSChartStyleColor::cscHotText)];
  AChart.SelectionColor = AStyle.Colors[Ord(TSChartStyleColor::cscSelection)];
  AChart.SelectionTextColor = AStyle.Colors[Ord(TSChartStyleColor::cscSelectionText)];
}

inline TSDrawSeries& AddSampleSeries(TSTeeChart& AChart, TSChartStyle& AStyle, TSChartSeriesStyle ASeriesStyle,
                                     bool APrimary, const QString& ATitle, const std::vector<double>& AValues,
                                     const QStringList& ALabels) {
  const double res = AChart.Resolution();
  TSDrawSeries& s = AChart.CreateChartSeries(ASeriesStyle, APrimary);
  TSChartSeriesHelper& helper = TSChartSeriesHelper::Create(AChart);
  // The count already includes the series just created, so the first gets 0, the second 1, and so
  // on.
  helper.ColorIndex = AChart.SeriesCount() - 1;
  // ArrangeSamplePies dereferences the Tag unchecked, so no series may go without a helper.
  s.Tag = &helper;
  s.Title = ATitle;
  for (size_t i = 0; i < AValues.size(); ++i) {
    // NaN marks a missing value and becomes a null point under its own label. With fewer labels
    // than values, QStringList::value yields an empty string instead of failing.
    if (std::isnan(AValues[i]))
      s.AddNull(ALabels.value(static_cast<int>(i)));
    else
      s.Add(AValues[i], ALabels.value(static_cast<int>(i)));
  }
  // The look comes from the series kind, while point colouring and marks below are looked up by
  // the broader family.
  const TSSeriesStyle& style = AStyle.SeriesStyles[Ord(ChartSeriesStyleToKind(ASeriesStyle))];
  s.Color = helper.GetPaletteColor(AChart);
  Apply(style.Background, s.Brush, res);
  Apply(style.BorderPen, s.BorderPen, res, true);
  Apply(style.LinePen, s.LinePen, res, true);
  // Must follow the Apply of the line pen: the line takes the series' palette colour, whatever the
  // style gave, and is at least 2 wide (1 becomes 2, 3 stays 3).
  s.LinePen.Color = s.Color;
  s.LinePen.Width = std::max(2, s.LinePen.Width);
  Apply(style.Pointer, s.Pointer, res, true);
  s.BarWidthPercent = style.BarWidthPercent;
  s.DepthPercent = style.BarDepthPercent;
  s.BarStyle = style.BarSeriesStyle;
  s.ColorEachPoint = style.ColorEachPoint[Ord(ChartSeriesStyleToFamily(ASeriesStyle))];
  Apply(AStyle.SeriesMarkStyles[Ord(ChartSeriesStyleToFamily(ASeriesStyle))], s.Marks, res, 3);
  return s;
}

inline void FillItemLabels(TSTeeChart& AChart, const QStringList& ALabels) {
  TSDrawAxis& item = *AChart.ChartAxes[Ord(TSAxisKind::akItem)];
  item.Items.clear();
  for (int i = 0; i < ALabels.size(); ++i) item.Items.append({static_cast<double>(i), ALabels[i]});
  AChart.PointCount = static_cast<int>(ALabels.size());
  // A page as long as the point count shows all items at once.
  AChart.ChartPageSize = static_cast<int>(ALabels.size());
  // Items sit at 0, 1, 2 and so on; half a unit at either end gives the outer ones full room. Five
  // labels span -0.5 to 4.5.
  item.SetMinMax(-0.5, ALabels.size() - 0.5);
  for (TSAxisKind kind : {TSAxisKind::akPrimary, TSAxisKind::akSecondary}) AChart.ChartAxes[Ord(kind)]->Automatic = true;
}

// Lays the pies out in cells of a page, as the chart model does.
inline void ArrangeSamplePies(TSTeeChart& AChart, const QRect& ACanvasRect, int AColumns) {
  // No more columns than series, yet at least one, so the divisions below hold even for an empty
  // chart.
  const int columns = std::max(1, std::min(AColumns, AChart.SeriesCount()));
  // Rounds up: three series in three columns need one row, four need two.
  const int rows = (AChart.SeriesCount() + columns - 1) / columns;
  AChart.PiesPageSize = QSize(columns, rows);
  const QRect pies = AChart.GetPiesRect(ACanvasRect);
  const int w = pies.width() / columns, h = pies.height() / std::max(1, rows);
  for (int i = 0; i < AChart.SeriesCount(); ++i) {
    TSChartSeriesHelper& helper = *AChart.Series(i).Tag;
    // Cells fill row by row: with three columns, index 4 lands in column 1, row 1. The inset of 8
    // keeps neighbouring pies apart.
    helper.ChartRect = QRect(pies.left() + (i % columns) * w, pies.top() + (i / columns) * h, w, h).adjusted(8, 8, -8, -8);
    helper.YCenter = helper.ChartRect.center().y();
    helper.Hidden = false;
  }
}

inline const QStringList& SampleRegions() {
  static const QStringList regions{QStringLiteral("Nord"), QStringLiteral("Centro"), QStringLiteral("Sud"), QStringLiteral("Isole"), QStringLiteral("Estero")};
  return regions;
}

inline void BuildSampleChart(TSTeeChart& AChart, ChartSample ASample, const QString& AStyleCode, const QRect& ACanvas) {
  LoadChartFont();
  TSChartStyle style;
  FillChartStyle(style, AStyleCode);
  AChart.Clear();
  using enum ChartSample;
  using enum TSChartSeriesStyle;
  const bool pies = ASample == Pies || ASample == Pie3D;
  // Set before ApplyChartStyle, which asks the chart whether it has axes.
  AChart.SetChartKind(pies ? TSChartKind::ckPies
                           : ASample == HorizontalBars100 ? TSChartKind::ckHorizontal : TSChartKind::ckVertical);
  AChart.View3DOptions.View3D = ASample == Bars3D || ASample == Pie3D;
  ApplyChartStyle(AChart, style);
  AChart.Title().Text = {QStringLiteral("Vendite per regione")};
  AChart.Title().Visible = true;
  AChart.Foot().Text = {QStringLiteral("Dati di esempio")};
  AChart.Foot().Visible = true;
  const QStringList& items = SampleRegions();
  // One row per year, one value per region, in the order of SampleRegions. Stacked, the first
  // region reaches 120 + 70 + 40 = 230.
  const std::vector<std::vector<double>> data{{120, 80, 95, 40, 60}, {70, 110, 50, 30, 90}, {40, 60, 85, 55, 20}};
  const QStringList names{QStringLiteral("2009"), QStringLiteral("2010"), QStringLiteral("2011")};
  // The default serves all four bar samples; stacking and 3D are set separately.
  TSChartSeriesStyle seriesStyle = cssBar;
  switch (ASample) {
    case LineStairs: seriesStyle = cssLineStairs; break;
    case Areas: seriesStyle = cssArea; break;
    case Points: seriesStyle = cssPoint; break;
    case Pies:
    case Pie3D: seriesStyle = cssPie; break;
    default: break;
  }
  const int seriesCount = ASample == Pie3D ? 1 : ASample == Areas ? 2 : 3;
  for (int k = 0; k < seriesCount; ++k) {
    // Palette colours follow creation order, so for areas "2010" is made first and gets colour
    // index 0, "2009" index 1.
    const int index = ASample == Areas ? 1 - k : k;  // the taller area behind
    TSDrawSeries& s = AddSampleSeries(AChart, style, seriesStyle, true, names[index], data[index], items);
    if (ASample == StackedBars) s.MultiBar = TSMultiBar::mbStacked;
    if (ASample == HorizontalBars100) s.MultiBar = TSMultiBar::mbStacked100;
    if (ASample == Points || ASample == LineStairs) {
      s.Pointer.Visible = true;
      // Ordinals 1, 2 and 3 give each series its own pointer shape.
      s.Pointer.Style = static_cast<TSeriesPointerStyle>(k + 1);
      s.Pointer.HorizSize = s.Pointer.VertSize = 4;
    }
    if (ASample == Areas) s.Transparency = 20;
    if (ASample == SideBars || pies) {
      s.Marks.Visible = true;
      s.Marks.Style = pies ? TSMarksStyle::smsPercent : TSMarksStyle::smsValue;
    }
  }
  if (pies) {
    // Pies puts its three series side by side in one row; Pie3D has one series, so its single cell
    // takes the whole area.
    ArrangeSamplePies(AChart, ACanvas, 3);
  } else {
    FillItemLabels(AChart, items);
    AChart.ChartAxes[Ord(TSAxisKind::akItem)]->GridCentered = true;  // as the chart model sets it
  }
  AChart.CalculateBounds(ACanvas);
  AChart.UpdateLabels(true);
}

}  // namespace ulmaro::samples
