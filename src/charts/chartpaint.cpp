// Drawing a laid-out chart: panel, titles, legend frame, walls, grid bands and grids,
// axes, series of every kind in 2D and 3D, marks and the selector's handles.
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "charts/axistitle.h"
#include "charts/teechart.h"

namespace {

QColor ChartQColor(TColor AColor) { return ColorToQColor(AColor); }

// With AColor left at clNone the font's own colour is used. TextDontClip lets text wider or taller
// than ARect run past it instead of being cut. The painter keeps the font and pen set here, so
// callers must set their own pen again before drawing lines.
void ChartDrawText(QPainter& APainter, const TSDrawFont& AFont, const QRect& ARect, int AFlags, const QString& AText,
                   TColor AColor = clNone) {
  APainter.setFont(AFont.ToQFont());
  APainter.setPen(ChartQColor(AColor != clNone ? AColor : AFont.Color));
  APainter.drawText(ARect, AFlags | Qt::TextDontClip, AText);
}

// Text turned a quarter anticlockwise in ARect (the turned text's box); AFlags align the
// lines before the turn.
void ChartDrawRotatedText(QPainter& APainter, const TSDrawFont& AFont, const QRect& ARect, const QString& AText,
                          TColor AColor = clNone, int AFlags = Qt::AlignCenter) {
  APainter.save();
  APainter.translate(ARect.center());
  APainter.rotate(-90);
  // After the turn the painter's x axis runs up the page, so width and height change places and
  // the box is centred on the new origin. An ARect 20 wide and 100 high becomes (-50, -10, 100,
  // 20), a box long enough for the text's line.
  const QRect turned(-ARect.height() / 2, -ARect.width() / 2, ARect.height(), ARect.width());
  ChartDrawText(APainter, AFont, turned, AFlags, AText, AColor);
  APainter.restore();
}

// The outline of a bar of the given style in ARect, growing from the base side.
QPainterPath ChartBarPath(TSBarSeriesStyle AStyle, const QRectF& r, bool AHorizontal) {
  using enum TSBarSeriesStyle;
  QPainterPath path;
  // Points in a unit frame: u across the bar (0..1), v along it from base (0) to tip (1).
  auto at = [&](double u, double v) {
    // Screen y grows downwards, so an upright bar starts at the rectangle's bottom and v is
    // subtracted, while a horizontal one starts at the left. In an upright bar 10 wide and 100
    // high, placed at 0,0, the cone's tip (0.5, 1) lands at (5, 0).
    return AHorizontal ? QPointF(r.left() + v * r.width(), r.top() + u * r.height())
                       : QPointF(r.left() + u * r.width(), r.bottom() - v * r.height());
  };
  auto polygon = [&](std::initializer_list<std::pair<double, double>> APoints) {
    QPolygonF p;
    for (auto [u, v] : APoints) p << at(u, v);
    // addPolygon leaves the figure open; closing it makes a border pen draw the last edge too.
    path.addPolygon(p);
    path.closeSubpath();
  };
  switch (AStyle) {
    // A cylinder has the same flat outline as a plain bar; DrawBar adds the lit stripe that sets
    // it apart in 2D.
    case bssBar:
    case bssCylinder: path.addRect(r); break;
    case bssCone:
    case bssPyramid: polygon({{0, 0}, {1, 0}, {0.5, 1}}); break;
    case bssInvertedCone:
    case bssInvertedPyramid: polygon({{0.5, 0}, {1, 1}, {0, 1}}); break;
    case bssDiamond: polygon({{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}}); break;
    case bssEllipse: path.addEllipse(r); break;
    case bssArrow: polygon({{0.25, 0}, {0.75, 0}, {0.75, 0.7}, {1, 0.7}, {0.5, 1}, {0, 0.7}, {0.25, 0.7}}); break;
    case bssInvertedArrow: polygon({{0.5, 0}, {1, 0.3}, {0.75, 0.3}, {0.75, 1}, {0.25, 1}, {0.25, 0.3}, {0, 0.3}}); break;
  }
  return path;
}

}  // namespace

// The painter of one drawing of a chart; reads the layout the chart holds.
class TSChartPainter {
 public:
  TSChartPainter(TSTeeChart& AChart, QPainter& APainter) : C(AChart), P(APainter) {}

  // The order of the steps is the stacking order, as later steps paint over earlier ones: panel,
  // titles, walls, bands, grids, axes, series, marks, then annotation frames and the selector.
  // Moving a step changes what hides what. The layout must be valid on entry, which
  // TSTeeChart::Draw sees to.
  void Run() {
    // The outer save is matched by the restore at the end, so the caller's painter gets its own
    // clip, hints and pen back. An early return between the two would leave the painter's state
    // stack unbalanced.
    P.save();
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setRenderHint(QPainter::TextAntialiasing, true);
    P.setClipRect(C.CanvasRect);
    DrawPanel();
    for (const TSDrawTitle& title : C.Titles) DrawTitle(title);
    // A legend drawn over the plot stands over it, frame and all: the walls and series
    // painted after it would hide its frame and background, leaving only its items.
    const bool legend = C.Legend.Visible && !C.Legend.Rect.isEmpty();
    if (legend && C.Legend.ResizeChart) C.Legend.DrawFrame(P, C.Legend.Rect);
    if (C.HasAxes()) {
      DrawWalls();
      DrawGridBands();
      // Grids for the whole set of axes come first, so that no axis' grid lines run over another
      // axis' line, ticks or labels.
      for (TSDrawAxis* axis : Axes()) DrawGrid(*axis);
      for (TSDrawAxis* axis : Axes()) DrawAxis(*axis);
    }
    if (C.OnBeforeDrawSeries) C.OnBeforeDrawSeries(P);
    // Points beyond a value axis' limits (a maximum set below the data) end at the plot's
    // edge, clear of the titles and the legend.
    P.save();
    // The plot clip narrows the canvas clip instead of replacing it, and the restore after the
    // series loop lifts it, so marks may reach outside the plot. Charts without axes, such as a
    // pie alone, are not clipped to the plot.
    if (C.ClipPoints && C.HasAxes()) P.setClipPath(PlotPath(), Qt::IntersectClip);
    const std::vector<TSDrawSeries*> sharingDepth = C.BarsSharingDepth();
    bool sharingDrawn = false;
    for (TSDrawSeries* series : C.SeriesInPaintOrder()) {
      TSDrawSeries& s = *series;
      if (!s.Active) continue;
      // Bars sharing one depth are painted together, at the place in the paint order where the
      // first active one of them turns up. std::exchange hands back the old flag, so the group is
      // drawn on the first meeting and the other members are just skipped.
      if (std::find(sharingDepth.begin(), sharingDepth.end(), &s) != sharingDepth.end()) {
        if (!std::exchange(sharingDrawn, true)) DrawBarsItemByItem(sharingDepth);
        continue;
      }
      switch (s.Kind) {
        case TSChartSeriesKind::cskBar: DrawBars(s); break;
        case TSChartSeriesKind::cskArea: DrawArea(s); break;
        case TSChartSeriesKind::cskLine: DrawLine(s); break;
        case TSChartSeriesKind::cskPoint: DrawPointers(s); break;
        case TSChartSeriesKind::cskPie: DrawPie(s); break;
      }
    }
    P.restore();
    // Marks wait until the series loop is over, so a later series cannot cover the marks of an
    // earlier one.
    for (int i = 0; i < C.SeriesCount(); ++i) DrawMarks(C.Series(i));
    if (legend && !C.Legend.ResizeChart) C.Legend.DrawFrame(P, C.Legend.Rect);
    for (const auto& helper : C.ChartSeriesHelpers)
      if (helper->AnnotationTool.Visible && helper->AnnotationTool.Active && !helper->Hidden)
        helper->AnnotationTool.DrawFrame(P, helper->AnnotationTool.Bounds);
    if (C.Selector) {
      // The part rectangles depend on ChartEvent answering true; the handles are painted whenever
      // there is a selector.
      if (C.Selector->ChartEvent(TSChartToolEvent::cteAfterDraw)) C.Selector->PaintRects(P, C.Selector->PartHandleRects());
      C.Selector->PaintHandles(P);
    }
    // The handler runs before the outer restore, so what it paints lies on top of the chart but is
    // still held to the canvas rectangle.
    if (C.OnAfterDraw) C.OnAfterDraw(P);
    P.restore();
  }

 private:
  // Null entries and axes not Shown are left out, so callers can dereference each pointer. Visible
  // is a separate flag, which DrawGrid and DrawAxis test themselves.
  std::vector<TSDrawAxis*> Axes() {
    std::vector<TSDrawAxis*> axes;
    for (TSDrawAxis* a : C.ChartAxes)
      if (a && a->Shown) axes.push_back(a);
    return axes;
  }

  // The plot: the chart rectangle, in 3D with its depth up to the back wall.
  QPainterPath PlotPath() const {
    // Taken as QRectF, whose right and bottom are the true edges; those of an integer QRect lie
    // one pixel short.
    const QRectF c(C.ChartRect()), b(C.GetBackWallRect());
    QPainterPath path;
    // The corners go round the outer outline of the front and back rectangles: up the front's left
    // edge, across to the back wall's top, down its right edge and back along the floor. When both
    // rectangles coincide this is simply that rectangle.
    path.addPolygon(QPolygonF({c.bottomLeft(), c.topLeft(), b.topLeft(), b.topRight(), b.bottomRight(),
                               c.bottomRight(), c.bottomLeft()}));
    return path;
  }

  void DrawPanel() {
    const QRect r = C.CanvasRect;
    const TSDrawPanel& panel = C.Panel;
    QRect body = r;
    if (panel.Shadow.Size > 0) {
      // The body gives up the shadow's size on the right and bottom, so body and shadow together
      // fill the canvas exactly. With a 400 by 300 canvas and size 4 the body is 396 by 296, and
      // the shadow, shifted by 4, ends at the canvas edge.
      body.adjust(0, 0, -panel.Shadow.Size, -panel.Shadow.Size);
      P.fillRect(body.translated(panel.Shadow.Size, panel.Shadow.Size), ChartQColor(panel.Shadow.Color));
    }
    if (panel.Gradient.Visible)
      P.fillRect(body, panel.Gradient.ToQBrush(body));
    else
      P.fillRect(body, ChartQColor(ColorToRGB(panel.Color)));
    if (!panel.BackImage.isNull()) {
      switch (panel.BackImageMode) {
        case TSPicturePosition::ppStretch: P.drawImage(body, panel.BackImage); break;
        case TSPicturePosition::ppTile: P.fillRect(body, QBrush(panel.BackImage)); break;
        // The image keeps its own size here; one larger than the body spills over it evenly on all
        // sides, as far as the canvas clip allows.
        case TSPicturePosition::ppCenter: {
          QRect image(QPoint(), panel.BackImage.size());
          image.moveCenter(body.center());
          P.drawImage(image, panel.BackImage);
          break;
        }
      }
    }
    if (panel.Border.Draws()) {
      P.setPen(panel.Border.ToQPen());
      P.setBrush(Qt::NoBrush);
      // A pen straddles its line, so the frame moves in by half its width to stay on the body. The
      // extra 1 is there because drawRect outlines an integer rectangle one pixel further right
      // and down: a 100 pixel body with a 1 pixel pen needs a 99 pixel rectangle.
      const int half = panel.Border.Width / 2;
      P.drawRect(body.adjusted(half, half, -half - 1, -half - 1));
    }
  }

  void DrawTitle(const TSDrawTitle& ATitle) {
    if (!ATitle.Visible || ATitle.ShapeBounds.isEmpty()) return;
    ATitle.DrawFrame(P, ATitle.ShapeBounds);
    const int line = QFontMetrics(ATitle.Font.ToQFont()).height();
    QRect r = ATitle.TextRect;
    // TextRect holds the whole title; the working box is cut to one line of the font and moved
    // down a line for each text. With a line height of 20 the texts start 0, 20 and 40 below the
    // top.
    r.setHeight(line);
    for (const QString& text : ATitle.Text) {
      ChartDrawText(P, ATitle.Font, r, ATitle.TextAlignment | Qt::AlignVCenter, text);
      r.translate(0, line);
    }
  }

  QPolygon WallPolygon(const QRect& ARect, TSWallKind AKind) {
    // ARect matters for the back wall alone, where a null one stands for the chart's own back wall
    // rectangle. The left and bottom walls are the slanted faces joining an edge of the chart
    // rectangle to the same edge of the back wall.
    const QRect c = C.ChartRect();
    const QRect b = C.GetBackWallRect();
    switch (AKind) {
      case TSWallKind::wkBack: return QPolygon(ARect.isNull() ? b : ARect);
      case TSWallKind::wkLeft:
        return QPolygon({b.topLeft(), QPoint(b.left(), b.bottom()), QPoint(c.left(), c.bottom()), c.topLeft()});
      case TSWallKind::wkBottom:
        return QPolygon({QPoint(b.left(), b.bottom()), b.bottomRight(), c.bottomRight(), QPoint(c.left(), c.bottom())});
    }
    return {};
  }

  void DrawWall(const TSDrawWall& AWall, const QPolygon& APolygon) {
    // A transparent wall loses its outline as well as its fill.
    if (!AWall.Visible || AWall.Transparent) return;
    QPainterPath path;
    path.addPolygon(APolygon);
    path.closeSubpath();
    const double opacity = P.opacity();
    // Transparency is a percentage applied on top of the opacity already in force: 25 leaves 75%
    // of it. It is put back before the pen is used, so the outline does not fade with the fill.
    if (AWall.Transparency > 0) P.setOpacity(opacity * (100 - AWall.Transparency) / 100.0);
    FillWithBrush(P, path, AWall.Brush, &AWall.Gradient, AWall.Color);
    P.setOpacity(opacity);
    if (AWall.Pen.Draws()) {
      P.setPen(AWall.Pen.ToQPen());
      P.setBrush(Qt::NoBrush);
      P.drawPath(path);
    }
  }

  void DrawWalls() {
    // The side walls exist only where there is depth to show; the back wall is offered to DrawWall
    // in 2D too.
    if (C.View3DOptions.View3D && C.View3DOptions.View3DWalls) {
      DrawWall(C.LeftWall, WallPolygon({}, TSWallKind::wkLeft));
      DrawWall(C.BottomWall, WallPolygon({}, TSWallKind::wkBottom));
    }
    DrawWall(C.BackWall, WallPolygon({}, TSWallKind::wkBack));
  }

  void DrawGridBands() {
    for (TSGridBandTool& tool : C.GridBandTools) {
      // The axis is tested before it is dereferenced, since a tool may have none.
      if (!tool.Active || !tool.Axis || !tool.DrawsGrids) continue;
      const TSDrawAxis& axis = *tool.Axis;
      const QRect b = C.GetBackWallRect();
      const std::vector<double> edges = BandEdges(axis);
      for (size_t i = 0; i + 1 < edges.size(); ++i) {
        // Two neighbouring edges enclose one band, so n edges give n - 1 bands and fewer than two
        // give none. Positions need not rise with the values, on a vertical or inverted axis for
        // instance, hence the min and max when the rectangle is built.
        const double p0 = axis.CalcPosValue(edges[i]), p1 = axis.CalcPosValue(edges[i + 1]);
        // Axis positions belong to the front of the chart; adding Width3D or taking off Height3D
        // carries them to the back wall, exactly as DrawGrid does, so bands and lines meet.
        const QRectF band = axis.Horizontal() ? QRectF(QPointF(std::min(p0, p1) + C.Width3D(), b.top()),
                                                       QPointF(std::max(p0, p1) + C.Width3D(), b.bottom()))
                                              : QRectF(QPointF(b.left(), std::min(p0, p1) - C.Height3D()),
                                                       QPointF(b.right(), std::max(p0, p1) - C.Height3D()));
        QPainterPath path;
        path.addRect(band);
        // Bands alternate by their index from the first edge, not by value, so Band1 is always the
        // one next to the first edge.
        const bool first = i % 2 == 0;
        FillWithBrush(P, path, first ? tool.Band1 : tool.Band2, first ? &tool.Band1Gradient : &tool.Band2Gradient,
                      first ? tool.Band1.Color : tool.Band2.Color);
      }
    }
  }

  // The values between which grid lines run: the value ticks, or the items' boundaries.
  std::vector<double> BandEdges(const TSDrawAxis& AAxis) {
    if (AAxis.LabelStyle == TSAxisLabelStyle::talValue) return AAxis.TickValues;
    // Items sit on whole numbers, so their boundaries lie halfway between. With limits -0.5 and
    // 3.5 the start is ceil(-0.5) - 0.5 = -0.5 and the boundaries are -0.5, 0.5, 1.5, 2.5 and 3.5;
    // the tiny addition keeps rounding from losing the last.
    return ChartAxisSteps(std::ceil(AAxis.Minimum) - 0.5, AAxis.Maximum + 1e-9, 1, AAxis.LineLimit(), 0);
  }

  // The boundaries between the items an item axis shows (its ends are the walls).
  static std::vector<double> ItemGridValues(const TSDrawAxis& AAxis) {
    std::vector<double> values;
    // Limits given in reverse order are sorted first. For -0.5 and 3.5 the start is floor(0) + 0.5
    // = 0.5 and the values are 0.5, 1.5 and 2.5, the end being pulled in to leave out 3.5. The
    // test in the loop drops a boundary that rounding puts just inside the lower limit, such as
    // -0.5 when low is -0.5000000001.
    const double low = std::min(AAxis.Minimum, AAxis.Maximum), high = std::max(AAxis.Minimum, AAxis.Maximum);
    for (double v : ChartAxisSteps(std::floor(low + 0.5) + 0.5, high - 1e-9, 1, AAxis.LineLimit(), -1e-9))
      if (v > low + 1e-9) values.push_back(v);
    return values;
  }

  void DrawGrid(const TSDrawAxis& AAxis) {
    if (!AAxis.Visible) return;
    const QRect b = C.GetBackWallRect();
    // Draws one line across the back wall at a value, upright for a horizontal axis and level for
    // a vertical one.
    auto line = [&](double AValue, const TSDrawPen& APen) {
      const double p = AAxis.CalcPosValue(AValue);
      P.setPen(APen.ToQPen());
      if (AAxis.Horizontal())
        P.drawLine(QPointF(p + C.Width3D(), b.top()), QPointF(p + C.Width3D(), b.bottom()));
      else
        P.drawLine(QPointF(b.left(), p - C.Height3D()), QPointF(b.right(), p - C.Height3D()));
    };
    const bool items = AAxis.LabelStyle == TSAxisLabelStyle::talNone;
    // There are three ways to place the lines: at the value ticks, halfway between items when
    // centred, or through the items themselves. Items lying exactly on a limit get no line, as it
    // would fall on the edge of the plot.
    if (AAxis.GridVisible && AAxis.GridPen.Draws()) {
      if (!items)
        for (double v : AAxis.TickValues) line(v, AAxis.GridPen);
      else if (AAxis.GridCentered)
        for (double v : ItemGridValues(AAxis)) line(v, AAxis.GridPen);
      else
        for (const TSAxisItem& item : AAxis.Items)
          if (item.Value > AAxis.Minimum && item.Value < AAxis.Maximum) line(item.Value, AAxis.GridPen);
    }
    if (AAxis.MinorGridVisible && AAxis.MinorGridPen.Draws() && AAxis.MinorTickCount > 0 && AAxis.TickValues.size() > 1) {
      // The spacing is taken from the first two ticks and assumed to hold for the rest, which is
      // why at least two are needed. Ticks at 0 and 10 with 4 minor ones give a step of 10 / 5 =
      // 2.
      const double step = (AAxis.TickValues[1] - AAxis.TickValues[0]) / (AAxis.MinorTickCount + 1.0);
      for (double v : ChartAxisSteps(AAxis.TickValues[0], AAxis.Maximum, step, AAxis.LineLimit(), -1e-9))
        line(v, AAxis.MinorGridPen);
    }
  }

  void DrawAxis(const TSDrawAxis& AAxis) {
    if (!AAxis.Visible) return;
    const bool horizontal = AAxis.Horizontal();
    // The direction pointing away from the plot: -1 towards smaller coordinates for left and top
    // axes, 1 for the others. Ticks and labels both follow it.
    const int outward = (AAxis.Side == TSAxisSide::asLeft || AAxis.Side == TSAxisSide::asTop) ? -1 : 1;
    if (AAxis.AxisPen.Draws()) {
      P.setPen(AAxis.AxisPen.ToQPen());
      // Both ends move by the same DepthShift, so the line slides along its own direction and
      // keeps its length.
      const int start = AAxis.IStartPos + AAxis.DepthShift, end = AAxis.IEndPos + AAxis.DepthShift;
      if (horizontal)
        P.drawLine(start, AAxis.PosAxis, end, AAxis.PosAxis);
      else
        P.drawLine(AAxis.PosAxis, start, AAxis.PosAxis, end);
    }
    const int axisWidth = AAxis.AxisPen.Width;
    auto tick = [&](double AValue, int ALength, const TSDrawPen& APen) {
      if (ALength <= 0 || !APen.Draws()) return;
      // Ticks and labels take their place from the same DrawnPosValue; changing one without the
      // other would pull labels away from their ticks.
      const double p = AAxis.DrawnPosValue(AValue);
      P.setPen(APen.ToQPen());
      // A tick starts at the outer edge of the axis line, not at its middle, so a thick line does
      // not swallow it. On a left axis at 50 with width 2 and length 4 it runs from 49 to 45.
      const double from = AAxis.PosAxis + outward * axisWidth / 2.0, to = from + outward * ALength;
      if (horizontal)
        P.drawLine(QPointF(p, from), QPointF(p, to));
      else
        P.drawLine(QPointF(from, p), QPointF(to, p));
    };
    const bool items = AAxis.LabelStyle == TSAxisLabelStyle::talNone;
    if (AAxis.TicksVisible) {
      // Items exactly on a limit do get a tick, though further down the label test is strict and
      // gives them no text.
      if (items) {
        for (const TSAxisItem& item : AAxis.Items)
          if (item.Value >= AAxis.Minimum && item.Value <= AAxis.Maximum) tick(item.Value, AAxis.TickLength, AAxis.TicksPen);
      } else {
        for (double v : AAxis.TickValues) tick(v, AAxis.TickLength, AAxis.TicksPen);
      }
    }
    if (AAxis.MinorTicksVisible && AAxis.MinorTickCount > 0 && AAxis.TickValues.size() > 1) {
      const double step = (AAxis.TickValues[1] - AAxis.TickValues[0]) / (AAxis.MinorTickCount + 1.0);
      // Unlike the minor grid, which begins at the first tick, these begin one step after it:
      // ticks at 10 and 20 with 4 minor ones start at 12.
      for (double v : ChartAxisSteps(AAxis.TickValues[0] + step, AAxis.Maximum, step, AAxis.LineLimit(), -1e-9))
        tick(v, AAxis.MinorTickLength, AAxis.MinorTicksPen);
    }
    if (AAxis.LabelsVisible) {
      const QFontMetrics metrics(AAxis.LabelsFont.ToQFont());
      auto label = [&](double AValue, const QString& AText, TColor AColor) {
        const double p = AAxis.DrawnPosValue(AValue);
        // The chart gets the first say on item labels of a horizontal axis; when CustomItemLabel
        // answers false nothing has been painted and the usual placement below goes ahead.
        if (items && horizontal && AAxis.CustomDrawLabels && CustomItemLabel(AAxis, p, AText, AColor)) return;
        const QSize size = C.GetMultiLineTextSize(AAxis.LabelsFont, AText, AAxis.LabelsAngle);
        QRect r;
        if (horizontal) {
          // PosLabels is the edge of the label strip nearest the axis, so on top and left axes the
          // label's own size is taken off. On a left axis with PosLabels 40, a label 25 wide
          // starts at 15 and ends against 40, which lines the labels up on that side.
          const int y = outward > 0 ? AAxis.PosLabels : AAxis.PosLabels - size.height();
          r = QRect(RoundLength(p - size.width() / 2.0), y, size.width(), size.height());
        } else {
          const int x = outward > 0 ? AAxis.PosLabels : AAxis.PosLabels - size.width();
          r = QRect(x, RoundLength(p - size.height() / 2.0), size.width(), size.height());
        }
        // The size was measured with the angle, so r is already the turned text's box, as the
        // rotating helper expects. Whatever the angle, text that is not level is drawn with a
        // quarter turn.
        if (AAxis.LabelsAngle != 0)
          ChartDrawRotatedText(P, AAxis.LabelsFont, r, AText, AColor);
        else
          ChartDrawText(P, AAxis.LabelsFont, r, Qt::AlignCenter, AText, AColor);
      };
      if (items) {
        for (const TSAxisItem& item : AAxis.Items)
          if (item.Visible && !item.Transparent && item.Value > AAxis.Minimum && item.Value < AAxis.Maximum)
            label(item.Value, item.Text, item.FontColor);
      } else {
        // clNone makes the text take the colour of LabelsFont; only items can bring a colour of
        // their own.
        for (double v : AAxis.TickValues) label(v, C.AxisValueText(AAxis, v), clNone);
      }
    }
    if (!AAxis.TitleRect.isEmpty()) {
      const QString title = AxisTitleText(AAxis);
      if (horizontal)
        ChartDrawText(P, AAxis.TitleFont, AAxis.TitleRect, Qt::AlignCenter, title);
      else
        ChartDrawRotatedText(P, AAxis.TitleFont, AAxis.TitleRect, title);
    }
  }

  // An item label the chart places itself: its unturned text box, moved by the chart,
  // drawn in the alignment the chart gives (turned when the labels stand upright).
  bool CustomItemLabel(const TSDrawAxis& AAxis, double APos, const QString& AText, TColor AColor) {
    // Measured at angle 0 even when the labels are turned, because the chart is handed the
    // unturned box and the turn is made afterwards.
    const QSize text = C.GetMultiLineTextSize(AAxis.LabelsFont, AText, 0);
    QRect shape(RoundLength(APos - text.width() / 2.0), AAxis.PosLabels, text.width(), text.height());
    Qt::Alignment alignment = Qt::AlignHCenter;
    // The chart may move shape and change alignment, so both are read only after this call. On
    // false they are dropped and the caller draws the label.
    if (!C.DrawVerticalAxisLabel(RoundLength(APos), shape, alignment)) return false;
    const int flags = static_cast<int>(alignment | Qt::AlignVCenter);
    if (AAxis.LabelsAngle == 0) {
      ChartDrawText(P, AAxis.LabelsFont, shape, flags, AText, AColor);
    } else {
      const QPoint centre(RoundLength(APos), shape.center().y());
      // The box is turned about the label's position on the axis, at the height the chart chose. A
      // 60 by 14 text at x 100 and height 200 gives (93, 170, 14, 60); the helper swaps the sides
      // back, so the alignment still works on a 60 by 14 box.
      const QRect turned(centre.x() - shape.height() / 2, centre.y() - shape.width() / 2, shape.height(), shape.width());
      ChartDrawRotatedText(P, AAxis.LabelsFont, turned, AText, AColor, flags);
    }
    return true;
  }

  QColor SeriesFill(const TSDrawSeries& s, int i) { return ChartQColor(s.ValueColor(i)); }

  void FillSeriesPath(const TSDrawSeries& s, const QPainterPath& APath, TColor AColor) {
    // Works on a copy, so that the gradient can end in the colour of this item or face without
    // changing the series. Transparency applies to the fill only; the border is drawn at the
    // painter's former opacity.
    TSDrawGradient gradient = s.Gradient;
    if (gradient.Visible) gradient.EndColor = AColor;
    const double opacity = P.opacity();
    if (s.Transparency > 0) P.setOpacity(opacity * (100 - s.Transparency) / 100.0);
    FillWithBrush(P, APath, s.Brush, &gradient, AColor);
    P.setOpacity(opacity);
    if (s.BorderPen.Draws()) {
      P.setPen(s.BorderPen.ToQPen());
      P.setBrush(Qt::NoBrush);
      P.drawPath(APath);
    }
  }

  void DrawBars(const TSDrawSeries& s) {
    for (int i = 0; i < s.Count(); ++i) DrawBar(s, i);
  }

  void DrawBarsItemByItem(const std::vector<TSDrawSeries*>& ASerieses) {
    // Going through items on the outside and series on the inside finishes one item's bars in all
    // the series before the next item, so overlaps follow the item order. The series may differ in
    // length, hence the count test.
    for (const int i : C.BarItemsInPaintOrder(ASerieses))
      for (const TSDrawSeries* s : ASerieses)
        if (i < s->Count()) DrawBar(*s, i);
  }

  void DrawBar(const TSDrawSeries& s, int i) {
    if (i >= int(s.PointShown.size()) || !s.PointShown[i]) return;
    const bool horizontal = s.HorizontalSeries;
    const bool view3D = C.View3DOptions.View3D;
    QRectF r = s.BarRects[i];
    // isNull is true only when width and height are both zero, so a bar of zero length that still
    // has a thickness is drawn.
    if (r.isNull()) return;
    const TColor color = s.ValueColor(i);
    if (view3D) {
      // The side and top faces span the gap between the front and back of the series' slot and are
      // painted first; the front face follows at the front offset. The side is shaded darker and
      // the top brighter, except that a horizontal bar's top is darkened too.
      const auto [front3D, back3D] = DepthSlot(s);
      const QRectF front = r.translated(front3D), back = r.translated(back3D);
      QPainterPath top, side;
      top.addPolygon(QPolygonF({front.topLeft(), back.topLeft(), back.topRight(), front.topRight()}));
      side.addPolygon(QPolygonF({front.topRight(), back.topRight(), back.bottomRight(), front.bottomRight()}));
      FillSeriesPath(s, side, ShadeColor(color, -ChartDarkenAmount));
      FillSeriesPath(s, top, ShadeColor(color, horizontal ? -ChartDarkenAmount : ChartBrightenAmount));
      r = front;
    }
    FillSeriesPath(s, ChartBarPath(s.BarStyle, r, horizontal), color);
    if (s.BarStyle == TSBarSeriesStyle::bssCylinder && !view3D) {
      // A lit stripe along the cylinder.
      QRectF stripe = horizontal ? QRectF(r.left(), r.top() + r.height() * 0.2, r.width(), r.height() * 0.15)
                                 : QRectF(r.left() + r.width() * 0.2, r.top(), r.width() * 0.15, r.height());
      P.fillRect(stripe, ChartQColor(ShadeColor(color, ChartBrightenAmount)));
    }
  }

  // The polyline of a line or area, with stairs when asked: a stair holds the value until
  // the next item (inverted: it rises at the item itself).
  QPolygonF SeriesPolyline(const TSDrawSeries& s, int AFrom, int ATo) { return SeriesPolyline(s, s.LinePoints, AFrom, ATo); }
  // Taking the points as an argument lets DrawArea build its floor with the same stair rule as its
  // upper edge, so both step at the same places. AFrom and ATo are both included.
  QPolygonF SeriesPolyline(const TSDrawSeries& s, const QPolygonF& APoints, int AFrom, int ATo) {
    QPolygonF line;
    const bool horizontal = s.HorizontalSeries;
    for (int i = AFrom; i <= ATo; ++i) {
      const QPointF p = APoints[i];
      if (s.Stairs && !line.isEmpty()) {
        const QPointF q = line.back();
        // The corner takes one coordinate from each neighbour. From (0, 10) to (5, 20) on an
        // upright chart the plain stair passes (5, 10) and the inverted one (0, 20); a horizontal
        // series swaps the roles of x and y.
        const QPointF corner = s.InvertedStairs ? (horizontal ? QPointF(p.x(), q.y()) : QPointF(q.x(), p.y()))
                                                : (horizontal ? QPointF(q.x(), p.y()) : QPointF(p.x(), q.y()));
        line << corner;
      }
      line << p;
    }
    return line;
  }

  // Runs of consecutive shown points.
  template <class F>
  void ForEachRun(const TSDrawSeries& s, F&& AFunction) {
    int start = -1;
    // The loop goes one past the last item so that a run reaching the end is closed too; the count
    // test comes first, so PointShown is not read there. Shown, shown, hidden, shown yields the
    // runs 0 to 1 and 3 to 3.
    for (int i = 0; i <= s.Count(); ++i) {
      const bool shown = i < s.Count() && s.PointShown[i];
      if (shown && start < 0) start = i;
      if (!shown && start >= 0) {
        AFunction(start, i - 1);
        start = -1;
      }
    }
  }

  // The offsets of the front and back of the depth a series takes in 3D.
  std::pair<QPointF, QPointF> DepthSlot(const TSDrawSeries& s) {
    const auto [front, back] = C.SeriesDepthSlot(s);
    return {QPointF(front), QPointF(back)};
  }

  // The top face of a 3D line or area: a band from the front edge APolyline (at the slot's
  // front) to its copy at the slot's back, in the darker shade of AColor.
  void DrawTopFace(const TSDrawSeries& s, const QPolygonF& APolyline, TColor AColor) {
    // APolyline must come without any depth offset, since both offsets are added here. Each
    // segment becomes its own four-cornered face, so a run of one point draws nothing.
    const auto [front, back] = DepthSlot(s);
    const TColor shade = ShadeColor(AColor, -ChartDarkenAmount);
    for (qsizetype i = 0; i + 1 < APolyline.size(); ++i) {
      const QPointF a = APolyline[i], b = APolyline[i + 1];
      QPainterPath face;
      face.addPolygon(QPolygonF({a + front, b + front, b + back, a + back}));
      face.closeSubpath();
      FillSeriesPath(s, face, shade);
    }
  }

  void DrawLine(const TSDrawSeries& s) {
    const bool view3D = C.View3DOptions.View3D;
    const QPointF front = view3D ? DepthSlot(s).first : QPointF();
    ForEachRun(s, [&](int AFrom, int ATo) {
      const QPolygonF line = SeriesPolyline(s, AFrom, ATo);
      TSDrawPen pen = s.LinePen;
      // A line pen with either of these two colours counts as having none of its own, and the
      // series' colour is used.
      pen.Color = pen.Color == clNone || pen.Color == 0xC0C0C0 ? s.Color : pen.Color;
      if (view3D) {
        // A band at the series' depth whose front edge is the line in the series' colour
        // (the style hides the line pen in 3D).
        DrawTopFace(s, line, s.Color);
        pen.Visible = true;
        pen.Style = TPenStyle::psSolid;
        pen.Width = std::max(2, s.LinePen.Width);
        pen.Color = s.Color;
      }
      P.setPen(pen.ToQPen());
      P.setBrush(Qt::NoBrush);
      // A run of a single point leaves no line; only its pointer, drawn below, shows it.
      P.drawPolyline(line.translated(front));
    });
    DrawPointers(s);
  }

  void DrawArea(const TSDrawSeries& s) {
    // The runs below index both lists with the same bounds, so they must be equally long.
    if (s.BasePoints.size() != s.LinePoints.size()) return;  // not laid out
    const bool view3D = C.View3DOptions.View3D;
    const QPointF front = view3D ? DepthSlot(s).first : QPointF();
    ForEachRun(s, [&](int AFrom, int ATo) {
      const QPolygonF line = SeriesPolyline(s, AFrom, ATo);
      // In 3D the top face runs back from the area's upper edge, behind its front face.
      if (view3D) DrawTopFace(s, line, s.Color);
      // The fill runs back along its floor: the axis, or the top of the areas below.
      const QPolygonF floor = SeriesPolyline(s, s.BasePoints, AFrom, ATo);
      QPolygonF area = line;
      // The floor is added backwards so the outline goes round: upper edge (0, 10), (5, 20), then
      // floor (5, 50), (0, 50). In forward order the sides would cross.
      for (auto p = floor.crbegin(); p != floor.crend(); ++p) area << *p;
      QPainterPath path;
      path.addPolygon(area.translated(front));
      path.closeSubpath();
      TSDrawSeries& mutableSeries = const_cast<TSDrawSeries&>(s);
      const TSDrawPen border = s.BorderPen;
      // FillSeriesPath would stroke the whole outline, sides and floor included. The border is
      // hidden just for that call and put back at once; the line pen then draws the upper edge
      // alone.
      mutableSeries.BorderPen.Visible = false;
      FillSeriesPath(s, path, s.Color);
      mutableSeries.BorderPen = border;
      if (s.LinePen.Draws()) {
        P.setPen(s.LinePen.ToQPen());
        P.drawPolyline(line.translated(front));
      }
    });
    DrawPointers(s);
  }

  // The pointers stand on the front edge of their series' depth, where its line is drawn.
  void DrawPointers(const TSDrawSeries& s) {
    const TSDrawPointer& pointer = s.Pointer;
    if (!pointer.Visible) return;
    const QPointF front = C.View3DOptions.View3D ? DepthSlot(s).first : QPointF();
    for (int i = 0; i < s.Count(); ++i) {
      if (!s.PointShown[i]) continue;
      // An item's own colour wins, then the pointer's colour unless it is one of the two values
      // treated as unset, then whatever the series gives for the item.
      const TColor color = s.ValueColors.size() > size_t(i) && s.ValueColors[i] != clNone ? s.ValueColors[i]
                           : pointer.Color != clNone && pointer.Color != 0xFFFFFF    ? pointer.Color
                                                                                      : s.ValueColor(i);
      DrawPointerSymbol(P, pointer, s.LinePoints[i] + front, color);
    }
  }

  void DrawPie(const TSDrawSeries& s) {
    if (s.CircleRect.isEmpty() || (s.Tag && s.Tag->Hidden)) return;
    const QRectF circle = s.CircleRect;
    const bool view3D = C.View3DOptions.View3D;
    if (s.Shadow.Size > 0) {
      QPainterPath shadow;
      shadow.addEllipse(circle.translated(s.Shadow.Size, s.Shadow.Size));
      P.fillPath(shadow, ChartQColor(s.Shadow.Color));
    }
    // All the rims are drawn before any slice, so the slices' top faces lie over the upper edges
    // of the rims.
    if (view3D && s.PieDepth > 0)
      for (int i = 0; i < s.Count(); ++i)
        if (s.SliceSweep[i] > 0) DrawPieSideBand(s, i);
    for (int i = 0; i < s.Count(); ++i) {
      if (s.SliceSweep[i] <= 0) continue;
      QPainterPath slice;
      slice.moveTo(circle.center());
      // Qt measures these angles in degrees anticlockwise from three o'clock; starting at the
      // centre makes arcTo add the first straight side and closeSubpath the second.
      slice.arcTo(circle, s.SliceStart[i], s.SliceSweep[i]);
      slice.closeSubpath();
      FillSeriesPath(s, slice, s.ValueColor(i));
    }
  }

  // The rim of slice AIndex below its top face: only the part of its arc on the front
  // half of the ellipse (180° to 360°) shows, so that no slice's band covers another's.
  void DrawPieSideBand(const TSDrawSeries& s, int AIndex) {
    const QRectF circle = s.CircleRect;
    const double a0 = s.SliceStart[AIndex], a1 = a0 + s.SliceSweep[AIndex];
    const auto rim = [&](double ADegrees) {
      const double r = ADegrees * M_PI / 180;
      // The sine is subtracted because angles run anticlockwise while y grows downwards, which
      // matches arcTo and keeps the rim on the slice's edge.
      return QPointF(circle.center().x() + std::cos(r) * circle.width() / 2,
                     circle.center().y() - std::sin(r) * circle.height() / 2);
    };
    // Starts at the last front half beginning at or before a0 and goes on by full turns, so angles
    // below 0 or beyond 360 work. For a slice from 90 to 270 the first half, -180 to 0, has no
    // overlap and is skipped; the next gives 180 to 270.
    for (double front = std::floor((a0 - 180) / 360) * 360 + 180; front < a1; front += 360) {
      const double from = std::max(a0, front), to = std::min(a1, front + 180);
      if (to <= from) continue;
      QPolygonF band;
      // The arc is cut into steps of at most 4 degrees, and at least two: 90 degrees take 23.
      const int steps = std::max(2, static_cast<int>(std::ceil((to - from) / 4)));
      for (int k = 0; k <= steps; ++k) band << rim(from + (to - from) * k / steps);
      // Appends the lower edge in reverse, reading the upper points already stored at 0 to steps,
      // so the band closes without crossing itself.
      for (int k = steps; k >= 0; --k) band << band[k] + QPointF(0, s.PieDepth);
      QPainterPath side;
      side.addPolygon(band);
      side.closeSubpath();
      FillSeriesPath(s, side, ShadeColor(s.ValueColor(AIndex), -ChartDarkenAmount));
    }
  }

  void DrawMarks(const TSDrawSeries& s) {
    const TSDrawMarks& marks = s.Marks;
    if (!marks.Visible || !s.Active) return;
    if (s.Tag && s.Tag->Hidden) return;
    const bool calculating = C.States.Contains(TSTeeChartState::tcsCalculating);
    for (int i = 0; i < static_cast<int>(marks.Positions.size()); ++i) {
      const QRect r = marks.Positions[i];
      if (r.isEmpty()) continue;
      // Outside a calculation a mark needs its bit set in VisibleMarks, and an index beyond the
      // bits counts as hidden. During a calculation, or without a Tag, this test hides none.
      if (!calculating && s.Tag && !(i < s.Tag->VisibleMarks.Size() && s.Tag->VisibleMarks.GetBit(i))) continue;
      const TSDrawMarksItem item = i < static_cast<int>(marks.Items.size()) ? marks.Items[i] : TSDrawMarksItem();
      if (marks.ArrowVisible || marks.Callout.ArrowPen.Visible) {
        if (marks.Callout.ArrowPen.Draws() && marks.Callout.Length > 0) {
          P.setPen(marks.Callout.ArrowPen.ToQPen());
          // The callout is drawn before the frame, so the box covers any part of the line that
          // reaches into it.
          P.drawLine(MarkCalloutLine(marks.ArrowFrom[i], r).toLine());
        }
      }
      // A copy of the frame settings, so that one item's colours and cleared brush do not carry
      // over to the next mark.
      TSDrawShape shape = marks;
      if (item.Color != clNone) shape.Color = item.Color;
      if (item.GradientEndColor != clNone) shape.Gradient.EndColor = item.GradientEndColor;
      if (item.ClearBrushImage) {
        shape.Brush.ClearImage();
        shape.Brush.Style = TSDrawBrushStyle::dbsSolid;
        shape.Gradient.Visible = false;
      }
      shape.DrawFrame(P, r);
      QRect text = r.adjusted(2, 2, -2, -2);
      if (marks.SymbolVisible) {
        // The symbol is a square two thirds of the font's height, 10 for a height of 15, centred
        // vertically in the text box. The text then starts after it, moved on by the item's own
        // offset, and is centred in what is left.
        const int size = QFontMetrics(marks.Font.ToQFont()).height() * 2 / 3;
        const QRect symbol(text.left(), text.top() + (text.height() - size) / 2, size, size);
        P.fillRect(symbol, ChartQColor(s.ValueColor(i)));
        P.setPen(ChartQColor(marks.SymbolPenColor));
        P.drawRect(symbol);
        text.setLeft(symbol.right() + 1 + item.TextOffset);
      }
      ChartDrawText(P, marks.Font, text, Qt::AlignCenter, s.MarkText(i, C.FormatSettings), C.MarkFontColor(s, i));
    }
  }

  // Both are references that the painter does not own; Run must finish while the chart and the
  // QPainter still exist.
  TSTeeChart& C;
  QPainter& P;
};

void TSTeeChart::Draw(QPainter& APainter, const QRect& ARect) {
  // Called before the layout test, so changes the handler makes that invalidate the layout are
  // still picked up in this drawing.
  if (OnBeforeDrawChart) OnBeforeDrawChart();
  // The layout is reused as long as it is valid and the rectangle is the same; the painter relies
  // on it and computes no bounds of its own.
  if (!FLayoutValid || ARect != FLayoutRect) CalculateBounds(ARect);
  TSChartPainter(*this, APainter).Run();
}

TColor TSTeeChart::MarkFontColor(const TSDrawSeries& ASeries, int AIndex) const {
  const auto& items = ASeries.Marks.Items;
  // An index without an item, or an item without a font colour, falls back to the marks' common
  // font.
  if (AIndex >= 0 && AIndex < static_cast<int>(items.size()) && items[AIndex].FontColor != clNone)
    return items[AIndex].FontColor;
  return ASeries.Marks.Font.Color;
}

void TSTeeChart::DrawChartSeriesLegend(const TSDrawSeries& AChartSeries, QPainter& APainter, const QRect& ARect) const {
  APainter.save();
  APainter.setRenderHint(QPainter::Antialiasing, true);
  const TColor color = AChartSeries.Color;
  QPainterPath path;
  switch (AChartSeries.Kind) {
    case TSChartSeriesKind::cskLine:
    case TSChartSeriesKind::cskPoint: {
      if (AChartSeries.Kind == TSChartSeriesKind::cskLine) {
        // In 3D the style hides the line pen; the symbol is the line still.
        TSDrawPen pen = AChartSeries.LinePen;
        pen.Visible = true;
        if (!AChartSeries.LinePen.Draws()) pen.Style = TPenStyle::psSolid;
        pen.Color = color;
        // Thin lines are widened to 2 so that the symbol stays readable; thicker ones keep their
        // width.
        pen.Width = std::max(2, pen.Width);
        APainter.setPen(pen.ToQPen());
        APainter.drawLine(ARect.left(), ARect.center().y(), ARect.right(), ARect.center().y());
      }
      // A point series shows its symbol even with the pointer switched off, since it has no line
      // to stand for it.
      if (AChartSeries.Pointer.Visible || AChartSeries.Kind == TSChartSeriesKind::cskPoint) {
        path = PointerPath(AChartSeries.Pointer.Style, QRectF(ARect).center(), ARect.height() / 3.0, ARect.height() / 3.0);
        FillWithBrush(APainter, path, AChartSeries.Pointer.Brush, nullptr, color);
      }
      break;
    }
    default:
      // The half pixel inset puts the edges on pixel centres, where an antialiased 1 pixel border
      // stays sharp and inside ARect.
      path.addRect(QRectF(ARect).adjusted(0.5, 0.5, -0.5, -0.5));
      FillWithBrush(APainter, path, AChartSeries.Brush, nullptr, AChartSeries.Kind == TSChartSeriesKind::cskPie
                                                                     ? AChartSeries.ValueColor(0)
                                                                     : color);
      if (AChartSeries.BorderPen.Draws()) {
        APainter.setPen(AChartSeries.BorderPen.ToQPen());
        APainter.drawPath(path);
      }
  }
  APainter.restore();
}

QString AxisTitleText(const TSDrawAxis& AAxis) {
  const QFontMetricsF metrics(AAxis.TitleFont.ToQFont());
  // The room is the length along the axis, which suits upright axes too because their title is
  // turned. The difference is made positive as the end may lie before the start: 300 to 50 gives
  // 250.
  const int room = std::abs(AAxis.IEndPos - AAxis.IStartPos);
  QStringList lines = AAxis.TitleCaption.split(QLatin1Char('\n'));
  // Each line is shortened on its own, so one long line gets an ellipsis while the others stay
  // whole and the number of lines does not change.
  for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, room);
  return lines.join(QLatin1Char('\n'));
}
