// What the chart does with the series of a response sheet (TSSeries, of the sheet model):
// finding or making their options, the control series made for them, their colours,
// texts, formats and styles.
#pragma once

#include <QString>

#include "formats/formattypes.h"

class TSAxis;
class TSDrawSeries;
class TSResponseSheet;
class TSSeries;
class TSSeriesOption;
class TSTeeChart;
class TSUnitOfMeasurement;

// The axis the series stands on in the current build; nullptr in pie charts.
TSAxis* SeriesAxis(const TSSeries& ASeries);
// The unit of the series' slice (its value option's); nullptr for values without unit.
TSUnitOfMeasurement* SeriesUnitOfMeasurement(const TSSeries& ASeries);

// No series of the sheet keeps control series or an axis of a build: before the next build,
// and before the chart's axes go.
void ForgetSeriesesOfBuild(const TSResponseSheet& ASheet);

// The series' option, found in the sheet customization or made (from a model of the
// datamart's customization or of the primary section, else from the chart's defaults),
// linked to the series and opened.
TSSeriesOption* AcquireSeriesOption(TSSeries& ASeries);

// Records the control's last series as the next control series of ASeries.
void AddChartSeries(TSSeries& ASeries, const TSTeeChart& ATeeChart);
// The control series recorded as ASeries' number AChartSeriesIndex; nullptr when there is
// no such number or the control no longer holds that series.
TSDrawSeries* GetChartSeries(const TSSeries& ASeries, const TSTeeChart& ATeeChart, int AChartSeriesIndex);
// The number under which AChartSeries is recorded for the series; -1 when it is not one.
int GetChartSeriesIndex(const TSSeries& ASeries, const TSTeeChart& ATeeChart, const TSDrawSeries* AChartSeries);

// The colour of a control series of the series (of the series itself without control
// and control series): pivot columns take palette colours by pivot index.
TColor GetChartSeriesColor(const TSSeries& ASeries, const TSTeeChart* ATeeChart, const TSDrawSeries* AChartSeries);
// Every point gets a colour of its own.
bool SeriesColorEachPoint(const TSSeries& ASeries);
// The series' text in a legend (and, for the chart legend, its control series' title).
QString GetSeriesHeader(TSSeries& ASeries, TSLegendKind ALegendKind);
// The chart shows more than this one series.
bool CanHideSeries(const TSSeries& ASeries);

// Replaces the series' control series by ones of the style (unless it has it already and
// AForceChange is false), and applies the series style to them.
void ChangeChartSeriesStyle(TSSeries& ASeries, TSTeeChart& ATeeChart, TSChartSeriesStyle AChartSeriesStyle,
                            bool AIsPrimary, bool AForceChange);
void ApplySeriesFormat(TSSeries& ASeries, TSTeeChart& ATeeChart);
void ApplySeriesStyle(TSSeries& ASeries, TSTeeChart& ATeeChart);
