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
#include "support/demohome.h"
#include "support/demosalesreport.h"
#include "support/nodacoverride.h"
#include "support/scriptedui.h"
#include "shell/exportlaunchers.h"
#include "shell/filelocationframe.h"
#include "shell/taskform.h"
#include "gui/buttonedit.h"

namespace {

using namespace ulmaro::test;

QString PdfInfo(const QString& APath) {
  QProcess process;
  process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), APath});
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfInfoValue(const QString& AInfo, const QString& AKey) {
  const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(AKey)),
                                QRegularExpression::MultilineOption);
  return line.match(AInfo).captured(1).trimmed();
}

class ExportReportPdfTest : public TSDemoSalesReportTest {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) GTEST_SKIP() << "pdfinfo missing";
    TSDemoSalesReportTest::SetUp();
    InstallReportTasks();
    InstallDialogs();
    Scripts.On<TfrmTask>([](TfrmTask& AForm) { QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall); });
  }
  void TearDown() override {
    File.reset();
    UninstallReportTasks();
    TSDemoSalesReportTest::TearDown();
  }

  // The demo's amounts of 2011 by region in a query document, executed.
  TSResponseSheet* RegionSheet() {
    return SalesSheet([](TSRequest& ARequest, TSLibrary& ALibrary) {
      ARequest.LevelEntities.Clear();
      ARequest.LevelEntities.Add(ALibrary.Dimensions.FindByCode(QStringLiteral("REGIONE")));
    });
  }

  TSDialogScripts Scripts;
};

TEST_F(ExportReportPdfTest, TheDocumentInformationOfThePdfDialogReachesTheFile) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr) << FailureText();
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
    AForm.rbReport->click();
    AForm.pbExportPrefs->click();
    AForm.pbOk->click();
  });
  ASSERT_EQ(OpenExportPropertiesForm(File.get(), *sheet, nullptr), TSModalResult::mrOk)
      << UI.TakeShownTexts().join(u'|').toStdString();
  EXPECT_TRUE(File->Modified());
  const QString info = PdfInfo(Folder.filePath(QStringLiteral("Regioni.pdf")));
  EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Title")), QStringLiteral("Vendite 2011 per regione")) << info.toStdString();
  EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Author")), QStringLiteral("Ufficio è commerciale"));
  EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Subject")), QStringLiteral("Fatturato"));
  EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Keywords")), QStringLiteral("vendite, regioni"));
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
    if (!AForm.isHidden()) AForm.pbCancel->click();
  });
  ASSERT_TRUE(QFile::setPermissions(Folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  const auto writable = qScopeGuard([this] {
    QFile::setPermissions(Folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  });
  UI.TakeShownTexts();
  int result = TSModalResult::mrOk;
  {
    const TSNoDacOverride noOverride;
    if (!noOverride.Binds()) GTEST_SKIP() << "root keeps its right to write into any folder here";
    result = OpenExportPropertiesForm(File.get(), *sheet, nullptr);
  }
  EXPECT_NE(result, TSModalResult::mrOk);
  EXPECT_EQ(UI.TakeShownTexts(), QStringList{GetEventMessage(9127, {Folder.filePath(QStringLiteral("Regioni.pdf"))})});
  EXPECT_TRUE(QDir(Folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

}  // namespace
