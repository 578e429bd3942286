// TSPrintout: page arithmetic, preparation, the document bracket and page output.
#include "printing/printout.h"

#include <QDateTime>
#include <QScopeGuard>

#include <cmath>
#include <limits>
#include <utility>

#include "formats/optionprefs.h"
#include "formats/paperprefs.h"
#include "formats/printoutprefs.h"
#include "formats/userprefs.h"
#include "foundation/floatformat.h"
#include "foundation/messages.h"
#include "foundation/perioddate.h"
#include "foundation/printoutabort.h"
#include "foundation/product.h"
#include "foundation/textmeasure.h"
#include "printing/report.h"

namespace {

// Turns a laid-out report into numbered pages and draws one of them on request. Prepare paginates,
// counts the cover, banner and content pages and creates a limited group of metafiles; DrawPage
// finds which of the three groups, in that order, an index falls into, and has a page set recorded
// when one of its pages is first needed. BeginDoc and EndDoc bracket the output and keep the cover
// and paper patterns prepared in between. CalculatePrintArea must come before the drawing, because
// page positions and centring are worked out from PrintArea.
int RoundPrintoutOffset(double AValue) { return int(std::nearbyint(AValue)); }

// Replays a metafile at AOrigin in the painter's own pixels: pages are recorded in device
// pixels.
void ReplayPrintoutMetafile(QPainter& APainter, const QPointF& AOrigin, const TSMetafile& AMetafile) {
  // Without the save and restore, the translation would add up from one replay to the next on the
  // same painter.
  APainter.save();
  APainter.translate(AOrigin);
  AMetafile.Play(APainter);
  APainter.restore();
}

// Replays a metafile whose origin is the top left of a ASourceSize area stretched into
// ATarget.
void StretchMetafile(QPainter& APainter, const TSMetafile& AMetafile, const QSize& ASourceSize, const QRect& ATarget) {
  // An empty source has nothing to stretch and would make the scale below divide by zero.
  if (ASourceSize.width() <= 0 || ASourceSize.height() <= 0) return;
  APainter.save();
  // Translating before scaling keeps the target's corner unscaled: with a source 1000 wide and a
  // target 500 wide at x 100, source x 200 lands at 100 + 200 * 0.5 = 200.
  APainter.translate(ATarget.topLeft());
  APainter.scale(double(ATarget.width()) / ASourceSize.width(), double(ATarget.height()) / ASourceSize.height());
  ReplayPrintoutMetafile(APainter, QPointF(0, 0), AMetafile);
  APainter.restore();
}

// The date and time fields of a printout: the moment its pages were laid out.
void SetCreationTagStrings(TSMergeTagStringProvider& AProvider, TDateTime ACreation) {
  const TFormatSettings settings = AProvider.FormatSettings();
  AProvider.TagString(TSMergeTagKind::mtkDate) =
      FormatPeriodDate(settings.ShortDateFormat, ACreation, TSPeriodScale::psDay, 1, 1, settings);
  AProvider.TagString(TSMergeTagKind::mtkTime) =
      FormatPeriodDate(settings.ShortTimeFormat, ACreation, TSPeriodScale::psDay, 1, 1, settings);
}

}  // namespace

TSPrintout::TSPrintout(TSReport* AReport) : Report(AReport) {}

// Members are destroyed in reverse order of declaration, which would destroy PageSetMetafiles
// before the canvases, hence the explicit clear.
TSPrintout::~TSPrintout() {
  // Painters end before the metafiles they draw into.
  PageSetMetafileCanvases.clear();
}

// Despite the const, this may create the prefs in the report, filled with the defaults of its
// kind; the two accessors below do the same.
TSCoverPrefs& TSPrintout::CoverPrefs() const { return Report->AcquireCoverPrefs(true); }
TSPaperPrefs& TSPrintout::PaperPrefs() const { return Report->AcquirePaperPrefs(true); }
TSPrintAreaPrefs& TSPrintout::PrintAreaPrefs() const { return Report->AcquirePrintAreaPrefs(true); }

int TSPrintout::GetContentPageCount() const {
  // Before a layout FPageSetSize is -1, which qMax turns into no pages. With 3 columns, 4 seeds
  // and 2 banner pages the result is 14; the cover is not counted here.
  return qMax(FPageSetSize, 0) * int(PrintoutSeeds.size()) + FBannerPageCount;
}

int TSPrintout::GetPageContentWidth(int AIndex) const {
  Q_ASSERT(AIndex >= 0 && std::size_t(AIndex) + 1 < FPageSetTabs.size());  // a page column of the layout
  // Tabs of 0, 500 and 900 describe two columns, and column 1 is 900 - 500 = 400 wide. This is why
  // the list has one entry more than there are columns.
  return FPageSetTabs[std::size_t(AIndex) + 1] - FPageSetTabs[std::size_t(AIndex)];
}

bool TSPrintout::GetPrintBanner() const {
  // The report must be able to print a banner and the option must be set; the cover and paper
  // getters combine the same two conditions.
  return Report->CanPrintBanner() &&
         Report->AcquirePrintoutPrefs(true).Options.Contains(TSPrintoutPrefsOption::ppoPrintBanner);
}

bool TSPrintout::GetPrintCover() const {
  return Report->CanPrintCover() &&
         Report->AcquirePrintoutPrefs(true).Options.Contains(TSPrintoutPrefsOption::ppoPrintCover);
}

bool TSPrintout::GetPrintPaper() const {
  return Report->CanPrintPaper() &&
         Report->AcquirePrintoutPrefs(true).Options.Contains(TSPrintoutPrefsOption::ppoPrintPaper);
}

void TSPrintout::SetPrintBanner(bool AValue) {
  // The option is stored in the report's prefs, so GetPrintBanner still answers false afterwards
  // if the report cannot print a banner.
  SetPrintoutPrefsOption(Report->AcquirePrintoutPrefs(true).Options, TSPrintoutPrefsOption::ppoPrintBanner, AValue);
}

void TSPrintout::SetPrintCover(bool AValue) {
  SetPrintoutPrefsOption(Report->AcquirePrintoutPrefs(true).Options, TSPrintoutPrefsOption::ppoPrintCover, AValue);
}

void TSPrintout::SetPrintPaper(bool AValue) {
  SetPrintoutPrefsOption(Report->AcquirePrintoutPrefs(true).Options, TSPrintoutPrefsOption::ppoPrintPaper, AValue);
}

bool TSPrintout::BeginDoc() {
  // The count is tested before it is raised, so the outermost call sees 0 and goes on to the full
  // preparation.
  if (FDocCount++ > 0) {
    // A document within another (printed from the preview) may follow settings changed
    // and laid out since the outer one began: it prints the patterns they ask for now.
    PrepareDocPatterns();
    return false;
  }
  FillScriptStack();
  PrepareDocPatterns();
  return true;
}

void TSPrintout::PrepareDocPatterns() {
  const bool printCover = GetPrintCover();
  const bool printPaper = GetPrintPaper();
  if (!printCover && !printPaper) return;
  // The tag texts are refreshed before any pattern is prepared, because Prepare reads them from
  // the provider.
  Report->InitMergeTagStringProvider(MergeTagStringProvider);
  MergeTagStringProvider.SetPageTagString(TSMergeTagKind::mtkPageCount, FPageCount);
  // A prepared pattern stays as it is.
  if (printCover) {
    // Set before the preparation starts, so that EndDoc also releases a cover of which just some
    // patterns were prepared.
    FDocPreparedCover = true;
    TSCoverStyle& style = CoverPrefs().GetCoverStyle();
    style.HeaderPattern.Prepare(*PrintoutDevice, MergeTagStringProvider);
    style.FooterPattern.Prepare(*PrintoutDevice, MergeTagStringProvider);
    // The body comes last because it is fitted between the header's bottom and the footer's top,
    // which must be known by then.
    style.BodyPattern.Prepare(*PrintoutDevice, MergeTagStringProvider, style.HeaderPattern.PrintArea.Bottom,
                              style.FooterPattern.PrintArea.Top);
  }
  if (printPaper) {
    FDocPreparedPaper = true;
    TSPaperStyle& style = PaperPrefs().GetPaperStyle();
    style.HeaderPattern.Prepare(*PrintoutDevice, MergeTagStringProvider);
    style.FooterPattern.Prepare(*PrintoutDevice, MergeTagStringProvider);
  }
}

bool TSPrintout::EndDoc() {
  // An inner call lowers the count, say from 2 to 1, and leaves the patterns to the outer
  // document. At 0 the count is not lowered further, so it cannot become negative.
  if (FDocCount > 0 && --FDocCount > 0) return false;
  // Reading and clearing the flag in one step keeps a later EndDoc from releasing the same
  // patterns again.
  if (std::exchange(FDocPreparedCover, false)) {
    TSCoverStyle& style = CoverPrefs().GetCoverStyle();
    style.HeaderPattern.Unprepare();
    style.BodyPattern.Unprepare();
    style.FooterPattern.Unprepare();
  }
  if (std::exchange(FDocPreparedPaper, false)) {
    TSPaperStyle& style = PaperPrefs().GetPaperStyle();
    style.HeaderPattern.Unprepare();
    style.FooterPattern.Unprepare();
  }
  EmptyScriptStack();
  return true;
}

// Drops the layout but leaves FDocCount and the prepared flags alone, so the printout can be laid
// out again inside an open document bracket.
void TSPrintout::Clear() {
  FBannerPageCount = FCoverPageCount = FMaxContentHeight = FMaxContentWidth = FPageCount = 0;
  // With -1 as the current set, the next PreparePageSet for a real page finds no match and draws.
  FCurrentPageIndex = FCurrentPageSetIndex = FCurrentPageSubSetIndex = -1;
  FPageSetSize = -1;
  FPrepared = false;
  BannerMetafiles.clear();
  // The painters go before the metafiles they draw into, as in the destructor.
  PageSetMetafileCanvases.clear();
  PageSetMetafiles.clear();
  PrintoutSeeds.clear();
  FPageSetTabs.clear();
}

void TSPrintout::CalculatePrintArea() {
  PrintoutDevice->CalculatePrintArea();
  const TSPrintArea& deviceArea = PrintoutDevice->PrintArea();
  PrintArea.Left = deviceArea.Left;
  PrintArea.Right = deviceArea.Right;
  PrintArea.Width = deviceArea.Width;
  if (GetPrintPaper()) {
    Report->InitMergeTagStringProvider(MergeTagStringProvider);
    const TSPrintAreaPrefs& prefs = PrintAreaPrefs();
    TSPaperStyle& style = PaperPrefs().GetPaperStyle();
    {
      // The patterns are prepared here just to measure them; the guard releases the header when
      // the block ends, even if preparing it throws.
      const auto unprepare = qScopeGuard([&] { style.HeaderPattern.Unprepare(); });
      style.HeaderPattern.Prepare(*PrintoutDevice, MergeTagStringProvider);
      // A header ending at 300 with a margin of 25.4 mm at 600 pixels per inch puts the content
      // top at 900. PixelsPerInchY must already hold the value of the current device.
      PrintArea.Top = style.HeaderPattern.PrintArea.Bottom + MillimetersToPixels(prefs.TopMargin, PixelsPerInchY);
    }
    {
      const auto unprepare = qScopeGuard([&] { style.FooterPattern.Unprepare(); });
      style.FooterPattern.Prepare(*PrintoutDevice, MergeTagStringProvider);
      PrintArea.Bottom = style.FooterPattern.PrintArea.Top - MillimetersToPixels(prefs.BottomMargin, PixelsPerInchY);
    }
  } else {
    PrintArea.Top = deviceArea.Top;
    PrintArea.Bottom = deviceArea.Bottom;
  }
  // Top and Bottom both belong to the area, hence the 1: from 100 to 199 the height is 100.
  PrintArea.Height = PrintArea.Bottom - PrintArea.Top + 1;
}

bool TSPrintout::Prepare() {
  if (FPrepared) {
    // The document's texts were set again since the layout (a print from the preview links
    // the report anew): the pages keep the date and time they were laid out with.
    SetCreationTagStrings(MergeTagStringProvider, FCreationDateTime);
    // A limit below 1 means no question. Otherwise the existing pages, without the cover, are
    // compared with the limit and nothing is laid out again.
    if (PageCountLimit < 1) return true;
    const int count = GetContentPageCount();
    return count <= PageCountLimit || ConfirmPageCount(7404, count);
  }
  FillScriptStack();
  const auto empty = qScopeGuard([this] { EmptyScriptStack(); });
  // Taken once before paginating, so the date and time fields of all pages show the same moment.
  FCreationDateTime = FromQDateTime(QDateTime::currentDateTime());
  SetCreationTagStrings(MergeTagStringProvider, FCreationDateTime);
  bool paginated = false;
  {
    const TSPaginationScope pagination;
    paginated = Paginate();
  }
  if (!paginated) {
    // For a prepared report this calls back into Clear, which removes whatever seeds and tabs the
    // failed pagination left.
    Report->Unprepare();
    return false;
  }
  if (GetPrintBanner()) DrawBannerPages();
  // Must be set before the total below, since GetContentPageCount adds it: 3 columns, 4 seeds, 2
  // banner pages and a cover give 14 + 1 = 15.
  FBannerPageCount = int(BannerMetafiles.size());
  FCoverPageCount = GetPrintCover() ? 1 : 0;
  FPageCount = GetContentPageCount() + FCoverPageCount;
  PageSetMetafileCanvases.clear();
  PageSetMetafiles.clear();
  // The smaller of the two sizes: 7 columns need 7 metafiles, 45 need 20. They are reused for one
  // subset after another.
  const int metafileCount = qMin(FPageSetSize - 1, PageSubSetSize - 1) + 1;
  for (int i = 0; i < metafileCount; ++i) PageSetMetafiles.push_back(PrintoutDevice->CreateMetafile());
  FPrepared = true;
  return true;
}

bool TSPrintout::ConfirmPageCount(int AMessageId, int ACount) {
  const int answer = ShowEventMessage(AMessageId, {FormatFloat(u"#,##0", ACount, UserFormatSettings())});
  // The sign of the answer carries the tick and its absolute value the button, so ticking the box
  // while declining still switches the check off.
  if (answer < 0) {  // "Non chiedere più" ticked
    PageCountLimit = 0;
    if (TSUserPrefs* prefs = UserPrefs())
      prefs->GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoCheckPrintoutPageCountLimit);
  }
  if (std::abs(answer) != TSMsgAnswer::Yes) return false;
  // Going on raises the limit fourfold, so after 500 the next question comes above 2000. The
  // product is formed in 64 bits and capped at the largest qint32; a limit of 0 stays 0.
  PageCountLimit = int(qMin(qint64(PageCountLimit) * 4, qint64(std::numeric_limits<qint32>::max())));
  return true;
}

void TSPrintout::PreparePageSet(int APageSetIndex, int APageSubSetIndex) {
  // Pages of the same subset share one recording, so drawing them one after another records the
  // subset once.
  if (APageSetIndex == FCurrentPageSetIndex && APageSubSetIndex == FCurrentPageSubSetIndex) return;
  // Both indexes are stored before DrawPageSet, which takes the set to draw from them.
  FCurrentPageSetIndex = APageSetIndex;
  FCurrentPageSubSetIndex = APageSubSetIndex;
  DrawPageSet();
}

void TSPrintout::DrawPattern(const TSPaperPattern& APattern, QPainter& ACanvas, double APaperPatternScale) {
  if (APaperPatternScale == 1) {
    APattern.Draw(ACanvas, MergeTagStringProvider);
    return;
  }
  const TSPrintArea& area = APattern.PrintArea;
  const std::unique_ptr<TSMetafile> metafile = PrintoutDevice->CreateMetafile();
  {
    const std::unique_ptr<QPainter> canvas = PrintoutDevice->CreateMetafileCanvas(*metafile);
    // Moves the pattern's top left to the origin, where StretchMetafile expects it.
    canvas->translate(-area.Left, -area.Top);
    APattern.Draw(*canvas, MergeTagStringProvider);
  }
  const QRect target(area.Left + PrintoutDevice->GetHorizontalMargin(), area.Top + PrintoutDevice->GetVerticalMargin(),
                     area.Right - area.Left, area.Bottom - area.Top);
  StretchMetafile(ACanvas, *metafile, QSize(area.Right - area.Left, area.Bottom - area.Top),
                  ScaleRect(target, APaperPatternScale, APaperPatternScale));
}

void TSPrintout::DrawPage(int APageIndex, QPainter& ACanvas, QPainter* APdfCanvas, double APaperPatternScale,
                          double AContentScale) {
  if (APageIndex < 0 || APageIndex >= FPageCount) return;
  FCurrentPageIndex = APageIndex;
  // Page numbers start at 1 and must be set before the patterns are drawn, since these take their
  // texts from the provider.
  MergeTagStringProvider.SetPageTagString(TSMergeTagKind::mtkPageNumber, APageIndex + 1);
  // The cover, when there is one, is page 0 and consists of its own three patterns, without paper
  // patterns or content.
  if (APageIndex < FCoverPageCount) {
    const TSCoverStyle& style = CoverPrefs().GetCoverStyle();
    DrawPattern(style.HeaderPattern, ACanvas, APaperPatternScale);
    DrawPattern(style.BodyPattern, ACanvas, APaperPatternScale);
    DrawPattern(style.FooterPattern, ACanvas, APaperPatternScale);
    return;
  }
  if (GetPrintPaper()) {
    const TSPaperStyle& style = PaperPrefs().GetPaperStyle();
    DrawPattern(style.HeaderPattern, ACanvas, APaperPatternScale);
    DrawPattern(style.FooterPattern, ACanvas, APaperPatternScale);
  }
  int x = PrintArea.Left;
  int y = PrintArea.Top;
  const TSMetafile* metafile = nullptr;
  // Banner pages follow the cover and are placed at the print area's corner; the centring options
  // apply to content pages.
  if (APageIndex < FCoverPageCount + FBannerPageCount) {
    metafile = BannerMetafiles[std::size_t(APageIndex - FCoverPageCount)].get();
  } else {
    // With a cover, 2 banner pages and 45 columns, index 70 gives q = 67 and column 22: page set
    // 1, subset 1, metafile 2.
    const int q = APageIndex - FCoverPageCount - FBannerPageCount;
    const int column = q % FPageSetSize;
    // Must run before the metafile is fetched and before FContentHeight is read below, as drawing
    // the set fills both.
    PreparePageSet(q / FPageSetSize, column / PageSubSetSize);
    metafile = PageSetMetafiles[std::size_t(column % PageSubSetSize)].get();
    const TSPrintAreaPrefsOptions& options = PrintAreaPrefs().Options;
    if (options.Contains(TSPrintAreaPrefsOption::ppoCenterHorizontally)) {
      // Centring by page uses this column's own width; otherwise the widest content is used, so
      // that the pages share one left edge.
      const int w = options.Contains(TSPrintAreaPrefsOption::ppoCenterPageHorizontally) ? GetPageContentWidth(column)
                                                                                        : FMaxContentWidth;
      // In an area 1000 wide, content 700 wide moves right by 150. Under the default rounding mode
      // halves go to the even number, so 150.5 also gives 150.
      x += RoundPrintoutOffset((PrintArea.Width - w) / 2.0);
    }
    if (options.Contains(TSPrintAreaPrefsOption::ppoCenterVertically)) {
      const int h = options.Contains(TSPrintAreaPrefsOption::ppoCenterPageVertically) ? FContentHeight
                                                                                      : FMaxContentHeight;
      y += RoundPrintoutOffset((PrintArea.Height - h) / 2.0);
    }
  }
  if (APdfCanvas) {
    // The paper patterns went to ACanvas above; the content goes to the PDF painter, with the
    // scale applied to its position.
    ReplayPrintoutMetafile(*APdfCanvas, QPointF(x * AContentScale, y * AContentScale), *metafile);
  } else if (AContentScale != 1) {
    const QRect target(x + PrintoutDevice->GetHorizontalMargin(), y + PrintoutDevice->GetVerticalMargin(),
                       PrintArea.Width, PrintArea.Height);
    // The source is the whole print area, not the content's size, so the content is not stretched
    // to fill the page.
    StretchMetafile(ACanvas, *metafile, QSize(PrintArea.Width, PrintArea.Height),
                    ScaleRect(target, AContentScale, AContentScale));
  } else {
    ReplayPrintoutMetafile(ACanvas, QPointF(x, y), *metafile);
  }
}
