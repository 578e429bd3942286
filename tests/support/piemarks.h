// The geometry a pie chart's marks must keep, checked on a laid-out control: each pie's
// marks within its own cell of the grid of pies, clear of the other pies' cells, of each
// other and of the pies' series legends, and a mark for every slice of a twentieth of its
// pie or more.
#pragma once

#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "charts/serieshelper.h"
#include "charts/teechart.h"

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

}  // namespace ulmaro::test
