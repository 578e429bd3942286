// The chart control's drawing and its labels and marks layout.
// - A line chart of 20 series of 10,000 points and a bar chart of 20 series of 500 items
//   side by side, each laid out once and then painted into a 1920 x 1080 image, against a
//   plain QPainter loop drawing the same polylines, rectangles and label texts with the
//   same pens, brushes and fonts at coordinates computed beforehand. Goal: within 1.5x.
// - UpdateLabels with marks at 10,000 and 50,000 points (goal: the second within 6x the
//   first) and UpdateHotPoint at 10,000 points (goal: under 30 ms).
// - The marks of a pie of 400 thin slices laid out on the screen and on a page at 600 dpi,
//   each side's marks in the order of their slices (goal: under 100 ms on the page).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "charts/chartsamples.h"
#include "charts/teechart.h"
#include "formats/seriesoption.h"

namespace {

using Clock = std::chrono::steady_clock;
const QRect ChartPaintCanvas(0, 0, 1920, 1080);

QApplication& ChartPaintApp() {
  static int argc = 1;
  static char name[] = "bench_chartpaint";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    ulmaro::samples::LoadChartFont();
    return a;
  }();
  return *app;
}

// A chart of ASeries series of APoints points of AStyle in the default chart style.
void BuildLargeChart(TSTeeChart& AChart, TSChartSeriesStyle AStyle, int ASeries, int APoints, bool AMarks) {
  TSChartStyle style;
  FillChartStyle(style, QStringLiteral("DEFAULT"));
  AChart.Clear();
  AChart.SetChartKind(TSChartKind::ckVertical);
  ulmaro::samples::ApplyChartStyle(AChart, style);
  QStringList labels;
  for (int i = 0; i < APoints; ++i) labels << QStringLiteral("Articolo %1").arg(i);
  for (int k = 0; k < ASeries; ++k) {
    std::vector<double> values(APoints);
    for (int i = 0; i < APoints; ++i) values[i] = 100 + 50 * std::sin(i * 0.01 + k) + k * 10;
    TSDrawSeries& s = ulmaro::samples::AddSampleSeries(AChart, style, AStyle, true, QString::number(k), values, labels);
    s.Marks.Visible = AMarks;
  }
  ulmaro::samples::FillItemLabels(AChart, labels);
  AChart.CalculateBounds(ChartPaintCanvas);
  AChart.UpdateLabels(true);
}

// What the chart draws besides its series, by the plainest means.
void PaintPlainFrame(QPainter& APainter, TSTeeChart& AChart) {
  APainter.fillRect(ChartPaintCanvas, ColorToQColor(ColorToRGB(AChart.Panel.Color)));
  const QRect c = AChart.ChartRect();
  APainter.fillRect(c, ColorToQColor(AChart.BackWall.Color));
  const TSDrawAxis& value = AChart.LeftAxis;
  const TSDrawAxis& item = AChart.BottomAxis;
  APainter.setPen(value.GridPen.ToQPen());
  for (double v : value.TickValues) {
    const double y = value.CalcPosValue(v);
    APainter.drawLine(QPointF(c.left(), y), QPointF(c.right(), y));
  }
  APainter.setPen(value.AxisPen.ToQPen());
  APainter.drawLine(value.PosAxis, value.IStartPos, value.PosAxis, value.IEndPos);
  APainter.drawLine(item.IStartPos, item.PosAxis, item.IEndPos, item.PosAxis);
  APainter.setFont(value.LabelsFont.ToQFont());
  APainter.setPen(ColorToQColor(value.LabelsFont.Color));
  for (double v : value.TickValues) {
    const QString text = QString::number(v, 'g', 12);
    const QSize size = AChart.GetMultiLineTextSize(value.LabelsFont, text, 0);
    APainter.drawText(QRect(value.PosLabels - size.width(), RoundLength(value.CalcPosValue(v) - size.height() / 2.0),
                            size.width(), size.height()),
                      Qt::AlignCenter, text);
  }
  APainter.setFont(item.LabelsFont.ToQFont());
  for (const TSAxisItem& label : item.Items)
    if (label.Visible && !label.Transparent) {
      const QSize size = AChart.GetMultiLineTextSize(item.LabelsFont, label.Text, 0);
      APainter.drawText(QRect(RoundLength(item.CalcPosValue(label.Value) - size.width() / 2.0), item.PosLabels,
                              size.width(), size.height()),
                        Qt::AlignCenter, label.Text);
    }
}

template <class P>
void ComparePaint(benchmark::State& AState, TSTeeChart& AChart, P APaintPlain) {
  QImage image(ChartPaintCanvas.size(), QImage::Format_ARGB32_Premultiplied);
  double ours = 1e300, reference = 1e300;
  for (auto _ : AState) {
    auto begin = Clock::now();
    {
      QPainter painter(&image);
      AChart.Draw(painter, ChartPaintCanvas);
    }
    ours = std::min(ours, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    begin = Clock::now();
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setRenderHint(QPainter::TextAntialiasing, true);
      APaintPlain(painter);
    }
    reference = std::min(reference, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    benchmark::DoNotOptimize(image.constBits());
  }
  AState.counters["ms"] = ours;
  AState.counters["reference_ms"] = reference;
  AState.counters["ratio"] = ours / reference;
}

void BM_LineChartPaint(benchmark::State& AState) {
  ChartPaintApp();
  TSTeeChart chart;
  BuildLargeChart(chart, TSChartSeriesStyle::cssLine, 20, 10000, false);
  ComparePaint(AState, chart, [&chart](QPainter& APainter) {
    PaintPlainFrame(APainter, chart);
    for (int k = 0; k < chart.SeriesCount(); ++k) {
      const TSDrawSeries& s = chart.Series(k);
      APainter.setPen(s.LinePen.ToQPen());
      APainter.drawPolyline(s.LinePoints);
    }
  });
}
BENCHMARK(BM_LineChartPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BarChartPaint(benchmark::State& AState) {
  ChartPaintApp();
  TSTeeChart chart;
  BuildLargeChart(chart, TSChartSeriesStyle::cssBar, 20, 500, false);
  ComparePaint(AState, chart, [&chart](QPainter& APainter) {
    PaintPlainFrame(APainter, chart);
    for (int k = 0; k < chart.SeriesCount(); ++k) {
      const TSDrawSeries& s = chart.Series(k);
      APainter.setPen(s.BorderPen.ToQPen());
      APainter.setBrush(ColorToQColor(s.Color));
      for (const QRectF& bar : s.BarRects) APainter.drawRect(bar);
    }
  });
}
BENCHMARK(BM_BarChartPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One layout of labels and marks at APoints points of 2 series, in milliseconds.
double TimeUpdateLabels(TSTeeChart& AChart) {
  const auto begin = Clock::now();
  AChart.UpdateLabels(true);
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

void BM_UpdateLabels(benchmark::State& AState) {
  ChartPaintApp();
  TSTeeChart small, large;
  BuildLargeChart(small, TSChartSeriesStyle::cssLine, 2, 10000, true);
  BuildLargeChart(large, TSChartSeriesStyle::cssLine, 2, 50000, true);
  double smallBest = 1e300, largeBest = 1e300;
  for (auto _ : AState) {
    smallBest = std::min(smallBest, TimeUpdateLabels(small));
    largeBest = std::min(largeBest, TimeUpdateLabels(large));
  }
  AState.counters["ms_10000"] = smallBest;
  AState.counters["ms_50000"] = largeBest;
  AState.counters["ratio"] = largeBest / smallBest;
}
BENCHMARK(BM_UpdateLabels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_UpdateHotPoint(benchmark::State& AState) {
  ChartPaintApp();
  TSTeeChart chart;
  BuildLargeChart(chart, TSChartSeriesStyle::cssLine, 2, 10000, true);
  chart.PointCount = 10000;
  chart.CanDrillDown = true;
  double best = 1e300;
  int point = 0;
  for (auto _ : AState) {
    point = (point + 137) % 10000;
    const auto begin = Clock::now();
    chart.UpdateHotPoint(0, point);
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  }
  AState.counters["ms"] = best;
}
BENCHMARK(BM_UpdateHotPoint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One layout of a pie of 400 labelled slices on ACanvas, in milliseconds.
double TimePieMarks(const QRect& ACanvas) {
  TSTeeChart chart;
  chart.SetChartKind(TSChartKind::ckPies);
  TSDrawSeries& pie = chart.CreateChartSeries(TSChartSeriesStyle::cssPie, true);
  pie.Marks.Visible = true;
  pie.Marks.Style = TSMarksStyle::smsLabel;
  pie.Marks.Font.Size = 8;
  for (int i = 0; i < 400; ++i) pie.Add(1 + (i * 37) % 11, QStringLiteral("Comune %1").arg(i + 1));
  const auto begin = Clock::now();
  chart.CalculateBounds(ACanvas);
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

void BM_PieMarks(benchmark::State& AState) {
  ChartPaintApp();
  double screenBest = 1e300, pageBest = 1e300;
  for (auto _ : AState) {
    screenBest = std::min(screenBest, TimePieMarks(ChartPaintCanvas));
    // An A4 page at 600 dpi.
    pageBest = std::min(pageBest, TimePieMarks(QRect(0, 0, 4960, 7016)));
  }
  AState.counters["ms_screen"] = screenBest;
  AState.counters["ms_page"] = pageBest;
}
BENCHMARK(BM_PieMarks)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
