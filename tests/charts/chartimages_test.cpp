// Reference images of sample charts in the built-in chart styles, drawn offscreen with
// DejaVu Sans and compared within a tolerance.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "chartsamples.h"
#include "support/referenceimage.h"

namespace ulmaro::test {
namespace {

using samples::ChartSample;

// Draws sample charts in named styles to memory images and compares each with a stored reference
// image. Every test parameter pairs a sample with a style; the test hands the pair to DrawSample
// and builds the reference's name from the same pair, so a new pair needs a reference image under
// its own name.
QImage DrawSample(ChartSample ASample, const QString& AStyle, QSize ASize = {480, 320}) {
  TSTeeChart chart;
  const QRect canvas(QPoint(0, 0), ASize);
  samples::BuildSampleChart(chart, ASample, AStyle, canvas);
  QImage image(ASize, QImage::Format_ARGB32_Premultiplied);
  // Pixels the chart leaves unpainted stay magenta and stand out in the comparison; without the
  // fill they would hold undefined memory.
  image.fill(Qt::magenta);
  QPainter painter(&image);
  chart.Draw(painter, canvas);
  // Painting has to finish before the image is handed on, so that no painter is still active on
  // it.
  painter.end();
  return image;
}

struct ImageCase {
  ChartSample Sample;
  const char* Style;
};

class ChartImageTest : public testing::TestWithParam<ImageCase> {};

TEST_P(ChartImageTest, LooksLikeItsReference) {
  const ImageCase& c = GetParam();
  // The style is lower-cased for the name only, so "DEFAULT" ends the name as "-default".
  const QString name = QStringLiteral("charts/%1-%2").arg(samples::ChartSampleName(c.Sample), QString::fromLatin1(c.Style).toLower());
  ExpectLooksLike(DrawSample(c.Sample, QString::fromLatin1(c.Style)), name);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ChartImageTest,
    testing::Values(ImageCase{ChartSample::SideBars, "DEFAULT"}, ImageCase{ChartSample::StackedBars, "CLASSIC"},
                    ImageCase{ChartSample::HorizontalBars100, "PRESENTATION"}, ImageCase{ChartSample::LineStairs, "DEFAULT"},
                    ImageCase{ChartSample::Areas, "CLASSIC"}, ImageCase{ChartSample::Points, "PRESENTATION"},
                    ImageCase{ChartSample::Pies, "DEFAULT"}, ImageCase{ChartSample::Bars3D, "CLASSIC"},
                    ImageCase{ChartSample::Pie3D, "PRESENTATION"}),
    [](const testing::TestParamInfo<ImageCase>& AInfo) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, so hyphens in
      // a sample name become underscores.
      QString name = QStringLiteral("%1_%2").arg(samples::ChartSampleName(AInfo.param.Sample), AInfo.param.Style);
      return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

}  // namespace
}  // namespace ulmaro::test
