// A pie in its cell with the places of its marks: the pie leaves its marks room within the
// cell, each mark stands beyond its slice's rim on the slice's side, and a mark that meets
// one placed before it moves outward while the cell has room. The larger slices are placed
// first, so that a thin slice gives way to a large one; a mark with no room has no place.
// Marks whose callouts cross then change places, so that they follow their slices round.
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
    if (!found) continue;
    placed.Add(*found);
    boxes[std::size_t(i)] = *found;
    onRight[std::size_t(i)] = cs >= 0;
    marks.Positions[i] = QRect(found->topLeft(), size);
    marks.ArrowFrom[i] = from.toPoint();
  }
  UncrossPieCallouts(ASeries, boxes, onRight, room, [&](const QRect& ABox) {
    // Beside the pie (its 3D side included) on the row of the pie nearest to it.
    double dy = 0;
    if (ABox.top() + ABox.height() < c.y())
      dy = c.y() - ABox.top() - ABox.height();
    else if (ABox.top() > c.y() + depth)
      dy = ABox.top() - c.y() - depth;
    const double t = dy / std::max(1.0, ry);
    return t >= 1 ? 0.0 : rx * std::sqrt(1 - t * t);
  });
}

void TSTeeChart::UncrossPieCallouts(TSDrawSeries& ASeries, std::vector<QRect>& ABoxes, const std::vector<char>& AOnRight,
                                    const QRect& ARoom, const std::function<double(const QRect&)>& APieHalfWidth) {
  TSDrawMarks& marks = ASeries.Marks;
  const double cx = QRectF(ASeries.CircleRect).center().x();
  // A callout as drawn: from the rim to the nearest point of the mark's edge.
  const auto callout = [&](int AIndex, const QRect& ABox) {
    const QRect r(ABox.topLeft(), marks.Positions[AIndex].size());
    const QPoint from = marks.ArrowFrom[AIndex];
    const int y = from.y() < r.top() ? r.top() : from.y() > r.bottom() ? r.bottom() : r.center().y();
    return QLineF(from, QPoint(std::max(r.left(), std::min(from.x(), r.right())), y));
  };
  // Crossing away from the rim: two thin slices may share a rim pixel.
  const auto cross = [](const QLineF& A, const QLineF& B) {
    QPointF at;
    return A.intersects(B, &at) == QLineF::BoundedIntersection &&
           (QLineF(at, A.p1()).length() > 1.5 || QLineF(at, B.p1()).length() > 1.5);
  };
  const QRect legend = ASeries.Tag && ASeries.Tag->AnnotationTool.Active ? ASeries.Tag->LegendRect : QRect();
  std::vector<int> shown;
  for (int i = 0; i < int(ABoxes.size()); ++i)
    if (!ABoxes[std::size_t(i)].isEmpty()) shown.push_back(i);
  // Where a mark may stand instead: in the room, off the legend, the other marks and the pie.
  const auto fits = [&](const QRect& ABox, bool ARight, int AFirst, int ASecond) {
    if (!ARoom.contains(ABox) || legend.intersects(ABox)) return false;
    const double half = APieHalfWidth(ABox);
    if (half > 0 && (ARight ? ABox.left() < cx + half : ABox.left() + ABox.width() > cx - half)) return false;
    for (const int other : shown)
      if (other != AFirst && other != ASecond && ABoxes[std::size_t(other)].intersects(ABox)) return false;
    return true;
  };
  // Two marks whose callouts cross change places, when both fit there and their callouts
  // then cross no more: the mark of the higher slice takes the higher place on one side of
  // the pie, the mark of the slice more to the left the place more to the left above or
  // below it, or else each the other's corner.
  const auto exchange = [&](int A, int B) {
    const QRect boxA = ABoxes[std::size_t(A)], boxB = ABoxes[std::size_t(B)];
    const auto sized = [&](int AIndex) { return QRect(QPoint(), ABoxes[std::size_t(AIndex)].size()); };
    const auto accept = [&](int AFirst, const QRect& AFirstBox, int ASecond, const QRect& ASecondBox) {
      if (AFirstBox.intersects(ASecondBox) || !fits(AFirstBox, AOnRight[std::size_t(AFirst)], A, B) ||
          !fits(ASecondBox, AOnRight[std::size_t(ASecond)], A, B) ||
          cross(callout(AFirst, AFirstBox), callout(ASecond, ASecondBox)))
        return false;
      ABoxes[std::size_t(AFirst)] = AFirstBox;
      ABoxes[std::size_t(ASecond)] = ASecondBox;
      return true;
    };
    if (AOnRight[std::size_t(A)] == AOnRight[std::size_t(B)]) {
      const bool right = AOnRight[std::size_t(A)];
      const bool aHigher = marks.ArrowFrom[A].y() <= marks.ArrowFrom[B].y();
      const int upper = aHigher ? A : B, lower = aHigher ? B : A;
      const QRect upperPlace = boxA.top() <= boxB.top() ? boxA : boxB;
      const QRect lowerPlace = boxA.top() <= boxB.top() ? boxB : boxA;
      QRect u = sized(upper), l = sized(lower);
      u.moveTop(upperPlace.top());
      l.moveBottom(std::max(upperPlace.bottom(), lowerPlace.bottom()));
      if (right) {
        u.moveLeft(upperPlace.left());
        l.moveLeft(lowerPlace.left());
      } else {
        u.moveRight(upperPlace.right());
        l.moveRight(lowerPlace.right());
      }
      if (accept(upper, u, lower, l)) return true;
      // Else each as close to the pie as it stands clear of it, a wider mark where the
      // narrower one stood.
      for (QRect* box : {&u, &l}) {
        const double half = APieHalfWidth(*box);
        if (right)
          box->moveLeft(static_cast<int>(std::ceil(cx + half)));
        else
          box->moveRight(static_cast<int>(std::floor(cx - half)) - 1);
      }
      if (accept(upper, u, lower, l)) return true;
    }
    const bool aLefter = marks.ArrowFrom[A].x() <= marks.ArrowFrom[B].x();
    const int lefter = aLefter ? A : B, righter = aLefter ? B : A;
    const QRect leftPlace = boxA.left() <= boxB.left() ? boxA : boxB;
    const QRect rightPlace = boxA.left() <= boxB.left() ? boxB : boxA;
    QRect first = sized(lefter), second = sized(righter);
    first.moveTopLeft(leftPlace.topLeft());
    second.moveTop(rightPlace.top());
    second.moveRight(std::max(leftPlace.right(), rightPlace.right()));
    if (accept(lefter, first, righter, second)) return true;
    if (accept(A, sized(A).translated(boxB.topLeft()), B, sized(B).translated(boxA.topLeft()))) return true;
    // Else a mark above or below the pie goes as far on its other side, its callout then
    // running away from the other mark's.
    const double pieTop = QRectF(ASeries.CircleRect).top();
    const double pieBottom = QRectF(ASeries.CircleRect).bottom() + (View3DOptions.View3D ? ASeries.PieDepth : 0);
    for (const int moved : {A, B})
      for (const bool nearest : {false, true}) {
        const QRect box = ABoxes[std::size_t(moved)];
        const double above = pieTop - box.top() - box.height(), below = box.top() - pieBottom;
        QRect mirrored = box;
        if (above >= 0)
          mirrored.moveTop(static_cast<int>(std::ceil(pieBottom + (nearest ? 2 : above))) + 1);
        else if (below > 0)
          mirrored.moveBottom(static_cast<int>(std::floor(pieTop - (nearest ? 2 : below))) - 1);
        else
          continue;
        const int other = moved == A ? B : A;
        if (accept(moved, mirrored, other, ABoxes[std::size_t(other)])) return true;
      }
    return false;
  };
  // A few rounds: each exchange may make room for another; a pie of many thin slices must
  // not make the layout slow.
  for (int round = 0; round < 4; ++round) {
    bool changed = false;
    for (std::size_t p = 0; p < shown.size(); ++p)
      for (std::size_t q = p + 1; q < shown.size(); ++q) {
        const int a = shown[p], b = shown[q];
        if (cross(callout(a, ABoxes[std::size_t(a)]), callout(b, ABoxes[std::size_t(b)])) && exchange(a, b))
          changed = true;
      }
    if (!changed) break;
  }
  for (const int i : shown) marks.Positions[i] = QRect(ABoxes[std::size_t(i)].topLeft(), marks.Positions[i].size());
}
