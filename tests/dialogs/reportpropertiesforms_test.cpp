// The report settings dialogs on a query document of the demo (amounts of 2011 by region
// and province): what they write into the report, their layer lists and per-layer
// options, their favourites, and a report set up through the dialog and printed as PDF,
// read back by poppler's tools.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "chartdialogfixture.h"
#include "repository/databaseengine.h"
#include "dialogs/chartreportformatframe.h"
#include "dialogs/printareaframe.h"
#include "dialogs/printstyleframes.h"
#include "dialogs/reportpropertiesforms.h"
#include "dialogs/sheetstyleoptionforms.h"
#include "designer/scriptform.h"
#include "export/reportpdfexport.h"
#include "export/reporttasks.h"
#include "foundation/messages.h"
#include "formats/datamartprefs.h"
#include "formats/exportprefs.h"
#include "formats/look.h"
#include "formats/paperprefs.h"
#include "formats/printerdevice.h"
#include "formats/printoutprefs.h"
#include "formats/printprefs.h"
#include "formats/sheetstyle.h"
#include "formats/userprefs.h"
#include "gui/buttonedit.h"
#include "gui/pagecontrol.h"
#include "gui/spinedit.h"
#include "gui/virtualtree.h"
#include "printing/chartreport.h"
#include "printing/gridreport.h"
#include "printing/sheetreportservices.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/listdataengine.h"
#include "query/listsheet.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "scripting/scripter.h"
#include "shell/customform.h"
#include "shell/paperpatternframe.h"
#include "shell/printcommands.h"
#include "shell/printpreview.h"
#include "shell/printpreviewview.h"
#include "support/demohome.h"
#include "support/demosalesrequest.h"
#include "support/noprinters.h"
#include "support/pdftools.h"
#include "support/scriptedui.h"

namespace {

using namespace ulmaro::test;
using LayerOpt = TSLayerSheetPrintoutFormatOption;

struct TSPdfWord {
  int Page = 0;
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  QString Text;
};

// The words of every page with their boxes in points, and each page's size.
std::vector<TSPdfWord> PdfWords(const QString& APath, QSizeF& APageSize) {
  const QString html = PdfToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), APath, QStringLiteral("-")});
  const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
  const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
  std::vector<TSPdfWord> words;
  int pageNumber = 0;
  for (const QString& line : html.split(u'\n')) {
    if (const auto match = page.match(line); match.hasMatch()) {
      ++pageNumber;
      APageSize = {match.captured(1).toDouble(), match.captured(2).toDouble()};
    } else if (const auto w = word.match(line); w.hasMatch()) {
      // The word as text: the markup's entities decoded, a typographic apostrophe as typed.
      QString text = w.captured(5);
      text.replace(QStringLiteral("&#39;"), QStringLiteral("'")).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
      text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
      text.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
      text.replace(QChar(0x2019), u'\'');
      words.push_back({pageNumber, w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                       w.captured(4).toDouble(), text});
    }
  }
  return words;
}

QString PageText(const QString& APath, int APage) {
  const QString page = QString::number(APage);
  return PdfToolOutput(QStringLiteral("pdftotext"),
                 {QStringLiteral("-f"), page, QStringLiteral("-l"), page, QStringLiteral("-layout"), APath, QStringLiteral("-")});
}

class ReportPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Page sizes and margins of the generic device, whatever queues the machine has.
    SetPrinterQuery(&Printers);
    ResetGlobalPrintoutDevices();
    Prefs.CreateObjects();
    InstallUserPrefs(&Prefs);
    InstallKernelObjectModel();
    InstallDisplays();
    InstallSheetReportServices();
    InstallReportTasks();
    InstallScripting();
    InstallDialogs();
  }
  void TearDown() override {
    File.reset();
    Demo.Close();
    UninstallScripting();
    UninstallReportTasks();
    UninstallSheetReportServices();
    InstallUserPrefs(nullptr);
    SetPrinterQuery(nullptr);
    ResetGlobalPrintoutDevices();
  }
  TSNoPrinters Printers;

  // The demo's amounts of 2011 by the levels in a query document, executed.
  TSResponseSheet* SalesSheet(const QStringList& ALevels) {
    TSDemoHome& home = SQLiteHome();
    Datamart = home.Written ? Demo.OpenDatamart(home.Folder.path()) : nullptr;
    if (!Datamart) return nullptr;
    auto* tpl = static_cast<TSTemplate*>(Datamart->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE")));
    File = std::make_unique<TSQueryFile>();
    if (!tpl || !File->LoadFromKernelObject(tpl)) return nullptr;
    TSQuery& query = *File->GetQuery();
    SetDemoSalesRequest(*query.Request, *Datamart->Library);
    query.Request->LevelEntities.Clear();
    for (const QString& level : ALevels) query.Request->LevelEntities.Add(Datamart->Library->Dimensions.FindByCode(level));
    query.Response->CheckHasResponseSheets();
    if (!File->Execute() || query.Response->ResponseSheets.Count() == 0) return nullptr;
    return static_cast<TSResponseSheet*>(query.Response->ResponseSheets[0]);
  }
  // The list report of the demo's customers' lookup, on the open datamart.
  TSListSheetReport* CustomersListReport() {
    auto* customer = static_cast<TSDimension*>(Datamart->Library->Dimensions.FindByCode(QStringLiteral("CLIENTE")));
    TSLookup* lookup = customer ? AcquireValueLookup(customer->GetValue()) : nullptr;
    if (!lookup) return ADD_FAILURE() << "no customers' lookup", nullptr;
    if (!lookup->Open()) return ADD_FAILURE() << lookup->LastError().toStdString(), nullptr;
    TSListSheet* sheet = lookup->AcquireListSheet();
    auto* report = sheet ? dynamic_cast<TSListSheetReport*>(sheet->AcquireSheetReport(true)) : nullptr;
    if (report) report->AcquireObjects();
    return report;
  }
  TSResponseSheetReport* SheetReport(TSResponseSheet& ASheet) {
    return static_cast<TSResponseSheetReport*>(SheetReportServices()->AcquireSheetReport(ASheet));
  }
  // The regions that sold in 2011, as the database names them.
  std::set<QString> DatabaseRegions() {
    TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
    std::set<QString> regions;
    const QString select = QStringLiteral(
        "SELECT DISTINCT D.DES_REGIONE FROM VENDITE V, CLIENTI C, PROVINCE P, REGIONI D WHERE C.COD_CLIENTE = "
        "V.COD_CLIENTE AND P.COD_PROVINCIA = C.COD_PROVINCIA AND D.COD_REGIONE = P.COD_REGIONE AND V.GIORNO LIKE '2011%'");
    if (!engine.ExecSelect(select, false)) return ADD_FAILURE() << engine.ErrorMessage.toStdString(), regions;
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord()) regions.insert(engine.GetString(0, isNull));
    engine.CloseSelect();
    return regions;
  }
  static QStringList Items(const QComboBox* AList) {
    QStringList items;
    for (int i = 0; i < AList->count(); ++i) items << AList->itemText(i);
    return items;
  }
  void AnswerFavorite(bool ASave) {
    Scripts.On<TfrmAsFavorite>([ASave](TfrmAsFavorite& AForm) {
      (ASave ? AForm.rbSaveToPrefs : AForm.rbRestoreFromPrefs)->click();
      AForm.pbOk->click();
    });
  }
  // What the print preview of AReport shows while its report dialog TForm turns the paper to
  // the other orientation, makes AAlso's change, applies and is cancelled.
  struct TSApplyThenCancelRun {
    bool CanApply = false;
    int Opened = 0, Cancelled = 0;
    QSize OpenedPaper, AppliedPaper, CancelledPaper;
    std::unique_ptr<TSClipboardFile> Opening;  // the report as the preview opened it
  };
  template <class TForm>
  TSApplyThenCancelRun ApplyThenCancelFromThePreview(TSReport* AReport,
                                                     const std::function<void(TForm&)>& AAlso = nullptr) {
    TSApplyThenCancelRun run;
    TSApplicationPrintPreviewShell shell;
    SetPrintPreviewShell(&shell);
    TfrmPrintPreview* shown = nullptr;
    const auto paper = [&shown] { return QSize(shown->ppPrintPreview->PaperWidth(), shown->ppPrintPreview->PaperHeight()); };
    Scripts.On<TForm>([&](TForm& AForm) {
      run.CanApply = AForm.CanApply();
      // The other orientation than the paper the report opened on (the automatic one turns a
      // wide sheet to landscape).
      const bool wide = run.OpenedPaper.width() > run.OpenedPaper.height();
      (wide ? AForm.framePrintAreaPrefs->rbPortrait : AForm.framePrintAreaPrefs->rbLandscape)->click();
      if (AAlso) AAlso(AForm);
      AForm.pbApply->click();
      run.AppliedPaper = paper();
      AForm.pbCancel->click();
    });
    Scripts.On<TfrmPrintPreview>([&](TfrmPrintPreview& APreview) {
      shown = &APreview;
      QApplication::setActiveWindow(&APreview);
      run.Opening = AReport->CopyToClipboardFile();
      run.Opened = APreview.ppPrintPreview->TotalPages();
      run.OpenedPaper = paper();
      APreview.ReportPropertiesClick();
      run.Cancelled = APreview.ppPrintPreview->TotalPages();
      run.CancelledPaper = paper();
    });
    {
      QWidget opener;
      TfrmPrintPreview preview;
      preview.Open(&opener, File.get(), AReport);
    }
    SetPrintPreviewShell(nullptr);
    return run;
  }
  // Header and footer first: each limits the top or bottom margin that follows it.
  static void SetMargins(TSPrintAreaPrefsFrame& AFrame, int AValue) {
    for (TSSpinEdit* edit : {AFrame.txtHeaderMargin, AFrame.txtFooterMargin, AFrame.txtLeftMargin, AFrame.txtRightMargin,
                             AFrame.txtTopMargin, AFrame.txtBottomMargin})
      edit->setValue(AValue);
  }

  TSUserPrefs Prefs;
  TSScriptedMessageUI Ui;
  TSDemoSession Demo;
  TSDatamart* Datamart = nullptr;
  std::unique_ptr<TSQueryFile> File;
  TSDialogScripts Scripts;
  QTemporaryDir Folder;
};

const QStringList TwoLevels = {QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA")};

// Landscape, six margins of 20 mm, a page break at each region and a scripted title, with
// banner and cover off: the printed PDF is A4 across, no word comes nearer than 20 mm to an
// edge, each region starts a page and the title is on every page. (Across, the top and
// bottom margins stop at 15 mm: header and top margin share a sixth of the page height.)
TEST_F(ReportPropertiesTest, ThePrintedPdfFollowsPageLayoutAndTitleSetInTheDialog) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr) << Ui.DialogTexts().join(u'|').toStdString();
  TSResponseSheetReport* report = SheetReport(*sheet);
  ASSERT_NE(report, nullptr);
  Scripts.On<TfrmResponseSheetReportProperties>([](TfrmResponseSheetReportProperties& AForm) {
    AForm.frameReadPrefs->rbAllLevels->click();
    AForm.rbCustomLayout->click();
    const int region = AForm.cmbBreakLayer->findText(QStringLiteral("Regione"), Qt::MatchFixedString);
    ASSERT_GT(region, 0) << Items(AForm.cmbBreakLayer).join(u'|').toStdString();
    AForm.cmbBreakLayer->setCurrentIndex(region);
    AForm.frameTitleScript->rbCustom->click();
    AForm.frameTitleScript->txtCustom->setText(QStringLiteral("='Riepilogo' + 'Zq'"));
    AForm.framePrintoutPrefs->cbPrintBanner->setChecked(false);
    AForm.framePrintoutPrefs->cbPrintCover->setChecked(false);
    AForm.framePrintAreaPrefs->rbLandscape->click();
    SetMargins(*AForm.framePrintAreaPrefs, 20);
    // The paper's header carries the title on every page.
    AForm.framePrintoutPrefs->cbPrintPaper->setChecked(true);
    AForm.pbOk->click();
  });
  ASSERT_EQ(OpenReportPropertiesForm(File.get(), report), TSModalResult::mrOk) << Ui.TakeShownTexts().join(u'|').toStdString();
  EXPECT_EQ(report->Title(), QStringLiteral("RiepilogoZq"));
  EXPECT_GT(report->BreakLayerId, 0);
  EXPECT_TRUE(report->Options.Contains(TSReportOption::roCustomLayout));
  const TSPrintAreaPrefs& area = *report->PrintAreaPrefs;
  EXPECT_EQ(area.PrinterOrientation, TPrinterOrientation::poLandscape);
  for (const qint32 margin : {area.LeftMargin, area.RightMargin, area.HeaderMargin, area.FooterMargin}) EXPECT_EQ(margin, 20);
  // Across, a sixth of the 210 mm height holds header and top margin together: 20 + 15.
  EXPECT_EQ(area.TopMargin, 15);
  EXPECT_EQ(area.BottomMargin, 15);

  TSExportPrefs prefs;
  ASSERT_TRUE(ExportReportToPDF(*File, *report, Folder.path(), QStringLiteral("Regioni"), prefs))
      << Ui.TakeShownTexts().join(u'|').toStdString();
  const QString path = Folder.filePath(QStringLiteral("Regioni.pdf"));
  const QString info = PdfToolOutput(QStringLiteral("pdfinfo"), {path});
  // Landscape A4: 841.89 x 595.28 pt, which pdfinfo may round.
  const QRegularExpressionMatch size =
      QRegularExpression(QStringLiteral("Page size:\\s*([0-9.]+) x ([0-9.]+) pts")).match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  EXPECT_NEAR(size.captured(1).toDouble(), 841.89, 0.5);
  EXPECT_NEAR(size.captured(2).toDouble(), 595.28, 0.5);

  QSizeF pageSize;
  const std::vector<TSPdfWord> words = PdfWords(path, pageSize);
  ASSERT_FALSE(words.empty());
  const double margin = 20 / 25.4 * 72 - 0.5;
  for (const TSPdfWord& word : words) {
    EXPECT_GE(word.XMin, margin) << word.Text.toStdString() << " page " << word.Page;
    EXPECT_GE(word.YMin, margin) << word.Text.toStdString() << " page " << word.Page;
    EXPECT_LE(word.XMax, pageSize.width() - margin) << word.Text.toStdString() << " page " << word.Page;
    EXPECT_LE(word.YMax, pageSize.height() - margin) << word.Text.toStdString() << " page " << word.Page;
  }
  const int pages = words.back().Page;
  // Each page's words, split at hyphens too: long names may wrap within their cell.
  std::vector<std::set<QString>> pageWords(size_t(pages) + 1);
  for (const TSPdfWord& word : words)
    for (const QString& part : word.Text.split(u'-', Qt::SkipEmptyParts)) pageWords[size_t(word.Page)].insert(part);
  const std::set<QString> regions = DatabaseRegions();
  ASSERT_GT(regions.size(), 3u);
  std::set<QString> printed;
  for (int page = 1; page <= pages; ++page) {
    const std::set<QString>& onThisPage = pageWords[size_t(page)];
    EXPECT_TRUE(onThisPage.count(QStringLiteral("RiepilogoZq"))) << "page " << page << ": " << PageText(path, page).toStdString();
    QStringList onPage;
    for (const QString& region : regions) {
      const QStringList parts = region.split(QRegularExpression(QStringLiteral("[\\s-]")), Qt::SkipEmptyParts);
      // A name may run into the next cell's text: a part matches the start of a word.
      const auto found = [&](const QString& APart) {
        return std::any_of(onThisPage.begin(), onThisPage.end(), [&](const QString& AWord) { return AWord.startsWith(APart); });
      };
      if (std::all_of(parts.begin(), parts.end(), found))
        onPage << region;
    }
    // A page holds the rows of one region at most: each region began a page of its own.
    EXPECT_LE(onPage.size(), 1) << "page " << page << ": " << onPage.join(u',').toStdString();
    for (const QString& region : onPage) printed.insert(region);
  }
  QStringList missing;
  for (const QString& region : regions)
    if (!printed.count(region)) missing << region;
  EXPECT_TRUE(missing.isEmpty()) << missing.join(u',').toStdString();
}

// Opened from the print preview the dialog shows Apply, which lays the previewed pages out
// again (the paper turns to the other orientation); Cancel puts report and preview back.
TEST_F(ReportPropertiesTest, ApplyFromThePrintPreviewLaysThePagesOutAgain) {
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  const TSApplyThenCancelRun run = ApplyThenCancelFromThePreview<TfrmResponseSheetReportProperties>(SheetReport(*sheet));
  EXPECT_TRUE(run.CanApply);
  EXPECT_GT(run.Opened, 0);
  EXPECT_EQ(run.AppliedPaper, run.OpenedPaper.transposed());
  EXPECT_EQ(run.Cancelled, run.Opened);
  EXPECT_EQ(run.CancelledPaper, run.OpenedPaper);
}

// The chart report's dialog from the preview: the other orientation applied lays the previewed
// pages out again; Annulla gives back the report and the paper of the dialog's opening.
TEST_F(ReportPropertiesTest, TheChartReportsCancelAfterApplyFromThePreviewGivesTheReportBack) {
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  InstallChartServices();
  const auto charts = qScopeGuard([] { UninstallChartServices(); });
  sheet->SheetModes.Include(TSSheetMode::smChart);
  ASSERT_NE(sheet->AcquireChart(), nullptr);
  SheetChartServices()->OpenChart(*sheet);
  auto* report = static_cast<TSChartReport*>(SheetReportServices()->AcquireChartReport(*sheet));
  ASSERT_NE(report, nullptr);
  report->AcquireObjects();
  const TSApplyThenCancelRun run = ApplyThenCancelFromThePreview<TfrmChartReportProperties>(report);
  EXPECT_TRUE(Scripts.Opened.contains(QStringLiteral("TfrmChartReportProperties")));
  EXPECT_TRUE(run.CanApply);
  EXPECT_EQ(run.AppliedPaper, run.OpenedPaper.transposed());
  EXPECT_EQ(run.CancelledPaper, run.OpenedPaper);
  ASSERT_NE(run.Opening, nullptr);
  EXPECT_TRUE(report->CopyToClipboardFile()->IsEqual(*run.Opening));
}

// The list report's dialog from the preview, on the demo's customers' lookup in a query
// document's filter: the other orientation and row numbers applied lay the previewed pages
// out again; Annulla gives back the list's report and the page of the dialog's opening.
TEST_F(ReportPropertiesTest, TheListReportsCancelAfterApplyFromThePreviewGivesTheReportBack) {
  ASSERT_NE(SalesSheet(TwoLevels), nullptr);
  TSListSheetReport* report = CustomersListReport();
  ASSERT_NE(report, nullptr);
  const TSApplyThenCancelRun run = ApplyThenCancelFromThePreview<TfrmListSheetReportProperties>(
      report, [](TfrmListSheetReportProperties& AForm) {
        AForm.frameSheetPrintoutFormat->cbPrintRowNumbers->setChecked(
            !AForm.frameSheetPrintoutFormat->cbPrintRowNumbers->isChecked());
      });
  EXPECT_TRUE(Scripts.Opened.contains(QStringLiteral("TfrmListSheetReportProperties")));
  EXPECT_TRUE(run.CanApply);
  EXPECT_GT(run.Opened, 0);
  EXPECT_EQ(run.AppliedPaper, run.OpenedPaper.transposed());
  EXPECT_EQ(run.Cancelled, run.Opened);
  EXPECT_EQ(run.CancelledPaper, run.OpenedPaper);
  ASSERT_NE(run.Opening, nullptr);
  EXPECT_TRUE(report->CopyToClipboardFile()->IsEqual(*run.Opening));
}

// From the preview, a page break at each region applied and then cancelled: the preview
// lays out its pages as before the dialog, the report is back to its automatic layout with
// no break, and so is what it stores.
TEST_F(ReportPropertiesTest, CancelAfterApplyOfACustomPageBreakGivesTheLayoutBack) {
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  TSResponseSheetReport* report = SheetReport(*sheet);
  ASSERT_NE(report, nullptr);
  ASSERT_FALSE(report->Options.Contains(TSReportOption::roCustomLayout));
  TSApplicationPrintPreviewShell shell;
  SetPrintPreviewShell(&shell);
  int opened = 0, applied = 0, cancelled = 0;
  TfrmPrintPreview* shown = nullptr;
  Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
    AForm.rbCustomLayout->click();
    const int region = AForm.cmbBreakLayer->findText(QStringLiteral("Regione"), Qt::MatchFixedString);
    ASSERT_GT(region, 0) << Items(AForm.cmbBreakLayer).join(u'|').toStdString();
    AForm.cmbBreakLayer->setCurrentIndex(region);
    AForm.pbApply->click();
    applied = shown->ppPrintPreview->TotalPages();
    AForm.pbCancel->click();
  });
  Scripts.On<TfrmPrintPreview>([&](TfrmPrintPreview& APreview) {
    shown = &APreview;
    QApplication::setActiveWindow(&APreview);
    opened = APreview.ppPrintPreview->TotalPages();
    APreview.ReportPropertiesClick();
    cancelled = APreview.ppPrintPreview->TotalPages();
  });
  {
    QWidget opener;
    TfrmPrintPreview preview;
    preview.Open(&opener, File.get(), report);
  }
  SetPrintPreviewShell(nullptr);
  EXPECT_GT(applied, opened) << "each region starts a page";
  EXPECT_EQ(cancelled, opened);
  EXPECT_FALSE(report->Options.Contains(TSReportOption::roCustomLayout));
  EXPECT_EQ(report->BreakLayerId, -1);
  EXPECT_EQ(report->HeadLayerId, -1);
  // Opened again, the dialog shows the automatic layout.
  bool automatic = false;
  Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
    automatic = !AForm.rbCustomLayout->isChecked();
    AForm.pbCancel->click();
  });
  EXPECT_EQ(OpenReportPropertiesForm(File.get(), report), TSModalResult::mrCancel);
  EXPECT_TRUE(automatic);
}

// Imposta stampa from the preview, cover and header/footer ticked, then Ok, with or without
// Applica before: the preview shows the pages of the new settings, the next page drawn and
// reachable, and the PDF printed from it has the header and footer on every page after
// the cover: the title and "Pagina N di M".
TEST_F(ReportPropertiesTest, OkFromThePrintPreviewShowsAndPrintsThePagesWithTheirPatterns) {
  SKIP_WITHOUT_PDF_TOOLS();
  SetReportPDFExporter([](TSCustomFormFile& AFile, TSReport& AReport, const QString& AFolder, const QString& AName) {
    TSExportPrefs prefs;
    return ExportReportToPDF(AFile, AReport, AFolder, AName, prefs);
  });
  for (const bool applyFirst : {false, true}) {
    SCOPED_TRACE(applyFirst ? "Applica, then Ok" : "Ok");
    TSResponseSheet* sheet = SalesSheet(TwoLevels);
    ASSERT_NE(sheet, nullptr);
    TSResponseSheetReport* report = SheetReport(*sheet);
    report->AcquireObjects();
    report->PrintoutPrefs->Options.Exclude(TSPrintoutPrefsOption::ppoPrintCover);
    report->PrintoutPrefs->Options.Exclude(TSPrintoutPrefsOption::ppoPrintPaper);
    const QString pdf = Folder.filePath(applyFirst ? QStringLiteral("applicato.pdf") : QStringLiteral("ok.pdf"));
    SetSaveDialogHandler([&](QString& AName, const QString&, const QString&, const QString&) {
      AName = pdf;
      return true;
    });
    TSApplicationPrintPreviewShell shell;
    SetPrintPreviewShell(&shell);
    Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
      AForm.framePrintoutPrefs->cbPrintCover->setChecked(true);
      AForm.framePrintoutPrefs->cbPrintPaper->setChecked(true);
      if (applyFirst) AForm.pbApply->click();
      AForm.pbOk->click();
    });
    int pages = 0;
    bool nextEnabled = false;
    QImage second;
    Scripts.On<TfrmPrintPreview>([&](TfrmPrintPreview& APreview) {
      QApplication::setActiveWindow(&APreview);
      APreview.mniReportProperties->trigger();
      pages = APreview.ppPrintPreview->TotalPages();
      EXPECT_EQ(pages, report->Printout().PageCount());
      EXPECT_TRUE(APreview.IsPrepared());
      nextEnabled = APreview.mniNextPage->isEnabled();
      APreview.mniNextPage->trigger();
      EXPECT_EQ(APreview.ppPrintPreview->CurrentPage(), 2);
      second = APreview.ppPrintPreview->PageImage();
      APreview.mniReportPrint->trigger();
    });
    QWidget opener;
    TfrmPrintPreview preview;
    preview.Open(&opener, File.get(), report);
    SetPrintPreviewShell(nullptr);
    SetSaveDialogHandler(nullptr);
    ASSERT_GE(pages, 3);
    EXPECT_TRUE(nextEnabled);
    // The second page is no white sheet.
    ASSERT_FALSE(second.isNull());
    int dark = 0;
    for (int y = 0; y < second.height(); ++y)
      for (int x = 0; x < second.width(); ++x) dark += qGray(second.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << Ui.TakeShownTexts().join(u'|').toStdString();
    const QString title = report->Title();
    for (int page = 2; page <= pages; ++page) {
      const QString text = PageText(pdf, page).simplified();
      EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1 di %2").arg(page).arg(pages))) << page << ": " << text.toStdString();
      EXPECT_TRUE(text.contains(title)) << page << ": " << text.toStdString();
    }
    File.reset();
    Demo.Close();
  }
  SetReportPDFExporter(nullptr);
}

// From the preview the per-layer dialog has an Apply of its own, which takes the choice
// through the report dialog to the report at once; Cancel of both gives the report back.
TEST_F(ReportPropertiesTest, ThePerLayerApplyFromThePreviewReachesTheReportAtOnce) {
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  TSResponseSheetReport* report = SheetReport(*sheet);
  report->AcquireObjects();
  TSApplicationPrintPreviewShell shell;
  SetPrintPreviewShell(&shell);
  bool canApply = false, waited = false, applied = false;
  const auto custom = [report] {
    return report->CustomLayerSheetPrintoutFormatOptions.Contains(LayerOpt::lhspfoPrintTotals);
  };
  std::unique_ptr<TSClipboardFile> before;
  Scripts.On<TfrmLayerSheetPrintoutFormatOptions>([&](TfrmLayerSheetPrintoutFormatOptions& AForm) {
    canApply = AForm.CanApply();
    QComboBox* options = AForm.cmbLayerSheetPrintoutFormatOptions;
    options->setCurrentIndex(options->findData(Ord(LayerOpt::lhspfoPrintTotals)));
    AForm.ShowOption();
    AForm.rbCustom->click();
    for (int i = 0; i < AForm.vtvLayers->RootNode()->ChildCount(); ++i)
      AForm.vtvLayers->Model().setData(AForm.vtvLayers->Model().index(i, 0), i == 1 ? Qt::Checked : Qt::Unchecked,
                                       Qt::CheckStateRole);
    waited = !custom();
    AForm.pbApply->click();
    applied = custom();
    AForm.pbCancel->click();
  });
  Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
    before = report->CopyToClipboardFile();
    AForm.pbLayerFlags->click();
    AForm.pbCancel->click();
  });
  Scripts.On<TfrmPrintPreview>([](TfrmPrintPreview& APreview) {
    QApplication::setActiveWindow(&APreview);
    APreview.ReportPropertiesClick();
  });
  QWidget opener;
  TfrmPrintPreview preview;
  preview.Open(&opener, File.get(), report);
  SetPrintPreviewShell(nullptr);
  EXPECT_TRUE(canApply);
  EXPECT_TRUE(waited);
  EXPECT_TRUE(applied);
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(report->CopyToClipboardFile()->IsEqual(*before));
}

// With ULMARO_SCREENSHOT_DIR set (under Xvfb) every page of the response report's dialog is
// saved there as a picture for a person to look at ("report-pagina.png" and so on).
TEST_F(ReportPropertiesTest, PicturesOfTheReportDialogPages) {
  const QString folder = qEnvironmentVariable("ULMARO_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "ULMARO_SCREENSHOT_DIR is not set";
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  QStringList saved;
  Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
    AForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&AForm));
    for (int page = 0; page < AForm.pcReportProperties->count(); ++page) {
      AForm.pcReportProperties->setCurrentIndex(page);
      QString name = AForm.pcReportProperties->tabText(page).toLower();
      name = QStringLiteral("report-") + name.split(u'/').first().replace(u' ', u'-') + QStringLiteral(".png");
      if (AForm.grab().save(folder + u'/' + name)) saved << name;
    }
    AForm.pbCancel->click();
  });
  OpenReportPropertiesForm(File.get(), SheetReport(*sheet));
  EXPECT_EQ(saved.size(), 6) << saved.join(u',').toStdString();
}

// The layer lists: the current page as read mode empties and greys the break list but keeps
// the head list; the automatic layout stores -1 for both.
TEST_F(ReportPropertiesTest, TheLayerListsFollowReadModeAndAutomaticLayoutStoresMinusOne) {
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  // The frame would show the provinces at the bottom.
  sheet->BottomLevel = sheet->Levels.back().get();
  TSResponseSheetReport* report = SheetReport(*sheet);
  report->BreakLayerId = 1;
  report->HeadLayerId = 0;
  report->Options.Include(TSReportOption::roCustomLayout);
  Scripts.On<TfrmResponseSheetReportProperties>([](TfrmResponseSheetReportProperties& AForm) {
    AForm.frameReadPrefs->rbAllLevels->click();
    EXPECT_TRUE(AForm.cmbBreakLayer->isEnabled());
    EXPECT_EQ(AForm.cmbBreakLayer->itemText(0), QStringLiteral("Nessuno"));
    EXPECT_EQ(AForm.cmbBreakLayer->count(), 2) << Items(AForm.cmbBreakLayer).join(u'|').toStdString();
    EXPECT_EQ(AForm.cmbBreakLayer->currentIndex(), 1);
    EXPECT_EQ(Items(AForm.cmbHeadLayer), QStringList{QStringLiteral("Nessuno")});
    AForm.frameReadPrefs->rbCurrentPage->click();
    EXPECT_FALSE(AForm.cmbBreakLayer->isEnabled());
    EXPECT_EQ(AForm.cmbBreakLayer->count(), 0);
    EXPECT_EQ(AForm.FBreakLayerId, 1);
    EXPECT_TRUE(AForm.cmbHeadLayer->isEnabled());
    EXPECT_EQ(Items(AForm.cmbHeadLayer), QStringList{QStringLiteral("Nessuno")});
    AForm.rbAutoLayout->click();
    EXPECT_FALSE(AForm.cmbHeadLayer->isEnabled());
    AForm.pbOk->click();
  });
  ASSERT_EQ(OpenReportPropertiesForm(File.get(), report), TSModalResult::mrOk);
  EXPECT_EQ(report->BreakLayerId, -1);
  EXPECT_EQ(report->HeadLayerId, -1);
  EXPECT_FALSE(report->Options.Contains(TSReportOption::roCustomLayout));
  EXPECT_EQ(report->ReadPrefs->Mode, TSReadMode::rmCurrentPage);
}

// With a single level both lists offer "Nessuno" alone; stored ids they cannot offer (read
// from a file, or left from a sheet with more levels) show as "Nessuno" and OK writes none.
TEST_F(ReportPropertiesTest, ASheetWithOneLevelOffersNoLayerToBreakOrHead) {
  TSResponseSheet* sheet = SalesSheet({QStringLiteral("REGIONE")});
  ASSERT_NE(sheet, nullptr);
  TSResponseSheetReport* report = SheetReport(*sheet);
  report->Options.Include(TSReportOption::roCustomLayout);
  report->ReadPrefs->Mode = TSReadMode::rmAllLevels;
  report->BreakLayerId = 40;
  report->HeadLayerId = 1;
  Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
    EXPECT_TRUE(AForm.rbCustomLayout->isChecked());
    for (QComboBox* list : {AForm.cmbBreakLayer, AForm.cmbHeadLayer}) {
      EXPECT_TRUE(list->isEnabled());
      EXPECT_EQ(Items(list), QStringList{QStringLiteral("Nessuno")});
      EXPECT_EQ(list->currentIndex(), 0);
    }
    AForm.pbOk->click();
  });
  ASSERT_EQ(OpenReportPropertiesForm(File.get(), report), TSModalResult::mrOk);
  EXPECT_EQ(report->BreakLayerId, -1);
  EXPECT_EQ(report->HeadLayerId, -1);
}

// OK that changed the report marks its document modified, so that closing it asks to
// save; Cancel leaves the document as it was.
TEST_F(ReportPropertiesTest, OkThatChangedTheReportMarksTheDocumentModified) {
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  TSResponseSheetReport* report = SheetReport(*sheet);
  File->SetModified(false);
  Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
    SetMargins(*AForm.framePrintAreaPrefs, 20);
    AForm.pbOk->click();
  });
  EXPECT_EQ(OpenReportPropertiesForm(File.get(), report), TSModalResult::mrOk);
  EXPECT_TRUE(File->States.Contains(TSObjectState::osModified));
  File->SetModified(false);
  Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
    AForm.frameTitleScript->rbCustom->click();
    AForm.frameTitleScript->txtCustom->setText(QStringLiteral("='Annullato'"));
    AForm.pbCancel->click();
  });
  EXPECT_EQ(OpenReportPropertiesForm(File.get(), report), TSModalResult::mrCancel);
  EXPECT_FALSE(File->States.Contains(TSObjectState::osModified));
}

// Cancel after a margin change gives the report its margins back: margins the report had
// before, and a report that had none yet (its margins made when the dialog opened).
TEST_F(ReportPropertiesTest, CancelAfterAMarginChangeKeepsTheReportsMargins) {
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  TSResponseSheetReport* report = SheetReport(*sheet);
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "margins stored before" : "no margins before");
    const TSPrintAreaPrefs defaults;
    qint32 expected = defaults.LeftMargin;
    if (stored) {
      TSPrintAreaPrefs& prefs = report->AcquirePrintAreaPrefs(true);
      prefs.HeaderMargin = prefs.FooterMargin = prefs.LeftMargin = prefs.RightMargin = 12;
      prefs.TopMargin = prefs.BottomMargin = 3;
      expected = 12;
    } else {
      report->PrintAreaPrefs.reset();
    }
    Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
      SetMargins(*AForm.framePrintAreaPrefs, 20);
      AForm.pbCancel->click();
    });
    EXPECT_EQ(OpenReportPropertiesForm(File.get(), report), TSModalResult::mrCancel);
    const TSPrintAreaPrefs& area = report->AcquirePrintAreaPrefs(true);
    EXPECT_EQ(area.LeftMargin, expected);
    EXPECT_EQ(area.RightMargin, stored ? 12 : defaults.RightMargin);
    EXPECT_EQ(area.HeaderMargin, stored ? 12 : defaults.HeaderMargin);
    EXPECT_EQ(area.FooterMargin, stored ? 12 : defaults.FooterMargin);
    EXPECT_EQ(area.TopMargin, stored ? 3 : defaults.TopMargin);
    EXPECT_EQ(area.BottomMargin, stored ? 3 : defaults.BottomMargin);
  }
}

// Per-layer options: "Predefinita" makes every layer follow the format's option of the same
// name; a custom choice keeps exactly the checked layers; Cancel of the owner leaves the
// report as it was.
TEST_F(ReportPropertiesTest, PerLayerOptionsAreDefaultOrTheCheckedLayers) {
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  TSResponseSheetReport* report = SheetReport(*sheet);
  report->AcquireObjects();
  const auto before = report->CopyToClipboardFile();
  const auto select = [](TfrmLayerSheetPrintoutFormatOptions& AForm, LayerOpt AOption) {
    const int index = AForm.cmbLayerSheetPrintoutFormatOptions->findData(Ord(AOption));
    AForm.cmbLayerSheetPrintoutFormatOptions->setCurrentIndex(index);
    AForm.ShowOption();
  };
  // The combo lists the eleven options alphabetically.
  Scripts.On<TfrmLayerSheetPrintoutFormatOptions>([&](TfrmLayerSheetPrintoutFormatOptions& AForm) {
    QStringList captions = Items(AForm.cmbLayerSheetPrintoutFormatOptions);
    EXPECT_EQ(captions.size(), 11);
    QStringList sorted = captions;
    sorted.sort();
    EXPECT_EQ(captions, sorted);
    select(AForm, LayerOpt::lhspfoRepeatHeads);
    AForm.rbAuto->click();
    EXPECT_FALSE(AForm.vtvLayers->isEnabled());
    select(AForm, LayerOpt::lhspfoPrintTotals);
    AForm.rbCustom->click();
    ASSERT_TRUE(AForm.vtvLayers->isEnabled());
    TSVirtualNode* root = AForm.vtvLayers->RootNode();
    ASSERT_GE(root->ChildCount(), 2);
    // The grand total row first, then the layers of the range.
    EXPECT_EQ(root->Child(0)->Data.toInt(), 0);
    for (int i = 0; i < root->ChildCount(); ++i) {
      const QModelIndex index = AForm.vtvLayers->Model().index(i, 0);
      AForm.vtvLayers->Model().setData(index, i == 1 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    AForm.pbOk->click();
  });
  int customLayer = -1;
  const auto open = [&](bool ARepeatHeads, bool AOk) {
    Scripts.On<TfrmResponseSheetReportProperties>([&, ARepeatHeads, AOk](TfrmResponseSheetReportProperties& AForm) {
      AForm.frameReadPrefs->rbAllLevels->click();
      AForm.frameSheetPrintoutFormat->cbRepeatHeads->setChecked(ARepeatHeads);
      AForm.pbLayerFlags->click();
      customLayer = AForm.LayersFlags[size_t(Ord(LayerOpt::lhspfoPrintTotals))].HasBit(true) ? 0 : -1;
      (AOk ? AForm.pbOk : AForm.pbCancel)->click();
    });
    return OpenReportPropertiesForm(File.get(), report);
  };
  ASSERT_EQ(open(true, false), TSModalResult::mrCancel);
  EXPECT_TRUE(report->CopyToClipboardFile()->IsEqual(*before));
  for (const bool repeat : {true, false}) {
    ASSERT_EQ(open(repeat, true), TSModalResult::mrOk);
    const TSBits& heads = report->LayersFlags[size_t(Ord(LayerOpt::lhspfoRepeatHeads))];
    EXPECT_FALSE(report->CustomLayerSheetPrintoutFormatOptions.Contains(LayerOpt::lhspfoRepeatHeads));
    EXPECT_EQ(heads.Size(), int(sheet->Layers.size()));
    for (int layer = 0; layer < heads.Size(); ++layer) EXPECT_EQ(heads.GetBit(layer), repeat) << layer;
    EXPECT_TRUE(report->CustomLayerSheetPrintoutFormatOptions.Contains(LayerOpt::lhspfoPrintTotals));
    const TSBits& totals = report->LayersFlags[size_t(Ord(LayerOpt::lhspfoPrintTotals))];
    int checked = 0;
    for (int layer = 0; layer < totals.Size(); ++layer) checked += totals.GetBit(layer) ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_FALSE(totals.GetBit(0));
  }
  EXPECT_EQ(customLayer, 0);
}

// The favourites of the paper page go to the datamart's preferences, marked modified; the
// report keeps its paper until OK. The look page's "Automatico" disables the pivot styles.
TEST_F(ReportPropertiesTest, PaperFavouriteGoesToTheDatamartAndAutomaticLookDisablesPivotStyles) {
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  auto* datamartPrefs = dynamic_cast<TSDatamartPrefs*>(Datamart->DatamartPrefs.get());
  if (!datamartPrefs) GTEST_SKIP() << "no datamart preferences";
  datamartPrefs->SetState(TSObjectState::osModified, false);
  TSResponseSheetReport* report = SheetReport(*sheet);
  report->AcquireObjects();
  const auto paperBefore = report->PaperPrefs->CopyToClipboardFile();
  AnswerFavorite(true);
  bool pivotEnabledWithOwnStyle = false, pivotEnabledWithAutomatic = true;
  Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
    TSPaperPrefsFrame& paper = *AForm.framePaperPrefs;
    ASSERT_GT(paper.cmbStyles->count(), 0);
    const int other = paper.cmbStyles->currentIndex() == 0 && paper.cmbStyles->count() > 1 ? 1 : 0;
    paper.cmbStyles->setCurrentIndex(other);
    Q_EMIT paper.cmbStyles->activated(other);
    AForm.pbAsFavoritePaperPrefs->click();
    EXPECT_TRUE(datamartPrefs->States.Contains(TSObjectState::osModified));
    EXPECT_TRUE(report->PaperPrefs->CopyToClipboardFile()->IsEqual(*paperBefore));

    TSSheetPrintoutLookFrame& look = *AForm.frameSheetPrintoutLook;
    ASSERT_GT(look.cmbStyles->count(), 0);
    EXPECT_EQ(look.cmbStyles->itemText(0), QStringLiteral("Automatico"));
    if (look.cmbStyles->count() > 1) {
      look.cmbStyles->setCurrentIndex(1);
      Q_EMIT look.cmbStyles->activated(1);
      pivotEnabledWithOwnStyle = AForm.pbPivotGridStyles->isEnabled();
    } else {
      pivotEnabledWithOwnStyle = true;
    }
    look.cmbStyles->setCurrentIndex(0);
    Q_EMIT look.cmbStyles->activated(0);
    pivotEnabledWithAutomatic = AForm.pbPivotGridStyles->isEnabled();
    AForm.pbOk->click();
  });
  OpenReportPropertiesForm(File.get(), report);
  EXPECT_TRUE(pivotEnabledWithOwnStyle);
  EXPECT_FALSE(pivotEnabledWithAutomatic);
  EXPECT_TRUE(report->SheetPrintoutLook->IsAutomaticStyle());
}

// "Stili pi&vot..." opens the pivot styles on the report's printout look. Outside the
// preview it has no Apply and a pick waits for its Ok; the report dialog's Ok keeps what it
// chose, and its Cancel, after the pivot styles' Ok, gives the report back as it opened
// (the pivot style was not in the opening image, so restoring that image must drop it).
TEST_F(ReportPropertiesTest, PivotStylesOpenOnThePrintoutLookAndWaitForOk) {
  Prefs.FilePrefs.SetPatternFilesFolder(Folder.path());
  auto wide = std::make_unique<TSSheetPrintoutStyle>();
  wide->BorderWidth = 3;
  ASSERT_TRUE(wide->SaveToFile(QDir(Folder.path()).filePath(QStringLiteral("largo.ssps"))));
  const TSSheetPrintoutStyle* picked = Prefs.SheetPrintoutStyles.AddOwned(std::move(wide));
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  TSResponseSheetReport* report = SheetReport(*sheet);
  report->AcquireObjects();
  TSSheetPrintoutLook& look = *report->SheetPrintoutLook;
  ASSERT_EQ(look.SheetPrintoutStyle(TSBandKind::bkData), nullptr);
  for (const bool reportOk : {false, true}) {
    SCOPED_TRACE(reportOk ? "report Ok" : "report Cancel");
    const auto opening = report->CopyToClipboardFile();
    bool waited = false, canApply = true, pickedBeforeClosing = false;
    Scripts.On<TfrmPivotGridStyles>([&](TfrmPivotGridStyles& AForm) {
      canApply = AForm.CanApply();
      const int index = AForm.frameDataGridStyle->cmbStyles->findText(QStringLiteral("largo"));
      ASSERT_GE(index, 0);
      AForm.frameDataGridStyle->cmbStyles->setCurrentIndex(index);
      Q_EMIT AForm.frameDataGridStyle->cmbStyles->activated(index);
      waited = look.SheetPrintoutStyle(TSBandKind::bkData) == nullptr;
      AForm.pbOk->click();
    });
    Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
      TSSheetPrintoutLookFrame& frame = *AForm.frameSheetPrintoutLook;
      const int own = frame.cmbStyles->findText(QStringLiteral("largo"));
      ASSERT_GT(own, 0);
      frame.cmbStyles->setCurrentIndex(own);
      Q_EMIT frame.cmbStyles->activated(own);
      ASSERT_TRUE(AForm.pbPivotGridStyles->isEnabled());
      AForm.pbPivotGridStyles->click();
      pickedBeforeClosing = look.SheetPrintoutStyle(TSBandKind::bkData) != nullptr;
      (reportOk ? AForm.pbOk : AForm.pbCancel)->click();
    });
    EXPECT_EQ(OpenReportPropertiesForm(File.get(), report), reportOk ? TSModalResult::mrOk : TSModalResult::mrCancel);
    EXPECT_TRUE(Scripts.Opened.contains(QStringLiteral("TfrmPivotGridStyles")));
    EXPECT_FALSE(canApply);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(pickedBeforeClosing);
    if (reportOk) {
      ASSERT_NE(look.SheetPrintoutStyle(TSBandKind::bkData), nullptr);
      EXPECT_TRUE(look.SheetPrintoutStyle(TSBandKind::bkData)->IsEqual(picked));
    } else {
      EXPECT_EQ(look.SheetPrintoutStyle(TSBandKind::bkData), nullptr);
      EXPECT_TRUE(report->CopyToClipboardFile()->IsEqual(*opening));
    }
  }
}

// From the print preview the pivot styles show "Applica", which reaches the report and the
// preview through the report dialog at once; their Cancel then gives back the report and the
// previewed page as they were before the pivot styles opened (the report dialog's own
// Applica left them so), and the report dialog's Cancel those of its opening.
TEST_F(ReportPropertiesTest, PivotStylesApplyFromThePreviewAndCancelGivesBackTheReport) {
  Prefs.FilePrefs.SetPatternFilesFolder(Folder.path());
  auto wide = std::make_unique<TSSheetPrintoutStyle>();
  wide->BorderWidth = 3;
  ASSERT_TRUE(wide->SaveToFile(QDir(Folder.path()).filePath(QStringLiteral("largo.ssps"))));
  Prefs.SheetPrintoutStyles.AddOwned(std::move(wide));
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  TSResponseSheetReport* report = SheetReport(*sheet);
  report->AcquireObjects();
  TSSheetPrintoutLook& look = *report->SheetPrintoutLook;
  ASSERT_EQ(look.SheetPrintoutStyle(TSBandKind::bkData), nullptr);
  TSApplicationPrintPreviewShell shell;
  SetPrintPreviewShell(&shell);
  TfrmPrintPreview* shown = nullptr;
  std::unique_ptr<TSClipboardFile> opening, beforePivot;
  QImage openingPage, pageBeforePivot;
  bool canApply = false, applied = false, pivotCancelled = false, pageAfterPivot = false;
  Scripts.On<TfrmPivotGridStyles>([&](TfrmPivotGridStyles& AForm) {
    canApply = AForm.CanApply();
    const int index = AForm.frameDataGridStyle->cmbStyles->findText(QStringLiteral("largo"));
    ASSERT_GE(index, 0);
    AForm.frameDataGridStyle->cmbStyles->setCurrentIndex(index);
    Q_EMIT AForm.frameDataGridStyle->cmbStyles->activated(index);
    AForm.pbApply->click();
    applied = look.SheetPrintoutStyle(TSBandKind::bkData) != nullptr;
    AForm.pbCancel->click();
  });
  Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
    TSSheetPrintoutLookFrame& frame = *AForm.frameSheetPrintoutLook;
    const int own = frame.cmbStyles->findText(QStringLiteral("largo"));
    ASSERT_GT(own, 0);
    frame.cmbStyles->setCurrentIndex(own);
    Q_EMIT frame.cmbStyles->activated(own);
    AForm.pbApply->click();
    beforePivot = report->CopyToClipboardFile();
    pageBeforePivot = shown->ppPrintPreview->PageImage();
    ASSERT_TRUE(AForm.pbPivotGridStyles->isEnabled());
    AForm.pbPivotGridStyles->click();
    pivotCancelled = report->CopyToClipboardFile()->IsEqual(*beforePivot);
    pageAfterPivot = shown->ppPrintPreview->PageImage() == pageBeforePivot;
    AForm.pbCancel->click();
  });
  QImage cancelledPage;
  Scripts.On<TfrmPrintPreview>([&](TfrmPrintPreview& APreview) {
    shown = &APreview;
    QApplication::setActiveWindow(&APreview);
    opening = report->CopyToClipboardFile();
    openingPage = APreview.ppPrintPreview->PageImage();
    APreview.ReportPropertiesClick();
    cancelledPage = APreview.ppPrintPreview->PageImage();
  });
  {
    QWidget opener;
    TfrmPrintPreview preview;
    preview.Open(&opener, File.get(), report);
  }
  SetPrintPreviewShell(nullptr);
  EXPECT_TRUE(Scripts.Opened.contains(QStringLiteral("TfrmPivotGridStyles")));
  EXPECT_TRUE(canApply) << "Applica shows under the preview's report dialog";
  EXPECT_TRUE(applied) << "Applica reaches the report at once";
  EXPECT_TRUE(pivotCancelled) << "the report as before the pivot styles opened";
  EXPECT_TRUE(pageAfterPivot) << "the previewed page as before the pivot styles opened";
  ASSERT_NE(opening, nullptr);
  EXPECT_TRUE(report->CopyToClipboardFile()->IsEqual(*opening));
  EXPECT_EQ(look.SheetPrintoutStyle(TSBandKind::bkData), nullptr);
  EXPECT_EQ(cancelledPage, openingPage);
}

// A title that does not run keeps the dialog open with its message, and nothing is written.
TEST_F(ReportPropertiesTest, AFailingTitleScriptKeepsTheDialogOpenAndTheReportUntouched) {
  TSResponseSheet* sheet = SalesSheet(TwoLevels);
  ASSERT_NE(sheet, nullptr);
  TSResponseSheetReport* report = SheetReport(*sheet);
  report->AcquireObjects();
  const auto before = report->CopyToClipboardFile();
  bool stayed = false;
  Scripts.On<TfrmResponseSheetReportProperties>([&](TfrmResponseSheetReportProperties& AForm) {
    AForm.frameTitleScript->rbCustom->click();
    AForm.frameTitleScript->txtCustom->setText(QStringLiteral("='Riepilogo' + "));
    AForm.framePrintAreaPrefs->rbLandscape->click();
    AForm.pbOk->click();
    stayed = AForm.isVisible() || AForm.result() == 0;
    AForm.pbCancel->click();
  });
  EXPECT_EQ(OpenReportPropertiesForm(File.get(), report), TSModalResult::mrCancel);
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(Ui.TakeShownTexts().isEmpty());
  EXPECT_TRUE(report->CopyToClipboardFile()->IsEqual(*before));
}

// The list report's dialog shows what a list prints: only the marked-rows choice of the read
// settings, no layout, no banner, seven of the format's boxes and no indentation or omissis.
TEST(ListSheetReportPropertiesTest, ShowsOnlyWhatAListPrints) {
  TfrmListSheetReportProperties form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Imposta stampa"));
  const QStringList pages = {QStringLiteral("Parametri"), QStringLiteral("Pagina"), QStringLiteral("Formato"),
                             QStringLiteral("Aspetto"), QStringLiteral("Intestazione/piè di pagina"),
                             QStringLiteral("Copertina")};
  ASSERT_EQ(form.pcReportProperties->count(), pages.size());
  for (int i = 0; i < pages.size(); ++i) EXPECT_EQ(form.pcReportProperties->tabText(i), pages[i]);
  for (QWidget* hidden : std::initializer_list<QWidget*>{
           form.frameReadPrefs->rbAllLevels, form.frameReadPrefs->rbCurrentBottomLevel, form.frameReadPrefs->rbCurrentPage,
           form.gbLayout, form.framePrintoutPrefs->cbPrintBanner, form.framePrintoutPrefs->cbPrintHigherLevels,
           form.pbAsFavoritePrintoutPrefs, form.frameSheetPrintoutFormat->txtLevelHeaderIndent,
           form.frameSheetPrintoutFormat->txtOmissisText})
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  EXPECT_FALSE(form.frameReadPrefs->cbMarkedOnly->isHidden());
  QStringList shown;
  for (QCheckBox* box : form.frameSheetPrintoutFormat->CheckBoxes())
    if (!box->isHidden()) shown << box->objectName();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("cbMultiLineHeaders"), QStringLiteral("cbMultiLineCells"),
                                QStringLiteral("cbPrintRowNumbers"), QStringLiteral("cbPrintTitle"),
                                QStringLiteral("cbMinimizePageCount"), QStringLiteral("cbPrintColumnHeaders"),
                                QStringLiteral("cbMinimizeColumnsWidth")}));
}

// The list report's dialog on a real list: the demo's customers' lookup. Through the
// launcher it is the list dialog; marked rows only, landscape and row numbers reach the
// report on Ok, and Cancel leaves it as it was.
TEST_F(ReportPropertiesTest, TheListDialogWritesTheListReport) {
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  Datamart = Demo.OpenDatamart(home.Folder.path());
  ASSERT_NE(Datamart, nullptr);
  ASSERT_TRUE(Datamart->Database->Open());
  TSListSheetReport* report = CustomersListReport();
  ASSERT_NE(report, nullptr);
  const auto before = report->CopyToClipboardFile();
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "Ok" : "Cancel");
    QString title;
    Scripts.On<TfrmListSheetReportProperties>([&](TfrmListSheetReportProperties& AForm) {
      title = AForm.windowTitle();
      EXPECT_TRUE(AForm.frameReadPrefs->rbAllLevels->isHidden());
      AForm.frameReadPrefs->cbMarkedOnly->setChecked(true);
      AForm.framePrintAreaPrefs->rbLandscape->click();
      AForm.frameSheetPrintoutFormat->cbPrintRowNumbers->setChecked(
          !report->SheetPrintoutFormat->Options.Contains(TSSheetPrintoutFormatOption::spfoPrintRowNumbers));
      (ok ? AForm.pbOk : AForm.pbCancel)->click();
    });
    const bool rowNumbers = report->SheetPrintoutFormat->Options.Contains(TSSheetPrintoutFormatOption::spfoPrintRowNumbers);
    EXPECT_EQ(OpenReportPropertiesForm(nullptr, report), ok ? TSModalResult::mrOk : TSModalResult::mrCancel);
    EXPECT_EQ(title, QStringLiteral("Imposta stampa"));
    if (!ok) {
      EXPECT_TRUE(report->CopyToClipboardFile()->IsEqual(*before));
      continue;
    }
    EXPECT_TRUE(report->ReadPrefs->Options.Contains(TSReadOption::roMarkedOnly));
    EXPECT_EQ(report->PrintAreaPrefs->PrinterOrientation, TPrinterOrientation::poLandscape);
    EXPECT_NE(report->SheetPrintoutFormat->Options.Contains(TSSheetPrintoutFormatOption::spfoPrintRowNumbers), rowNumbers);
  }
}

// The chart report dialog on the demo's chart: custom chart layers need one layer at least
// (8291, the dialog stays open); the chosen layers become the totals flags; the sheet
// printout options the chart report hides keep their values.
class ChartReportPropertiesTest : public TSChartDialogFixture {
 protected:
  void SetUp() override {
    TSChartDialogFixture::SetUp();
    InstallSheetReportServices();
    InstallScripting();
  }
  void TearDown() override {
    UninstallScripting();
    UninstallSheetReportServices();
    TSChartDialogFixture::TearDown();
  }
};

TEST_F(ChartReportPropertiesTest, CustomLayersNeedOneAndHiddenSheetOptionsKeepTheirValues) {
  auto* report = static_cast<TSChartReport*>(SheetReportServices()->AcquireChartReport(F.Sheet()));
  ASSERT_NE(report, nullptr);
  report->AcquireObjects();
  using SO = TSSheetPrintoutFormatOption;
  report->SheetPrintoutFormat->Options.Include(SO::spfoRepeatHeads);
  report->SheetPrintoutFormat->Options.Exclude(SO::spfoPrintAlarms);
  QStringList refused;
  int rows = 0;
  Scripts.On<TfrmChartReportProperties>([&](TfrmChartReportProperties& AForm) {
    EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Imposta report grafico"));
    EXPECT_TRUE(AForm.framePrintAreaPrefs->gbPosition->isHidden());
    EXPECT_FALSE(AForm.frameReadPrefs->cbMarkedOnly->isVisibleTo(&AForm));
    AForm.frameReadPrefs->rbAllLevels->click();
    AForm.rbCustomLayers->click();
    ASSERT_TRUE(AForm.vtvCustomLayers->isEnabled());
    rows = AForm.vtvCustomLayers->RootNode()->ChildCount();
    for (int i = 0; i < rows; ++i)
      AForm.vtvCustomLayers->Model().setData(AForm.vtvCustomLayers->Model().index(i, 0), Qt::Unchecked, Qt::CheckStateRole);
    AForm.pbOk->click();
    refused = F.Ui.TakeShownTexts();
    ASSERT_GT(rows, 0);
    AForm.vtvCustomLayers->Model().setData(AForm.vtvCustomLayers->Model().index(rows - 1, 0), Qt::Checked, Qt::CheckStateRole);
    AForm.pbOk->click();
  });
  ASSERT_EQ(OpenReportPropertiesForm(nullptr, report), TSModalResult::mrOk);
  EXPECT_EQ(refused, QStringList{GetEventMessage(8291)});
  EXPECT_TRUE(report->CustomLayerSheetPrintoutFormatOptions.Contains(LayerOpt::lhspfoPrintTotals));
  const TSBits& totals = report->LayersFlags[size_t(Ord(LayerOpt::lhspfoPrintTotals))];
  int checked = 0;
  for (int layer = 0; layer < totals.Size(); ++layer) checked += totals.GetBit(layer) ? 1 : 0;
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(report->SheetPrintoutFormat->Options.Contains(SO::spfoRepeatHeads));
  EXPECT_FALSE(report->SheetPrintoutFormat->Options.Contains(SO::spfoPrintAlarms));

  // Back to automatic: every layer prints its chart.
  Scripts.On<TfrmChartReportProperties>([](TfrmChartReportProperties& AForm) {
    AForm.rbAutoLayers->click();
    EXPECT_FALSE(AForm.vtvCustomLayers->isEnabled());
    EXPECT_EQ(AForm.vtvCustomLayers->RootNode()->ChildCount(), 0);
    AForm.pbOk->click();
  });
  ASSERT_EQ(OpenReportPropertiesForm(nullptr, report), TSModalResult::mrOk);
  EXPECT_FALSE(report->CustomLayerSheetPrintoutFormatOptions.Contains(LayerOpt::lhspfoPrintTotals));
  EXPECT_FALSE(totals.HasBit(false));
}

// The chart report's format favourite: saved, the user's preferences hold the charts per
// page typed while the report keeps its own after Cancel; restored, the dialog shows the
// preferred ones and Ok writes them into the report.
TEST_F(ChartReportPropertiesTest, TheFormatFavouriteIsSavedAndRestored) {
  auto* report = static_cast<TSChartReport*>(SheetReportServices()->AcquireChartReport(F.Sheet()));
  ASSERT_NE(report, nullptr);
  report->AcquireObjects();
  const QSize own = report->ChartReportFormat->GraphPageSize;
  const QSize typed = own == QSize(3, 2) ? QSize(2, 3) : QSize(3, 2);
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "restore");
    Scripts.On<TfrmAsFavorite>([save](TfrmAsFavorite& AForm) {
      (save ? AForm.rbSaveToPrefs : AForm.rbRestoreFromPrefs)->click();
      AForm.pbOk->click();
    });
    QSize shown;
    Scripts.On<TfrmChartReportProperties>([&](TfrmChartReportProperties& AForm) {
      TSChartReportFormatFrame& frame = *AForm.frameChartReportFormat;
      if (save) {
        frame.txtGraphPagingSizeX->setValue(typed.width());
        frame.txtGraphPagingSizeY->setValue(typed.height());
      }
      AForm.pbAsFavoriteChartReportFormat->click();
      shown = QSize(frame.txtGraphPagingSizeX->AsInteger(), frame.txtGraphPagingSizeY->AsInteger());
      (save ? AForm.pbCancel : AForm.pbOk)->click();
    });
    OpenReportPropertiesForm(nullptr, report);
    EXPECT_EQ(F.Prefs.ChartReportPrefs.ChartReportFormat.GraphPageSize, typed);
    EXPECT_EQ(shown, typed);
    EXPECT_EQ(report->ChartReportFormat->GraphPageSize, save ? own : typed);
  }
}

// The header, footer and cover samples of the built-in style fill their grey boxes when
// their pages are shown, as they do after another style is chosen.
TEST_F(ChartReportPropertiesTest, ThePatternSamplesFillTheirBoxesOnOpening) {
  auto* report = static_cast<TSChartReport*>(SheetReportServices()->AcquireChartReport(F.Sheet()));
  ASSERT_NE(report, nullptr);
  report->AcquireObjects();
  Scripts.On<TfrmChartReportProperties>([](TfrmChartReportProperties& AForm) {
    const struct {
      QWidget* Page;
      QList<TSPaperPatternFrame*> Samples;
    } pages[] = {{AForm.tsPaper, {AForm.framePaperPrefs->frameHeaderPattern, AForm.framePaperPrefs->frameFooterPattern}},
                 {AForm.tsCover,
                  {AForm.frameCoverPrefs->frameHeaderPattern, AForm.frameCoverPrefs->frameBodyPattern,
                   AForm.frameCoverPrefs->frameFooterPattern}}};
    for (const auto& page : pages) {
      AForm.pcReportProperties->tabBar()->setCurrentIndex(AForm.pcReportProperties->indexOf(page.Page));
      QApplication::processEvents();
      for (TSPaperPatternFrame* sample : page.Samples) {
        SCOPED_TRACE(sample->lblCaption->text().toStdString());
        ASSERT_TRUE(sample->isVisible());
        const QSize box = sample->sbPaperPattern->viewport()->size();
        const QSize shown = sample->imgPaperPattern->size();
        const double share = std::max(double(shown.width()) / box.width(), double(shown.height()) / box.height());
        EXPECT_GE(share, 0.8) << shown.width() << "x" << shown.height() << " in " << box.width() << "x" << box.height();
        EXPECT_LE(share, 1.0);
      }
    }
    AForm.pbCancel->click();
  });
  EXPECT_EQ(OpenReportPropertiesForm(nullptr, report), TSModalResult::mrCancel);
}

}  // namespace

