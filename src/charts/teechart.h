// TSTeeChart: the chart of response sheets and chart printouts. A plain object that lays a
// chart out (CalculateBounds, which paints nothing) and draws it on any painter: a widget,
// a QImage, a QPicture or a QPdfWriter. It keeps the series classes per style and value
// axis, update brackets, the page fields of pies and items and the points the user looks at.
#pragma once

#include <QFontMetricsF>
#include <QLineF>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "charts/charttools.h"
#include "charts/chartseries.h"
#include "charts/serieshelper.h"
#include "foundation/bits.h"
#include "formats/formattypes.h"

class QPainter;
struct TFormatSettings;
class TSChartLayout;
class TSChartLook;
class TSLevel;

TS_ENUM(TSTeeChartState, tcsCalculating, tcsExporting, tcsKeepChartLayoutBuffers, tcsPrinting)
using TSTeeChartStates = TSSet<TSTeeChartState>;
TS_ENUM(TSChartUpdateAction, cuaChartRect, cuaData, cuaLegendItems, cuaLegendRect, cuaScale, cuaScripts, cuaSearch)
using TSChartUpdateActions = TSSet<TSChartUpdateAction>;

// The 3D view of an axes chart: an orthogonal projection.
struct TSChartView3D {
  bool View3D = false;
  bool View3DWalls = true;
  bool Orthogonal = true;
  int Chart3DPercent = 15;  // depth, percent of the chart's smaller side
  int OrthoAngle = 45;
  int Rotation = 345, Elevation = 345, Perspective = 0, Tilt = 0;
};

class TSTeeChart {
 public:
  TSTeeChart();
  ~TSTeeChart();
  TSTeeChart(const TSTeeChart&) = delete;
  TSTeeChart& operator=(const TSTeeChart&) = delete;

  void Init();
  void Clear();
  void ClearPointIndexes();

  // ---- update brackets: nested; only the outermost EndUpdate lets repaints through
  void BeginUpdate();
  void EndUpdate();
  bool AutoRepaint() const { return FLockCount == 0; }
  int LockCount() const { return FLockCount; }
  // Called to ask the owner for a repaint (the widget's update()).
  std::function<void()> OnInvalidate;
  void Invalidate();

  // ---- kind and series
  TSChartKind ChartKind() const { return FChartKind; }
  void SetChartKind(TSChartKind AValue);
  bool HasAxes() const { return FChartKind != TSChartKind::ckPies; }
  bool HasMarks() const { return true; }
  TSDrawSeries& CreateChartSeries(TSChartSeriesStyle AChartSeriesStyle, bool IsPrimary);
  void InitChartSeries(TSDrawSeries& AChartSeries, TSChartSeriesStyle AChartSeriesStyle);
  TSDrawSeries& ChangeChartSeriesStyle(TSDrawSeries& AChartSeries, TSChartSeriesStyle AChartSeriesStyle,
                                       bool AIsPrimary);
  int SeriesCount() const { return static_cast<int>(FSeries.size()); }
  TSDrawSeries& Series(int AIndex) const { return *FSeries[AIndex]; }
  int IndexOfSeries(const TSDrawSeries* ASeries) const;
  void FreeAllSeries();
  TSChartSeriesHelper* Helper(const TSDrawSeries& ASeries) const { return ASeries.Tag; }

  // Derived series take their values from their sources, a source before the series
  // fed from it (a loop of sources is cut where it closes). A data load calls it, so that
  // the automatic limits count them, and so does the layout.
  void CalculateFunctions();

  // ---- layout
  void CalculateBounds(const QRect& ACanvasRect);
  void UpdateMinBounds();
  QRect GetPiesRect(const QRect& ACanvasRect) const;
  // How far the chart legend's border (both its halves) and shadow reach beyond its box.
  int LegendFrameExtent() const;
  int GetAxisSize(const TSDrawAxis& AChartAxis) const;
  QSize GetMultiLineTextSize(const TSDrawFont& AFont, const QString& AString, int AAngle) const;
  // An item label's text size at the axis' angle, measured once per font and text.
  QSize ItemLabelSize(const TSDrawAxis& AAxis, int AIndex) const;
  // The widest and the tallest item label text at angle 0 (0 by 0 without labels).
  QSize MaxItemLabelSize(const TSDrawAxis& AAxis) const;
  void SetItemChartAxisMinMax(int AMinimum, int AMaximum);
  // The lowest and highest value of a series' points with a value, as its loader found them
  // while writing them (Any: some point has one).
  struct TSSeriesLimits {
    const TSDrawSeries* Series = nullptr;
    double Low = 0, High = 0;
    bool Any = false;
  };
  // The limits of a value axis fitted to the values of its series (stack sums stacked);
  // ALoaded: the limits of series just loaded, whose values are then not read again.
  void AdjustAxisLimits(TSDrawAxis& AAxis, const std::vector<TSSeriesLimits>& ALoaded = {});
  // A value label of the axis in its format and the control's settings.
  QString AxisValueText(const TSDrawAxis& AAxis, double AValue) const;
  // The widest label text of the axis in its labels font.
  int MaxLabelsWidth(const TSDrawAxis& AAxis) const;
  // Whether the value labels of a horizontal axis, standing flat at its ticks as laid out,
  // keep apart from each other and within the canvas.
  bool ValueLabelsFitFlat(const TSDrawAxis& AAxis) const;
  bool MultiPage() const;
  double Resolution() const;
  int PixelsPerInch() const;
  void SetPixelsPerInch(int AValue) { FPixelsPerInch = AValue; }
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }
  QRect MarksRect() const { return FMarksRect; }
  bool PaintDrillDown() const { return CanDrillDown && !States.Contains(TSTeeChartState::tcsPrinting); }
  // The rectangle the axes and series are drawn in, from the last layout.
  QRect ChartRect() const { return FChartRect; }
  int Width3D() const { return FWidth3D; }
  int Height3D() const { return FHeight3D; }
  // A point of the chart at depth AZ (pixels) in the 3D view.
  QPoint Calc3DPos(int AX, int AY, int AZ) const;
  // The depth range (front and back, pixels from the front wall) a series takes in the 3D
  // view: side-by-side bars share the whole depth, every other series has its slice, in
  // series order from the front, the series of one stack sharing the slice of its first;
  // a bar fills its slice's DepthPercent.
  std::pair<double, double> SeriesDepth(const TSDrawSeries& ASeries) const;
  // The offsets of the front and back of that range on the canvas; none outside 3D.
  std::pair<QPoint, QPoint> SeriesDepthSlot(const TSDrawSeries& ASeries) const;
  // The series in painting order: in 3D the ones further back first, so that a series in
  // front covers those behind it; otherwise in series order.
  std::vector<TSDrawSeries*> SeriesInPaintOrder() const;
  // In 3D the bars side by side, which share the depth, are painted item by item (each item's
  // bars in series order) from the item whose faces the others cover: the side face of an
  // item's last bar goes behind the next item's bars, not over them. None outside 3D.
  std::vector<TSDrawSeries*> BarsSharingDepth() const;
  // The items of those bars in painting order, as many as the longest series has.
  std::vector<int> BarItemsInPaintOrder(const std::vector<TSDrawSeries*>& ASerieses) const;

  // ---- drawing
  // Draws the chart into ARect; lays it out first when the rectangle or the chart changed.
  void Draw(QPainter& APainter, const QRect& ARect);
  void InvalidateLayout() { FLayoutValid = false; }
  // The legend symbol of a whole series into ARect, on any painter.
  void DrawChartSeriesLegend(const TSDrawSeries& AChartSeries, QPainter& APainter, const QRect& ARect) const;
  // Drawing hooks of the owner: settings of the drawing, the chart legend's place (laid
  // out by the control, moved by the owner), its own legends and anything over the chart.
  std::function<void()> OnBeforeDrawChart;
  std::function<void(QRect&)> OnGetLegendRect;
  std::function<void(QPainter&)> OnBeforeDrawSeries;
  std::function<void(QPainter&)> OnAfterDraw;

  // Limits drawing on APainter to CanvasRect again.
  void RestoreClipRect(QPainter& APainter) const;
  // The item axis' label drawing of some vertical charts: the shape of the label of the
  // item under AX (its height and width kept) and its text alignment; false without one.
  bool DrawVerticalAxisLabel(int AX, QRect& AShape, Qt::Alignment& AAlignment) const;

  // ---- titles
  TSDrawTitle& GetChartTitle(TSChartTitleKind AChartTitleKind);

  // ---- palette and rows
  TColor GetFreePaletteColor(TSDrawSeries& AChartSeries);
  int GetRowIndex(int APointIndex) const;

  // ---- hit tests and geometry
  TSChartClickedPart CalcClickedPart(QPoint APoint) const;
  QRect GetBackWallRect() const;
  TSWallKind GetWallKindByChartWall(const TSDrawWall* AChartWall) const;
  TSDrawWall* GetChartWallByPoint(QPoint APoint);
  int GetChartSeriesIndexByPoint(QPoint) const { return 0; }
  int GetPointIndexByPoint(QPoint APoint, bool AOnStepOnly) const;
  int GetPointIndexByPos(int APos, bool AOnStepOnly) const;
  int GetStepPointIndex(int APointIndex) const;
  QRect GetLegendItemTextRect(const TSLegendItem& ALegendItem) const;
  int GetNextFocusedPointIndex(int AChartSeriesIndex, int APointIndex, int AIncrement) const;
  int GetNextFocusedChartSeriesIndex(int AChartSeriesIndex, int AIncrement, int& AFocusedPointIndex) const;

  // ---- points, labels and marks
  void UpdateFocusedPoint(int AChartSeriesIndex, int APointIndex);
  void UpdateHotPoint(int AChartSeriesIndex, int APointIndex);
  int SearchPointIndex() const { return FSearchPointIndex; }
  void SetSearchPointIndex(int AValue);
  void UpdateLabels(bool DoSetMarksColor);
  void UpdateMarks(bool ASetColor, bool ASetFontColor);
  static void UpdateMarksItemColors(TSDrawMarksItem& AMarksItem, TColor AColor, TColor AFontColor, bool ASetColor,
                                    bool ASetFontColor, bool AIsAutomaticColor);
  QRect GetLabelRect(int AChartSeriesIndex, int APointIndex, bool AVisibleOnly, bool ATextOnly,
                     bool AIncludeShadow) const;
  QRect GetMarkRect(const TSDrawSeries& AChartSeries, int APointIndex, bool AVisibleOnly, bool ATextOnly,
                    bool AIncludeShadow) const;
  bool IsChartSeriesShown(const TSDrawSeries& ASeries) const;
  // The font colour a mark of series ASeries is drawn with at point AIndex.
  TColor MarkFontColor(const TSDrawSeries& ASeries, int AIndex) const;

  // ---- the chart's parts
  TSDrawPanel Panel;
  std::array<TSDrawTitle, 4> Titles;  // title, sub-title, foot, sub-foot
  TSDrawTitle& Title() { return Titles[0]; }
  TSDrawTitle& SubTitle() { return Titles[1]; }
  TSDrawTitle& Foot() { return Titles[2]; }
  TSDrawTitle& SubFoot() { return Titles[3]; }
  TSDrawLegend Legend;
  TSDrawAxis LeftAxis{TSAxisSide::asLeft};
  TSDrawAxis TopAxis{TSAxisSide::asTop};
  TSDrawAxis RightAxis{TSAxisSide::asRight};
  TSDrawAxis BottomAxis{TSAxisSide::asBottom};
  TSDrawAxis DepthAxis{TSAxisSide::asDepth};
  TSDrawWall BackWall, LeftWall, BottomWall;
  TSChartView3D View3DOptions;
  TSDrawPen FramePen;
  QList<TColor> ColorPalette;
  bool ClipPoints = true;
  int Page = 1;
  int MaxPointsPerPage = 0;

  // ---- fields of the control
  std::array<QRect, 3> AxisHeaderRects;
  bool CanDrillDown = false;
  QRect CanvasRect;
  std::array<TSDrawAxis*, 3> ChartAxes{};
  TSChartLayout* ChartLayout = nullptr;  // not owned
  TSChartLook* ChartLook = nullptr;      // not owned
  int ChartMaxPageSize = 0;
  int ChartPageSize = 0;
  std::vector<std::unique_ptr<TSChartSeriesHelper>> ChartSeriesHelpers;
  TSChartUpdateActions ChartUpdateActions;
  int CurrentChartSeriesIndex = -1, CurrentPointIndex = -1;
  TSLevel* CurrentLevel = nullptr;  // not owned
  int CurrentLevelRowIndex = -1;
  int FocusedChartSeriesIndex = -1, FocusedPointIndex = -1;
  TSBits FreeColors;
  std::array<TSGridBandTool, 3> GridBandTools;
  int HotChartSeriesIndex = -1, HotPointIndex = -1;
  TColor HotTextColor = 0xFF0000;
  bool IsMarked = false;
  int LabelsStep = 0;
  std::array<TSLegendLayout, 2> LegendLayouts;
  std::vector<int> MarkedRowIndexes;
  int PiesPageRowCount = 0;
  QSize PiesPageSize{1, 1};  // columns, rows
  int PiesPageTopRowIndex = 0;
  int PiesTotalRowCount = 0;
  int PointCount = 0;
  TColor SelectionColor = clHighlight;
  TColor SelectionTextColor = clHighlightText;
  TSTeeChartStates States;
  bool TabStop = false;  // the window takes the focus only while the chart has points
  std::unique_ptr<TSSelectorTool> Selector;  // the owner's, when it picks parts
  // Not owned: the settings marks, labels and legends format numbers and dates with (the
  // datamart's); nullptr: the user's defaults.
  const TFormatSettings* FormatSettings = nullptr;
  // The room a legend's scroll bar takes; the window sets its style's.
  int ScrollBarExtent = 16;

 private:
  friend class TSChartPainter;
  void LayoutAxes(const QRect& ARect);
  void LayoutSeries();
  void LayoutMarks();
  void LayoutPies(const QRect& ARect);
  void PlaceMarksOf(TSDrawSeries& ASeries);
  // A pie's cell: its helper's chart rectangle, else the pies' rectangle.
  QRect PieCell(const TSDrawSeries& ASeries) const;
  // Where a pie's marks may stand: its helper's marks rectangle, else the pie's cell.
  QRect PieMarksRoom(const TSDrawSeries& ASeries) const;
  // A pie's circle and slices in its cell, with room for its marks.
  void LayoutPie(TSDrawSeries& ASeries);
  void PlacePieMarks(TSDrawSeries& ASeries);
  // The placed marks of each side of a pie (ABoxes: each with its shadow; AOnRight: its side)
  // stacked again from top to bottom in the order of their slices round the pie, as near as
  // they may stand to AWantedTop, so that their callouts cannot cross; a side's thinnest
  // slices give up their marks while the others find no room. AClearance: how far from the
  // pie's middle column a mark spanning a top to a bottom stands clear of the pie and its
  // callouts; APieHalfWidth: how far the pie itself reaches either side beside a box.
  void StackPieMarksBySide(TSDrawSeries& ASeries, std::vector<QRect>& ABoxes, const std::vector<char>& AOnRight,
                           const std::vector<int>& AWantedTop, const QRect& ARoom,
                           const std::function<double(double, double)>& AClearance,
                           const std::function<double(const QRect&)>& APieHalfWidth);
  // The least cell of a pie laid out before: its pie's room of APie pixels with, beside it,
  // the marks of its slices of a twentieth or more stacked on their sides, and the room its
  // layout keeps around the pie and for its series legend.
  QSize LeastPieCell(const TSDrawSeries& ASeries, int APie) const;
  // The stacked marks ADrawn of a pie (ABoxes as for StackPieMarksBySide) moved outward along
  // their rows where a callout runs through another mark, which would strike its text out;
  // how many marks a callout still runs through. ACross: whether two callouts cross.
  int ClearPieCalloutsOfMarks(TSDrawSeries& ASeries, std::vector<QRect>& ABoxes, const std::vector<char>& AOnRight,
                               const std::vector<int>& ADrawn, const QRect& ARoom,
                               const std::function<double(const QRect&)>& APieHalfWidth,
                               const std::function<bool(const QLineF&, const QLineF&)>& ACross);
  // The size of a point's mark; empty when it has no text.
  QSize MarkSize(const TSDrawSeries& ASeries, int AIndex, const QFontMetricsF& AMetrics) const;
  struct TSValueRange {
    double Min = 0, Max = 0;
    bool Any = false;
  };
  TSValueRange SeriesRange(bool APrimary, const std::vector<TSSeriesLimits>& ALoaded) const;
  double StackBase(const TSDrawSeries& ASeries, int AIndex, bool& AHasValue) const;
  double StackTotal(const TSDrawSeries& ASeries, int AIndex) const;
  // Where a point's value ends on its axis: stacked on the earlier series of its kind
  // (bars, lines or areas) when its series stacks, in percent of the stack for 100 %;
  // ABase is where it starts.
  double StackedValue(const TSDrawSeries& ASeries, int AIndex, double& ABase) const;
  TSDrawAxis& ValueAxisOf(const TSDrawSeries& ASeries) const;
  void PlaceLabel(class TSRectIndex& AIndex, int APointIndex, TColor AColor);
  // Half a "W" of the item labels' font; measured sizes of another font are dropped.
  int ItemLabelPadding(const TSDrawAxis& AAxis) const;
  // The metrics of a font, kept while the texts measured are in that font: making them
  // costs more than measuring a label.
  const QFontMetricsF& FontMetrics(const TSDrawFont& AFont) const;
  int ChartTextLineHeight(const TSDrawFont& AFont) const;
  int ChartTextWidth(const TSDrawFont& AFont, const QString& AText) const;
  // An item label's text size at angle 0, measured once per font and text.
  QSize ItemLabelTextSize(const TSDrawAxis& AAxis, int AIndex) const;
  QSize MeasuredItemLabelSize(const TSDrawAxis& AAxis, const TSAxisItem& ALabel) const;
  void PlacePriorityMark(class TSRectIndex& AIndex, int ASeriesIndex, int APointIndex, bool AHot, bool ASearchMode,
                         bool ASetColor, bool ASetFontColor);
  void SetLabelVisible(int APointIndex, bool AVisible);
  std::pair<int, int> VisibleRange(const TSDrawSeries* ASeries) const;
  TColor MarksValueColor(const TSDrawSeries& ASeries, int AIndex) const;
  bool SeriesAutomaticColor(const TSDrawSeries& ASeries) const;

  int FLockCount = 0;
  TSChartKind FChartKind = TSChartKind::ckVertical;
  QRect FMarksRect;
  int FMinHeight = 0, FMinWidth = 0;
  int FPixelsPerInch = 0;
  int FSearchPointIndex = -1;
  std::vector<std::unique_ptr<TSDrawSeries>> FSeries;
  bool FLayoutValid = false;
  // The canvas the layout was made for: the owner may store a new CanvasRect (a frame that
  // widens its chart once it knows it needs no scroll bar) without laying it out.
  QRect FLayoutRect;
  QRect FChartRect;
  int FWidth3D = 0, FHeight3D = 0;
  mutable TSDrawFont FMetricsFont;
  mutable std::optional<QFontMetricsF> FMetrics;
};
