// A response sheet of the demo (SQLite) written as a workbook and read back by openpyxl
// and xlrd: the region rows with their amounts, equal to the database's own sums.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "data/displayfactory.h"
#include "data/enginechoice.h"
#include "csvtestsupport.h"
#include "export/csvexport.h"
#include "export/excelsheetexport.h"
#include "export/exporttask.h"
#include "export/spreadsheetopener.h"
#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "formats/userprefs.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "formats/sheetoptions.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "foundation/messages.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "query/task.h"
#include "foundation/dialect.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "query/scenery.h"
#include "foundation/datetime.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "support/demoexportsheet.h"
#include "support/scriptedshell.h"
#include "support/filesizelimit.h"
#include "support/scriptedtasksink.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

QJsonObject DumpExportedWorkbook(const QString& APath) {
  QProcess python;
  python.start(u"/usr/bin/python3"_s, {TestDataPath(u"export/dumpworkbook.py"_s), APath});
  EXPECT_TRUE(python.waitForFinished(60000));
  const QJsonObject dumped = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  EXPECT_FALSE(dumped.isEmpty()) << python.readAllStandardError().toStdString();
  return dumped;
}

class ExcelSheetExport : public TSDemoExportTest {
 protected:
  // Sales of 2011, amounts and quantities, the regions on the columns over the categories.
  static TSDemoSheetCase RegionCategoryPivot() {
    TSDemoSheetCase pivot;
    pivot.Levels = {u"REGIONE"_s, u"CATEGORIA"_s};
    pivot.Measures = {u"IMPORTO"_s, u"QUANTITA"_s};
    pivot.Pivot = true;
    return pivot;
  }

  // The demo's amounts by region, executed.
  TSResponseSheet* RegionSheet() { return DemoSheet({}); }

  // Every value of every row of a select on the demo's database, in hundredths.
  std::multiset<qint64> SqlHundredths(const QString& ASelect) {
    TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
    std::multiset<qint64> values;
    if (!engine.ExecSelect(ASelect, false)) return ADD_FAILURE() << engine.ErrorMessage.toStdString(), values;
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord())
      for (int c = 0; c < engine.FieldCount; ++c) {
        const QString text = engine.GetString(c, isNull);
        if (!isNull) values.insert(qRound64(text.toDouble() * 100));
      }
    engine.CloseSelect();
    return values;
  }

  // The sheet's CSV with semicolons and the decimal separator, as Python reads it back;
  // empty when the export or the reading failed.
  QList<QStringList> ExportCsv(TSSheet& ASheet, const QString& AName, QChar ADecimalSeparator) {
    TSExportPrefs& prefs = ASheet.AcquireExportPrefs(true);
    EXPECT_TRUE(prefs.CSVExportFormat.SetListSeparator(u';'));
    EXPECT_TRUE(prefs.CSVExportFormat.SetDecimalSeparator(ADecimalSeparator));
    if (!ExportSheetToCSV(ASheet, Dir.path(), AName, prefs)) return ADD_FAILURE() << ui.DialogTexts().join(u'|').toStdString(), QList<QStringList>();
    QString error;
    const QList<QStringList> lines = ReadCsvWithPython(Dir.filePath(AName + u".csv"_s), u"cp1252"_s, u';', u'"', &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return lines;
  }
};

TEST_F(ExcelSheetExport, RegionRowsCarryTheDatabaseSums) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls2007;
  prefs.XLSExportFormat.Options = {};
  ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"vendite"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  EXPECT_EQ(prefs.OpenFilePath, Dir.filePath(u"vendite.xlsx"_s));
  // Amounts of the 2011 sales by region, as the database sums them.
  TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
  const TSDBMSKind kind = Datamart->Database->DBMSKind;
  const auto q = [kind](const char16_t* AName) { return QuoteDBMSName(kind, QString::fromUtf16(AName)); };
  const QString select =
      u"SELECT SUM(V.%1) FROM %2 V, %3 C, %4 P WHERE C.%5 = V.%5 AND P.%6 = C.%6 AND V.%7 BETWEEN %8 AND %9 GROUP BY P.%10"_s
          .arg(q(u"IMPORTO"), q(u"VENDITE"), q(u"CLIENTI"), q(u"PROVINCE"), q(u"COD_CLIENTE"), q(u"COD_PROVINCIA"),
               q(u"GIORNO"), FormatDBMSDate(kind, EncodeDate(2011, 1, 1)), FormatDBMSDate(kind, EncodeDate(2011, 12, 31)))
          .arg(q(u"COD_REGIONE"));
  ASSERT_TRUE(engine.ExecSelect(select, false)) << engine.ErrorMessage.toStdString();
  std::multiset<qint64> expected;
  bool isNull = false;
  for (; !engine.Eof; engine.NextRecord()) expected.insert(qRound64(engine.GetString(0, isNull).toDouble() * 100));
  engine.CloseSelect();
  ASSERT_FALSE(expected.empty());

  // Row 0 the combined header; then one row per region: its name, then its amount. The
  // 97 workbook, read by xlrd, holds the same.
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls97;
  ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"vendite"_s, prefs));
  for (const QString& name : {u"vendite.xlsx"_s, u"vendite.xls"_s}) {
    SCOPED_TRACE(name.toStdString());
    std::multiset<qint64> exported;
    std::set<int> named;
    for (const QJsonValue& value : DumpExportedWorkbook(Dir.filePath(name))[u"cells"].toArray()) {
      const QJsonArray cell = value.toArray();
      if (cell[0].toInt() == 0) continue;
      if (cell[1].toInt() == 0 && cell[2].toString() == u"s") named.insert(cell[0].toInt());
      if (cell[1].toInt() == 1 && cell[2].toString() == u"n") {
        exported.insert(qRound64(cell[3].toDouble() * 100));
        // The amounts keep the display's number format, not the general one.
        EXPECT_FALSE(cell[4].toString().isEmpty()) << cell[0].toInt();
      }
    }
    EXPECT_EQ(exported, expected);
    EXPECT_EQ(named.size(), expected.size());
  }
}

TEST_F(ExcelSheetExport, ACancelConfirmedLeavesNoFile) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls97;
  TSScriptedTaskSink sink;
  SetTaskSink(&sink);
  sink.AbortAt(3);
  ui.QueueAnswer(TSMsgAnswer::Yes);
  const bool written = ExportSheetToXLS(*sheet, Dir.path(), u"vendite"_s, prefs);
  SetTaskSink(nullptr);
  EXPECT_FALSE(written);
  EXPECT_TRUE(ui.DialogTexts().contains(GetEventMessage(7402)));
  EXPECT_EQ(sink.Ends, 1);
  EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The data cells of a dumped worksheet: those below its frozen header rows.
struct TSDumpedSheet {
  explicit TSDumpedSheet(const QJsonObject& AJson) : Json(AJson) {
    const QJsonArray frozen = Json[u"frozen"].toArray();
    FirstDataRow = frozen.size() == 2 ? frozen[0].toInt() : 0;
    ItemColumns = frozen.size() == 2 ? frozen[1].toInt() : 0;
    for (const QJsonValue& value : Json[u"cells"].toArray()) {
      const QJsonArray cell = value.toArray();
      Cells[{cell[0].toInt(), cell[1].toInt()}] = cell;
      LastColumn = std::max(LastColumn, cell[1].toInt());
    }
  }
  // The non-zero numbers of the data rows in columns AFrom to ATo - 1, in hundredths.
  std::multiset<qint64> Numbers(int AFrom, int ATo) const {
    std::multiset<qint64> numbers;
    for (const auto& [at, cell] : Cells)
      if (at.first >= FirstDataRow && at.second >= AFrom && at.second < ATo && cell[2].toString() == u"n" &&
          cell[3].toDouble() != 0)
        numbers.insert(qRound64(cell[3].toDouble() * 100));
    return numbers;
  }
  QString Text(int ARow, int ACol) const {
    const auto found = Cells.find({ARow, ACol});
    return found == Cells.end() ? QString() : found->second[3].toVariant().toString();
  }
  bool Merged(int ARow, int AFirst, int ALast) const {
    return Json[u"merges"].toArray().contains(QJsonArray{ARow, AFirst, ARow, ALast});
  }

  QJsonObject Json;
  std::map<std::pair<int, int>, QJsonArray> Cells;
  int FirstDataRow = 0, ItemColumns = 0, LastColumn = -1;
};

// Sales of 2011 with the regions on the columns and the categories on the rows: a pivot
// header row with one merged region caption over each block of two measures, the total
// band's caption after the last block, and the amounts and quantities of each block equal
// to the database's sums by region and category, the totals to its sums by category. The
// CSV heads the same blocks with the same captions and holds the same numbers.
TEST_F(ExcelSheetExport, PivotBlocksCarryTheDatabaseSumsUnderTheirCaptions) {
  TSResponseSheet* sheet = DemoSheet(RegionCategoryPivot());
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->PivotMode);
  const QString from =
      u" FROM VENDITE V, CLIENTI C, PROVINCE P, ARTICOLI A, SOTTOCATEGORIE S WHERE C.COD_CLIENTE = V.COD_CLIENTE"
      " AND P.COD_PROVINCIA = C.COD_PROVINCIA AND A.COD_ARTICOLO = V.COD_ARTICOLO"
      " AND S.COD_SOTTOCATEGORIA = A.COD_SOTTOCATEGORIA AND V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31'"_s;
  const std::multiset<qint64> byRegionAndCategory =
      SqlHundredths(u"SELECT SUM(V.IMPORTO), SUM(V.QUANTITA)"_s + from + u" GROUP BY P.COD_REGIONE, S.COD_CATEGORIA"_s);
  const std::multiset<qint64> byCategory =
      SqlHundredths(u"SELECT SUM(V.IMPORTO), SUM(V.QUANTITA)"_s + from + u" GROUP BY S.COD_CATEGORIA"_s);
  const std::multiset<qint64> regionCount = SqlHundredths(u"SELECT COUNT(DISTINCT P.COD_REGIONE)"_s + from);
  ASSERT_EQ(regionCount.size(), 1u);
  const int regions = int(*regionCount.begin() / 100);
  ASSERT_GT(regions, 1);
  // Exported as a view would show it: the format's pivot totals.
  PrepareSheetForExport(*sheet);
  const bool totals = sheet->TotalBand && sheet->TotalBand->GetVisible();
  EXPECT_TRUE(totals);

  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.Options = {TSExportFormatOption::efoMergeCells, TSExportFormatOption::efoFreezePanes};
  QStringList captions;
  std::multiset<qint64> workbookNumbers;
  for (const TSXLSVersion version : {TSXLSVersion::xls2007, TSXLSVersion::xls97}) {
    prefs.XLSExportFormat.XLSVersion = version;
    ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"pivot"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
    SCOPED_TRACE(prefs.OpenFilePath.toStdString());
    const TSDumpedSheet dumped(DumpExportedWorkbook(prefs.OpenFilePath));
    const int items = dumped.ItemColumns;
    ASSERT_GT(items, 0);
    // The pivot header row, then the combined header row.
    EXPECT_EQ(dumped.FirstDataRow, 2);
    const int block = (dumped.LastColumn + 1 - items) / (regions + (totals ? 1 : 0));
    ASSERT_EQ(block, 2);
    QStringList shown;
    for (int k = 0; k < regions; ++k) {
      const int first = items + k * block;
      shown << dumped.Text(0, first);
      EXPECT_FALSE(shown.back().isEmpty()) << k;
      EXPECT_TRUE(dumped.Merged(0, first, first + block - 1)) << k;
    }
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), regions);
    // Both workbook versions give the same captions.
    if (!captions.isEmpty()) {
      EXPECT_EQ(shown, captions);
    }
    captions = shown;
    const int totalColumn = items + regions * block;
    EXPECT_EQ(dumped.Numbers(items, totalColumn), byRegionAndCategory);
    if (totals) {
      EXPECT_EQ(dumped.Text(0, totalColumn), sheet->TotalBand->GetHeader());
      EXPECT_TRUE(dumped.Merged(0, totalColumn, totalColumn + block - 1));
      EXPECT_EQ(dumped.Numbers(totalColumn, totalColumn + block), byCategory);
    }
    workbookNumbers = dumped.Numbers(items, dumped.LastColumn + 1);
  }

  // The CSV: each block's fields headed by its region's caption in brackets.
  const QList<QStringList> lines = ExportCsv(*sheet, u"pivot"_s, u'.');
  ASSERT_GT(lines.size(), 1);
  const int items = int(lines[0].size()) - (regions + (totals ? 1 : 0)) * 2;
  ASSERT_GT(items, 0);
  for (int k = 0; k < regions; ++k)
    for (int m = 0; m < 2; ++m)
      EXPECT_TRUE(lines[0][items + 2 * k + m].startsWith(u'[' + captions[k] + u']')) << lines[0][items + 2 * k + m].toStdString();
  std::multiset<qint64> csvNumbers;
  for (qsizetype l = 1; l < lines.size(); ++l)
    for (qsizetype f = items; f < lines[l].size(); ++f)
      if (!lines[l][f].isEmpty() && lines[l][f].toDouble() != 0) csvNumbers.insert(qRound64(lines[l][f].toDouble() * 100));
  EXPECT_EQ(csvNumbers, workbookNumbers);
}

// A pivot exported before any view showed it: the total band's block is there, as the view
// shows it, the totals the database's sums by category.
TEST_F(ExcelSheetExport, APivotExportedBeforeAnyViewHasItsTotals) {
  TSResponseSheet* sheet = DemoSheet(RegionCategoryPivot());
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->PivotMode);
  ASSERT_NE(sheet->TotalBand, nullptr);
  const std::multiset<qint64> byCategory = SqlHundredths(
      u"SELECT SUM(V.IMPORTO), SUM(V.QUANTITA) FROM VENDITE V, ARTICOLI A, SOTTOCATEGORIE S"
      " WHERE A.COD_ARTICOLO = V.COD_ARTICOLO AND S.COD_SOTTOCATEGORIA = A.COD_SOTTOCATEGORIA"
      " AND V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31' GROUP BY S.COD_CATEGORIA"_s);
  const QList<QStringList> lines = ExportCsv(*sheet, u"primapivot"_s, u'.');
  ASSERT_EQ(lines.size(), qsizetype(byCategory.size() / 2) + 1);
  // The last block: the total band's two fields, headed by its caption.
  const QStringList& header = lines[0];
  ASSERT_GT(header.size(), 4);
  const QString total = u'[' + sheet->TotalBand->GetHeader() + u']';
  EXPECT_TRUE(header[header.size() - 2].startsWith(total)) << header.join(u'|').toStdString();
  EXPECT_TRUE(header[header.size() - 1].startsWith(total)) << header.join(u'|').toStdString();
  std::multiset<qint64> totals;
  for (qsizetype l = 1; l < lines.size(); ++l)
    for (qsizetype f = lines[l].size() - 2; f < lines[l].size(); ++f)
      totals.insert(qRound64(lines[l][f].toDouble() * 100));
  EXPECT_EQ(totals, byCategory);
}

// With the program's own preferences made (the built-in styles and class defaults) but none
// loaded, as a task or a request may find them, a pivot exported before any view showed it
// has its header rows as the view shows them with the program's defaults: the region
// captions over their blocks and the column headers, in the workbook as openpyxl reads it
// and in the CSV.
TEST_F(ExcelSheetExport, APivotExportedWithPreferencesNotLoadedHasItsHeaderRows) {
  TSUserPrefs prefs;
  prefs.CreateObjects();
  InstallUserPrefs(&prefs);
  const auto uninstall = qScopeGuard([] { InstallUserPrefs(nullptr); });
  TSResponseSheet* sheet = DemoSheet(RegionCategoryPivot());
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->PivotMode);
  const std::multiset<qint64> regionCount = SqlHundredths(
      u"SELECT COUNT(DISTINCT P.COD_REGIONE) FROM VENDITE V, CLIENTI C, PROVINCE P WHERE C.COD_CLIENTE = V.COD_CLIENTE"
      " AND P.COD_PROVINCIA = C.COD_PROVINCIA AND V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31'"_s);
  ASSERT_EQ(regionCount.size(), 1u);
  const int regions = int(*regionCount.begin() / 100);

  TSExportPrefs& exportPrefs = sheet->AcquireExportPrefs(true);
  exportPrefs.XLSExportFormat.Options = {TSExportFormatOption::efoMergeCells, TSExportFormatOption::efoFreezePanes};
  exportPrefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls2007;
  ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"senzaprefs"_s, exportPrefs)) << ui.DialogTexts().join(u'|').toStdString();
  const TSDumpedSheet dumped(DumpExportedWorkbook(exportPrefs.OpenFilePath));
  // The pivot header row with a caption over each region's block, then the column headers.
  EXPECT_EQ(dumped.FirstDataRow, 2);
  const int items = dumped.ItemColumns;
  ASSERT_GT(items, 0);
  QSet<QString> captions;
  for (int k = 0; k < regions; ++k) captions << dumped.Text(0, items + 2 * k);
  captions.remove(QString());
  EXPECT_EQ(captions.size(), regions);
  for (int c = items; c <= dumped.LastColumn; ++c) EXPECT_FALSE(dumped.Text(1, c).isEmpty()) << c;

  const QList<QStringList> lines = ExportCsv(*sheet, u"senzaprefs"_s, u'.');
  ASSERT_GT(lines.size(), 1);
  QSet<QString> csvCaptions;
  for (const QString& field : lines[0])
    if (field.startsWith(u'[')) csvCaptions << field.section(u']', 0, 0);
  EXPECT_GE(csvCaptions.size(), regions) << lines[0].join(u'|').toStdString();
}

// The office converts both our workbooks of the demo's pivot sheet into workbooks of its
// own that hold what our xlsx holds: every cell with its kind, value and number format (in
// the office's own spelling of format codes), and the merged captions.
TEST_F(ExcelSheetExport, TheOfficeReadsBothWorkbooksOfTheDemoAsOurXlsx) {
  if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty()) {
    if (qEnvironmentVariable("CI") == u"true"_s) FAIL() << "soffice is missing";
    GTEST_SKIP() << "soffice is not installed";
  }
  TSResponseSheet* sheet = DemoSheet(RegionCategoryPivot());
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.Options = {TSExportFormatOption::efoMergeCells, TSExportFormatOption::efoFreezePanes};
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls2007;
  ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"nuovo"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls97;
  ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"vecchio"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  const QJsonObject ours = DumpExportedWorkbook(Dir.filePath(u"nuovo.xlsx"_s));
  const QJsonArray ourCells = ours[u"cells"].toArray();
  ASSERT_FALSE(ourCells.isEmpty());
  ASSERT_FALSE(ours[u"merges"].toArray().isEmpty());

  const QString converted = Dir.filePath(u"ufficio"_s);
  QProcess office;
  office.start(u"soffice"_s, {u"--headless"_s, u"--convert-to"_s, u"xlsx"_s, u"--outdir"_s, converted,
                              Dir.filePath(u"nuovo.xlsx"_s), Dir.filePath(u"vecchio.xls"_s)});
  ASSERT_TRUE(office.waitForFinished(180000));
  ASSERT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();
  for (const QString& name : {u"nuovo.xlsx"_s, u"vecchio.xlsx"_s}) {
    SCOPED_TRACE(name.toStdString());
    const QJsonObject theirs = DumpExportedWorkbook(QDir(converted).filePath(name));
    EXPECT_EQ(theirs[u"merges"], ours[u"merges"]);
    const QJsonArray cells = theirs[u"cells"].toArray();
    ASSERT_EQ(cells.size(), ourCells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
      const QJsonArray mine = ourCells[i].toArray(), read = cells[i].toArray();
      SCOPED_TRACE(testing::Message() << "cell " << mine[0].toInt() << "," << mine[1].toInt());
      ASSERT_EQ(read[0], mine[0]);
      ASSERT_EQ(read[1], mine[1]);
      ASSERT_EQ(read[2], mine[2]);
      if (mine[2].toString() == u"n")
        EXPECT_NEAR(read[3].toDouble(), mine[3].toDouble(), 1e-9 * std::max(1.0, std::abs(mine[3].toDouble())));
      else
        EXPECT_EQ(read[3], mine[3]);
      EXPECT_EQ(read[4].toString().compare(mine[4].toString(), Qt::CaseInsensitive), 0)
          << read[4].toString().toStdString() << " instead of " << mine[4].toString().toStdString();
    }
  }
}

// The CSV of the region sheet: a header line, then each region's name and its amount,
// equal to the database's sums.
TEST_F(ExcelSheetExport, TheRegionSheetsCsvCarriesTheDatabaseSums) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr);
  const std::multiset<qint64> expected = SqlHundredths(
      u"SELECT SUM(V.IMPORTO) FROM VENDITE V, CLIENTI C, PROVINCE P WHERE C.COD_CLIENTE = V.COD_CLIENTE"
      " AND P.COD_PROVINCIA = C.COD_PROVINCIA AND V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31'"
      " GROUP BY P.COD_REGIONE"_s);
  const QList<QStringList> lines = ExportCsv(*sheet, u"vendite"_s, u',');
  ASSERT_EQ(lines.size(), qsizetype(expected.size()) + 1);
  std::multiset<qint64> exported;
  for (qsizetype l = 1; l < lines.size(); ++l) {
    ASSERT_EQ(lines[l].size(), 2);
    EXPECT_FALSE(lines[l][0].isEmpty());
    exported.insert(qRound64(QString(lines[l][1]).replace(u',', u'.').toDouble() * 100));
  }
  EXPECT_EQ(exported, expected);
}

// The provinces on the pivot with six measures each make more than 256 columns: a 97
// workbook asks 7355; Yes writes the 2007 workbook, zipped as the prefs ask, its one member
// named with the real extension; No refuses with 9865 naming the column count and 256 and
// writes nothing.
TEST_F(ExcelSheetExport, MoreThan256ColumnsAskForTheNewerWorkbook) {
  TSDemoSheetCase wide;
  wide.Levels = {u"PROVINCIA"_s, u"CATEGORIA"_s};
  wide.Measures = {u"IMPORTO"_s, u"QUANTITA"_s, u"NUM_RIGHE"_s, u"NUM_DOCUMENTI"_s, u"PREZZO_MEDIO"_s, u"SCONTO"_s};
  wide.Pivot = true;
  TSResponseSheet* sheet = DemoSheet(wide);
  ASSERT_NE(sheet, nullptr);
  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls97;
  prefs.XLSExportFormat.Options = {};
  prefs.Options.Include(TSExportPrefsOption::epoCompressed);
  ui.QueueAnswer(TSMsgAnswer::Yes);
  ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"province"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  EXPECT_EQ(prefs.OpenFilePath, Dir.filePath(u"province.zip"_s));
  const QJsonObject dumped = DumpExportedWorkbook(prefs.OpenFilePath);
  EXPECT_EQ(dumped[u"member"].toString(), u"province.xlsx"_s);
  const int columns = TSDumpedSheet(dumped).LastColumn + 1;
  ASSERT_GT(columns, 256);
  const QStringList asked = ui.DialogTexts();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(u"Excel 2007 e superiori"_s)) << asked[0].toStdString();

  ui.Dialogs.clear();
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls97;
  prefs.Options.Exclude(TSExportPrefsOption::epoCompressed);
  ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_FALSE(ExportSheetToXLS(*sheet, Dir.path(), u"province"_s, prefs));
  EXPECT_TRUE(ui.DialogTexts().contains(GetEventMessage(9865, {QString::number(columns), u"256"_s})))
      << ui.DialogTexts().join(u'|').toStdString();
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"province.zip"_s});
}

class TSRecordingSpreadsheetOpener : public TSSpreadsheetOpener {
 public:
  bool OpenWorkbook(const QString& APath) override {
    Paths << APath;
    // Keep what the application got, whatever becomes of the send folder.
    QFile::copy(APath, Kept.filePath(QString::number(Paths.size()) + u".xlsx"_s));
    return Opens;
  }
  bool IsInstalled() const override { return Installed; }
  QString KeptPath(int AIndex) const { return Kept.filePath(QString::number(AIndex) + u".xlsx"_s); }
  QStringList Paths;
  bool Installed = true;
  bool Opens = true;
  QTemporaryDir Kept;
};

// Marks change nothing in a file export; a send of marked rows only takes the marked
// region. A send starts at the chosen cell and otherwise equals the file export, the
// worksheet named after the sheet, and the application gets its path; without an
// application for workbooks 9861, and when it cannot open the workbook 9870.
TEST_F(ExcelSheetExport, ASendStartsAtItsCellAndTakesTheMarkedRowsWhenAsked) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr);
  // Marks are made on a sheet a view shows, whose displays are linked.
  sheet->LinkDisplays();
  TSLayer* root = nullptr;
  TSLayer* body = nullptr;
  bool markedOnly = false;
  sheet->GetReadParams(TSReadMode::rmAllLevels, {}, root, body, markedOnly);
  ASSERT_NE(body, nullptr);
  TSLevel& regions = *body->RightLevel();
  ASSERT_GT(regions.RowCount(), 2);
  sheet->SetIsMarked(true);
  regions.GotoRow(1, false, false);
  regions.MarkLevelTrack()->SetMarkBit(regions.MarkLevelTrack()->MarkBits, true);

  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls2007;
  prefs.XLSExportFormat.Options = {TSExportFormatOption::efoFreezePanes};
  ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"vendite"_s, prefs));
  const TSDumpedSheet file(DumpExportedWorkbook(prefs.OpenFilePath));
  // Every region, marked or not.
  EXPECT_EQ(file.Numbers(1, 2).size(), std::size_t(regions.RowCount()));

  TSRecordingSpreadsheetOpener opener;
  InstallSpreadsheetOpener(&opener);
  TSTaskInputs inputs;
  inputs.Sheet = sheet;
  inputs.ExportFormatOptions = {TSExportFormatOption::efoFreezePanes};
  inputs.FirstExcelRowIndex = 5;
  inputs.FirstExcelColIndex = 3;
  EXPECT_TRUE(RunTaskFunction(TSTaskKind::tkSendToExcel, inputs)) << ui.DialogTexts().join(u'|').toStdString();
  ASSERT_EQ(opener.Paths.size(), 1);
  EXPECT_TRUE(opener.Paths[0].startsWith(qEnvironmentVariable("XDG_CACHE_HOME"))) << opener.Paths[0].toStdString();
  const QJsonObject sent = DumpExportedWorkbook(opener.KeptPath(1));
  EXPECT_EQ(sent[u"name"], file.Json[u"name"]);
  EXPECT_EQ(sent[u"frozen"], (QJsonArray{file.FirstDataRow + 4, file.ItemColumns + 2}));
  QJsonArray shifted;
  for (const QJsonValue& value : file.Json[u"cells"].toArray()) {
    QJsonArray cell = value.toArray();
    cell[0] = cell[0].toInt() + 4;
    cell[1] = cell[1].toInt() + 2;
    shifted.append(cell);
  }
  EXPECT_EQ(sent[u"cells"].toArray(), shifted);

  // Only the marked region.
  TSReadPrefs marked;
  marked.Options = {TSReadOption::roMarkedOnly};
  inputs.ReadPrefs = &marked;
  inputs.FirstExcelRowIndex = inputs.FirstExcelColIndex = 1;
  EXPECT_TRUE(RunTaskFunction(TSTaskKind::tkSendToExcel, inputs));
  ASSERT_EQ(opener.Paths.size(), 2);
  const TSDumpedSheet markedSend(DumpExportedWorkbook(opener.KeptPath(2)));
  EXPECT_EQ(markedSend.Numbers(1, 2).size(), 1u);
  EXPECT_EQ(markedSend.Text(markedSend.FirstDataRow, 0), file.Text(file.FirstDataRow + 1, 0));

  ui.Dialogs.clear();
  opener.Opens = false;
  EXPECT_FALSE(RunTaskFunction(TSTaskKind::tkSendToExcel, inputs));
  EXPECT_TRUE(ui.DialogTexts().contains(GetEventMessage(9870)));
  ui.Dialogs.clear();
  opener.Installed = false;
  EXPECT_FALSE(RunTaskFunction(TSTaskKind::tkSendToExcel, inputs));
  EXPECT_TRUE(ui.DialogTexts().contains(GetEventMessage(9861)));
  EXPECT_EQ(opener.Paths.size(), 3);
  InstallSpreadsheetOpener(nullptr);
}

// A send cancelled mid-run or a workbook the disk cannot hold: nothing is handed to the
// application and the send folder holds what it held; the failed write names the workbook
// with 9903, the cancel says no more than its question.
TEST_F(ExcelSheetExport, ACancelledOrFailedSendOpensNothingAndLeavesNoWorkbook) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr);
  TSRecordingSpreadsheetOpener opener;
  InstallSpreadsheetOpener(&opener);
  TSTaskInputs inputs;
  inputs.Sheet = sheet;
  // The workbook a send writes, from a send that ends.
  ASSERT_TRUE(RunTaskFunction(TSTaskKind::tkSendToExcel, inputs)) << ui.DialogTexts().join(u'|').toStdString();
  ASSERT_EQ(opener.Paths.size(), 1);
  const QFileInfo sent(opener.Paths[0]);
  const QDir folder = sent.absoluteDir();
  const auto leftInFolder = [&] { return folder.entryList(QDir::Files | QDir::Hidden | QDir::System); };
  // What the ended send left: its workbook, which the failed sends keep.
  const QStringList before = leftInFolder();
  ASSERT_TRUE(before.contains(sent.fileName()));
  // A send never replaces a workbook: the next one takes the first numbered name left free.
  // (Earlier sends of the same process may have numbered the first one already.)
  const QString sheetName = sent.completeBaseName().remove(QRegularExpression(u" \\(\\d+\\)$"_s));
  QString next;
  for (int number = 2; next.isEmpty() || before.contains(next); ++number)
    next = sheetName + u" ("_s + QString::number(number) + u").xlsx"_s;

  const struct {
    const char* Name;
    bool Cancel;
    QStringList Messages;
  } cases[] = {
      {"cancel", true, {GetEventMessage(7402)}},
      {"full disk", false, {GetEventMessage(9903, {folder.filePath(next)})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ui.Dialogs.clear();
    bool written = true;
    {
      TSScriptedTaskSink sink;
      std::optional<ulmaro::test::TSFileSizeLimit> limit;
      if (c.Cancel) {
        sink.AbortAt(1);
        ui.QueueAnswer(TSMsgAnswer::Yes);
      } else {
        limit.emplace(64);
      }
      written = RunTaskFunction(TSTaskKind::tkSendToExcel, inputs);
    }
    EXPECT_FALSE(written);
    DrainDeferredMessages();
    EXPECT_EQ(ui.DialogTexts(), c.Messages);
    EXPECT_EQ(opener.Paths.size(), 1);
    EXPECT_EQ(leftInFolder(), before);
  }
  InstallSpreadsheetOpener(nullptr);
}

// The regions' shares of the year's amount (the percentage statistic, hidden at first and
// shown as a user would): the workbook holds each share as the fraction the sheet shows
// with a percentage format, not a figure a hundred times too large, and equal to the
// database's region sum over its total; the amounts keep a format without "%".
TEST_F(ExcelSheetExport, PercentageColumnsHoldTheSheetsFigureWithAPercentFormat) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr);
  int shown = 0;
  for (const auto& level : sheet->Levels)
    for (TSDisplayColumn* column : level->DisplayColumns) {
      if (!column->Display || column->Display->Kind != TSDisplayKind::dkPerc || column->GetVisible()) continue;
      if (TSBandObjectOption* option = column->AcquireBandObjectOption(true, true)) option->SetVisible(true);
      column->VisibleChanged();
      ++shown;
    }
  ASSERT_GT(shown, 0);
  const std::multiset<qint64> sums = SqlHundredths(
      u"SELECT SUM(V.IMPORTO) FROM VENDITE V, CLIENTI C, PROVINCE P WHERE C.COD_CLIENTE = V.COD_CLIENTE"
      " AND P.COD_PROVINCIA = C.COD_PROVINCIA AND V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31'"
      " GROUP BY P.COD_REGIONE"_s);
  ASSERT_GT(sums.size(), 1u);
  double total = 0;
  for (qint64 sum : sums) total += double(sum);

  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.Options = {TSExportFormatOption::efoFreezePanes};
  for (const TSXLSVersion version : {TSXLSVersion::xls2007, TSXLSVersion::xls97}) {
    prefs.XLSExportFormat.XLSVersion = version;
    ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"quote"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
    SCOPED_TRACE(prefs.OpenFilePath.toStdString());
    const TSDumpedSheet dumped(DumpExportedWorkbook(prefs.OpenFilePath));
    ASSERT_EQ(dumped.LastColumn, dumped.ItemColumns + 1);
    // Which band column holds the shares: the one whose format shows "%".
    std::map<int, std::vector<QJsonArray>> byColumn;
    for (const auto& [at, cell] : dumped.Cells)
      if (at.first >= dumped.FirstDataRow && at.second >= dumped.ItemColumns && cell[2].toString() == u"n")
        byColumn[at.second].push_back(cell);
    ASSERT_EQ(byColumn.size(), 2u);
    int percentColumns = 0;
    for (const auto& [column, cells] : byColumn) {
      ASSERT_EQ(cells.size(), sums.size()) << column;
      const bool percent = cells.front()[4].toString().contains(u'%');
      percentColumns += percent;
      std::multiset<qint64> values;
      for (const QJsonArray& cell : cells) {
        EXPECT_EQ(cell[4].toString().contains(u'%'), percent) << column;
        EXPECT_FALSE(cell[4].toString().isEmpty()) << column;
        // Shares in millionths, amounts in hundredths.
        values.insert(qRound64(cell[3].toDouble() * (percent ? 1e6 : 100)));
      }
      std::multiset<qint64> expected;
      for (qint64 sum : sums) expected.insert(percent ? qRound64(double(sum) / total * 1e6) : sum);
      EXPECT_EQ(values, expected) << column;
    }
    EXPECT_EQ(percentColumns, 1);
  }
}

// Takes over a display's fetcher and flags as shared every value whose whole part is odd,
// as the fetcher of a share that its parent's total shares would: the demo's values are
// never shared (it has no exclusive value).
class TSOddSharedFetcher : public TSTextExtentFetcher {
 public:
  explicit TSOddSharedFetcher(TSDisplay& ADisplay)
      : TSTextExtentFetcher(&ADisplay), Inner(std::move(ADisplay.Fetcher)) {
    DataFormatter = Inner->DataFormatter;
    TextExtentGridCellStyle = Inner->TextExtentGridCellStyle;
  }
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override {
    Inner->Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
    Address = Inner->Address;
    FetchFlags = Inner->FetchFlags;
    const double value = AddressDouble();
    if (Address && !FetchFlags.Contains(TSFetchFlag::ffNull) && qint64(std::floor(value)) % 2 != 0)
      FetchFlags.Include(TSFetchFlag::ffShared);
  }
  std::unique_ptr<TSFetcher> Inner;
};

// A shared value is written with its column's format in parentheses, made once for the
// column; the values that are not shared keep the column's own format. Both versions.
TEST_F(ExcelSheetExport, SharedValuesShowTheColumnsFormatInParentheses) {
  TSResponseSheet* sheet = RegionSheet();
  ASSERT_NE(sheet, nullptr);
  TSDisplay* amount = nullptr;
  for (TSDisplayColumn* column : sheet->Levels.back()->DisplayColumns)
    if (column->GetVisible() && dynamic_cast<TSQuantityDisplay*>(column->Display)) amount = column->Display;
  ASSERT_NE(amount, nullptr);
  amount->Fetcher = std::make_unique<TSOddSharedFetcher>(*amount);

  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.Options = {TSExportFormatOption::efoFreezePanes};
  for (const TSXLSVersion version : {TSXLSVersion::xls2007, TSXLSVersion::xls97}) {
    prefs.XLSExportFormat.XLSVersion = version;
    ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"condivisi"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
    SCOPED_TRACE(prefs.OpenFilePath.toStdString());
    const TSDumpedSheet dumped(DumpExportedWorkbook(prefs.OpenFilePath));
    QSet<QString> plain, shared;
    for (const auto& [at, cell] : dumped.Cells)
      if (at.first >= dumped.FirstDataRow && at.second == dumped.ItemColumns && cell[2].toString() == u"n")
        (qint64(std::floor(cell[3].toDouble())) % 2 != 0 ? shared : plain).insert(cell[4].toString());
    // The demo's region amounts have both kinds.
    ASSERT_EQ(plain.size(), 1);
    ASSERT_EQ(shared.size(), 1);
    EXPECT_FALSE(plain.values().front().isEmpty());
    EXPECT_EQ(shared.values().front(), u'(' + plain.values().front() + u')');
  }
}

// The days of January 2011 as rows: the day column carries the date format of its period;
// were the period abstract (a weekday, a month of no year), the column would get no number
// format, as a number of such a period is no date. The amounts keep theirs either way.
TEST_F(ExcelSheetExport, ATemporalItemOfAnAbstractPeriodGetsNoNumberFormat) {
  TSDemoSheetCase days;
  days.Levels = {QString::fromUtf16(demo::SalesTimeDimension)};
  days.End = {2011, 1, 10};
  TSResponseSheet* sheet = DemoSheet(days);
  ASSERT_NE(sheet, nullptr);
  auto* day = static_cast<TSPeriod*>(Datamart->Library->Periods.FindByCode(u"GIORNO"_s));
  ASSERT_NE(day, nullptr);
  const TSPeriodScale scale = day->PeriodScale;

  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls2007;
  prefs.XLSExportFormat.Options = {TSExportFormatOption::efoFreezePanes};
  // The formats of the item column and of the first band column, over the data rows.
  const auto formats = [&](int AColumn) {
    const TSDumpedSheet dumped(DumpExportedWorkbook(prefs.OpenFilePath));
    QSet<QString> found;
    for (const auto& [at, cell] : dumped.Cells)
      if (at.first >= dumped.FirstDataRow && at.second == (AColumn < 0 ? dumped.ItemColumns : AColumn))
        found.insert(cell[4].toString());
    return found;
  };
  ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"giorni"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  const QSet<QString> dates = formats(0);
  ASSERT_EQ(dates.size(), 1);
  EXPECT_FALSE(dates.values().front().isEmpty());
  const QSet<QString> amounts = formats(-1);

  day->PeriodScale = TSPeriodScale::psDayOfTheWeek;
  const bool exported = ExportSheetToXLS(*sheet, Dir.path(), u"giorni"_s, prefs);
  day->PeriodScale = scale;
  ASSERT_TRUE(exported) << ui.DialogTexts().join(u'|').toStdString();
  EXPECT_EQ(formats(0), QSet<QString>{QString()});
  EXPECT_EQ(formats(-1), amounts);
}

}  // namespace
