// A pie in its cell with the places of its marks: the pie leaves its marks room within the
// cell, each mark stands beyond its slice's rim on the slice's side, and a mark that meets
// one placed before it moves outward while the cell has room, the larger slices first.
// Then each side's marks, those that found no room too, stand again from top to bottom in
// the order of their slices round the pie, so that no two callouts cross, none further in
// than its own slice's rim; a mark a callout still runs through moves along its row out of
// the way. Where the side has no room for them all, or a callout cannot be kept off a mark,
// the thinnest slices give up their marks first (for a callout, only those under a twentieth
// of the pie).
#include <QFontMetricsF>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>

#include "charts/rectindex.h"
#include "charts/serieshelper.h"
#include "charts/teechart.h"

namespace {

// The 3D pie's top face is an ellipse this much lower than wide.
constexpr double PieFlatness3D = 0.55;
// A slice of this sweep (degrees) or more, a twentieth of its pie, keeps its mark rather than
// give it up for a callout in the way, and has its room at the chart's least size.
constexpr double PieMarkKeptSweep = 18;
// A mark whose slice points this close to straight up or down stands above or below the
// pie, where it may slide sideways within the cell without covering the pie.
constexpr double SlidingMarkCosine = 0.3;
// How many half lines a mark that meets another moves up or down at most.
constexpr int SlidingMarkSteps = 12;

// Where a mark of ASize stands for a slice whose middle is at AAngle (radians): its corner
// at the end of the callout, the rest of it outward, so that it never covers its own pie.
QRectF PieMarkRect(QPointF AAnchor, double AAngle, QSizeF ASize) {
  QRectF rect(QPointF(), ASize);
  if (std::cos(AAngle) >= 0)
    rect.moveLeft(AAnchor.x());
  else
    rect.moveRight(AAnchor.x());
  if (std::sin(AAngle) >= 0)
    rect.moveBottom(AAnchor.y());
  else
    rect.moveTop(AAnchor.y());
  return rect;
}

// AValue kept within ALow to AHigh; a mark wider or taller than its room (AHigh below ALow)
// stands at the room's start, where the room's check then refuses it.
double PieMarkClamp(double AValue, double ALow, double AHigh) {
  return std::max(ALow, std::min(AValue, AHigh));
}

// Where ALine runs through AMark, its one-pixel edge left out (a line that only touches a
// mark's frame leaves its text clear): the columns the line spans on the mark's rows, or
// nothing where it runs clear of the mark.
std::optional<std::pair<double, double>> PieCalloutThroughMark(const QLineF& ALine, const QRect& AMark) {
  const QRectF inside = QRectF(AMark).adjusted(1, 1, -1, -1);
  if (inside.isEmpty()) return std::nullopt;
  const QPointF d = ALine.p2() - ALine.p1();
  // The part of the line from A0 to A1 (0 its start, 1 its end) within ALow to AHigh.
  const auto clip = [](double ADelta, double AFrom, double ALow, double AHigh, double& A0, double& A1) {
    if (std::abs(ADelta) < 1e-9) return AFrom > ALow && AFrom < AHigh;
    double a = (ALow - AFrom) / ADelta, b = (AHigh - AFrom) / ADelta;
    if (a > b) std::swap(a, b);
    A0 = std::max(A0, a);
    A1 = std::min(A1, b);
    return A0 < A1;
  };
  double r0 = 0, r1 = 1;
  if (!clip(d.y(), ALine.y1(), inside.top(), inside.bottom(), r0, r1)) return std::nullopt;
  double t0 = r0, t1 = r1;
  if (!clip(d.x(), ALine.x1(), inside.left(), inside.right(), t0, t1)) return std::nullopt;
  const double x0 = ALine.x1() + r0 * d.x(), x1 = ALine.x1() + r1 * d.x();
  return std::make_pair(std::min(x0, x1), std::max(x0, x1));
}

}  // namespace

QRect TSTeeChart::PieCell(const TSDrawSeries& ASeries) const {
  return ASeries.Tag && !ASeries.Tag->ChartRect.isEmpty() ? ASeries.Tag->ChartRect : FChartRect;
}

QRect TSTeeChart::PieMarksRoom(const TSDrawSeries& ASeries) const {
  return ASeries.Tag && !ASeries.Tag->MarksRect.isEmpty() ? ASeries.Tag->MarksRect : PieCell(ASeries);
}

QSize TSTeeChart::MarkSize(const TSDrawSeries& ASeries, int AIndex, const QFontMetricsF& AMetrics) const {
  const TSDrawMarks& marks = ASeries.Marks;
  const QString text = ASeries.MarkText(AIndex, FormatSettings);
  if (text.isEmpty()) return {};
  const QStringList lines = text.split(QLatin1Char('\n'));
  double w = 0;
  for (const QString& line : lines) w = std::max(w, AMetrics.horizontalAdvance(line));
  const int pad = 2;
  const int symbol = marks.SymbolVisible ? static_cast<int>(AMetrics.height()) : 0;
  const int offset = symbol && AIndex < int(marks.Items.size()) ? marks.Items[AIndex].TextOffset : 0;
  return {static_cast<int>(std::ceil(w)) + 2 * pad + symbol + offset,
          static_cast<int>(std::ceil(AMetrics.height())) * static_cast<int>(lines.size()) + 2 * pad};
}

QSize TSTeeChart::LeastPieCell(const TSDrawSeries& ASeries, int APie) const {
  // The room the layout keeps between the cell and the pie: its margins, and its series
  // legend when the legend takes room of the cell.
  QSize around;
  if (const TSChartSeriesHelper* helper = ASeries.Tag; helper && !helper->ChartRect.isEmpty()) {
    around = helper->MarksRect.size() - helper->ChartRect.size();
    if (helper->AnnotationTool.Active && !helper->LegendRect.intersects(helper->MarksRect))
      around.rheight() += helper->LegendRect.height();
  }
  QSize cell(APie, APie);
  if (ASeries.Marks.Visible) {
    const QFontMetricsF metrics(ASeries.Marks.Font.ToQFont());
    const int shadow = ASeries.Marks.Shadow.Size;
    const int arrow = ASeries.Marks.Callout.Length + ASeries.Marks.Callout.Distance;
    int widest[2] = {0, 0}, stacked[2] = {0, 0};
    for (int i = 0; i < ASeries.Count() && i < int(ASeries.SliceSweep.size()); ++i) {
      if (ASeries.IsNull(i) || ASeries.SliceSweep[i] < PieMarkKeptSweep) continue;
      const QSize size = MarkSize(ASeries, i, metrics);
      if (size.isEmpty()) continue;
      const double mid = (ASeries.SliceStart[i] + ASeries.SliceSweep[i] / 2) * M_PI / 180;
      const int side = std::cos(mid) >= 0 ? 1 : 0;
      widest[side] = std::max(widest[side], size.width() + shadow + arrow);
      stacked[side] += size.height() + shadow;
    }
    // The pie keeps its room, its marks theirs beside it and their callouts' length above
    // and below it; a side's marks stand one under the other.
    cell.rwidth() += widest[0] + widest[1];
    cell.rheight() = std::max(cell.height() + 2 * arrow, std::max(stacked[0], stacked[1]));
  }
  return cell + around;
}

void TSTeeChart::LayoutPie(TSDrawSeries& ASeries) {
  const QRect cell = PieCell(ASeries);
  const bool view3D = View3DOptions.View3D;
  const int depth = view3D ? ASeries.PieDepth : 0;
  // The largest pie the cell holds.
  const int cellHeight = cell.height() - depth;
  int w = std::max(1, cell.width()), h = std::max(1, cellHeight);
  if (ASeries.Circled) w = h = std::min(w, h);
  if (ASeries.CustomXRadius > 0) w = std::min(w, 2 * ASeries.CustomXRadius);
  if (ASeries.CustomYRadius > 0 && !view3D) h = std::min(h, 2 * ASeries.CustomYRadius);
  if (view3D) h = std::max(1, RoundLength(w * PieFlatness3D));
  const double flatness = double(h) / w;

  double total = 0;
  for (int i = 0; i < ASeries.Count(); ++i)
    if (!ASeries.IsNull(i)) total += std::abs(ASeries.Values[i]);
  double angle = ASeries.RotationAngle;
  for (int i = 0; i < ASeries.Count(); ++i) {
    const double sweep = total > 0 && !ASeries.IsNull(i) ? std::abs(ASeries.Values[i]) / total * 360 : 0;
    ASeries.SliceStart[i] = angle;
    ASeries.SliceSweep[i] = sweep;
    angle += sweep;
  }

  // Smaller, so that every mark fits in its room beside its slice; yet the pie keeps at least
  // half of the cell's smaller side, however long the marks.
  if (ASeries.Marks.Visible) {
    const QFontMetricsF metrics(ASeries.Marks.Font.ToQFont());
    const double cx = cell.left() + cell.width() / 2.0, cy = cell.top() + cellHeight / 2.0;
    const double arrow = ASeries.Marks.Callout.Length + ASeries.Marks.Callout.Distance;
    const int shadow = ASeries.Marks.Shadow.Size;
    // The marks may use the margins around the pie's cell.
    const QRect room = PieMarksRoom(ASeries);
    const double left = room.left(), right = room.left() + room.width();
    const double top = room.top(), bottom = room.top() + room.height();
    double radius = w / 2.0;
    for (int i = 0; i < ASeries.Count(); ++i) {
      if (ASeries.IsNull(i)) continue;
      const QSize size = MarkSize(ASeries, i, metrics);
      if (size.isEmpty()) continue;
      const double mw = size.width() + shadow, mh = size.height() + shadow;
      const double mid = (ASeries.SliceStart[i] + ASeries.SliceSweep[i] / 2) * M_PI / 180;
      const double c = std::cos(mid), s = std::sin(mid);
      // A mark above or below the pie slides sideways instead.
      if (c > SlidingMarkCosine) radius = std::min(radius, (right - cx - mw) / c - arrow);
      if (c < -SlidingMarkCosine) radius = std::min(radius, (cx - mw - left) / -c - arrow);
      if (s > 1e-9) radius = std::min(radius, (cy - mh - top - s * arrow) / (s * flatness));
      if (s < -1e-9) radius = std::min(radius, (bottom - cy - depth - mh + s * arrow) / (-s * flatness));
    }
    const double least = std::min(w, std::min(cell.width(), cellHeight) / 2) / 2.0;
    const int narrowed = std::max(1, 2 * static_cast<int>(std::floor(std::max(radius, least))));
    if (narrowed < w) {
      h = std::max(1, view3D ? RoundLength(narrowed * PieFlatness3D) : RoundLength(h * double(narrowed) / w));
      w = narrowed;
    }
  }
  ASeries.CircleRect = QRect(cell.left() + (cell.width() - w) / 2, cell.top() + (cellHeight - h) / 2, w, h);
}

void TSTeeChart::PlacePieMarks(TSDrawSeries& ASeries) {
  TSDrawMarks& marks = ASeries.Marks;
  if (ASeries.CircleRect.isEmpty()) return;
  const QFontMetricsF metrics(marks.Font.ToQFont());
  const int depth = View3DOptions.View3D ? ASeries.PieDepth : 0;
  const int shadow = marks.Shadow.Size;
  const double arrow = marks.Callout.Length + marks.Callout.Distance;
  const QPointF c = QRectF(ASeries.CircleRect).center();
  const double rx = ASeries.CircleRect.width() / 2.0, ry = ASeries.CircleRect.height() / 2.0;
  // How far from the pie's middle column a mark spanning ATop to ABottom stands clear of the
  // pie, its 3D side and its callouts' length.
  const auto clearance = [&](double ATop, double ABottom) {
    double dy = 0;
    if (ABottom < c.y())
      dy = c.y() - ABottom;
    else if (ATop > c.y() + depth)
      dy = ATop - c.y() - depth;
    const double t = dy / (ry + arrow);
    return t >= 1 ? 0.0 : (rx + arrow) * std::sqrt(1 - t * t);
  };
  // Thinned out a pixel higher than drawn: within the cell either way.
  const QRect room = PieMarksRoom(ASeries).adjusted(0, 1, 0, 0);
  // The pie's series legend is no place for a mark either.
  TSRectIndex placed;
  if (ASeries.Tag && ASeries.Tag->AnnotationTool.Active) placed.Add(ASeries.Tag->LegendRect);
  // Each placed mark with its shadow, and the side of the pie it stands on.
  std::vector<QRect> boxes(std::size_t(ASeries.Count()));
  std::vector<char> onRight(std::size_t(ASeries.Count()), 0);
  // Where each mark would stand were it alone: at the end of its callout.
  std::vector<int> wantedTop(std::size_t(ASeries.Count()), 0);
  // The larger slices first.
  std::vector<int> order(std::size_t(ASeries.Count()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int A, int B) { return ASeries.SliceSweep[A] > ASeries.SliceSweep[B]; });
  for (const int i : order) {
    if (ASeries.IsNull(i)) continue;
    const QSize size = MarkSize(ASeries, i, metrics);
    if (size.isEmpty()) continue;
    const double mid = (ASeries.SliceStart[i] + ASeries.SliceSweep[i] / 2) * M_PI / 180;
    const double cs = std::cos(mid), sn = std::sin(mid);
    // Below the middle the callout starts at the foot of the 3D pie's side.
    const double drop = sn < 0 ? depth : 0;
    const QPointF from(c.x() + cs * rx, c.y() - sn * ry + drop);
    const QPointF to(c.x() + cs * (rx + arrow), c.y() - sn * (ry + arrow) + drop);
    const QSize box(size.width() + shadow, size.height() + shadow);
    const QRectF ideal = PieMarkRect(to, mid, box);
    wantedTop[std::size_t(i)] = int(std::lround(ideal.top()));
    // In whole pixels, as the marks are drawn and thinned out.
    const auto pixels = [&](double ALeft, double ATop) {
      return QRect(QPoint(int(std::lround(ALeft)), int(std::lround(ATop))), box);
    };
    std::optional<QRect> found;
    const auto tryAt = [&](double ALeft, double ATop) {
      const QRect rect = pixels(ALeft, ATop);
      if (!found && room.contains(rect) && !placed.Intersects(rect)) found = rect;
    };
    tryAt(ideal.left(), ideal.top());
    // Else higher or lower, outward first, beside the pie on the slice's side as close as it
    // stands clear of it.
    const double step = std::max(1.0, size.height() / 2.0);
    const double outward = sn >= 0 ? -1 : 1;
    for (int k = 1; !found && k <= SlidingMarkSteps; ++k)
      for (const double direction : {outward, -outward}) {
        const double top = ideal.top() + direction * step * k;
        const double gap = clearance(top, top + box.height());
        const double left = cs >= 0 ? c.x() + gap : c.x() - gap - box.width();
        tryAt(left, top);
      }
    // A mark above or below the pie slides sideways into the cell.
    if (!found && std::abs(cs) < SlidingMarkCosine) {
      const double left = PieMarkClamp(ideal.left(), double(room.left()), double(room.right() + 1 - box.width()));
      for (int k = 0; !found && k <= SlidingMarkSteps; ++k) tryAt(left, ideal.top() + outward * step * k);
    }
    // Else flush against each mark in its way, outward first, while the room lasts: the
    // half-line steps may step over the one row where it fits.
    for (const double direction : {outward, -outward}) {
      double top = PieMarkClamp(ideal.top(), double(room.top()), double(room.bottom() + 1 - box.height()));
      for (int k = 0; !found && k <= 4 * SlidingMarkSteps; ++k) {
        if (top < room.top() || top + box.height() > room.bottom() + 1) break;
        const double gap = clearance(top, top + box.height());
        double left = cs >= 0 ? c.x() + gap : c.x() - gap - box.width();
        // Clear of the pie above or below it, it slides sideways into the room.
        if (gap == 0) left = PieMarkClamp(left, double(room.left()), double(room.right() + 1 - box.width()));
        const QRect rect = pixels(left, top);
        if (const QRect* other = placed.Intersecting(rect))
          top = direction > 0 ? other->bottom() + 1 : other->top() - box.height();
        else if (room.contains(rect))
          found = rect;
        else
          top += direction * step;
      }
    }
    // A mark with no room here still goes to its side's stack, which may find it a row the
    // marks placed before left free, or drop a thinner slice's mark for it.
    if (found) placed.Add(*found);
    boxes[std::size_t(i)] = found ? *found : pixels(ideal.left(), ideal.top());
    onRight[std::size_t(i)] = cs >= 0;
    marks.Positions[i] = QRect(boxes[std::size_t(i)].topLeft(), size);
    marks.ArrowFrom[i] = from.toPoint();
  }
  const auto pieHalfWidth = [&](const QRect& ABox) {
    // Beside the pie (its 3D side included) on the row of the pie nearest to it.
    double dy = 0;
    if (ABox.top() + ABox.height() < c.y())
      dy = c.y() - ABox.top() - ABox.height();
    else if (ABox.top() > c.y() + depth)
      dy = ABox.top() - c.y() - depth;
    const double t = dy / std::max(1.0, ry);
    return t >= 1 ? 0.0 : rx * std::sqrt(1 - t * t);
  };
  StackPieMarksBySide(ASeries, boxes, onRight, wantedTop, room, clearance, pieHalfWidth);
}

void TSTeeChart::StackPieMarksBySide(TSDrawSeries& ASeries, std::vector<QRect>& ABoxes, const std::vector<char>& AOnRight,
                                     const std::vector<int>& AWantedTop, const QRect& ARoom,
                                     const std::function<double(double, double)>& AClearance,
                                     const std::function<double(const QRect&)>& APieHalfWidth) {
  TSDrawMarks& marks = ASeries.Marks;
  const double cx = QRectF(ASeries.CircleRect).center().x();
  // The pixel column where the right side starts.
  const int middle = static_cast<int>(std::ceil(cx));
  const QRect legend = ASeries.Tag && ASeries.Tag->AnnotationTool.Active ? ASeries.Tag->LegendRect : QRect();
  const auto sine = [&](int AIndex) {
    return std::sin((ASeries.SliceStart[AIndex] + ASeries.SliceSweep[AIndex] / 2) * M_PI / 180);
  };
  const auto callout = [&](int AIndex, const QRect& ABox) {
    return MarkCalloutLine(marks.ArrowFrom[AIndex], QRect(ABox.topLeft(), marks.Positions[AIndex].size()));
  };
  // Crossing away from the rim: two thin slices may share a rim pixel.
  const auto cross = [](const QLineF& A, const QLineF& B) {
    // Callouts far apart, as most are, cannot meet: their bounding boxes are apart.
    if (std::max(A.x1(), A.x2()) < std::min(B.x1(), B.x2()) || std::max(B.x1(), B.x2()) < std::min(A.x1(), A.x2()) ||
        std::max(A.y1(), A.y2()) < std::min(B.y1(), B.y2()) || std::max(B.y1(), B.y2()) < std::min(A.y1(), A.y2()))
      return false;
    QPointF at;
    const auto away = [&at](const QPointF& ARim) {
      const QPointF d = at - ARim;
      return QPointF::dotProduct(d, d) > 1.5 * 1.5;
    };
    return A.intersects(B, &at) == QLineF::BoundedIntersection && (away(A.p1()) || away(B.p1()));
  };
  for (const bool right : {true, false}) {
    // Both sides go down the pie: from the slice highest up to the lowest.
    std::vector<int> side;
    for (int i = 0; i < int(ABoxes.size()); ++i)
      if (!ABoxes[std::size_t(i)].isEmpty() && bool(AOnRight[std::size_t(i)]) == right) side.push_back(i);
    std::stable_sort(side.begin(), side.end(), [&](int A, int B) { return sine(A) > sine(B); });
    std::vector<QRect> stacked;
    // Each stacked mark's callout, and the rectangle that holds the mark and its callout: a
    // mark whose own rectangle lies apart from it can neither meet the mark nor cross its
    // callout, which spares most tests of a pie of many slices.
    std::vector<QLineF> stackedCallouts;
    std::vector<QRectF> stackedReaches;
    const auto reach = [](const QRect& ABox, const QLineF& ACallout) {
      // A pixel wider all round, so that marks and lines that only touch are still tested.
      return QRectF(ABox).united(QRectF(ACallout.p1(), ACallout.p2()).normalized()).adjusted(-1, -1, 1, 1);
    };
    const auto put = [&](std::size_t K, const QRect& ABox) {
      stacked[K] = ABox;
      if (ABox.isEmpty()) return;
      stackedCallouts[K] = callout(side[K], ABox);
      stackedReaches[K] = reach(ABox, stackedCallouts[K]);
    };
    // The other side's marks where they stand, once the first side is done.
    std::vector<QLineF> otherCallouts(ABoxes.size());
    std::vector<QRectF> otherReaches(ABoxes.size());
    if (!right)
      for (std::size_t i = 0; i < ABoxes.size(); ++i)
        if (AOnRight[i] && !ABoxes[i].isEmpty()) {
          otherCallouts[i] = callout(int(i), ABoxes[i]);
          otherReaches[i] = reach(ABoxes[i], otherCallouts[i]);
        }
    // Where the side's mark K stands on the rows from ATop: beside the pie as close as its
    // callout leaves it, else slid inward while it stays clear of the pie, and outward past
    // a series legend; empty where it finds no room or its callout would cross one drawn.
    // Kept to its own half of the cell unless AAcross.
    const auto placeAt = [&](std::size_t K, int ATop, bool AAcross) {
      const int AIndex = side[K];
      QRect box(QPoint(0, ATop), ABoxes[std::size_t(AIndex)].size());
      const double gap = AClearance(ATop, ATop + box.height());
      // Nor further in than its own slice's rim, where the callouts of the slices nearer the
      // pie's top or bottom run to their marks beyond it; as the room allows.
      const int rim = marks.ArrowFrom[AIndex].x();
      if (right) {
        box.moveLeft(std::max({middle, static_cast<int>(std::ceil(cx + gap)), rim + 1}));
        box.moveLeft(std::min(box.left(), ARoom.left() + ARoom.width() - box.width()));
      } else {
        box.moveRight(std::min({middle, static_cast<int>(std::floor(cx - gap)), rim}) - 1);
        box.moveLeft(std::max(box.left(), ARoom.left()));
      }
      if (legend.intersects(box)) {
        if (right)
          box.moveLeft(legend.left() + legend.width());
        else
          box.moveRight(legend.left() - 1);
      }
      if (!AAcross && (right ? box.left() < middle : box.left() + box.width() > middle)) return QRect();
      // Beside the pie, on its own side of it; above or below it, anywhere.
      if (const double half = APieHalfWidth(box);
          half > 0 && (right ? box.left() < cx + half : box.left() + box.width() > cx - half))
        return QRect();
      if (!ARoom.contains(box) || legend.intersects(box)) return QRect();
      const QLineF line = callout(AIndex, box);
      const QRectF own = reach(box, line);
      const auto meets = [&](std::size_t k) {
        return !stacked[k].isEmpty() && own.intersects(stackedReaches[k]) &&
               (stacked[k].intersects(box) || cross(line, stackedCallouts[k]));
      };
      // Nearest in the order first: where a mark finds no room, its neighbours are in the way.
      for (std::size_t d = 1; d < side.size(); ++d)
        if ((d <= K && meets(K - d)) || (K + d < side.size() && meets(K + d))) return QRect();
      // The side stacked second meets the first where it stands now.
      if (!right)
        for (std::size_t i = 0; i < ABoxes.size(); ++i)
          if (AOnRight[i] && !ABoxes[i].isEmpty() && own.intersects(otherReaches[i]) &&
              (ABoxes[i].intersects(box) || cross(line, otherCallouts[i])))
            return QRect();
      return box;
    };
    // The row nearest to AFrom, going AStep a row, where the side's mark K stands between
    // ALow and AHigh: within its half of the cell if it may, else across it; empty where
    // none is.
    const auto search = [&](std::size_t K, int AFrom, int AStep, int ALow, int AHigh) {
      const int height = ABoxes[std::size_t(side[K])].height();
      for (const bool across : {false, true})
        for (int top = AFrom; top >= ALow && top + height <= AHigh; top += AStep)
          if (const QRect box = placeAt(K, top, across); !box.isEmpty()) return box;
      return QRect();
    };
    const int roomEnd = ARoom.top() + ARoom.height();
    const auto height = [&](std::size_t K) { return ABoxes[std::size_t(side[K])].height(); };
    // The marks from AFirst to ALast (excluded) placed again one after the other in AStep's
    // direction from AStart, each where it stood unless the one before pushes it on; false
    // when one finds no room between ALow and AHigh.
    const auto repack = [&](std::size_t AFirst, std::size_t ALast, int AStep, int AStart, int ALow, int AHigh) {
      const std::vector<QRect> was(stacked.begin() + std::ptrdiff_t(AFirst), stacked.begin() + std::ptrdiff_t(ALast));
      std::fill(stacked.begin() + std::ptrdiff_t(AFirst), stacked.begin() + std::ptrdiff_t(ALast), QRect());
      int edge = AStart;
      for (std::size_t n = 0; n < ALast - AFirst; ++n) {
        const std::size_t k = AStep > 0 ? AFirst + n : ALast - 1 - n;
        const QRect& old = was[k - AFirst];
        const int from = AStep > 0 ? (old.isEmpty() ? edge : std::max(edge, old.top()))
                                   : (old.isEmpty() ? edge - height(k) : std::min(edge - height(k), old.top()));
        put(k, search(k, from, AStep, ALow, AHigh));
        if (stacked[k].isEmpty()) return false;
        edge = AStep > 0 ? stacked[k].top() + height(k) : stacked[k].top();
      }
      return true;
    };
    // The side's marks stacked in their order, each as near to its wanted row as the ones
    // before it leave: those above the pie's middle upward from the lowest, those below it
    // downward from the highest; a group with too little room that way is packed from the
    // other end. False when one finds no room.
    const auto stack = [&] {
      stacked.assign(side.size(), QRect());
      stackedCallouts.assign(side.size(), QLineF());
      stackedReaches.assign(side.size(), QRectF());
      const std::size_t upper =
          std::size_t(std::find_if(side.begin(), side.end(), [&](int AIndex) { return sine(AIndex) < 0; }) - side.begin());
      bool fits = true;
      int limit = roomEnd;
      for (std::size_t k = upper; fits && k-- > 0;) {
        put(k, search(k, std::min(AWantedTop[std::size_t(side[k])], limit - height(k)), -1, ARoom.top(), roomEnd));
        fits = !stacked[k].isEmpty();
        if (fits) limit = stacked[k].top();
      }
      if (!fits && !repack(0, upper, 1, ARoom.top(), ARoom.top(), roomEnd)) return false;
      const int floor = upper > 0 ? stacked[upper - 1].top() + height(upper - 1) : ARoom.top();
      fits = true;
      int start = floor;
      for (std::size_t k = upper; fits && k < side.size(); ++k) {
        put(k, search(k, std::max(AWantedTop[std::size_t(side[k])], start), 1, floor, roomEnd));
        fits = !stacked[k].isEmpty();
        if (fits) start = stacked[k].top() + height(k);
      }
      return fits || repack(upper, side.size(), -1, roomEnd, floor, roomEnd);
    };
    // A side with no room for all its marks loses those of its thinnest slices first: at
    // once while they are taller together than the room, then one by one.
    const auto dropThinnest = [&] {
      const auto thinnest = std::min_element(side.begin(), side.end(), [&](int A, int B) {
        return ASeries.SliceSweep[A] < ASeries.SliceSweep[B];
      });
      ABoxes[std::size_t(*thinnest)] = QRect();
      marks.Positions[*thinnest] = QRect();
      side.erase(thinnest);
    };
    const auto tall = [&] {
      int sum = 0;
      for (const int i : side) sum += ABoxes[std::size_t(i)].height();
      return sum > ARoom.height();
    };
    // The side's marks where stacked, then moved out of the way of the callouts of the side
    // and of the side stacked before; how many marks a callout still runs through.
    const auto settle = [&] {
      std::vector<int> drawn = side;
      for (std::size_t k = 0; k < side.size(); ++k) {
        const int i = side[k];
        ABoxes[std::size_t(i)] = stacked[k];
        marks.Positions[i] = QRect(stacked[k].topLeft(), marks.Positions[i].size());
      }
      if (!right)
        for (std::size_t i = 0; i < ABoxes.size(); ++i)
          if (AOnRight[i] && !ABoxes[i].isEmpty()) drawn.push_back(int(i));
      return ClearPieCalloutsOfMarks(ASeries, ABoxes, AOnRight, drawn, ARoom, APieHalfWidth, cross);
    };
    // Whether the thinnest slice left may give up its mark for a callout in the way: a
    // callout over a mark is not worth the mark of a slice of a twentieth of the pie or more.
    const auto thinnestMayGiveWay = [&] {
      double least = 360;
      for (const int i : side) least = std::min(least, ASeries.SliceSweep[i]);
      return least < PieMarkKeptSweep;
    };
    while (!side.empty() && tall()) dropThinnest();
    while (!side.empty()) {
      if (!stack()) {
        dropThinnest();
        continue;
      }
      // Half as many as the marks struck through give way at once, so that a pie of many
      // thin slices settles in a few rounds.
      const int struck = settle();
      if (struck == 0) break;
      for (int n = (struck + 1) / 2; n > 0 && !side.empty() && thinnestMayGiveWay(); --n) dropThinnest();
      if (side.empty() || !thinnestMayGiveWay()) {
        if (!side.empty() && stack()) settle();
        break;
      }
    }
  }
}

int TSTeeChart::ClearPieCalloutsOfMarks(TSDrawSeries& ASeries, std::vector<QRect>& ABoxes,
                                         const std::vector<char>& AOnRight, const std::vector<int>& ADrawn,
                                         const QRect& ARoom,
                                         const std::function<double(const QRect&)>& APieHalfWidth,
                                         const std::function<bool(const QLineF&, const QLineF&)>& ACross) {
  TSDrawMarks& marks = ASeries.Marks;
  const double cx = QRectF(ASeries.CircleRect).center().x();
  // The pixel column where the right side starts.
  const int middle = static_cast<int>(std::ceil(cx));
  const QRect legend = ASeries.Tag && ASeries.Tag->AnnotationTool.Active ? ASeries.Tag->LegendRect : QRect();
  const std::vector<int>& drawn = ADrawn;
  std::vector<QLineF> lines(ABoxes.size());
  for (const int i : drawn) lines[std::size_t(i)] = MarkCalloutLine(marks.ArrowFrom[i], marks.Positions[i]);
  // Where the callout of AOwner runs through the mark of AOther.
  const auto through = [&](int AOwner, int AOther) {
    const QLineF& line = lines[std::size_t(AOwner)];
    const QRect& mark = marks.Positions[AOther];
    // Most callouts lie far from most marks.
    if (std::max(line.x1(), line.x2()) <= mark.left() || std::min(line.x1(), line.x2()) >= mark.right() ||
        std::max(line.y1(), line.y2()) <= mark.top() || std::min(line.y1(), line.y2()) >= mark.bottom())
      return false;
    return PieCalloutThroughMark(line, mark).has_value();
  };
  // Mark AIndex moved along its row, outward or else inward (AInward) until no callout runs
  // through it and its own runs through no other mark: past each callout in its way, else a
  // half line at a time, while it stays in the room clear of the other marks, the pie and its
  // legend, at most its width away. False where it finds no such place, and then stays where it stood.
  const auto moveAlong = [&](int AIndex, bool AInward) {
    const int outward = AOnRight[std::size_t(AIndex)] != AInward ? 1 : -1;
    const QSize size = marks.Positions[AIndex].size();
    QRect box = ABoxes[std::size_t(AIndex)];
    const int step = std::max(1, size.height() / 2);
    const int start = box.left();
    for (;;) {
      // No further than its own width: a mark far from its slice names it no better.
      if (!ARoom.contains(box) || std::abs(box.left() - start) > size.width()) return false;
      // Inward it stops at the pie's middle column, where the other side's marks stand.
      if (AInward && (outward > 0 ? box.left() + box.width() > middle : box.left() < middle)) return false;
      const QRect mark(box.topLeft(), size);
      std::optional<double> past;
      for (const int k : drawn)
        if (k != AIndex)
          if (const auto span = PieCalloutThroughMark(lines[std::size_t(k)], mark))
            past = outward > 0 ? std::max(past.value_or(span->second), span->second)
                               : std::min(past.value_or(span->first), span->first);
      if (past) {
        // Two pixels clear of the furthest line in its way.
        if (outward > 0)
          box.moveLeft(static_cast<int>(std::ceil(*past)) + 2);
        else
          box.moveLeft(static_cast<int>(std::floor(*past)) - 2 - size.width() + 1);
        continue;
      }
      const QLineF line = MarkCalloutLine(marks.ArrowFrom[AIndex], mark);
      // Beside the pie, on its own side of it.
      const double half = APieHalfWidth(box);
      const bool onRight = AOnRight[std::size_t(AIndex)];
      bool blocked = legend.intersects(box) ||
                     (half > 0 && (onRight ? box.left() < cx + half : box.left() + box.width() > cx - half));
      for (const int k : drawn)
        if (!blocked && k != AIndex)
          blocked = ABoxes[std::size_t(k)].intersects(box) || PieCalloutThroughMark(line, marks.Positions[k]) ||
                    ACross(line, lines[std::size_t(k)]);
      if (!blocked) {
        ABoxes[std::size_t(AIndex)] = box;
        marks.Positions[AIndex] = mark;
        lines[std::size_t(AIndex)] = line;
        return true;
      }
      box.translate(outward * step, 0);
    }
  };
  // Each move may put a mark in another callout's way: a few rounds settle them.
  bool clear = false;
  for (int round = 0; round < 4 && !clear; ++round) {
    clear = true;
    bool moved = false;
    for (const int i : drawn)
      for (const int j : drawn)
        if (i != j && through(i, j)) {
          moved = moveAlong(j, false) || moveAlong(i, false) || moveAlong(j, true) || moveAlong(i, true) || moved;
          clear = clear && !through(i, j);
        }
    if (!moved) break;
  }
  if (clear) return 0;
  int struck = 0;
  for (const int j : drawn)
    for (const int i : drawn)
      if (i != j && through(i, j)) {
        ++struck;
        break;
      }
  return struck;
}
