// What the user interacts with on a chart: the part under a point, the selector that
// marks the picked part, the grid bands between grid lines, and the legend layouts and
// items that the chart's owner fills when it draws its own legends.
#pragma once

#include <QList>
#include <QRect>

#include <array>
#include <memory>
#include <optional>

#include "charts/drawparts.h"
#include "formats/formattypes.h"

class TSCaptionObject;
class TSDrawSeries;
class TSTeeChart;

// The parts of a chart a point can fall on, in the order the selector's rules rely on.
TS_ENUM(TSChartClickedPartStyle,
        cpNone, cpLegend, cpAxis, cpSeries, cpTitle, cpFoot, cpChartRect, cpSeriesMarks, cpSeriesPointer,
        cpSubTitle, cpSubFoot, cpAxisTitle)

struct TSChartClickedPart {
  TSChartClickedPartStyle Part = TSChartClickedPartStyle::cpNone;
  int PointIndex = -1;
  TSDrawSeries* ASeries = nullptr;
  TSDrawAxis* AAxis = nullptr;
};

TS_ENUM(TSChartPartKind, cpkLegendItem, cpkNone, cpkSeriesesLegend)

// A legend item the chart's owner made and laid out.
class TSLegendItem {
 public:
  TSCaptionObject* CaptionObject = nullptr;  // not owned
  bool CollapseLeftBorder = false;
  bool CollapseTopBorder = false;
  TSDrawSeries* ChartSeries = nullptr;  // not owned
  QRect EditRect;
  QRect ImageRect;
  TSLegendKind LegendKind = TSLegendKind::lkChart;
  TSLegendItemKind Kind = TSLegendItemKind::likData;
  QRect PaintRect;
  TSSectionKind SectionKind = TSSectionKind::sckItem;
  QString Text;  // drawn as plain text
  QRect TextRect;  // relative to its legend
  int ValueIndex = -1;
};

class TSLegendLayout {
 public:
  int ColCount = 0;
  int ColWidth = 0;
  int LegendHeight = 0;
  QList<std::shared_ptr<TSLegendItem>> LegendItems;
  std::array<std::array<int, EnumCount<TSLegendItemKind>()>, EnumCount<TSSectionKind>()> LegendItemHeights{};
  std::array<std::array<int, EnumCount<TSLegendItemKind>()>, EnumCount<TSSectionKind>()> LegendItemWidths{};
  QRect LegendRect;
  int LegendWidth = 0;
  int PageColCount = 0, PageColIndex = 0, PageRowCount = 0, PageRowIndex = 0;
  int PointCount = 0;
  int RowCount = 0;
  bool ShowHorizontalScrollBar = false;
  bool ShowVerticalScrollBar = false;

  void Clear() {
    LegendItems.clear();
    PointCount = 0;
  }
};

enum class TSChartToolEvent { cteBeforeDraw, cteAfterDraw, cteMouseDown };

// Marks the picked part of a chart with handles and says what may be done with it.
class TSSelectorTool {
 public:
  explicit TSSelectorTool(TSTeeChart& AChart);

  // What the last pick found.
  TSChartClickedPart Part;
  TSDrawAnnotation* Annotation = nullptr;  // the picked series legend box
  TSDrawWall* Wall = nullptr;
  bool DrawHandles = false;
  int HandleSize = 3;
  TSDrawBrush Brush;
  TSDrawPen Pen;
  bool Active = false;
  bool AllowDrag = false;
  bool AllowResizeChart = false;

  TSChartPartKind ChartPartKind = TSChartPartKind::cpkNone;
  TSLegendItem* LegendItem = nullptr;  // not owned
  int PointIndex = -1;  // the point whose mark was picked

  TSTeeChart& TeeChart() const { return FChart; }
  void Clear();
  // The chart freed its series and their helpers: a pick of a series, a series legend or
  // a legend item goes with them; the chart's own parts (titles, axes, walls) stay picked.
  void SeriesFreed();
  // The chart's owner rebuilds the items of ALayout, freeing the old ones: the picked item
  // among them is let go (its copy returned), to be found again among the new items.
  std::optional<TSLegendItem> ReleaseLegendItem(const TSLegendLayout& ALayout);
  // The item of ALayout that is the released entry (same kind, section, value, series and
  // text) becomes the pick; without one (another page) the pick is cleared.
  void RefindLegendItem(const TSLegendLayout& ALayout, const TSLegendItem& AReleased);
  // Picks what lies under APoint.
  void SelectPoint(QPoint APoint);
  // After drawing: true when the handles around the picked part of the chart itself
  // (legend, axis, titles, axes series) are to be painted; the tool's own parts are not.
  bool ChartEvent(TSChartToolEvent AEvent);
  // The handles around such a part.
  QList<QRect> PartHandleRects() const;
  // The handles of the parts only this tool knows (legend items, series legends, pies,
  // walls, marks), as rectangles in drawing order.
  QList<QRect> HandleRects() const;
  void PaintHandles(QPainter& APainter) const;
  void PaintRects(QPainter& APainter, const QList<QRect>& ARects) const;

  bool CanEditFormat() const;
  bool CanEditLook() const { return true; }
  bool CanHide() const;
  bool CanRename() const;

 private:
  TSTeeChart& FChart;
};

// Paints alternating bands between the grid lines of its axis.
class TSGridBandTool {
 public:
  TSDrawAxis* Axis = nullptr;  // nullptr: detached
  TSDrawBrush Band1;
  TSDrawGradient Band1Gradient;
  TSDrawBrush Band2;
  TSDrawGradient Band2Gradient;
  bool Active = true;
  // The bands are painted while this holds; the layout pass takes it away and gives it back.
  bool FOnDrawGrids = true;
  bool DrawsGrids = true;

  void ChartEvent(TSTeeChart& AChart, TSChartToolEvent AEvent);
};

TSChartTitleKind ChartClickedPartToTitleKind(TSChartClickedPartStyle APart);
bool ChartTitleHasText(const TSDrawTitle& ATitle);
