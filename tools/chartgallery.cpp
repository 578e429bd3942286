// The sample charts in a window, so that a person can look at the chart control and try
// it: bars side by side, stacked and to 100 %, lines with stairs, areas, points, pies and
// 3D, in the built-in chart styles. A click selects the part under the mouse; the wheel
// and the arrow keys move the focused point.
// Run: chartgallery [--screenshot FILE.png]   (under Xvfb: xvfb-run -a chartgallery ...)
#include <QApplication>
#include <QGridLayout>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "charts/chartsamples.h"
#include "gui/chartview.h"

namespace {

using ulmaro::samples::ChartSample;

// One chart and its widget, wired as the sheet views wire them.
struct GalleryChart {
  TSTeeChart Chart;
  TSChartView* View = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The charts outlive the window, whose widgets call into them until they are gone.
  std::vector<std::unique_ptr<GalleryChart>> charts;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Grafici di esempio"));
  auto* layout = new QGridLayout(&window);
  const std::vector<std::pair<ChartSample, QString>> samples{
      {ChartSample::SideBars, QStringLiteral("DEFAULT")},     {ChartSample::StackedBars, QStringLiteral("CLASSIC")},
      {ChartSample::HorizontalBars100, QStringLiteral("PRESENTATION")}, {ChartSample::LineStairs, QStringLiteral("DEFAULT")},
      {ChartSample::Areas, QStringLiteral("CLASSIC")},        {ChartSample::Points, QStringLiteral("PRESENTATION")},
      {ChartSample::Pies, QStringLiteral("DEFAULT")},         {ChartSample::Bars3D, QStringLiteral("CLASSIC")},
      {ChartSample::Pie3D, QStringLiteral("PRESENTATION")}};
  for (size_t i = 0; i < samples.size(); ++i) {
    auto entry = std::make_unique<GalleryChart>();
    GalleryChart& g = *entry;
    g.View = new TSChartView(&window);
    g.View->setMinimumSize(360, 240);
    layout->addWidget(g.View, static_cast<int>(i / 3), static_cast<int>(i % 3));
    const auto sample = samples[i];
    auto rebuild = [&g, sample] {
      ulmaro::samples::BuildSampleChart(g.Chart, sample.first, sample.second, g.View->rect());
      g.Chart.Selector = std::make_unique<TSSelectorTool>(g.Chart);
    };
    rebuild();
    g.Chart.OnInvalidate = [&g] { g.View->update(); };
    g.View->OnResize = [&g, rebuild] {
      rebuild();
      g.View->update();
    };
    g.View->OnPaint = [&g](QPainter& APainter, const QRect& ARect) { g.Chart.Draw(APainter, ARect); };
    g.View->OnMouseDown = [&g](Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
      g.Chart.Selector->SelectPoint(QPoint(X, Y));
      g.View->update();
    };
    g.View->OnMouseMove = [&g](Qt::KeyboardModifiers, int X, int Y) {
      const TSChartClickedPart part = g.Chart.CalcClickedPart(QPoint(X, Y));
      g.Chart.UpdateHotPoint(g.Chart.IndexOfSeries(part.ASeries), part.ASeries ? part.PointIndex : -1);
    };
    g.View->OnKeyDown = [&g](int AKey, Qt::KeyboardModifiers) {
      const int step = AKey == Qt::Key_Down || AKey == Qt::Key_Right ? 1 : AKey == Qt::Key_Up || AKey == Qt::Key_Left ? -1 : 0;
      if (step == 0) return false;
      const int series = std::max(0, g.Chart.FocusedChartSeriesIndex);
      g.Chart.UpdateFocusedPoint(series, g.Chart.GetNextFocusedPointIndex(series, g.Chart.FocusedPointIndex, step));
      return true;
    };
    charts.push_back(std::move(entry));
  }
  window.resize(1140, 780);
  window.show();
  const QStringList arguments = application.arguments();
  const qsizetype at = arguments.indexOf(QStringLiteral("--screenshot"));
  if (at >= 0 && at + 1 < arguments.size()) {
    const QString file = arguments[at + 1];
    QTimer::singleShot(500, [&window, file] {
      window.grab().save(file);
      QApplication::quit();
    });
  }
  return QApplication::exec();
}
