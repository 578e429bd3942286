// The printout base: which page a page index is, page sets drawn in groups of 20 page
// columns, the page-count question, centring, scaling and the document bracket.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>

#include "formats/builtinstyles.h"
#include "formats/optionprefs.h"
#include "formats/paperprefs.h"
#include "formats/userprefs.h"
#include "printingfixture.h"
#include "support/pdftools.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

class Printout : public testing::Test {
 protected:
  TestDevice Device{100};
  TestReport Report;

  void SetUp() override { Device.LinkPrintAreaPrefs(&Report.AcquirePrintAreaPrefs(true)); }
  TestPrintout& Laid(int APageSetSize, int APageSetCount, int ABannerCount = 0) {
    TestPrintout& printout = Report.Test();
    printout.PageSetSize = APageSetSize;
    printout.PageSetCount = APageSetCount;
    printout.BannerCount = ABannerCount;
    Report.Banner = ABannerCount > 0;
    if (ABannerCount > 0) printout.SetPrintBanner(true);
    Report.Prepare(Device);
    EXPECT_TRUE(printout.Prepare());
    return printout;
  }
};

// 25 page columns in 2 page sets behind one banner page: page column 21 (counted from 1)
// is the first metafile of the second group of 20.
TEST_F(Printout, PageIndexesFindTheirPageSetColumnAndMetafile) {
  TestPrintout& printout = Laid(25, 2, 1);
  EXPECT_EQ(printout.ContentPageCount(), 51);
  EXPECT_EQ(printout.PageCount(), 51);
  EXPECT_EQ(printout.PageSetMetafiles.size(), 20u);
  const QPoint origin(printout.PrintArea.Left, printout.PrintArea.Top);
  struct Case {
    int Page;
    QSize Drawn;  // empty: nothing drawn
    QPair<int, int> PageSetAndSubSet;
  };
  const Case cases[] = {
      {0, {1000, 1}, {-1, -1}},  // the banner page
      {1, {1, 1}, {0, 0}},       {20, {20, 1}, {0, 0}}, {21, {21, 1}, {0, 1}},
      {25, {25, 1}, {0, 1}},     {26, {1, 2}, {1, 0}},  {50, {25, 2}, {1, 1}},
      {51, {}, {1, 1}},  // past the last page
      {-1, {}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Page);
    const QRect drawn = DrawnRect(printout, c.Page);
    if (c.Drawn.isEmpty()) {
      EXPECT_TRUE(drawn.isEmpty());
    } else {
      EXPECT_EQ(drawn.size(), c.Drawn);
      EXPECT_EQ(drawn.topLeft(), origin);
    }
    EXPECT_EQ(qMakePair(printout.FCurrentPageSetIndex, printout.FCurrentPageSubSetIndex), c.PageSetAndSubSet);
  }
  // Each group of a page set was drawn once, in the order the pages asked for them.
  EXPECT_EQ(printout.DrawnPageSets, (QList<QPair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

TEST_F(Printout, APageSetNarrowerThanTwentyColumnsHasAMetafilePerColumn) {
  EXPECT_EQ(Laid(3, 4).PageSetMetafiles.size(), 3u);
  Report.Unprepare();
  EXPECT_EQ(Laid(20, 1).PageSetMetafiles.size(), 20u);
}

TEST_F(Printout, AFailedLayoutUnpreparesTheReport) {
  TestPrintout& printout = Report.Test();
  printout.PaginateResult = false;
  Report.Prepare(Device);
  EXPECT_FALSE(printout.Prepare());
  EXPECT_FALSE(Report.IsPrepared());
  EXPECT_FALSE(printout.IsPrepared());
}

// A prepared printout of 50 content pages over a limit of 10 asks before it goes on.
TEST_F(Printout, ThePageCountQuestionRaisesOrClearsTheLimit) {
  TSUserPrefs prefs;
  InstallUserPrefs(&prefs);
  struct Case {
    int Answer;
    bool Checked;
    bool Result;
    int Limit;
    bool OptionKept;
  };
  const Case cases[] = {
      {TSMsgAnswer::Yes, false, true, 40, true},
      {TSMsgAnswer::No, false, false, 10, true},
      {TSMsgAnswer::Yes, true, true, 0, false},
      {TSMsgAnswer::No, true, false, 0, false},
  };
  for (const Case& c : cases) {
    prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoCheckPrintoutPageCountLimit);
    TSScriptedMessageUI ui;
    Report.Unprepare();
    TestPrintout& printout = Laid(5, 10);
    printout.PageCountLimit = 10;
    ui.QueueAnswer(c.Answer, c.Checked);
    EXPECT_EQ(printout.Prepare(), c.Result);
    ASSERT_EQ(ui.Dialogs.size(), 1);
    EXPECT_EQ(ui.Dialogs[0].Text, QStringLiteral("Le pagine da stampare sono 50. Vuoi procedere ugualmente?"));
    EXPECT_EQ(ui.Dialogs[0].VerificationText, QStringLiteral("Non chiedere più"));
    EXPECT_EQ(printout.PageCountLimit, c.Limit);
    EXPECT_EQ(prefs.GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoCheckPrintoutPageCountLimit), c.OptionKept);
    // Within the limit nothing is asked.
    printout.PageCountLimit = 50;
    EXPECT_TRUE(printout.Prepare());
    EXPECT_EQ(ui.Dialogs.size(), 1);
  }
  InstallUserPrefs(nullptr);
}

// Centring moves the content by half the room left, rounded halves to even: by the widest
// page column, or by this page's own width or height when asked; banner pages never move.
TEST_F(Printout, CentringUsesTheWidestColumnUnlessEachPageIsCentred) {
  using O = TSPrintAreaPrefsOption;
  struct Case {
    TSPrintAreaPrefsOptions Options;
    int Width;   // the width the room is computed from
    int Height;  // the height the room is computed from
  };
  const Case cases[] = {
      {{}, -1, -1},
      {{O::ppoCenterHorizontally}, 150, -1},
      {{O::ppoCenterHorizontally, O::ppoCenterPageHorizontally}, 100, -1},
      {{O::ppoCenterVertically}, -1, 200},
      {{O::ppoCenterVertically, O::ppoCenterPageVertically}, -1, 101},  // the second page set's own height
      {{O::ppoCenterPageHorizontally, O::ppoCenterPageVertically}, -1, -1},
  };
  TestPrintout& printout = Laid(2, 2, 1);
  printout.FMaxContentWidth = 150;
  const TSPrintArea area = printout.PrintArea;
  for (const Case& c : cases) {
    Report.PrintAreaPrefs->Options = c.Options;
    const int x = area.Left + (c.Width < 0 ? 0 : int(std::nearbyint((area.Width - c.Width) / 2.0)));
    const int y = area.Top + (c.Height < 0 ? 0 : int(std::nearbyint((area.Height - c.Height) / 2.0)));
    EXPECT_EQ(DrawnRect(printout, 3).topLeft(), QPoint(x, y));
    EXPECT_EQ(DrawnRect(printout, 0).topLeft(), QPoint(area.Left, area.Top));
  }
}

// The preview scales the print area, moved by the device's margins, into its zoom; a PDF
// canvas takes the content at the scaled offset without scaling it.
TEST_F(Printout, ScaledContentIsStretchedIntoTheScaledPrintArea) {
  Device.HorizontalMargin = 30;
  Device.VerticalMargin = 50;
  TestPrintout& printout = Laid(2, 1);
  printout.FMaxContentHeight = printout.PrintArea.Height;
  const TSPrintArea& area = printout.PrintArea;
  const QRect scaled = DrawnRect(printout, 1, 4);
  EXPECT_EQ(scaled.topLeft(), QPoint((area.Left + 30) * 4, (area.Top + 50) * 4));
  EXPECT_EQ(scaled.size(), QSize(8, 4));
  const QRect pdf = DrawnRect(printout, 1, 2, true);
  EXPECT_EQ(pdf.topLeft(), QPoint(area.Left * 2, area.Top * 2));
  EXPECT_EQ(pdf.size(), QSize(2, 1));
}

// Nested brackets prepare the paper patterns once; the outermost end releases them, and an
// end without a beginning still does.
TEST_F(Printout, NestedDocumentBracketsPrepareThePatternsOnce) {
  TestPrintout& printout = Laid(1, 1);
  printout.SetPrintPaper(true);
  const TSPaperStyle& style = Report.AcquirePaperPrefs(true).GetPaperStyle();
  EXPECT_TRUE(printout.BeginDoc());
  EXPECT_TRUE(style.HeaderPattern.IsPrepared());
  EXPECT_TRUE(style.FooterPattern.IsPrepared());
  EXPECT_FALSE(printout.BeginDoc());
  EXPECT_FALSE(printout.EndDoc());
  EXPECT_TRUE(style.HeaderPattern.IsPrepared());
  EXPECT_TRUE(printout.EndDoc());
  EXPECT_FALSE(style.HeaderPattern.IsPrepared());
  EXPECT_FALSE(style.FooterPattern.IsPrepared());
  EXPECT_EQ(printout.FDocCount, 0);
  EXPECT_TRUE(printout.EndDoc());
  EXPECT_EQ(printout.FDocCount, 0);
}

// A document begun within another after cover and paper were switched on and the pages
// laid out again (the settings dialog of the preview, then Stampa): it prepares the patterns
// it prints, every page carries its header, and the outermost end releases them.
TEST_F(Printout, ANestedDocumentPreparesThePatternsItsSettingsNowAsk) {
  Report.Cover = true;
  FillPaperStyle(Report.AcquirePaperPrefs(true).OwnPaperStyle());
  FillCoverStyle(Report.AcquireCoverPrefs(true).OwnCoverStyle());
  TestPrintout& printout = Laid(2, 1);
  ASSERT_TRUE(printout.BeginDoc());
  const TSPaperStyle& paper = Report.AcquirePaperPrefs(true).GetPaperStyle();
  const TSCoverStyle& cover = Report.AcquireCoverPrefs(true).GetCoverStyle();
  printout.SetPrintPaper(true);
  printout.SetPrintCover(true);
  Report.Unprepare();
  Report.Prepare(Device);
  ASSERT_TRUE(printout.Prepare());
  ASSERT_EQ(printout.PageCount(), 3);
  EXPECT_FALSE(printout.BeginDoc());
  EXPECT_TRUE(paper.HeaderPattern.IsPrepared());
  EXPECT_TRUE(paper.FooterPattern.IsPrepared());
  EXPECT_TRUE(cover.BodyPattern.IsPrepared());
  // The header's title stands above the content on every content page.
  for (int page = 1; page < 3; ++page) {
    QImage image(QSize(Device.PaperWidth(), Device.PaperHeight()), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      printout.DrawPage(page, painter, nullptr, 1, 1);
    }
    bool header = false;
    for (int y = 0; y < printout.PrintArea.Top && !header; ++y)
      for (int x = 0; x < image.width() && !header; ++x) header = qGray(image.pixel(x, y)) < 160;
    EXPECT_TRUE(header) << page;
  }
  EXPECT_FALSE(printout.EndDoc());
  EXPECT_TRUE(paper.HeaderPattern.IsPrepared());
  EXPECT_TRUE(printout.EndDoc());
  EXPECT_FALSE(paper.HeaderPattern.IsPrepared());
  EXPECT_FALSE(cover.BodyPattern.IsPrepared());
}

// The end of a document releases the patterns its beginning prepared, even when the paper
// was switched off in between (as the preview's button does): the next document on another
// device lays its paper out for that device.
TEST_F(Printout, TheDocumentEndReleasesWhatItsBeginningPrepared) {
  TestPrintout& printout = Laid(1, 1);
  printout.SetPrintPaper(true);
  const TSPaperStyle& style = Report.AcquirePaperPrefs(true).GetPaperStyle();
  ASSERT_TRUE(printout.BeginDoc());
  printout.SetPrintPaper(false);
  EXPECT_TRUE(printout.EndDoc());
  EXPECT_FALSE(style.HeaderPattern.IsPrepared());
  EXPECT_FALSE(style.FooterPattern.IsPrepared());

  // Paper on again, on a 300-dpi device: the print area is the one a report that never
  // toggled its paper gets there.
  printout.SetPrintPaper(true);
  TestDevice fine(300);
  Report.Unprepare();
  fine.LinkPrintAreaPrefs(&Report.AcquirePrintAreaPrefs(true));
  Report.Prepare(fine);
  const TSPrintArea toggled = printout.PrintArea;
  TestReport fresh;
  TestDevice freshDevice(300);
  freshDevice.LinkPrintAreaPrefs(&fresh.AcquirePrintAreaPrefs(true));
  fresh.Test().SetPrintPaper(true);
  fresh.Prepare(freshDevice);
  EXPECT_EQ(toggled.Top, fresh.Test().PrintArea.Top);
  EXPECT_EQ(toggled.Bottom, fresh.Test().PrintArea.Bottom);
  EXPECT_GT(toggled.Top, 0);
}

// A cover page shows its patterns only: no content and no paper.
TEST_F(Printout, ACoverPageShowsNoContent) {
  Report.Cover = true;
  Report.Test().SetPrintCover(true);
  TestPrintout& printout = Laid(1, 1);
  EXPECT_EQ(printout.CoverPageCount(), 1);
  EXPECT_EQ(printout.PageCount(), 2);
  ASSERT_TRUE(printout.BeginDoc());
  EXPECT_TRUE(DrawnRect(printout, 0).isEmpty());
  EXPECT_EQ(DrawnRect(printout, 1).size(), QSize(1, 1));
  printout.EndDoc();
}

// Paper patterns take room from the print area: their heights and the margins between.
TEST_F(Printout, ThePaperPatternsNarrowThePrintArea) {
  TestPrintout& printout = Report.Test();
  Report.Prepare(Device);
  const TSPrintArea bare = printout.PrintArea;
  Report.Unprepare();
  printout.SetPrintPaper(true);
  Report.Prepare(Device);
  const TSPrintArea& withPaper = printout.PrintArea;
  const TSPaperStyle& style = Report.AcquirePaperPrefs(true).GetPaperStyle();
  EXPECT_FALSE(style.HeaderPattern.IsPrepared());
  EXPECT_FALSE(style.FooterPattern.IsPrepared());
  EXPECT_GT(withPaper.Top, bare.Top);
  EXPECT_LT(withPaper.Bottom, bare.Bottom);
  EXPECT_EQ(withPaper.Height, withPaper.Bottom - withPaper.Top + 1);
  EXPECT_EQ(withPaper.Width, bare.Width);
}

// ---- text geometry through the recorded page

// Texts of three pixel sizes at fixed places, as a sheet page draws its cells; answers the
// baselines.
QList<int> DrawFixedFontTexts(QPainter& APainter) {
  QFont font(QStringLiteral("DejaVu Sans"));
  QList<int> baselines;
  int y = 0;
  for (const int size : {50, 100, 200}) {
    font.setPixelSize(size);
    APainter.setFont(font);
    APainter.setPen(Qt::black);
    y += size * 2;
    APainter.drawText(QPoint(40 + size, y), QStringLiteral("Totale %1 1.234,56").arg(size));
    baselines << y;
  }
  return baselines;
}

// The box of the dark pixels between two rows of an image.
QRect InkBox(const QImage& AImage, int ATop, int ABottom) {
  QRect box;
  for (int y = qMax(ATop, 0); y < qMin(ABottom, AImage.height()); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(AImage.constScanLine(y));
    for (int x = 0; x < AImage.width(); ++x)
      if (qGray(line[x]) < 128) box |= QRect(x, y, 1, 1);
  }
  return box;
}

// A page of pixel-size texts at the virtual device's resolution comes out of its recorded
// page set where and as large as the same texts drawn straight on the output: on a
// 1200-dpi image and on a PDF of the device's resolution.
TEST_F(Printout, RecordedTextsKeepTheirPlacesAndSizesOnEveryOutput) {
  ASSERT_GE(QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")), 0)
      << "DejaVu Sans is needed to measure texts";
  TestDevice device(TSVirtualDevice::PixelsPerInch);
  device.LinkPrintAreaPrefs(&Report.AcquirePrintAreaPrefs(true));
  TestPrintout& printout = Report.Test();
  printout.DrawContent = [](QPainter& APainter) { DrawFixedFontTexts(APainter); };
  Report.Prepare(device);
  ASSERT_TRUE(printout.Prepare());
  const TSPrintArea& area = printout.PrintArea;

  const auto image = [&] {
    QImage result(area.Left + 3200, area.Top + 800, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = qRound(TSVirtualDevice::PixelsPerInch / 0.0254);
    result.setDotsPerMeterX(dotsPerMeter);
    result.setDotsPerMeterY(dotsPerMeter);
    result.fill(Qt::white);
    return result;
  };
  QImage replayed = image(), straight = image();
  {
    QPainter painter(&replayed);
    printout.DrawPage(0, painter, nullptr, 1, 1);
  }
  QList<int> baselines;
  {
    QPainter painter(&straight);
    painter.translate(area.Left, area.Top);
    baselines = DrawFixedFontTexts(painter);
  }
  int top = area.Top;
  for (int i = 0; i < baselines.size(); ++i) {
    const int bottom = area.Top + baselines[i] + 60;
    const QRect expected = InkBox(straight, top, bottom);
    const QRect drawn = InkBox(replayed, top, bottom);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_LE((drawn.topLeft() - expected.topLeft()).manhattanLength(), 1) << "text " << i;
    EXPECT_LE((drawn.bottomRight() - expected.bottomRight()).manhattanLength(), 2) << "text " << i;
    top = bottom;
  }

  SKIP_WITHOUT_PDF_TOOLS();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto pdf = [&](const QString& AName, const std::function<void(QPainter&)>& ADraw) {
    const QString path = folder.filePath(AName);
    QPdfWriter writer(path);
    writer.setResolution(TSVirtualDevice::PixelsPerInch);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    ADraw(painter);
    return path;
  };
  const QList<TSPdfTextPage> replayedPdf =
      PdfTextPages(pdf(QStringLiteral("replayed.pdf"), [&](QPainter& APainter) { printout.DrawPage(0, APainter, nullptr, 1, 1); }));
  const QList<TSPdfTextPage> straightPdf = PdfTextPages(pdf(QStringLiteral("straight.pdf"), [&](QPainter& APainter) {
    APainter.translate(area.Left, area.Top);
    DrawFixedFontTexts(APainter);
  }));
  ASSERT_EQ(replayedPdf.size(), 1);
  ASSERT_EQ(straightPdf.size(), 1);
  const QList<TSPdfTextWord>& words = replayedPdf[0].Words;
  const QList<TSPdfTextWord>& expected = straightPdf[0].Words;
  ASSERT_EQ(words.size(), 9);
  ASSERT_EQ(words.size(), expected.size());
  for (int i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].Text, expected[i].Text);
    EXPECT_NEAR(words[i].Box.left(), expected[i].Box.left(), 0.05) << words[i].Text.toStdString();
    EXPECT_NEAR(words[i].Box.top(), expected[i].Box.top(), 0.05) << words[i].Text.toStdString();
    EXPECT_NEAR(words[i].Box.width(), expected[i].Box.width(), 0.05) << words[i].Text.toStdString();
    EXPECT_NEAR(words[i].Box.height(), expected[i].Box.height(), 0.05) << words[i].Text.toStdString();
  }
  // The largest text's box is as tall as its font at 1200 pixels per inch (12 points), not
  // twelve and a half times smaller or larger.
  EXPECT_NEAR(words.last().Box.height(), 12 * 1.17, 1.5);
}

}  // namespace
}  // namespace ulmaro::test
