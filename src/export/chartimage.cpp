// The chart picture export and its encoders.
#include "export/chartimage.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QScopeGuard>

#include <cmath>
#include <exception>

#include "charts/teechart.h"
#include "export/emfwriter.h"
#include "export/exportfile.h"
#include "export/exporttask.h"
#include "formats/exportprefs.h"
#include "foundation/messages.h"
#include "query/task.h"

namespace {

// Runs while static objects are initialised and registers the task exporter for the four picture
// kinds. The variable exists just to trigger this.
[[maybe_unused]] const bool ChartImageExportersInstalled = [] {
  for (TSExportKind kind : {TSExportKind::ekPNG, TSExportKind::ekJPG, TSExportKind::ekEMF, TSExportKind::ekBMP})
    SetExportFunction(kind, &ExportChartImageTask);
  return true;
}();

// A negative quality or compression leaves Qt's default in place. A failed write gives an empty
// array, which ExportChartImage turns into an error.
QByteArray ChartImageWrite(const QImage& AImage, const char* AFormat, int AQuality, int ACompression) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, AFormat);
  if (AQuality >= 0) writer.setQuality(AQuality);
  if (ACompression >= 0) writer.setCompression(ACompression);
  if (!writer.write(AImage)) return {};
  return bytes;
}

}  // namespace

// Factor 1 gives level 0, 55 gives 5 and 100 gives 9; factors outside the scale are held to 0 and
// 9.
int ChartPngCompressionLevel(int ACompressionFactor) { return qBound(0, (ACompressionFactor - 1) / 10, 9); }

// Factor 25 gives 37.5, rounded to 38, so quality 88; factor 75 gives 12.5, rounded to 12, so 62.
int ChartJpegQuality(int ACompressionFactor) {
  // std::nearbyint rounds halves to even in the default rounding mode.
  return qBound(0, int(std::nearbyint((100 - ACompressionFactor) / 100.0 * 50)) + 50, 100);
}

QByteArray EncodeChartImage(const QImage& AImage, TSExportKind AKind, int ACompressionFactor) {
  switch (AKind) {
    case TSExportKind::ekPNG: {
      // Qt's PNG writer takes a compression of 0 to 100 and uses level = compression × 9 /
      // 91: the smallest compression that gives the level.
      const int level = ChartPngCompressionLevel(ACompressionFactor);
      // The added 8 rounds the division up. Level 5 gives 463 / 9 = 51, which Qt turns back into
      // 5, while 50 would give 4.
      return ChartImageWrite(AImage, "png", -1, (level * 91 + 8) / 9);
    }
    case TSExportKind::ekJPG: return ChartImageWrite(AImage, "jpeg", ChartJpegQuality(ACompressionFactor), -1);
    case TSExportKind::ekEMF: return WriteEmfImage(AImage);
    case TSExportKind::ekBMP: return ChartImageWrite(AImage, "bmp", -1, -1);
    default: return {};
  }
}

bool ExportChartImage(TSTeeChart& ATeeChart, const QString& AFolder, const QString& AFileName, TSExportKind AKind,
                      TSExportPrefs& APrefs) {
  try {
    BeginTaskProgress(0, 100, 6574, 0);
    // Ends the progress on every way out of the block, including an exception.
    const auto endProgress = qScopeGuard([] { EndTaskProgress(); });
    const QRect canvas = ATeeChart.CanvasRect;
    // The picture reaches from the origin to the canvas's far corner, because the chart draws at
    // its own coordinates: x 10 and width 300 need 310 pixels. The minimum of 1 avoids a null
    // image.
    QImage picture(QSize(qMax(canvas.x() + canvas.width(), 1), qMax(canvas.y() + canvas.height(), 1)),
                   QImage::Format_RGB32);
    // A new QImage has undefined contents, so whatever the chart leaves unpainted needs a colour.
    picture.fill(Qt::white);
    {
      // The state is set just for the drawing and removed even if Draw throws. The inner block
      // also ends the painter before the picture is replaced by a scaled one.
      ATeeChart.States.Include(TSTeeChartState::tcsExporting);
      const auto notExporting = qScopeGuard([&ATeeChart] { ATeeChart.States.Exclude(TSTeeChartState::tcsExporting); });
      QPainter painter(&picture);
      ATeeChart.Draw(painter, canvas);
    }
    SetTaskProgress(40);
    const TSIMGExportFormat& format = APrefs.IMGExportFormat;
    if (format.Options.Contains(TSExportFormatOption::efoCustomImageSize) && !format.ImageSize.isEmpty()) {
      // Stretched to exactly the size asked for, whatever its shape.
      picture = picture.scaled(format.ImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      SetTaskProgress(60);
    }
    const QByteArray stream = EncodeChartImage(picture, AKind, format.CompressionFactor);
    // Thrown so that an encoding failure is reported by the same handler as other exceptions.
    if (stream.isEmpty()) throw std::runtime_error("the picture could not be encoded");
    SetTaskProgress(80);
    return WriteExportFile(stream, AFolder, AFileName, APrefs.Password, AKind, APrefs);
  } catch (const std::exception& e) {
    NotifyException(e);
    return false;
  }
}

bool ExportChartImageTask(TSTaskInputs& AInputs, TSExportKind AKind, TSExportPrefs& APrefs) {
  // Without a chart control the export fails without a message.
  if (!AInputs.TeeChart) return false;
  return ExportChartImage(*AInputs.TeeChart, AInputs.ExportFolderPath, AInputs.ExportFileName, AKind, APrefs);
}
