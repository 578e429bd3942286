// The parts of a drawn chart: titles, legend frame, axes with their items, walls, the
// panel, series marks and annotation boxes, each with what the layout pass gives it.
#pragma once

#include <QLineF>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "charts/drawelements.h"

// A title above or below the chart: a framed shape with its lines of text.
class TSDrawTitle : public TSDrawShape {
 public:
  TSDrawTitle() { Visible = false; }
  QStringList Text;
  bool AdjustFrame = true;  // the frame fits the text; else it spans the width
  Qt::Alignment Alignment = Qt::AlignHCenter;  // of the frame, or of the text in a full frame
  Qt::Alignment TextAlignment = Qt::AlignHCenter;
  int VertMargin = 0;
  QRect TextRect;  // laid out

  bool HasText() const;
};

enum class TSLegendAlignmentSide { laLeft, laTop, laRight, laBottom };

// The frame of the chart's legend; its items are drawn by the chart's owner.
class TSDrawLegend : public TSDrawShape {
 public:
  TSDrawLegend() { Visible = false; }
  TSLegendAlignmentSide Alignment = TSLegendAlignmentSide::laRight;
  bool ResizeChart = true;  // the chart makes room for it
  int ColorWidth = 10;
  int TopPos = 1;
  QSize Size{0, 0};  // wanted size; the owner sets it from its legend layout
  QRect Rect;        // laid out
};

// Whether two texts are equal, found at once when they share their characters (a text kept
// from the last preparation).
inline bool SameChartText(const QString& A, const QString& B) {
  return (A.constData() == B.constData() && A.size() == B.size()) || A == B;
}

// A label of the item axis, one per point.
struct TSAxisItem {
  double Value = 0;
  QString Text;
  bool Visible = true;
  bool Transparent = false;
  TColor FontColor = clNone;  // the labels' colour when none
  Qt::Alignment TextAlignment = Qt::AlignHCenter;
  // The text's size as last measured (at angle 0) and the text it was measured for.
  mutable QSize MeasuredSize{};
  mutable QString MeasuredText{};

  bool Measured() const { return MeasuredSize.isValid() && SameChartText(MeasuredText, Text); }
};

enum class TSAxisLabelStyle { talNone, talValue };

// The most value ticks an axis lays out, whatever its limits and increment.
inline constexpr std::size_t ChartMaxAxisTicks = 1000;
// The values AFirst + i * AStep for i = 0, 1, … up to ALast (ATolerance steps beyond it;
// a negative tolerance stops short of it), each value once and at most AMaxCount of them;
// none when a bound or the step is no finite number or the step is not positive. Computed
// by index, never by adding up: a step below the precision of the values then repeats a
// value, which is dropped, instead of never reaching ALast.
std::vector<double> ChartAxisSteps(double AFirst, double ALast, double AStep, std::size_t AMaxCount,
                                   double ATolerance = 1e-9);
enum class TSAxisSide { asLeft, asTop, asRight, asBottom, asDepth };

class TSDrawAxis {
 public:
  explicit TSDrawAxis(TSAxisSide ASide) : Side(ASide) {}
  TSAxisSide Side;
  bool Visible = true;
  bool Automatic = false;
  bool Inverted = false;
  bool Logarithmic = false;
  double Minimum = 0;
  double Maximum = 0;
  double Increment = 0;      // 0: chosen from the room the labels need
  QString ValueFormat;       // of the value labels; empty: general numbers
  int MinimumOffset = 0;     // pixels kept free at the low end
  int MaximumOffset = 0;     // and at the high end

  TSDrawPen AxisPen;
  TSDrawPen GridPen;
  TSDrawPen TicksPen;
  TSDrawPen MinorGridPen;
  TSDrawPen MinorTicksPen;
  TSDrawPen TicksInnerPen;
  bool GridVisible = true;
  bool GridCentered = false;  // an item axis' grid runs between its items, not through them
  bool MinorGridVisible = false;
  bool TicksVisible = true;
  bool MinorTicksVisible = false;
  bool TicksInnerVisible = false;
  int TickLength = 4;
  int MinorTickLength = 2;
  int TickInnerLength = 0;
  int MinorTickCount = 0;

  bool LabelsVisible = true;
  bool LabelsBehind = true;
  bool LabelsOnAxis = true;
  int LabelsAngle = 0;  // 0 or 90
  bool CustomDrawLabels = false;  // item labels placed by the chart's DrawVerticalAxisLabel
  int LabelsSeparation = 10;  // percent of a label kept between labels
  int LabelsSize = 0;         // fixed room for the labels; 0 measures them
  int LabelsDistance = 0;     // between the labels and the axis line
  TSAxisLabelStyle LabelStyle = TSAxisLabelStyle::talValue;
  TSDrawFont LabelsFont;
  QList<TSAxisItem> Items;  // the item axis' own labels
  // The labels font the items' sizes were measured with and half its "W": moving the
  // hot or focused point lays ten thousand labels out again without measuring them.
  mutable TSDrawFont MeasuredLabelsFont;
  mutable int MeasuredHalfW = -1;

  TSDrawFont TitleFont;
  QString TitleCaption;
  bool TitleVisible = false;
  int TitleAngle = 0;

  // ---- laid out
  bool Shown = false;  // the chart laid the axis out (a secondary axis only with its series)
  int IStartPos = 0;  // first pixel of the axis along its direction
  int IEndPos = 0;
  // How far along its direction the axis is drawn from the front's pixels: in 3D an axis
  // standing at the back wall (the right one, the top one) is drawn level with the back
  // wall's grid, its values where the back wall has them.
  int DepthShift = 0;
  int PosAxis = 0;     // the axis line across its direction
  int PosLabels = 0;   // the labels' edge next to the axis
  int PosTitle = 0;
  int MeasuredLabelsSize = 0;
  QRect LabelsRect;    // the band the labels stand in
  QRect TitleRect;
  std::vector<double> TickValues;

  bool Horizontal() const { return Side == TSAxisSide::asTop || Side == TSAxisSide::asBottom; }
  bool IsDepth() const { return Side == TSAxisSide::asDepth; }
  // Pixel of a value along the axis and back; a logarithmic axis of non-positive
  // values puts them at its low end.
  double CalcPosValue(double AValue) const;
  double CalcPosPoint(int APos) const;
  // Where the axis itself draws a value: its pixel moved by the depth shift.
  double DrawnPosValue(double AValue) const { return CalcPosValue(AValue) + DepthShift; }
  // The pixels where the minimum and the maximum are drawn, the offsets kept free.
  std::pair<double, double> ValueEnds() const;
  int CalcSizeValue(double AValue) const;
  // The most minor ticks or item lines worth drawing along the axis: two a pixel, at least
  // the ticks' bound.
  std::size_t LineLimit() const;
  // A logarithmic axis spans positive values only: a limit at or below zero moves up to
  // a tenth of the maximum (at most 1), and a maximum at or below zero to 1.
  static void PositiveLogarithmicLimits(double& AMinimum, double& AMaximum);
  void SetMinMax(double AMinimum, double AMaximum) {
    Minimum = AMinimum;
    Maximum = AMaximum;
  }
};

class TSDrawWall {
 public:
  TSDrawBrush Brush;
  TColor Color = 0xFFFFFF;
  TSDrawGradient Gradient;
  TSDrawPen Pen;
  int Transparency = 0;
  bool Transparent = false;
  bool Visible = true;
};

enum class TSMarksStyle { smsValue, smsPercent, smsLabel, smsLabelValue, smsLabelPercent, smsSeriesTitle };

// How one mark differs from its series' marks (colours set by the marks layout).
struct TSDrawMarksItem {
  TColor Color = clNone;
  TColor GradientEndColor = clNone;
  TColor FontColor = clNone;
  bool GradientVisible = false;
  bool ClearBrushImage = false;
  int TextOffset = 0;
};

class TSDrawMarks : public TSDrawShape {
 public:
  TSDrawMarks() { Visible = false; }
  TSDrawCallout Callout;
  TSMarksStyle Style = TSMarksStyle::smsValue;
  bool Clip = false;
  bool MultiLine = false;
  bool SymbolVisible = false;
  int SymbolShadowSize = 0;
  TColor SymbolPenColor = 0x808080;
  bool ArrowVisible = false;
  std::vector<TSDrawMarksItem> Items;  // one per point once the layout made them
  std::vector<QRect> Positions;        // laid out, empty rectangle when the point has none
  std::vector<QPoint> ArrowFrom;       // the point end of each callout

  TSDrawMarksItem& Item(int AIndex);
  QRect Position(int AIndex) const {
    return AIndex >= 0 && AIndex < static_cast<int>(Positions.size()) ? Positions[AIndex] : QRect();
  }
};

// A mark's callout as drawn: from its point end AFrom to the nearest point of the mark's edge.
inline QLineF MarkCalloutLine(QPoint AFrom, const QRect& AMark) {
  const int y = AFrom.y() < AMark.top() ? AMark.top() : AFrom.y() > AMark.bottom() ? AMark.bottom() : AMark.center().y();
  return QLineF(AFrom, QPoint(std::max(AMark.left(), std::min(AFrom.x(), AMark.right())), y));
}

// The chart's panel: its background, border, shadow and margins.
class TSDrawPanel {
 public:
  TColor Color = clWindow;
  TSDrawGradient Gradient;
  QImage BackImage;
  TSPicturePosition BackImageMode = TSPicturePosition::ppStretch;
  TSDrawPen Border;
  TSDrawShadow Shadow;
  int MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;  // pixels
};

// A framed text at a place of its own: the legend of one series.
class TSDrawAnnotation : public TSDrawShape {
 public:
  TSDrawAnnotation() { Visible = false; }
  bool Active = true;
  bool AutoSize = false;
  bool CustomPosition = true;
  QRect Bounds;
  void* Tag = nullptr;
};
