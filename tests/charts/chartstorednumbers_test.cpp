// A chart format read from a file with its numbers at the integer's ends: the reader brings
// them into the format dialog's ranges, and the chart lays out and paints in 3D, as pies and
// with its minor grid without an overflow (which the sanitizers of the test build report).
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

#include "chartsheetfixture.h"
#include "query/level.h"

namespace ulmaro::test {
namespace {

TSLevel* StoredNumbersMasterLevel(const TSResponseSheet& ASheet) {
  for (const auto& level : ASheet.Levels)
    if (level->LevelKind == TSLevelKind::lvMaster) return level.get();
  return nullptr;
}

TEST(ChartStoredNumbers, AFormatWithNumbersAtTheIntegersEndsReadsIntoItsDialogAndDraws) {
  constexpr qint32 high = std::numeric_limits<qint32>::max(), low = std::numeric_limits<qint32>::min();
  struct TSCase {
    const char* Name;
    TSChartKind Kind;
    qint32 Written;
    // What the format dialog allows at that end: depth 1 to 100 (0 in a format never set),
    // elevation 15 to 90 (or 0), the minor grid's interval 2 to 10; the item size, which no
    // dialog sets, 0 to 100.
    qint32 Depth, Elevation, MinItemSize, MinorGridInterval;
  };
  const TSCase cases[] = {
      {"bars at the top", TSChartKind::ckVertical, high, 100, 90, 100, 10},
      {"pies at the top", TSChartKind::ckPies, high, 100, 90, 100, 10},
      {"bars at the bottom", TSChartKind::ckVertical, low, 0, 0, 0, 2},
      {"pies at the bottom", TSChartKind::ckPies, low, 0, 0, 0, 2},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSChartSheetFixture f({{0}}, {nullptr});
    ASSERT_TRUE(f.Loaded);
    ASSERT_TRUE(f.Open());
    f.Refresh();
    TSChart& chart = f.Chart(c.Kind);
    TSChartFormat& format = *chart.AcquireChartFormat(true);
    format.Options.Include(TSChartFormatOption::cfoShow3D);
    format.Depth = format.Elevation = format.MinItemSize = c.Written;
    for (TSAxisFormat& axis : format.AxisFormats) {
      axis.MinorGridInterval = c.Written;
      axis.Options.Include(TSAxisFormatOption::afoShowMinorGrid);
    }
    const auto image = format.CopyToClipboardFile();
    format.Clear();
    image->BeginOfFile();
    ASSERT_TRUE(format.ReadFromTagFile(*image));
    EXPECT_EQ(format.Depth, c.Depth);
    EXPECT_EQ(format.Elevation, c.Elevation);
    EXPECT_EQ(format.MinItemSize, c.MinItemSize);
    for (const TSAxisFormat& axis : format.AxisFormats) EXPECT_EQ(axis.MinorGridInterval, c.MinorGridInterval);

    f.ShowSeries(f.Series(0, 0), 0, c.Kind == TSChartKind::ckPies ? TSChartSeriesStyle::cssPie : TSChartSeriesStyle::cssBar);
    chart.InitTeeChart(f.TeeChart, chart.ChartLayout.get(), chart.ChartLook.get());
    chart.UpdateChartSerieses(f.TeeChart);
    f.TeeChart.CanvasRect = QRect(0, 0, 600, 400);
    for (std::size_t i = 0; i < EnumCount<TSChartUpdateAction>(); ++i)
      f.TeeChart.ChartUpdateActions.Include(static_cast<TSChartUpdateAction>(i));
    chart.PrepareTeeChart(f.TeeChart, StoredNumbersMasterLevel(*f.Sheet));
    QImage picture(600, 400, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    f.TeeChart.Draw(painter, picture.rect());
    painter.end();
    EXPECT_EQ(f.TeeChart.View3DOptions.View3D, true);
  }
}

}  // namespace
}  // namespace ulmaro::test
