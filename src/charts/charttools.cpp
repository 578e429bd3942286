// Hit tests and geometry of a chart, the selector tool and the grid band tool.
#include "charts/charttools.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "charts/teechart.h"

// ---- what lies under a point

namespace {

// Finds which part of a drawn chart lies under a point and lets the user's selection rest on it.
// CalcClickedPart compares the point with the rectangles and line points that the layout left in
// series, axes, legend and titles, so it needs a finished layout. TSSelectorTool::SelectPoint
// keeps that answer, and the handle and permission methods read it later. The selector's pointers
// refer to objects it does not own, so the selection has to be cleared or found again when those
// are rebuilt.
bool ChartNearSegment(QPointF APoint, QPointF A, QPointF B, double ADistance) {
  const QPointF d = B - A;
  const double length2 = d.x() * d.x() + d.y() * d.y();
  // t is the place of the nearest point along A to B. It is clamped so that the ends count as
  // round caps: from (0,0) to (10,0), a point at (13,0) gives 1.3, becomes 1 and lies 3 away. A
  // segment without length is measured from A, which avoids dividing by 0.
  double t = length2 > 0 ? QPointF::dotProduct(APoint - A, d) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const QPointF nearest = A + d * t;
  return std::hypot(APoint.x() - nearest.x(), APoint.y() - nearest.y()) <= ADistance;
}

bool ChartInSlice(const TSDrawSeries& s, int i, QPointF p) {
  const QRectF c = s.CircleRect;
  if (c.isEmpty() || s.SliceSweep[i] <= 0) return false;
  // Dividing by the radii turns the ellipse into a unit circle, so one test serves round and
  // flattened pies. dy is reversed because screen y grows downwards while the slices run
  // counter-clockwise.
  const double dx = (p.x() - c.center().x()) / (c.width() / 2), dy = (c.center().y() - p.y()) / (c.height() / 2);
  if (dx * dx + dy * dy > 1) return false;
  double angle = std::atan2(dy, dx) * 180 / M_PI;
  double from = std::fmod(s.SliceStart[i], 360.0);
  // Adding 720 keeps the dividend positive, as angle - from never falls below -540. A slice from
  // 350 sweeping 30 holds angle 10: 10 - 350 + 720 = 380, which leaves 20.
  double rel = std::fmod(angle - from + 720, 360.0);
  return rel <= s.SliceSweep[i];
}

bool ChartInQuad(QPointF APoint, QPointF A, QPointF B, QPointF C, QPointF D) {
  return QPolygonF({A, B, C, D}).containsPoint(APoint, Qt::OddEvenFill);
}

// Whether bar AIndex of series s, with the top and the side it shows in 3D, lies under APoint,
// or within ASlack pixels of it.
bool ChartBarAt(const TSTeeChart& AChart, const TSDrawSeries& s, int AIndex, QPoint APoint, int ASlack) {
  // A bar of no height still has a width and so is not null. QRectF finds no point in a flat
  // rectangle, but a slack of 1 makes it 2 pixels high and it can be hit.
  if (AIndex >= int(s.PointShown.size()) || !s.PointShown[AIndex] || s.BarRects[AIndex].isNull()) return false;
  const auto [frontSlot, backSlot] = AChart.SeriesDepthSlot(s);
  const QPointF depth(backSlot - frontSlot), p(APoint);
  // BarRects are stored without depth; the shift brings the bar to the front of its series' slot,
  // and the two side faces below start from there.
  const QRectF r = QRectF(s.BarRects[AIndex]).translated(QPointF(frontSlot));
  if (r.adjusted(-ASlack, -ASlack, ASlack, ASlack).contains(p)) return true;
  return AChart.View3DOptions.View3D && AChart.HasAxes() &&
         (ChartInQuad(p, r.topLeft(), r.topLeft() + depth, r.topRight() + depth, r.topRight()) ||
          ChartInQuad(p, r.topRight(), r.topRight() + depth, r.bottomRight() + depth, r.bottomRight()));
}

// The part of series s under APoint as the series is drawn, on the front of its depth slot
// in 3D: its pointers, drawn over the rest of it, then its bars (ASlack: the pixels a bar
// reaches beyond its edges), slices, lines and area, the later points first as they are
// drawn later; cpNone when the point misses the series.
TSChartClickedPart ChartSeriesPartAt(const TSTeeChart& AChart, TSDrawSeries& s, QPoint APoint, int ASlack) {
  using enum TSChartClickedPartStyle;
  const auto [frontSlot, backSlot] = AChart.SeriesDepthSlot(s);
  const QPointF front(frontSlot), depth(backSlot - frontSlot);
  const bool view3D = AChart.View3DOptions.View3D && AChart.HasAxes();
  const QPointF p(APoint);
  switch (s.Kind) {
    case TSChartSeriesKind::cskBar:
      for (int i = s.Count() - 1; i >= 0; --i)
        if (ChartBarAt(AChart, s, i, APoint, ASlack)) return {cpSeries, i, &s, nullptr};
      return {};
    case TSChartSeriesKind::cskPie:
      // A hidden pie keeps its place in the series list but takes no hits.
      if (s.Tag && s.Tag->Hidden) return {};
      for (int i = s.Count() - 1; i >= 0; --i)
        if (ChartInSlice(s, i, p)) return {cpSeries, i, &s, nullptr};
      return {};
    default: break;
  }
  if (s.Pointer.Visible || s.Kind == TSChartSeriesKind::cskPoint)
    for (int i = s.Count() - 1; i >= 0; --i) {
      if (!s.PointShown[i]) continue;
      const QPointF c = s.LinePoints[i] + front;
      // The target is a box, one pixel larger than the pointer on each side: a HorizSize of 4
      // accepts 5 pixels left or right.
      if (std::abs(p.x() - c.x()) <= s.Pointer.HorizSize + 1 && std::abs(p.y() - c.y()) <= s.Pointer.VertSize + 1)
        return {cpSeriesPointer, i, &s, nullptr};
    }
  if (!s.ClickableLine) return {};
  // The fill is read from both point lists with one index, so it is tested only when they are
  // equally long.
  const bool area = s.Kind == TSChartSeriesKind::cskArea && s.BasePoints.size() == s.LinePoints.size();
  // A segment is reported by its first point: a hit between points 3 and 4 returns 3. The loop
  // starts at Count() - 2 for that reason, and a series of one point or none has no segments.
  for (int i = s.Count() - 2; i >= 0; --i) {
    if (!s.PointShown[i] || !s.PointShown[i + 1]) continue;
    const QPointF a = s.LinePoints[i] + front, b = s.LinePoints[i + 1] + front;
    if (ChartNearSegment(p, a, b, 3)) return {cpSeries, i, &s, nullptr};
    // The band a line or area shows along its depth in 3D, and an area's fill.
    if (view3D && ChartInQuad(p, a, b, b + depth, a + depth)) return {cpSeries, i, &s, nullptr};
    if (area && ChartInQuad(p, a, b, s.BasePoints[i + 1] + front, s.BasePoints[i] + front))
      return {cpSeries, i, &s, nullptr};
  }
  return {};
}

}  // namespace

// Goes from front to back and returns at the first hit. The chart rectangle must stay last, since
// it also contains the points of the series and would hide them.
TSChartClickedPart TSTeeChart::CalcClickedPart(QPoint APoint) const {
  TSChartClickedPart part;
  using enum TSChartClickedPartStyle;
  // Marks lie over everything else.
  for (int k = SeriesCount() - 1; k >= 0; --k) {
    TSDrawSeries& s = Series(k);
    if (!s.Active || !s.Marks.Visible || (s.Tag && s.Tag->Hidden)) continue;
    for (int i = 0; i < static_cast<int>(s.Marks.Positions.size()); ++i) {
      // With a helper, a mark counts only if its bit in VisibleMarks is set; one past the end of
      // the bits is taken as hidden.
      if (s.Tag && !(i < s.Tag->VisibleMarks.Size() && s.Tag->VisibleMarks.GetBit(i))) continue;
      if (s.Marks.Positions[i].contains(APoint)) return {cpSeriesMarks, i, &s, nullptr};
    }
  }
  // The series in front first: the reverse of their painting order. A bar under the point
  // comes before one that only reaches a pixel near it: thin bars side by side lie within a
  // pixel of their neighbours.
  const std::vector<TSDrawSeries*> painted = SeriesInPaintOrder();
  const std::vector<TSDrawSeries*> sharing = BarsSharingDepth();
  // Each pass covers all the series, so an exact hit on a bar further back beats a near miss on
  // one in front. Only bars use the slack; for other kinds the second pass repeats the first.
  for (const int slack : {0, 1}) {
    bool sharingTried = false;
    for (auto it = painted.rbegin(); it != painted.rend(); ++it) {
      if (!(*it)->Active) continue;
      // The group is searched as a whole when its frontmost member comes up. sharingTried lets the
      // other members pass without a second search, and is reset for each slack.
      if (std::find(sharing.begin(), sharing.end(), *it) != sharing.end()) {
        // Bars sharing the depth are painted together item by item: the last painted first.
        if (std::exchange(sharingTried, true)) continue;
        const std::vector<int> items = BarItemsInPaintOrder(sharing);
        for (auto item = items.rbegin(); item != items.rend(); ++item)
          for (auto s = sharing.rbegin(); s != sharing.rend(); ++s)
            if (ChartBarAt(*this, **s, *item, APoint, slack)) return {cpSeries, *item, *s, nullptr};
        continue;
      }
      const TSChartClickedPart hit = ChartSeriesPartAt(*this, **it, APoint, slack);
      if (hit.Part != cpNone) return hit;
    }
  }
  if (Legend.Visible && Legend.Rect.contains(APoint)) return {cpLegend, -1, nullptr, nullptr};
  if (HasAxes())
    for (TSDrawAxis* axis : ChartAxes) {
      if (!axis || !axis->Shown) continue;
      if (axis->TitleRect.contains(APoint)) return {cpAxisTitle, -1, nullptr, axis};
      const int start = axis->IStartPos + axis->DepthShift, end = axis->IEndPos + axis->DepthShift;
      // The axis line is widened to 7 pixels so that it can be clicked: with PosAxis at 200, the
      // strip covers 197 to 203.
      const QRect line = axis->Horizontal() ? QRect(QPoint(start, axis->PosAxis - 3), QPoint(end, axis->PosAxis + 3))
                                            : QRect(QPoint(axis->PosAxis - 3, start), QPoint(axis->PosAxis + 3, end));
      if (axis->LabelsRect.contains(APoint) || line.contains(APoint)) return {cpAxis, -1, nullptr, axis};
    }
  // Follows the order of Titles, as the indexes in PartHandleRects do. TSChartTitleKind is ordered
  // differently, so its ordinals do not fit here.
  static constexpr TSChartClickedPartStyle titleParts[] = {cpTitle, cpSubTitle, cpFoot, cpSubFoot};
  for (int i = 0; i < 4; ++i)
    if (Titles[i].Visible && Titles[i].ShapeBounds.contains(APoint)) return {titleParts[i], -1, nullptr, nullptr};
  if (HasAxes() && (FChartRect.contains(APoint) || GetBackWallRect().contains(APoint)))
    return {cpChartRect, -1, nullptr, nullptr};
  return part;
}

// With a depth of 20 across and 15 up, a chart rectangle at (50,40) has its back wall at (70,25),
// the same size. Without depth the two coincide.
QRect TSTeeChart::GetBackWallRect() const {
  if (!HasAxes()) return {};
  if (View3DOptions.View3D) return FChartRect.translated(FWidth3D, -FHeight3D);
  return FChartRect;
}

// Whatever is neither the bottom nor the left wall counts as the back wall, null included, so
// callers check for null first.
TSWallKind TSTeeChart::GetWallKindByChartWall(const TSDrawWall* AChartWall) const {
  if (AChartWall == &BottomWall) return TSWallKind::wkBottom;
  if (AChartWall == &LeftWall) return TSWallKind::wkLeft;
  return TSWallKind::wkBack;
}

TSDrawWall* TSTeeChart::GetChartWallByPoint(QPoint APoint) {
  const QRect c = FChartRect;
  if (!HasAxes()) return nullptr;
  if (!View3DOptions.View3D) return c.contains(APoint) ? &BackWall : nullptr;
  const QRect b = GetBackWallRect();
  // In 3D the back wall stands behind the chart rectangle, up and to the right of it.
  if (!c.united(b).contains(APoint)) return nullptr;
  // The back wall overlaps much of the chart rectangle and is tested first. The left and bottom
  // walls are the slanted strips that join its edges to those of the chart rectangle; a point in
  // the corners outside these strips belongs to no wall.
  if (b.contains(APoint)) return &BackWall;
  const QPolygon left({b.topLeft(), QPoint(b.left(), b.bottom()), QPoint(c.left(), c.bottom()), c.topLeft()});
  if (left.containsPoint(APoint, Qt::WindingFill)) return &LeftWall;
  const QPolygon bottom({QPoint(b.left(), b.bottom()), b.bottomRight(), c.bottomRight(), QPoint(c.left(), c.bottom())});
  if (bottom.containsPoint(APoint, Qt::WindingFill)) return &BottomWall;
  return nullptr;
}

// Items run down the vertical axis in a horizontal chart, so y picks the point there and x in a
// vertical one. Pies have no item axis and give 0.
int TSTeeChart::GetPointIndexByPoint(QPoint APoint, bool AOnStepOnly) const {
  switch (FChartKind) {
    case TSChartKind::ckHorizontal: return GetPointIndexByPos(APoint.y(), AOnStepOnly);
    case TSChartKind::ckVertical: return GetPointIndexByPos(APoint.x(), AOnStepOnly);
    case TSChartKind::ckPies: return 0;
  }
  return -1;
}

int TSTeeChart::GetPointIndexByPos(int APos, bool AOnStepOnly) const {
  if (!HasAxes()) return -1;
  const TSDrawAxis& item = *ChartAxes[Ord(TSAxisKind::akItem)];
  const int i = RoundLength(item.CalcPosPoint(APos));
  // The lower bound is exclusive and the upper inclusive. With Minimum -1, Maximum 9 and 6 items,
  // indexes 0 to 5 pass; with no items the upper bound is -1 and none does.
  if (!(i > item.Minimum && i <= std::min(static_cast<double>(item.Items.size()) - 1, item.Maximum))) return -1;
  return AOnStepOnly ? GetStepPointIndex(i) : i;
}

int TSTeeChart::GetStepPointIndex(int APointIndex) const {
  // A step of 0 shows every label, as a step of 1 does.
  const int s = std::max(1, LabelsStep);
  // Moves to the nearest labelled point: with a step of 3, index 7 is 2 steps and a third, giving
  // 6, while 8 is 2 steps and two thirds, giving 9.
  return s * (APointIndex / s + RoundLength(static_cast<double>(APointIndex % s) / s));
}

// TextRect is relative to the legend that holds the item. The origin is the chart legend's corner
// or that of the series' own legend; an item with neither comes back unshifted.
QRect TSTeeChart::GetLegendItemTextRect(const TSLegendItem& ALegendItem) const {
  QPoint origin;
  if (ALegendItem.LegendKind == TSLegendKind::lkChart)
    origin = Legend.Rect.topLeft();
  else if (ALegendItem.ChartSeries && ALegendItem.ChartSeries->Tag)
    origin = ALegendItem.ChartSeries->Tag->LegendRect.topLeft();
  return ALegendItem.TextRect.translated(origin);
}

int TSTeeChart::GetNextFocusedPointIndex(int AChartSeriesIndex, int APointIndex, int AIncrement) const {
  // With axes the sum is returned unchecked, so the range and nulls are left to the caller.
  if (HasAxes()) return APointIndex + AIncrement;
  if (AChartSeriesIndex < 0 || AChartSeriesIndex >= SeriesCount()) return APointIndex;
  const TSDrawSeries& s = Series(AChartSeriesIndex);
  const int n = s.Count();
  if (n == 0 || AIncrement == 0) return APointIndex;
  int i = APointIndex;
  // The walk wraps through -1, a resting place before the first point: with 5 points, a step
  // forward from 4 gives 5, becomes -1, and the next step reaches 0. With steps of 1 or -1 from a
  // start between -1 and n - 1 it passes each index and returns to the start, which is the answer
  // when no other point has a value.
  while (true) {
    i += AIncrement;
    if (i >= n) i = -1;
    else if (i < -1) i = n;
    if (i == APointIndex) return APointIndex;
    if (i >= 0 && i < n && !s.IsNull(i)) return i;
  }
}

int TSTeeChart::GetNextFocusedChartSeriesIndex(int AChartSeriesIndex, int AIncrement, int& AFocusedPointIndex) const {
  if (HasAxes()) {
    // With axes the first active series keeps the focus and only its point moves on, by 1 whatever
    // AIncrement is.
    for (int i = 0; i < SeriesCount(); ++i)
      if (Series(i).Active) {
        AFocusedPointIndex = GetNextFocusedPointIndex(i, AFocusedPointIndex, 1);
        return i;
      }
    // No active series: nothing can take the focus.
    return -1;
  }
  if (AIncrement == 0) return AChartSeriesIndex;
  for (int i = AChartSeriesIndex + AIncrement; i >= 0 && i < SeriesCount(); i += AIncrement) {
    // Starting from -1 finds the first point that is not null; an empty or wholly null pie gives
    // -1 and is passed over. AFocusedPointIndex changes only once a pie is found.
    const int first = GetNextFocusedPointIndex(i, -1, 1);
    if (first >= 0) {
      AFocusedPointIndex = first;
      return i;
    }
  }
  return AChartSeriesIndex;
}

// ---- selector tool

TSSelectorTool::TSSelectorTool(TSTeeChart& AChart) : FChart(AChart) {
  Active = false;
  AllowDrag = false;
  AllowResizeChart = false;
  DrawHandles = false;
  Brush.BackColor = clSkyBlue;
  // A starting value: ChartEvent puts the chart's SelectionColor in its place.
  Brush.Color = clSkyBlue;
  Pen.Color = 0x808080;
  Clear();
}

// PointIndex keeps its old value. It is read only for a selected mark, and SelectPoint sets it
// anew in that case.
void TSSelectorTool::Clear() {
  Part = {};
  Annotation = nullptr;
  Wall = nullptr;
  DrawHandles = false;
  ChartPartKind = TSChartPartKind::cpkNone;
  LegendItem = nullptr;
}

// Selections that may point into a series or its legend are dropped. A selected title, axis, wall
// or chart legend holds no such pointer and stays.
void TSSelectorTool::SeriesFreed() {
  if (Part.ASeries || Annotation || LegendItem || ChartPartKind != TSChartPartKind::cpkNone) Clear();
}

// First half of carrying a selected legend item over a rebuilt layout: the copy returned describes
// the item after its layout is gone, and RefindLegendItem takes it back. An item that belongs to
// another layout is left selected and gives nullopt. In between, ChartPartKind still says
// cpkLegendItem while LegendItem is null, so readers must test both.
std::optional<TSLegendItem> TSSelectorTool::ReleaseLegendItem(const TSLegendLayout& ALayout) {
  if (!LegendItem) return std::nullopt;
  for (const auto& item : ALayout.LegendItems)
    if (item.get() == LegendItem) {
      LegendItem = nullptr;
      return *item;
    }
  return std::nullopt;
}

void TSSelectorTool::RefindLegendItem(const TSLegendLayout& ALayout, const TSLegendItem& AReleased) {
  // The new items have new addresses, so they are matched by content and the first match is taken.
  // If the item no longer exists, the whole selection goes.
  for (const auto& item : ALayout.LegendItems)
    if (item && item->Kind == AReleased.Kind && item->SectionKind == AReleased.SectionKind &&
        item->ValueIndex == AReleased.ValueIndex && item->ChartSeries == AReleased.ChartSeries &&
        item->CaptionObject == AReleased.CaptionObject && item->Text == AReleased.Text) {
      LegendItem = item.get();
      return;
    }
  Clear();
}

void TSSelectorTool::SelectPoint(QPoint APoint) {
  Clear();
  Part = FChart.CalcClickedPart(APoint);
  // A series' legend box is looked for only where CalcClickedPart found nothing, so anything else
  // under the point wins. Part stays cpNone for it, and ChartPartKind with Annotation tells it
  // from an empty selection.
  if (Part.Part == TSChartClickedPartStyle::cpNone) {
    for (const auto& helper : FChart.ChartSeriesHelpers) {
      TSDrawAnnotation& box = helper->AnnotationTool;
      if (box.Active && !helper->Hidden && box.Bounds.contains(APoint)) {
        Annotation = &box;
        ChartPartKind = TSChartPartKind::cpkSeriesesLegend;
        break;
      }
    }
  }
  // CalcClickedPart reports the chart rectangle without saying which wall was hit, so the wall is
  // worked out here. It may remain null, and HandleRects then gives no handles.
  if (Part.Part == TSChartClickedPartStyle::cpChartRect) Wall = FChart.GetChartWallByPoint(APoint);
  if (Part.Part == TSChartClickedPartStyle::cpSeriesMarks) PointIndex = Part.PointIndex;
  DrawHandles = Part.Part != TSChartClickedPartStyle::cpNone || Annotation;
}

bool TSSelectorTool::ChartEvent(TSChartToolEvent AEvent) {
  using enum TSChartClickedPartStyle;
  if (FChart.States.Contains(TSTeeChartState::tcsCalculating) || AEvent != TSChartToolEvent::cteAfterDraw) return false;
  if (!FChart.States.Contains(TSTeeChartState::tcsPrinting) && DrawHandles) {
    Brush.Color = FChart.SelectionColor;
    const TSChartClickedPartStyle p = Part.Part;
    // The parts turned away here get their handles from HandleRects, while legend, axes, titles
    // and series with axes go on to those of PartHandleRects. The comparison relies on the
    // declared order of TSChartClickedPartStyle.
    if (p == cpNone || p == cpChartRect || p == cpSeriesMarks || Ord(p) > Ord(cpAxisTitle)) return false;
    if ((p == cpSeries || p == cpSeriesPointer) && !FChart.HasAxes()) return false;
  }
  return DrawHandles;
}

// Handles on the corners of a rectangle whose right and bottom edges lie just outside it.
static QList<QRect> ChartCornerHandles(const QRect& ARect, int ASize) {
  if (ARect.isEmpty()) return {};
  QList<QRect> handles;
  // QRect::right() is left + width - 1, hence the added 1: a rectangle from 10 with width 20 ends
  // at 29 and its right handles centre on 30. With ASize 3 each handle spans 27 to 33.
  for (QPoint p : {ARect.topLeft(), QPoint(ARect.right() + 1, ARect.top()), QPoint(ARect.right() + 1, ARect.bottom() + 1),
                   QPoint(ARect.left(), ARect.bottom() + 1)})
    handles << QRect(QPoint(p.x() - ASize, p.y() - ASize), QPoint(p.x() + ASize, p.y() + ASize));
  return handles;
}

// Outlines the parts that have one plain rectangle. Pies, walls, marks and legend boxes need other
// shapes or sources and are left to HandleRects.
QList<QRect> TSSelectorTool::PartHandleRects() const {
  using enum TSChartClickedPartStyle;
  QRect bounds;
  switch (Part.Part) {
    case cpLegend: bounds = FChart.Legend.Rect; break;
    case cpAxis: bounds = Part.AAxis ? Part.AAxis->LabelsRect : QRect(); break;
    case cpAxisTitle: bounds = Part.AAxis ? Part.AAxis->TitleRect : QRect(); break;
    case cpTitle: bounds = FChart.Titles[0].ShapeBounds; break;
    case cpSubTitle: bounds = FChart.Titles[1].ShapeBounds; break;
    case cpFoot: bounds = FChart.Titles[2].ShapeBounds; break;
    case cpSubFoot: bounds = FChart.Titles[3].ShapeBounds; break;
    case cpSeries:
    case cpSeriesPointer:
      // A reload with fewer points (a drill-down) may leave the picked index past them.
      if (Part.ASeries && Part.PointIndex >= 0) {
        const qsizetype index = Part.PointIndex;
        if (Part.ASeries->Kind == TSChartSeriesKind::cskBar) {
          if (index < qsizetype(Part.ASeries->BarRects.size())) bounds = Part.ASeries->BarRects[std::size_t(index)].toRect();
        } else if (index < Part.ASeries->LinePoints.size()) {
          // One pixel in size, because ChartCornerHandles returns nothing for an empty rectangle.
          bounds = QRect(Part.ASeries->LinePoints[index].toPoint(), QSize(1, 1));
        }
      }
      break;
    default: break;
  }
  return bounds.isNull() ? QList<QRect>() : ChartCornerHandles(bounds, HandleSize);
}

QList<QRect> TSSelectorTool::HandleRects() const {
  using enum TSChartClickedPartStyle;
  if (!DrawHandles) return {};
  const int h = HandleSize;
  auto at = [h](QPoint p) { return QRect(QPoint(p.x() - h, p.y() - h), QPoint(p.x() + h, p.y() + h)); };
  switch (Part.Part) {
    case cpNone:
      if (ChartPartKind == TSChartPartKind::cpkLegendItem && LegendItem)
        return ChartCornerHandles(FChart.GetLegendItemTextRect(*LegendItem), h);
      if (ChartPartKind == TSChartPartKind::cpkSeriesesLegend && Annotation)
        return ChartCornerHandles(Annotation->Bounds, h);
      return {};
    case cpSeries: {
      // Only pies go on from here; a series with axes is served by PartHandleRects.
      if (FChart.HasAxes() || !Part.ASeries) return {};
      const QRect c = Part.ASeries->CircleRect;
      const int cx = c.left() + c.width() / 2, cy = c.top() + c.height() / 2;
      const int a = c.width() / 2, b = c.height() / 2;
      // The diagonal handles sit on the ellipse at 45 degrees, where each offset is the radius
      // divided by the square root of 2: a radius of 100 gives 70 after truncation.
      const int da = static_cast<int>(std::trunc(a / M_SQRT2)), db = static_cast<int>(std::trunc(b / M_SQRT2));
      return {at({cx, cy - b}),      at({cx, cy + b}),      at({cx - a, cy}),      at({cx + a, cy}),
              at({cx - da, cy - db}), at({cx + da, cy - db}), at({cx - da, cy + db}), at({cx + da, cy + db})};
    }
    case cpChartRect: {
      if (!Wall) return {};
      // The back wall takes its own four corners. The other two walls take the edge they share
      // with the back wall and the matching edge of the chart rectangle.
      const QRect b = FChart.GetBackWallRect(), c = FChart.ChartRect();
      switch (FChart.GetWallKindByChartWall(Wall)) {
        case TSWallKind::wkBack: return {at(b.topLeft()), at({b.right(), b.top()}), at(b.bottomRight()), at({b.left(), b.bottom()})};
        case TSWallKind::wkBottom:
          return {at({b.left(), b.bottom()}), at(b.bottomRight()), at({c.left(), c.bottom()}), at(c.bottomRight())};
        case TSWallKind::wkLeft:
          return {at(b.topLeft()), at({b.left(), b.bottom()}), at(c.topLeft()), at({c.left(), c.bottom()})};
      }
      return {};
    }
    case cpSeriesMarks:
      if (!Part.ASeries) return {};
      // PointIndex is used here, as SelectPoint stored it when the mark was picked.
      return ChartCornerHandles(FChart.GetMarkRect(*Part.ASeries, PointIndex, true, false, false), h);
    default: return {};
  }
}

void TSSelectorTool::PaintRects(QPainter& APainter, const QList<QRect>& ARects) const {
  APainter.save();
  // Smoothing would blur the edges of such small squares. The saved state gives the caller its
  // hint, pen and brush back.
  APainter.setRenderHint(QPainter::Antialiasing, false);
  APainter.setPen(Pen.ToQPen());
  APainter.setBrush(ColorToQColor(Brush.Color));
  for (const QRect& r : ARects) APainter.drawRect(r);
  APainter.restore();
}

void TSSelectorTool::PaintHandles(QPainter& APainter) const { PaintRects(APainter, HandleRects()); }

bool TSSelectorTool::CanEditFormat() const {
  using enum TSChartClickedPartStyle;
  switch (Part.Part) {
    // With no clicked part, only a series' legend box has a format to edit; a selected legend item
    // has none.
    case cpNone: return ChartPartKind == TSChartPartKind::cpkSeriesesLegend;
    case cpChartRect:
    case cpAxisTitle: return false;
    default: return true;
  }
}

// Titles of the chart and of its axes: they can be hidden and renamed.
static bool ChartPartIsTitle(TSChartClickedPartStyle APart) {
  using enum TSChartClickedPartStyle;
  return APart == cpTitle || APart == cpFoot || APart == cpSubTitle || APart == cpSubFoot || APart == cpAxisTitle;
}

bool TSSelectorTool::CanHide() const {
  // Items of kind likData can be neither hidden nor renamed. LegendItem is tested because it is
  // null between ReleaseLegendItem and RefindLegendItem.
  const bool namedItem = ChartPartKind == TSChartPartKind::cpkLegendItem && LegendItem && LegendItem->Kind != TSLegendItemKind::likData;
  switch (Part.Part) {
    case TSChartClickedPartStyle::cpNone: return namedItem || ChartPartKind == TSChartPartKind::cpkSeriesesLegend;
    case TSChartClickedPartStyle::cpLegend: return true;
    default: return ChartPartIsTitle(Part.Part);
  }
}

// Narrower than CanHide: the chart legend and a series' legend box can be hidden but have no name
// to change.
bool TSSelectorTool::CanRename() const {
  if (Part.Part == TSChartClickedPartStyle::cpNone)
    return ChartPartKind == TSChartPartKind::cpkLegendItem && LegendItem && LegendItem->Kind != TSLegendItemKind::likData;
  return ChartPartIsTitle(Part.Part);
}

// ---- grid band tool

void TSGridBandTool::ChartEvent(TSTeeChart& AChart, TSChartToolEvent AEvent) {
  // A calculating draw needs no grid bands, so the setting is put aside in FOnDrawGrids and
  // switched off until that draw ends.
  if (AEvent == TSChartToolEvent::cteBeforeDraw && AChart.States.Contains(TSTeeChartState::tcsCalculating)) {
    FOnDrawGrids = DrawsGrids;
    DrawsGrids = false;
  } else if (AEvent == TSChartToolEvent::cteAfterDraw) {
    DrawsGrids = FOnDrawGrids;
  }
}

// ---- unit helpers

TSChartTitleKind ChartClickedPartToTitleKind(TSChartClickedPartStyle APart) {
  // The foot is the footer and the sub-foot the sub-footer, as everywhere else.
  switch (APart) {
    case TSChartClickedPartStyle::cpSubTitle: return TSChartTitleKind::ctkSubTitle;
    case TSChartClickedPartStyle::cpFoot: return TSChartTitleKind::ctkFooter;
    case TSChartClickedPartStyle::cpSubFoot: return TSChartTitleKind::ctkSubFooter;
    // Parts that are no title also end here, so a caller has to know that it holds a title part
    // before it converts.
    default: return TSChartTitleKind::ctkTitle;
  }
}

// A hidden title counts as having no text, whatever it holds.
bool ChartTitleHasText(const TSDrawTitle& ATitle) { return ATitle.Visible && ATitle.HasText(); }
