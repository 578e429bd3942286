// The report base: its records and their older forms, when it must be laid out again, and
// printing a page range through the print task onto a PDF at the printer's resolution.
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

#include "formats/optionprefs.h"
#include "formats/paperprefs.h"
#include "formats/printerdevice.h"
#include "formats/printtest.h"
#include "formats/userprefs.h"
#include "foundation/tagfile.h"
#include "printing/printtask.h"
#include "printingfixture.h"
#include "repository/script.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

using namespace Qt::StringLiterals;

// ---- records

TEST(Report, RecordsReadBackAsWritten) {
  TestReport written;
  written.AcquireObjects();
  written.Options = {TSReportOption::roCustomLayout, TSReportOption::roCustomTitle};
  written.SetScriptSourceCode(written.TitleScript, QStringLiteral("='Vendite ' + 'Nord'"));
  written.PrintAreaPrefs->LeftMargin = 17;
  written.PrintAreaPrefs->PrinterOrientation = TPrinterOrientation::poLandscape;
  SetPrintoutPrefsOption(written.PrintoutPrefs->Options, TSPrintoutPrefsOption::ppoPrintBanner, 1);
  const auto image = written.CopyToClipboardFile();
  TestReport read;
  ASSERT_TRUE(read.PasteFromClipboardFile(*image));
  EXPECT_TRUE(read.IsEqual(&written));
  EXPECT_EQ(read.Options, written.Options);
  ASSERT_TRUE(read.TitleScript);
  EXPECT_EQ(read.TitleScript->GetSourceCode(), QStringLiteral("='Vendite ' + 'Nord'"));
  EXPECT_EQ(read.PrintAreaPrefs->LeftMargin, 17);
  // A report without prefs writes none, and reads back without them.
  TestReport bare;
  TestReport bareRead;
  ASSERT_TRUE(bareRead.PasteFromClipboardFile(*bare.CopyToClipboardFile()));
  EXPECT_FALSE(bareRead.PrintAreaPrefs);
  EXPECT_FALSE(bareRead.CoverPrefs);
  EXPECT_FALSE(bareRead.TitleScript);
}

// Options of older files: custom layers become the sheet reports' own setting and never an
// option; names that are no option are skipped.
TEST(Report, OptionsSkipUnknownNamesAndHandOverCustomLayers) {
  struct Case {
    QStringList Names;
    TSReportOptions Options;
    int CustomLayers;
  };
  const Case cases[] = {
      {{}, {}, 0},
      {{u"roCustomLayout"_s, u"roCustomLayers"_s}, {TSReportOption::roCustomLayout}, 1},
      {{u"roCustomTitle"_s, u"roSomethingElse"_s, u"roCustomLayout"_s},
       {TSReportOption::roCustomTitle, TSReportOption::roCustomLayout},
       0},
  };
  for (const Case& c : cases) {
    TSClipboardFile file(nullptr, CurrentFileFormatVersion);
    file.AppendFileTag(ReportOptionsFileTag);
    for (const QString& name : c.Names) file.AddAnsiString(name);
    file.AppendFileTag(EndFileTag);
    TestReport read;
    read.Options = {TSReportOption::roCustomTitle};
    ASSERT_TRUE(read.PasteFromClipboardFile(file));
    EXPECT_EQ(read.Options, c.Options) << c.Names.join(u',').toStdString();
    EXPECT_EQ(read.CustomLayersRead, c.CustomLayers);
  }
}

// A stored print area of a file older than 7001004 starts from the kind's defaults of the
// user preferences; a current file starts from the empty object.
TEST(Report, OlderFilesStartTheirPrefsFromTheKindsDefaults) {
  TSUserPrefs prefs;
  prefs.ResponseSheetReportPrefs.PrintAreaPrefs.PaperSize = 8;
  prefs.ResponseSheetReportPrefs.PrintAreaPrefs.Options = {TSPrintAreaPrefsOption::ppoCenterVertically};
  prefs.ListSheetReportPrefs.PrintAreaPrefs.PaperSize = 11;
  InstallUserPrefs(&prefs);
  struct Case {
    int Version;
    TSReportKind Kind;
    int PaperSize;
  };
  const Case cases[] = {
      {7001003, TSReportKind::rkResponseSheet, 8},
      {7001003, TSReportKind::rkListSheet, 11},
      {7001004, TSReportKind::rkResponseSheet, 0},
  };
  for (const Case& c : cases) {
    TSClipboardFile file(nullptr, c.Version);
    file.AppendFileTag(ReportPrintAreaPrefsFileTag);
    file.AppendInteger(691, 5);
    file.AddInteger(21);  // left margin
    file.AddInteger(5);
    file.AddInteger(5);
    file.AddInteger(5);
    file.AddInteger(5);
    file.AppendFileTag(EndFileTag);
    file.AppendFileTag(EndFileTag);
    TestReport read;
    read.ReportKind = c.Kind;
    ASSERT_TRUE(read.PasteFromClipboardFile(file));
    ASSERT_TRUE(read.PrintAreaPrefs);
    EXPECT_EQ(read.PrintAreaPrefs->LeftMargin, 21);
    EXPECT_EQ(read.PrintAreaPrefs->PaperSize, c.PaperSize) << c.Version;
  }
  InstallUserPrefs(nullptr);
}

// ---- preparing

TEST(Report, TheSamePrinterAndQualityKeepTheLayout) {
  TestDevice device(300);
  TestReport report;
  TSPrintPrefs prefs;
  report.SetPrintPrefs(&prefs);
  report.Prepare(device);
  TSPrintPrefs same;
  report.SetPrintPrefs(&same);
  EXPECT_TRUE(report.IsPrepared());
  TSPrintPrefs other;
  other.Options.Include(TSPrintPrefsOption::ppoPersistent);
  other.SetPrintQuality(600 * 65536 + 600);
  report.SetPrintPrefs(&other);
  EXPECT_FALSE(report.IsPrepared());
  EXPECT_EQ(report.Printout().PrintQuality, other.GetPrintQuality());
}

// A report prepared for the preview's device is laid out again for the printer, never
// played at the preview's resolution.
TEST(Report, PreparingOnAnotherDeviceLaysTheReportOutAgain) {
  TestDevice preview(1200);
  TestDevice printer(600, 300);
  TestReport report;
  report.Prepare(preview);
  ASSERT_TRUE(report.Printout().Prepare());
  report.Prepare(preview);
  EXPECT_TRUE(report.Printout().IsPrepared());
  report.Prepare(printer);
  TSPrintout& printout = report.Printout();
  EXPECT_FALSE(printout.IsPrepared());
  EXPECT_EQ(printout.PrintoutDevice, &printer);
  EXPECT_EQ(printout.PixelsPerInchX, 600);
  EXPECT_EQ(printout.PixelsPerInchY, 300);
  EXPECT_DOUBLE_EQ(printout.Resolution, 6.25);
  ASSERT_TRUE(printout.Prepare());
  EXPECT_EQ(report.Test().PaginateCalls, 2);
  EXPECT_EQ(printout.PageSetMetafiles[0]->PixelsPerInchY(), 300);
}

// ---- printing

// Prints the pages it is given onto a PDF at the printer's resolution, as the print job does.
class PdfPrintTask : public TSPrintTask {
 public:
  QString FilePath;
  std::vector<int> Printed;
  bool Throw = false;

  int Open(TSTaskKind) override {
    if (Throw) throw std::runtime_error("the job was refused");
    TSPrintout& printout = Report->Printout();
    QPdfWriter writer(FilePath);
    writer.setResolution(printout.PixelsPerInchX);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    printout.BeginDoc();
    for (int page = FirstPageIndex; page <= LastPageIndex; ++page) {
      if (page > FirstPageIndex) writer.newPage();
      printout.DrawPage(page, painter, nullptr, 1, 1);
      Printed.push_back(page);
    }
    printout.EndDoc();
    return 1;
  }
};

class ReportPrint : public PrinterFixture {
 protected:
  QTemporaryDir Folder;
  PdfPrintTask Task;
  TestReport Report;
  TSPrintPrefs PrintPrefs;
  TSScriptedMessageUI UI;

  void SetUp() override {
    PrinterFixture::SetUp();
    Task.FilePath = Folder.filePath(QStringLiteral("report.pdf"));
    SetPrintTask(&Task);
    PrintPrefs.Options.Include(TSPrintPrefsOption::ppoPersistent);
    PrintPrefs.SetPrinterName(Query.Laser.Name);
    Report.SetPrintPrefs(&PrintPrefs);
    Report.AcquirePrintAreaPrefs(true).PaperSize = PaperSizeA4;
    Report.Test().PageSetSize = 2;
    Report.Test().PageSetCount = 3;
  }
  void TearDown() override {
    SetPrintTask(nullptr);
    PrinterFixture::TearDown();
  }
  void Pages(int AFrom, int ATo) {
    PrintPrefs.Options.Include(TSPrintPrefsOption::ppoPrintPages);
    PrintPrefs.SetPrintPageFrom(AFrom);
    PrintPrefs.SetPrintPageTo(ATo);
  }
};

// A range is cut at the last page; a range that starts after its end or after the last
// page prints nothing and is not reported as printed; a first page below 1 counts as 1.
TEST_F(ReportPrint, PageRangesAreCutToThePrintout) {
  struct Case {
    bool Range;
    int From, To;
    std::vector<int> Printed;
  };
  const Case cases[] = {
      {false, 0, 0, {0, 1, 2, 3, 4, 5}}, {true, 5, 9, {4, 5}}, {true, 2, 2, {1}},
      {true, 0, 2, {0, 1}},              {true, 4, 2, {}},     {true, 7, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.From);
    Task.Printed.clear();
    PrintPrefs.Options.Exclude(TSPrintPrefsOption::ppoPrintPages);
    if (c.Range) Pages(c.From, c.To);
    EXPECT_EQ(Report.Print(), !c.Printed.empty());
    EXPECT_EQ(Task.Printed, c.Printed);
    EXPECT_FALSE(Report.IsPrepared());
    EXPECT_EQ(Task.Report, nullptr);
  }
  EXPECT_TRUE(UI.Dialogs.isEmpty()) << UI.DialogTexts().join(u'|').toStdString();
}

TEST_F(ReportPrint, TheRangeFiveToNineOfSixPagesGivesAPdfOfTwoPages) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
    if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << "pdfinfo is missing";
    GTEST_SKIP() << "pdfinfo is not installed";
  }
  Pages(5, 9);
  ASSERT_TRUE(Report.Print());
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {Task.FilePath});
  ASSERT_TRUE(info.waitForFinished(60000));
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("(A4)"))) << text.toStdString();
}

// A paper the printer cannot take is asked about (7401); No stops printing silently.
// Whatever happens the print area comes back as it was and the report is unprepared.
TEST_F(ReportPrint, APaperThePrinterCannotTakeIsAskedAbout) {
  Report.PrintAreaPrefs->PaperSize = 8;  // A3: the scripted printer has none
  UI.QueueAnswer(TSMsgAnswer::No);
  EXPECT_THROW(Report.Print(), EAbort);
  ASSERT_EQ(UI.Dialogs.size(), 1);
  EXPECT_TRUE(UI.Dialogs[0].Text.startsWith(QStringLiteral("La stampante selezionata non supporta")));
  EXPECT_TRUE(Task.Printed.empty());
  EXPECT_EQ(Report.PrintAreaPrefs->PaperSize, 8);

  UI.QueueAnswer(TSMsgAnswer::Yes);
  Task.Throw = true;
  EXPECT_THROW(Report.Print(), std::runtime_error);
  EXPECT_EQ(Report.PrintAreaPrefs->PaperSize, 8);
  EXPECT_FALSE(Report.IsPrepared());
  EXPECT_EQ(Report.Printout().PageCountLimit, 0);
  EXPECT_EQ(Task.Report, nullptr);

  UI.QueueAnswer(TSMsgAnswer::Yes);
  Task.Throw = false;
  EXPECT_TRUE(Report.Print());
  EXPECT_EQ(Task.Printed.size(), 6u);
  EXPECT_EQ(Report.PrintAreaPrefs->PaperSize, 8);
}

// The user's page-count check sets a limit only when the pages expected exceed it.
TEST_F(ReportPrint, ThePageCountLimitIsSetOnlyForMorePagesThanIt) {
  TSUserPrefs prefs;
  prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoCheckPrintoutPageCountLimit);
  prefs.GUIPrefs.PrintoutPageCountLimit = 100;
  InstallUserPrefs(&prefs);
  struct Case {
    int From, To;
    int Limit;
  };
  const Case cases[] = {{1, 30, 0}, {1, 101, 100}};
  for (const Case& c : cases) {
    Pages(c.From, c.To);
    int seenLimit = -1;
    Report.Test().PaginateResult = true;
    Task.Printed.clear();
    // The limit in force while the printout is laid out.
    struct LimitProbe : TSPrintTask {
      int* Seen;
      int Open(TSTaskKind) override {
        *Seen = Report->Printout().PageCountLimit;
        return 1;
      }
    } probe;
    probe.Seen = &seenLimit;
    SetPrintTask(&probe);
    EXPECT_TRUE(Report.Print());
    EXPECT_EQ(seenLimit, c.Limit);
    EXPECT_EQ(Report.Printout().PageCountLimit, 0);
  }
  EXPECT_TRUE(UI.Dialogs.isEmpty()) << UI.DialogTexts().join(u'|').toStdString();
  InstallUserPrefs(nullptr);
}

TEST_F(ReportPrint, WithoutAPrintTaskNothingIsPrinted) {
  SetPrintTask(nullptr);
  EXPECT_FALSE(Report.Print());
  EXPECT_FALSE(Report.IsPrepared());
}

}  // namespace
}  // namespace ulmaro::test
