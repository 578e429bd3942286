// Fuzz target of stored charts: the bytes are taken as the plain image of a package
// document, packed into a temporary file and loaded; once the package opened, every
// response sheet with a chart is charted by the steps a sheet view runs (displays linked,
// levels on their first rows, the series built, the control prepared for the bottom level)
// and drawn on a small image, so that stored limits, styles and options that hang or crash
// the layout or the painting are found.
#include "fuzz/chartdocumenttargets.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "charts/chart.h"
#include "charts/teechart.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "fuzz/chartservicesguard.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/package.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/responsesheet.h"

namespace {

void InstallChartDocumentModel() {
  static const bool installed = [] {
    InstallKernelObjectModel();
    InstallDisplays();
    return true;
  }();
  (void)installed;
}

}  // namespace

void ChartSheetChart(TSResponseSheet& ASheet, const std::function<void(TSTeeChart&)>& AUse) {
  auto* chart = static_cast<TSChart*>(ASheet.Chart.get());
  if (!chart) return;
  if (!ASheet.Opened() && !ASheet.Open()) return;
  ASheet.AcquireSheetLook(true);
  ASheet.LinkDisplays();
  ASheet.RefreshLevels(true);
  chart->AcquireChartFormat(true);
  chart->AcquireChartLayout(true)->InitChartLayoutBuffers(int(ASheet.Layers.size()));
  TSChartLook* look = chart->AcquireChartLook(true);
  // A look without colours of its own takes the program's palette from the user's styles,
  // which the target has none of.
  if (look->ChartStyle.ColorPalette.Colors.isEmpty())
    look->ChartStyle.ColorPalette.Colors = {0xC47244, 0x317DED, 0xA5A5A5, 0x00C0FF};
  TSTeeChart control;
  chart->InitTeeChart(control, chart->ChartLayout.get(), look);
  chart->Close();
  chart->ChartLayout->InitAxesLabels();
  control.Clear();
  chart->Open();
  chart->UpdateChartSerieses(control);
  control.CanvasRect = QRect(0, 0, 240, 160);
  control.BeginUpdate();
  chart->PrepareTeeChart(control, ASheet.BottomLevel);
  control.EndUpdate();
  AUse(control);
  chart->Close();
}

void DrawSheetChart(TSResponseSheet& ASheet) {
  ChartSheetChart(ASheet, [](TSTeeChart& AControl) {
    QImage image(AControl.CanvasRect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    AControl.Draw(painter, image.rect());
  });
}

int FuzzChartDocument(const uint8_t* AData, size_t ASize) {
  InstallChartDocumentModel();
  const TSChartServicesWhileReading charts;
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("chart.spkg"));
  TSTagFile701 image;
  image.DataStream().SetBytes(QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ASize)));
  if (image.SaveToFile(path, true)) {
    TSPackageFile package;
    if (package.LoadFromFile(path)) {
      package.UnlockFile();
      if (package.Open()) {
        if (TSQuery* query = package.GetQuery(); query && query->Response)
          for (TSObject* object : query->Response->ResponseSheets)
            if (auto* sheet = dynamic_cast<TSResponseSheet*>(object)) DrawSheetChart(*sheet);
        package.Close();
      }
    }
  }
  DrainDeferredMessages();
  return 0;
}
