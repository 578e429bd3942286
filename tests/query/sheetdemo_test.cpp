// The sheet over the demo's response sheets, on the embedded database and its server twins,
// against what the DBMS computes over the raw fact rows: the display extremes of a partial
// and a full scan against MIN and MAX of the same groups, filters made from description,
// attribute and level cells run as new requests, marks that survive a run in which one
// marked member is gone, and a member that looks like SQL staying a value on every server.
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "../demo/demochecks.h"
#include "../demo/demotarget.h"
#include "data/datablock.h"
#include "data/displayfactory.h"
#include "enginetargets.h"
#include "foundation/datetime.h"
#include "foundation/dialect.h"
#include "foundation/messages.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/marksbuffer.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "repository/value.h"
#include "support/databaseturn.h"
#include "support/demohome.h"
#include "support/responsesheetreader.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The amounts of a reading or of the DBMS by their row keys joined with "/" ("" for the
// grand total).
using TSAmounts = std::map<QString, double>;

// 2011's sales, the year every case reads.
const QString SheetDemoYear = u"V.GIORNO >= '2011-01-01' and V.GIORNO < '2012-01-01'"_s;

class SheetDemoTest : public ::testing::TestWithParam<TSEngineTarget> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    InstallKernelObjectModel();
    InstallDisplays();
    TSDemoTarget* target = &WrittenDemoTarget(GetParam());
    ASSERT_TRUE(target->Claim(Turn)) << target->Error.toStdString();
    Datamart = Demo.OpenDatamart(target->Folder.path());
    ASSERT_NE(Datamart, nullptr);
    ASSERT_TRUE(Datamart->Database->Open());
  }
  void TearDown() override {
    SetDataBlockDisplayFactory(nullptr);
    Demo.Close();
  }

  bool OnTwins() const { return GetParam().Name == u"SQLite"_s || GetParam().Name == u"PostgreSQL"_s; }
  TSDatabaseEngine& Engine() const { return *Datamart->Database->DatabaseEngine(); }
  QString Q(const QString& AName) const { return QuoteDBMSName(Datamart->Database->DBMSKind, AName); }
  // The select with every name in capitals quoted as the DBMS quotes names (SQL words are
  // written in lower case).
  QString Quoted(const QString& ASelect) const {
    return QuoteDemoNames(ASelect, [this](const QString& AName) { return Q(AName); });
  }
  // A filter made from the cell of a level's row that stands for one item.
  static std::unique_ptr<TSFilter> ItemFilter(TSSheet& ASheet, TSDisplayColumn* AColumn, int ARow) {
    TSSheetFilterCell cell;
    cell.SheetObject = AColumn;
    cell.IsItem = true;
    cell.FocusedRow = ARow;
    EXPECT_NE(ASheet.CanCreateFilter(cell), nullptr);
    return ASheet.CreateFilter(cell);
  }

  // A request on the sales template over the levels, summing IMPORTO over 2011, with the
  // filters given (owned by the request), checked as a document's execution checks it.
  std::unique_ptr<TSQuery> Query(const QStringList& ALevels, std::vector<std::unique_ptr<TSFilter>> AFilters = {}) {
    auto* tpl = static_cast<TSTemplate*>(Datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    if (!tpl) return ADD_FAILURE() << "no template", nullptr;
    auto query = std::make_unique<TSQuery>(Datamart->PlayGroundGrant);
    query->KernelObject = tpl;
    if (!query->Open()) return ADD_FAILURE() << "query", nullptr;
    TSLibrary& library = *Datamart->Library;
    TSRequest& r = *query->Request;
    for (const QString& code : ALevels) r.LevelEntities.Add(library.Dimensions.FindByCode(code));
    r.QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
    r.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(u"GIORNO"_s)));
    r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 86399.0 / 86400.0,
                                              true);
    for (auto& filter : AFilters) r.AddFilter(nullptr, filter.release());
    query->Response->CheckHasResponseSheets();
    if (!r.Check(false)) return ADD_FAILURE() << "request check", nullptr;
    return query;
  }
  // Runs the query; its first sheet, opened with its displays linked.
  TSResponseSheet* Run(TSQuery& AQuery) {
    if (!AQuery.Execute()) return ADD_FAILURE() << "execute", nullptr;
    DrainDeferredMessages();
    for (const TSMsgBoxRequest& dialog : Ui.Dialogs) ADD_FAILURE() << dialog.Text.toStdString();
    Ui.Dialogs.clear();
    auto* sheet = static_cast<TSResponseSheet*>(AQuery.Response->ResponseSheets[0]);
    if (!sheet->Opened()) return ADD_FAILURE() << "sheet not opened", nullptr;
    sheet->LinkDisplays();
    return sheet;
  }

  static TSLevel* LevelOf(TSSheet& ASheet, const QString& ACode) {
    for (const auto& level : ASheet.Levels)
      if (level->LevelEntity() && level->LevelEntity()->GetCode() == ACode) return level.get();
    return nullptr;
  }
  static TSDisplayColumn* ColumnOf(TSLevel& ALevel, TSColumnKind AKind) {
    for (TSDisplayColumn* column : ALevel.DisplayColumns)
      if (column->GetKind() == AKind && column->Display) return column;
    return nullptr;
  }
  static TSDisplayColumn* AmountColumn(TSLevel& ALevel) {
    for (TSDisplayColumn* column : ALevel.DisplayColumns)
      if (column->GetKind() == TSColumnKind::ckQuantity && column->Display->Kind == TSDisplayKind::dkDataCell &&
          column->Display->GetSectionKind() == TSSectionKind::sckPrimary)
        return column;
    return nullptr;
  }

  // Every amount the sheet shows, through the read protocol.
  static TSAmounts Shown(TSSheet& ASheet) {
    TSAmounts amounts;
    for (const auto& [text, entry] : TSResponseSheetReader(ASheet).Read(false)) {
      const TSSheetCellKey& key = entry.first;
      if (key.DisplayKind != TSDisplayKind::dkDataCell || key.Value != u"IMPORTO"_s ||
          key.SectionKind != TSSectionKind::sckPrimary || entry.second.Blank())
        continue;
      amounts[key.Row.join(u'/')] = entry.second.Number;
    }
    return amounts;
  }

  // The DBMS's sums of IMPORTO by region and province over 2011's raw rows, with their
  // subtotals and grand total, for the rows the condition admits.
  TSAmounts Expected(const QString& ACondition) {
    TSAmounts amounts;
    const QString from =
        u"from VENDITE V join CLIENTI C on C.COD_CLIENTE = V.COD_CLIENTE "
        u"join PROVINCE P on P.COD_PROVINCIA = C.COD_PROVINCIA where "_s + SheetDemoYear + u" and ("_s + ACondition +
        u')';
    const struct {
      const char16_t* Keys;
      int Count;
    } groups[] = {{u"", 0}, {u"P.COD_REGIONE", 1}, {u"P.COD_REGIONE, C.COD_PROVINCIA", 2}};
    for (const auto& group : groups) {
      const QString keys = QString::fromUtf16(group.Keys);
      QString select = u"select "_s + (keys.isEmpty() ? QString() : keys + u", "_s) + u"sum(V.IMPORTO) "_s + from;
      if (!keys.isEmpty()) select += u" group by "_s + keys;
      select = Quoted(select);
      if (!Engine().ExecSelect(select, false)) {
        ADD_FAILURE() << Engine().ErrorMessage.toStdString() << "\n" << select.toStdString();
        return amounts;
      }
      for (; !Engine().Eof; Engine().NextRecord()) {
        bool isNull = false;
        QStringList row;
        for (int k = 0; k < group.Count; ++k) row << Engine().GetString(k, isNull);
        const double sum = Engine().GetDouble(group.Count, isNull, false);
        if (!isNull) amounts[row.join(u'/')] = sum;
      }
      Engine().CloseSelect();
    }
    return amounts;
  }
  // One row of a select of numbers.
  std::vector<double> Numbers(const QString& ASelect, int ACount) {
    std::vector<double> numbers;
    const QString select = Quoted(ASelect);
    if (!Engine().ExecSelect(select, false) || Engine().Eof) {
      ADD_FAILURE() << Engine().ErrorMessage.toStdString() << "\n" << select.toStdString();
      return std::vector<double>(std::size_t(ACount), std::nan(""));
    }
    for (int i = 0; i < ACount; ++i) {
      bool isNull = false;
      numbers.push_back(Engine().GetDouble(i, isNull, false));
    }
    Engine().CloseSelect();
    return numbers;
  }

  static void ExpectAmounts(const TSAmounts& AShown, const TSAmounts& AExpected) {
    EXPECT_FALSE(AExpected.empty());
    for (const auto& [row, sum] : AExpected) {
      const auto found = AShown.find(row);
      if (found == AShown.end()) {
        ADD_FAILURE() << "the sheet lacks [" << row.toStdString() << "] = " << sum;
        continue;
      }
      EXPECT_NEAR(found->second, sum, 1e-6 * std::max(1.0, std::abs(sum))) << row.toStdString();
    }
    for (const auto& [row, sum] : AShown)
      if (!AExpected.count(row)) ADD_FAILURE() << "the sheet shows [" << row.toStdString() << "] = " << sum;
  }

  // The sheet's rows under a region key, that region's row standing as the grand total.
  static TSAmounts Under(const TSAmounts& AAmounts, const QStringList& ARegions) {
    TSAmounts rows;
    for (const auto& [row, sum] : AAmounts) {
      const QString region = row.section(u'/', 0, 0);
      if (!row.isEmpty() && ARegions.contains(region)) rows[row] = sum;
    }
    double total = 0;
    for (const QString& region : ARegions) total += AAmounts.at(region);
    rows[QString()] = total;
    return rows;
  }

  QString InList(const QStringList& AKeys) const {
    QStringList literals;
    for (const QString& key : AKeys) literals << FormatDBMSString(key);
    return literals.join(u", "_s);
  }

  std::optional<TSDatabaseTurn> Turn;
  TSScriptedMessageUI Ui;
  TSScriptedShell Shell;
  TSDemoSession Demo;
  TSDatamart* Datamart = nullptr;
};

// The extremes are kept from 0, as they measure the widest text a column needs.
std::pair<double, double> FromZero(double AMin, double AMax) { return {std::min(0.0, AMin), std::max(0.0, AMax)}; }

TEST_P(SheetDemoTest, DisplayExtremesEqualTheDBMSsMinimaAndMaxima) {
  if (!OnTwins()) GTEST_SKIP() << "the embedded demo and its PostgreSQL twin check the scans";
  // Only a display with a formatter is scanned, and a quantity gets one from the unit it is
  // shown in; the demo's measures have a data unit only, so the amount is shown in it.
  auto* amount = static_cast<TSMeasure*>(Datamart->Library->Measures.FindByCode(u"IMPORTO"_s));
  ASSERT_NE(amount, nullptr);
  amount->DisplayUnitOfMeasurement = amount->DataUnitOfMeasurement;
  auto query = Query({u"PROVINCIA"_s, u"CLIENTE"_s});
  ASSERT_NE(query, nullptr);
  TSResponseSheet* sheet = Run(*query);
  ASSERT_NE(sheet, nullptr);
  TSLevel* provinces = LevelOf(*sheet, u"PROVINCIA"_s);
  TSLevel* customers = LevelOf(*sheet, u"CLIENTE"_s);
  ASSERT_TRUE(provinces && customers && sheet->TotalsLevel());
  ASSERT_EQ(sheet->RootRowLevel, provinces);
  // More provinces than a partial scan reads.
  ASSERT_GT(provinces->RowCount(), 41);
  const auto range = [](TSLevel* ALevel) {
    TSDisplayColumn* column = AmountColumn(*ALevel);
    auto* fetcher = column ? dynamic_cast<TSTextExtentFetcher*>(column->Display->Fetcher.get()) : nullptr;
    if (!fetcher) return std::pair{std::nan(""), std::nan("")};
    return std::pair{fetcher->MinDouble, fetcher->MaxDouble};
  };
  const QString from = u"from VENDITE V join CLIENTI C on C.COD_CLIENTE = V.COD_CLIENTE "
                       u"join PROVINCE P on P.COD_PROVINCIA = C.COD_PROVINCIA where "_s +
                       SheetDemoYear;
  const std::vector<double> total = Numbers(u"select sum(V.IMPORTO) "_s + from, 1);

  // A partial scan: the grand total and the first 41 provinces in the sheet's order, here
  // the smallest amounts first (as the user's click on the column's header, then the run
  // with that order); nothing below.
  sheet->UpdateSort(provinces, 0, AmountColumn(*provinces), TSSortOrder::soAscending, false);
  ASSERT_EQ(Run(*query), sheet);
  provinces = LevelOf(*sheet, u"PROVINCIA"_s);
  customers = LevelOf(*sheet, u"CLIENTE"_s);
  const std::vector<double> first41 = Numbers(
      u"select min(S), max(S) from (select C.COD_PROVINCIA K, sum(V.IMPORTO) S "_s + from +
          u" group by C.COD_PROVINCIA order by S limit 41) T"_s,
      2);
  sheet->CalcDisplayMinMaxDoubles(TSDisplayFlag::dfPartialScan);
  const auto near = [](std::pair<double, double> AShown, std::pair<double, double> AExpected) {
    EXPECT_NEAR(AShown.first, AExpected.first, 1e-6 * std::max(1.0, std::abs(AExpected.first)));
    EXPECT_NEAR(AShown.second, AExpected.second, 1e-6 * std::max(1.0, std::abs(AExpected.second)));
  };
  near(range(sheet->TotalsLevel()), FromZero(total[0], total[0]));
  near(range(provinces), FromZero(first41[0], first41[1]));
  EXPECT_EQ(range(customers), (std::pair{0.0, 0.0}));
  EXPECT_FALSE(AmountColumn(*customers)->Display->DisplayFlags.Contains(TSDisplayFlag::dfPartialScan));

  // A full scan: every province and every customer.
  const std::vector<double> byProvince = Numbers(
      u"select min(S), max(S) from (select C.COD_PROVINCIA K, sum(V.IMPORTO) S "_s + from +
          u" group by C.COD_PROVINCIA) T"_s,
      2);
  const std::vector<double> byCustomer = Numbers(
      u"select min(S), max(S) from (select V.COD_CLIENTE K, sum(V.IMPORTO) S "_s + from +
          u" group by V.COD_CLIENTE) T"_s,
      2);
  ASSERT_GT(byProvince[1], first41[1]) << "the full scan sees provinces the partial one does not";
  sheet->CalcDisplayMinMaxDoubles(TSDisplayFlag::dfFullScan);
  near(range(provinces), FromZero(byProvince[0], byProvince[1]));
  near(range(customers), FromZero(byCustomer[0], byCustomer[1]));
  EXPECT_TRUE(AmountColumn(*customers)->Display->DisplayFlags.Contains(TSDisplayFlag::dfFullScan));
  query->Close();
}

// Each filter made from a cell, run as a new request, gives the rows and totals of the cells
// it came from: the sheet's own and the DBMS's over the raw rows with those keys.
TEST_P(SheetDemoTest, FiltersFromCellsGiveTheRowsTheyCameFrom) {
  if (!OnTwins()) GTEST_SKIP() << "the embedded demo and its PostgreSQL twin check the filters";
  auto query = Query({u"REGIONE"_s, u"PROVINCIA"_s});
  ASSERT_NE(query, nullptr);
  TSResponseSheet* sheet = Run(*query);
  ASSERT_NE(sheet, nullptr);
  const TSAmounts all = Shown(*sheet);
  ExpectAmounts(all, Expected(u"1 = 1"_s));
  TSLevel* regions = LevelOf(*sheet, u"REGIONE"_s);
  TSLevel* provinces = LevelOf(*sheet, u"PROVINCIA"_s);
  ASSERT_TRUE(regions && provinces);
  ASSERT_GT(regions->RowCount(), 4);
  const auto keyAt = [&](TSLevel* ALevel, int ARow) {
    ALevel->GotoRow(ARow, true, false);
    return TSResponseSheetReader::KeyOf(*ALevel);
  };
  const auto rerun = [&](std::unique_ptr<TSFilter> AFilter) {
    std::vector<std::unique_ptr<TSFilter>> filters;
    filters.push_back(std::move(AFilter));
    auto again = Query({u"REGIONE"_s, u"PROVINCIA"_s}, std::move(filters));
    TSAmounts shown;
    if (!again) return shown;
    if (TSResponseSheet* filtered = Run(*again)) shown = Shown(*filtered);
    again->Close();
    return shown;
  };

  {
    // The demo's lookups show no codes, so its levels have no code column; a code cell
    // makes its filter from the level's key display as a description cell does.
    SCOPED_TRACE("a region's description cell");
    TSDisplayColumn* description = ColumnOf(*regions, TSColumnKind::ckDescription);
    ASSERT_NE(description, nullptr);
    auto filter = ItemFilter(*sheet, description, 2);
    ASSERT_NE(filter, nullptr);
    const QString region = keyAt(regions, 2);
    const TSAmounts shown = rerun(std::move(filter));
    ExpectAmounts(shown, Under(all, {region}));
    ExpectAmounts(shown, Expected(u"P.COD_REGIONE = "_s + FormatDBMSString(region)));
  }
  {
    // An attribute of the member: the filter holds the attribute's value, and the new
    // request gives every region of that area.
    SCOPED_TRACE("a region's optional cell");
    TSDisplayColumn* optional = ColumnOf(*regions, TSColumnKind::ckOptional);
    ASSERT_NE(optional, nullptr);
    regions->GotoRow(3, true, false);
    const QString area = optional->GetText();
    ASSERT_FALSE(area.isEmpty());
    auto filter = ItemFilter(*sheet, optional, 3);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetItemCount(), 1);
    const TSAmounts shown = rerun(std::move(filter));
    QStringList regionsOfArea;
    for (const auto& [row, sum] : shown)
      if (!row.isEmpty() && !row.contains(u'/')) regionsOfArea << row;
    EXPECT_GE(regionsOfArea.size(), 1);
    ExpectAmounts(shown, Under(all, regionsOfArea));
    ExpectAmounts(shown, Expected(u"P.COD_REGIONE in (select R.COD_REGIONE from REGIONI R where R.AREA = "_s +
                                  FormatDBMSString(area) + u')'));
  }
  {
    SCOPED_TRACE("a province's description cell");
    TSDisplayColumn* description = ColumnOf(*provinces, TSColumnKind::ckDescription);
    ASSERT_NE(description, nullptr);
    const QString region = keyAt(regions, 1);
    regions->SynchronizeChildLevel(true);
    ASSERT_GT(provinces->RowCount(), 1);
    const QString province = keyAt(provinces, 1);
    auto filter = ItemFilter(*sheet, description, 1);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetItemCount(), 1);
    const TSAmounts shown = rerun(std::move(filter));
    const double amount = all.at(region + u'/' + province);
    ExpectAmounts(shown, {{QString(), amount}, {region, amount}, {region + u'/' + province, amount}});
    ExpectAmounts(shown, Expected(u"C.COD_PROVINCIA = "_s + FormatDBMSString(province)));
  }
  {
    SCOPED_TRACE("the region level's cell on a marked sheet");
    QStringList marked;
    for (int row : {0, 3, 4}) {
      marked << keyAt(regions, row);
      TSLevelTrack* track = regions->MarkLevelTrack();
      track->SetMarkBit(track->MarkBits, true);
    }
    sheet->IsMarked = true;
    TSSheetFilterCell cell;
    cell.Level = regions;
    auto filter = sheet->CreateFilter(cell);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetItemCount(), 3);
    const TSAmounts shown = rerun(std::move(filter));
    ExpectAmounts(shown, Under(all, marked));
    ExpectAmounts(shown, Expected(u"P.COD_REGIONE in ("_s + InList(marked) + u')'));
    sheet->SetIsMarked(false);
  }
  query->Close();
}

// Marks saved with the sheet find their rows again when the query runs once more, except
// the member the new run no longer has.
TEST_P(SheetDemoTest, MarksComeBackWhenTheQueryRunsAgainWithoutOneMember) {
  if (!OnTwins()) GTEST_SKIP() << "the embedded demo and its PostgreSQL twin check the marks";
  auto query = Query({u"REGIONE"_s, u"PROVINCIA"_s});
  ASSERT_NE(query, nullptr);
  auto* sheet = static_cast<TSResponseSheet*>(query->Response->ResponseSheets[0]);
  sheet->SheetModes.Include(TSSheetMode::smMark);
  ASSERT_EQ(Run(*query), sheet);
  TSLevel* regions = LevelOf(*sheet, u"REGIONE"_s);
  ASSERT_NE(regions, nullptr);
  QStringList marked;
  for (int row : {1, 2, 5}) {
    regions->GotoRow(row, true, false);
    marked << TSResponseSheetReader::KeyOf(*regions);
    TSLevelTrack* track = regions->MarkLevelTrack();
    track->SetMarkBit(track->MarkBits, true);
  }
  // A province under the first marked region too: marks below the root row level.
  regions->GotoRow(1, true, false);
  regions->SynchronizeChildLevel(true);
  TSLevel* provinces = LevelOf(*sheet, u"PROVINCIA"_s);
  provinces->GotoRow(0, true, false);
  const QString province = TSResponseSheetReader::KeyOf(*provinces);
  provinces->MarkLevelTrack()->SetMarkBit(provinces->MarkLevelTrack()->MarkBits, true);
  sheet->SetIsMarked(true);
  sheet->MarksBuffer->SetState(TSObjectState::osModified, true);

  // The region of the second mark goes from the data.
  auto filter = ItemFilter(*sheet, ColumnOf(*regions, TSColumnKind::ckDescription), 2);
  ASSERT_NE(filter, nullptr);
  filter->ExcludeItems = true;
  query->Request->AddFilter(nullptr, filter.release());
  ASSERT_TRUE(query->Request->Check(false));
  ASSERT_EQ(Run(*query), sheet);
  EXPECT_TRUE(sheet->IsMarked);
  regions = LevelOf(*sheet, u"REGIONE"_s);
  QStringList markedAgain, shownRegions;
  for (int r = 0; r < regions->RowCount(); ++r) {
    regions->GotoRow(r, true, false);
    const QString key = TSResponseSheetReader::KeyOf(*regions);
    shownRegions << key;
    if (regions->IsMarkedRow()) markedAgain << key;
  }
  EXPECT_FALSE(shownRegions.contains(marked[1]));
  EXPECT_EQ(markedAgain, (QStringList{marked[0], marked[2]}));
  const int at = int(shownRegions.indexOf(marked[0]));
  regions->GotoRow(at, true, false);
  regions->SynchronizeChildLevel(true);
  provinces = LevelOf(*sheet, u"PROVINCIA"_s);
  QStringList provincesMarked;
  for (int r = 0; r < provinces->RowCount(); ++r) {
    provinces->GotoRow(r, true, false);
    if (provinces->IsMarkedRow()) provincesMarked << TSResponseSheetReader::KeyOf(*provinces);
  }
  EXPECT_EQ(provincesMarked, QStringList{province});
  query->Close();
}

// A member whose code and description look like SQL: a filter made from its cell reaches
// the DBMS as a literal and selects that member's rows alone, on every server. The demo's
// codes hold ten characters (the stacks keep no more, whatever the DBMS stores), so the
// code is a shorter text of the same kind; the description is the whole text.
TEST_P(SheetDemoTest, AMemberThatLooksLikeSQLStaysAValue) {
  const QString odd = u"O'Brien\\ OR 1=1 -- "_s;
  const QString code = u"'\\' OR 1=1"_s;
  TSDatabaseEngine& engine = Engine();
  const auto exec = [&](const QString& ACommand) {
    EXPECT_TRUE(engine.ExecCommand(ACommand)) << engine.ErrorMessage.toStdString() << "\n" << ACommand.toStdString();
  };
  const QString sales[] = {QString::fromUtf16(demo::Sales), QString::fromUtf16(demo::LastYearSales)};
  const QString literal = FormatDBMSString(code);
  const auto remove = [&] {
    for (const QString& table : sales)
      engine.ExecCommand(u"DELETE FROM "_s + Q(table) + u" WHERE "_s + Q(u"COD_CLIENTE"_s) + u" = 'CZZOB'"_s);
    engine.ExecCommand(u"DELETE FROM "_s + Q(QString::fromUtf16(demo::Customers)) + u" WHERE "_s +
                       Q(u"COD_CLIENTE"_s) + u" = 'CZZOB'"_s);
    engine.ExecCommand(u"DELETE FROM "_s + Q(QString::fromUtf16(demo::Provinces)) + u" WHERE "_s +
                       Q(u"COD_PROVINCIA"_s) + u" = 'ZZOB'"_s);
    engine.ExecCommand(u"DELETE FROM "_s + Q(QString::fromUtf16(demo::Regions)) + u" WHERE "_s + Q(u"COD_REGIONE"_s) +
                       u" = "_s + literal);
  };
  // The rows go again whatever happens; the stamp is away meanwhile, so that a crash leaves
  // the demo's rows to be written again.
  const auto cleanup = qScopeGuard([&] {
    remove();
    StampDemoData(engine);
  });
  UnstampDemoData(engine);
  remove();
  const auto first = [&](const QString& AColumn, const QString& ATable) {
    EXPECT_TRUE(engine.ExecSelect(u"SELECT MIN("_s + Q(AColumn) + u") FROM "_s + Q(ATable), false))
        << engine.ErrorMessage.toStdString();
    bool isNull = false;
    const QString value = engine.Eof ? QString() : engine.GetString(0, isNull);
    engine.CloseSelect();
    return FormatDBMSString(value);
  };
  const QString article = first(u"COD_ARTICOLO"_s, QString::fromUtf16(demo::Articles));
  const QString agent = first(u"COD_AGENTE"_s, QString::fromUtf16(demo::Agents));
  const QString channel = first(u"COD_CANALE"_s, QString::fromUtf16(demo::Channels));
  exec(u"INSERT INTO "_s + Q(QString::fromUtf16(demo::Regions)) + u" ("_s + Q(u"COD_REGIONE"_s) + u", "_s +
       Q(u"DES_REGIONE"_s) + u", "_s + Q(u"AREA"_s) + u") VALUES ("_s + literal + u", "_s + FormatDBMSString(odd) +
       u", 'Nord')"_s);
  exec(u"INSERT INTO "_s + Q(QString::fromUtf16(demo::Provinces)) + u" ("_s + Q(u"COD_PROVINCIA"_s) + u", "_s +
       Q(u"DES_PROVINCIA"_s) + u", "_s + Q(u"COD_REGIONE"_s) + u") VALUES ('ZZOB', 'Contea', "_s + literal + u')');
  exec(u"INSERT INTO "_s + Q(QString::fromUtf16(demo::Customers)) + u" ("_s + Q(u"COD_CLIENTE"_s) + u", "_s +
       Q(u"RAGIONE_SOCIALE"_s) + u", "_s + Q(u"COD_PROVINCIA"_s) + u", "_s + Q(u"COD_AGENTE"_s) + u", "_s +
       Q(u"COD_CANALE"_s) + u") VALUES ('CZZOB', "_s + FormatDBMSString(odd) + u", 'ZZOB', "_s + agent + u", "_s +
       channel + u')');
  for (const QString& table : sales)
    exec(u"INSERT INTO "_s + Q(table) + u" ("_s + Q(u"GIORNO"_s) + u", "_s + Q(u"NUM_DOCUMENTO"_s) + u", "_s +
         Q(u"RIGA"_s) + u", "_s + Q(u"COD_ARTICOLO"_s) + u", "_s + Q(u"COD_CLIENTE"_s) + u", "_s + Q(u"COD_AGENTE"_s) +
         u", "_s + Q(u"COD_CANALE"_s) + u", "_s + Q(u"QUANTITA"_s) + u", "_s + Q(u"PREZZO_UNITARIO"_s) + u", "_s +
         Q(u"IMPORTO"_s) + u", "_s + Q(u"COSTO"_s) + u", "_s + Q(u"SCONTO"_s) + u") VALUES ('2011-05-17', 999970, 1, "_s +
         article + u", 'CZZOB', "_s + agent + u", "_s + channel + u", 3, 10, 30, 5, 0)"_s);

  auto query = Query({u"REGIONE"_s, u"PROVINCIA"_s});
  ASSERT_NE(query, nullptr);
  TSResponseSheet* sheet = Run(*query);
  ASSERT_NE(sheet, nullptr);
  TSLevel* regions = LevelOf(*sheet, u"REGIONE"_s);
  ASSERT_NE(regions, nullptr);
  int row = -1;
  for (int r = 0; r < regions->RowCount() && row < 0; ++r) {
    regions->GotoRow(r, true, false);
    if (TSResponseSheetReader::KeyOf(*regions) == code) row = r;
  }
  ASSERT_GE(row, 0) << "the member's row";
  // The description column shows the text as it stands.
  TSDisplayColumn* description = ColumnOf(*regions, TSColumnKind::ckDescription);
  ASSERT_NE(description, nullptr);
  regions->GotoRow(row, true, false);
  // Texts are read without their trailing blanks.
  EXPECT_EQ(description->GetText().toStdString(), u"O'Brien\\ OR 1=1 --"_s.toStdString());
  auto filter = ItemFilter(*sheet, description, row);
  ASSERT_NE(filter, nullptr);
  query->Close();
  std::vector<std::unique_ptr<TSFilter>> filters;
  filters.push_back(std::move(filter));
  auto again = Query({u"REGIONE"_s, u"PROVINCIA"_s}, std::move(filters));
  ASSERT_NE(again, nullptr);
  TSResponseSheet* filtered = Run(*again);
  ASSERT_NE(filtered, nullptr);
  const TSAmounts expected = {{QString(), 30}, {code, 30}, {code + u"/ZZOB"_s, 30}};
  ExpectAmounts(Shown(*filtered), expected);
  ExpectAmounts(Shown(*filtered), Expected(u"P.COD_REGIONE = "_s + literal));
  again->Close();
}

INSTANTIATE_TEST_SUITE_P(Engines, SheetDemoTest, ::testing::ValuesIn(NativeEngineTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
