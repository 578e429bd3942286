// TSChartSeriesHelper: what the chart control keeps beside each of its series: the cell
// of a pie on the page, the series' own legend box and which of its marks are shown.
#pragma once

#include <QRect>

#include "charts/drawparts.h"
#include "foundation/bits.h"

class TSSeriesOption;
class TSTeeChart;

class TSChartSeriesHelper {
 public:
  // Appends itself to the chart's helper list, which owns it.
  static TSChartSeriesHelper& Create(TSTeeChart& ATeeChart);

  TSDrawAnnotation AnnotationTool;
  QRect ChartRect;   // where the pie of the series is drawn
  int ColorIndex = 0;
  bool Hidden = false;  // the pie is not on the shown page
  QRect LegendRect;
  // Where the pie's marks may stand: its whole cell, the margins the pie leaves them
  // included, less the band of a series legend that does not fit beside the pie.
  QRect MarksRect;
  TSSeriesOption* SeriesOption = nullptr;  // not owned
  TSBits VisibleMarks;
  int YCenter = 0;

  // The palette entry at ColorIndex, counted round the palette.
  TColor GetPaletteColor(const TSTeeChart& ATeeChart) const;
};
