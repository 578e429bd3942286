// The report print task: how copies and collation are shared between the program and the
// driver, the sheets sent to a PDF printer in that order, a cancel that throws the job
// away, and a job submitted to a queue of the private print server.
#include <QCoreApplication>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "export/reportprint.h"
#include "formats/printerdevice.h"
#include "formats/printprefs.h"
#include "foundation/messages.h"
#include "printingfixture.h"
#include "query/task.h"
#include "support/printqueues.h"
#include "support/scriptedtasksink.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

using Caps = TSPrinterCapabilities;
constexpr TSPrinterCapability RpCollation = TSPrinterCapability::pcCollation;
constexpr TSPrinterCapability RpCopies = TSPrinterCapability::pcCopies;

struct TSCopiesCase {
  const char* Name;
  int Copies;
  bool Collate;
  Caps Capabilities;
  int First, Last;
  int DriverCopies;
  bool DriverCollate;
  QList<int> Order;
};

const TSCopiesCase ReportPrintCopiesCases[] = {
    {"one copy", 1, true, {}, 0, 2, 1, false, {0, 1, 2}},
    {"collated by the program", 3, true, {}, 0, 1, 1, false, {0, 1, 0, 1, 0, 1}},
    {"collated by the driver", 3, true, {RpCollation, RpCopies}, 0, 1, 3, true, {0, 1}},
    {"each page three times", 3, false, {}, 0, 1, 1, false, {0, 0, 0, 1, 1, 1}},
    {"driver copies one, program collates", 3, true, {RpCopies}, 0, 1, 1, false, {0, 1, 0, 1, 0, 1}},
    {"uncollated driver copies", 3, false, {RpCopies}, 0, 1, 3, false, {0, 1}},
    {"one page", 2, false, {}, 1, 1, 1, false, {1, 1}},
    {"a range that ends before it starts", 3, true, {}, 2, 1, 1, false, {}},
};

TEST(ReportPrintCopies, ThePlanSharesCopiesBetweenProgramAndDriver) {
  for (const TSCopiesCase& c : ReportPrintCopiesCases) {
    SCOPED_TRACE(c.Name);
    const TSPrintCopies plan = PlanPrintCopies(c.Copies, c.Collate, c.Capabilities, c.First, c.Last);
    EXPECT_EQ(PrintSheetOrder(plan, c.First, c.Last), c.Order);
    EXPECT_EQ(plan.TotalSheets, c.Order.size());
    EXPECT_EQ(plan.DriverCopies, c.DriverCopies);
    EXPECT_EQ(plan.DriverCollate, c.DriverCollate);
  }
}

// A PDF printer: each sheet is recorded as it is drawn, then played onto the printer, so
// that the test sees both the order of the sheets and the file they make.
class TSPdfPrinterJob : public TSPrintJob {
 public:
  explicit TSPdfPrinterJob(const QString& AFilePath, int AResolution) : Printer(QPrinter::HighResolution) {
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(AFilePath);
    Printer.setResolution(AResolution);
    Printer.setFullPage(true);
  }
  bool Begin(const QString& ATitle, const TSPrintCopies&) override {
    Printer.setDocName(ATitle);
    Began = FPrinterPainter.begin(&Printer);
    return Began;
  }
  QPainter& NextPage() override {
    FlushSheet();
    Sheets.append(QPicture());
    FSheetPainter.begin(&Sheets.last());
    return FSheetPainter;
  }
  bool End() override {
    FlushSheet();
    Ended = FPrinterPainter.end();
    return Ended;
  }
  void Abort() override {
    if (FSheetPainter.isActive()) FSheetPainter.end();
    Printer.abort();
    Aborted = true;
    FPrinterPainter.end();
  }

  QPrinter Printer;
  QList<QPicture> Sheets;
  bool Began = false;
  bool Ended = false;
  bool Aborted = false;

 private:
  void FlushSheet() {
    if (!FSheetPainter.isActive()) return;
    FSheetPainter.end();
    if (Sheets.size() > 1) Printer.newPage();
    FPrinterPainter.drawPicture(0, 0, Sheets.last());
  }
  QPainter FPrinterPainter;
  QPainter FSheetPainter;
};

int ReportPrintPdfPages(const QString& APath) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {APath});
  if (!info.waitForFinished(60000)) return -1;
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class ReportPrintTask : public ::testing::Test {
 protected:
  void SetUp() override {
    Report.SetPrintPrefs(&Prefs);
    Report.Test().PageSetSize = 1;
    Report.Test().PageSetCount = 3;
    Report.Prepare(Device);
    ASSERT_TRUE(Report.Printout().Prepare());
    ASSERT_EQ(Report.Printout().PageCount(), 3);
    Inputs.Report = &Report;
  }
  // The page each sheet shows, told by the rectangle the printout draws on it.
  QList<int> SheetPages(const TSPdfPrinterJob& AJob) {
    QList<int> result;
    for (const QPicture& sheet : AJob.Sheets) {
      int page = -1;
      for (int i = 0; i < Report.Printout().PageCount(); ++i)
        if (DrawnRect(Report.Printout(), i) == sheet.boundingRect()) page = i;
      result.append(page);
    }
    return result;
  }

  // The report laid out again for a queue of the print server, chosen as the printer;
  // false when the queue cannot be selected. The global devices are reset by TearDown.
  bool PrepareForQueue(const QString& AQueue) {
    ResetGlobalPrintoutDevices();
    FQueueDevicesUsed = true;
    TSPrinterDevice& device = GlobalPrinterDevice();
    if (!device.Printer.Select(AQueue)) return false;
    Prefs.SetPrinterName(AQueue);
    Prefs.Options = {TSPrintPrefsOption::ppoPersistent};
    Report.Unprepare();
    Report.SetPrintPrefs(&Prefs);
    Report.PreparePrintArea(device);
    Report.Prepare(device);
    return Report.Printout().Prepare();
  }
  void TearDown() override {
    if (FQueueDevicesUsed) ResetGlobalPrintoutDevices();
  }

  TestDevice Device{300};
  TSPrintPrefs Prefs;
  TestReport Report;
  TSTaskInputs Inputs;
  QTemporaryDir Folder;
  TSScriptedMessageUI UI;

 private:
  bool FQueueDevicesUsed = false;
};

TEST_F(ReportPrintTask, CopiesAndCollationOnAPdfPrinter) {
  const bool havePdfInfo = !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
  for (const TSCopiesCase& c : ReportPrintCopiesCases) {
    SCOPED_TRACE(c.Name);
    Prefs.Options = c.Collate ? TSPrintPrefsOptions{TSPrintPrefsOption::ppoCollate} : TSPrintPrefsOptions{};
    Inputs.Copies = c.Copies;
    Inputs.FirstPageIndex = c.First;
    Inputs.LastPageIndex = c.Last;
    const QString path = Folder.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".pdf"));
    TSPdfPrinterJob job(path, Device.GetPixelsPerInchX());
    TSScriptedTaskSink sink;
    const bool printed = PrintReportPages(Inputs, job, c.Capabilities);
    // A range that ends before it starts starts no job and is not reported as printed.
    EXPECT_EQ(printed, !c.Order.isEmpty());
    EXPECT_EQ(job.Began, !c.Order.isEmpty());
    EXPECT_EQ(SheetPages(job), c.Order);
    if (c.Order.isEmpty()) continue;
    ASSERT_EQ(sink.Begins.size(), 1);
    EXPECT_EQ(sink.Begins[0].Max, c.Order.size());
    EXPECT_EQ(sink.Begins[0].EventId, 6550);
    EXPECT_EQ(sink.Positions.last(), c.Order.size());
    if (havePdfInfo) {
      EXPECT_EQ(ReportPrintPdfPages(path), c.Order.size());
    }
  }
}

// A cancel confirmed while the third sheet is sent throws the job away: no sheet after it,
// nothing ended, and the silent abort.
TEST_F(ReportPrintTask, AConfirmedCancelAbortsTheJobWithNoSheetAfterIt) {
  Inputs.Copies = 1;
  Inputs.FirstPageIndex = 0;
  Inputs.LastPageIndex = 2;
  TSPdfPrinterJob job(Folder.filePath(QStringLiteral("annullata.pdf")), Device.GetPixelsPerInchX());
  TSScriptedTaskSink sink;
  sink.AbortAt(2);
  UI.QueueAnswer(TSMsgAnswer::Yes);
  EXPECT_THROW(PrintReportPages(Inputs, job, {}), EAbort);
  EXPECT_EQ(job.Sheets.size(), 3);
  EXPECT_TRUE(job.Aborted);
  EXPECT_FALSE(job.Ended);
  EXPECT_EQ(sink.Ends, 1);
  // The printout's document was ended: a new one begins.
  EXPECT_TRUE(Report.Printout().BeginDoc());
  Report.Printout().EndDoc();

  // Refused, the cancel lets the job go on to its end.
  TSPdfPrinterJob whole(Folder.filePath(QStringLiteral("intera.pdf")), Device.GetPixelsPerInchX());
  TSScriptedTaskSink again;
  again.AbortAt(1);
  UI.QueueAnswer(TSMsgAnswer::No);
  EXPECT_TRUE(PrintReportPages(Inputs, whole, {}));
  EXPECT_EQ(whole.Sheets.size(), 3);
  EXPECT_TRUE(whole.Ended);
}

// On a queue of the private print server the pages go as one PDF job with the copies the
// driver makes, uncollated as the prefs ask.
TEST_F(ReportPrintTask, AQueueGetsOneJobWithTheDriversCopies) {
  const QStringList queues = PrintServerQueues();
  if (queues.isEmpty()) {
    if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << "no print server (tests/servers/start)";
    GTEST_SKIP() << "no print server (tests/servers/start)";
  }
  const QString queue = queues.first();
  ASSERT_TRUE(PrepareForQueue(queue));
  const TSPrinterDevice& device = GlobalPrinterDevice();
  if (!device.Printer.PrinterCapabilities().Contains(RpCopies)) GTEST_SKIP() << "the queue makes no copies";
  Inputs.Copies = 2;
  Inputs.FirstPageIndex = 0;
  Inputs.LastPageIndex = 1;

  const int before = NewestPrintJob(queue);
  TSScriptedTaskSink sink;
  ASSERT_TRUE(PrintReportTask(Inputs)) << UI.DialogTexts().join(u'|').toStdString();
  const int job = NewestPrintJob(queue);
  ASSERT_GT(job, before);
  const QMap<QString, QString> attributes = PrintJobAttributes(job);
  EXPECT_EQ(attributes.value(QStringLiteral("copies")), QStringLiteral("2"));
  if (device.Printer.PrinterCapabilities().Contains(RpCollation)) {
    EXPECT_EQ(attributes.value(QStringLiteral("multiple-document-handling")),
              QStringLiteral("separate-documents-uncollated-copies"));
  }
  // Each page was sent once: the queue makes the copies.
  EXPECT_EQ(sink.Begins.value(0).Max, 2);
}

// Printers as a test sets them: one queue of a given state, or none at all.
class TSReportPrintQueues : public TSPrinterQuery {
 public:
  std::optional<TSPrinterDescription> Queue;
  QStringList PrinterNames() const override { return Queue ? QStringList{Queue->Name} : QStringList{}; }
  QString DefaultPrinterName() const override { return Queue ? Queue->Name : QString(); }
  std::optional<TSPrinterDescription> Describe(const QString& AName) const override {
    return Queue && Queue->Name == AName ? Queue : std::nullopt;
  }
  QMarginsF MinimumMargins(const QString&, int, bool) const override { return {}; }
};

// A print that cannot start says why: no printer at all, or a queue that takes no jobs
// now with the reason the server gives; nothing is sent and the task ends.
TEST_F(ReportPrintTask, AJobThatCannotStartSaysWhy) {
  struct Case {
    const char* Name;
    std::optional<TSPrinterDescription> Queue;
    QString Expected;
  };
  TSPrinterDescription stopped;
  stopped.Name = QStringLiteral("Ufficio");
  stopped.CanPrint = false;
  stopped.StateMessage = QStringLiteral("Carta esaurita");
  TSPrinterDescription silent = stopped;
  silent.StateMessage.clear();
  const Case cases[] = {
      {"no printer", std::nullopt, QStringLiteral("Nessuna stampante scelta e nessuna stampante predefinita nel sistema: impossibile stampare.")},
      {"a stopped queue", stopped, QStringLiteral("La stampante 'Ufficio' non accetta stampe (Carta esaurita).")},
      {"a stopped queue without a reason", silent, QStringLiteral("La stampante 'Ufficio' non accetta stampe.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSReportPrintQueues queues;
    queues.Queue = c.Queue;
    SetPrinterQuery(&queues);
    ResetGlobalPrintoutDevices();
    const auto reset = qScopeGuard([] {
      SetPrinterQuery(nullptr);
      ResetGlobalPrintoutDevices();
    });
    Inputs.Copies = 1;
    Inputs.FirstPageIndex = 0;
    Inputs.LastPageIndex = 0;
    TSScriptedTaskSink sink;
    EXPECT_THROW(PrintReportTask(Inputs), EAbort);
    EXPECT_EQ(UI.TakeShownTexts(), QStringList{c.Expected});
  }
}

// The status text while sheets are sent.
TEST(ReportPrintStatus, PrintingSaysStampa) { EXPECT_EQ(GetEventMessage(6550), QStringLiteral("Stampa...")); }

// A queue of the private print server that rejects jobs: the print says so with the
// server's reason, and the queue receives no job.
TEST_F(ReportPrintTask, AQueueThatRejectsJobsSaysWhy) {
  const QStringList queues = PrintServerQueues();
  if (queues.isEmpty()) {
    if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << "no print server (tests/servers/start)";
    GTEST_SKIP() << "no print server (tests/servers/start)";
  }
  // A queue of this test's own, so that other tests printing meanwhile are not refused.
  const QString queue = QStringLiteral("Respinge%1").arg(QCoreApplication::applicationPid());
  const auto run = [](const QString& AProgram, const QStringList& AArguments) {
    QProcess process;
    process.start(AProgram, AArguments);
    process.waitForFinished(30000);
    return process.exitCode();
  };
  ASSERT_EQ(run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                            QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                                            TestDataPath(QStringLiteral("printers/ufficio.ppd"))}),
            0);
  const auto remove = qScopeGuard([&] { run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}); });
  ASSERT_EQ(run(QStringLiteral("cupsreject"), {QStringLiteral("-r"), QStringLiteral("Manutenzione programmata"), queue}), 0);

  ASSERT_TRUE(PrepareForQueue(queue));
  Inputs.Copies = 1;
  Inputs.FirstPageIndex = 0;
  Inputs.LastPageIndex = 0;
  TSScriptedTaskSink sink;
  EXPECT_THROW(PrintReportTask(Inputs), EAbort);
  // The server's reason is the one given to the rejection.
  EXPECT_EQ(UI.TakeShownTexts(),
            QStringList{QStringLiteral("La stampante '%1' non accetta stampe (Manutenzione programmata).").arg(queue)});
  EXPECT_EQ(NewestPrintJob(queue), 0);
}

}  // namespace
}  // namespace ulmaro::test
