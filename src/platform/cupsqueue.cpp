// The queue's attributes and job submission through libcups (Qt's public printing API has
// neither bins nor qualities on Linux, and its CUPS engine sends neither with a job).
#include "platform/cupsqueue.h"

#include <cups/cups.h>

#include <QSet>
#include <QStringList>

#include <cmath>
#include <memory>

namespace {

struct TSCupsDestFree {
  void operator()(cups_dest_t* ADest) const { cupsFreeDests(1, ADest); }
};
struct TSCupsDestInfoFree {
  void operator()(cups_dinfo_t* AInfo) const { cupsFreeDestInfo(AInfo); }
};
using TSCupsDestPtr = std::unique_ptr<cups_dest_t, TSCupsDestFree>;
using TSCupsDestInfoPtr = std::unique_ptr<cups_dinfo_t, TSCupsDestInfoFree>;

QString CupsDestOption(const cups_dest_t* ADest, const char* AName) {
  return QString::fromUtf8(cupsGetOption(AName, ADest->num_options, ADest->options));
}

// Sources the bin table lacks, and sources whose number an earlier one took, count on
// from here in the queue's order.
constexpr int FirstQueueBinNumber = 256;

void ReadCupsBins(cups_dest_t* ADest, cups_dinfo_t* AInfo, TSPrinterDescription& ADescription) {
  ADescription.Bins.clear();
  ipp_attribute_t* supported = cupsFindDestSupported(CUPS_HTTP_DEFAULT, ADest, AInfo, "media-source");
  int next = FirstQueueBinNumber;
  QSet<int> taken;
  for (int i = 0; supported && i < ippGetCount(supported); ++i) {
    const char* keyword = ippGetString(supported, i, nullptr);
    if (!keyword) continue;
    int id = WindowsBinOfMediaSource(QString::fromUtf8(keyword));
    if (id == 0 || taken.contains(id)) id = next++;
    taken.insert(id);
    const char* name = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, ADest, AInfo, "media-source", keyword);
    ADescription.Bins.append({id, QString::fromUtf8(name ? name : keyword), QString::fromUtf8(keyword)});
  }
  // The queue's default source when it names one, else automatic selection when the
  // queue offers it, else its first source.
  QString defaultKeyword = QStringLiteral("auto");
  if (ipp_attribute_t* def = cupsFindDestDefault(CUPS_HTTP_DEFAULT, ADest, AInfo, "media-source"))
    defaultKeyword = QString::fromUtf8(ippGetString(def, 0, nullptr));
  ADescription.DefaultBin = ADescription.Bins.isEmpty() ? 7 : ADescription.Bins.constFirst().Id;
  for (const TSPrinterBin& bin : ADescription.Bins)
    if (bin.Keyword == defaultKeyword) ADescription.DefaultBin = bin.Id;
}

TSPrinterQuality CupsResolutionAt(ipp_attribute_t* AAttribute, int AIndex) {
  ipp_res_t units = IPP_RES_PER_INCH;
  int y = 0;
  const int x = ippGetResolution(AAttribute, AIndex, &y, &units);
  if (units == IPP_RES_PER_CM) return {qint32(std::lround(x * 2.54)), qint32(std::lround(y * 2.54))};
  return {x, y};
}

void ReadCupsQualities(cups_dest_t* ADest, cups_dinfo_t* AInfo, TSPrinterDescription& ADescription) {
  ADescription.Resolutions.clear();
  ADescription.QualityLevels.clear();
  if (ipp_attribute_t* res = cupsFindDestSupported(CUPS_HTTP_DEFAULT, ADest, AInfo, "printer-resolution"))
    for (int i = 0; i < ippGetCount(res); ++i) ADescription.Resolutions.append(CupsResolutionAt(res, i));
  if (ipp_attribute_t* levels = cupsFindDestSupported(CUPS_HTTP_DEFAULT, ADest, AInfo, "print-quality"))
    for (int i = 0; i < ippGetCount(levels); ++i) ADescription.QualityLevels.append(ippGetInteger(levels, i));
  // The default as a device mode holds it: a resolution when the queue offers resolutions,
  // else a quality level.
  if (!ADescription.Resolutions.isEmpty()) {
    TSPrinterQuality quality = ADescription.Resolutions.constFirst();
    if (ipp_attribute_t* def = cupsFindDestDefault(CUPS_HTTP_DEFAULT, ADest, AInfo, "printer-resolution"))
      quality = CupsResolutionAt(def, 0);
    ADescription.DefaultPrintQuality = qint16(quality.resx);
    ADescription.DefaultYResolution = qint16(quality.resY);
    return;
  }
  int level = 3;
  if (ipp_attribute_t* def = cupsFindDestDefault(CUPS_HTTP_DEFAULT, ADest, AInfo, "print-quality"))
    level = LevelOfIppQuality(ippGetInteger(def, 0));
  ADescription.DefaultPrintQuality = qint16(-level);
  ADescription.DefaultYResolution = 0;
}

void ReadCupsMediaNames(cups_dest_t* ADest, cups_dinfo_t* AInfo, TSPrinterDescription& ADescription) {
  for (TSPrinterPaper& paper : ADescription.Papers) {
    cups_size_t size{};
    // Sizes in hundredths of a millimetre.
    if (cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, ADest, AInfo, int(std::lround(paper.Width * 100)),
                               int(std::lround(paper.Height * 100)), CUPS_MEDIA_FLAGS_DEFAULT, &size))
      paper.Media = QString::fromUtf8(size.media);
  }
}

// Why the queue takes no jobs, as the server says: its state message (the reason given to
// cupsreject -r or cupsdisable -r, or the driver's), else its state reasons other than
// "none"; empty when it gives none. The destination list does not carry the message, so
// the printer is asked for it.
QString CupsStateMessage(const QByteArray& APrinterName) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   APrinterName.constData());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const requested[] = {"printer-state-message", "printer-state-reasons"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, requested);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");  // frees the request
  if (!response) return {};
  QString result;
  if (ipp_attribute_t* message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
    result = QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed();
  if (result.isEmpty())
    if (ipp_attribute_t* reasons = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
      QStringList keywords;
      for (int i = 0; i < ippGetCount(reasons); ++i) {
        const QString keyword = QString::fromUtf8(ippGetString(reasons, i, nullptr));
        if (!keyword.isEmpty() && keyword != QLatin1String("none")) keywords.append(keyword);
      }
      result = keywords.join(QStringLiteral(", "));
    }
  ippDelete(response);
  return result;
}

}  // namespace

void DescribeCupsQueue(const QString& APrinterName, TSPrinterDescription& ADescription) {
  const QByteArray name = APrinterName.toUtf8();
  TSCupsDestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
  if (!dest) return;
  ADescription.DriverName = CupsDestOption(dest.get(), "printer-make-and-model");
  ADescription.PortName = CupsDestOption(dest.get(), "device-uri");
  ADescription.Comment = CupsDestOption(dest.get(), "printer-info");
  // A queue that rejects jobs (cupsreject) may still be idle, which is all Qt reports.
  if (CupsDestOption(dest.get(), "printer-is-accepting-jobs") == QLatin1String("false")) ADescription.CanPrint = false;
  ADescription.StateMessage = CupsStateMessage(name);
  TSCupsDestInfoPtr info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
  if (!info) return;
  ReadCupsBins(dest.get(), info.get(), ADescription);
  ReadCupsQualities(dest.get(), info.get(), ADescription);
  ReadCupsMediaNames(dest.get(), info.get(), ADescription);
}

bool SubmitPdfJob(const QString& APrinterName, const QString& APdfPath, const QString& ATitle,
                  const TSCupsOptions& AOptions, int* AJobId, QString* AError) {
  cups_option_t* options = nullptr;
  int count = 0;
  for (const auto& [optionName, value] : AOptions)
    count = cupsAddOption(optionName.constData(), value.constData(), count, &options);
  const QByteArray printer = APrinterName.toUtf8();
  const QByteArray path = APdfPath.toLocal8Bit();
  const QByteArray title = ATitle.toUtf8();
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.constData(), path.constData(), title.constData(),
                                 count, options);
  cupsFreeOptions(count, options);
  if (AJobId) *AJobId = job;
  if (job > 0) return true;
  if (AError) *AError = QString::fromUtf8(cupsLastErrorString());
  return false;
}
