// The geometry a pie chart's marks must keep, checked on a laid-out control: each pie's
// marks within its own cell of the grid of pies, clear of the other pies' cells, of each
// other and of the pies' series legends, and a mark for every slice of a twentieth of its
// pie or more; and callouts that never cross nor run through another mark.
#pragma once

#include <QLineF>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "charts/serieshelper.h"
#include "charts/teechart.h"
#include "support/textrecorder.h"

namespace ulmaro::test {

// ALabel: a slice that must keep its mark in every pie (the demo's Veneto).
inline void ExpectPieMarksInTheirCells(const TSTeeChart& C, const QString& ALabel) {
  ASSERT_GT(C.SeriesCount(), 0);
  // The grid of pies: the pies' rectangle split into the page's columns and rows.
  const QRect pies = C.GetPiesRect(C.CanvasRect);
  const int columns = std::min(C.PiesPageSize.width(), C.SeriesCount());
  const QSize cell(pies.width() / columns, pies.height() / C.PiesPageRowCount);
  std::vector<QRect> cells;
  for (int i = 0; i < C.SeriesCount(); ++i)
    cells.emplace_back(pies.left() + (i % columns) * cell.width(),
                       pies.top() + (i / columns - C.PiesPageTopRowIndex) * cell.height(), cell.width(), cell.height());
  std::vector<QRect> shown;
  for (int k = 0; k < C.SeriesCount(); ++k) {
    const TSDrawSeries& pie = C.Series(k);
    if (C.Helper(pie) && C.Helper(pie)->Hidden) continue;
    SCOPED_TRACE(pie.Title.toStdString());
    ASSERT_TRUE(pie.Marks.Visible);
    double total = 0;
    for (int i = 0; i < pie.Count(); ++i) total += pie.IsNull(i) ? 0 : std::abs(pie.Values[std::size_t(i)]);
    ASSERT_GT(total, 0);
    bool named = false;
    for (int i = 0; i < pie.Count(); ++i) {
      SCOPED_TRACE(pie.Labels[i].toStdString());
      const QRect rect = C.GetMarkRect(pie, i, true, false, true);
      const double share = pie.IsNull(i) ? 0 : std::abs(pie.Values[std::size_t(i)]) / total;
      if (pie.Labels[i] == ALabel) {
        named = true;
        EXPECT_FALSE(rect.isEmpty()) << "no mark";
      }
      if (share >= 0.05) {
        EXPECT_FALSE(rect.isEmpty()) << "a slice of " << share << " has no mark";
      }
      if (rect.isEmpty()) continue;
      // The mark as drawn, its shadow included, in its own cell and no other's.
      const QRect drawn = pie.Marks.Position(i).adjusted(0, 0, pie.Marks.Shadow.Size, pie.Marks.Shadow.Size);
      for (const QRect& r : {rect, drawn}) {
        EXPECT_TRUE(cells[std::size_t(k)].contains(r)) << "cell " << k;
        for (int other = 0; other < int(cells.size()); ++other)
          if (other != k) {
            EXPECT_FALSE(cells[std::size_t(other)].intersects(r)) << "over pie " << other;
          }
      }
      for (const QRect& other : shown) EXPECT_FALSE(other.intersects(rect));
      shown.push_back(rect);
      // Nor under a pie's series legend.
      for (int other = 0; other < C.SeriesCount(); ++other) {
        const TSChartSeriesHelper* helper = C.Helper(C.Series(other));
        if (helper && helper->AnnotationTool.Active && !helper->Hidden) {
          EXPECT_FALSE(helper->LegendRect.intersects(drawn)) << "under the legend of pie " << other;
        }
      }
    }
    EXPECT_TRUE(named) << ALabel.toStdString() << " has a slice";
  }
}

// The callout of a pie's mark as it is drawn: from the slice's rim to the nearest point of
// the mark's edge.
inline QLineF PieMarkCallout(const TSDrawSeries& APie, int AIndex) {
  const QRect r = APie.Marks.Position(AIndex);
  const QPoint from = APie.Marks.ArrowFrom[std::size_t(AIndex)];
  const int x = std::min(std::max(from.x(), r.left()), r.right());
  const int y = from.y() < r.top() ? r.top() : from.y() > r.bottom() ? r.bottom() : r.center().y();
  return QLineF(from, QPoint(x, y));
}

// Whether a pie's mark is drawn: placed, and not thinned out.
inline bool PieMarkDrawn(const TSDrawSeries& APie, int AIndex) {
  if (APie.Marks.Position(AIndex).isEmpty()) return false;
  return !APie.Tag || (AIndex < APie.Tag->VisibleMarks.Size() && APie.Tag->VisibleMarks.GetBit(AIndex));
}

// The marks go round each pie in the slices' order: no two callouts of a pie cross (away
// from the rim, where two thin slices may share a pixel).
inline void ExpectNoCalloutsCross(const TSTeeChart& C) {
  for (int k = 0; k < C.SeriesCount(); ++k) {
    const TSDrawSeries& pie = C.Series(k);
    if (C.Helper(pie) && C.Helper(pie)->Hidden) continue;
    SCOPED_TRACE(pie.Title.toStdString());
    for (int i = 0; i < pie.Count(); ++i) {
      if (!PieMarkDrawn(pie, i)) continue;
      const QLineF own = PieMarkCallout(pie, i);
      for (int j = i + 1; j < pie.Count(); ++j) {
        if (!PieMarkDrawn(pie, j)) continue;
        const QLineF other = PieMarkCallout(pie, j);
        QPointF at;
        const bool crossing = own.intersects(other, &at) == QLineF::BoundedIntersection &&
                              (QLineF(at, own.p1()).length() > 1.5 || QLineF(at, other.p1()).length() > 1.5);
        EXPECT_FALSE(crossing) << "the callouts of " << pie.Labels[i].toStdString() << " and "
                               << pie.Labels[j].toStdString() << " cross";
      }
    }
  }
}

// Whether ALine runs through the inside of ARect, its one-pixel edge left out: a line that
// only touches a mark's frame does not cross its text.
inline bool LineCrossesRectInside(const QLineF& ALine, const QRectF& ARect) {
  const QRectF inside = ARect.adjusted(1.5, 1.5, -1.5, -1.5);
  if (inside.isEmpty()) return false;
  // The part of the line within the rectangle's columns, then within its rows.
  double t0 = 0, t1 = 1;
  const QPointF d = ALine.p2() - ALine.p1();
  const auto clip = [&](double ADelta, double AFrom, double ALow, double AHigh) {
    if (std::abs(ADelta) < 1e-12) return AFrom > ALow && AFrom < AHigh;
    double a = (ALow - AFrom) / ADelta, b = (AHigh - AFrom) / ADelta;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 < t1;
  };
  return clip(d.x(), ALine.x1(), inside.left(), inside.right()) && clip(d.y(), ALine.y1(), inside.top(), inside.bottom());
}

// No callout runs through another mark of its pie, which would cross out that mark's text.
inline void ExpectNoCalloutCrossesAMark(const TSTeeChart& C) {
  for (int k = 0; k < C.SeriesCount(); ++k) {
    const TSDrawSeries& pie = C.Series(k);
    if (C.Helper(pie) && C.Helper(pie)->Hidden) continue;
    if (!pie.Marks.Callout.ArrowPen.Draws() || pie.Marks.Callout.Length <= 0) continue;
    SCOPED_TRACE(pie.Title.toStdString());
    for (int i = 0; i < pie.Count(); ++i) {
      if (!PieMarkDrawn(pie, i)) continue;
      const QLineF own = PieMarkCallout(pie, i);
      for (int j = 0; j < pie.Count(); ++j) {
        if (j == i || !PieMarkDrawn(pie, j)) continue;
        EXPECT_FALSE(LineCrossesRectInside(own, pie.Marks.Position(j)))
            << "the callout of " << pie.Labels[i].toStdString() << " runs through the mark of "
            << pie.Labels[j].toStdString();
      }
    }
  }
}

// No line drawn runs through a text drawn: a pie's callouts stop at their marks' edges, so
// that none strikes out another mark's text (nor its own). ALines and ATexts as a
// TSTextRecorder keeps them.
inline void ExpectNoLineThroughAText(const std::vector<QLineF>& ALines, const std::vector<TSRecordedText>& ATexts) {
  for (const QLineF& line : ALines)
    for (const TSRecordedText& text : ATexts)
      EXPECT_FALSE(LineCrossesRectInside(line, text.Rect))
          << "a line from (" << line.x1() << ", " << line.y1() << ") to (" << line.x2() << ", " << line.y2()
          << ") runs through \"" << text.Text.toStdString() << "\"";
}

// Where a pie's marks must give way, the thinnest slices give theirs first: on each side of
// each pie, every slice that lost its mark is thinner than every slice that kept one.
inline void ExpectThinnestMarksDroppedFirst(const TSTeeChart& C) {
  for (int k = 0; k < C.SeriesCount(); ++k) {
    const TSDrawSeries& pie = C.Series(k);
    if (C.Helper(pie) && C.Helper(pie)->Hidden) continue;
    SCOPED_TRACE(pie.Title.toStdString());
    for (const bool right : {true, false}) {
      int widestDropped = -1, thinnestKept = -1;
      for (int i = 0; i < pie.Count(); ++i) {
        if (pie.IsNull(i) || pie.MarkText(i, C.FormatSettings).isEmpty()) continue;
        const double middle = (pie.SliceStart[std::size_t(i)] + pie.SliceSweep[std::size_t(i)] / 2) * M_PI / 180;
        if ((std::cos(middle) >= 0) != right) continue;
        int& kept = PieMarkDrawn(pie, i) ? thinnestKept : widestDropped;
        const bool better = PieMarkDrawn(pie, i) ? kept < 0 || pie.SliceSweep[std::size_t(i)] < pie.SliceSweep[std::size_t(kept)]
                                                 : kept < 0 || pie.SliceSweep[std::size_t(i)] > pie.SliceSweep[std::size_t(kept)];
        if (better) kept = i;
      }
      if (widestDropped < 0 || thinnestKept < 0) continue;
      EXPECT_LE(pie.SliceSweep[std::size_t(widestDropped)], pie.SliceSweep[std::size_t(thinnestKept)])
          << pie.Labels[widestDropped].toStdString() << " lost its mark while the thinner "
          << pie.Labels[thinnestKept].toStdString() << " kept its own";
    }
  }
}

}  // namespace ulmaro::test
