// Chart pictures: the encoder settings of each compression factor, the files of each kind
// checked by outside readers (pngcheck, ImageMagick, our own metafile reader), the picture's
// size with and without a custom size, and the control's export state.
#include <QDataStream>
#include <QDir>
#include <QPainter>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chartsamples.h"
#include "export/chartimage.h"
#include "export/emfwriter.h"
#include "formats/exportprefs.h"
#include "foundation/messages.h"
#include "support/filesizelimit.h"
#include "support/scriptedtasksink.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

QString ChartImageRun(const QString& AProgram, const QStringList& AArguments, int* AExitCode = nullptr) {
  QProcess process;
  process.start(AProgram, AArguments);
  // The office suite's first start on a busy two-core machine can take over a minute.
  process.waitForFinished(180000);
  if (AExitCode) *AExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

bool ChartImageToolMissing(const char* ATool) {
  return QStandardPaths::findExecutable(QLatin1String(ATool)).isEmpty();
}

#define CHART_IMAGE_REQUIRE(tool)                                                           \
  if (ChartImageToolMissing(tool)) {                                                        \
    if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << tool << " is missing"; \
    GTEST_SKIP() << tool << " is not installed";                                            \
  }

// A chart drawn into a 300 × 200 canvas.
struct TSChartImageChart {
  TSChartImageChart() {
    Chart.SetPixelsPerInch(96);
    samples::BuildSampleChart(Chart, samples::ChartSample::SideBars, QStringLiteral("CLASSIC"), QRect(0, 0, 300, 200));
    Chart.CanvasRect = QRect(0, 0, 300, 200);
  }
  TSTeeChart Chart;
};

TEST(ChartImage, CompressionFactorsGiveTheEncoderSettings) {
  struct Case {
    int Factor, PngLevel, JpegQuality;
  };
  // Halves round to even: 49.5 gives 50, 48.5 gives 48, 44.5 gives 44.
  const Case cases[] = {{0, 0, 100}, {1, 0, 100}, {3, 0, 98}, {50, 4, 75}, {100, 9, 50}, {11, 1, 94}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Factor);
    EXPECT_EQ(ChartPngCompressionLevel(c.Factor), c.PngLevel);
    EXPECT_EQ(ChartJpegQuality(c.Factor), c.JpegQuality);
  }
}

// The zlib stream of the PNG carries the level class in its header (0: fastest, 1: fast,
// 2: default, 3: best), and pngcheck accepts the file.
TEST(ChartImage, PngFilesAreSoundAndCompressedAtTheirLevel) {
  CHART_IMAGE_REQUIRE("pngcheck");
  TSChartImageChart chart;
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::white);
  struct Case {
    int Factor, LevelBits;
  };
  for (const Case& c : {Case{0, 0}, Case{50, 1}, Case{100, 3}}) {
    SCOPED_TRACE(c.Factor);
    const QByteArray png = EncodeChartImage(picture, TSExportKind::ekPNG, c.Factor);
    const int idat = png.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    const auto flg = quint8(png[idat + 5]);
    EXPECT_EQ(quint8(png[idat + 4]) & 0x0F, 8);  // deflate
    EXPECT_EQ(flg >> 6, c.LevelBits);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    int exitCode = -1;
    const QString out = ChartImageRun(QStringLiteral("pngcheck"), {path}, &exitCode);
    EXPECT_EQ(exitCode, 0) << out.toStdString();
  }
}

// ImageMagick estimates the JPEG quality the file was written at.
TEST(ChartImage, JpegFilesCarryTheirQuality) {
  CHART_IMAGE_REQUIRE("identify");
  TSChartImageChart chart;
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    chart.Chart.Draw(painter, chart.Chart.CanvasRect);
  }
  for (const int factor : {0, 1, 3, 50, 100}) {
    SCOPED_TRACE(factor);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncodeChartImage(picture, TSExportKind::ekJPG, factor));
    file.close();
    int exitCode = -1;
    const QString quality =
        ChartImageRun(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), path}, &exitCode);
    ASSERT_EQ(exitCode, 0) << quality.toStdString();
    EXPECT_EQ(quality.trimmed().toInt(), ChartJpegQuality(factor));
  }
}

// The metafile as a reader sees it: a header that counts the bytes and records, one
// stretched bitmap whose pixels are the picture's, bottom-up, and the end record.
TEST(ChartImage, MetafilesHoldThePictureAsOneBitmap) {
  QImage picture(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) picture.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
  const QByteArray emf = WriteEmfImage(picture);
  QDataStream in(emf);
  in.setByteOrder(QDataStream::LittleEndian);
  std::vector<quint32> types;
  qint64 offset = 0;
  quint32 declaredBytes = 0, declaredRecords = 0;
  while (offset < emf.size()) {
    ASSERT_LE(offset + 8, emf.size());
    in.device()->seek(offset);
    quint32 type = 0, size = 0;
    in >> type >> size;
    ASSERT_GE(size, 8u);
    ASSERT_EQ(size % 4, 0u);
    ASSERT_LE(offset + size, emf.size());
    types.push_back(type);
    if (type == EmrHeader) {
      qint32 bounds[4];
      for (qint32& b : bounds) in >> b;
      in.skipRawData(16);
      quint32 signature = 0;
      in >> signature;
      EXPECT_EQ(signature, 0x464D4520u);
      in.skipRawData(4);
      in >> declaredBytes >> declaredRecords;
      EXPECT_EQ(bounds[2], 4);
      EXPECT_EQ(bounds[3], 2);
    }
    if (type == EmrStretchDIBits) {
      in.skipRawData(16 + 16);
      qint32 cxSrc = 0, cySrc = 0;
      quint32 offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
      in >> cxSrc >> cySrc >> offBmi >> cbBmi >> offBits >> cbBits;
      EXPECT_EQ(cxSrc, 5);
      EXPECT_EQ(cySrc, 3);
      ASSERT_LE(offBits + cbBits, size);
      EXPECT_EQ(cbBits, 5u * 3u * 4u);
      const char* bits = emf.constData() + offset + offBits;
      // Row 0 of the bitmap is the picture's last row.
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
          const auto* p = reinterpret_cast<const quint8*>(bits + ((2 - y) * 5 + x) * 4);
          EXPECT_EQ(qRgb(p[2], p[1], p[0]), picture.pixel(x, y));
        }
    }
    offset += size;
  }
  EXPECT_EQ(types, (std::vector<quint32>{EmrHeader, EmrStretchDIBits, EmrEof}));
  EXPECT_EQ(declaredBytes, quint32(emf.size()));
  EXPECT_EQ(declaredRecords, 3u);
}

// The export writes the chart at its canvas size, or stretched to the custom size of any
// shape; BMP and PNG files read back at that size, and the control leaves its export state.
TEST(ChartImage, TheExportWritesThePictureAtItsSize) {
  TSScriptedMessageUI messages;
  struct Case {
    TSExportKind Kind;
    bool Custom;
    QSize Expected;
  };
  const Case cases[] = {{TSExportKind::ekBMP, false, {300, 200}},
                        {TSExportKind::ekPNG, true, {120, 360}},
                        {TSExportKind::ekJPG, false, {300, 200}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(Ord(c.Kind)));
    TSChartImageChart chart;
    TSExportPrefs prefs;
    prefs.IMGExportFormat.CompressionFactor = 20;
    prefs.IMGExportFormat.ImageSize = QSize(120, 360);
    if (c.Custom) prefs.IMGExportFormat.Options.Include(TSExportFormatOption::efoCustomImageSize);
    QTemporaryDir dir;
    ASSERT_TRUE(ExportChartImage(chart.Chart, dir.path(), QStringLiteral("grafico"), c.Kind, prefs));
    EXPECT_FALSE(chart.Chart.States.Contains(TSTeeChartState::tcsExporting));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QImage read(dir.filePath(files.front()));
    ASSERT_FALSE(read.isNull()) << files.front().toStdString();
    EXPECT_EQ(read.size(), c.Expected);
    // The chart was drawn: the picture is not blank.
    EXPECT_NE(read.pixel(read.width() / 2, read.height() / 2), read.pixel(0, 0));
  }
  EXPECT_TRUE(messages.DialogTexts().isEmpty());
}

// A cancel pressed at any step of the export (while drawing, after it, after stretching) and
// confirmed at the next poll writes nothing:
// an earlier picture stays byte for byte, no other file appears, the progress ends and the
// control leaves its export state; the question is the only message. Refused, the export
// goes on and replaces the picture.
TEST(ChartImage, ACancelConfirmedAtAnyStepLeavesTheEarlierPicture) {
  struct Case {
    int AbortAt;
    int Answer;
    bool Written;
  };
  const Case cases[] = {{0, TSMsgAnswer::Yes, false},
                        {40, TSMsgAnswer::Yes, false},
                        {60, TSMsgAnswer::Yes, false},
                        {0, TSMsgAnswer::No, true}};
  const QByteArray earlier = "an earlier picture";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.AbortAt << " answered " << c.Answer);
    TSScriptedMessageUI messages;
    TSChartImageChart chart;
    TSExportPrefs prefs;
    prefs.IMGExportFormat.Options.Include(TSExportFormatOption::efoCustomImageSize);
    prefs.IMGExportFormat.ImageSize = QSize(150, 100);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grafico.png"));
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(earlier);
    }
    TSScriptedTaskSink sink;
    sink.AbortAt(c.AbortAt);
    messages.QueueAnswer(c.Answer);
    EXPECT_EQ(ExportChartImage(chart.Chart, dir.path(), QStringLiteral("grafico"), TSExportKind::ekPNG, prefs), c.Written);
    EXPECT_EQ(messages.DialogTexts(), QStringList{GetEventMessage(7402)});
    EXPECT_EQ(sink.Ends, 1);
    EXPECT_FALSE(chart.Chart.States.Contains(TSTeeChartState::tcsExporting));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("grafico.png")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    if (c.Written)
      EXPECT_EQ(QImage::fromData(file.readAll()).size(), QSize(150, 100));
    else
      EXPECT_EQ(file.readAll(), earlier);
  }
}

// A picture the disk cannot hold: the earlier one stays byte for byte, nothing is left
// beside it, and the message names the path.
TEST(ChartImage, AFailedWriteLeavesTheEarlierPicture) {
  TSScriptedMessageUI messages;
  TSChartImageChart chart;
  TSExportPrefs prefs;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("grafico.bmp"));
  const QByteArray earlier = "an earlier picture";
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(earlier);
  }
  bool written = true;
  {
    ulmaro::test::TSFileSizeLimit limit(64);
    written = ExportChartImage(chart.Chart, dir.path(), QStringLiteral("grafico"), TSExportKind::ekBMP, prefs);
  }
  EXPECT_FALSE(written);
  DrainDeferredMessages();
  EXPECT_EQ(messages.DialogTexts(), QStringList{GetEventMessage(9903, {path})});
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("grafico.bmp")});
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), earlier);
}

// The office draws our metafile of a chart as the chart: its rendering, brought to the
// picture's size, differs from the picture (written losslessly as a bitmap) by little on
// average and in no 10 × 10 block by much.
TEST(ChartImage, LibreOfficeDrawsTheMetafileAsThePicture) {
  CHART_IMAGE_REQUIRE("soffice");
  TSScriptedMessageUI messages;
  TSChartImageChart chart;
  TSExportPrefs prefs;
  QTemporaryDir dir;
  ASSERT_TRUE(ExportChartImage(chart.Chart, dir.path(), QStringLiteral("grafico"), TSExportKind::ekBMP, prefs));
  ASSERT_TRUE(ExportChartImage(chart.Chart, dir.path(), QStringLiteral("grafico"), TSExportKind::ekEMF, prefs));
  const QImage picture = QImage(dir.filePath(QStringLiteral("grafico.bmp"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(picture.size(), QSize(300, 200));
  const QString out = dir.filePath(QStringLiteral("office"));
  int exitCode = -1;
  const QString log = ChartImageRun(QStringLiteral("soffice"),
                                    {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("png"),
                                     QStringLiteral("--outdir"), out, dir.filePath(QStringLiteral("grafico.emf"))},
                                    &exitCode);
  ASSERT_EQ(exitCode, 0) << log.toStdString();
  QImage drawn(QDir(out).filePath(QStringLiteral("grafico.png")));
  ASSERT_FALSE(drawn.isNull()) << log.toStdString();
  // The office draws the metafile on a page of its own, at the size the metafile gives: the
  // part of the page that is not blank is the picture, 300 × 200 at 96 pixels per inch.
  drawn = drawn.convertToFormat(QImage::Format_RGB32);
  const QRgb page = drawn.pixel(0, 0);
  QRect shown;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (drawn.pixel(x, y) != page) shown |= QRect(x, y, 1, 1);
  EXPECT_NEAR(shown.width(), 300, 3) << drawn.width() << " x " << drawn.height();
  EXPECT_NEAR(shown.height(), 200, 3) << drawn.width() << " x " << drawn.height();
  drawn = drawn.copy(shown).scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Mean absolute channel difference over the whole picture and over 10 × 10 blocks.
  double total = 0, worstBlock = 0;
  for (int by = 0; by < 200; by += 10)
    for (int bx = 0; bx < 300; bx += 10) {
      double block = 0;
      for (int y = by; y < by + 10; ++y)
        for (int x = bx; x < bx + 10; ++x) {
          const QRgb a = picture.pixel(x, y), b = drawn.pixel(x, y);
          block += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
      total += block;
      worstBlock = std::max(worstBlock, block / 300);
    }
  const double mean = total / (300.0 * 200.0 * 3);
  EXPECT_LT(mean, 6.0);
  EXPECT_LT(worstBlock, 60.0);
  EXPECT_TRUE(messages.DialogTexts().isEmpty());
}

}  // namespace
}  // namespace ulmaro::test
