// The functions a derived series computes over its data source: cumulative, average,
// moving average, polynomial curve fitting, momentum and linear trend. A derived series
// has the points of its source (point i stands at item i); a point it has no value for
// is null, and a null source point counts for nothing.
#pragma once

#include "formats/formattypes.h"
#include "foundation/types.h"

class TSDrawSeries;

class TSChartFunction {
 public:
  explicit TSChartFunction(TSSeriesKind AKind) : Kind(AKind) {}

  // skCumulative, skAverage, skMovingAverage, skCurveFitting, skMomentum or skTrend.
  TSSeriesKind Kind;
  // Points per window: average (0: all the points; else one average per group of
  // Period points, held by every point of the group), moving average and momentum
  // (the value Period - 1 points before).
  int Period = 0;
  // Where a window's value stands: its first, middle or last point.
  TSFunctionPeriodAlign PeriodAlign = TSFunctionPeriodAlign::fpaCenter;
  // Degree of the curve fitting's polynomial (lower when there are fewer points).
  int PolyDegree = 3;

  // Fills ATarget's values, nulls and labels from ASource.
  void Calculate(const TSDrawSeries& ASource, TSDrawSeries& ATarget) const;
};
