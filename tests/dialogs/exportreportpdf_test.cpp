// A report exported as PDF through the export dialog and its PDF settings dialog, on a
// query document of the demo: the document information the dialog set is what pdfinfo
// reads.
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "dialogs/exportformatforms.h"
#include "dialogs/exportproperties.h"
#include "export/reporttasks.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "printing/sheetreportservices.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"
#include "repository/presentation.h"
#include "designer/listfilter.h"
#include "query/listdataengine.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "support/demohome.h"
#include "support/demosalesreport.h"
#include "support/nodacoverride.h"
#include "support/scriptedui.h"
#include "shell/exportlaunchers.h"
#include "shell/filelocationframe.h"
#include "shell/taskform.h"
#include "gui/barmanager.h"
#include "gui/buttonedit.h"
#include "shell/printpreview.h"

namespace {

using namespace ulmaro::test;

// Runs pdfinfo on the file and returns its whole standard output. The tool is told to write UTF-8
// because the bytes are decoded as UTF-8 below; otherwise an accented value such as the author's
// could come back changed. If the tool yields nothing, the text is empty and the comparisons made
// on it fail.
QString PdfInfo(const QString& APath) {
  QProcess process;
  process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), APath});
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Picks one value out of pdfinfo's "Key:   value" lines. With the multiline option ^ and $ match
// at each line, so "Title:     Fatturato" asked for "Title" gives "Fatturato". The key is escaped
// to be matched literally, and a key that is absent gives an empty string.
QString PdfInfoValue(const QString& AInfo, const QString& AKey) {
  const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(AKey)),
                                QRegularExpression::MultilineOption);
  return line.match(AInfo).captured(1).trimmed();
}

class ExportReportPdfTest : public TSDemoSalesReportTest {
 protected:
  void SetUp() override {
    // The skip returns before anything is set up, yet GoogleTest still calls TearDown afterwards,
    // so the steps there also run in that case.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) GTEST_SKIP() << "pdfinfo missing";
    TSDemoSalesReportTest::SetUp();
    InstallReportTasks();
    InstallDialogs();
    // Delivers at once the queued calls posted to the task form, instead of leaving them for a
    // later turn of the event loop.
    Scripts.On<TfrmTask>([](TfrmTask& AForm) { QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall); });
  }
  void TearDown() override {
    // The document goes first, while the report tasks and the base fixture are still in place.
    File.reset();
    UninstallReportTasks();
    TSDemoSalesReportTest::TearDown();
  }

  // The demo's amounts of 2011 by region in a query document, executed.
  TSResponseSheet* RegionSheet() {
    // Clearing the level entities first leaves REGIONE as the only one in the request. The result
    // can be null, so each caller asserts on it before use.
    return SalesSheet([](TSRequest& ARequest, TSLibrary& ALibrary) {
      ARequest.LevelEntities.Clear();
      ARequest.LevelEntities.Add(ALibrary.Dimensions.FindByCode(QStringLiteral("REGIONE")));
    });
  }

  // Handlers are keyed by form type and must be registered before the call that opens the form,
  // since that call returns only once the form is closed.
  TSDialogScripts Scripts;
};

TEST_F(ExportReportPdfTest, TheDocumentInformationOfThePdfDialogReachesTheFile) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr) << FailureText();
  // This handler runs nested in the next one, when the export dialog's preferences button opens
  // the PDF settings. The accented letter in the author checks that text beyond ASCII survives the
  // way into the file.
  Scripts.On<TfrmPDFExportFormat>([](TfrmPDFExportFormat& AForm) {
    AForm.txtTitle->setText(QStringLiteral("Vendite 2011 per regione"));
    AForm.txtAuthor->setText(QStringLiteral("Ufficio è commerciale"));
    AForm.txtSubject->setText(QStringLiteral("Fatturato"));
    AForm.mmKeywords->setPlainText(QStringLiteral("vendite, regioni"));
    AForm.cmbPDFFormat->setCurrentIndex(1);
    AForm.pbOk->click();
  });
  Scripts.On<TfrmExportProperties>([this](TfrmExportProperties& AForm) {
    AForm.frameFileLocation->txtFolderPath->setText(Folder.path());
    AForm.frameFileLocation->txtFileName->setText(QStringLiteral("Regioni"));
    // The report is chosen before its settings are opened, and OK comes last, when the inner
    // handler has already filled in and confirmed the PDF settings.
    AForm.rbReport->click();
    AForm.pbExportPrefs->click();
    AForm.pbOk->click();
  });
  ASSERT_EQ(OpenExportPropertiesForm(File.get(), *sheet, nullptr), TSModalResult::mrOk)
      << UI.TakeShownTexts().join(u'|').toStdString();
  EXPECT_TRUE(File->Modified());
  // The dialog was given the bare name "Regioni"; the extension is added by the export.
  const QString info = PdfInfo(Folder.filePath(QStringLiteral("Regioni.pdf")));
  EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Title")), QStringLiteral("Vendite 2011 per regione")) << info.toStdString();
  EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Author")), QStringLiteral("Ufficio è commerciale"));
  EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Subject")), QStringLiteral("Fatturato"));
  EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Keywords")), QStringLiteral("vendite, regioni"));
  // A missing page count converts to 0 and fails here too.
  EXPECT_GE(PdfInfoValue(info, QStringLiteral("Pages")).toInt(), 1);
}

// The report's PDF into a folder that refuses new files: access is denied to the PDF, and
// nothing is left in the folder.
TEST_F(ExportReportPdfTest, AFolderThatRefusesNewFilesSaysAccessIsDenied) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr) << FailureText();
  Scripts.On<TfrmExportProperties>([this](TfrmExportProperties& AForm) {
    AForm.frameFileLocation->txtFolderPath->setText(Folder.path());
    AForm.frameFileLocation->txtFileName->setText(QStringLiteral("Regioni"));
    AForm.rbReport->click();
    AForm.pbOk->click();
    // A refused export leaves the dialog open, and without this click the modal call would never
    // return.
    if (!AForm.isHidden()) AForm.pbCancel->click();
  });
  // Read and execute without write: the folder can still be entered and listed, but takes no new
  // entry.
  ASSERT_TRUE(QFile::setPermissions(Folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  // Restores the write right on every way out of the test, the early return of the skip included.
  const auto writable = qScopeGuard([this] {
    QFile::setPermissions(Folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  });
  // Empties the texts collected so far, so that the exact comparison below sees only what the
  // export shows.
  UI.TakeShownTexts();
  // Starts as the value the test rejects, so the check passes only if the dialog really returned
  // something else.
  int result = TSModalResult::mrOk;
  {
    // The inner block confines the override to the export call; it has ended before the folder is
    // examined.
    const TSNoDacOverride noOverride;
    if (!noOverride.Binds()) GTEST_SKIP() << "root keeps its right to write into any folder here";
    result = OpenExportPropertiesForm(File.get(), *sheet, nullptr);
  }
  EXPECT_NE(result, TSModalResult::mrOk);
  // Comparing whole lists demands exactly one message, filled with the full path of the PDF.
  EXPECT_EQ(UI.TakeShownTexts(), QStringList{GetEventMessage(9127, {Folder.filePath(QStringLiteral("Regioni.pdf"))})});
  // Hidden entries count as well, so a leftover temporary file with a dotted name would be
  // noticed.
  EXPECT_TRUE(QDir(Folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The application's report settings routine: it records the report it was given.
class TSListReportShell : public TSPrintPreviewShell {
 public:
  // The comma operator stores the report first and then returns 2; no form is opened.
  int OpenReportPropertiesForm(TSCustomFormFile*, TSReport* AReport) override { return Opened = AReport, 2; }
  bool SavePDFPrintout(TSCustomFormFile*, TSReport*) override { return false; }
  // Stays null until the settings routine is called, so a button that never reaches the shell
  // fails the comparison.
  TSReport* Opened = nullptr;
};

// In the regions' filter dialog, Strumenti → Esporta, "Stampa", "Report elenco item", PDF:
// the file is written with every region the database holds, and "Imposta..." sets up the
// report that the dialog's own print button prints.
TEST_F(ExportReportPdfTest, AListSheetsReportIsExportedAsItsFilterDialogPrintsIt) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
  TSDatamart* datamart = SalesDocument();
  ASSERT_NE(datamart, nullptr) << FailureText();
  auto* region = static_cast<TSDimension*>(datamart->Library->Dimensions.FindByCode(QStringLiteral("REGIONE")));
  ASSERT_NE(region, nullptr);
  TSLookup* lookup = AcquireValueLookup(region->GetValue());
  ASSERT_TRUE(lookup && lookup->Open());
  // Declared before the form that is given its address, so it is destroyed after it.
  TSFilter filter(datamart);
  filter.SetValue(region->GetValue());
  TfrmListFilter form;
  ASSERT_TRUE(form.Prepare(File.get(), &filter, lookup));
  TSListReportShell shell;
  SetPrintPreviewShell(&shell);
  // Created after the shell, the guard runs before the shell is destroyed, and no pointer to a
  // dead local stays registered.
  const auto unset = qScopeGuard([] { SetPrintPreviewShell(nullptr); });

  QString offered;
  // Captures the test's locals by reference, so it may run only while this test body does.
  Scripts.On<TfrmExportProperties>([&](TfrmExportProperties& AForm) {
    AForm.frameFileLocation->txtFolderPath->setText(Folder.path());
    AForm.frameFileLocation->txtFileName->setText(QStringLiteral("Regioni"));
    AForm.rbReport->click();
    offered = AForm.cmbReportKind->currentText();
    AForm.pbReportProperties->click();
    AForm.pbOk->click();
    if (!AForm.isHidden()) AForm.pbCancel->click();
  });
  form.mniExportProperties->trigger();
  EXPECT_EQ(offered, QStringLiteral("Report elenco item"));
  // Compares addresses: the settings button must hand over the filter dialog's own report object,
  // not a copy.
  EXPECT_EQ(shell.Opened, &form.AcquireSheetReport());
  const QString pdf = Folder.filePath(QStringLiteral("Regioni.pdf"));
  ASSERT_TRUE(QFile::exists(pdf)) << UI.TakeShownTexts().join(u'|').toStdString();
  QProcess text;
  // The dash sends the extracted text to standard output instead of a file.
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  TSDatabaseEngine& engine = *datamart->Database->DatabaseEngine();
  // The expected names are read from the database itself, so the test holds no list of regions to
  // keep up to date.
  ASSERT_TRUE(engine.ExecSelect(QStringLiteral("SELECT DES_REGIONE FROM REGIONI"), false)) << engine.ErrorMessage.toStdString();
  int regions = 0;
  bool isNull = false;
  for (; !engine.Eof; engine.NextRecord(), ++regions) {
    const QString name = engine.GetString(0, isNull).trimmed();
    EXPECT_TRUE(printed.contains(name)) << name.toStdString();
  }
  engine.CloseSelect();
  // Without this count an empty select would pass, as the loop would have checked nothing.
  EXPECT_GT(regions, 10);
}

// Without the filter dialog that holds it, a list sheet has no report to export: "Stampa"
// is not offered.
TEST_F(ExportReportPdfTest, AListSheetWithoutItsDialogOffersNoReport) {
  TSDatamart* datamart = SalesDocument();
  ASSERT_NE(datamart, nullptr) << FailureText();
  auto* region = static_cast<TSDimension*>(datamart->Library->Dimensions.FindByCode(QStringLiteral("REGIONE")));
  ASSERT_NE(region, nullptr);
  TSLookup* lookup = AcquireValueLookup(region->GetValue());
  ASSERT_TRUE(lookup && lookup->Open());
  TSListSheet* sheet = lookup->AcquireListSheet();
  ASSERT_NE(sheet, nullptr);
  // Stores the report mode as the preferred one before linking, so the checks show that the dialog
  // falls back to the sheet even against the saved choice.
  sheet->AcquireExportPrefs(true).ExportMode = TSExportMode::emReport;
  TfrmExportProperties form;
  form.Link(File.get(), *sheet, nullptr);
  EXPECT_FALSE(form.rbReport->isEnabled());
  EXPECT_TRUE(form.rbSheet->isChecked());
  EXPECT_EQ(form.ReportToExport(), nullptr);
}

}  // namespace
