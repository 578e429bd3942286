// A legacy query's sheet printout, executed on the demo and exported to PDF: a sound file
// whose footer reads the user, the date and time and "Pagina 1 di N", joined by " - ", and
// whose text is that of the same printout set up by hand.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "export/reportpdfexport.h"
#include "formats/exportprefs.h"
#include "formats/userprefs.h"
#include "printing/gridreport.h"
#include "printing/printout.h"
#include "printing/sheetreport.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/request.h"
#include "query/scenery.h"
#include "query/sheetservices.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "support/demohome.h"
#include "support/pdftools.h"
#include "handmadeprintout.h"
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

// The same printout imported and set by hand on the same design print the same text.
TEST_F(LegacyPdf, ImportedAndHandMadePrintoutsPrintTheSameText) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  TSDatamart* opened = OpenDemoIn(home.Folder.path(), u"Admin"_s);
  ASSERT_NE(opened, nullptr);
  TSDatamart& datamart = *opened;
  TSExportPrefs prefs;

  TSQueryFile imported;
  ASSERT_TRUE(imported.LoadFromFile(LegacyQueryFixture(u"query_pdf"_s))) << Dialogs();
  ASSERT_TRUE(imported.Open() && imported.Execute()) << Dialogs();
  auto& importedSheet = *static_cast<TSResponseSheet*>(imported.GetQuery()->Response->ResponseSheets[0]);
  auto* importedReport = SheetReportServices()->AcquireSheetReport(importedSheet);
  ASSERT_NE(importedReport, nullptr);
  ASSERT_TRUE(ExportReportToPDF(imported, *importedReport, Folder.path(), u"importata"_s, prefs)) << Dialogs();

  // The amounts by region through 2011 on a sheet "Regioni", with the printout by hand.
  TSQueryFile built;
  built.SetDatamart(&datamart);
  TSQuery& query = *built.GetQuery();
  query.KernelObject = static_cast<TSTemplate*>(datamart.Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  ASSERT_TRUE(query.Open()) << Dialogs();
  TSRequest& request = *query.Request;
  request.SetScalePeriod(static_cast<TSPeriod*>(datamart.Library->Periods.FindByCode(u"MESE"_s)));
  request.PrimaryScenery()->TimeSet->SetSelection(40544, 40908, false);
  request.LevelEntities.Add(datamart.Library->Dimensions.FindByCode(u"REGIONE"_s));
  request.QuantityEntities.Add(datamart.Library->Measures.FindByCode(u"IMPORTO"_s));
  TSResponseSheet& sheet = *query.Response->CreateResponseSheet();
  sheet.AcquireScript(sheet.TabCaptionScript)->SetSourceCode(u"Regioni"_s, 1040);
  TSSheetReport* report = SetUpHandMadePrintout(sheet);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(built.Execute()) << Dialogs();
  ASSERT_TRUE(ExportReportToPDF(built, *report, Folder.path(), u"costruita"_s, prefs)) << Dialogs();

  QStringList texts;
  for (const QString& name : {u"importata.pdf"_s, u"costruita.pdf"_s}) {
    const QString path = Folder.filePath(name);
    int exitCode = -1;
    const QString check = PdfToolOutput(u"qpdf"_s, {u"--check"_s, path}, &exitCode);
    EXPECT_EQ(exitCode, 0) << check.toStdString();
    // The two exports may fall in different seconds.
    texts << PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s})
                 .replace(QRegularExpression(u"\\d\\d:\\d\\d(:\\d\\d)?"_s), u"hh:mm"_s);
  }
  EXPECT_TRUE(texts[0].contains(u"Vendite per regione"_s)) << texts[0].toStdString();
  EXPECT_TRUE(texts[0].contains(u"Admin - "_s)) << texts[0].toStdString();
  EXPECT_EQ(texts[0], texts[1]);
  Host.Warehouses.clear();
}

}  // namespace
