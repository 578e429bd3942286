// The demo's sales by region, province and customer in 2011 printed to PDF on the virtual
// device and read back with qpdf and poppler: the pages, their paper and orientation, every
// customer's row once with its monthly amounts as the database sums them, the region totals
// of GROUP BY, a page per region with a break layer, the footer's page numbers and the
// banner page; every measure by region and category with its totals as GROUP BY gives them.
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QMultiHash>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextTable>

#include <gtest/gtest.h>

#include <optional>

#include "../demo/demotarget.h"
#include "formats/builtinstyles.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/mergetags.h"
#include "formats/paperprefs.h"
#include "formats/paperstyle.h"
#include "formats/patterndocument.h"
#include "formats/printoutdevice.h"
#include "formats/printoutprefs.h"
#include "formats/userprefs.h"
#include "foundation/mergetagitem.h"
#include "printing/gridreport.h"
#include "printing/printout.h"
#include "printing/sheetreportservices.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/listdataengine.h"
#include "query/listsheet.h"
#include "query/section.h"
#include "query/sheet.h"
#include "query/level.h"
#include "query/band.h"
#include "query/request.h"
#include "repository/period.h"
#include "printing/sheetprintout.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sector.h"
#include "query/sheetservices.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "printingfixture.h"
#include "support/dataaccessenvironment.h"
#include "support/demohome.h"
#include "support/demomeasuregroups.h"
#include "support/demosalesreport.h"
#include "support/italiannumber.h"
#include "support/pdftools.h"
#include "support/referenceimage.h"
#include "support/responsesheetreader.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// Amounts as the sheet prints them ("1.234,56", a sign, a currency after): cents.
QList<qint64> AmountsOf(const QString& ALine) {
  static const QRegularExpression amount(u"(-?)(\\d{1,3}(?:\\.\\d{3})*),(\\d{2})(?!\\d)"_s);
  QList<qint64> result;
  for (auto it = amount.globalMatch(ALine); it.hasNext();) {
    const auto match = it.next();
    const qint64 cents = QString(match.captured(2)).remove(u'.').toLongLong() * 100 + match.captured(3).toInt();
    result << (match.captured(1).isEmpty() ? cents : -cents);
  }
  return result;
}

bool ContainsRun(const QList<qint64>& AList, const QList<qint64>& ARun) {
  if (ARun.isEmpty()) return false;
  for (qsizetype i = 0; i + ARun.size() <= AList.size(); ++i)
    if (AList.mid(i, ARun.size()) == ARun) return true;
  return false;
}

// The database's own sums: per customer (name, region) and per region, month by month.
struct TSDemoSums {
  struct Row {
    QString Name;
    QString Region;
    QList<qint64> Months;  // the months with sales, in order, in cents
  };
  QMap<QString, Row> Customers;  // by code
  QMap<QString, QList<qint64>> Regions;  // by description; the grand total as "Italia"
  QMap<QString, QString> RegionOfCustomer;
};

TSDemoSums ReadDemoSums(const QString& ADatabase) {
  const QString script = uR"py(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
base = (" from VENDITE V join CLIENTI C on C.COD_CLIENTE = V.COD_CLIENTE"
        " join PROVINCE P on P.COD_PROVINCIA = C.COD_PROVINCIA join REGIONI R on R.COD_REGIONE = P.COD_REGIONE"
        " where V.GIORNO >= '2011-01-01' and V.GIORNO < '2012-01-01'")
for row in db.execute("select 'C', C.COD_CLIENTE, C.RAGIONE_SOCIALE, R.DES_REGIONE, substr(V.GIORNO, 6, 2),"
                      " sum(V.IMPORTO)" + base + " group by 2, 3, 4, 5 order by 2, 5"):
    print("\t".join(str(x) for x in row[:5]) + "\t" + str(round(row[5] * 100)))
for row in db.execute("select 'R', 'Italia', substr(V.GIORNO, 6, 2), sum(V.IMPORTO)" + base + " group by 3 order by 3"):
    print("\t".join(str(x) for x in row[:3]) + "\t" + str(round(row[3] * 100)))
for row in db.execute("select 'R', R.DES_REGIONE, substr(V.GIORNO, 6, 2), sum(V.IMPORTO)" + base +
                      " group by 2, 3 order by 2, 3"):
    print("\t".join(str(x) for x in row[:3]) + "\t" + str(round(row[3] * 100)))
)py"_s;
  TSDemoSums sums;
  int exitCode = -1;
  const QString output = PdfToolOutput(u"/usr/bin/python3"_s, {u"-c"_s, script, ADatabase}, &exitCode);
  if (exitCode != 0) return sums;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split(u'\t');
    if (f[0] == u"C"_s && f.size() == 6) {
      TSDemoSums::Row& row = sums.Customers[f[1]];
      row.Name = f[2];
      row.Region = f[3];
      row.Months << f[5].toLongLong();
      sums.RegionOfCustomer[f[1]] = f[3];
    } else if (f[0] == u"R"_s && f.size() == 4) {
      sums.Regions[f[1]] << f[3].toLongLong();
    }
  }
  return sums;
}

// A footer with "Pagina n di N" on the right.
QByteArray PageNumberFooter() {
  QTextCharFormat text;
  text.setFontFamilies({u"Liberation Sans"_s});
  text.setFontPointSize(8);
  const auto tag = [&](QTextCursor& ACursor, TSMergeTagKind AKind) {
    ACursor.insertText(QString(QChar::ObjectReplacementCharacter),
                       MakeMergeTagFormat(text, MergeTagKindVisibleText(AKind), EnumName(AKind)));
  };
  TSPatternDocument footer;
  QTextCursor cursor(&footer);
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  cursor.setBlockFormat(right);
  cursor.insertText(u"Pagina "_s, text);
  tag(cursor, TSMergeTagKind::mtkPageNumber);
  cursor.insertText(u" di "_s, text);
  tag(cursor, TSMergeTagKind::mtkPageCount);
  return WritePatternDocument(footer);
}

// What pdfinfo says of a PDF that qpdf finds sound, with its page count checked.
QString SoundPdfInfo(const QString& APath, int APageCount) {
  int exitCode = -1;
  const QString check = PdfToolOutput(u"qpdf"_s, {u"--check"_s, APath}, &exitCode);
  EXPECT_EQ(exitCode, 0) << check.toStdString();
  const QString info = PdfToolOutput(u"pdfinfo"_s, {APath});
  EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+%1\\n"_s.arg(APageCount)))) << info.toStdString();
  return info;
}

// One page of a PDF as poppler renders it, in grey.
QImage RenderedPage(const QString& APath, int APage, int ADpi) {
  const QString stem = APath + u"-%1"_s.arg(APage);
  PdfToolOutput(u"pdftoppm"_s, {u"-gray"_s, u"-r"_s, QString::number(ADpi), u"-f"_s, QString::number(APage), u"-l"_s,
                               QString::number(APage), u"-singlefile"_s, u"-png"_s, APath, stem});
  return QImage(stem + u".png"_s);
}

// Whether ALine (followed by ANext) is the row of a customer: its monthly sums among the
// amounts, every word of its name on the line or on the next one (a long name wraps in its
// cell), and no total.
bool IsRowOf(const QString& ALine, const QList<qint64>& AAmounts, const QString& ANext, const TSDemoSums::Row& ARow) {
  if (ALine.contains(u"Totale"_s) || !ContainsRun(AAmounts, ARow.Months)) return false;
  const QString both = ALine + u' ' + ANext;
  const QStringList words = ARow.Name.split(u' ', Qt::SkipEmptyParts);
  return std::all_of(words.begin(), words.end(), [&](const QString& AWord) { return both.contains(AWord); });
}

// The customers by their first month's sum, which finds the candidates for a line.
QMultiHash<qint64, QString> CustomersByFirstSum(const TSDemoSums& ASums) {
  QMultiHash<qint64, QString> result;
  for (const auto& [code, row] : ASums.Customers.asKeyValueRange()) result.insert(row.Months.front(), code);
  return result;
}

// The customers whose row line AIndex of ALines is.
QStringList CustomersOnLine(const QStringList& ALines, qsizetype AIndex, const QMultiHash<qint64, QString>& AByFirstSum,
                            const TSDemoSums& ASums) {
  const QList<qint64> amounts = AmountsOf(ALines[AIndex]);
  QSet<QString> candidates;
  for (qint64 amount : amounts)
    for (const QString& code : AByFirstSum.values(amount)) candidates.insert(code);
  QStringList result;
  for (const QString& code : candidates)
    if (IsRowOf(ALines[AIndex], amounts, ALines.value(AIndex + 1), ASums.Customers[code])) result << code;
  return result;
}

// Which customers' rows each page holds.
QList<QStringList> CustomersByPage(const QStringList& APages, int APageCount, const TSDemoSums& ASums) {
  const QMultiHash<qint64, QString> byFirstSum = CustomersByFirstSum(ASums);
  QList<QStringList> result;
  for (int p = 0; p < APageCount; ++p) {
    QStringList customers;
    const QStringList lines = APages[p].split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) customers << CustomersOnLine(lines, i, byFirstSum, ASums);
    result << customers;
  }
  return result;
}

class ReportDemo : public TSDemoSalesReportTest {
 protected:
  // The sheets' defaults (title and headers shown) and the response-sheet reports' (title,
  // heads, headers, totals printed).
  void PreparePrefs(TSUserPrefs& APrefs) override {
    APrefs.SheetPrefs.SetProgramDefaults();
    APrefs.ResponseSheetReportPrefs.AssignDefaults();
  }

  // The report laid out on the virtual device and every page drawn on a PDF at the device's
  // resolution, as the print job draws it; the page count in APageCount.
  QString PrintToPdf(TSReport& AReport, const QString& AName, int& APageCount) {
    return PrintToPdf(AReport, AName, APageCount, GlobalVirtualDevice());
  }
  QString PrintToPdf(TSReport& AReport, const QString& AName, int& APageCount, TSPrintoutDevice& device) {
    LinkReportToDocument(AReport, *File);
    AReport.PreparePrintArea(device);
    AReport.Prepare(device);
    TSPrintout& printout = AReport.Printout();
    APageCount = printout.Prepare() ? printout.PageCount() : -1;
    // A fixed day and hour, so that the pages' pictures do not change from day to day.
    printout.MergeTagStringProvider.TagString(TSMergeTagKind::mtkDate) = u"01/03/2026"_s;
    printout.MergeTagStringProvider.TagString(TSMergeTagKind::mtkTime) = u"10:20"_s;
    const QString path = Folder.filePath(AName + u".pdf"_s);
    {
      QPdfWriter writer(path);
      const int dpi = device.GetPixelsPerInchX();
      writer.setResolution(dpi);
      writer.setPageSize(QPageSize(QSizeF(device.PaperWidth() * 72.0 / dpi, device.PaperHeight() * 72.0 / dpi),
                                   QPageSize::Point, QString(), QPageSize::ExactMatch));
      writer.setPageMargins(QMarginsF());
      QPainter painter(&writer);
      printout.BeginDoc();
      for (int page = 0; page < APageCount; ++page) {
        if (page > 0) writer.newPage();
        printout.DrawPage(page, painter, nullptr, 1, 1);
      }
      printout.EndDoc();
    }
    Landscape = device.PaperWidth() > device.PaperHeight();
    PageColumns = printout.FPageSetSize;
    PageTabs = printout.FPageSetTabs;
    AReport.Unprepare();
    return path;
  }

  bool Landscape = false;
  int PageColumns = 0;
  std::vector<qint32> PageTabs;
};

TEST_F(ReportDemo, EveryCustomerOnceWithTheDatabasesSums) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  const TSDemoSums sums = ReadDemoSums(DemoDatabasePath(SQLiteHome().Demo()));
  ASSERT_EQ(sums.Customers.size(), 600);
  ASSERT_EQ(sums.Regions.size(), 21);
  report->AcquireObjects();
  report->PaperPrefs->Clear();
  report->PaperPrefs->OwnPaperStyle().FooterPattern.DataStream = PageNumberFooter();
  report->PrintoutPrefs->Options.Include(TSPrintoutPrefsOption::ppoPrintPaper);
  int pageCount = 0;
  const QString path = PrintToPdf(*report, u"vendite"_s, pageCount);
  ASSERT_GT(pageCount, 1);

  const QString info = SoundPdfInfo(path, pageCount);
  const auto size = QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\(A4\\)"_s).match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  const double width = size.captured(1).toDouble(), height = size.captured(2).toDouble();
  EXPECT_NEAR(std::max(width, height), 841.89, 0.6);
  EXPECT_NEAR(std::min(width, height), 595.276, 0.6);
  EXPECT_EQ(width > height, Landscape);
  const QStringList fonts = PdfToolOutput(u"pdffonts"_s, {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
  EXPECT_FALSE(fonts.isEmpty());
  for (const QString& font : fonts) EXPECT_TRUE(font.contains(u" yes "_s)) << font.toStdString();

  const QStringList pages = PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).split(u'\f');
  ASSERT_GE(pages.size(), pageCount);
  for (int p = 0; p < pageCount; ++p) {
    SCOPED_TRACE(p + 1);
    const QStringList pageLines = pages[p].split(u'\n');
    // The footer's page number and count, on the right half of the page.
    const QString footer = u"Pagina %1 di %2"_s.arg(p + 1).arg(pageCount);
    int footerLines = 0;
    for (const QString& line : pageLines)
      if (line.trimmed() == footer) {
        ++footerLines;
        EXPECT_GT(line.indexOf(footer), line.size() / 2) << line.toStdString();
      }
    EXPECT_EQ(footerLines, 1) << pages[p].toStdString();
    // The column headers head every page; the title only the first.
    EXPECT_TRUE(pages[p].contains(u"Gennaio"_s) && pages[p].contains(u"Dicembre"_s));
    EXPECT_EQ(pages[p].trimmed().startsWith(report->Title()), p == 0);
  }
  const QList<QStringList> byPage = CustomersByPage(pages, pageCount, sums);
  QStringList seen;
  for (const QStringList& customers : byPage) seen << customers;
  seen.sort();
  EXPECT_EQ(seen, QStringList(sums.Customers.keys()));
  // The region totals and the grand total say what GROUP BY says, once each.
  QList<QList<qint64>> totals;
  for (const QString& line : pages.mid(0, pageCount).join(u'\n').split(u'\n'))
    if (line.contains(u"Totale"_s)) totals << AmountsOf(line);
  for (const auto& [region, months] : sums.Regions.asKeyValueRange()) {
    const auto total = [&months = months](const QList<qint64>& AAmounts) { return ContainsRun(AAmounts, months); };
    EXPECT_EQ(std::count_if(totals.begin(), totals.end(), total), 1) << region.toStdString();
  }
}


// Printed with only the marked rows, the report shows exactly the marked customers, and an
// omission mark ("...") closes each run of rows that left some out: the customers of a
// province with unmarked customers, the provinces of a region with unmarked provinces, the
// regions. Totals stay the sums of the whole data (the database's GROUP BY of every
// customer), not of the rows printed: the marks say that rows are missing from them.
TEST_F(ReportDemo, MarkedOnlyPrintsTheMarkedRowsWithOmissionMarksWhereRowsWereLeftOut) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  const TSDemoSums sums = ReadDemoSums(DemoDatabasePath(SQLiteHome().Demo()));
  ASSERT_EQ(sums.Customers.size(), 600);
  const auto levelOf = [this](const QString& ACode) -> TSLevel* {
    for (const auto& layer : Sheet->Layers) {
      TSLevel* level = layer->RightLevel();
      if (level && level->LevelEntity() && level->LevelEntity()->GetCode() == ACode) return level;
    }
    return nullptr;
  };
  TSLevel* regions = levelOf(u"REGIONE"_s);
  TSLevel* provinces = levelOf(u"PROVINCIA"_s);
  TSLevel* customers = levelOf(u"CLIENTE"_s);
  ASSERT_TRUE(regions && provinces && customers);
  const auto mark = [](TSLevel& ALevel) {
    TSLevelTrack* track = ALevel.MarkLevelTrack();
    track->SetMarkBit(track->MarkBits, true);
  };
  const auto customerCount = [&](int ARegion, int AProvince) {
    regions->GotoRow(ARegion, true, false);
    regions->SynchronizeChildLevel(true);
    provinces->GotoRow(AProvince, true, false);
    provinces->SynchronizeChildLevel(true);
    return customers->RowCount();
  };
  // The levels hold their rows while the sheet is read.
  Sheet->BeginRead(TSReadMode::rmAllLevels, nullptr);
  auto endRead = qScopeGuard([this] { Sheet->EndRead(); });
  // Two regions of two provinces or more, the first one's first province of three
  // customers or more.
  int first = -1, second = -1;
  for (int r = 0; r < regions->RowCount() && second < 0; ++r) {
    regions->GotoRow(r, true, false);
    regions->SynchronizeChildLevel(true);
    if (provinces->RowCount() < 2) continue;
    if (first < 0) {
      if (customerCount(r, 0) >= 3) first = r;
    } else {
      second = r;
    }
  }
  ASSERT_GE(second, 0);

  // What the pages must show in order: "C:code" for a customer's row, "..." for an omission
  // mark, "T:region" for a region's total and "T:Italia" for the grand total.
  QStringList expected, marked;
  qint64 markedSum = 0;
  QString firstRegion;
  Sheet->SetIsMarked(true);
  for (int r : {first, second}) {
    regions->GotoRow(r, true, false);
    mark(*regions);
    regions->SynchronizeChildLevel(true);
    // Every province of the first region, the first one of the second.
    const int provinceCount = r == first ? provinces->RowCount() : 1;
    QString region;
    for (int p = 0; p < provinceCount; ++p) {
      const int count = customerCount(r, p);
      mark(*provinces);
      for (int c = 0; c < count; ++c) {
        customers->GotoRow(c, true, false);
        const QString code = TSResponseSheetReader::KeyOf(*customers);
        region = sums.RegionOfCustomer.value(code);
        // Every other customer of the first province of the first region.
        if (r == first && p == 0 && c % 2 == 1) continue;
        mark(*customers);
        marked << code;
        expected << u"C:"_s + code;
        if (r == first)
          for (qint64 month : sums.Customers[code].Months) markedSum += month;
      }
      if (r == first && p == 0) expected << u"..."_s;
    }
    ASSERT_FALSE(region.isEmpty());
    if (r == first) firstRegion = region;
    if (r == second) expected << u"..."_s;
    expected << u"T:"_s + region;
  }
  expected << u"..."_s << u"T:Italia"_s;
  endRead.dismiss();
  Sheet->EndRead();

  report->AcquireObjects();
  report->ReadPrefs->Options.Include(TSReadOption::roMarkedOnly);
  int pageCount = 0;
  const QString path = PrintToPdf(*report, u"marcati"_s, pageCount);
  ASSERT_GE(pageCount, 1);
  SoundPdfInfo(path, pageCount);
  const QStringList pages = PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).split(u'\f');
  ASSERT_GE(pages.size(), pageCount);

  // Each marked customer's row once, and no other customer's.
  QStringList seen;
  for (const QStringList& onPage : CustomersByPage(pages, pageCount, sums)) seen << onPage;
  seen.sort();
  marked.sort();
  EXPECT_EQ(seen, marked);

  // The pages read in order.
  static const QRegularExpression omission(uR"(^\s*\.\.\.(\s+\.\.\.)*\s*$)"_s);
  const QMultiHash<qint64, QString> byFirstSum = CustomersByFirstSum(sums);
  QStringList printed;
  const QStringList lines = pages.mid(0, pageCount).join(u'\n').split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (omission.match(line).hasMatch()) {
      printed << u"..."_s;
    } else if (line.contains(u"Totale"_s)) {
      const QList<qint64> amounts = AmountsOf(line);
      for (const auto& [region, months] : sums.Regions.asKeyValueRange())
        if (ContainsRun(amounts, months) && expected.contains(u"T:"_s + region)) printed << u"T:"_s + region;
    } else {
      for (const QString& code : CustomersOnLine(lines, i, byFirstSum, sums)) printed << u"C:"_s + code;
    }
  }
  EXPECT_EQ(printed, expected) << printed.join(u' ').toStdString();
  // The region's total is the whole region's, which the marked customers do not add up to.
  qint64 regionSum = 0;
  for (qint64 month : sums.Regions[firstRegion]) regionSum += month;
  EXPECT_NE(regionSum, markedSum);
}

// With the region as break and head layer each region starts a page, its pages hold its own
// customers only, and its name heads every one of them.
TEST_F(ReportDemo, ARegionBreakGivesEachRegionItsPagesUnderItsHead) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  const TSDemoSums sums = ReadDemoSums(DemoDatabasePath(SQLiteHome().Demo()));
  ASSERT_EQ(sums.Customers.size(), 600);
  int regionLayer = -1;
  for (std::size_t i = 0; i < Sheet->Layers.size(); ++i) {
    const TSLevel* level = Sheet->Layers[i]->RightLevel();
    if (level && level->LevelEntity() && level->LevelEntity()->GetCode() == u"REGIONE"_s) regionLayer = int(i);
  }
  ASSERT_GE(regionLayer, 0);
  report->AcquireObjects();
  report->Options.Include(TSReportOption::roCustomLayout);
  report->BreakLayerId = regionLayer;
  report->HeadLayerId = regionLayer;
  int pageCount = 0;
  const QString path = PrintToPdf(*report, u"regioni"_s, pageCount);
  ASSERT_GE(pageCount, 20);
  const QStringList pages = PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).split(u'\f');
  ASSERT_GE(pages.size(), pageCount);
  const QList<QStringList> byPage = CustomersByPage(pages, pageCount, sums);
  QStringList seen, regionsInOrder;
  for (int p = 0; p < pageCount; ++p) {
    SCOPED_TRACE(p + 1);
    QSet<QString> regions;
    for (const QString& code : byPage[p]) regions.insert(sums.RegionOfCustomer[code]);
    ASSERT_LE(regions.size(), 1) << QStringList(regions.values()).join(u',').toStdString();
    seen << byPage[p];
    if (regions.isEmpty()) continue;
    const QString region = *regions.begin();
    // A region's pages follow each other: once left, it never comes back.
    if (regionsInOrder.isEmpty() || regionsInOrder.back() != region) {
      EXPECT_FALSE(regionsInOrder.contains(region)) << region.toStdString();
      regionsInOrder << region;
    }
    // The head above the first customer names the region (a long name may wrap: its first word).
    const QString firstWord = region.split(QRegularExpression(u"[ -]"_s)).front();
    const QString& firstName = sums.Customers[byPage[p].front()].Name;
    const qsizetype firstRow = pages[p].indexOf(firstName);
    EXPECT_TRUE(pages[p].left(firstRow).contains(firstWord)) << pages[p].left(firstRow).toStdString();
  }
  EXPECT_EQ(regionsInOrder.size(), 20);
  seen.sort();
  QStringList all = sums.Customers.keys();
  EXPECT_EQ(seen, all);
}

// A cover from the built-in cover style, the banner page of the request and the first page
// of heads and totals, each against its reference picture. The banner lists the levels, the
// measure and the period of the request.
TEST_F(ReportDemo, CoverBannerAndFirstPageLookAsTheirReferences) {
  SKIP_WITHOUT_PDF_TOOLS();
  if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  report->AcquireObjects();
  report->CoverPrefs->Clear();
  FillCoverStyle(report->CoverPrefs->OwnCoverStyle());
  report->PaperPrefs->Clear();
  FillPaperStyle(report->PaperPrefs->OwnPaperStyle());
  report->PrintoutPrefs->Options = {TSPrintoutPrefsOption::ppoPrintPaper, TSPrintoutPrefsOption::ppoPrintCover,
                                    TSPrintoutPrefsOption::ppoPrintBanner};
  int pageCount = 0;
  const QString path = PrintToPdf(*report, u"copertina"_s, pageCount);
  ASSERT_GE(pageCount, 3);
  const QStringList pages = PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).split(u'\f');
  ASSERT_GE(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains(report->Title())) << pages[0].toStdString();
  // The banner: the levels, the measure and the period the request filters on.
  for (const QString& text : {u"Regione"_s, u"Provincia"_s, u"Cliente"_s, u"Importo"_s, u"01/01/2011"_s, u"31/12/2011"_s})
    EXPECT_TRUE(pages[1].contains(text, Qt::CaseInsensitive)) << text.toStdString() << " in " << pages[1].toStdString();
  // The demo's sales cover 2011: the period lies within the data and is not marked unavailable.
  EXPECT_FALSE(pages[1].contains(u"non disponibile"_s, Qt::CaseInsensitive)) << pages[1].toStdString();
  const char* const names[] = {"printing/demo-cover", "printing/demo-banner", "printing/demo-first-page"};
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const QImage image = RenderedPage(path, page, 40);
    ASSERT_FALSE(image.isNull());
    ExpectLooksLike(image, QString::fromLatin1(names[page - 1]));
  }
}

// Laid out for a 600-dpi printer the report prints the same amounts in the same order as on
// the 1200-dpi virtual device. (Fonts come in whole pixels, so a header or a name as wide as
// its column may wrap on one device and not on the other, and the pages may break
// elsewhere: the rows and their order may not change.)
TEST_F(ReportDemo, A600DpiPrinterPrintsTheSameAmountsInTheSameOrder) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  QList<QList<qint64>> amounts;
  TestDevice printer(600);
  for (TSPrintoutDevice* device : {static_cast<TSPrintoutDevice*>(&GlobalVirtualDevice()),
                                   static_cast<TSPrintoutDevice*>(&printer)}) {
    int pageCount = 0;
    const QString path = PrintToPdf(*report, u"dpi%1"_s.arg(device->GetPixelsPerInchX()), pageCount, *device);
    ASSERT_GT(pageCount, 1);
    QList<qint64> inOrder;
    for (const QString& line : PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).split(u'\n')) {
      const QList<qint64> lineAmounts = AmountsOf(line);
      if (lineAmounts.isEmpty()) continue;
      inOrder << lineAmounts;
    }
    amounts << inOrder;
  }
  ASSERT_GT(amounts[0].size(), 6000);
  EXPECT_TRUE(amounts[0] == amounts[1]) << amounts[0].size() << " amounts against " << amounts[1].size();
}

// Printed portrait with wide margins, no head layer and a fixed font, the twelve months do
// not fit one page width: the sheet spans page columns, and with the item band repeated
// every page column of a page set holds the same rows under the same items.
TEST_F(ReportDemo, TheItemBandRepeatsOnEveryPageColumn) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport();
  ASSERT_NE(report, nullptr) << FailureText();
  report->AcquireObjects();
  report->Options.Include(TSReportOption::roCustomLayout);
  report->BreakLayerId = -1;
  report->HeadLayerId = -1;
  report->SheetPrintoutLook->FontSizeAdjustment = 3;
  report->SheetPrintoutFormat->Options.Include(TSSheetPrintoutFormatOption::spfoRepeatItemBand);
  TSPrintAreaPrefs& area = report->AcquirePrintAreaPrefs(true);
  area.Options.Exclude(TSPrintAreaPrefsOption::ppoAutoOrientation);
  area.PrinterOrientation = TPrinterOrientation::poPortrait;
  area.LeftMargin = area.RightMargin = 30;
  int pageCount = 0;
  const QString path = PrintToPdf(*report, u"colonne"_s, pageCount);
  ASSERT_GE(PageColumns, 2);
  ASSERT_EQ(pageCount % PageColumns, 0);
  EXPECT_FALSE(Landscape);
  const QStringList pages = PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).split(u'\f');
  ASSERT_GE(pages.size(), pageCount);
  // The item band of a page: its words, left of the first month's column, with their
  // places. Every page column of a page set repeats the first one's.
  static const QRegularExpression word(uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"_s);
  const QStringList bboxPages = PdfToolOutput(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s}).split(u"<page "_s).mid(1);
  ASSERT_EQ(bboxPages.size(), pageCount);
  const auto itemBand = [](const QString& APage) {
    struct Word {
      double X, Y;
      QString Text;
    };
    static const QRegularExpression dataWord(
        u"^(-?\\d{1,3}(\\.\\d{3})*,\\d{2}|2011|Importo|venduto|Assoluto|\\(Euro\\)|Gennaio|Febbraio|Marzo|Aprile|Maggio|"
        u"Giugno|Luglio|Agosto|Settembre|Ottobre|Novembre|Dicembre)$"_s);
    QList<Word> words;
    double dataLeft = 1e9;
    for (auto it = word.globalMatch(APage); it.hasNext();) {
      const auto match = it.next();
      words.append({match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3)});
      if (dataWord.match(words.back().Text).hasMatch()) dataLeft = qMin(dataLeft, words.back().X);
    }
    QStringList items;
    for (const Word& w : words)
      if (w.X < dataLeft - 1) items << u"%1,%2 %3"_s.arg(qRound(w.Y)).arg(qRound(w.X)).arg(w.Text);
    items.sort();
    return items;
  };
  int itemWords = 0;
  for (int set = 0; set < pageCount / PageColumns; ++set) {
    SCOPED_TRACE(testing::Message() << "page set " << set);
    QStringList first = itemBand(bboxPages[set * PageColumns]);
    // The title heads the first page only.
    if (set == 0) {
      const QString titleWord = u" "_s + report->Title().split(u' ').front();
      const auto title = std::find_if(first.begin(), first.end(), [&](const QString& AItem) { return AItem.endsWith(titleWord); });
      ASSERT_NE(title, first.end());
      const QString titleLine = title->section(u',', 0, 0) + u',';
      first.removeIf([&](const QString& AItem) { return AItem.startsWith(titleLine); });
    }
    EXPECT_FALSE(first.isEmpty());
    itemWords += int(first.size());
    for (int column = 1; column < PageColumns; ++column) {
      SCOPED_TRACE(testing::Message() << "column " << column);
      const QStringList items = itemBand(bboxPages[set * PageColumns + column]);
      QStringList missing, extra;
      for (const QString& item : first)
        if (!items.contains(item)) missing << item;
      for (const QString& item : items)
        if (!first.contains(item)) extra << item;
      EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
          << "missing " << missing.join(u'|').toStdString() << " extra " << extra.join(u'|').toStdString();
    }
    // The months run across the columns: January on the first, December on the last.
    EXPECT_TRUE(pages[set * PageColumns].contains(u"Gennaio"_s));
    EXPECT_FALSE(pages[set * PageColumns].contains(u"Dicembre"_s));
    EXPECT_TRUE(pages[set * PageColumns + PageColumns - 1].contains(u"Dicembre"_s));
  }
  // Every customer's name is among them, in one word or more.
  EXPECT_GT(itemWords, 1200);
}

// Portrait, two measures in each month, a page per region and the months kept together
// ("Mantieni item pivot sulla stessa pagina"): with the row headers repeated or not, every
// page column starts at a month, so that no month is split from its header or its other
// measure.
TEST_F(ReportDemo, KeptMonthsStartTheirPageColumnsWithOrWithoutRepeatedRowHeaders) {
  for (const bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "row headers repeated" : "row headers once");
    TSResponseSheetReport* report = SalesReport([](TSRequest& ARequest, TSLibrary& ALibrary) {
      ARequest.QuantityEntities.Add(ALibrary.Measures.FindByCode(u"QUANTITA"_s));
    });
    ASSERT_NE(report, nullptr) << FailureText();
    int regionLayer = -1;
    for (std::size_t i = 0; i < Sheet->Layers.size(); ++i) {
      const TSLevel* level = Sheet->Layers[i]->RightLevel();
      if (level && level->LevelEntity() && level->LevelEntity()->GetCode() == u"REGIONE"_s) regionLayer = int(i);
    }
    ASSERT_GE(regionLayer, 0);
    report->AcquireObjects();
    report->Options.Include(TSReportOption::roCustomLayout);
    report->BreakLayerId = regionLayer;
    TSSheetPrintoutFormatOptions& options = report->SheetPrintoutFormat->Options;
    options.Include(TSSheetPrintoutFormatOption::spfoKeepPivotItemOnPage);
    options.Set(TSSheetPrintoutFormatOption::spfoRepeatItemBand, repeat);
    TSPrintAreaPrefs& area = report->AcquirePrintAreaPrefs(true);
    area.Options.Exclude(TSPrintAreaPrefsOption::ppoAutoOrientation);
    area.PrinterOrientation = TPrinterOrientation::poPortrait;
    LinkReportToDocument(*report, *File);
    report->PreparePrintArea(GlobalVirtualDevice());
    report->Prepare(GlobalVirtualDevice());
    TSPrintout& printout = report->Printout();
    ASSERT_TRUE(printout.Prepare()) << FailureText();
    const std::vector<qint32> tabs = printout.FPageSetTabs;
    ASSERT_GE(tabs.size(), 3u);
    QList<std::pair<int, int>> months;
    for (const auto& section : Sheet->DataBand->Sections)
      if (section->GetVisible() && section->SliceGroups.size() >= 2)
        months.append({section->GetPrintoutLeft(), section->GetPrintoutLeft() + section->GetPrintoutWidth()});
    ASSERT_GE(months.size(), 12);
    for (std::size_t t = 1; t + 1 < tabs.size(); ++t)
      for (const auto& [left, right] : months)
        EXPECT_FALSE(left < tabs[t] && tabs[t] < right) << "page column " << t << " starts at " << tabs[t]
                                                        << " within the month from " << left << " to " << right;
    report->Unprepare();
    File.reset();
    Demo.Close();
  }
}

// The regions on the pivot over the categories, for the whole year: each region's block is
// as wide as its data sector, and kept on one page column, so that every page column starts
// at a region's block; every region's name heads its block.
TEST_F(ReportDemo, PivotBlocksAreSizedAndKeptWhole) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheet* sheet = SalesSheet([](TSRequest& ARequest, TSLibrary& ALibrary) {
    ARequest.LevelEntities.Clear();
    for (const char16_t* code : {u"REGIONE", u"CATEGORIA"})
      ARequest.LevelEntities.Add(ALibrary.Dimensions.FindByCode(QString::fromUtf16(code)));
    ARequest.IntervalPeriod = static_cast<TSPeriod*>(ALibrary.Periods.FindByCode(u"ANNO"_s));
  }, [](TSResponse& AResponse) {
    if (AResponse.ResponseSheets.Count() > 0)
      static_cast<TSResponseSheet*>(AResponse.ResponseSheets[0])->SheetModes.Include(TSSheetMode::smPivot);
  });
  ASSERT_NE(sheet, nullptr) << FailureText();
  ASSERT_TRUE(sheet->PivotMode);
  ASSERT_NE(sheet->DataBand, nullptr);
  auto* report = static_cast<TSResponseSheetReport*>(SheetReportServices()->AcquireSheetReport(*sheet));
  report->AcquireObjects();
  report->SheetPrintoutFormat->Options.Include(TSSheetPrintoutFormatOption::spfoKeepPivotItemOnPage);
  report->SheetPrintoutFormat->Options.Exclude(TSSheetPrintoutFormatOption::spfoRepeatItemBand);
  LinkReportToDocument(*report, *File);
  report->PreparePrintArea(GlobalVirtualDevice());
  report->Prepare(GlobalVirtualDevice());
  TSBand& data = *sheet->DataBand;
  const int regions = data.PivotCount;
  const int block = data.GetPrintoutWidth() + static_cast<TSSheetPrintout&>(report->Printout()).BandSeparatorWidth;
  EXPECT_GE(data.GetPrintoutWidth(), data.Sector->GetPrintoutWidth());
  const int dataLeft = data.GetPrintoutLeft();
  report->Unprepare();
  EXPECT_EQ(regions, 20);

  int pageCount = 0;
  const QString path = PrintToPdf(*report, u"pivot"_s, pageCount);
  ASSERT_GE(PageColumns, 2);
  // Every page column after the first starts at a block.
  for (std::size_t t = 1; t + 1 < PageTabs.size(); ++t) {
    SCOPED_TRACE(t);
    EXPECT_GE(PageTabs[t], dataLeft);
    EXPECT_EQ((PageTabs[t] - dataLeft) % block, 0) << PageTabs[t];
  }
  // Each region's name once, above its block: every page shows as many names as blocks, and
  // none left of its first block.
  const TSDemoSums sums = ReadDemoSums(DemoDatabasePath(SQLiteHome().Demo()));
  QStringList regionWords;
  for (const QString& region : sums.Regions.keys())
    if (region != u"Italia"_s) regionWords << region.split(u' ').front();
  ASSERT_EQ(regionWords.size(), 20);
  static const QRegularExpression word(uR"re(<word xMin="([\d.]+)"[^>]*>([^<]*)</word>)re"_s);
  const QStringList bboxPages = PdfToolOutput(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s}).split(u"<page "_s).mid(1);
  ASSERT_EQ(bboxPages.size(), pageCount);
  QMap<QString, int> named;
  for (int p = 0; p < pageCount; ++p) {
    SCOPED_TRACE(p + 1);
    QList<double> blocks, names;
    for (auto it = word.globalMatch(bboxPages[p]); it.hasNext();) {
      const auto match = it.next();
      if (match.captured(2) == u"2011"_s) blocks << match.captured(1).toDouble();
      if (regionWords.contains(match.captured(2))) {
        names << match.captured(1).toDouble();
        ++named[match.captured(2)];
      }
    }
    ASSERT_GE(blocks.size(), 2);
    std::sort(blocks.begin(), blocks.end());
    // The total band's block, on the last page, has no region's name above it.
    EXPECT_TRUE(names.size() == blocks.size() || (p + 1 == pageCount && names.size() + 1 == blocks.size()))
        << names.size() << " names over " << blocks.size() << " blocks";
    const double firstBlock = blocks[0] - (blocks[1] - blocks[0]) / 2;
    for (double x : names) EXPECT_GT(x, firstBlock);
  }
  for (const QString& region : regionWords) EXPECT_EQ(named.value(region), 1) << region.toStdString();
}

// The customers' list sheet of the demo printed to PDF: a sound file of the pages laid out,
// every customer of the table on it once.
TEST_F(ReportDemo, AListSheetPrintsEveryRowOnce) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSDatamart* datamart = SalesDocument();
  ASSERT_NE(datamart, nullptr) << FailureText();
  auto* customer = static_cast<TSDimension*>(datamart->Library->Dimensions.FindByCode(u"CLIENTE"_s));
  ASSERT_NE(customer, nullptr);
  TSLookup* lookup = AcquireLookup(customer);
  ASSERT_NE(lookup, nullptr);
  ASSERT_TRUE(lookup->Open());
  TSListSheet* sheet = lookup->AcquireListSheet();
  ASSERT_NE(sheet, nullptr);
  auto* report = dynamic_cast<TSListSheetReport*>(sheet->AcquireSheetReport(true));
  ASSERT_NE(report, nullptr);
  int pageCount = 0;
  const QString path = PrintToPdf(*report, u"clienti"_s, pageCount);
  lookup->Close();
  ASSERT_GT(pageCount, 1);
  SoundPdfInfo(path, pageCount);

  // Every customer's name once, or as many times as customers bear it; a name stands in its
  // own cell, with the other cells at least two spaces away.
  QMap<QString, int> names;
  for (const QString& name :
       PdfToolOutput(u"/usr/bin/python3"_s,
                     {u"-c"_s,
                      u"import sqlite3, sys\n"
                      u"for (name,) in sqlite3.connect(sys.argv[1]).execute('select RAGIONE_SOCIALE from CLIENTI'):\n"
                      u"    print(name)\n"_s,
                      DemoDatabasePath(SQLiteHome().Demo())})
           .split(u'\n', Qt::SkipEmptyParts))
    ++names[name];
  ASSERT_GT(names.size(), 100);
  const QStringList lines =
      PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).split(QRegularExpression(u"[\n\f]"_s));
  for (const auto& [name, rows] : names.asKeyValueRange()) {
    const QRegularExpression cell(u"(^|\\s{2})"_s + QRegularExpression::escape(name) + u"(\\s{2}|$)"_s);
    const auto printed = std::count_if(lines.begin(), lines.end(), [&](const QString& ALine) { return ALine.contains(cell); });
    EXPECT_EQ(printed, rows) << name.toStdString();
  }
}

// The sales report on the embedded demo and on its PostgreSQL twin; without its server the
// twin is skipped, or fails under CI, where every server runs.
class ReportDemoOnEngines : public ReportDemo, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ReportDemo::SetUp();
    const TSEngineTarget& target = EngineTargets()[GetParam()];
    ULMARO_REQUIRE_TARGET(target);
    if (target.Name == u"SQLite"_s) return;
    OpenDemo = [this, &target](TSDemoSession& ASession) -> TSDatamart* {
      TSDemoTarget& demo = WrittenDemoTarget(target);
      if (!demo.Claim(Turn)) return nullptr;
      return ASession.OpenDatamart(demo.Folder.path());
    };
  }
  std::optional<TSDatabaseTurn> Turn;
};

// Every measure of the demo by region and category printed on a PDF: on the lines of each
// category (over every page column, where the item band repeats), of each region's total
// and of the grand total, pdftotext finds every figure as the DBMS groups it, written as
// the sheet writes it.
TEST_P(ReportDemoOnEngines, EveryMeasurePrintsTheGroupByOfEachCategoryAndTotal) {
  SKIP_WITHOUT_PDF_TOOLS();
  TSResponseSheetReport* report = SalesReport([](TSRequest& ARequest, TSLibrary& ALibrary) {
    ARequest.LevelEntities.Clear();
    for (const QString& code : {u"REGIONE"_s, u"CATEGORIA"_s}) ARequest.LevelEntities.Add(ALibrary.Dimensions.FindByCode(code));
    ARequest.QuantityEntities.Clear();
    for (const QString& code : EveryDemoMeasure) ARequest.QuantityEntities.Add(ALibrary.Measures.FindByCode(code));
    ARequest.IntervalPeriod = static_cast<TSPeriod*>(ALibrary.Periods.FindByCode(u"ANNO"_s));
  });
  ASSERT_NE(report, nullptr) << FailureText();
  TSMeasureGroups groups;
  TSDatabaseEngine& engine = *Sheet->GetDatamart()->Database->DatabaseEngine();
  AddMeasureGroups(engine, true, false, false, false, groups);
  AddMeasureGroups(engine, true, true, false, false, groups);
  AddMeasureGroups(engine, true, true, true, false, groups);
  engine.CloseSelect();
  const std::map<QString, QString> regions = DemoMemberCodes(engine, u"REGIONI"_s, u"COD_REGIONE"_s, u"DES_REGIONE"_s);
  const std::map<QString, QString> categories =
      DemoMemberCodes(engine, u"CATEGORIE"_s, u"COD_CATEGORIA"_s, u"DES_CATEGORIA"_s);
  int pageCount = 0;
  const QString path = PrintToPdf(*report, u"misure"_s, pageCount);
  ASSERT_GT(pageCount, 0);
  // The figures on each category's lines, by region and category; a region's "Totale" line
  // holds its total, "Totale generale" the grand total. A cell may begin with its row number.
  std::map<std::pair<QString, QString>, std::multiset<QString>> printed;
  static const QRegularExpression figure(u"^-?[0-9.]+(,[0-9]+)?$"_s);
  static const QRegularExpression rowNumber(u"^[0-9]+\\s+"_s);
  QString region;
  for (const QString& line : PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).split(QRegularExpression(u"[\n\f]"_s))) {
    QString category;
    bool total = false, grandTotal = false;
    for (QString cell : line.trimmed().split(QRegularExpression(u"\\s{2,}"_s), Qt::SkipEmptyParts)) {
      cell.remove(rowNumber);
      if (const auto found = regions.find(cell); found != regions.end()) region = found->second;
      if (const auto found = categories.find(cell); found != categories.end()) category = found->second;
      total = total || cell == u"Totale"_s;
      grandTotal = grandTotal || cell == u"Totale generale"_s;
    }
    std::pair<QString, QString> key{region, category};
    if (grandTotal) key = {};
    else if (total) key = {region, QString()};
    else if (region.isEmpty() || category.isEmpty()) continue;
    for (const QString& word : line.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts))
      if (figure.match(word).hasMatch()) printed[key].insert(word);
  }
  int compared = 0;
  for (const auto& [key, values] : groups) {
    const QString& groupRegion = std::get<0>(key);
    const QString& groupCategory = std::get<1>(key);
    const std::multiset<QString>& shown = printed[{groupRegion, groupCategory}];
    for (const auto& [measure, value] : values) {
      if (value == 0) continue;
      const int decimals = MeasureDecimals(measure);
      EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                              [&value = value, decimals](const QString& AText) { return ItalianNumberMatches(AText, value, decimals); }))
          << measure.toStdString() << " of " << groupRegion.toStdString() << "/" << groupCategory.toStdString() << ": "
          << ItalianNumber(value, decimals).toStdString();
      ++compared;
    }
  }
  EXPECT_GT(compared, (20 * 6 + 20 + 1) * 10);
}

INSTANTIATE_TEST_SUITE_P(Targets, ReportDemoOnEngines, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
}  // namespace ulmaro::test
