// The chart's legends: what they can show and how they are applied to a control.
#include "charts/legend.h"

#include "charts/chart.h"
#include "charts/chartapply.h"
#include "charts/teechart.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "query/responsesheet.h"

// Tells which items and alignments a legend can offer, judged from its Kind and the chart's
// present state, and copies its format and style onto a control. Format and look are fetched from
// the chart at every call, with Kind as the index into their arrays. The item questions build on
// each other: the data kinds decide whether data items can show, that and the format decide
// whether they do, and that in turn decides whether the legend dictates colouring by point.
TSLegendFormat& TSLegend::LegendFormat() const { return Chart->AcquireChartFormat(true)->LegendFormats[Ord(Kind)]; }

TSLegendStyle& TSLegend::LegendStyle() const {
  return Chart->AcquireChartLook(true)->ChartStyle.LegendStyles[Ord(Kind)];
}

TSLegendAlignments TSLegend::GetLegendAlignments() const {
  using enum TSLegendAlignment;
  if (Kind == TSLegendKind::lkChart) return {lgaLeft, lgaTop, lgaRight, lgaBottom};
  return {lgaTop, lgaBottom};
}

// Rows need the chart legend with one visible series or a pie chart; columns also need one control
// series per item. A bar chart with three visible series gets the empty set, which rules out data
// items.
TSLegendItemDataKinds TSLegend::GetLegendItemDataKinds() const {
  const bool pivotMode = Chart->HasOneChartSeriesPerItem();
  TSLegendItemDataKinds result;
  if (Kind == TSLegendKind::lkChart) {
    if (Chart->VisibleSeriesCount() == 1 || Chart->Kind() == TSChartKind::ckPies) {
      result.Include(TSLegendItemDataKind::lidkOnRows);
      if (pivotMode) result.Include(TSLegendItemDataKind::lidkOnColumns);
    }
  } else if (pivotMode) {
    result.Include(TSLegendItemDataKind::lidkOnColumns);
  }
  return result;
}

bool TSLegend::CanShowLegendItems(TSLegendItemKind ALegendItemKind) const {
  return ALegendItemKind != TSLegendItemKind::likData || !GetLegendItemDataKinds().IsEmpty();
}

bool TSLegend::ShowLegendItems(TSLegendItemKind ALegendItemKind) const {
  return CanShowLegendItems(ALegendItemKind) &&
         LegendFormat().LegendItemsFormat().LegendItemKinds.Contains(ALegendItemKind);
}

bool TSLegend::ForceColorEachPoint(bool& AColorEachPoint) const {
  // AColorEachPoint stays untouched here, so callers must test the result before using it.
  if (!ShowLegendItems(TSLegendItemKind::likData)) return false;
  AColorEachPoint = LegendFormat().LegendItemsFormat().LegendItemDataKind == TSLegendItemDataKind::lidkOnRows;
  return true;
}

TSLegendItemStyle* TSLegend::GetLegendItemStyles(TSSectionKind ASectionKind, TSLegendItemKind ALegendItemKind) const {
  return Chart->AcquireChartLook(true)->ChartStyle.LegendItemStyle(Kind, ASectionKind, ALegendItemKind);
}

void TSLegend::ApplyLegendFormat(TSTeeChart& ATeeChart) const {
  if (Kind != TSLegendKind::lkChart) return;
  Apply(LegendFormat(), ATeeChart.Legend);
  // The rectangle laid out under the former format no longer holds.
  ATeeChart.LegendLayouts[Ord(TSLegendKind::lkChart)].LegendRect = QRect();
}

void TSLegend::ApplyLegendStyle(TSTeeChart& ATeeChart) const {
  const TSChartLook* look = ATeeChart.ChartLook ? ATeeChart.ChartLook : Chart->AcquireChartLook(true);
  // With part styles on, the style comes from the chart's own look, even when the control carries
  // another one.
  const TSLegendStyle& style = look->ApplyChartPartStyles ? LegendStyle() : look->ChartStyle.LegendStyles[Ord(Kind)];
  const double resolution = ATeeChart.Resolution();
  if (Kind == TSLegendKind::lkChart) {
    Apply(style, ATeeChart.Legend, resolution);
    return;
  }
  // The annotations take only the shape part of the style.
  for (const auto& helper : ATeeChart.ChartSeriesHelpers) Apply(style.Shape, helper->AnnotationTool, resolution);
}
