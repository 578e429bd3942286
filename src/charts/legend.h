// TSLegend: one of the chart's two legends (the chart legend the control frames, and the
// series legends of pie charts): which items and alignments it can show, and applying its
// format and style to a control.
#pragma once

#include "formats/formattypes.h"

class TSChart;
class TSLegendFormat;
class TSLegendItemStyle;
class TSLegendStyle;
class TSTeeChart;

class TSLegend {
 public:
  TSLegend(TSChart* AChart, TSLegendKind AKind) : Chart(AChart), Kind(AKind) {}

  TSChart* Chart;  // not owned
  TSLegendKind Kind;

  // The Kind entries of the chart's format and of its own look's chart style.
  TSLegendFormat& LegendFormat() const;
  TSLegendStyle& LegendStyle() const;

  TSLegendAlignments GetLegendAlignments() const;
  TSLegendItemDataKinds GetLegendItemDataKinds() const;
  bool CanShowLegendItems(TSLegendItemKind ALegendItemKind) const;
  bool ShowLegendItems(TSLegendItemKind ALegendItemKind) const;
  // False when the legend shows no data items; else true, with AColorEachPoint telling
  // whether they stand on rows (one item per point, so every point has its colour).
  bool ForceColorEachPoint(bool& AColorEachPoint) const;
  // nullptr when the chart style has no such item style.
  TSLegendItemStyle* GetLegendItemStyles(TSSectionKind ASectionKind, TSLegendItemKind ALegendItemKind) const;

  void ApplyLegendFormat(TSTeeChart& ATeeChart) const;
  void ApplyLegendStyle(TSTeeChart& ATeeChart) const;
};
