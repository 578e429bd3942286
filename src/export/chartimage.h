// Chart pictures: the chart control drawn once at its size (or stretched to the prefs'
// image size) and written as PNG, JPEG, enhanced metafile or bitmap.
#pragma once

#include <QByteArray>
#include <QString>

#include "formats/formattypes.h"

class QImage;
class TSExportPrefs;
class TSTeeChart;
struct TSTaskInputs;

// The encoder settings from the image format's compression factor: the PNG compression
// level ((factor - 1) div 10, truncated) and the JPEG quality (round-half-even of
// (100 - factor) / 2, plus 50).
int ChartPngCompressionLevel(int ACompressionFactor);
int ChartJpegQuality(int ACompressionFactor);

// The picture encoded as the kind; an empty array when it cannot be.
QByteArray EncodeChartImage(const QImage& AImage, TSExportKind AKind, int ACompressionFactor);

// Draws the chart into a picture, encodes it and hands it to the export file writer; true
// when the file was written. A failure is reported (silently for the user's cancel).
bool ExportChartImage(TSTeeChart& ATeeChart, const QString& AFolder, const QString& AFileName, TSExportKind AKind,
                      TSExportPrefs& APrefs);

// The exporter of the image kinds: the chart control the task's inputs name.
bool ExportChartImageTask(TSTaskInputs& AInputs, TSExportKind AKind, TSExportPrefs& APrefs);
