// A chart drawn on a PDF page at printer density: the file passes qpdf's check and its
// titles and axis labels are text that pdftotext finds.
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "chartsamples.h"

namespace ulmaro::test {
namespace {

// Runs a checker of PDF files; without it the test skips, except in CI, which installs it.
QString RunPdfTool(const QString& AProgram, const QStringList& AArguments, int& AExitCode) {
  QProcess process;
  process.start(AProgram, AArguments);
  process.waitForFinished(60000);
  AExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

TEST(ChartPdf, TitlesAndLabelsAreTextInAValidFile) {
  for (const char* tool : {"qpdf", "pdftotext"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << tool << " is missing";
      GTEST_SKIP() << tool << " is not installed";
    }
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("chart.pdf"));
  {
    QPdfWriter writer(file);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    TSTeeChart chart;
    chart.SetPixelsPerInch(writer.resolution());
    chart.States.Include(TSTeeChartState::tcsPrinting);
    const QRect canvas(0, 0, writer.width(), writer.height());
    samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("CLASSIC"), canvas);
    chart.BottomAxis.TitleCaption = QStringLiteral("Regioni di vendita");
    chart.BottomAxis.TitleVisible = true;
    chart.InvalidateLayout();
    QPainter painter(&writer);
    chart.Draw(painter, canvas);
    writer.newPage();
    samples::BuildSampleChart(chart, samples::ChartSample::Pie3D, QStringLiteral("PRESENTATION"), canvas);
    chart.Draw(painter, canvas);
  }
  int exitCode = -1;
  const QString check = RunPdfTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, exitCode);
  EXPECT_EQ(exitCode, 0) << check.toStdString();
  const QString text = RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}, exitCode);
  ASSERT_EQ(exitCode, 0) << text.toStdString();
  for (const QString& expected : {QStringLiteral("Vendite per regione"), QStringLiteral("Dati di esempio"),
                                  QStringLiteral("Nord"), QStringLiteral("Estero"), QStringLiteral("120"),
                                  QStringLiteral("Regioni di vendita"), QStringLiteral("30.4 %")})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " not in:\n" << text.toStdString();
}

// A chart's titles, axis title and series names recorded in a picture, as a printed page
// records them, and played on a PDF: pdftotext reads every word with its own letters, not
// with ligature glyphs ("ﬀ", "ﬃ", "ﬂ") that a search of the file does not find.
TEST(ChartPdf, TextsAreWrittenWithoutLigatures) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
    if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << "pdftotext is missing";
    GTEST_SKIP() << "pdftotext is not installed";
  }
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("chart.pdf"));
  // A picture keeps the screen's resolution: the chart is laid out for it, and the PDF
  // scales it to the page.
  QPicture picture;
  const QRect canvas(0, 0, 1000, 700);
  {
    TSTeeChart chart;
    chart.SetPixelsPerInch(picture.logicalDpiX());
    chart.States.Include(TSTeeChartState::tcsPrinting);
    samples::BuildSampleChart(chart, samples::ChartSample::SideBars, QStringLiteral("CLASSIC"), canvas);
    chart.Title().Text = {QString::fromUtf8("Caffè efficace")};
    chart.Foot().Text = {QStringLiteral("fluffy")};
    chart.BottomAxis.TitleCaption = QStringLiteral("soffice");
    chart.BottomAxis.TitleVisible = true;
    chart.InvalidateLayout();
    QPainter painter(&picture);
    chart.Draw(painter, canvas);
  }
  {
    QPdfWriter writer(file);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&writer);
    painter.drawPicture(0, 0, picture);
  }
  int exitCode = -1;
  const QStringList words = RunPdfTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}, exitCode)
                                .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  ASSERT_EQ(exitCode, 0);
  for (const QString& word : {QString::fromUtf8("Caffè"), QStringLiteral("efficace"), QStringLiteral("fluffy"),
                              QStringLiteral("soffice")})
    EXPECT_EQ(words.count(word), 1) << word.toStdString() << " in " << words.join(u' ').toStdString();
}

}  // namespace
}  // namespace ulmaro::test
