// Setting a chart control up from the chart model: layout, look, kind, format and styles.
#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartapply.h"
#include "charts/teechart.h"
#include "formats/formats.h"
#include "formats/look.h"

namespace {
constexpr TSChartFormatOption ChartTitleVisibleOptions[] = {
    TSChartFormatOption::cfoShowFooter,     // ctkFooter
    TSChartFormatOption::cfoShowTitle,      // ctkTitle
    TSChartFormatOption::cfoShowSubFooter,  // ctkSubFooter
    TSChartFormatOption::cfoShowSubTitle,   // ctkSubTitle
};

// The look the control draws with; the chart's own while the control has none.
TSChartLook* SetupLookOf(const TSChart& AChart, const TSTeeChart& ATeeChart) {
  return ATeeChart.ChartLook ? ATeeChart.ChartLook : AChart.ChartLook.get();
}
}  // namespace

void TSChart::InitTeeChart(TSTeeChart& ATeeChart, TSChartLayout* AChartLayout, TSChartLook* AChartLook) {
  ATeeChart.ChartLayout = AChartLayout;
  ATeeChart.ChartLook = AChartLook;
  ATeeChart.SetChartKind(AcquireChartFormat(true)->ChartKind);
  ApplyChartLook(ATeeChart);
  // The legends' items are painted with the sheet's look: without it they have no painter.
  ApplySheetLook(ATeeChart);
  // The control outlives no chart it was set up by: the sheet's views and printouts drop
  // their controls before the sheet closes its chart.
  TSTeeChart* teeChart = &ATeeChart;
  ATeeChart.OnGetLegendRect = [this, teeChart](QRect& ARect) { TeeChartGetLegendRect(*teeChart, ARect); };
  ATeeChart.OnBeforeDrawChart = [this, teeChart] { TeeChartBeforeDrawChart(*teeChart); };
  ATeeChart.OnAfterDraw = [this, teeChart](QPainter& APainter) { TeeChartAfterDraw(*teeChart, APainter); };
}

void TSChart::ApplyChartFormat(TSTeeChart& ATeeChart, bool ApplyChartPartFormats) {
  const TSChartFormat& format = *AcquireChartFormat(true);
  if (ATeeChart.ChartLayout) {
    ATeeChart.ChartLayout->InitAxesLabels();
    ATeeChart.ChartLayout->InitUniformPiesRadius();
  }
  TSChartView3D& view = ATeeChart.View3DOptions;
  view.View3D = format.Options.Contains(TSChartFormatOption::cfoShow3D);
  if (view.View3D) {
    view.Orthogonal = format.ChartKind != TSChartKind::ckPies;
    if (view.Orthogonal) {
      view.Chart3DPercent = format.Depth;
      view.OrthoAngle = format.Angle;
    } else {
      view.Elevation = format.Elevation + 270;
    }
  }
  UpdateLegendKinds();
  // A style applied while its part was hidden left the part without frame and background;
  // a part shown now takes its style again.
  const bool legendShown = !ATeeChart.Legend.Visible;
  ATeeChart.Legend.Visible = ChartFormat->LegendKinds.Contains(TSLegendKind::lkChart);
  if (legendShown && ATeeChart.Legend.Visible)
    Legends[Ord(TSLegendKind::lkChart)].ApplyLegendStyle(ATeeChart);
  for (TSChartTitleKind kind : EnumValues<TSChartTitleKind>()) {
    TSDrawTitle& title = ATeeChart.GetChartTitle(kind);
    const bool shown = !title.Visible && format.Options.Contains(ChartTitleVisibleOptions[Ord(kind)]);
    title.Visible = format.Options.Contains(ChartTitleVisibleOptions[Ord(kind)]);
    if (shown) ApplyChartTitleStyle(ATeeChart, kind);
  }
  if (!ApplyChartPartFormats) return;
  for (TSObject* axis : Axes) static_cast<TSAxis*>(axis)->ApplyAxisFormat(ATeeChart);
  for (TSChartTitleKind kind : EnumValues<TSChartTitleKind>()) ApplyChartTitleFormat(ATeeChart, kind);
  // The control draws the chart legend; the series legend is the model's own drawing.
  for (const TSLegend& legend : Legends) legend.ApplyLegendFormat(ATeeChart);
}

void TSChart::ApplyChartLook(TSTeeChart& ATeeChart) {
  TSChartLook* look = SetupLookOf(*this, ATeeChart);
  if (!look) return;
  const TSChartStyle& style = look->ChartStyle;
  const double resolution = ATeeChart.Resolution();
  ATeeChart.HotTextColor = style.Colors[Ord(TSChartStyleColor::cscHotText)];
  ATeeChart.SelectionColor = style.Colors[Ord(TSChartStyleColor::cscSelection)];
  ATeeChart.SelectionTextColor = style.Colors[Ord(TSChartStyleColor::cscSelectionText)];
  for (TSChartTitleKind kind : EnumValues<TSChartTitleKind>()) ApplyChartTitleStyle(ATeeChart, kind);
  for (TSObject* axis : Axes) static_cast<TSAxis*>(axis)->ApplyAxisStyle(ATeeChart);
  for (const TSLegend& legend : Legends) legend.ApplyLegendStyle(ATeeChart);
  Apply(style.WallStyles[Ord(TSWallKind::wkBack)], ATeeChart.BackWall, resolution);
  Apply(style.WallStyles[Ord(TSWallKind::wkBottom)], ATeeChart.BottomWall, resolution);
  Apply(style.WallStyles[Ord(TSWallKind::wkLeft)], ATeeChart.LeftWall, resolution);
  Apply(style.ChartPanelStyle, ATeeChart.Panel, resolution);
  ATeeChart.ColorPalette = style.ColorPalette.Colors;
}

void TSChart::ApplyChartTitleFormat(TSTeeChart& ATeeChart, TSChartTitleKind AChartTitleKind) const {
  if (!ChartFormat) return;
  Apply(ChartFormat->ChartTitleFormats[Ord(AChartTitleKind)], ATeeChart.GetChartTitle(AChartTitleKind));
}

void TSChart::ApplyChartTitleStyle(TSTeeChart& ATeeChart, TSChartTitleKind AChartTitleKind) const {
  const TSChartLook* look = SetupLookOf(*this, ATeeChart);
  if (!look) return;
  Apply(look->ChartStyle.ChartTitleStyles[Ord(AChartTitleKind)], ATeeChart.GetChartTitle(AChartTitleKind),
        ATeeChart.Resolution(), look->FontSizeAdjustment);
}
