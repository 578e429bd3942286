// A response sheet's report of a real request on the demo (sales by region, province and
// customer in 2011) exported as PDF and PDF/A-1B, read back by the tools of qpdf and
// poppler: structure, document information and XMP in agreement, fonts embedded, the
// sheet's texts, pages, paper; and the finishing of a document on its own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "export/pdfdocument.h"
#include "export/reportpdfexport.h"
#include "formats/exportprefs.h"
#include "formats/printoutdevice.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "printing/gridreport.h"
#include "printing/printout.h"
#include "printing/sheetreportservices.h"
#include "query/installdisplays.h"
#include "query/column.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/slice.h"
#include "formats/sheetoptions.h"
#include "query/sheetservices.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "support/dataaccessenvironment.h"
#include "support/demohome.h"
#include "support/demosalesreport.h"
#include "support/filesizelimit.h"
#include "support/pdftools.h"
#include "support/scriptedtasksink.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

QString PdfInfoValue(const QString& AInfo, const QString& AKey) {
  const QRegularExpression line(u"^"_s + AKey + u":\\s*(.*)$"_s, QRegularExpression::MultilineOption);
  return line.match(AInfo).captured(1).trimmed();
}

// The descriptions of the sheet's first row level, read as the printout reads them.
QStringList PdfRootItemTexts(TSSheet& ASheet) {
  QStringList result;
  ASheet.BeginRead(TSReadMode::rmAllLevels, nullptr);
  if (TSLevel* level = ASheet.RootRowLevel)
    for (int r = 0; r < level->RowCount(); ++r) {
      level->GotoRow(r, true, false);
      for (TSDisplayColumn* column : level->DisplayColumns)
        if (column->GetKind() == TSColumnKind::ckDescription) result << column->GetText();
    }
  ASheet.EndRead();
  return result;
}

class ReportPdfExport : public TSDemoSalesReportTest {
 protected:
  void SetUp() override {
    TSDemoSalesReportTest::SetUp();
    FSavedCompany = Product().CompanyName;
    FSavedProductName = Product().ProductName;
    Product().CompanyName = u"Società Prova"_s;
    Product().ProductName = u"Ulmaro"_s;
  }
  void TearDown() override {
    Product().CompanyName = FSavedCompany;
    Product().ProductName = FSavedProductName;
    TSDemoSalesReportTest::TearDown();
  }

 private:
  QString FSavedCompany;
  QString FSavedProductName;
};

TEST_F(ReportPdfExport, TheDemoReportAsPdfAndPdfA) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  // The pages the export will lay out, counted on the same device.
  ASSERT_TRUE(PrepareReportForExport(*File, *report));
  const int pageCount = report->Printout().PageCount();
  report->Unprepare();
  ASSERT_GT(pageCount, 1);
  const QStringList regions = PdfRootItemTexts(*Sheet);
  ASSERT_GE(regions.size(), 10) << regions.join(u',').toStdString();
  EXPECT_TRUE(regions.contains(u"Lombardia"_s)) << regions.join(u',').toStdString();

  struct Case {
    TSPDFFormat Format;
    TSPDFFontMode FontMode;
    const char* Name;
  };
  for (const Case& c : {Case{TSPDFFormat::pfPDF, TSPDFFontMode::pfmEmbedUsedFonts, "vendite"},
                        Case{TSPDFFormat::pfPDFA, TSPDFFontMode::pfmDoNotEmbedFonts, "vendite-a"}}) {
    SCOPED_TRACE(c.Name);
    TSExportPrefs prefs;
    TSPDFExportFormat& format = prefs.PDFExportFormat;
    format.PDFFormat = c.Format;
    format.PDFFontMode = c.FontMode;
    format.Title = u"Vendite 2011 <regioni> & clienti"_s;
    format.Author = u"Ufficio è commerciale"_s;
    format.Subject = u"Fatturato"_s;
    format.Keywords = u"vendite, regioni"_s;
    ASSERT_TRUE(ExportReportToPDF(*File, *report, Folder.path(), QString::fromLatin1(c.Name), prefs))
        << UI.DialogTexts().join(u'|').toStdString();
    EXPECT_FALSE(report->IsPrepared());
    const QString path = Folder.filePath(QString::fromLatin1(c.Name) + u".pdf"_s);
    ASSERT_TRUE(QFile::exists(path));

    int exitCode = -1;
    const QString check = PdfToolOutput(u"qpdf"_s, {u"--check"_s, path}, &exitCode);
    EXPECT_EQ(exitCode, 0) << check.toStdString();

    const QString info = PdfToolOutput(u"pdfinfo"_s, {path});
    EXPECT_EQ(PdfInfoValue(info, u"Title"_s), format.Title);
    EXPECT_EQ(PdfInfoValue(info, u"Author"_s), format.Author);
    EXPECT_EQ(PdfInfoValue(info, u"Subject"_s), format.Subject);
    EXPECT_EQ(PdfInfoValue(info, u"Keywords"_s), format.Keywords);
    EXPECT_EQ(PdfInfoValue(info, u"Creator"_s), u"Ulmaro"_s);
    EXPECT_EQ(PdfInfoValue(info, u"Producer"_s), u"Società Prova"_s);
    EXPECT_EQ(PdfInfoValue(info, u"Pages"_s).toInt(), pageCount);
    EXPECT_TRUE(PdfInfoValue(info, u"Page size"_s).contains(u"(A4)"_s)) << info.toStdString();

    // Every font embedded, whatever the mode asked: the text stays text.
    const QStringList fonts = PdfToolOutput(u"pdffonts"_s, {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts) {
      const QStringList columns = font.split(u' ', Qt::SkipEmptyParts);
      ASSERT_GE(columns.size(), 5);
      EXPECT_EQ(columns[columns.size() - 5], u"yes"_s) << font.toStdString();
    }

    // Every region of the sheet is on the pages, as text (a long name wraps in its cell).
    const QString text = PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    for (const QString& region : regions)
      for (const QString& word : region.split(QRegularExpression(u"[ -]"_s), Qt::SkipEmptyParts))
        EXPECT_TRUE(text.contains(word)) << region.toStdString();
    EXPECT_EQ(text.count(u'\f'), pageCount);

    // The XMP packet says what the information dictionary says, unfiltered, and PDF/A-1B
    // exactly for the PDF/A format, which also carries an output intent.
    const QString xmp = PdfToolOutput(u"pdfinfo"_s, {u"-meta"_s, path});
    EXPECT_TRUE(xmp.contains(u"Vendite 2011 &lt;regioni&gt; &amp; clienti"_s)) << xmp.toStdString();
    EXPECT_TRUE(xmp.contains(u"<pdf:Producer>Società Prova</pdf:Producer>"_s));
    EXPECT_TRUE(xmp.contains(u"<xmp:CreatorTool>Ulmaro</xmp:CreatorTool>"_s));
    const bool pdfA = c.Format == TSPDFFormat::pfPDFA;
    EXPECT_EQ(xmp.contains(u"<pdfaid:part>1</pdfaid:part>"_s), pdfA);
    EXPECT_EQ(xmp.contains(u"<pdfaid:conformance>B</pdfaid:conformance>"_s), pdfA);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.contains("/OutputIntents"), pdfA);
    EXPECT_TRUE(bytes.contains("<pdfaid:part>") == pdfA);
  }
}

// A sheet no view has shown is laid out on paper from the widths a view would give it: the
// members' names are measured in their lookups, and a column starts where its sector does
// instead of one column width further on.
TEST_F(ReportPdfExport, TheDemoReportsItemColumnsAreAsWideAsTheirNames) {
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  ASSERT_TRUE(PrepareReportForExport(*File, *report));
  const int minimum = qRound(16 * report->Printout().Resolution);
  TSSection* items = Sheet->ItemsSection();
  ASSERT_NE(items, nullptr);
  int measured = 0;
  for (const auto& layer : Sheet->Layers) {
    TSLevel* level = layer->RightLevel();
    if (!level || !level->LevelEntity()) continue;
    for (const auto& group : items->SliceGroups) {
      if (!group->Visible || !group->RightSlice) continue;
      TSSliceSector* sector = group->RightSlice->Sector(level->Id);
      if (!sector || !sector->GetVisible() || sector->VisibleColumns.size() != 1) continue;
      TSColumn* column = sector->VisibleColumns.front();
      ASSERT_NE(column->ColumnOption, nullptr);
      SCOPED_TRACE(level->Description().toStdString());
      EXPECT_EQ(column->GetPrintoutLeft(), sector->GetPrintoutLeft());
      EXPECT_EQ(sector->GetPrintoutWidth(), column->GetPrintoutWidth());
      if (column->GetKind() != TSColumnKind::ckDescription) continue;
      EXPECT_GT(column->ColumnOption->PrinterExtent, minimum);
      EXPECT_GE(column->GetPrintoutWidth(), column->ColumnOption->PrinterExtent);
      ++measured;
    }
  }
  EXPECT_EQ(measured, 3);
  report->Unprepare();
}

// A cancel confirmed after the first pages, or a disk that takes no more than a few
// kilobytes, leaves an earlier export of the same name byte for byte and nothing beside it.
TEST_F(ReportPdfExport, ACancelOrAFailedWriteLeavesTheOldFileAsItWas) {
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  const QString path = Folder.filePath(u"vendite.pdf"_s);
  const QByteArray old(1000, 'v');
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  const auto unchanged = [&] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == old &&
           QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{u"vendite.pdf"_s};
  };
  TSExportPrefs prefs;
  {
    SCOPED_TRACE("cancel");
    TSScriptedTaskSink sink;
    sink.AbortAt(2);
    UI.QueueAnswer(TSMsgAnswer::Yes);
    EXPECT_FALSE(ExportReportToPDF(*File, *report, Folder.path(), u"vendite"_s, prefs));
    DrainDeferredMessages();
    EXPECT_EQ(UI.DialogTexts(), QStringList{GetEventMessage(7402)});
    EXPECT_EQ(sink.Ends, 1);
    EXPECT_FALSE(report->IsPrepared());
    EXPECT_TRUE(unchanged());
  }
  {
    SCOPED_TRACE("failed write");
    UI.Dialogs.clear();
    {
      TSFileSizeLimit limit(2000);
      EXPECT_FALSE(ExportReportToPDF(*File, *report, Folder.path(), u"vendite"_s, prefs));
    }
    DrainDeferredMessages();
    ASSERT_EQ(UI.DialogTexts().size(), 1);
    EXPECT_TRUE(UI.DialogTexts().front().contains(path)) << UI.DialogTexts().front().toStdString();
    EXPECT_TRUE(unchanged());
  }
}

// The writer's document of no pages becomes a document without pages; a document that is no
// PDF gives its reason and no bytes.
TEST(PdfDocument, NoPagesAndDamagedInput) {
  TSPdfDocumentInfo info;
  info.Title = u"Vuoto"_s;
  info.Created = QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30), QTimeZone::utc());
  TSPdfPages pages(1200, 9921, 14031, false);
  QString error;
  const QByteArray empty = FinishPdfDocument(pages.Finish(), info, 0, &error);
  ASSERT_FALSE(empty.isEmpty()) << error.toStdString();
  EXPECT_TRUE(empty.contains("/Count 0"));
  EXPECT_TRUE(empty.contains("(D:20260301102030Z)"));
  EXPECT_TRUE(empty.contains("<xmp:CreateDate>2026-03-01T10:20:30Z</xmp:CreateDate>"));

  EXPECT_TRUE(FinishPdfDocument("not a pdf", info, 1, &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace ulmaro::test
