// Which items the chart's legends show by themselves, and which legends the chart shows.
#include "charts/chart.h"
#include "formats/formats.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "query/responsesheet.h"
#include "query/series.h"
#include "query/slice.h"

namespace {
void AddLegendItem(TSLegendItemsFormat& AFormat, TSLegendItemKind AKind) { AFormat.LegendItemKinds.Include(AKind); }
}  // namespace

// Rebuilds both automatic item sets from nothing, copies them into the custom formats of the
// legends without custom items, and last derives from them which legends are shown. That order
// matters, because the final test reads the items settled before it.
void TSChart::UpdateLegendKinds() {
  TSChartFormat& format = *AcquireChartFormat(true);
  TSLegendItemsFormat& chartItems = format.LegendFormats[Ord(TSLegendKind::lkChart)].AutomaticLegendItemsFormat;
  TSLegendItemsFormat& seriesItems = format.LegendFormats[Ord(TSLegendKind::lkSerieses)].AutomaticLegendItemsFormat;
  // The steps below only add kinds, so leftovers of the previous state must go first.
  // LegendItemDataKind is not reset: it keeps its former value unless likData is added.
  chartItems.LegendItemKinds = {};
  seriesItems.LegendItemKinds = {};
  const TSResponseSheet* sheet = ResponseSheet();
  const bool pivotMode = sheet && sheet->PivotMode;

  if (format.ChartKind != TSChartKind::ckPies) {
    AddLegendItem(chartItems, TSLegendItemKind::likSection);
    if (pivotMode) {
      AddLegendItem(chartItems, TSLegendItemKind::likData);
      AddLegendItem(chartItems, TSLegendItemKind::likSeries);
      chartItems.LegendItemDataKind = TSLegendItemDataKind::lidkOnColumns;
    } else {
      // One slice with more than one visible series is enough, so the search ends at the first.
      for (const TSObject* object : MasterSerieses) {
        const auto* series = dynamic_cast<const TSSeries*>(object);
        if (series && series->Slice && series->Slice->VisibleSeriesCount() > 1) {
          AddLegendItem(chartItems, TSLegendItemKind::likSlice);
          break;
        }
      }
      AddLegendItem(chartItems, TSLegendItemKind::likSeries);
      // Without labels on the item axis the legend has to name the points, so data items are
      // listed on rows.
      if (!format.AxisFormats[Ord(TSAxisKind::akItem)].Options.Contains(TSAxisFormatOption::afoShowLabels)) {
        AddLegendItem(chartItems, TSLegendItemKind::likData);
        chartItems.LegendItemDataKind = TSLegendItemDataKind::lidkOnRows;
      }
    }
  } else {
    // Pies split the headers: with one visible section and three visible series, the section goes
    // to the chart's legend and the series to the series legend.
    AddLegendItem(VisibleSectionCount() > 1 ? seriesItems : chartItems, TSLegendItemKind::likSection);
    AddLegendItem(VisibleSeriesCount() > 1 ? seriesItems : chartItems, TSLegendItemKind::likSeries);
    if (pivotMode) {
      AddLegendItem(seriesItems, TSLegendItemKind::likData);
      seriesItems.LegendItemDataKind = TSLegendItemDataKind::lidkOnColumns;
    }
    // A single master series with hidden marks is enough; adding the kind again for later ones
    // changes nothing.
    for (const TSObject* series : MasterSerieses) {
      const TSSeriesOption* option = GetMasterSeriesOption(series);
      if (option && !option->SeriesFormat.Options.Contains(TSSeriesFormatOption::sfoShowMarks)) {
        AddLegendItem(chartItems, TSLegendItemKind::likData);
        chartItems.LegendItemDataKind = TSLegendItemDataKind::lidkOnRows;
      }
    }
  }

  // Indexed by Ord(kind) below, so the entries must keep the order of TSLegendKind.
  constexpr TSChartFormatOption ShowOptions[] = {TSChartFormatOption::cfoShowChartLegend,
                                                 TSChartFormatOption::cfoShowSeriesesLegend};
  for (TSLegendKind kind : EnumValues<TSLegendKind>()) {
    TSLegendFormat& legend = format.LegendFormats[Ord(kind)];
    // Until the custom option is set, the custom format mirrors the automatic one, so custom items
    // start out from the last automatic ones.
    if (!legend.Options.Contains(TSLegendFormatOption::lfoCustomLegendItemsFormat)) {
      legend.CustomLegendItemsFormat.LegendItemKinds = legend.AutomaticLegendItemsFormat.LegendItemKinds;
      legend.CustomLegendItemsFormat.LegendItemDataKind = legend.AutomaticLegendItemsFormat.LegendItemDataKind;
    }
    // With automatic legends a legend is shown exactly when it has items; otherwise its own option
    // decides, even for a legend without items.
    const bool shown = format.Options.Contains(TSChartFormatOption::cfoAutomaticLegends)
                           ? !legend.LegendItemsFormat().LegendItemKinds.IsEmpty()
                           : format.Options.Contains(ShowOptions[Ord(kind)]);
    format.LegendKinds.Set(kind, shown);
  }
}
