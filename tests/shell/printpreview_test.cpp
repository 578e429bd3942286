// The print preview window on printouts of a known number of pages: paging and its fast
// steps, keeping the page when laid out again, zooms and their limits, orientation and
// the cover, banner and header/footer switches, margins dragged on the rulers within the
// device's limits, the settings dialog, and printing: the print dialog and the request to
// the opening window with a printer, a PDF saved through the application without one.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "../printing/printingfixture.h"
#include "export/exportfile.h"
#include "formats/exportprefs.h"
#include "formats/printerdevice.h"
#include "formats/printoutprefs.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "gui/richview.h"
#include "gui/smalldialogs.h"
#include "notedocument.h"
#include "shell/printcommands.h"
#include "shell/printpreview.h"
#include "shell/customform.h"
#include "foundation/messages.h"
#include <QTemporaryDir>
#include "shell/printpropertiesform.h"
#include "shell/singleforms.h"
#include "shell/printpreviewview.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

// A system with no printer at all, or with one office printer.
class TSPreviewPrinters : public TSPrinterQuery {
 public:
  bool HasPrinter = false;
  QStringList PrinterNames() const override { return HasPrinter ? QStringList{QStringLiteral("Ufficio")} : QStringList{}; }
  QString DefaultPrinterName() const override { return HasPrinter ? QStringLiteral("Ufficio") : QString(); }
  std::optional<TSPrinterDescription> Describe(const QString& AName) const override {
    if (!HasPrinter || AName != QStringLiteral("Ufficio")) return std::nullopt;
    TSPrinterDescription office;
    office.Name = AName;
    office.CanPrint = office.Copies = office.Orientation = true;
    office.Papers = {{9, QStringLiteral("A4"), 210, 297, {}}};
    office.DefaultPaperId = 9;
    office.Resolutions = {{300, 300}};
    office.DefaultPrintQuality = office.DefaultYResolution = 300;
    return office;
  }
  QMarginsF MinimumMargins(const QString&, int, bool) const override { return {}; }
};

// The window that opened the preview: notes the print requests it receives.
class TSOpeningWindow : public QWidget {
 public:
  QList<TSReportKind> Requests;

 protected:
  void customEvent(QEvent* AEvent) override {
    if (AEvent->type() == PrintPrintoutEventType) Requests << static_cast<TSPrintPrintoutEvent*>(AEvent)->ReportKind;
  }
};

class TSScriptedPreviewShell : public TSPrintPreviewShell {
 public:
  int PropertiesOpened = 0;
  int PdfAsked = 0;
  bool PdfSaved = true;
  std::function<void()> OnProperties;
  int OpenReportPropertiesForm(TSCustomFormFile*, TSReport*) override {
    ++PropertiesOpened;
    if (OnProperties) OnProperties();
    return TSModalResult::mrCancel;
  }
  bool SavePDFPrintout(TSCustomFormFile*, TSReport*) override {
    ++PdfAsked;
    return PdfSaved;
  }
};

class PrintPreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    SetPrinterQuery(&Printers);
    ResetGlobalPrintoutDevices();
    SetPrintPreviewShell(&Shell);
    Report.AcquireObjects();
    Report.Cover = Report.Banner = true;
  }
  void TearDown() override {
    SetDialogFormScript(nullptr);
    SetPrintPreviewShell(nullptr);
    SetPrinterQuery(nullptr);
    ResetGlobalPrintoutDevices();
  }
  // A printout of APages content pages, one page column per page set.
  void SetPages(int APages) {
    Report.Test().PageSetSize = 1;
    Report.Test().PageSetCount = APages;
  }
  // Opens the preview on the report and runs the script while it is shown.
  int Run(const std::function<void(TfrmPrintPreview&)>& AScript) {
    Shown = false;
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      Shown = true;
      auto& preview = dynamic_cast<TfrmPrintPreview&>(AForm);
      QApplication::processEvents();
      AScript(preview);
    });
    TfrmPrintPreview preview;
    return preview.Open(&Opener, &File, &Report);
  }
  QString StatusText(TfrmPrintPreview& APreview, int APanel) { return APreview.sbStatusPanels[APanel]->text(); }

  TSPreviewPrinters Printers;
  TSScriptedPreviewShell Shell;
  TSScriptedMessageUI UI;
  TSNoteFile File;
  TestReport Report;
  TSOpeningWindow Opener;
  bool Shown = false;
};

TEST_F(PrintPreviewTest, PagingAndItsFastSteps) {
  struct Case {
    int Pages;
    int From;
    QAction* TfrmPrintPreview::*Item;
    int Expected;
  };
  // With 25 pages the fast step is 2; below 20 pages it is 1.
  const Case cases[] = {
      {25, 1, &TfrmPrintPreview::mniLargeNextPage, 3},  {25, 24, &TfrmPrintPreview::mniLargeNextPage, 25},
      {25, 10, &TfrmPrintPreview::mniLargePreviousPage, 8}, {25, 2, &TfrmPrintPreview::mniLargePreviousPage, 1},
      {12, 1, &TfrmPrintPreview::mniLargeNextPage, 2},  {25, 7, &TfrmPrintPreview::mniNextPage, 8},
      {25, 7, &TfrmPrintPreview::mniPreviousPage, 6},   {25, 7, &TfrmPrintPreview::mniLastPage, 25},
      {25, 7, &TfrmPrintPreview::mniFirstPage, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Pages << " pages from " << c.From << " to " << c.Expected);
    SetPages(c.Pages);
    Run([&](TfrmPrintPreview& APreview) {
      // The cover and banner are off by default: content pages only.
      ASSERT_EQ(APreview.ppPrintPreview->TotalPages(), c.Pages);
      EXPECT_EQ(APreview.ppPrintPreview->CurrentPage(), 1);
      APreview.GotoPage(c.From);
      (APreview.*c.Item)->trigger();
      EXPECT_EQ(APreview.ppPrintPreview->CurrentPage(), c.Expected);
      EXPECT_EQ(StatusText(APreview, 1), GetPageCaption(c.Expected, c.Pages));
      EXPECT_EQ(APreview.mniFirstPage->isEnabled(), c.Expected > 1);
      EXPECT_EQ(APreview.mniLargePreviousPage->isEnabled(), c.Expected > 1);
      EXPECT_EQ(APreview.mniNextPage->isEnabled(), c.Expected < c.Pages);
      EXPECT_EQ(APreview.mniLastPage->isEnabled(), c.Expected < c.Pages);
    });
  }
}

TEST_F(PrintPreviewTest, LaidOutAgainKeepsThePageOrShowsTheLast) {
  SetPages(25);
  Run([&](TfrmPrintPreview& APreview) {
    APreview.GotoPage(20);
    APreview.UpdatePreview();
    EXPECT_EQ(APreview.ppPrintPreview->CurrentPage(), 20);
    SetPages(10);
    APreview.UpdatePreview();
    EXPECT_EQ(APreview.ppPrintPreview->TotalPages(), 10);
    EXPECT_EQ(APreview.ppPrintPreview->CurrentPage(), 10);
    EXPECT_EQ(StatusText(APreview, 1), GetPageCaption(10, 10));
    EXPECT_TRUE(APreview.IsPrepared());
  });
}

TEST_F(PrintPreviewTest, NoPrintoutNoWindow) {
  Report.Test().PaginateResult = false;
  EXPECT_EQ(Run([](TfrmPrintPreview&) {}), TSModalResult::mrIgnore);
  EXPECT_FALSE(Shown);
  EXPECT_FALSE(Report.IsPrepared());
}

TEST_F(PrintPreviewTest, AnswerTellsWhetherTheReportChanged) {
  SetPages(3);
  // Paging and zooming change nothing the report keeps; the report is let go at the close.
  EXPECT_EQ(Run([](TfrmPrintPreview& APreview) {
              APreview.mniNextPage->trigger();
              APreview.mniZoomIn->trigger();
            }),
            TSModalResult::mrIgnore);
  EXPECT_TRUE(Shown);
  EXPECT_FALSE(Report.IsPrepared());
  EXPECT_EQ(Run([](TfrmPrintPreview& APreview) {
              APreview.mniLandscape->trigger();
              APreview.mniExit->trigger();
            }),
            TSModalResult::mrOk);
  const TSPrintAreaPrefs& prefs = *Report.PrintAreaPrefs;
  EXPECT_EQ(prefs.PrinterOrientation, TPrinterOrientation::poLandscape);
  EXPECT_FALSE(prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation));
}

TEST_F(PrintPreviewTest, OrientationItemsFollowAndSetThePrefs) {
  SetPages(2);
  Run([&](TfrmPrintPreview& APreview) {
    EXPECT_TRUE(APreview.mniAutoOrientation->isChecked());
    const int portraitWidth = APreview.ppPrintPreview->PaperWidth();
    APreview.mniLandscape->trigger();
    EXPECT_TRUE(APreview.mniLandscape->isChecked());
    // The paper turns on the preview device.
    EXPECT_GT(APreview.ppPrintPreview->PaperWidth(), APreview.ppPrintPreview->PaperHeight());
    EXPECT_EQ(APreview.ppPrintPreview->PaperHeight(), portraitWidth);
    APreview.mniAutoOrientation->trigger();
    EXPECT_TRUE(Report.PrintAreaPrefs->Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation));
    EXPECT_TRUE(APreview.mniAutoOrientation->isChecked());
  });
}

TEST_F(PrintPreviewTest, CoverBannerAndPaperSwitches) {
  SetPages(4);
  Report.Test().BannerCount = 2;
  Run([&](TfrmPrintPreview& APreview) {
    EXPECT_TRUE(APreview.mniPrintCover->isVisible());
    EXPECT_FALSE(APreview.mniPrintCover->isChecked());
    APreview.mniPrintCover->trigger();
    EXPECT_TRUE(Report.Printout().GetPrintCover());
    EXPECT_EQ(APreview.ppPrintPreview->TotalPages(), 5);
    APreview.mniPrintBanner->trigger();
    EXPECT_EQ(APreview.ppPrintPreview->TotalPages(), 7);
    EXPECT_TRUE(APreview.mniPrintBanner->isChecked());
    const bool paper = APreview.mniPrintPaper->isChecked();
    APreview.mniPrintPaper->trigger();
    EXPECT_EQ(Report.Printout().GetPrintPaper(), !paper);
  });
  // A report that protects its parameters keeps its pages as they are.
  Report.ProtectionKinds.Include(TSProtectionKind::prkReportParams);
  Report.Cover = false;
  Run([&](TfrmPrintPreview& APreview) {
    for (QAction* item : {APreview.mniPrintCover, APreview.mniPrintBanner, APreview.mniPrintPaper})
      EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    EXPECT_FALSE(APreview.mniPrintCover->isVisible());
  });
}

TEST_F(PrintPreviewTest, ChartAndSheetReportsHaveTheirOwnItems) {
  SetPages(1);
  struct Case {
    TSReportKind Kind;
    int HelpContext;
  };
  for (const Case& c : {Case{TSReportKind::rkChart, 5000}, Case{TSReportKind::rkResponseSheet, 4900},
                        Case{TSReportKind::rkListSheet, 4900}}) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString());
    Report.ReportKind = c.Kind;
    const bool chart = c.Kind == TSReportKind::rkChart;
    Run([&](TfrmPrintPreview& APreview) {
      EXPECT_EQ(APreview.property("helpContext").toInt(), c.HelpContext);
      EXPECT_EQ(APreview.mniChartReportProperties->isVisible(), chart);
      EXPECT_EQ(APreview.mniChartReportPrint->isVisible(), chart);
      EXPECT_EQ(APreview.mniReportProperties->isVisible(), !chart);
      EXPECT_EQ(APreview.mniReportPrint->isVisible(), !chart);
      (chart ? APreview.mniChartReportProperties : APreview.mniReportProperties)->trigger();
    });
  }
  EXPECT_EQ(Shell.PropertiesOpened, 3);
  // The context menu never holds the chart items nor the exit, and pops up on the page.
  QMenu* popped = nullptr;
  const auto showMenu = Menus().ShowMenu;
  Menus().ShowMenu = [&](QMenu* AMenu, const QPoint&) { popped = AMenu; };
  Report.ReportKind = TSReportKind::rkResponseSheet;
  Run([&](TfrmPrintPreview& APreview) {
    for (QAction* item : {APreview.mniChartReportProperties, APreview.mniChartReportPrint, APreview.mniExit})
      EXPECT_FALSE(APreview.pmPrintPreview->actions().contains(item));
    EXPECT_TRUE(APreview.pmPrintPreview->actions().contains(APreview.mniReportPrint));
    Q_EMIT APreview.ppPrintPreview->customContextMenuRequested(QPoint(10, 10));
    EXPECT_EQ(popped, APreview.pmPrintPreview);
  });
  Menus().ShowMenu = showMenu;
}

TEST_F(PrintPreviewTest, SettingsDialogRefreshesThePreview) {
  SetPages(3);
  Run([&](TfrmPrintPreview& APreview) {
    EXPECT_EQ(PrintPreviewHost(), &APreview);
    // The dialog, opened from here, applies a change: the preview shows the new pages.
    Shell.OnProperties = [&] {
      SetPages(6);
      PrintPreviewHost()->UpdatePreview();
    };
    APreview.mniReportProperties->trigger();
    EXPECT_EQ(APreview.ppPrintPreview->TotalPages(), 6);
    // Ok after Applica lays the printout out again without a change to tell: the preview
    // shows the new layout's pages, the next one reachable and drawn.
    Shell.OnProperties = [&] {
      SetPages(4);
      Report.Test().DrawContent = [](QPainter& ACanvas) { ACanvas.fillRect(QRect(0, 0, 1000, 1000), Qt::black); };
      Report.Unprepare();
    };
    APreview.mniReportProperties->trigger();
    EXPECT_TRUE(APreview.IsPrepared());
    EXPECT_EQ(APreview.ppPrintPreview->TotalPages(), 4);
    EXPECT_TRUE(APreview.mniNextPage->isEnabled());
    APreview.mniNextPage->trigger();
    EXPECT_EQ(APreview.ppPrintPreview->CurrentPage(), 2);
    const QImage page = APreview.ppPrintPreview->PageImage();
    bool drawn = false;
    for (int y = 0; y < page.height() && !drawn; ++y)
      for (int x = 0; x < page.width() && !drawn; ++x) drawn = qGray(page.pixel(x, y)) < 128;
    EXPECT_TRUE(drawn);
  });
}

TEST_F(PrintPreviewTest, ZoomStepsLimitsAndStates) {
  SetPages(2);
  Run([&](TfrmPrintPreview& APreview) {
    TSPrintPreview& view = *APreview.ppPrintPreview;
    view.SetZoom(100);
    EXPECT_EQ(Report.PreviewZoomState, TSZoomState::zsZoomOther);
    APreview.mniZoomIn->trigger();
    EXPECT_EQ(view.Zoom(), 110);
    EXPECT_EQ(StatusText(APreview, 3), "Zoom 110%");
    EXPECT_EQ(Report.PreviewZoom, 110);
    view.SetZoom(195);
    APreview.mniZoomIn->trigger();
    EXPECT_EQ(view.Zoom(), TSPrintPreview::MaxZoom);
    EXPECT_FALSE(APreview.mniZoomIn->isEnabled());
    view.SetZoom(35);
    APreview.mniZoomOut->trigger();
    EXPECT_EQ(view.Zoom(), TSPrintPreview::MinZoom);
    EXPECT_FALSE(APreview.mniZoomOut->isEnabled());
    EXPECT_TRUE(APreview.mniZoomIn->isEnabled());

    // Fitted to the page, the whole paper lies in the window; to the width, its width.
    APreview.resize(900, 700);
    QApplication::processEvents();
    APreview.mniZoomToFit->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(APreview.mniZoomToFit->isChecked());
    EXPECT_EQ(Report.PreviewZoomState, TSZoomState::zsZoomToFit);
    const QRect fit = view.PaperViewRect();
    EXPECT_TRUE(view.viewport()->rect().contains(fit)) << fit.width() << "x" << fit.height();
    APreview.mniZoomToWidth->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(APreview.mniZoomToWidth->isChecked());
    EXPECT_FALSE(APreview.mniZoomToFit->isChecked());
    const QRect width = view.PaperViewRect();
    EXPECT_GT(width.width(), fit.width());
    EXPECT_LE(width.width(), view.viewport()->width());
    // Short of the width by less than one zoom step's pixels.
    EXPECT_GE(width.width() + 2 * TSPrintPreview::HorizontalMargin + view.PaperWidth() / 100 + 1, view.viewport()->width());
  });
  // The next opening takes the report's zoom state.
  Run([&](TfrmPrintPreview& APreview) { EXPECT_EQ(APreview.ppPrintPreview->ZoomState(), TSZoomState::zsZoomToWidth); });
}

TEST_F(PrintPreviewTest, StatusPanelsShowTheirWholeTexts) {
  SetPages(2);
  Run([&](TfrmPrintPreview& APreview) {
    for (const int zoom : {TSPrintPreview::MinZoom, 100, TSPrintPreview::MaxZoom}) {
      SCOPED_TRACE(zoom);
      APreview.ppPrintPreview->SetZoom(zoom);
      QLabel& panel = *APreview.sbStatusPanels[3];
      EXPECT_EQ(panel.text(), QStringLiteral("Zoom %1%").arg(zoom));
      EXPECT_LE(panel.fontMetrics().horizontalAdvance(panel.text()), panel.contentsRect().width());
    }
    QLabel& page = *APreview.sbStatusPanels[1];
    EXPECT_LE(page.fontMetrics().horizontalAdvance(page.text()), page.contentsRect().width());
  });
}

TEST_F(PrintPreviewTest, RulersFollowThePaperAndItsMargins) {
  SetPages(2);
  Report.AcquirePrintAreaPrefs(true).LeftMargin = 20;
  Report.AcquirePrintAreaPrefs(true).RightMargin = 15;
  Report.AcquirePrintAreaPrefs(true).HeaderMargin = 12;
  Report.AcquirePrintAreaPrefs(true).FooterMargin = 8;
  Run([&](TfrmPrintPreview& APreview) {
    APreview.resize(900, 700);
    APreview.ppPrintPreview->SetZoom(50);
    QApplication::processEvents();
    TSRichViewRuler& horizontal = *APreview.rlHorizontal;
    TSRichViewRuler& vertical = *APreview.rlVertical;
    const int ppi = horizontal.logicalDpiX();
    const auto pixels = [ppi](double AMillimetres) { return int(std::lround(AMillimetres * ppi / 25.4)); };
    EXPECT_EQ(horizontal.PageLength, pixels(210));
    EXPECT_EQ(horizontal.MarginStart, pixels(20));
    EXPECT_EQ(horizontal.MarginEnd, pixels(15));
    EXPECT_EQ(vertical.PageLength, pixels(297));
    EXPECT_EQ(vertical.MarginStart, pixels(12));
    EXPECT_EQ(vertical.MarginEnd, pixels(8));
    EXPECT_DOUBLE_EQ(horizontal.Zoom, 0.5);
    // The rulers start where the paper does.
    const QRect paper = APreview.ppPrintPreview->PaperViewRect();
    const QPoint corner = APreview.ppPrintPreview->viewport()->mapTo(&APreview, paper.topLeft());
    EXPECT_EQ(horizontal.mapTo(&APreview, QPoint()).x(), corner.x());
    EXPECT_EQ(vertical.mapTo(&APreview, QPoint()).y(), corner.y());
    EXPECT_EQ(horizontal.width(), paper.width() - TSPrintPreview::ShadowWidth);
    EXPECT_EQ(APreview.RulerToPreview(horizontal, 0), paper.left());
  });
}

// The keys of a preview: Page Down and Page Up turn the pages, the arrows too while the
// page fits the window that way (else they scroll it), and Esc closes the window.
TEST_F(PrintPreviewTest, PageKeysTurnPagesAndEscCloses) {
  SetPages(5);
  bool closed = false;
  Run([&](TfrmPrintPreview& APreview) {
    APreview.resize(900, 700);
    APreview.ppPrintPreview->SetZoomState(TSZoomState::zsZoomToFit);
    QApplication::setActiveWindow(&APreview);
    APreview.ppPrintPreview->setFocus();
    QApplication::processEvents();
    QWidget* view = QApplication::focusWidget() ? QApplication::focusWidget() : APreview.ppPrintPreview;
    struct Step {
      Qt::Key Key;
      int Page;
    };
    for (const Step& step : {Step{Qt::Key_PageDown, 2}, Step{Qt::Key_PageDown, 3}, Step{Qt::Key_PageUp, 2},
                             Step{Qt::Key_Down, 3}, Step{Qt::Key_Right, 4}, Step{Qt::Key_Up, 3}, Step{Qt::Key_Left, 2},
                             Step{Qt::Key_PageUp, 1}, Step{Qt::Key_PageUp, 1}}) {
      QTest::keyClick(view, step.Key);
      EXPECT_EQ(APreview.ppPrintPreview->CurrentPage(), step.Page) << QKeySequence(step.Key).toString().toStdString();
    }
    EXPECT_EQ(StatusText(APreview, 1), GetPageCaption(1, 5));
    // Larger than the window: the arrows scroll the page, Page Down still turns it.
    APreview.ppPrintPreview->SetZoom(200);
    QApplication::processEvents();
    QScrollBar* bar = APreview.ppPrintPreview->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(APreview.ppPrintPreview->CurrentPage(), 1);
    EXPECT_GT(bar->value(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(APreview.ppPrintPreview->CurrentPage(), 2);
    QTest::keyClick(view, Qt::Key_Escape);
    closed = !APreview.isVisible();
  });
  EXPECT_TRUE(closed);
}

// At every zoom the rulers' numbers stand apart, from one another and from the ticks, and
// the margins' handles cover none: numbers from 10 up never run together and no tick comes
// within the numbers' gap of one. From full size up every centimetre has its number.
TEST_F(PrintPreviewTest, RulerNumbersStandApartAtEveryZoom) {
  SetPages(1);
  Run([&](TfrmPrintPreview& APreview) {
    APreview.resize(900, 700);
    for (const int zoom : {30, 40, 45, 50, 55, 57, 60, 68, 80, 100, 107, 200}) {
      APreview.ppPrintPreview->SetZoom(zoom);
      QApplication::processEvents();
      for (TSRichViewRuler* ruler : {APreview.rlHorizontal, APreview.rlVertical}) {
        const bool horizontal = ruler->Orientation == Qt::Horizontal;
        SCOPED_TRACE(testing::Message() << "zoom " << zoom << (horizontal ? " across" : " down"));
        const QFontMetrics metrics(ruler->font());
        // Each number's extent along the ruler, centred on its place.
        std::vector<std::pair<int, int>> numbers;
        std::vector<int> ticks;
        int previous = 0;
        for (const TSRichViewRuler::TSRulerMark& mark : ruler->Marks()) {
          if (mark.Text.isEmpty()) {
            ticks.push_back(mark.Position);
            continue;
          }
          const int extent = horizontal ? metrics.horizontalAdvance(mark.Text) : metrics.height();
          numbers.emplace_back(mark.Position - extent / 2, mark.Position - extent / 2 + extent);
          const int number = mark.Text.toInt();
          EXPECT_GT(number, previous);
          if (zoom >= 100) {
            EXPECT_EQ(number, previous + 1);
          }
          previous = number;
        }
        ASSERT_GE(numbers.size(), 5u);
        EXPECT_GE(previous, 10);
        for (std::size_t i = 1; i < numbers.size(); ++i)
          EXPECT_GE(numbers[i].first - numbers[i - 1].second, 3) << "numbers " << i << " and " << i + 1;
        const int gap = TSRichViewRuler::RulerNumberGap;
        for (const int tick : ticks)
          for (const auto& number : numbers)
            EXPECT_FALSE(tick > number.first - gap && tick < number.second + gap) << "tick at " << tick;
        // Every stroke of the scale drawn without the handles is there with them.
        const auto strokes = [ruler](bool AHandles) {
          ruler->MarginsDraggable = AHandles;
          const QImage image = ruler->grab().toImage();
          ruler->MarginsDraggable = true;
          return image;
        };
        const QImage plain = strokes(false), handled = strokes(true);
        const QRgb ink = ruler->palette().color(QPalette::WindowText).rgb();
        int covered = 0;
        for (int y = 0; y < plain.height(); ++y)
          for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) == ink && handled.pixel(x, y) != ink) ++covered;
        EXPECT_EQ(covered, 0) << "pixels of the scale under the margins' handles";
      }
    }
  });
}

TEST_F(PrintPreviewTest, MarginsDraggedOnTheRulers) {
  SetPages(2);
  Run([&](TfrmPrintPreview& APreview) {
    APreview.resize(900, 700);
    APreview.ppPrintPreview->SetZoom(100);
    QApplication::processEvents();
    TSRichViewRuler& horizontal = *APreview.rlHorizontal;
    const int ppi = horizontal.logicalDpiX();
    const auto pixels = [ppi](double AMillimetres) { return int(std::lround(AMillimetres * ppi / 25.4)); };
    const int y = horizontal.height() / 2;
    // The left margin (5 mm) taken to 30 mm: the guide follows it over the preview.
    const int from = horizontal.MarginStartPosition();
    QTest::mousePress(&horizontal, Qt::LeftButton, {}, QPoint(from, y));
    EXPECT_TRUE(APreview.ppPrintPreview->GuideVisible());
    QTest::mouseMove(&horizontal, QPoint(pixels(30), y));
    const QLine guide = APreview.ppPrintPreview->GuideLine();
    EXPECT_EQ(guide.x1(), APreview.RulerToPreview(horizontal, pixels(30)));
    EXPECT_EQ(guide.x1(), guide.x2());
    EXPECT_EQ(guide.y2(), APreview.ppPrintPreview->viewport()->height() - 1);
    QTest::mouseRelease(&horizontal, Qt::LeftButton, {}, QPoint(pixels(30), y));
    EXPECT_FALSE(APreview.ppPrintPreview->GuideVisible());
    EXPECT_EQ(Report.PrintAreaPrefs->LeftMargin, 30);

    // The header margin dragged past the device's largest: the largest allowed is kept.
    TSPrintAreaPrefs& prefs = *Report.PrintAreaPrefs;
    int minH = 0, maxH = 0, minV = 0, maxV = 0;
    APreview.PreviewDevice()->CheckPrintAreaPrefsMargins(prefs, minH, maxH, minV, maxV);
    TSRichViewRuler& vertical = *APreview.rlVertical;
    const int x = vertical.width() / 2;
    QTest::mousePress(&vertical, Qt::LeftButton, {}, QPoint(x, vertical.MarginStartPosition()));
    QTest::mouseMove(&vertical, QPoint(x, vertical.MarginEndPosition() - 1));
    QTest::mouseRelease(&vertical, Qt::LeftButton, {}, QPoint(x, vertical.MarginEndPosition() - 1));
    EXPECT_EQ(prefs.HeaderMargin, maxV);
    EXPECT_EQ(vertical.MarginStart, pixels(maxV));

    // Let go where it was taken: nothing changes and the rulers show the prefs again.
    const int left = horizontal.MarginStartPosition();
    QTest::mousePress(&horizontal, Qt::LeftButton, {}, QPoint(left, y));
    QTest::mouseMove(&horizontal, QPoint(left + 1, y));
    QTest::mouseMove(&horizontal, QPoint(left, y));
    QTest::mouseRelease(&horizontal, Qt::LeftButton, {}, QPoint(left, y));
    EXPECT_EQ(prefs.LeftMargin, 30);
    EXPECT_EQ(horizontal.MarginStart, pixels(30));
  });
  EXPECT_EQ(Report.PrintAreaPrefs->LeftMargin, 30);
}

TEST_F(PrintPreviewTest, PrintingWithoutAPrinterSavesAPdf) {
  SetPages(2);
  Shell.PdfSaved = false;
  // Not saved: the preview stays open.
  Run([&](TfrmPrintPreview& APreview) {
    APreview.mniReportPrint->trigger();
    EXPECT_EQ(Shell.PdfAsked, 1);
    EXPECT_TRUE(APreview.isVisible());
  });
  Shell.PdfSaved = true;
  Run([&](TfrmPrintPreview& APreview) {
    APreview.mniReportPrint->trigger();
    EXPECT_FALSE(APreview.isVisible());
  });
  EXPECT_EQ(Shell.PdfAsked, 2);
  QApplication::processEvents();
  EXPECT_TRUE(Opener.Requests.isEmpty());
  // Without the application's routines the user is told so.
  SetPrintPreviewShell(nullptr);
  Run([&](TfrmPrintPreview& APreview) {
    APreview.mniReportPrint->trigger();
    EXPECT_TRUE(APreview.isVisible());
  });
  EXPECT_TRUE(UI.DialogTexts().join(u'|').contains(QStringLiteral("PDF")));
}

TEST_F(PrintPreviewTest, PrintingWithAPrinterAsksTheOpeningWindow) {
  Printers.HasPrinter = true;
  ResetGlobalPrintoutDevices();
  SetPages(2);
  struct Case {
    int Answer;
    bool Requested;
  };
  for (const Case& c : {Case{TSModalResult::mrOk, true}, Case{TSModalResult::mrIgnore, true},
                        Case{TSModalResult::mrClose, false}, Case{TSModalResult::mrCancel, false}}) {
    SCOPED_TRACE(c.Answer);
    Opener.Requests.clear();
    bool dialogShown = false;
    Run([&](TfrmPrintPreview& APreview) {
      SetDialogFormScript([&](TfrmDialogForm& ADialog) {
        dialogShown = dynamic_cast<TfrmPrintProperties*>(&ADialog) != nullptr;
        ADialog.done(c.Answer);
      });
      APreview.mniReportPrint->trigger();
      EXPECT_EQ(APreview.isVisible(), !c.Requested);
      // Asked to print, the report stays laid out for the print to come.
      if (c.Requested) {
        EXPECT_TRUE(Report.IsPrepared());
      }
    });
    EXPECT_TRUE(dialogShown);
    QApplication::processEvents();
    ASSERT_EQ(Opener.Requests.size(), c.Requested ? 1 : 0);
    if (c.Requested) {
      EXPECT_EQ(Opener.Requests[0], TSReportKind::rkResponseSheet);
    }
    Report.Unprepare();
  }
  EXPECT_EQ(Shell.PdfAsked, 0);
}

TEST_F(PrintPreviewTest, KeptWindowLetsTheClosedReportGo) {
  SetDialogFormScript([](TfrmDialogForm&) {});
  TfrmPrintPreview& preview = PrintPreviewForm();
  {
    TestReport report;
    report.AcquireObjects();
    EXPECT_EQ(preview.Open(&Opener, &File, &report), TSModalResult::mrIgnore);
  }
  EXPECT_EQ(preview.Report(), nullptr);
  // A later refresh or command-state request finds nothing to show.
  QEvent updateBar(UpdateBarEventType);
  QCoreApplication::sendEvent(&preview, &updateBar);
  PrintPreviewHost()->UpdatePreview();
  EXPECT_FALSE(preview.IsPrepared());
  FreeSingleForms();
}

TEST_F(PrintPreviewTest, PageDrawnAtTheZoom) {
  SetPages(2);
  Run([&](TfrmPrintPreview& APreview) {
    TSPrintPreview& view = *APreview.ppPrintPreview;
    view.SetZoom(100);
    const QImage& page = view.PageImage();
    // The paper at the window's resolution: A4 on the virtual device.
    const int ppi = APreview.logicalDpiX();
    EXPECT_NEAR(page.width(), 210 * ppi / 25.4, 2);
    EXPECT_NEAR(page.height(), 297 * ppi / 25.4, 2);
    view.SetZoom(50);
    EXPECT_NEAR(view.PageImage().width(), 105 * ppi / 25.4, 2);
  });
}

// Whether a line's pixel lies within ARadius pixels of APoint of the image: the preview
// shows pages in grey tones, so the red cross shows as a grey darker than the paper.
bool LineNear(const QImage& AImage, QPointF APoint, int ARadius) {
  for (int dy = -ARadius; dy <= ARadius; ++dy)
    for (int dx = -ARadius; dx <= ARadius; ++dx) {
      const QPoint p = APoint.toPoint() + QPoint(dx, dy);
      if (!AImage.rect().contains(p)) continue;
      if (qGray(AImage.pixel(p)) < 200) return true;
    }
  return false;
}

// A page whose drawing fails is told once, however often it is painted again, and shows
// as a white sheet crossed out from corner to corner.
TEST_F(PrintPreviewTest, APageThatFailsToDrawIsToldOnceAndShownCrossedOut) {
  SetPages(2);
  Report.Test().DrawContent = [](QPainter&) { throw std::runtime_error("pagina illeggibile"); };
  int told = -1;
  QImage page;
  Run([&](TfrmPrintPreview& APreview) {
    TSPrintPreview& view = *APreview.ppPrintPreview;
    view.SetZoom(100);
    for (int repaint = 0; repaint < 3; ++repaint) {
      view.InvalidatePage();
      page = view.PageImage();
    }
    told = int(UI.TakeShownTexts().size());
  });
  EXPECT_EQ(told, 1);
  ASSERT_FALSE(page.isNull());
  const double w = page.width() - 1, h = page.height() - 1;
  // On both diagonals, at a quarter, the middle and three quarters of the way.
  for (const double t : {0.25, 0.5, 0.75}) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(LineNear(page, QPointF(t * w, t * h), 2));
    EXPECT_TRUE(LineNear(page, QPointF((1 - t) * w, t * h), 2));
  }
  // Away from the diagonals the sheet is white.
  for (const QPointF p : {QPointF(w / 2, h / 8), QPointF(w / 2, h * 7 / 8), QPointF(w / 8, h / 2), QPointF(w * 7 / 8, h / 2)}) {
    EXPECT_FALSE(LineNear(page, p, 2));
    EXPECT_EQ(page.pixelColor(p.toPoint()), QColor(Qt::white));
  }
}

TEST(PrintPreviewForm, OneWindowForTheProgramThatTheDialogsReach) {
  TfrmPrintPreview& preview = PrintPreviewForm();
  EXPECT_EQ(&PrintPreviewForm(), &preview);
  EXPECT_EQ(PrintPreviewHost(), &preview);
  EXPECT_EQ(preview.windowTitle(), "Anteprima di stampa");
  EXPECT_TRUE(preview.pnlButtons->isHidden());
  // It ends with the main window, and the dialogs no longer reach it.
  FreeSingleForms();
  EXPECT_EQ(PrintPreviewHost(), nullptr);
}

}  // namespace
}  // namespace ulmaro::test

namespace ulmaro::test {
namespace {

// A document that counts its prints.
class TSCountedPrintsFile : public TSNoteFile {
 public:
  int Prints = 0;
  bool Print(TSReportKind, TSOpenMode AOpenMode) override {
    EXPECT_EQ(AOpenMode, TSOpenMode::omView);
    ++Prints;
    return true;
  }
  TSReport* GetCurrentReport(TSReportKind) override { return Report; }
  TSReport* Report = nullptr;
};

struct TSSaveDialogSeen {
  int Shown = 0;
  QString Proposed;
  QString Folder;
  QString Extension;
  QString Filter;
};

class PrintCommands : public PrintPreviewTest {
 protected:
  void SetUp() override {
    PrintPreviewTest::SetUp();
    SetPages(2);
    Counted.Report = &Report;
    SetSaveDialogHandler([this](QString& AName, const QString& AFolder, const QString& AExtension, const QString& AFilter) {
      ++Seen.Shown;
      Seen.Proposed = AName;
      Seen.Folder = AFolder;
      Seen.Extension = AExtension;
      Seen.Filter = AFilter;
      if (Chosen.isEmpty()) return false;
      AName = Chosen;
      return true;
    });
  }
  void TearDown() override {
    SetSaveDialogHandler(nullptr);
    SetReportPDFExporter(nullptr);
    PrintPreviewTest::TearDown();
  }

  TSCountedPrintsFile Counted;
  TSSaveDialogSeen Seen;
  QString Chosen;
  QTemporaryDir Folder;
};

TEST_F(PrintCommands, SavingAsPdfProposesTheTitleAndWritesTheChosenFile) {
  // Without a PDF writer in the program: 9930, no dialog.
  EXPECT_FALSE(SavePDFPrintout(&File, &Report));
  EXPECT_EQ(Seen.Shown, 0);
  EXPECT_EQ(UI.DialogTexts(), QStringList{GetEventMessage(9930)});
  QStringList written;
  SetReportPDFExporter([&](TSCustomFormFile&, TSReport&, const QString& AFolder, const QString& AName) {
    written << AFolder + u'|' + AName;
    return true;
  });
  // Cancelled: nothing written.
  EXPECT_FALSE(SavePDFPrintout(&File, &Report));
  EXPECT_EQ(Seen.Shown, 1);
  EXPECT_EQ(Seen.Proposed, Report.Title());
  EXPECT_EQ(Seen.Extension, u"pdf");
  EXPECT_EQ(Seen.Filter, u"File Adobe Acrobat (*.pdf)|*.pdf");
  EXPECT_TRUE(written.isEmpty());
  Chosen = Folder.filePath(QStringLiteral("vendite.pdf"));
  EXPECT_TRUE(SavePDFPrintout(&File, &Report));
  EXPECT_EQ(written, QStringList{Folder.path() + QStringLiteral("|vendite.pdf")});
}

// Names with dots keep them: ".pdf" is added once to the name chosen (unless it ends with
// it) and the file of that name is written; replacing an existing file of the name written
// asks first, when the dialog asked about another name.
TEST_F(PrintCommands, SavingAsPdfKeepsDotsAndAsksBeforeReplacingTheFileWritten) {
  // The writer of the program, down to the file: the export's own naming rule.
  SetReportPDFExporter([](TSCustomFormFile&, TSReport&, const QString& AFolder, const QString& AName) {
    QFile file(GetExportFilePath(AFolder, AName, TSExportKind::ekPDF, TSExportPrefs(), false, true));
    return file.open(QIODevice::WriteOnly) && file.write("nuovo") == 5;
  });
  const auto files = [this] {
    QStringList names = QDir(Folder.path()).entryList(QDir::Files, QDir::Name);
    return names;
  };
  const auto content = [this](const QString& AName) {
    QFile file(Folder.filePath(AName));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
  };
  struct Case {
    const char* Name;
    QString Chosen;
    bool Existing;     // "Vendite 31.12.2011.pdf" is there before
    int Answer;        // to the question, when one is asked
    QStringList Asked;
    QString Content;   // of "Vendite 31.12.2011.pdf" afterwards
  };
  const QString target = QStringLiteral("Vendite 31.12.2011.pdf");
  const QString question = GetEventMessage(7115, {Folder.filePath(target)});
  const Case cases[] = {
      {"with .pdf", QStringLiteral("Vendite 31.12.2011.pdf"), false, 0, {}, QStringLiteral("nuovo")},
      {"without .pdf", QStringLiteral("Vendite 31.12.2011"), false, 0, {}, QStringLiteral("nuovo")},
      {"with .PDF", QStringLiteral("Vendite 31.12.2011.PDF"), false, 0, {}, QStringLiteral("nuovo")},
      // The dialog confirmed the name typed: no second question.
      {"with .pdf over an existing file", QStringLiteral("Vendite 31.12.2011.pdf"), true, 0, {}, QStringLiteral("nuovo")},
      {"without .pdf over an existing file, kept", QStringLiteral("Vendite 31.12.2011"), true, TSMsgAnswer::No, {question},
       QStringLiteral("vecchio")},
      {"without .pdf over an existing file, replaced", QStringLiteral("Vendite 31.12.2011"), true, TSMsgAnswer::Yes,
       {question}, QStringLiteral("nuovo")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const QString& name : files()) QFile::remove(Folder.filePath(name));
    if (c.Existing) {
      QFile old(Folder.filePath(target));
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("vecchio");
    }
    UI.TakeShownTexts();
    if (c.Answer) UI.QueueAnswer(c.Answer);
    Chosen = Folder.filePath(c.Chosen);
    EXPECT_EQ(SavePDFPrintout(&File, &Report), c.Content == u"nuovo");
    EXPECT_EQ(UI.TakeShownTexts(), c.Asked);
    EXPECT_EQ(files(), QStringList{target});
    EXPECT_EQ(content(target), c.Content);
  }
}

// Stampa in the preview without a printer proposes the report's title as the PDF's name,
// cut to what the file system takes with the extension: a name it can write, of the
// title's beginning; a short title whole.
TEST_F(PrintCommands, TheProposedNameIsCutToWhatTheFileSystemTakes) {
  TSApplicationPrintPreviewShell application;
  SetPrintPreviewShell(&application);
  SetReportPDFExporter([](TSCustomFormFile&, TSReport&, const QString&, const QString&) { return true; });
  struct Case {
    const char* Name;
    QString Title;
  };
  const Case cases[] = {
      {"short", QStringLiteral("Vendite per regione")},
      {"300 characters", QString(150, QChar(0xE0)) + QString(150, u'x')},
      {"300 plain characters", QString(300, u'v')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Report.TitleText = c.Title;
    Seen = {};
    Run([](TfrmPrintPreview& APreview) { APreview.mniReportPrint->trigger(); });
    ASSERT_EQ(Seen.Shown, 1);
    const QString proposed = Seen.Proposed;
    ASSERT_FALSE(proposed.isEmpty());
    EXPECT_TRUE(c.Title.startsWith(proposed));
    QFile file(Folder.filePath(proposed + QStringLiteral(".pdf")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << proposed.size();
    file.close();
    file.remove();
    if (proposed.size() < c.Title.size()) {
      // One character more and the file system refuses the name.
      QFile longer(Folder.filePath(c.Title.left(proposed.size() + 1) + QStringLiteral(".pdf")));
      EXPECT_FALSE(longer.open(QIODevice::WriteOnly));
    } else {
      EXPECT_EQ(proposed, c.Title);
    }
  }
}

TEST_F(PrintCommands, WithoutAPrinterThePrintCommandSavesAPdf) {
  QStringList written;
  SetReportPDFExporter([&](TSCustomFormFile&, TSReport& AReport, const QString&, const QString& AName) {
    EXPECT_EQ(&AReport, &Report);
    written << AName;
    return true;
  });
  Chosen = Folder.filePath(QStringLiteral("stampa.pdf"));
  PrintPrintoutWithDialog(Counted, TSReportKind::rkResponseSheet);
  EXPECT_EQ(written, QStringList{QStringLiteral("stampa.pdf")});
  EXPECT_EQ(Counted.Prints, 0);
}

TEST_F(PrintCommands, WithAPrinterOkAndIgnorePrintCancelDoesNot) {
  Printers.HasPrinter = true;
  ResetGlobalPrintoutDevices();
  for (const auto& [answer, prints] : {std::pair{TSModalResult::mrOk, 1}, std::pair{TSModalResult::mrIgnore, 1},
                                       std::pair{TSModalResult::mrCancel, 0}, std::pair{TSModalResult::mrClose, 0}}) {
    SCOPED_TRACE(answer);
    Counted.Prints = 0;
    SetDialogFormScript([answer = answer](TfrmDialogForm& ADialog) {
      EXPECT_NE(dynamic_cast<TfrmPrintProperties*>(&ADialog), nullptr);
      ADialog.done(answer);
    });
    PrintPrintoutWithDialog(Counted, TSReportKind::rkResponseSheet);
    EXPECT_EQ(Counted.Prints, prints);
  }
  EXPECT_EQ(Seen.Shown, 0);
}

TEST_F(PrintCommands, TheSettingsDialogOfAKindNotInTheBuildSays9950) {
  EXPECT_EQ(OpenReportPropertiesForm(&File, &Report), TSModalResult::mrCancel);
  EXPECT_EQ(UI.DialogTexts(), QStringList{GetEventMessage(9950, {ReportPropertiesCaption(Report.Kind())})});
  int opened = 0;
  SetReportPropertiesLauncher([&](TSCustomFormFile* AFile, TSReport* AReport) {
    EXPECT_EQ(AFile, &File);
    EXPECT_EQ(AReport, &Report);
    ++opened;
    return TSModalResult::mrOk;
  });
  // The preview's settings item goes through the application's routine.
  TSApplicationPrintPreviewShell shell;
  EXPECT_EQ(shell.OpenReportPropertiesForm(&File, &Report), TSModalResult::mrOk);
  EXPECT_EQ(opened, 1);
  SetReportPropertiesLauncher(nullptr);
}

}  // namespace
}  // namespace ulmaro::test
