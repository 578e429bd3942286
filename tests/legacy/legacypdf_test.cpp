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
  QStringList records = DemoHead();
  const QStringList printout{u"8300"_s, u"0"_s, u"1"_s, u"1"_s, u"1"_s, u"10"_s, u"-1"_s, u"-1"_s, u"0"_s,
                             u"1"_s, u"Arial"_s, u"0"_s, u"1"_s, u"10"_s, u"poPortrait"_s, u"0"_s, u"0"_s,
                             u"9"_s, u"0"_s, u"1"_s, QString(), u"0"_s, u"1"_s, u"1"_s, u"0"_s, u"rmAll"_s,
                             u"10"_s, u"0"_s, u"Vendite per regione"_s, u"10"_s, u"0"_s, u"0"_s};
  // The amounts by region through 2011.
  records << u"2100\tMESE"_s << u"2210\t0\t40544\t40908"_s << u"3000\tREGIONE"_s << u"4000\tIMPORTO"_s << u"6000\tRegioni"_s << printout.join(u'\t');
  TSQueryFile file;
  ASSERT_TRUE(file.LoadFromFile(Write(u"stampa.zqf"_s, records))) << Dialogs();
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
