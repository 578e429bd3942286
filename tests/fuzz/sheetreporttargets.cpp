// Sheet reports laid out from documents: the stored report settings (head and break layers,
// per-layer flags, formats, looks) meet the sheets the stored rows rebuild, and pagination
// and drawing walk them page by page on a small page, so that few rows fill many pages.
#include "fuzz/sheetreporttargets.h"

#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>

#include <exception>

#include "formats/printprefs.h"
#include "formats/printoutdevice.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "printing/printout.h"
#include "printing/report.h"
#include "printing/sheetreportservices.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/package.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"

namespace {

// A page of 90 × 60 mm on the virtual device.
class TSFuzzSmallPage : public TSVirtualDevice {
 public:
  void GetPortraitPaperSizes(float& AWidth, float& AHeight) const override {
    AWidth = 90;
    AHeight = 60;
  }
};

// Bounds that keep one input quick: sheets looked at, pages drawn of each.
constexpr int FuzzReportSheets = 4;
constexpr int FuzzReportPages = 40;

void InstallSheetReportModel() {
  static const bool installed = [] {
    InstallKernelObjectModel();
    InstallDisplays();
    InstallSheetReportServices();
    return true;
  }();
  (void)installed;
}

}  // namespace

void PaginateReport(TSReport& AReport, const TSCustomFormFile& AFile, bool AKeepStoredMargins) {
  static TSFuzzSmallPage device;
  LinkReportToDocument(AReport, AFile);
  TSPrintAreaPrefs& prefs = AReport.AcquirePrintAreaPrefs(true);
  if (!AKeepStoredMargins) {
    // Margins of a few millimetres, whatever was stored, so that the page keeps room.
    prefs.LeftMargin = prefs.RightMargin = prefs.HeaderMargin = prefs.FooterMargin = 3;
    prefs.TopMargin = prefs.BottomMargin = 0;
  }
  device.LinkPrintAreaPrefs(&prefs);
  TSPrintout& printout = AReport.Printout();
  try {
    AReport.Prepare(device);
    // No page-count question: the fuzzer answers none.
    printout.PageCountLimit = 0;
    if (printout.Prepare()) {
      printout.BeginDoc();
      for (int page = 0; page < qMin(printout.PageCount(), FuzzReportPages); ++page) {
        QPicture picture;
        QPainter painter(&picture);
        printout.DrawPage(page, painter, nullptr, 1, 1);
      }
      printout.EndDoc();
    }
  } catch (const std::exception&) {
    // A layout that gives up (EAbort, a fit that fails) ends as the program ends it.
    if (printout.FDocCount > 0) printout.EndDoc();
  }
  AReport.Unprepare();
  device.LinkPrintAreaPrefs(nullptr);
}

int FuzzSheetReport(const uint8_t* AData, size_t ASize) {
  InstallSheetReportModel();
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("report.spkg"));
  TSTagFile701 image;
  image.DataStream().SetBytes(QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ASize)));
  if (!image.SaveToFile(path, true)) return 0;
  {
    TSPackageFile package;
    if (package.LoadFromFile(path)) {
      package.UnlockFile();
      if (package.Open()) {
        if (TSQuery* query = package.GetQuery(); query && query->Response) {
          const TSList& sheets = query->Response->ResponseSheets;
          for (int i = 0; i < qMin(sheets.Count(), FuzzReportSheets); ++i) {
            auto* sheet = static_cast<TSResponseSheet*>(sheets[i]);
            if (!sheet->Opened() && !sheet->Open()) continue;
            if (TSReport* report = SheetReportServices()->AcquireSheetReport(*sheet))
              PaginateReport(*report, package, false);
          }
        }
        package.Close();
      }
    }
  }
  DrainDeferredMessages();
  return 0;
}
