// Every measure of the demo, sales and budget side by side, by region and category with
// their totals, exported to CSV, xlsx, xls and HTML and read back by outside readers
// (Python's csv module, openpyxl, xlrd, html5lib): each figure of each row equals the
// DBMS's own GROUP BY at its depth (detail, region total, grand total), on the embedded
// database and on the PostgreSQL twin.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "../demo/demotarget.h"
#include "exportedrows.h"
#include "export/csvexport.h"
#include "export/excelsheetexport.h"
#include "export/htmlexport.h"
#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "query/band.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "support/databaseturn.h"
#include "support/demoexportsheet.h"
#include "support/demomeasuregroups.h"
#include "support/italiannumber.h"
#include "support/testenv.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// Whether an exported cell holds a figure: a number equal to it (a workbook may keep more
// decimals than the sheet shows), or its text as an Italian reader writes it.
bool CellHolds(const TSReadCell& ACell, double AValue, const QString& AMeasure) {
  const int decimals = MeasureDecimals(AMeasure);
  const double scale = std::pow(10.0, decimals);
  if (ACell.Number)
    return std::abs(*ACell.Number - AValue) <= 1e-6 * std::max(1.0, std::abs(AValue)) ||
           std::llround(*ACell.Number * scale) == std::llround(AValue * scale);
  return ItalianNumberMatches(ACell.Text, AValue, decimals) || (ACell.Text.isEmpty() && AValue == 0);
}

class EveryMeasureExport : public TSDemoExportTest, public ::testing::WithParamInterface<int> {
 protected:
  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  bool Embedded() const { return Target().Name == u"SQLite"_s; }

  // Every measure over 2011 by the levels given, on the parameter's DBMS; APivot puts the
  // first level on the columns.
  TSResponseSheet* MeasuresSheet(const QStringList& ALevels, bool APivot) {
    TSDemoSheetCase measures;
    measures.Levels = ALevels;
    measures.Measures = EveryDemoMeasure;
    measures.Pivot = APivot;
    if (Embedded()) return DemoSheet(measures);
    TSDemoTarget& demo = WrittenDemoTarget(Target());
    if (!demo.Claim(Turn)) return ADD_FAILURE() << demo.Error.toStdString(), nullptr;
    TSResponseSheet* sheet = Executed.Execute(Demo, demo.Folder.path(), measures);
    Datamart = Executed.Datamart;
    if (!sheet) ADD_FAILURE() << Executed.Error.toStdString() << " " << ui.DialogTexts().join(u'|').toStdString();
    return sheet;
  }

  // The figures of the DBMS grouped by region, and by category or month, and the members'
  // and measures' descriptions.
  void ReadGroups(bool AMonths) {
    TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
    AddMeasureGroups(engine, Embedded(), false, false, false, Groups);
    AddMeasureGroups(engine, Embedded(), true, false, false, Groups);
    AddMeasureGroups(engine, Embedded(), true, !AMonths, AMonths, Groups);
    engine.CloseSelect();
    RegionOf = DemoMemberCodes(engine, u"REGIONI"_s, u"COD_REGIONE"_s, u"DES_REGIONE"_s);
    CategoryOf = DemoMemberCodes(engine, u"CATEGORIE"_s, u"COD_CATEGORIA"_s, u"DES_CATEGORIA"_s);
    for (const QString& code : EveryDemoMeasure)
      if (const auto* measure = Datamart->Library->Measures.FindByCode(code)) MeasureOf[measure->GetDescription()] = code;
  }

  // The measure a header names: the longest description that one of its parts ("[2011]
  // [Importo venduto][Assoluto (Euro)]" in a CSV, lines in a workbook) is or begins with
  // ("Importo a budget" rather than "Importo", "Margine %" rather than "Margine").
  QString HeaderMeasure(const QString& AHeader) const {
    QString found;
    for (QString part : AHeader.split(QRegularExpression(u"[\\[\\]\\n]"_s), Qt::SkipEmptyParts)) {
      part = part.trimmed();
      for (const auto& [description, code] : MeasureOf)
        if ((part == description || part.startsWith(description + u' ')) && description.size() > found.size())
          found = description;
    }
    return found.isEmpty() ? QString() : MeasureOf.at(found);
  }

  // Compares every figure of the rows with the groups. The header row (the last before the
  // figures that names at least the twelve measures) maps the columns, counted from the
  // right so that merged item cells on the left do not shift them; a row's region and
  // category are the cells that name them, and a row of figures without either is the
  // grand total; a row that names only its category belongs to the last region named.
  // ADepths: the depths the format shows (0 the grand total, 1 the regions'
  // totals, 2 the details), each of which must show every measure.
  void ExpectRowsEqualGroups(const QList<TSReadRow>& ARows, const char* AFormat, const std::set<int>& ADepths) {
    SCOPED_TRACE(AFormat);
    std::vector<QString> measures;  // from the right
    std::set<std::pair<int, QString>> compared;  // depth, measure
    int rows = 0;
    QString lastRegion;
    for (const TSReadRow& row : ARows) {
      std::vector<QString> named;
      for (qsizetype c = row.size() - 1; c >= 0; --c) named.push_back(HeaderMeasure(row[c].Text));
      if (std::count_if(named.begin(), named.end(), [](const QString& AName) { return !AName.isEmpty(); }) >= 12) {
        measures = named;
        continue;
      }
      if (measures.empty()) continue;
      // A detail row below its region's row (a web page) names only its category.
      QString region, category;
      for (const TSReadCell& cell : row) {
        const QString text = cell.Text.trimmed();
        if (const auto found = RegionOf.find(text); found != RegionOf.end()) region = found->second;
        if (const auto found = CategoryOf.find(text); found != CategoryOf.end()) category = found->second;
      }
      if (region.isEmpty() && !category.isEmpty()) region = lastRegion;
      if (!region.isEmpty()) lastRegion = region;
      const auto group = Groups.find({region, category, QString()});
      if (group == Groups.end()) continue;
      // Only rows of figures, most of them non-zero: the header rows below the first (a
      // period's caption, the units) name no member either.
      static const QRegularExpression figure(u"^-?[0-9.,]*$"_s);
      int figures = 0;
      bool others = false;
      for (std::size_t k = 0; k < measures.size() && k < std::size_t(row.size()); ++k) {
        if (measures[k].isEmpty()) continue;
        const TSReadCell& cell = row[row.size() - 1 - qsizetype(k)];
        if (cell.Number || !cell.Text.isEmpty()) ++figures;
        others = others || (!cell.Number && !figure.match(cell.Text.trimmed()).hasMatch());
      }
      if (figures < 6 || others) continue;
      ++rows;
      const int depth = region.isEmpty() ? 0 : category.isEmpty() ? 1 : 2;
      for (std::size_t k = 0; k < measures.size() && k < std::size_t(row.size()); ++k) {
        const QString& measure = measures[k];
        if (measure.isEmpty()) continue;
        const auto expected = group->second.find(measure);
        if (expected == group->second.end()) continue;  // a figure that one fact lacks
        const TSReadCell& cell = row[row.size() - 1 - qsizetype(k)];
        EXPECT_TRUE(CellHolds(cell, expected->second, measure)) << measure.toStdString() << " of " << region.toStdString() << "/" << category.toStdString()
                           << ": " << (cell.Number ? QString::number(*cell.Number, 'f', 6) : cell.Text).toStdString()
                           << " for " << expected->second;
        compared.insert({depth, measure});
      }
    }
    EXPECT_GT(rows, 21);
    for (int depth : ADepths)
      for (const QString& measure : EveryDemoMeasure)
        EXPECT_TRUE(compared.count({depth, measure})) << measure.toStdString() << " at depth " << depth;
  }

  // Compares a pivot on the months with the groups: each measure's columns are the months'
  // blocks and, last, the total band's block. For each region's row the months' figures of
  // a measure are the DBMS's figures of that region month by month, one each (in whatever
  // order: the months' captions are left aside), and the total block's figure is the
  // region's.
  void ExpectPivotRowsEqualGroups(const QList<TSReadRow>& ARows, const char* AFormat) {
    SCOPED_TRACE(AFormat);
    std::map<qsizetype, QString> measureAt;  // column -> measure, from the last header row
    for (const TSReadRow& row : ARows) {
      std::map<qsizetype, QString> named;
      for (qsizetype c = 0; c < row.size(); ++c)
        if (const QString measure = HeaderMeasure(row[c].Text); !measure.isEmpty()) named[c] = measure;
      if (named.size() >= 24) measureAt = named;
    }
    ASSERT_FALSE(measureAt.empty());
    std::map<QString, qsizetype> totalAt;  // measure -> its last column
    for (const auto& [column, measure] : measureAt) totalAt[measure] = column;
    std::set<QString> months;
    for (const auto& [key, values] : Groups)
      if (!std::get<2>(key).isEmpty()) months.insert(std::get<2>(key));
    ASSERT_EQ(months.size(), 12u);
    int rows = 0;
    std::set<QString> compared;
    for (const TSReadRow& row : ARows) {
      QString region;
      for (const TSReadCell& cell : row)
        if (const auto found = RegionOf.find(cell.Text.trimmed()); found != RegionOf.end()) region = found->second;
      if (region.isEmpty() || row.size() <= measureAt.rbegin()->first) continue;
      ++rows;
      const auto& total = Groups[{region, QString(), QString()}];
      for (const QString& measure : EveryDemoMeasure) {
        // Each month's figure held by a cell of its own (a figure that the DBMS and the
        // program compute apart may round either way at half a last digit).
        std::vector<TSReadCell> cells;
        for (const auto& [column, named] : measureAt)
          if (named == measure && column != totalAt[measure]) cells.push_back(row[column]);
        EXPECT_EQ(cells.size(), months.size()) << measure.toStdString();
        for (const QString& month : months) {
          const auto group = Groups.find({region, QString(), month});
          const auto value = group == Groups.end() ? decltype(group->second.end()){} : group->second.find(measure);
          if (group == Groups.end() || value == group->second.end()) continue;  // a figure that one fact lacks
          const auto held = std::find_if(cells.begin(), cells.end(),
                                         [&](const TSReadCell& ACell) { return CellHolds(ACell, value->second, measure); });
          EXPECT_NE(held, cells.end()) << measure.toStdString() << " of " << region.toStdString() << " in " << month.toStdString()
                                       << ": " << value->second;
          if (held != cells.end()) cells.erase(held);
        }
        if (const auto value = total.find(measure); value != total.end())
          EXPECT_TRUE(CellHolds(row[totalAt[measure]], value->second, measure))
              << measure.toStdString() << " total of " << region.toStdString() << ": " << row[totalAt[measure]].Text.toStdString()
              << " for " << value->second;
        compared.insert(measure);
      }
    }
    EXPECT_EQ(rows, int(RegionOf.size()));
    EXPECT_EQ(compared.size(), std::size_t(EveryDemoMeasure.size()));
  }

  std::optional<TSDatabaseTurn> Turn;
  TSMeasureGroups Groups;
  std::map<QString, QString> RegionOf, CategoryOf;  // member description -> code
  std::map<QString, QString> MeasureOf;  // measure description -> code
};

TEST_P(EveryMeasureExport, EveryFormatHoldsTheGroupByAtEveryDepth) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheet* sheet = MeasuresSheet({u"REGIONE"_s, u"CATEGORIA"_s}, false);
  ASSERT_NE(sheet, nullptr);
  TSSheetFormat& format = sheet->AcquireSheetFormat(true);
  format.Options.Include(TSSheetFormatOption::sfoShowTotals);
  ReadGroups(false);
  ASSERT_GT(Groups.size(), 21u);
  ASSERT_FALSE(RegionOf.empty());
  ASSERT_FALSE(CategoryOf.empty());
  ASSERT_EQ(MeasureOf.size(), std::size_t(EveryDemoMeasure.size()));

  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  ASSERT_TRUE(prefs.CSVExportFormat.SetListSeparator(u';'));
  ASSERT_TRUE(prefs.CSVExportFormat.SetDecimalSeparator(u'.'));
  ASSERT_TRUE(ExportSheetToCSV(*sheet, Dir.path(), u"misure"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  ExpectRowsEqualGroups(CsvRows(Dir.filePath(u"misure.csv"_s)), "csv", {2});

  prefs.XLSExportFormat.Options = {TSExportFormatOption::efoMergeCells};
  for (const TSXLSVersion version : {TSXLSVersion::xls2007, TSXLSVersion::xls97}) {
    prefs.XLSExportFormat.XLSVersion = version;
    ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"misure"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
    ExpectRowsEqualGroups(WorkbookRows(prefs.OpenFilePath), version == TSXLSVersion::xls2007 ? "xlsx" : "xls", {2});
  }

  ASSERT_TRUE(ExportSheetToHTM(*sheet, Dir.path(), u"misure.htm"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  ExpectRowsEqualGroups(SiteRows(Dir.filePath(u"misure"_s)), "html", {0, 1, 2});
  EXPECT_EQ(ui.TakeShownTexts(), QStringList());
}

// The months on the columns of the regions, every measure in each month's block and in the
// total band's block after the last one: every format holds each region's figures month by
// month and in total as the DBMS groups them.
TEST_P(EveryMeasureExport, APivotOnTheMonthsHoldsTheGroupByInEveryBlock) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheet* sheet = MeasuresSheet({u"MESE"_s, u"REGIONE"_s}, true);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->PivotMode);
  sheet->AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowPivotTotals);
  ReadGroups(true);
  ASSERT_EQ(MeasureOf.size(), std::size_t(EveryDemoMeasure.size()));

  TSExportPrefs& prefs = sheet->AcquireExportPrefs(true);
  ASSERT_TRUE(prefs.CSVExportFormat.SetListSeparator(u';'));
  ASSERT_TRUE(prefs.CSVExportFormat.SetDecimalSeparator(u'.'));
  ASSERT_TRUE(ExportSheetToCSV(*sheet, Dir.path(), u"mesi"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  ExpectPivotRowsEqualGroups(CsvRows(Dir.filePath(u"mesi.csv"_s)), "csv");
  prefs.XLSExportFormat.Options = {TSExportFormatOption::efoMergeCells};
  for (const TSXLSVersion version : {TSXLSVersion::xls2007, TSXLSVersion::xls97}) {
    prefs.XLSExportFormat.XLSVersion = version;
    ASSERT_TRUE(ExportSheetToXLS(*sheet, Dir.path(), u"mesi"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
    ExpectPivotRowsEqualGroups(WorkbookRows(prefs.OpenFilePath), version == TSXLSVersion::xls2007 ? "xlsx" : "xls");
  }
  ASSERT_TRUE(ExportSheetToHTM(*sheet, Dir.path(), u"mesi.htm"_s, prefs)) << ui.DialogTexts().join(u'|').toStdString();
  ExpectPivotRowsEqualGroups(SiteRows(Dir.filePath(u"mesi"_s)), "html");
  EXPECT_EQ(ui.TakeShownTexts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Targets, EveryMeasureExport, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
}  // namespace ulmaro::test
