// TSPrintout, the paginated image of one report: a cover page, banner pages and content
// pages in page sets, each page recorded once as a metafile of the device it was laid out
// for and drawn on demand onto a printer, a preview or a PDF with its paper patterns.
#pragma once

#include <QPainter>

#include <memory>
#include <vector>

#include "foundation/datetime.h"
#include "foundation/types.h"
#include "formats/mergetags.h"
#include "formats/printoutdevice.h"
#include "printing/printoutseeds.h"

class TSCoverPrefs;
class TSPaperPattern;
class TSPaperPrefs;
class TSPrintAreaPrefs;
class TSReport;

class TSPrintout {
 public:
  // Page sets hold this many page columns' metafiles at most at a time; wider page sets
  // are drawn once per group of that many columns.
  static constexpr int PageSubSetSize = 20;

  explicit TSPrintout(TSReport* AReport);
  virtual ~TSPrintout();
  TSPrintout(const TSPrintout&) = delete;
  TSPrintout& operator=(const TSPrintout&) = delete;

  qint32 FBannerPageCount = 0;
  qint32 FCoverPageCount = 0;
  TDateTime FCreationDateTime = NullDateTime;
  qint32 FDocCount = 0;
  // What the outermost BeginDoc prepared, so that EndDoc releases exactly that even when
  // the cover or paper option changed in between.
  bool FDocPreparedCover = false;
  bool FDocPreparedPaper = false;
  qint32 FPageCount = 0;
  // Page columns per page set; -1 while nothing is laid out.
  qint32 FPageSetSize = -1;
  bool FPrepared = false;
  qint32 FContentHeight = 0;
  qint32 FCurrentPageIndex = -1;
  qint32 FCurrentPageSetIndex = -1;
  qint32 FCurrentPageSubSetIndex = -1;
  qint32 FMaxContentHeight = 0;
  qint32 FMaxContentWidth = 0;
  // Where page columns begin in content coordinates; FPageSetSize + 1 entries, the last
  // one the right end of the content.
  std::vector<qint32> FPageSetTabs;
  std::vector<std::unique_ptr<TSMetafile>> BannerMetafiles;
  qint8 FontSizeAdjustment = 0;
  TSMergeTagStringProvider MergeTagStringProvider;
  // Page count above which the user is asked before going on; 0 for no limit.
  qint32 PageCountLimit = 0;
  // One painter per page-set metafile while a page set is drawn.
  std::vector<std::unique_ptr<QPainter>> PageSetMetafileCanvases;
  // The pages of the current page subset, one per page column.
  std::vector<std::unique_ptr<TSMetafile>> PageSetMetafiles;
  qint32 PixelsPerInchX = 0;
  qint32 PixelsPerInchY = 0;
  TSPrintArea PrintArea;
  QString PrinterName;
  // Not owned: the device the printout is laid out for; set by the report's Prepare.
  TSPrintoutDevice* PrintoutDevice = nullptr;
  // One seed per page set, in page order.
  std::vector<std::unique_ptr<TSSheetPrintoutSeed>> PrintoutSeeds;
  qint32 PrintQuality = 0;
  // Not owned: the report that owns the printout.
  TSReport* Report = nullptr;
  // Device pixels per inch horizontally divided by 96.
  double Resolution = 1;

  virtual void EmptyScriptStack() {}
  virtual void FillScriptStack() {}
  // The page-set pages times the seeds, plus the banner pages.
  virtual int GetContentPageCount() const;
  virtual int GetPageContentWidth(int AIndex) const;
  virtual bool GetPrintBanner() const;
  virtual bool GetPrintCover() const;
  virtual bool GetPrintPaper() const;
  // Lays the content out: the page-set tabs and size, the largest content sizes and the
  // seeds; false when it cannot (the failure was already reported).
  virtual bool Paginate() = 0;
  // Draws page set FCurrentPageSetIndex, subset FCurrentPageSubSetIndex, into
  // PageSetMetafiles and sets FContentHeight.
  virtual void DrawPageSet() = 0;
  // Fills BannerMetafiles.
  virtual void DrawBannerPages() = 0;
  virtual void SetPrintBanner(bool AValue);
  virtual void SetPrintCover(bool AValue);
  virtual void SetPrintPaper(bool AValue);
  // Brackets output; nested calls answer false and prepare only the patterns that are
  // not prepared yet (the settings changed and the printout was laid out again).
  virtual bool BeginDoc();
  virtual void Clear();
  virtual bool EndDoc();
  // Prepares the cover and paper patterns the printout prints, for its device.
  void PrepareDocPatterns();

  int BannerPageCount() const { return FBannerPageCount; }
  int ContentHeight() const { return FContentHeight; }
  int ContentPageCount() const { return GetContentPageCount(); }
  int CoverPageCount() const { return FCoverPageCount; }
  int PageCount() const { return FPageCount; }
  bool IsPrepared() const { return FPrepared; }
  TSCoverPrefs& CoverPrefs() const;
  TSPaperPrefs& PaperPrefs() const;
  TSPrintAreaPrefs& PrintAreaPrefs() const;

  // Lays the content out once (asking message 7404 when an earlier layout exceeds the
  // page count limit); false when it cannot or the user does not want to go on.
  bool Prepare();
  void PreparePageSet(int APageSetIndex, int APageSubSetIndex);
  // Outputs one page (0-based): on ACanvas, or its content on APdfCanvas when given.
  // APaperPatternScale scales the paper patterns, AContentScale the content. An index
  // outside the pages draws nothing.
  void DrawPage(int APageIndex, QPainter& ACanvas, QPainter* APdfCanvas, double APaperPatternScale,
                double AContentScale);
  // The print area of the device, with top and bottom moved inside the paper patterns.
  void CalculatePrintArea();
  // Asks message AMessageId with ACount; true when the user goes on.
  bool ConfirmPageCount(int AMessageId, int ACount);

 private:
  void DrawPattern(const TSPaperPattern& APattern, QPainter& ACanvas, double APaperPatternScale);
};
