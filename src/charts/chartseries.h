// The series of a drawn chart: their data, their look per kind (bars, lines, areas,
// points, pies) and where the layout pass put their points; and the series classes the
// chart control makes per series style and value axis.
#pragma once

#include <QPolygonF>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <vector>

#include "charts/chartfunctions.h"
#include "charts/drawparts.h"

class TSChartSeriesHelper;
struct TFormatSettings;

enum class TSMultiBar { mbNone, mbSide, mbStacked, mbStacked100 };

class TSDrawSeries {
 public:
  explicit TSDrawSeries(TSChartSeriesKind AKind, bool AHorizontal, bool AIsPrimary)
      : Kind(AKind), HorizontalSeries(AHorizontal), IsPrimary(AIsPrimary) {}
  virtual ~TSDrawSeries() = default;
  TSDrawSeries(const TSDrawSeries&) = delete;
  TSDrawSeries& operator=(const TSDrawSeries&) = delete;
  // The class the chart control made the series of, for what keys on it.
  virtual const char* ClassName() const = 0;

  const TSChartSeriesKind Kind;
  const bool HorizontalSeries;  // items on the vertical axis
  bool IsPrimary;               // on the primary value axis

  // ---- data
  QString Title;
  std::vector<double> Values;
  // One byte a point (not a bit): loading writes a flag per point and the limits look for
  // any null at once.
  std::vector<char> Nulls;
  QStringList Labels;
  // The formats of its values and percentages (marks and labels), from the display.
  QString ValueFormat;
  QString PercentFormat;
  std::vector<TColor> ValueColors;  // clNone, or past the end: the series colour
  TSDrawSeries* DataSource = nullptr;  // a derived series' source, not owned
  // A derived series' function over DataSource: the layout computes its values.
  std::unique_ptr<TSChartFunction> Function;

  int Count() const { return static_cast<int>(Values.size()); }
  bool IsNull(int AIndex) const { return AIndex < static_cast<int>(Nulls.size()) && Nulls[AIndex]; }
  void Add(double AValue, const QString& ALabel = {}, TColor AColor = clNone);
  void AddNull(const QString& ALabel = {});
  // ACount points: new ones 0 and not null, every one in the series' colour, for a loader
  // that writes Values and Nulls in place and gives the labels of all points at once
  // (Labels, shared by the series of one level).
  void ResizePoints(int ACount);
  void Clear();
  // The colour of a point: its own, the palette's when each point has one, else the series'.
  TColor ValueColor(int AIndex) const;
  // The mark's text; values and percentages in the series' formats, with the settings
  // given (the user's without).
  QString MarkText(int AIndex, const TFormatSettings* AFormatSettings = nullptr) const;

  // ---- look
  TColor Color = clNone;
  bool Active = true;
  bool ShowInLegend = true;
  TSChartSeriesHelper* Tag = nullptr;
  bool ColorEachPoint = false;
  const QList<TColor>* Palette = nullptr;  // the chart's, for ColorEachPoint
  TSDrawBrush Brush;
  TSDrawGradient Gradient;
  int Transparency = 0;
  TSDrawPen BorderPen;  // outline of bars, areas and slices
  TSDrawMarks Marks;

  // bars
  TSBarSeriesStyle BarStyle = TSBarSeriesStyle::bssBar;
  int BarWidthPercent = 70;
  int OffsetPercent = 0;
  int DepthPercent = 100;
  TSMultiBar MultiBar = TSMultiBar::mbSide;
  bool AutoMarkPosition = true;
  bool SideMargins = true;
  // lines and areas
  bool Stairs = false;
  bool InvertedStairs = false;
  bool ClickableLine = true;
  TSDrawPen LinePen;
  TSDrawPointer Pointer;
  // pies
  bool Circled = false;
  int PieDepth = 0;
  bool MultiPie = false;
  int RotationAngle = 0;
  bool XValuesOrdered = true;
  TSDrawShadow Shadow;

  // ---- laid out
  std::vector<QRectF> BarRects;   // bars: one per point, empty for nulls
  QPolygonF LinePoints;           // lines, areas, points: one per point
  QPolygonF BasePoints;           // areas: where each point's fill ends (the axis, or the stack below)
  std::vector<bool> PointShown;   // a point of a line on the shown range
  // The points the last layout placed (the item axis' range); the others hold no place.
  int LaidOutFirst = 0, LaidOutLast = -1;
  QRect CircleRect;               // pies
  // Pies: radii the layout keeps to (0: fitted to the cell), so that pies share one size.
  int CustomXRadius = 0, CustomYRadius = 0;
  std::vector<double> SliceStart, SliceSweep;  // pies, degrees counter-clockwise
};

#define TS_CHART_SERIES_CLASS(Name, Kind, Horizontal, Primary)              \
  class Name : public TSDrawSeries {                                        \
   public:                                                                  \
    Name() : TSDrawSeries(TSChartSeriesKind::Kind, Horizontal, Primary) {}  \
    const char* ClassName() const override { return #Name; }                \
  };

TS_CHART_SERIES_CLASS(TSAreaSeriesPrimary, cskArea, false, true)
TS_CHART_SERIES_CLASS(TSAreaSeriesSecondary, cskArea, false, false)
TS_CHART_SERIES_CLASS(TSHorizAreaSeriesPrimary, cskArea, true, true)
TS_CHART_SERIES_CLASS(TSHorizAreaSeriesSecondary, cskArea, true, false)
TS_CHART_SERIES_CLASS(TSBarSeriesPrimary, cskBar, false, true)
TS_CHART_SERIES_CLASS(TSBarSeriesSecondary, cskBar, false, false)
TS_CHART_SERIES_CLASS(TSHorizBarSeriesPrimary, cskBar, true, true)
TS_CHART_SERIES_CLASS(TSHorizBarSeriesSecondary, cskBar, true, false)
TS_CHART_SERIES_CLASS(TSLineSeriesPrimary, cskLine, false, true)
TS_CHART_SERIES_CLASS(TSLineSeriesSecondary, cskLine, false, false)
TS_CHART_SERIES_CLASS(TSHorizLineSeriesPrimary, cskLine, true, true)
TS_CHART_SERIES_CLASS(TSHorizLineSeriesSecondary, cskLine, true, false)
TS_CHART_SERIES_CLASS(TSPointSeries, cskPoint, false, true)
TS_CHART_SERIES_CLASS(TSPieSeries, cskPie, false, true)

#undef TS_CHART_SERIES_CLASS
