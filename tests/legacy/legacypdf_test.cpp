// A legacy query's sheet printout, executed on the demo and exported to PDF: a sound file
// whose footer reads the user, the date and time and "Pagina 1 di N", joined by " - ".
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "export/reportpdfexport.h"
#include "formats/exportprefs.h"
#include "formats/userprefs.h"
#include "printing/gridreport.h"
#include "printing/printout.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"
#include "support/pdftools.h"
#include "legacyqueryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

class LegacyPdf : public LegacyQuery {
 protected:
  void SetUp() override {
    LegacyQuery::SetUp();
    // The user's preferences as the program starts with them: the reports' default looks.
    Prefs.CreateObjects();
    InstallUserPrefs(&Prefs);
  }
  void TearDown() override {
    LegacyQuery::TearDown();
    InstallUserPrefs(nullptr);
  }
  TSUserPrefs Prefs;
};

TEST_F(LegacyPdf, SheetPrintoutFooterReadsInThePdf) {
  SKIP_WITHOUT_PDF_TOOLS();
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  // The amounts by region through 2011 on a sheet "Regioni" whose printout (8300) is titled
  // "Vendite per regione" and has every footer flag.
  TSQueryFile file;
  ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(u"query_pdf"_s))) << Dialogs();
  ASSERT_TRUE(file.Execute()) << Dialogs();
  TSQuery& query = *file.GetQuery();
  ASSERT_GT(query.Response->ResponseSheets.Count(), 0);
  auto& sheet = *static_cast<TSResponseSheet*>(query.Response->ResponseSheets[0]);
  auto* report = static_cast<TSResponseSheetReport*>(SheetReportServices()->AcquireSheetReport(sheet));
  ASSERT_NE(report, nullptr);

  TSExportPrefs prefs;
  ASSERT_TRUE(ExportReportToPDF(file, *report, Folder.path(), u"regioni"_s, prefs)) << Dialogs();
  const QString path = Folder.filePath(u"regioni.pdf"_s);
  int exitCode = -1;
  const QString check = PdfToolOutput(u"qpdf"_s, {u"--check"_s, path}, &exitCode);
  EXPECT_EQ(exitCode, 0) << check.toStdString();
  const QString text = PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
  EXPECT_TRUE(text.contains(u"Vendite per regione"_s)) << text.toStdString();
  const QRegularExpression footer(u"Admin - \\S+ \\S+ - Pagina 1 di (\\d+)"_s);
  const QRegularExpressionMatch match = footer.match(text);
  ASSERT_TRUE(match.hasMatch()) << text.toStdString();
  const QString info = PdfToolOutput(u"pdfinfo"_s, {path});
  EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+"_s + match.captured(1) + u"\\n"_s))) << info.toStdString();
}

}  // namespace
