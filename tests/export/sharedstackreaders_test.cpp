// Two sheets on the demo's provinces share one data stack, each level with its own cursor on
// it. Whatever the other sheet (sorted by amount, descending) left the shared block on, every
// reader of the first sheet gets the first sheet's own rows: its reading as the grid reads
// it, its printout, and its exports to CSV, xlsx, xls and HTML, each read back by an outside
// reader and compared with the database's sums.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

#include "exportedrows.h"
#include "export/csvexport.h"
#include "export/excelsheetexport.h"
#include "export/htmlexport.h"
#include "export/reportpdfexport.h"
#include "formats/exportprefs.h"
#include "printing/gridreport.h"
#include "printing/sheetreportservices.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/value.h"
#include "support/demosalesreport.h"
#include "support/pdftools.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// Amounts as the sheet writes them ("1.234,56", a sign, a currency after): cents.
QList<qint64> SharedStackAmounts(const QString& AText) {
  static const QRegularExpression amount(u"(-?)(\\d{1,3}(?:\\.\\d{3})*),(\\d{2})(?!\\d)"_s);
  QList<qint64> result;
  for (auto it = amount.globalMatch(AText); it.hasNext();) {
    const auto match = it.next();
    const qint64 cents = QString(match.captured(2)).remove(u'.').toLongLong() * 100 + match.captured(3).toInt();
    result << (match.captured(1).isEmpty() ? cents : -cents);
  }
  return result;
}

// Names with their amounts in cents, as a reader found them; a name met twice is kept
// twice, so that a row shown in another's place shows.
using TSNamedAmounts = std::multimap<QString, qint64>;

// "Chieti 32139038", one name a line, as a failure shows them.
std::string AmountsText(const TSNamedAmounts& AAmounts) {
  QString text;
  for (const auto& [name, amount] : AAmounts) text += name + u' ' + QString::number(amount) + u'\n';
  return text.toStdString();
}

class SharedStackReaders : public TSDemoSalesReportTest {
 protected:
  // The amounts of 2011 by region and province in one column, in two sheets of one query.
  bool TwoSheets() {
    const auto provinces = [](TSRequest& ARequest, TSLibrary& ALibrary) {
      ARequest.LevelEntities.Clear();
      for (const QString& code : {u"REGIONE"_s, u"PROVINCIA"_s})
        ARequest.LevelEntities.Add(ALibrary.Dimensions.FindByCode(code));
      ARequest.IntervalPeriod = nullptr;
    };
    if (!SalesSheet(provinces, [](TSResponse& AResponse) { AResponse.CreateResponseSheet(); })) return false;
    TSResponse& response = *File->GetQuery()->Response;
    if (response.ResponseSheets.Count() != 2) return false;
    Other = static_cast<TSResponseSheet*>(response.ResponseSheets[1]);
    return Other->DataStack == Sheet->DataStack && Sheet->RootRowLevel && Other->RootRowLevel &&
           Sheet->RootRowLevel->ChildLevel;
  }

  // The other sheet's regions by amount, descending, as a click on its column's header
  // sorts them.
  void SortTheOtherByAmount() {
    Other->AcquireSheetLook(true);
    Other->LinkDisplays();
    TSLevel* level = Other->RootRowLevel;
    TSDisplayColumn* amount = nullptr;
    for (TSDisplayColumn* column : level->DisplayColumns)
      if (column->Display && column->Display->Kind == TSDisplayKind::dkDataCell && column->Display->GetValue() &&
          column->Display->GetValue()->GetCode() == u"IMPORTO"_s)
        amount = column;
    ASSERT_NE(amount, nullptr);
    Other->UpdateSort(level, 0, amount, TSSortOrder::soDescending, false);
    Other->RefreshLevels(true);
  }

  // The first sheet stands on its first region and that region's first province; the
  // other's grid then walks its own rows down to its last (the least amount), leaving the
  // shared blocks there.
  void MoveTheOther() {
    TSLevel& regions = *Sheet->RootRowLevel;
    regions.GotoRow(0, true, false);
    regions.SynchronizeChildLevel(true);
    regions.ChildLevel->GotoRow(0, true, false);
    TSLevel& others = *Other->RootRowLevel;
    for (int row = 0; row < others.RowCount(); ++row) {
      others.GotoRow(row, true, false);
      others.SynchronizeChildLevel(true);
      for (int child = 0; child < others.ChildLevel->RowCount(); ++child) others.ChildLevel->GotoRow(child, true, false);
    }
  }

  // The database's provinces of 2011: name, code, region's name and amount in cents.
  struct TSProvince {
    QString Code, Region;
    qint64 Amount = 0;
  };
  std::map<QString, TSProvince> DatabaseProvinces() {
    TSDatabaseEngine& engine = *Sheet->GetDatamart()->Database->DatabaseEngine();
    std::map<QString, TSProvince> provinces;
    const QString select =
        u"SELECT P.DES_PROVINCIA, P.COD_PROVINCIA, R.DES_REGIONE, SUM(V.IMPORTO)"
        " FROM VENDITE V, CLIENTI C, PROVINCE P, REGIONI R WHERE C.COD_CLIENTE = V.COD_CLIENTE"
        " AND P.COD_PROVINCIA = C.COD_PROVINCIA AND R.COD_REGIONE = P.COD_REGIONE"
        " AND V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31'"
        " GROUP BY P.DES_PROVINCIA, P.COD_PROVINCIA, R.DES_REGIONE"_s;
    EXPECT_TRUE(engine.ExecSelect(select, false)) << engine.ErrorMessage.toStdString();
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord())
      provinces[engine.GetString(0, isNull).trimmed()] = {engine.GetString(1, isNull).trimmed(),
                                                          engine.GetString(2, isNull).trimmed(),
                                                          qRound64(engine.GetDouble(3, isNull, false) * 100)};
    engine.CloseSelect();
    return provinces;
  }

  // The rows of a reading that name a province (the last cell naming one), each with the
  // last amount of its row.
  TSNamedAmounts RowAmounts(const QList<TSReadRow>& ARows) const {
    TSNamedAmounts amounts;
    for (const TSReadRow& row : ARows) {
      QString province;
      std::optional<qint64> amount;
      for (const TSReadCell& cell : row) {
        if (Provinces.count(cell.Text.trimmed())) province = cell.Text.trimmed();
        if (cell.Number) amount = qRound64(*cell.Number * 100);
        else if (const QList<qint64> found = SharedStackAmounts(cell.Text); !found.isEmpty()) amount = found.last();
      }
      if (!province.isEmpty() && amount) amounts.insert({province, *amount});
    }
    return amounts;
  }
  // The lines of a PDF's text, cut into cells where two blanks or more stand.
  static QList<TSReadRow> PdfRows(const QString& APath) {
    static const QRegularExpression gap(u"\\s{2,}"_s);
    QList<TSReadRow> rows;
    for (const QString& line : PdfToolOutput(u"pdftotext"_s, {u"-layout"_s, APath, u"-"_s}).split(u'\n')) {
      TSReadRow row;
      for (const QString& text : line.split(gap, Qt::SkipEmptyParts)) row << TSReadCell{text, std::nullopt};
      rows << row;
    }
    return rows;
  }

  // The provinces a reading must show: every one, or those of the first region.
  TSNamedAmounts Expected(bool AFirstRegionOnly) const {
    QString first;
    for (const auto& [name, province] : Provinces)
      if (first.isEmpty() || province.Region < first) first = province.Region;
    TSNamedAmounts amounts;
    for (const auto& [name, province] : Provinces)
      if (!AFirstRegionOnly || province.Region == first) amounts.insert({name, province.Amount});
    return amounts;
  }

  TSResponseSheet* Other = nullptr;
  std::map<QString, TSProvince> Provinces;
};

// Every reader of the first sheet, after the other moved the shared blocks: every row, and
// the current page (the rows under the first sheet's current region).
TEST_F(SharedStackReaders, EveryReaderOfTheFirstSheetReadsItsOwnRows) {
  ASSERT_TRUE(TwoSheets()) << FailureText();
  // The first sheet was shown down to its provinces, as its grid goes down a level, before
  // the other became the active one.
  Sheet->AcquireSheetLook(true);
  Sheet->LinkDisplays();
  Sheet->BottomLevel = Sheet->RootRowLevel->ChildLevel;
  Sheet->RefreshLevels(true);
  SortTheOtherByAmount();
  Provinces = DatabaseProvinces();
  ASSERT_GT(Provinces.size(), 50u);
  ASSERT_EQ(Other->RootRowLevel->RowCount(), Sheet->RootRowLevel->RowCount());

  {
    SCOPED_TRACE("the sheet as the grid reads it");
    MoveTheOther();
    std::map<QString, QString> nameOf;
    for (const auto& [name, province] : Provinces) nameOf[province.Code] = name;
    TSNamedAmounts shown;
    for (const auto& [text, cell] : TSResponseSheetReader(*Sheet).Read(false, true))
      if (cell.first.Row.size() == 2 && cell.first.DisplayKind == TSDisplayKind::dkDataCell &&
          cell.first.SectionKind == TSSectionKind::sckPrimary && cell.first.Value == u"IMPORTO"_s)
        shown.insert({nameOf[cell.first.Row[1]], qRound64(cell.second.Number * 100)});
    EXPECT_EQ(AmountsText(shown), AmountsText(Expected(false)));
  }

  for (const TSReadMode mode : {TSReadMode::rmAllLevels, TSReadMode::rmCurrentPage}) {
    const bool currentPage = mode == TSReadMode::rmCurrentPage;
    SCOPED_TRACE(currentPage ? "the current page" : "every row");
    if (!PdfToolsMissing()) {
      SCOPED_TRACE("the printout");
      MoveTheOther();
      auto* report = static_cast<TSResponseSheetReport*>(::SheetReportServices()->AcquireSheetReport(*Sheet));
      ASSERT_NE(report, nullptr);
      report->ReadPrefs->Mode = mode;
      TSExportPrefs prefs;
      ASSERT_TRUE(ExportReportToPDF(*File, *report, Folder.path(), u"province"_s, prefs))
          << UI.DialogTexts().join(u'|').toStdString();
      EXPECT_EQ(AmountsText(RowAmounts(PdfRows(Folder.filePath(u"province.pdf"_s)))),
                AmountsText(Expected(currentPage)));
    }
    TSExportPrefs& prefs = Sheet->AcquireExportPrefs(true);
    for (const TSXLSVersion version : {TSXLSVersion::xls2007, TSXLSVersion::xls97}) {
      SCOPED_TRACE(version == TSXLSVersion::xls2007 ? "xlsx" : "xls");
      MoveTheOther();
      prefs.XLSExportFormat.XLSVersion = version;
      TSExcelSheetPlacement placement;
      placement.ReadMode = mode;
      ASSERT_TRUE(ExportSheetToXLS(*Sheet, Folder.path(), u"province"_s, prefs, placement))
          << UI.DialogTexts().join(u'|').toStdString();
      EXPECT_EQ(AmountsText(RowAmounts(WorkbookRows(prefs.OpenFilePath))), AmountsText(Expected(currentPage)));
    }
    // The CSV and HTML exports read every row.
    if (currentPage) continue;
    {
      SCOPED_TRACE("CSV");
      MoveTheOther();
      ASSERT_TRUE(prefs.CSVExportFormat.SetListSeparator(u';'));
      ASSERT_TRUE(prefs.CSVExportFormat.SetDecimalSeparator(u'.'));
      ASSERT_TRUE(ExportSheetToCSV(*Sheet, Folder.path(), u"province"_s, prefs))
          << UI.DialogTexts().join(u'|').toStdString();
      EXPECT_EQ(AmountsText(RowAmounts(CsvRows(Folder.filePath(u"province.csv"_s)))), AmountsText(Expected(false)));
    }
    {
      SCOPED_TRACE("HTML");
      MoveTheOther();
      prefs.Options = {};
      ASSERT_TRUE(ExportSheetToHTM(*Sheet, Folder.path(), u"province.htm"_s, prefs))
          << UI.DialogTexts().join(u'|').toStdString();
      EXPECT_EQ(AmountsText(RowAmounts(SiteRows(Folder.filePath(u"province"_s)))), AmountsText(Expected(false)));
    }
  }
}

}  // namespace
}  // namespace ulmaro::test
